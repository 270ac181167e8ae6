#pragma once
// The hotel the list benchmarks run over: 8 buildings x 25 floors x 50 rooms (10,000
// rooms), every room made by the one generator so that all benchmarks measure the
// same rows.
#include <QList>
#include <QString>
#include <QVariant>

class TdmMain;

struct TBenchRoom {
    int BlockNo = 0;
    int FloorNo = 0;
    QString RoomCode;
    QString RoomName;
    int RoomStatus = 0;
    int GuestCount = 0;
    int LockNo = 0;
    int LockType = 0;
    QVariant RoomTypeNo;  // null when the hotel has no room types
};

class TBenchHotel {
public:
    int Blocks = 8;
    int Floors = 25;
    int RoomsPerFloor = 50;
    int RoomTypes = 10;       // rows of zqRoomType; room n is of type n % RoomTypes
    bool Apartments = false;  // rooms 10, 20 ... apartment outer doors, n + 1 and n + 2 their inner rooms

    int RoomCount() const { return Blocks * Floors * RoomsPerFloor; }
    // Room n (1-based) of a floor (1-based) of a building (0-based).
    TBenchRoom Room(int block, int floor, int n) const;
    // The general rooms that take a guest (clean or dirty), in order.
    QList<TBenchRoom> FreeGeneralRooms() const;
    // Writes the buildings, the room types and every room in one transaction.
    bool Fill(TdmMain& dm) const;
};

// Lock numbers pack building, floor and room: building << 13 | floor << 7 | room.
int BenchLockNo(int block, int floor, int room);
// Building, floor, room and apartment room, three digits each: "003007012000".
QString BenchRoomCode(int block, int floor, int room, int apartmentRoom);
