// ReadCard, WriteCard and AuthSector against a scripted reader: the sequence of
// reader operations, every row of the failure table, and the key handling.
#include "card/layout/uCardScramble.h"
#include "card/layout/uCardEncoder.h"
#include "card/layout/uCardImage.h"
#include "card/protocol/uCardProgress.h"
#include "card/device/uReaderPool.h"
#include "card/protocol/uCardProtocol.h"
#include "tests/card/layout/uCardTestHome.h"
#include "tests/card/protocol/uFakeCardDevice.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

#include <functional>

namespace {
const char* const kOldKey = "11111111FFFF";
const char* const kNewKey = "22222222FFFF";

std::array<uint8_t, 6> Key(const char* text)
{
    std::array<uint8_t, 6> k{};
    KeyBytesOfText(text, k.data());
    return k;
}

class CardProtocol : public ::testing::Test {
protected:
    void SetUp() override
    {
        home.SetSystemKeys({kOldKey, kNewKey});
        card().SetAllKeys(Key(kNewKey).data());
    }
    TFakeCardState& card() { return *fake.state; }
    // The keys of the warnings the last operation answered with; the protocol itself
    // shows nothing.
    QStringList Boxes() const
    {
        EXPECT_TRUE(home.prompter.Texts().isEmpty()) << home.prompter.Texts().join(" | ").toStdString();
        QStringList keys;
        for (const TOutcomeMessage& m : last.Warnings().Messages()) {
            EXPECT_EQ(m.Box, TMsgKind::Warning);
            keys << m.Key;
        }
        return keys;
    }
    // WriteCard of the image EncodeType left: its type byte says how it is written.
    int Write(int type, int mode = amMoveToCurrent)
    {
        EXPECT_EQ(image.CardType(), type);
        last = WriteCard(DeskCardReader(), image, home.keys, mode);
        return last;
    }
    int Read(int kind, bool beep = true) { return last = ReadCard(DeskCardReader(), kind, beep, home.keys, read); }
    void EncodeType(int type)
    {
        TCardInfo info;
        info.CardType = type;
        info.CardNo = 5;
        info.SysKey = kNewKey;
        image = EncodeCard(info).Image;
    }

    TCardTestHome home;
    TCardImage image;
    TCardImage read;
    TCardResult last;
    TFakeReaderInstall fake;
};

struct TFailureRow {
    const char* name;
    std::function<void(TFakeCardState&)> script;
    char op;          // 'W' WriteCard of an image of type `kind`, 'R' ReadCard(kind)
    int kind;
    QStringList boxes;
    int cardType = 27;  // for reads: the card written on the reader before the script applies
};
}  // namespace

