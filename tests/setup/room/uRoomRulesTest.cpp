// Room codes, lock numbers, editor limits, lock range texts and picker captions.
#include "setup/uRoomRules.h"

#include <gtest/gtest.h>

namespace {

TEST(RoomRules, CodeAndLockNumberPackBuildingFloorAndRoom)
{
    // The code is three digits each for building, floor, room and inner room. The lock number is
    // (building * span + floor) * 256 + room: with span 32, building 1, floor 3, room 12 gives 35
    // * 256 + 12 = 8972.
    struct Case {
        int maxBlock, block, floor, room;
        const char* code;
        int lock;
    };
    const Case cases[] = {
        {8, 1, 3, 12, "001003012000", 8972},
        {8, 0, 1, 1, "000001001000", 257},
        {8, 7, 31, 255, "007031255000", 65535},  // the largest lock number fits in 16 bits
        {16, 15, 15, 255, "015015255000", 65535},
        {1, 0, 255, 255, "000255255000", 65535},
    };
    for (const Case& c : cases) {
        const int span = FloorSpan(c.maxBlock);
        EXPECT_EQ(RoomCodeOf(QString::number(c.block), QString::number(c.floor), QString::number(c.room)), c.code);
        EXPECT_EQ(LockNumberOf(c.block, c.floor, c.room, span), c.lock) << c.code;
    }
    EXPECT_EQ(FloorSpan(8), 32);
    // No buildings gives a span of 0 instead of a division by zero.
    EXPECT_EQ(FloorSpan(0), 0);
    EXPECT_EQ(RoomCodeOf(" 1 ", "03", "012"), "001003012000");  // trimmed, padded as text
    // Only the last three digits change, so an inner room keeps the building, floor and room of
    // its outer door.
    EXPECT_EQ(InnerRoomCode("000002005000", 3), "000002005003");
    EXPECT_EQ(RoomNumberPart("000002005003"), "005");
    EXPECT_EQ(ApartmentNumberPart("000002005003"), "003");
}

TEST(RoomRules, EditorLimitsClampOnLeaving)
{
    EXPECT_EQ(ClampRoomNumberText(""), "1");
    EXPECT_EQ(ClampRoomNumberText("255"), "255");
    EXPECT_EQ(ClampRoomNumberText("256"), "255");
    EXPECT_EQ(ClampRoomNumberText("999"), "255");
    EXPECT_EQ(ClampRoomNumberText("0"), "0");  // left for the range check to refuse
    // Unlike an empty room number, an empty floor becomes 0, which the range check refuses.
    EXPECT_EQ(ClampFloorText("", 32), "0");
    EXPECT_EQ(ClampFloorText("30", 32), "30");
    EXPECT_EQ(ClampFloorText("31", 32), "31");
    // The top floor is span - 1. Floor 32 of building 0 would share its lock numbers with floor 0
    // of building 1.
    EXPECT_EQ(ClampFloorText("32", 32), "31");
    EXPECT_EQ(ClampFloorText("200", 16), "15");
    for (int f : {1, 31})
        EXPECT_TRUE(FloorInRange(f, 32)) << f;
    for (int f : {0, 32, -1})
        EXPECT_FALSE(FloorInRange(f, 32)) << f;
    EXPECT_TRUE(RoomNumberInRange(255));
    EXPECT_FALSE(RoomNumberInRange(256));
    EXPECT_FALSE(RoomNumberInRange(0));
}

TEST(RoomRules, NextRoomNameCountsOnlyIntegers)
{
    EXPECT_EQ(NextRoomName("101"), "102");
    EXPECT_EQ(NextRoomName(" 9 "), "10");
    // Names that are not whole integers give an empty text, meaning there is no next name to
    // offer.
    EXPECT_EQ(NextRoomName("A-1"), "");
    EXPECT_EQ(NextRoomName("101a"), "");
    EXPECT_EQ(NextRoomName(""), "");
}

TEST(RoomRules, LockRangeTextRoundTripsEvenWithParenthesesInNames)
{
    const QString text = LockRangeText("101", "120", 257, 276);
    EXPECT_EQ(text, "101--120  (00257--00276)");
    QString first, last;
    ASSERT_TRUE(ParseLockRange(text, &first, &last));
    EXPECT_EQ(first, "00257");
    EXPECT_EQ(last, "00276");

    // The first parenthesis here belongs to a name, so the numbers must be taken from the last
    // pair.
    ASSERT_TRUE(ParseLockRange(LockRangeText("Bar (East)", "Spa  (2)", 1, 65535), &first, &last));
    EXPECT_EQ(first, "00001");
    EXPECT_EQ(last, "65535");
    EXPECT_FALSE(ParseLockRange("", &first, &last));
}

TEST(RoomRules, PickerCaptionsReadBackNameAndLockNumber)
{
    TRoomCaption c = ParseRoomCaption(RoomCaption("301", 769));
    EXPECT_TRUE(c.IsRoom);
    EXPECT_EQ(c.Name, "301");
    EXPECT_EQ(c.LockNo, "769");
    // The name must survive whole, so the lock number is split off at the separator after it.
    c = ParseRoomCaption(RoomCaption("A|B", 770));  // a bar in the name
    EXPECT_EQ(c.Name, "A|B");
    EXPECT_EQ(c.LockNo, "770");
    EXPECT_FALSE(ParseRoomCaption("Floor 3").IsRoom);
    EXPECT_FALSE(ParseRoomCaption("").IsRoom);

    int n = -1;
    // Here the number comes first, so later bars belong to the name.
    EXPECT_TRUE(EntryNumber(NumberedEntry(12, "Suite | Deluxe"), &n));
    EXPECT_EQ(n, 12);
    EXPECT_FALSE(EntryNumber("Suite", &n));
}

}  // namespace
