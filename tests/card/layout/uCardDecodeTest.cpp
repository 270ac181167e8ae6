// Decoders of the read image and the record-area ranges.
#include "card/layout/uCardDecode.h"
#include "card/layout/uCardImage.h"
#include "cipher/uCipher.h"

#include <gtest/gtest.h>

namespace {
// Builds a full 16-byte header block from 15 bytes of hex: the checksum is taken over those 15
// bytes and becomes byte 15.
QByteArray Header(const char* hex15)
{
    QByteArray h = QByteArray::fromHex(hex15);
    h.append(char(CardChecksum(h)));
    return h;
}
const uint8_t* U(const QByteArray& b) { return reinterpret_cast<const uint8_t*>(b.constData()); }
}  // namespace

TEST(CardDecode, HeaderValidityAndTypeKey)
{
    struct Row { QByteArray header; const char* key; };
    // Same data as the first row with one checksum bit flipped, so the type byte still says 27 and
    // the bad sum alone leads to CARD_TYPE_41.
    QByteArray badSum = Header("01021B000701300506070800000000");
    badSum[15] = char(badSum[15] ^ 0x40);
    // Byte 2 holds the type: 0x1B is 27, 0x32 is 50. The types 20 and 37 have no key of their own
    // and fall back to CARD_TYPE_40.
    const Row rows[] = {
        {Header("01021B000701300506070800000000"), "CARD_TYPE_27"},
        {Header("010232000701300506070800000000"), "CARD_TYPE_50"},
        {Header("010221000701300506070800000000"), "CARD_TYPE_33"},
        {QByteArray(16, '\0'), "CARD_TYPE_40"},  // a blank card passes the checksum (0)
        {Header("010214000701300506070800000000"), "CARD_TYPE_40"},  // 20
        {Header("010225000701300506070800000000"), "CARD_TYPE_40"},  // 37
        {badSum, "CARD_TYPE_41"},
    };
    for (const Row& r : rows) EXPECT_EQ(HeaderTypeKey(U(r.header)), QString(r.key)) << r.header.toHex().constData();
    EXPECT_FALSE(IsCancelledHeader(U(QByteArray(16, '\0'))));
}

TEST(CardDecode, HeaderFields)
{
    // Bytes 0-1 are the system code, 2 the type, 3-4 the card number, 5 the sub-number, 6-10 the
    // BCD time and 11-12 the lock number, high byte first.
    const QByteArray h = Header("ABCD1B12340509123123591234FF01");
    const TCardHeader d = DecodeCardHeader(U(h));
    EXPECT_EQ(d.Validity, THeaderValidity::Valid);
    EXPECT_EQ(d.SysCode, 0xABCD);
    EXPECT_EQ(d.CardType, 27);
    EXPECT_EQ(d.CardNo, 0x1234);
    EXPECT_EQ(d.SubNo, 5);
    EXPECT_EQ(CardTimeText(d.Time), QString("09-12-31 23:59"));
    EXPECT_EQ(LockNoOfHeader(U(h)), 0x1234);
    EXPECT_EQ(HexBytesText(U(h), 3), QString("AB CD 1B"));
}

TEST(CardDecode, LiftMasks)
{
    std::vector<uint8_t> image(kReadImageSize, 0);
    uint8_t* area = image.data() + 13 * kBlockSize;  // Lf = 12
    // Each lift has four bytes from block Lf+1 on, with floor 1 in the top bit. Byte 0 bit 7 is
    // floor 1 of lift 1; byte 31 bit 0 is floor 32 of lift 8.
    area[0] = 0x80;
    area[31] = 0x01;
    const QStringList masks = LiftMasksOf(image.data(), 12);
    ASSERT_EQ(masks.size(), 8);
    EXPECT_EQ(masks[0], QString("1") + QString(31, '0'));
    EXPECT_EQ(masks[7], QString(31, '0') + "1");
    EXPECT_TRUE(LiftMasksOf(image.data(), 700).isEmpty());  // never reads past the image
}

