/*
 * Reads and edits rooms, buildings, room types, common doors and apartments. Rooms live in zqRoom,
 * where lock_type tells a general room (0), an apartment's room (1) and a common door (2) apart,
 * and the rows of one apartment share a lock number. Edits check first and answer with a refusal
 * code, then write and log the change. Where several statements belong together they run in a
 * TTransaction, and the functions that open one return success after its Commit. Buildings and
 * room types share one set of functions, steered by TNumberedTable.
 */
#include "setup/uRoomStore.h"

#include "config/uLanguage.h"
#include "db/uStoreQueries.h"
#include "db/udmMain.h"
#include "setup/uRoomRules.h"
#include "setup/uSetupLog.h"

#include <QSet>

namespace {
// The language texts are bound values, typed so that both kinds of database accept
// them as CASE results.
const QString kText = QStringLiteral("cast(? as varchar(255))");

// Rows of a query as field maps with lower-case names (the first of equal names wins).
bool ReadRows(const QString& sql, const QVariantList& params, QList<QVariantMap>* rows)
{
    rows->clear();
    TRowSet set;
    // The list was emptied beforehand, so a failed read leaves no rows of an earlier call behind.
    if (!set.Read(sql, params))
        return false;
    rows->reserve(set.Count());
    for (int r = 0; r < set.Count(); ++r)
        rows->append(set.RowMap(r));
    return true;
}

// A field that is absent from the map, null or not a number reads as 0.
int IntField(const QVariantMap& row, const char* name) { return row.value(QLatin1String(name)).toInt(); }
QString TextField(const QVariantMap& row, const char* name) { return row.value(QLatin1String(name)).toString(); }

const QString kRoomTable = QStringLiteral("zqRoom");
const QString kRoomName = QStringLiteral("room_name");
}  // namespace

// Builds the text and its bound values side by side. The values are matched by position, so a new
// placeholder needs its value at the same place in Params.
TRoomPageSQL RoomPageSQL(TRoomPageFilter filter, int blockNo)
{
    TRoomPageSQL q;
    q.Text = QStringLiteral(
                 " SELECT a.*, b.*, substr(a.room_code,10,3) as apartment_no, "
                 " CASE a.lock_type WHEN 0 THEN %1 WHEN 1 THEN %1 WHEN 2 THEN %1 ELSE %1 END AS room_type,"
                 " a.block_no AS block_no, "
                 " CASE a.passage WHEN 170 THEN %1 ELSE %1 END AS room_passage, "
                 " c.roomtype_no as roomtype_no, c.roomtype_name as roomtype_name "
                 " FROM zqRoom AS a "
                 " LEFT JOIN zqBlock AS b ON a.block_no=b.block_no "
                 " LEFT JOIN zqRoomType AS c ON a.roomtype_no=c.roomtype_no "
                 " where a.room_code <> ''")
                 .arg(kText);
    // The first four texts serve lock types 0, 1, 2 and all others, which show as general rooms;
    // the last two serve passage 170 and any other passage. A single arg call has put the cast
    // into all six places.
    q.Params << LangText(QStringLiteral("ROOM_GENERAL")) << LangText(QStringLiteral("ROOM_APARTMENT"))
             << LangText(QStringLiteral("ROOM_COMMON")) << LangText(QStringLiteral("ROOM_GENERAL"))
             << LangText(QStringLiteral("DB_MSG_0041")) << LangText(QStringLiteral("DB_MSG_0042"));
    // The building number becomes the seventh value, after the six texts, because its placeholder
    // comes last in the statement. Other filters ignore blockNo.
    if (filter == TRoomPageFilter::Block) {
        q.Text += QStringLiteral(" and a.block_no = ?");
        q.Params << blockNo;
    } else if (filter == TRoomPageFilter::Apartments) {
        q.Text += QStringLiteral(" and a.lock_type=1 ");
    }
    // The order goes on last, since the filters above extend the where clause. Sorting by code
    // puts an outer door, ending in "000", directly before its inner rooms.
    q.Text += QStringLiteral(" ORDER BY a.room_code");
    return q;
}