// Every failure ends with -1, the named warnings (or none), and the reader closed and
// released.
TEST_F(CardProtocol, FailureTable)
{
    const QStringList none;
    const std::vector<TFailureRow> rows = {
        {"init -21 (busy)", [](TFakeCardState& s) { s.initStatus = csPortBusy; }, 'W', 27, {"CARD_MSG_0094"}},
        {"init -20 (no port)", [](TFakeCardState& s) { s.initStatus = csPortNotFound; }, 'R', 22, {"CARD_MSG_0093"}},
        {"init other", [](TFakeCardState& s) { s.initStatus = csOpenFailed; }, 'W', 27, {"CARD_MSG_0065"}},
        {"auth_dev", [](TFakeCardState& s) { s.authDevStatus = csDeviceKey; }, 'R', 22, {"CARD_MSG_0066"}},
        {"no card", [](TFakeCardState& s) { s.kind = ckNone; }, 'W', 27, {"CARD_MSG_0067"}},
        {"odd card kind", [](TFakeCardState& s) { s.kind = 96; }, 'R', 22, {"CARD_MSG_0067"}},
        {"rd_snr", [](TFakeCardState& s) { s.snrStatus = csNoCard; }, 'W', 27, {"CARD_MSG_0067"}},
        {"no stored key opens (write)", [](TFakeCardState& s) { s.SetAllKeys(Key("A0A1A2A3A4A5").data()); }, 'W', 27,
         {"CARD_MSG_0068", "CARD_MSG_0068"}},
        {"no stored key opens (read)", [](TFakeCardState& s) { s.SetAllKeys(Key("A0A1A2A3A4A5").data()); }, 'R', 22,
         {"CARD_MSG_0068", "CARD_MSG_0068"}},
        {"lift sector on a foreign key", [](TFakeCardState& s) { s.keys[3] = Key("A0A1A2A3A4A5"); }, 'R', 22,
         {"CARD_MSG_0068"}},
        {"fixed block not written", [](TFakeCardState& s) { s.failWrites[8] = 1; }, 'W', 27, none},
        {"fixed block not read", [](TFakeCardState& s) { s.failReads[13] = 1; }, 'R', 22, none},
        {"terminating card on a small card", [](TFakeCardState& s) { s.kind = ckClassic1K; }, 'W', 35, {"CARD_MSG_0096"}},
        {"setting card on a small card", [](TFakeCardState& s) { s.kind = ckClassic1K; }, 'W', 21, {"CARD_MSG_0096"}},
        {"query card on a small card", [](TFakeCardState& s) { s.kind = ckClassic1K; }, 'W', 31, {"CARD_MSG_0096"}},
        {"query card part on a small card", [](TFakeCardState& s) { s.kind = ckClassic1K; }, 'R', 66, none, 31},
        {"card gone before the record area", [](TFakeCardState& s) { s.laterKinds = {ckNone}; }, 'W', 31, none},
        {"record block fails 4 times (write)", [](TFakeCardState& s) { s.failWrites[70] = 4; }, 'W', 21, none},
        {"record block fails 4 times (read)", [](TFakeCardState& s) { s.failReads[200] = 4; }, 'R', 65, none, 31},
        {"record sector on a foreign key", [](TFakeCardState& s) { s.keys[30] = Key("A0A1A2A3A4A5"); }, 'W', 31, none},
    };
    for (const TFailureRow& row : rows) {
        SCOPED_TRACE(row.name);
        *fake.state = TFakeCardState();
        card().SetAllKeys(Key(kNewKey).data());
        if (row.op == 'R') {
            EncodeType(row.cardType);
            ASSERT_EQ(Write(row.cardType), 0);
        }
        EncodeType(row.op == 'W' ? row.kind : 27);
        card().calls.clear();
        card().exited = card().released = false;
        row.script(card());
        home.prompter.Clear();
        EXPECT_EQ(row.op == 'W' ? Write(row.kind) : Read(row.kind, true), -1);
        EXPECT_EQ(Boxes(), row.boxes);
        EXPECT_TRUE(card().exited);
        EXPECT_TRUE(card().released);
        EXPECT_FALSE(card().calls.contains("beep"));
        EXPECT_EQ(card().calls.last(), QString("exit_dev"));
    }
}

// Three failures of a record block are retried; the fourth attempt succeeds.
TEST_F(CardProtocol, RecordBlockRetries)
{
    EncodeType(21);
    card().failWrites[70] = 3;
    EXPECT_EQ(Write(21), 0);
    EXPECT_EQ(card().writesOf(70), 4);
    card().failWrites[70] = 4;
    card().calls.clear();
    EXPECT_EQ(Write(21), -1);
    EXPECT_EQ(card().writesOf(70), 4);
    EXPECT_EQ(card().writesOf(72), 0);  // the loop ends at the failed block
}

TEST_F(CardProtocol, ReaderTypeOutOfRangeTouchesNothing)
{
    EncodeType(27);
    for (int type : {2, -1}) {
        Settings().ReaderType = type;
        EXPECT_EQ(Write(27), -1);
        EXPECT_EQ(Read(22, true), -1);
    }
    EXPECT_EQ(fake.Created(), 0);
    EXPECT_TRUE(Boxes().isEmpty());
}

