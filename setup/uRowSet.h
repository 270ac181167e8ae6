#pragma once
// The rows of one query: the field names and their index once, each row a run of
// values in column order. A list of thousands of rows is read and shown without a
// field map per row; a single row becomes a field map only when asked for.
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

class QSqlQuery;

class TRowSet {
public:
    // Runs the query through the data module and keeps every row. On failure the set
    // is left empty and false is returned (StatementFailure says why).
    bool Read(const QString& sql, const QVariantList& params = {});
    // Keeps the remaining rows of a query that has been run.
    void ReadFrom(QSqlQuery& query);
    void Clear();

    int Count() const { return m_columns == 0 ? 0 : int(m_values.size() / m_columns); }
    bool IsEmpty() const { return Count() == 0; }
    // The field names in column order, in lower case.
    const QStringList& Fields() const { return m_fields; }
    // The column of a field, compared without regard to case; of equal names (a join
    // of tables sharing a column) the first. -1 for an unknown field.
    int FieldIndex(const QString& name) const;

    // An invalid QVariant for a row or column out of range.
    QVariant Value(int row, int column) const;
    QVariant Value(int row, const QString& name) const { return Value(row, FieldIndex(name)); }
    // The row as a map of lower-case field names (the first of equal names wins);
    // empty out of range.
    QVariantMap RowMap(int row) const;
    // The first row whose field reads as this text; -1 when none does.
    int FindText(const QString& name, const QString& text) const;

private:
    QStringList m_fields;
    QHash<QString, int> m_index;
    int m_columns = 0;
    QList<QVariant> m_values;  // row after row, m_columns values each
};
