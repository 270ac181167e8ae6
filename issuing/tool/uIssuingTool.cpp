#include "issuing/tool/uIssuingTool.h"

#include "card/tool/uToolOptions.h"
#include "config/uCommandOptions.h"
#include "config/uLanguage.h"
#include "config/uPrompter.h"
#include "config/uSettings.h"
#include "issuing/tool/uToolSession.h"
#include "issuing/uBlacklist.h"
#include "issuing/uCardIssue.h"
#include "issuing/uCardJournal.h"
#include "issuing/uCardKinds.h"
#include "issuing/uDisabledCard.h"
#include "issuing/uGuestStayStore.h"
#include "issuing/uIssuingLookups.h"

#include <QJsonObject>

namespace {
// Every option of "issue TYPE"; each card type takes those of OptionsOfType.
const QList<TCommandOption>& IssuingOptions()
{
    static const QList<TCommandOption> options = {
        {"--holder", "EMP_NO", "The card holder by employee number."},
        {"--expire", "TIME", "The expiry, \"YYYY-MM-DD HH:MM\" (default: today plus [System] ONE_YEAR days)."},
        {"--new", {}, "A new card number."},
        {"--substitute", {}, "The next sub-number of the highest card number (the default)."},
        {"--room", "ROOM_NAME", "The room of a lock number card; for a floor card, a room of the floor."},
        {"--delay", "MINUTES", "The delay of a time card (default 5)."},
        {"--drinks", "N", "The drink count (default 3)."},
        {"--room-section", "N", "The room section of a gaffer card."},
        {"--time-section", "N", "The time section of a gaffer card."},
        {"--clear", "KINDS", "What a clear card clears for good: emergency,guest,gaffer,employee,security."},
        {"--temporary", "KIND", "The one kind a clear card clears for now."},
        {"--terminated", {}, "The Terminated option of a clear card."},
        {"--original", {}, "A secret card issued with the original password."},
        {"--part", "A|B|C", "The part of a query card."},
        {"--open", {}, "A security card that opens the door."},
        {"--unlock", {}, "With --open: the unlock option of a security card."},
        {"--passage", {}, "The passage option (of a security card: with --open)."},
        {"--lift-type", "floor|single", "The lift type of a control card."},
        {"--lift", "N:MASK", "The floors of lift N (1 to 20) as up to 32 digits 0 or 1; repeatable.", true},
        {"--new-sector", "N", "A setting card that moves the locks to lock sector N."},
    };
    return options;
}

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
bool FillRequest(const TCommandRun& o, TCardRequest& r, QString* error)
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
    for (const QString& lift : o.Values("--lift")) {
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
bool LookUp(const TCommandRun& o, TCardRequest& r)
{
    if (o.Has("--holder")) {
        const TFind found = ShowAnswer(FindEmployee(o.Value("--holder"), &r.HolderName));
        if (found == TFind::Failed) return false;
        r.HolderPicked = found == TFind::Found;
        r.HolderNo = r.HolderPicked ? o.Value("--holder").trimmed() : QString();
    }
    if (o.Has("--room")) {
        TIssuingRoom room;
        const TFind found = ShowAnswer(FindRoomByName(o.Value("--room"), &room));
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
        if (!ShowOutcome(ReadLiftEntries(&lifts))) return false;
        r.Choices.LiftEntry = lifts.value(0);
    }
    return true;
}

// The options of one card type, in the order of IssuingOptions.
QList<TCommandOption> OptionsOf(const TCardKind& kind)
{
    const QStringList names = OptionsOfType(kind);
    QList<TCommandOption> options{OperatorOption(), YesOption(QStringLiteral("Answer the questions with yes."))};
    for (const TCommandOption& option : IssuingOptions())
        if (names.contains(option.Name))
            options << option;
    return options;
}

int Issue(TCommandRun& run, const TCardKind& kind)
{
    TCardRequest request;
    request.CardType = kind.CardType();
    QString error;
    if (!FillRequest(run, request, &error)) return run.Usage(error);

    TToolSession session(run, run.Has("--yes"));
    if (const int code = session.Open(kind.Action)) return code;
    if (!LookUp(run, request)) return 1;
    TCardInfo info;
    TIssueResult result = PreparedResult(request, info);
    if (result.Outcome == TIssueOutcome::Issued && AskQuestion(IssueQuestion(request.CardType), mbOK | mbCancel, mbOK) != mbOK)
        result.Outcome = TIssueOutcome::Cancelled;
    if (result.Outcome == TIssueOutcome::Issued) result = IssueCard(DeskCardReader(), request, info);
    ShowOutcome(result.Reason);
    if (result.Outcome != TIssueOutcome::Issued) return 1;
    run.Report(ToolText("IssuedCard", "%1: card no. %2, sub-number %3, expires %4",
                        {CardTypeName(result.CardType), QString::number(result.CardNo), QString::number(result.SubNo),
                         result.CardTime.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))}));
    return 0;
}

