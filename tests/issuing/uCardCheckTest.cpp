// The card check: every card type's rows and the buttons they enable, blank and
// damaged cards, the look-ups of a guest card of a current and of a past stay, the
// setting card's room sections, the debug rows, and a secret card's password, which
// never shows.
#include "card/layout/uCardEncoder.h"
#include "card/store/uCardOperations.h"
#include "issuing/uCardCheck.h"
#include "issuing/uCardIssue.h"
#include "issuing/uIssuingLookups.h"
#include "tests/issuing/uStayFixture.h"

#include <vector>

namespace {
// A fixed card time, so the tests can compare the shown text with a literal such as "31-02-03
// 04:05" instead of working it out from the clock.
const QDateTime kTime(QDate(2031, 2, 3), QTime(4, 5));

// Keeps the order of the rows, repeated keys and empty keys, so comparing the list also checks
// where a row stands and how often it comes.
QStringList Keys(const TCardCheck& check)
{
    QStringList keys;
    for (const TCheckRow& row : check.Rows) keys << row.Key;
    return keys;
}

QString Value(const TCardCheck& check, const QString& key)
{
    for (const TCheckRow& row : check.Rows)
        if (row.Key == key) return row.Value;
    return "<none>";
}

// The image an encoder returns, as a read image.
std::vector<uint8_t> Encoded(const TCardInfo& info, const TCardFrameChoices& choices = {})
{
    const TCardImage encoded = EncodeCard(info, choices).Image;
    // The encoder's bytes are copied to the front of a zeroed buffer of read size, so whatever the
    // write image doesn't cover reads as zero.
    std::vector<uint8_t> image(kReadImageSize, 0);
    std::copy(encoded.Data(), encoded.Data() + kWriteImageSize, image.begin());
    return image;
}

// Fills the fields of many card types at once, so one helper serves them all and a test changes
// just what it is about. The numbers 12 and 3 are what the head rows must show, and lock 257 is 1
// * 256 + 1, the lock of room 101.
TCardInfo Info(int type, int no = 12, int sub = 3)
{
    TCardInfo info;
    info.SysCode = CurrentSystemCode();
    info.CardType = type;
    info.CardNo = no;
    info.SubNo = sub;
    info.CardTime = kTime;
    info.SysKey = "A1B2C3D4FFFF";
    info.LockNo = 257;
    info.RoomSection = 2;
    info.TimeSection = 1;
    info.DrinkCount = 4;
    // The section codes are digit strings of fixed length. A room code's 30 digits hold three
    // ranges of two five-digit lock numbers, all zero here.
    for (int i = 0; i < kCardSections; ++i) {
        info.TimeCodes[i] = QString(24, '0');
        info.RoomCodes[i] = QString(30, '0');
    }
    return info;
}

using CardCheck = StayTest;
using CardCheckRoundTrip = StayTest;
}  // namespace

ZV_ISSUING_VIRTUAL_CASES(CardCheck);
ZV_ISSUING_CASES(CardCheckRoundTrip);

