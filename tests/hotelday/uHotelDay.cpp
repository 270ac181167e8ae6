/*
 * Runs a seeded hotel through several simulated days and checks the program against a small model
 * of its own. Arrivals, departures, shifts, losses, collections and patrols are closures in a
 * time-ordered queue. Each issues cards through the program's routines onto one virtual card file,
 * keeps the resulting dump and notes the log rows it expects. Each presentation goes both to the
 * lock simulator and to the model's verdict, and differences are counted. Once the queue has run
 * out, the guest rows, room states, kept records and operator log are compared with the model.
 * Set-up must come first, and the key interface and prompter must be gone before the comparison.
 */
#include "tests/hotelday/uHotelDay.h"

#include "operators/uOperatorAdmin.h"
#include "card/device/uCardDump.h"
#include "card/device/uVirtualReader.h"
#include "card/layout/uCardDecode.h"
#include "card/layout/uCardFields.h"
#include "card/layout/uCardImage.h"
#include "card/layout/uLockRecords.h"
#include "card/lock/uLockSimulator.h"
#include "card/store/uRecordOperations.h"
#include "card/uCardDevice.h"
#include "config/uGlobals.h"
#include "config/uLanguage.h"
#include "config/uPrompter.h"
#include "config/uProgramFolder.h"
#include "config/uSettings.h"
#include "db/uOperatorLog.h"
#include "db/udmMain.h"
#include "groups/uGroupCardStep.h"
#include "groups/uGroupCheckIn.h"
#include "groups/uGroupStayStore.h"
#include "issuing/uBlacklist.h"
#include "issuing/uCardIssue.h"
#include "issuing/uGuestStay.h"
#include "pms/uPmsRecord.h"
#include "pms/uPmsService.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHash>
#include <QSet>
#include <QSqlQuery>
#include <QTcpSocket>
#include <QTextStream>
#include <QThread>

#include <functional>
#include <map>
#include <memory>
#include <random>
#include <vector>

// The chained arg() calls fill the lowest remaining number first, so the arguments must follow the
// numbers and not the places in the text: Refusals is passed last because it fills %18, though it
// prints second. A new figure needs the next free number and its argument at the end.
QString THotelDayFigures::Summary() const
{
    return QStringLiteral("%1 presentations (%18 refused as the stays say), %2 mismatches; %3 locks collected, %4 records kept, %5 missing, %6 extra;"
                          " %7 patrol records, %8 patrol mismatches; rows %9, rooms %10, log %11 mismatches;"
                          " %12 failures; %13 guest cards, %14 staff cards, %15 key records, %16 check-outs; %17 ms")
        .arg(Presentations).arg(Mismatches).arg(CollectedLocks).arg(KeptRecords).arg(MissingRecords).arg(ExtraRecords)
        .arg(PatrolRecords).arg(PatrolMismatches).arg(RowMismatches).arg(RoomMismatches).arg(LogMismatches)
        .arg(Failures).arg(GuestCards).arg(StaffCards).arg(KeyRecords).arg(CheckOuts).arg(Milliseconds).arg(Refusals);
}

namespace {
// The group check-in's question for each room, as the desk asks it.
bool AskRoomOffer(const QString& roomName) { return AskYesNo(RoomOfferQuestion(roomName)); }

constexpr int kRoomsPerFloor = 10;
// Upper limits for one evening: a hotel with fewer rooms has each room visited once and no more,
// since Collect and Patrol cap them at the room count.
constexpr int kPatrolPoints = 20;
constexpr int kCollectedPerDay = 5;
const char* kTimeText = "yyyy-MM-dd HH:mm:ss";

// Every question answered as the desk answers it (Yes, else OK); a query card's part
// is laid on the reader when the read asks for it. Errors and warnings are problems.
class THotelPrompter : public TPrompter {
public:
    // Remembers the prompter in force when the hotel object is built, which is before SetUp starts
    // the key interface.
    THotelPrompter() : m_previous(&Prompter()) {}
    ~THotelPrompter() override { Uninstall(); }
    // Installed over every prompter there is (the key interface's own included, which
    // it keeps for its life: in this one process the desk's boxes are the desk's).
    void Install() { SetPrompter(this); }
    // Restores the old prompter only while this one is still the current one, so the second call
    // from the destructor, after Run has already called it, does nothing and cannot displace a
    // prompter set since.
    void Uninstall()
    {
        if (&Prompter() == this) SetPrompter(m_previous);
    }
    // Questions are not recorded as problems. onQuestion runs before the answer is returned, so
    // whatever it lays on the reader is there when the asking code goes on to read.
    int Message(const TMessageRequest& r) override
    {
        if (r.kind == TMsgKind::Question) {
            if (onQuestion) onQuestion(r.text);
            return (r.buttons & mbYes) ? mbYes : mbOK;
        }
        if (r.kind == TMsgKind::Error || r.kind == TMsgKind::Warning) problems << r.text;
        return r.defaultButton;
    }
    QString FileName(const TFileRequest&) override { return QString(); }
    // Set only by Collect for the length of one query card read; empty at other times, when
    // questions are simply answered.
    std::function<void(const QString&)> onQuestion;
    // Texts of error and warning boxes in the order shown; Run adds each one to the failures at
    // the end.
    QStringList problems;

private:
    TPrompter* m_previous = nullptr;
};

// The model's own view of a room, kept apart from the database so that the two can be compared at
// the end. A room is addressed by its index in m_rooms.
struct TRoom {
    QString Code, Name;
    int LockNo = 0;
    // An index into m_stays. It is set when the first card of a stay is issued and goes back to -1
    // at check-out.
    int Stay = -1;        // the stay in it now, -1 none
    bool CheckedOut = false;  // a stay has ended in it (the room is dirty)
    // Set as soon as the group's rooms are chosen and cleared when the group leaves; meanwhile
    // single arrivals, departures and the lost card case pass the room by.
    bool Group = false;
};

// An issued card with what the model knows about it. It is addressed by its index in m_cards,
// which stays valid because cards are never removed.
struct TCard {
    int Type = 0, No = 0, Sub = 0;
    // The content of the card as last taken from the reader. Presenting it at a lock can change
    // it: collected records travel back to the desk in here.
    QByteArray Dump;
    QDateTime Time;      // the card time: expiry, a guest card's check-out
    QDateTime CheckIn;   // guest cards
    int LockNo = 0;      // guest cards: their room's lock
    int Stay = -1;
    QList<TBlacklistEntry> Blacklist;  // terminating cards: what they carry
};

struct TStay {
    int Room = 0;
    // Indexes into m_cards; the first is the card made at check-in, roommates' cards follow.
    QList<int> Cards;
    QDateTime CheckOut;  // when it is to end
    bool Pms = false;
    bool Active = true;
};

// What a lock has been told, as the hotel's cards say: the newest stay opened at it,
// the blacklist of the last terminating card.
struct TDoor {
    QDateTime Newest;
    // Only the low byte of the card number is kept, so numbers 5 and 261 count as the same here.
    int NewestNo = 0;
    QList<TBlacklistEntry> Blacklist;
};

// An attempt as the lock logs it.
struct TAttempt {
    int Type, No, Sub, Flag;
    QDateTime Time;
};

// Holds the model, the queue and the connections of one run. Events capture indexes into the
// lists, not references, because the lists grow while events wait. The options and figures are
// held by reference and must outlive the object.
class THotel {
public:
    THotel(const THotelDayOptions& o, THotelDayFigures& f) : m_o(o), m_f(f), m_random(o.Seed) {}
    void Run();

private:
    // ---- the event queue: everything happens in time order ----
    void At(const QDateTime& t, std::function<void()> action) { m_events.emplace(std::make_pair(t, m_seq++), std::move(action)); }
    // Runs events up to and including end. The key is time plus a running number, so events of the
    // same second run in the order they were queued. The action is moved out and its entry erased
    // before the call, because actions queue further events themselves, and those due by end still
    // run in this same loop.
    void RunUntil(const QDateTime& end)
    {
        while (!m_events.empty() && m_events.begin()->first.first <= end) {
            auto it = m_events.begin();
            m_now = it->first.first;
            auto action = std::move(it->second);
            m_events.erase(it);
            action();
        }
    }
    // Gives 0 to n-1. For n of 1 or less it returns 0 without drawing, so the size of a list can
    // change how many numbers a run consumes, and with that everything drawn later from the same
    // seed.
    int Random(int n) { return n <= 1 ? 0 : int(m_random() % quint32(n)); }
    bool Chance(int percent) { return Random(100) < percent; }
    // Day 0 is m_first; the eve is day -1, and days past the last one are valid too.
    QDateTime Day(int d, int hour, int minute = 0) const { return QDateTime(m_first.addDays(d), QTime(hour, minute)); }

