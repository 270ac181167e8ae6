// ReadCard and WriteCard on the two real reader models: the virtual encoder (model 0,
// a dump file on the virtual reader) and the NFC encoder (model 1, libnfc's pn532_uart
// driver talking to the PN532 emulator), one at a time and both at once. The card file
// is inspected after each step.
#include "card/layout/uCardScramble.h"
#include "card/device/uCardDump.h"
#include "card/device/uCardGeometry.h"
#include "card/device/uReaderPool.h"
#include "card/device/uVirtualReader.h"
#include "card/layout/uCardDecode.h"
#include "card/layout/uCardEncoder.h"
#include "card/layout/uCardImage.h"
#include "card/protocol/uCardProtocol.h"
#include "tests/card/device/uEmulatedReader.h"
#include "tests/card/layout/uCardTestHome.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <thread>

namespace {
const char* const kNewKey = "22222222FFFF";
const char* const kOldKey = "11111111FFFF";
const char* const kForeignKey = "A0A1A2A3A4A5";

QByteArray KeyBytes(const char* text) { return QByteArray::fromHex(text); }

class CardOnReader : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override
    {
        SetCardPauseScale(0);
        file = home.home.File("card.mfd");
    }
    void TearDown() override
    {
        emulator.reset();
        SetCardPauseScale(1);
    }

    // A blank card as supplied (transport keys), or with every sector on one key.
    void NewCard(bool large, const char* keyText = nullptr)
    {
        QByteArray dump = TCardDump::NewBlank(large);
        if (keyText)
            for (int s = 0; s < SectorCountOfSize(dump.size()); ++s)
                dump.replace(TrailerOfSector(s) * 16, 6, KeyBytes(keyText));
        SaveDump(dump);
    }
    void SaveDump(const QByteArray& dump)
    {
        QString error;
        ASSERT_TRUE(TCardDump::Save(file, dump, &error)) << qPrintable(error);
    }
    QByteArray Dump() const
    {
        QByteArray dump;
        QString error;
        EXPECT_TRUE(TCardDump::Load(file, dump, &error)) << qPrintable(error);
        return dump;
    }
    QByteArray SectorKey(const QByteArray& dump, int sector) const { return dump.mid(TrailerOfSector(sector) * 16, 6); }

    // Puts the card file on the reader of the model under test.
    void Insert()
    {
        emulator.reset();
        if (GetParam() == 0) {
            Settings().ReaderType = 0;
            QString error;
            ASSERT_TRUE(TVirtualReader().PutCard(file, &error)) << qPrintable(error);
        } else {
            emulator = std::make_unique<TEmulatedReader>(file);
            ASSERT_TRUE(emulator->Ok()) << qPrintable(emulator->Error());
        }
    }
    void TakeCardAway()
    {
        if (emulator)
            emulator->Emulator().SetCardPresent(false);
        else
            TVirtualReader().TakeCard(nullptr);
    }

    static TCardInfo Card(int type)
    {
        TCardInfo info;
        info.SysCode = 0x0234;
        info.CardType = type;
        info.CardNo = 300 + type;
        info.SubNo = 2;
        info.CardTime = QDateTime(QDate(2031, 1, 2), QTime(3, 4));
        info.SysKey = kNewKey;
        info.LockNo = 0x0102;
        info.DrinkCount = 3;
        for (int n = 0; n < kCardSections; ++n) {
            info.TimeCodes[n] = QString("0800%1").arg(n + 10) + QString(18, '0');
            info.RoomCodes[n] = QString("%1").arg(n * 100, 5, 10, QChar('0')) + QString(25, '9');
        }
        return info;
    }
    static int ReadKindOf(int type) { return type == 31 ? kQueryPartA : type == 32 ? kReadSecurity : kReadOrdinary; }
    static QByteArray Block(const uint8_t* image, int n) { return QByteArray(reinterpret_cast<const char*>(image) + 16 * n, 16); }

    void Encode(const TCardInfo& info, const TCardFrameChoices& c = {}, const TCardRows& rows = {})
    {
        image = EncodeCard(info, c, rows).Image;
    }
    // WriteCard of the image Encode left: its type byte says how it is written.
    int Write(int type, int mode = amMoveToCurrent)
    {
        EXPECT_EQ(image.CardType(), type);
        last = WriteCard(DeskCardReader(), image, home.keys, mode);
        return last;
    }
    int Read(int kind) { return last = ReadCard(DeskCardReader(), kind, true, home.keys, LastReadCard()); }
    TCardResult last;  // what the last Write or Read answered

