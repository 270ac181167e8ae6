/*
 * Owns the two card buffers and hands out plain pointers to them, so all callers share the same
 * bytes.
 */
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

// The run starts one block below L: L = 5 tests from block 4.
bool ValidHeaderSector(int lockSector) { return IsDataRun(lockSector - 1, kCard4KBytes); }

bool ValidLiftSector(int liftSector) { return IsDataRun(liftSector, kCard4KBytes); }
