/*
 * Keeps the groups that stay or have left, together with their rooms, and applies what each
 * confirmed group card changes. A reservation's card raises the booking's count, finds or creates
 * the staying group and then stores the room under it; a normal group's card checks for bookings
 * first and follows the same last two steps. The card functions rely on the caller's transaction
 * to undo earlier statements when a later one is refused, while check-out and clean-up open their
 * own. Check-out ends the group first and then uses its reservation and room rows before deleting
 * them.
 */
#include "groups/uGroupStayStore.h"

#include "config/uLanguage.h"
#include "config/uPrompter.h"
#include "db/uOperatorLog.h"
#include "db/uStoreQueries.h"
#include "db/udmMain.h"
#include "groups/uGroupRules.h"
#include "groups/uReservationStore.h"
#include "issuing/uCardNumbering.h"
#include "issuing/uGuestStayStore.h"

#include <QSqlQuery>

namespace {
// GroupOf(const QSqlQuery&) reads these columns by position, so a change of order here needs the
// same change there.
const char* const kGroupColumns =
    "select chi_no, group_name, group_contact, group_tel, guest_count, begin_time, end_time, cer_sort, cer_no,"
    " chi_flag, book_no from zqOccgroup";

// NULL becomes 0, which suits the callers: no highest number yet, or no reservation behind a
// group.
int IntOf(const QVariant& v) { return v.isNull() ? 0 : v.toInt(); }

TOutcome Refusal(const char* key, const QString& arg) { return TOutcome::Refused(QLatin1String(key), {arg}); }

TOutcome Stored(bool ok) { return ok ? TOutcome() : StatementFailure(); }

// The staying group that the reservation's cards go to.
TFind StayingGroupOf(const TReservation& reservation, int* chiNo)
{
    // The name must match as well as the reservation number, so after a reservation is renamed its
    // next card finds no group under the new name and a new one is made. With several matches the
    // lowest check-in number wins.
    QSqlQuery q = ForwardQuery();
    if (!OpenSQL(q, QStringLiteral("select chi_no, group_name from zqOccgroup where chi_flag = 0 and book_no = ?"
                                   " order by chi_no"),
                 {reservation.PreNo}))
        return TFind::Failed;
    while (q.next())
        if (q.value(1).toString() == reservation.GroupName) {
            *chiNo = IntOf(q.value(0));
            return TFind::Found;
        }
    return TFind::Missing;
}

TFind GroupExists(int chiNo)
{
    int count = 0;
    if (!CountRows(QStringLiteral("select count(*) from zqOccgroup where chi_no = ?"), {chiNo}, &count))
        return TFind::Failed;
    return count > 0 ? TFind::Found : TFind::Missing;
}

bool InsertGroup(const TCheckInGroup& g, bool fromReservation)
{
    // The begin time is the moment of the insert; a BeginTime in the passed group is not used.
    const QString now = GroupTimeText(QDateTime::currentDateTime());
    if (fromReservation)
        return RunSQL(QStringLiteral("insert into zqOccgroup(chi_no, group_name, group_contact, group_tel, guest_count,"
                                     " begin_time, end_time, cer_sort, cer_no, chi_flag, book_no)"
                                     " values(?, ?, ?, ?, ?, ?, ?, ?, ?, 0, ?)"),
                      {g.ChiNo, SqlText(g.GroupName), SqlText(g.Contact), SqlText(g.Tel), g.GuestCount.toInt(), now,
                       SqlText(g.EndTime), SqlText(g.CerSort), SqlText(g.CerNo), g.BookNo});
    // A normal group leaves guest_count and book_no out, so both stay NULL unless the table has
    // defaults. GroupOf then shows the guest count as empty text, and the check-out finds no
    // reservation to remove.
    return RunSQL(QStringLiteral("insert into zqOccgroup(chi_no, group_name, group_contact, group_tel, begin_time,"
                                 " end_time, cer_sort, cer_no, chi_flag) values(?, ?, ?, ?, ?, ?, ?, ?, 0)"),
                  {g.ChiNo, SqlText(g.GroupName), SqlText(g.Contact), SqlText(g.Tel), now, SqlText(g.EndTime),
                   SqlText(g.CerSort), SqlText(g.CerNo)});
}

// The group's row of the room: its guest count now, or a new row.
bool PutGroupRoom(const TGroupRoom& room)
{
    // The update also tells whether the row exists: below 0 is a failure, above 0 means the room
    // was already in the group, and exactly 0 leads to the insert. This way the second card of a
    // room changes its count instead of adding a second row.
    const int updated = RunSQLCount(QStringLiteral("update zqOccRoom set guest_count = ? where chi_no = ? and room_name = ?"),
                                    {room.GuestCount, room.ChiNo, SqlText(room.RoomName)});
    if (updated < 0) return false;
    if (updated > 0) return true;
    return RunSQL(QStringLiteral("insert into zqOccRoom(chi_no, block_name, floor_no, room_name, room_code, guest_count,"
                                 " lock_no) values(?, ?, ?, ?, ?, ?, ?)"),
                  {room.ChiNo, SqlText(room.BlockName), room.FloorNo, SqlText(room.RoomName), SqlText(room.RoomCode),
                   room.GuestCount, room.LockNo});
}

TCheckInGroup GroupOf(const QSqlQuery& q)
{
    TCheckInGroup g;
    g.ChiNo = IntOf(q.value(0));
    g.GroupName = q.value(1).toString();
    g.Contact = q.value(2).toString();
    g.Tel = q.value(3).toString();
    // An unset count stays empty text, so the lists can tell it from a stored 0.
    g.GuestCount = q.value(4).isNull() ? QString() : q.value(4).toString();
    g.BeginTime = q.value(5).toString();
    g.EndTime = q.value(6).toString();
    g.CerSort = q.value(7).toString();
    g.CerNo = q.value(8).toString();
    g.Flag = IntOf(q.value(9));
    g.BookNo = IntOf(q.value(10));
    return g;
}
}  // namespace

