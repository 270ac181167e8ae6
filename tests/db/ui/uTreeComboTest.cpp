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

// The drop-down by the keyboard alone: Alt+Down, F4 or Space opens it on the box,
// the arrows walk the tree, Return picks, Escape closes it with the pick unchanged.
TEST_F(TreeComboTest, TheKeyboardOpensTheDropDownAndPicks)
{
    combo.resize(200, 24);
    combo.show();
    combo.setFocus();
    struct Key {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
    };
    for (const Key& open : {Key{Qt::Key_Down, Qt::AltModifier}, Key{Qt::Key_F4, {}}, Key{Qt::Key_Space, {}}}) {
        QTest::keyClick(&combo, open.key, open.modifiers);
        ASSERT_TRUE(combo.PopupVisible()) << open.key;
        QTest::keyClick(combo.Tree(), Qt::Key_Escape);
        EXPECT_FALSE(combo.PopupVisible()) << open.key;
        EXPECT_EQ(combo.SelectedItem(), nullptr);
    }
    QTest::keyClick(&combo, Qt::Key_Down, Qt::AltModifier);
    QTreeWidget* tree = combo.Tree();
    tree->setCurrentItem(block);
    QTest::keyClick(tree, Qt::Key_Right);  // opens North
    QTest::keyClick(tree, Qt::Key_Down);   // floor 3
    QTest::keyClick(tree, Qt::Key_Right);
    QTest::keyClick(tree, Qt::Key_Down);   // 301
    QTest::keyClick(tree, Qt::Key_Return);
    EXPECT_FALSE(combo.PopupVisible());
    EXPECT_EQ(combo.SelectedItem(), room);
}

// Children read by a loader: once, when their parent opens or a search reaches it;
// a loader that fails is asked again next time and ends a search there.
TEST_F(TreeComboTest, ChildLoaderReadsOnceWhenNeededAndStopsASearchWhenItFails)
{
    QTreeWidget* tree = combo.Tree();
    QTreeWidgetItem* east = AddTreeNode(tree, nullptr, "East", "2", "", 24);
    QTreeWidgetItem* first = AddTreeNode(tree, east, "1", "2", "1", 25);
    QTreeWidgetItem* second = AddTreeNode(tree, east, "2", "2", "2", 25);
    int firstReads = 0, secondReads = 0;
    bool secondFails = true;
    combo.SetChildLoader(first, [&firstReads](QVector<TTreeCombo::TLazyNode>* nodes) {
        ++firstReads;
        nodes->append({"101 | 513", "2", "002001001000", 26});
        return true;
    });
    combo.SetChildLoader(second, [&secondReads, &secondFails](QVector<TTreeCombo::TLazyNode>* nodes) {
        ++secondReads;
        if (secondFails)
            return false;
        nodes->append({"201 | 769", "2", "002002001000", 26});
        return true;
    });
    EXPECT_EQ(first->childIndicatorPolicy(), QTreeWidgetItem::ShowIndicator);
    EXPECT_EQ(firstReads + secondReads, 0);

    // A node found before any loader is reached reads nothing.
    EXPECT_EQ(combo.FindCaption("302 | 770"), floor->child(1));
    EXPECT_EQ(firstReads + secondReads, 0);

    tree->expandItem(first);
    ASSERT_EQ(first->childCount(), 1);
    EXPECT_EQ(first->child(0)->data(0, kSecondStringRole).toString(), "002001001000");
    tree->collapseItem(first);
    tree->expandItem(first);
    EXPECT_EQ(firstReads, 1);
    EXPECT_EQ(first->childCount(), 1);

    // The failing floor ends the search; once it reads, the search finds its room.
    EXPECT_EQ(combo.FindCaption("201 | 769"), nullptr);
    EXPECT_EQ(secondReads, 1);
    secondFails = false;
    combo.SetText("201 | 769");
    ASSERT_NE(combo.SelectedItem(), nullptr);
    EXPECT_EQ(combo.SelectedItem()->parent(), second);
    EXPECT_EQ(combo.SecondString(), "002002001000");
    EXPECT_EQ(secondReads, 2);
    EXPECT_EQ(second->childIndicatorPolicy(), QTreeWidgetItem::DontShowIndicatorWhenChildless);
}

}  // namespace
