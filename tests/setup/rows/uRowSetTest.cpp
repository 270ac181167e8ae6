// Row sets read from a real database and shown through their model: field names
// of a join that repeat, letter case, NULL values, a failed query, and columns
// looked up again for every new set of rows.
#include "setup/uRowSet.h"
#include "setup/uRowSetModel.h"

#include "tests/setup/room/uSetupDatabase.h"

namespace {

class RowSetTest : public TSetupTest {
protected:
    void SetUp() override
    {
        TSetupTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        db.Run("insert into zqBlock(block_no, block_name) values(1, 'North')");
        db.Run("insert into zqRoom(block_no, floor_no, room_code, room_name, lock_no, lock_type)"
               " values(1, 2, '001002003000', '203', 8707, 0)");
        db.Run("insert into zqRoom(block_no, floor_no, room_code, room_name, lock_no, lock_type)"
               " values(7, 2, '007002004000', '204', 8708, 0)");
    }
    // Both tables have block_no; the building of room 204 is missing.
    static QString JoinSQL()
    {
        return "select a.room_name, a.block_no, b.block_no, b.block_name as Block_Name"
               " from zqRoom a left join zqBlock b on a.block_no = b.block_no order by a.room_code";
    }
};

TEST_P(RowSetTest, FieldsOfAJoinAreFoundByTheirFirstColumnWithoutRegardToCase)
{
    TRowSet rows;
    ASSERT_TRUE(rows.Read(JoinSQL()));
    ASSERT_EQ(rows.Count(), 2);
    EXPECT_EQ(rows.Fields(), QStringList({"room_name", "block_no", "block_no", "block_name"}));
    EXPECT_EQ(rows.FieldIndex("BLOCK_NO"), 1);
    EXPECT_EQ(rows.FieldIndex("nothing"), -1);

    // The room's own building number, not the NULL of the missing building.
    EXPECT_EQ(rows.Value(1, "block_no").toInt(), 7);
    EXPECT_TRUE(rows.Value(1, 2).isNull());
    EXPECT_EQ(rows.Value(0, "Block_Name").toString(), "North");
    const QVariantMap second = rows.RowMap(1);
    EXPECT_EQ(second.keys(), QStringList({"block_name", "block_no", "room_name"}));
    EXPECT_EQ(second.value("block_no").toInt(), 7);
    EXPECT_TRUE(second.value("block_name").isNull());

    for (const auto& [row, column] : {std::pair{-1, 0}, {2, 0}, {0, -1}, {0, 4}})
        EXPECT_FALSE(rows.Value(row, column).isValid()) << row << "," << column;
    EXPECT_TRUE(rows.RowMap(2).isEmpty());
    EXPECT_EQ(rows.FindText("room_name", "204"), 1);
    EXPECT_EQ(rows.FindText("room_name", "205"), -1);
    EXPECT_EQ(rows.FindText("nothing", "204"), -1);
    EXPECT_TRUE(db.Boxes().isEmpty()) << db.Boxes().join(" | ").toStdString();
}

TEST_P(RowSetTest, AFailedQueryLeavesNoRowsAndShowsNothing)
{
    TRowSet rows;
    ASSERT_TRUE(rows.Read(JoinSQL()));
    EXPECT_FALSE(rows.Read("select * from zqNoSuchTable where x = ?", {1}));
    EXPECT_EQ(rows.Count(), 0);
    EXPECT_TRUE(rows.Fields().isEmpty());
    EXPECT_FALSE(rows.Value(0, 0).isValid());
    EXPECT_TRUE(db.Boxes().isEmpty());
    EXPECT_EQ(StatementFailure().Key(), "DB_MSG_0002");

    // A query without rows still names its fields.
    ASSERT_TRUE(rows.Read("select room_name from zqRoom where lock_no = ?", {1}));
    EXPECT_EQ(rows.Count(), 0);
    EXPECT_EQ(rows.FieldIndex("room_name"), 0);
}

TEST_P(RowSetTest, TheModelShowsItsFieldsInItsOwnOrderForEverySetOfRows)
{
    TRowSetModel model({"block_name", "room_name", "missing"});
    model.setHeaderData(0, Qt::Horizontal, "Building", Qt::DisplayRole);
    EXPECT_EQ(model.headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), "Building");
    EXPECT_EQ(model.headerData(0, Qt::Horizontal, Qt::UserRole).toString(), "block_name");

    TRowSet rows;
    ASSERT_TRUE(rows.Read(JoinSQL()));
    model.SetRows(rows);
    const auto text = [&](int r, int c) { return model.data(model.index(r, c), Qt::DisplayRole); };
    ASSERT_EQ(model.rowCount(), 2);
    ASSERT_EQ(model.columnCount(), 3);
    EXPECT_EQ(text(0, 0).toString(), "North");
    EXPECT_EQ(text(0, 1).toString(), "203");
    // NULL and a field the rows lack are shown as empty text.
    const QVariant null = text(1, 0), missing = text(1, 2);
    EXPECT_TRUE(null.metaType() == QMetaType::fromType<QString>() && null.toString().isEmpty());
    EXPECT_TRUE(missing.metaType() == QMetaType::fromType<QString>() && missing.toString().isEmpty());

    // Rows of another query, with their fields in other places.
    ASSERT_TRUE(rows.Read("select lock_no, room_name, 'South' as block_name from zqRoom order by room_code desc"));
    model.SetRows(rows);
    EXPECT_EQ(text(0, 0).toString(), "South");
    EXPECT_EQ(text(0, 1).toString(), "204");
    EXPECT_FALSE(model.data(model.index(0, 1), Qt::EditRole).isValid());
}

ZV_BOTH_BACKENDS(RowSetTest);

}  // namespace
