// The rules of the simulated lock, each in a table: the door rules of one card
// presented to a lock set up for this system (lock 0x0102), then sequences of cards
// at one lock for the rules that need a history (a newer stay ends the older one, a
// clear card ends the types it names, a lock never set up), the set-up cards, the
// bounds of its clock and counters, and state files a lock cannot hold, refused.
#include "card/layout/uLockRecords.h"
#include "card/lock/uLockSimulator.h"
#include "tests/card/layout/uCardTestHome.h"
#include "tests/card/records/uRecordCards.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {
// Builds cards as scrambled dumps, presents them to a TLockSimulator and compares the outcome, the
// text lines, the log and the lock state with what is expected. CardOf turns a short TCard row
// into a dump, and Lock gives the state of a lock already set up. The simulator changes the
// caller's TLockState, so a new simulator over the same state continues its history, while a new
// state starts without one. Times are counted from the fixed kAt, so no result depends on the
// machine's clock.
const QDateTime kAt(QDate(2024, 5, 2), QTime(10, 30, 0));

// A header stores the system code in two bytes, so the code is cut to 16 bits to match what a card
// can carry.
int Ours() { return CurrentSystemCode() & 0xFFFF; }
constexpr int kForeign = 0x4321;

// A section takes 12 bytes and starts at its number times 12, so 240 bytes hold 20 of them.
// Sections not filled here stay zero, which the gaffer case with room section 0 relies on.
TLockState Lock()
{
    TLockState s;
    s.LockNo = 0x0102;
    s.SystemSet = true;
    s.SysCode = Ours();
    s.RoomSections = QByteArray(240, '\0');
    // First and last lock number, high byte first. Lock 0x0102 lies inside 0x0100..0x0110.
    s.RoomSections.replace(12 * 2, 4, Bytes({0x01, 0x00, 0x01, 0x10}));  // section 2: 0x0100..0x0110
    s.TimeSections = QByteArray(240, '\0');
    // Hours and minutes in BCD. kAt is 10:30, so section 1 covers it and section 3 below does not.
    s.TimeSections.replace(12 * 1, 4, Bytes({0x08, 0x00, 0x12, 0x00}));  // section 1: 08:00..12:00
    s.TimeSections.replace(12 * 3, 4, Bytes({0x13, 0x00, 0x14, 0x00}));  // section 3: 13:00..14:00
    // Type, number and sub number together name a blacklisted card: 34/7/1 is refused while 34/7/0
    // opens.
    s.Blacklist << TBlacklistEntry{34, 7, 1};
    return s;
}

// One card: its type, numbers, header bytes 11..14, system, time from kAt, and for
// guest cards the check-in from kAt.
struct TCard {
    int type, no, sub;
    uint8_t extra[4];
    // Both offsets count from kAt, negative for the past. The defaults give a header time of 11:30
    // and a check-in at 09:30, a stay that is running at 10:30.
    int minutesToTime = 60;
    int checkInMinutes = -60;
    int sysCode = -1;  // -1: this system's
    bool damagedCheckIn = false;
};

// The guest block must be complete before CardWithHeader runs, because that call adds its checksum
// and scrambles it.
QByteArray CardOf(const TCard& c)
{
    THeaderSpec h;
    h.SysCode = c.sysCode < 0 ? Ours() : c.sysCode;
    h.CardType = c.type;
    h.CardNo = c.no;
    h.SubNo = c.sub;
    h.Time = kAt.addSecs(60 * c.minutesToTime);
    std::memcpy(h.Extra, c.extra, 4);
    if (c.type == 27) {
        h.GuestBlock[0] = uint8_t(c.no);
        // The check-in takes six bytes and so keeps its seconds, where the header time has five
        // and ends at the minute.
        PutCardTime(h.GuestBlock + 1, kAt.addSecs(60 * c.checkInMinutes), 6);
    }
    QByteArray card = CardWithHeader(h);
    if (c.damagedCheckIn) {
        // The check-in lies in the block just before the lock sector's header. One bit is flipped
        // after checksum and scrambling, so the header still reads well and the refusal has to
        // come from this block.
        const int block = Settings().LockSector - 1;
        card[block * 16 + 3] = char(card[block * 16 + 3] ^ 0x01);
    }
    return card;
}

