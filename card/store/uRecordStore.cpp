#include "card/store/uRecordStore.h"

#include "card/protocol/uCardProgress.h"
#include "card/types/uCardTypes.h"
#include "config/uLanguage.h"
#include "db/uOperatorLog.h"
#include "db/uStoreQueries.h"
#include "db/udmMain.h"

#include <QSet>
#include <functional>
#include <QSqlQuery>

namespace {
constexpr int kRecordSaveLockClass = 0x7A72;  // pg_advisory_xact_lock class of the record saves
// Rows of one multi-row insert and records probed by one look-up statement: the local
// file parses long parameter lists slowly, the server pays a round trip per statement.
int RowsPerStatement(int local, int server) { return dmMain() && dmMain()->IsServer() ? server : local; }
int RowsPerInsert() { return RowsPerStatement(10, 100); }
int LookupsPerStatement() { return RowsPerStatement(25, 100); }

// A multi-row insert of `rows` rows into table(columns), in chunks; value(i) gives the
// bound values of row i in column order.
bool InsertRows(const QString& table, const QStringList& columns, int rows,
                const std::function<QVariantList(int)>& value, ICardProgress* progress = nullptr)
{
    const QString one = '(' + QStringList(columns.size(), QStringLiteral("?")).join(',') + ')';
    for (int first = 0, chunk = RowsPerInsert(); first < rows; first += chunk) {
        const int count = std::min(chunk, rows - first);
        QVariantList params;
        for (int i = first; i < first + count; ++i) params += value(i);
        const QString sql = QStringLiteral("insert into %1(%2) values %3")
                                .arg(table, columns.join(QStringLiteral(", ")), QStringList(count, one).join(','));
        if (!RunSQL(sql, params)) return false;
        if (progress) {
            progress->SetPosition(first + count);
            progress->ProcessEvents();
        }
    }
    return true;
}

// The save of a kind of record runs alone: two desks saving the same card at once
// would both find a record missing and keep it twice.
bool LockRecordSaving(int kind)
{
    TdmMain* dm = dmMain();
    if (!dm || !dm->IsServer()) return true;  // the local file's write transaction is alone already
    QSqlQuery q = ForwardQuery();
    return OpenSQL(q, QStringLiteral("select pg_advisory_xact_lock(?, ?)"), {kRecordSaveLockClass, kind});
}

// The rows of a VALUES list of `rows` rows with the column types given, each value a
// bound parameter cast to its type (the server takes an uncast parameter in VALUES for text).
QString ValuesRows(int rows, const QStringList& types)
{
    QStringList cells;
    for (const QString& type : types) cells << QStringLiteral("cast(? as %1)").arg(type);
    const QString row = '(' + cells.join(", ") + ')';
    return QStringList(rows, row).join(", ");
}

const QString kInt = QStringLiteral("integer");
const QString kText = QStringLiteral("varchar(60)");

// The lookups of one kind in chunks: each chunk is one statement that probes the
// index once per lookup; rows(i) gives the bound values of lookup i, read(q) takes
// one result row (the first row of each lookup counts: ordered by card_index).
bool ReadInChunks(int count, const std::function<QString(int rows)>& sql, const std::function<QVariantList(int)>& values,
                  const std::function<void(const QSqlQuery&)>& read)
{
    for (int first = 0, chunk = LookupsPerStatement(); first < count; first += chunk) {
        const int rows = std::min(chunk, count - first);
        QVariantList params;
        for (int i = first; i < first + rows; ++i) params += values(i);
        QSqlQuery q = ForwardQuery();
        if (!OpenSQL(q, sql(rows), params)) return false;
        while (q.next()) read(q);
    }
    return true;
}

TRecordRead ReadIssuedCards(const QList<TCardLookup>& lookups, QHash<QString, TIssuedCard>& cards)
{
    QList<TCardLookup> plain, guests, floors;
    for (const TCardLookup& l : lookups) (l.RoomLockNo >= 0 ? guests : l.FloorNo >= 0 ? floors : plain) << l;
    const QString columns = QStringLiteral(" a.emp_name, a.oper_code, a.oper_time ");
    auto take = [&cards](const TCardLookup& key, const QSqlQuery& q, int from) {
        if (!cards.contains(key.Key()))
            cards.insert(key.Key(), TIssuedCard{true, q.value(from).toString(), q.value(from + 1).toString(),
                                                q.value(from + 2).toString()});
    };
    const bool ok =
        ReadInChunks(
            int(plain.size()),
            [&](int rows) {
                return QStringLiteral("with k(t, n, s) as (values %1) select k.t, k.n, k.s,%2from k join zqCard a"
                                      " on a.card_type = k.t and a.card_no = k.n and a.subcard_no = k.s order by a.card_index")
                    .arg(ValuesRows(rows, {kInt, kInt, kInt}), columns);
            },
            [&](int i) { return QVariantList{plain[i].CardType, plain[i].CardNo, plain[i].SubNo}; },
            [&](const QSqlQuery& q) { take(TCardLookup{q.value(0).toInt(), q.value(1).toInt(), q.value(2).toInt()}, q, 3); }) &&
        // A guest card's row may be of the relet kind (14); its room has the lock of the record.
        ReadInChunks(
            int(guests.size()),
            [&](int rows) {
                // Led by the card's number, not the room's lock: a room has many guest
                // cards over the years (the + keeps the lock number index out of it).
                return QStringLiteral("with k(n, s, l) as (values %1) select k.n, k.s, k.l,%2from k"
                                      " join zqCard a on a.card_type in (27, 14) and a.card_no = k.n and a.subcard_no = k.s"
                                      " join zqRoom b on b.room_code = a.room_code and +b.lock_no = k.l"
                                      " order by a.card_index")
                    .arg(ValuesRows(rows, {kInt, kInt, kInt}), columns);
            },
            [&](int i) { return QVariantList{guests[i].CardNo, guests[i].SubNo, guests[i].RoomLockNo}; },
            [&](const QSqlQuery& q) {
                take(TCardLookup{TypeNo(TCardType::Guest), q.value(0).toInt(), q.value(1).toInt(), q.value(2).toInt()}, q, 3);
            }) &&
        ReadInChunks(
            int(floors.size()),
            [&](int rows) {
                return QStringLiteral("with k(t, n, s, f) as (values %1) select k.t, k.n, k.s, k.f,%2from k join zqCard a"
                                      " on a.card_type = k.t and a.card_no = k.n and a.subcard_no = k.s and a.floor_no = k.f"
                                      " order by a.card_index")
                    .arg(ValuesRows(rows, {kInt, kInt, kInt, kInt}), columns);
            },
            [&](int i) { return QVariantList{floors[i].CardType, floors[i].CardNo, floors[i].SubNo, floors[i].FloorNo}; },
            [&](const QSqlQuery& q) {
                take(TCardLookup{q.value(0).toInt(), q.value(1).toInt(), q.value(2).toInt(), -1, q.value(3).toInt()}, q, 4);
            });
    return ok ? TRecordRead::Read : TRecordRead::Failed;
}

TRecordRead ReadLockRoom(int lockNo, int apartNo, TLockRoom& room)
{
    room = TLockRoom();
    QSqlQuery q = ForwardQuery();
    if (!OpenSQL(q, QStringLiteral("select r.room_code, r.room_name, r.floor_no, r.lock_range, b.block_name"
                                   " from zqRoom r left join zqBlock b on b.block_no = r.block_no"
                                   " where r.lock_no = ? and substr(r.room_code, 10, 3) = ? order by r.room_code limit 1"),
                 {lockNo, QStringLiteral("%1").arg(apartNo, 3, 10, QLatin1Char('0'))}))
        return TRecordRead::Failed;
    if (q.next())
        room = TLockRoom{true, q.value(0).toString(), q.value(1).toString(), SqlText(q.value(4).toString()),
                         q.value(3).toString(), q.value(2).toInt()};
    return TRecordRead::Read;
}

QString Trimmed(const QString& text) { return SqlText(text.trimmed()); }

// A refused presentation is another event than an opening of the same card in the
// same minute: the open flag is part of what makes a record the same.
QString OpenRecordKey(const TEntryRow& r)
{
    return QStringLiteral("%1|%2|%3|%4|%5|%6")
        .arg(r.RoomCode, r.OpenTime.trimmed())
        .arg(r.CardType)
        .arg(r.CardNo)
        .arg(r.SubNo)
        .arg(r.OpenFlag);
}

QString PatrolRecordKey(const TPatrolRow& r)
{
    return QStringLiteral("%1|%2|%3|%4").arg(r.RoomName.toCaseFolded(), r.PatrolTime.trimmed()).arg(r.CardNo).arg(r.SubNo);
}

// Which of the candidate rows are kept already: their indexes into rows. One indexed
// probe per record, LookupsPerStatement() records to a statement.
bool KeptOpenRecords(const QList<TEntryRow>& rows, const QList<int>& candidates, QSet<int>& kept)
{
    return ReadInChunks(
        int(candidates.size()),
        [](int n) {
            return QStringLiteral("with k(i, rc, ot, t, n, s, f) as (values %1) select distinct k.i from k join zqOpenRecord r"
                                  " on r.room_code = k.rc and r.open_time = k.ot and r.card_type = k.t and r.card_no = k.n"
                                  " and r.subcard_no = k.s and r.open_flag = k.f")
                .arg(ValuesRows(n, {kInt, kText, kText, kInt, kInt, kInt, kInt}));
        },
        [&](int c) {
            const TEntryRow& r = rows[candidates[c]];
            return QVariantList{candidates[c], SqlText(r.RoomCode), Trimmed(r.OpenTime), r.CardType,
                                r.CardNo,      r.SubNo,              r.OpenFlag};
        },
        [&](const QSqlQuery& q) { kept.insert(q.value(0).toInt()); });
}

bool KeptPatrolRecords(const QList<TPatrolRow>& rows, const QList<int>& candidates, QSet<int>& kept)
{
    return ReadInChunks(
        int(candidates.size()),
        [](int n) {
            return QStringLiteral("with k(i, pt, n, s) as (values %1) select k.i, r.room_code from k join zqpatrolrecords r"
                                  " on r.patrol_time = k.pt and r.card_no = k.n and r.subcard_no = k.s")
                .arg(ValuesRows(n, {kInt, kText, kInt, kInt}));
        },
        [&](int c) {
            const TPatrolRow& r = rows[candidates[c]];
            return QVariantList{candidates[c], Trimmed(r.PatrolTime), r.CardNo, r.SubNo};
        },
        [&](const QSqlQuery& q) {
            const int i = q.value(0).toInt();
            if (SameName(q.value(1).toString(), rows[i].RoomName)) kept.insert(i);
        });
}

// The records of a save that are neither unfilled nor kept already (nor earlier in
// the same list), counted; false when a look-up failed.
// unreadable: nullptr when every filled slot is a record.
template <typename Row>
bool NewRecords(const QList<Row>& rows, bool (*unfilled)(const Row&), bool (*unreadable)(const Row&),
                QString (*key)(const Row&), bool (*keptOf)(const QList<Row>&, const QList<int>&, QSet<int>&),
                QList<int>& fresh, TRecordSaveCount& count, ICardProgress* progress)
{
    QSet<QString> seen;
    QList<int> candidates;
    for (int i = 0; i < rows.size(); ++i) {
        if (unfilled(rows[i])) {
            ++count.Unfilled;
            continue;
        }
        if (unreadable && unreadable(rows[i])) {
            ++count.Unreadable;
            continue;
        }
        const QString k = key(rows[i]);
        if (seen.contains(k)) {
            ++count.AlreadyKept;
            continue;
        }
        seen.insert(k);
        candidates << i;
    }
    QSet<int> kept;
    if (!keptOf(rows, candidates, kept)) return false;
    if (progress) {
        progress->SetPosition(int(rows.size()) / 2);
        progress->ProcessEvents();
    }
    for (int i : candidates) {
        if (kept.contains(i))
            ++count.AlreadyKept;
        else
            fresh << i;
    }
    return true;
}

const QStringList kEntryColumns = {"open_index", "room_code", "card_type", "card_no", "subcard_no", "card_holder",
                                   "open_flag", "open_time", "card_lockno", "oper_name", "oper_time"};
const QStringList kPatrolColumns = {"patrol_index", "card_type", "card_no", "subcard_no", "card_holder",
                                    "room_code", "patrol_flag", "patrol_time"};

QVariantList EntryValues(const TEntryRow& r, bool withIndex)
{
    QVariantList v;
    if (withIndex) v << r.OpenIndex;
    v << SqlText(r.RoomCode) << r.CardType << r.CardNo << r.SubNo << SqlText(r.CardHolder) << r.OpenFlag
      << Trimmed(r.OpenTime) << r.CardLockNo << SqlText(r.OperName) << SqlText(r.OperTime);
    return v;
}

QVariantList PatrolValues(const TPatrolRow& r, bool withIndex)
{
    QVariantList v;
    if (withIndex) v << r.PatrolIndex;
    v << 32 << r.CardNo << r.SubNo << SqlText(r.CardHolder) << SqlText(r.RoomName) << r.PatrolFlag
      << Trimmed(r.PatrolTime);
    return v;
}
}  // namespace