TStoreResult ReadRoomPage(TRoomPageFilter filter, int blockNo, TRowSet* rows)
{
    const TRoomPageSQL q = RoomPageSQL(filter, blockNo);
    return rows->Read(q.Text, q.Params);
}

TStoreResult ReadCommonDoors(TRowSet* rows)
{
    return rows->Read(QStringLiteral("select * from zqRoom where lock_type = 2 order by room_code"));
}

// ---------------------------------------------------------------- buildings and room types

namespace {
// SQL cannot bind table or column names, so they are put into the statement text from here, while
// names and numbers entered by the user are bound.
struct TNumberedColumns {
    QString Table, No, Name;
};

TSetupKind KindOf(TNumberedTable table)
{
    return table == TNumberedTable::Block ? TSetupKind::Building : TSetupKind::RoomType;
}

// The table and columns are these constants, never a user's text.
TNumberedColumns ColumnsOf(TNumberedTable table)
{
    if (table == TNumberedTable::Block)
        return {QStringLiteral("zqBlock"), QStringLiteral("block_no"), QStringLiteral("block_name")};
    return {QStringLiteral("zqRoomType"), QStringLiteral("roomtype_no"), QStringLiteral("roomtype_name")};
}
}  // namespace

TStoreResult ReadNumberedRows(TNumberedTable table, TRowSet* rows)
{
    const TNumberedColumns c = ColumnsOf(table);
    return rows->Read(QStringLiteral("select * from %1 order by %2").arg(c.Table, c.No));
}

TStoreResult ReadNumberedEntries(TNumberedTable table, QList<TNumberedEntry>* entries)
{
    entries->clear();
    const TNumberedColumns c = ColumnsOf(table);
    TRowSet rows;
    if (!ReadNumberedRows(table, &rows))
        return false;
    // The positions are looked up by name, because "select *" leaves the column order to the
    // table.
    const int no = rows.FieldIndex(c.No), name = rows.FieldIndex(c.Name);
    for (int r = 0; r < rows.Count(); ++r)
        entries->append({rows.Value(r, no).toInt(), rows.Value(r, name).toString()});
    return true;
}

TStoreAnswer<TSetupEdit> AddNumberedRow(TNumberedTable table, const QString& name, int limit, int* no)
{
    *no = -1;
    if (BlankName(name))
        return TSetupEdit::NoName;
    const TNumberedColumns c = ColumnsOf(table);
    // Puts the number to use into *no. As in AddLift, a table without a free number is reported
    // before a name that is taken, but here a blank name comes first.
    switch (LowestFreeRowNumber(c.Table, c.No, limit, no)) {
    case TFreeNumber::Free: break;
    case TFreeNumber::Full: return TSetupEdit::Full;
    case TFreeNumber::Failed: return TSetupEdit::Failed;
    }
    if (const TSetupEdit free = NameEdit(CheckName(c.Table, c.Name, name)); free != TSetupEdit::Ok)
        return free;
    return RunSetupSQLLogged(QStringLiteral("insert into %1(%2, %3) values(?, ?)").arg(c.Table, c.No, c.Name),
                             {*no, SqlText(name)}, TSetupChange::Added, KindOf(table), name)
               ? TSetupEdit::Ok
               : TSetupEdit::Failed;
}