struct TDoorCase {
    const char* name;
    TCard card;
    bool opens;
    const char* why;  // a piece of the refusal
};

// The extra bytes mean something different for each type: a lock number for a guest (0x01, 0x03 is
// lock 259), a floor for a floor card, a room and a time section for a gaffer. SetUpCards uses
// rows 0 and 1 by index, so new rows belong after them.
const TDoorCase kDoorCases[] = {
    {"guest of this lock", {27, 5, 0, {0x01, 0x02, 0, 0}}, true, ""},
    {"guest of another lock", {27, 5, 0, {0x01, 0x03, 0, 0}}, false, "for lock 259"},
    {"guest after check-out", {27, 5, 0, {0x01, 0x02, 0, 0}, -1}, false, "expired"},
    {"guest before check-in", {27, 5, 0, {0x01, 0x02, 0, 0}, 600, 30}, false, "stay begins"},
    {"guest with a damaged check-in block", {27, 5, 0, {0x01, 0x02, 0, 0}, 60, -60, -1, true}, false, "check-in block"},
    {"guest of another system", {27, 5, 0, {0x01, 0x02, 0, 0}, 60, -60, kForeign}, false, "system code"},
    {"floor card of this floor", {29, 1, 0, {0x01, 0, 0, 0}}, true, ""},
    {"floor card of another floor", {29, 1, 0, {0x02, 0, 0, 0}}, false, "floor 2"},
    {"gaffer in room and time section", {28, 2, 0, {2, 1, 0, 0}}, true, ""},
    {"gaffer outside the room section", {28, 2, 0, {0, 1, 0, 0}}, false, "room section 0"},
    {"gaffer outside the time section", {28, 2, 0, {2, 3, 0, 0}}, false, "time section 3"},
    {"employee card", {34, 7, 0, {0, 0, 0, 0}}, true, ""},
    {"blacklisted employee card", {34, 7, 1, {0, 0, 0, 0}}, false, "blacklist"},
    {"emergency card", {25, 1, 0, {0, 0, 0, 0}}, true, ""},
    {"lift control card", {50, 1, 0, {0, 0, 0, 0}}, false, "opens no door"},
    {"unknown type", {60, 1, 0, {0, 0, 0, 0}}, false, "opens no door"},
};

class LockSimulatorTest : public ::testing::Test {
protected:
    TCardTestHome home;
};

TEST_F(LockSimulatorTest, DoorRules)
{
    for (const TDoorCase& c : kDoorCases) {
        // A new state for each row keeps one card's log entry or stay from affecting the next.
        TLockState state = Lock();
        QByteArray card = CardOf(c.card);
        // Present may write to the dump it is given, as it does for a query card, so a copy is
        // kept to show that these cards come back unchanged.
        const QByteArray before = card;
        const TLockResult r = TLockSimulator(state, kAt).Present(card);
        const std::string lines = r.Lines.join(" | ").toStdString();
        EXPECT_EQ(r.Outcome, c.opens ? TLockOutcome::Opened : TLockOutcome::Refused) << c.name << ": " << lines;
        // An empty why is found at position 0, so this check says nothing for the rows that open.
        EXPECT_NE(lines.find(c.why), std::string::npos) << c.name << ": " << lines;
        EXPECT_EQ(card, before) << c.name << ": a door card is only read";
        // A refused card leaves a log entry too; its flag tells it from an opening, which has 170.
        ASSERT_EQ(state.Log.size(), 1) << c.name;
        EXPECT_EQ(state.Log[0].CardType, c.card.type) << c.name;
        EXPECT_EQ(state.Log[0].CardNo, c.card.no) << c.name;
        EXPECT_EQ(state.Log[0].OpenFlag, c.opens ? 170 : TLockSimulator::kRefusedFlag) << c.name;
        EXPECT_EQ(state.Log[0].Time, kAt) << c.name;
    }
}

