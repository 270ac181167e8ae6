/*
 * Builds the room query for a tree node and a filter and turns its result into list rows, either
 * all at once or a part at a time. Both ways use the same SQL builder and ReadRoomRow, which
 * carries an outer door's status on to the rows after it. A cursor is opened first, which counts
 * the rows, and is then read until it returns false. On the server each part is a new statement,
 * while the local database keeps one statement open between calls.
 */
#include "app/uRoomList.h"
#include "config/uLanguage.h"
#include "config/uPrompter.h"

#include "db/uStoreQueries.h"
#include "db/udmMain.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariant>

namespace {
// The columns the list shows and its room records hold; the rest of the three
// tables' columns would only be read and dropped again, row after row.
#define ZV_ROOM_LIST_COLUMNS                                                                      \
    " SELECT a.floor_no, a.room_code, a.room_name, a.room_status, a.guest_count, a.lock_no,"     \
    " a.lock_type, a.lock_range, b.block_name, c.roomtype_name "
// The left joins keep rooms whose building or room type has no record. The closing where lets
// RoomListSQL add each condition with a plain " and "; it also leaves out rooms whose block_no is
// null.
#define ZV_SERVER_FROM                                                                              \
    "FROM zqRoom AS a "                                                                             \
    " LEFT JOIN zqBlock AS b ON a.block_no=b.block_no "                                             \
    " LEFT JOIN zqRoomType AS c ON a.roomtype_no=c.roomtype_no "                                    \
    " where a.block_no >=0 "
#define ZV_LOCAL_FROM                                                                               \
    " FROM (zqRoom AS a  LEFT JOIN zqBlock AS b ON (a.block_no=b.block_no )) "                      \
    "LEFT JOIN zqRoomType AS c ON (a.roomtype_no=c.roomtype_no) "                                   \
    " where a.block_no >=0 "
const char* const kServerHead = ZV_ROOM_LIST_COLUMNS ZV_SERVER_FROM;
const char* const kLocalHead = ZV_ROOM_LIST_COLUMNS ZV_LOCAL_FROM;
// The same joins counted: a room matched twice is listed (and counted) twice.
const char* const kServerCount = " SELECT count(*) " ZV_SERVER_FROM;
const char* const kLocalCount = " SELECT count(*) " ZV_LOCAL_FROM;
#undef ZV_LOCAL_FROM
#undef ZV_SERVER_FROM
#undef ZV_ROOM_LIST_COLUMNS

const QString kNoApartment = QStringLiteral("000");
}  // namespace

namespace {
// Values are bound by position, so each goes into Params in the order its mark enters the text.
// Floor 5 of building 3 with status 1 adds three conditions and the values 3, 5, 1. A level other
// than 1 or 2 sets no limit.
TBoundSQL RoomListSQL(const char* head, const TRoomLocation& where, const TRoomFilter& filter)
{
    TBoundSQL q;
    q.Text = QLatin1String(head);
    if (where.Level == 1) {
        q.Text += QStringLiteral(" and a.block_no = ?");
        q.Params << where.BlockNo;
    } else if (where.Level == 2) {
        q.Text += QStringLiteral(" and a.block_no = ? AND a.floor_no = ?");
        q.Params << where.BlockNo << where.FloorNo;
    }
    // A type filter with no type chosen matches neither branch and so filters nothing. The test is
    // on the joined table: a room whose type has no record never matches.
    if (filter.Mode == rfRoomType && filter.TypeChosen) {
        q.Text += QStringLiteral(" and c.roomtype_no = ?");
        q.Params << filter.Value;
    } else if (filter.Mode == rfRoomStatus) {
        q.Text += QStringLiteral(" and a.room_status = ?");
        q.Params << filter.Value;
    }
    return q;
}
}  // namespace

TBoundSQL RoomListSQL(bool server, const TRoomLocation& where, const TRoomFilter& filter)
{
    TBoundSQL q = RoomListSQL(server ? kServerHead : kLocalHead, where, filter);
    // ReadRoomRow depends on this order: among codes with the same first nine characters, the
    // outer door's 000 sorts ahead of an inner room's 101, so its status is known when the inner
    // rooms come.
    q.Text += QStringLiteral(" ORDER BY a.room_code");
    return q;
}

TBoundSQL RoomCountSQL(bool server, const TRoomLocation& where, const TRoomFilter& filter)
{
    return RoomListSQL(server ? kServerCount : kLocalCount, where, filter);
}

// Positions count from 0, so 010203004101 gives 101. A code of nine characters or fewer gives an
// empty part, which differs from 000 and so counts as an apartment below.
QString ApartmentPart(const QString& roomCode) { return roomCode.mid(9, 3); }

