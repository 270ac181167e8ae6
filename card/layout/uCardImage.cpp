#include "card/layout/uCardImage.h"

#include <cstring>

namespace {
uint8_t g_writeImage[kWriteImageSize];
uint8_t g_readImage[kReadImageSize];
}  // namespace

uint8_t* WriteImage() { return g_writeImage; }
uint8_t* ReadImage() { return g_readImage; }
void ClearWriteImage() { std::memset(g_writeImage, 0, sizeof g_writeImage); }
void ClearReadImage() { std::memset(g_readImage, 0, sizeof g_readImage); }

bool IsKeyBlock(int cardBlock)
{
    return cardBlock < 128 ? cardBlock % 4 == 3 : cardBlock % 16 == 15;
}

int SectorOfCardBlock(int cardBlock) { return cardBlock < 128 ? cardBlock / 4 : cardBlock / 16 + 24; }

int KeyBlockOfSector(int sector) { return sector <= 31 ? 4 * sector + 3 : 128 + 16 * (sector - 32) + 15; }

bool IsDataRun(int firstBlock)
{
    if (firstBlock < 1 || firstBlock + 2 >= kCardBlocks) return false;  // block 0 is the maker's
    const int sector = SectorOfCardBlock(firstBlock);
    for (int b = firstBlock; b <= firstBlock + 2; ++b)
        if (IsKeyBlock(b) || SectorOfCardBlock(b) != sector) return false;
    return true;
}

bool ValidHeaderSector(int lockSector) { return IsDataRun(lockSector - 1); }

bool ValidLiftSector(int liftSector) { return IsDataRun(liftSector); }