// Rules that need a history: the cards of each sequence in turn at one lock.
struct TStep {
    TCard card;
    int minutesFromAt;  // when it is presented
    TLockOutcome outcome;
    const char* why;
};
struct TSequence {
    const char* name;
    bool setUp;  // the lock was set up for this system before
    QList<TStep> steps;
};

const TCard kSetting{21, 0, 0, {0, 0, 0, 0}};
// Checked in at 08:30, with a header time three days after kAt.
const TCard kStayA{27, 5, 0, {0x01, 0x02, 0, 0}, 3 * 24 * 60, -120};
// Checks in at 10:00, later than kStayA, but under the same number 5. The two count as one stay,
// so kStayA still opens after this card.
const TCard kStayARoommate{27, 5, 1, {0x01, 0x02, 0, 0}, 3 * 24 * 60, -30};
// Checks in at 11:30: too early at minute 0, good at minute 61, when it ends the stay of number 5.
const TCard kStayB{27, 6, 0, {0x01, 0x02, 0, 0}, 3 * 24 * 60, 60};
const TCard kStayBRoommate{27, 6, 1, {0x01, 0x02, 0, 0}, 3 * 24 * 60, 90};
const TCard kEmployeeDay{34, 3, 0, {0, 0, 0, 0}, 24 * 60};
// Same number as kEmployeeDay but a time past the clear card's, which shows that the cut goes by
// the card's time and not by its number.
const TCard kEmployeeLater{34, 3, 1, {0, 0, 0, 0}, 3 * 24 * 60};
const TCard kEmergencyDay{25, 1, 0, {0, 0, 0, 0}, 24 * 60};
// The first extra byte is a mask of card types: 64 names type 34, and 2 in the next card names
// type 27. The header time is the limit, here two days after kAt, so kEmployeeDay with one day
// falls under it. kEmergencyDay also has one day but still opens, since its type is not in the
// mask.
const TCard kClearEmployees{30, 1, 0, {64, 0, 0, 0}, 2 * 24 * 60};
const TCard kClearGuests{30, 2, 0, {2, 0, 0, 0}, 2 * 24 * 60};
// Its time equals the clear card's, and it is refused, so the limit itself is included. Its
// check-in is newer than kStayA's, yet kStayA opens afterwards: a refused card ends no older stay.
const TCard kGuestTwoNights{27, 8, 0, {0x01, 0x02, 0, 0}, 2 * 24 * 60, -60};
const TCard kQuery{31, 1, 0, {'A', 0, 0, 0}};

// Steps depend on those before them, so their order matters. Employees stay cleared after the
// guest clear card, as each type keeps its own limit. At a lock not set up, a foreign employee
// card gets "not been set up"; after the setting card the same card is refused for its system
// code.
const TSequence kSequences[] = {
    {"a newer stay seen at the door ends the older stays' cards",
     true,
     {{kStayA, 0, TLockOutcome::Opened, ""},
      {kStayARoommate, 1, TLockOutcome::Opened, ""},
      {kStayB, 0, TLockOutcome::Refused, "stay begins"},  // not yet: nothing changes
      {kStayA, 2, TLockOutcome::Opened, ""},
      {kStayB, 61, TLockOutcome::Opened, ""},
      {kStayA, 62, TLockOutcome::Refused, "newer stay"},
      {kStayARoommate, 63, TLockOutcome::Refused, "newer stay"},
      {kStayB, 64, TLockOutcome::Opened, ""},
      {kStayBRoommate, 91, TLockOutcome::Opened, ""},
      {kStayB, 92, TLockOutcome::Opened, ""}}},
    {"a clear card ends the types it names up to its time",
     true,
     {{kEmployeeDay, 0, TLockOutcome::Opened, ""},
      {kClearEmployees, 1, TLockOutcome::Opened, ""},
      {kEmployeeDay, 2, TLockOutcome::Refused, "clear card"},
      {kEmployeeLater, 3, TLockOutcome::Opened, ""},
      {kEmergencyDay, 4, TLockOutcome::Opened, ""},
      {kStayA, 5, TLockOutcome::Opened, ""},
      {kClearGuests, 6, TLockOutcome::Opened, ""},
      {kGuestTwoNights, 7, TLockOutcome::Refused, "clear card"},
      {kStayA, 8, TLockOutcome::Opened, ""},
      {kEmployeeDay, 9, TLockOutcome::Refused, "clear card"}}},
    {"a lock never set up opens only for this system's setting card",
     false,
     {{kEmployeeDay, 0, TLockOutcome::Refused, "not been set up"},
      {kQuery, 1, TLockOutcome::Refused, "not been set up"},
      {{21, 0, 0, {0, 0, 0, 0}, 60, -60, kForeign}, 2, TLockOutcome::Refused, "not this system's"},
      {{34, 3, 0, {0, 0, 0, 0}, 60, -60, kForeign}, 3, TLockOutcome::Refused, "not been set up"},
      {kSetting, 4, TLockOutcome::Opened, "set up"},
      {kEmployeeDay, 5, TLockOutcome::Opened, ""},
      {{34, 3, 0, {0, 0, 0, 0}, 60, -60, kForeign}, 6, TLockOutcome::Refused, "system code"},
      {kQuery, 7, TLockOutcome::Collected, "written to part A"}}},
};