    TCardTestHome home;
    TCardImage image;
    QString file;
    std::unique_ptr<TEmulatedReader> emulator;
};

QByteArray Scrambled(QByteArray plain, const QByteArray& dump)
{
    ScrambleCardData(reinterpret_cast<uint8_t*>(plain.data()), reinterpret_cast<const uint8_t*>(dump.constData()),
                     plain.size());
    return plain;
}
}  // namespace

// Every card type on a small and a large card: what WriteCard puts on the card is what
// ReadCard gives back, the header scrambled on the card and plain in both images. A
// type whose record area needs a large card leaves a small one as it was.
TEST_P(CardOnReader, RoundTripOfEveryType)
{
    TCardRows rows;
    rows.Blacklist = {{34, 12, 1}};
    const int L = Settings().LockSector, Lf = Settings().LiftSector;
    for (const bool large : {false, true}) {
        for (int type : {21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 34, 35, 36, 50}) {
            SCOPED_TRACE(QString("%1 card, type %2").arg(large ? "4K" : "1K").arg(type).toStdString());
            NewCard(large);
            Insert();
            Encode(Card(type), {}, rows);
            const bool fits = large || (type != 21 && type != 31 && type != 35);
            home.prompter.Clear();
            const QByteArray blank = Dump();
            ASSERT_EQ(Write(type, 0), fits ? 0 : -1);
            EXPECT_TRUE(home.prompter.Texts().isEmpty());
            const QByteArray dump = Dump();
            if (!fits) {
                // Refused before the first block: no header without its record area.
                EXPECT_EQ(MessageKeys(last.Warnings()), QStringList({"CARD_MSG_0096"}));
                EXPECT_EQ(dump, blank);
                continue;
            }

            std::memset(ReadImage(), 0xA5, kReadImageSize);
            ASSERT_EQ(Read(ReadKindOf(type)), large || type == 32 || ReadKindOf(type) == 22 ? 0 : -1);
            QList<int> blocks = {0, 1, 2, Lf, Lf + 1, Lf + 2};
            if (large || type == 32) {
                const TRecordRange range = RecordRangeOf(type, ReadKindOf(type), Settings().StartSector, Settings().EndSector);
                for (int e = range.First; e <= range.Last; ++e)
                    if (!IsTrailerBlock(CardBlockOfLogical(e))) blocks << e;
            }
            for (int b : blocks) EXPECT_EQ(Block(ReadImage(), b).toHex(), Block(image.Data(), b).toHex()) << "image block " << b;

            EXPECT_EQ(dump.mid(16 * L, 16), Scrambled(Block(image.Data(), 0), dump));
            EXPECT_EQ(dump.mid(16 * (L + 1), 16), Scrambled(Block(image.Data(), 1), dump));
            EXPECT_EQ(dump.mid(16 * (L - 1), 16), Scrambled(Block(image.Data(), 2), dump));
            EXPECT_EQ(dump.mid(16 * Lf, 16), Scrambled(Block(image.Data(), Lf), dump));
            EXPECT_EQ(dump.mid(16 * (Lf + 1), 32), QByteArray(reinterpret_cast<const char*>(image.Block(Lf + 1)), 32));

            // The card tool's decoder sees the same header and lift area.
            std::vector<uint8_t> fromDump(kReadImageSize, 0);
            ASSERT_TRUE(ReadImageOfDump(dump, L, Lf, fromDump.data()));
            for (int b : {0, 1, 2, Lf, Lf + 1, Lf + 2}) EXPECT_EQ(Block(fromDump.data(), b), Block(ReadImage(), b)) << b;
        }
    }
}