// Each type's rows in order (no stored rows), and CancelCard.
TEST_P(CardCheck, EveryTypesRows)
{
    const QStringList head{"CARD_MSG_0002", "CARD_MSG_0003", "CARD_MSG_0004"};
    const QStringList drinks{"CARD_MSG_1080"};
    const QStringList time{"CARD_MSG_0005"};
    struct TCase {
        int type;
        QStringList rows;  // after the three head rows
    };
    // Types 21 and 35 are left out because their long row lists are checked by count and by sample
    // after the loop.
    const QList<TCase> cases = {
        {22, time},
        {23, {"CARD_MSG_0008", "CARD_MSG_0009", "CARD_MSG_0012"}},
        {24, time},
        {25, drinks + time + QStringList{"CARD_MSG_0012"}},
        {26, time},
        {27, drinks + time + QStringList{"CARD_MSG_0023", "CARD_MSG_0024", "CARD_MSG_0008"}},
        {28, drinks + time + QStringList{"CARD_MSG_0016", "CARD_MSG_0017"}},
        {29, time},
        {30, time + QStringList{"CARD_MSG_0019", "CARD_MSG_0020"}},
        {31, time},
        {32, drinks + QStringList{"CARD_MSG_1060", "CARD_MSG_1073"}},
        {33, {}},  // a type of the lock records: no time of its own
        {34, drinks + time},
        {36, time},
        {50, QStringList{"CARD_MSG_2010"} + time},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.type);
        const std::vector<uint8_t> image = Encoded(Info(c.type));
        TCardCheck check;
        ASSERT_TRUE(ExplainCheckedCard(image.data(), &check));
        EXPECT_EQ(Keys(check), head + c.rows);
        EXPECT_EQ(check.Rows.value(0).Value, QString("CARD_TYPE_%1").arg(c.type));
        EXPECT_EQ(Value(check, "CARD_MSG_0003"), "12");
        EXPECT_EQ(Value(check, "CARD_MSG_0004"), "3");
        // Types 23 and 32 are the two in this table that must not enable CancelCard, though both
        // have valid headers.
        EXPECT_EQ(check.CancelCardEnabled, c.type != 23 && c.type != 32);
        EXPECT_FALSE(check.StayActive);
        if (c.rows.contains("CARD_MSG_0005")) {
            EXPECT_EQ(Value(check, "CARD_MSG_0005"), "31-02-03 04:05");
        }
    }

    // A terminating card lists its 76 slots; a setting card its lift and sections.
    TCardCheck check;
    // The temporary image lives until the end of the whole expression, so its pointer stays valid
    // during the call.
    ASSERT_TRUE(ExplainCheckedCard(Encoded(Info(35)).data(), &check));
    EXPECT_EQ(check.Rows.size(), 3 + 1 + 1 + 76);
    EXPECT_EQ(check.Rows.last().Key, "76");
    EXPECT_EQ(check.Rows.last().Value, "(CARD_TYPE_42 ,0 ,0)");
    ASSERT_TRUE(ExplainCheckedCard(Encoded(Info(21)).data(), &check));
    // The eight fixed rows come first, then two blocks of 60: rows 8 to 67 and rows 68 to 127. The
    // first row of a section carries the key and the row after it has an empty one, which is why
    // row 9 is checked for "".
    EXPECT_EQ(Keys(check).mid(0, 8), head + QStringList({"CARD_MSG_2000", "CARD_MSG_2006", "CARD_MSG_2002",
                                                          "CARD_MSG_2003", "CARD_MSG_2007"}));
    EXPECT_EQ(check.Rows.size(), 8 + 60 + 60);
    EXPECT_EQ(check.Rows.at(8).Key, "DB_MSG_00520");
    EXPECT_EQ(check.Rows.at(9).Key, "");
    EXPECT_EQ(check.Rows.at(68).Key, "DB_MSG_00510");
    EXPECT_EQ(check.Rows.at(68).Value, "00:00--00:00");

    // A stored holder row adds holder, operator and time.
    db.Run("insert into zqCard(card_type, card_no, subcard_no, emp_name, oper_code, oper_time)"
           " values(34, 12, 3, 'Ann', '1234', '2030-01-02 03:04:05')");
    // The stored row has type 34 and numbers 12 and 3, the same as Info(34), so it is found. The
    // three new keys start at index 5, after three head rows, the drinks row and the time row. The
    // stored operator code 1234 is shown as the operator's name.
    ASSERT_TRUE(ExplainCheckedCard(Encoded(Info(34)).data(), &check));
    EXPECT_EQ(Keys(check).mid(5), QStringList({"CARD_MSG_0037", "CARD_MSG_0038", "CARD_MSG_0039"}));
    EXPECT_EQ(Value(check, "CARD_MSG_0037"), "Ann");
    EXPECT_EQ(Value(check, "CARD_MSG_0038"), "Desk One");
    EXPECT_EQ(Value(check, "CARD_MSG_0039"), "2030-01-02 03:04:05");
}

