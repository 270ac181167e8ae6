// The reader operations on both encoder models: the virtual encoder on a dump file and
// the NFC encoder through libnfc against the PN532 emulator. Every behaviour that the
// card protocol relies on runs on both.
#include "card/device/uCardDump.h"
#include "card/device/uCardGeometry.h"
#include "card/device/uNfcCardDevice.h"
#include "card/device/uVirtualReader.h"
#include "card/uCardDevice.h"
#include "config/uSettings.h"
#include "tests/card/device/uEmulatedReader.h"
#include "tests/common/uTestHome.h"

#include <QFile>
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace {
// BlankCard stamps this serial on its cards, while TCardDump::NewBlank gives a card one of its
// own. The swap tests rely on that difference.
const uint8_t kSerial[4] = {0xDE, 0xAD, 0xBE, 0xEF};
const uint8_t kFF[6] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
const uint8_t kSystemKey[6] = {0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC};
const uint8_t kDeviceKey[3] = {0xA3, 0xB4, 0xC5};  // the default [Reader] ReaderKey

// The bytes count up from fill, so Block(0x40) is 40 41 42 to 4F. A shifted or swapped byte then
// shows in a comparison, which a block of equal bytes would hide.
QByteArray Block(uint8_t fill)
{
    QByteArray b(kBlockSize, char(fill));
    for (int i = 0; i < kBlockSize; ++i)
        b[i] = char(fill + i);
    return b;
}
// The pointer lives only as long as the array. In Bytes(Block(1)) the temporary lasts to the end
// of the full expression, long enough for the call it is passed to, but the pointer must not be
// stored.
const uint8_t* Bytes(const QByteArray& b) { return reinterpret_cast<const uint8_t*>(b.constData()); }

// Trailer bytes 6..9 for the access conditions (C1 C2 C3 as 3-bit numbers) of the
// blocks 0, 1, 2 and the trailer of a small sector.
QByteArray AccessBytes(const int (&conditions)[4])
{
    // Each of c1, c2 and c3 collects one bit per group, with group g in bit g. The conditions {4,
    // 3, 0, 3} give c1 = 0001, c2 = 1010 and c3 = 1010.
    int c1 = 0, c2 = 0, c3 = 0;
    for (int g = 0; g < 4; ++g) {
        c1 |= ((conditions[g] >> 2) & 1) << g;
        c2 |= ((conditions[g] >> 1) & 1) << g;
        c3 |= (conditions[g] & 1) << g;
    }
    // Every bit is stored twice, once inverted, which lets a card detect a damaged trailer. With
    // the values above the bytes are 5E 15 AA 69, and {0, 0, 0, 1} gives the FF 07 80 69 of a
    // blank card.
    const char bytes[4] = {char((~c2 & 0x0F) << 4 | (~c1 & 0x0F)), char(c1 << 4 | (~c3 & 0x0F)),
                           char(c3 << 4 | c2), char(0x69)};
    return QByteArray(bytes, 4);
}

// A file that cannot be opened reads as an empty array.
QByteArray ReadFile(const QString& path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

// A blank card with a known serial.
QByteArray BlankCard(bool large)
{
    // Byte 4 of block 0 is the XOR of the four serial bytes, here DE ^ AD ^ BE ^ EF = 22, and has
    // to be set again whenever the serial is replaced.
    QByteArray image = TCardDump::NewBlank(large);
    memcpy(image.data(), kSerial, 4);
    image[4] = char(kSerial[0] ^ kSerial[1] ^ kSerial[2] ^ kSerial[3]);
    return image;
}

// One encoder model with a card dump file on it.
class TReaderRig {
public:
    // The fixture deletes its rig through a pointer to this base, which needs a virtual
    // destructor.
    virtual ~TReaderRig() = default;
    virtual int Model() const = 0;
    // The encoder a card operation is given (once the card is on it).
    virtual TCardReader Reader() const = 0;
    virtual bool PutCard(const QString& file) = 0;
    virtual void RemoveCard() = 0;
};

// The rig keeps no state of its own. Each call builds a new TVirtualReader, and the card put by
// one is found by the next because its path is kept in the state file on disk.
class TVirtualRig : public TReaderRig {
public:
    int Model() const override { return 0; }
    TCardReader Reader() const override { return TCardReader(); }
    bool PutCard(const QString& file) override { return TVirtualReader().PutCard(file, nullptr); }
    void RemoveCard() override { TVirtualReader().TakeCard(nullptr); }
};

// PutCard starts a new emulator for the file, so RemoveCard and the non-const Reader() may be
// called only after it. A device opened on an earlier emulator does not follow to the new one.
class TNfcRig : public TReaderRig {
public:
    int Model() const override { return 1; }
    TCardReader Reader() const override { return DeskCardReader(); }
    bool PutCard(const QString& file) override
    {
        m_reader = std::make_unique<TEmulatedReader>(file);
        return m_reader->Ok();
    }
    void RemoveCard() override { m_reader->Emulator().SetCardPresent(false); }
    // This overload differs from the virtual one by const alone and returns the emulator's owner.
    // Through a TReaderRig pointer only the virtual one is visible, so tests cast to TNfcRig to
    // get here.
    TEmulatedReader& Reader() { return *m_reader; }

private:
    std::unique_ptr<TEmulatedReader> m_reader;
};

// The test parameter is the encoder model, 0 for the virtual encoder and 1 for the NFC one. Tests
// talk to m_device and change the card through m_rig, and they branch on the model only where a
// card cannot be swapped or inspected in the same way.
class CardDevice : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override
    {
        // A scale of zero takes the waiting out of the card operations, so the tests do not run at
        // the pace of a real encoder.
        SetCardPauseScale(0);
        if (GetParam() == 0)
            m_rig = std::make_unique<TVirtualRig>();
        else
            m_rig = std::make_unique<TNfcRig>();
    }
    void TearDown() override
    {
        // The device goes first, while the encoder it has open still exists. Running this twice is
        // harmless, since resetting an empty pointer does nothing.
        m_device.reset();
        m_rig.reset();
    }

    // Puts a card (a blank one by default) on the reader and opens the device as the
    // card protocol does.
    void Open(bool large = false) { Open(BlankCard(large)); }
    // The order matters: the image must be on disk before the rig loads it, and the rig must hold
    // a card before it is asked for its reader. init_dev then takes the encoder, and auth_dev
    // shows it the program's key, without which auth_key is refused with csDeviceKey.
    void Open(const QByteArray& image)
    {
        m_card = m_home.File("card.mfd");
        ASSERT_TRUE(TCardDump::Save(m_card, image, nullptr));
        ASSERT_TRUE(m_rig->PutCard(m_card));
        m_device = CreateCardDevice(m_rig->Reader());
        ASSERT_TRUE(m_device);
        ASSERT_EQ(m_device->init_dev(Settings().ReaderPort, 9600), csOK);
        ASSERT_EQ(m_device->auth_dev(0, 3, kDeviceKey), csOK);
    }
    QByteArray Card() const { return ReadFile(m_card); }

    TTestHome m_home;
    std::unique_ptr<TReaderRig> m_rig;
    std::unique_ptr<ICardDevice> m_device;
    QString m_card;
};

// The generator turns the parameter into a word, so a failing test is listed with Virtual or Nfc
// at the end instead of an index.
INSTANTIATE_TEST_SUITE_P(Models, CardDevice, ::testing::Values(0, 1),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return std::string(info.param == 0 ? "Virtual" : "Nfc");
                         });

