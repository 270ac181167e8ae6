// A small hotel day on each database: 50 rooms, one day. Every lock verdict is what
// the stays and cards say, every attempt at a collected lock is kept once and nothing
// else, the guest rows, the rooms and the operator log are as the day's actions left
// them, and no step of the desk failed.
#include "db/udmMain.h"
#include "tests/common/uBackend.h"
#include "tests/common/uTestHome.h"
#include "tests/hotelday/uHotelDay.h"

#include <iostream>

namespace {
class HotelDay : public TBackendTest {
protected:
    void SetUp() override
    {
        TBackendTest::SetUp();
        if (IsSkipped()) return;
        home.CopyLanguages();
        home.UseLanguage("English.ini");
        ASSERT_TRUE(database.Open(dm, home.File("hotel.db")));
        dm.LoadSystemData();
    }
    TTestHome home;
    TdmMain dm;
};
}  // namespace

ZV_BOTH_BACKENDS(HotelDay);

TEST_P(HotelDay, ASmallDayAsTheStaysAndCardsSay)
{
    THotelDayOptions options;
    options.Rooms = 50;
    options.Days = 1;
    const THotelDayFigures f = RunHotelDay(options);
    std::cout << f.Summary().toStdString() << std::endl;
    EXPECT_TRUE(f.Clean()) << f.Problems.join("\n").toStdString();
    EXPECT_EQ(f.Mismatches, 0);
    EXPECT_EQ(f.MissingRecords, 0);
    EXPECT_EQ(f.ExtraRecords, 0);
    // The day did what it is for: doors tried, records kept, keys made by the interface.
    EXPECT_GT(f.Presentations, 200);
    EXPECT_GT(f.Refusals, 10);
    EXPECT_GT(f.KeptRecords, 0);
    EXPECT_GT(f.PatrolRecords, 0);
    EXPECT_GT(f.KeyRecords, 0);
    EXPECT_GT(f.CheckOuts, 0);
}