// Blank, damaged and unknown cards; the setting card's room section names.
TEST_P(CardCheck, BlankDamagedAndSections)
{
    // An image of zeros is a blank card: it still explains successfully, but with the type row
    // alone.
    std::vector<uint8_t> image(kReadImageSize, 0);
    TCardCheck check;
    ASSERT_TRUE(ExplainCheckedCard(image.data(), &check));
    EXPECT_EQ(Keys(check), QStringList{"CARD_MSG_0002"});
    EXPECT_EQ(check.Rows.value(0).Value, "CARD_TYPE_40");
    EXPECT_FALSE(check.CancelCardEnabled);

    image = Encoded(Info(34));
    // Byte 15 is the checksum over bytes 0 to 14. An XOR with a nonzero value must change it, so
    // the header can't match by chance.
    image[15] ^= 0x55;
    ASSERT_TRUE(ExplainCheckedCard(image.data(), &check));
    EXPECT_EQ(Keys(check), QStringList{"CARD_MSG_0002"});
    EXPECT_EQ(check.Rows.value(0).Value, "CARD_TYPE_41");

    image = Encoded(Info(34));
    image[2] = 60;
    // The checksum is worked out again after the type byte is changed. Without this the card would
    // count as damaged, type 41, and the unknown type 60 would not be tested.
    image[15] = CardChecksum(image.data(), 15);
    ASSERT_TRUE(ExplainCheckedCard(image.data(), &check));
    EXPECT_EQ(check.Rows.value(0).Value, "CARD_TYPE_40");
    EXPECT_FALSE(check.CancelCardEnabled);

    db.Run("insert into zqRoom(block_no, floor_no, room_code, room_name, lock_no, lock_type) values(1, 1, '001001020000', '120', 276, 0)");
    TCardInfo setting = Info(21);
    // The first ten digits are the pair 00257 and 00276, shown by room name as 101--120. The
    // second pair is zeros, so the next row has no names and reads "-- ( 0-0 )".
    setting.RoomCodes[0] = "0025700276" + QString(20, '0');
    ASSERT_TRUE(ExplainCheckedCard(Encoded(setting).data(), &check));
    EXPECT_EQ(check.Rows.at(8).Key, "DB_MSG_00520");
    EXPECT_EQ(check.Rows.at(8).Value, "101--120 ( 257-276 )");
    EXPECT_EQ(check.Rows.at(9).Value, "-- ( 0-0 )");
}

// The debug rows, and the secret card's password that no level shows.
TEST_P(CardCheck, DebugLevels)
{
    TCardCheck check;
    const std::vector<uint8_t> secret = Encoded(Info(22));
    // Proves that the password really is in bytes 11 to 14 of the image. Otherwise the checks
    // below that it never shows would pass without meaning anything.
    ASSERT_EQ(QByteArray(reinterpret_cast<const char*>(secret.data()) + 11, 4).toHex().toUpper(), "A1B2C3D4");
    for (const int level : {0, kDebugTechnical, kDebugDump}) {
        SCOPED_TRACE(level);
        Settings().DebugLevel = level;
        ASSERT_TRUE(ExplainCheckedCard(secret.data(), &check));
        const QString text = CheckRowsText(check.Rows);
        // The text is searched for the password both joined and with spaces between the bytes,
        // since the dump rows print bytes apart, as in "00 01".
        EXPECT_FALSE(text.contains("A1B2C3D4", Qt::CaseInsensitive));
        EXPECT_FALSE(text.contains("A1 B2 C3 D4", Qt::CaseInsensitive));
        EXPECT_EQ(Keys(check).contains("CARD_MSG_0007"), level == kDebugDump);
        EXPECT_EQ(Keys(check).count("CARD_MSG_1002"), level == kDebugDump ? 5 : 0);
    }
    // These checks use the result of the loop's last pass, so kDebugDump must stay last in the
    // list of levels. Value returns the first of the five CARD_MSG_1002 rows, where the password
    // bytes are masked.
    EXPECT_EQ(Value(check, "CARD_MSG_0007"), "********");
    EXPECT_EQ(Value(check, "CARD_MSG_1001").left(5), "00 01");
    EXPECT_TRUE(Value(check, "CARD_MSG_1002").contains("** ** ** **"));

    Settings().DebugLevel = kDebugTechnical;
    TCardInfo lockNo = Info(23);
    lockNo.DoorFirst = 300;
    lockNo.DoorLast = 301;
    ASSERT_TRUE(ExplainCheckedCard(Encoded(lockNo).data(), &check));
    EXPECT_EQ(Value(check, "CARD_MSG_0011"), "300--301");
    EXPECT_EQ(Value(check, "CARD_MSG_0010"), "1");
    TCardInfo setting = Info(21);
    setting.LockSectorNew = 9;
    ASSERT_TRUE(ExplainCheckedCard(Encoded(setting).data(), &check));
    EXPECT_EQ(Keys(check).value(3), "CARD_MSG_0006");
    // A sector has four blocks, so block 9 lies in sector 9 / 4 = 2.
    EXPECT_EQ(Value(check, "CARD_MSG_0006"), "2 (block 9)");  // the sector and the block the locks use
    Settings().DebugLevel = 0;
}

