/*
 * Reads a query's result into one flat list of values, with the lower-case field names and a
 * name-to-column index beside it. Read runs the statement and hands the open query to ReadFrom;
 * both start from Clear, so nothing of an earlier result stays. Lookups turn a name into a column
 * first and then compute the value's place from row and column.
 */
#include "setup/uRowSet.h"

#include "db/udmMain.h"

#include <QSqlQuery>
#include <QSqlRecord>

bool TRowSet::Read(const QString& sql, const QVariantList& params)
{
    Clear();
    // Without a data module the query fails and the box says so.
    QSqlQuery q = dmMain() ? dmMain()->NewQuery() : QSqlQuery();
    q.setForwardOnly(true);
    if (!OpenSQL(q, sql, params))
        return false;
    ReadFrom(q);
    return true;
}

void TRowSet::ReadFrom(QSqlQuery& query)
{
    Clear();
    // The record of the query before its first row names the fields; asking it per
    // row would copy every field again.
    const QSqlRecord rec = query.record();
    m_columns = rec.count();
    for (int i = 0; i < m_columns; ++i) {
        const QString name = rec.fieldName(i).toLower();
        m_fields.append(name);
        if (!m_index.contains(name))
            m_index.insert(name, i);
    }
    // A result without fields holds no values, and Count answers 0 for it instead of dividing by
    // zero.
    if (m_columns == 0)
        return;
    while (query.next())
        for (int i = 0; i < m_columns; ++i)
            m_values.append(query.value(i));
}

void TRowSet::Clear()
{
    m_fields.clear();
    m_index.clear();
    m_columns = 0;
    m_values.clear();
}

int TRowSet::FieldIndex(const QString& name) const
{
    // The name is tried as given, so lower-case callers need no converted copy; "Emp_No" misses
    // here and is found as "emp_no" below.
    const auto it = m_index.constFind(name);
    if (it != m_index.constEnd())
        return it.value();
    return m_index.value(name.toLower(), -1);
}

QVariant TRowSet::Value(int row, int column) const
{
    if (row < 0 || row >= Count() || column < 0 || column >= m_columns)
        return QVariant();
    // With 3 columns, row 2 and column 1 is value 2 * 3 + 1 = 7.
    return m_values.at(qsizetype(row) * m_columns + column);
}

QVariantMap TRowSet::RowMap(int row) const
{
    QVariantMap map;
    if (row < 0 || row >= Count())
        return map;
    for (auto it = m_index.constBegin(); it != m_index.constEnd(); ++it)
        map.insert(it.key(), Value(row, it.value()));
    return map;
}

int TRowSet::FindText(const QString& name, const QString& text) const
{
    const int column = FieldIndex(name);
    if (column < 0)
        return -1;
    // The comparison is exact in case, and a NULL reads as empty text, so it matches an empty
    // search text.
    for (int r = 0; r < Count(); ++r)
        if (m_values.at(qsizetype(r) * m_columns + column).toString() == text)
            return r;
    return -1;
}
