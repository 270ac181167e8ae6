// The card image as the encoders return it, type by type.
#include "card/layout/uCardDecode.h"
#include "card/layout/uCardEncoder.h"
#include "card/layout/uCardFields.h"
#include "card/layout/uCardImage.h"
#include "tests/card/layout/uCardTestHome.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

namespace {
QByteArray Bytes(const uint8_t* p, int n) { return QByteArray(reinterpret_cast<const char*>(p), n); }
QByteArray Hex(const char* hex) { return QByteArray::fromHex(hex); }
int Lf() { return Settings().LiftSector; }

// The smallest record the tests encode: only the fields common to the header are set, the others
// keep their defaults, and each test adds what its type needs.
TCardInfo Card(int type)
{
    TCardInfo info;
    info.SysCode = 0x0102;
    info.CardType = type;
    info.CardNo = 7;
    info.SubNo = 1;
    info.CardTime = QDateTime(QDate(2030, 5, 6), QTime(7, 8));
    return info;
}

class CardLayout : public ::testing::Test {
protected:
    // The encoders, keeping the image they return.
    bool Encode(const TCardInfo& info, const TCardFrameChoices& c = {}, const TCardRows& rows = {})
    {
        return Keep(EncodeCard(info, c, rows));
    }
    bool EncodeGuest(const TCardInfo& info, const TCardFrameChoices& c = {}, const TLiftMasks& lifts = {})
    {
        return Keep(EncodeGuestCard(info, c, lifts));
    }
    void EncodeCleared(uint8_t fill) { image = EncodeClearedCard(fill); }
    uint8_t* Block(int n) { return image.Block(n); }
    QByteArray BlockBytes(int block, int from, int n) { return Bytes(image.Block(block) + from, n); }

    TCardTestHome home;
    TCardImage image;

private:
    bool Keep(const TEncodedCard& card)
    {
        image = card.Image;
        return card.Ok;
    }
};

QString Zeros(int n) { return QString(n, '0'); }
}  // namespace

TEST(CardFields, Encodings)
{
    uint8_t b[6] = {};
    // The length picks the precision: five bytes are year, month, day, hour and minute in BCD, and
    // a sixth adds the seconds. The 45 seconds are therefore lost here and come back in the
    // six-byte round trip.
    PutCardTime(b, QDateTime(QDate(2009, 12, 31), QTime(23, 59, 45)), 5);
    EXPECT_EQ(Bytes(b, 5), Hex("0912312359"));
    PutCardTime(b, QDateTime(QDate(2009, 12, 31), QTime(23, 59, 45)), 6);
    EXPECT_EQ(CardTimeOf(b, 6), QDateTime(QDate(2009, 12, 31), QTime(23, 59, 45)));
    b[1] = 0x1A;  // not a BCD digit
    EXPECT_FALSE(CardTimeOf(b, 6).isValid());
    b[1] = 0x13;  // month 13
    EXPECT_FALSE(CardTimeOf(b, 6).isValid());

    PutBE16(b, 4660);
    EXPECT_EQ(Bytes(b, 2), Hex("1234"));
    PutBE16(b, 0x12345);  // keeps the low 16 bits
    EXPECT_EQ(Bytes(b, 2), Hex("2345"));
    EXPECT_EQ(ReadBE16(b), 0x2345);

    // Ten characters fill four bytes: the first sets bit 7 of byte 0 (0x80), the tenth bit 6 of
    // byte 1 (0x40). Reading two bytes back gives 16 characters, so the padding zeros become part
    // of the text.
    PutFloorMask(b, "1000000001", 4);  // floor 1 = MSB of byte 0; missing characters give 0
    EXPECT_EQ(Bytes(b, 4), Hex("80400000"));
    EXPECT_EQ(FloorMaskOf(b, 2), QString("1000000001000000"));
}

TEST(CardFields, SystemCode)
{
    // This is a plain TEST without the fixture, so it makes its own home before it changes a
    // setting.
    TTestHome home;
    Settings().SystemCodeOffset = 90;
    EXPECT_EQ(SystemCodeOf(""), 90);      // |0 - 90|
    EXPECT_EQ(SystemCodeOf("A"), 25);     // |65 - 90|
    EXPECT_EQ(SystemCodeOf("ZZZ"), 180);  // 270 - 90
}

