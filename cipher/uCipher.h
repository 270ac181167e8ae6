#pragma once
// DES text cipher of the system password and of the operator passwords and
// permission strings, and the CRC-8/MAXIM checksum shared with the card layout.
#include <QByteArray>
#include <QString>
#include <cstdint>

// CRC-8/MAXIM (Dallas 1-Wire): poly 0x31 reflected (0x8C), init 0, no final XOR.
uint8_t CardChecksum(const uint8_t* data, int count);
uint8_t CardChecksum(const QByteArray& data);
// The checksum of buffer bytes start..start+count-1.
uint8_t CardChecksum(const uint8_t* buffer, int start, int count);

// Single DES on one 8-byte block with an 8-byte key (parity ignored, weak keys allowed).
void endes(const uint8_t in[8], const uint8_t key[8], uint8_t out[8]);
void undes(const uint8_t in[8], const uint8_t key[8], uint8_t out[8]);

// blocks = 0: one block, the first 8 characters. blocks = 7: the text (at most 60
// characters) with its length and check byte in 64 bytes. The result is raw bytes.
// Text characters are taken as Latin-1 bytes; keys as their first 8 Latin-1 bytes.
QByteArray EncryptText(const QString& text, const QString& key, int blocks);
// Reverses EncryptText. For blocks = 7 a failed check gives ok = false and an empty
// text (the caller decides whether to show "SYS_MSG_0006").
QString DecryptText(const QByteArray& raw, const QString& key, int blocks, bool* ok = nullptr);

// Two upper-case hexadecimal digits per byte, and back. HexToBytes gives ok = false
// for odd lengths or non-hex digits.
QString BytesToHex(const QByteArray& bytes);
QByteArray HexToBytes(const QString& hex, bool* ok = nullptr);

// The stored form of operator passwords and permission strings: EncryptText with 8
// blocks and the operator code as key, as 128 hex digits; and back (ok = false when
// the text is not hex or the check fails).
QString EncodeOperatorText(const QString& text, const QString& operatorCode);
QString DecodeOperatorText(const QString& stored, const QString& operatorCode, bool* ok);

// The 12 hex digit sector key text of a stored sys_pwd: hex → bytes → one-block
// DecryptText with the cipher key → 8 characters + key suffix. ok = false when the
// stored text is not 16 hex digits.
QString SectorKeyText(const QString& sysPwd, const QString& cipherKey, const QString& keySuffix,
                      bool* ok = nullptr);
// The stored sys_pwd of a sector key text: hex of one-block EncryptText of the text.
QString SysPwdOfKeyText(const QString& keyText, const QString& cipherKey);

// The 6-byte sector key of a 12 hex digit key text, pair by pair. False (and out
// untouched) when the text is not exactly 12 hex digits.
bool KeyBytesOfText(const QString& keyText, uint8_t out[6]);
