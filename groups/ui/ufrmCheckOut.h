#pragma once
// "Group Check-out": the staying groups and the rooms of the chosen one; Check-out
// ends the group's stay in one step (all of it or nothing).
#include "config/ui/ufrmBase.h"

class QPushButton;
class QTreeWidget;

class TfrmCheckOut : public TfrmBase {
    Q_OBJECT
public:
    explicit TfrmCheckOut(QWidget* parent = nullptr);

    // On show: the staying groups of reservations without any card are removed, then
    // the group list is filled.
    void FillGroups();
    // The rooms of the selected group (none without a selection).
    void FillRooms();
    void CheckOut();

    QTreeWidget* lsvOccGroup;
    QTreeWidget* lsvOccRooms;
    QPushButton* btnCheckout;
    QPushButton* btnCancel;

protected:
    void showEvent(QShowEvent* event) override;
};
