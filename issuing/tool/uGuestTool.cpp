#include "issuing/tool/uGuestTool.h"

#include "app/uCommandLogin.h"
#include "card/layout/uCardFields.h"
#include "card/layout/uCardImage.h"
#include "card/store/uCardOperations.h"
#include "card/uCardDevice.h"
#include "config/uIniFile.h"
#include "config/uLanguage.h"
#include "config/uSettings.h"
#include "db/udmMain.h"
#include "issuing/tool/uTerminalPrompter.h"
#include "issuing/uCardCheck.h"
#include "issuing/uCardKinds.h"
#include "issuing/uCardOnReader.h"
#include "issuing/uGuestStay.h"

#include <QMap>
#include <QRegularExpression>
#include <QSet>

namespace {
const QStringList kValued = {"--operator", "--room", "--days", "--checkout", "--cards", "--name", "--apartment",
                             "--drinks", "--lift", "--timeout"};
const QStringList kFlags = {"--yes"};
constexpr int kDefaultWaitSeconds = 60;
constexpr int kMaxCards = 255;  // as the quick dialog's Issue Cards

struct TOptions {
    QMap<QString, QStringList> values;
    QSet<QString> flags;
    QStringList positional;
    QString Value(const QString& name) const { return values.value(name).value(0); }
    bool Has(const QString& name) const { return values.contains(name) || flags.contains(name); }
    QStringList Names() const { return values.keys() + flags.values(); }
};

bool ParseOptions(const QStringList& args, TOptions* o, QString* error)
{
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        if (kValued.contains(a)) {
            if (i + 1 >= args.size()) {
                *error = a + QStringLiteral(" needs a value");
                return false;
            }
            o->values[a] << args[++i];
        } else if (kFlags.contains(a)) {
            o->flags.insert(a);
        } else if (a.startsWith(QLatin1String("--"))) {
            *error = QStringLiteral("unknown option ") + a;
            return false;
        } else {
            o->positional << a;
        }
    }
    return true;
}

// The tool's own texts from the [zuvuriCard] section of the active language file.
QString ToolText(const char* key, const char* english, const QStringList& args = {})
{
    QString text = QString::fromLatin1(english);
    const QString file = ActiveLanguageFile();
    if (!file.isEmpty()) text = TIniFile(file).ReadString(QStringLiteral("zuvuriCard"), QString::fromLatin1(key), text);
    for (const QString& a : args) text = text.arg(a);
    return text;
}

bool Number(const QString& text, int* value)
{
    bool ok = false;
    *value = text.trimmed().toInt(&ok);
    return ok;
}

