#pragma once
// The lift frame: the lifts with their controller addresses, and the lift control
// page (building, floors served and time section of each lift), one page at a time.
#include "config/ui/ufmBase.h"

#include "setup/uLiftStore.h"

#include <QList>

class QComboBox;
class QLineEdit;
class QPushButton;
class QStandardItemModel;
class QTabWidget;
class QTableView;
class QTreeWidget;
class QTreeWidgetItem;
class TTreeCombo;

class TfmLift : public TfmBase {
    Q_OBJECT
public:
    static constexpr int pgLift = 0, pgLiftControl = 1;

    explicit TfmLift(QWidget* host);
    // mode: the page (above 1 means the first); data is not used.
    void InitFrame(int mode, int data) override;
    int Page() const;

    void AddLift();
    void ModifyLift();
    void DeleteLift();
    void Save();
    // Fills the editors (lift page) or the building, floors and time section (lift
    // control page) from the current row of the page's grid.
    void ShowCurrentRow();
    // The floor tree of a building, every floor unticked.
    void BuildFloorTree(int blockNo);

private:
    QWidget* BuildLiftPage();
    QWidget* BuildControlPage();
    QTableView* MakeGrid(const char* name, QStandardItemModel* model);
    QTableView* PageGrid() const;
    const TLiftRow* CurrentLift() const;
    void ShowPage();
    void FillBlockCombo();
    void RefreshLifts();
    void ShowNumber(int liftNo);

    QList<TLiftRow> m_lifts;
    int m_liftNo = 0;  // the lift last clicked on the lift control page

    QTabWidget* pgcLift = nullptr;
    QStandardItemModel* m_liftModel = nullptr;
    QStandardItemModel* m_controlModel = nullptr;
    QTableView* dbgLift = nullptr;
    QLineEdit* edtLiftName = nullptr;
    QLineEdit* edtLiftNo = nullptr;
    QLineEdit* edtBeginAddr = nullptr;
    QLineEdit* edtEndAddr = nullptr;
    QPushButton* bbtnAddLift = nullptr;
    QPushButton* bbtnModifyLift = nullptr;
    QPushButton* bbtnDeleteLift = nullptr;
    QTableView* dbgLiftControl = nullptr;
    QComboBox* cbBlock = nullptr;
    QTreeWidget* tvControlFloors = nullptr;
    TTreeCombo* cbTimeSection = nullptr;
    QPushButton* bbtnSave = nullptr;
};
