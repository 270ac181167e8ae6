/*
 * Serves a row set to a Qt view through a fixed list of fields. SetRows copies the rows and
 * resolves each field name to its column there; data then goes from the shown column through
 * m_columns to the value. Titles and keys both start as the field names and are replaced through
 * setHeaderData, role by role.
 */
#include "setup/uRowSetModel.h"

TRowSetModel::TRowSetModel(const QStringList& fields, QObject* parent)
    : QAbstractTableModel(parent), m_fields(fields), m_titles(fields), m_keys(fields), m_columns(fields.size(), -1)
{
}

// A table has no child rows, so a valid parent has none.
int TRowSetModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : m_rows.Count(); }

int TRowSetModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : m_fields.size(); }

QVariant TRowSetModel::data(const QModelIndex& index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid() || index.column() >= m_columns.size())
        return QVariant();
    // A missing field has column -1, which Value answers with an invalid QVariant; that counts as
    // null and shows as empty text.
    const QVariant v = m_rows.Value(index.row(), m_columns.at(index.column()));
    return v.isNull() ? QString() : v.toString();
}

QVariant TRowSetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && section >= 0 && section < m_fields.size()) {
        if (role == Qt::DisplayRole)
            return m_titles.at(section);
        if (role == Qt::UserRole)
            return m_keys.at(section);
    }
    return QAbstractTableModel::headerData(section, orientation, role);
}

bool TRowSetModel::setHeaderData(int section, Qt::Orientation orientation, const QVariant& value, int role)
{
    if (orientation != Qt::Horizontal || section < 0 || section >= m_fields.size())
        return false;
    if (role == Qt::DisplayRole)
        m_titles[section] = value.toString();
    else if (role == Qt::UserRole)
        m_keys[section] = value.toString();
    else
        return false;
    emit headerDataChanged(orientation, section, section);
    return true;
}

void TRowSetModel::SetRows(const TRowSet& rows)
{
    // Views drop their indexes at the reset, so the rows and the column lookup change together
    // between the two calls.
    beginResetModel();
    m_rows = rows;
    for (int c = 0; c < m_fields.size(); ++c)
        m_columns[c] = m_rows.FieldIndex(m_fields.at(c));
    endResetModel();
}
