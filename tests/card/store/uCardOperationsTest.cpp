// The card operations with what they read through the card store, on both backends:
// the rows a card carries reach its image, a failed read fails the card, and the
// stored system keys open (or fail to open) the card on the reader.
#include "card/device/uCardDump.h"
#include "card/device/uVirtualReader.h"
#include "card/layout/uCardDecode.h"
#include "card/layout/uCardEncoder.h"
#include "card/layout/uCardImage.h"
#include "card/store/uCardOperations.h"
#include "tests/card/protocol/uFakeCardDevice.h"
#include "tests/card/store/uCardStoreDb.h"

namespace {
const char* const kOldKey = "11111111FFFF";
const char* const kNewKey = "22222222FFFF";

QString Zeros(int n) { return QString(n, '0'); }
QByteArray BlockBytes(const uint8_t* image, int block, int from, int n)
{
    return QByteArray(reinterpret_cast<const char*>(image) + 16 * block + from, n);
}
int Lf() { return Settings().LiftSector; }

TCardInfo Card(int type)
{
    TCardInfo info;
    info.SysCode = 0x0102;
    info.CardType = type;
    info.CardNo = 7;
    info.SubNo = 1;
    info.LockNo = 0x0101;
    info.CardTime = QDateTime(QDate(2030, 5, 6), QTime(7, 8));
    return info;
}

std::array<uint8_t, 6> Key(const char* text)
{
    std::array<uint8_t, 6> k{};
    KeyBytesOfText(text, k.data());
    return k;
}

using CardOperations = CardStoreTest;
}  // namespace

// The stored rows of each card type reach the image: a guest card's lift masks of its
// own lock, a setting card's lift, a terminating card's blacklist in card order.
TEST_P(CardOperations, StoredRowsReachTheImage)
{
    db.Run("insert into zqLift_ctrldoors(lift_no,lock_no,ctrl_code) values(1,257,?)", {"11" + Zeros(30)});
    db.Run("insert into zqLift_ctrldoors(lift_no,lock_no,ctrl_code) values(3,257,?)", {Zeros(31) + "1"});
    db.Run("insert into zqLift_ctrldoors(lift_no,lock_no,ctrl_code) values(2,999,?)", {QString(32, '1')});
    for (const bool guestDialog : {true, false}) {
        const TEncodedCard guest = guestDialog ? EncodeGuestCardFromStore(Card(27)) : EncodeCardFromStore(Card(27));
        EXPECT_TRUE(guest.Ok);
        EXPECT_EQ(BlockBytes(guest.Image.Data(), Lf() + 1, 0, 16), QByteArray::fromHex("C00000000000000000000001" "00000000"));
    }

    db.Run("insert into zqLift(lift_no,lift_name,begin_addr,end_addr,block_no,time_section,control_floor)"
           " values(2,'East',212,215,1,7,?)", {"1010000011111111" + Zeros(15) + "1"});
    TCardFrameChoices c;
    c.LiftEntry = "2 | East";
    const TEncodedCard setting = EncodeCardFromStore(Card(21), c);
    EXPECT_TRUE(setting.Ok);
    EXPECT_EQ(BlockBytes(setting.Image.Data(), Lf(), 6, 9), QByteArray::fromHex("000200D400D707140C"));
    EXPECT_EQ(BlockBytes(setting.Image.Data(), Lf() + 1, 0, 8), QByteArray::fromHex("A0FF000100000000"));

    for (int i = 99; i >= 0; --i)
        db.Run("insert into zqBlackList(card_type,card_no,subcard_no) values(?,?,?)", {i < 50 ? 34 : 25, 1000 + i, i % 7});
    const TEncodedCard terminating = EncodeCardFromStore(Card(35));
    EXPECT_TRUE(terminating.Ok);
    EXPECT_EQ(terminating.Image.Block(0)[11], 76);
    EXPECT_EQ(BlacklistRowCount(terminating.Image.Data(), Lf()), 100);
    const QList<TBlacklistEntry> entries = DecodeBlacklist(terminating.Image.Data());
    ASSERT_EQ(entries.size(), 76);
    EXPECT_EQ(entries[0].CardType, 25);
    EXPECT_EQ(entries[0].CardNo, 1050);
    EXPECT_EQ(entries[75].CardType, 34);
    EXPECT_EQ(entries[75].CardNo, 1025);
    EXPECT_TRUE(db.Boxes().isEmpty());
}

