// The DES text cipher, the checksum and the key texts derived from zqSysdata.
#include "cipher/uCipher.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {
QByteArray Hex(const char* hex) { return QByteArray::fromHex(hex); }
const uint8_t* U(const QByteArray& b) { return reinterpret_cast<const uint8_t*>(b.constData()); }

QByteArray Endes(const QByteArray& plain, const QByteArray& key)
{
    uint8_t out[8];
    endes(U(plain), U(key), out);
    return QByteArray(reinterpret_cast<const char*>(out), 8);
}
QByteArray Undes(const QByteArray& cipher, const QByteArray& key)
{
    uint8_t out[8];
    undes(U(cipher), U(key), out);
    return QByteArray(reinterpret_cast<const char*>(out), 8);
}
}  // namespace

// Known answers of single DES. The first row is the classic worked example of DES
// (key 133457799BBCDFF1); the second is from the NBS/NIST validation tables
// (FIPS 81 appendix B, "Now is the time for all " ECB with key 0123456789ABCDEF).
TEST(Des, KnownAnswers)
{
    struct Row { const char* key; const char* plain; const char* cipher; };
    const Row rows[] = {
        {"133457799BBCDFF1", "0123456789ABCDEF", "85E813540F0AB405"},
        {"0123456789ABCDEF", "4E6F772069732074", "3FA40E8A984D4815"},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(Endes(Hex(r.plain), Hex(r.key)).toHex().toUpper(), QByteArray(r.cipher)) << r.key;
        EXPECT_EQ(Undes(Hex(r.cipher), Hex(r.key)).toHex().toUpper(), QByteArray(r.plain)) << r.key;
    }
}

// Parity bits are ignored and weak keys still encipher (a weak key is its own inverse).
TEST(Des, ParityIgnoredAndWeakKeysUsable)
{
    const QByteArray plain = Hex("0123456789ABCDEF");
    EXPECT_EQ(Endes(plain, Hex("123456789ABCDEF0")), Endes(plain, Hex("133557799BBDDFF1")));
    const QByteArray weak = Hex("0101010101010101");
    const QByteArray once = Endes(plain, weak);
    EXPECT_NE(once, plain);
    EXPECT_EQ(Endes(once, weak), plain);
}

// CRC-8/MAXIM: check value 0xA1 of "123456789" from the CRC catalogue; the 1-Wire ROM
// example of Maxim application note 27 (02 1C B8 01 00 00 00 -> A2); zeros give 0.
TEST(CardChecksum, KnownAnswers)
{
    EXPECT_EQ(CardChecksum(QByteArray("123456789")), 0xA1);
    EXPECT_EQ(CardChecksum(Hex("021CB801000000")), 0xA2);
    EXPECT_EQ(CardChecksum(QByteArray(15, '\0')), 0);
    const QByteArray buffer = "xx123456789yy";
    EXPECT_EQ(CardChecksum(U(buffer), 2, 9), 0xA1);
}

// The eight-block form as stored: 0xFF fill, the text from byte 0, its length in byte
// 62 and the CRC of bytes 0..62 as byte 7 of the last block, each block under DES.
TEST(EncryptText, EightBlockLayout)
{
    const QString key = "OP01";  // shorter than 8: the key area keeps 0xFF
    const QByteArray raw = EncryptText("AB", key, 7);
    ASSERT_EQ(raw.size(), 64);
    const QByteArray keyArea = QByteArray("OP01") + QByteArray(4, '\xFF');
    QByteArray work(64, '\xFF');
    work[0] = 'A';
    work[1] = 'B';
    work[62] = 2;
    work[63] = static_cast<char>(CardChecksum(U(work), 63));
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(Undes(raw.mid(8 * i, 8), keyArea), work.mid(8 * i, 8)) << "block " << i;
}

