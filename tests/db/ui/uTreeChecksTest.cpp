// Check-box trees after one node changed: one level up and one level down.
#include "db/ui/uTreeChecks.h"

#include <QSignalSpy>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {

// The tree R( A( A1, A2 ), B ); states are written as one character per node in the
// order R A B A1 A2: '-' unticked, 'x' ticked, 'g' ticked and grey.
class TCheckTree {
public:
    TCheckTree()
    {
        r = Node(nullptr, "R");
        a = Node(r, "A");
        b = Node(r, "B");
        a1 = Node(a, "A1");
        a2 = Node(a, "A2");
    }
    // Writes each node directly with no rules applied, so a case can start from any mix of states.
    // The index goes straight into Nodes(), so a string may have at most five characters.
    void Set(const std::string& states)
    {
        for (size_t i = 0; i < states.size(); ++i)
            Nodes()[i]->setCheckState(0, FromChar(states[i]));
    }
    std::string States() const
    {
        std::string out;
        for (QTreeWidgetItem* n : Nodes())
            out += ToChar(n->checkState(0));
        return out;
    }
    QTreeWidgetItem* ByName(const std::string& name) const
    {
        for (QTreeWidgetItem* n : Nodes())
            if (n->text(0).toStdString() == name)
                return n;
        return nullptr;
    }
    static Qt::CheckState FromChar(char c)
    {
        // Any character other than 'x' and 'g' reads as unticked.
        return c == 'x' ? Qt::Checked : c == 'g' ? Qt::PartiallyChecked : Qt::Unchecked;
    }
    static char ToChar(Qt::CheckState s) { return s == Qt::Checked ? 'x' : s == Qt::PartiallyChecked ? 'g' : '-'; }

    QTreeWidget tree;
    QTreeWidgetItem *r, *a, *b, *a1, *a2;

private:
    // Qt::ItemIsAutoTristate stays off, so Qt passes no tick up or down by itself. The explicit
    // setCheckState creates the box, since a node has none while its check state role is empty.
    QTreeWidgetItem* Node(QTreeWidgetItem* parent, const char* name)
    {
        auto* n = parent ? new QTreeWidgetItem(parent, {name}) : new QTreeWidgetItem(&tree, {name});
        n->setFlags(n->flags() | Qt::ItemIsUserCheckable);
        n->setCheckState(0, Qt::Unchecked);
        return n;
    }
    // This order ties each character of a state string to its node; Set, States and the case table
    // rely on it.
    std::vector<QTreeWidgetItem*> Nodes() const { return {r, a, b, a1, a2}; }
};

// In the first case, ticking A1 in "-----" gives "-g-x-": A turns grey because A2 is unticked, and
// R, two levels up, stays as it was.
struct TSyncCase {
    const char* name;
    const char* before;  // states before the change
    const char* node;    // the node that changed
    char state;          // its new state
    const char* after;   // states after SyncTreeChecks
};

class SyncTreeChecksTest : public ::testing::TestWithParam<TSyncCase> {};

TEST_P(SyncTreeChecksTest, AdjustsParentAndChildren)
{
    const TSyncCase& c = GetParam();
    TCheckTree t;
    t.Set(c.before);
    QTreeWidgetItem* node = t.ByName(c.node);
    // The new state must be in place first, because SyncTreeChecks is handed only the node.
    node->setCheckState(0, TCheckTree::FromChar(c.state));
    SyncTreeChecks(&t.tree, node);
    EXPECT_EQ(t.States(), c.after);
}

// Changes stop one level away: ticking R in "x----" ticks A and B but not A1 and A2. A grey child
// keeps its parent grey, as in "-g-xg" with A1 unticked. The names become test names, so they hold
// only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, SyncTreeChecksTest,
    ::testing::Values(
        TSyncCase{"tick_leaf_with_unticked_sibling_greys_parent", "-----", "A1", 'x', "-g-x-"},
        TSyncCase{"tick_last_leaf_makes_parent_plainly_ticked", "-g-x-", "A2", 'x', "-x-xx"},
        TSyncCase{"tick_node_ticks_children_only_one_level_down", "x----", "R", 'x', "xxx--"},
        TSyncCase{"tick_node_with_unticked_sibling", "-----", "A", 'x', "gx-xx"},
        TSyncCase{"tick_node_with_ticked_sibling", "--x--", "A", 'x', "xxxxx"},
        TSyncCase{"grey_node_greys_parent_and_keeps_children", "--x--", "A", 'g', "ggx--"},
        TSyncCase{"untick_node_unticks_children_and_parent", "xx-xx", "A", '-', "-----"},
        TSyncCase{"untick_node_with_ticked_sibling_greys_parent", "xxxxx", "A", '-', "g-x--"},
        TSyncCase{"untick_leaf_with_ticked_sibling_greys_parent_only", "xxxxx", "A1", '-', "xgx-x"},
        TSyncCase{"untick_last_leaf_unticks_parent", "-g-x-", "A1", '-', "-----"},
        TSyncCase{"untick_leaf_with_grey_sibling_greys_parent", "-g-xg", "A1", '-', "-g--g"}),
    [](const ::testing::TestParamInfo<TSyncCase>& info) { return std::string(info.param.name); });

TEST(SyncTreeChecks, LeavesNodesWithoutACheckBoxAlone)
{
    TCheckTree t;
    t.r->setFlags(t.r->flags() & ~Qt::ItemIsUserCheckable);
    t.r->setData(0, Qt::CheckStateRole, QVariant());  // no box at all
    t.a->setCheckState(0, Qt::Checked);
    SyncTreeChecks(&t.tree, t.a);
    // checkState would return Qt::Unchecked for a missing box too, so the raw role is checked
    // instead.
    EXPECT_FALSE(t.r->data(0, Qt::CheckStateRole).isValid());  // no box was added
    EXPECT_EQ(t.a1->checkState(0), Qt::Checked);

    // Here B loses only the flag and keeps its stored check state, unlike R above.
    t.b->setFlags(t.b->flags() & ~Qt::ItemIsUserCheckable);
    t.a->setCheckState(0, Qt::Unchecked);
    SyncTreeChecks(&t.tree, t.a);
    EXPECT_EQ(t.a1->checkState(0), Qt::Unchecked);

    // A node without a box changes nothing, nor does a null node.
    t.a1->setCheckState(0, Qt::Checked);
    SyncTreeChecks(&t.tree, t.b);
    SyncTreeChecks(&t.tree, nullptr);
    // A1 was ticked under an unticked A without a sync, so a recalculation of A would show here.
    EXPECT_EQ(t.a->checkState(0), Qt::Unchecked);
}

TEST(SyncTreeChecks, ItsOwnChangesRaiseNoSignals)
{
    TCheckTree t;
    // Attached after the tree is built, so the changes made in building it are not counted.
    QSignalSpy changed(&t.tree, &QTreeWidget::itemChanged);
    t.a->setCheckState(0, Qt::Checked);
    ASSERT_EQ(changed.count(), 1);
    SyncTreeChecks(&t.tree, t.a);
    EXPECT_EQ(t.States(), "gx-xx");
    // R, A1 and A2 changed as well, yet the count still holds only the test's own tick of A.
    EXPECT_EQ(changed.count(), 1);
    // A tree left blocked would also swallow the signals of later ticks.
    EXPECT_FALSE(t.tree.signalsBlocked());
}

}  // namespace
