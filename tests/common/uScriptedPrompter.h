#pragma once
// A prompter for tests: records every box and file dialog, and answers from a queue
// of scripted replies (the box's default button when the queue is empty).
#include "config/uOutcome.h"
#include "config/uPrompter.h"

#include <QList>
#include <QStringList>

class TScriptedPrompter : public TPrompter {
public:
    TScriptedPrompter();   // installs itself
    ~TScriptedPrompter() override;  // restores the previous prompter

    int Message(const TMessageRequest& request) override;
    QString FileName(const TFileRequest& request) override;

    // Answers for the next question boxes, in order.
    void Answer(int button) { m_answers << button; }
    // The answer to every Yes/No question once the queue is empty (mbNone: the
    // box's default), for a run of questions such as one per room.
    void AnswerYesNo(int button) { m_yesNo = button; }
    // Paths for the next file dialogs, in order (empty = cancelled).
    void AnswerFile(const QString& path) { m_files << path; }

    QList<TMessageRequest> boxes;
    QList<TFileRequest> fileDialogs;
    // The texts of all boxes shown so far.
    QStringList Texts() const;
    bool Shown(const QString& text) const { return Texts().contains(text); }
    void Clear() { boxes.clear(); fileDialogs.clear(); }

private:
    TPrompter* m_previous = nullptr;
    QList<int> m_answers;
    int m_yesNo = mbNone;
    QStringList m_files;
};

// The message keys of an outcome, in the order they are shown.
QStringList MessageKeys(const TOutcome& outcome);
