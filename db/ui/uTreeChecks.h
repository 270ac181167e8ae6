#pragma once
// Keeps a check-box tree consistent after one node's box changed.
//
// A node is unticked (Qt::Unchecked), ticked (Qt::Checked) or ticked and grey
// (Qt::PartiallyChecked): grey only ever appears on a ticked node, meaning "some of
// what is below is not ticked", so the three Qt states cover every case.
class QTreeWidget;
class QTreeWidgetItem;

// Looks one level up and one level down from the node, with the tree's signals
// blocked so the adjustments do not come back as changes:
//  - ticked (grey or not) with a parent: the parent is ticked, and grey when any of
//    its children is unticked or grey;
//  - ticked and not grey: its direct children are ticked;
//  - unticked: its direct children are unticked; the parent is ticked and grey when
//    any of its children is ticked or grey, else unticked.
// Nodes without a check box are ignored and never given one.
void SyncTreeChecks(QTreeWidget* tree, QTreeWidgetItem* node);

// A node's box as its children's boxes say: ticked when every child is, grey when
// some are, unticked when none is (for a tree filled with its signals blocked).
void CheckFromChildren(QTreeWidgetItem* node);