TStoreAnswer<TRecordRead> ReadRoomsByLock(const QList<int>& lockNumbers, QHash<int, TLockRoom>& rooms)
{
    rooms.clear();
    for (int first = 0; first < lockNumbers.size(); first += 100) {
        const QList<int> chunk = lockNumbers.mid(first, 100);
        QVariantList params;
        for (int lockNo : chunk) params << lockNo;
        QSqlQuery q = ForwardQuery();
        if (!OpenSQL(q, QStringLiteral("select lock_no, room_code, room_name, floor_no, lock_range from zqRoom"
                                       " where lock_no in (%1) order by lock_no, room_code")
                            .arg(QStringList(chunk.size(), QStringLiteral("?")).join(',')),
                     params))
            return TRecordRead::Failed;
        while (q.next()) {
            const int lockNo = q.value(0).toInt();
            if (!rooms.contains(lockNo))
                rooms.insert(lockNo, TLockRoom{true, q.value(1).toString(), q.value(2).toString(), QString(),
                                               q.value(4).toString(), q.value(3).toInt()});
        }
    }
    return TRecordRead::Read;
}

TStoreAnswer<TRecordRead> ReadQueryCardLookups(const TQueryCardNeeds& needs, TQueryCardLookups& lookups)
{
    lookups = TQueryCardLookups();
    if (ReadLockRoom(needs.LockNo, needs.ApartNo, lookups.LockRoom) != TRecordRead::Read) return TRecordRead::Failed;
    if (ReadRoomsByLock(needs.RoomLocks, lookups.RoomsByLock) != TRecordRead::Read) return TRecordRead::Failed;
    return ReadIssuedCards(needs.Cards, lookups.Cards);
}

