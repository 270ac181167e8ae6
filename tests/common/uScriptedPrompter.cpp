/*
 * Takes the user's place: a box or file dialog is recorded first and answered at once, so a test
 * can queue its replies beforehand and check afterwards what was shown.
 */
#include "tests/common/uScriptedPrompter.h"

TScriptedPrompter::TScriptedPrompter()
{
    m_previous = &Prompter();
    SetPrompter(this);
}

TScriptedPrompter::~TScriptedPrompter() { SetPrompter(nullptr); }

int TScriptedPrompter::Message(const TMessageRequest& request)
{
    boxes << request;
    // Other kinds of box leave the queue alone, so a notice between two questions does not shift
    // the answers.
    if (request.kind == TMsgKind::Question && !m_answers.isEmpty())
        return m_answers.takeFirst();
    if (request.kind == TMsgKind::Question && m_yesNo != mbNone && (request.buttons & mbYes))
        return m_yesNo;
    return request.defaultButton;
}

QString TScriptedPrompter::FileName(const TFileRequest& request)
{
    fileDialogs << request;
    return m_files.isEmpty() ? QString() : m_files.takeFirst();
}

QStringList TScriptedPrompter::Texts() const
{
    QStringList out;
    for (const TMessageRequest& b : boxes)
        out << b.text;
    return out;
}

QStringList MessageKeys(const TOutcome& outcome)
{
    QStringList keys;
    for (const TOutcomeMessage& m : outcome.Messages())
        keys << m.Key;
    return keys;
}
