// The emulator answers libnfc as a PN532 with a MIFARE Classic card does; the NFC
// encoder's tests depend on exactly these answers.
#include "card/device/uCardDump.h"
#include "tools/pn532emu/uPn532Emulator.h"

#include <gtest/gtest.h>
#include <nfc/nfc.h>

#include <cstring>
#include <vector>

namespace {
// Puts libnfc on the pseudo-terminal of an emulator holding a blank 1K card. The emulator has to
// run before nfc_open, which talks to the chip at once. The helpers return libnfc's own results,
// so negative values are errors.
class Pn532Emulator : public ::testing::Test {
protected:
    void SetUp() override
    {
        const QByteArray blank = TCardDump::NewBlank(false);
        ASSERT_TRUE(m_emulator.SetCard(std::vector<uint8_t>(blank.begin(), blank.end())));
        ASSERT_TRUE(m_emulator.Start());
        nfc_init(&m_context);
        ASSERT_TRUE(m_context);
        const std::string name = "pn532_uart:" + m_emulator.PtyPath();
        nfc_connstring connstring = {};
        // The array starts zeroed and its last byte is never written, so the string stays
        // terminated.
        strncpy(connstring, name.c_str(), sizeof connstring - 1);
        m_device = nfc_open(m_context, connstring);
        ASSERT_TRUE(m_device);
        ASSERT_GE(nfc_initiator_init(m_device), 0);
        ASSERT_GE(nfc_device_set_property_bool(m_device, NP_EASY_FRAMING, true), 0);
        // The first four bytes of block 0 are the serial, which Auth has to send.
        memcpy(m_uid, blank.constData(), 4);
    }
    void TearDown() override
    {
        // TearDown also runs after SetUp has failed halfway, so either pointer may still be null.
        // The device is closed before its context.
        if (m_device) nfc_close(m_device);
        if (m_context) nfc_exit(m_context);
        m_emulator.Stop();
    }
    int Select()
    {
        const nfc_modulation nm{NMT_ISO14443A, NBR_106};
        return nfc_initiator_select_passive_target(m_device, nm, nullptr, 0, &m_target);
    }
    // Sends 0x60 (authenticate with key A), the block, six equal key bytes and the serial: 2 + 6 +
    // 4 = 12 bytes. Success returns 0, as no data comes back.
    int Auth(int block, uint8_t keyByte)
    {
        uint8_t tx[12] = {0x60, uint8_t(block)};
        memset(tx + 2, keyByte, 6);
        memcpy(tx + 8, m_uid, 4);
        uint8_t rx[32];
        return nfc_initiator_transceive_bytes(m_device, tx, sizeof tx, rx, sizeof rx, -1);
    }
    int Read(int block)
    {
        const uint8_t tx[2] = {0x30, uint8_t(block)};
        uint8_t rx[32];
        return nfc_initiator_transceive_bytes(m_device, tx, sizeof tx, rx, sizeof rx, -1);
    }

    TPn532Emulator m_emulator;
    nfc_context* m_context = nullptr;
    nfc_device* m_device = nullptr;
    nfc_target m_target;
    uint8_t m_uid[4] = {};
};

TEST_F(Pn532Emulator, SelectsTheCardWithItsUidAndSakAndHaltsItAfterAFailedAuthentication)
{
    ASSERT_EQ(Select(), 1);
    // 0x08 is the SAK of a 1K MIFARE Classic card.
    EXPECT_EQ(m_target.nti.nai.btSak, 0x08);
    // libnfc packs its target structure: the length is read by value, never bound to a
    // reference (it is not aligned).
    const size_t uidLength = m_target.nti.nai.szUidLen;
    ASSERT_EQ(uidLength, 4u);
    EXPECT_EQ(memcmp(m_target.nti.nai.abtUid, m_uid, 4), 0);

    EXPECT_EQ(Auth(4, 0xFF), 0);
    // Blocks 4 and 5 share sector 1, so one authentication opens both.
    EXPECT_EQ(Read(5), 16);
    EXPECT_EQ(Auth(4, 0x00), NFC_EMFCAUTHFAIL);
    EXPECT_EQ(Read(5), NFC_ERFTRANS);  // halted
    // Even the right key fails until the card is selected again.
    EXPECT_EQ(Auth(4, 0xFF), NFC_ERFTRANS);
    ASSERT_EQ(Select(), 1);
    EXPECT_EQ(Auth(4, 0xFF), 0);
    // The attempt on the halted card does not count as a failed authentication; the one with the
    // wrong key does.
    EXPECT_EQ(m_emulator.FailedAuthentications(), 1);
}

TEST_F(Pn532Emulator, ARemovedCardIsNotFoundAndDoesNotAnswer)
{
    ASSERT_EQ(Select(), 1);
    m_emulator.SetCardPresent(false);
    EXPECT_EQ(Auth(4, 0xFF), NFC_ERFTRANS);
    // An empty field gives 0 targets, not an error.
    EXPECT_EQ(Select(), 0);
    m_emulator.SetCardPresent(true);
    EXPECT_EQ(Select(), 1);
}
}  // namespace