// A look-up that fails must not pass for a card: a terminating card without its
// blacklist, a setting card with blank sections or lift, a guest card without its
// floors would all be written as if nothing were wrong. The encoders still fill the
// image as far as they go, the database error box is shown, and the result is false.
TEST_P(CardOperations, FailedLookUpIsNoCard)
{
    struct Row {
        const char* table;
        int type;
        bool guestDialog;
    };
    const Row rows[] = {{"zqBlackList", 35, false}, {"zqLift", 21, false}, {"zqLift_ctrldoors", 27, false},
                        {"zqLift_ctrldoors", 27, true}};
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(r.table) + " " + std::to_string(r.type));
        TCardFrameChoices c;
        c.LiftEntry = "1 | Main";
        const auto encode = [&] {
            return r.guestDialog ? EncodeGuestCardFromStore(Card(r.type), c) : EncodeCardFromStore(Card(r.type), c);
        };
        EXPECT_TRUE(encode().Ok);
        db.Run(QString("alter table %1 rename to gone").arg(r.table));
        db.prompter->Clear();
        const TEncodedCard failed = encode();
        EXPECT_FALSE(failed.Ok);
        EXPECT_TRUE(db.Boxes().isEmpty());
        EXPECT_EQ(failed.Failure.Key(), "DB_MSG_0002");
        EXPECT_TRUE(failed.Failure.Text().contains("gone") || failed.Failure.Text().contains(r.table, Qt::CaseInsensitive))
            << failed.Failure.Text().toStdString();
        EXPECT_EQ(failed.Image.Block(0)[2], r.type);
        EXPECT_TRUE(EncodeCardFromStore(Card(34), c).Ok);  // a type that looks nothing up is unaffected
        db.Run(QString("alter table gone rename to %1").arg(r.table));
    }
    // The lift floor choice of the operator needs no look-up.
    db.Run("drop table zqLift_ctrldoors");
    db.prompter->Clear();
    TCardFrameChoices chosen;
    chosen.LiftChoiceConfirmed = true;
    EXPECT_TRUE(EncodeGuestCardFromStore(Card(27), chosen).Ok);
    EXPECT_TRUE(db.Boxes().isEmpty());
}

// The section codes of a setting card; a table that cannot be read leaves its codes
// at the defaults and fails the load, the other table is still read.
TEST_P(CardOperations, SettingCardSections)
{
    db.Run("delete from zqTimeSection");
    db.Run("delete from zqRoomSection");
    db.Run("insert into zqTimeSection(section_no,section_name,section_code) values(3,'Day','08001200')");
    db.Run("insert into zqTimeSection(section_no,section_name,section_code) values(25,'Late','21002359')");
    db.Run("insert into zqRoomSection(section_no,section_name,section_code) values(0,'All','0000065535')");
    TCardInfo info = Card(21);
    EXPECT_TRUE(LoadSettingCardSections(info));
    EXPECT_EQ(info.TimeCodes[3], "08001200" + Zeros(16));
    EXPECT_EQ(info.TimeCodes[0], Zeros(24));
    EXPECT_EQ(info.RoomCodes[0], "0000065535" + Zeros(20));

    db.Run("drop table zqTimeSection");
    EXPECT_FALSE(LoadSettingCardSections(info));
    EXPECT_EQ(info.TimeCodes[3], Zeros(24));
    EXPECT_EQ(info.RoomCodes[0], "0000065535" + Zeros(20));
    db.Run("drop table zqRoomSection");
    EXPECT_FALSE(LoadSettingCardSections(info));
    EXPECT_EQ(info.RoomCodes[0], Zeros(30));
}