TEST_P(CardDevice, AnswersKindAndSerialOfTheCard)
{
    for (const bool large : {false, true}) {
        SCOPED_TRACE(large ? "4K" : "1K");
        // The second size needs a new rig and device, because a device that is still open keeps
        // the encoder busy for the next one. m_home stays, so card.mfd is overwritten with the
        // larger image.
        TearDown();
        SetUp();
        Open(large);
        EXPECT_EQ(m_device->card_kind(0), large ? ckClassic4K : ckClassic1K);
        uint8_t serial[4] = {};
        ASSERT_EQ(m_device->rd_snr(131, 4, serial), csOK);
        EXPECT_EQ(memcmp(serial, kSerial, 4), 0);
    }
}

TEST_P(CardDevice, WritesAndReadsBlocksOfTheOpenSectorOnly)
{
    Open(true);
    const QByteArray before = Card();
    // The second argument is a block number, not a sector number. Naming block 9 opens the whole
    // of sector 2, blocks 8 to 11, which is why block 10 can be written next.
    ASSERT_EQ(m_device->auth_key(0, 9, 6, kFF), csOK);
    const QByteArray data = Block(0x40);
    ASSERT_EQ(m_device->wr_card(0, 10, 16, Bytes(data)), csOK);
    uint8_t back[16] = {};
    ASSERT_EQ(m_device->rd_Card(0, 10, 16, back), csOK);
    EXPECT_EQ(QByteArray(reinterpret_cast<char*>(back), 16), data);

    // The file holds exactly that block changed, at once.
    QByteArray expected = before;
    // Comparing the whole image, not just the block, also catches a write that touches a
    // neighbour. Block 10 starts at byte 160.
    expected.replace(10 * 16, 16, data);
    EXPECT_EQ(Card(), expected);

    // Sector 3 (blocks 12..15) was not opened.
    EXPECT_EQ(m_device->rd_Card(0, 12, 16, back), csNotAuthenticated);
    EXPECT_EQ(m_device->wr_card(0, 13, 16, Bytes(data)), csNotAuthenticated);
    EXPECT_EQ(m_device->last_error(), csNotAuthenticated);

    // A large sector of a 4K card: blocks 128..143 open together.
    ASSERT_EQ(m_device->auth_key(0, 130, 6, kFF), csOK);
    EXPECT_EQ(m_device->wr_card(0, 142, 16, Bytes(data)), csOK);
    EXPECT_EQ(m_device->rd_Card(0, 128, 16, back), csOK);
    EXPECT_EQ(m_device->rd_Card(0, 144, 16, back), csNotAuthenticated);
    EXPECT_EQ(Card().mid(142 * 16, 16), data);
}