// Header bytes 11..14 of each type from the record and the frame's choices.
TEST_F(CardLayout, PerTypeHeaderBytes)
{
    struct Row {
        int type;
        std::function<void(TCardInfo&, TCardFrameChoices&)> fill;
        const char* bytes11to14;
    };
    Settings().Motor = 61;
    Settings().Pressure = 58;
    const std::vector<Row> rows = {
        {21, [](TCardInfo& i, TCardFrameChoices&) { i.LockSectorNew = 9; }, "093D3A00"},
        {21, [](TCardInfo& i, TCardFrameChoices& c) { i.LockSectorNew = 9; c.ChangeCardSector = true; c.NewSector = 5;
                                                      c.SetLightBright = true; }, "153D3A03"},
        {21, [](TCardInfo&, TCardFrameChoices& c) { c.SetLightBright = true; c.LightBright = false; }, "003D3A01"},
        {22, [](TCardInfo& i, TCardFrameChoices&) { i.SysKey = "1A2B3C4DFFFF"; }, "1A2B3C4D"},
        {25, [](TCardInfo& i, TCardFrameChoices&) { i.Passage = 1; }, "01000000"},
        {27, [](TCardInfo& i, TCardFrameChoices&) { i.LockNo = 4660; i.ApartFirst = 2; i.ApartLast = 4; }, "12340204"},
        {28, [](TCardInfo& i, TCardFrameChoices&) { i.RoomSection = 3; i.TimeSection = 19; }, "03130000"},
        {29, [](TCardInfo& i, TCardFrameChoices&) { i.LockNo = 0x0305; }, "03000000"},
        {30, [](TCardInfo& i, TCardFrameChoices&) { i.ClearMask = 1 + 4 + 128; i.TempClear = 0; }, "85000000"},
        {31, [](TCardInfo&, TCardFrameChoices&) {}, "41000000"},
        {31, [](TCardInfo&, TCardFrameChoices& c) { c.QueryPart = "C"; }, "43000000"},
        {32, [](TCardInfo&, TCardFrameChoices& c) { c.Open = true; c.Unlock = true; c.PassageOption = true; }, "0715153E"},
        {32, [](TCardInfo&, TCardFrameChoices& c) { c.Unlock = true; }, "0015153E"},
        {34, [](TCardInfo&, TCardFrameChoices&) {}, "00000000"},
        {50, [](TCardInfo&, TCardFrameChoices& c) { c.LiftControlFlag = false; c.LiftTypeIndex = 1; }, "00030000"},
        {50, [](TCardInfo&, TCardFrameChoices&) {}, "00000000"},
    };
    Settings().StartSector = 0x15;
    Settings().EndSector = 0x3E;
    for (const Row& r : rows) {
        TCardInfo info = Card(r.type);
        TCardFrameChoices choices;
        r.fill(info, choices);
        EXPECT_TRUE(Encode(info, choices)) << r.type;
        EXPECT_EQ(BlockBytes(0, 11, 4).toHex().toUpper(), QByteArray(r.bytes11to14)) << "type " << r.type;
        EXPECT_EQ(HeaderValidity(Block(0)), THeaderValidity::Valid) << r.type;
    }
    // The light byte comes from the choices; the Light setting is left as it was.
    Settings().Light = 3;
    TCardFrameChoices noLight;
    Encode(Card(21), noLight);
    EXPECT_EQ(Block(0)[14], 0);
    EXPECT_EQ(Settings().Light, 3);
}

TEST_F(CardLayout, ClearCardTerminatedOption)
{
    TCardFrameChoices c;
    c.Terminated = true;
    Settings().Terminating = true;
    Encode(Card(30), c);
    EXPECT_EQ(Block(0)[13], 0);
    Settings().Terminating = false;
    Encode(Card(30), c);
    EXPECT_EQ(Block(0)[13], 1);
    c.Terminated = false;
    Encode(Card(30), c);
    EXPECT_EQ(Block(0)[13], 2);
}

