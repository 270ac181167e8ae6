#include "card/layout/uCardScramble.h"

#include "cipher/uCipher.h"
#include "config/uSettings.h"

#include <QByteArray>

#include <algorithm>
#include <cstring>

void ScrambleCardData(uint8_t* data, const uint8_t serial[4], int count)
{
    uint8_t mask[4] = {};
    const QByteArray bytes = HexToBytes(Settings().ScrambleMask.trimmed());
    // A setting shorter than four bytes leaves the rest of the mask zero, so there the serial
    // alone acts.
    std::memcpy(mask, bytes.constData(), std::min<int>(4, bytes.size()));
    for (int g = 0; g + 4 <= count; g += 4)
        for (int k = 0; k < 4; ++k)
            data[g + k] ^= serial[k] ^ mask[k];
}

void UnscrambleReadData(uint8_t* data, const uint8_t serial[4], int count)
{
    if (std::all_of(data, data + count, [](uint8_t b) { return b == 0; }))
        return;
    ScrambleCardData(data, serial, count);
}