// Logical blocks of each read: ranges and the card block behind each logical block.
TEST(CardDecode, RecordRanges)
{
    struct Row { int type, kind, first, last; };
    // Kinds 65 to 67 are the letters A to C of a type 31 query; with type 27, kind 67 gives just
    // block 64. The 21 and 62 passed below come back only for type 32.
    const Row rows[] = {
        {21, 22, 64, 117}, {35, 22, 64, 117}, {31, 65, 64, 255}, {31, 66, 256, 446}, {31, 67, 447, 637},
        {31, 22, 64, 64},  {32, 32, 21, 62},  {27, 22, 64, 64},  {27, 67, 64, 64},
    };
    for (const Row& r : rows) {
        const TRecordRange range = RecordRangeOf(r.type, r.kind, 21, 62);
        EXPECT_EQ(range.First, r.first) << r.type << "/" << r.kind;
        EXPECT_EQ(range.Last, r.last) << r.type << "/" << r.kind;
    }
    const TRecordRange clamped = RecordRangeOf(32, 32, -5, 900);
    EXPECT_EQ(clamped.First, 0);
    EXPECT_EQ(clamped.Last, 255);
    // The second part lies 192 above its card blocks (446 - 192 = 254), the third 383 above (637 -
    // 383 = 254).
    for (const auto& [logical, card] : std::vector<std::pair<int, int>>{{64, 64}, {255, 255}, {256, 64}, {446, 254}, {447, 64}, {637, 254}})
        EXPECT_EQ(CardBlockOfLogical(logical), card) << logical;
}

TEST(CardDecode, Geometry)
{
    for (int b : {3, 7, 63, 127, 143, 255}) EXPECT_TRUE(IsTrailerBlock(b)) << b;
    // From block 128 on a sector has 16 blocks, so 131 is a data block although it would be a
    // trailer in a four-block sector.
    for (int b : {0, 64, 128, 131, 254}) EXPECT_FALSE(IsTrailerBlock(b)) << b;
    EXPECT_EQ(SectorOfBlock(127), 31);
    EXPECT_EQ(SectorOfBlock(128), 32);
    EXPECT_EQ(SectorOfBlock(255), 39);
    EXPECT_EQ(TrailerOfSector(31), 127);
    EXPECT_EQ(TrailerOfSector(32), 143);
    EXPECT_EQ(TrailerOfSector(39), 255);
    EXPECT_TRUE(ValidHeaderSector(9));
    EXPECT_TRUE(ValidLiftSector(12));
    // The header takes the blocks L-1 to L+1: 1 would reach block 0, while 2, 3 and 4 would touch
    // trailer 3.
    for (int bad : {1, 2, 3, 4, 255, 256, -3}) EXPECT_FALSE(ValidHeaderSector(bad)) << bad;
    for (int bad : {0, 1, 13, 14, 253, 254, 600}) EXPECT_FALSE(ValidLiftSector(bad)) << bad;
}

TEST(CardDecode, DumpOfOtherSizeIsRefused)
{
    std::vector<uint8_t> image(kReadImageSize, 0x5A);
    EXPECT_FALSE(ReadImageOfDump(QByteArray(1000, '\0'), 9, 12, image.data()));
    EXPECT_FALSE(ReadImageOfDump(QByteArray(1024, '\0'), 3, 12, image.data()));
    // A refused dump must leave the caller's buffer as it was.
    EXPECT_EQ(image[0], 0x5A);
}

// Sectors of a 4K card are valid settings, but a 1K dump has no blocks beyond 63: the
// header (L-1..L+1) and the lift area (Lf..Lf+2) must lie on the dump itself.
TEST(CardDecode, AreasBeyondTheDumpAreRefused)
{
    std::vector<uint8_t> image(kReadImageSize, 0x5A);
    struct TCase { int size, lock, lift; bool fits; };
    // 1024 bytes are the blocks 0 to 63. Header 61 takes 60 to 62 and fits, 62 would reach trailer
    // 63; the lift area at 60 fits, at 61 it does not.
    const TCase cases[] = {
        {1024, 161, 12, false}, {4096, 161, 12, true},  // the header in sector 40 of a 4K card
        {1024, 9, 128, false},  {4096, 9, 128, true},   // the lift area in a large sector
        {1024, 62, 12, false},  {1024, 61, 12, true},   // the last data blocks of a 1K card
        {1024, 9, 60, true},    {1024, 9, 61, false},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(ReadImageOfDump(QByteArray(c.size, '\0'), c.lock, c.lift, image.data()), c.fits)
            << c.size << " " << c.lock << " " << c.lift;
}
