/*
 * Computes a hotel from building, floor and room number alone, with nothing random, so the rows
 * written to the database and the rooms handed to a benchmark agree without a query. Listing and
 * filling walk the same loops over one generator; both have to run with the same field values to
 * describe the same hotel.
 */
#include "bench/common/uBenchHotel.h"

#include "db/udmMain.h"

#include <QSqlQuery>

// The parts stay apart only while room is below 128 and floor below 64. Building 3, floor 7, room
// 12 gives 24576 + 896 + 12 = 25484.
int BenchLockNo(int block, int floor, int room) { return (block << 13) | (floor << 7) | room; }

QString BenchRoomCode(int block, int floor, int room, int apartmentRoom)
{
    // Field widths, not a literal "000" after %3: Qt would read "%30" as one placeholder.
    return QStringLiteral("%1%2%3%4")
        .arg(block, 3, 10, QChar('0'))
        .arg(floor, 3, 10, QChar('0'))
        .arg(room, 3, 10, QChar('0'))
        .arg(apartmentRoom, 3, 10, QChar('0'));
}

QList<TBenchRoom> TBenchHotel::FreeGeneralRooms() const
{
    QList<TBenchRoom> rooms;
    for (int b = 0; b < Blocks; ++b)
        for (int f = 1; f <= Floors; ++f)
            for (int n = 1; n <= RoomsPerFloor; ++n) {
                const TBenchRoom room = Room(b, f, n);
                // Status is n % 6, so 17 of a floor's 50 rooms pass by default, 3400 in the whole
                // hotel.
                if (room.RoomStatus <= 1 && room.LockType == 0) rooms << room;
            }
    return rooms;
}

TBenchRoom TBenchHotel::Room(int block, int floor, int n) const
{
    // An apartment's inner rooms share its outer door's room number and lock.
    const int apartmentRoom = Apartments && (n % 10 == 1 || n % 10 == 2) ? n % 10 : 0;
    const bool inApartment = Apartments && (n % 10 == 0 || apartmentRoom > 0);
    // With apartments, n = 12 becomes inner room 2 of room 10: code and lock number use 10, while
    // the name still ends in 12.
    const int roomNo = n - apartmentRoom;
    TBenchRoom r;
    r.BlockNo = block;
    r.FloorNo = floor;
    r.RoomCode = BenchRoomCode(block, floor, roomNo, apartmentRoom);
    r.RoomName = QStringLiteral("%1-%2%3").arg(block).arg(floor).arg(n, 2, 10, QChar('0'));
    r.RoomStatus = n % 6;
    r.GuestCount = n % 3;
    r.LockNo = BenchLockNo(block, floor, roomNo);
    r.LockType = inApartment ? 1 : 0;
    // Without room types the value stays a null QVariant, which Fill binds as NULL; the test also
    // avoids a modulo by zero.
    if (RoomTypes > 0)
        r.RoomTypeNo = n % RoomTypes;
    return r;
}

bool TBenchHotel::Fill(TdmMain& dm) const
{
    TTransaction t;
    for (int b = 0; b < Blocks; ++b)
        if (!dm.RunSQL("insert into zqBlock(block_no, block_name) values(?, ?)", {b, QString("Building %1").arg(b)}))
            return false;
    for (int r = 0; r < RoomTypes; ++r)
        if (!dm.RunSQL("insert into zqRoomType(roomtype_no, roomtype_name) values(?, ?)", {r, QString("Type %1").arg(r)}))
            return false;
    // One prepared statement for all rooms: a fill of 10,000 rows stays quick.
    QSqlQuery ins = dm.NewQuery();
    if (!ins.prepare("insert into zqRoom(block_no, floor_no, room_code, room_name, room_status, guest_count, lock_no,"
                     " lock_type, lock_range, room_memo1, room_memo2, passage, room_memo3, roomtype_no)"
                     " values(?, ?, ?, ?, ?, ?, ?, ?, '', 0, 0, 0, '', ?)"))
        return false;
    for (int b = 0; b < Blocks; ++b)
        for (int f = 1; f <= Floors; ++f)
            for (int n = 1; n <= RoomsPerFloor; ++n) {
                const TBenchRoom r = Room(b, f, n);
                // Values bind by position, so this order has to match the nine placeholders; each
                // exec starts the positions over for the next room.
                for (const QVariant& v : QVariantList{r.BlockNo, r.FloorNo, r.RoomCode, r.RoomName, r.RoomStatus,
                                                      r.GuestCount, r.LockNo, r.LockType, r.RoomTypeNo})
                    ins.addBindValue(v);
                if (!ins.exec())
                    return false;
            }
    return t.Commit();
}
