/*
 * Runs the guest card commands of the command line: check-in, roommate, relet, check-out and
 * reading a card. Each handler parses its options, opens a session for the matching action, finds
 * the room or card, asks its questions and passes the work to the shared stay and card functions.
 * Handlers return the exit code, 0 only when everything asked for was done. Options are checked
 * before the session where possible, so a mistyped command ends without reaching the reader.
 */
#include "issuing/tool/uGuestTool.h"

#include "card/layout/uCardFields.h"
#include "card/layout/uCardImage.h"
#include "card/store/uCardOperations.h"
#include "card/store/uCardStore.h"
#include "card/tool/uCardJson.h"
#include "card/tool/uToolOptions.h"
#include "card/uCardDevice.h"
#include "config/uCommandOptions.h"
#include "config/uLanguage.h"
#include "config/uPrompter.h"
#include "config/uSettings.h"
#include "issuing/tool/uToolSession.h"
#include "issuing/uCardCheck.h"
#include "issuing/uCardKinds.h"
#include "issuing/uCardOnReader.h"
#include "issuing/uGuestStay.h"

#include <QJsonArray>
#include <QRegularExpression>
#include <QSet>

namespace {
// The questions the stay steps leave to their caller, asked on the terminal (--yes answers them).
bool AskPresentCard() { return AskQuestion(LangText(QStringLiteral("CARD_MSG_0042")), mbOK | mbCancel, mbOK) == mbOK; }
bool AskIssue() { return AskQuestion(IssueQuestion(kGuestCardType), mbOK | mbCancel, mbOK) == mbOK; }

// Seconds to wait for each card after the first when --timeout is absent.
constexpr int kDefaultWaitSeconds = 60;
constexpr int kMaxCards = 255;  // as the quick dialog's Issue Cards

// The stay dates of --days or --checkout from the check-in.
bool StayDatesOf(const TCommandRun& o, const QDateTime& checkIn, TStayDates* stay, QString* error)
{
    // Equal answers mean that both options or neither were given, and both cases are refused.
    if (o.Has("--days") == o.Has("--checkout")) {
        *error = QStringLiteral("give either --days N or --checkout \"YYYY-MM-DD HH:MM\"");
        return false;
    }
    *stay = StayFrom(checkIn);
    if (o.Has("--days")) {
        int days = 0;
        // Zero days is accepted. The text must be a number and lie within the same limit that the
        // message names.
        if (!ToolNumber(o.Value("--days"), &days) || days < 0 || days > kMaxStayDays) {
            *error = QStringLiteral("--days takes 0 to %1").arg(kMaxStayDays);
            return false;
        }
        SetStayDays(*stay, days);
        return true;
    }
    // The format must match in full, so a time with seconds or a date without a time is refused.
    const QDateTime end = QDateTime::fromString(o.Value("--checkout").trimmed(), QStringLiteral("yyyy-MM-dd HH:mm"));
    if (!end.isValid()) {
        *error = QStringLiteral("--checkout takes \"YYYY-MM-DD HH:MM\"");
        return false;
    }
    SetCheckOut(*stay, end);
    return true;
}

// The guest tab's inputs of a check-in or roommate card; false with *error.
bool FillGuestRequest(const TCommandRun& o, TGuestCardRequest& r, QSet<int>* given, QString* error)
{
    // Here the stay starts now, both for a new stay and for a roommate card.
    if (!StayDatesOf(o, QDateTime::currentDateTime(), &r.Dates, error)) return false;
    // A longer name is cut to 20 characters, not refused.
    r.Guest.Name = o.Value("--name").left(20);
    if (o.Has("--drinks") && (!ToolNumber(o.Value("--drinks"), &r.DrinkCount) || r.DrinkCount < 0 || r.DrinkCount > 255)) {
        *error = QStringLiteral("--drinks takes 0 to 255");
        return false;
    }
    if (o.Has("--apartment")) {
        // "3-12" gives first 3 and last 12. With at most three digits on each side, the
        // conversions below cannot overflow.
        const QRegularExpressionMatch m =
            QRegularExpression(QStringLiteral("^(\\d{1,3})-(\\d{1,3})$")).match(o.Value("--apartment").trimmed());
        if (!m.hasMatch()) {
            *error = QStringLiteral("--apartment takes FIRST-LAST (apartment numbers)");
            return false;
        }
        r.ApartmentsChosen = true;
        r.ApartFirst = m.captured(1).toInt();
        r.ApartLast = m.captured(2).toInt();
    }
    for (const QString& lift : o.Values("--lift")) {
        int no = 0;
        // Takes everything after the first colon, so a second colon ends up in the mask and is
        // refused as a character other than 0 or 1.
        const QString mask = lift.section(QLatin1Char(':'), 1);
        if (!ToolNumber(lift.section(QLatin1Char(':'), 0, 0), &no) || no < 1 || no > kChosenLifts || mask.size() > 32
            || mask.contains(QRegularExpression(QStringLiteral("[^01]")))) {
            *error = QStringLiteral("--lift takes N:MASK (lift 1..20, up to 32 digits 0 or 1)");
            return false;
        }
        // Lifts count from 1 and the array from 0: "3:0101" stores "0101" at index 2. A repeated
        // lift number overwrites the earlier mask.
        r.Choices.LiftMasks[no - 1] = mask;
        r.Choices.LiftChoiceConfirmed = true;
        given->insert(no);
    }
    return true;
}

// As the lift control dialog starts from the room's stored floors: the lifts that
// --lift does not name keep the masks stored for the room's lock.
bool KeepStoredLifts(int lockNo, const QSet<int>& given, TGuestCardRequest& r)
{
    // Without any --lift nothing is read and the request keeps its lift choices as they were.
    if (given.isEmpty()) return true;
    TLiftMasks stored;
    if (ShowAnswer(ReadCardLiftMasks(lockNo, kChosenLifts, stored)) != TCardStoreRead::Read) return false;
    // Fills just the gaps: if only lift 3 was named, the stored masks go to all the others and the
    // given one stays.
    for (int n = 1; n <= kChosenLifts; ++n)
        if (!given.contains(n)) r.Choices.LiftMasks[n - 1] = stored.Masks[n - 1];
    return true;
}

QString CardLine(const TGuestIssueResult& r, const QDateTime& end)
{
    return ToolText("GuestCard", "%1: room %2, card no. %3, sub-number %4, check-out %5",
                    {CardTypeName(kGuestCardType), r.RoomCode, QString::number(r.CardNo), QString::number(r.SubNo),
                     end.toString(QStringLiteral("yyyy-MM-dd HH:mm"))});
}

// Serves both guest checkin and guest roommate. The latter registers no --cards option, so it
// issues one card. The request is built once and reused for each card, with only its kind settled
// anew.
int CheckIn(TCommandRun& o, bool roommate)
{
    QString error;
    int cards = 1;
    if (o.Has("--cards") && (!ToolNumber(o.Value("--cards"), &cards) || cards < 1 || cards > kMaxCards))
        return o.Usage(QStringLiteral("--cards takes 1 to %1").arg(kMaxCards));
    int wait = kDefaultWaitSeconds;
    if (o.Has("--timeout") && (!ToolNumber(o.Value("--timeout"), &wait) || wait < 0))
        return o.Usage(QStringLiteral("--timeout takes seconds"));
    TGuestCardRequest request;
    QSet<int> givenLifts;
    if (!FillGuestRequest(o, request, &givenLifts, &error)) return o.Usage(error);

    TToolSession session(o, o.Has("--yes"));
    // Open returns 0 on success; anything else is already the exit code.
    if (const int code = session.Open(TActionTag::GuestCard)) return code;
    TStayRoom room;
    switch (ShowAnswer(ReadStayRoomByName(o.Value("--room"), &room))) {
    case TFind::Failed: return 1;
    case TFind::Missing: ShowInfo(LangText(QStringLiteral("DB_MSG_0080"))); return 1;
    case TFind::Found: break;
    }
    // The operator gives the room's name, but the request works with its code.
    request.RoomCode = room.RoomCode;
    if (!KeepStoredLifts(room.LockNo, givenLifts, request)) return 1;
    // As the quick dialog issues several cards: the first starts the stay, the next
    // ones are roommate cards of it (or, while none was written, check-in cards).
    const TCardReader reader = DeskCardReader();
    // A roommate card joins a stay that already exists, so that command starts as if the first
    // card had been written.
    bool stayStarted = roommate;
    int issued = 0;
    QByteArray lastSerial;
    for (int k = 0; k < cards; ++k) {
        if (k > 0) {
            o.Err() << ToolText("NextCard", "Put card %1 of %2 on the reader (waiting up to %3 s) ...",
                              {QString::number(k + 1), QString::number(cards), QString::number(wait)})
                  << Qt::endl;
            // Gets the serial of the last card issued, to tell the next card from the one still
            // lying there. When the wait fails the loop ends; cards already issued remain issued
            // and the exit code becomes 1.
            if (!WaitForNextCard(reader, lastSerial, wait)) {
                o.Fail(ToolText("NoNextCard", "no further card was put on the reader"));
                break;
            }
        }
        request.Kind = stayStarted ? TGuestCardKind::Roommate : TGuestCardKind::CheckIn;
        // Must be reset on every turn, because the previous turn left it true in the shared
        // request.
        request.KindChecked = false;
        TGuestIssueResult r = CheckGuestCard(request);
        // The check may settle on a different kind from the one asked for. Its answer is taken
        // over and marked as checked before the card is issued.
        request.Kind = r.Kind;
        request.KindChecked = true;
        // At this point Issued only means that the check raised no objection; nothing is on the
        // card yet. Declining the question turns it into Cancelled, so the issue call below is
        // skipped.
        if (r.Outcome == TIssueOutcome::Issued && !AskIssue()) r.Outcome = TIssueOutcome::Cancelled;
        if (r.Outcome == TIssueOutcome::Issued) r = IssueGuestCard(reader, request);
        // A card that fails still uses up its turn. With --cards 3 and one failure the loop goes
        // on to the next card, but two cards at most are issued.
        if (!ShowOutcome(r.Reason) || r.Outcome != TIssueOutcome::Issued) continue;
        stayStarted = true;
        ++issued;
        // Read after the issue, while the card is still expected on the reader, for the wait
        // before the next one.
        lastSerial = SerialOnReader(reader);
        o.Report(CardLine(r, request.Dates.CheckOut()));
    }
    // A partly finished run counts as failed, for example two cards issued out of three.
    return issued == cards ? 0 : 1;
}

// Extends the stay of the card on the reader. The room comes from that card, which is why the
// command takes no --room.
int Relet(TCommandRun& o)
{
    QString error;
    TStayDates probe;
    // A trial run of the dates, only to report wrong options before the session opens. The real
    // start of the stay is not known until the card has been read, so the result is thrown away.
    if (!StayDatesOf(o, QDateTime::currentDateTime(), &probe, &error)) return o.Usage(error);

    TToolSession session(o, o.Has("--yes"));
    if (const int code = session.Open(TActionTag::GuestCard)) return code;
    const TCardReader reader = DeskCardReader();
    TStayRoom room;
    const TFind found = ShowAnswer(RoomOfCardOnReader(reader, &room));
    if (found == TFind::Failed) return 1;
    if (found == TFind::Missing) {
        ShowWarning(LangText(QStringLiteral("CARD_MSG_0084")));
        return 1;
    }
    TPresentedGuestCard card;
    TOutcome why;
    if (!AskPresentCard()) return 1;
    // Reads the card again after the prompt, this time for the room found above. Anything but
    // Found ends the command with the reason.
    if (ReadPresentedGuestCard(reader, room, false, &card, &why) != TPresentedCard::Found) {
        ShowOutcome(why);
        return 1;
    }
    // The days count from the stay's own check-in, as the guest tab shows it.
    const QDateTime checkIn = QDateTime::fromString(card.Row.CheckInTime, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    TStayDates dates;
    // For a check-in three days ago, --days 5 therefore ends two days from now, not five. If the
    // stored time cannot be parsed, the current time is used as the start.
    if (!StayDatesOf(o, checkIn.isValid() ? checkIn : QDateTime::currentDateTime(), &dates, &error))
        return o.Usage(error);
    // The order matters: the issue question is asked only when the new dates pass, and the card is
    // written only after both.
    if (!ShowOutcome(CheckRelet(card, dates, false)) || !AskIssue()) return 1;
    const TGuestIssueResult r = ReletGuestCard(reader, card, dates, false);
    if (!ShowOutcome(r.Reason) || r.Outcome != TIssueOutcome::Issued) return 1;
    o.Report(CardLine(r, dates.CheckOut()));
    return 0;
}

// Checks out the room named by --room, or else the room of the card on the reader. The work is
// split into a plan, which carries the question to ask, and its execution, so a refusal at the
// question leaves the stay untouched.
int CheckOut(TCommandRun& o)
{
    if (!o.Has("--room") && !Settings().ClearCard)
        return o.Usage(QStringLiteral("--room ROOM_NAME is required while [Gust] ClearCard is off"));

    TToolSession session(o, o.Has("--yes"));
    if (const int code = session.Open(TActionTag::GuestCard)) return code;
    const TCardReader reader = DeskCardReader();
    TStayRoom room;
    const TFind found =
        ShowAnswer(o.Has("--room") ? ReadStayRoomByName(o.Value("--room"), &room) : RoomOfCardOnReader(reader, &room));
    if (found == TFind::Failed) return 1;
    if (found == TFind::Missing) {
        // The message fits the way the room was looked up: an unknown name or a card without a
        // room.
        ShowInfo(LangText(o.Has("--room") ? QStringLiteral("DB_MSG_0080") : QStringLiteral("CARD_MSG_0084")));
        return 1;
    }
    const bool clearCard = Settings().ClearCard;
    // The card is asked for only when the settings say that it is to be cleared.
    if (clearCard && !AskPresentCard()) return 1;
    const TCheckOutPlan plan = PlanCheckOut(reader, room, -1, clearCard, Settings().CheckOutAll);
    // Starts with the plan's own result, so a plan that is not ready is reported by the same lines
    // as one carried out.
    TCheckOutResult r = plan.Result;
    if (plan.Ready) {
        if (!AskYesNo(plan.Question)) return 1;
        r = CarryOutCheckOut(reader, plan);
    }
    ShowOutcome(r.Reason);
    if (r.Outcome == TCheckOutOutcome::NoGuests) return o.Fail(LangText(QStringLiteral("CARD_MSG_3002")));
    if (r.Outcome != TCheckOutOutcome::CheckedOut) return 1;
    o.Report(ToolText("CheckedOut", "room %1 checked out: %2 guest card(s) left",
                      {room.RoomName, QString::number(r.GuestsLeft)}));
    return 0;
}

// Reads the card and prints its explanation, as one JSON object with --json and as text otherwise.
// The session gets a fixed false here because this command has no --yes option.
int Check(TCommandRun& o)
{
    TToolSession session(o, false);
    if (const int code = session.Open(TActionTag::CheckCard)) return code;
    // Only reader types 0 and 1 go on to the read; others are refused with a message.
    if (Settings().ReaderType != 0 && Settings().ReaderType != 1) {
        ShowInfo(LangText(QStringLiteral("SYS_MSG_0010")));
        return 1;
    }
    TCardImage read;
    if (const TCardResult r = ReadCardWithStoredKeys(DeskCardReader(), kReadOrdinary, true, read); !r.Ok()) {
        ShowOutcome(r.Warnings());
        return 1;
    }
    TCardCheck check;
    // A failure here does not stop the output: the rows gathered so far are still printed, and
    // only the exit code tells the difference.
    const bool ok = ShowOutcome(SettleAndExplainCard(read.Data(), &check));
    if (o.Json()) {
        QJsonObject card = CardImageJson(read.Data(), Settings().LiftSector);
        QJsonArray rows;
        for (const TCheckRow& row : check.Rows)
            rows.append(QJsonObject{{"label", row.Key}, {"value", row.Value}});
        card["rows"] = rows;
        card["stay_active"] = check.StayActive;
        // The serial as upper-case hex digits, two for each byte, read from the reader separately
        // from the card's data.
        card["serial"] = QString::fromLatin1(SerialOnReader(DeskCardReader()).toHex().toUpper());
        o.JsonLine(card);
    } else {
        o.Out() << CheckRowsText(check.Rows) << Qt::endl;
    }
    return ok ? 0 : 1;
}
}  // namespace

// Registers the commands with their options, help and handlers. Option groups used by several
// commands are built once and joined per command, so their help texts stay the same everywhere.
void AddGuestCommands(TCommandRegistry& registry)
{
    const TCommandOption room{"--room", "ROOM_NAME", "The room (by its name)."};
    const QList<TCommandOption> stay{
        {"--days", "N", "The stay days (0 to the stay limit)."},
        {"--checkout", "TIME", "The check-out, \"YYYY-MM-DD HH:MM\"."},
    };
    const QList<TCommandOption> guest{
        {"--name", "TEXT", "The guest's name (at most 20 characters)."},
        {"--apartment", "FIRST-LAST", "For an apartment door: the apartment numbers the card opens."},
        {"--drinks", "N", "The drink count (default 3)."},
        {"--lift", "N:MASK", "The floors of lift N as up to 32 digits 0 or 1; repeatable.", true},
    };
    const QList<TCommandOption> login{OperatorOption(), YesOption()};
    const QString stayUsage = QStringLiteral("(--days N | --checkout TIME)");
    // A copy, because check-in and roommate cannot do without the room, while check-out takes the
    // plain option and can fall back on the card.
    TCommandOption requiredRoom = room;
    requiredRoom.Required = true;
    registry.Add({"guest checkin", {}, "Check a new stay into the room: K cards, one per card put on the reader.",
                  "--room ROOM_NAME " + stayUsage + " [--cards K] [--timeout SECONDS] [GUEST OPTIONS] --operator CODE [--yes]",
                  login + QList<TCommandOption>{requiredRoom} + stay + guest +
                      QList<TCommandOption>{{"--cards", "K", "The number of cards (default 1)."},
                                            {"--timeout", "SECONDS", "How long to wait for each further card (default 60)."}}},
                 [](TCommandRun& run) { return CheckIn(run, false); });
    registry.Add({"guest roommate", {}, "One more card of the room's current stay.",
                  "--room ROOM_NAME " + stayUsage + " [GUEST OPTIONS] --operator CODE [--yes]",
                  login + QList<TCommandOption>{requiredRoom} + stay + guest},
                 [](TCommandRun& run) { return CheckIn(run, true); });
    registry.Add({"guest relet", {}, "Extend the stay of the guest card on the reader.",
                  stayUsage + " --operator CODE [--yes]", login + stay},
                 Relet);
    registry.Add({"guest checkout", {}, "Check out the guest of the card on the reader, or of the room.", {},
                  login + QList<TCommandOption>{room}},
                 CheckOut);
    registry.Add({"check",
                  {},
                  "Read the card on the reader and explain it as the Check card dialog does.",
                  {},
                  {OperatorOption(), JsonOption()}},
                 Check);
}