TStoreResult NextCheckInNo(int* chiNo)
{
    QSqlQuery q = ForwardQuery();
    // max() over an empty table still returns one row holding NULL, which gives 0 + 1 = 1; a
    // highest number of 7 gives 8. Groups that have checked out are included, so their numbers are
    // not handed out again while their rows exist. The number is not reserved by reading it; that
    // needs a lock held until the insert.
    if (!OpenSQL(q, QStringLiteral("select max(chi_no) from zqOccgroup"))) return false;
    *chiNo = (q.next() ? IntOf(q.value(0)) : 0) + 1;
    return true;
}

TStoreResult ReadGroups(bool checkedOut, QList<TCheckInGroup>* rows)
{
    // Cleared before the query, so a failure leaves an empty list and not the previous rows; the
    // return value tells that apart from having no groups.
    rows->clear();
    QSqlQuery q = ForwardQuery();
    if (!OpenSQL(q, QLatin1String(kGroupColumns) + QStringLiteral(" where chi_flag = ? order by chi_no"),
                 {checkedOut ? 1 : 0}))
        return false;
    while (q.next()) rows->append(GroupOf(q));
    return true;
}

TStoreResult ReadGroupRooms(int chiNo, QList<TGroupRoom>* rows)
{
    rows->clear();
    QSqlQuery q = ForwardQuery();
    if (!OpenSQL(q, QStringLiteral("select chi_no, block_name, floor_no, room_name, room_code, guest_count, lock_no"
                                   " from zqOccRoom where chi_no = ? order by room_code"),
                 {chiNo}))
        return false;
    while (q.next()) {
        TGroupRoom r;
        r.ChiNo = IntOf(q.value(0));
        r.BlockName = q.value(1).toString();
        r.FloorNo = IntOf(q.value(2));
        r.RoomName = q.value(3).toString();
        r.RoomCode = q.value(4).toString();
        r.GuestCount = IntOf(q.value(5));
        r.LockNo = IntOf(q.value(6));
        rows->append(r);
    }
    return true;
}

TStoreResult ReadNormalRooms(QList<TListedRoom>* rows)
{
    rows->clear();
    QSqlQuery q = ForwardQuery();
    // The "is not null" in the subquery is essential: a single NULL in a "not in" list makes the
    // test unknown for every lock number not in the list, and no room would be offered. The inner
    // join also drops a room whose building has no row. Rooms that are merely booked are kept out
    // by their room status 2.
    if (!OpenSQL(q, QStringLiteral("select r.room_code, r.room_name, b.block_name, r.block_no, r.floor_no, r.lock_no,"
                                   " r.room_status, r.guest_count from zqRoom r join zqBlock b on b.block_no = r.block_no"
                                   " where r.room_status in (0, 1, 3) and substr(r.room_code, 10, 3) = '000'"
                                   " and r.lock_type <> 2 and r.lock_no not in (select pre_lockno from zqpreRoom"
                                   " where pre_roomstatus = 3 and pre_lockno is not null) order by r.room_code")))
        return false;
    while (q.next())
        rows->append(ListedRoomOf(q));
    return true;
}