TStoreAnswer<TRecordRead> ReadSecurityCardHolder(int cardNo, int subNo, QString& holder)
{
    holder.clear();
    QSqlQuery q = ForwardQuery();
    if (!OpenSQL(q, QStringLiteral("select emp_name from zqCard where card_type = 32 and card_no = ? and subcard_no = ?"
                                   " order by card_index limit 1"),
                 {cardNo, subNo}))
        return TRecordRead::Failed;
    if (q.next()) holder = q.value(0).toString();
    return TRecordRead::Read;
}

TStoreResult WriteEntries(const QList<TEntryRow>& rows, ICardProgress* progress)
{
    TTransaction transaction;
    if (!transaction.Active() || !RunSQL(QStringLiteral("delete from zqEntry"))) return false;
    if (!InsertRows(QStringLiteral("zqEntry"), kEntryColumns, int(rows.size()),
                    [&rows](int i) { return EntryValues(rows[i], true); }, progress))
        return false;
    return transaction.Commit();
}

TStoreResult WritePatrols(const QList<TPatrolRow>& rows)
{
    TTransaction transaction;
    if (!transaction.Active() || !RunSQL(QStringLiteral("delete from zqpatrols"))) return false;
    if (!InsertRows(QStringLiteral("zqpatrols"), kPatrolColumns, int(rows.size()),
                    [&rows](int i) { return PatrolValues(rows[i], true); }))
        return false;
    return transaction.Commit();
}

