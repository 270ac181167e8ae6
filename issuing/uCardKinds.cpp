/*
 * Holds the table of issuable card kinds and answers look-ups in it by card type, command name or
 * frame page. The guest card, type 27 on page 7, has no row, so the page functions handle it by
 * themselves. The remaining functions build the texts, default expiry and log row that belong to a
 * card type, and CardMessage and LogCardWritten both take the type's name from CardTypeName.
 */
#include "issuing/uCardKinds.h"

#include "config/uLanguage.h"
#include "config/uSettings.h"
#include "db/uOperatorLog.h"

namespace {
using E = TCardExpiry;
using N = TCardNumberingKind;
using A = TActionTag;
}  // namespace

// The list is static and constant, so the row pointers handed out by the look-ups stay valid while
// the program runs. Card types and commands must stay unique because the first match wins; page 4
// is shared by three rows that MultiOption tells apart.
const QList<TCardKind>& CardKinds()
{
    // The setting, secret and lock number cards are issued in the Debug Lock steps only.
    static const QList<TCardKind> kinds = {
        {21, 0, -1, "tsSettingCard", "setting", false, E::IssueTime, N::NewNumber, A::DebugLock},
        {22, 1, -1, "tsSecretCard", "secret", false, E::IssueTime, N::NewNumber, A::DebugLock},
        {23, 2, -1, "tsLockNoCard", "lockno", false, E::IssueTime, N::NewNumber, A::DebugLock},
        {24, 3, -1, "tsTimeCard", "time", false, E::Delay, N::NewNumber, A::TimeCard},
        {25, 4, 0, "tbsMultiCard", "emergency", true, E::Default, N::Choice, A::MultifunctionCard},
        {26, 4, 1, "tbsMultiCard", "locking", true, E::Chosen, N::NewNumber, A::MultifunctionCard},
        {30, 4, 2, "tbsMultiCard", "clear", true, E::Chosen, N::NewNumber, A::MultifunctionCard},
        {28, 5, -1, "tsGafferCard", "gaffer", true, E::Chosen, N::Choice, A::GafferCard},
        {29, 6, -1, "tsFloorCard", "floor", true, E::Chosen, N::PerFloor, A::FloorCard},
        {31, 8, -1, "tsQueryCard", "query", true, E::IssueTime, N::NewNumber, A::AccessRecord},
        {32, 9, -1, "tsSecurityCard", "security", true, E::Chosen, N::Choice, A::SecurityCard},
        {34, 10, -1, "tsEmployeeCard", "employee", true, E::Chosen, N::Choice, A::EmployeeCard},
        {36, 11, -1, "tsPassageCard", "passage", true, E::ChosenDate, N::Choice, A::PassageCard},
        {35, 12, -1, "tsTerminatingCard", "terminating", true, E::ChosenDate, N::Choice, A::TerminatingCard},
        {50, 13, -1, "tsControlCard", "control", true, E::ChosenDate, N::Choice, A::ControlCard},
    };
    return kinds;
}

const TCardKind* CardKindOfType(int cardType)
{
    for (const TCardKind& kind : CardKinds())
        if (kind.CardType == cardType) return &kind;
    return nullptr;
}

const TCardKind* CardKindOfCommand(const QString& command)
{
    for (const TCardKind& kind : CardKinds())
        if (command == QLatin1String(kind.Command)) return &kind;
    return nullptr;
}

int CardTypeOfPage(int page, int multiOption)
{
    // A negative page is treated as page 0 too, which gives the setting card, 21.
    if (page < 0 || page > 13) page = 0;
    if (page == 7) return 27;
    // A row with MultiOption -1 matches its page whatever option is passed; page 4 needs the exact
    // option, so 2 gives type 30.
    for (const TCardKind& kind : CardKinds())
        if (kind.Page == page && (kind.MultiOption < 0 || kind.MultiOption == multiOption)) return kind.CardType;
    // Ends after one further call, because the table has a row for page 4 with option 0: option 5
    // on page 4 gives type 25. Removing that row would make this recurse without end.
    return CardTypeOfPage(4, 0);  // an unknown option of the multi-function page
}

int PageOfCardType(int cardType)
{
    if (cardType == 27) return 7;
    const TCardKind* kind = CardKindOfType(cardType);
    return kind ? kind->Page : -1;
}

QString CardTypeName(int cardType) { return LangText(QStringLiteral("CARD_TYPE_%1").arg(cardType)); }

QString CardMessage(const QString& key, int cardType)
{
    const QString text = LangText(key);
    // Messages without the placeholder skip the second language look-up.
    if (!text.contains(QLatin1String("%s"))) return text;
    return QString(text).replace(QLatin1String("%s"), CardTypeName(cardType));
}

// Counted in calendar days from the local date: with ONE_YEAR at 365, a card issued on 10 March
// 2025 at any hour gets 10 March 2026 00:00.
QDateTime DefaultExpiry() { return QDateTime(QDate::currentDate().addDays(Settings().ONE_YEAR), QTime(0, 0)); }

bool LogCardWritten(int cardType, int cardNo, int subNo, const QString& where)
{
    // The result is passed on so that WriteAndStore can give up the card when the log row fails.
    // The values go in the order type name, card number, sub-number, place or holder.
    return WriteOperatorLog(QStringLiteral("LOG_0010"),
                            {CardTypeName(cardType), QString::number(cardNo), QString::number(subNo), where});
}
