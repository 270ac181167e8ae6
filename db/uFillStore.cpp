#include "db/uFillStore.h"

#include "db/uStoreQueries.h"
#include "db/udmMain.h"

#include <QSqlQuery>
#include <QSqlRecord>

// Whole levels are read with one query each and grouped here: a query per building
// or per floor costs a round trip per node, which at ten thousand rooms is what makes
// a picker slow to open.

namespace {
// Field positions of an open query by name, without regard to case.
struct TFields {
    const QSqlQuery& q;
    int operator[](const char* name) const { return q.record().indexOf(QLatin1String(name)); }
};

QString Text(const QSqlQuery& q, int field)
{
    return field < 0 || q.isNull(field) ? QString() : q.value(field).toString();
}

// A key for matching rows of two tables on a number column, as the SQL "=" would:
// null matches nothing.
bool Key(const QSqlQuery& q, int field, QString* key)
{
    if (field < 0 || q.isNull(field))
        return false;
    *key = q.value(field).toString();
    return true;
}

QString SectionTable(TFillSectionKind kind)
{
    return kind == TFillSectionKind::Room ? QStringLiteral("zqRoomSection") : QStringLiteral("zqTimeSection");
}
}  // namespace

bool ReadFillBlocks(QVector<TFillBlock>* blocks)
{
    QSqlQuery q = ForwardQuery();
    if (!OpenSQL(q, QStringLiteral(" select * from zqBlock order by block_no")))
        return false;
    const TFields f{q};
    const int no = f["block_no"], name = f["block_name"];
    while (q.next())
        blocks->append({Text(q, no), Text(q, name)});
    return true;
}

bool ReadFillFloors(bool withRooms, TFillFloors* floors)
{
    QSqlQuery q = ForwardQuery();
    const QString sql = withRooms
        ? QStringLiteral("select block_no, floor_no, room_code, room_name, lock_no from zqRoom"
                         " order by block_no, floor_no, room_code")
        : QStringLiteral("select distinct block_no, floor_no from zqRoom order by block_no, floor_no");
    if (!OpenSQL(q, sql))
        return false;
    const TFields f{q};
    const int block = f["block_no"], floor = f["floor_no"];
    const int code = f["room_code"], name = f["room_name"], lock = f["lock_no"];
    while (q.next()) {
        QString blockKey, floorKey;
        if (!Key(q, block, &blockKey) || !Key(q, floor, &floorKey))
            continue;
        QVector<TFillFloor>& list = (*floors)[blockKey];
        if (list.isEmpty() || list.last().No != floorKey)
            list.append({floorKey, {}});
        if (withRooms)
            list.last().Rooms.append({Text(q, code), Text(q, name), Text(q, lock)});
    }
    return true;
}

bool ReadFillDepartments(QVector<TFillDepartment>* departments)
{
    QSqlQuery q = ForwardQuery();
    if (!OpenSQL(q, QStringLiteral(" select * from zqBase order by base_no")))
        return false;
    const TFields f{q};
    const int no = f["base_no"], name = f["base_name"];
    while (q.next())
        departments->append({Text(q, no), Text(q, name)});
    return true;
}

bool ReadFillStaff(TFillStaffByDepartment* staff)
{
    QSqlQuery q = ForwardQuery();
    if (!OpenSQL(q, QStringLiteral("select * from zqEmployee order by dept_no, emp_no")))
        return false;
    const TFields f{q};
    const int dept = f["dept_no"], no = f["emp_no"], name = f["emp_name"];
    QString key;
    while (q.next())
        if (Key(q, dept, &key))
            (*staff)[key].append({Text(q, no), Text(q, name)});
    return true;
}

bool ReadFillLockRooms(QHash<qint64, QString>* roomOfLock)
{
    QSqlQuery q = ForwardQuery();
    if (!OpenSQL(q, QStringLiteral("select lock_no, room_name from zqRoom where lock_no is not null"
                                   " order by lock_no, room_code")))
        return false;
    const TFields f{q};
    const int lock = f["lock_no"], name = f["room_name"];
    while (q.next()) {
        const qint64 no = q.value(lock).toLongLong();
        if (!roomOfLock->contains(no))
            roomOfLock->insert(no, Text(q, name));
    }
    return true;
}

bool ReadFillSections(TFillSectionKind kind, QVector<TFillSection>* sections)
{
    QSqlQuery q = ForwardQuery();
    if (!OpenSQL(q, QStringLiteral("select * from %1 order by section_no ").arg(SectionTable(kind))))
        return false;
    const TFields f{q};
    const int no = f["section_no"], code = f["section_code"];
    while (q.next())
        sections->append({Text(q, no), Text(q, code)});
    return true;
}

QVector<QStringList> ReadListRows(QSqlQuery& query)
{
    QVector<QStringList> rows;
    if (!query.isActive() || !query.isSelect())
        return rows;
    bool row = false;
    if (!query.isForwardOnly())
        row = query.first();
    else
        row = query.isValid() || (query.at() == QSql::BeforeFirstRow && query.next());
    const int fields = query.record().count();
    for (; row; row = query.next()) {
        QStringList texts;
        texts.reserve(fields);
        for (int i = 0; i < fields; ++i)
            texts << Text(query, i);
        rows << texts;
    }
    return rows;
}
