// Lift numbers, controller addresses and floor masks without a database.
#include "setup/uLiftRules.h"

#include <gtest/gtest.h>

namespace {

TEST(LiftRules, ControllerAddressesInHex)
{
    const struct {
        int lift;
        const char* begin;
        // Each lift owns four consecutive addresses from 204 + 4 * lift: lift 3 gets 216 to 219,
        // which is D8 to DB, and lift 13 starts at 256, so its text grows to three digits.
        const char* end;
    } cases[] = {{1, "D0", "D3"}, {3, "D8", "DB"}, {8, "EC", "EF"}, {0, "CC", "CF"}, {13, "100", "103"}};
    for (const auto& c : cases) {
        EXPECT_EQ(AddrText(LiftBeginAddr(c.lift)), c.begin) << c.lift;
        EXPECT_EQ(AddrText(LiftEndAddr(c.lift)), c.end) << c.lift;
    }
    EXPECT_EQ(AddrText(5), "05");
}

TEST(LiftRules, LowestFreeNumberFromOne)
{
    EXPECT_EQ(LowestFreeLiftNumber({}, 8), 1);
    EXPECT_EQ(LowestFreeLiftNumber({1, 2, 4, 5}, 8), 3);
    EXPECT_EQ(LowestFreeLiftNumber({0, 2}, 8), 1);  // 0 is no lift number
    // With every number taken the result is one past the limit, so a caller must compare it with
    // the limit before using it.
    EXPECT_EQ(LowestFreeLiftNumber({1, 2, 3, 4, 5, 6, 7, 8}, 8), 9);
    EXPECT_EQ(LowestFreeLiftNumber({}, 0), 1);
}

TEST(LiftRules, FloorMasks)
{
    EXPECT_EQ(AllFloorsMask(), QString(32, '1'));
    EXPECT_EQ(FloorMask({}), QString(32, '0'));
    EXPECT_EQ(FloorMask({1, 3}), "101" + QString(29, '0'));
    // Floor n is character n - 1 counted from the left, so floor 32 is the last character and
    // floor 1 the first.
    const QString top = FloorMask({32});
    EXPECT_TRUE(top.endsWith('1'));
    EXPECT_EQ(top.count('1'), 1);
    EXPECT_EQ(FloorMask({0, 33, -1, 40}), QString(32, '0'));  // no place in a mask

    EXPECT_TRUE(MaskHasFloor(top, 32));
    EXPECT_FALSE(MaskHasFloor(top, 31));
    EXPECT_FALSE(MaskHasFloor("11", 3));  // a short stored mask
    EXPECT_FALSE(MaskHasFloor(AllFloorsMask(), 0));
    EXPECT_FALSE(MaskHasFloor(AllFloorsMask(), 33));
    EXPECT_FALSE(MaskHasFloor("", 1));
}

}  // namespace
