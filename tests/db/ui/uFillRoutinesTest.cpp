// The shared fill routines on a real database: a small hotel with two buildings
// with rooms, one without, rooms of a building that does not exist, an apartment,
// staff and sections, with quotes and non-ASCII text in the names.
#include "db/ui/uFillRoutines.h"

#include "config/uGlobals.h"
#include "db/uFillStore.h"
#include "config/uSettings.h"
#include "db/udmMain.h"
#include "db/ui/uTreeCombo.h"
#include "tests/common/uBackend.h"
#include "tests/common/uScriptedPrompter.h"
#include "tests/common/uTestHome.h"

#include <QSqlQuery>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <memory>

namespace {

// A node as the tests compare it: caption, two strings, image, selected image.
struct TNode {
    // A role that was not set on the item reads as 0 through toInt(), not as -1, so the default -1
    // never matches a node that NodeOf() read without an image. An expected node must therefore
    // name its image numbers.
    QString caption, first, second;
    int image = -1, selected = -1;
    // The vector comparisons in the tests rest on this operator, so a difference in one field
    // fails the whole list.
    bool operator==(const TNode& o) const
    {
        return caption == o.caption && first == o.first && second == o.second && image == o.image &&
               selected == o.selected;
    }
};

// gtest finds this operator by the argument's type and prints failed nodes through it. Without it
// a mismatch would show up as raw bytes.
std::ostream& operator<<(std::ostream& os, const TNode& n)
{
    return os << '{' << n.caption.toStdString() << " | " << n.first.toStdString() << " | "
              << n.second.toStdString() << " | " << n.image << '/' << n.selected << '}';
}

// Missing data comes back as an invalid QVariant, which turns into an empty string, so a node
// without a second string compares equal to "".
TNode NodeOf(const QTreeWidgetItem* item)
{
    return {item->text(0), item->data(0, kFirstStringRole).toString(), item->data(0, kSecondStringRole).toString(),
            item->data(0, kImageIndexRole).toInt(), item->data(0, kSelectedImageRole).toInt()};
}

// Lists direct children in display order and does not descend. Comparing the result checks the
// order, the count and the contents at once.
std::vector<TNode> Children(const QTreeWidgetItem* parent)
{
    std::vector<TNode> out;
    for (int i = 0; i < parent->childCount(); ++i)
        out.push_back(NodeOf(parent->child(i)));
    return out;
}

std::vector<TNode> TopLevel(const QTreeWidget* tree)
{
    std::vector<TNode> out;
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        out.push_back(NodeOf(tree->topLevelItem(i)));
    return out;
}

QStringList Captions(const QTreeWidgetItem* parent)
{
    QStringList out;
    for (int i = 0; i < parent->childCount(); ++i)
        out << parent->child(i)->text(0);
    return out;
}

// A connected data module on an empty schema, on either backend.
class FillTest : public TBackendTest {
protected:
    // A skip raised in the base SetUp() leaves just that function, so it is asked for again here
    // before anything is opened. The home directory comes first because the database path is taken
    // from it, and the prompter stands ready before the data module so that messages raised while
    // opening can be read in its boxes.
    void SetUp() override
    {
        TBackendTest::SetUp();
        if (IsSkipped())
            return;
        home = std::make_unique<TTestHome>();
        prompter = std::make_unique<TScriptedPrompter>();
        dm = std::make_unique<TdmMain>();
        ASSERT_TRUE(database.Open(*dm, home->File("hotel.db")))
            << prompter->Texts().join(" | ").toStdString();
        // Opening can succeed and still show a message. Starting from no boxes matters because
        // later tests compare the absolute number of them.
        ASSERT_TRUE(prompter->boxes.isEmpty()) << prompter->Texts().join(" | ").toStdString();
        // This name becomes the caption of the room tree's root node.
        Globals().SystemName = "Grand Hôtel";
    }
    // The data module goes first, while the home directory and the prompter still exist. After a
    // skipped SetUp() the pointer is null and reset() does nothing.
    void TearDown() override
    {
        dm.reset();
    }