TEST_P(CardDevice, WrongKeyHaltsTheCardUntilTheNextAuthentication)
{
    Open();
    ASSERT_EQ(m_device->auth_key(0, 9, 6, kFF), csOK);
    // The right key was accepted for this block just before, so the failure comes from the key
    // alone.
    EXPECT_EQ(m_device->auth_key(0, 9, 6, kSystemKey), csAuthFailed);
    uint8_t back[16];
    EXPECT_EQ(m_device->rd_Card(0, 9, 16, back), csNotAuthenticated);  // the old opening is gone
    // The next key is tried on a card selected again.
    EXPECT_EQ(m_device->auth_key(0, 9, 6, kFF), csOK);
    EXPECT_EQ(m_device->rd_Card(0, 9, 16, back), csOK);
    // The second round goes straight from a refused key to the right one, starting from an opened
    // sector and naming another block of it.
    EXPECT_EQ(m_device->auth_key(0, 8, 6, kSystemKey), csAuthFailed);
    EXPECT_EQ(m_device->auth_key(0, 8, 6, kFF), csOK);
}

TEST_P(CardDevice, RefusesBadTrailersBlockZeroAndBlocksOffTheCard)
{
    Open();
    const QByteArray before = Card();
    // Sector 0 is opened first, so the refusal that follows concerns block 0 itself and not a
    // missing authentication. A MIFARE Classic card keeps its serial there and does not let it be
    // rewritten.
    ASSERT_EQ(m_device->auth_key(0, 1, 6, kFF), csOK);
    EXPECT_EQ(m_device->wr_card(0, 0, 16, Bytes(Block(1))), csWriteFailed);

    ASSERT_EQ(m_device->auth_key(0, 9, 6, kFF), csOK);
    QByteArray trailer = before.mid(11 * 16, 16);
    // Changing 07 to 17 sets C1 for the first block, while byte 6 still says by its inverted copy
    // that C1 is 0. A real card would lose the sector for good with such a trailer, so the device
    // has to refuse it before anything is written.
    trailer[7] = char(0x17);  // C1 no longer the inverse of its copy
    EXPECT_EQ(m_device->wr_card(0, 11, 16, Bytes(trailer)), csBadTrailer);
    EXPECT_EQ(Card(), before);

    EXPECT_EQ(m_device->auth_key(0, 64, 6, kFF), csBadBlock);  // a 1K card ends at block 63
    EXPECT_EQ(m_device->auth_key(0, -1, 6, kFF), csBadBlock);
    // A sector key has six bytes, and another length is turned down as an argument, whatever the
    // block.
    EXPECT_EQ(m_device->auth_key(0, 9, 5, kFF), csBadArgument);
}