TStoreResult CleanUpUnstartedGroups()
{
    TTransaction transaction(TTransactionLock::Write);
    if (!transaction.Active()) return false;
    // A group goes only while its reservation still exists and none of that reservation's rooms
    // has status 3. Normal groups have no reservation number to match, and a group whose
    // reservation row is gone is left alone.
    if (!RunSQL(QStringLiteral("delete from zqOccgroup where chi_flag = 0 and book_no in (select pre_no from zqPregroup)"
                               " and not exists (select 1 from zqpreRoom p where p.pre_no = zqOccgroup.book_no"
                               " and p.pre_roomstatus = 3)")))
        return false;
    return transaction.Commit();
}

// The card's transaction holds the guest cards' numbering lock, so no other card
// (and no other new group number) is recorded until it ends; a lock of its own here
// would be taken after the room's row and could meet a booking the other way round.
TOutcome RecordReservationCard(int preNo, const QString& roomCode)
{
    // Test and increment are one statement, so the limit holds against the stored counts and not
    // against what the desk read earlier. With pre_count 2 and checkin_count 1 the row becomes 2;
    // the next card matches no row and is refused.
    const int counted = RunSQLCount(QStringLiteral("update zqpreRoom set checkin_count = checkin_count + 1,"
                                                   " pre_roomstatus = 3 where pre_no = ? and pre_roomcode = ?"
                                                   " and pre_count > checkin_count"),
                                    {preNo, SqlText(roomCode)});
    if (counted < 0) return StatementFailure();
    TListedRoom listed;
    const TFind roomFound = ReadListedRoom(roomCode, &listed);
    if (roomFound == TFind::Failed) return StatementFailure();
    // Built ahead because three later checks return it. It names the room, or falls back to the
    // room code when the room itself no longer exists.
    const TOutcome changed = Refusal("GRP_MSG_3003", roomFound == TFind::Found ? listed.RoomName : roomCode);
    if (counted == 0) return changed;
    if (!RunSQL(QStringLiteral("update zqPregroup set per_flag = 1 where pre_no = ?"), {preNo})) return StatementFailure();
    TReservation reservation;
    const TFind read = ReadReservation(preNo, &reservation);
    if (read != TFind::Found) return read == TFind::Failed ? StatementFailure() : changed;
    QList<TBookedRoom> booked;
    // Read after the update above, so CheckedIn already includes this card; that value becomes the
    // room's guest count in the group.
    if (!ReadBookedRooms(preNo, false, &booked)) return StatementFailure();
    const auto room = std::find_if(booked.cbegin(), booked.cend(),
                                   [&roomCode](const TBookedRoom& r) { return r.RoomCode == roomCode; });
    if (room == booked.cend()) return changed;
    TCheckInGroup group;
    switch (StayingGroupOf(reservation, &group.ChiNo)) {
    case TFind::Failed: return StatementFailure();
    case TFind::Found: break;
    case TFind::Missing:
        // Only the first card gets here; later ones find the group while the reservation's name is
        // unchanged. The planned departure is therefore counted from the first card and is not
        // moved by cards recorded on a later day.
        group.GroupName = reservation.GroupName;
        group.Contact = reservation.Contact;
        group.Tel = reservation.Tel;
        group.GuestCount = QString::number(reservation.GuestCount);
        group.EndTime = GroupTimeText(GroupEndTime(QDateTime::currentDateTime(), reservation.Days));
        group.CerSort = reservation.CerSort;
        group.CerNo = reservation.CerNo;
        group.BookNo = preNo;
        // The number is read and used within the same transaction, under the numbering lock, so
        // two first cards cannot take the same one.
        if (!NextCheckInNo(&group.ChiNo) || !InsertGroup(group, true)) return StatementFailure();
        break;
    }
    return Stored(PutGroupRoom(
        TGroupRoom{group.ChiNo, room->BlockName, room->FloorNo, room->RoomName, room->RoomCode, room->CheckedIn, room->LockNo}));
}