QString RoomStatusKey(int status, const QString& roomCode)
{
    switch (status) {
    case 0: return QStringLiteral("ROOM_CLEAN");
    case 1: return QStringLiteral("ROOM_DIRTY");
    case 2: return QStringLiteral("ROOM_BOOKED");
    case 3: return QStringLiteral("ROOM_OCCUPIED");
    case 4: return QStringLiteral("ROOM_RESERVE");
    case 5: return QStringLiteral("ROOM_DISABLED");
    case 6:
        return ApartmentPart(roomCode) != kNoApartment ? QStringLiteral("ROOM_INDOOR") : QStringLiteral("ROOM_OUTDOOR");
    case 7: return QStringLiteral("ROOM_COMMON");
    default: return QString();
    }
}

QString ApartmentText(const QString& roomCode, int lockType)
{
    const QString part = ApartmentPart(roomCode);
    if (part != kNoApartment)
        return part;
    return (lockType != 0 && lockType != 2) ? kNoApartment : QString();
}

// Type 1 takes two images, 1 for the outer door and 2 for an inner room, so type 2 moves up to
// image 3. ReadRoomRow also uses image 1 to recognise the outer door.
int LockTypeImage(int lockType, const QString& roomCode)
{
    switch (lockType) {
    case 0: return 0;
    case 1: return ApartmentPart(roomCode) != kNoApartment ? 2 : 1;
    case 2: return 3;
    default: return -1;
    }
}

// Column positions of the room query, looked up once per query.
struct TRoomListCursor::TColumns {
    explicit TColumns(const QSqlRecord& r)
        : blockName(r.indexOf("block_name")), floorNo(r.indexOf("floor_no")), roomName(r.indexOf("room_name")),
          roomCode(r.indexOf("room_code")), lockNo(r.indexOf("lock_no")), lockType(r.indexOf("lock_type")),
          roomStatus(r.indexOf("room_status")), typeName(r.indexOf("roomtype_name")),
          guestCount(r.indexOf("guest_count")), lockRange(r.indexOf("lock_range"))
    {
    }
    int blockName, floorNo, roomName, roomCode, lockNo, lockType, roomStatus, typeName, guestCount, lockRange;
};

// The apartment whose rooms are being read: its lock number and its outer door's status.
struct TRoomListCursor::TApartment {
    int PreviousLockNo = 0;
    int Status = 0;
};

namespace {
using TRoomColumns = TRoomListCursor::TColumns;
using TApartmentState = TRoomListCursor::TApartment;

// A column missing from the result has position -1 and reads as an invalid value, which becomes 0
// or an empty text in the row.
QVariant At(const QSqlQuery& q, int column) { return column >= 0 ? q.value(column) : QVariant(); }

// One row of the room query; the inner rooms of an apartment that follow its outer
// door (same lock number) take the outer door's status as their state image.
TRoomRow ReadRoomRow(const QSqlQuery& query, const TRoomColumns& c, TApartmentState* apartment)
{
    TRoomRow row;
    TRoomData& d = row.Data;
    d.BlockName = At(query, c.blockName).toString();
    d.FloorNo = At(query, c.floorNo).toInt();
    d.RoomName = At(query, c.roomName).toString();
    d.RoomCode = At(query, c.roomCode).toString();
    const QVariant lockNo = At(query, c.lockNo);
    d.LockNo = lockNo.toInt();
    d.LockType = At(query, c.lockType).toInt();
    d.RoomStatus = At(query, c.roomStatus).toInt();
    row.RoomTypeName = At(query, c.typeName).toString();
    row.GuestCount = At(query, c.guestCount).toString();
    row.LockNoText = lockNo.toString();
    row.Apartment = ApartmentText(d.RoomCode, d.LockType);
    row.LockRange = At(query, c.lockRange).toString();
    row.StateImage = d.RoomStatus;
    row.Image = LockTypeImage(d.LockType, d.RoomCode);
    // An outer door with lock number 12 and status 3 stores the 3; an inner room with lock number
    // 12 on the next row then shows 3, while its Data.RoomStatus keeps its own value. An inner
    // room whose lock number differs from the row before shows its own status.
    if (d.LockType == 1) {
        if (row.Image == 1)
            apartment->Status = d.RoomStatus;
        if (d.LockNo == apartment->PreviousLockNo)
            row.StateImage = apartment->Status;
    }
    // Set after the comparison and for every lock type, so the test above is against the row
    // directly before.
    apartment->PreviousLockNo = d.LockNo;
    return row;
}
}  // namespace

QVector<TRoomRow> ReadRoomRows(QSqlQuery& query)
{
    QVector<TRoomRow> rows;
    const TRoomColumns c(query.record());
    TApartmentState apartment;
    while (query.next())
        rows.append(ReadRoomRow(query, c, &apartment));
    return rows;
}

namespace {
bool Connected() { return dmMain() && dmMain()->Connected(); }
}  // namespace

