#pragma once
// The staff frame: departments and employees, one page at a time. The page index,
// kept in the page control's Tag, selects what the shared handlers do.
#include "config/ui/ufmBase.h"

#include <QStringList>
#include <QVariant>

class QComboBox;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTableView;
struct TEmployee;
class TRowSet;
class TRowSetModel;

class TfmStaff : public TfmBase {
    Q_OBJECT
public:
    static constexpr int pgDepartment = 0, pgEmployee = 1;

    explicit TfmStaff(QWidget* host);
    // mode: the page (above 1 means the first); data is not used.
    void InitFrame(int mode, int data) override;
    int Page() const;

    void AddDepartment();
    void ModifyDepartment();
    void DeleteDepartment();
    void AddEmployee();
    void ModifyEmployee();
    void DeleteEmployee();
    // Fills the editors from the current row of the page's grid.
    void ShowCurrentRow();

private:
    // A grid with fixed columns; its model keeps the rows it shows.
    struct TGrid {
        QTableView* View = nullptr;
        TRowSetModel* Model = nullptr;
    };
    QWidget* BuildDepartmentPage();
    QWidget* BuildEmployeePage();
    TGrid MakeGrid(const char* name, const QStringList& fields, const QStringList& titles, QWidget* parent);
    // Shows the rows and stands on the row whose key field has the value (else the first).
    void FillGrid(TGrid& grid, const TRowSet& rows, const QString& keyField, const QVariant& key);
    // The current row of the grid; -1 when none is current.
    int CurrentRow(const TGrid& grid) const;
    // A field of the current row; invalid when no row is current.
    QVariant CurrentValue(const TGrid& grid, const char* field) const;
    // After a delete no row is current, so a second Delete cannot take another row.
    void StandOnNoRow(TGrid& grid);
    void ClearEmployeeEditors();

    void ShowPage();
    void RefreshDepartments(const QVariant& selectNo = QVariant());
    void FillDeptCombo();
    void RefreshEmployees(const QVariant& selectNo = QVariant());
    // The department editor's choice as the Add and Modify store it: its number.
    bool ChosenDepartment(int* no) const;
    // Takes the employee's details (not the name) and department from the editors;
    // false, with the message shown, when no department is chosen.
    bool ReadEmployeeEditors(TEmployee* e);
    void ShowDepartmentOf(const QVariant& deptNo);

    QTabWidget* pgcEmployee = nullptr;
    TGrid m_base, m_employee;
    QLineEdit* edtDeptName = nullptr;
    QPushButton* bbtnAddBase = nullptr;
    QPushButton* bbtnModifyBase = nullptr;
    QPushButton* bbtnDeleteBase = nullptr;
    QLineEdit* edtEmpName = nullptr;
    QLineEdit* edtEmpCode = nullptr;
    QComboBox* cbSex = nullptr;
    QLineEdit* edtEmpCardNo = nullptr;
    QComboBox* cbDept = nullptr;
    QLineEdit* edtPhone = nullptr;
    QLineEdit* edtAddress = nullptr;
    QLineEdit* edtEmpNo = nullptr;
    QPushButton* bbtnAddEmployee = nullptr;
    QPushButton* bbtnModifyEmployee = nullptr;
    QPushButton* bbtnDeleteEmployee = nullptr;
};