TEST_F(LockSimulatorTest, RulesOfAHistory)
{
    for (const TSequence& sequence : kSequences) {
        TLockState state;
        state.LockNo = 0x0102;
        // Replaces the whole state, lock number included; otherwise the lock has nothing but its
        // number.
        if (sequence.setUp) state = Lock();
        int n = 0;
        for (const TStep& step : sequence.steps) {
            const std::string at = std::string(sequence.name) + ", step " + std::to_string(++n);
            QByteArray card = CardOf(step.card);
            // The simulator is made anew for each step with that step's time, so what the lock
            // remembers can come from state alone.
            const TLockResult r = TLockSimulator(state, kAt.addSecs(60 * step.minutesFromAt)).Present(card);
            const std::string lines = r.Lines.join(" | ").toStdString();
            EXPECT_EQ(r.Outcome, step.outcome) << at << ": " << lines;
            EXPECT_NE(lines.find(step.why), std::string::npos) << at << ": " << lines;
        }
    }
}

// One state runs through the whole test: the clock set by the first card still applies to the last
// one, and the log grows with each card presented.
TEST_F(LockSimulatorTest, SetUpCards)
{
    TLockState state = Lock();
    // A time card sets the clock: the later records carry the card's time.
    THeaderSpec time;
    time.SysCode = Ours();
    time.CardType = 24;
    time.Time = QDateTime(QDate(2024, 5, 2), QTime(11, 0));
    QByteArray card = CardWithHeader(time);
    EXPECT_EQ(TLockSimulator(state, kAt).Present(card).Outcome, TLockOutcome::Opened);
    // The card says 11:00 while the clock given is 10:30, so the lock keeps the difference, 1800
    // seconds, and adds it to later times.
    EXPECT_EQ(state.ClockOffset, 30 * 60);
    // A lock number card for this lock gives the apartment, door range and passage.
    THeaderSpec lockNo;
    lockNo.SysCode = Ours();
    lockNo.CardType = 23;
    uint8_t h[16] = {};
    // No time is needed, since the bytes where CardWithHeader puts it are overwritten below.
    lockNo.Time = QDateTime();
    card = CardWithHeader(lockNo);
    {
        // Bytes 6..14 of a lock number card are its own: write them by hand.
        const int L = Settings().LockSector;
        uint8_t* p = reinterpret_cast<uint8_t*>(card.data()) + L * 16;
        // Scrambling a block again with the same serial gives back its plain bytes. The serial is
        // read through constData, which does not detach the array, so p stays valid.
        ScrambleCardData(p, reinterpret_cast<const uint8_t*>(card.constData()), 16);
        std::memcpy(h, p, 16);
        // Bytes 6 and 7 are the lock number 0x0102, byte 8 the apartment, bytes 10 to 13 the door
        // range 0x0100..0x0109 and byte 14 the passage.
        const uint8_t own[9] = {0x01, 0x02, 4, 0x01, 0x01, 0x00, 0x01, 0x09, 1};
        std::memcpy(h + 6, own, 9);
        // The checksum covers bytes 0 to 14, so it has to follow the change and come before the
        // block is scrambled again.
        h[15] = CardChecksum(h, 15);
        std::memcpy(p, h, 16);
        ScrambleCardData(p, reinterpret_cast<const uint8_t*>(card.constData()), 16);
    }
    EXPECT_EQ(TLockSimulator(state, kAt).Present(card).Outcome, TLockOutcome::Opened);
    EXPECT_EQ(state.ApartNo, 4);
    EXPECT_EQ(state.DoorFirst, 0x0100);
    EXPECT_EQ(state.DoorLast, 0x0109);
    EXPECT_TRUE(state.Passage);
    ASSERT_EQ(state.Log.size(), 2);
    EXPECT_EQ(state.Log[1].Time, QDateTime(QDate(2024, 5, 2), QTime(11, 0)));

    // A bad header checksum: refused and logged as an unknown card. A common door opens
    // for the guests of its range.
    card = CardOf(kDoorCases[0].card);
    // Byte 4 belongs to the card number. With the checksum wrong, none of the header's numbers is
    // taken over, hence type 0 and number 0 in the log.
    card[Settings().LockSector * 16 + 4] = char(card[Settings().LockSector * 16 + 4] ^ 0x10);
    TLockResult r = TLockSimulator(state, kAt).Present(card);
    EXPECT_EQ(r.Outcome, TLockOutcome::Refused);
    EXPECT_TRUE(r.Lines.join(' ').contains("checksum"));
    EXPECT_EQ(state.Log.last().CardType, 0);
    EXPECT_EQ(state.Log.last().CardNo, 0);
    // Apartment 0 with a door range makes a common door. Lock 0x0103 lies in 0x0101..0x0105 and
    // opens, though the door's own number is 0x0102; 0x0106 is one past the end. The clock now
    // shows 11:00, still before the card's 11:30.
    state.ApartNo = 0;
    state.DoorFirst = 0x0101;
    state.DoorLast = 0x0105;
    TCard inRange = kDoorCases[1].card;  // a guest of lock 0x0103
    card = CardOf(inRange);
    EXPECT_EQ(TLockSimulator(state, kAt).Present(card).Outcome, TLockOutcome::Opened);
    inRange.extra[1] = 0x06;
    card = CardOf(inRange);
    r = TLockSimulator(state, kAt).Present(card);
    EXPECT_EQ(r.Outcome, TLockOutcome::Refused);
    EXPECT_TRUE(r.Lines.join(' ').contains("common door range"));
}