TStoreResult ReadRoomList(const TRoomLocation& where, const TRoomFilter& filter, QVector<TRoomRow>* rows)
{
    rows->clear();
    // No data module is a failure like any other.
    if (!dmMain())
        return TOutcome::Failed(QStringLiteral("DB_MSG_0002"));
    const TBoundSQL sql = RoomListSQL(dmMain()->IsServer(), where, filter);
    QSqlQuery q = ForwardQuery();
    if (!OpenSQL(q, sql.Text, sql.Params))
        return false;
    *rows = ReadRoomRows(q);
    return true;
}

TRoomListCursor::TRoomListCursor() = default;
TRoomListCursor::~TRoomListCursor() = default;

TStoreResult TRoomListCursor::Open(const TRoomLocation& where, const TRoomFilter& filter)
{
    // Cleared before anything can fail: without columns Read returns false at once, so a failed
    // Open leaves no earlier query to read on from.
    m_total = 0;
    m_columns.reset();
    if (!dmMain())
        return TOutcome::Failed(QStringLiteral("DB_MSG_0002"));
    const bool server = dmMain()->IsServer();
    const TBoundSQL count = RoomCountSQL(server, where, filter);
    if (!CountRows(count.Text, count.Params, &m_total))
        return false;
    m_server = server;
    m_atEnd = false;
    m_started = false;
    m_apartment = std::make_unique<TApartmentState>();
    if (server) {
        // The rooms from the last one read on, in room code order and, for rows of one
        // code, in the order of their row addresses.
        m_partSql = RoomListSQL(kServerHead, where, filter);
        // The row address is read as text so that it can be bound again for the next part. It
        // shifts the other columns by one, which does no harm because they are looked up by name.
        m_partSql.Text.replace(QLatin1String(" SELECT "), QLatin1String(" SELECT a.ctid::text AS row_address, "));
        return ReadPart(0, nullptr);
    }
    const TBoundSQL sql = RoomListSQL(server, where, filter);
    m_query = CursorQuery();
    if (!OpenSQL(m_query, sql.Text, sql.Params))
        return false;
    m_columns = std::make_unique<TRoomColumns>(m_query.record());
    return true;
}

// The next part on the server; max 0 only opens the statement and learns its columns.
bool TRoomListCursor::ReadPart(int max, QVector<TRoomRow>* rows)
{
    TBoundSQL part = m_partSql;
    // Goes on after the last row read: first rows of the same code with a higher address, then
    // higher codes. The three values follow those of the location and filter, as their marks do in
    // the text.
    if (m_started) {
        part.Text += QStringLiteral(" and a.room_code >= ? and (a.room_code > ? or a.ctid > ?::tid)");
        part.Params << m_lastCode << m_lastCode << m_lastRow;
    }
    part.Text += QStringLiteral(" ORDER BY a.room_code, a.ctid LIMIT %1").arg(max);
    m_query = ForwardQuery();
    if (!OpenSQL(m_query, part.Text, part.Params))
        return false;
    if (!m_columns)
        m_columns = std::make_unique<TRoomColumns>(m_query.record());
    if (!rows)
        return true;
    const int address = m_query.record().indexOf(QStringLiteral("row_address"));
    int read = 0;
    while (m_query.next()) {
        // The apartment state outlives the part, so inner rooms at the start of this part still
        // take the status of an outer door that ended the previous one.
        rows->append(ReadRoomRow(m_query, *m_columns, m_apartment.get()));
        m_lastCode = rows->last().Data.RoomCode;
        m_lastRow = m_query.value(address).toString();
        m_started = true;
        ++read;
    }
    m_query.finish();
    // With 100 rows and parts of 50, two calls return true and the third adds nothing and returns
    // false. With 70 rows the second call adds 20 and already returns false, so the caller must
    // use the added rows whatever the result.
    if (read < max)
        m_atEnd = true;
    return read > 0 && !m_atEnd;
}

bool TRoomListCursor::Read(int max, QVector<TRoomRow>* rows)
{
    if (!m_columns)
        return false;
    if (m_server) {
        if (m_atEnd || max <= 0)
            return false;
        if (ReadPart(max, rows))
            return true;
        // Closes the cursor after the last part or a failed statement; later calls return false
        // without running a query.
        m_columns.reset();
        return false;
    }
    for (int n = 0; n < max; ++n) {
        if (!m_query.next()) {
            m_columns.reset();
            m_query.finish();
            return false;
        }
        rows->append(ReadRoomRow(m_query, *m_columns, m_apartment.get()));
    }
    return true;
}

TStoreResult ReadRoomTypes(QList<TRoomTypeEntry>* types)
{
    types->clear();
    if (!Connected())
        return TOutcome();  // nothing to offer, and nothing to say: the room list says it
    QSqlQuery q = ForwardQuery();
    if (!OpenSQL(q, QStringLiteral("select * from zqRoomType  order by roomtype_no")))
        return false;
    const int no = q.record().indexOf(QStringLiteral("roomtype_no"));
    const int name = q.record().indexOf(QStringLiteral("roomtype_name"));
    while (q.next())
        types->append({q.value(no).toInt(), q.value(name).toString()});
    return true;
}