    // Only the first 40 texts are kept. The counters go on beyond that, so judge a run by its
    // figures and not by the length of the list.
    void Problem(const QString& what)
    {
        if (m_f.Problems.size() < 40) m_f.Problems << what;
    }
    void Fail(const QString& what)
    {
        ++m_f.Failures;
        Problem(QStringLiteral("failed: ") + what);
    }

    // ---- the hotel ----
    void SetUp();
    bool Sql(const QString& sql, const QVariantList& values = {}) { return Dm().RunSQL(sql, values); }
    // The instance is dereferenced unchecked, so the data module must exist before a run starts.
    TdmMain& Dm() { return *TdmMain::Instance(); }

    // ---- cards ----
    bool BlankOnReader();
    bool PutOnReader(const QByteArray& dump);
    bool TakeFromReader(QByteArray* dump);
    int NewCard(TCard card);
    int IssueStaffCard(int type, int holder, const QDateTime& expiry, const std::function<void(TCardRequest&)>& more = {});
    void Identify(TCard& card);

    // ---- the doors ----
    void Present(int card, int room, const QDateTime& t);
    void PresentAtLock(int card, int lockNo, const QDateTime& t);
    // Updates door as a side effect, so it must be called exactly once per presentation and in the
    // order the lock sees the cards.
    TLockOutcome Expected(const TCard& c, int lockNo, const QDateTime& t, TDoor& door, bool* logged, int* flag);
    TLockState& Lock(int lockNo);

    // ---- the desk and the key interface ----
    int DeskCheckIn(int room, const QDateTime& t, int nights);
    int StartStay(int room, TCard& card, bool pms);
    void DeskRoommate(int stay, const QDateTime& t);
    void DeskRelet(int stay);
    void DeskCheckOut(int stay);
    int PmsCheckIn(int room, const QDateTime& t, int nights);
    void PmsCheckOut(int stay);
    bool PmsSend(const QString& record, TPmsRecord* answer);
    void GuestVisits(int stay);

    // ---- the day ----
    void ScheduleEve();
    void ScheduleDay(int d);
    void Shift(int d, int shift);
    void LostStaffCard(int d);
    void LostGuestCard(int d);
    void Arrivals(int d);
    void Departures(int d);
    void GroupArrives();
    void GroupLeaves();
    void Collect(int d);
    void Patrol(int d);
    void SaveLocks();
    void LoadLocks();

    // ---- the end ----
    void CheckRowsAndRooms();
    void CheckLog();
    QList<int> FreeRooms() const;

    const THotelDayOptions& m_o;
    THotelDayFigures& m_f;
    std::mt19937 m_random;
    QDate m_first;
    QDateTime m_now;
    // Keyed by time and then by m_seq; the sequence number also keeps two events of the same
    // second from being dropped as duplicate keys.
    std::map<std::pair<QDateTime, qint64>, std::function<void()>> m_events;
    qint64 m_seq = 0;
    THotelPrompter m_prompter;
    QString m_cardFile;

