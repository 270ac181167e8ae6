#pragma once
// The write image and the read image: the two module-level card buffers that the
// encoders fill, WriteCard writes, ReadCard fills and the decoders read. Both live
// for the process. They are addressed in blocks of the card geometry
// (card/device/uCardGeometry.h).
#include "card/device/uCardGeometry.h"

#include <cstdint>

constexpr int kWriteImageBlocks = 512;
constexpr int kWriteImageSize = kWriteImageBlocks * kBlockSize;  // 8192
constexpr int kReadImageBlocks = 638;                             // logical blocks 0..637
constexpr int kReadImageSize = kReadImageBlocks * kBlockSize;     // 10208
constexpr int kRecordAreaStart = 64;      // first block of the record areas
constexpr int kHeaderBytes = 48;          // image blocks 0, 1, 2

uint8_t* WriteImage();
uint8_t* ReadImage();
// Byte 0 of image block n (no bounds check: n < kWriteImageBlocks / kReadImageBlocks).
inline uint8_t* WriteBlock(int n) { return WriteImage() + n * kBlockSize; }
inline uint8_t* ReadBlock(int n) { return ReadImage() + n * kBlockSize; }
void ClearWriteImage();
void ClearReadImage();

// True when the header (L-1, L, L+1) or the lift area (Lf, Lf+1, Lf+2) of these
// settings are three data blocks of one sector of the large card (block 0 excluded).
// The card protocol refuses to touch an area that is not, so a mistyped setting can
// never overwrite a sector trailer; the encoders leave such a lift area out of the
// write image.
bool ValidHeaderSector(int lockSector);
bool ValidLiftSector(int liftSector);