// The stay dates of --days or --checkout from the check-in.
bool StayDatesOf(const TOptions& o, const QDateTime& checkIn, TStayDates* stay, QString* error)
{
    if (o.Has("--days") == o.Has("--checkout")) {
        *error = QStringLiteral("give either --days N or --checkout \"YYYY-MM-DD HH:MM\"");
        return false;
    }
    *stay = StayFrom(checkIn);
    if (o.Has("--days")) {
        int days = 0;
        if (!Number(o.Value("--days"), &days) || days < 0 || days > kMaxStayDays) {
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
bool FillGuestRequest(const TOptions& o, TGuestCardRequest& r, QString* error)
{
    if (!StayDatesOf(o, QDateTime::currentDateTime(), &r.Dates, error)) return false;
    r.Guest.Name = o.Value("--name").left(20);
    if (o.Has("--drinks") && (!Number(o.Value("--drinks"), &r.DrinkCount) || r.DrinkCount < 0 || r.DrinkCount > 255)) {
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
        if (!Number(lift.section(QLatin1Char(':'), 0, 0), &no) || no < 1 || no > kChosenLifts || mask.size() > 32
            || mask.contains(QRegularExpression(QStringLiteral("[^01]")))) {
            *error = QStringLiteral("--lift takes N:MASK (lift 1..20, up to 32 digits 0 or 1)");
            return false;
        }
        r.Choices.LiftMasks[no - 1] = mask;
        r.Choices.LiftChoiceConfirmed = true;
    }
    return true;
}

bool OnlyOptions(const TOptions& o, const QStringList& allowed, QString* error)
{
    for (const QString& name : o.Names())
        if (!allowed.contains(name)) {
            *error = name + QStringLiteral(" is not an option of this command");
            return false;
        }
    return true;
}

// The data module, the terminal prompter and the logged-in operator of one command.
class TSession {
public:
    TSession(QTextStream& err, bool assumeYes) : m_prompter(err, assumeYes) {}
    // 0 when ready, else the exit code (the reason has been written).
    int Open(const TOptions& o, TActionTag action, QTextStream& err)
    {
        if (!m_dm.Create()) return 1;
        QString message;
        const QString password = ReadCommandPassword(QStringLiteral("Password: "));
        if (LoginForCommand(o.Value("--operator"), password, action, &message) != TCommandLogin::Ok) {
            err << "zuvuri-card: " << message << Qt::endl;
            return 1;
        }
        return 0;
    }

private:
    TTerminalPrompter m_prompter;
    TdmMain m_dm;
};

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
    TOptions o;
    QString error;
    if (!ParseOptions(args, &o, &error)) return Usage(error);
    QStringList allowed{"--operator", "--yes", "--room", "--days", "--checkout", "--name", "--apartment", "--drinks", "--lift"};
    if (!roommate) allowed << "--cards" << "--timeout";
    if (!o.positional.isEmpty() || !OnlyOptions(o, allowed, &error)) return Usage(error);
    if (!o.Has("--operator") || !o.Has("--room")) return Usage(QStringLiteral("--operator CODE and --room ROOM_NAME are required"));
    int cards = 1;
    if (o.Has("--cards") && (!Number(o.Value("--cards"), &cards) || cards < 1 || cards > kMaxCards))
        return Usage(QStringLiteral("--cards takes 1 to %1").arg(kMaxCards));
    int wait = kDefaultWaitSeconds;
    if (o.Has("--timeout") && (!Number(o.Value("--timeout"), &wait) || wait < 0)) return Usage(QStringLiteral("--timeout takes seconds"));
    TGuestCardRequest request;
    if (!FillGuestRequest(o, request, &error)) return Usage(error);

    TSession session(m_err, o.Has("--yes"));
    if (const int code = session.Open(o, TActionTag::GuestCard, m_err)) return code;
    TStayRoom room;
    switch (ReadStayRoomByName(o.Value("--room"), &room)) {
    case TLookup::Failed: return 1;
    case TLookup::Missing: ShowInfo(LangText(QStringLiteral("DB_MSG_0080"))); return 1;
    case TLookup::Found: break;
    }
    request.RoomCode = room.RoomCode;
    // As the quick dialog issues several cards: the first starts the stay, the next
    // ones are roommate cards of it (or, while none was written, check-in cards).
    bool stayStarted = roommate;
    int issued = 0;
    QByteArray lastSerial;
    for (int k = 0; k < cards; ++k) {
        if (k > 0) {
            m_err << ToolText("NextCard", "Put card %1 of %2 on the reader (waiting up to %3 s) ...",
                              {QString::number(k + 1), QString::number(cards), QString::number(wait)})
                  << Qt::endl;
            if (!WaitForNextCard(lastSerial, wait)) {
                Fail(ToolText("NoNextCard", "no further card was put on the reader"));
                break;
            }
        }
        request.Kind = stayStarted ? TGuestCardKind::Roommate : TGuestCardKind::CheckIn;
        const TGuestIssueResult r = IssueGuestCard(request);
        if (r.Outcome != TIssueOutcome::Issued) continue;
        stayStarted = true;
        ++issued;
        lastSerial = SerialOnReader();
        m_out << CardLine(r, request.Dates.CheckOut()) << Qt::endl;
    }
    return issued == cards ? 0 : 1;
}

int TGuestTool::Relet(QStringList args)
{
    TOptions o;
    QString error;
    if (!ParseOptions(args, &o, &error)) return Usage(error);
    if (!o.positional.isEmpty() || !OnlyOptions(o, {"--operator", "--yes", "--days", "--checkout"}, &error)) return Usage(error);
    if (!o.Has("--operator")) return Usage(QStringLiteral("--operator CODE is required"));
    TStayDates probe;
    if (!StayDatesOf(o, QDateTime::currentDateTime(), &probe, &error)) return Usage(error);

    TSession session(m_err, o.Has("--yes"));
    if (const int code = session.Open(o, TActionTag::GuestCard, m_err)) return code;
    TStayRoom room;
    const TLookup found = RoomOfCardOnReader(&room);
    if (found == TLookup::Failed) return 1;
    if (found == TLookup::Missing) {
        ShowWarning(LangText(QStringLiteral("CARD_MSG_0084")));
        return 1;
    }
    TPresentedGuestCard card;
    if (ReadPresentedGuestCard(room, false, &card) != TPresentedCard::Found) return 1;
    // The days count from the stay's own check-in, as the guest tab shows it.
    const QDateTime checkIn = QDateTime::fromString(card.Row.CheckInTime, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    TStayDates dates;
    if (!StayDatesOf(o, checkIn.isValid() ? checkIn : QDateTime::currentDateTime(), &dates, &error)) return Usage(error);
    const TGuestIssueResult r = ReletGuestCard(card, dates, false);
    if (r.Outcome != TIssueOutcome::Issued) return 1;
    m_out << CardLine(r, dates.CheckOut()) << Qt::endl;
    return 0;
}

int TGuestTool::CheckOut(QStringList args)
{
    TOptions o;
    QString error;
    if (!ParseOptions(args, &o, &error)) return Usage(error);
    if (!o.positional.isEmpty() || !OnlyOptions(o, {"--operator", "--yes", "--room"}, &error)) return Usage(error);
    if (!o.Has("--operator")) return Usage(QStringLiteral("--operator CODE is required"));
    if (!o.Has("--room") && !Settings().ClearCard)
        return Usage(QStringLiteral("--room ROOM_NAME is required while [Gust] ClearCard is off"));

    TSession session(m_err, o.Has("--yes"));
    if (const int code = session.Open(o, TActionTag::GuestCard, m_err)) return code;
    TStayRoom room;
    const TLookup found = o.Has("--room") ? ReadStayRoomByName(o.Value("--room"), &room) : RoomOfCardOnReader(&room);
    if (found == TLookup::Failed) return 1;
    if (found == TLookup::Missing) {
        ShowInfo(LangText(o.Has("--room") ? QStringLiteral("DB_MSG_0080") : QStringLiteral("CARD_MSG_0084")));
        return 1;
    }
    const TCheckOutResult r = CheckOutGuest(room);
    if (r.Outcome == TCheckOutOutcome::NoGuests) return Fail(LangText(QStringLiteral("CARD_MSG_3002")));
    if (r.Outcome != TCheckOutOutcome::CheckedOut) return 1;
    m_out << ToolText("CheckedOut", "room %1 checked out: %2 guest card(s) left", {room.RoomName, QString::number(r.GuestsLeft)})
          << Qt::endl;
    return 0;
}

int TGuestTool::Check(QStringList args)
{
    TOptions o;
    QString error;
    if (!ParseOptions(args, &o, &error)) return Usage(error);
    if (!o.positional.isEmpty() || !OnlyOptions(o, {"--operator"}, &error)) return Usage(error);
    if (!o.Has("--operator")) return Usage(QStringLiteral("--operator CODE is required"));
    TSession session(m_err, false);
    if (const int code = session.Open(o, TActionTag::CheckCard, m_err)) return code;
    if (Settings().ReaderType != 0 && Settings().ReaderType != 1) {
        ShowInfo(LangText(QStringLiteral("SYS_MSG_0010")));
        return 1;
    }
    if (ReadCardWithStoredKeys(kReadOrdinary, true) != 0) return 1;
    TCardCheck check;
    const bool ok = ExplainCheckedCard(ReadImage(), &check);
    m_out << CheckRowsText(check.Rows) << Qt::endl;
    return ok ? 0 : 1;
}
