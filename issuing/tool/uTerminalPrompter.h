#pragma once
// The prompter of the command line: boxes become lines on standard error, questions
// are asked on the terminal (or answered with their positive button under --yes),
// so the issuing code asks and informs there as it does in the windows.
#include "config/uPrompter.h"

#include <QTextStream>

class TTerminalPrompter : public TPrompter {
public:
    // assumeYes answers every question with OK or Yes.
    TTerminalPrompter(QTextStream& err, bool assumeYes);  // installs itself
    ~TTerminalPrompter() override;                         // restores the previous prompter

    int Message(const TMessageRequest& request) override;
    QString FileName(const TFileRequest& request) override;

private:
    QTextStream& m_err;
    bool m_assumeYes;
    TPrompter* m_previous;
};
