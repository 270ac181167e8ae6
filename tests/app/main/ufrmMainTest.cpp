// The building tree, the room list and its filters on a real database.
#include "tests/app/main/uMainFixture.h"

#include "app/uRoomList.h"
#include "config/uGlobals.h"
#include "config/uIniFile.h"
#include "config/uLanguage.h"
#include "db/ui/uFillRoutines.h"
#include "db/ui/uRowListModel.h"
#include "db/udmMain.h"

#include <QComboBox>
#include <QSqlQuery>
#include <QToolButton>
#include <QTreeWidget>

namespace {
// Tower A: floor 1 with plain rooms, an apartment (outer door and two inner rooms
// on one lock) and a common door; floor 2 with a reserved and a disabled room.
// Annex: a building without rooms. Room types 0, 2 and 5 (a gap in the numbers).
class HotelTest : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        AddBlock(1, "Tower A");
        AddBlock(2, "Annex");
        AddRoomType(0, "Standard");
        AddRoomType(2, "Suite");
        AddRoomType(5, "Deluxe");
        AddRoom(1, 1, "001001101000", "101", 257, 0, 0, 0);
        AddRoom(1, 1, "001001102000", "102", 258, 0, 3, 2);
        AddRoom(1, 1, "001001103000", "103 Suite", 259, 1, 3, 5);
        AddRoom(1, 1, "001001103001", "103-1", 259, 1, 0, 5);
        AddRoom(1, 1, "001001103002", "103-2", 259, 1, 6, 5);
        AddRoom(1, 1, "001001104000", "Lobby", 260, 2, 7, 0);
        AddRoom(1, 2, "001002201000", "201", 513, 0, 4, 2);
        AddRoom(1, 2, "001002202000", "202", 514, 0, 5, 0);
    }

    QTreeWidgetItem* Node(const QString& caption)
    {
        const auto hits = main->tvRoom->findItems(caption, Qt::MatchExactly | Qt::MatchRecursive);
        EXPECT_EQ(hits.size(), 1) << caption.toStdString();
        return hits.value(0);
    }
    void ClickNode(const QString& caption)
    {
        QTreeWidgetItem* node = Node(caption);
        main->tvRoom->setCurrentItem(node);
        emit main->tvRoom->itemClicked(node, 0);
    }
    void ClickStatus(const char* button) { Child<QToolButton>(main.get(), button)->click(); }
};

ZV_BOTH_BACKENDS(MainWindowTest);
ZV_BOTH_BACKENDS(HotelTest);

TEST_P(MainWindowTest, AnEmptyDatabaseShowsOnlyTheHotel)
{
    TfrmMain& w = Show();
    ASSERT_EQ(w.tvRoom->topLevelItemCount(), 1);
    EXPECT_EQ(w.tvRoom->topLevelItem(0)->text(0), Globals().SystemName);
    EXPECT_EQ(w.tvRoom->topLevelItem(0)->childCount(), 0);
    EXPECT_TRUE(w.tvRoom->topLevelItem(0)->isSelected());
    EXPECT_EQ(w.lvMain->Count(), 0);
    EXPECT_EQ(w.lvMain->PopupMenu(), nullptr);
    EXPECT_EQ(Panel(3), "0 room(s)");
    EXPECT_EQ(Panel(1), "1234 | Front Desk");
    EXPECT_TRUE(prompter->boxes.isEmpty()) << prompter->Texts().join(" | ").toStdString();
}

TEST_P(MainWindowTest, ABuildingWithoutRoomsHasNoFloorsAndListsNothing)
{
    AddBlock(3, "Annex");
    TfrmMain& w = Show();
    QTreeWidgetItem* root = w.tvRoom->topLevelItem(0);
    ASSERT_EQ(root->childCount(), 1);
    QTreeWidgetItem* annex = root->child(0);
    EXPECT_EQ(annex->text(0), "Annex");
    EXPECT_EQ(annex->childCount(), 0);
    w.tvRoom->setCurrentItem(annex);
    emit w.tvRoom->itemClicked(annex, 0);
    EXPECT_EQ(w.lvMain->Count(), 0);
    EXPECT_EQ(Panel(3), "0 room(s)");
    EXPECT_EQ(w.lvMain->PopupMenu(), nullptr);
}

