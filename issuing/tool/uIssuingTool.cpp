#include "issuing/tool/uIssuingTool.h"

#include "card/tool/uToolOptions.h"
#include "config/uLanguage.h"
#include "config/uSettings.h"
#include "issuing/tool/uToolSession.h"
#include "issuing/uBlacklist.h"
#include "issuing/uCardIssue.h"
#include "issuing/uCardKinds.h"
#include "issuing/uDisabledCard.h"
#include "issuing/uIssuingLookups.h"

namespace {
const QStringList kValued = {"--operator", "--holder", "--expire", "--room", "--delay", "--drinks", "--room-section",
                             "--time-section", "--clear", "--temporary", "--part", "--lift-type", "--lift",
                             "--new-sector"};
const QStringList kFlags = {"--new", "--substitute", "--terminated", "--original", "--open", "--unlock", "--passage",
                            "--yes"};
// The clear card's kinds, in the order of ClearMaskBits().
QStringList ClearKinds()
{
    QStringList words;
    for (const TCardType type : CountedTypes()) words << QLatin1String(CardTypeInfo(type).WordOf());
    return words;
}

// The options each card type takes besides --operator and --yes: those of its
// traits and its own.
QStringList OptionsOfType(const TCardKind& kind)
{
    QStringList options = QString::fromLatin1(kind.Options).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (kind.Holder) options << "--holder";
    if (kind.Expiry == TCardExpiry::Chosen || kind.Expiry == TCardExpiry::ChosenDate) options << "--expire";
    if (kind.Numbering != TCardNumberingKind::NewNumber) options << "--new" << "--substitute";
    if (kind.Drinks) options << "--drinks";
    if (kind.Lift == TLiftArea::ChosenFloors) options << "--lift";
    if (kind.Has(THeaderField::Passage)) options << "--passage";
    return options;
}

// The card's other inputs from the options; false with *error on a usage error.
bool FillRequest(const TToolOptions& o, TCardRequest& r, QString* error)
{
    if (o.Has("--new") && o.Has("--substitute")) {
        *error = QStringLiteral("--new and --substitute exclude each other");
        return false;
    }
    r.NewNumber = o.Has("--new");
    r.Expiry = DefaultExpiry();
    if (o.Has("--expire")) {
        const QString t = o.Value("--expire").trimmed();
        r.Expiry = QDateTime::fromString(t, QStringLiteral("yyyy-MM-dd HH:mm"));
        if (!r.Expiry.isValid()) r.Expiry = QDateTime(QDate::fromString(t, QStringLiteral("yyyy-MM-dd")), QTime(0, 0));
        if (!r.Expiry.isValid()) {
            *error = QStringLiteral("--expire takes \"YYYY-MM-DD HH:MM\"");
            return false;
        }
    }
    r.Passage = o.Has("--passage");
    r.Original = o.Has("--original");
    if (o.Has("--delay")) r.DelayText = o.Value("--delay");
    if (o.Has("--drinks") && !ToolNumber(o.Value("--drinks"), &r.DrinkCount)) {
        *error = QStringLiteral("--drinks takes a number");
        return false;
    }
    for (const char* name : {"--room-section", "--time-section"}) {
        int* section = QLatin1String(name) == QLatin1String("--room-section") ? &r.RoomSection : &r.TimeSection;
        if (o.Has(name) && (!ToolNumber(o.Value(name), section) || *section < 0)) {
            *error = QString::fromLatin1(name) + QStringLiteral(" takes a section number");
            return false;
        }
    }
    if (o.Has("--clear") && o.Has("--temporary")) {
        *error = QStringLiteral("a clear card carries --clear or --temporary, not both");
        return false;
    }
    for (const QString& kind : o.Value("--clear").split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const int i = ClearKinds().indexOf(kind.trimmed());
        if (i < 0) {
            *error = QStringLiteral("--clear takes a list of ") + ClearKinds().join(QLatin1Char(','));
            return false;
        }
        r.ClearMask |= ClearMaskBits().value(i);
    }
    if (o.Has("--temporary")) {
        const int i = ClearKinds().indexOf(o.Value("--temporary").trimmed());
        if (i < 0) {
            *error = QStringLiteral("--temporary takes one of ") + ClearKinds().join(QLatin1Char(','));
            return false;
        }
        r.TempClear = ClearMaskBits().value(i);
    }
    TCardFrameChoices& c = r.Choices;
    c.Terminated = o.Has("--terminated");
    if (o.Has("--part")) {
        c.QueryPart = o.Value("--part").trimmed().toUpper();
        if (c.QueryPart != "A" && c.QueryPart != "B" && c.QueryPart != "C") {
            *error = QStringLiteral("--part takes A, B or C");
            return false;
        }
    }
    c.Open = o.Has("--open");
    c.Unlock = o.Has("--unlock");
    const bool security = r.CardType == TypeNo(TCardType::Security);
    c.PassageOption = security && o.Has("--passage");
    if (security && !c.Open && (c.Unlock || c.PassageOption)) {
        *error = QStringLiteral("--unlock and --passage need --open");
        return false;
    }
    if (o.Has("--lift-type")) {
        const QString t = o.Value("--lift-type");
        if (t != "floor" && t != "single") {
            *error = QStringLiteral("--lift-type takes floor or single");
            return false;
        }
        c.LiftTypeIndex = t == "single" ? 1 : 0;
    }
    for (const QString& lift : o.values.value("--lift")) {
        int no = 0;
        const QString mask = lift.section(QLatin1Char(':'), 1);
        if (!ToolNumber(lift.section(QLatin1Char(':'), 0, 0), &no) || no < 1 || no > kChosenLifts || mask.size() > 32
            || mask.contains(QRegularExpression(QStringLiteral("[^01]")))) {
            *error = QStringLiteral("--lift takes N:MASK (lift 1..20, up to 32 digits 0 or 1)");
            return false;
        }
        c.LiftMasks[no - 1] = mask;
        c.LiftChoiceConfirmed = true;
    }
    if (o.Has("--new-sector")) {
        c.ChangeCardSector = true;
        if (!ToolNumber(o.Value("--new-sector"), &c.NewSector)) {
            *error = QStringLiteral("--new-sector takes a sector number");
            return false;
        }
    }
    return true;
}

// What the card's rows give: the holder, the room, the setting card's lift and edits.
// False when a look-up failed (its message is on standard error).
bool LookUp(const TToolOptions& o, TCardRequest& r)
{
    if (o.Has("--holder")) {
        const TFind found = FindEmployee(o.Value("--holder"), &r.HolderName);
        if (found == TFind::Failed) return false;
        r.HolderPicked = found == TFind::Found;
        r.HolderNo = r.HolderPicked ? o.Value("--holder").trimmed() : QString();
    }
    if (o.Has("--room")) {
        TIssuingRoom room;
        const TFind found = FindRoomByName(o.Value("--room"), &room);
        if (found == TFind::Failed) return false;
        if (found == TFind::Found) {
            if (r.CardType == TypeNo(TCardType::LockNo)) SetLockNoCardRoom(room, r);
            else SetFloorCardRoom(room, r);
        }
    }
    if (r.CardType == TypeNo(TCardType::Setting)) {
        // As the setting tab shows them: the settings halved, the first lift.
        r.MotorEdit = Settings().Motor / 2;
        r.PressureEdit = r.MotorEdit - 1;
        QStringList lifts;
        if (!ReadLiftEntries(&lifts)) return false;
        r.Choices.LiftEntry = lifts.value(0);
    }
    return true;
}
}  // namespace

