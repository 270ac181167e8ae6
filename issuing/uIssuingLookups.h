#pragma once
// The rows a request is filled from: a room (by name, code or lock number) and an
// employee, read with bound values, and the tab inputs a picked room gives.
#include "db/udmMain.h"
#include "config/uOutcome.h"
#include "issuing/uCardRequest.h"

#include <QString>
#include <QStringList>

struct TIssuingRoom {
    QString RoomCode;
    QString RoomName;
    int BlockNo = 0;
    int FloorNo = 0;
    int LockNo = 0;
    int LockType = 0;    // 0 general room, 1 apartment door, 2 common door (setup rooms)
    QString LockRange;   // the lock range text of a common door
};

// The first room whose name equals `name` without regard to case.
TStoreAnswer<TFind> FindRoomByName(const QString& name, TIssuingRoom* room);
TStoreAnswer<TFind> FindRoomByCode(const QString& roomCode, TIssuingRoom* room);
TStoreAnswer<TFind> FindRoomByLockNo(int lockNo, TIssuingRoom* room);
// The name of the employee with this number.
TStoreAnswer<TFind> FindEmployee(const QString& empNo, QString* empName);

// The Lock No. tab after a room was picked: RoomPicked, RoomCode, LockNoText, and
// ApartmentText (characters 10 to 12 of the room code for an apartment door, else
// "000") and CommonDoorText (the lock range of a common door, else empty).
void SetLockNoCardRoom(const TIssuingRoom& room, TCardRequest& request);
// The Floor tab after a room of the floor was picked: RoomPicked, RoomCode, LockNoText.
void SetFloorCardRoom(const TIssuingRoom& room, TCardRequest& request);

// The lift entries of a setting card's lift list: lift number " | " lift name, in
// lift number order.
TStoreResult ReadLiftEntries(QStringList* entries);
