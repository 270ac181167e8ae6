/*
 * Stores group reservations and moves rooms between free and booked. zqPregroup holds a row per
 * reservation, zqpreRoom a row per booked room, and zqRoom the room itself with its status.
 * BookGroup and AddReservationRooms open a write transaction, take the numbering lock and pass
 * each room through BookRoom; CountermandRooms undoes such bookings. Status 2 marks a booked room
 * in both zqRoom and zqpreRoom, so the two have to change in the same transaction. An operation
 * gives up its changes by returning before Commit.
 */
#include "groups/uReservationStore.h"

#include "db/uOperatorLog.h"
#include "db/uStoreQueries.h"
#include "db/udmMain.h"

#include <QHash>
#include <QSqlQuery>

namespace {
constexpr int kGroupLockClass = 0x7A71;  // the class of the card numbering locks
constexpr int kGroupLockKey = 1000;      // beyond every card type

// Bookable: a general room or an apartment's outer door, clean, dirty or status 6.
const char* const kBookable =
    "lock_type <= 1 and substr(room_code, 10, 3) = '000' and room_status in (0, 1, 6)";
// ListedRoomOf reads these columns by position, so a change of order here needs the same change
// there. The left join keeps a room whose building has no row in zqBlock; its building name then
// reads as an empty text.
const char* const kListedRoom =
    "select r.room_code, r.room_name, b.block_name, r.block_no, r.floor_no, r.lock_no, r.room_status, r.guest_count"
    " from zqRoom r left join zqBlock b on b.block_no = r.block_no";
const char* const kReservationColumns =
    "select pre_no, group_name, group_contact, group_tel, guest_count, pre_time, pre_date, cer_sort, cer_no, per_flag"
    " from zqPregroup";

int IntOf(const QVariant& v) { return v.isNull() ? 0 : v.toInt(); }

}  // namespace

TListedRoom ListedRoomOf(const QSqlQuery& q)
{
    TListedRoom r;
    r.RoomCode = q.value(0).toString();
    r.RoomName = q.value(1).toString();
    r.BlockName = q.value(2).toString();
    r.BlockNo = IntOf(q.value(3));
    r.FloorNo = IntOf(q.value(4));
    r.LockNo = IntOf(q.value(5));
    r.Status = IntOf(q.value(6));
    r.GuestCount = IntOf(q.value(7));
    return r;
}

namespace {

TReservation ReservationOf(const QSqlQuery& q)
{
    TReservation r;
    r.PreNo = IntOf(q.value(0));
    r.GroupName = q.value(1).toString();
    r.Contact = q.value(2).toString();
    r.Tel = q.value(3).toString();
    r.GuestCount = IntOf(q.value(4));
    r.PreTime = q.value(5).toString();
    r.Days = IntOf(q.value(6));
    r.CerSort = q.value(7).toString();
    r.CerNo = q.value(8).toString();
    r.Flag = IntOf(q.value(9));
    return r;
}

// max() over an empty table still gives one row, holding NULL. That becomes 0 here, so false means
// only that the statement failed.
bool HighestNumber(const QString& sql, int* highest)
{
    QSqlQuery q = ForwardQuery();
    if (!OpenSQL(q, sql)) return false;
    *highest = q.next() && !q.value(0).isNull() ? q.value(0).toInt() : 0;
    return true;
}

// StatementFailure() is read at the moment of the call, so a Failed outcome has to be built right
// where the statement failed, before another one runs.
TBookResult Outcome(TBookOutcome outcome, int preNo = 0, const QString& room = QString())
{
    return TBookResult{outcome, preNo, room, outcome == TBookOutcome::Failed ? StatementFailure() : TOutcome()};
}

// One room into the reservation, while it is free: its status first (the condition
// decides which desk gets it), then its booked row from the room as it is stored.
TBookResult BookRoom(int preNo, const QString& roomCode, int cardCount)
{
    // The number of changed rows is the answer: 0 means the room was not bookable or has no row,
    // below 0 that the statement failed. A room code that comes twice in one call is refused the
    // second time, as the first pass has already set its status to 2.
    const int taken = RunSQLCount(QStringLiteral("update zqRoom set room_status = 2 where room_code = ? and ") +
                                      QLatin1String(kBookable),
                                  {SqlText(roomCode)});
    if (taken < 0) return Outcome(TBookOutcome::Failed);
    if (taken == 0) {
        TListedRoom room;
        const TFind found = ReadListedRoom(roomCode, &room);
        if (found == TFind::Failed) return Outcome(TBookOutcome::Failed);
        return Outcome(TBookOutcome::RoomTaken, preNo, found == TFind::Found ? room.RoomName : roomCode);
    }
    // The names and numbers are copied as they are now. A cardCount of 3 gives pre_count 3 and
    // checkin_count 0, which ReadBookedRooms lists as open.
    if (!RunSQL(QStringLiteral("insert into zqpreRoom(pre_no, pre_blockname, pre_floorno, pre_roomname, pre_lockno,"
                               " pre_roomstatus, pre_roomcode, pre_count, checkin_count)"
                               " select ?, b.block_name, r.floor_no, r.room_name, r.lock_no, 2, r.room_code, ?, 0"
                               " from zqRoom r left join zqBlock b on b.block_no = r.block_no where r.room_code = ?"),
                {preNo, cardCount, SqlText(roomCode)}))
        return Outcome(TBookOutcome::Failed);
    return Outcome(TBookOutcome::Booked, preNo);
}

bool InsertReservation(const TReservation& r)
{
    return RunSQL(QStringLiteral("insert into zqPregroup(pre_no, group_name, group_contact, group_tel, guest_count,"
                                 " pre_time, pre_date, cer_sort, cer_no, per_flag) values(?, ?, ?, ?, ?, ?, ?, ?, ?, 0)"),
                  {r.PreNo, SqlText(r.GroupName), SqlText(r.Contact), SqlText(r.Tel), r.GuestCount, SqlText(r.PreTime),
                   r.Days, SqlText(r.CerSort), SqlText(r.CerNo)});
}
}  // namespace