int Disable(TCommandRun& run)
{
    TToolSession session(run, run.Has("--yes"));
    if (const int code = session.Open(TActionTag::DisabledCard)) return code;
    if (!AskYesNo(DisabledStepQuestion())) return 1;
    const TDisablePlan plan = PlanDisabling(DeskCardReader());
    if (plan.Ready && !AskYesNo(plan.Question)) return 1;
    const TDisabledResult result = CarryOutDisabling(DeskCardReader(), plan);
    ShowOutcome(result.Reason);
    if (result.Outcome != TDisabledOutcome::Disabled) return 1;
    run.Report(ToolText("DisabledCard", "%1: card no. %2, sub-number %3 disabled",
                        {DisabledListTypeName(result.CardType), QString::number(result.CardNo),
                         QString::number(result.SubNo)}));
    return 0;
}

// TYPE NO SUB of "blacklist add|remove"; false with *error.
bool BlacklistCardOf(const TCommandRun& run, TBlacklistRow* card, QString* error)
{
    const TCardKind* kind = CardKindOfCommand(run.Argument(0));
    if (!(kind ? (card->CardType = kind->CardType(), true) : ToolNumber(run.Argument(0), &card->CardType))
        || !IsBlacklistCardType(card->CardType) || !ToolNumber(run.Argument(1), &card->CardNo)
        || !ToolNumber(run.Argument(2), &card->SubNo)) {
        *error = QStringLiteral("TYPE is emergency, gaffer, security, employee or passage; NO and SUB are numbers");
        return false;
    }
    return true;
}

int ListBlacklist(TCommandRun& run)
{
    TToolSession session(run, run.Has("--yes"));
    if (const int code = session.Open(TActionTag::TerminatingCard)) return code;
    QList<TBlacklistCard> cards;
    int count = 0;
    if (!ShowOutcome(CountBlacklist(&count)) || ShowAnswer(ReadBlacklistCards(&cards)) != TBlacklistRead::Read) return 1;
    if (run.Json()) {
        for (const TBlacklistCard& c : cards)
            run.JsonLine({{"card_type", c.CardType},
                          {"card_type_name", c.TypeName},
                          {"card_no", c.CardNo},
                          {"sub_no", c.SubNo},
                          {"holder", c.EmpName},
                          {"expire_time", c.ExpireTime}});
        return 0;
    }
    for (const TBlacklistCard& c : cards)
        run.Out() << c.TypeName << '\t' << c.CardNo << '\t' << c.SubNo << '\t' << c.EmpName << '\t' << c.ExpireTime
                  << Qt::endl;
    run.Out() << ToolText("BlacklistCount", "%1 of %2 cards listed",
                          {QString::number(count), QString::number(kMaxBlacklistRows)})
              << Qt::endl;
    return 0;
}

int ClearBlacklistCommand(TCommandRun& run)
{
    TToolSession session(run, run.Has("--yes"));
    if (const int code = session.Open(TActionTag::TerminatingCard)) return code;
    if (!AskYesNo(ClearBlacklistQuestion())) return 1;  // not confirmed
    return ShowOutcome(ClearBlacklistRows()) ? 0 : 1;
}

int RemoveFromBlacklistCommand(TCommandRun& run)
{
    TBlacklistRow card;
    QString error;
    if (!BlacklistCardOf(run, &card, &error)) return run.Usage(error);
    TToolSession session(run, run.Has("--yes"));
    if (const int code = session.Open(TActionTag::TerminatingCard)) return code;
    if (!AskYesNo(RemoveFromBlacklistQuestion())) return 1;  // not confirmed
    return ShowOutcome(RemoveBlacklistRow(card)) ? 0 : 1;
}

int AddBlacklistCard(TCommandRun& run)
{
    TBlacklistRow card;
    QString error;
    if (!BlacklistCardOf(run, &card, &error)) return run.Usage(error);
    TToolSession session(run, run.Has("--yes"));
    if (const int code = session.Open(TActionTag::TerminatingCard)) return code;
    switch (ShowAnswer(CheckIssuedCard(card))) {
    case TFind::Failed: return 1;
    case TFind::Missing:
        return run.Fail(ToolText("NotIssued", "no %1 with card no. %2, sub-number %3 has been issued",
                                 {CardTypeName(card.CardType), QString::number(card.CardNo), QString::number(card.SubNo)}));
    case TFind::Found: break;
    }
    const TBlacklistAdd added = ShowAnswer(AddBlacklistRow(card));
    if (added == TBlacklistAdd::Full) ShowOutcome(BlacklistFull());
    if (added == TBlacklistAdd::BadNumber) ShowOutcome(BlacklistNumberRefused());
    return added == TBlacklistAdd::Added || added == TBlacklistAdd::Listed ? 0 : 1;
}

// The word of a write state in --json.
const char* WriteStateWord(int state)
{
    switch (state) {
    case wsBeingWritten: return "being_written";
    case wsReletting: return "reletting";
    case wsClearing: return "clearing";
    case wsDisabling: return "disabling";
    case wsNeverWritten: return "never_written";
    default: return "written";
    }
}

