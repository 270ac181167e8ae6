// The setup stores on a real database: deletes that would leave rows without their
// building, room type, department or lock are refused with what still belongs to
// the row; a room takes its default lifts along; blank names are refused wherever a
// name is typed; an employee's name stays as it was added.
#include "config/uLanguage.h"
#include "setup/uLiftStore.h"
#include "setup/uSectionStore.h"
#include "setup/uRoomStore.h"
#include "setup/uStaffStore.h"
#include "tests/setup/room/uSetupDatabase.h"

#include <functional>

namespace {

// Rooms go in by plain SQL, not through the room store, so a fault in that store cannot hide in
// the starting rows of a test.
class SetupStoresTest : public TSetupTest {
protected:
    // The room code is block, floor, room and apart, three digits each: 0, 1, 5, 1 gives
    // 000001005001. The lock number leaves the apart out, (0 * 32 + 1) * 256 + 5 = 261, so the
    // outer door of an apartment and its inner rooms share one lock. Tests use both numbers as
    // literals.
    void InsertRoom(int block, int floor, int room, const QString& name, int lockType = 0, int apart = 0,
                    int roomType = 0)
    {
        const QString code = QString("%1%2%3%4")
                                 .arg(block, 3, 10, QChar('0'))
                                 .arg(floor, 3, 10, QChar('0'))
                                 .arg(room, 3, 10, QChar('0'))
                                 .arg(apart, 3, 10, QChar('0'));
        db.Run("insert into zqRoom(block_no, floor_no, room_code, room_name, room_status, guest_count, lock_no,"
               " lock_type, lock_range, passage, roomtype_no) values(?, ?, ?, ?, 0, 0, ?, ?, '', 0, ?)",
               {block, floor, code, name, (block * 32 + floor) * 256 + room, lockType, roomType});
    }
    // Counts the rows the query returns, so pass a plain select; a select count(*) would give 1
    // whatever the table holds.
    int Count(const QString& sql, const QVariantList& values = {}) { return int(db.Rows(sql, values).size()); }
};

TEST_P(SetupStoresTest, DeletesThatWouldOrphanRowsAreRefusedWithWhatStillBelongs)
{
    db.Run("insert into zqBlock(block_no, block_name) values(0, 'North'), (1, 'South'), (2, 'Empty')");
    db.Run("insert into zqRoomType(roomtype_no, roomtype_name) values(0, 'Single'), (1, 'Unused')");
    db.Run("insert into zqBase(base_no, base_name, base_type) values(0, 'Front', 0), (1, 'Idle', 0)");
    db.Run("insert into zqEmployee(emp_no, emp_name, dept_no) values(0, 'Ann', 0), (1, 'Bob', 0)");
    // Both rooms stand in building 0 and, by the default argument, have room type 0, so the same
    // two rows hold back the building North and the type Single.
    InsertRoom(0, 1, 1, "101");
    InsertRoom(0, 1, 2, "102");
    db.Run("insert into zqLift(lift_no, lift_name, block_no) values(1, 'L1', 1)");  // South: a lift, no room

    // One delete with the outcome and the counts it must report. The remove member takes the
    // counts as an out parameter, which lets numbered tables and departments run through one loop.
    struct Case {
        const char* what;
        std::function<TSetupEdit(TRowsInUse*)> remove;
        TSetupEdit outcome;
        TRowsInUse inUse;
        const char* stillThere;  // the row's query; empty: the row is gone
    };
    // The rows run in order on one database. The counts stand as rooms, lifts, employees: {0, 1,
    // 0} for South means a single lift is enough to refuse the delete. Each kind of table has a
    // refused and an accepted delete, so a store that refused everything would fail too.
    const Case cases[] = {
        {"building with rooms", [](TRowsInUse* u) { return DeleteNumberedRow(TNumberedTable::Block, 0, "North", u); },
         TSetupEdit::InUse, {2, 0, 0}, "select * from zqBlock where block_no = 0"},
        {"building with a lift", [](TRowsInUse* u) { return DeleteNumberedRow(TNumberedTable::Block, 1, "South", u); },
         TSetupEdit::InUse, {0, 1, 0}, "select * from zqBlock where block_no = 1"},
        {"empty building", [](TRowsInUse* u) { return DeleteNumberedRow(TNumberedTable::Block, 2, "Empty", u); },
         TSetupEdit::Ok, {0, 0, 0}, ""},
        {"room type of rooms",
         [](TRowsInUse* u) { return DeleteNumberedRow(TNumberedTable::RoomType, 0, "Single", u); }, TSetupEdit::InUse,
         {2, 0, 0}, "select * from zqRoomType where roomtype_no = 0"},
        {"unused room type",
         [](TRowsInUse* u) { return DeleteNumberedRow(TNumberedTable::RoomType, 1, "Unused", u); }, TSetupEdit::Ok,
         {0, 0, 0}, ""},
        {"department with staff", [](TRowsInUse* u) { return DeleteDepartment(0, "Front", u); }, TSetupEdit::InUse,
         {0, 0, 2}, "select * from zqBase where base_no = 0"},
        {"department without staff", [](TRowsInUse* u) { return DeleteDepartment(1, "Idle", u); }, TSetupEdit::Ok,
         {0, 0, 0}, ""},
    };
    for (const Case& c : cases) {
        // Fresh for each case, so the counts of a refused delete cannot leak into the next one.
        TRowsInUse inUse;
        EXPECT_EQ(c.remove(&inUse), c.outcome) << c.what;
        EXPECT_EQ(inUse.Rooms, c.inUse.Rooms) << c.what;
        EXPECT_EQ(inUse.Lifts, c.inUse.Lifts) << c.what;
        EXPECT_EQ(inUse.Employees, c.inUse.Employees) << c.what;
        // An empty query marks a row that must be gone; the totals after the loop prove that.
        if (*c.stillThere) {
            EXPECT_EQ(Count(c.stillThere), 1) << c.what;
        }
    }
    // Three buildings less Empty leave two; two types and two departments less the unused one
    // leave one each. Rooms and employees keep their full number, since no delete may reach
    // through to them.
    EXPECT_EQ(Count("select * from zqBlock"), 2);
    EXPECT_EQ(Count("select * from zqRoomType"), 1);
    EXPECT_EQ(Count("select * from zqBase"), 1);
    EXPECT_EQ(Count("select * from zqRoom"), 2);
    EXPECT_EQ(Count("select * from zqEmployee"), 2);
    EXPECT_TRUE(db.Boxes().isEmpty()) << db.Boxes().join(" | ").toStdString();
}

TEST_P(SetupStoresTest, ARoomTakesTheDefaultLiftsOfItsLockAlong)
{
    InsertRoom(0, 1, 1, "101");
    InsertRoom(0, 1, 5, "105", 1);          // an apartment: outer door and one inner room
    InsertRoom(0, 1, 5, "105-1", 1, 1);
    // The list has one entry more than the rows a lock gets in zqLift_ctrldoors, as the count of
    // kDefaultLiftCount further down shows.
    QStringList masks(kDefaultLiftCount + 1, QString(32, '1'));
    // Asserted, because the later checks for zero rows would pass for nothing if the masks had
    // never been written.
    ASSERT_TRUE(WriteLiftMasks(257, masks));
    ASSERT_TRUE(WriteLiftMasks(261, masks));

    // This room is the sole user of lock 257, so its lift rows must go with it.
    EXPECT_EQ(DeleteRoomRow("000001001000"), TRoomEdit::Ok);
    EXPECT_EQ(Count("select * from zqLift_ctrldoors where lock_no = 257"), 0);
    // A room given the freed lock number again starts without lifts.
    InsertRoom(0, 1, 1, "101 new");
    // The list still holds the ones written above, so the comparison also proves that reading
    // replaces old entries with empty ones.
    ASSERT_TRUE(ReadLiftMasks(257, &masks));
    EXPECT_EQ(masks, QStringList(kDefaultLiftCount + 1, QString()));

    // The outer door waits for its inner rooms; an inner room leaves the lock's lifts
    // to the rooms that still have the lock.
    int innerRooms = 0;
    // A refused delete reports how many inner rooms are in the way and leaves both rows of lock
    // 261 in place.
    EXPECT_EQ(DeleteRoomRow("000001005000", &innerRooms), TRoomEdit::HasInnerRooms);
    EXPECT_EQ(innerRooms, 1);
    EXPECT_EQ(Count("select * from zqRoom where lock_no = 261"), 2);
    // The outer door still uses lock 261, so the masks must survive this delete; they go with the
    // next one, which removes the last room of the lock.
    EXPECT_EQ(DeleteRoomRow("000001005001"), TRoomEdit::Ok);
    EXPECT_EQ(Count("select * from zqLift_ctrldoors where lock_no = 261"), kDefaultLiftCount);
    EXPECT_EQ(DeleteRoomRow("000001005000"), TRoomEdit::Ok);
    EXPECT_EQ(Count("select * from zqLift_ctrldoors"), 0);
    // Deleting the same code again reports Missing, not a second Ok.
    EXPECT_EQ(DeleteRoomRow("000001005000"), TRoomEdit::Missing);
    EXPECT_TRUE(db.Boxes().isEmpty()) << db.Boxes().join(" | ").toStdString();
}

TEST_P(SetupStoresTest, BlankNamesAreRefusedWhereverANameIsTyped)
{
    db.Run("insert into zqBlock(block_no, block_name) values(0, 'North')");
    db.Run("insert into zqRoomType(roomtype_no, roomtype_name) values(0, 'Single')");
    db.Run("insert into zqBase(base_no, base_name, base_type) values(0, 'Front', 0)");
    db.Run("insert into zqLift(lift_no, lift_name, block_no) values(1, 'L1', 0)");
    InsertRoom(0, 1, 1, "101");
    // A null string and one of spaces alone: a check for an empty string without trimming would
    // let the second through.
    for (const QString& blank : {QString(), QString("   ")}) {
        int no = 0;
        QString code;
        TEmployee e;
        e.Name = blank;
        TNewRoom room;
        // Room 2 on floor 1 with its matching lock, 1 * 256 + 2 = 258, clashes with no row, so the
        // blank name is what gets it refused.
        room.RoomCode = "000001002000";
        room.RoomName = blank;
        room.LockNo = 258;
        EXPECT_EQ(AddNumberedRow(TNumberedTable::Block, blank, 8, &no), TSetupEdit::NoName);
        EXPECT_EQ(AddNumberedRow(TNumberedTable::RoomType, blank, 8, &no), TSetupEdit::NoName);
        EXPECT_EQ(RenameNumberedRow(TNumberedTable::Block, 0, blank), TSetupEdit::NoName);
        EXPECT_EQ(RenameNumberedRow(TNumberedTable::RoomType, 0, blank), TSetupEdit::NoName);
        EXPECT_EQ(AddDepartment(blank, 8, &no), TSetupEdit::NoName);
        EXPECT_EQ(RenameDepartment(0, blank), TSetupEdit::NoName);
        EXPECT_EQ(AddEmployee(&e, 8), TSetupEdit::NoName);
        EXPECT_EQ(AddLift(blank, 8, &no), TSetupEdit::NoName);
        EXPECT_EQ(RenameLift(1, blank), TSetupEdit::NoName);
        EXPECT_EQ(AddRoomRow(room), TRoomEdit::NoName);
        EXPECT_EQ(ModifyRoomRow("000001001000", blank, 0, 0), TRoomEdit::NoName);
        EXPECT_EQ(AddApartmentRoom(257, 1, blank, &code), TRoomEdit::NoName);
    }
    // Using union all keeps duplicates, so a row added twice or a name overwritten by a blank
    // would both show in the list.
    const auto names = db.Rows("select block_name as n from zqBlock union all select roomtype_name from zqRoomType"
                               " union all select base_name from zqBase union all select lift_name from zqLift"
                               " union all select room_name from zqRoom");
    QStringList stored;
    for (const QVariantMap& r : names)
        stored << r.value("n").toString();
    // The union has no set order, hence the sort before comparing.
    stored.sort();
    EXPECT_EQ(stored, QStringList({"101", "Front", "L1", "North", "Single"}));
    EXPECT_EQ(Count("select * from zqEmployee"), 0);
}

TEST_P(SetupStoresTest, ModifyOfAnEmployeeKeepsTheNameAsAdded)
{
    db.Run("insert into zqEmployee(emp_no, emp_code, emp_name, dept_no, emp_phone) values(0, 'E1', 'Ann', 0, '1')");
    // Code, name, department and phone all differ from the stored row, so a partial update would
    // be noticed.
    TEmployee e{0, "E2", "Anna", 1, "", 0, "2", ""};
    // One changed name refuses the whole edit, including the fields that may change.
    EXPECT_EQ(ModifyEmployee(e), TSetupEdit::NameFixed);
    auto row = db.Rows("select * from zqEmployee").value(0);
    EXPECT_EQ(row.value("emp_code").toString(), "E1");  // nothing changed
    EXPECT_EQ(row.value("emp_phone").toString(), "1");
    // With the stored name back, the same edit goes through.
    e.Name = "Ann";
    EXPECT_EQ(ModifyEmployee(e), TSetupEdit::Ok);
    row = db.Rows("select * from zqEmployee").value(0);
    EXPECT_EQ(row.value("emp_code").toString(), "E2");
    EXPECT_EQ(row.value("emp_phone").toString(), "2");
    EXPECT_EQ(row.value("emp_name").toString(), "Ann");
}

// A section saved or cleared leaves its operator log row, in the folder's language.
TEST_P(SetupStoresTest, SectionsSavedAndClearedAreLogged)
{
    struct TCase {
        const char* language;
        const char* saved;
        const char* cleared;
    };
    const TCase cases[] = {{"English.ini", "Modified time section: Day", "Deleted room section: 4"},
                           {"Chinese.ini", "修改时间段：Day", "删除房间段：4"}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.language);
        db.home->UseLanguage(QLatin1String(c.language));
        // Without this the rows of the first language would still be there in the second round.
        db.Run("delete from zqLog");
        ASSERT_TRUE(SaveSection(TSectionKind::Time, 3, "Day", "0800-2000"));
        // An empty name with an empty value clears the section. The log then names it by its
        // number, 4, while the saved one is logged by its name, Day.
        ASSERT_TRUE(SaveSection(TSectionKind::Room, 4, QString(), QString()));
        QStringList rows;
        for (const QVariantMap& row : db.Rows("select log_description from zqLog order by log_index"))
            rows << row.value("log_description").toString();
        // The whole list is compared, so an extra log row fails as well as a missing one. The
        // texts are decoded as UTF-8 because the Chinese ones are not Latin-1.
        EXPECT_EQ(rows, (QStringList{QString::fromUtf8(c.saved), QString::fromUtf8(c.cleared)}));
    }
}

ZV_BOTH_BACKENDS(SetupStoresTest);

}  // namespace