TStoreAnswer<TSetupEdit> RenameNumberedRow(TNumberedTable table, int no, const QString& name)
{
    if (BlankName(name))
        return TSetupEdit::NoName;
    const TNumberedColumns c = ColumnsOf(table);
    QSet<int> stored;
    // The query returns the number itself, so the set holds it when the row exists and is empty
    // when it does not.
    if (!ReadNumbers(QStringLiteral("select %1 from %2 where %1 = ?").arg(c.No, c.Table), &stored, {no}))
        return TSetupEdit::Failed;
    if (stored.isEmpty())
        return TSetupEdit::Missing;
    // CheckName gets no row to leave out, so the check is the same as for a new row.
    if (const TSetupEdit free = NameEdit(CheckName(c.Table, c.Name, name)); free != TSetupEdit::Ok)
        return free;
    return RunSetupSQLLogged(QStringLiteral("update %1 set %2 = ? where %3 = ?").arg(c.Table, c.Name, c.No),
                             {SqlText(name), no}, TSetupChange::Modified, KindOf(table), name)
               ? TSetupEdit::Ok
               : TSetupEdit::Failed;
}

namespace {
// The rooms and lifts that still name the building, or the rooms of the room type.
TStoreResult CountUsers(TNumberedTable table, int no, TRowsInUse* inUse)
{
    *inUse = TRowsInUse();
    // Lifts refer to a building but not to a room type, so for a room type the lift count keeps
    // its starting value.
    if (table == TNumberedTable::RoomType)
        return CountRows(QStringLiteral("select count(*) from zqRoom where roomtype_no = ?"), {no}, &inUse->Rooms);
    // Both counts must succeed: a failed lift count makes the whole check fail instead of passing
    // for zero lifts.
    return CountRows(QStringLiteral("select count(*) from zqRoom where block_no = ?"), {no}, &inUse->Rooms) &&
           CountRows(QStringLiteral("select count(*) from zqLift where block_no = ?"), {no}, &inUse->Lifts);
}
}  // namespace

TStoreAnswer<TSetupEdit> DeleteNumberedRow(TNumberedTable table, int no, const QString& name, TRowsInUse* inUse)
{
    const TNumberedColumns c = ColumnsOf(table);
    TRowsInUse users;
    // The check and the delete see the same rows.
    TTransaction tx;
    if (!tx.Active() || !CountUsers(table, no, &users))
        return TSetupEdit::Failed;
    // The counts go out before the decision, so with InUse the caller can say how many rooms and
    // lifts stand in the way. The pointer may be null.
    if (inUse)
        *inUse = users;
    if (users.Rooms > 0 || users.Lifts > 0)
        return TSetupEdit::InUse;
    // Number and name must both match. If the row has been renamed since the caller read it,
    // nothing is deleted and the answer is Missing.
    const int deleted =
        RunSQLCount(QStringLiteral("delete from %1 where %2 = ? and %3 = ?").arg(c.Table, c.No, c.Name), {no, SqlText(name)});
    if (deleted < 0)
        return TSetupEdit::Failed;
    if (deleted == 0)
        return TSetupEdit::Missing;
    // The log entry is written before the commit, inside the transaction: when logging fails,
    // Commit is not reached and the answer is Failed.
    return LogSetupChange(TSetupChange::Deleted, KindOf(table), name) && tx.Commit() ? TSetupEdit::Ok : TSetupEdit::Failed;
}

// ---------------------------------------------------------------- rooms

namespace {
// Finds the first room by code whose given column equals the value. The column name goes into the
// statement text, so callers pass a fixed name; the value is bound. Returning true with found
// false means the query worked but no room matched.
bool FindRoom(const QString& where, const QVariant& value, QVariantMap* room, bool* found)
{
    QList<QVariantMap> rows;
    *found = false;
    room->clear();
    if (!ReadRows(QStringLiteral("select * from zqRoom where %1 = ? order by room_code").arg(where), {value}, &rows))
        return false;
    if (!rows.isEmpty()) {
        *room = rows.first();
        *found = true;
    }
    return true;
}
}  // namespace

TStoreResult FindRoomByCode(const QString& roomCode, QVariantMap* room, bool* found)
{
    return FindRoom(QStringLiteral("room_code"), SqlText(roomCode), room, found);
}

