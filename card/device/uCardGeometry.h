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

// The three access-condition bytes (trailer bytes 6..8) carry every bit twice, once
// inverted. A card whose trailer is written with a mismatch locks its sector for good,
// so such a trailer is never written.
constexpr bool AccessBitsValid(const uint8_t* accessBits)
{
    const int c1 = accessBits[1] >> 4, c2 = accessBits[2] & 0x0F, c3 = accessBits[2] >> 4;
    const int notC1 = accessBits[0] & 0x0F, notC2 = accessBits[0] >> 4, notC3 = accessBits[1] & 0x0F;
    return (c1 ^ notC1) == 0x0F && (c2 ^ notC2) == 0x0F && (c3 ^ notC3) == 0x0F;
}
