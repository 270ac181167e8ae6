#pragma once
// The floor selection dialog of "Set default lifts": one check-box node per lift with
// the floors of its building below it. It exchanges 21 floor masks with its caller:
// entry N is the mask of lift N (N = 1..20) for the room being edited.
#include "config/ui/ufrmBase.h"

#include <QList>
#include <QStringList>

class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

class TfrmSelectFloors : public TfrmBase {
    Q_OBJECT
public:
    // masks: read on creation, written on OK (not owned; must outlive the dialog).
    explicit TfrmSelectFloors(QStringList* masks, QWidget* parent = nullptr);
    // Shows the dialog modally; true when it closed with OK (the masks are then written).
    static bool Execute(QStringList* masks, QWidget* parent = nullptr);

    // The floor nodes of a check-box tree, shared with the lift control page: each
    // floor a child of parent captioned as in the building tree, with a check box,
    // first string `first` and second string the floor number.
    static void AddFloorNodes(QTreeWidget* tree, QTreeWidgetItem* parent, const QString& first,
                              const QList<int>& floors);
    // Unticks the parent's floors, ticks floor k when character k of the mask is
    // "1", and gives the parent the state its floors call for.
    static void LoadFloorMask(QTreeWidget* tree, QTreeWidgetItem* parent, const QString& mask);
    // The mask of the parent's ticked floors (floors above 32 have no place in it).
    static QString FloorMaskOf(const QTreeWidgetItem* parent);

    void Accept();

private:
    void BuildTree();
    QTreeWidgetItem* LiftNode(int liftNo) const;

    QStringList* m_masks;
    QTreeWidget* tvControlFloors;
    QPushButton* btnOk;
    QPushButton* btnCancel;
};
