/*
 * Finds the room or employee that a card request is filled from, and copies a found room into the
 * request's tab inputs. The room lookups share one column list and one row reader. Each search
 * keeps a failed query (Failed) apart from an empty result (Missing) and writes its output only on
 * Found. The two Set functions take the room already read and touch no database.
 */
#include "issuing/uIssuingLookups.h"

#include "db/udmMain.h"
#include "db/uStoreQueries.h"

#include <QSqlQuery>

namespace {
// ReadRoom takes these columns by position, so a change of order here needs the same change there.
const char* const kRoomColumns = "select room_code, room_name, block_no, floor_no, lock_no, lock_type, lock_range from zqRoom";

void ReadRoom(const QSqlQuery& q, TIssuingRoom* room)
{
    room->RoomCode = q.value(0).toString();
    room->RoomName = q.value(1).toString();
    room->BlockNo = q.value(2).toInt();
    room->FloorNo = q.value(3).toInt();
    room->LockNo = q.value(4).toInt();
    room->LockType = q.value(5).toInt();
    room->LockRange = q.value(6).toString();
}

// Takes the first row only; where several rooms can match, the caller's text must carry its own
// "order by". That text is appended as it is, so it starts with a space.
TFind FindRoom(const QString& where, const QVariantList& params, TIssuingRoom* room)
{
    QSqlQuery q = ForwardQuery();
    if (!OpenSQL(q, QLatin1String(kRoomColumns) + where, params)) return TFind::Failed;
    if (!q.next()) return TFind::Missing;
    ReadRoom(q, room);
    return TFind::Found;
}
}  // namespace

TStoreAnswer<TFind> FindRoomByName(const QString& name, TIssuingRoom* room)
{
    // Names are compared here, not by the database, so both kinds agree on case.
    QSqlQuery q = ForwardQuery();
    // With this order, the lowest room code wins when several rooms bear the same name.
    if (!OpenSQL(q, QLatin1String(kRoomColumns) + QStringLiteral(" order by room_code"))) return TFind::Failed;
    while (q.next())
        if (SameName(q.value(1).toString().trimmed(), name.trimmed())) {
            ReadRoom(q, room);
            return TFind::Found;
        }
    return TFind::Missing;
}

TStoreAnswer<TFind> FindRoomByCode(const QString& roomCode, TIssuingRoom* room)
{
    return FindRoom(QStringLiteral(" where room_code = ?"), {SqlText(roomCode)}, room);
}

TStoreAnswer<TFind> FindRoomByLockNo(int lockNo, TIssuingRoom* room)
{
    // Apartments can share a lock number, so the order makes the answer the lowest room code each
    // time.
    return FindRoom(QStringLiteral(" where lock_no = ? order by room_code"), {lockNo}, room);
}

TStoreAnswer<TFind> FindEmployee(const QString& empNo, QString* empName)
{
    bool number = false;
    // Text that is no whole number, such as "12a" or an empty field, is Missing without a query.
    const int no = empNo.trimmed().toInt(&number);
    if (!number) return TFind::Missing;
    QSqlQuery q = ForwardQuery();
    if (!OpenSQL(q, QStringLiteral("select emp_name from zqEmployee where emp_no = ?"), {no})) return TFind::Failed;
    if (!q.next()) return TFind::Missing;
    *empName = q.value(0).toString();
    return TFind::Found;
}

void SetLockNoCardRoom(const TIssuingRoom& room, TCardRequest& request)
{
    request.RoomPicked = true;
    request.RoomCode = room.RoomCode;
    request.LockNoText = QString::number(room.LockNo);
    // For an apartment door with code "010203040005", mid(9, 3) gives "005".
    request.ApartmentText = room.LockType == 1 ? room.RoomCode.mid(9, 3) : QStringLiteral("000");
    request.CommonDoorText = room.LockType == 2 ? room.LockRange : QString();
}

// Leaves ApartmentText and CommonDoorText as they were, unlike the Lock No. tab.
void SetFloorCardRoom(const TIssuingRoom& room, TCardRequest& request)
{
    request.RoomPicked = true;
    request.RoomCode = room.RoomCode;
    request.LockNoText = QString::number(room.LockNo);
}

TStoreResult ReadLiftEntries(QStringList* entries)
{
    // Cleared before the query, so a failed read leaves an empty list and no old entries.
    entries->clear();
    QSqlQuery q = ForwardQuery();
    if (!OpenSQL(q, QStringLiteral("select lift_no, lift_name from zqLift order by lift_no"))) return false;
    while (q.next()) *entries << q.value(0).toString() + QStringLiteral(" | ") + q.value(1).toString();
    return true;
}
