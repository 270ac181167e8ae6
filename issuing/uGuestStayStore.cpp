/*
 * Reads rooms and their guest card rows from zqRoom, zqBlock and zqCard, and makes the updates by
 * which a stay begins, is extended and ends. The room look-ups share one column list and one row
 * reader. The guest count stored with a room is computed from the card rows inside the update, not
 * kept by adding and subtracting. So the card rows are changed first and the room is recounted
 * afterwards by OccupyRoom or RecountRoomGuests; the other way round the count would miss the
 * change. No function here starts a transaction, so steps that belong together need one around
 * them.
 */
#include "issuing/uGuestStayStore.h"

#include "issuing/uRoomData.h"
#include "db/udmMain.h"
#include "db/uStoreQueries.h"

#include <QSqlQuery>

namespace {
// ReadRoom takes these columns by position, so a column added or moved here must be changed there
// too. The left join keeps a room whose block has no row; its block name is then empty. Callers
// append their own where and order by, with the prefix a., because block_no exists in both tables.
const char* const kRoomColumns =
    "select a.room_code, a.room_name, a.block_no, a.floor_no, a.lock_no, a.lock_type, a.room_status,"
    " a.guest_count, a.lock_range, b.block_name from zqRoom a left join zqBlock b on (a.block_no = b.block_no)";

// The rows of the room's guest cards: both guest types of the room. The unary plus
// keeps the card type index out, so the room's own index finds its few hundred rows
// (by the card type, a max() would walk every guest card of the hotel).
const char* const kGuestRows = "(+card_type = 27 or +card_type = 14) and room_code = ?";
// Used as a subselect in updates of zqRoom: the bare room_code in it means the card's column,
// since the inner table wins the name. Each copy in a statement needs the room code bound once
// more. A card still being written has guest_checkout 0 and is not counted.
const char* const kActiveCount =
    "(select count(*) from zqCard where (+card_type = 27 or +card_type = 14) and guest_checkout = 1 and room_code = ?)";

// A NULL column reads as 0, so a room without a stored status looks like rsClean to the callers.
int IntOrZero(const QVariant& value) { return value.isNull() ? 0 : value.toInt(); }

void ReadRoom(const QSqlQuery& q, TStayRoom* room)
{
    room->RoomCode = q.value(0).toString();
    room->RoomName = q.value(1).toString();
    room->BlockNo = IntOrZero(q.value(2));
    room->FloorNo = IntOrZero(q.value(3));
    room->LockNo = IntOrZero(q.value(4));
    room->LockType = IntOrZero(q.value(5));
    room->Status = IntOrZero(q.value(6));
    room->GuestCount = IntOrZero(q.value(7));
    room->LockRange = q.value(8).toString();
    room->BlockName = q.value(9).toString();
}

// Takes only the first row, so where several rooms can match, the order by in `where` decides
// which one is returned. On Missing and Failed *room is left as it was.
TFind ReadRoom(const QString& where, const QVariantList& params, TStayRoom* room)
{
    QSqlQuery q = ForwardQuery();
    if (!OpenSQL(q, QLatin1String(kRoomColumns) + where, params)) return TFind::Failed;
    if (!q.next()) return TFind::Missing;
    ReadRoom(q, room);
    return TFind::Found;
}

// GuestRowOf reads these 23 columns by position, 0 to 22; both must change together.
const char* const kGuestColumns =
    "select card_index, card_type, card_no, subcard_no, room_code, emp_name, apartment_start, apartment_end,"
    " expire_time, card_status, oper_code, oper_time, guest_consumption, guest_checkintime, guest_checkout,"
    " guest_days, guest_sex, guest_old, guest_passport, guest_nationality, guest_city, guest_address, guest_memo"
    " from zqCard";

TGuestRow GuestRowOf(const QSqlQuery& q)
{
    TGuestRow r;
    r.CardIndex = q.value(0).toInt();
    r.CardType = q.value(1).toInt();
    r.CardNo = IntOrZero(q.value(2));
    r.SubNo = IntOrZero(q.value(3));
    r.RoomCode = q.value(4).toString();
    r.EmpName = q.value(5).toString();
    r.ApartmentStart = q.value(6).toString();
    r.ApartmentEnd = q.value(7).toString();
    r.ExpireTime = q.value(8).toString();
    r.CardStatus = IntOrZero(q.value(9));
    r.OperCode = q.value(10).toString();
    r.OperTime = q.value(11).toString();
    r.Consumption = IntOrZero(q.value(12));
    r.CheckInTime = q.value(13).toString();
    r.CheckedIn = IntOrZero(q.value(14));
    r.Days = IntOrZero(q.value(15));
    r.Sex = IntOrZero(q.value(16));
    r.Age = IntOrZero(q.value(17));
    r.Passport = q.value(18).toString();
    r.Nationality = q.value(19).toString();
    r.City = q.value(20).toString();
    r.Address = q.value(21).toString();
    r.Memo = q.value(22).toString();
    return r;
}

// Turns the number of changed rows into an outcome: a negative count is a failed statement, and 0
// means the conditions in the where clause no longer held, or that the row does not exist.
TStayUpdate UpdateOutcome(int changed)
{
    if (changed < 0) return TStayUpdate::Failed;
    return changed == 0 ? TStayUpdate::Refused : TStayUpdate::Updated;
}

// The room's row is taken before its guests are counted, and the count follows in a
// statement of its own: on the server an update that waits for another desk's
// confirmation of the same room keeps the count it took before that desk committed,
// and would leave that desk's guest uncounted.
bool TakeRoomRow(const QString& roomCode)
{
    // The assignment changes no value; it is there for the lock, which the database holds until
    // the transaction ends. Outside a transaction the lock would be gone before the count that
    // follows.
    return RunSQL(QStringLiteral("update zqRoom set guest_count = guest_count where room_code = ?"), {SqlText(roomCode)});
}
}  // namespace

