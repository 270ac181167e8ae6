#pragma once
// MIFARE Classic geometry: 16-byte blocks; sectors 0..31 of 4 blocks (blocks 0..127)
// and, on a 4K card, sectors 32..39 of 16 blocks (blocks 128..255). The last block of
// each sector is its trailer: key A (bytes 0..5), access bits (6..9), key B (10..15).
// Header-only so the card emulator can use it without the card library.
#include <cstdint>

constexpr int kBlockSize = 16;
constexpr int kCard1KBytes = 1024;
constexpr int kCard4KBytes = 4096;
constexpr int kSmallSectorCount = 32;   // sectors of 4 blocks
constexpr int kSmallSectorBlocks = 128; // blocks covered by the small sectors

// The default access bits of a blank card ("transport configuration"): data blocks
// open with key A or B, trailer writable with key A, key B readable.
constexpr uint8_t kTransportAccessBits[4] = {0xFF, 0x07, 0x80, 0x69};
constexpr uint8_t kTransportKey[6] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};

constexpr int SectorOfBlock(int block)
{
    return block < kSmallSectorBlocks ? block / 4 : kSmallSectorCount + (block - kSmallSectorBlocks) / 16;
}
constexpr int FirstBlockOfSector(int sector)
{
    return sector < kSmallSectorCount ? sector * 4 : kSmallSectorBlocks + (sector - kSmallSectorCount) * 16;
}
constexpr int BlocksInSector(int sector) { return sector < kSmallSectorCount ? 4 : 16; }
constexpr int TrailerOfSector(int sector) { return FirstBlockOfSector(sector) + BlocksInSector(sector) - 1; }
constexpr bool IsTrailerBlock(int block) { return block == TrailerOfSector(SectorOfBlock(block)); }

// Blocks and sectors of a card of the given size in bytes; 0 for a size that is
// neither a 1K nor a 4K card.
constexpr int BlockCountOfSize(int bytes)
{
    return (bytes == kCard1KBytes || bytes == kCard4KBytes) ? bytes / kBlockSize : 0;
}
constexpr int SectorCountOfSize(int bytes)
{
    return bytes == kCard1KBytes ? 16 : bytes == kCard4KBytes ? 40 : 0;
}
constexpr bool BlockOnCard(int block, int cardBytes) { return block >= 0 && block < BlockCountOfSize(cardBytes); }

// True when the three blocks first..first+2 are data blocks of one sector of a card
// of this size; block 0 (the maker's) never is.
constexpr bool IsDataRun(int firstBlock, int cardBytes)
{
    if (firstBlock < 1 || !BlockOnCard(firstBlock + 2, cardBytes)) return false;
    for (int b = firstBlock; b <= firstBlock + 2; ++b)
        if (IsTrailerBlock(b) || SectorOfBlock(b) != SectorOfBlock(firstBlock)) return false;
    return true;
}

// The three access-condition bytes (trailer bytes 6..8) carry every bit twice, once
// inverted. A card whose trailer is written with a mismatch locks its sector for good,
// so such a trailer is never written.
constexpr bool AccessBitsValid(const uint8_t* accessBits)
{
    const int c1 = accessBits[1] >> 4, c2 = accessBits[2] & 0x0F, c3 = accessBits[2] >> 4;
    const int notC1 = accessBits[0] & 0x0F, notC2 = accessBits[0] >> 4, notC3 = accessBits[1] & 0x0F;
    return (c1 ^ notC1) == 0x0F && (c2 ^ notC2) == 0x0F && (c3 ^ notC3) == 0x0F;
}

// ---- access conditions as the card applies them to a reader holding key A ----
// Each block of a sector has a condition C1 C2 C3 (read here as a 3-bit number, C1
// first). A sector of 4 blocks has one condition per block; a sector of 16 blocks
// shares conditions 0, 1, 2 among its data blocks five by five, condition 3 is its
// trailer's.
constexpr int AccessGroupOfBlock(int block)
{
    const int index = block - FirstBlockOfSector(SectorOfBlock(block));
    return BlocksInSector(SectorOfBlock(block)) == 4 ? index : index == 15 ? 3 : index / 5;
}
constexpr int AccessCondition(const uint8_t* accessBits, int group)
{
    return (((accessBits[1] >> (4 + group)) & 1) << 2) | (((accessBits[2] >> group) & 1) << 1) |
           ((accessBits[2] >> (4 + group)) & 1);
}
// Data blocks: key A reads under 000, 010, 100, 110, 001 and writes under 000 only
// (the other conditions want key B or forbid the write).
constexpr bool KeyAReadsData(int condition) { return condition != 3 && condition != 5 && condition != 7; }
constexpr bool KeyAWritesData(int condition) { return condition == 0; }
// Trailer: key A never reads back; key B reads back under 000, 010 and 001 (zeros
// otherwise). With key A, key A and key B are writable under 000 and 001, the access
// bits (bytes 6..9) under 001 only.
constexpr bool KeyBReadable(int condition) { return condition == 0 || condition == 2 || condition == 1; }
constexpr bool KeyAWritesKeys(int condition) { return condition == 0 || condition == 1; }
constexpr bool KeyAWritesAccessBits(int condition) { return condition == 1; }

// What a block reads as to a reader that opened its sector with key A, given the
// sector's trailer; false when the card refuses the read.
inline bool KeyARead(const uint8_t* trailer, int block, uint8_t* data16)
{
    if (!IsTrailerBlock(block))
        return KeyAReadsData(AccessCondition(trailer + 6, AccessGroupOfBlock(block)));
    for (int i = 0; i < 6; ++i)
        data16[i] = 0;
    if (!KeyBReadable(AccessCondition(trailer + 6, 3)))
        for (int i = 10; i < 16; ++i)
            data16[i] = 0;
    return true;
}

// What a block holds after a key-A write of data16, given the sector's trailer; false
// when the card refuses the write. A trailer takes the parts that its condition lets
// key A write and keeps the others.
inline bool KeyAWrite(const uint8_t* trailer, int block, const uint8_t* data16, uint8_t* result16)
{
    if (!IsTrailerBlock(block)) {
        if (!KeyAWritesData(AccessCondition(trailer + 6, AccessGroupOfBlock(block))))
            return false;
        for (int i = 0; i < 16; ++i)
            result16[i] = data16[i];
        return true;
    }
    const int condition = AccessCondition(trailer + 6, 3);
    if (!KeyAWritesKeys(condition))
        return false;
    const bool bits = KeyAWritesAccessBits(condition);
    for (int i = 0; i < 16; ++i)
        result16[i] = (i >= 6 && i < 10 && !bits) ? trailer[i] : data16[i];
    return true;
}