TStoreResult FindRoomByLock(int lockNo, QVariantMap* room, bool* found)
{
    // Several rooms share a lock in an apartment. The order by code makes the outer door the one
    // returned: "001002003000" comes before "001002003001".
    return FindRoom(QStringLiteral("lock_no"), lockNo, room, found);
}

TStoreResult InsertRoom(const TNewRoom& r)
{
    // Writes the row without checks, log entry or transaction of its own. AddRoomRun and
    // AddApartmentRoom check codes and names beforehand and call this inside their transaction.
    return RunSQL(QStringLiteral("insert into zqRoom(block_no, floor_no, room_code, room_name, room_status, guest_count,"
                                 " lock_no, lock_type, lock_range, room_memo1, room_memo2, passage, room_memo3,"
                                 " roomtype_no) values(?, ?, ?, ?, 0, 0, ?, ?, '', 0, 0, ?, '', ?)"),
                  {r.BlockNo, r.FloorNo, SqlText(r.RoomCode), SqlText(r.RoomName), r.LockNo, r.LockType, r.Passage,
                   r.RoomTypeNo});
}

TStoreResult ReadLiftMasks(int lockNo, QStringList* masks)
{
    *masks = QStringList();
    // The list gets one entry more than there are default lifts, so a lift number is its own
    // index; entry 0 stays unused. Lifts without a stored row keep an empty mask.
    for (int i = 0; i <= kDefaultLiftCount; ++i)
        masks->append(QString());
    QSqlQuery q = ForwardQuery();
    // The limits on lift_no also protect the list access below: a stored number outside 1 to
    // kDefaultLiftCount would be an index beyond the entries meant for lifts.
    if (!OpenSQL(q, QStringLiteral("select lift_no, ctrl_code from zqLift_ctrldoors where lock_no = ?"
                                   " and lift_no >= 1 and lift_no <= ? order by lift_no"),
                 {lockNo, kDefaultLiftCount}))
        return false;
    while (q.next())
        (*masks)[q.value(0).toInt()] = q.value(1).toString();
    return true;
}

TStoreResult WriteLiftMasks(int lockNo, const QStringList& masks)
{
    TTransaction tx;
    if (!tx.Active())
        return false;
    // Starts at 1, matching the list that ReadLiftMasks fills. The masks are written in one
    // transaction, so a failure at lift 3 does not commit lifts 1 and 2 alone.
    for (int n = 1; n <= kDefaultLiftCount; ++n) {
        // value(n) gives an empty string when the list is too short, so a short list blanks the
        // masks of the remaining lifts.
        const QString mask = SqlText(masks.value(n));
        const int updated = RunSQLCount(
            QStringLiteral("update zqLift_ctrldoors set ctrl_code = ? where lift_no = ? and lock_no = ?"),
            {mask, n, lockNo});
        if (updated < 0)
            return false;
        // No row was updated, so this lift has no entry for the lock yet and gets one. A negative
        // count, handled above, means the update itself failed.
        if (updated == 0 &&
            !RunSQL(QStringLiteral("insert into zqLift_ctrldoors(lift_no, lock_no, ctrl_code) values(?, ?, ?)"),
                    {n, lockNo, mask}))
            return false;
    }
    return tx.Commit();
}

TStoreAnswer<TRoomEdit> AddRoomRow(const TNewRoom& room)
{
    QStringList taken;
    // One room is a run of one. The list of taken names is dropped, because the result already
    // says whether code or name was refused.
    return AddRoomRun({room}, &taken);
}