QJsonObject PendingJson(const TPendingCard& c)
{
    return {{"index", c.CardIndex},          {"state", WriteStateWord(c.State)},
            {"state_name", LangText(WriteStateKey(c.State))},
            {"card_type", c.CardType},       {"card_type_name", PendingTypeName(c.CardType)},
            {"card_no", c.CardNo},           {"sub_no", c.SubNo},
            {"room_code", c.RoomCode},       {"room_name", c.RoomName},
            {"holder", c.EmpName},           {"operator", c.OperCode},
            {"oper_time", c.OperTime},       {"expire_time", c.ExpireTime},
            {"job_time", PendingJobTime(c)}};
}

// "pending list": the cards left being written, one line each, then their count.
int ListPending(TCommandRun& run)
{
    TToolSession session(run, run.Has("--yes"));
    if (const int code = session.Open(TActionTag::DisabledCard)) return code;
    QList<TPendingCard> cards;
    if (!ShowOutcome(ReadPendingCards(&cards))) return 1;
    if (run.Json()) {
        for (const TPendingCard& c : cards)
            run.JsonLine(PendingJson(c));
        return 0;
    }
    for (const TPendingCard& card : cards) run.Out() << PendingCardLine(card) << Qt::endl;
    run.Report(ToolText("PendingCount", "%1 card(s) being written", {QString::number(cards.size())}));
    return 0;
}

// "pending confirm|withdraw|blacklist INDEX": the operator's answer to one of them.
int AnswerPending(TCommandRun& run, TPendingAnswer answer)
{
    int index = 0;
    if (!ToolNumber(run.Argument(0), &index)) return run.Usage(QStringLiteral("INDEX is the number pending list shows"));
    TToolSession session(run, run.Has("--yes"));
    if (const int code = session.Open(TActionTag::DisabledCard)) return code;
    TPendingCard card;
    switch (ShowAnswer(ReadPendingCard(index, &card))) {
    case TFind::Failed: return 1;
    case TFind::Missing:
        return run.Fail(ToolText("NotPending", "no card with index %1 is being written", {QString::number(index)}));
    case TFind::Found: break;
    }
    // A job that began moments ago is a desk writing the card now, not one left.
    if (card.InProgress) return ShowOutcome(TOutcome::Refused(QStringLiteral("CARD_MSG_0155"))) ? 0 : 1;
    const TOutcome resolved = ResolvePendingCard(card, answer);
    ShowOutcome(resolved);
    return resolved.IsDone() ? 0 : 1;
}
}  // namespace

void AddIssuingCommands(TCommandRegistry& registry)
{
    for (const TCardKind& kind : CardKinds()) {
        if (!*kind.Command) continue;
        const TCardKind* k = &kind;
        registry.Add({QStringLiteral("issue ") + QLatin1String(kind.Command), {},
                      QStringLiteral("Issue one %1 card on the encoder of Setup.ini.").arg(QLatin1String(kind.Command)),
                      {}, OptionsOf(kind)},
                     [k](TCommandRun& run) { return Issue(run, *k); });
    }
    const QList<TCommandOption> login{OperatorOption(), YesOption()};
    registry.Add({QStringLiteral("disable"), {}, QStringLiteral("Disable the card on the reader."), {}, login}, Disable);
    registry.Add({QStringLiteral("blacklist list"),
                  {},
                  QStringLiteral("Show the blacklist."),
                  {},
                  login + QList<TCommandOption>{JsonOption()}},
                 ListBlacklist);
    registry.Add({QStringLiteral("blacklist add"), QStringLiteral("TYPE NO SUB"),
                  QStringLiteral("Put an issued card on the blacklist."), {}, login},
                 AddBlacklistCard);
    registry.Add({QStringLiteral("blacklist remove"), QStringLiteral("TYPE NO SUB"),
                  QStringLiteral("Take a card off the blacklist."), {}, login},
                 RemoveFromBlacklistCommand);
    registry.Add({QStringLiteral("blacklist clear"), {}, QStringLiteral("Empty the blacklist."), {}, login},
                 ClearBlacklistCommand);
    registry.Add({QStringLiteral("pending list"), {}, QStringLiteral("List the cards left being written."), {},
                  login + QList<TCommandOption>{JsonOption()}},
                 ListPending);
    const QList<std::pair<const char*, TPendingAnswer>> answers = {
        {"confirm", TPendingAnswer::Confirm}, {"withdraw", TPendingAnswer::Withdraw}, {"blacklist", TPendingAnswer::Blacklist}};
    for (const auto& [word, answer] : answers) {
        const TPendingAnswer a = answer;
        registry.Add({QStringLiteral("pending ") + QLatin1String(word), QStringLiteral("INDEX"),
                      QStringLiteral("Settle a card left being written: %1 it.").arg(QLatin1String(word)), {}, login},
                     [a](TCommandRun& run) { return AnswerPending(run, a); });
    }
}
