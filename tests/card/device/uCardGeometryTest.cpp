/*
 * Checks the block arithmetic and the access-bit test against fixed values, with no card or reader
 * involved. The first test runs a table of blocks through the sector functions, then checks sizes
 * and limits; the second feeds three-byte settings to the validity check.
 */
#include "card/device/uCardGeometry.h"

#include <gtest/gtest.h>

TEST(CardGeometry, SectorsTrailersAndBlockRangesOfBothCardSizes)
{
    struct Case { int block, sector, first, trailer; bool isTrailer; };
    // Sectors have 4 blocks up to block 127 and 16 from block 128 on, so block 200 lies in sector
    // 32 + (200 - 128) / 16 = 36, which runs from 192 to 207.
    const Case cases[] = {
        {0, 0, 0, 3, false},     {3, 0, 0, 3, true},       {9, 2, 8, 11, false},
        {63, 15, 60, 63, true},  {127, 31, 124, 127, true}, {128, 32, 128, 143, false},
        {143, 32, 128, 143, true}, {200, 36, 192, 207, false}, {255, 39, 240, 255, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.block);
        EXPECT_EQ(SectorOfBlock(c.block), c.sector);
        EXPECT_EQ(FirstBlockOfSector(c.sector), c.first);
        EXPECT_EQ(TrailerOfSector(c.sector), c.trailer);
        EXPECT_EQ(IsTrailerBlock(c.block), c.isTrailer);
    }
    EXPECT_EQ(SectorCountOfSize(kCard1KBytes), 16);
    EXPECT_EQ(SectorCountOfSize(kCard4KBytes), 40);
    // A size that is neither card gives 0 sectors.
    EXPECT_EQ(SectorCountOfSize(2048), 0);
    EXPECT_TRUE(BlockOnCard(63, kCard1KBytes));
    EXPECT_FALSE(BlockOnCard(64, kCard1KBytes));
    EXPECT_TRUE(BlockOnCard(255, kCard4KBytes));
    EXPECT_FALSE(BlockOnCard(256, kCard4KBytes));
    EXPECT_FALSE(BlockOnCard(-1, kCard4KBytes));
}

TEST(CardGeometry, AccessBitsMustCarryEachBitAndItsInverse)
{
    EXPECT_TRUE(AccessBitsValid(kTransportAccessBits));
    const uint8_t readOnlyKeys[3] = {0x7F, 0x07, 0x88};  // a common issued-card setting
    EXPECT_TRUE(AccessBitsValid(readOnlyKeys));
    // Any single flipped bit breaks the pairing.
    for (int byte = 0; byte < 3; ++byte)
        for (int bit = 0; bit < 8; ++bit) {
            uint8_t bits[3] = {0xFF, 0x07, 0x80};
            bits[byte] ^= uint8_t(1 << bit);
            EXPECT_FALSE(AccessBitsValid(bits)) << byte << ":" << bit;
        }
    const uint8_t zeros[3] = {0, 0, 0};
    EXPECT_FALSE(AccessBitsValid(zeros));
}
