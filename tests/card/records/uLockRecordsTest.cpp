// The bytes the simulated lock writes onto query and security cards, checked field by
// field against the record layout with expected bytes written out by hand (so the
// simulator and the decoder cannot agree on a mistake), then read back through the
// decoders.
#include "card/layout/uCardDecode.h"
#include "card/layout/uCardImage.h"
#include "card/layout/uLockRecords.h"
#include "card/layout/uReadKinds.h"
#include "card/lock/uLockSimulator.h"
#include "tests/card/layout/uCardTestHome.h"
#include "tests/card/records/uRecordCards.h"

#include <gtest/gtest.h>

#include <vector>

namespace {
const QDateTime kAt(QDate(2024, 5, 2), QTime(8, 9, 10));

// Lock 258 (0x0102): apartment 3, common door range 0x0101..0x0105, passage, system
// code 0x1234, a few counters, a clear mask, the last guest's check-in and two log
// entries, a room section, a time section and one blacklisted card.
TLockState SampleLock()
{
    TLockState s;
    s.LockNo = 0x0102;
    s.ApartNo = 3;
    s.DoorFirst = 0x0101;
    s.DoorLast = 0x0105;
    s.Passage = true;
    s.SystemSet = true;
    s.SysCode = 0x1234;
    s.Counts = {{25, 1}, {27, 2}, {28, 0x0103}, {34, 4}, {32, 5}};
    s.ClearMask = 0x42;
    s.CheckInNo = 7;
    s.CheckInTime = Bytes({0x24, 0x05, 0x01, 0x14, 0x00, 0x30});
    s.RoomSections = QByteArray(240, '\0');
    s.RoomSections.replace(0, 4, Bytes({0x01, 0x00, 0x01, 0xFF}));
    s.TimeSections = QByteArray(240, '\0');
    s.TimeSections.replace(12, 4, Bytes({0x08, 0x00, 0x12, 0x30}));  // section 1
    s.Blacklist << TBlacklistEntry{34, 0x0203, 4};
    s.Log << TLockLogEntry{27, 0x0304, 1, 170, QDateTime(QDate(2024, 5, 1), QTime(10, 11, 12))}
          << TLockLogEntry{28, 5, 0, 0, QDateTime(QDate(2024, 5, 1), QTime(23, 59, 58))};
    return s;
}

THeaderSpec QueryCard(char part)
{
    THeaderSpec h;
    h.CardType = 31;
    h.CardNo = 2;
    h.Extra[0] = uint8_t(part);
    return h;
}

QList<int> TrailerAndHeaderBlocks()
{
    QList<int> blocks;
    for (int s = 0; s < 40; ++s) blocks << TrailerOfSector(s);
    const int L = Settings().LockSector;
    blocks << L - 1 << L << L + 1;
    return blocks;
}

class LockRecordBytesTest : public ::testing::Test {
protected:
    TCardTestHome home;
};

TEST_F(LockRecordBytesTest, QueryCardPartAGetsTheLockInformationAndTheLogAsTheLayoutStates)
{
    TLockState state = SampleLock();
    QByteArray card = CardWithHeader(QueryCard('A'));
    const QByteArray before = card;
    const TLockResult result = TLockSimulator(state, kAt).Present(card);
    ASSERT_EQ(result.Outcome, TLockOutcome::Collected) << result.Lines.join('\n').toStdString();

    struct TExpected {
        int block;
        QByteArray bytes;
    };
    const TExpected expected[] = {
        // 1040-1041 system code, 1042-1049 two unused values.
        {65, Bytes({0x12, 0x34, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0})},
        // 1056 count 25, 1058 count 27, 1060 count 28, 1064 clear mask, 1065 option,
        // 1068 count 34, 1070 count 32.
        {66, Bytes({0x00, 0x01, 0x00, 0x02, 0x01, 0x03, 0, 0, 0x42, 0x00, 0, 0, 0x00, 0x04, 0x00, 0x05})},
        // 1096 century, 1097-1102 the lock clock 24-05-02 08:09:10.
        {68, Bytes({0, 0, 0, 0, 0, 0, 0, 0, 0x20, 0x24, 0x05, 0x02, 0x08, 0x09, 0x10, 0})},
        // 1104 lock number, 1106 apartment, 1107 floor, 1108/1110 door range,
        // 1112 passage, 1119 lock sector.
        {69, Bytes({0x01, 0x02, 0x03, 0x01, 0x01, 0x01, 0x01, 0x05, 0xAA, 0, 0, 0, 0, 0, 0, 0x09})},
        // 1120 check-in number, 1121-1126 check-in time.
        {70, Bytes({0x07, 0x24, 0x05, 0x01, 0x14, 0x00, 0x30, 0, 0, 0, 0, 0, 0, 0, 0, 0})},
        // Room section 0 in block 74, time section 1 in block 102, blacklist slot 0
        // in block 128.
        {74, Bytes({0x01, 0x00, 0x01, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0})},
        {102, Bytes({0x08, 0x00, 0x12, 0x30, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0})},
        {128, Bytes({0x22, 0x02, 0x03, 0x04, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0})},
        // The opening records in the first free slots of part A, oldest first: type,
        // number, sub-number, open flag, lock number, three unused bytes, BCD time.
        {148, Bytes({0x1B, 0x03, 0x04, 0x01, 0xAA, 0x01, 0x02, 0, 0, 0, 0x24, 0x05, 0x01, 0x10, 0x11, 0x12})},
        {149, Bytes({0x1C, 0x00, 0x05, 0x00, 0x00, 0x01, 0x02, 0, 0, 0, 0x24, 0x05, 0x01, 0x23, 0x59, 0x58})},
        {150, QByteArray(16, '\0')},
    };
    for (const TExpected& e : expected)
        EXPECT_EQ(Block(card, e.block).toHex(' ').toStdString(), e.bytes.toHex(' ').toStdString()) << "block " << e.block;
    for (int block : TrailerAndHeaderBlocks()) EXPECT_EQ(Block(card, block), Block(before, block)) << "block " << block;

    // Read back as ReadCard lays out part A, the decoders see the same values.
    std::vector<uint8_t> image(kReadImageSize, 0);
    ASSERT_TRUE(ReadImageOfDump(card, Settings().LockSector, Settings().LiftSector, image.data(), kQueryPartA));
    const TLockInfoBlock info = DecodeLockInfo(image.data());
    EXPECT_EQ(info.LockNo, 0x0102);
    EXPECT_EQ(info.Counts.value(28), 0x0103);
    EXPECT_EQ(info.Passage, 170);
    const TOpeningRecord first = DecodeOpeningRecord(image.data() + 148 * 16);
    EXPECT_EQ(first.CardType, 27);
    EXPECT_EQ(first.CardNo, 0x0304);
    EXPECT_EQ(first.LockNo, 0x0102);
    EXPECT_EQ(RecordTimeText(first.Time), "24-05-01 10:11:12");
}

TEST_F(LockRecordBytesTest, PartsBAndCTakeOnlyRecordsFromBlock64AndSkipKeyBlocksAndFilledSlots)
{
    TLockState state = SampleLock();
    for (int i = 0; i < 3; ++i)  // three more, so the fifth record lands after key block 67
        state.Log << TLockLogEntry{34, 9, i, 170, QDateTime(QDate(2024, 5, 1), QTime(11, 0, i))};
    QByteArray card = CardWithHeader(QueryCard('B'));
    card.replace(65 * 16, 16, Bytes({0x19, 0, 1, 0, 0xAA, 0, 7, 0, 0, 0, 0x24, 1, 1, 0, 0, 0}));  // a slot filled before
    const TLockResult result = TLockSimulator(state, kAt).Present(card);
    ASSERT_EQ(result.Outcome, TLockOutcome::Collected);
    EXPECT_EQ(Block(card, 64).toHex(' ').toStdString(),
              Bytes({0x1B, 0x03, 0x04, 0x01, 0xAA, 0x01, 0x02, 0, 0, 0, 0x24, 0x05, 0x01, 0x10, 0x11, 0x12}).toHex(' ').toStdString());
    EXPECT_EQ(uint8_t(Block(card, 65)[0]), 0x19);  // kept as it was
    EXPECT_EQ(uint8_t(Block(card, 66)[0]), 0x1C);
    EXPECT_EQ(Block(card, 68).toHex(' ').toStdString(),
              Bytes({0x22, 0x00, 0x09, 0x00, 0xAA, 0x01, 0x02, 0, 0, 0, 0x24, 0x05, 0x01, 0x11, 0x00, 0x00}).toHex(' ').toStdString());
    EXPECT_EQ(uint8_t(Block(card, 70)[3]), 2);
    EXPECT_EQ(Block(card, 69)[0], char(0x22));
    EXPECT_EQ(Block(card, 71), Block(CardWithHeader(QueryCard('B')), 71));  // a key block
    // Part B carries no lock information: block 1040.. stays a record slot.
    std::vector<uint8_t> image(kReadImageSize, 0);
    ASSERT_TRUE(ReadImageOfDump(card, Settings().LockSector, Settings().LiftSector, image.data(), kQueryPartB));
    EXPECT_EQ(DecodeOpeningRecord(image.data() + 256 * 16).CardType, 27);  // logical 256 = card block 64
}

TEST_F(LockRecordBytesTest, SecurityCardGetsOnePatrolRecordPerPresentationInItsNextFreeSlot)
{
    Settings().StartSector = 21;
    Settings().EndSector = 62;
    TLockState state = SampleLock();
    THeaderSpec spec;
    spec.CardType = 32;
    spec.CardNo = 3;
    spec.Extra[0] = 0;  // patrol only
    spec.Extra[1] = spec.Extra[2] = 21;
    spec.Extra[3] = 62;
    QByteArray card = CardWithHeader(spec, false);  // the small card holds the patrol area
    const QByteArray before = card;
    const QDateTime times[] = {kAt, kAt.addSecs(61), kAt.addSecs(3600)};
    for (const QDateTime& t : times) ASSERT_EQ(TLockSimulator(state, t).Present(card).Outcome, TLockOutcome::Collected);
    // Bytes 0-1 the lock number, 6-11 the BCD time; 21, 22 and then 24 (23 is a key block).
    EXPECT_EQ(Block(card, 21).toHex(' ').toStdString(),
              Bytes({0x01, 0x02, 0, 0, 0, 0, 0x24, 0x05, 0x02, 0x08, 0x09, 0x10, 0, 0, 0, 0}).toHex(' ').toStdString());
    EXPECT_EQ(Block(card, 22).toHex(' ').toStdString(),
              Bytes({0x01, 0x02, 0, 0, 0, 0, 0x24, 0x05, 0x02, 0x08, 0x10, 0x11, 0, 0, 0, 0}).toHex(' ').toStdString());
    EXPECT_EQ(Block(card, 24).toHex(' ').toStdString(),
              Bytes({0x01, 0x02, 0, 0, 0, 0, 0x24, 0x05, 0x02, 0x09, 0x09, 0x10, 0, 0, 0, 0}).toHex(' ').toStdString());
    EXPECT_EQ(Block(card, 23), Block(before, 23));
    for (int block : TrailerAndHeaderBlocks()) {
        if (block >= 64) continue;  // beyond the small card
        EXPECT_EQ(Block(card, block), Block(before, block)) << "block " << block;
    }
    // A patrol-only presentation leaves the door shut: logged as not opened.
    EXPECT_EQ(state.Log.last().OpenFlag, TLockSimulator::kRefusedFlag);
}

TEST_F(LockRecordBytesTest, RecordSlotsOfTheLayout)
{
    EXPECT_EQ(OpeningRecordBlocks().size(), kOpeningRecordCount);
    EXPECT_EQ(OpeningSlotsOfPart('A').size(), 101);
    EXPECT_EQ(OpeningSlotsOfPart('B').size(), 168);
    EXPECT_EQ(OpeningSlotsOfPart('C').size(), 168);
    EXPECT_EQ(OpeningCardBlocksOfPart('C').first(), 64);
    EXPECT_EQ(OpeningCardBlocksOfPart('C').last(), 254);
    const QList<int> patrol = PatrolRecordBlocks(21, 62);
    EXPECT_EQ(patrol.size(), 32);  // the key blocks 23, 27, ... 59 skipped
    EXPECT_FALSE(patrol.contains(23));
    EXPECT_FALSE(patrol.contains(59));
    EXPECT_EQ(LockRoomSectionBlocks().size(), 20);
    EXPECT_EQ(LockTimeSectionBlocks().size(), 20);
    EXPECT_EQ(LockBlacklistBlocks().size() * 4, kLockBlacklistSlots);
    EXPECT_EQ(LockBlacklistOffset(60), 144 * 16);  // after key block 143
}
}  // namespace
