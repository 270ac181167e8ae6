#pragma once
// A card image: the bytes of one card as the encoders lay them out and WriteCard
// writes them, or as ReadCard reads them and the decoders take them apart. It is a
// plain value addressed in blocks of the card geometry (card/device/uCardGeometry.h);
// image blocks 0, 1, 2 are the header (card blocks L, L+1, L-1), the lift area and
// the record areas lie at their own block numbers, a large card's record area above
// block 255 at its logical number (CardBlockOfLogical). A new image is all zeros.
//
// The last card read at this desk is kept for the windows that show it (ReadImage).
#include "card/device/uCardGeometry.h"

#include <cstdint>
#include <vector>

constexpr int kWriteImageBlocks = 512;
constexpr int kWriteImageSize = kWriteImageBlocks * kBlockSize;  // 8192: what an encoder fills
constexpr int kReadImageBlocks = 638;                             // logical blocks 0..637
constexpr int kReadImageSize = kReadImageBlocks * kBlockSize;     // 10208
constexpr int kRecordAreaStart = 64;      // first block of the record areas
constexpr int kHeaderBytes = 48;          // image blocks 0, 1, 2

class TCardImage {
public:
    TCardImage() : m_bytes(kReadImageSize, 0) {}
    uint8_t* Data() { return m_bytes.data(); }
    const uint8_t* Data() const { return m_bytes.data(); }
    // Byte 0 of image block n (no bounds check: n < kReadImageBlocks).
    uint8_t* Block(int n) { return Data() + n * kBlockSize; }
    const uint8_t* Block(int n) const { return Data() + n * kBlockSize; }
    // The type byte of the header.
    int CardType() const { return m_bytes[2]; }
    void Clear();
    bool operator==(const TCardImage& other) const { return m_bytes == other.m_bytes; }
    bool operator!=(const TCardImage& other) const { return !(*this == other); }

private:
    std::vector<uint8_t> m_bytes;
};

// The last card read for a window that shows it (the check-card dialog, the record
// windows, the command line's explanation).
TCardImage& LastReadCard();
inline uint8_t* ReadImage() { return LastReadCard().Data(); }
inline uint8_t* ReadBlock(int n) { return LastReadCard().Block(n); }
inline void ClearReadImage() { LastReadCard().Clear(); }

// True when the header (L-1, L, L+1) or the lift area (Lf, Lf+1, Lf+2) of these
// settings are three data blocks of one sector of the large card (block 0 excluded).
// The card protocol refuses to touch an area that is not, so a mistyped setting can
// never overwrite a sector trailer; the encoders leave such a lift area out of the
// image.
bool ValidHeaderSector(int lockSector);
bool ValidLiftSector(int liftSector);
