/*
 * Lets the clerk tick rooms in a tree of blocks, floors and rooms. The tree is built once in the
 * constructor from the bookable rooms, and later ticks pass through itemChanged to SyncAllLevels,
 * which brings the other levels in line. A node's depth tells what it is, and each room node
 * carries its room code as data, which is what the callers get back.
 */
#include "groups/ui/ufrmPreSelect.h"

#include "config/ui/uMakeControls.h"
#include "db/ui/uFillRoutines.h"
#include "db/ui/uTreeChecks.h"
#include "groups/uReservationStore.h"

#include <QPushButton>
#include <QSignalBlocker>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

namespace {
constexpr int kBlockImage = 24, kFloorImage = 25, kRoomImage = 26;

// The explicit unchecked state is needed, as an item without a check state shows no box even when
// the flag is set. Returning the item lets the call wrap AddTreeNode.
QTreeWidgetItem* Checkable(QTreeWidgetItem* item)
{
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(0, Qt::Unchecked);
    return item;
}

// A room has both a parent and a grandparent; a floor has only a parent and a block has none.
bool IsRoomNode(const QTreeWidgetItem* item) { return item->parent() && item->parent()->parent(); }

// Handles a child before that child's own children, so each level is adjusted from one that is
// already settled.
void SyncDown(QTreeWidget* tree, QTreeWidgetItem* node)
{
    for (int i = 0; i < node->childCount(); ++i) {
        SyncTreeChecks(tree, node->child(i));
        SyncDown(tree, node->child(i));
    }
}
}  // namespace

TfrmPreSelect::TfrmPreSelect(QWidget* parent) : TfrmBase(parent)
{
    setObjectName(QStringLiteral("frmPreSelect"));
    setWindowTitle(QStringLiteral("Select Room"));
    resize(340, 460);
    tvSetRoom = new QTreeWidget(this);
    tvSetRoom->setObjectName(QStringLiteral("tvSetRoom"));
    tvSetRoom->setHeaderHidden(true);
    tvSetRoom->setColumnCount(1);
    btnOK = MakeButton("btnOK", "&OK", this);
    btnCancel = MakeButton("btnCancel", "&Cancel", this);
    auto* box = new QVBoxLayout(this);
    box->addWidget(tvSetRoom, 1);
    box->addLayout(ButtonRow({btnOK, btnCancel}));
    // Each change reaches the levels above and below it: the adjusted boxes raise
    // their own change in turn.
    connect(tvSetRoom, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item, int column) {
        if (column == 0) SyncAllLevels(item);
    });
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    InitForm();
    BuildTree();
}

void TfrmPreSelect::BuildTree()
{
    // Setting the check states would otherwise raise itemChanged for a tree that is only half
    // built.
    const QSignalBlocker block(tvSetRoom);
    tvSetRoom->clear();
    QVector<TBookableBlock> blocks;
    ShowOutcome(ReadBookableTree(&blocks));
    for (const TBookableBlock& b : blocks) {
        const QString blockNo = QString::number(b.BlockNo);
        QTreeWidgetItem* blockNode = Checkable(AddTreeNode(tvSetRoom, nullptr, b.BlockName, blockNo, QString(), kBlockImage));
        for (const TBookableFloor& f : b.Floors) {
            QTreeWidgetItem* floorNode = Checkable(
                AddTreeNode(tvSetRoom, blockNode, FloorCaption(f.FloorNo), blockNo, QString::number(f.FloorNo), kFloorImage));
            for (const TListedRoom& r : f.Rooms)
                Checkable(AddTreeNode(tvSetRoom, floorNode, r.RoomName + QStringLiteral(" | ") + QString::number(r.LockNo),
                                      blockNo, r.RoomCode, kRoomImage));
        }
    }
    tvSetRoom->expandAll();
}

void TfrmPreSelect::SyncAllLevels(QTreeWidgetItem* item)
{
    // The boxes adjusted here must not call this method again through itemChanged. The changed
    // node is handled first, then everything below it, then its ancestors up to the block.
    const QSignalBlocker block(tvSetRoom);
    SyncTreeChecks(tvSetRoom, item);
    SyncDown(tvSetRoom, item);
    for (QTreeWidgetItem* up = item->parent(); up; up = up->parent()) SyncTreeChecks(tvSetRoom, up);
}

// Ticked blocks and floors add no code of their own; only the room level counts.
QStringList TfrmPreSelect::TickedRoomCodes() const
{
    QStringList codes;
    for (QTreeWidgetItemIterator it(tvSetRoom); *it; ++it)
        if (IsRoomNode(*it) && (*it)->checkState(0) == Qt::Checked) codes << (*it)->data(0, kSecondStringRole).toString();
    return codes;
}

QTreeWidgetItem* TfrmPreSelect::RoomNode(const QString& roomCode) const
{
    // The depth test matters because floor nodes keep their floor number in the same role, which
    // could equal a room code.
    for (QTreeWidgetItemIterator it(tvSetRoom); *it; ++it)
        if (IsRoomNode(*it) && (*it)->data(0, kSecondStringRole).toString() == roomCode) return *it;
    return nullptr;
}