// A card of an older system: reading (mode 3) leaves the fixed sectors alone, the
// first write moves every sector it touches to the current key, with valid trailers.
TEST_P(CardOnReader, BlankCardMovesToTheCurrentKey)
{
    home.SetSystemKeys({Settings().FactoryKey, kNewKey});  // the default row, then a new system
    NewCard(true);
    Insert();
    ASSERT_EQ(Read(22), 0);
    QByteArray dump = Dump();
    EXPECT_EQ(SectorKey(dump, 2), KeyBytes("FFFFFFFFFFFF"));
    EXPECT_EQ(SectorKey(dump, 3), KeyBytes("FFFFFFFFFFFF"));

    Encode(Card(27));
    ASSERT_EQ(Write(27, 0), 0);
    dump = Dump();
    EXPECT_EQ(SectorKey(dump, 2), KeyBytes(kNewKey));
    EXPECT_EQ(SectorKey(dump, 3), KeyBytes(kNewKey));
    EXPECT_EQ(SectorKey(dump, 4), KeyBytes("FFFFFFFFFFFF"));

    Encode(Card(21));
    ASSERT_EQ(Write(21, 0), 0);
    dump = Dump();
    for (int s = 0; s < 40; ++s) {
        const bool touched = s == 2 || s == 3 || s >= 16;
        EXPECT_EQ(SectorKey(dump, s), KeyBytes(touched ? kNewKey : "FFFFFFFFFFFF")) << "sector " << s;
        EXPECT_TRUE(AccessBitsValid(reinterpret_cast<const uint8_t*>(dump.constData()) + TrailerOfSector(s) * 16 + 6)) << s;
    }
    std::memset(ReadImage(), 0, kReadImageSize);
    ASSERT_EQ(Read(22), 0);  // the new key opens the card
    EXPECT_EQ(Block(ReadImage(), 0), Block(image.Data(), 0));
}

// The keys of a secret card: mode 1 the previous system's (with one row, that row's),
// mode 2 the factory key.
TEST_P(CardOnReader, SecretCardKeys)
{
    struct Row { QStringList rows; int mode; const char* key; };
    const Row rows[] = {
        {{kNewKey}, amToPrevious, kNewKey},
        {{kNewKey}, amToFactory, "FFFFFFFFFFFF"},
        {{kOldKey, kNewKey}, amToPrevious, kOldKey},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.key);
        home.SetSystemKeys(r.rows);
        NewCard(false, kNewKey);
        Insert();
        Encode(Card(22));
        ASSERT_EQ(Write(22, r.mode), 0);
        const QByteArray dump = Dump();
        EXPECT_EQ(SectorKey(dump, 2), KeyBytes(r.key));
        EXPECT_EQ(SectorKey(dump, 3), KeyBytes(r.key));
        EXPECT_EQ(SectorKey(dump, 4), KeyBytes(kNewKey));
        EXPECT_EQ(dump.mid(16 * 9 + 11, 4), Scrambled(Block(image.Data(), 0), dump).mid(11, 4));
    }
}