// Works in two passes: the first checks every room and collects the names of those refused, the
// second inserts. One taken room therefore stops the whole run, and an empty run commits without
// writing.
TStoreAnswer<TRoomEdit> AddRoomRun(const QList<TNewRoom>& rooms, QStringList* taken)
{
    taken->clear();
    // The checks and the inserts under one write lock: another desk adding a room of
    // the run meanwhile cannot slip in between.
    TTransaction tx(TTransactionLock::Write);
    if (!tx.Active())
        return TRoomEdit::Failed;
    TRoomEdit refusal = TRoomEdit::Ok;
    // Codes and names of the rooms already checked in this run. They are not in the database yet,
    // so two equal rooms within the run would pass the queries.
    QSet<QString> codes, names;
    for (const TNewRoom& room : rooms) {
        // A blank name ends the check at once, so taken then holds just the rooms refused before
        // it.
        if (BlankName(room.RoomName))
            return TRoomEdit::NoName;
        QVariantMap existing;
        bool found = false;
        if (!FindRoomByCode(room.RoomCode, &existing, &found))
            return TRoomEdit::Failed;
        const TNameCheck name = CheckName(kRoomTable, kRoomName, room.RoomName);
        if (name == TNameCheck::Failed)
            return TRoomEdit::Failed;
        // Trimmed and lower-cased so that "Suite" and "suite " in one run count as the same name.
        const QString lower = room.RoomName.trimmed().toLower();
        const bool codeTaken = found || codes.contains(room.RoomCode);
        const bool nameTaken = name == TNameCheck::Taken || names.contains(lower);
        if (codeTaken || nameTaken) {
            taken->append(room.RoomName);
            // The result names the first refusal while taken goes on collecting. If the name of
            // 102 and the code of 103 are in use, taken holds both and the result is NameInUse.
            // When code and name of one room are both taken, the code is reported.
            if (refusal == TRoomEdit::Ok)
                refusal = codeTaken ? TRoomEdit::CodeInUse : TRoomEdit::NameInUse;
        }
        codes.insert(room.RoomCode);
        names.insert(lower);
    }
    if (refusal != TRoomEdit::Ok)
        return refusal;  // nothing was written; the transaction ends unused
    // Each log entry follows its insert in the same transaction, so a failure part-way through
    // leaves without a commit.
    for (const TNewRoom& room : rooms)
        if (!InsertRoom(room) || !LogSetupChange(TSetupChange::Added, TSetupKind::Room, room.RoomName))
            return TRoomEdit::Failed;
    return tx.Commit() ? TRoomEdit::Ok : TRoomEdit::Failed;
}

namespace {
// Ok when a room has the code, Missing when none has.
TRoomEdit CheckRoomStored(const QString& roomCode)
{
    QVariantMap room;
    bool found = false;
    if (!FindRoomByCode(roomCode, &room, &found))
        return TRoomEdit::Failed;
    return found ? TRoomEdit::Ok : TRoomEdit::Missing;
}
}  // namespace

TStoreAnswer<TRoomEdit> ModifyRoomRow(const QString& roomCode, const QString& name, int passage, int roomTypeNo)
{
    if (const TRoomEdit stored = CheckRoomStored(roomCode); stored != TRoomEdit::Ok)
        return stored;
    if (BlankName(name))
        return TRoomEdit::NoName;
    // The column and code of the room being edited are passed along here; the add functions have
    // no stored row to name.
    switch (CheckName(kRoomTable, kRoomName, name, QStringLiteral("room_code"), roomCode)) {
    case TNameCheck::Free: break;
    case TNameCheck::Taken: return TRoomEdit::NameInUse;
    case TNameCheck::Failed: return TRoomEdit::Failed;
    }
    // Code, lock number, building and floor stay as they are, so cards and default lifts that
    // refer to the room by code or lock still find it.
    return RunSetupSQLLogged(QStringLiteral("update zqRoom set room_name = ?, passage = ?, roomtype_no = ? where room_code = ?"),
                             {SqlText(name), passage, roomTypeNo, SqlText(roomCode)}, TSetupChange::Modified,
                             TSetupKind::Room, name)
               ? TRoomEdit::Ok
               : TRoomEdit::Failed;
}