bool TIssuingTool::Runs(const QString& command)
{
    return command == QLatin1String("issue") || command == QLatin1String("disable") || command == QLatin1String("blacklist");
}

int TIssuingTool::Usage(const QString& why)
{
    if (!why.isEmpty()) m_err << "zuvuri-card: " << why << Qt::endl;
    m_err << "usage: " << QString(m_synopsis).replace(QLatin1Char('\n'), QStringLiteral("\n       "))
          << "\nTry 'zuvuri-card --help' for the commands." << Qt::endl;
    return 2;
}

int TIssuingTool::Fail(const QString& message)
{
    if (!message.isEmpty()) m_err << "zuvuri-card: " << message << Qt::endl;
    return 1;
}

int TIssuingTool::Run(const QString& command, QStringList args)
{
    if (command == QLatin1String("issue")) return Issue(args);
    if (command == QLatin1String("disable")) return Disable(args);
    if (command == QLatin1String("blacklist")) return Blacklist(args);
    return Usage();
}

int TIssuingTool::Issue(QStringList args)
{
    TToolOptions o;
    QString error;
    if (!ParseToolOptions(args, kValued, kFlags, &o, &error)) return Usage(error);
    if (o.positional.size() != 1) return Usage(QStringLiteral("issue takes one card TYPE"));
    const TCardKind* kind = CardKindOfCommand(o.positional.first());
    if (!kind) return Usage(o.positional.first() + QStringLiteral(": not a card TYPE"));
    if (!o.Has("--operator")) return Usage(QStringLiteral("--operator CODE is required"));
    const QStringList allowed = OptionsOfType(*kind) + QStringList{"--operator", "--yes"};
    for (const QString& name : o.values.keys() + o.flags.values())
        if (!allowed.contains(name)) return Usage(name + QStringLiteral(" is not an option of ") + kind->Command);
    TCardRequest request;
    request.CardType = kind->CardType();
    if (!FillRequest(o, request, &error)) return Usage(error);

    TToolSession session(m_err, o.Has("--yes"));
    if (const int code = session.Open(o.Value("--operator"), kind->Action)) return code;
    if (!LookUp(o, request)) return 1;
    TCardInfo info;
    const TIssueResult result = IssueCard(DeskCardReader(), request, info);
    ShowOutcome(result.Reason);
    if (result.Outcome != TIssueOutcome::Issued) return 1;
    m_out << ToolText("IssuedCard", "%1: card no. %2, sub-number %3, expires %4",
                      {CardTypeName(result.CardType), QString::number(result.CardNo), QString::number(result.SubNo),
                       result.CardTime.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))})
          << Qt::endl;
    return 0;
}