// The clock shows 2000..2099 whatever the offset; the counters stop at 16 bits.
TEST_F(LockSimulatorTest, ClockAndCountersStayWithinWhatTheCardShows)
{
    TLockState state = Lock();
    state.ClockOffset = TLockState::kMaxClockOffset;
    // Three openings 100000 minutes apart, about 69 days each, all show the last second of 2099,
    // so the limit applies to each entry and not just to the first.
    TLockSimulator(state, kAt).AppendOpenings(3, 34, 1, 0, 100000, false);
    for (const TLockLogEntry& e : state.Log) EXPECT_EQ(e.Time, QDateTime(QDate(2099, 12, 31), QTime(23, 59, 59)));
    state.ClockOffset = -TLockState::kMaxClockOffset;
    TLockSimulator(state, kAt).AppendOpenings(1, 34, 1, 0, 1, false);
    EXPECT_EQ(state.Log.last().Time, QDateTime(QDate(2000, 1, 1), QTime(0, 0)));

    state = Lock();
    // One below the limit, so five openings would go four past it.
    state.Counts[34] = TLockState::kMaxCount - 1;
    TLockSimulator(state, kAt).AppendOpenings(5, 34, 1, 0, 1, false);
    EXPECT_EQ(state.Counts.value(34), TLockState::kMaxCount);
    QByteArray query = CardOf(kQuery);
    ASSERT_EQ(TLockSimulator(state, kAt).Present(query).Outcome, TLockOutcome::Collected);
    // The lock has written its information onto the query card, so decoding that card shows that
    // the full counter also fits its field there.
    std::vector<uint8_t> image(query.begin(), query.end());
    EXPECT_EQ(DecodeLockInfo(image.data()).Counts.value(34), TLockState::kMaxCount);
}

