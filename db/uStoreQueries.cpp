/*
 * Reads numbers, counts and names for the stores through the current thread's data module and
 * decides in memory what is free or taken. The readers open a forward-only query with OpenSQL and
 * give up before reading a row if it fails. Output values are reset first, so a failed call leaves
 * an empty set, 0 or -1, and only the returned result tells that from a real answer.
 */
#include "db/uStoreQueries.h"

#include "db/udmMain.h"

#include <QSqlQuery>

QSqlQuery ForwardQuery()
{
    QSqlQuery q = dmMain() ? dmMain()->NewQuery() : QSqlQuery();
    q.setForwardOnly(true);
    return q;
}

QSqlQuery CursorQuery()
{
    QSqlQuery q = dmMain() ? dmMain()->NewQuery() : QSqlQuery();
    // Without a data module IsServer is not asked and the query stays forward-only.
    q.setForwardOnly(!(dmMain() && dmMain()->IsServer()));
    return q;
}

TStoreResult ReadNumbers(const QString& sql, QSet<int>* numbers, const QVariantList& params)
{
    numbers->clear();
    QSqlQuery q = ForwardQuery();
    if (!OpenSQL(q, sql, params))
        return false;
    // A null would convert to 0 and make number 0 look used.
    while (q.next())
        if (!q.value(0).isNull())
            numbers->insert(q.value(0).toInt());
    return true;
}

TStoreResult CountRows(const QString& sql, const QVariantList& params, int* count)
{
    *count = 0;
    QSqlQuery q = ForwardQuery();
    if (!OpenSQL(q, sql, params))
        return false;
    // No row at all still succeeds, with the count left at 0.
    if (q.next())
        *count = q.value(0).toInt();
    return true;
}

int LowestFreeNumber(const QSet<int>& used, int limit)
{
    // With 0, 1 and 3 used and a limit of 5 this gives 2; a limit of 0 gives -1.
    for (int n = 0; n < limit; ++n)
        if (!used.contains(n))
            return n;
    return -1;
}

TStoreAnswer<TFreeNumber> LowestFreeRowNumber(const QString& table, const QString& column, int limit, int* number)
{
    *number = -1;
    QSet<int> used;
    if (!ReadNumbers(QStringLiteral("select %1 from %2").arg(column, table), &used))
        return TFreeNumber::Failed;
    *number = LowestFreeNumber(used, limit);
    return *number < 0 ? TFreeNumber::Full : TFreeNumber::Free;
}

bool SameName(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

TStoreAnswer<TNameCheck> CheckName(const QString& table, const QString& column, const QString& name, const QString& keyColumn,
                     const QVariant& skipKey)
{
    QSqlQuery q = ForwardQuery();
    // Without a key column the name column is selected twice, which keeps value(1) valid.
    const QString key = keyColumn.isEmpty() ? column : keyColumn;
    if (!OpenSQL(q, QStringLiteral("select %1, %2 from %3").arg(column, key, table)))
        return TNameCheck::Failed;
    const QString skip = skipKey.toString();
    while (q.next()) {
        if (!SameName(q.value(0).toString(), name))
            continue;
        // Keys compare as text, so 7 matches "7"; the search goes on, as another row may hold the
        // name.
        if (!keyColumn.isEmpty() && q.value(1).toString() == skip)
            continue;
        return TNameCheck::Taken;
    }
    return TNameCheck::Free;
}

int RunSQLCount(const QString& sql, const QVariantList& params)
{
    if (TdmMain* dm = dmMain())
        return dm->RunSQLCount(sql, params);
    RunSQL(sql, params);  // shows the box of the missing data module
    return -1;
}