TOutcome RecordNormalCard(const TCheckInGroup& group, int days, const QString& roomCode)
{
    TStayRoom room;
    const TFind found = ReadStayRoomByCode(roomCode, &room);
    if (found == TFind::Failed) return StatementFailure();
    if (found == TFind::Missing) return TOutcome::Refused(QStringLiteral("DB_MSG_0080"));
    int booked = 0;
    // Any booking of the room counts here, whatever its status, which is stricter than
    // ReadNormalRooms. It also catches a room that was booked after the list was shown.
    if (!CountRows(QStringLiteral("select count(*) from zqpreRoom where pre_roomcode = ?"), {SqlText(roomCode)}, &booked))
        return StatementFailure();
    if (booked > 0) return Refusal("GRP_MSG_3004", room.RoomName);
    switch (GroupExists(group.ChiNo)) {
    case TFind::Failed: return StatementFailure();
    case TFind::Found: break;
    case TFind::Missing: {
        // The group row is made by the first recorded card, so a check-in whose cards all fail
        // leaves no group behind. The copy is needed because the departure has to be filled in and
        // the passed group is const.
        TCheckInGroup first = group;
        first.EndTime = GroupTimeText(GroupEndTime(QDateTime::currentDateTime(), days));
        if (!InsertGroup(first, false)) return StatementFailure();
        break;
    }
    }
    // The guest count is copied from the room's own row as read above, not added up here, so each
    // further card overwrites the group's figure with the current one.
    return Stored(PutGroupRoom(
        TGroupRoom{group.ChiNo, room.BlockName, room.FloorNo, room.RoomName, room.RoomCode, room.GuestCount, room.LockNo}));
}

TStoreAnswer<TGroupCheckOut> CheckOutStayingGroup(int chiNo)
{
    TTransaction transaction(TTransactionLock::Write);
    // The guest cards' lock: no card of these rooms is issued while they are checked out.
    if (!transaction.Active() || !LockCardNumbering(kGuestCardType)) return TGroupCheckOut::Failed;
    // The flag in the condition makes this update the test as well: if two desks check out the
    // same group, the second changes 0 rows and gets Gone before anything else is touched.
    const int ended = RunSQLCount(QStringLiteral("update zqOccgroup set chi_flag = 1 where chi_no = ? and chi_flag = 0"),
                                  {chiNo});
    if (ended < 0) return TGroupCheckOut::Failed;
    if (ended == 0) return TGroupCheckOut::Gone;
    // The NULL of a normal group is filtered by the query and a stored 0 is skipped in the loop,
    // so only a real reservation is removed.
    QSet<int> bookNos;
    if (!ReadNumbers(QStringLiteral("select book_no from zqOccgroup where chi_no = ? and book_no is not null"), &bookNos,
                     {chiNo}))
        return TGroupCheckOut::Failed;
    for (int preNo : bookNos) {
        if (preNo == 0) continue;
        // The rooms must be freed before the bookings are deleted, because the subquery finds them
        // through those bookings. Only status 2 is reset to 0, so a room whose status has moved on
        // is not marked clean here; those with cards are handled through the group's rooms below.
        if (!RunSQL(QStringLiteral("update zqRoom set room_status = 0 where room_status = 2 and room_code in"
                                   " (select pre_roomcode from zqpreRoom where pre_no = ?)"),
                    {preNo}) ||
            !RunSQL(QStringLiteral("delete from zqpreRoom where pre_no = ?"), {preNo}) ||
            !RunSQL(QStringLiteral("delete from zqPregroup where pre_no = ?"), {preNo}))
            return TGroupCheckOut::Failed;
    }
    QList<TGroupRoom> rooms;
    // Has to come before the room rows are deleted, since they are what says which rooms to check
    // out, and the log entry needs their number.
    if (!ReadGroupRooms(chiNo, &rooms)) return TGroupCheckOut::Failed;
    for (const TGroupRoom& room : rooms)
        if (!CheckOutRoomRows(room.RoomCode) || !RecountRoomGuests(room.RoomCode)) return TGroupCheckOut::Failed;
    // The log entry is written before the commit, and failing to write it fails the whole
    // check-out. A group without room rows passes too and is logged with 0 rooms.
    if (!RunSQL(QStringLiteral("delete from zqOccRoom where chi_no = ?"), {chiNo}) ||
        !WriteOperatorLog(QStringLiteral("LOG_0064"), {QString::number(chiNo), QString::number(rooms.size())}) ||
        !transaction.Commit())
        return TGroupCheckOut::Failed;
    return TGroupCheckOut::CheckedOut;
}