TEST(EncryptText, RoundTripsAndFailures)
{
    const QString text60 = QString("0123456789").repeated(6);
    bool ok = false;
    EXPECT_EQ(DecryptText(EncryptText(text60 + "X", "key", 7), "key", 7, &ok), text60);  // 61 -> first 60
    EXPECT_TRUE(ok);
    EXPECT_EQ(DecryptText(EncryptText("", "key", 7), "key", 7, &ok), QString());
    EXPECT_TRUE(ok);
    EXPECT_EQ(DecryptText(EncryptText("Ünïcode-1", "k", 7), "k", 7, &ok), QString("Ünïcode-1"));  // Latin-1

    QByteArray damaged = EncryptText("secret", "key", 7);
    damaged[3] = static_cast<char>(damaged[3] ^ 0x01);
    EXPECT_EQ(DecryptText(damaged, "key", 7, &ok), QString());
    EXPECT_FALSE(ok);
    EXPECT_EQ(DecryptText(EncryptText("secret", "key", 7), "other", 7, &ok), QString());
    EXPECT_FALSE(ok);
    EXPECT_EQ(DecryptText(QByteArray(), "key", 7, &ok), QString());  // short input: 0xFF fill
    EXPECT_FALSE(ok);
}

// One block: only the first 8 characters take part, no length or check byte.
TEST(EncryptText, OneBlock)
{
    const QByteArray raw = EncryptText("1A2B3C4DFFFF", "zuVuri56", 0);
    ASSERT_EQ(raw.size(), 8);
    EXPECT_EQ(raw, Endes("1A2B3C4D", "zuVuri56"));
    EXPECT_EQ(DecryptText(raw, "zuVuri56", 0), QString("1A2B3C4D"));
}

TEST(Hex, ConversionsAndRejects)
{
    EXPECT_EQ(BytesToHex(Hex("00ff1a")), QString("00FF1A"));
    bool ok = false;
    EXPECT_EQ(HexToBytes("00fF1A", &ok), Hex("00FF1A"));
    EXPECT_TRUE(ok);
    for (const char* bad : {"ABC", "0G", "12 4"}) {
        EXPECT_TRUE(HexToBytes(bad, &ok).isEmpty()) << bad;
        EXPECT_FALSE(ok) << bad;
    }
}

TEST(OperatorText, StoredFormRoundTrip)
{
    const QString stored = EncodeOperatorText("111100001111", "1234");
    EXPECT_EQ(stored.size(), 128);
    bool ok = false;
    EXPECT_EQ(DecodeOperatorText(stored, "1234", &ok), QString("111100001111"));
    EXPECT_TRUE(ok);
    DecodeOperatorText(stored, "9999", &ok);
    EXPECT_FALSE(ok);
    DecodeOperatorText("not hex", "1234", &ok);
    EXPECT_FALSE(ok);
}

TEST(SectorKeyText, FromStoredPassword)
{
    const QString sysPwd = SysPwdOfKeyText("1A2B3C4DFFFF", "zuVuri56");
    EXPECT_EQ(sysPwd.size(), 16);
    bool ok = false;
    EXPECT_EQ(SectorKeyText(sysPwd, "zuVuri56", "FFFF", &ok), QString("1A2B3C4DFFFF"));
    EXPECT_TRUE(ok);
    uint8_t key[6];
    ASSERT_TRUE(KeyBytesOfText("1A2B3C4DFFFF", key));
    EXPECT_EQ(QByteArray(reinterpret_cast<char*>(key), 6), Hex("1A2B3C4DFFFF"));

    // Not 16 hex digits, or enciphered under another cipher key: no usable key.
    for (const QString& bad : {QString("1234"), QString("ZZ") + sysPwd.mid(2)}) {
        SectorKeyText(bad, "zuVuri56", "FFFF", &ok);
        EXPECT_FALSE(ok) << qPrintable(bad);
    }
    SectorKeyText(sysPwd, "another!", "FFFF", &ok);
    EXPECT_FALSE(ok);
    EXPECT_FALSE(KeyBytesOfText("1A2B3C4DFF", key));
}