TEST_F(CardLayout, CommonBlocksOfEveryType)
{
    for (int type : {21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 34, 35, 36, 50}) {
        std::memset(image.Data(), 0xAA, kWriteImageSize);  // an earlier card's bytes must go
        TCardInfo info = Card(type);
        info.SysKey = "1A2B3C4DFFFF";
        info.CardNo = 0x1234;
        info.DrinkCount = 3;
        info.CardTime = QDateTime(QDate(2009, 12, 31), QTime(23, 59, 45));
        Encode(info);
        const uint8_t* h = Block(0);
        EXPECT_EQ(BlockBytes(0, 0, 6), Hex("010200123401").replace(2, 1, QByteArray(1, char(type)))) << type;
        if (type != 23) { EXPECT_EQ(BlockBytes(0, 6, 5), Hex("0912312359")) << type; }
        EXPECT_EQ(h[15], CardChecksum(h, 15)) << type;
        EXPECT_EQ(BlockBytes(1, 0, 16), Hex("03") + QByteArray(14, '\0') + QByteArray(1, char(CardChecksum(Block(1), 15))));
        if (type != 27) { EXPECT_EQ(BlockBytes(2, 0, 16), QByteArray(16, '\0')) << type; }
        if (type != 21 && type != 35) { EXPECT_EQ(BlockBytes(Lf(), 0, 16), BlockBytes(0, 0, 16)) << type; }
        EXPECT_EQ(BlockBytes(200, 0, 16), QByteArray(16, '\0')) << type;
    }
    EXPECT_FALSE(Encode(Card(33)));
    EXPECT_FALSE(Encode(Card(40)));
    TCardInfo secret = Card(22);
    secret.SysKey = "no key";
    EXPECT_FALSE(Encode(secret));
}

TEST_F(CardLayout, LockNoCardBytes)
{
    TCardInfo info = Card(23);
    info.LockNo = 0x0A0B;
    info.ApartNo = 3;
    info.DoorFirst = 257;
    info.DoorLast = 276;
    info.Passage = 1;
    Encode(info);
    EXPECT_EQ(BlockBytes(0, 6, 9), Hex("0A0B030A0101011401"));
}

TEST_F(CardLayout, GuestBlockWithCheckIn)
{
    TCardInfo info = Card(27);
    info.CardNo = 0x0102;
    TCardFrameChoices c;
    c.CheckInTime = QDateTime(QDate(2009, 12, 31), QTime(23, 59, 45));
    Encode(info, c);
    EXPECT_EQ(BlockBytes(2, 0, 15), Hex("02091231235945") + QByteArray(8, '\0'));
    EXPECT_EQ(Block(2)[15], CardChecksum(image.Data(), 32, 15));

    info.DrinkCount = 9;
    EncodeGuest(info, c);
    EXPECT_EQ(Block(1)[0], 3);  // the guest dialog's cards carry 3 drinks
    EXPECT_EQ(Block(0)[2], 27);
}

TEST_F(CardLayout, GuestLiftMasks)
{
    TCardInfo info = Card(27);
    info.LockNo = 0x0101;
    EncodeGuest(info);
    EXPECT_EQ(BlockBytes(Lf() + 1, 0, 32), QByteArray(32, '\0'));  // the lock has no stored masks

    TCardRows rows;
    rows.GuestLifts.Masks[0] = "11" + Zeros(30);
    rows.GuestLifts.Masks[2] = Zeros(31) + "1";
    rows.GuestLifts.Masks[12] = QString(32, '1');  // lift 13: beyond MAX_LIFT
    EncodeGuest(info, {}, rows.GuestLifts);
    EXPECT_EQ(BlockBytes(Lf() + 1, 0, 16), Hex("C0000000" "00000000" "00000001" "00000000"));
    EXPECT_EQ(BlockBytes(Lf() + 2, 0, 16), QByteArray(16, '\0'));
    EXPECT_EQ(BlockBytes(Lf() + 4, 0, 4), QByteArray(4, '\0'));
    Encode(info, {}, rows);  // the card frame's guest card takes them the same way
    EXPECT_EQ(BlockBytes(Lf() + 1, 0, 4), Hex("C0000000"));

    TCardFrameChoices chosen;  // the operator's choice replaces the stored masks
    chosen.LiftChoiceConfirmed = true;
    chosen.LiftMasks[1] = "00000001";
    Encode(info, chosen, rows);
    EXPECT_EQ(BlockBytes(Lf() + 1, 0, 12), Hex("00000000" "01000000" "00000000"));
    EXPECT_FALSE(CardRowsNeeded(info, chosen).GuestLifts);
    EXPECT_TRUE(CardRowsNeeded(info, {}).GuestLifts);
}

