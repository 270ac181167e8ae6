#pragma once
// Cards as the desk leaves them for the lock and record tests: a blank card whose
// header blocks (L, L+1, L-1 of the settings) carry a header with its checksum,
// scrambled with the card's serial.
#include "card/device/uCardDump.h"
#include "card/layout/uCardFields.h"
#include "card/layout/uCardScramble.h"
#include "cipher/uCipher.h"
#include "config/uSettings.h"

#include <QByteArray>
#include <QDateTime>
#include <cstring>

struct THeaderSpec {
    int SysCode = 0x1234;
    int CardType = 27;
    int CardNo = 1;
    int SubNo = 0;
    QDateTime Time = QDateTime(QDate(2030, 1, 1), QTime(12, 0));
    uint8_t Extra[4] = {};
    uint8_t GuestBlock[15] = {};  // image block 2 bytes 0..14 (guest cards)
};

inline QByteArray CardWithHeader(const THeaderSpec& spec, bool large = true)
{
    QByteArray card = TCardDump::NewBlank(large);
    uint8_t h[48] = {};
    PutBE16(h, spec.SysCode);
    h[2] = uint8_t(spec.CardType);
    PutBE16(h + 3, spec.CardNo);
    h[5] = uint8_t(spec.SubNo);
    PutCardTime(h + 6, spec.Time, 5);
    std::memcpy(h + 11, spec.Extra, 4);
    h[15] = CardChecksum(h, 15);
    h[31] = CardChecksum(h + 16, 15);
    std::memcpy(h + 32, spec.GuestBlock, 15);
    h[47] = CardChecksum(h + 32, 15);
    ScrambleCardData(h, reinterpret_cast<const uint8_t*>(card.constData()), 48);
    const int L = Settings().LockSector;
    card.replace(L * 16, 16, QByteArray(reinterpret_cast<char*>(h), 16));
    card.replace((L + 1) * 16, 16, QByteArray(reinterpret_cast<char*>(h + 16), 16));
    card.replace((L - 1) * 16, 16, QByteArray(reinterpret_cast<char*>(h + 32), 16));
    return card;
}

inline QByteArray Block(const QByteArray& card, int block) { return card.mid(block * 16, 16); }
inline QByteArray Bytes(std::initializer_list<int> values)
{
    QByteArray b;
    for (int v : values) b.append(char(v));
    return b;
}
