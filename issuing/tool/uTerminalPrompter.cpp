/*
 * Takes the place of the current prompter while the object lives and puts the earlier one back at
 * its end, so nested instances must end in reverse order.
 */
#include "issuing/tool/uTerminalPrompter.h"

#include <iostream>
#include <string>

namespace {
int PositiveButton(int buttons) { return (buttons & mbYes) ? mbYes : mbOK; }
int NegativeButton(int buttons) { return (buttons & mbNo) ? mbNo : mbCancel; }
}  // namespace

// The previous prompter is fetched in the initialiser, before the body replaces it.
TTerminalPrompter::TTerminalPrompter(QTextStream& err, bool assumeYes)
    : m_err(err), m_assumeYes(assumeYes), m_previous(&Prompter())
{
    SetPrompter(this);
}

TTerminalPrompter::~TTerminalPrompter() { SetPrompter(m_previous); }

int TTerminalPrompter::Message(const TMessageRequest& request)
{
    m_err << request.text << Qt::endl;
    if (request.kind != TMsgKind::Question) return mbOK;
    if (m_assumeYes) return PositiveButton(request.buttons);
    // Only an answer typed as yes writes anything.
    m_err << "[y/N] " << Qt::flush;
    std::string line;
    // End of input counts as a refusal, so a run with closed input declines unless answers are
    // assumed.
    if (!std::getline(std::cin, line)) return NegativeButton(request.buttons);
    const QString answer = QString::fromStdString(line).trimmed().toLower();
    const bool yes = answer == QLatin1String("y") || answer == QLatin1String("yes");
    return yes ? PositiveButton(request.buttons) : NegativeButton(request.buttons);
}

QString TTerminalPrompter::FileName(const TFileRequest&) { return QString(); }