TEST_F(CardLayout, StaffAndEmergencyLiftMasks)
{
    TCardFrameChoices c;
    c.LiftMasks[0] = "1";
    c.LiftMasks[7] = QString(32, '1');
    c.LiftMasks[19] = "1";  // lift 20: in the image, beyond what reaches the card
    for (int type : {28, 32, 34}) {
        Encode(Card(type), c);
        EXPECT_EQ(BlockBytes(Lf() + 1, 0, 4), Hex("80000000")) << type;
        EXPECT_EQ(BlockBytes(Lf() + 2, 12, 4), Hex("FFFFFFFF")) << type;
        EXPECT_EQ(Block(Lf() + 1)[76], 0x80) << type;
    }
    Encode(Card(25), c);
    EXPECT_EQ(BlockBytes(Lf() + 1, 0, 32), QByteArray(32, '\xFF'));
    Encode(Card(36), c);
    EXPECT_EQ(BlockBytes(Lf() + 1, 0, 32), QByteArray(32, '\0'));
}

TEST_F(CardLayout, SettingCardLiftArea)
{
    TCardRows rows;
    rows.SettingLift = {true, 212, 215, 7, "1010000011111111" + Zeros(15) + "1"};
    TCardFrameChoices c;
    c.LiftEntry = "2 | East";
    EXPECT_EQ(SettingCardLiftNo(c), 2);
    Encode(Card(21), c, rows);
    const uint8_t* b = Block(Lf());
    EXPECT_EQ(BlockBytes(Lf(), 0, 6), BlockBytes(0, 0, 6));
    EXPECT_EQ(BlockBytes(Lf(), 6, 9), Hex("000200D400D707140C"));
    EXPECT_EQ(b[15], CardChecksum(b, 15));
    EXPECT_EQ(BlockBytes(Lf() + 1, 0, 8), Hex("A0FF000100000000"));
    const TSettingLift lift = DecodeSettingLift(image.Data(), Lf());
    EXPECT_EQ(lift.LiftNo, 2);
    EXPECT_EQ(lift.BeginAddr, 212);
    EXPECT_EQ(lift.EndAddr, 215);
    EXPECT_EQ(lift.TimeSection, 7);
    EXPECT_EQ(lift.LiftSector, Lf());

    c.LiftEntry = "5 | Gone";  // no such lift: only its number, the marker and the sector
    Encode(Card(21), c, {});
    EXPECT_EQ(BlockBytes(Lf(), 6, 9), Hex("00050000000000140C"));
    EXPECT_EQ(BlockBytes(Lf() + 1, 0, 32), QByteArray(32, '\0'));
}

TEST_F(CardLayout, SettingCardSections)
{
    const TSectionRows timeRows = {{3, " 08001200 "},
                                   {4, "0001020304050607080910111213141516"},  // four periods: three are carried
                                   {25, "21002359"}};
    const TSectionRows roomRows = {{0, "0000065535"}, {19, "00257002760100001010"}, {20, "1111122222"}};
    TCardInfo info = Card(21);
    info.TimeCodes[5] = "earlier card";
    SetSettingCardSections(info, timeRows, roomRows);
    EXPECT_EQ(info.TimeCodes[3], QString("08001200") + QString(16, '0'));
    EXPECT_EQ(info.TimeCodes[4], QString("000102030405060708091011"));
    EXPECT_EQ(info.TimeCodes[0], QString(24, '0'));
    EXPECT_EQ(info.TimeCodes[5], QString(24, '0'));
    EXPECT_EQ(info.RoomCodes[0], QString("0000065535") + QString(20, '0'));

    Encode(info);
    const QList<TTimeSectionBlock> times = DecodeTimeSections(image.Data());
    const QList<TRoomSectionBlock> rooms = DecodeRoomSections(image.Data());
    ASSERT_EQ(times.size(), 20);
    ASSERT_EQ(rooms.size(), 20);
    EXPECT_EQ(times[3].Block, 95 + 1);  // 92, 93, 94, (95 key), 96
    EXPECT_EQ(BlockBytes(96, 0, 15), Hex("08001200") + QByteArray(11, '\0'));
    EXPECT_EQ(times[3].Periods[0].Text(), QString("08:00--12:00"));
    EXPECT_EQ(rooms[0].Ranges[0].Last, 65535);
    EXPECT_EQ(rooms[19].Block, 89);
    EXPECT_EQ(rooms[19].Ranges[0].First, 257);
    EXPECT_EQ(rooms[19].Ranges[0].Last, 276);
    EXPECT_EQ(rooms[19].Ranges[1].First, 1000);
    EXPECT_EQ(rooms[19].Ranges[1].Last, 1010);
    for (const auto& t : times) EXPECT_TRUE(t.ChecksumOk) << t.Block;
    for (const auto& r : rooms) EXPECT_TRUE(r.ChecksumOk) << r.Block;
    // Section 25 and room section 20 leave no trace: no block carries their digits.
    for (int e = 64; e <= 117; ++e) {
        const QByteArray b = BlockBytes(e, 0, 16);
        EXPECT_FALSE(b.contains(Hex("21002359"))) << e;
        EXPECT_FALSE(b.contains(Hex("2B67"))) << e;  // 11111
        if (IsTrailerBlock(e) || (e >= 90 && e <= 91)) { EXPECT_EQ(b, QByteArray(16, '\0')) << e; }
    }
}

