// The door rules of the simulated lock: one table of cards presented to lock 0x0102
// and whether it opens, then the set-up cards, the lock's log and its state file.
#include "card/lock/uLockSimulator.h"
#include "tests/card/layout/uCardTestHome.h"
#include "tests/card/records/uRecordCards.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {
// Half past ten lies inside time section 1 (08:00..12:00) and outside section 3 (13:00..14:00);
// the gaffer cases depend on that.
const QDateTime kAt(QDate(2024, 5, 2), QTime(10, 30, 0));

TLockState Lock()
{
    TLockState s;
    s.LockNo = 0x0102;
    s.SystemSet = true;
    s.SysCode = 0x1234;
    // Room for 20 sections of 12 bytes each, so section 2 starts at byte 24. Sections left at zero
    // cover no lock, which the case with room section 0 relies on.
    s.RoomSections = QByteArray(240, '\0');
    s.RoomSections.replace(12 * 2, 4, Bytes({0x01, 0x00, 0x01, 0x10}));  // section 2: 0x0100..0x0110
    s.TimeSections = QByteArray(240, '\0');
    s.TimeSections.replace(12 * 1, 4, Bytes({0x08, 0x00, 0x12, 0x00}));  // section 1: 08:00..12:00
    s.TimeSections.replace(12 * 3, 4, Bytes({0x13, 0x00, 0x14, 0x00}));  // section 3: 13:00..14:00
    // Only sub-number 1 is listed: the same employee card with sub-number 0 must still open.
    s.Blacklist << TBlacklistEntry{34, 7, 1};
    return s;
}

struct TDoorCase {
    const char* name;
    int type, no, sub;
    // Read by card type: a guest card has the lock number here, high byte first (0x01, 0x03 is
    // lock 259), a floor card its floor in the first byte, a gaffer card its room section and then
    // its time section.
    uint8_t extra[4];
    int sysCode;
    int minutesToExpiry;  // from kAt
    bool opens;
    // Left empty when the door opens; searching for an empty text succeeds on whatever lines there
    // are.
    const char* why;      // a piece of the refusal
};

THeaderSpec Spec(const TDoorCase& c)
{
    THeaderSpec h;
    h.SysCode = c.sysCode;
    h.CardType = c.type;
    h.CardNo = c.no;
    h.SubNo = c.sub;
    // The header time is the card's expiry, so -1 gives 10:29, one minute before the card is
    // presented.
    h.Time = kAt.addSecs(60 * c.minutesToExpiry);
    std::memcpy(h.Extra, c.extra, 4);
    return h;
}

const TDoorCase kDoorCases[] = {
    {"guest of this lock", 27, 5, 0, {0x01, 0x02, 0, 0}, 0x1234, 60, true, ""},
    {"guest of another lock", 27, 5, 0, {0x01, 0x03, 0, 0}, 0x1234, 60, false, "for lock 259"},
    {"guest after check-out", 27, 5, 0, {0x01, 0x02, 0, 0}, 0x1234, -1, false, "expired"},
    {"guest of another system", 27, 5, 0, {0x01, 0x02, 0, 0}, 0x4321, 60, false, "system code"},
    {"floor card of this floor", 29, 1, 0, {0x01, 0, 0, 0}, 0x1234, 60, true, ""},
    {"floor card of another floor", 29, 1, 0, {0x02, 0, 0, 0}, 0x1234, 60, false, "floor 2"},
    {"gaffer in room and time section", 28, 2, 0, {2, 1, 0, 0}, 0x1234, 60, true, ""},
    {"gaffer outside the room section", 28, 2, 0, {0, 1, 0, 0}, 0x1234, 60, false, "room section 0"},
    {"gaffer outside the time section", 28, 2, 0, {2, 3, 0, 0}, 0x1234, 60, false, "time section 3"},
    {"employee card", 34, 7, 0, {0, 0, 0, 0}, 0x1234, 60, true, ""},
    {"blacklisted employee card", 34, 7, 1, {0, 0, 0, 0}, 0x1234, 60, false, "blacklist"},
    {"emergency card", 25, 1, 0, {0, 0, 0, 0}, 0x1234, 60, true, ""},
    {"lift control card", 50, 1, 0, {0, 0, 0, 0}, 0x1234, 60, false, "opens no door"},
    {"unknown type", 60, 1, 0, {0, 0, 0, 0}, 0x1234, 60, false, "opens no door"},
};

class LockSimulatorTest : public ::testing::Test {
protected:
    TCardTestHome home;
};

TEST_F(LockSimulatorTest, DoorRules)
{
    for (const TDoorCase& c : kDoorCases) {
        // A new lock for each case, so that the log holds exactly the one entry checked below.
        TLockState state = Lock();
        QByteArray card = CardWithHeader(Spec(c));
        const QByteArray before = card;
        const TLockResult r = TLockSimulator(state, kAt).Present(card);
        const std::string lines = r.Lines.join(" | ").toStdString();
        EXPECT_EQ(r.Outcome, c.opens ? TLockOutcome::Opened : TLockOutcome::Refused) << c.name << ": " << lines;
        EXPECT_NE(lines.find(c.why), std::string::npos) << c.name << ": " << lines;
        EXPECT_EQ(card, before) << c.name << ": a door card is only read";
        // Refused cards are logged too, with their own type and number; only the flag tells them
        // from openings.
        ASSERT_EQ(state.Log.size(), 1) << c.name;
        EXPECT_EQ(state.Log[0].CardType, c.type) << c.name;
        EXPECT_EQ(state.Log[0].CardNo, c.no) << c.name;
        EXPECT_EQ(state.Log[0].OpenFlag, c.opens ? 170 : TLockSimulator::kRefusedFlag) << c.name;
        EXPECT_EQ(state.Log[0].Time, kAt) << c.name;
    }
}