TStoreResult LockGroupNumbering()
{
    TdmMain* dm = dmMain();
    // Without a server no lock is taken and the answer is still true, so callers need not tell the
    // two cases apart.
    if (!dm || !dm->IsServer()) return true;
    QSqlQuery q = ForwardQuery();
    // PostgreSQL frees this lock when the transaction ends, so it has to be taken after the
    // transaction has begun and needs no unlock.
    return OpenSQL(q, QStringLiteral("select pg_advisory_xact_lock(?, ?)"), {kGroupLockClass, kGroupLockKey});
}

// Only reads, so the number is a proposal unless the caller holds LockGroupNumbering. With
// reservations 5 and 9 stored it is 10; once 9 is deleted it is 6, so numbers come back into use.
// With no reservation and 41 as the highest check-in number it is 42.
TStoreResult NextReservationNo(int* preNo)
{
    int highest = 0;
    if (!HighestNumber(QStringLiteral("select max(pre_no) from zqPregroup"), &highest)) return false;
    if (highest == 0 && !HighestNumber(QStringLiteral("select max(chi_no) from zqOccgroup"), &highest)) return false;
    *preNo = highest + 1;
    return true;
}

TStoreResult CountBookableRooms(int* count)
{
    // substr counts from 1: characters 10 to 12 of the room code must be 000, so 001002003000 can
    // count and 001002003001 cannot.
    return CountRows(QStringLiteral("select count(*) from zqRoom where lock_type <> 2 and substr(room_code, 10, 3) = '000'"
                                    " and room_status in (0, 1)"),
                     {}, count);
}

// Builds the tree from the top in three queries: buildings, floors, rooms. The hashes hold
// positions instead of pointers, because appending to a list may move its elements. After false
// the tree may be half filled.
TStoreResult ReadBookableTree(QVector<TBookableBlock>* blocks)
{
    blocks->clear();
    QSqlQuery q = ForwardQuery();
    if (!OpenSQL(q, QStringLiteral("select block_no, block_name from zqBlock order by block_no"))) return false;
    QHash<int, int> blockAt;
    while (q.next()) {
        TBookableBlock b;
        b.BlockNo = IntOf(q.value(0));
        b.BlockName = q.value(1).toString();
        blockAt.insert(b.BlockNo, int(blocks->size()));
        blocks->append(b);
    }
    QSqlQuery f = ForwardQuery();
    if (!OpenSQL(f, QStringLiteral("select distinct block_no, floor_no from zqRoom where floor_no is not null"
                                   " order by block_no, floor_no")))
        return false;
    QHash<QPair<int, int>, QPair<int, int>> floorAt;  // (block, floor) -> (block index, floor index)
    while (f.next()) {
        const auto at = blockAt.constFind(IntOf(f.value(0)));
        // A floor whose block number has no building in zqBlock is left out, and its rooms with
        // it, as they find no entry in floorAt.
        if (at == blockAt.constEnd()) continue;
        TBookableBlock& b = (*blocks)[*at];
        TBookableFloor floor;
        floor.FloorNo = IntOf(f.value(1));
        // Stored before the append, so the size is the index the floor is about to get. Floor 5,
        // the first floor of block 3, which is the second building, goes under (3, 5) as (1, 0).
        floorAt.insert({b.BlockNo, floor.FloorNo}, {*at, int(b.Floors.size())});
        b.Floors.append(floor);
    }
    // kBookable names its columns without an alias, so it fits both this join and the update in
    // BookRoom. A column called lock_type, room_code or room_status in zqBlock would make this
    // query ambiguous.
    QSqlQuery r = ForwardQuery();
    if (!OpenSQL(r, QLatin1String(kListedRoom) + QStringLiteral(" where ") + QLatin1String(kBookable) +
                        QStringLiteral(" order by r.room_code")))
        return false;
    while (r.next()) {
        const TListedRoom room = ListedRoomOf(r);
        const auto at = floorAt.constFind({room.BlockNo, room.FloorNo});
        if (at != floorAt.constEnd()) (*blocks)[at->first].Floors[at->second].Rooms.append(room);
    }
    return true;
}

