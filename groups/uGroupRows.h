#pragma once
// The rows of the group front desk: a reservation (zqPregroup) and its booked rooms
// (zqpreRoom), a check-in group (zqOccgroup) and its rooms (zqOccRoom), and a room
// as the room lists and the room tree offer it.
#include <QString>

struct TReservation {
    int PreNo = 0;
    QString GroupName;
    QString Contact;
    QString Tel;
    int GuestCount = 0;
    QString PreTime;  // arrival, "yy-MM-dd HH:mm:ss"
    int Days = 1;
    QString CerSort;
    QString CerNo;
    int Flag = 0;  // per_flag: 1 once a room has been checked in
};

// pre_roomstatus of a booked room.
constexpr int kRoomBooked = 2, kRoomCheckedIn = 3;

struct TBookedRoom {
    int PreNo = 0;
    QString BlockName;
    int FloorNo = 0;
    QString RoomName;
    int LockNo = 0;
    int Status = kRoomBooked;
    QString RoomCode;
    int Count = 0;      // pre_count: cards to issue
    int CheckedIn = 0;  // checkin_count: cards issued so far
};

struct TCheckInGroup {
    int ChiNo = 0;
    QString GroupName;
    QString Contact;
    QString Tel;
    QString GuestCount;  // empty when not set (a normal group)
    QString BeginTime;
    QString EndTime;
    QString CerSort;
    QString CerNo;
    int Flag = 0;    // chi_flag: 1 once checked out
    int BookNo = 0;  // the reservation it came from; 0 for a normal group
};

struct TGroupRoom {
    int ChiNo = 0;
    QString BlockName;
    int FloorNo = 0;
    QString RoomName;
    QString RoomCode;
    int GuestCount = 0;
    int LockNo = 0;
};

// A room of zqRoom with its building's name, as the lists show it.
struct TListedRoom {
    QString RoomCode;
    QString RoomName;
    QString BlockName;
    int BlockNo = 0;
    int FloorNo = 0;
    int LockNo = 0;
    int Status = 0;
    int GuestCount = 0;
};

// A room chosen for a reservation and the cards it is to get.
struct TRoomChoice {
    QString RoomCode;
    int CardCount = 1;
};