namespace {
// The room's active guest cards (its guests' rows would be left without a room).
TStoreResult CountActiveGuestCards(const QString& roomCode, int* guests)
{
    // The brackets matter: "and" binds tighter than "or", so without them the checkout and room
    // conditions would apply to card type 14 alone.
    return CountRows(QStringLiteral("select count(*) from zqCard where (card_type = 27 or card_type = 14)"
                                    " and guest_checkout = 1 and room_code = ?"),
                     {SqlText(roomCode)}, guests);
}
}  // namespace

// Refuses in a fixed order: guests still staying, then an unknown room, then an outer door with
// inner rooms. Checks, deletes and log entry run in one transaction under the write lock, so the
// counts still hold when the row is deleted.
TStoreAnswer<TRoomEdit> DeleteRoomRow(const QString& roomCode, int* innerRooms, int* guests)
{
    // Both counts are optional and start at 0, so the caller does not read an old value when the
    // function returns early.
    if (innerRooms)
        *innerRooms = 0;
    int staying = 0;
    if (guests)
        *guests = 0;
    TTransaction tx(TTransactionLock::Write);
    if (!tx.Active())
        return TRoomEdit::Failed;
    if (!CountActiveGuestCards(roomCode, &staying))
        return TRoomEdit::Failed;
    if (staying > 0) {
        if (guests)
            *guests = staying;
        return TRoomEdit::Occupied;
    }
    QVariantMap room;
    bool found = false;
    if (!FindRoomByCode(roomCode, &room, &found))
        return TRoomEdit::Failed;
    if (!found)
        return TRoomEdit::Missing;
    // Taken from the row before it is deleted, because the clean-up of the default lifts further
    // down still needs it.
    const int lockNo = IntField(room, "lock_no");
    int sameLock = 0;
    // Counts the other rooms on the lock, without this one. An outer door with inner rooms 001 and
    // 002 gives 2, and so does deleting 001 with the outer door and 002 still there.
    if (!CountRows(QStringLiteral("select count(*) from zqRoom where lock_no = ? and room_code <> ?"),
                   {lockNo, SqlText(roomCode)}, &sameLock))
        return TRoomEdit::Failed;
    // An outer door goes only after its inner rooms, as on the apartment page.
    if (sameLock > 0 && IntField(room, "lock_type") == 1 && ApartmentNumberPart(roomCode) == QLatin1String("000")) {
        // For an outer door the other rows on its lock are its inner rooms, so the count can be
        // reported as it is.
        if (innerRooms)
            *innerRooms = sameLock;
        return TRoomEdit::HasInnerRooms;
    }
    if (!RunSQL(QStringLiteral("delete from zqRoom where room_code = ?"), {SqlText(roomCode)}))
        return TRoomEdit::Failed;
    // The default lifts belong to the lock: they go with its last room, or they would
    // attach themselves to the next room given that lock number.
    if (sameLock == 0 && !RunSQL(QStringLiteral("delete from zqLift_ctrldoors where lock_no = ?"), {lockNo}))
        return TRoomEdit::Failed;
    // The name comes from the row read earlier, since the room is already deleted inside this
    // transaction.
    return LogSetupChange(TSetupChange::Deleted, TSetupKind::Room, TextField(room, "room_name")) && tx.Commit()
               ? TRoomEdit::Ok
               : TRoomEdit::Failed;
}

// ---------------------------------------------------------------- common doors

namespace {
// The stored name of the room with this lock; the fallback when there is none or
// the look-up failed (its box has then been shown).
QString StoredRoomName(int lockNo, const QString& fallback)
{
    QVariantMap room;
    bool found = false;
    // The name is read when both the query and the match succeed; a failed look-up is not passed
    // on as an error.
    return FindRoomByLock(lockNo, &room, &found) && found ? TextField(room, "room_name") : fallback;
}

// Ok when the room of the lock is a room or common door; ApartmentDoor when it is an
// apartment's, Missing when there is none.
TRoomEdit CheckDoorOfLock(int lockNo)
{
    QVariantMap room;
    bool found = false;
    if (!FindRoomByLock(lockNo, &room, &found))
        return TRoomEdit::Failed;
    if (!found)
        return TRoomEdit::Missing;
    // A room that already is a common door passes as Ok, so its range can be set again or cleared.
    return IntField(room, "lock_type") == 1 ? TRoomEdit::ApartmentDoor : TRoomEdit::Ok;
}
}  // namespace