TEST_F(CardLayout, TerminatingCardBlacklist)
{
    TCardRows rows;  // in card type, number, sub-number order: the 50 type-25 rows first
    for (int i = 50; i < 100; ++i) rows.Blacklist.append({25, 1000 + i, i % 7});
    for (int i = 0; i < 50; ++i) rows.Blacklist.append({34, 1000 + i, i % 7});
    Encode(Card(35), {}, rows);
    EXPECT_EQ(Block(0)[11], 76);
    EXPECT_EQ(HeaderValidity(Block(0)), THeaderValidity::Valid);
    const uint8_t* lift = Block(Lf());
    EXPECT_EQ(BlockBytes(Lf(), 11, 3), Hex("006401"));
    EXPECT_EQ(lift[15], CardChecksum(lift, 15));

    const QList<TBlacklistEntry> entries = DecodeBlacklist(image.Data());
    ASSERT_EQ(entries.size(), 76);
    EXPECT_EQ(entries[0].CardType, 25);
    EXPECT_EQ(entries[0].CardNo, 1050);
    EXPECT_EQ(entries[75].CardType, 34);
    EXPECT_EQ(entries[75].CardNo, 1025);
    EXPECT_EQ(BlockBytes(68, 0, 4), Hex("19042606"));  // entry 12: type 25, card 1062, sub 6
    for (int key : {67, 71, 75, 79, 83, 87}) EXPECT_EQ(BlockBytes(key, 0, 16), QByteArray(16, '\0')) << key;
    EXPECT_EQ(BlockBytes(89, 0, 16), QByteArray(16, '\0'));

    Encode(Card(35));
    EXPECT_EQ(Block(0)[11], 0);
    EXPECT_EQ(BlockBytes(Lf(), 11, 3), Hex("000001"));
}

TEST_F(CardLayout, ClearedCard)
{
    Encode(Card(27));
    EncodeCleared(0xFF);
    EXPECT_TRUE(IsCancelledHeader(Block(0)));
    EXPECT_EQ(HeaderTypeKey(Block(0)), QString("CARD_TYPE_40"));
    EXPECT_EQ(BlockBytes(Lf(), 0, 16), BlockBytes(0, 0, 16));
    EXPECT_EQ(BlockBytes(Lf() + 1, 0, 32), QByteArray(32, '\0'));
    EncodeCleared(13);
    EXPECT_EQ(BlockBytes(0, 0, 15), QByteArray(15, 13));
    EXPECT_EQ(Block(0)[15], CardChecksum(Block(0), 15));
}

// A lift sector setting that would put the lift area on a sector trailer (or past
// the card) keeps the encoders out of it.
TEST_F(CardLayout, UnusableLiftSectorIsLeftOut)
{
    Settings().LiftSector = 510;
    EXPECT_TRUE(Encode(Card(25)));
    Settings().LiftSector = 13;  // 13, 14, 15: 15 is a trailer
    Encode(Card(25));
    EXPECT_EQ(BlockBytes(13, 0, 48), QByteArray(48, '\0'));
}

