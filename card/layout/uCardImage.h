#pragma once
// The write image and the read image: the two module-level card buffers that the
// encoders fill, WriteCard writes, ReadCard fills and the decoders read. Both live
// for the process. Also the card geometry they are addressed by.
#include <cstdint>

constexpr int kCardBlockSize = 16;
constexpr int kWriteImageBlocks = 512;
constexpr int kWriteImageSize = kWriteImageBlocks * kCardBlockSize;  // 8192
constexpr int kReadImageBlocks = 638;                                 // logical blocks 0..637
constexpr int kReadImageSize = kReadImageBlocks * kCardBlockSize;     // 10208
constexpr int kCardBlocks = 256;          // blocks of the large card kind
constexpr int kRecordAreaStart = 64;      // first block of the record areas
constexpr int kHeaderBytes = 48;          // image blocks 0, 1, 2

uint8_t* WriteImage();
uint8_t* ReadImage();
// Byte 0 of image block n (no bounds check: n < kWriteImageBlocks / kReadImageBlocks).
inline uint8_t* WriteBlock(int n) { return WriteImage() + n * kCardBlockSize; }
inline uint8_t* ReadBlock(int n) { return ReadImage() + n * kCardBlockSize; }
void ClearWriteImage();
void ClearReadImage();

// Sector trailers: block mod 4 = 3 below 128, block mod 16 = 15 from 128 on.
bool IsKeyBlock(int cardBlock);
// Sector of a card block (0..39) and the trailer block of a sector.
int SectorOfCardBlock(int cardBlock);
int KeyBlockOfSector(int sector);
// True when the three blocks first..first+2 are data blocks of one sector of the card.
bool IsDataRun(int firstBlock);
// True when the header (L-1, L, L+1) or the lift area (Lf, Lf+1, Lf+2) of these
// settings are three data blocks of one sector (block 0 excluded). The card protocol
// refuses to touch an area that is not, so a mistyped setting can never overwrite a
// sector trailer; the encoders leave such a lift area out of the write image.
bool ValidHeaderSector(int lockSector);
bool ValidLiftSector(int liftSector);
