// The lift frame and the floor selection dialog on a real database: lowest free lift
// numbers and their addresses, unique names, the lift control page with its floor
// tree and time section, masks exchanged with the dialog, and lifts whose building
// is gone.
#include "setup/ui/ufmLift.h"
#include "setup/ui/ufrmSelectFloors.h"

#include "config/uSettings.h"
#include "db/ui/uFillRoutines.h"
#include "db/ui/uTreeCombo.h"
#include "tests/setup/uFrameFixture.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTreeWidget>

namespace {

const QString kNone(32, '0');

// Fills a short mask up to the full 32 characters. The leftmost character is floor 1, so
// MaskOf("011") stands for floors 2 and 3. The text given must not be longer than 32 characters.
QString MaskOf(const QString& ones)
{
    return ones + QString(32 - ones.size(), '0');
}

class LiftFrameTest : public TFrameFixture<TfmLift> {
protected:
    void AddLift(const QString& name)
    {
        Find<QLineEdit>("edtLiftName")->setText(name);
        Click("bbtnAddLift");
    }
    // Gives an empty map when the lift does not exist, which is how the tests notice a deleted
    // lift.
    QVariantMap Lift(int no) { return db.Rows("select * from zqLift where lift_no = ?", {no}).value(0); }

    void AddBlock(int no, const QString& name) { db.Run("insert into zqBlock(block_no, block_name) values(?, ?)", {no, name}); }
    void AddRoom(int block, int floor, int room)
    {
        // The number of floors each building can have, read at every call, so a test that changes
        // MAX_BLOCK must do so before it adds rooms. With MAX_BLOCK 8 the span is 32, and room 1
        // on floor 3 of building 1 gets lock number (1 * 32 + 3) * 256 + 1 = 8961.
        const int span = 256 / Settings().MAX_BLOCK;
        db.Run("insert into zqRoom(block_no, floor_no, room_code, room_name, lock_no, lock_type) values(?, ?, ?, ?, ?, 0)",
               {block, floor,
                QString("%1%2%3000").arg(block, 3, 10, QChar('0')).arg(floor, 3, 10, QChar('0')).arg(room, 3, 10, QChar('0')),
                QString("%1-%2").arg(floor).arg(room), (block * span + floor) * 256 + room});
    }
    // The building is a QVariant so that a null can be stored for a lift without one. The
    // addresses follow the same rule as the frame's own: lift 1 gets 204 + 4 = 208 to 211.
    void InsertLift(int no, const QString& name, const QVariant& block, const QString& mask, int section)
    {
        db.Run("insert into zqLift(lift_no, lift_name, begin_addr, end_addr, block_no, control_floor, time_section)"
               " values(?, ?, ?, ?, ?, ?, ?)",
               {no, name, 204 + 4 * no, 207 + 4 * no, block, mask, section});
    }
    // Building 1 "North" with floors 1 to 3, building 2 "South" with floor 5,
    // time sections 0 and 1, lift 1 on floors 2 and 3 of North with section 1, lift
    // 2 on every floor of South.
    void InsertHotel()
    {
        AddBlock(1, "North");
        AddBlock(2, "South");
        // The floors go in out of order and floor 1 gets a second room below, so the floor tree
        // has to sort them and list each floor once.
        for (int floor : {3, 1, 2})
            AddRoom(1, floor, 1);
        AddRoom(1, 1, 2);
        AddRoom(2, 5, 1);
        db.Run("insert into zqTimeSection(section_no, section_name, section_code) values(0, 'TS0', '00002400')");
        // The code holds two periods of eight digits each, 08:00 to 12:00 and 13:30 to 18:00. The
        // control page test picks the first of them in place of a whole section.
        db.Run("insert into zqTimeSection(section_no, section_name, section_code) values(1, 'TS1', '0800120013301800')");
        InsertLift(1, "East", 1, MaskOf("011"), 1);
        // The mask has all 32 floors set although South has rooms on floor 5 only, so the tree
        // must show the floors that exist and not one node for each mask character.
        InsertLift(2, "West", 2, QString(32, '1'), 0);
    }
    // The floor nodes under the root of a check-box tree: caption and state.
    QList<QPair<QString, Qt::CheckState>> Floors(QTreeWidgetItem* root)
    {
        QList<QPair<QString, Qt::CheckState>> out;
        for (int i = 0; root && i < root->childCount(); ++i)
            out << qMakePair(root->child(i)->data(0, kSecondStringRole).toString(), root->child(i)->checkState(0));
        return out;
    }

};

using TFloors = QList<QPair<QString, Qt::CheckState>>;

TEST_P(LiftFrameTest, LiftsTakeTheLowestFreeNumberAndItsAddresses)
{
    // A low limit lets five adds use up every number, which the end of this test depends on.
    Settings().MAX_LIFT = 5;
    Show(TfmLift::pgLift);
    AddLift("Lift A");
    EXPECT_EQ(Edit("edtLiftNo"), "1");
    EXPECT_EQ(Edit("edtBeginAddr"), "D0");
    EXPECT_EQ(Edit("edtEndAddr"), "D3");
    const QVariantMap first = Lift(1);
    EXPECT_EQ(first.value("lift_name").toString(), "Lift A");
    EXPECT_EQ(first.value("begin_addr").toInt(), 0xD0);
    EXPECT_EQ(first.value("end_addr").toInt(), 0xD3);
    // A new lift starts with building 0, time section 0 and every floor set, until the lift
    // control page changes them.
    EXPECT_EQ(first.value("block_no").toInt(), 0);
    EXPECT_EQ(first.value("time_section").toInt(), 0);
    EXPECT_EQ(first.value("control_floor").toString(), QString(32, '1'));

    for (const char* name : {"Lift B", "Lift C", "Lift D", "Lift E"})
        AddLift(name);
    // Only the number editor is changed, without a row click. The question still names Lift C, so
    // the lift to delete is found by this number.
    Find<QLineEdit>("edtLiftNo")->setText("3");
    Click("bbtnDeleteLift");  // No, the default answer
    EXPECT_EQ(Column("dbgLift", 0), QStringList({"1", "2", "3", "4", "5"}));
    db.prompter->Answer(mbYes);
    Click("bbtnDeleteLift");
    EXPECT_EQ(Column("dbgLift", 0), QStringList({"1", "2", "4", "5"}));
    // Both clicks asked the same question, and only the one answered with Yes removed the lift.
    EXPECT_EQ(db.Boxes(), QStringList(2, LangFormat(db.Msg("DB_MSG_3018"), {"Lift C"})));
    EXPECT_EQ(Edit("edtLiftNo"), "");  // no lift is left chosen
    db.prompter->Clear();
    AddLift("lift a");  // the name of lift 1 in other letter case
    EXPECT_EQ(db.Boxes(), QStringList({db.Msg("DB_MSG_2000")}));
    // The quote and dashes must be stored as plain text. The lift fills the gap left by number 3
    // instead of going on to 6, so its address is 204 + 12 = 216, or D8.
    AddLift(QString::fromUtf8("Ä'; --"));
    EXPECT_EQ(Edit("edtLiftNo"), "3");
    EXPECT_EQ(Edit("edtBeginAddr"), "D8");
    EXPECT_EQ(Edit("edtEndAddr"), "DB");
    EXPECT_EQ(Lift(3).value("lift_name").toString(), QString::fromUtf8("Ä'; --"));
    EXPECT_EQ(Column("dbgLift", 2), QStringList({"D0", "D4", "D8", "DC", "E0"}));

    // With every number taken the next number is shown, and nothing more happens.
    AddLift("Lift F");
    EXPECT_EQ(Edit("edtLiftNo"), "6");
    // The number 6 is past the limit of 5 but still has its address worked out: 204 + 24 = 228, or
    // E4.
    EXPECT_EQ(Edit("edtBeginAddr"), "E4");
    EXPECT_EQ(db.Rows("select * from zqLift").size(), 5);
    // The one box is the refusal of "lift a" above, so running out of numbers is not reported.
    EXPECT_EQ(db.Boxes().size(), 1);
}

TEST_P(LiftFrameTest, LiftsAreRenamedAndDeletedByNumber)
{
    InsertLift(1, "East", 0, QString(32, '1'), 0);
    InsertLift(2, "West", 0, QString(32, '1'), 0);
    db.Run("insert into zqLift_ctrldoors(lift_no, lock_no, ctrl_code) values(2, 257, ?)", {kNone});
    Show(TfmLift::pgLift);
    EXPECT_EQ(Edit("edtLiftName"), "East");
    EXPECT_EQ(Edit("edtBeginAddr"), "D0");

    Click("bbtnModifyLift");  // its own name counts as taken
    ClickRow("dbgLift", 1);
    // Lift 2 is chosen here, and its new name clashes with lift 1 because the comparison ignores
    // letter case.
    Find<QLineEdit>("edtLiftName")->setText("EAST");
    Click("bbtnModifyLift");
    EXPECT_EQ(db.Boxes(), QStringList({db.Msg("DB_MSG_2000"), db.Msg("DB_MSG_2000")}));
    Find<QLineEdit>("edtLiftName")->setText(QString::fromUtf8("北 'W'"));
    Click("bbtnModifyLift");
    EXPECT_EQ(Lift(2).value("lift_name").toString(), QString::fromUtf8("北 'W'"));
    EXPECT_EQ(Column("dbgLift", 1), QStringList({"East", QString::fromUtf8("北 'W'")}));

    db.prompter->Answer(mbYes);
    Click("bbtnDeleteLift");
    EXPECT_TRUE(Lift(2).isEmpty());
    EXPECT_EQ(db.Rows("select * from zqLift_ctrldoors").size(), 1);  // the room's masks stay
    Click("bbtnDeleteLift");  // no lift is chosen any more
    Click("bbtnModifyLift");
    // The first two boxes are the refused names. After them come the delete question and one
    // refusal for each button pressed with no lift chosen.
    EXPECT_EQ(db.Boxes().mid(2), QStringList({LangFormat(db.Msg("DB_MSG_3018"), {QString::fromUtf8("北 'W'")}),
                                              db.Msg("DB_MSG_2001"), db.Msg("DB_MSG_2001")}));
}

TEST_P(LiftFrameTest, ControlPageShowsAndSavesTheFloorsOfEachLift)
{
    InsertHotel();
    Show(TfmLift::pgLiftControl);  // shown first, it lists the lifts itself
    EXPECT_EQ(Column("dbgLiftControl", 1), QStringList({"East", "West"}));
    QComboBox* block = Find<QComboBox>("cbBlock");
    QTreeWidget* tree = Find<QTreeWidget>("tvControlFloors");
    TTreeCombo* section = Find<TTreeCombo>("cbTimeSection");
    EXPECT_EQ(block->currentText(), "1 | North");
    ASSERT_EQ(tree->topLevelItemCount(), 1);
    QTreeWidgetItem* root = tree->topLevelItem(0);
    EXPECT_EQ(root->text(0), "North");
    // The stored mask starts with 011, so floor 1 is clear and floors 2 and 3 are ticked. The
    // building node is derived from its floors, hence partly checked.
    EXPECT_EQ(Floors(root), TFloors({{"1", Qt::Unchecked}, {"2", Qt::Checked}, {"3", Qt::Checked}}));
    EXPECT_EQ(root->checkState(0), Qt::PartiallyChecked);
    EXPECT_EQ(root->child(0)->text(0), FloorCaption(1));
    EXPECT_EQ(tree->currentItem(), root->child(0));
    EXPECT_EQ(section->Text(), "1");

    ClickRow("dbgLiftControl", 1);
    EXPECT_EQ(block->currentText(), "2 | South");
    // The root is taken from the tree again after each change of lift or building, because the
    // tree is filled anew and an item pointer from before must not be used.
    root = tree->topLevelItem(0);
    EXPECT_EQ(Floors(root), TFloors({{"5", Qt::Checked}}));
    EXPECT_EQ(root->checkState(0), Qt::Checked);

    // Ticking the building ticks every floor; unticking one greys the building.
    ClickRow("dbgLiftControl", 0);
    root = tree->topLevelItem(0);
    root->setCheckState(0, Qt::Checked);
    EXPECT_EQ(Floors(root), TFloors({{"1", Qt::Checked}, {"2", Qt::Checked}, {"3", Qt::Checked}}));
    root->child(1)->setCheckState(0, Qt::Unchecked);
    EXPECT_EQ(root->checkState(0), Qt::PartiallyChecked);

    // A period is no time section.
    section->SetSelectedItem(section->FindCaption("08:00--12:00"));
    Click("bbtnSave");
    EXPECT_EQ(db.Boxes(), QStringList({db.Msg("DB_MSG_2002")}));
    EXPECT_EQ(db.prompter->boxes.last().kind, TMsgKind::Error);
    EXPECT_EQ(Lift(1).value("control_floor").toString(), MaskOf("011"));

    section->SetSelectedItem(section->FindCaption("0"));
    Click("bbtnSave");
    EXPECT_EQ(db.Boxes().last(), db.Msg("DB_MSG_2003"));
    QVariantMap saved = Lift(1);
    // Floors 1 and 3 were left ticked, so characters 1 and 3 are set.
    EXPECT_EQ(saved.value("control_floor").toString(), MaskOf("101"));
    EXPECT_EQ(saved.value("time_section").toInt(), 0);
    EXPECT_EQ(saved.value("block_no").toInt(), 1);
    EXPECT_EQ(Column("dbgLiftControl", 1), QStringList({"East", "West"}));

    // Another building starts with nothing ticked; saving moves the lift there.
    block->setCurrentIndex(1);
    root = tree->topLevelItem(0);
    EXPECT_EQ(Floors(root), TFloors({{"5", Qt::Unchecked}}));
    Click("bbtnSave");
    saved = Lift(1);
    EXPECT_EQ(saved.value("block_no").toInt(), 2);
    EXPECT_EQ(saved.value("control_floor").toString(), kNone);
    // One refusal for the period and two successful saves.
    EXPECT_EQ(db.Boxes().size(), 3);

    // Shown again, the first lift's own building is the one chosen, not the first one.
    db.Run("update zqLift set control_floor = ? where lift_no = 1", {MaskOf("00001")});
    Show(TfmLift::pgLiftControl);
    EXPECT_EQ(Find<QComboBox>("cbBlock")->currentText(), "2 | South");
    EXPECT_EQ(Floors(Find<QTreeWidget>("tvControlFloors")->topLevelItem(0)), TFloors({{"5", Qt::Checked}}));
}

TEST_P(LiftFrameTest, FloorThirtyTwoIsTheLastCharacterOfTheMask)
{
    // This has to come before the rooms are added, since AddRoom works out lock numbers from it.
    Settings().MAX_BLOCK = 4;  // 64 floors a building, more than a mask holds
    AddBlock(0, "Tower");
    AddRoom(0, 32, 1);
    AddRoom(0, 33, 1);
    db.Run("insert into zqTimeSection(section_no, section_name, section_code) values(0, 'TS0', '00002400')");
    InsertLift(1, "Tower", 0, kNone, 0);
    Show(TfmLift::pgLiftControl);
    QTreeWidgetItem* root = Find<QTreeWidget>("tvControlFloors")->topLevelItem(0);
    ASSERT_NE(root, nullptr);
    // Ticking the building ticks floors 32 and 33 alike, so the save is handed a floor number that
    // does not fit in the mask.
    root->setCheckState(0, Qt::Checked);
    Click("bbtnSave");
    const QString mask = Lift(1).value("control_floor").toString();
    EXPECT_EQ(mask, QString(31, '0') + "1");  // floor 33 has no place in it
    EXPECT_EQ(db.Boxes(), QStringList({db.Msg("DB_MSG_2003")}));
}

TEST_P(LiftFrameTest, LiftsWhoseBuildingIsGoneAndAnEmptyDatabase)
{
    Show(TfmLift::pgLiftControl);
    Click("bbtnSave");  // no lift, no building, no section
    // An empty page gets the same message as a period chosen in place of a section, and only one
    // box although lift and building are missing too.
    EXPECT_EQ(db.Boxes(), QStringList({db.Msg("DB_MSG_2002")}));
    Show(TfmLift::pgLift);
    Click("bbtnModifyLift");
    Click("bbtnDeleteLift");
    // Modify and delete each add one box, because neither has a lift to work on.
    EXPECT_EQ(db.Boxes().size(), 3);
    db.prompter->Clear();

    AddBlock(1, "North");
    db.Run("insert into zqTimeSection(section_no, section_name, section_code) values(0, 'TS0', '00002400')");
    InsertLift(1, "Ghost", 9, "1", 0);  // building 9 is gone, the mask is torn
    // A typed null for the building, an empty mask and section 4, which does not exist, must all
    // load without trouble.
    InsertLift(2, "Bare", QVariant(QMetaType::fromType<int>()), "", 4);
    Show(TfmLift::pgLiftControl);
    // No building is chosen, rather than falling back to North, so a save cannot quietly move the
    // lift to another building.
    EXPECT_EQ(Find<QComboBox>("cbBlock")->currentIndex(), -1);
    EXPECT_EQ(Find<QTreeWidget>("tvControlFloors")->topLevelItemCount(), 0);
    Click("bbtnSave");
    // Section 0 is valid here, so this refusal is about the missing building and differs from the
    // one on the empty page.
    EXPECT_EQ(db.Boxes(), QStringList({db.Msg("DB_MSG_0001")}));
    EXPECT_EQ(Lift(1).value("block_no").toInt(), 9);
    ClickRow("dbgLiftControl", 1);
    EXPECT_EQ(Find<TTreeCombo>("cbTimeSection")->Text(), "4");  // shown though no such section
    EXPECT_EQ(Find<QTreeWidget>("tvControlFloors")->topLevelItemCount(), 0);
}

TEST_P(LiftFrameTest, FloorDialogExchangesTheMasksOfEveryLift)
{
    InsertHotel();
    AddBlock(3, "Empty");
    InsertLift(3, "Service", 3, kNone, 0);                                // a building without rooms
    InsertLift(4, "Loose", QVariant(QMetaType::fromType<int>()), kNone, 0);            // no building at all
    QStringList masks;
    // The list is indexed by lift number and has 21 entries, 0 to 20; entry 0 belongs to no lift.
    for (int n = 0; n <= 20; ++n)
        masks << QString();
    // This differs from the 011 stored for East, so the floor ticks checked below show that the
    // dialog takes its masks from the list and not from the database.
    masks[1] = MaskOf("01");
    masks[2] = MaskOf("00001");
    masks[5] = QString(32, '1');  // no lift 5

    {
        // The dialog is given a pointer to the caller's list and writes into it on accept, so the
        // list must outlive the dialog.
        TfrmSelectFloors dialog(&masks);
        QTreeWidget* tree = dialog.findChild<QTreeWidget*>("tvControlFloors");
        ASSERT_NE(tree, nullptr);
        ASSERT_EQ(tree->topLevelItemCount(), 4);
        QTreeWidgetItem* east = tree->topLevelItem(0);
        EXPECT_EQ(east->text(0), "East");
        EXPECT_EQ(east->data(0, kFirstStringRole).toString(), "1");
        // On a lift node the second value is -1, where a floor node holds its floor number; this
        // tells the two kinds of node apart.
        EXPECT_EQ(east->data(0, kSecondStringRole).toString(), "-1");
        EXPECT_EQ(east->data(0, kImageIndexRole).toInt(), 52);
        EXPECT_EQ(Floors(east), TFloors({{"1", Qt::Unchecked}, {"2", Qt::Checked}, {"3", Qt::Unchecked}}));
        EXPECT_EQ(east->checkState(0), Qt::PartiallyChecked);
        // The mask sets floor 5, the only floor South has, so the whole lift counts as checked.
        EXPECT_EQ(tree->topLevelItem(1)->checkState(0), Qt::Checked);
        EXPECT_EQ(tree->topLevelItem(2)->childCount(), 0);
        EXPECT_EQ(tree->topLevelItem(3)->childCount(), 0);

        east->child(0)->setCheckState(0, Qt::Checked);
        east->child(2)->setCheckState(0, Qt::Checked);
        EXPECT_EQ(east->checkState(0), Qt::Checked);
        // Unticking the lift must clear its floors too, as the mask is expected to come back all
        // zeros.
        tree->topLevelItem(1)->setCheckState(0, Qt::Unchecked);
        dialog.findChild<QPushButton*>("btnOk")->click();
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
    }
    EXPECT_EQ(masks.size(), 21);
    EXPECT_EQ(masks[1], MaskOf("111"));
    EXPECT_EQ(masks[2], kNone);
    EXPECT_EQ(masks[3], kNone);  // lifts without floors give an empty mask
    EXPECT_EQ(masks[4], kNone);
    // The entry went in with every floor set and comes back empty, so leftovers for lifts that do
    // not exist are wiped. An empty text is kept distinct from 32 zeros, which means a lift
    // without floors.
    EXPECT_EQ(masks[5], "");      // no lift, no mask

    // Cancel leaves the list as it was.
    const QStringList before = masks;
    {
        TfrmSelectFloors dialog(&masks);
        // The change lives only in the tree until OK is pressed, so Cancel has nothing to undo.
        dialog.findChild<QTreeWidget*>("tvControlFloors")->topLevelItem(0)->setCheckState(0, Qt::Unchecked);
        dialog.findChild<QPushButton*>("btnCancel")->click();
        EXPECT_EQ(dialog.result(), QDialog::Rejected);
    }
    EXPECT_EQ(masks, before);

    // A short list from the caller is made whole.
    QStringList few;
    {
        // Starting from an empty list, the dialog must cope with missing entries both when it
        // fills the tree and when it accepts.
        TfrmSelectFloors dialog(&few);
        dialog.Accept();
    }
    EXPECT_EQ(few.size(), 21);
    // Lift 1 has 011 stored in the database, but no entry in the list, so it counts as having no
    // floors.
    EXPECT_EQ(few[1], kNone);
    EXPECT_TRUE(db.Boxes().isEmpty()) << db.Boxes().join(" | ").toStdString();
}

ZV_BOTH_BACKENDS(LiftFrameTest);

}  // namespace