// Every card type with every field of the record and every frame choice set, so a
// byte that a type must not carry shows up. The expected blocks are written out by
// hand from the layout: header block, drink block, guest block, and the lift area
// blocks Lf, Lf+1, Lf+2 (checksums CRC-8/MAXIM, worked out separately).
// Readings of the layout where it leaves room:
// - setting card bytes 12/13 are the Motor/Pressure settings as the card frame left
//   them (it applies the x2 (+1) rule); the lift block's "constant 20" is decimal 20;
// - security card byte 11: unlock and passage count only with open (4 + 2 here);
// - terminating card block Lf: the header copy with bytes 11-13 replaced, byte 14 kept.
TEST_F(CardLayout, EveryTypeByteByByte)
{
    Settings().LockSector = 9;
    Settings().LiftSector = 12;
    Settings().Motor = 61;
    Settings().Pressure = 58;
    Settings().Terminating = false;
    Settings().StartSector = 21;
    Settings().EndSector = 62;
    Settings().MAX_LIFT = 8;
    // The stored rows of every type at once: each type must take only its own.
    TCardRows stored;
    stored.SettingLift = {true, 212, 215, 7, "1010000011111111" + Zeros(15) + "1"};
    stored.GuestLifts.Masks[0] = "11" + Zeros(30);
    stored.GuestLifts.Masks[2] = Zeros(31) + "1";
    stored.Blacklist = {{25, 7, 0}, {25, 300, 1}, {34, 1000, 2}};

    TCardInfo info;
    info.SysCode = 0x1A2B;
    info.CardNo = 0x0304;
    info.SubNo = 5;
    info.CardTime = QDateTime(QDate(2031, 8, 9), QTime(10, 11, 12));
    info.LockSectorNew = 9;
    info.SysKey = "89ABCDEF1234";
    info.RoomCode = "001002003000";
    info.LockNo = 0x0102;
    info.ApartNo = 6;
    info.DoorFirst = 0x0111;
    info.DoorLast = 0x0122;
    info.Passage = 1;
    info.ApartFirst = 7;
    info.ApartLast = 8;
    info.TimeSection = 9;
    info.RoomSection = 10;
    info.ClearMask = 0x41;
    info.TempClear = 4;
    info.DrinkCount = 11;
    TCardFrameChoices all;
    all.NewSector = 3;
    all.SetLightBright = true;
    all.LightBright = false;
    all.LiftEntry = "2 | East";
    all.Terminated = true;
    all.QueryPart = "B";
    all.Open = true;
    all.PassageOption = true;
    all.LiftControlFlag = false;
    all.LiftTypeIndex = 1;
    all.CheckInTime = QDateTime(QDate(2031, 8, 1), QTime(14, 15, 16));
    all.LiftMasks[0] = "1" + QString(31, '0');
    all.LiftMasks[1] = "01" + QString(29, '0') + "1";
    all.LiftMasks[7] = QString(32, '1');
    all.LiftMasks[8] = "1";  // lift 9 does not reach the card
    all.LiftChoiceConfirmed = true;

    const char* zero = "00000000000000000000000000000000";
    const char* drink11 = "0B0000000000000000000000000000FD";
    const char* guestBlock = "0431080114151600000000000000007E";
    const char* chosen1 = "80000000400000010000000000000000";
    const char* chosen2 = "000000000000000000000000FFFFFFFF";
    const char* ff = "FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF";
    struct Row {
        const char* name;
        int type;
        std::function<void(TCardFrameChoices&)> tweak;
        const char *b0, *b1, *b2, *lf0, *lf1, *lf2;
        bool guestDialog = false;
    };
    const auto none = [](TCardFrameChoices&) {};
    const char* h22 = "1A2B16030405310809101189ABCDEFBB";
    const char* h23 = "1A2B17030405010206010111012201CF";
    const char* h24 = "1A2B18030405310809101100000000EF";
    const char* h25 = "1A2B19030405310809101101000000C7";
    const char* h26 = "1A2B1A030405310809101100000000B8";
    const char* h27 = "1A2B1B03040531080910110102070873";
    const char* h28 = "1A2B1C03040531080910110A090000D4";
    const char* h29 = "1A2B1D03040531080910110100000069";
    const char* h30 = "1A2B1E03040531080910114104010023";
    const char* h31 = "1A2B1F03040531080910114200000056";
    const char* h32 = "1A2B2003040531080910110615153EE9";
    const char* h34 = "1A2B220304053108091011000000007A";
    const char* h36 = "1A2B2403040531080910110000000083";
    const char* h50 = "1A2B3203040531080910110003000014";
    const std::vector<Row> rows = {
        {"setting", 21, none, "1A2B150304053108091011093D3A016A", drink11, zero,
         "1A2B15030405000200D400D707140CCB", "A0FF0001000000000000000000000000", zero},
        {"setting, new sector 3, light not set", 21,
         [](TCardFrameChoices& c) { c.ChangeCardSector = true; c.SetLightBright = false; },
         "1A2B1503040531080910110D3D3A003A", drink11, zero,
         "1A2B15030405000200D400D707140CCB", "A0FF0001000000000000000000000000", zero},
        {"secret", 22, none, h22, drink11, zero, h22, zero, zero},
        {"lock no.", 23, none, h23, drink11, zero, h23, zero, zero},
        {"time", 24, none, h24, drink11, zero, h24, zero, zero},
        {"emergency", 25, none, h25, drink11, zero, h25, ff, ff},
        {"locking", 26, none, h26, drink11, zero, h26, zero, zero},
        {"guest (card frame)", 27, none, h27, drink11, guestBlock, h27, chosen1, chosen2},
        {"gaffer", 28, none, h28, drink11, zero, h28, chosen1, chosen2},
        {"floor", 29, none, h29, drink11, zero, h29, zero, zero},
        {"clear", 30, none, h30, drink11, zero, h30, zero, zero},
        {"query", 31, none, h31, drink11, zero, h31, zero, zero},
        {"security", 32, none, h32, drink11, zero, h32, chosen1, chosen2},
        {"employee", 34, none, h34, drink11, zero, h34, chosen1, chosen2},
        {"terminating", 35, none, "1A2B2303040531080910110300000055", drink11, zero,
         "1A2B23030405310809101100030100FD", zero, zero},
        {"passage", 36, none, h36, drink11, zero, h36, zero, zero},
        {"control", 50, none, h50, drink11, zero, h50, zero, zero},
        {"guest (guest dialog), stored lift masks", 27, [](TCardFrameChoices& c) { c.LiftChoiceConfirmed = false; },
         h27, "03000000000000000000000000000099", guestBlock, h27, "C0000000000000000000000100000000", zero, true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        std::memset(image.Data(), 0xAA, kWriteImageSize);
        TCardInfo card = info;
        card.CardType = r.type;
        TCardFrameChoices choices = all;
        r.tweak(choices);
        EXPECT_TRUE(r.guestDialog ? EncodeGuest(card, choices, stored.GuestLifts) : Encode(card, choices, stored));
        const auto block = [this](int n) { return BlockBytes(n, 0, 16).toHex().toUpper().toStdString(); };
        EXPECT_EQ(block(0), std::string(r.b0));
        EXPECT_EQ(block(1), std::string(r.b1));
        EXPECT_EQ(block(2), std::string(r.b2));
        EXPECT_EQ(block(12), std::string(r.lf0));
        EXPECT_EQ(block(13), std::string(r.lf1));
        EXPECT_EQ(block(14), std::string(r.lf2));
    }
    // The terminating card's entries: type, number big-endian, sub-number, in order.
    Encode([&] { TCardInfo c = info; c.CardType = 35; return c; }(), all, stored);
    EXPECT_EQ(BlockBytes(64, 0, 16).toHex().toUpper().toStdString(), std::string("1900070019012C012203E80200000000"));
    // A cancelled card and a checked-out guest card.
    EncodeCleared(0xFF);
    EXPECT_EQ(BlockBytes(0, 0, 16).toHex().toUpper().toStdString(), std::string("FFFFFFFFFFFFFFFFFFFFFFFFFFFFFF88"));
    EncodeCleared(13);
    EXPECT_EQ(BlockBytes(0, 0, 16).toHex().toUpper().toStdString(), std::string("0D0D0D0D0D0D0D0D0D0D0D0D0D0D0D2A"));
}
