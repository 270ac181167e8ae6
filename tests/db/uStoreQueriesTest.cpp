// The stores' shared look-ups on both kinds of database: the lowest free number and
// the name check read the table, compare names in one way on both, and report a
// query that fails as a failure, never as a free number or a free name.
#include "db/uStoreQueries.h"

#include "db/udmMain.h"
#include "tests/common/uScriptedPrompter.h"
#include "tests/common/uBackend.h"
#include "tests/common/uTestHome.h"

#include <gtest/gtest.h>

namespace {

TEST(StoreQueries, LowestFreeNumberReusesGaps)
{
    EXPECT_EQ(LowestFreeNumber({}, 8), 0);
    EXPECT_EQ(LowestFreeNumber({0, 1, 3}, 8), 2);
    EXPECT_EQ(LowestFreeNumber({0, 1, 2, 3, 4, 5, 6, 7}, 8), -1);
    EXPECT_EQ(LowestFreeNumber({}, 0), -1);
}

class StoreQueriesTest : public TBackendTest {
protected:
    void SetUp() override
    {
        TBackendTest::SetUp();
        if (IsSkipped())
            return;
        ASSERT_TRUE(database.Open(dm, home.File("hotel.db")));
        // Buildings 0, 1, 3 (without a name) and 4: number 2 is free, and the names
        // differ from the probes below only in letter case.
        for (const auto& [no, name] : {std::pair<int, QVariant>{0, QString::fromUtf8("émile")}, {1, "North Wing"},
                                       {3, QVariant()}, {4, QString::fromUtf8("Zoë")}})
            ASSERT_TRUE(dm.RunSQL("insert into zqBlock(block_no, block_name) values(?, ?)", {no, name}));
        ASSERT_TRUE(prompter.boxes.isEmpty());
    }

    TTestHome home;
    TScriptedPrompter prompter;
    TdmMain dm;
};

TEST_P(StoreQueriesTest, FreeNumberIsTheLowestGapBelowTheLimit)
{
    int no = -7;
    EXPECT_EQ(LowestFreeRowNumber("zqBlock", "block_no", 8, &no), TFreeNumber::Free);
    EXPECT_EQ(no, 2);
    EXPECT_EQ(LowestFreeRowNumber("zqBlock", "block_no", 2, &no), TFreeNumber::Full);
    EXPECT_EQ(no, -1);
    EXPECT_TRUE(prompter.boxes.isEmpty());
}

TEST_P(StoreQueriesTest, NamesAreTakenWhateverTheirCase)
{
    const struct {
        const char* name;
        int skipBlock;  // -1: every row counts
        TNameCheck expected;
    } cases[] = {
        {"NORTH wing", -1, TNameCheck::Taken},
        {"ÉMILE", -1, TNameCheck::Taken},
        {"ZOË", -1, TNameCheck::Taken},
        {"North Wing ", -1, TNameCheck::Free},
        {"Annexe", -1, TNameCheck::Free},
        {"north wing", 1, TNameCheck::Free},  // the row being renamed keeps its own name
        {"north wing", 4, TNameCheck::Taken},
    };
    for (const auto& c : cases) {
        const QString name = QString::fromUtf8(c.name);
        const TNameCheck got = c.skipBlock < 0 ? CheckName("zqBlock", "block_name", name)
                                               : CheckName("zqBlock", "block_name", name, "block_no", c.skipBlock);
        EXPECT_EQ(got, c.expected) << c.name << " skipping " << c.skipBlock;
    }
    EXPECT_TRUE(prompter.boxes.isEmpty());
}

TEST_P(StoreQueriesTest, AFailedQueryIsAFailureThatSaysWhy)
{
    ASSERT_TRUE(dm.RunSQL("drop table zqBlock"));
    int no = 5;
    const TStoreAnswer<TFreeNumber> free = LowestFreeRowNumber("zqBlock", "block_no", 8, &no);
    EXPECT_EQ(free, TFreeNumber::Failed);
    EXPECT_EQ(no, -1);
    const TStoreAnswer<TNameCheck> name = CheckName("zqBlock", "block_name", "Annexe");
    EXPECT_EQ(name, TNameCheck::Failed);
    QSet<int> numbers{9};
    const TStoreResult read = ReadNumbers("select block_no from zqBlock", &numbers);
    EXPECT_FALSE(read);
    EXPECT_TRUE(numbers.isEmpty());
    EXPECT_EQ(RunSQLCount("delete from zqBlock where block_no = ?", {1}), -1);
    // Nothing is shown from below; each answer carries its failure with the driver's words.
    EXPECT_TRUE(prompter.Texts().isEmpty()) << prompter.Texts().join(" | ").toStdString();
    for (const TOutcome& o : {free.Outcome(), name.Outcome(), TOutcome(read)}) {
        EXPECT_EQ(o.Key(), "DB_MSG_0002");
        EXPECT_TRUE(o.Text().contains("zqBlock", Qt::CaseInsensitive)) << o.Text().toStdString();
    }
    EXPECT_EQ(StatementFailure().Key(), "DB_MSG_0001");
}

ZV_BOTH_BACKENDS(StoreQueriesTest);

}  // namespace
