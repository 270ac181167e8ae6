#pragma once
// What a store or a rule answers its caller: done, refused (the request cannot be
// carried out as it stands: a room booked, a card of another room) or failed (the
// database, the reader, a file). A refusal or failure carries its message key and
// arguments, so the caller decides how to show it: ui/ as a box, the command line on
// the terminal, the key service in its answer. A success may carry the message the
// desk shows for it. Questions stay with the caller.
#include "config/uPrompter.h"

#include <QList>
#include <QString>
#include <QStringList>

enum class TOutcomeKind { Done, Refused, Failed };

// The answer of a look-up: the row was found, there is none, or the query failed.
enum class TFind { Found, Missing, Failed };

// One message of an outcome: a language key, the values of its "%s"/"%d", an optional
// line appended below the text (a driver's or a file's own words), and the box it is
// shown in.
struct TOutcomeMessage {
    QString Key;
    QStringList Args;
    QString Detail;
    TMsgKind Box = TMsgKind::Information;
    QString Text() const;  // the language text with its values and the detail line
};

class TOutcome {
public:
    TOutcome() = default;  // done, nothing to say
    static TOutcome Done(const QString& key = QString(), const QStringList& args = {});
    // A refusal shown as information unless a warning is asked for.
    static TOutcome Refused(const QString& key, const QStringList& args = {}, TMsgKind box = TMsgKind::Information);
    static TOutcome Failed(const QString& key, const QStringList& args = {}, const QString& detail = QString());

    TOutcomeKind Kind() const { return m_kind; }
    bool IsDone() const { return m_kind == TOutcomeKind::Done; }
    // The key of the message that decided the outcome (the last one); empty when a
    // success has nothing to say.
    QString Key() const;
    QStringList Args() const;
    // The text of every message, one after the other, in the active language.
    QString Text() const;
    const QList<TOutcomeMessage>& Messages() const { return m_messages; }

    // A message said before this one (a warning that came with a refusal): shown first.
    TOutcome& Preceded(const TOutcome& earlier);
    // The same outcome as another kind (a refusal of a step that makes its caller fail).
    TOutcome As(TOutcomeKind kind) const;
    // The box its last message is shown in, where the desk shows it otherwise.
    TOutcome& InBox(TMsgKind box);

private:
    TOutcomeKind m_kind = TOutcomeKind::Done;
    QList<TOutcomeMessage> m_messages;
};

// The desk's and the terminal's rendering: every message of the outcome as its box,
// through the prompter. Returns IsDone().
bool ShowOutcome(const TOutcome& outcome);