TEST_P(CardDevice, TrailerReadsWithoutKeyAAndAWrittenTrailerTakesItsKey)
{
    Open();
    ASSERT_EQ(m_device->auth_key(0, 9, 6, kFF), csOK);
    uint8_t trailer[16];
    ASSERT_EQ(m_device->rd_Card(0, 11, 16, trailer), csOK);
    // Key A is never given back by the card, so its six bytes read as zeros. The access bytes and
    // key B are readable with the FF 07 80 69 of a blank card.
    const uint8_t expected[16] = {0, 0, 0, 0, 0, 0, 0xFF, 0x07, 0x80, 0x69, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    EXPECT_EQ(memcmp(trailer, expected, 16), 0);

    // The trailer just read has zeros in place of key A. Writing it back without filling in a key
    // would make six zero bytes the new key.
    memcpy(trailer, kSystemKey, 6);
    ASSERT_EQ(m_device->wr_card(0, 11, 16, trailer), csOK);
    // Both tries name block 10 and not the trailer: a key belongs to the whole sector, and the new
    // one counts from the next authentication.
    EXPECT_EQ(m_device->auth_key(0, 10, 6, kFF), csAuthFailed);
    EXPECT_EQ(m_device->auth_key(0, 10, 6, kSystemKey), csOK);
}

TEST_P(CardDevice, ChangeKeyReplacesKeyAAndKeepsAccessBitsAndKeyB)
{
    Open();
    QByteArray before = Card();
    // No auth_key comes before this call, because change_key authenticates with the old key it is
    // given. A wrong old key therefore fails before the trailer is touched.
    EXPECT_EQ(m_device->change_key(0, 9, kSystemKey, kFF), csAuthFailed);  // not the sector's key
    EXPECT_EQ(Card(), before);

    ASSERT_EQ(m_device->change_key(0, 9, kFF, kSystemKey), csOK);
    const QByteArray after = Card();
    EXPECT_EQ(after.mid(11 * 16, 6), QByteArray(reinterpret_cast<const char*>(kSystemKey), 6));
    // A trailer can only be written as a whole block, so change_key has to carry the other ten
    // bytes over: four access bytes and the six of key B.
    EXPECT_EQ(after.mid(11 * 16 + 6, 10), before.mid(11 * 16 + 6, 10));
    before.replace(11 * 16, 6, QByteArray(reinterpret_cast<const char*>(kSystemKey), 6));
    EXPECT_EQ(after, before);  // nothing else changed
    EXPECT_EQ(m_device->auth_key(0, 8, 6, kFF), csAuthFailed);
    EXPECT_EQ(m_device->auth_key(0, 8, 6, kSystemKey), csOK);
}

// Cards in use carry other access bits than a blank card: a card refuses key A what
// they reserve for key B, and the encoder must too.
TEST_P(CardDevice, KeyAReadsAndWritesOnlyWhatTheAccessBitsAllow)
{
    QByteArray image = BlankCard(false);
    // Sector 2: block 8 read-only for key A (100), block 9 key B only (011), block 10
    // open (000), trailer 011: key B hidden, keys and bits writable with key B only.
    image.replace(11 * 16 + 6, 4, AccessBytes({4, 3, 0, 3}));
    // Key B gets a value other than FF or zero, so the trailer read further down can show that it
    // is hidden.
    image.replace(11 * 16 + 10, 6, QByteArray(6, '\x42'));
    // Sector 3: trailer 000: key A may change the keys but not the access bits.
    image.replace(15 * 16 + 6, 4, AccessBytes({0, 0, 0, 0}));
    Open(image);
    const QByteArray data = Block(0x30);
    uint8_t back[16];

    ASSERT_EQ(m_device->auth_key(0, 8, 6, kFF), csOK);
    EXPECT_EQ(m_device->rd_Card(0, 8, 16, back), csOK);
    // EXPECT_NE leaves the error code open: what counts here is that the operation fails on both
    // models.
    EXPECT_NE(m_device->wr_card(0, 8, 16, Bytes(data)), csOK);
    // A refused operation can halt the card, so the sector is opened again before each further
    // step. Without it the next failure might only mean that no sector is open.
    ASSERT_EQ(m_device->auth_key(0, 8, 6, kFF), csOK);
    EXPECT_NE(m_device->rd_Card(0, 9, 16, back), csOK);
    ASSERT_EQ(m_device->auth_key(0, 8, 6, kFF), csOK);
    EXPECT_EQ(m_device->wr_card(0, 10, 16, Bytes(data)), csOK);
    // Under 011 the card returns the access bytes 5E 15 AA 69 but neither key, so the 42 bytes of
    // key B come back as zeros.
    ASSERT_EQ(m_device->rd_Card(0, 11, 16, back), csOK);
    EXPECT_EQ(QByteArray(reinterpret_cast<char*>(back), 16),
              QByteArray(6, '\0') + AccessBytes({4, 3, 0, 3}) + QByteArray(6, '\0'));
    // kFF is the right key A, yet it may not write this trailer, so the change is refused by the
    // access bits and not by the key.
    EXPECT_NE(m_device->change_key(0, 8, kFF, kSystemKey), csOK);
    QByteArray expected = image;
    expected.replace(10 * 16, 16, data);
    EXPECT_EQ(Card(), expected);

    // A trailer write under 000 takes the new keys and keeps the access bits.
    ASSERT_EQ(m_device->auth_key(0, 12, 6, kFF), csOK);
    // The trailer sent carries FF 07 80 69, while the sector holds FF 0F 00 69 for 000. The two
    // differ on purpose: finding the old bytes afterwards proves that the card ignored the new
    // ones.
    const QByteArray trailer = QByteArray(reinterpret_cast<const char*>(kSystemKey), 6) +
                               QByteArray::fromHex("FF078069") + QByteArray(6, '\x11');
    ASSERT_EQ(m_device->wr_card(0, 15, 16, Bytes(trailer)), csOK);
    EXPECT_EQ(Card().mid(15 * 16, 16), QByteArray(reinterpret_cast<const char*>(kSystemKey), 6) +
                                           AccessBytes({0, 0, 0, 0}) + QByteArray(6, '\x11'));
    EXPECT_EQ(m_device->auth_key(0, 12, 6, kSystemKey), csOK);
}

TEST_P(CardDevice, NoCardMeansNoKindNoSerialAndFailedOperations)
{
    Open();
    // The sector is open before the card goes, so the write fails for want of a card and not for
    // want of a key.
    ASSERT_EQ(m_device->auth_key(0, 9, 6, kFF), csOK);
    const QByteArray before = Card();
    m_rig->RemoveCard();
    EXPECT_NE(m_device->wr_card(0, 9, 16, Bytes(Block(7))), csOK);
    EXPECT_EQ(Card(), before);
    EXPECT_NE(m_device->auth_key(0, 9, 6, kFF), csOK);
    EXPECT_EQ(m_device->card_kind(0), ckNone);
    uint8_t serial[4];
    EXPECT_EQ(m_device->rd_snr(131, 4, serial), csNoCard);
}

// The serial read at the start of an operation scrambles what is written: a card put
// on the reader in place of the first one must never take the rest of the operation.
TEST_P(CardDevice, ACardSwappedInDuringASessionIsNeverTaken)
{
    Open();
    // Asking for the kind and opening a sector tie the session to the first card before it is
    // exchanged.
    ASSERT_EQ(m_device->card_kind(0), ckClassic1K);
    ASSERT_EQ(m_device->auth_key(0, 9, 6, kFF), csOK);
    const QString other = m_home.File("other.mfd");
    const QByteArray otherCard = TCardDump::NewBlank(false);
    ASSERT_TRUE(TCardDump::Save(other, otherCard, nullptr));
    m_rig->RemoveCard();
    EXPECT_NE(m_device->auth_key(0, 9, 6, kFF), csOK);  // the card is gone
    if (GetParam() == 0) {
        ASSERT_TRUE(m_rig->PutCard(other));
    } else {
        // PutCard would start a new emulator on another line and leave the open device behind. The
        // card is therefore exchanged inside the running one, and shown as present only once the
        // new image is in place.
        static_cast<TNfcRig&>(*m_rig).Reader().Emulator().SetCard(
            std::vector<uint8_t>(otherCard.begin(), otherCard.end()));
        static_cast<TNfcRig&>(*m_rig).Reader().Emulator().SetCardPresent(true);
    }
    uint8_t serial[4];
    // The new card is blank too and would accept kFF. The refusal thus rests on its serial, not on
    // the key.
    EXPECT_EQ(m_device->auth_key(0, 9, 6, kFF), csNoCard);
    EXPECT_EQ(m_device->rd_snr(131, 4, serial), csNoCard);
    EXPECT_EQ(m_device->card_kind(0), ckNone);
    EXPECT_NE(m_device->wr_card(0, 9, 16, Bytes(Block(9))), csOK);
    // The virtual encoder works on the dump file itself, whereas the exchanged NFC card exists
    // only in the emulator's memory, so each is compared where it lives.
    if (GetParam() == 0)
        EXPECT_EQ(ReadFile(other), otherCard);
    else
        EXPECT_EQ(static_cast<TNfcRig&>(*m_rig).Reader().Emulator().CardImage(),
                  std::vector<uint8_t>(otherCard.begin(), otherCard.end()));

    // The next operation (a new session) takes the card that is there now.
    m_device->exit_dev();
    // exit_dev ended the old session, and with it the tie to the first serial.
    ASSERT_EQ(m_device->init_dev(Settings().ReaderPort, 9600), csOK);
    ASSERT_EQ(m_device->auth_dev(0, 3, kDeviceKey), csOK);
    EXPECT_EQ(m_device->card_kind(0), ckClassic1K);
    ASSERT_EQ(m_device->rd_snr(131, 4, serial), csOK);
    EXPECT_EQ(QByteArray(reinterpret_cast<char*>(serial), 4), otherCard.left(4));
}

TEST_P(CardDevice, OperationsNeedAnOpenEncoderThatAcceptedTheProgram)
{
    Open();
    // A second device on the same encoder shows both rules: nothing works before init_dev, and
    // only one device may hold the encoder.
    auto other = CreateCardDevice(m_rig->Reader());
    uint8_t serial[4];
    EXPECT_EQ(other->rd_snr(131, 4, serial), csNotOpen);
    // The encoder is held by the first device until it is closed.
    EXPECT_EQ(other->init_dev(Settings().ReaderPort, 9600), csPortBusy);
    m_device->exit_dev();
    ASSERT_EQ(other->init_dev(Settings().ReaderPort, 9600), csOK);

    const uint8_t wrongKey[3] = {0xA3, 0xB4, 0xC6};
    EXPECT_EQ(other->auth_dev(0, 3, wrongKey), csDeviceKey);
    // card_kind has no error code to return, so a refused program looks the same as an empty
    // reader. auth_key tells the reason.
    EXPECT_EQ(other->card_kind(0), ckNone);
    EXPECT_EQ(other->auth_key(0, 9, 6, kFF), csDeviceKey);
    // The setting is hex text, "0A0B0C" for the bytes 0A 0B 0C. It is changed after init_dev and
    // still counts, so the key is compared with the setting as it stands when auth_dev is called.
    Settings().ReaderKey = "0A0B0C";
    const uint8_t changedKey[3] = {0x0A, 0x0B, 0x0C};
    EXPECT_EQ(other->auth_dev(0, 3, changedKey), csOK);
    EXPECT_EQ(other->card_kind(0), ckClassic1K);
    EXPECT_EQ(other->beep(1, 1), csOK);
}

// A replacement factory that builds nothing, which makes it plain whether CreateCardDevice went
// through it.
std::unique_ptr<ICardDevice> NoDevice(const TCardReader&) { return nullptr; }

TCardReader ReaderOfModel(int model)
{
    TCardReader reader;
    reader.Model = model;
    return reader;
}

TEST(CardDeviceFactory, BuildsModelsZeroAndOneOnlyAndCanBeReplaced)
{
    EXPECT_TRUE(CreateCardDevice(ReaderOfModel(0)));
    EXPECT_TRUE(CreateCardDevice(ReaderOfModel(1)));
    EXPECT_FALSE(CreateCardDevice(ReaderOfModel(2)));
    EXPECT_FALSE(CreateCardDevice(ReaderOfModel(-1)));
    SetCardDeviceFactory(NoDevice);
    EXPECT_FALSE(CreateCardDevice(ReaderOfModel(0)));
    // The factory is shared by the whole process. Passing null brings the built-in one back, and
    // leaving it out would take the device away from later tests.
    SetCardDeviceFactory(nullptr);
    EXPECT_TRUE(CreateCardDevice(ReaderOfModel(0)));
}

// ---- the virtual encoder only ----

TEST(VirtualCardDevice, CardFilesOfAnotherSizeAreNoUsableCard)
{
    TTestHome home;
    const uint8_t key[3] = {0xA3, 0xB4, 0xC5};
    // Only 1024 and 4096 bytes make a card. The list has the empty file, the neighbours of both
    // sizes and a round number in between.
    for (const int size : {0, 1023, 1025, 2048, 4097}) {
        SCOPED_TRACE(size);
        home.WriteFile("odd.mfd", QByteArray(size, '\0'));
        QFile state(TVirtualReader().StatePath());  // written by hand: put refuses such files
        state.open(QIODevice::WriteOnly);
        state.write(home.File("odd.mfd").toUtf8());
        state.close();
        auto device = CreateCardDevice(TCardReader());
        // The encoder opens and accepts the key even with an unusable file on it; only questions
        // about the card fail.
        ASSERT_EQ(device->init_dev(0, 9600), csOK);
        ASSERT_EQ(device->auth_dev(0, 3, key), csOK);
        EXPECT_EQ(device->card_kind(0), ckNone);
        uint8_t serial[4];
        EXPECT_EQ(device->rd_snr(131, 4, serial), csNoCard);
        EXPECT_FALSE(TVirtualReader().PutCard(home.File("odd.mfd"), nullptr));
    }
}

TEST(VirtualCardDevice, ACardFileChangedUnderTheSessionIsNotWritten)
{
    TTestHome home;
    const QString file = home.File("card.mfd");
    ASSERT_TRUE(TCardDump::Save(file, BlankCard(false), nullptr));
    ASSERT_TRUE(TVirtualReader().PutCard(file, nullptr));
    auto device = CreateCardDevice(TCardReader());
    ASSERT_EQ(device->init_dev(0, 9600), csOK);
    ASSERT_EQ(device->auth_dev(0, 3, kDeviceKey), csOK);
    ASSERT_EQ(device->auth_key(0, 9, 6, kFF), csOK);
    // Cut short by another program: no longer the card that was opened.
    QFile::resize(file, 1000);
    // Taken after the cut, so the comparison shows what the refused write did and not the cut
    // itself. Block 9 ends at byte 160 and would still fit into 1000 bytes, so the refusal has to
    // come from the changed size.
    const QByteArray before = ReadFile(file);
    EXPECT_NE(device->wr_card(0, 9, 16, Bytes(Block(3))), csOK);
    EXPECT_EQ(ReadFile(file), before);
}

TEST(VirtualCardDevice, ACardSwappedDuringTheSessionIsNotWrittenWithTheOldOpening)
{
    TTestHome home;
    ASSERT_TRUE(TCardDump::Save(home.File("a.mfd"), BlankCard(false), nullptr));
    ASSERT_TRUE(TCardDump::Save(home.File("b.mfd"), TCardDump::NewBlank(false), nullptr));
    ASSERT_TRUE(TVirtualReader().PutCard(home.File("a.mfd"), nullptr));
    auto device = CreateCardDevice(TCardReader());
    ASSERT_EQ(device->init_dev(0, 9600), csOK);
    ASSERT_EQ(device->auth_dev(0, 3, kDeviceKey), csOK);
    ASSERT_EQ(device->auth_key(0, 9, 6, kFF), csOK);
    // The card is replaced through the state file while the device stays open and is not told.
    // Both cards are blank and accept the same key, so the device has to check the serial again
    // before it writes.
    ASSERT_TRUE(TVirtualReader().PutCard(home.File("b.mfd"), nullptr));
    const QByteArray before = ReadFile(home.File("b.mfd"));
    EXPECT_EQ(device->wr_card(0, 9, 16, Bytes(Block(3))), csNoCard);
    EXPECT_EQ(ReadFile(home.File("b.mfd")), before);
}

// ---- the NFC encoder only ----

TEST(NfcCardDevice, ReaderDeviceSettingGivesConnectionAndLock)
{
    // lock is the path of the serial device that must be held, and is empty where the connection
    // has none.
    struct Case { const char* setting; const char* connstring; const char* lock; };
    // A bare path is trimmed and gets the pn532_uart: prefix, while a full connection string
    // passes unchanged. The lock drops the prefix and the speed, so /dev/ttyS1 is locked the same
    // way with or without :115200.
    const Case cases[] = {
        {"/dev/ttyUSB0", "pn532_uart:/dev/ttyUSB0", "/dev/ttyUSB0"},
        {" /dev/pts/3 ", "pn532_uart:/dev/pts/3", "/dev/pts/3"},
        {"pn532_uart:/dev/ttyS1:115200", "pn532_uart:/dev/ttyS1:115200", "/dev/ttyS1"},
        {"acr122_usb", "acr122_usb", ""},
        {"acr122_usb:001:004", "acr122_usb:001:004", ""},
    };
    for (const Case& c : cases) {
        QString lock;
        EXPECT_EQ(TNfcCardDevice::ConnectionString(c.setting, &lock), QString(c.connstring)) << c.setting;
        EXPECT_EQ(lock, QString(c.lock)) << c.setting;
    }
}

TEST(NfcCardDevice, MissingDeviceAndBusyDeviceAreToldApart)
{
    TTestHome home;
    ASSERT_TRUE(TCardDump::Save(home.File("card.mfd"), BlankCard(false), nullptr));
    TEmulatedReader reader(home.File("card.mfd"));
    ASSERT_TRUE(reader.Ok()) << qPrintable(reader.Error());
    auto device = CreateCardDevice(DeskCardReader());
    TCardReader none = DeskCardReader();
    // The copy points to a path that does not exist in the test folder, so its failure does not
    // depend on the machine.
    none.Port = 2;
    none.Device = home.File("ttyNone");
    EXPECT_EQ(CreateCardDevice(none)->init_dev(2, 9600), csPortNotFound);
    EXPECT_EQ(device->init_dev(7, 9600), csPortNotFound);

    // Another program holding the serial device.
    TDeviceLock other;
    // Holding the lock on the emulator's own device path plays the part of the other program. The
    // same device object can then try again once it is released.
    ASSERT_EQ(other.Acquire(reader.PtyPath(), false), csOK);
    EXPECT_EQ(device->init_dev(Settings().ReaderPort, 9600), csPortBusy);
    other.Release();
    EXPECT_EQ(device->init_dev(Settings().ReaderPort, 9600), csOK);
}

TEST(NfcCardDevice, AWriteTheCardRefusesFailsAndTheCardStaysAsItWas)
{
    TTestHome home;
    SetCardPauseScale(0);
    ASSERT_TRUE(TCardDump::Save(home.File("card.mfd"), BlankCard(false), nullptr));
    TEmulatedReader reader(home.File("card.mfd"));
    ASSERT_TRUE(reader.Ok()) << qPrintable(reader.Error());
    auto device = CreateCardDevice(DeskCardReader());
    ASSERT_EQ(device->init_dev(Settings().ReaderPort, 9600), csOK);
    ASSERT_EQ(device->auth_dev(0, 3, kDeviceKey), csOK);
    // Opening the sector while writes are still accepted leaves the card's refusal as the one
    // reason for the failures that follow.
    ASSERT_EQ(device->auth_key(0, 9, 6, kFF), csOK);
    const QByteArray before = ReadFile(home.File("card.mfd"));
    reader.Emulator().SetRefuseWrites(true);
    EXPECT_EQ(device->wr_card(0, 9, 16, Bytes(Block(5))), csWriteFailed);
    EXPECT_EQ(device->change_key(0, 9, kFF, kSystemKey), csWriteFailed);
    EXPECT_EQ(ReadFile(home.File("card.mfd")), before);
    reader.Emulator().SetRefuseWrites(false);
    // The halted card is selected again by the next authentication.
    const int selections = reader.Emulator().Selections();
    ASSERT_EQ(device->auth_key(0, 9, 6, kFF), csOK);
    // The count of selections must have grown: a refused write halts the card, and it answers
    // again only after being selected anew.
    EXPECT_GT(reader.Emulator().Selections(), selections);
    // The same write now succeeds, which shows that the earlier failures came from the emulator's
    // switch.
    EXPECT_EQ(device->wr_card(0, 9, 16, Bytes(Block(5))), csOK);
}
}  // namespace