TStoreAnswer<TFind> ReadStayRoomByCode(const QString& roomCode, TStayRoom* room)
{
    return ReadRoom(QStringLiteral(" where a.room_code = ?"), {SqlText(roomCode)}, room);
}

TStoreResult ReadStayRooms(QList<TStayRoom>* rooms)
{
    rooms->clear();
    QSqlQuery q = ForwardQuery();
    if (!OpenSQL(q, QLatin1String(kRoomColumns) + QStringLiteral(" order by a.room_code")))
        return false;
    while (q.next()) {
        TStayRoom room;
        ReadRoom(q, &room);
        *rooms << room;
    }
    return true;
}

TStoreAnswer<TFind> ReadStayRoomByName(const QString& name, TStayRoom* room)
{
    const QString wanted = name.trimmed();
    // The name as typed first (one index seek); only then the names compared without
    // regard to case, here and not by the database, so both kinds agree.
    const TFind exact = ReadRoom(QStringLiteral(" where a.room_name = ? order by a.room_code"), {SqlText(wanted)}, room);
    // A failed query ends the search here too, so it is not mistaken for a name that was not
    // found.
    if (exact != TFind::Missing) return exact;
    QSqlQuery q = ForwardQuery();
    if (!OpenSQL(q, QLatin1String(kRoomColumns) + QStringLiteral(" order by a.room_code"))) return TFind::Failed;
    // Stored names are trimmed here as well, so a name saved with blanks around it, which the
    // exact look-up misses, is still found. If several names match, the lowest room code wins.
    while (q.next())
        if (SameName(q.value(1).toString().trimmed(), wanted)) {
            ReadRoom(q, room);
            return TFind::Found;
        }
    return TFind::Missing;
}

// The rooms of an apartment share a lock number, so the order decides: among codes with the same
// first nine characters, the one with apartment part "000", the outer door, comes before "001".
TStoreAnswer<TFind> ReadStayRoomByLockNo(int lockNo, TStayRoom* room)
{
    return ReadRoom(QStringLiteral(" where a.lock_no = ? order by a.room_code"), {lockNo}, room);
}

TStoreResult ReadApartmentRooms(int lockNo, QList<TStayRoom>* rooms)
{
    rooms->clear();
    QSqlQuery q = ForwardQuery();
    if (!OpenSQL(q, QLatin1String(kRoomColumns) + QStringLiteral(" where a.lock_no = ? order by a.room_code"), {lockNo}))
        return false;
    while (q.next()) {
        TStayRoom room;
        ReadRoom(q, &room);
        rooms->append(room);
    }
    return true;
}