// The operation sequence of a guest card write on a large card: the port at 9600
// whatever the settings say, the device key, header blocks L, L+1, L-1, the lift
// area, the pause, the beep, exit_dev. A card without a record area is not looked
// at again after the pause.
TEST_F(CardProtocol, WriteSequence)
{
    Settings().ReaderBaud = 19200;
    Settings().ReaderPort = 2;
    Settings().ReaderKey = "A3B4C5";
    EncodeType(27);
    ASSERT_EQ(Write(27), 0);
    const QStringList expected = {
        "init_dev 2 9600", "auth_dev 0 3 A3B4C5", "card_kind 0", "rd_snr 131 4",
        "auth_key 9 22222222FFFF", "wr_card 9 0", "wr_card 10 0", "wr_card 8 0",
        "auth_key 12 22222222FFFF", "wr_card 12 0", "wr_card 13 0", "wr_card 14 0",
        "pause 300", "beep", "exit_dev"};
    EXPECT_EQ(card().calls, expected);
    EXPECT_TRUE(card().released);
}

// A record area's sector is opened once for its blocks (the setting card's sectors
// 16..29 after the re-keying of 16..39); a failed block opens it again.
TEST_F(CardProtocol, RecordSectorOpenedOnce)
{
    const auto recordAuths = [this] {
        return card().calls.filter(QRegularExpression("^auth_key (6[4-9]|[7-9][0-9]|10[0-9]|11[0-7]) ")).size();
    };
    EncodeType(21);
    ASSERT_EQ(Write(21), 0);
    EXPECT_EQ(card().calls.filter(QRegularExpression("^auth_key ")).size(), 2 + 24 + 14);
    card().calls.clear();
    card().failWrites[70] = 1;
    ASSERT_EQ(Write(21), 0);
    EXPECT_EQ(card().writesOf(70), 2);
    card().calls.clear();
    ASSERT_EQ(Read(22, false), 0);
    EXPECT_EQ(recordAuths(), 14);
}

// With the encoder kept open, init_dev and auth_dev come once; a failed operation closes
// it and the next one opens it again, as do other reader settings; closing the idle
// ones ends it.
TEST_F(CardProtocol, KeptOpenReader)
{
    struct TKeepOpen {
        TKeepOpen() { KeepCardReadersOpen(60); }
        ~TKeepOpen() { KeepCardReadersOpen(0); }
    } keep;
    EncodeType(27);
    const auto opens = [this] { return card().calls.filter("init_dev").size(); };
    ASSERT_EQ(Write(27), 0);
    ASSERT_EQ(Write(27), 0);
    ASSERT_EQ(Read(22), 0);
    EXPECT_EQ(opens(), 1);
    EXPECT_EQ(card().calls.filter("auth_dev").size(), 1);
    EXPECT_FALSE(card().calls.contains("exit_dev"));
    EXPECT_EQ(KeptCardReaders(), 1);

    card().failWrites[9] = 1;
    EXPECT_EQ(Write(27), -1);
    EXPECT_EQ(card().calls.last(), QString("exit_dev"));
    EXPECT_EQ(KeptCardReaders(), 0);
    ASSERT_EQ(Write(27), 0);
    EXPECT_EQ(opens(), 2);

    Settings().ReaderKey = Settings().ReaderKey == "010203" ? "040506" : "010203";
    card().calls.clear();
    ASSERT_EQ(Write(27), 0);
    EXPECT_EQ(card().calls.first(), QString("exit_dev"));  // the encoder of the old settings
    EXPECT_EQ(opens(), 1);
    EXPECT_EQ(fake.Created(), 3);

    card().calls.clear();
    CloseIdleCardReaders(true);
    EXPECT_EQ(card().calls, QStringList({"exit_dev"}));
    EXPECT_EQ(KeptCardReaders(), 0);
}

// The header is scrambled on the card with the serial and the mask, the image stays plain.
TEST_F(CardProtocol, HeaderScrambledOnTheCardOnly)
{
    Settings().ScrambleMask = "5A3CA5C3";
    EncodeType(27);
    const QByteArray plain(reinterpret_cast<const char*>(image.Data()), 16 * 16);
    ASSERT_EQ(Write(27), 0);
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(image.Data()), 16 * 16), plain);
    const uint8_t pad[4] = {0xDE ^ 0x5A, 0xAD ^ 0x3C, 0xBE ^ 0xA5, 0xEF ^ 0xC3};
    const int cardOf[3] = {9, 10, 8};
    for (int i = 0; i < 48; ++i)
        EXPECT_EQ(card().blocks[cardOf[i / 16] * 16 + i % 16], uint8_t(plain[i] ^ pad[i % 4])) << i;
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(card().blocks[12 * 16 + i], uint8_t(plain[12 * 16 + i] ^ pad[i % 4])) << i;
        EXPECT_EQ(card().blocks[13 * 16 + i], uint8_t(plain[13 * 16 + i])) << i;  // only block Lf is scrambled
    }
    uint8_t bytes[7] = {1, 2, 3, 4, 5, 6, 7};
    const uint8_t serial[4] = {0, 0, 0, 0};
    ScrambleCardData(bytes, serial, 7);  // one whole group only
    EXPECT_EQ(bytes[4], 5);
    ScrambleCardData(bytes, serial, 3);
    EXPECT_EQ(bytes[0], 1 ^ 0x5A);
}

