/*
 * Converts single values to and from the bytes of a card block. The functions work in pairs, one
 * writing and one reading the same form, and they trust the caller for the buffer length. Only the
 * system code depends on global state.
 */
#include "card/layout/uCardFields.h"

#include "config/uGlobals.h"
#include "config/uSettings.h"

#include <cstdlib>

void PutBE16(uint8_t* p, int value)
{
    p[0] = static_cast<uint8_t>((value >> 8) & 0xFF);
    p[1] = static_cast<uint8_t>(value & 0xFF);
}

int ReadBE16(const uint8_t* p) { return p[0] * 256 + p[1]; }

uint8_t ToBcd(int value)
{
    const int v = std::abs(value) % 100;
    return static_cast<uint8_t>((v / 10) * 16 + v % 10);
}

int FromBcd(uint8_t b, bool* ok)
{
    const int high = b >> 4, low = b & 0x0F;
    // The value is returned even when a digit is bad: 0x1F gives 25 with ok false.
    if (ok) *ok = high <= 9 && low <= 9;
    return high * 10 + low;
}

void PutCardTime(uint8_t* p, const QDateTime& time, int fields)
{
    if (!time.isValid()) {
        // Zero bytes read back as an invalid time, since CardTimeOf finds month 0.
        for (int i = 0; i < fields; ++i) p[i] = 0;
        return;
    }
    const QDate d = time.date();
    const QTime t = time.time();
    const int values[6] = {d.year() % 100, d.month(), d.day(), t.hour(), t.minute(), t.second()};
    for (int i = 0; i < fields && i < 6; ++i) p[i] = ToBcd(values[i]);
}

QDateTime CardTimeOf(const uint8_t* p, int fields)
{
    // Fields that are not read stay 0, so a five-byte time gets second 0.
    int v[6] = {0, 0, 0, 0, 0, 0};
    for (int i = 0; i < fields && i < 6; ++i) {
        bool ok = false;
        v[i] = FromBcd(p[i], &ok);
        if (!ok) return QDateTime();
    }
    const QDate date(2000 + v[0], v[1], v[2]);
    const QTime time(v[3], v[4], v[5]);
    if (!date.isValid() || !time.isValid()) return QDateTime();
    return QDateTime(date, time);
}

void PutFloorMask(uint8_t* p, const QString& mask, int count)
{
    for (int i = 0; i < count; ++i) {
        uint8_t b = 0;
        for (int bit = 0; bit < 8; ++bit) {
            const int index = 8 * i + bit;
            // The ninth character, index 8, sets 0x80 of byte 1.
            if (index < mask.size() && mask.at(index) == QLatin1Char('1')) b |= static_cast<uint8_t>(0x80 >> bit);
        }
        p[i] = b;
    }
}

QString FloorMaskOf(const uint8_t* p, int count)
{
    QString mask;
    mask.reserve(8 * count);
    for (int i = 0; i < count; ++i)
        for (int bit = 0; bit < 8; ++bit) mask += (p[i] & (0x80 >> bit)) ? QLatin1Char('1') : QLatin1Char('0');
    return mask;
}

int SystemCodeOf(const QString& systemId)
{
    int sum = 0;
    for (const QChar c : systemId) sum += c.unicode();
    // The absolute value keeps the code positive when the offset is larger: "AB" sums to 131, so
    // an offset of 200 gives 69.
    return std::abs(sum - Settings().SystemCodeOffset);
}

int CurrentSystemCode() { return SystemCodeOf(Globals().SystemID); }