TEST_P(HotelTest, TheFirstFloorIsChosenAndItsRoomsListed)
{
    TfrmMain& w = Show();
    ASSERT_NE(w.tvRoom->currentItem(), nullptr);
    EXPECT_EQ(w.tvRoom->currentItem()->text(0), "Floor 1");
    EXPECT_EQ(Node("Annex")->childCount(), 0);

    EXPECT_EQ(ListColumn(0), QStringList({"101", "102", "103 Suite", "103-1", "103-2", "Lobby"}));
    EXPECT_EQ(ListColumn(1), QStringList({"Standard", "Suite", "Deluxe", "Deluxe", "Deluxe", "Standard"}));
    EXPECT_EQ(ListColumn(2), QStringList({"Clean", "Occupied", "Occupied", "Clean", "Inner Room", "Common Door"}));
    EXPECT_EQ(ListColumn(3), QStringList({"0", "2", "2", "0", "0", "0"}));
    EXPECT_EQ(ListColumn(4), QStringList({"257", "258", "259", "259", "259", "260"}));
    EXPECT_EQ(ListColumn(5), QStringList({"", "", "000", "001", "002", ""}));
    EXPECT_EQ(Panel(3), "6 room(s)");
    EXPECT_EQ(w.lvMain->PopupMenu(), w.pmMain);

    // Door kinds side by side with the state; the inner rooms show the outer door's state.
    QList<int> states, images;
    for (int row = 0; row < w.lvMain->Count(); ++row) {
        states << w.lvMain->Item(row).StateImage;
        images << w.lvMain->Item(row).Image;
    }
    EXPECT_EQ(states, QList<int>({0, 3, 3, 3, 3, 7}));
    EXPECT_EQ(images, QList<int>({0, 0, 1, 2, 2, 3}));

    ASSERT_EQ(w.Rooms().size(), 6u);
    const TRoomData& inner = w.Rooms()[3];
    EXPECT_EQ(inner.BlockName, "Tower A");
    EXPECT_EQ(inner.FloorNo, 1);
    EXPECT_EQ(inner.RoomCode, "001001103001");
    EXPECT_EQ(inner.LockNo, 259);
    EXPECT_EQ(inner.LockType, 1);
    EXPECT_EQ(inner.RoomStatus, 0);  // the record keeps the room's own status
}

TEST_P(HotelTest, TreeNodesChooseTheRooms)
{
    TfrmMain& w = Show();
    ClickNode("Floor 2");
    EXPECT_EQ(ListColumn(0), QStringList({"201", "202"}));
    EXPECT_EQ(ListColumn(2), QStringList({"Reserve", "Disabled"}));
    ClickNode("Tower A");
    EXPECT_EQ(w.lvMain->Count(), 8);
    ClickNode("Annex");
    EXPECT_EQ(w.lvMain->Count(), 0);
    EXPECT_EQ(w.lvMain->PopupMenu(), nullptr);
    ClickNode(Globals().SystemName);
    EXPECT_EQ(w.lvMain->Count(), 8);
    EXPECT_EQ(Panel(3), "8 room(s)");
}

TEST_P(HotelTest, TheRoomTypeFilterUsesTheTypeNumber)
{
    TfrmMain& w = Show();
    ClickNode(Globals().SystemName);
    ASSERT_EQ(w.cbRoomType->count(), 4);
    EXPECT_EQ(w.cbRoomType->itemText(0), "");
    EXPECT_EQ(w.cbRoomType->currentIndex(), 0);

    struct TCase {
        int index;
        QStringList rooms;
    };
    const TCase cases[] = {
        {2, {"102", "201"}},                    // Suite, number 2
        {3, {"103 Suite", "103-1", "103-2"}},   // Deluxe, number 5
        {1, {"101", "Lobby", "202"}},           // Standard, number 0
        {0, {"101", "102", "103 Suite", "103-1", "103-2", "Lobby", "201", "202"}},
    };
    for (const TCase& c : cases) {
        w.cbRoomType->setCurrentIndex(c.index);
        EXPECT_EQ(ListColumn(0), c.rooms) << c.index;
        EXPECT_EQ(w.FilterMode(), rfRoomType);
    }
}

TEST_P(HotelTest, StatusAndRoomTypeFiltersReplaceEachOther)
{
    TfrmMain& w = Show();
    ClickNode(Globals().SystemName);
    ClickStatus("tbtnOccupied");
    EXPECT_EQ(ListColumn(0), QStringList({"102", "103 Suite"}));

    w.cbRoomType->setCurrentIndex(1);  // Standard: the status filter is dropped
    EXPECT_EQ(ListColumn(0), QStringList({"101", "Lobby", "202"}));

    ClickStatus("tbtnReserve");  // the room-type combo returns to its empty item
    EXPECT_EQ(w.cbRoomType->currentIndex(), 0);
    EXPECT_EQ(ListColumn(0), QStringList({"201"}));

    ClickStatus("tbtnBooked");
    EXPECT_EQ(w.lvMain->Count(), 0);
    EXPECT_EQ(w.lvMain->PopupMenu(), nullptr);

    ClickNode("Floor 1");  // a tree click clears every filter
    EXPECT_EQ(w.FilterMode(), rfNone);
    EXPECT_EQ(w.lvMain->Count(), 6);
}

TEST_P(HotelTest, BothQueryDialectsGiveTheSameRooms)
{
    Show();
    for (const TRoomFilter& filter : {TRoomFilter{rfNone, false, 0}, TRoomFilter{rfRoomType, true, 5},
                                      TRoomFilter{rfRoomStatus, false, 3}}) {
        QStringList names[2];
        for (int server = 0; server < 2; ++server) {
            const TBoundSQL sql = RoomListSQL(server == 1, TRoomLocation{2, 1, 1}, filter);
            QSqlQuery q = dm->NewQuery();
            ASSERT_TRUE(dm->OpenSQL(q, sql.Text, sql.Params)) << prompter->Texts().join(" | ").toStdString();
            for (const TRoomRow& row : ReadRoomRows(q))
                names[server] << row.Data.RoomName;
        }
        EXPECT_FALSE(names[0].isEmpty());
        EXPECT_EQ(names[0], names[1]) << filter.Mode;
    }
}