TStoreAnswer<TRoomEdit> SetCommonDoor(int doorLock, int firstLock, int lastLock, const QString& firstName, const QString& lastName)
{
    if (const TRoomEdit door = CheckDoorOfLock(doorLock); door != TRoomEdit::Ok)
        return door;
    // The range is stored as finished text with the names as they are now, for example "101--120
    // (00257--00276)". Renaming a room through ModifyRoomRow does not rewrite it.
    const QString range = LockRangeText(StoredRoomName(firstLock, firstName), StoredRoomName(lastLock, lastName),
                                        firstLock, lastLock);
    // The door is addressed by its lock, which is enough because the check above has turned away
    // apartments, whose rooms share one.
    return RunSetupSQLLogged(QStringLiteral("update zqRoom set lock_type = 2, lock_range = ? where lock_no = ?"),
                             {range, doorLock}, TSetupChange::Added, TSetupKind::CommonDoor,
                             StoredRoomName(doorLock, QString::number(doorLock)))
               ? TRoomEdit::Ok
               : TRoomEdit::Failed;
}

TStoreAnswer<TRoomEdit> ClearCommonDoor(int doorLock)
{
    if (const TRoomEdit door = CheckDoorOfLock(doorLock); door != TRoomEdit::Ok)
        return door;
    // Turns the door back into a general room and empties its range; the row itself stays. The log
    // calls this Deleted because the common door is gone, not the room.
    return RunSetupSQLLogged(QStringLiteral("update zqRoom set lock_type = 0, lock_range = '' where lock_no = ?"), {doorLock},
                             TSetupChange::Deleted, TSetupKind::CommonDoor, StoredRoomName(doorLock, QString::number(doorLock)))
               ? TRoomEdit::Ok
               : TRoomEdit::Failed;
}

// ---------------------------------------------------------------- apartments

TStoreAnswer<TRoomEdit> AddApartmentRoom(int lockNo, int apartNo, const QString& name, QString* roomCode)
{
    // Any room on the lock will do as a starting point, as the first nine characters of its code
    // are those of the apartment.
    QVariantMap room;
    bool found = false;
    if (!FindRoomByLock(lockNo, &room, &found))
        return TRoomEdit::Failed;
    if (!found)
        return TRoomEdit::Missing;
    // Type 0 is let through as well: a general room becomes the outer door of a new apartment with
    // its first inner room.
    if (IntField(room, "lock_type") > 1)
        return TRoomEdit::CommonDoor;
    const QString code = TextField(room, "room_code");
    QVariantMap outer;
    bool outerFound = false;
    // The outer door supplies the room type. If no row has that code the inner room is still
    // added, with room type 0.
    if (!FindRoomByCode(code.left(9) + QStringLiteral("000"), &outer, &outerFound))
        return TRoomEdit::Failed;

    *roomCode = InnerRoomCode(code, apartNo);
    // *roomCode is already set at this point, so the caller can show the code even when the name
    // or the code is refused.
    if (BlankName(name))
        return TRoomEdit::NoName;
    QVariantMap existing;
    bool codeTaken = false;
    if (!FindRoomByCode(*roomCode, &existing, &codeTaken))
        return TRoomEdit::Failed;
    if (codeTaken)
        return TRoomEdit::CodeInUse;
    switch (CheckName(kRoomTable, kRoomName, name)) {
    case TNameCheck::Free: break;
    case TNameCheck::Taken: return TRoomEdit::NameInUse;
    case TNameCheck::Failed: return TRoomEdit::Failed;
    }
    // Building, floor and lock come from the stored room, so the new row opens with the same lock.
    // Passage is not set here and keeps the starting value of TNewRoom.
    TNewRoom inner;
    inner.BlockNo = IntField(room, "block_no");
    inner.FloorNo = IntField(room, "floor_no");
    inner.RoomCode = *roomCode;
    inner.RoomName = name;
    inner.LockNo = lockNo;
    inner.LockType = 1;
    inner.RoomTypeNo = outerFound ? IntField(outer, "roomtype_no") : 0;
    // The inner room and its outer door's new lock type stand or fall together.
    TTransaction tx;
    // The steps run left to right and stop at the first failure, so Commit is reached after the
    // insert, the type change and the log entry have all worked. The update covers all rows of the
    // lock, which changes a former general room to type 1.
    if (!tx.Active() || !InsertRoom(inner) ||
        !RunSQL(QStringLiteral("update zqRoom set lock_type = 1 where lock_no = ?"), {lockNo}) ||
        !LogSetupChange(TSetupChange::Added, TSetupKind::ApartmentRoom, name) || !tx.Commit())
        return TRoomEdit::Failed;
    return TRoomEdit::Ok;
}

