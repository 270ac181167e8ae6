#include "cipher/uCipher.h"

#include <nettle/des.h>

#include <cstring>

namespace {
constexpr int kTextArea = 64;     // work area of the eight-block form
constexpr int kMaxText = 60;      // characters that take part
constexpr int kLengthByte = 62;   // where the eight-block form keeps the length
constexpr int kLastBlock = 7;

// The key area: 0xFF, then up to 8 Latin-1 characters of the key text.
void FillKey(const QString& key, uint8_t out[8])
{
    std::memset(out, 0xFF, 8);
    const QByteArray bytes = key.toLatin1();
    std::memcpy(out, bytes.constData(), std::min<int>(8, bytes.size()));
}

int HexDigit(QChar c)
{
    const ushort u = c.unicode();
    if (u >= '0' && u <= '9') return u - '0';
    if (u >= 'A' && u <= 'F') return u - 'A' + 10;
    if (u >= 'a' && u <= 'f') return u - 'a' + 10;
    return -1;
}

bool IsHexText(const QString& text)
{
    for (const QChar c : text)
        if (HexDigit(c) < 0) return false;
    return true;
}
}  // namespace

uint8_t CardChecksum(const uint8_t* data, int count)
{
    uint8_t crc = 0;
    for (int i = 0; i < count; ++i) {
        crc ^= data[i];
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 1) ? static_cast<uint8_t>((crc >> 1) ^ 0x8C) : static_cast<uint8_t>(crc >> 1);
    }
    return crc;
}

uint8_t CardChecksum(const uint8_t* buffer, int start, int count)
{
    return CardChecksum(buffer + start, count);
}

uint8_t CardChecksum(const QByteArray& data)
{
    return CardChecksum(reinterpret_cast<const uint8_t*>(data.constData()), static_cast<int>(data.size()));
}

void endes(const uint8_t in[8], const uint8_t key[8], uint8_t out[8])
{
    des_ctx ctx;
    des_set_key(&ctx, key);  // 0 for weak keys, but the schedule is built all the same
    des_encrypt(&ctx, DES_BLOCK_SIZE, out, in);
}

void undes(const uint8_t in[8], const uint8_t key[8], uint8_t out[8])
{
    des_ctx ctx;
    des_set_key(&ctx, key);
    des_decrypt(&ctx, DES_BLOCK_SIZE, out, in);
}

QByteArray EncryptText(const QString& text, const QString& key, int blocks)
{
    const int last = blocks == kLastBlock ? kLastBlock : 0;
    uint8_t work[kTextArea];
    std::memset(work, 0xFF, sizeof work);
    const QByteArray plain = text.left(kMaxText).toLatin1();
    std::memcpy(work, plain.constData(), plain.size());
    work[kLengthByte] = static_cast<uint8_t>(plain.size());

    uint8_t keyArea[8];
    FillKey(key, keyArea);

    QByteArray result;
    for (int i = 0; i <= last; ++i) {
        uint8_t in[8];
        std::memcpy(in, work + 8 * i, 8);
        if (i == kLastBlock) {
            in[6] = work[kLengthByte];
            in[7] = CardChecksum(work, kLengthByte + 1);
        }
        uint8_t out[8];
        std::memset(out, 0xFF, sizeof out);
        endes(in, keyArea, out);
        result.append(reinterpret_cast<const char*>(out), 8);
    }
    return result;
}

QString DecryptText(const QByteArray& raw, const QString& key, int blocks, bool* ok)
{
    const int last = blocks == kLastBlock ? kLastBlock : 0;
    uint8_t input[kTextArea];
    uint8_t plain[kTextArea];
    std::memset(input, 0xFF, sizeof input);
    std::memset(plain, 0xFF, sizeof plain);
    std::memcpy(input, raw.constData(), std::min<int>(kTextArea, raw.size()));

    uint8_t keyArea[8];
    FillKey(key, keyArea);

    for (int i = 0; i <= last; ++i)
        undes(input + 8 * i, keyArea, plain + 8 * i);
    const int produced = 8 * (last + 1);
    QString result = QString::fromLatin1(reinterpret_cast<const char*>(plain), produced);

    if (last == kLastBlock) {
        const int length = plain[kLengthByte];
        // A length beyond what EncryptText can hold means the check byte matched by
        // chance on foreign data: treat it as a failed check as well.
        if (CardChecksum(plain, kLengthByte + 1) != plain[63] || length > kMaxText) {
            if (ok) *ok = false;
            return QString();
        }
        result.truncate(length);
    }
    if (ok) *ok = true;
    return result;
}

QString BytesToHex(const QByteArray& bytes) { return QString::fromLatin1(bytes.toHex().toUpper()); }

QByteArray HexToBytes(const QString& hex, bool* ok)
{
    if (hex.size() % 2 != 0 || !IsHexText(hex)) {
        if (ok) *ok = false;
        return QByteArray();
    }
    QByteArray out;
    out.reserve(hex.size() / 2);
    for (int i = 0; i < hex.size(); i += 2)
        out.append(static_cast<char>(HexDigit(hex.at(i)) * 16 + HexDigit(hex.at(i + 1))));
    if (ok) *ok = true;
    return out;
}

QString EncodeOperatorText(const QString& text, const QString& operatorCode)
{
    return BytesToHex(EncryptText(text, operatorCode, kLastBlock));
}

QString DecodeOperatorText(const QString& stored, const QString& operatorCode, bool* ok)
{
    bool hexOk = false;
    const QByteArray raw = HexToBytes(stored, &hexOk);
    if (!hexOk) {
        if (ok) *ok = false;
        return QString();
    }
    return DecryptText(raw, operatorCode, kLastBlock, ok);
}

QString SectorKeyText(const QString& sysPwd, const QString& cipherKey, const QString& keySuffix, bool* ok)
{
    bool hexOk = false;
    const QByteArray raw = HexToBytes(sysPwd.trimmed(), &hexOk);
    if (!hexOk || raw.size() != 8) {
        if (ok) *ok = false;
        return QString();
    }
    const QString keyText = DecryptText(raw, cipherKey, 0) + keySuffix;
    // A row enciphered under another cipher key deciphers to bytes that are not a key.
    if (ok) *ok = keyText.size() == 12 && IsHexText(keyText);
    return keyText;
}

QString SysPwdOfKeyText(const QString& keyText, const QString& cipherKey)
{
    return BytesToHex(EncryptText(keyText, cipherKey, 0));
}

bool KeyBytesOfText(const QString& keyText, uint8_t out[6])
{
    bool ok = false;
    const QByteArray bytes = HexToBytes(keyText.trimmed(), &ok);
    if (!ok || bytes.size() != 6) return false;
    std::memcpy(out, bytes.constData(), 6);
    return true;
}
