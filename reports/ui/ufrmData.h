#pragma once
// The data query: one page per kind of stored row (rooms, cards, guests, opening
// records, relets, the operator log, patrol records), each a read-only list that
// is read again whenever its page is shown, narrowed by the filter's conditions,
// sorted by a click on a column heading, and printed through the print preview.
#include "config/ui/ufrmBase.h"
#include "reports/uDataFilter.h"

#include <QVector>

class QPushButton;
class QTabWidget;
class QTreeView;
class TRowListModel;

class TfrmData : public TfrmBase {
    Q_OBJECT
public:
    explicit TfrmData(QWidget* parent = nullptr);

    TDataPage CurrentPage() const;
    void ShowPage(TDataPage page);
    QTreeView* List(TDataPage page) const { return m_lists.at(static_cast<int>(page)); }
    // The rows of a page's list (read a part at a time).
    TRowListModel* Rows(TDataPage page) const { return m_rows.at(static_cast<int>(page)); }
    // The conditions in force on a page (kept while the dialog is open).
    const TFilterConditions& Conditions(TDataPage page) const { return m_conditions.at(static_cast<int>(page)); }
    // Reads the current page again with its conditions; false when the query failed
    // (the box has been shown and the list is as it was).
    bool RefreshPage();

    QTabWidget* pgcData = nullptr;
    QPushButton* bbtnQuery = nullptr;
    QPushButton* bbtnPrint = nullptr;
    QPushButton* bbtnCancel = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void Query();
    void Print();
    bool ReadPage(TDataPage page, const TFilterConditions& conditions);

    QVector<QTreeView*> m_lists;
    QVector<TRowListModel*> m_rows;
    QVector<TFilterConditions> m_conditions;
    bool m_shown = false;
};