    QList<TRoom> m_rooms;
    QHash<int, int> m_roomOfLock;
    QList<TCard> m_cards;
    QList<TStay> m_stays;
    QHash<int, TLockState> m_locks;
    QHash<int, QDateTime> m_lastAt;     // the last attempt at each lock (one a second at most)
    QHash<int, TDoor> m_doors;
    QHash<int, QList<TAttempt>> m_attempts;  // every logged attempt, by lock
    // A number of attempts, not a time: with 7 attempts at the last collection and 3 more since,
    // only the first 7 are expected among the kept records.
    QHash<int, int> m_collected;        // lock: its attempts up to its last collection
    QList<QStringList> m_patrolsKept;   // room name, time of each patrol record expected
    // Grows over the whole run. A terminating card replaces a door's list, so each new one has to
    // carry the earlier entries as well.
    QList<TBlacklistEntry> m_blacklist;
    int m_staff = 0;                    // holders per shift
    int m_setting = -1, m_master = -1;
    QList<int> m_shiftCards;            // the current shift's employee cards
    int m_group = 0;                    // the group's check-in number
    QList<int> m_groupStays;
    // The service is given m_pmsLog, which is declared later and so destroyed earlier. That is why
    // Run resets this pointer itself and does not leave it to the destructor.
    std::unique_ptr<TPmsService> m_pms;
    QString m_pmsLogText;
    QTextStream m_pmsLog{&m_pmsLogText};
    QTcpSocket m_pmsSocket;
    TPmsFramer m_framer;
    QList<QByteArray> m_pmsReceived;
    // A routine that does a logged action must add to this count, or CheckLog reports a mismatch.
    // No key may be the start of another, since one row would then count for both.
    QHash<QString, int> m_expectedLog;  // rows expected by the start of their text
};

// ---------------------------------------------------------------- set-up

void THotel::SetUp()
{
    TSettings& s = Settings();
    s.ReaderType = 0;
    // The model depends on these two times: PmsCheckIn takes a card's check-in from CheckInTime,
    // and its records ask for a departure at 12:00.
    s.CheckInTime = QStringLiteral("14:00:00");
    s.CheckOutTime = QStringLiteral("12:00:00");
    s.ClearCard = false;
    s.CheckOutAll = true;
    s.GuestCard = 100;
    s.StartSector = 21;
    s.EndSector = 62;
    s.PmsOperator = QStringLiteral("pms");
    s.PmsPort = 0;
    s.PmsCardTimeout = 5;
    SetCardPauseScale(0);
    Globals().CurrentOperatorCode = QStringLiteral("1234");
    m_cardFile = HomePath(QStringLiteral("hotelday-card.mfd"));
    // Two days ahead: a key record's arrival lies after today, so its check-in is the
    // arrival day at the check-in time, whatever the hour the run starts.
    m_first = QDate::currentDate().addDays(2);

    Dm().EnsureDefaultRows();
    // One character per action, at the position of its tag; the interface's operator gets just the
    // two rights switched on below.
    QString permissions(60, '0');
    permissions[int(TActionTag::GuestCard)] = '1';
    permissions[int(TActionTag::GroupCheckout)] = '1';
    if (TOperatorAdmin::Add(QStringLiteral("pms"), QStringLiteral("Interface"), permissions) != TOperatorEdit::Ok)
        Fail(QStringLiteral("the key interface's operator"));
    Sql(QStringLiteral("insert into zqBlock(block_no, block_name) values(1, 'Main')"));
    // For i = 12 this gives floor 2 and number 3: code 001002003000, name 203 and lock number 2 *
    // 256 + 3 = 515. Code, name and lock number must stay unique, because the checks find a room
    // by each of them.
    for (int i = 0; i < m_o.Rooms; ++i) {
        const int floor = i / kRoomsPerFloor + 1, no = i % kRoomsPerFloor + 1;
        TRoom r;
        // Building, floor and room, then "000": no apartment.
        r.Code = QStringLiteral("001") + QString::number(floor).rightJustified(3, QLatin1Char('0')) +
                 QString::number(no).rightJustified(3, QLatin1Char('0')) + QStringLiteral("000");
        r.Name = QStringLiteral("%1%2").arg(floor).arg(no, 2, 10, QLatin1Char('0'));
        r.LockNo = floor * 256 + no;
        if (!Sql(QStringLiteral("insert into zqRoom(block_no, floor_no, room_code, room_name, room_status, guest_count,"
                                " lock_no, lock_type, lock_range, passage, roomtype_no) values(1, ?, ?, ?, 0, 0, ?, 0, '', 0, 0)"),
                 {floor, r.Code, r.Name, r.LockNo}))
            Fail(QStringLiteral("room ") + r.Name);
        m_roomOfLock.insert(r.LockNo, int(m_rooms.size()));
        m_rooms << r;
    }
    // With 100 rooms there are 4 holders per shift and 14 employees. Numbers 0 to 11 work the
    // shifts, 12 (3 * m_staff) carries the terminating and security cards, and 13 the setting,
    // master and query cards.
    m_staff = std::max(1, m_o.Rooms / 25);
    for (int e = 0; e < 3 * m_staff + 2; ++e)
        Sql(QStringLiteral("insert into zqEmployee(emp_no, emp_code, emp_name, emp_sex, emp_cardno, dept_no, emp_phone,"
                           " emp_address) values(?, ?, ?, 0, '', 0, '', '')"),
            {e, QString::number(e), QStringLiteral("Staff %1").arg(e)});

    m_pms = std::make_unique<TPmsService>(m_pmsLog);
    QString error;
    const bool started = m_pms->Start(&error);
    // Installed after the service has started, so that it lies over the prompter the service
    // brings along.
    m_prompter.Install();
    InstallGroupCardSteps();
    // Without the service the run goes on with desk work alone: PmsSend returns false while m_pms
    // is null, so arrivals meant for the key interface leave their rooms empty.
    if (!started) {
        Fail(QStringLiteral("the key interface: ") + error);
        m_pms.reset();
        return;
    }
    // Runs only while events are processed, in practice inside the wait loop of PmsSend. One read
    // may hold several frames or part of one; the framer hands out those that are complete.
    QObject::connect(&m_pmsSocket, &QTcpSocket::readyRead, [this] {
        for (const TPmsFramer::TFrame& f : m_framer.Feed(m_pmsSocket.readAll())) m_pmsReceived << f.Body;
    });
    m_pmsSocket.connectToHost(QHostAddress::LocalHost, m_pms->ListeningPort());
    QElapsedTimer wait;
    wait.start();
    // Polls and keeps processing events for up to 10 seconds, so that the events of this thread
    // are handled while the connection is being made.
    while (m_pmsSocket.state() != QAbstractSocket::ConnectedState && wait.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    if (m_pmsSocket.state() != QAbstractSocket::ConnectedState) {
        Fail(QStringLiteral("no connection to the key interface"));
        m_pms.reset();
    }
}

// ---------------------------------------------------------------- cards

bool THotel::BlankOnReader() { return PutOnReader(TCardDump::NewBlank(true)); }

// Writes the dump to the one card file and lays that file on the virtual reader. Whatever the file
// held before is overwritten, so a card just written must be taken with TakeFromReader first.
bool THotel::PutOnReader(const QByteArray& dump)
{
    QString error;
    if (TCardDump::Save(m_cardFile, dump, &error) && TVirtualReader().PutCard(m_cardFile, &error)) return true;
    Fail(QStringLiteral("the card on the reader: ") + error);
    return false;
}

bool THotel::TakeFromReader(QByteArray* dump)
{
    QString error;
    if (TCardDump::Load(m_cardFile, *dump, &error)) return true;
    Fail(QStringLiteral("the card from the reader: ") + error);
    return false;
}

int THotel::NewCard(TCard card)
{
    m_cards << card;
    return int(m_cards.size()) - 1;
}

// The type and numbers of a card as written (the key interface says no numbers).
void THotel::Identify(TCard& card)
{
    // If the dump cannot be read as a card image, the type and numbers keep the values they had.
    std::vector<uint8_t> image(kReadImageSize, 0);
    if (!ReadImageOfDump(card.Dump, Settings().LockSector, Settings().LiftSector, image.data())) return;
    const TCardHeader h = DecodeCardHeader(image.data());
    card.Type = h.CardType;
    card.No = h.CardNo;
    card.Sub = h.SubNo;
}

// Lays a blank card, issues it and takes the result back as a model card. It returns the card's
// index or -1; a failure is already recorded by then, so callers only need to skip the card.
int THotel::IssueStaffCard(int type, int holder, const QDateTime& expiry, const std::function<void(TCardRequest&)>& more)
{
    if (!BlankOnReader()) return -1;
    TCardRequest r;
    r.CardType = type;
    r.NewNumber = true;
    r.HolderPicked = true;
    r.HolderNo = QString::number(holder);
    r.HolderName = QStringLiteral("Staff %1").arg(holder);
    r.Expiry = expiry;
    if (more) more(r);
    TCardInfo info;
    if (IssueCard(DeskCardReader(), r, info).Outcome != TIssueOutcome::Issued) {
        Fail(QStringLiteral("card type %1 for staff %2").arg(type).arg(holder));
        return -1;
    }
    TCard c;
    c.Type = type;
    c.No = info.CardNo;
    c.Sub = info.SubNo;
    // Taken from what the issue reports, not from the request, since the master card is requested
    // without an expiry. Seconds are cut off: 14:30:45 becomes 14:30:00, and the model judges by
    // that.
    c.Time = QDateTime(info.CardTime.date(), QTime(info.CardTime.time().hour(), info.CardTime.time().minute()));
    if (!TakeFromReader(&c.Dump)) return -1;
    ++m_f.StaffCards;
    ++m_expectedLog[QStringLiteral("Card written:")];
    return NewCard(c);
}

// ---------------------------------------------------------------- doors

TLockState& THotel::Lock(int lockNo)
{
    // A lock seen for the first time starts with default state and its number. Inserting may move
    // the other entries, so the returned reference should be used at once and not kept across
    // another call.
    auto it = m_locks.find(lockNo);
    if (it == m_locks.end()) {
        TLockState s;
        s.LockNo = lockNo;
        it = m_locks.insert(lockNo, s);
    }
    return it.value();
}

void THotel::Present(int card, int room, const QDateTime& t) { PresentAtLock(card, m_rooms[room].LockNo, t); }

// What the stays and cards say a lock does with the card, and what it then knows.
TLockOutcome THotel::Expected(const TCard& c, int lockNo, const QDateTime& t, TDoor& door, bool* logged, int* flag)
{
    *logged = true;
    *flag = 0;
    // An entry must match in type, number and sub-number, so a replacement card issued to the same
    // holder is not caught by it.
    auto blacklisted = [&] {
        for (const TBlacklistEntry& e : door.Blacklist)
            if (e.CardType == c.Type && e.CardNo == c.No && e.SubNo == c.Sub) return true;
        return false;
    };
    switch (c.Type) {
    case 21:
        *flag = kOpenedFlag;
        return TLockOutcome::Opened;
    // Opens whatever its time, and its list takes the place of the door's old one instead of being
    // added to it.
    case 35:
        door.Blacklist = c.Blacklist;
        *flag = kOpenedFlag;
        return TLockOutcome::Opened;
    // The one kind of presentation that leaves no attempt in the model, so collecting a lock does
    // not add to the records expected from it.
    case 31:
        *logged = false;
        return TLockOutcome::Collected;
    // Logged in both cases with flag 0, because this card takes records but does not open the
    // door.
    case 32:
        return t <= c.Time && !blacklisted() ? TLockOutcome::Collected : TLockOutcome::Refused;
    case 27: {
        // Both ends of the stay count as inside it. A card checked in before the newest one is
        // refused unless its low number byte is the same. If card 5 checked in on Monday and card
        // 9 opened after a Tuesday check-in, card 5 is refused from then on, even before its own
        // time is up.
        const bool opens = c.LockNo == lockNo && c.CheckIn <= t && t <= c.Time &&
                           !(door.Newest.isValid() && c.CheckIn < door.Newest && (c.No & 0xFF) != door.NewestNo);
        if (!opens) return TLockOutcome::Refused;
        // Only a card that opened changes the door, so a new guest's card ends the old one at its
        // first use and not when it is issued. An equal check-in time also takes over the number.
        if (!door.Newest.isValid() || c.CheckIn >= door.Newest) {
            door.Newest = c.CheckIn;
            door.NewestNo = c.No & 0xFF;
        }
        *flag = kOpenedFlag;
        return TLockOutcome::Opened;
    }
    default:  // employee and master cards open every door until their time
        if (t > c.Time || blacklisted()) return TLockOutcome::Refused;
        *flag = kOpenedFlag;
        return TLockOutcome::Opened;
    }
}

void THotel::PresentAtLock(int card, int lockNo, const QDateTime& at)
{
    // Callers may pass the -1 of a failed issue; nothing is presented or counted then.
    if (card < 0) return;
    // One attempt a second at each lock: a record is told apart by its time.
    QDateTime t = at;
    const QDateTime last = m_lastAt.value(lockNo);
    // Two cards at 15:00:00 become 15:00:00 and 15:00:01. Some events present cards ahead of the
    // clock, a roommate's five minutes after issue for example, so a visit queued for an earlier
    // moment is moved behind that one.
    if (last.isValid() && t <= last) t = last.addSecs(1);
    m_lastAt.insert(lockNo, t);
    TCard& c = m_cards[card];
    TDoor& door = m_doors[lockNo];
    bool logged = false;
    int flag = 0;
    // The verdict and the simulator get the same adjusted time. The model's door follows the
    // verdict and not the lock's answer, so one real difference can bring further mismatches at
    // that lock.
    const TLockOutcome expected = Expected(c, lockNo, t, door, &logged, &flag);
    // The dump of the stored card is passed, not a copy, so that the records a collecting card
    // picks up are still on it when it is read at the desk.
    const TLockResult r = TLockSimulator(Lock(lockNo), t).Present(c.Dump);
    ++m_f.Presentations;
    if (expected == TLockOutcome::Refused) ++m_f.Refusals;
    if (r.Outcome != expected) {
        ++m_f.Mismatches;
        Problem(QStringLiteral("lock %1 at %2, card type %3 no. %4-%5: %6, the stays say %7 (%8)")
                    .arg(lockNo).arg(t.toString(kTimeText)).arg(c.Type).arg(c.No).arg(c.Sub)
                    .arg(LockOutcomeText(r.Outcome), LockOutcomeText(expected), r.Lines.join(QStringLiteral("; "))));
    }
    if (logged) m_attempts[lockNo] << TAttempt{c.Type, c.No, c.Sub, flag, t};
    if (c.Type == 32 && expected == TLockOutcome::Collected) {
        const TRoom& room = m_rooms[m_roomOfLock.value(lockNo)];
        // Kept with the room's name and a two-digit year, as CheckRowsAndRooms compares these
        // texts directly with the stored columns.
        m_patrolsKept << QStringList{room.Name, t.toString(QStringLiteral("yy-MM-dd HH:mm:ss"))};
    }
}

// ---------------------------------------------------------------- desk

int THotel::DeskCheckIn(int room, const QDateTime& t, int nights)
{
    if (!BlankOnReader()) return -1;
    // The guest is numbered by the stay about to be made. The model takes its times from the
    // request and the numbers from the result; a failed issue creates no stay and returns -1.
    TGuestCardRequest r;
    r.Kind = TGuestCardKind::CheckIn;
    r.RoomCode = m_rooms[room].Code;
    r.Dates = StayFrom(t, nights);
    r.Guest.Name = QStringLiteral("Guest %1").arg(m_stays.size());
    const TGuestIssueResult result = IssueGuestCard(DeskCardReader(), r);
    if (result.Outcome != TIssueOutcome::Issued) {
        Fail(QStringLiteral("check-in of room ") + m_rooms[room].Name);
        return -1;
    }
    TCard c;
    c.Type = 27, c.No = result.CardNo, c.Sub = result.SubNo;
    c.Time = r.Dates.CheckOut(), c.CheckIn = t, c.LockNo = m_rooms[room].LockNo;
    if (!TakeFromReader(&c.Dump)) return -1;
    return StartStay(room, c, false);
}

// A new stay in the room with its first card, as the desk's rows have it now.
int THotel::StartStay(int room, TCard& card, bool pms)
{
    TStay stay;
    stay.Room = room;
    stay.CheckOut = card.Time;
    stay.Pms = pms;
    // The index the stay will get when it is appended below. It has to be set before NewCard,
    // which stores a copy of the card.
    card.Stay = int(m_stays.size());
    stay.Cards << NewCard(card);
    m_stays << stay;
    m_rooms[room].Stay = card.Stay;
    ++m_f.GuestCards;
    ++m_expectedLog[QStringLiteral("Check-in:")];
    ++m_expectedLog[QStringLiteral("Card written:")];
    return card.Stay;
}

void THotel::DeskRoommate(int stayNo, const QDateTime& t)
{
    TStay& stay = m_stays[stayNo];
    // The stay may have ended since this was queued; it is tested first, so that the card on the
    // reader is left alone in that case.
    if (!stay.Active || !BlankOnReader()) return;
    TGuestCardRequest r;
    r.Kind = TGuestCardKind::Roommate;
    r.RoomCode = m_rooms[stay.Room].Code;
    // The single night is only a starting value; the next line replaces the end with the stay's
    // own, so that all its cards run out together.
    r.Dates = StayFrom(t, 1);
    SetCheckOut(r.Dates, stay.CheckOut);
    r.Guest.Name = QStringLiteral("Roommate %1").arg(stayNo);
    const TGuestIssueResult result = IssueGuestCard(DeskCardReader(), r);
    if (result.Outcome != TIssueOutcome::Issued) {
        Fail(QStringLiteral("roommate card of room ") + m_rooms[stay.Room].Name);
        return;
    }
    TCard c;
    c.Type = 27, c.No = result.CardNo, c.Sub = result.SubNo;
    c.Time = r.Dates.CheckOut(), c.CheckIn = t, c.LockNo = m_rooms[stay.Room].LockNo, c.Stay = stayNo;
    if (!TakeFromReader(&c.Dump)) return;
    const int card = NewCard(c);
    m_stays[stayNo].Cards << card;
    ++m_f.GuestCards;
    ++m_expectedLog[QStringLiteral("Roommate card:")];
    ++m_expectedLog[QStringLiteral("Card written:")];
    Present(card, stay.Room, t.addSecs(300));
}

// One more night: every card of the stay presented at the desk and relet.
void THotel::DeskRelet(int stayNo)
{
    TStay& stay = m_stays[stayNo];
    if (!stay.Active) return;
    TStayRoom room;
    if (ReadStayRoomByCode(m_rooms[stay.Room].Code, &room) != TFind::Found) return Fail(QStringLiteral("relet: the room"));
    // Computed once before the loop and stored in the stay only after it, so each card gets the
    // same new end however many there are.
    const QDateTime end = stay.CheckOut.addDays(1);
    for (int card : stay.Cards) {
        TCard& c = m_cards[card];
        if (!PutOnReader(c.Dump)) return;
        TPresentedGuestCard presented;
        TOutcome why;
        if (ReadPresentedGuestCard(DeskCardReader(), room, false, &presented, &why) != TPresentedCard::Found)
            return Fail(QStringLiteral("relet: the card of room ") + room.RoomName);
        // Starts from the card's own check-in and not from now. The check-in decides which card is
        // newest at the door, so a relet must not shift it.
        TStayDates dates = StayFrom(c.CheckIn, 1);
        SetCheckOut(dates, end);
        if (ReletGuestCard(DeskCardReader(), presented, dates, false).Outcome != TIssueOutcome::Issued)
            return Fail(QStringLiteral("relet of room ") + room.RoomName);
        // The relet card replaces the stored dump; later visits would otherwise present the card
        // with its old end.
        if (!TakeFromReader(&c.Dump)) return;
        c.Time = end;
        ++m_expectedLog[QStringLiteral("Relet:")];
        ++m_expectedLog[QStringLiteral("Card written:")];
    }
    stay.CheckOut = end;
}

void THotel::DeskCheckOut(int stayNo)
{
    TStay& stay = m_stays[stayNo];
    if (!stay.Active) return;
    TStayRoom room;
    if (ReadStayRoomByCode(m_rooms[stay.Room].Code, &room) != TFind::Found) return Fail(QStringLiteral("check-out: the room"));
    const TCheckOutResult r = CheckOutGuest(DeskCardReader(), room);
    // A room counts as checked out only when no guest is left in it. Otherwise the model keeps the
    // stay active and the difference is recorded as a failure.
    if (r.Outcome != TCheckOutOutcome::CheckedOut || r.GuestsLeft != 0)
        return Fail(QStringLiteral("check-out of room ") + room.RoomName);
    stay.Active = false;
    m_rooms[stay.Room].Stay = -1;
    m_rooms[stay.Room].CheckedOut = true;
    ++m_f.CheckOuts;
    ++m_expectedLog[QStringLiteral("Check-out:")];
}

// Sends one framed record and waits up to 20 seconds for its KA answer. Requests are made one at a
// time, so an answer is not matched to its request; records of other types are dropped. A timeout
// is recorded here, so callers just return.
bool THotel::PmsSend(const QString& record, TPmsRecord* answer)
{
    if (!m_pms) return false;
    m_pmsSocket.write(kPmsStx + record.toUtf8() + kPmsEtx);
    m_pmsSocket.flush();
    ++m_f.KeyRecords;
    ++m_expectedLog[QStringLiteral("Key interface request")];
    QElapsedTimer wait;
    wait.start();
    while (wait.elapsed() < 20000) {
        // The socket's handler fills m_pmsReceived during this call, so without it the loop would
        // only run into its time limit.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        while (!m_pmsReceived.isEmpty()) {
            TPmsRecord r;
            if (ParsePmsRecord(m_pmsReceived.takeFirst(), &r) == TPmsParse::Ok && r.Type == QLatin1String("KA")) {
                ++m_expectedLog[QStringLiteral("Key interface answer")];
                *answer = r;
                return true;
            }
        }
    }
    Fail(QStringLiteral("no answer to ") + record);
    return false;
}

int THotel::PmsCheckIn(int room, const QDateTime& t, int nights)
{
    if (!BlankOnReader()) return -1;
    const QDate departure = t.date().addDays(nights);
    TPmsRecord answer;
    // The first arg() call fills %1 to %3 in one pass and the second adds the stay number. Room
    // 203 for two nights gives RN203, with a GD date two days after GA.
    if (!PmsSend(QStringLiteral("KR|KC1|KTN|RN%1|K#1|GA%2|GD%3|DT12:00|GNGuest %4|")
                     .arg(m_rooms[room].Name, t.date().toString(QStringLiteral("yyMMdd")),
                          departure.toString(QStringLiteral("yyMMdd")))
                     .arg(m_stays.size()),
                 &answer))
        return -1;
    if (answer.Value(QStringLiteral("AS")) != QLatin1String("OK")) {
        Fail(QStringLiteral("key for room %1: %2").arg(m_rooms[room].Name, answer.Value(QStringLiteral("AS"))));
        return -1;
    }
    TCard c;
    if (!TakeFromReader(&c.Dump)) return -1;
    // Must follow TakeFromReader, since the numbers are decoded from the dump just loaded.
    Identify(c);
    // The key interface checks a guest in on the arrival day at the check-in time.
    c.CheckIn = QDateTime(t.date(), QTime::fromString(Settings().CheckInTime, QStringLiteral("HH:mm:ss")));
    c.Time = QDateTime(departure, QTime(12, 0));
    c.LockNo = m_rooms[room].LockNo;
    return StartStay(room, c, true);
}

void THotel::PmsCheckOut(int stayNo)
{
    TStay& stay = m_stays[stayNo];
    if (!stay.Active) return;
    TPmsRecord answer;
    if (!PmsSend(QStringLiteral("KD|KC1|RN%1|").arg(m_rooms[stay.Room].Name), &answer)) return;
    if (answer.Value(QStringLiteral("AS")) != QLatin1String("OK"))
        return Fail(QStringLiteral("key delete of room %1: %2").arg(m_rooms[stay.Room].Name, answer.Value(QStringLiteral("AS"))));
    stay.Active = false;
    m_rooms[stay.Room].Stay = -1;
    m_rooms[stay.Room].CheckedOut = true;
    ++m_f.CheckOuts;
    ++m_expectedLog[QStringLiteral("Check-out:")];
}

// A guest comes and goes: the cards of the stay at the door now and then, some of
// them after the stay (refused).
void THotel::GuestVisits(int stayNo)
{
    const TStay& stay = m_stays[stayNo];
    for (int card : stay.Cards) {
        const TCard& c = m_cards[card];
        // The room is captured by value, because stay is a reference into a list that may have
        // moved by the time the event runs.
        At(c.CheckIn.addSecs(600), [this, card, room = stay.Room] { Present(card, room, m_now); });
        const qint64 span = c.CheckIn.secsTo(c.Time);
        for (int v = 0; v < 2; ++v) {
            // For a stay from 15:00 to 12:00 the next day the span is 75600 seconds, so visits
            // fall between 900 and 74699 seconds after check-in, the last about a quarter of an
            // hour before the end. A very short span still leaves a range of 60 seconds.
            const QDateTime t = c.CheckIn.addSecs(900 + Random(int(std::max<qint64>(span - 1800, 60))));
            At(t, [this, card, room = stay.Room] { Present(card, room, m_now); });
        }
    }
}

// ---------------------------------------------------------------- the day

QList<int> THotel::FreeRooms() const
{
    QList<int> free;
    for (int i = 0; i < m_rooms.size(); ++i)
        if (m_rooms[i].Stay < 0 && !m_rooms[i].Group) free << i;
    return free;
}

void THotel::Shift(int d, int shift)
{
    // The shifts run 06-14, 14-22 and 22-06. The last one reaches past the 04:59 at which Run
    // closes a day, so its late visits are simply left in the queue for the next round.
    const QDateTime begin = Day(d, 6 + 8 * shift), end = begin.addSecs(8 * 3600);
    At(begin, [this, shift, begin, end] {
        // The last shift's cards tried once more after their end: refused.
        for (int card : m_shiftCards)
            if (Chance(50)) Present(card, Random(int(m_rooms.size())), m_now.addSecs(900));
        // The list is shared by the shifts, so the old cards must be tried before this line
        // empties it. Their entries in m_cards remain, and visits already queued still work.
        m_shiftCards.clear();
        for (int s = 0; s < m_staff; ++s) {
            const int card = IssueStaffCard(34, shift * m_staff + s, end);
            if (card < 0) continue;
            m_shiftCards << card;
            // Visits fall between 30 minutes and just under 7.5 hours into the shift, so the card
            // has not expired when they are made.
            for (int v = 0; v < 3; ++v)
                At(begin.addSecs(1800 + Random(7 * 3600)), [this, card] { Present(card, Random(int(m_rooms.size())), m_now); });
        }
    });
}

// A maid's card is lost: blacklisted, replaced, and the blacklist carried to every
// lock by a terminating card; the lost card is then refused.
void THotel::LostStaffCard(int d)
{
    At(Day(d, 10), [this, d] {
        if (m_shiftCards.isEmpty()) return;
        const int lost = m_shiftCards.takeFirst();
        // A copy, because the issues below append to m_cards and could move the element a
        // reference points to.
        const TCard c = m_cards[lost];
        // The row must be in place before the terminating card is issued: the request for that
        // card names no entries, so they have to come from the table.
        if (AddBlacklistRow(TBlacklistRow{c.Type, c.No, c.Sub}) != TBlacklistAdd::Added) return Fail(QStringLiteral("blacklist"));
        m_blacklist << TBlacklistEntry{c.Type, c.No, c.Sub};
        ++m_expectedLog[QStringLiteral("Blacklist:")];
        const int replacement = IssueStaffCard(34, 0, m_cards[lost].Time);
        if (replacement >= 0) m_shiftCards << replacement;
        const int terminating = IssueStaffCard(35, 3 * m_staff, QDateTime(Day(d, 0).date().addDays(2), QTime(0, 0)));
        if (terminating < 0) return;
        QList<TBlacklistEntry> carried = m_blacklist;
        std::sort(carried.begin(), carried.end(), [](const TBlacklistEntry& a, const TBlacklistEntry& b) {
            return std::tie(a.CardType, a.CardNo, a.SubNo) < std::tie(b.CardType, b.CardNo, b.SubNo);
        });
        m_cards[terminating].Blacklist = carried;
        // All doors are told at once, a minute from now. Visits of the lost card already queued by
        // Shift still take place and are expected to be refused.
        for (int room = 0; room < m_rooms.size(); ++room) Present(terminating, room, m_now.addSecs(60));
        // The replacement may be -1 if its issue failed; PresentAtLock passes over that.
        At(Day(d, 11), [this, lost, replacement] {
            Present(lost, Random(int(m_rooms.size())), m_now);
            Present(replacement, Random(int(m_rooms.size())), m_now);
        });
    });
}

// A guest has lost the card: the room is checked out and in again, and the new card
// ends the lost one at the door.
void THotel::LostGuestCard(int d)
{
    At(Day(d, 9, 30), [this, d] {
        for (int i = 0; i < m_stays.size(); ++i) {
            TStay& stay = m_stays[i];
            // Takes the first desk stay outside the group that runs beyond 23:00 today, so that
            // the lost card is still within its time and is refused only because of the newer one.
            if (!stay.Active || stay.Pms || m_rooms[stay.Room].Group || stay.CheckOut <= Day(d, 23)) continue;
            // Everything needed from stay is read before DeskCheckIn, which appends to m_stays and
            // may leave the reference dangling.
            const int lost = stay.Cards.first(), room = stay.Room;
            const int nights = int(m_now.date().daysTo(stay.CheckOut.date()));
            DeskCheckOut(i);
            const int again = DeskCheckIn(room, m_now, std::max(1, nights));
            if (again < 0) return;
            GuestVisits(again);
            // GuestVisits puts the new card in the door after ten minutes, so by this time the
            // door already knows the newer stay.
            At(m_now.addSecs(3600), [this, lost, room] { Present(lost, room, m_now); });
            return;
        }
    });
}

void THotel::Departures(int d)
{
    At(Day(d, 8), [this, d] {
        for (int i = 0; i < m_stays.size(); ++i) {
            const TStay& stay = m_stays[i];
            if (!stay.Active || m_rooms[stay.Room].Group) continue;
            const bool due = stay.CheckOut.date() == m_now.date();
            const bool early = !due && Chance(8);
            if (!due && !early) continue;
            // Between 09:00 and 11:59, so a guest who is due leaves before the 12:00 at which the
            // cards end.
            const QDateTime leaves = Day(d, 9 + Random(3), Random(60));
            for (int card : stay.Cards) At(leaves.addSecs(-600), [this, card, room = stay.Room] { Present(card, room, m_now); });
            At(leaves, [this, i, due] {
                // The stay is looked up again by index. If it has ended since 08:00, for example
                // through a lost card at 09:30, both check-outs return without doing anything.
                if (m_stays[i].Pms && Chance(70)) PmsCheckOut(i);
                else DeskCheckOut(i);
                // Tried again: a due card after its time, an early leaver's before it.
                for (int card : m_stays[i].Cards)
                    At(m_now.addSecs(due ? 4 * 3600 : 9 * 3600), [this, card, room = m_stays[i].Room] { Present(card, room, m_now); });
            });
        }
    });
}

void THotel::Arrivals(int d)
{
    At(Day(d, 14), [this, d] {
        QList<int> free = FreeRooms();
        std::shuffle(free.begin(), free.end(), m_random);
        // Rounds down: 10 free rooms give 6 arrivals, a single free room gives none. The rest stay
        // empty, so that later days have free rooms too.
        const int arriving = int(free.size()) * 2 / 3;
        for (int k = 0; k < arriving; ++k) {
            const int room = free[k];
            const QDateTime t = Day(d, 14 + Random(6), Random(60));
            const int nights = 1 + Random(3);
            const bool pms = Chance(30);
            At(t, [this, room, nights, pms] {
                // The room was chosen at 14:00 and the guest comes up to six hours later, so it is
                // checked again.
                if (m_rooms[room].Stay >= 0) return;
                const int stay = pms ? PmsCheckIn(room, m_now, nights) : DeskCheckIn(room, m_now, nights);
                if (stay < 0) return;
                if (!pms && Chance(30)) At(m_now.addSecs(1200), [this, stay] { DeskRoommate(stay, m_now); });
                if (!pms && Chance(10)) At(m_now.addSecs(3 * 3600), [this, stay] { DeskRelet(stay); });
                // Covers only the cards the stay has now. A roommate's card comes 20 minutes later
                // and is presented by DeskRoommate itself.
                GuestVisits(stay);
            });
        }
    });
}

void THotel::GroupArrives()
{
    At(Day(0, 10), [this] {
        QList<int> free = FreeRooms();
        // A tenth of the hotel but at least 3 rooms, limited by what is free: 100 rooms give 10,
        // 20 rooms give 3.
        const int size = std::min<int>(int(free.size()), std::max(3, m_o.Rooms / 10));
        if (size <= 0 || !NextCheckInNo(&m_group)) return Fail(QStringLiteral("the group's number"));
        QSet<QString> chosen;
        for (int k = 0; k < size; ++k) {
            chosen.insert(m_rooms[free[k]].Code);
            // Marked before any card exists, so that the rooms are held back even if the check-in
            // then fails for one of them.
            m_rooms[free[k]].Group = true;
        }
        QList<TListedRoom> listed, ticked;
        if (!ReadNormalRooms(&listed)) return Fail(QStringLiteral("the group's rooms"));
        for (const TListedRoom& r : listed)
            if (chosen.contains(r.RoomCode)) ticked << r;
        TCheckInGroup group;
        group.ChiNo = m_group;
        group.GroupName = QStringLiteral("Conference");
        group.Contact = QStringLiteral("Lead");
        // Longer than the group really stays: with 2 days the cards are made for 3 nights, while
        // the group leaves on day 1 at 17:00. This lets GroupLeaves try cards that are checked out
        // but not yet expired.
        const int days = m_o.Days + 1;
        // Called back by the group check-in for a card to issue. The first card for a room opens a
        // stay in the model; a later one finds it there, is requested for an occupied room and is
        // logged as a roommate's card.
        const auto issue = [this](const TGroupCard& card) {
            const int room = m_roomOfLock.value(card.Room.LockNo);
            if (!BlankOnReader()) return;
            const TGuestCardRequest r = GroupGuestRequest(card, m_rooms[room].Stay >= 0, m_now);
            const TGuestIssueResult result = IssueGuestCard(DeskCardReader(), r);
            if (result.Outcome != TIssueOutcome::Issued) return Fail(QStringLiteral("group card of room ") + card.Room.RoomName);
            TCard c;
            c.Type = 27, c.No = result.CardNo, c.Sub = result.SubNo;
            c.Time = r.Dates.CheckOut(), c.CheckIn = m_now, c.LockNo = card.Room.LockNo;
            if (!TakeFromReader(&c.Dump)) return;
            if (m_rooms[room].Stay < 0) {
                TStay stay;
                stay.Room = room;
                stay.CheckOut = c.Time;
                m_rooms[room].Stay = int(m_stays.size());
                m_stays << stay;
                m_groupStays << m_rooms[room].Stay;
                ++m_expectedLog[QStringLiteral("Check-in:")];
            } else {
                ++m_expectedLog[QStringLiteral("Roommate card:")];
            }
            c.Stay = m_rooms[room].Stay;
            m_stays[c.Stay].Cards << NewCard(c);
            ++m_f.GuestCards;
            ++m_expectedLog[QStringLiteral("Card written:")];
        };
        if (CheckInNormalRooms(group, days, ticked, 2, AskRoomOffer, issue).Outcome != TGroupCheckInOutcome::Done)
            return Fail(QStringLiteral("group check-in"));
        for (int stay : m_groupStays) GuestVisits(stay);
    });
}

void THotel::GroupLeaves()
{
    At(Day(m_o.Days - 1, 17), [this] {
        if (m_groupStays.isEmpty()) return;
        if (CheckOutStayingGroup(m_group) != TGroupCheckOut::CheckedOut) return Fail(QStringLiteral("group check-out"));
        // One log row for the whole group, while the CheckOuts figure counts each of its rooms.
        ++m_expectedLog[QStringLiteral("Group check-out")];
        for (int i : m_groupStays) {
            m_stays[i].Active = false;
            m_rooms[m_stays[i].Room].Stay = -1;
            m_rooms[m_stays[i].Room].CheckedOut = true;
            m_rooms[m_stays[i].Room].Group = false;
            // The cards still open until their time, unless a newer stay's card came.
            for (int card : m_stays[i].Cards)
                At(m_now.addSecs(1800), [this, card, room = m_stays[i].Room] { Present(card, room, m_now); });
        }
        m_f.CheckOuts += int(m_groupStays.size());
    });
}

// The engineer reads some locks with a query card (parts A, B and C) and keeps their
// records; the kept records of each collected lock are its attempts, one each.
void THotel::Collect(int d)
{
    At(Day(d, 21), [this, d] {
        QList<int> parts;
        for (const char part : {'A', 'B', 'C'}) {
            const int card = IssueStaffCard(31, 3 * m_staff + 1, m_now, [part](TCardRequest& r) {
                r.Choices.QueryPart = QString(QChar(part));
            });
            if (card < 0) return;
            parts << card;
        }
        const int count = std::min<int>(kCollectedPerDay, int(m_rooms.size()));
        for (int k = 0; k < count; ++k) {
            // Moves on by five rooms a day and wraps round: with 12 rooms, day 2 takes rooms 10,
            // 11, 0, 1 and 2.
            const int room = (d * kCollectedPerDay + k) % int(m_rooms.size());
            const int lockNo = m_rooms[room].LockNo;
            QList<QByteArray> blanks;
            // Saved before the presentation, which writes the lock's records into the dumps;
            // without this the next lock would meet cards that are already filled.
            for (int card : parts) blanks << m_cards[card].Dump;
            for (int card : parts) PresentAtLock(card, lockNo, m_now.addSecs(60 * k));
            int asked = 0;
            // Each question for a part lays the next card on the reader, so parts must be in the
            // order A, B, C in which the read asks. The handler refers to local variables and must
            // be cleared before they go out of scope.
            m_prompter.onQuestion = [this, &asked, &parts](const QString&) {
                if (asked < parts.size()) PutOnReader(m_cards[parts[asked++]].Dump);
            };
            TRecordSaveCount saved;
            const auto askPart = [](char part) { return AskQuestion(QueryCardPartQuestion(part), mbOK | mbCancel, mbOK) == mbOK; };
            const TRecordsRead read = ReadQueryCardRecords({'A', 'B', 'C'}, askPart).Read;
            m_prompter.onQuestion = nullptr;
            if (read != TRecordsRead::Read) return Fail(QStringLiteral("the query card at lock %1 not read (%2)").arg(lockNo).arg(int(read)));
            if (!SaveListedOpenRecords(&saved)) return Fail(QStringLiteral("the records of lock %1 not kept").arg(lockNo));
            // A save that adds no record is expected to leave no log row.
            if (saved.Added > 0) ++m_expectedLog[QStringLiteral("Opening records kept")];
            // The query cards themselves are not among the attempts, so this is the number of
            // records the lock should have given up so far.
            m_collected.insert(lockNo, int(m_attempts.value(lockNo).size()));
            // The cards go back blank for the next lock.
            for (int i = 0; i < parts.size(); ++i) m_cards[parts[i]].Dump = blanks[i];
        }
    });
}

// The night guard's round: a security card at the patrol points, read and kept.
void THotel::Patrol(int d)
{
    At(Day(d, 23), [this, d] {
        // Valid until 02:00. The round takes 120 seconds a point, so 20 points end 38 minutes
        // after it began, well within that time.
        const int card = IssueStaffCard(32, 3 * m_staff, Day(d, 23).addSecs(3 * 3600));
        if (card < 0) return;
        const int points = std::min<int>(kPatrolPoints, int(m_rooms.size()));
        for (int k = 0; k < points; ++k)
            PresentAtLock(card, m_rooms[(d * 7 + k) % m_rooms.size()].LockNo, m_now.addSecs(120 * k));
        // Only now, after the last point, does the stored dump hold the whole round.
        if (!PutOnReader(m_cards[card].Dump)) return;
        TRecordSaveCount saved;
        if (ReadSecurityCardRecords().Read != TRecordsRead::Read || !SaveListedPatrolRecords(&saved))
            return Fail(QStringLiteral("the patrol records"));
        if (saved.Added > 0) ++m_expectedLog[QStringLiteral("Patrol records kept")];
    });
}

void THotel::SaveLocks()
{
    QString error;
    for (const TLockState& s : std::as_const(m_locks))
        if (!s.Save(&error)) return Fail(error);
}

void THotel::LoadLocks()
{
    QString error;
    // Overwrites the state in memory with what the file gives back, so anything lost in saving
    // shows up as mismatches the next day.
    for (auto it = m_locks.begin(); it != m_locks.end(); ++it)
        if (!it.value().Load(it.key(), &error)) return Fail(error);
}

// The afternoon before the first day: the locks are set up, the duty manager gets
// the master card, and the first guests arrive (so that the first day has departures).
void THotel::ScheduleEve()
{
    At(Day(-1, 12), [this] {
        // Every lock meets the setting card before a guest's card is made, as Arrivals(-1) only
        // begins at 14:00.
        m_setting = IssueStaffCard(21, 3 * m_staff + 1, m_now);
        for (int room = 0; room < m_rooms.size(); ++room) Present(m_setting, room, m_now);
        m_master = IssueStaffCard(25, 3 * m_staff + 1, QDateTime());
    });
    Arrivals(-1);
}

void THotel::ScheduleDay(int d)
{
    // The order of these calls matters for events at the same minute. On day 0 the group and the
    // lost staff card both fall at 10:00, and the group goes first because it is queued first.
    if (d == 0) GroupArrives();
    for (int shift = 0; shift < 3; ++shift) Shift(d, shift);
    Departures(d);
    LostGuestCard(d);
    LostStaffCard(d);
    Arrivals(d);
    At(Day(d, 16), [this] {
        if (m_master >= 0) Present(m_master, Random(int(m_rooms.size())), m_now);
    });
    if (d == m_o.Days - 1) GroupLeaves();
    Collect(d);
    Patrol(d);
}

// ---------------------------------------------------------------- the end

void THotel::CheckRowsAndRooms()
{
    for (const TRoom& room : m_rooms) {
        QSet<QString> expected, stored;
        // An empty room expects no rows at all, so a guest row left behind by a check-out counts
        // as a mismatch.
        if (room.Stay >= 0)
            for (int card : m_stays[room.Stay].Cards) expected << QStringLiteral("%1-%2").arg(m_cards[card].No).arg(m_cards[card].Sub);
        QList<TGuestRow> rows;
        if (!ReadActiveGuests(room.Code, &rows)) return Fail(QStringLiteral("the guest rows"));
        for (const TGuestRow& r : rows) stored << QStringLiteral("%1-%2").arg(r.CardNo).arg(r.SubNo);
        if (stored != expected) {
            ++m_f.RowMismatches;
            Problem(QStringLiteral("room %1: guest rows %2, the stays say %3")
                        .arg(room.Name, QStringList(stored.values()).join(','), QStringList(expected.values()).join(',')));
        }
        TStayRoom state;
        if (ReadStayRoomByCode(room.Code, &state) != TFind::Found) return Fail(QStringLiteral("room ") + room.Name);
        const int count = int(expected.size());
        // Status 3 with guests, 1 if a stay has ended in the room, otherwise 0. CheckedOut is
        // never cleared, so a room let again and left again is still expected to be dirty.
        const int status = count > 0 ? 3 : room.CheckedOut ? 1 : 0;
        if (state.Status != status || state.GuestCount != count) {
            ++m_f.RoomMismatches;
            Problem(QStringLiteral("room %1: status %2 with %3 guests, the stays say %4 with %5")
                        .arg(room.Name).arg(state.Status).arg(state.GuestCount).arg(status).arg(count));
        }
    }
    // The kept opening records: exactly the attempts at the collected locks.
    QHash<QString, int> expected;
    // The parts are compared as text, so the time must be formatted just as the column stores it,
    // down to the two-digit year.
    auto key = [](const QString& room, int type, int no, int sub, int flag, const QString& time) {
        return QStringLiteral("%1/%2/%3/%4/%5/%6").arg(room).arg(type).arg(no).arg(sub).arg(flag).arg(time);
    };
    for (auto it = m_collected.cbegin(); it != m_collected.cend(); ++it)
        for (const TAttempt& a : m_attempts.value(it.key()).mid(0, it.value()))
            ++expected[key(m_rooms[m_roomOfLock.value(it.key())].Code, a.Type, a.No, a.Sub, a.Flag,
                           a.Time.toString(QStringLiteral("yy-MM-dd HH:mm:ss")))];
    QSqlQuery q = Dm().NewQuery();
    if (!Dm().OpenSQL(q, QStringLiteral("select room_code, card_type, card_no, subcard_no, open_flag, open_time from zqOpenRecord")))
        return Fail(QStringLiteral("the kept records"));
    while (q.next()) {
        ++m_f.KeptRecords;
        const QString k = key(q.value(0).toString().trimmed(), q.value(1).toInt(), q.value(2).toInt(), q.value(3).toInt(),
                              q.value(4).toInt(), q.value(5).toString().trimmed());
        // Each stored row uses up one attempt. Two equal rows for one attempt make the second an
        // extra, and what is left above zero afterwards was never kept.
        if (expected.value(k) > 0) {
            --expected[k];
        } else {
            ++m_f.ExtraRecords;
            Problem(QStringLiteral("kept record that no attempt made: ") + k);
        }
    }
    for (auto it = expected.cbegin(); it != expected.cend(); ++it)
        if (it.value() > 0) {
            m_f.MissingRecords += it.value();
            Problem(QStringLiteral("attempt not kept: ") + it.key());
        }
    m_f.CollectedLocks = int(m_collected.size());
    // The patrol records: one per patrol point visited.
    QHash<QString, int> patrols;
    for (const QStringList& p : std::as_const(m_patrolsKept)) ++patrols[p.join('/')];
    if (!Dm().OpenSQL(q, QStringLiteral("select room_code, patrol_time from zqpatrolrecords"))) return Fail(QStringLiteral("patrols"));
    while (q.next()) {
        ++m_f.PatrolRecords;
        const QString k = q.value(0).toString().trimmed() + '/' + q.value(1).toString().trimmed();
        if (patrols.value(k) > 0) --patrols[k];
        else ++m_f.PatrolMismatches, Problem(QStringLiteral("patrol record of no round: ") + k);
    }
    for (auto it = patrols.cbegin(); it != patrols.cend(); ++it)
        if (it.value() > 0) m_f.PatrolMismatches += it.value(), Problem(QStringLiteral("patrol record not kept: ") + it.key());
}

// The operator log: as many rows of each kind as actions of that kind were done.
void THotel::CheckLog()
{
    QList<TOperatorLogRow> rows;
    if (!ReadOperatorLog(QString(), QString(), &rows)) return Fail(QStringLiteral("the operator log"));
    QHash<QString, int> counted;
    for (const TOperatorLogRow& r : rows)
        for (auto it = m_expectedLog.cbegin(); it != m_expectedLog.cend(); ++it)
            if (r.Description.startsWith(it.key())) ++counted[it.key()];
    for (auto it = m_expectedLog.cbegin(); it != m_expectedLog.cend(); ++it)
        if (counted.value(it.key()) != it.value()) {
            ++m_f.LogMismatches;
            Problem(QStringLiteral("operator log \"%1\": %2 rows for %3 actions").arg(it.key()).arg(counted.value(it.key())).arg(it.value()));
        }
}

void THotel::Run()
{
    SetUp();
    ScheduleEve();
    // Days are cut at 04:59, an hour before the first shift is due at 06:00, so a day's events are
    // queued before any of them can be due.
    RunUntil(Day(0, 4, 59));
    for (int d = 0; d < m_o.Days; ++d) {
        ScheduleDay(d);
        RunUntil(Day(d + 1, 4, 59));
        // The locks keep their state in their files overnight.
        SaveLocks();
        LoadLocks();
    }
    // Runs what is still queued, such as visits of stays of several nights. No departures are
    // scheduled for these days, so rooms still let keep their guests for the final comparison.
    RunUntil(Day(m_o.Days + 5, 0));
    // The key interface goes first: it puts back the prompter it found.
    m_pmsSocket.abort();
    m_pms.reset();
    m_prompter.Uninstall();
    CheckRowsAndRooms();
    CheckLog();
    for (const QString& box : std::as_const(m_prompter.problems)) Problem(QStringLiteral("box: ") + box);
    // A box the desk did not expect is a failure even when the action behind it succeeded.
    m_f.Failures += int(m_prompter.problems.size());
}
}  // namespace

THotelDayFigures RunHotelDay(const THotelDayOptions& options)
{
    THotelDayFigures figures;
    QElapsedTimer timer;
    timer.start();
    {
        // The inner block destroys the hotel, and with it the socket and prompter, before the time
        // is taken; figures is declared outside because the hotel writes into it.
        THotel hotel(options, figures);
        hotel.Run();
    }
    figures.Milliseconds = timer.elapsed();
    return figures;
}
