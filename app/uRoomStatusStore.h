#pragma once
// The front desk's own change of a room's status (clean, reserved, disabled) in
// zqRoom, without a window.
#include "db/udmMain.h"

#include <QString>

enum class TRoomStatusChange {
    Changed,
    Refused,  // the room is no longer clean, dirty, reserved or disabled
    Failed,   // the statement failed or there is no data module
};

// Sets the status of the room with this code and writes its row of the operator log,
// in one transaction. The stored status is checked in the
// statement itself: another workstation may have booked or occupied the room since
// the list was read.
TStoreAnswer<TRoomStatusChange> ChangeRoomStatus(const QString& roomCode, int status);