// What happens depends on the row: a sole remaining row becomes a general room, an inner room is
// deleted, and an outer door that still has inner rooms is refused. Emptying an apartment thus
// takes the inner rooms first and the outer door last.
TStoreAnswer<TRoomEdit> DeleteApartmentRoom(const QString& roomCode, int* innerRooms, int* guests)
{
    if (innerRooms)
        *innerRooms = 0;
    int staying = 0;
    if (guests)
        *guests = 0;
    if (!CountActiveGuestCards(roomCode, &staying))
        return TRoomEdit::Failed;
    if (staying > 0) {
        if (guests)
            *guests = staying;
        return TRoomEdit::Occupied;
    }
    QList<QVariantMap> rows;
    // Limited to type 1, so a general room or a common door with this code gives Missing and is
    // left alone.
    if (!ReadRows(QStringLiteral("select * from zqRoom where lock_type = 1 and room_code = ?"), {SqlText(roomCode)},
                  &rows))
        return TRoomEdit::Failed;
    if (rows.isEmpty())
        return TRoomEdit::Missing;
    QList<QVariantMap> sameLock;
    if (!ReadRows(QStringLiteral("select room_code from zqRoom where lock_no = ?"), {IntField(rows.first(), "lock_no")},
                  &sameLock))
        return TRoomEdit::Failed;
    // The count includes the row itself, so below 2 means that no other room shares the lock.
    if (sameLock.size() < 2) {
        // The last row of the apartment, its outer door, becomes a general room again.
        return RunSetupSQLLogged(QStringLiteral("update zqRoom set lock_type = 0 where room_code = ?"), {SqlText(roomCode)},
                                 TSetupChange::Deleted, TSetupKind::ApartmentRoom, TextField(rows.first(), "room_name"))
                   ? TRoomEdit::Ok
                   : TRoomEdit::Failed;
    }
    // The code tells an inner room from the outer door: "001002003004" ends in "004" and is
    // deleted, while "001002003000" falls through to the refusal below.
    if (ApartmentNumberPart(roomCode) != QLatin1String("000"))
        return RunSetupSQLLogged(QStringLiteral("delete from zqRoom where room_code = ?"), {SqlText(roomCode)},
                                 TSetupChange::Deleted, TSetupKind::ApartmentRoom, TextField(rows.first(), "room_name"))
                   ? TRoomEdit::Ok
                   : TRoomEdit::Failed;
    // The outer door is one of the rows counted, so 3 rows on the lock mean 2 inner rooms.
    if (innerRooms)
        *innerRooms = int(sameLock.size()) - 1;
    return TRoomEdit::HasInnerRooms;
}
