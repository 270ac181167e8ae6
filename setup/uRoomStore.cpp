#include "setup/uRoomStore.h"

#include "config/uLanguage.h"
#include "db/udmMain.h"
#include "setup/uRoomRules.h"
#include "setup/uRowSet.h"

#include <QSet>

namespace {
// The language texts are bound values, typed so that both kinds of database accept
// them as CASE results.
const QString kText = QStringLiteral("cast(? as varchar(255))");
}  // namespace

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
    q.Params << LangText(QStringLiteral("ROOM_GENERAL")) << LangText(QStringLiteral("ROOM_APARTMENT"))
             << LangText(QStringLiteral("ROOM_COMMON")) << LangText(QStringLiteral("ROOM_GENERAL"))
             << LangText(QStringLiteral("DB_MSG_0041")) << LangText(QStringLiteral("DB_MSG_0042"));
    if (filter == TRoomPageFilter::Block) {
        q.Text += QStringLiteral(" and a.block_no = ?");
        q.Params << blockNo;
    } else if (filter == TRoomPageFilter::Apartments) {
        q.Text += QStringLiteral(" and a.lock_type=1 ");
    }
    q.Text += QStringLiteral(" ORDER BY a.room_code");
    return q;
}

bool ReadRows(const QString& sql, const QVariantList& params, QList<QVariantMap>* rows)
{
    rows->clear();
    TRowSet set;
    if (!set.Read(sql, params))
        return false;
    rows->reserve(set.Count());
    for (int r = 0; r < set.Count(); ++r)
        rows->append(set.RowMap(r));
    return true;
}

bool LowestFreeRowNumber(const QString& table, const QString& column, int limit, int* number)
{
    *number = -1;
    QSqlQuery q = dmMain()->NewQuery();
    q.setForwardOnly(true);
    // Table and column names are the callers' constants, never outside input.
    if (!OpenSQL(q, QStringLiteral("select %1 from %2").arg(column, table)))
        return false;
    QSet<int> used;
    while (q.next())
        if (!q.value(0).isNull())
            used.insert(q.value(0).toInt());
    *number = LowestFreeNumber(used, limit);
    return true;
}

bool NameInUse(const QString& table, const QString& column, const QString& name, bool* inUse,
               const QString& keyColumn, const QVariant& skipKey)
{
    *inUse = false;
    QSqlQuery q = dmMain()->NewQuery();
    q.setForwardOnly(true);
    const QString key = keyColumn.isEmpty() ? column : keyColumn;
    if (!OpenSQL(q, QStringLiteral("select %1, %2 from %3").arg(column, key, table)))
        return false;
    while (q.next()) {
        if (q.value(0).toString().compare(name, Qt::CaseInsensitive) != 0)
            continue;
        if (!keyColumn.isEmpty() && q.value(1).toString() == skipKey.toString())
            continue;
        *inUse = true;
        break;
    }
    return true;
}

namespace {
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

bool FindRoomByCode(const QString& roomCode, QVariantMap* room, bool* found)
{
    return FindRoom(QStringLiteral("room_code"), SqlText(roomCode), room, found);
}

bool FindRoomByLock(int lockNo, QVariantMap* room, bool* found)
{
    return FindRoom(QStringLiteral("lock_no"), lockNo, room, found);
}

bool InsertRoom(const TNewRoom& r)
{
    return RunSQL(QStringLiteral("insert into zqRoom(block_no, floor_no, room_code, room_name, room_status, guest_count,"
                                 " lock_no, lock_type, lock_range, room_memo1, room_memo2, passage, room_memo3,"
                                 " roomtype_no) values(?, ?, ?, ?, 0, 0, ?, ?, '', 0, 0, ?, '', ?)"),
                  {r.BlockNo, r.FloorNo, SqlText(r.RoomCode), SqlText(r.RoomName), r.LockNo, r.LockType, r.Passage,
                   r.RoomTypeNo});
}

bool ReadLiftMasks(int lockNo, QStringList* masks)
{
    *masks = QStringList();
    for (int i = 0; i <= kDefaultLiftCount; ++i)
        masks->append(QString());
    QSqlQuery q = dmMain()->NewQuery();
    q.setForwardOnly(true);
    if (!OpenSQL(q, QStringLiteral("select lift_no, ctrl_code from zqLift_ctrldoors where lock_no = ?"
                                   " and lift_no >= 1 and lift_no <= ? order by lift_no"),
                 {lockNo, kDefaultLiftCount}))
        return false;
    while (q.next())
        (*masks)[q.value(0).toInt()] = q.value(1).toString();
    return true;
}

bool WriteLiftMasks(int lockNo, const QStringList& masks)
{
    TTransaction tx;
    if (!tx.Active())
        return false;
    for (int n = 1; n <= kDefaultLiftCount; ++n) {
        const QString mask = SqlText(masks.value(n));
        const int updated = dmMain()->RunSQLCount(
            QStringLiteral("update zqLift_ctrldoors set ctrl_code = ? where lift_no = ? and lock_no = ?"),
            {mask, n, lockNo});
        if (updated < 0)
            return false;
        if (updated == 0 &&
            !RunSQL(QStringLiteral("insert into zqLift_ctrldoors(lift_no, lock_no, ctrl_code) values(?, ?, ?)"),
                    {n, lockNo, mask}))
            return false;
    }
    return tx.Commit();
}