TStoreAnswer<TFind> ReadListedRoom(const QString& roomCode, TListedRoom* room)
{
    QSqlQuery q = ForwardQuery();
    if (!OpenSQL(q, QLatin1String(kListedRoom) + QStringLiteral(" where r.room_code = ?"), {SqlText(roomCode)}))
        return TFind::Failed;
    if (!q.next()) return TFind::Missing;
    *room = ListedRoomOf(q);
    return TFind::Found;
}

TStoreResult ReadReservations(QList<TReservation>* rows)
{
    rows->clear();
    QSqlQuery q = ForwardQuery();
    if (!OpenSQL(q, QLatin1String(kReservationColumns) + QStringLiteral(" order by pre_no"))) return false;
    while (q.next()) rows->append(ReservationOf(q));
    return true;
}

TStoreAnswer<TFind> ReadReservation(int preNo, TReservation* row)
{
    QSqlQuery q = ForwardQuery();
    if (!OpenSQL(q, QLatin1String(kReservationColumns) + QStringLiteral(" where pre_no = ?"), {preNo}))
        return TFind::Failed;
    if (!q.next()) return TFind::Missing;
    *row = ReservationOf(q);
    return TFind::Found;
}

TStoreResult ReadBookedRooms(int preNo, bool openOnly, QList<TBookedRoom>* rows)
{
    rows->clear();
    QSqlQuery q = ForwardQuery();
    // A room with pre_count 3 and checkin_count 1 is still open; at 3 and 3 it drops out.
    const QString open = openOnly ? QStringLiteral(" and pre_count > checkin_count") : QString();
    if (!OpenSQL(q,
                 QStringLiteral("select pre_no, pre_blockname, pre_floorno, pre_roomname, pre_lockno, pre_roomstatus,"
                                " pre_roomcode, pre_count, checkin_count from zqpreRoom where pre_no = ?") +
                     open + QStringLiteral(" order by pre_roomcode"),
                 {preNo}))
        return false;
    while (q.next()) {
        TBookedRoom r;
        r.PreNo = IntOf(q.value(0));
        r.BlockName = q.value(1).toString();
        r.FloorNo = IntOf(q.value(2));
        r.RoomName = q.value(3).toString();
        r.LockNo = IntOf(q.value(4));
        r.Status = IntOf(q.value(5));
        r.RoomCode = q.value(6).toString();
        r.Count = IntOf(q.value(7));
        r.CheckedIn = IntOf(q.value(8));
        rows->append(r);
    }
    return true;
}

TBookResult BookGroup(const TReservation& reservation, const QList<TRoomChoice>& rooms)
{
    TTransaction transaction(TTransactionLock::Write);
    // The lock comes before the name check and the number, so that no other booking can take
    // either of them between the check and the commit.
    if (!transaction.Active() || !LockGroupNumbering()) return Outcome(TBookOutcome::Failed);
    switch (CheckName(QStringLiteral("zqPregroup"), QStringLiteral("group_name"), reservation.GroupName)) {
    case TNameCheck::Failed: return Outcome(TBookOutcome::Failed);
    case TNameCheck::Taken: return Outcome(TBookOutcome::NameInUse);
    case TNameCheck::Free: break;
    }
    // A copy, because the number is settled here: a PreNo brought by the caller is overwritten.
    TReservation stored = reservation;
    if (!NextReservationNo(&stored.PreNo) || !InsertReservation(stored)) return Outcome(TBookOutcome::Failed);
    for (const TRoomChoice& room : rooms) {
        const TBookResult booked = BookRoom(stored.PreNo, room.RoomCode, room.CardCount);
        // Leaves without Commit. With three rooms and the second one taken, neither the
        // reservation row nor the first room's booking is kept.
        if (booked.Outcome != TBookOutcome::Booked) return booked;
    }
    // The log entry is part of the booking: it is written before Commit, and if it fails nothing
    // is booked.
    if (!WriteOperatorLog(QStringLiteral("LOG_0060"),
                          {QString::number(stored.PreNo), stored.GroupName, QString::number(rooms.size())}) ||
        !transaction.Commit())
        return Outcome(TBookOutcome::Failed);
    return Outcome(TBookOutcome::Booked, stored.PreNo);
}