int TIssuingTool::Disable(QStringList args)
{
    TToolOptions o;
    QString error;
    if (!ParseToolOptions(args, kValued, kFlags, &o, &error)) return Usage(error);
    if (!o.positional.isEmpty() || !o.Has("--operator")) return Usage(QStringLiteral("disable takes --operator CODE"));
    for (const QString& name : o.values.keys() + o.flags.values())
        if (name != "--operator" && name != "--yes") return Usage(name + QStringLiteral(" is not an option of disable"));
    TToolSession session(m_err, o.Has("--yes"));
    if (const int code = session.Open(o.Value("--operator"), TActionTag::DisabledCard)) return code;
    const TDisabledResult result = RunDisabledStep(DeskCardReader());
    ShowOutcome(result.Reason);
    if (result.Outcome != TDisabledOutcome::Disabled) return 1;
    m_out << ToolText("DisabledCard", "%1: card no. %2, sub-number %3 disabled",
                      {DisabledListTypeName(result.CardType), QString::number(result.CardNo), QString::number(result.SubNo)})
          << Qt::endl;
    return 0;
}

int TIssuingTool::Blacklist(QStringList args)
{
    TToolOptions o;
    QString error;
    if (!ParseToolOptions(args, kValued, kFlags, &o, &error)) return Usage(error);
    if (!o.Has("--operator")) return Usage(QStringLiteral("--operator CODE is required"));
    for (const QString& name : o.values.keys() + o.flags.values())
        if (name != "--operator" && name != "--yes") return Usage(name + QStringLiteral(" is not an option of blacklist"));
    const QString action = o.positional.value(0);
    const bool oneCard = action == "add" || action == "remove";
    if (!(oneCard ? o.positional.size() == 4 : (o.positional.size() == 1 && (action == "list" || action == "clear"))))
        return Usage(QStringLiteral("blacklist list|add TYPE NO SUB|remove TYPE NO SUB|clear"));
    TBlacklistRow card;
    if (oneCard) {
        const TCardKind* kind = CardKindOfCommand(o.positional[1]);
        if (!(kind ? (card.CardType = kind->CardType(), true) : ToolNumber(o.positional[1], &card.CardType))
            || !IsBlacklistCardType(card.CardType) || !ToolNumber(o.positional[2], &card.CardNo)
            || !ToolNumber(o.positional[3], &card.SubNo))
            return Usage(QStringLiteral("TYPE is emergency, gaffer, security, employee or passage; NO and SUB are numbers"));
    }
    TToolSession session(m_err, o.Has("--yes"));
    if (const int code = session.Open(o.Value("--operator"), TActionTag::TerminatingCard)) return code;
    if (action == "list") {
        QList<TBlacklistCard> cards;
        const int count = BlacklistCount();
        if (count < 0 || ReadBlacklistCards(&cards) != TBlacklistRead::Read) return 1;
        for (const TBlacklistCard& c : cards)
            m_out << c.TypeName << '\t' << c.CardNo << '\t' << c.SubNo << '\t' << c.EmpName << '\t' << c.ExpireTime
                  << Qt::endl;
        m_out << ToolText("BlacklistCount", "%1 of %2 cards listed", {QString::number(count), QString::number(kMaxBlacklistRows)})
              << Qt::endl;
        return 0;
    }
    if (action == "clear") return ClearBlacklist() ? 0 : 1;
    if (action == "remove") return RemoveFromBlacklist(card) ? 0 : 1;
    switch (CheckIssuedCard(card)) {
    case TFind::Failed: return 1;
    case TFind::Missing:
        return Fail(ToolText("NotIssued", "no %1 with card no. %2, sub-number %3 has been issued",
                             {CardTypeName(card.CardType), QString::number(card.CardNo), QString::number(card.SubNo)}));
    case TFind::Found: break;
    }
    const TBlacklistAdd added = AddBlacklistRow(card);
    if (added == TBlacklistAdd::Full) ShowOutcome(BlacklistFull());
    return added == TBlacklistAdd::Added || added == TBlacklistAdd::Listed ? 0 : 1;
}