// Unlike the count in ReadRoomStay, this list leaves out a card that is still being written,
// because its guest_checkout is 0 until it is confirmed.
TStoreResult ReadActiveGuests(const QString& roomCode, QList<TGuestRow>* rows)
{
    rows->clear();
    QSqlQuery q = ForwardQuery();
    if (!OpenSQL(q, QLatin1String(kGuestColumns) + QStringLiteral(" where ") + QLatin1String(kGuestRows) +
                        QStringLiteral(" and guest_checkout = 1 order by card_index"),
                 {SqlText(roomCode)}))
        return false;
    while (q.next()) rows->append(GuestRowOf(q));
    return true;
}

// Three look-ups along the room's indexes, none of which reads the room's past stays:
// the highest card number (ix_zqCard_room_number, backwards from the room's end), the
// highest sub-number under it, and the cards still checked in (ix_zqCard_room_checkout).
TStoreResult ReadRoomStay(const QString& roomCode, TRoomStay* stay)
{
    *stay = TRoomStay();
    const QString guestRows = QLatin1String(kGuestRows);
    QSqlQuery q = ForwardQuery();
    // The type as a plain column here: the server then knows how many of the room's
    // cards are guest cards, and walks the index backwards to the first.
    if (!OpenSQL(q, QStringLiteral("select card_no from zqCard where (card_type = 27 or card_type = 14) and room_code = ?"
                                   " and card_no is not null order by card_no desc limit 1"),
                 {SqlText(roomCode)}))
        return false;
    // Checked-out cards count for the highest number too, so numbers of past stays are not given
    // out again. A room without a numbered guest card keeps the 0 and 0 set at the start.
    if (q.next()) {
        stay->Max.CardNo = IntOrZero(q.value(0));
        if (!OpenSQL(q, QStringLiteral("select max(subcard_no) from zqCard where ") + guestRows +
                            QStringLiteral(" and card_no = ?"),
                     {SqlText(roomCode), stay->Max.CardNo}))
            return false;
        // max() gives a row even when there is nothing to take it from; a NULL result becomes 0.
        if (q.next()) stay->Max.SubNo = IntOrZero(q.value(0));
    }
    // A card still being written holds its stay as a guest's card does: a second
    // check-in waits until it is confirmed or withdrawn.
    if (!OpenSQL(q, QStringLiteral("select card_no from zqCard where ") + guestRows +
                        QStringLiteral(" and (guest_checkout = 1 or write_state = 1)"),
                 {SqlText(roomCode)}))
        return false;
    // Example: 40002/0 is still active, 40003/0 is active and 40003/1 is being written. Max is
    // then 40003/1, Active 3 and ActiveAtTop 2, as the card of the older stay counts only for
    // Active.
    while (q.next()) {
        ++stay->Active;
        if (IntOrZero(q.value(0)) == stay->Max.CardNo) ++stay->ActiveAtTop;
    }
    return true;
}

// The bound values must follow the order of the question marks, with the fixed zeros between them
// skipped. guest_checkout is derived from WriteState, not taken from CheckedIn: WriteState 0
// stores an active card with no write time, while any other state stores guest_checkout 0 and the
// present time. CardStatus is not used either; the row starts with card_status 0.
TStoreResult InsertGuestRow(const TGuestRow& r)
{
    return RunSQL(QStringLiteral(
                      "insert into zqCard(card_type, card_no, subcard_no, emp_no, emp_name, room_code, floor_no,"
                      " commondoor_start, commondoor_end, apartment_start, apartment_end, time_section, room_section,"
                      " expire_time, card_status, card_passage, card_temporary, card_clear, oper_code, oper_time,"
                      " guest_consumption, guest_checkintime, guest_checkout, guest_days, guest_sex, guest_old,"
                      " guest_passport, guest_nationality, guest_city, guest_address, guest_memo, write_state, write_group,"
                      " write_time)"
                      " values(?,?,?,0,?,?,0,0,0,?,?,0,0,?,0,0,0,0,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"),
                  {r.CardType, r.CardNo, r.SubNo, SqlText(r.EmpName), SqlText(r.RoomCode), SqlText(r.ApartmentStart),
                   SqlText(r.ApartmentEnd), SqlText(r.ExpireTime), SqlText(r.OperCode), SqlText(r.OperTime),
                   r.Consumption, SqlText(r.CheckInTime), r.WriteState == 0 ? 1 : 0, r.Days, r.Sex, r.Age,
                   SqlText(r.Passport), SqlText(r.Nationality), SqlText(r.City), SqlText(r.Address), SqlText(r.Memo),
                   r.WriteState, r.WriteGroup.isEmpty() ? QVariant() : QVariant(r.WriteGroup),
                   r.WriteState == 0 ? QVariant() : QVariant(NowText())});
}

