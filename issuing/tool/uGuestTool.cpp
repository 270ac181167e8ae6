#include "issuing/tool/uGuestTool.h"

#include "card/layout/uCardFields.h"
#include "card/layout/uCardImage.h"
#include "card/store/uCardOperations.h"
#include "card/store/uCardStore.h"
#include "card/tool/uToolOptions.h"
#include "card/uCardDevice.h"
#include "config/uLanguage.h"
#include "config/uSettings.h"
#include "issuing/tool/uToolSession.h"
#include "issuing/uCardCheck.h"
#include "issuing/uCardKinds.h"
#include "issuing/uCardOnReader.h"
#include "issuing/uGuestStay.h"

#include <QRegularExpression>
#include <QSet>

namespace {
const QStringList kValued = {"--operator", "--room", "--days", "--checkout", "--cards", "--name", "--apartment",
                             "--drinks", "--lift", "--timeout"};
const QStringList kFlags = {"--yes"};
constexpr int kDefaultWaitSeconds = 60;
constexpr int kMaxCards = 255;  // as the quick dialog's Issue Cards

// The stay dates of --days or --checkout from the check-in.
bool StayDatesOf(const TToolOptions& o, const QDateTime& checkIn, TStayDates* stay, QString* error)
{
    if (o.Has("--days") == o.Has("--checkout")) {
        *error = QStringLiteral("give either --days N or --checkout \"YYYY-MM-DD HH:MM\"");
        return false;
    }
    *stay = StayFrom(checkIn);
    if (o.Has("--days")) {
        int days = 0;
        if (!ToolNumber(o.Value("--days"), &days) || days < 0 || days > kMaxStayDays) {
            *error = QStringLiteral("--days takes 0 to %1").arg(kMaxStayDays);
            return false;
        }
        SetStayDays(*stay, days);
        return true;
    }
    const QDateTime end = QDateTime::fromString(o.Value("--checkout").trimmed(), QStringLiteral("yyyy-MM-dd HH:mm"));
    if (!end.isValid()) {
        *error = QStringLiteral("--checkout takes \"YYYY-MM-DD HH:MM\"");
        return false;
    }
    SetCheckOut(*stay, end);
    return true;
}

// The guest tab's inputs of a check-in or roommate card; false with *error.
bool FillGuestRequest(const TToolOptions& o, TGuestCardRequest& r, QSet<int>* given, QString* error)
{
    if (!StayDatesOf(o, QDateTime::currentDateTime(), &r.Dates, error)) return false;
    r.Guest.Name = o.Value("--name").left(20);
    if (o.Has("--drinks") && (!ToolNumber(o.Value("--drinks"), &r.DrinkCount) || r.DrinkCount < 0 || r.DrinkCount > 255)) {
        *error = QStringLiteral("--drinks takes 0 to 255");
        return false;
    }
    if (o.Has("--apartment")) {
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
    for (const QString& lift : o.values.value("--lift")) {
        int no = 0;
        const QString mask = lift.section(QLatin1Char(':'), 1);
        if (!ToolNumber(lift.section(QLatin1Char(':'), 0, 0), &no) || no < 1 || no > kChosenLifts || mask.size() > 32
            || mask.contains(QRegularExpression(QStringLiteral("[^01]")))) {
            *error = QStringLiteral("--lift takes N:MASK (lift 1..20, up to 32 digits 0 or 1)");
            return false;
        }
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
    if (given.isEmpty()) return true;
    TLiftMasks stored;
    if (ReadCardLiftMasks(lockNo, kChosenLifts, stored) != TCardStoreRead::Read) return false;
    for (int n = 1; n <= kChosenLifts; ++n)
        if (!given.contains(n)) r.Choices.LiftMasks[n - 1] = stored.Masks[n - 1];
    return true;
}

bool OnlyOptions(const TToolOptions& o, const QStringList& allowed, QString* error)
{
    for (const QString& name : o.Names())
        if (!allowed.contains(name)) {
            *error = name + QStringLiteral(" is not an option of this command");
            return false;
        }
    return true;
}


QString CardLine(const TGuestIssueResult& r, const QDateTime& end)
{
    return ToolText("GuestCard", "%1: room %2, card no. %3, sub-number %4, check-out %5",
                    {CardTypeName(kGuestCardType), r.RoomCode, QString::number(r.CardNo), QString::number(r.SubNo),
                     end.toString(QStringLiteral("yyyy-MM-dd HH:mm"))});
}
}  // namespace

bool TGuestTool::Runs(const QString& command)
{
    return command == QLatin1String("guest") || command == QLatin1String("check");
}

int TGuestTool::Usage(const QString& why)
{
    if (!why.isEmpty()) m_err << "zuvuri-card: " << why << Qt::endl;
    m_err << "usage: " << QString(m_synopsis).replace(QLatin1Char('\n'), QStringLiteral("\n       "))
          << "\nTry 'zuvuri-card --help' for the commands." << Qt::endl;
    return 2;
}

int TGuestTool::Fail(const QString& message)
{
    if (!message.isEmpty()) m_err << "zuvuri-card: " << message << Qt::endl;
    return 1;
}

int TGuestTool::Run(const QString& command, QStringList args)
{
    if (command == QLatin1String("check")) return Check(args);
    const QString step = args.isEmpty() ? QString() : args.takeFirst();
    if (step == QLatin1String("checkin")) return CheckIn(args, false);
    if (step == QLatin1String("roommate")) return CheckIn(args, true);
    if (step == QLatin1String("relet")) return Relet(args);
    if (step == QLatin1String("checkout")) return CheckOut(args);
    return Usage(QStringLiteral("guest checkin|roommate|relet|checkout"));
}

int TGuestTool::CheckIn(QStringList args, bool roommate)
{
    TToolOptions o;
    QString error;
    if (!ParseToolOptions(args, kValued, kFlags, &o, &error)) return Usage(error);
    QStringList allowed{"--operator", "--yes", "--room", "--days", "--checkout", "--name", "--apartment", "--drinks", "--lift"};
    if (!roommate) allowed << "--cards" << "--timeout";
    if (!o.positional.isEmpty() || !OnlyOptions(o, allowed, &error)) return Usage(error);
    if (!o.Has("--operator") || !o.Has("--room")) return Usage(QStringLiteral("--operator CODE and --room ROOM_NAME are required"));
    int cards = 1;
    if (o.Has("--cards") && (!ToolNumber(o.Value("--cards"), &cards) || cards < 1 || cards > kMaxCards))
        return Usage(QStringLiteral("--cards takes 1 to %1").arg(kMaxCards));
    int wait = kDefaultWaitSeconds;
    if (o.Has("--timeout") && (!ToolNumber(o.Value("--timeout"), &wait) || wait < 0)) return Usage(QStringLiteral("--timeout takes seconds"));
    TGuestCardRequest request;
    QSet<int> givenLifts;
    if (!FillGuestRequest(o, request, &givenLifts, &error)) return Usage(error);

    TToolSession session(m_err, o.Has("--yes"));
    if (const int code = session.Open(o.Value("--operator"), TActionTag::GuestCard)) return code;
    TStayRoom room;
    switch (ReadStayRoomByName(o.Value("--room"), &room)) {
    case TFind::Failed: return 1;
    case TFind::Missing: ShowInfo(LangText(QStringLiteral("DB_MSG_0080"))); return 1;
    case TFind::Found: break;
    }
    request.RoomCode = room.RoomCode;
    if (!KeepStoredLifts(room.LockNo, givenLifts, request)) return 1;
    // As the quick dialog issues several cards: the first starts the stay, the next
    // ones are roommate cards of it (or, while none was written, check-in cards).
    const TCardReader reader = DeskCardReader();
    bool stayStarted = roommate;
    int issued = 0;
    QByteArray lastSerial;
    for (int k = 0; k < cards; ++k) {
        if (k > 0) {
            m_err << ToolText("NextCard", "Put card %1 of %2 on the reader (waiting up to %3 s) ...",
                              {QString::number(k + 1), QString::number(cards), QString::number(wait)})
                  << Qt::endl;
            if (!WaitForNextCard(reader, lastSerial, wait)) {
                Fail(ToolText("NoNextCard", "no further card was put on the reader"));
                break;
            }
        }
        request.Kind = stayStarted ? TGuestCardKind::Roommate : TGuestCardKind::CheckIn;
        const TGuestIssueResult r = IssueGuestCard(reader, request);
        if (!ShowOutcome(r.Reason) || r.Outcome != TIssueOutcome::Issued) continue;
        stayStarted = true;
        ++issued;
        lastSerial = SerialOnReader(reader);
        m_out << CardLine(r, request.Dates.CheckOut()) << Qt::endl;
    }
    return issued == cards ? 0 : 1;
}

int TGuestTool::Relet(QStringList args)
{
    TToolOptions o;
    QString error;
    if (!ParseToolOptions(args, kValued, kFlags, &o, &error)) return Usage(error);
    if (!o.positional.isEmpty() || !OnlyOptions(o, {"--operator", "--yes", "--days", "--checkout"}, &error)) return Usage(error);
    if (!o.Has("--operator")) return Usage(QStringLiteral("--operator CODE is required"));
    TStayDates probe;
    if (!StayDatesOf(o, QDateTime::currentDateTime(), &probe, &error)) return Usage(error);

    TToolSession session(m_err, o.Has("--yes"));
    if (const int code = session.Open(o.Value("--operator"), TActionTag::GuestCard)) return code;
    const TCardReader reader = DeskCardReader();
    TStayRoom room;
    const TFind found = RoomOfCardOnReader(reader, &room);
    if (found == TFind::Failed) return 1;
    if (found == TFind::Missing) {
        ShowWarning(LangText(QStringLiteral("CARD_MSG_0084")));
        return 1;
    }
    TPresentedGuestCard card;
    TOutcome why;
    if (ReadPresentedGuestCard(reader, room, false, &card, &why) != TPresentedCard::Found) {
        ShowOutcome(why);
        return 1;
    }
    // The days count from the stay's own check-in, as the guest tab shows it.
    const QDateTime checkIn = QDateTime::fromString(card.Row.CheckInTime, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    TStayDates dates;
    if (!StayDatesOf(o, checkIn.isValid() ? checkIn : QDateTime::currentDateTime(), &dates, &error)) return Usage(error);
    const TGuestIssueResult r = ReletGuestCard(reader, card, dates, false);
    if (!ShowOutcome(r.Reason) || r.Outcome != TIssueOutcome::Issued) return 1;
    m_out << CardLine(r, dates.CheckOut()) << Qt::endl;
    return 0;
}

int TGuestTool::CheckOut(QStringList args)
{
    TToolOptions o;
    QString error;
    if (!ParseToolOptions(args, kValued, kFlags, &o, &error)) return Usage(error);
    if (!o.positional.isEmpty() || !OnlyOptions(o, {"--operator", "--yes", "--room"}, &error)) return Usage(error);
    if (!o.Has("--operator")) return Usage(QStringLiteral("--operator CODE is required"));
    if (!o.Has("--room") && !Settings().ClearCard)
        return Usage(QStringLiteral("--room ROOM_NAME is required while [Gust] ClearCard is off"));

    TToolSession session(m_err, o.Has("--yes"));
    if (const int code = session.Open(o.Value("--operator"), TActionTag::GuestCard)) return code;
    const TCardReader reader = DeskCardReader();
    TStayRoom room;
    const TFind found =
        o.Has("--room") ? ReadStayRoomByName(o.Value("--room"), &room) : RoomOfCardOnReader(reader, &room);
    if (found == TFind::Failed) return 1;
    if (found == TFind::Missing) {
        ShowInfo(LangText(o.Has("--room") ? QStringLiteral("DB_MSG_0080") : QStringLiteral("CARD_MSG_0084")));
        return 1;
    }
    const TCheckOutResult r = CheckOutGuest(reader, room);
    ShowOutcome(r.Reason);
    if (r.Outcome == TCheckOutOutcome::NoGuests) return Fail(LangText(QStringLiteral("CARD_MSG_3002")));
    if (r.Outcome != TCheckOutOutcome::CheckedOut) return 1;
    m_out << ToolText("CheckedOut", "room %1 checked out: %2 guest card(s) left", {room.RoomName, QString::number(r.GuestsLeft)})
          << Qt::endl;
    return 0;
}

int TGuestTool::Check(QStringList args)
{
    TToolOptions o;
    QString error;
    if (!ParseToolOptions(args, kValued, kFlags, &o, &error)) return Usage(error);
    if (!o.positional.isEmpty() || !OnlyOptions(o, {"--operator"}, &error)) return Usage(error);
    if (!o.Has("--operator")) return Usage(QStringLiteral("--operator CODE is required"));
    TToolSession session(m_err, false);
    if (const int code = session.Open(o.Value("--operator"), TActionTag::CheckCard)) return code;
    if (Settings().ReaderType != 0 && Settings().ReaderType != 1) {
        ShowInfo(LangText(QStringLiteral("SYS_MSG_0010")));
        return 1;
    }
    TCardImage read;
    if (ReadCardWithStoredKeys(DeskCardReader(), kReadOrdinary, true, read) != 0) return 1;
    TCardCheck check;
    const bool ok = ExplainCheckedCard(read.Data(), &check);
    m_out << CheckRowsText(check.Rows) << Qt::endl;
    return ok ? 0 : 1;
}