TEST_P(HotelTest, AFailedQueryShowsTheErrorAndLeavesTheListEmpty)
{
    TfrmMain& w = Show();
    Run("drop table zqRoomType");
    prompter->Clear();
    w.RefreshRoomList();
    EXPECT_EQ(w.lvMain->Count(), 0);
    ASSERT_EQ(prompter->boxes.size(), 1);
    EXPECT_EQ(prompter->boxes[0].kind, TMsgKind::Error);
    EXPECT_TRUE(prompter->boxes[0].text.startsWith(LangText("DB_MSG_0002")));
    // An empty list after a failed read is not an empty hotel.
    EXPECT_EQ(Panel(3), LangText("DB_MSG_0012"));
    EXPECT_FALSE(Panel(3).contains("0 room(s)"));
}

// More rooms than the list reads at a time: the count is whole at once, the later
// rows are read when asked for (also after other statements ran), and an apartment split between two parts keeps the
// outer door's status on its inner rooms.
TEST_P(HotelTest, AListLongerThanAPartCountsEveryRoomAndReadsTheRestWhenNeeded)
{
    const int before = 8;  // the rooms of floors 1 and 2
    // Floors 3 and 5 with 500 and 491 rooms "100".., then an apartment on floor 6
    // whose outer door is the last row of the first part.
    const char* const floorRooms =
        "insert into zqRoom(block_no, floor_no, room_code, room_name, room_status, guest_count, lock_no, lock_type,"
        " roomtype_no) with recursive n(i) as (select 100 union all select i + 1 from n where i < ?)"
        " select 1, ?, ? || cast(i as varchar(3)) || '000', ? || cast(i as varchar(3)), 0, 0, ? + i, 0, 0 from n";
    ASSERT_TRUE(RunSQL(floorRooms, {599, 3, "001003", "3-", 1000}));
    ASSERT_TRUE(RunSQL(floorRooms, {590, 5, "001005", "5-", 2000}));
    const int plain = 500 + 491;
    ASSERT_EQ(before + plain, TRowListModel::kPartRows - 1);
    AddRoom(1, 6, "001006001000", "A", 3000, 1, 3, 0);
    AddRoom(1, 6, "001006001001", "A-1", 3000, 1, 0, 0);
    AddRoom(1, 6, "001006001002", "A-2", 3000, 1, 0, 0);
    TfrmMain& w = Show();
    ClickNode("Tower A");
    const int total = before + plain + 3;
    EXPECT_EQ(Panel(3), LangFormat(LangText("DB_MSG_0038"), {QString::number(total)}));
    EXPECT_EQ(w.lvMain->Count(), total);
    EXPECT_EQ(w.lvMain->ReportView()->model()->rowCount(), TRowListModel::kPartRows);
    EXPECT_EQ(w.Rooms().size(), size_t(TRowListModel::kPartRows));
    // The desk's other work between two parts leaves the rest of the list to be read.
    ASSERT_TRUE(RunSQL("update zqRoom set guest_count = 0 where room_code = ?", {"001003100000"}));

    EXPECT_EQ(w.lvMain->Text(total - 1, 0), "A-2");
    EXPECT_EQ(w.Rooms().size(), size_t(total));
    for (int row = total - 3; row < total; ++row)
        EXPECT_EQ(w.lvMain->Item(row).StateImage, 3) << row;
    w.lvMain->SelectRow(total - 2);
    EXPECT_EQ(CurrentRoom().Room.RoomCode, "001006001001");
    EXPECT_TRUE(prompter->boxes.isEmpty());
}

// Floor captions when "DB_MSG_0034" is not a usable text.
class FloorCaptionTest : public HotelTest {};
ZV_SQLITE_ONLY(FloorCaptionTest);

TEST_P(FloorCaptionTest, FloorsFallBackToTheBareNumber)
{
    const std::pair<QString, QString> cases[] = {
        {"Floor %s", "Floor 1"}, {"", "1"}, {"   ", "1"}, {"DB_MSG_0034", "1"}};
    for (const auto& [text, caption] : cases) {
        TIniFile ini(home->File("Language/English.ini"));
        ini.WriteString("Message", "DB_MSG_0034", text);
        ASSERT_TRUE(ini.UpdateFile());
        home->UseLanguage("English.ini");
        TfrmMain& w = Show();
        ASSERT_NE(w.tvRoom->currentItem(), nullptr);
        EXPECT_EQ(w.tvRoom->currentItem()->text(0), caption) << text.toStdString();
        EXPECT_EQ(w.lvMain->Count(), 6);
    }
}
}  // namespace
