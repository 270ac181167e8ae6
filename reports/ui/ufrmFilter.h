#pragma once
// The filter dialog of a data query page: five condition rows, each a tick, the
// column, an operator of the column's kind and the value. OK returns the complete
// rows' conditions; Cancel returns none and leaves the page as it is.
#include "config/ui/ufrmBase.h"
#include "reports/uDataFilter.h"

#include <QVector>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QTabWidget;

class TfrmFilter : public TfrmBase {
    Q_OBJECT
public:
    static constexpr int kRows = 5;

    // captions: the list's column captions, in column order; current: the page's
    // conditions in force, shown ticked.
    TfrmFilter(const TDataPageInfo& page, const QStringList& captions, const TFilterConditions& current,
               QWidget* parent = nullptr);

    // The conditions of the ticked rows with a column, an operator and a value, in
    // row order (after OK; empty after Cancel).
    const TFilterConditions& Conditions() const { return m_conditions; }

    QTabWidget* pgcFilter = nullptr;
    QCheckBox* cbSelect[kRows] = {};
    QComboBox* cbCond[kRows] = {};
    QComboBox* cbCompare[kRows] = {};
    QLineEdit* edtCond[kRows] = {};
    QPushButton* bbtnOK = nullptr;
    QPushButton* bbtnCancel = nullptr;

private:
    void SelectChanged(int row);
    void FieldChosen(int row);
    void Accept();
    void Cancel();

    const TDataPageInfo& m_page;
    TFilterConditions m_conditions;
};
