// The tree combo: picking nodes by program, by caption and by mouse in the drop-down.
#include "db/ui/uTreeCombo.h"

#include "db/ui/uFillRoutines.h"

#include <QSignalSpy>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {

class TreeComboTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QTreeWidget* tree = combo.Tree();
        block = AddTreeNode(tree, nullptr, "North", "1", "", 24);
        floor = AddTreeNode(tree, block, "3", "1", "3", 25);
        room = AddTreeNode(tree, floor, "301 | 769", "1", "001003001000", 26);
        AddTreeNode(tree, floor, "302 | 770", "1", "001003002000", 26);
    }
    TTreeCombo combo{"cbRoomName"};
    QTreeWidgetItem* block = nullptr;
    QTreeWidgetItem* floor = nullptr;
    QTreeWidgetItem* room = nullptr;
};

TEST_F(TreeComboTest, PickingANodeShowsItsCaptionAndStrings)
{
    QSignalSpy changed(&combo, &TTreeCombo::SelectionChanged);
    EXPECT_EQ(combo.objectName(), "cbRoomName");
    EXPECT_EQ(combo.SelectedItem(), nullptr);
    EXPECT_EQ(combo.Text(), "");

    combo.SetSelectedItem(room);
    EXPECT_EQ(combo.SelectedItem(), room);
    EXPECT_EQ(combo.Text(), "301 | 769");
    EXPECT_EQ(combo.currentText(), "301 | 769");
    EXPECT_EQ(combo.FirstString(), "1");
    EXPECT_EQ(combo.SecondString(), "001003001000");
    EXPECT_FALSE(combo.itemIcon(0).isNull());
    combo.SetSelectedItem(room);  // no change, no signal
    EXPECT_EQ(changed.count(), 1);

    combo.SetText("3");  // a floor node is a valid pick too
    EXPECT_EQ(combo.SelectedItem(), floor);
    EXPECT_EQ(combo.SecondString(), "3");
    EXPECT_EQ(changed.count(), 2);
}

TEST_F(TreeComboTest, TextNamingNoNodeIsShownWithNothingPicked)
{
    combo.SetSelectedItem(room);
    combo.SetText("00999");
    EXPECT_EQ(combo.Text(), "00999");
    EXPECT_EQ(combo.SelectedItem(), nullptr);
    EXPECT_EQ(combo.FirstString(), "");

    // An empty text picks nothing, even with a node that has no caption.
    AddTreeNode(combo.Tree(), nullptr, "", "9", "", 24);
    combo.SetText("");
    EXPECT_EQ(combo.SelectedItem(), nullptr);

    QTreeWidget other;
    combo.SetSelectedItem(new QTreeWidgetItem(&other, {"foreign"}));
    EXPECT_EQ(combo.SelectedItem(), nullptr);
    EXPECT_EQ(combo.Text(), "");
}

TEST_F(TreeComboTest, RemovedOrClearedNodesAreNoLongerPicked)
{
    combo.SetSelectedItem(room);
    delete floor;  // takes the picked room with it
    EXPECT_EQ(combo.SelectedItem(), nullptr);
    EXPECT_EQ(combo.Text(), "");

    combo.SetSelectedItem(block);
    combo.Clear();
    EXPECT_EQ(combo.SelectedItem(), nullptr);
    EXPECT_EQ(combo.Text(), "");
    EXPECT_EQ(combo.Tree()->topLevelItemCount(), 0);

    // A shown text without a node survives unrelated removals.
    QTreeWidgetItem* a = AddTreeNode(combo.Tree(), nullptr, "A", "", "", 24);
    combo.SetText("free text");
    delete a;
    EXPECT_EQ(combo.Text(), "free text");
}

TEST_F(TreeComboTest, ClickInTheDropDownPicksTheNodeAndClosesIt)
{
    QSignalSpy picked(&combo, &TTreeCombo::ItemPicked);
    combo.resize(200, 24);
    combo.show();
    combo.showPopup();
    ASSERT_TRUE(combo.PopupVisible());
    QTreeWidget* tree = combo.Tree();
    tree->expandAll();
    const QRect rect = tree->visualItemRect(room);
    ASSERT_TRUE(rect.isValid());
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, rect.center());
    EXPECT_FALSE(combo.PopupVisible());
    EXPECT_EQ(combo.SelectedItem(), room);
    EXPECT_EQ(combo.Text(), "301 | 769");
    ASSERT_EQ(picked.count(), 1);

    // Opening again shows the picked node as the current one.
    combo.showPopup();
    EXPECT_EQ(tree->currentItem(), room);
    QTest::keyClick(tree, Qt::Key_Up);
    QTest::keyClick(tree, Qt::Key_Return);
    EXPECT_EQ(combo.SelectedItem(), floor);
    EXPECT_FALSE(combo.PopupVisible());
}

}  // namespace
