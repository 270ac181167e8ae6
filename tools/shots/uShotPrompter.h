#pragma once
// The prompter of the picture run: no box is ever shown. Questions are answered Yes
// (the run builds the hotel as an operator who confirms), every box is written to
// standard error, and error and warning boxes are counted, since the run fails when
// the program reported a problem.
#include "config/uPrompter.h"

class TShotPrompter : public TPrompter {
public:
    TShotPrompter();   // installs itself
    ~TShotPrompter() override;  // restores the fallback

    int Message(const TMessageRequest& request) override;
    QString FileName(const TFileRequest& request) override;

    int Problems() const { return m_problems; }

private:
    int m_problems = 0;
};
