#include "setup/ui/ufrmSelectFloors.h"

#include "config/ui/uMakeControls.h"
#include "db/ui/uFillRoutines.h"
#include "db/ui/uTreeChecks.h"
#include "setup/uLiftRules.h"
#include "setup/uLiftStore.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
constexpr int kLiftImage = 52;
constexpr int kFloorImage = 25, kFloorSelected = 40;

void MakeCheckable(QTreeWidgetItem* item)
{
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    // Qt draws a check box only once an item has a check state; the flag alone shows none.
    item->setCheckState(0, Qt::Unchecked);
}

}  // namespace

// A null masks pointer is allowed: the tree then opens with nothing ticked and OK writes nothing.
TfrmSelectFloors::TfrmSelectFloors(QStringList* masks, QWidget* parent) : TfrmBase(parent), m_masks(masks)
{
    setObjectName(QStringLiteral("frmSelectFloors"));
    setWindowTitle(QStringLiteral("Select the default floors"));
    tvControlFloors = new QTreeWidget(this);
    tvControlFloors->setObjectName(QStringLiteral("tvControlFloors"));
    tvControlFloors->setHeaderHidden(true);
    tvControlFloors->setColumnCount(1);
    btnOk = MakeButton("btnOk", "&OK", this);
    btnCancel = MakeButton("btnCancel", "&Cancel", this);
    auto* label = new QLabel(QStringLiteral("Floors a card of this room may choose in each lift:"), this);
    label->setObjectName(QStringLiteral("lblControlFloors"));
    label->setBuddy(tvControlFloors);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(tvControlFloors, 1);
    layout->addLayout(buttons);
    resize(320, 400);

    connect(tvControlFloors, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item, int column) {
        if (column == 0)
            SyncTreeChecks(tvControlFloors, item);
    });
    connect(btnOk, &QPushButton::clicked, this, &TfrmSelectFloors::Accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    BuildTree();
    InitForm();
}

bool TfrmSelectFloors::Execute(QStringList* masks, QWidget* parent)
{
    TfrmSelectFloors dialog(masks, parent);
    return dialog.exec() == QDialog::Accepted;
}

void TfrmSelectFloors::AddFloorNodes(QTreeWidget* tree, QTreeWidgetItem* parent, const QString& first,
                                     const QList<int>& floors)
{
    const QSignalBlocker block(tree);
    for (int floor : floors)
        MakeCheckable(AddTreeNode(tree, parent, FloorCaption(floor), first, QString::number(floor), kFloorImage,
                                  kFloorSelected));
}

void TfrmSelectFloors::LoadFloorMask(QTreeWidget* tree, QTreeWidgetItem* parent, const QString& mask)
{
    if (!parent)
        return;
    const QSignalBlocker block(tree);
    for (int i = 0; i < parent->childCount(); ++i) {
        QTreeWidgetItem* floor = parent->child(i);
        bool ok = false;
        // A second string that is no number converts to 0, so ok must be tested too, or the node
        // would be taken for floor 0.
        const int no = floor->data(0, kSecondStringRole).toString().toInt(&ok);
        floor->setCheckState(0, ok && MaskHasFloor(mask, no) ? Qt::Checked : Qt::Unchecked);
    }
    // One floor is enough to have the parent worked out again. A lift without floors has no child
    // to start from and is unticked directly.
    if (parent->childCount() > 0)
        SyncTreeChecks(tree, parent->child(0));  // the parent follows its floors
    else
        parent->setCheckState(0, Qt::Unchecked);
}

QString TfrmSelectFloors::FloorMaskOf(const QTreeWidgetItem* parent)
{
    QList<int> floors;
    // A null parent skips the loop and gives the mask of an empty floor list.
    for (int i = 0; parent && i < parent->childCount(); ++i) {
        const QTreeWidgetItem* floor = parent->child(i);
        bool ok = false;
        const int no = floor->data(0, kSecondStringRole).toString().toInt(&ok);
        if (ok && floor->checkState(0) == Qt::Checked)
            floors << no;
    }
    return FloorMask(floors);
}

void TfrmSelectFloors::BuildTree()
{
    const QSignalBlocker block(tvControlFloors);
    tvControlFloors->clear();
    QList<TLiftRow> lifts;
    ShowOutcome(ReadLifts(&lifts));
    for (const TLiftRow& lift : lifts) {
        const QString no = QString::number(lift.No);
        QTreeWidgetItem* node =
            AddTreeNode(tvControlFloors, nullptr, lift.Name, no, QStringLiteral("-1"), kLiftImage);
        MakeCheckable(node);
        QList<int> floors;
        if (!lift.BlockNo.isNull())
            ShowOutcome(ReadBlockFloors(lift.BlockNo.toInt(), &floors));
        AddFloorNodes(tvControlFloors, node, no, floors);
    }
    for (int n = 1; n <= kRoomLiftCount; ++n)
        if (QTreeWidgetItem* node = LiftNode(n))
            LoadFloorMask(tvControlFloors, node, m_masks ? m_masks->value(n) : QString());
    tvControlFloors->expandAll();
}

QTreeWidgetItem* TfrmSelectFloors::LiftNode(int liftNo) const
{
    const QString no = QString::number(liftNo);
    // Only top-level nodes are searched, because the floors below a lift carry the same lift
    // number as their first string.
    for (int i = 0; i < tvControlFloors->topLevelItemCount(); ++i)
        if (tvControlFloors->topLevelItem(i)->data(0, kFirstStringRole).toString() == no)
            return tvControlFloors->topLevelItem(i);
    return nullptr;
}

void TfrmSelectFloors::Accept()
{
    if (m_masks) {
        // Masks are indexed by lift number, so the list must reach index kRoomLiftCount: with 20
        // lifts an empty list grows to 21 entries. Entry 0 belongs to no lift and is not set from
        // the tree.
        while (m_masks->size() <= kRoomLiftCount)
            m_masks->append(QString());
        for (int n = 1; n <= kRoomLiftCount; ++n) {
            // A lift number without a node gets an empty mask, so an old mask of a lift no longer
            // listed does not survive OK.
            const QTreeWidgetItem* node = LiftNode(n);
            (*m_masks)[n] = node ? FloorMaskOf(node) : QString();
        }
    }
    accept();
}
