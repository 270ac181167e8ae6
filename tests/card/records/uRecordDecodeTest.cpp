// Decoding a query card and a security card into their working rows and information
// lines, with look-up rows handed in (no database): the type rules of the records,
// unfilled slots, whose room and holder each record gets, the lock information rows.
#include "card/layout/uCardImage.h"
#include "card/records/uInfoLinesFile.h"
#include "card/records/uQueryCardRecords.h"
#include "card/records/uSecurityCardRecords.h"
#include "tests/card/layout/uCardTestHome.h"
#include "tests/card/records/uRecordCards.h"

#include <gtest/gtest.h>

#include <vector>

namespace {
// Puts known bytes into a zeroed read image, decodes it and checks the rows and lines that come
// out. For a query card the decoded records first tell which rooms and card holders are needed;
// the test answers with Room and Issued, keyed as the decoder asked, and the rows are then made
// from both. A security card is first built as a scrambled dump and read into the image, and its
// patrol record is added afterwards. The fixture gives each test its own image.
TLockRoom Room(const QString& code, const QString& name, const QString& block = QString(), int floor = 0)
{
    TLockRoom r;
    r.Found = true;
    r.RoomCode = code;
    r.RoomName = name;
    r.BlockName = block;
    r.FloorNo = floor;
    return r;
}
TIssuedCard Issued(const QString& holder, const QString& oper = QString(), const QString& time = QString())
{
    return TIssuedCard{true, holder, oper, time};
}

class RecordDecodeTest : public ::testing::Test {
protected:
    void SetUp() override { image.assign(kReadImageSize, 0); }
    uint8_t* At(int block) { return image.data() + block * 16; }
    // Slots are not simply consecutive blocks, so the block comes from OpeningRecordBlocks. The
    // list must have 16 values, because 16 bytes are copied whatever its length. They are type,
    // number (two bytes), sub number, flag, lock number (two bytes), three zeros and six BCD bytes
    // of time.
    void Record(int slot, std::initializer_list<int> bytes)
    {
        const QByteArray b = Bytes(bytes);
        std::memcpy(At(OpeningRecordBlocks()[slot]), b.constData(), 16);
    }
    TCardTestHome home;
    std::vector<uint8_t> image;
};

// Rows come out in slot order, one for every slot, whether filled, empty or damaged, so a row can
// be found by its slot.
TEST_F(RecordDecodeTest, RecordTypesSlotsRoomsAndHolders)
{
    TLockInfoBlock info;
    info.LockNo = 0x0102;
    // Floor 1 reappears in the look-up key of the floor card, whose record holds no floor.
    info.ApartNo = 0;
    info.FloorNo = 1;
    PutLockInfo(image.data(), info);
    // slot 0: guest 27 no. 5-0 opened at this lock; 1: type 50 (stored as 40, no number);
    // 2: floor card 29; 3: employee card refused at another lock; 4: type 33;
    // 5: a slot all 0xFF; the others are all zero.
    Record(0, {27, 0, 5, 0, 170, 0x01, 0x02, 0, 0, 0, 0x24, 0x05, 0x01, 0x10, 0x00, 0x00});
    Record(1, {50, 0, 9, 3, 170, 0x01, 0x02, 0, 0, 0, 0x24, 0x05, 0x01, 0x10, 0x00, 0x01});
    Record(2, {29, 0, 2, 1, 170, 0x01, 0x02, 0, 0, 0, 0x24, 0x05, 0x01, 0x10, 0x00, 0x02});
    Record(3, {34, 0, 7, 0, 0, 0x01, 0x05, 0, 0, 0, 0x24, 0x05, 0x01, 0x10, 0x00, 0x03});
    Record(4, {33, 0, 4, 4, 170, 0x01, 0x02, 0, 0, 0, 0x24, 0x05, 0x01, 0x10, 0x00, 0x04});
    std::memset(At(OpeningRecordBlocks()[5]), 0xFF, 16);
    // Damaged slots: 6 a time that is no BCD, 7 the 30th of February, 8 a lock no
    // room of the hotel has.
    Record(6, {34, 0, 7, 0, 170, 0x01, 0x02, 0, 0, 0, 0x18, 0xDC, 0x9D, 0x26, 0xB9, 0xB9});
    Record(7, {34, 0, 7, 0, 170, 0x01, 0x02, 0, 0, 0, 0x24, 0x02, 0x30, 0x10, 0x00, 0x00});
    Record(8, {34, 0, 7, 0, 170, 0x09, 0x99, 0, 0, 0, 0x24, 0x05, 0x01, 0x10, 0x00, 0x05});

    const TQueryCard card = DecodeQueryCard(image.data());
    ASSERT_EQ(card.Records.size(), kOpeningRecordCount);
    const TQueryCardNeeds needs = QueryCardNeeds(card);
    EXPECT_EQ(needs.LockNo, 0x0102);
    // Guest cards are looked up with the record's lock, floor cards with the lock's floor;
    // types 33 and 40 not at all.
    QStringList keys;
    for (const TCardLookup& l : needs.Cards) keys << l.Key();
    // A key is type/number/sub number/lock/floor, with -1 for a part that does not matter to the
    // type. Lock 0x0102 is 258. The employee card stands once, though slots 3, 6, 7 and 8 all
    // carry it.
    EXPECT_EQ(keys, QStringList({"27/5/0/258/-1", "29/2/1/-1/1", "34/7/0/-1/-1"}));
    EXPECT_TRUE(needs.RoomLocks.contains(0x0105));

    TQueryCardLookups lookups;
    // Records of the lock's own number take this room; those of another lock are looked up in
    // RoomsByLock. Lock 0x0999 is in neither, which is what makes slot 8 unreadable.
    lookups.LockRoom = Room("001001002000", "A102");
    lookups.RoomsByLock.insert(0x0105, Room("001001005000", "A105"));
    // The floor card gets no entry: its row has an empty holder but is not unreadable.
    lookups.Cards.insert("27/5/0/258/-1", Issued("Guest Five", "1234", "2024-04-30 12:00:00"));
    lookups.Cards.insert("34/7/0/-1/-1", Issued("Staff Seven", "0007", "2024-01-01 08:00:00"));
    const QList<TEntryRow> rows = EntryRows(card, lookups);
    ASSERT_EQ(rows.size(), kOpeningRecordCount);

    struct TExpected {
        int index, type, no, sub, flag, lock;
        const char *room, *holder, *oper, *time;
        bool unfilled;
        bool unreadable = false;
    };
    // The index counts from 1, so slot 0 is index 1. Types 50 and 33 lose number and sub number,
    // and an empty slot is given type 40. Damaged rows show CARD_MSG_1083 as holder even though
    // 34/7/0 has an issued card in the look-ups, and their time is shown digit for digit as
    // stored, such as 18-DC-9D.
    const TExpected expected[] = {
        {1, 27, 5, 0, 170, 0x0102, "001001002000", "Guest Five", "1234", "24-05-01 10:00:00", false},
        {2, 40, 0, 0, 170, 0x0102, "001001002000", "", "", "24-05-01 10:00:01", false},
        {3, 29, 2, 1, 170, 0x0102, "001001002000", "", "", "24-05-01 10:00:02", false},
        {4, 34, 7, 0, 0, 0x0105, "001001005000", "Staff Seven", "0007", "24-05-01 10:00:03", false},
        {5, 33, 0, 0, 170, 0x0102, "001001002000", "", "", "24-05-01 10:00:04", false},
        {6, 40, 0, 0, 255, 0xFFFF, "", "", "", "FF-FF-FF FF:FF:FF", true},
        {7, 34, 7, 0, 170, 0x0102, "001001002000", "CARD_MSG_1083", "", "18-DC-9D 26:B9:B9", false, true},
        {8, 34, 7, 0, 170, 0x0102, "001001002000", "CARD_MSG_1083", "", "24-02-30 10:00:00", false, true},
        {9, 34, 7, 0, 170, 0x0999, "", "CARD_MSG_1083", "", "24-05-01 10:00:05", false, true},
        {10, 40, 0, 0, 0, 0, "", "", "", "00-00-00 00:00:00", true},
    };
    for (const TExpected& e : expected) {
        const TEntryRow& r = rows[e.index - 1];
        const std::string at = "open_index " + std::to_string(e.index);
        EXPECT_EQ(r.OpenIndex, e.index) << at;
        EXPECT_EQ(r.CardType, e.type) << at;
        EXPECT_EQ(r.CardNo, e.no) << at;
        EXPECT_EQ(r.SubNo, e.sub) << at;
        EXPECT_EQ(r.OpenFlag, e.flag) << at;
        EXPECT_EQ(r.CardLockNo, e.lock) << at;
        EXPECT_EQ(r.RoomCode, e.room) << at;
        EXPECT_EQ(r.CardHolder, e.holder) << at;
        EXPECT_EQ(r.OperName, e.oper) << at;
        EXPECT_EQ(r.OpenTime, e.time) << at;
        EXPECT_EQ(IsUnfilledEntry(r), e.unfilled) << at;
        EXPECT_EQ(IsUnreadableEntry(r), e.unreadable) << at;
    }
    // The issue time is passed on as it was handed in, with a four-digit year, unlike the opening
    // time.
    EXPECT_EQ(rows[0].OperTime, "2024-04-30 12:00:00");
    EXPECT_TRUE(IsUnfilledEntry(rows.last()));
    // The names the opening list shows: type 40 and 33 as listed, others by name.
    EXPECT_EQ(ListedTypeName(40), "CARD_TYPE_43");
    EXPECT_EQ(ListedTypeName(50), "CARD_TYPE_50");
    EXPECT_EQ(OpenFlagText(170), "CARD_MSG_0035");
    EXPECT_EQ(OpenFlagText(0), "CARD_MSG_0036");
}

TEST_F(RecordDecodeTest, LockInformationLinesWithAndWithoutTheRoomAndTheTechnicalRows)
{
    TLockInfoBlock info;
    info.SysCode = 0x1234;
    info.Counts[27] = 12;
    // Bits 1 and 2 name types 25 and 27, as the line CARD_MSG_0020 shows.
    info.ClearMask = 1 | 2;
    info.LockOption = 170;
    // The century is a BCD byte of its own: 0x20 before 0x24 gives 2024.
    info.ClockCentury = 0x20;
    const uint8_t clock[6] = {0x24, 0x05, 0x02, 0x08, 0x09, 0x10};
    std::memcpy(info.Clock, clock, 6);
    info.LockNo = 0x0102;
    info.ApartNo = 3;
    info.FloorNo = 1;
    info.DoorFirst = 5;
    info.DoorLast = 9;
    info.Passage = 170;
    info.LockSector = 9;
    PutLockInfo(image.data(), info);
    At(74)[0] = 0x01;  // room section 0: 0x0100..0x0101
    At(74)[2] = 0x01;
    At(74)[3] = 0x01;
    At(102)[0] = 0x08;  // time section 1: 08:00..12:30
    At(102)[2] = 0x12;
    At(102)[3] = 0x30;
    // Type, number in two bytes with the high byte first, and sub number: 34/7/1. The next entry
    // is 27/2/0.
    const uint8_t black[4] = {34, 0x00, 0x07, 1};
    std::memcpy(image.data() + LockBlacklistOffset(0), black, 4);
    const uint8_t other[4] = {27, 0x00, 0x02, 0};
    std::memcpy(image.data() + LockBlacklistOffset(1), other, 4);

    const TQueryCard card = DecodeQueryCard(image.data());
    ASSERT_EQ(card.Blacklist.size(), 2);  // the empty slots are no entries
    TQueryCardLookups lookups;
    // Lock 0x0100, the first of room section 0, has a name and 0x0101 has none, so the section's
    // line shows nothing after the dashes.
    lookups.RoomsByLock.insert(0x0100, Room("x", "R100"));
    lookups.Cards.insert("34/7/1/-1/-1", Issued("Ann"));
    TInfoLines lines = LockInfoLines(card, lookups, false);
    auto value = [&lines](const QString& key) {
        for (const TInfoLine& l : lines)
            if (l.Key == key) return l.Value;
        return QString("<none>");
    };
    EXPECT_EQ(value("CARD_TYPE_27"), "12");
    EXPECT_EQ(value("CARD_MSG_0020"), "CARD_TYPE_25 CARD_TYPE_27");
    EXPECT_EQ(value("CARD_MSG_0032"), "CARD_MSG_0033");
    EXPECT_EQ(value("CARD_MSG_0031"), "2024-05-02 08:09:10");
    EXPECT_EQ(value("CARD_MSG_0012"), "CARD_MSG_0013");
    // No room of lock 258, apartment 3: the numbers without names.
    EXPECT_EQ(value("DB_MSG_0035"), "");
    EXPECT_EQ(value("CARD_MSG_0008"), "258");
    EXPECT_EQ(value("CARD_MSG_0009"), "3");
    EXPECT_EQ(value("DB_MSG_0037"), "<none>");
    EXPECT_EQ(value("CARD_MSG_0001"), "<none>");  // technical only
    // Lock numbers are shown in decimal: 0x0100..0x0101 is 256-257.
    EXPECT_EQ(value("DB_MSG_00520"), "R100-- ( 256-257 )");
    EXPECT_EQ(value("DB_MSG_00511"), "08:00--12:30");
    EXPECT_EQ(value("CARD_MSG_1081"), "CARD_MSG_1082");
    EXPECT_EQ(value("1"), "Ann(CARD_TYPE_34 ,7 ,1)");
    // No card was handed in for this entry, so the holder in front of the bracket is empty. An
    // entry of type 27 is listed here under CARD_TYPE_42.
    EXPECT_EQ(value("2"), "(CARD_TYPE_42 ,2 ,0)");

    // With a room found, the block name gets its line; the true passed below adds the technical
    // rows, with the system code in hex.
    lookups.LockRoom = Room("001001002003", "A102-3", "Main", 1);
    lines = LockInfoLines(card, lookups, true);
    EXPECT_EQ(value("CARD_MSG_0001"), "1234");
    EXPECT_EQ(value("CARD_MSG_0006"), "9");
    EXPECT_EQ(value("DB_MSG_0037"), "Main");
    EXPECT_EQ(value("DB_MSG_0035"), "A102-3");

    // The text copy reads back line for line, empty keys and rows included.
    ASSERT_TRUE(SaveInfoLines(LockInfoFile(), lines));
    TInfoLines again;
    ASSERT_TRUE(LoadInfoLines(LockInfoFile(), again));
    EXPECT_EQ(again, lines);
}

// The number, sub number and flag of a patrol row come from the card's header, the holder and room
// names from the caller, and the lock and time from the record.
TEST_F(RecordDecodeTest, SecurityCardRowsAndInformation)
{
    THeaderSpec spec;
    spec.CardType = 32;
    spec.CardNo = 4;
    spec.SubNo = 1;
    // The sum 7 comes back as the PatrolFlag of a row. The three bytes after it, 21, 21 and 62,
    // are shown as numbers in the last information line.
    spec.Extra[0] = 4 | 1 | 2;
    spec.Extra[1] = spec.Extra[2] = 21;
    spec.Extra[3] = 62;
    const QByteArray dump = CardWithHeader(spec, false);
    ASSERT_TRUE(ReadImageOfDump(dump, Settings().LockSector, Settings().LiftSector, image.data()));
    // Lock 0x0105 in bytes 0 and 1, the time in BCD in bytes 6 to 11; the four values not listed
    // are zero. It goes in after the dump has been read, so that reading cannot overwrite it.
    const uint8_t patrol[16] = {0x01, 0x05, 0, 0, 0, 0, 0x24, 0x05, 0x02, 0x21, 0x30, 0x00};
    std::memcpy(At(22), patrol, 16);
    const TSecurityCard card = DecodeSecurityCard(image.data(), 21, 62);
    // Blocks 21 to 62 are 42 blocks; without the ten that end a sector of four (23, 27 up to 59),
    // 32 remain. Block 22 is therefore the second record, rows[1].
    ASSERT_EQ(card.Records.size(), 32);
    // The 31 empty records ask for no room.
    EXPECT_EQ(PatrolRoomLocks(card), QList<int>({0x0105}));
    QHash<int, TLockRoom> rooms;
    rooms.insert(0x0105, Room("001001005000", "A105"));
    const QList<TPatrolRow> rows = PatrolRows(card, "Guard", rooms);
    ASSERT_EQ(rows.size(), 32);
    EXPECT_EQ(rows[1].PatrolIndex, 2);
    EXPECT_EQ(rows[1].RoomName, "A105");
    EXPECT_EQ(rows[1].PatrolTime, "24-05-02 21:30:00");
    EXPECT_EQ(rows[1].CardNo, 4);
    EXPECT_EQ(rows[1].SubNo, 1);
    EXPECT_EQ(rows[1].CardHolder, "Guard");
    EXPECT_EQ(rows[1].PatrolFlag, 7);
    EXPECT_FALSE(IsUnfilledPatrol(rows[1]));
    EXPECT_TRUE(IsUnfilledPatrol(rows[0]));
    const TInfoLines info = SecurityCardInfoLines(card);
    ASSERT_EQ(info.size(), 6);
    EXPECT_EQ(info[0].Value, "CARD_TYPE_32");
    // The default time of THeaderSpec, shown without seconds because the header has none.
    EXPECT_EQ(info[3].Value, "30-01-01 12:00");
    EXPECT_EQ(info[4].Value, "CARD_MSG_1062 CARD_MSG_1065");
    EXPECT_EQ(info[5].Value, "CARD_MSG_1070 = 21 CARD_MSG_1071 = 21 CARD_MSG_1072 = 62");
}
}  // namespace
