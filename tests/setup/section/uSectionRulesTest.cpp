// Periods and lock-number ranges of sections without a database.
#include "setup/uSectionRules.h"

#include <gtest/gtest.h>

namespace {

// Feeds literal editor texts and numbers to the section functions and compares the codes, display
// lines and lists they return. A period code is eight digits, the start hour and minute followed
// by the end hour and minute; a range code is two lock numbers of five digits each. A stored
// section is a run of such pieces with no separator, so only the fixed width tells them apart.
struct TPeriodCase {
    const char* startHour;
    const char* startMin;
    const char* endHour;
    const char* endMin;
    const char* code;  // empty: refused
};

TEST(SectionRules, PeriodsNeedAStartBeforeTheEnd)
{
    const TPeriodCase cases[] = {
        {"08", "00", "08", "00", ""},          // start equal to end
        {"12", "00", "08", "00", ""},          // start after end
        {"23", "50", "24", "00", "23502400"},  // the last period of the day
        {"00", "00", "24", "00", "00002400"},
        {"08", "00", "12", "00", "08001200"},
        {"13", "30", "18", "00", "13301800"},
        {"24", "00", "24", "00", ""},          // no start hour 24
        {"23", "00", "24", "10", ""},          // no time after 24:00
        {"0x", "00", "12", "00", ""},          // not a number
    };
    for (const TPeriodCase& c : cases) {
        // The clock values go on to PeriodCode unchecked, so a text such as "0x" must give a value
        // that ends in an empty code.
        const int start = ClockValue(c.startHour, c.startMin);
        const int end = ClockValue(c.endHour, c.endMin);
        EXPECT_EQ(PeriodCode(start, end), QString(c.code)) << c.startHour << c.startMin << "-" << c.endHour << c.endMin;
    }
}

TEST(SectionRules, EditorListsAndLines)
{
    EXPECT_EQ(StartHours().size(), 24);
    EXPECT_EQ(StartHours().first(), "00");
    EXPECT_EQ(EndHours().last(), "24");
    EXPECT_EQ(PeriodMinutes(), QStringList({"00", "10", "20", "30", "40", "50"}));
    EXPECT_EQ(PeriodLine("08001200"), "08:00--12:00");
    EXPECT_EQ(RangeCode(257, 276), "0025700276");
    EXPECT_EQ(RangeLine("0025700276", "101", "120"), "00257--00276 (101--120)");
    EXPECT_EQ(RangeLine("0025700276", "", ""), "00257--00276 (--)");
}

TEST(SectionRules, CodesSplitIntoWholePiecesOnly)
{
    EXPECT_EQ(SplitSectionCode("0800120013301800", kPeriodWidth), QStringList({"08001200", "13301800"}));
    // Fourteen digits hold one range of ten; the torn four at the end are dropped.
    EXPECT_EQ(SplitSectionCode("00257002760099", kRangeWidth), QStringList({"0025700276"}));
    EXPECT_TRUE(SplitSectionCode("", kRangeWidth).isEmpty());
    EXPECT_TRUE(SplitSectionCode("0800", kPeriodWidth).isEmpty());
}

TEST(SectionRules, LockNumbersOfPickedRooms)
{
    const struct {
        const char* text;
        bool ok;
        int lock;
    } cases[] = {{"257", true, 257}, {" 65535 ", true, 65535}, {"0", true, 0},  {"65536", false, 0},
                 {"", false, 0},     {"12a", false, 0},        {"-1", false, 0}, {"123456", false, 0}};
    for (const auto& c : cases) {
        // Starting from -1 tells a lock number 0 that was written from one that was not touched;
        // after a refusal the value is not looked at.
        int lock = -1;
        EXPECT_EQ(ParseSectionLock(c.text, &lock), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(lock, c.lock) << c.text;
        }
    }
}

TEST(SectionRules, SectionNumbersFitInAByte)
{
    EXPECT_EQ(SectionCount(20), 20);
    // A byte holds 0 to 255, so 256 section numbers are the most.
    EXPECT_EQ(SectionCount(300), 256);
    EXPECT_EQ(SectionCount(-5), 0);
}

}  // namespace