TEST_P(CardOnReader, Failures)
{
    struct Row {
        const char* name;
        std::function<void()> arrange;
        int writeType;  // 0: a read
        QStringList boxes;
    };
    const Row rows[] = {
        {"no card on the reader", [this] { NewCard(false); Insert(); TakeCardAway(); }, 27, {"CARD_MSG_0067"}},
        {"no card on the reader (read)", [this] { NewCard(false); Insert(); TakeCardAway(); }, 0, {"CARD_MSG_0067"}},
        {"card of another system", [this] { NewCard(false, kForeignKey); Insert(); }, 27, {"CARD_MSG_0068", "CARD_MSG_0068"}},
        {"card of another system (read)", [this] { NewCard(true, kForeignKey); Insert(); }, 0, {"CARD_MSG_0068", "CARD_MSG_0068"}},
        {"no stored keys", [this] { home.keys.Clear(); NewCard(false); Insert(); }, 27, {"CARD_MSG_0068", "CARD_MSG_0068"}},
        {"no stored keys (read)", [this] { home.keys.Clear(); NewCard(false); Insert(); }, 0, {"CARD_MSG_0068", "CARD_MSG_0068"}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        home.SetSystemKeys({Settings().FactoryKey});
        r.arrange();
        Encode(Card(27));
        home.prompter.Clear();
        EXPECT_EQ(r.writeType ? Write(r.writeType, 0) : Read(22), -1);
        EXPECT_EQ(MessageKeys(last.Warnings()), r.boxes);
        EXPECT_TRUE(home.prompter.Texts().isEmpty());
    }
    if (GetParam() == 1) {  // a card that refuses writes: a fixed block fails, no box
        home.SetSystemKeys({Settings().FactoryKey});
        NewCard(false);
        Insert();
        emulator->Emulator().SetRefuseWrites(true);
        home.prompter.Clear();
        EXPECT_EQ(Write(27, 0), -1);
        EXPECT_TRUE(last.Warnings().Messages().isEmpty());
        EXPECT_TRUE(home.prompter.Texts().isEmpty()) << qPrintable(home.prompter.Texts().join("|"));
    }
}

// A terminating card does not fit a small card: it is refused before its header is
// written, and the same card then takes a card that fits.
TEST_P(CardOnReader, TerminatingCardOnSmallCard)
{
    TCardRows rows;
    rows.Blacklist = {{25, 0, 0}, {25, 1, 0}, {25, 2, 0}};
    NewCard(false);
    Insert();
    Encode(Card(35), {}, rows);
    EXPECT_EQ(Write(35, 0), -1);
    EXPECT_EQ(MessageKeys(last.Warnings()), QStringList({"CARD_MSG_0096"}));
    EXPECT_TRUE(home.prompter.Texts().isEmpty());
    ASSERT_EQ(Read(22), 0);
    EXPECT_EQ(ReadImage()[2], 0);
    Encode(Card(27));
    ASSERT_EQ(Write(27, 0), 0);
    ASSERT_EQ(Read(22), 0);
    EXPECT_EQ(ReadImage()[2], 27);
}

// Query card part C: logical blocks 447..637 from card blocks 64..254, key blocks
// skipped (their image blocks keep what they had).
TEST_P(CardOnReader, QueryCardPartC)
{
    NewCard(true);
    Insert();
    TCardFrameChoices c;
    c.QueryPart = "C";
    Encode(Card(31), c);
    ASSERT_EQ(Write(31, 0), 0);
    emulator.reset();
    QByteArray dump = Dump();
    for (int b = 64; b < 256; ++b)
        if (!IsTrailerBlock(b)) dump.replace(16 * b, 16, QByteArray(16, char(b)));
    SaveDump(dump);
    Insert();

    std::memset(ReadImage(), 0xA5, kReadImageSize);
    ASSERT_EQ(Read(kQueryPartC), 0);
    EXPECT_EQ(ReadImage()[11], 'C');
    for (int e = 447; e <= 637; ++e) {
        const int c = e - 383;
        EXPECT_EQ(Block(ReadImage(), e), QByteArray(16, IsTrailerBlock(c) ? char(0xA5) : char(c))) << e;
    }
    for (int e : {64, 255, 256, 446}) EXPECT_EQ(Block(ReadImage(), e), QByteArray(16, char(0xA5))) << e;
}

// A security card on a small card: its record area StartSector..EndSector is read.
TEST_P(CardOnReader, SecurityCardOnSmallCard)
{
    NewCard(false);
    Insert();
    Encode(Card(32));
    ASSERT_EQ(Write(32, 0), 0);
    emulator.reset();
    QByteArray dump = Dump();
    for (int b = 16; b < 64; ++b)
        if (!IsTrailerBlock(b) && (b < 8 || b > 14)) dump.replace(16 * b, 16, QByteArray(16, char(b)));
    SaveDump(dump);
    Insert();

    std::memset(ReadImage(), 0xA5, kReadImageSize);
    ASSERT_EQ(Read(kReadSecurity), 0);
    for (int e = 16; e < 64; ++e) {
        const bool read = e >= Settings().StartSector && e <= Settings().EndSector && !IsTrailerBlock(e);
        EXPECT_EQ(Block(ReadImage(), e), QByteArray(16, read ? char(e) : char(0xA5))) << e;
    }
}

// The encoder kept open between jobs: each job takes the card then on the reader (a
// second card put in the first one's place gets its own serial's header), a job without
// a card fails and the next one opens the encoder afresh. On the PN532 only the first
// job opens and initialises it; the following ones send the card's commands alone.
TEST_P(CardOnReader, KeptOpenEncoderTakesEachCard)
{
    struct TKeepOpen {
        TKeepOpen() { KeepCardReadersOpen(60); }
        ~TKeepOpen() { KeepCardReadersOpen(0); }
    } keep;
    home.SetSystemKeys({Settings().FactoryKey});
    const QString second = home.home.File("second.mfd");
    QString error;
    QByteArray other = TCardDump::NewBlank(false);
    ASSERT_TRUE(TCardDump::Save(second, other, &error)) << qPrintable(error);
    NewCard(false);
    Insert();
    Encode(Card(27));
    ASSERT_EQ(Write(27, 0), 0);
    EXPECT_EQ(KeptCardReaders(), 1);
    if (emulator) {
        emulator->Emulator().ResetCounts();
        ASSERT_TRUE(emulator->Emulator().LoadCard(second.toStdString()));
    } else {
        ASSERT_TRUE(TVirtualReader().PutCard(second, &error)) << qPrintable(error);
    }
    ASSERT_EQ(Write(27, 0), 0);
    QByteArray dump;
    ASSERT_TRUE(TCardDump::Load(second, dump, &error));
    EXPECT_EQ(dump.mid(16 * Settings().LockSector, 16), Scrambled(Block(image.Data(), 0), dump));
    if (emulator) {
        const std::map<std::string, int> counts = emulator->Emulator().CommandCounts();
        EXPECT_EQ(counts.count("firmware") + counts.count("sam-configuration") + counts.count("power-down"), 0u);
        EXPECT_EQ(counts.at("list-target"), 1);
        EXPECT_EQ(counts.at("mifare-auth"), 2);
        EXPECT_EQ(counts.at("mifare-write"), 6);
        EXPECT_LE(emulator->Emulator().Commands(), 12);
    }
    TakeCardAway();
    home.prompter.Clear();
    EXPECT_EQ(Write(27, 0), -1);
    EXPECT_EQ(MessageKeys(last.Warnings()), QStringList({"CARD_MSG_0067"}));
    EXPECT_TRUE(home.prompter.Texts().isEmpty());
    EXPECT_EQ(KeptCardReaders(), 0);
    if (emulator)
        emulator->Emulator().SetCardPresent(true);
    else
        ASSERT_TRUE(TVirtualReader().PutCard(second, &error)) << qPrintable(error);
    EXPECT_EQ(Write(27, 0), 0);
    CloseIdleCardReaders(true);
    EXPECT_EQ(KeptCardReaders(), 0);
}

INSTANTIATE_TEST_SUITE_P(Models, CardOnReader, ::testing::Values(0, 1),
                         [](const auto& info) { return info.param == 0 ? std::string("Virtual") : std::string("Nfc"); });

// Two encoders of different kinds written at the same time from two threads: the
// encoder, the image and the keys are all a write takes, so each card gets its own
// image and the reader settings are never looked at for which encoder to use.
TEST(TwoEncoders, WriteTheirOwnImagesAtTheSameTime)
{
    TCardTestHome home;
    SetCardPauseScale(0);
    const QString virtualFile = home.home.File("virtual.mfd"), nfcFile = home.home.File("nfc.mfd");
    QString error;
    ASSERT_TRUE(TCardDump::Save(virtualFile, TCardDump::NewBlank(true), &error)) << qPrintable(error);
    ASSERT_TRUE(TCardDump::Save(nfcFile, TCardDump::NewBlank(false), &error)) << qPrintable(error);
    TCardReader virtualReader;
    virtualReader.VirtualName = QStringLiteral("second");
    ASSERT_TRUE(TVirtualReader(virtualReader.VirtualName).PutCard(virtualFile, &error)) << qPrintable(error);
    TEmulatedReader emulator(nfcFile, TEmulatedReader::TSettingsUse::Untouched);
    ASSERT_TRUE(emulator.Ok()) << qPrintable(emulator.Error());
    TCardReader nfcReader;
    nfcReader.Model = 1;
    nfcReader.Device = emulator.PtyPath();
    // The settings name an encoder that is neither of them.
    Settings().ReaderType = 2;

    TCardInfo guest;
    guest.SysCode = 0x0234;
    guest.CardType = 27;
    guest.CardNo = 40002;
    guest.LockNo = 257;
    guest.CardTime = QDateTime(QDate(2031, 1, 2), QTime(12, 0));
    TCardInfo staff = guest;
    staff.CardType = 34;
    staff.CardNo = 77;
    const TCardImage guestImage = EncodeCard(guest).Image, staffImage = EncodeCard(staff).Image;
    int virtualResult = -1, nfcResult = -1;
    for (int round = 0; round < 5; ++round) {
        std::thread first([&] { virtualResult = WriteCard(virtualReader, guestImage, home.keys); });
        std::thread second([&] { nfcResult = WriteCard(nfcReader, staffImage, home.keys); });
        first.join();
        second.join();
        ASSERT_EQ(virtualResult, 0) << round;
        ASSERT_EQ(nfcResult, 0) << round;
    }
    EXPECT_TRUE(home.prompter.Texts().isEmpty()) << qPrintable(home.prompter.Texts().join("|"));
    for (const auto& [reader, written] : {std::pair{virtualReader, &guestImage}, std::pair{nfcReader, &staffImage}}) {
        TCardImage read;
        ASSERT_EQ(ReadCard(reader, kReadOrdinary, false, home.keys, read), 0);
        for (int b : {0, 1, 2, Settings().LiftSector, Settings().LiftSector + 1, Settings().LiftSector + 2})
            EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(read.Block(b)), 16),
                      QByteArray(reinterpret_cast<const char*>(written->Block(b)), 16))
                << "encoder " << reader.Model << ", block " << b;
    }
    SetCardPauseScale(1);
}