    // Values are bound to the placeholders, so names with quotes need no escaping. A failed ASSERT
    // returns from this helper alone: the test is marked as failed but its body runs on.
    void Run(const QString& sql, const QVariantList& values)
    {
        ASSERT_TRUE(dm->RunSQL(sql, values)) << sql.toStdString() << prompter->Texts().join(" | ").toStdString();
    }
    // The codes used here have twelve digits in groups of three: building, floor, room, inner
    // room. 001003002001 is building 1, floor 3, room 2, inner room 1. The code is passed in
    // separately and nothing here checks it against block and floor.
    void AddRoom(int block, int floor, const QString& code, const QString& name, int lock, int lockType = 0)
    {
        Run("insert into zqRoom(block_no, floor_no, room_code, room_name, lock_no, lock_type, room_status)"
            " values(?, ?, ?, ?, ?, ?, 0)",
            {block, floor, code, name, lock, lockType});
    }
    // Rows are inserted out of order so that the routines' own ordering shows.
    void InsertHotel()
    {
        Run("insert into zqBlock(block_no, block_name) values(?, ?)", {2, QString::fromUtf8("Süd-Flügel 北")});
        Run("insert into zqBlock(block_no, block_name) values(?, ?)", {1, "North \"A\" Wing"});
        Run("insert into zqBlock(block_no, block_name) values(?, ?)", {3, "Annexe"});  // no rooms
        AddRoom(1, 3, "001003001000", "301", 769);
        AddRoom(1, 1, "001001002000", "102", 258);
        AddRoom(1, 1, "001001001000", "101", 257);
        // Both rows of the apartment share lock 770 and the inner room is inserted first, so a
        // lookup by lock number that took the first row inserted would give the wrong name.
        AddRoom(1, 3, "001003002001", "Suite 302-1", 770, 1);  // inner room of the apartment
        AddRoom(1, 3, "001003002000", "Suite 302", 770, 1);    // its outer door
        AddRoom(2, 1, "002001001000", "O'Brien", 513);
        AddRoom(9, 1, "009001001000", "Ghost", 2305);  // building 9 does not exist

        Run("insert into zqBase(base_no, base_name, base_type) values(?, ?, 0)", {1, "House \"keeping\""});
        // Number 0 is a real department, as is section 0 below, so zero must not be taken for
        // "none".
        Run("insert into zqBase(base_no, base_name, base_type) values(?, ?, 0)", {0, "Front desk"});
        const auto staff = [this](int no, int dept, const QString& name) {
            Run("insert into zqEmployee(emp_no, dept_no, emp_name) values(?, ?, ?)", {no, dept, name});
        };
        staff(2, 0, QString::fromUtf8("Zoë"));
        staff(1, 0, "Li Wei");
        staff(3, 1, "D'Arcy");
        staff(4, 7, "Orphan");  // department 7 does not exist

        // A room section code is a run of ten-digit ranges, five digits for each end. This one
        // splits into 00257-00258, 00770-99999 and 00000-00257, with 1234 left over.
        Run("insert into zqRoomSection(section_no, section_name, section_code) values(?, ?, ?)",
            {1, "RS1", "0025700258007709999900000002571234"});
        Run("insert into zqRoomSection(section_no, section_name, section_code) values(?, ?, ?)",
            {0, "RS0", "0000065535"});
        // A time section code is a run of eight-digit periods, four digits for each end: 0800-1200
        // and 1330-1800.
        Run("insert into zqTimeSection(section_no, section_name, section_code) values(?, ?, ?)",
            {1, "TS1", "0800120013301800"});
        Run("insert into zqTimeSection(section_no, section_name, section_code) values(?, ?, ?)",
            {0, "TS0", "00002400"});
    }