// The stored keys of every row open the card; with no rows no sector opens; when they
// cannot be read the reader is not touched.
TEST_P(CardOperations, StoredKeysOpenTheCard)
{
    TFakeReaderInstall fake;
    TFakeCardState& card = *fake.state;
    db.SetSystemKeys({kOldKey, kNewKey});
    card.SetAllKeys(Key(kOldKey).data());
    const TCardReader reader = DeskCardReader();
    const TCardImage guest = EncodeCardFromStore(Card(27)).Image;
    ASSERT_EQ(WriteCardWithStoredKeys(reader, guest), 0);
    EXPECT_EQ(card.keys[2], Key(kNewKey));  // moved to the system in force
    TCardImage read;
    ASSERT_EQ(ReadCardWithStoredKeys(reader, kReadOrdinary, true, read), 0);
    EXPECT_EQ(BlockBytes(read.Data(), 0, 0, 16), BlockBytes(guest.Data(), 0, 0, 16));
    card.calls.clear();
    TCardInfo secret = Card(22);
    secret.SysKey = kNewKey;
    ASSERT_EQ(WriteCardWithStoredKeys(reader, EncodeCardFromStore(secret).Image, amToPrevious), 0);
    EXPECT_EQ(card.keys[2], Key(kOldKey));
    EXPECT_TRUE(db.Boxes().isEmpty());

    db.Run("delete from zqSysdata");
    card.calls.clear();
    const TCardResult written = WriteCardWithStoredKeys(reader, guest);
    const TCardResult readBack = ReadCardWithStoredKeys(reader, kReadOrdinary, true, read);
    EXPECT_EQ(written, -1);
    EXPECT_EQ(readBack, -1);
    EXPECT_EQ(MessageKeys(written.Warnings()) + MessageKeys(readBack.Warnings()),
              QStringList({"CARD_MSG_0068", "CARD_MSG_0068", "CARD_MSG_0068", "CARD_MSG_0068"}));
    EXPECT_TRUE(db.Boxes().isEmpty());
    EXPECT_TRUE(card.calls.filter("auth_key").isEmpty());

    db.Run("drop table zqSysdata");
    const int created = fake.Created();
    for (const bool write : {true, false}) {
        db.prompter->Clear();
        const TCardResult r = write ? WriteCardWithStoredKeys(reader, guest) : ReadCardWithStoredKeys(reader, kReadOrdinary, true, read);
        EXPECT_EQ(r, -1);
        EXPECT_TRUE(db.Boxes().isEmpty());
        EXPECT_EQ(MessageKeys(r.Warnings()), QStringList({"DB_MSG_0002"}));
    }
    EXPECT_EQ(fake.Created(), created);
}

// End to end on the virtual encoder: a guest card with the floors of its room written
// with the stored keys and read back.
TEST_P(CardOperations, GuestCardOnTheVirtualEncoder)
{
    SetCardPauseScale(0);
    db.Run("insert into zqLift_ctrldoors(lift_no,lock_no,ctrl_code) values(2,257,?)", {"0101" + Zeros(28)});
    const QString file = db.home->File("card.mfd");
    QString error;
    ASSERT_TRUE(TCardDump::Save(file, TCardDump::NewBlank(false), &error)) << qPrintable(error);
    ASSERT_TRUE(TVirtualReader().PutCard(file, &error)) << qPrintable(error);
    Settings().ReaderType = 0;

    const TEncodedCard guest = EncodeGuestCardFromStore(Card(27));
    ASSERT_TRUE(guest.Ok);
    ASSERT_EQ(WriteCardWithStoredKeys(DeskCardReader(), guest.Image), 0);
    TCardImage read;
    ASSERT_EQ(ReadCardWithStoredKeys(DeskCardReader(), kReadOrdinary, true, read), 0);
    SetCardPauseScale(1);
    EXPECT_EQ(HeaderValidity(read.Data()), THeaderValidity::Valid);
    EXPECT_EQ(LockNoOfHeader(read.Data()), 0x0101);
    EXPECT_EQ(LiftMasksOf(read.Data(), Lf(), 2), QStringList({Zeros(32), "0101" + Zeros(28)}));
    EXPECT_TRUE(db.Boxes().isEmpty());
}

ZV_BOTH_BACKENDS(CardOperations);