TEST_F(LockSimulatorTest, ABadChecksumIsRefusedAndACommonDoorOpensForTheGuestsOfItsRange)
{
    TLockState state = Lock();
    QByteArray card = CardWithHeader(Spec(kDoorCases[0]));
    // Flips one bit in the low byte of the scrambled card number and leaves the checksum byte
    // alone, so the two no longer agree.
    card[Settings().LockSector * 16 + 4] = char(card[Settings().LockSector * 16 + 4] ^ 0x10);
    TLockResult r = TLockSimulator(state, kAt).Present(card);
    EXPECT_EQ(r.Outcome, TLockOutcome::Refused);
    EXPECT_TRUE(r.Lines.join(' ').contains("checksum"));
    ASSERT_EQ(state.Log.size(), 1);
    EXPECT_EQ(state.Log[0].CardType, 0);  // an unknown card
    EXPECT_EQ(state.Log[0].CardNo, 0);

    // Setting a range turns the lock into a common door: the guest of lock 0x0103, refused in the
    // table above, now gets in although the lock itself is 0x0102.
    state.DoorFirst = 0x0101;
    state.DoorLast = 0x0105;
    TDoorCase inRange = kDoorCases[1];  // a guest of lock 0x0103
    QByteArray guest = CardWithHeader(Spec(inRange));
    EXPECT_EQ(TLockSimulator(state, kAt).Present(guest).Outcome, TLockOutcome::Opened);
    // Lock 0x0106 is the first one past the end of the range.
    inRange.extra[1] = 0x06;
    guest = CardWithHeader(Spec(inRange));
    r = TLockSimulator(state, kAt).Present(guest);
    EXPECT_EQ(r.Outcome, TLockOutcome::Refused);
    EXPECT_TRUE(r.Lines.join(' ').contains("common door range"));
}

TEST_F(LockSimulatorTest, SetUpCardsChangeTheLock)
{
    TLockState state;
    state.LockNo = 0x0102;
    // A time card sets the clock: the later records carry the card's time.
    THeaderSpec time;
    time.CardType = 24;
    time.Time = QDateTime(QDate(2024, 5, 2), QTime(11, 0));
    QByteArray card = CardWithHeader(time);
    EXPECT_EQ(TLockSimulator(state, kAt).Present(card).Outcome, TLockOutcome::Opened);
    EXPECT_TRUE(state.SystemSet);  // a fresh lock takes the system of the first card
    // The card says 11:00 while the lock is presented with it at 10:30, so the offset is 1800
    // seconds.
    EXPECT_EQ(state.ClockOffset, 30 * 60);
    // A lock number card for this lock gives the apartment, door range and passage.
    THeaderSpec lockNo;
    lockNo.CardType = 23;
    uint8_t h[16] = {};
    lockNo.Time = QDateTime();
    card = CardWithHeader(lockNo);
    {
        // Bytes 6..14 of a lock number card are its own: write them by hand.
        const int L = Settings().LockSector;
        uint8_t* p = reinterpret_cast<uint8_t*>(card.data()) + L * 16;
        // The same call that scrambles a block also restores it, keyed by the start of the card,
        // so the header can be edited in the clear.
        ScrambleCardData(p, reinterpret_cast<const uint8_t*>(card.constData()), 16);
        std::memcpy(h, p, 16);
        // Lock 0x0102, apartment 4, then after one more byte the door range 0x0100..0x0109 and the
        // passage flag; the expectations below read these values back.
        const uint8_t own[9] = {0x01, 0x02, 4, 0x01, 0x01, 0x00, 0x01, 0x09, 1};
        std::memcpy(h + 6, own, 9);
        // Has to follow the copy of the own bytes and come before the scrambling, or the lock
        // would refuse the card for its checksum.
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
    // The second simulator is again built with 10:30, yet logs 11:00: the offset is kept in the
    // state, not in the simulator.
    EXPECT_EQ(state.Log[1].Time, QDateTime(QDate(2024, 5, 2), QTime(11, 0)));
}

TEST_F(LockSimulatorTest, OpeningsLoggedAndTheStateKeptInItsFile)
{
    TLockState state;
    state.LockNo = 77;
    TLockSimulator lock(state, kAt);
    // Three openings five minutes apart, the first at kAt, so the third falls at 10:40. The last
    // argument marks the entries as refused.
    lock.AppendOpenings(3, 27, 4, 1, 5, false);
    lock.AppendOpenings(1, 40, 0, 0, 1, true);
    QString error;
    // The simulator works on the caller's state, so the four entries appended through it are what
    // gets saved here.
    ASSERT_TRUE(state.Save(&error)) << qPrintable(error);
    EXPECT_TRUE(QFile::exists(home.home.File("Locks/Lock77.ini")));
    TLockState again;
    // The lock number alone finds the file, so a state is loaded into an empty object.
    ASSERT_TRUE(again.Load(77, &error)) << qPrintable(error);
    ASSERT_EQ(again.Log.size(), 4);
    EXPECT_EQ(again.Log[2].Time, kAt.addSecs(10 * 60));
    EXPECT_EQ(again.Log[2].SubNo, 1);
    EXPECT_EQ(again.Log[3].OpenFlag, TLockSimulator::kRefusedFlag);
    EXPECT_EQ(again.Log[3].CardType, 40);
}
}  // namespace
