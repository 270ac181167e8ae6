#pragma once
// "Select Room": the buildings, their floors and the rooms that may be booked, with
// check boxes kept consistent over the levels. Its callers read the ticked rooms
// after OK: the reservation dialog fills its booking list, group check-in adds them
// to a reservation.
#include "config/ui/ufrmBase.h"

#include <QStringList>

class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

class TfrmPreSelect : public TfrmBase {
    Q_OBJECT
public:
    explicit TfrmPreSelect(QWidget* parent = nullptr);

    // Rebuilds the tree from the rooms as they are now.
    void BuildTree();
    // The room codes of the ticked room nodes, in tree order.
    QStringList TickedRoomCodes() const;
    // The room node of a room code (nullptr when the tree does not offer it).
    QTreeWidgetItem* RoomNode(const QString& roomCode) const;

    // A changed box: its levels below and above follow it.
    void SyncAllLevels(QTreeWidgetItem* item);

    QTreeWidget* tvSetRoom;
    QPushButton* btnOK;
    QPushButton* btnCancel;
};