    // Members are destroyed in reverse order, so the data module would also go before the other
    // two if TearDown() had not released it.
    std::unique_ptr<TTestHome> home;
    std::unique_ptr<TScriptedPrompter> prompter;
    std::unique_ptr<TdmMain> dm;
};

TEST_P(FillTest, RoomTreeHasRootBuildingsAndDistinctFloors)
{
    InsertHotel();
    // The file has to exist before UseLanguage() names it. The floor number takes the place of %s.
    home->WriteFile("Language/English.ini", "[Info]\nLanguage=English\n[Message]\nDB_MSG_0034=Floor %s\n");
    home->UseLanguage("English.ini");
    QTreeWidget tree;
    ASSERT_TRUE(FillRoomTree(&tree));
    EXPECT_TRUE(prompter->boxes.isEmpty());

    // The root carries no strings. Below it the first string is the building number and the second
    // the floor number, which stays empty on a building.
    ASSERT_EQ(TopLevel(&tree), std::vector<TNode>({{QString::fromUtf8("Grand Hôtel"), "", "", 36, 38}}));
    const QTreeWidgetItem* root = tree.topLevelItem(0);
    // Buildings come in number order although 2 was inserted before 1. The room of building 9 adds
    // no node, because nodes come from the buildings that exist.
    EXPECT_EQ(Children(root), std::vector<TNode>({{"North \"A\" Wing", "1", "", 24, 39},
                                                  {QString::fromUtf8("Süd-Flügel 北"), "2", "", 24, 39},
                                                  {"Annexe", "3", "", 24, 39}}));
    // Three rooms on floor 3 give one floor node.
    EXPECT_EQ(Children(root->child(0)),
              std::vector<TNode>({{"Floor 1", "1", "1", 25, 40}, {"Floor 3", "1", "3", 25, 40}}));
    EXPECT_EQ(Children(root->child(1)), std::vector<TNode>({{"Floor 1", "2", "1", 25, 40}}));
    EXPECT_EQ(root->child(2)->childCount(), 0);
    EXPECT_EQ(root->child(0)->child(0)->childCount(), 0);  // no rooms in the building tree

    // Filling again replaces what was there: renamed buildings and moved floors with
    // the same number of nodes, then a floor more.
    ASSERT_TRUE(FillRoomTree(&tree));
    EXPECT_EQ(tree.topLevelItemCount(), 1);
    EXPECT_EQ(tree.topLevelItem(0)->childCount(), 3);
    Run("update zqBlock set block_name = ? where block_no = ?", {"West", 1});
    // The rooms keep codes that say floor 003, yet the tree must show floor 4: the floor comes
    // from floor_no and not from the code.
    Run("update zqRoom set floor_no = ? where block_no = ? and floor_no = ?", {4, 1, 3});
    Globals().SystemName = "Harbour House";
    ASSERT_TRUE(FillRoomTree(&tree));
    ASSERT_EQ(TopLevel(&tree), std::vector<TNode>({{"Harbour House", "", "", 36, 38}}));
    // The root is fetched again since a refill may replace the nodes, which would leave the old
    // pointer dangling.
    root = tree.topLevelItem(0);
    EXPECT_EQ(Children(root).front(), TNode({"West", "1", "", 24, 39}));
    EXPECT_EQ(Children(root->child(0)),
              std::vector<TNode>({{"Floor 1", "1", "1", 25, 40}, {"Floor 4", "1", "4", 25, 40}}));
    // The first room of Annexe gives that building its first floor node, while the floors of
    // building 1 must stay as they were.
    AddRoom(3, 2, "003002001000", "A201", 1025);
    ASSERT_TRUE(FillRoomTree(&tree));
    EXPECT_EQ(Children(tree.topLevelItem(0)->child(2)), std::vector<TNode>({{"Floor 2", "3", "2", 25, 40}}));
    EXPECT_EQ(Children(tree.topLevelItem(0)->child(0)).back(), TNode({"Floor 4", "1", "4", 25, 40}));
}

TEST_P(FillTest, RoomTreeFilledAgainKeepsItsNodesUntilTheyOrTheirTextsChange)
{
    InsertHotel();
    home->WriteFile("Language/English.ini", "[Info]\nLanguage=English\n[Message]\nDB_MSG_0034=Floor %s\n");
    home->UseLanguage("English.ini");
    QTreeWidget tree;
    ASSERT_TRUE(FillRoomTree(&tree));
    // The address of this node is kept to tell a node left in place from an equal one newly made.
    const QTreeWidgetItem* firstFloor = tree.topLevelItem(0)->child(0)->child(0);
    ASSERT_TRUE(FillRoomTree(&tree));
    EXPECT_EQ(tree.topLevelItem(0)->child(0)->child(0), firstFloor);

    // Another language's floor text.
    home->WriteFile("Language/Deutsch.ini", "[Info]\nLanguage=Deutsch\n[Message]\nDB_MSG_0034=Etage %s\n");
    // Nothing in the database has changed here, so a check of the rows alone would leave the old
    // captions standing. The floor text has to count as a change too.
    home->UseLanguage("Deutsch.ini");
    ASSERT_TRUE(FillRoomTree(&tree));
    EXPECT_EQ(Captions(tree.topLevelItem(0)->child(0)), QStringList({"Etage 1", "Etage 3"}));

    // A building closed is opened again; a node taken away, or the whole tree
    // emptied, is made again.
    tree.topLevelItem(0)->child(1)->setExpanded(false);
    ASSERT_TRUE(FillRoomTree(&tree));
    EXPECT_TRUE(tree.topLevelItem(0)->child(1)->isExpanded());
    // The floor node is still the same one after the language change, so its caption was changed
    // in place.
    EXPECT_EQ(tree.topLevelItem(0)->child(0)->child(0), firstFloor);
    // Deleting an item also takes it out of its parent, so the next fill finds one floor fewer
    // than it made and has to notice that from the tree itself.
    delete tree.topLevelItem(0)->child(0)->child(1);
    ASSERT_TRUE(FillRoomTree(&tree));
    EXPECT_EQ(Children(tree.topLevelItem(0)->child(0)),
              std::vector<TNode>({{"Etage 1", "1", "1", 25, 40}, {"Etage 3", "1", "3", 25, 40}}));
    // This deletes every node, so firstFloor must not be used from here on.
    tree.clear();
    ASSERT_TRUE(FillRoomTree(&tree));
    ASSERT_EQ(tree.topLevelItemCount(), 1);
    EXPECT_EQ(Captions(tree.topLevelItem(0)), QStringList({"North \"A\" Wing", QString::fromUtf8("Süd-Flügel 北"), "Annexe"}));
    EXPECT_TRUE(prompter->boxes.isEmpty());
}

// No language file is chosen in this test, so FloorCaption() falls back to the number alone.
TEST_P(FillTest, RoomTreeFloorsShowTheBareNumberWithoutALanguageText)
{
    InsertHotel();
    QTreeWidget tree;
    ASSERT_TRUE(FillRoomTree(&tree));
    EXPECT_EQ(Captions(tree.topLevelItem(0)->child(0)), QStringList({"1", "3"}));
}

TEST_P(FillTest, RoomComboHasBuildingsFloorsAndRoomsInCodeOrder)
{
    InsertHotel();
    TTreeCombo combo;
    ASSERT_TRUE(FillRoomCombo(&combo));
    const QTreeWidget* tree = combo.Tree();
    // Unlike the room tree, the picker has no root node, and a node's selected image is the same
    // as its normal one.
    EXPECT_EQ(TopLevel(tree), std::vector<TNode>({{"North \"A\" Wing", "1", "", 24, 24},
                                                  {QString::fromUtf8("Süd-Flügel 北"), "2", "", 24, 24},
                                                  {"Annexe", "3", "", 24, 24}}));
    const QTreeWidgetItem* north = tree->topLevelItem(0);
    EXPECT_EQ(Children(north), std::vector<TNode>({{"1", "1", "1", 25, 25}, {"3", "1", "3", 25, 25}}));
    // A room's caption is its name and lock number joined by " | ". Its first string is the
    // building number and its second the room code, which is what tells rooms with the same lock
    // apart.
    EXPECT_EQ(Children(north->child(0)), std::vector<TNode>({{"101 | 257", "1", "001001001000", 26, 26},
                                                             {"102 | 258", "1", "001001002000", 26, 26}}));
    // The outer door's code ends in 000 and the inner room's in 001, so the outer door comes first
    // although it was inserted last.
    EXPECT_EQ(Captions(north->child(1)), QStringList({"301 | 769", "Suite 302 | 770", "Suite 302-1 | 770"}));
    EXPECT_EQ(Children(tree->topLevelItem(1)->child(0)),
              std::vector<TNode>({{"O'Brien | 513", "2", "002001001000", 26, 26}}));
    EXPECT_EQ(tree->topLevelItem(2)->childCount(), 0);

    // A picked room reads back as the pickers do: name before "|", lock number after.
    combo.SetText("Suite 302 | 770");
    ASSERT_NE(combo.SelectedItem(), nullptr);
    EXPECT_EQ(combo.SecondString(), "001003002000");
    EXPECT_EQ(combo.Text().section('|', 1).trimmed(), "770");
}

// A hotel of more rooms than a picker builds at once: floors come up without their
// rooms, which are made (the same nodes) when the floor opens or a room is searched.
TEST_P(FillTest, LargeHotelPickerMakesEachFloorsRoomsWhenNeeded)
{
    Run("insert into zqBlock(block_no, block_name) values(?, ?)", {1, "North"});
    {
        // The 2101 inserts share one transaction, and the block ends it before the picker reads
        // the rooms.
        TTransaction t;
        // Inserted from the top floor down: the picker still lists floors and rooms in order.
        for (int floor = 3; floor >= 1; --floor)
            for (int room = 700; room >= 1; --room)
                AddRoom(1, floor, QString("001%1%2%3").arg(floor, 3, 10, QChar('0')).arg(room, 3, 10, QChar('0')).arg("000"),
                        QString("%1-%2").arg(floor).arg(room, 3, 10, QChar('0')), floor * 1000 + room);
        // The full caption is "x | y | 9999", so a search that cut the text at the first separator
        // would look for a room named "x".
        AddRoom(1, 3, "001003701000", "x | y", 9999);  // a name with the caption's separator
        ASSERT_TRUE(t.Commit());
    }
    TTreeCombo combo;
    ASSERT_TRUE(FillRoomCombo(&combo));
    QTreeWidget* tree = combo.Tree();
    QTreeWidgetItem* north = tree->topLevelItem(0);
    ASSERT_EQ(Children(north), std::vector<TNode>({{"1", "1", "1", 25, 25}, {"2", "1", "2", 25, 25}, {"3", "1", "3", 25, 25}}));
    // A floor without child nodes would normally show no arrow. The forced indicator lets the user
    // open it, and opening is what makes its rooms.
    for (int f = 0; f < 3; ++f) {
        EXPECT_EQ(north->child(f)->childCount(), 0);
        EXPECT_EQ(north->child(f)->childIndicatorPolicy(), QTreeWidgetItem::ShowIndicator);
    }

    // Searching a room makes its floor's rooms and picks it.
    combo.SetText("2-350 | 2350");
    ASSERT_NE(combo.SelectedItem(), nullptr);
    EXPECT_EQ(NodeOf(combo.SelectedItem()), (TNode{"2-350 | 2350", "1", "001002350000", 26, 26}));
    QTreeWidgetItem* second = north->child(1);
    // The search makes the whole floor, not just the room looked for, so the list is complete when
    // the user opens it. Room 350 then stands at index 349.
    ASSERT_EQ(second->childCount(), 700);
    EXPECT_EQ(NodeOf(second->child(0)), (TNode{"2-001 | 2001", "1", "001002001000", 26, 26}));
    EXPECT_EQ(second->child(349), combo.SelectedItem());
    // Once the rooms are there the indicator follows the real children again.
    EXPECT_EQ(second->childIndicatorPolicy(), QTreeWidgetItem::DontShowIndicatorWhenChildless);
    // Only the floor holding the room was read.
    EXPECT_EQ(north->child(0)->childCount(), 0);
    EXPECT_EQ(north->child(2)->childCount(), 0);
    combo.SetText("x | y | 9999");
    ASSERT_NE(combo.SelectedItem(), nullptr);
    EXPECT_EQ(combo.SecondString(), "001003701000");
    EXPECT_EQ(north->child(0)->childCount(), 0);
    // Moves the selection back to floor 2, because floor 3 is deleted below and the selected room
    // has to outlive it.
    combo.SetText("2-350 | 2350");

    // Opening a floor in the drop-down makes its rooms once.
    tree->expandItem(north->child(0));
    ASSERT_EQ(north->child(0)->childCount(), 700);
    EXPECT_EQ(north->child(0)->child(699)->text(0), "1-700 | 1700");
    tree->collapseItem(north->child(0));
    tree->expandItem(north->child(0));
    EXPECT_EQ(north->child(0)->childCount(), 700);

    // Rooms of a removed floor are no longer found; no text names no node.
    delete north->child(2);
    EXPECT_EQ(combo.FindCaption("3-005 | 3005"), nullptr);
    EXPECT_EQ(combo.FindCaption("nothing"), nullptr);
    EXPECT_EQ(combo.SecondString(), "001002350000");
    EXPECT_TRUE(prompter->boxes.isEmpty());
}

TEST_P(FillTest, StaffComboGroupsStaffUnderTheirDepartments)
{
    InsertHotel();
    TTreeCombo combo;
    ASSERT_TRUE(FillStaffCombo(&combo));
    const QTreeWidget* tree = combo.Tree();
    EXPECT_EQ(TopLevel(tree),
              std::vector<TNode>({{"Front desk", "0", "", 29, 29}, {"House \"keeping\"", "1", "", 29, 29}}));
    // A staff node's first string is the department number, and the employee number appears in the
    // caption alone. The employee of department 7 has no department node to stand under and is
    // left out.
    EXPECT_EQ(Children(tree->topLevelItem(0)),
              std::vector<TNode>({{"Li Wei ( 1 )", "0", "", 30, 30}, {QString::fromUtf8("Zoë ( 2 )"), "0", "", 30, 30}}));
    EXPECT_EQ(Captions(tree->topLevelItem(1)), QStringList({"D'Arcy ( 3 )"}));
}

TEST_P(FillTest, RoomSectionComboNamesTheRoomsOfEachRange)
{
    InsertHotel();
    TTreeCombo combo;
    ASSERT_TRUE(FillRoomSectionCombo(&combo));
    const QTreeWidget* tree = combo.Tree();
    const QString code1 = "0025700258007709999900000002571234";
    // The caption is the section number, not the stored section name. The second string holds the
    // whole code.
    EXPECT_EQ(TopLevel(tree), std::vector<TNode>({{"0", "0", "0000065535", 31, 31}, {"1", "1", code1, 31, 31}}));
    // Neither end of this range is the lock of a room, so the part before the bracket stays empty
    // and just the leading space remains.
    EXPECT_EQ(Captions(tree->topLevelItem(0)), QStringList({" (00000--65535)"}));
    // Lock 770 is the apartment: its outer door names it. Lock 99999 and 00000 have
    // no room; the short tail "1234" is no range.
    EXPECT_EQ(Captions(tree->topLevelItem(1)),
              QStringList({"101--102 (00257--00258)", "Suite 302 (00770--99999)", "--101 (00000--00257)"}));
    // A range node carries the number and the full code of its section, not just its own ten
    // digits.
    EXPECT_EQ(NodeOf(tree->topLevelItem(1)->child(0)), (TNode{"101--102 (00257--00258)", "1", code1, 32, 32}));
}

TEST_P(FillTest, TimeSectionComboShowsEachPeriod)
{
    InsertHotel();
    TTreeCombo combo;
    ASSERT_TRUE(FillTimeSectionCombo(&combo));
    const QTreeWidget* tree = combo.Tree();
    EXPECT_EQ(TopLevel(tree),
              std::vector<TNode>({{"0", "0", "00002400", 31, 31}, {"1", "1", "0800120013301800", 31, 31}}));
    // 2400 is shown as the end of the day and is not turned into 00:00.
    EXPECT_EQ(Captions(tree->topLevelItem(0)), QStringList({"00:00--24:00"}));
    EXPECT_EQ(Children(tree->topLevelItem(1)), std::vector<TNode>({{"08:00--12:00", "1", "0800120013301800", 32, 32},
                                                                   {"13:30--18:00", "1", "0800120013301800", 32, 32}}));
}

TEST_P(FillTest, ListViewTakesEveryRowAndKeepsItsItemsWhenThereAreNone)
{
    InsertHotel();
    QTreeWidget list;
    list.setColumnCount(3);
    QSqlQuery q = dm->NewQuery();
    // Fields fill the list's columns in the order of the select, so the column count set above
    // matches the three fields.
    ASSERT_TRUE(dm->OpenSQL(q, "select room_name, lock_no, floor_no from zqRoom where block_no = ? order by room_code", {1}));
    FillListView(&list, ReadListRows(q));
    ASSERT_EQ(list.topLevelItemCount(), 5);
    const QTreeWidgetItem* first = list.topLevelItem(0);
    EXPECT_EQ(QStringList({first->text(0), first->text(1), first->text(2)}), QStringList({"101", "257", "1"}));
    EXPECT_EQ(list.topLevelItem(4)->text(0), "Suite 302-1");

    // Reading the same open query again starts from its first row.
    FillListView(&list, ReadListRows(q));
    EXPECT_EQ(list.topLevelItemCount(), 5);

    // Building 42 has no rooms. A result without rows leaves the five old items in place instead
    // of clearing the list.
    ASSERT_TRUE(dm->OpenSQL(q, "select room_name from zqRoom where block_no = ?", {42}));
    FillListView(&list, ReadListRows(q));
    EXPECT_EQ(list.topLevelItemCount(), 5);

    QSqlQuery forward = dm->NewQuery();
    // A forward-only query cannot go back to an earlier row, so reading has to manage without a
    // rewind here. The mode is set before the query runs.
    forward.setForwardOnly(true);
    ASSERT_TRUE(dm->OpenSQL(forward, "select block_name, block_no from zqBlock order by block_no"));
    FillListView(&list, ReadListRows(forward));
    ASSERT_EQ(list.topLevelItemCount(), 3);
    EXPECT_EQ(list.topLevelItem(2)->text(1), "3");
}

// Finding no rows counts as success: each fill returns true and shows no message. The room tree
// still gets its root, since that comes from the system name.
TEST_P(FillTest, EmptyDatabaseGivesOnlyTheRoot)
{
    QTreeWidget tree;
    TTreeCombo rooms, staff, roomSections, timeSections;
    EXPECT_TRUE(FillRoomTree(&tree));
    EXPECT_TRUE(FillRoomCombo(&rooms));
    EXPECT_TRUE(FillStaffCombo(&staff));
    EXPECT_TRUE(FillRoomSectionCombo(&roomSections));
    EXPECT_TRUE(FillTimeSectionCombo(&timeSections));
    EXPECT_TRUE(prompter->boxes.isEmpty());
    ASSERT_EQ(tree.topLevelItemCount(), 1);
    EXPECT_EQ(tree.topLevelItem(0)->childCount(), 0);
    for (TTreeCombo* c : {&rooms, &staff, &roomSections, &timeSections})
        EXPECT_EQ(c->Tree()->topLevelItemCount(), 0);
}

TEST_P(FillTest, OddStoredValuesNeverBreakTheTrees)
{
    // An empty QVariant is stored as NULL, and so is the null QString of the room below. Both must
    // come out as empty text, not stop the fill.
    Run("insert into zqBlock(block_no, block_name) values(?, ?)", {1, QVariant()});
    AddRoom(1, 2, "001002001000", QString(), 513);
    Run("insert into zqRoom(block_no, floor_no, room_code, room_name) values(?, ?, ?, ?)",
        {1, QVariant(), "001000001000", "no floor"});
    Run("insert into zqRoom(block_no, floor_no, room_code, room_name) values(?, ?, ?, ?)",
        {QVariant(), 1, "000001001000", "no building"});
    // Ten characters make one range whether or not they are digits, so this gives 00abc and 0x513
    // as they stand. A room with lock 513 exists, but "0x513" must not be read as that number, so
    // no name appears.
    Run("insert into zqRoomSection(section_no, section_name, section_code) values(?, ?, ?)", {5, "bad", "00abc0x513"});
    Run("insert into zqRoomSection(section_no, section_name, section_code) values(?, ?, ?)", {6, "none", QVariant()});
    // Spaces included, this is shorter than the eight characters of one period, so the section
    // gets a node without children.
    Run("insert into zqTimeSection(section_no, section_name, section_code) values(?, ?, ?)", {2, "short", " 0800 "});

    QTreeWidget tree;
    ASSERT_TRUE(FillRoomTree(&tree));
    const QTreeWidgetItem* block = tree.topLevelItem(0)->child(0);
    EXPECT_EQ(NodeOf(block), (TNode{"", "1", "", 24, 39}));
    EXPECT_EQ(Captions(block), QStringList({"2"}));  // a room without a floor makes no floor node

    TTreeCombo rooms, sections, times;
    ASSERT_TRUE(FillRoomCombo(&rooms));
    EXPECT_EQ(Captions(rooms.Tree()->topLevelItem(0)->child(0)), QStringList({" | 513"}));
    ASSERT_TRUE(FillRoomSectionCombo(&sections));
    EXPECT_EQ(Captions(sections.Tree()->topLevelItem(0)), QStringList({" (00abc--0x513)"}));
    EXPECT_EQ(sections.Tree()->topLevelItem(1)->childCount(), 0);
    ASSERT_TRUE(FillTimeSectionCombo(&times));
    EXPECT_EQ(times.Tree()->topLevelItem(0)->childCount(), 0);
    EXPECT_TRUE(prompter->boxes.isEmpty());
}

TEST_P(FillTest, FailedQueryIsReportedAndKeepsWhatWasRead)
{
    InsertHotel();
    // The buildings can still be read, but the floors and the room names cannot.
    Run("drop table zqRoom", {});
    QTreeWidget tree;
    EXPECT_FALSE(FillRoomTree(&tree));
    ASSERT_EQ(prompter->boxes.size(), 1);
    EXPECT_EQ(prompter->boxes[0].kind, TMsgKind::Error);
    // No language file is in use, so the message shows its key.
    EXPECT_TRUE(prompter->boxes[0].text.startsWith("DB_MSG_0002")) << prompter->boxes[0].text.toStdString();
    // The root and the three buildings were made before the floor query failed, and they stay.
    ASSERT_EQ(tree.topLevelItemCount(), 1);
    EXPECT_EQ(tree.topLevelItem(0)->childCount(), 3);

    TTreeCombo combo;
    // Here the missing room names stop the fill before the first section node is made. The box
    // count rises from 1 to 2, one for each failed fill.
    EXPECT_FALSE(FillRoomSectionCombo(&combo));
    EXPECT_EQ(combo.Tree()->topLevelItemCount(), 0);
    EXPECT_EQ(prompter->boxes.size(), 2);
}

// The bodies written with TEST_P run only once the suite has been given its parameters, which
// happens here.
ZV_BOTH_BACKENDS(FillTest);

struct TCaptionCase {
    const char* name;
    const char* messages;  // the [Message] section
    int floor;
    QString expected;
};

class FloorCaptionTest : public ::testing::TestWithParam<TCaptionCase> {};

TEST_P(FloorCaptionTest, UsesTheLanguageTextOnlyWhenDefined)
{
    const TCaptionCase& c = GetParam();
    // Each case has its own home directory, so one case's language text cannot reach the next.
    TTestHome home;
    home.WriteFile("Language/English.ini", QByteArray("[Info]\nLanguage=English\n[Message]\n") + c.messages);
    home.UseLanguage("English.ini");
    EXPECT_EQ(FloorCaption(c.floor), c.expected);
}

// A text without %s is used as it is, so floor 3 shows "Floor". A blank text, one equal to its own
// key and a missing one all count as undefined and give the bare number.
INSTANTIATE_TEST_SUITE_P(
    Texts, FloorCaptionTest,
    ::testing::Values(TCaptionCase{"defined", "DB_MSG_0034=Floor %s\n", 3, "Floor 3"},
                      TCaptionCase{"number_inside", "DB_MSG_0034=%s F\n", 12, "12 F"},
                      TCaptionCase{"no_placeholder", "DB_MSG_0034=Floor\n", 3, "Floor"},
                      TCaptionCase{"blank", "DB_MSG_0034=  \n", 3, "3"},
                      TCaptionCase{"the_key_itself", "DB_MSG_0034=DB_MSG_0034\n", 3, "3"},
                      TCaptionCase{"missing", "OTHER=x\n", 0, "0"}),
    [](const ::testing::TestParamInfo<TCaptionCase>& info) { return std::string(info.param.name); });

}  // namespace
