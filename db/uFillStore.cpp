/*
 * Reads the look-up tables and hands the rows back as texts, grouped by the numbers the tree nodes
 * carry. Each reader that fills a container adds to the one the caller owns; only
 * ReadFillCaptionFloors clears it first, so the others need an empty one for a fresh result.
 * ReadFillFloors has two routes: with rooms it groups every room row, without them it turns the
 * distinct floor numbers into floors with empty room lists. ReadListRows works on a query the
 * caller has already run.
 */
#include "db/uFillStore.h"

#include "db/uStoreQueries.h"
#include "db/udmMain.h"

#include <QSqlQuery>
#include <QSqlRecord>

#include <map>

// Whole levels are read with one query each and grouped here: a query per building
// or per floor costs a round trip per node, which at ten thousand rooms is what makes
// a picker slow to open.

namespace {
// Field positions of an open query by name, without regard to case.
struct TFields {
    // The query must have run before this copy is taken. A missing column gives -1, which Text and
    // Key treat like NULL.
    explicit TFields(const QSqlQuery& q) : record(q.record()) {}
    int operator[](const char* name) const { return record.indexOf(QLatin1String(name)); }
    const QSqlRecord record;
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

TStoreResult ReadFillBlocks(QVector<TFillBlock>* blocks)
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

namespace {
// Every room, grouped here by building and floor (both in number order). The rows
// come in room-code order, which an index gives without a sort; a room code starts
// with its building and floor, so the rooms of a floor mostly follow each other.
bool ReadFillRooms(TFillFloors* floors)
{
    QSqlQuery q = ForwardQuery();
    if (!OpenSQL(q, QStringLiteral("select block_no, floor_no, room_code, room_name, lock_no from zqRoom"
                                   " order by room_code")))
        return false;
    const TFields f{q};
    const int block = f["block_no"], floor = f["floor_no"];
    const int code = f["room_code"], name = f["room_name"], lock = f["lock_no"];
    // std::map keeps the numbers in numeric order, so floor 2 comes before floor 10, which text
    // keys would reverse. Its entries also stay in place when others are added, which keeps
    // current valid.
    std::map<qint64, std::map<qint64, TFillFloor>> grouped;
    TFillFloor* current = nullptr;
    qint64 currentBlock = 0, currentFloor = 0;
    while (q.next()) {
        if (q.isNull(block) || q.isNull(floor))
            continue;
        const qint64 b = q.value(block).toLongLong(), fl = q.value(floor).toLongLong();
        // The maps are searched only when the building or floor differs from the row before. A
        // floor that turns up again, say in the order 1, 2, 1, finds its first entry and gets no
        // second one.
        if (!current || b != currentBlock || fl != currentFloor) {
            current = &grouped[b][fl];
            current->No = QString::number(fl);
            currentBlock = b;
            currentFloor = fl;
        }
        current->Rooms.append({Text(q, code), Text(q, name), Text(q, lock)});
    }
    for (auto& [b, byFloor] : grouped) {
        QVector<TFillFloor>& list = (*floors)[QString::number(b)];
        for (auto& entry : byFloor)
            list.append(std::move(entry.second));
    }
    return true;
}
}  // namespace

TStoreResult ReadFillFloors(bool withRooms, TFillFloors* floors)
{
    if (withRooms)
        return ReadFillRooms(floors);
    QVector<TFillFloorNumber> numbers;
    if (!ReadFillFloorNumbers(&numbers))
        return false;
    AddFillFloors(numbers, floors);
    return true;
}

TStoreResult ReadFillFloorNumbers(QVector<TFillFloorNumber>* floors)
{
    QSqlQuery q = ForwardQuery();
    if (!OpenSQL(q, QStringLiteral("select distinct block_no, floor_no from zqRoom order by block_no, floor_no")))
        return false;
    while (q.next()) {
        const QVariant block = q.value(0), floor = q.value(1);
        // toLongLong gives 0 for NULL and for text that is no number, and 0 could be a real floor,
        // so the flags and isNull decide, not the value.
        bool blockOk = false, floorOk = false;
        const TFillFloorNumber number{block.toLongLong(&blockOk), floor.toLongLong(&floorOk)};
        if (block.isNull() || floor.isNull() || !blockOk || !floorOk)
            continue;
        // The query's distinct works on stored values, this test on converted ones: neighbouring
        // rows that convert to the same pair leave one entry.
        if (floors->isEmpty() || !(floors->last() == number))
            floors->append(number);
    }
    return true;
}

void AddFillFloors(const QVector<TFillFloorNumber>& numbers, TFillFloors* floors)
{
    // Floors are appended in the order given, so the numbers must come sorted; the same pair twice
    // would give two floors.
    for (const TFillFloorNumber& f : numbers)
        (*floors)[QString::number(f.Block)].append({QString::number(f.Floor), {}});
}

TStoreResult CountFillRooms(int limit, int* count)
{
    // The limit sits inside the subquery, so counting can stop early: with a limit of 500 and
    // 10000 placed rooms the count is 500, which then means 500 or more.
    return CountRows(QStringLiteral("select count(*) from (select 1 from zqRoom"
                                    " where block_no is not null and floor_no is not null limit ?) t"),
                     {limit}, count);
}

TStoreResult ReadFillCaptionFloors(const QString& caption, QVector<QPair<QString, QString>>* floors)
{
    floors->clear();
    // The lock number follows the last " | "; a room name may hold one itself.
    const int bar = caption.lastIndexOf(QLatin1String(" | "));
    if (bar < 0)
        return true;
    // "Suite | A | 12" splits into the name "Suite | A" and the lock "12"; 3 is the length of the
    // separator.
    const QString name = caption.left(bar), lock = caption.mid(bar + 3);
    bool number = false;
    const qint64 lockNo = lock.toLongLong(&number);
    // The number written back must give the same text: "012" reads as 12 but comes back as "12",
    // so it is not taken for lock 12. Such a caption matches no room, which is an empty success
    // and not a failure.
    if (!lock.isEmpty() && (!number || QString::number(lockNo) != lock))
        return true;
    QString sql = QStringLiteral("select distinct block_no, floor_no from zqRoom"
                                 " where block_no is not null and floor_no is not null");
    QVariantList params;
    if (name.isEmpty()) {
        // Text turns NULL into an empty text, so an empty name stands for both; "= ?" alone would
        // miss the NULL rows.
        sql += QStringLiteral(" and (room_name is null or room_name = '')");
    } else {
        sql += QStringLiteral(" and room_name = ?");
        params << name;
    }
    if (lock.isEmpty()) {
        sql += QStringLiteral(" and lock_no is null");
    } else {
        sql += QStringLiteral(" and lock_no = ?");
        params << lockNo;
    }
    sql += QStringLiteral(" order by block_no, floor_no");
    QSqlQuery q = ForwardQuery();
    if (!OpenSQL(q, sql, params))
        return false;
    while (q.next())
        floors->append({Text(q, 0), Text(q, 1)});
    return true;
}

TStoreResult ReadFillFloorRooms(qint64 blockNo, qint64 floorNo, QVector<TFillRoom>* rooms)
{
    QSqlQuery q = ForwardQuery();
    if (!OpenSQL(q, QStringLiteral("select room_code, room_name, lock_no from zqRoom"
                                   " where block_no = ? and floor_no = ? order by room_code"),
                 {blockNo, floorNo}))
        return false;
    while (q.next())
        rooms->append({Text(q, 0), Text(q, 1), Text(q, 2)});
    return true;
}

TStoreResult ReadFillDepartments(QVector<TFillDepartment>* departments)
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

TStoreResult ReadFillStaff(TFillStaffByDepartment* staff)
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

TStoreResult ReadFillLockRooms(QHash<qint64, QString>* roomOfLock)
{
    QSqlQuery q = ForwardQuery();
    if (!OpenSQL(q, QStringLiteral("select lock_no, room_name from zqRoom where lock_no is not null"
                                   " order by lock_no, room_code")))
        return false;
    const TFields f{q};
    const int lock = f["lock_no"], name = f["room_name"];
    while (q.next()) {
        const qint64 no = q.value(lock).toLongLong();
        // Rows of one lock come sorted by room code, so the first one wins and later names are
        // dropped. An entry the caller already had stays too.
        if (!roomOfLock->contains(no))
            roomOfLock->insert(no, Text(q, name));
    }
    return true;
}

TStoreResult ReadFillSections(TFillSectionKind kind, QVector<TFillSection>* sections)
{
    QSqlQuery q = ForwardQuery();
    // A table name cannot be a bound value, so arg puts in one of the two fixed names of
    // SectionTable.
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
    // A query that can move back is rewound to its first row. A forward-only one starts with the
    // row it stands on, moves to the first row when none was read yet, and gives nothing once it
    // is past the end.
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
