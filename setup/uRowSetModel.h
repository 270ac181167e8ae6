#pragma once
// A row set shown in fixed columns, one per field name. The columns are looked up
// once when the rows are set, so a cell is read straight from its row. The header
// keeps the titles in the display role and the field names in the user role (the
// language file's column keys).
#include "setup/uRowSet.h"

#include <QAbstractTableModel>
#include <QVector>

class TRowSetModel : public QAbstractTableModel {
public:
    TRowSetModel(const QStringList& fields, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    // The display text of a cell: the value as text, empty for NULL or a field the
    // rows do not have.
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    bool setHeaderData(int section, Qt::Orientation orientation, const QVariant& value, int role) override;

    void SetRows(const TRowSet& rows);
    const TRowSet& Rows() const { return m_rows; }

private:
    QStringList m_fields, m_titles, m_keys;
    TRowSet m_rows;
    QVector<int> m_columns;  // the row set's column of each shown field, -1 when missing
};