TEST_F(LockSimulatorTest, TheStateKeptInItsFileAndADamagedFileRefused)
{
    TLockState state = Lock();
    state.LockNo = 77;
    state.ClearedUntil.insert(34, kAt);
    state.CheckInNo = 5;
    state.CheckInTime = Bytes({0x24, 0x05, 0x01, 0x10, 0x00, 0x00});
    TLockSimulator lock(state, kAt);
    // Three openings five minutes apart from 10:30, so the third is at 10:40. The refused one
    // below is a fourth entry; the damage rows further down look for these very values in the
    // file.
    lock.AppendOpenings(3, 27, 4, 1, 5, false);
    lock.AppendOpenings(1, 40, 0, 0, 1, true);
    QString error;
    ASSERT_TRUE(state.Save(&error)) << qPrintable(error);
    const QString file = home.home.File("Locks/Lock77.ini");
    TLockState again;
    ASSERT_TRUE(again.Load(77, &error)) << qPrintable(error);
    ASSERT_EQ(again.Log.size(), 4);
    EXPECT_EQ(again.Log[2].Time, kAt.addSecs(10 * 60));
    EXPECT_EQ(again.Log[2].SubNo, 1);
    EXPECT_EQ(again.Log[3].OpenFlag, TLockSimulator::kRefusedFlag);
    EXPECT_EQ(again.Log[3].CardType, 40);
    EXPECT_EQ(again.ClearedUntil.value(34), kAt);
    EXPECT_EQ(again.CheckInTime, state.CheckInTime);
    EXPECT_EQ(again.SysCode, Ours());
    EXPECT_EQ(again.Blacklist.size(), 1);

    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray good = f.readAll();
    f.close();
    struct TDamage {
        const char* name;
        QByteArray from, to;  // a piece of the good file replaced
    };
    // Each row spoils one value and leaves the rest good, so the refusal can be traced to that
    // value. The last row adds 1100 KiB behind a semicolon, which leaves the size as its fault.
    const TDamage damages[] = {
        {"a counter beyond 16 bits", "27=3", "27=70000"},
        {"a lock sector beyond a byte", "LockSector=0", "LockSector=2147483647"},
        {"a clock offset beyond a century", "ClockOffset=0", "ClockOffset=9223372036854775807"},
        {"a number that is no number", "Apartment=0", "Apartment=zero"},
        {"another lock's file", "LockNo=77", "LockNo=78"},
        {"a log entry cut short", ",170,2024-05-02 10:30:00", ",170"},
        {"a log entry without a time", "2024-05-02 10:40:00", "2024-05-02 25:40:00"},
        {"a blacklist entry of three fields short", "34,7,1", "34"},
        {"a check-in time of five bytes", "240501100000", "2405011000"},
        {"a file over 1 MiB", "[Lock]", "; " + QByteArray(1100 * 1024, 'x') + "\n[Lock]"},
    };
    for (const TDamage& d : damages) {
        QByteArray bad = good;
        // Should the file's format change, a piece that is no longer there stops the test here
        // instead of loading an undamaged file.
        ASSERT_TRUE(bad.contains(d.from)) << d.name;
        bad.replace(bad.indexOf(d.from), d.from.size(), d.to);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bad);
        f.close();
        error.clear();
        EXPECT_FALSE(again.Load(77, &error)) << d.name;
        EXPECT_TRUE(error.contains("damaged")) << d.name << ": " << error.toStdString();
        // On the first pass again still holds the four entries of the good load, so an empty log
        // shows that a failed load drops the old state.
        EXPECT_TRUE(again.Log.isEmpty()) << d.name;
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), bad) << d.name << ": the file is left as it is";
        f.close();
    }
}
}  // namespace