TBookResult AddReservationRooms(int preNo, const QStringList& roomCodes, int cardCount)
{
    TTransaction transaction(TTransactionLock::Write);
    if (!transaction.Active() || !LockGroupNumbering()) return Outcome(TBookOutcome::Failed);
    TReservation reservation;
    // Only the existence of the reservation matters; the row itself is not used further. Without
    // this check rooms could be booked under a number that has no reservation.
    switch (ReadReservation(preNo, &reservation)) {
    case TFind::Failed: return Outcome(TBookOutcome::Failed);
    case TFind::Missing: return Outcome(TBookOutcome::ReservationGone, preNo);
    case TFind::Found: break;
    }
    for (const QString& code : roomCodes) {
        const TBookResult booked = BookRoom(preNo, code, cardCount);
        if (booked.Outcome != TBookOutcome::Booked) return booked;
    }
    if (!WriteOperatorLog(QStringLiteral("LOG_0061"), {QString::number(preNo), QString::number(roomCodes.size())}) ||
        !transaction.Commit())
        return Outcome(TBookOutcome::Failed);
    return Outcome(TBookOutcome::Booked, preNo);
}

namespace {
TCountermandResult CountermandEach(int preNo, const QStringList& roomCodes)
{
    TCountermandResult result;
    TTransaction transaction(TTransactionLock::Write);
    if (!transaction.Active()) return result;
    for (const QString& code : roomCodes) {
        // The room's row first, as a card of it takes them: only the booked room
        // itself becomes clean, not another room of its lock nor a room that is no
        // longer booked.
        if (!RunSQL(QStringLiteral("update zqRoom set room_status = 0 where room_code = ? and room_status = 2 and"
                                   " room_code in (select pre_roomcode from zqpreRoom where pre_no = ?"
                                   " and pre_roomstatus = 2)"),
                    {SqlText(code), preNo}))
            return result;
        // Must follow the update, whose subquery looks for this very row. Only a row still at
        // status 2 is deleted, so a count of 0 leaves two cases to tell apart below: a row with
        // another status, or no row.
        const int cancelled = RunSQLCount(QStringLiteral("delete from zqpreRoom where pre_no = ? and pre_roomcode = ?"
                                                         " and pre_roomstatus = 2"),
                                          {preNo, SqlText(code)});
        if (cancelled < 0) return result;
        if (cancelled == 0) {
            int issued = 0;
            if (!CountRows(QStringLiteral("select count(*) from zqpreRoom where pre_no = ? and pre_roomcode = ?"),
                           {preNo, SqlText(code)}, &issued))
                return result;
            if (issued > 0) {
                result.Outcome = TCountermandOutcome::CardIssued;
                return result;
            }
            continue;  // cancelled by another desk already
        }
    }
    // Counted over the whole reservation, not just the rooms of this call, so one remaining room
    // of whatever status keeps it.
    int left = 0;
    if (!CountRows(QStringLiteral("select count(*) from zqpreRoom where pre_no = ?"), {preNo}, &left)) return result;
    if (left == 0) {
        if (!RunSQL(QStringLiteral("delete from zqPregroup where pre_no = ?"), {preNo})) return result;
        result.ReservationDeleted = true;
    }
    // A fresh result is returned on failure, because ReservationDeleted may already be true
    // although the deletion was not stored.
    if (!WriteOperatorLog(QStringLiteral("LOG_0062"), {QString::number(preNo), QString::number(roomCodes.size())}) ||
        !transaction.Commit())
        return TCountermandResult();
    result.Outcome = TCountermandOutcome::Cancelled;
    return result;
}
}  // namespace

TCountermandResult CountermandRooms(int preNo, const QStringList& roomCodes)
{
    // CountermandEach starts from Failed and returns early on an error, so the failure is fetched
    // here once for all those returns. No other statement may run in between.
    TCountermandResult result = CountermandEach(preNo, roomCodes);
    if (result.Outcome == TCountermandOutcome::Failed) result.Failure = StatementFailure();
    return result;
}

// The count is stored as given, so the caller settles its range. Raising pre_count above
// checkin_count brings a room back into the open list of ReadBookedRooms.
TStoreResult ModifyBookedCardCount(int preNo, const QStringList& roomCodes, int count)
{
    TTransaction transaction(TTransactionLock::Write);
    if (!transaction.Active()) return false;
    for (const QString& code : roomCodes)
        if (!RunSQL(QStringLiteral("update zqpreRoom set pre_count = ? where pre_no = ? and pre_roomcode = ?"),
                    {count, preNo, SqlText(code)}))
            return false;
    return WriteOperatorLog(QStringLiteral("LOG_0063"),
                            {QString::number(preNo), QString::number(roomCodes.size()), QString::number(count)}) &&
           transaction.Commit();
}