// Counts only rows that already have guest_checkout 1, so the new card has to be confirmed before
// this call. Status 3 is accepted so that a roommate can join an occupied room. An unknown room
// code or a NULL status also comes back as Refused.
TStoreAnswer<TStayUpdate> OccupyRoom(const QString& roomCode, bool bookedAllowed)
{
    const QString allowed = bookedAllowed ? QStringLiteral("(0, 1, 2, 3)") : QStringLiteral("(0, 1, 3)");
    if (!TakeRoomRow(roomCode)) return TStayUpdate::Failed;
    return UpdateOutcome(RunSQLCount(QStringLiteral("update zqRoom set room_status = 3, guest_count = ") +
                                         QLatin1String(kActiveCount) +
                                         QStringLiteral(" where room_code = ? and room_status in ") + allowed,
                                     {SqlText(roomCode), SqlText(roomCode)}));
}

// To be called after the rows were checked out, or the leaving guest is still counted. With two
// cards left the count becomes 2 and the status stays; with none left they become 0 and 1. The
// room code is bound three times: once for each copy of the count and once for the room itself.
TStoreResult RecountRoomGuests(const QString& roomCode)
{
    const QString count = QLatin1String(kActiveCount);
    return TakeRoomRow(roomCode) && RunSQL(QStringLiteral("update zqRoom set guest_count = ") + count +
                      QStringLiteral(", room_status = case when ") + count +
                      QStringLiteral(" = 0 then 1 else room_status end where room_code = ?"),
                  {SqlText(roomCode), SqlText(roomCode), SqlText(roomCode)});
}

// Type 14 is accepted as well as 27, so a card that was relet once can be relet again.
TStoreAnswer<TStayUpdate> SaveRelet(int cardIndex, int days, const QString& expireTime)
{
    return UpdateOutcome(RunSQLCount(QStringLiteral("update zqCard set guest_days = ?, expire_time = ?, card_type = 14"
                                                    " where (card_type = 27 or card_type = 14) and guest_checkout = 1"
                                                    " and card_index = ?"),
                                     {days, SqlText(expireTime), cardIndex}));
}

// Matches by number and sub-number whether or not the card is still checked in, so it works before
// and after the check-out of the row. It leaves guest_checkout alone; ending the stay is a
// separate step.
TStoreResult MarkGuestCardCleared(const QString& roomCode, int cardNo, int subNo)
{
    return RunSQL(QStringLiteral("update zqCard set card_status = 1 where ") + QLatin1String(kGuestRows) +
                      QStringLiteral(" and card_no = ? and subcard_no = ?"),
                  {SqlText(roomCode), cardNo, subNo});
}

// The test on guest_checkout makes a second check-out of the same row come back as Refused. The
// room's count and status are not touched here; RecountRoomGuests has to follow.
TStoreAnswer<TStayUpdate> CheckOutGuestRow(int cardIndex)
{
    return UpdateOutcome(RunSQLCount(QStringLiteral("update zqCard set guest_checkout = 0 where card_index = ?"
                                                    " and guest_checkout = 1 and (card_type = 27 or card_type = 14)"),
                                     {cardIndex}));
}

// A card still being written has guest_checkout 0 and is passed over, so its pending write is not
// disturbed. The room needs RecountRoomGuests afterwards, as with a single row.
TStoreResult CheckOutRoomRows(const QString& roomCode)
{
    return RunSQL(QStringLiteral("update zqCard set guest_checkout = 0 where ") + QLatin1String(kGuestRows) +
                      QStringLiteral(" and guest_checkout = 1"),
                  {SqlText(roomCode)});
}

// The guest count, block number and lock range are not carried over; code that needs them must
// keep the TStayRoom.
TRoomData RoomDataOf(const TStayRoom& room)
{
    TRoomData data;
    data.BlockName = room.BlockName;
    data.FloorNo = room.FloorNo;
    data.RoomName = room.RoomName;
    data.RoomCode = room.RoomCode;
    data.LockNo = room.LockNo;
    data.LockType = room.LockType;
    data.RoomStatus = room.Status;
    return data;
}