TStoreAnswer<TRecordRead> ReadEntries(QList<TEntryRow>& rows)
{
    rows.clear();
    QSqlQuery q = ForwardQuery();
    if (!OpenSQL(q, QStringLiteral("select open_index, room_code, card_type, card_no, subcard_no, card_holder,"
                                   " open_flag, open_time, card_lockno, oper_name, oper_time from zqEntry"
                                   " order by open_index")))
        return TRecordRead::Failed;
    while (q.next()) {
        TEntryRow r;
        r.OpenIndex = q.value(0).toInt();
        r.RoomCode = q.value(1).toString();
        r.CardType = q.value(2).toInt();
        r.CardNo = q.value(3).toInt();
        r.SubNo = q.value(4).toInt();
        r.CardHolder = q.value(5).toString();
        r.OpenFlag = q.value(6).toInt();
        r.OpenTime = q.value(7).toString();
        r.CardLockNo = q.value(8).toInt();
        r.OperName = q.value(9).toString();
        r.OperTime = q.value(10).toString();
        rows << r;
    }
    return TRecordRead::Read;
}

TStoreAnswer<TRecordRead> ReadPatrols(QList<TPatrolRow>& rows)
{
    rows.clear();
    QSqlQuery q = ForwardQuery();
    if (!OpenSQL(q, QStringLiteral("select a.patrol_index, a.card_holder, a.room_code, a.patrol_time, a.patrol_flag,"
                                   " a.card_type, a.card_no, a.subcard_no, b.oper_code, b.oper_time from zqpatrols a"
                                   " left join zqCard b on a.card_type = b.card_type and a.card_no = b.card_no"
                                   " and a.subcard_no = b.subcard_no"
                                   " where a.card_type = 32 order by a.patrol_index, b.card_index")))
        return TRecordRead::Failed;
    QSet<int> listed;
    while (q.next()) {
        TPatrolRow r;
        r.PatrolIndex = q.value(0).toInt();
        // A security card with two zqCard rows is listed once.
        if (listed.contains(r.PatrolIndex)) continue;
        listed.insert(r.PatrolIndex);
        r.CardHolder = q.value(1).toString();
        r.RoomName = q.value(2).toString();
        r.PatrolTime = q.value(3).toString();
        r.PatrolFlag = q.value(4).toInt();
        r.CardType = q.value(5).toInt();
        r.CardNo = q.value(6).toInt();
        r.SubNo = q.value(7).toInt();
        r.OperCode = q.value(8).toString();
        r.OperTime = q.value(9).toString();
        rows << r;
    }
    return TRecordRead::Read;
}

