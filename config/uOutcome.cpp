/*
 * Builds outcomes through named factories and turns their messages into text or boxes. A message
 * stores its key and arguments, and the language table is asked only in Text(), so the words
 * follow the language active at that moment. The last message is the deciding one: Key, Args and
 * InBox act on it, and Preceded puts earlier messages ahead of it.
 */
#include "config/uOutcome.h"

#include "config/uLanguage.h"

namespace {
TOutcomeMessage Message(const QString& key, const QStringList& args, TMsgKind box, const QString& detail = QString())
{
    TOutcomeMessage m;
    m.Key = key;
    m.Args = args;
    m.Box = box;
    m.Detail = detail;
    return m;
}

void ShowMessage(const TOutcomeMessage& m)
{
    switch (m.Box) {
    case TMsgKind::Error: ShowError(m.Text()); break;
    case TMsgKind::Warning: ShowWarning(m.Text()); break;
    default: ShowInfo(m.Text()); break;
    }
}
}  // namespace

QString TOutcomeMessage::Text() const
{
    if (Key.isEmpty()) return Detail;  // a message of its own words (a file that cannot be written)
    // Without arguments LangFormat is skipped, so a "%s" in the text stays as it stands.
    const QString text = Args.isEmpty() ? LangText(Key) : LangFormat(LangText(Key), Args);
    return Detail.isEmpty() ? text : text + QLatin1Char('\n') + Detail;
}

TOutcome TOutcome::Done(const QString& key, const QStringList& args)
{
    TOutcome o;
    // An empty key adds no message, and ShowOutcome then shows nothing.
    if (!key.isEmpty()) o.m_messages << Message(key, args, TMsgKind::Information);
    return o;
}

TOutcome TOutcome::Refused(const QString& key, const QStringList& args, TMsgKind box)
{
    TOutcome o;
    o.m_kind = TOutcomeKind::Refused;
    o.m_messages << Message(key, args, box);
    return o;
}

TOutcome TOutcome::Failed(const QString& key, const QStringList& args, const QString& detail)
{
    TOutcome o;
    o.m_kind = TOutcomeKind::Failed;
    o.m_messages << Message(key, args, TMsgKind::Error, detail);
    return o;
}

QString TOutcome::Key() const { return m_messages.isEmpty() ? QString() : m_messages.last().Key; }

QStringList TOutcome::Args() const { return m_messages.isEmpty() ? QStringList() : m_messages.last().Args; }

QString TOutcome::Text() const
{
    QStringList texts;
    for (const TOutcomeMessage& m : m_messages) texts << m.Text();
    return texts.join(QLatin1Char('\n'));
}

TOutcome& TOutcome::Preceded(const TOutcome& earlier)
{
    // Only the messages are taken over; the kind stays this outcome's own. If this one had no
    // message, Key() now answers with the last earlier one.
    m_messages = earlier.m_messages + m_messages;
    return *this;
}

TOutcome TOutcome::As(TOutcomeKind kind) const
{
    TOutcome o = *this;
    o.m_kind = kind;
    return o;
}

TOutcome& TOutcome::InBox(TMsgKind box)
{
    if (!m_messages.isEmpty()) m_messages.last().Box = box;
    return *this;
}

bool ShowOutcome(const TOutcome& outcome)
{
    for (const TOutcomeMessage& m : outcome.Messages()) ShowMessage(m);
    return outcome.IsDone();
}
