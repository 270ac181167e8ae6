/*
 * Works out boxes by scanning direct children only, so levels further away keep their state. One
 * routine spreads a changed tick from a node to its neighbours, the other sums up a node from what
 * is below it. To fill a whole tree, the second has to run on the deepest parents first, since it
 * takes the children's boxes as they stand.
 */
#include "db/ui/uTreeChecks.h"

#include <QSignalBlocker>
#include <QTreeWidget>

namespace {

bool HasCheckBox(const QTreeWidgetItem* item)
{
    return item && (item->flags() & Qt::ItemIsUserCheckable);
}

Qt::CheckState StateOf(const QTreeWidgetItem* item) { return item->checkState(0); }

bool AnyChild(const QTreeWidgetItem* parent, Qt::CheckState a, Qt::CheckState b)
{
    for (int i = 0; i < parent->childCount(); ++i) {
        const QTreeWidgetItem* child = parent->child(i);
        if (HasCheckBox(child) && (StateOf(child) == a || StateOf(child) == b))
            return true;
    }
    return false;
}

void SetChildren(QTreeWidgetItem* node, Qt::CheckState state)
{
    for (int i = 0; i < node->childCount(); ++i)
        if (HasCheckBox(node->child(i)))
            node->child(i)->setCheckState(0, state);
}

}  // namespace

void SyncTreeChecks(QTreeWidget* tree, QTreeWidgetItem* node)
{
    if (!HasCheckBox(node))
        return;
    // Only the widget's own signals are blocked; its model still reports the changes, so the view
    // repaints.
    const QSignalBlocker block(tree ? tree : node->treeWidget());
    QTreeWidgetItem* parent = node->parent();
    const bool parentBox = HasCheckBox(parent);
    switch (StateOf(node)) {
    case Qt::Checked:
        SetChildren(node, Qt::Checked);
        // A ticked node has to refresh its parent too; a grey one enters below and leaves its
        // children alone.
        [[fallthrough]];
    case Qt::PartiallyChecked:
        if (parentBox)
            parent->setCheckState(0, AnyChild(parent, Qt::Unchecked, Qt::PartiallyChecked)
                                         ? Qt::PartiallyChecked : Qt::Checked);
        break;
    case Qt::Unchecked:
        SetChildren(node, Qt::Unchecked);
        if (parentBox)
            parent->setCheckState(0, AnyChild(parent, Qt::Checked, Qt::PartiallyChecked)
                                         ? Qt::PartiallyChecked : Qt::Unchecked);
        break;
    }
}

void CheckFromChildren(QTreeWidgetItem* node)
{
    if (!HasCheckBox(node) || node->childCount() == 0)
        return;
    // A grey child counts on both sides, so a single grey child makes the node grey.
    const bool someTicked = AnyChild(node, Qt::Checked, Qt::PartiallyChecked);
    const bool someNot = AnyChild(node, Qt::Unchecked, Qt::PartiallyChecked);
    node->setCheckState(0, someTicked ? (someNot ? Qt::PartiallyChecked : Qt::Checked) : Qt::Unchecked);
}