TStoreResult SaveOpenRecords(const QList<TEntryRow>& rows, TRecordSaveCount* count, ICardProgress* progress)
{
    TRecordSaveCount counted;
    TTransaction transaction(TTransactionLock::Write);
    if (!transaction.Active() || !LockRecordSaving(1)) return false;
    QList<int> fresh;
    if (!NewRecords<TEntryRow>(rows, IsUnfilledEntry, IsUnreadableEntry, OpenRecordKey, KeptOpenRecords, fresh, counted, progress))
        return false;
    const QStringList columns = kEntryColumns.mid(1);
    if (!InsertRows(QStringLiteral("zqOpenRecord"), columns, int(fresh.size()),
                    [&](int i) { return EntryValues(rows[fresh[i]], false); }))
        return false;
    if (!fresh.isEmpty() &&
        !WriteOperatorLog(QStringLiteral("LOG_0065"), {QString::number(fresh.size()), QString::number(rows.size())}))
        return false;
    if (!transaction.Commit()) return false;
    counted.Added = int(fresh.size());
    if (count) *count = counted;
    return true;
}

TStoreResult SavePatrolRecords(const QList<TPatrolRow>& rows, TRecordSaveCount* count, ICardProgress* progress)
{
    TRecordSaveCount counted;
    TTransaction transaction(TTransactionLock::Write);
    if (!transaction.Active() || !LockRecordSaving(2)) return false;
    QList<int> fresh;
    if (!NewRecords<TPatrolRow>(rows, IsUnfilledPatrol, nullptr, PatrolRecordKey, KeptPatrolRecords, fresh, counted, progress))
        return false;
    const QStringList columns = kPatrolColumns.mid(1);
    if (!InsertRows(QStringLiteral("zqpatrolrecords"), columns, int(fresh.size()),
                    [&](int i) { return PatrolValues(rows[fresh[i]], false); }))
        return false;
    if (!fresh.isEmpty() &&
        !WriteOperatorLog(QStringLiteral("LOG_0066"), {QString::number(fresh.size()), QString::number(rows.size())}))
        return false;
    if (!transaction.Commit()) return false;
    counted.Added = int(fresh.size());
    if (count) *count = counted;
    return true;
}
