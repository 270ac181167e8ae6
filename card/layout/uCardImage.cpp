#include "card/layout/uCardImage.h"

#include <algorithm>

void TCardImage::Clear() { std::fill(m_bytes.begin(), m_bytes.end(), uint8_t(0)); }

TCardImage& LastReadCard()
{
    static TCardImage image;
    return image;
}

// The run starts one block below L: L = 5 tests from block 4.
bool ValidHeaderSector(int lockSector) { return IsDataRun(lockSector - 1, kCard4KBytes); }

bool ValidLiftSector(int liftSector) { return IsDataRun(liftSector, kCard4KBytes); }