// The mode byte of the record area: the write gets the card kind, the read the card type.
TEST_F(CardProtocol, RecordAreaModeBytes)
{
    EncodeType(35);
    ASSERT_EQ(Write(35), 0);
    EXPECT_TRUE(card().calls.contains("wr_card 64 112"));
    EXPECT_TRUE(card().calls.contains("wr_card 88 112"));
    EXPECT_FALSE(card().calls.contains("wr_card 89 112"));
    EXPECT_FALSE(card().calls.filter(QRegularExpression("^wr_card (67|71|75|79|83|87) ")).size());
    card().calls.clear();
    ASSERT_EQ(Read(22, false), 0);
    EXPECT_TRUE(card().calls.contains("rd_Card 64 35"));
    EXPECT_TRUE(card().calls.contains("rd_Card 117 35"));
    EXPECT_FALSE(card().calls.contains("beep"));
}

// AuthSector with the stored keys: which key opens, what the sector carries afterwards.
TEST_F(CardProtocol, AuthSectorModes)
{
    struct Row {
        QStringList rows;
        const char* cardKey;
        int mode;
        bool result;
        const char* keyAfter;
    };
    const Row rows[] = {
        {{kOldKey, kNewKey}, kOldKey, amOpenOnly, true, kOldKey},
        {{kOldKey, kNewKey}, kOldKey, amMoveToCurrent, true, kNewKey},
        {{kOldKey, kNewKey}, kNewKey, amMoveToCurrent, true, kNewKey},
        {{kOldKey, kNewKey}, kNewKey, amToPrevious, true, kOldKey},
        {{kOldKey, kNewKey}, kNewKey, amToFactory, true, "FFFFFFFFFFFF"},
        {{kNewKey}, kNewKey, amToPrevious, true, kNewKey},
        {{kNewKey}, kNewKey, amToFactory, true, "FFFFFFFFFFFF"},
        {{kOldKey, kNewKey}, "FFFFFFFFFFFF", amMoveToCurrent, false, "FFFFFFFFFFFF"},
        {{}, kNewKey, amOpenOnly, false, kNewKey},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.rows.join(",").toStdString() + " card " + r.cardKey + " mode " + std::to_string(r.mode));
        home.SetSystemKeys(r.rows);
        card().keys[5] = Key(r.cardKey);
        card().calls.clear();
        TFakeCardDevice device(fake.state);
        EXPECT_EQ(AuthSector(device, 21, r.mode, home.keys), r.result);
        EXPECT_EQ(card().keys[5], Key(r.keyAfter));
        if (r.mode == amOpenOnly) { EXPECT_TRUE(card().calls.filter("change_key").isEmpty()); }
    }
}

// The keys handed in are all a write uses: a system change or another factory key
// taken up while a job holds its keys does not reach its cards.
TEST_F(CardProtocol, TheKeysHandedInAreTheOnlyKeys)
{
    home.SetSystemKeys({kOldKey, kNewKey});
    Globals().SectorKey = "A0A1A2A3A4A5";
    Settings().FactoryKey = "B0B1B2B3B4B5";
    for (const auto& [mode, keyAfter] : {std::pair{amMoveToCurrent, kNewKey}, std::pair{amToFactory, "FFFFFFFFFFFF"}}) {
        SCOPED_TRACE(mode);
        card().keys[5] = Key(kOldKey);
        TFakeCardDevice device(fake.state);
        EXPECT_TRUE(AuthSector(device, 21, mode, home.keys));
        EXPECT_EQ(card().keys[5], Key(keyAfter));
    }
}

