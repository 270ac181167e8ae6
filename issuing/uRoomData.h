#pragma once
// One listed room as the main window keeps it, and the current room that the main
// window, the check-card dialog and group check-in hand to the guest card page.
#include <QString>

struct TRoomData {
    QString BlockName;   // zqBlock.block_name
    int FloorNo = 0;     // zqRoom.floor_no
    QString RoomName;    // zqRoom.room_name
    QString RoomCode;    // zqRoom.room_code
    int LockNo = 0;      // zqRoom.lock_no
    int LockType = 0;    // zqRoom.lock_type: 0 room door, 1 apartment door, 2 common door
    int RoomStatus = 0;  // zqRoom.room_status
};

// The current room is held by value, so it stays valid when the list is rebuilt.
struct TCurrentRoom {
    bool Present = false;  // a room is current
    TRoomData Room;
    bool Selected = false;  // the room-selected flag: set by selecting a list item
    // The guest card read at the desk that the room was handed over for (the check
    // card's Relet and Check-Out): the guest tab starts on its guest. -1: none.
    int GuestCardNo = -1;
    int GuestSubNo = -1;

    void Set(const TRoomData& room)
    {
        Room = room;
        Present = true;
        GuestCardNo = GuestSubNo = -1;
    }
    void Clear()
    {
        Room = TRoomData();
        Present = false;
        Selected = false;
        GuestCardNo = GuestSubNo = -1;
    }
};

TCurrentRoom& CurrentRoom();