// A guest card read from the reader: its room, holder and operator; Relet and
// Check-Out only while its stay lasts; an apartment card's rooms; the lock number
// card never enables CancelCard.
TEST_P(CardCheckRoundTrip, GuestAndLockNoCards)
{
    NewGuestCard("guest");
    TGuestCardRequest request = TabRequest(kRoom101, TGuestCardKind::CheckIn, QDateTime(QDate(2030, 5, 1), QTime(14, 0)));
    request.Guest.Name = "Ann";
    ASSERT_EQ(DeskIssue(request).Outcome, TIssueOutcome::Issued);
    ASSERT_TRUE(ReadBack());
    TCardCheck check;
    ASSERT_TRUE(ExplainCheckedCard(ReadImage(), &check));
    EXPECT_EQ(Keys(check), QStringList({"CARD_MSG_0002", "CARD_MSG_0003", "CARD_MSG_0004", "CARD_MSG_1080",
                                        "CARD_MSG_0005", "CARD_MSG_0023", "CARD_MSG_0024", "DB_MSG_0035",
                                        "CARD_MSG_0008", "CARD_MSG_0037", "CARD_MSG_0038", "CARD_MSG_0039"}));
    EXPECT_EQ(Value(check, "CARD_MSG_0003"), "40002");
    EXPECT_EQ(Value(check, "CARD_MSG_0005"), "30-05-02 12:00");
    // 40002 is 156 * 256 + 66, so the low byte shown here is 66.
    EXPECT_EQ(Value(check, "CARD_MSG_0023"), QString::number(40002 & 0xFF));
    EXPECT_EQ(Value(check, "CARD_MSG_0024"), "30-05-01 14:00:00");
    EXPECT_EQ(Value(check, "DB_MSG_0035"), "101");
    EXPECT_EQ(Value(check, "CARD_MSG_0008"), "257");
    EXPECT_EQ(Value(check, "CARD_MSG_0037"), "Ann");
    EXPECT_EQ(Value(check, "CARD_MSG_0038"), "Desk One");
    EXPECT_TRUE(check.CancelCardEnabled);
    EXPECT_TRUE(check.StayActive);
    EXPECT_EQ(check.GuestLockNo, 257);

    // The answer has to be queued before the check-out, which asks its question while it runs.
    db.prompter->Answer(mbYes);
    ASSERT_EQ(DeskCheckOut(Room(kRoom101)).Outcome, TCheckOutOutcome::CheckedOut);
    // The card is neither issued nor read back again after the check-out. Its holder is still
    // found, now from a past stay, while StayActive turns false, so that flag follows the stay and
    // not the card.
    ASSERT_TRUE(ExplainCheckedCard(ReadImage(), &check));
    EXPECT_EQ(Value(check, "CARD_MSG_0037"), "Ann");
    EXPECT_FALSE(check.StayActive);

    NewGuestCard("apartment");
    request = TabRequest(kApartment, TGuestCardKind::CheckIn, QDateTime(QDate(2030, 5, 1), QTime(14, 0)));
    request.ApartmentsChosen = true;
    request.ApartFirst = 1;
    request.ApartLast = 2;
    ASSERT_EQ(DeskIssue(request).Outcome, TIssueOutcome::Issued);
    ASSERT_TRUE(ReadBack());
    ASSERT_TRUE(ExplainCheckedCard(ReadImage(), &check));
    EXPECT_EQ(Value(check, "DB_MSG_0035"), "A1");
    // Apartments 1 to 2 of room A1 are shown as a range of names built from the room name and the
    // apartment number.
    EXPECT_EQ(Value(check, "CARD_MSG_0015"), "A1-1 -- A1-2");

    NewGuestCard("lockno");
    TIssuingRoom room;
    ASSERT_EQ(FindRoomByCode(kRoom102, &room), TFind::Found);
    TCardRequest lockNo;
    lockNo.CardType = 23;
    // The lock number card takes its room from the record just looked up, so the lock shown below,
    // 258, is that of room 102: 1 * 256 + 2.
    SetLockNoCardRoom(room, lockNo);
    TCardInfo info;
    ASSERT_EQ(DeskIssueCard(lockNo, info).Outcome, TIssueOutcome::Issued);
    ASSERT_TRUE(ReadBack());
    ASSERT_TRUE(ExplainCheckedCard(ReadImage(), &check));
    EXPECT_EQ(Value(check, "DB_MSG_0035"), "102");
    EXPECT_EQ(Value(check, "CARD_MSG_0008"), "258");
    EXPECT_EQ(Value(check, "CARD_MSG_0009"), "000");
    EXPECT_FALSE(check.CancelCardEnabled);
}