// A row whose stored password is damaged cannot open anything; the next row still does.
TEST_F(CardProtocol, DamagedSystemRowIsSkipped)
{
    TSystemKeys keys;
    keys.AddStoredPassword("XYZ");
    keys.AddStoredPassword(SysPwdOfKeyText(kOldKey, Settings().CipherKey));
    ASSERT_EQ(keys.Rows().size(), 2u);
    EXPECT_FALSE(keys.Rows()[0].Usable);
    card().keys[2] = Key(kOldKey);
    TFakeCardDevice device(fake.state);
    EXPECT_TRUE(AuthSector(device, 9, amOpenOnly, keys));
    EXPECT_EQ(card().calls, QStringList({"auth_key 9 11111111FFFF"}));  // the damaged row is not tried
}

TEST_F(CardProtocol, NoStoredKeysFailEveryAuthentication)
{
    home.keys.Clear();
    EncodeType(27);
    EXPECT_EQ(Write(27), -1);
    EXPECT_EQ(Boxes(), QStringList({"CARD_MSG_0068", "CARD_MSG_0068"}));
    EXPECT_TRUE(card().calls.filter("auth_key").isEmpty());
    home.prompter.Clear();
    EXPECT_EQ(Read(22, true), -1);
    EXPECT_EQ(Boxes(), QStringList({"CARD_MSG_0068", "CARD_MSG_0068"}));
}

// The progress window of the record loops.
namespace {
QStringList g_progress;
class TRecordingProgress : public ICardProgress {
public:
    void Show(const QString& label, int min, int max) override { g_progress << QString("show %1 %2 %3").arg(label).arg(min).arg(max); }
    void SetPosition(int p) override { g_progress << QString("pos %1").arg(p); }
    void ProcessEvents() override {}
    void Close() override { g_progress << "close"; }
};
std::unique_ptr<ICardProgress> MakeRecordingProgress() { return std::make_unique<TRecordingProgress>(); }
}  // namespace

TEST_F(CardProtocol, ProgressOfRecordLoops)
{
    SetCardProgressFactory(&MakeRecordingProgress);
    g_progress.clear();
    EncodeType(21);
    ASSERT_EQ(Write(21), 0);
    ASSERT_GE(g_progress.size(), 3);
    EXPECT_EQ(g_progress.first(), QString("show CARD_MSG_0073 64 117"));
    EXPECT_EQ(g_progress.at(g_progress.size() - 2), QString("pos 117"));
    EXPECT_EQ(g_progress.last(), QString("close"));

    EncodeType(31);
    ASSERT_EQ(Write(31), 0);
    g_progress.clear();
    ASSERT_EQ(Read(66, true), 0);
    EXPECT_EQ(g_progress.first(), QString("show CARD_MSG_0069 0 256"));
    EXPECT_EQ(g_progress.at(g_progress.size() - 2), QString("pos 254"));  // card block, not logical block
    g_progress.clear();
    ASSERT_EQ(Read(65, true), 0);
    EXPECT_EQ(g_progress.first(), QString("show CARD_MSG_0069 64 255"));
    SetCardProgressFactory(nullptr);
}

// A lock or lift sector setting whose three blocks would include a sector trailer (or
// block 0) is refused before anything is written there: a header written over a
// trailer would replace the sector's keys and access bits.
TEST_F(CardProtocol, FixedAreaOnATrailerIsRefused)
{
    struct Row { int lockSector, liftSector; int forbidden; };
    const Row rows[] = {{10, 12, 11}, {1, 12, 0}, {9, 13, 15}, {9, 254, 255}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.forbidden);
        Settings().LockSector = r.lockSector;
        Settings().LiftSector = r.liftSector;
        EncodeType(27);
        card().calls.clear();
        EXPECT_EQ(Write(27), -1);
        EXPECT_EQ(card().writesOf(r.forbidden), 0);
        EXPECT_EQ(Read(22, true), -1);
        EXPECT_TRUE(Boxes().isEmpty());
        EXPECT_TRUE(card().released);
    }
}
