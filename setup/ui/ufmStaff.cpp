#include "setup/ui/ufmStaff.h"

#include "config/uLanguage.h"
#include "config/uPrompter.h"
#include "config/uSettings.h"
#include "config/ui/uBusyButtons.h"
#include "config/ui/uControls.h"
#include "setup/uRoomRules.h"
#include "setup/uRowSetModel.h"
#include "setup/uStaffStore.h"
#include "config/ui/uMakeControls.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

#include <iterator>

namespace {
void Info(const char* key) { ShowInfo(LangText(QLatin1String(key))); }

// Converts a field to a number and reports through ok whether it held one. The null test comes
// first so that a null field cannot pass as a genuine 0.
int NumberOf(const QVariant& v, bool* ok)
{
    *ok = v.isValid() && !v.isNull();
    // toInt sets ok again, so text that is not a number also ends as false with 0.
    return *ok ? v.toInt(ok) : 0;
}
}  // namespace

// The tab order must match pgDepartment and pgEmployee, which InitFrame uses as tab indexes.
TfmStaff::TfmStaff(QWidget* host) : TfmBase(host)
{
    setObjectName(QStringLiteral("fmStaff"));
    pgcEmployee = new QTabWidget(this);
    pgcEmployee->setObjectName(QStringLiteral("pgcEmployee"));
    pgcEmployee->addTab(BuildDepartmentPage(), QStringLiteral("Department Setting"));
    pgcEmployee->addTab(BuildEmployeePage(), QStringLiteral("Employee Setting"));
    HideAllPages(pgcEmployee);
    auto* main = new QVBoxLayout(this);
    main->setContentsMargins(4, 4, 4, 4);
    main->addWidget(pgcEmployee);
    InitLanguage();
}

// Builds a grid whose model is a child of its view, so the two are destroyed together.
TfmStaff::TGrid TfmStaff::MakeGrid(const char* name, const QStringList& fields, const QStringList& titles,
                                   QWidget* parent)
{
    TGrid g;
    g.View = new QTableView(parent);
    g.View->setObjectName(QLatin1String(name));
    g.Model = new TRowSetModel(fields, g.View);
    SetColumnTitles(g.Model, fields, titles);
    g.View->setModel(g.Model);
    SetUpRowGrid(g.View);
    g.View->verticalHeader()->hide();
    // Only a click fills the editors. Making a row current from code does not, which is why
    // InitFrame calls ShowCurrentRow itself and why typed text survives a refresh.
    connect(g.View, &QTableView::clicked, this, [this] { ShowCurrentRow(); });
    return g;
}

QWidget* TfmStaff::BuildDepartmentPage()
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("tsBase"));
    m_base = MakeGrid("dbgBase", {"base_no", "base_name"}, {"No.", "Department"}, page);
    m_base.View->setColumnWidth(0, 70);
    edtDeptName = MakeEdit("edtDeptName", 20, page);
    bbtnAddBase = MakeButton("bbtnAddBase", "&Add", page);
    bbtnModifyBase = MakeButton("bbtnModifyBase", "&Modify", page);
    bbtnDeleteBase = MakeButton("bbtnDeleteBase", "&Delete", page);

    auto* editors = new QHBoxLayout;
    editors->addWidget(MakeLabel("lblDeptName", "Department Name:", edtDeptName, page));
    editors->addWidget(edtDeptName, 1);
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(m_base.View, 1);
    layout->addLayout(editors);
    layout->addLayout(ButtonRow({bbtnAddBase, bbtnModifyBase, bbtnDeleteBase}));

    connect(bbtnAddBase, &QPushButton::clicked, this, &TfmStaff::AddDepartment);
    connect(bbtnModifyBase, &QPushButton::clicked, this, &TfmStaff::ModifyDepartment);
    connect(bbtnDeleteBase, &QPushButton::clicked, this, &TfmStaff::DeleteDepartment);
    return page;
}

QWidget* TfmStaff::BuildEmployeePage()
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("tsEmployee"));
    // These are only the visible columns. ShowCurrentRow also reads dept_no and emp_sex, so the
    // rows must carry those fields although no column shows them.
    m_employee = MakeGrid("dbgEmployee",
                          {"emp_no", "emp_name", "emp_code", "emp_sex1", "emp_cardno", "base_name", "emp_phone",
                           "emp_address"},
                          {"No.", "Name", "Employee No.", "Sex", "ID Card No.", "Department", "Telephone", "Address"},
                          page);
    // Seven starting widths for eight columns; the address column gets none. FillGrid fits all
    // columns to their contents once rows arrive.
    const int widths[] = {36, 70, 80, 50, 120, 90, 80};
    for (int i = 0; i < int(std::size(widths)); ++i)
        m_employee.View->setColumnWidth(i, widths[i]);
    edtEmpName = MakeEdit("edtEmpName", 10, page);
    edtEmpCode = MakeEdit("edtEmpCode", 8, page);
    cbSex = new QComboBox(page);
    cbSex->setObjectName(QStringLiteral("cbSex"));
    edtEmpCardNo = MakeEdit("edtEmpCardNo", 16, page);
    cbDept = new QComboBox(page);
    cbDept->setObjectName(QStringLiteral("cbDept"));
    edtPhone = MakeEdit("edtPhone", 20, page);
    edtAddress = MakeEdit("edtAddress", 40, page);
    // Holds the number of the employee in the editors. It is hidden and read-only, so it changes
    // only through code: a row shown, an employee added, or the editors cleared.
    edtEmpNo = MakeEdit("edtEmpNo", 10, page);
    edtEmpNo->setReadOnly(true);
    edtEmpNo->hide();
    bbtnAddEmployee = MakeButton("bbtnAddEmployee", "&Add", page);
    bbtnModifyEmployee = MakeButton("bbtnModifyEmployee", "&Modify", page);
    bbtnDeleteEmployee = MakeButton("bbtnDeleteEmployee", "&Delete", page);

    QGridLayout* editors = LabeledGrid({
        {"lblEmpName", "Name:", edtEmpName},
        {"lblEmpCode", "Employee No.:", edtEmpCode},
        {"lblSex", "Sex:", cbSex},
        {"lblEmpCardNo", "ID Card No.:", edtEmpCardNo},
        {"lblDept", "Department:", cbDept},
        {"lblPhone", "Telephone:", edtPhone},
    }, page);
    editors->addWidget(MakeLabel("lblAddress", "Address:", edtAddress, page), 3, 0);
    editors->addWidget(edtAddress, 3, 1, 1, 3);
    editors->setColumnStretch(1, 1);
    editors->setColumnStretch(3, 1);
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(m_employee.View, 1);
    layout->addLayout(editors);
    layout->addWidget(edtEmpNo);
    layout->addLayout(ButtonRow({bbtnAddEmployee, bbtnModifyEmployee, bbtnDeleteEmployee}));

    connect(bbtnAddEmployee, &QPushButton::clicked, this, &TfmStaff::AddEmployee);
    connect(bbtnModifyEmployee, &QPushButton::clicked, this, &TfmStaff::ModifyEmployee);
    connect(bbtnDeleteEmployee, &QPushButton::clicked, this, &TfmStaff::DeleteEmployee);
    // Reads the list again when the user picks a department and keeps the same employee current.
    // Code that sets this combo box blocks its signals to avoid that extra read.
    connect(cbDept, qOverload<int>(&QComboBox::currentIndexChanged), this, [this] {
        RefreshEmployees(CurrentValue(m_employee, "emp_no"));
    });
    return page;
}

void TfmStaff::InitFrame(int mode, int data)
{
    TfmBase::InitFrame(mode, data);
    const int page = mode == pgEmployee ? pgEmployee : pgDepartment;
    pgcEmployee->setTabVisible(page, true);
    pgcEmployee->setCurrentIndex(page);
    // The Tag must be set before ShowPage and ShowCurrentRow, which both branch on Page().
    SetTag(pgcEmployee, page);
    ShowPage();
    ShowCurrentRow();
}

int TfmStaff::Page() const { return TagOf(pgcEmployee); }

// On the employee page both combo boxes are filled before the rows are shown, because
// ShowCurrentRow selects entries in them.
void TfmStaff::ShowPage()
{
    if (Page() == pgDepartment) {
        RefreshDepartments();
        return;
    }
    {
        const QSignalBlocker block(cbSex);
        cbSex->clear();
        // The position of an entry is the number stored as the employee's sex, so the order of
        // these two texts must not change.
        cbSex->addItems({LangText(QStringLiteral("DB_MSG_0071")), LangText(QStringLiteral("DB_MSG_0072"))});
        cbSex->setCurrentIndex(0);
    }
    FillDeptCombo();
    RefreshEmployees();
}

// ---------------------------------------------------------------- grids

void TfmStaff::FillGrid(TGrid& grid, const TRowSet& rows, const QString& keyField, const QVariant& key)
{
    grid.Model->SetRows(rows);
    // As wide as the captions and the rows in view need.
    grid.View->resizeColumnsToContents();
    // Falls back to the first row when no key is given or the key is not found. With the numbers
    // 3, 5 and 7, key 5 makes row 1 current and key 9 makes row 0 current; an empty list sets no
    // row.
    int current = rows.IsEmpty() ? -1 : 0;
    if (key.isValid()) {
        const int found = rows.FindText(keyField, key.toString());
        if (found >= 0)
            current = found;
    }
    if (current >= 0)
        grid.View->setCurrentIndex(grid.Model->index(current, 0));
}

// Returns -1 when nothing is current. The upper bound is tested too, so a caller never reads past
// the rows the model holds now.
int TfmStaff::CurrentRow(const TGrid& grid) const
{
    const int row = grid.View->currentIndex().row();
    return row >= 0 && row < grid.Model->Rows().Count() ? row : -1;
}

// Gives an invalid value when no row is current, which FillGrid in turn takes as "no key".
QVariant TfmStaff::CurrentValue(const TGrid& grid, const char* field) const
{
    const int row = CurrentRow(grid);
    return row < 0 ? QVariant() : grid.Model->Rows().Value(row, QLatin1String(field));
}

// Must come after a refresh, because FillGrid makes the first row current and would undo it.
void TfmStaff::StandOnNoRow(TGrid& grid)
{
    grid.View->selectionModel()->clear();
    grid.View->setCurrentIndex(QModelIndex());
}

void TfmStaff::RefreshDepartments(const QVariant& selectNo)
{
    TRowSet rows;
    ShowOutcome(ReadDepartmentRows(&rows));
    FillGrid(m_base, rows, QStringLiteral("base_no"), selectNo);
}

void TfmStaff::FillDeptCombo()
{
    QList<TDepartment> departments;
    ShowOutcome(ReadDepartments(&departments));
    const QSignalBlocker block(cbDept);
    cbDept->clear();
    for (const TDepartment& d : departments)
        cbDept->addItem(NumberedEntry(d.No, d.Name), d.No);
    cbDept->setCurrentIndex(departments.isEmpty() ? -1 : 0);
}

void TfmStaff::RefreshEmployees(const QVariant& selectNo)
{
    TRowSet rows;
    ShowOutcome(ReadEmployeeList(&rows));
    FillGrid(m_employee, rows, QStringLiteral("emp_no"), selectNo);
}

// Leaves the editors as they are when no row is current, so it cannot be used to empty them.
void TfmStaff::ShowCurrentRow()
{
    if (Page() == pgDepartment) {
        if (CurrentRow(m_base) >= 0)
            edtDeptName->setText(CurrentValue(m_base, "base_name").toString());
        return;
    }
    if (CurrentRow(m_employee) < 0)
        return;
    const auto field = [this](const char* name) { return CurrentValue(m_employee, name); };
    ShowDepartmentOf(field("dept_no"));
    edtEmpNo->setText(field("emp_no").toString());
    edtEmpCode->setText(field("emp_code").toString());
    edtEmpName->setText(field("emp_name").toString());
    edtEmpCardNo->setText(field("emp_cardno").toString());
    edtPhone->setText(field("emp_phone").toString());
    edtAddress->setText(field("emp_address").toString());
    bool ok = false;
    const int sex = NumberOf(field("emp_sex"), &ok);
    // A null, non-numeric or out-of-range value shows the first entry: with two entries, 1 selects
    // the second, while 2 or a null selects the first.
    cbSex->setCurrentIndex(ok && sex >= 0 && sex < cbSex->count() ? sex : 0);
}

void TfmStaff::ShowDepartmentOf(const QVariant& deptNo)
{
    // No department, or one that is not in the list, gives -1 and leaves the combo box without a
    // choice. It does not fall back to the first entry, which would show a department the employee
    // does not have.
    const int at = deptNo.isNull() ? -1 : cbDept->findData(deptNo.toInt());
    // The list is not run again for a row click: it shows the same rows.
    const QSignalBlocker block(cbDept);
    cbDept->setCurrentIndex(at);
}

bool TfmStaff::ChosenDepartment(int* no) const
{
    return EntryNumber(cbDept->currentText(), no);
}

// Fills everything except the name and number, which the callers set. On false the record is only
// partly filled and must not be stored.
bool TfmStaff::ReadEmployeeEditors(TEmployee* e)
{
    e->Code = edtEmpCode->text();
    // A combo box without a choice has index -1, which is stored as 0.
    e->Sex = qMax(0, cbSex->currentIndex());
    e->CardNo = edtEmpCardNo->text();
    e->Phone = edtPhone->text();
    e->Address = edtAddress->text();
    // The department is stored by the number of the chosen entry, never its position.
    // Without one the employee would be stored but never listed.
    if (!ChosenDepartment(&e->DeptNo)) {
        ShowInfo(LangText(QStringLiteral("DB_MSG_0075")));
        cbDept->setFocus();
        return false;
    }
    return true;
}

// ---------------------------------------------------------------- departments

void TfmStaff::AddDepartment()
{
    const TBusyButtons busy{bbtnAddBase, bbtnModifyBase, bbtnDeleteBase};
    int no = -1;
    switch (ShowAnswer(::AddDepartment(edtDeptName->text(), Settings().MAX_DEPARTMENT, &no))) {
    case TSetupEdit::NoName:
        Info("DB_MSG_3020");
        edtDeptName->setFocus();
        return;
    case TSetupEdit::Full:
        Info("DB_MSG_0073");
        return;
    case TSetupEdit::NameInUse:
        Info("DB_MSG_0074");
        edtDeptName->setFocus();
        return;
    case TSetupEdit::Ok:
        RefreshDepartments(no);
        edtDeptName->setFocus();
        return;
    default:
        return;
    }
}

void TfmStaff::ModifyDepartment()
{
    const TBusyButtons busy{bbtnAddBase, bbtnModifyBase, bbtnDeleteBase};
    if (CurrentRow(m_base) < 0)
        return;
    const int no = CurrentValue(m_base, "base_no").toInt();
    switch (ShowAnswer(RenameDepartment(no, edtDeptName->text()))) {
    case TSetupEdit::NoName:
        Info("DB_MSG_3020");
        edtDeptName->setFocus();
        return;
    case TSetupEdit::Missing:
        // Reported as gone, not as a name in use: the department itself is missing.
        Info("DB_MSG_0075");
        RefreshDepartments();
        return;
    case TSetupEdit::Ok:
        RefreshDepartments(no);
        return;
    default:
        return;
    }
}

void TfmStaff::DeleteDepartment()
{
    const TBusyButtons busy{bbtnAddBase, bbtnModifyBase, bbtnDeleteBase};
    if (CurrentRow(m_base) < 0)
        return;
    const QString name = CurrentValue(m_base, "base_name").toString();
    if (!ConfirmDelete(QStringLiteral("DB_MSG_3016"), name))
        return;
    TRowsInUse inUse;
    switch (ShowAnswer(::DeleteDepartment(CurrentValue(m_base, "base_no").toInt(), name, &inUse))) {
    case TSetupEdit::InUse:
        ShowInfo(LangFormat(LangText(QStringLiteral("DB_MSG_3003")), {QString::number(inUse.Employees)}));
        return;
    case TSetupEdit::Missing:
        Info("DB_MSG_0075");
        RefreshDepartments();
        return;
    case TSetupEdit::Ok:
        RefreshDepartments();
        StandOnNoRow(m_base);
        edtDeptName->clear();
        return;
    default:
        return;
    }
}

// ---------------------------------------------------------------- employees

void TfmStaff::AddEmployee()
{
    const TBusyButtons busy{bbtnAddEmployee, bbtnModifyEmployee, bbtnDeleteEmployee};
    TEmployee e;
    e.Name = edtEmpName->text();
    if (BlankName(e.Name)) {
        Info("DB_MSG_3020");
        edtEmpName->setFocus();
        return;
    }
    if (!ReadEmployeeEditors(&e))
        return;
    const TSetupEdit result = ShowAnswer(::AddEmployee(&e, Settings().MAX_STAFF));
    if (result != TSetupEdit::Failed && e.No >= 0)
        edtEmpNo->setText(QString::number(e.No));
    switch (result) {
    case TSetupEdit::NameInUse:
        Info("DB_MSG_0078");
        edtEmpName->setFocus();
        return;
    case TSetupEdit::Ok:
        RefreshEmployees(e.No);
        // Ready for the next employee: nothing of this one's is stored again with the
        // next name. The number given stays in sight; the department and sex stay chosen.
        for (QLineEdit* edit : {edtEmpCode, edtEmpName, edtEmpCardNo, edtPhone, edtAddress})
            edit->clear();
        edtEmpName->setFocus();
        return;
    default:
        return;
    }
}

void TfmStaff::ModifyEmployee()
{
    const TBusyButtons busy{bbtnAddEmployee, bbtnModifyEmployee, bbtnDeleteEmployee};
    TEmployee e;
    bool ok = false;
    e.No = edtEmpNo->text().trimmed().toInt(&ok);
    if (!ok) {
        Info("DB_MSG_0079");
        return;
    }
    e.Name = edtEmpName->text();
    if (!ReadEmployeeEditors(&e))
        return;
    switch (ShowAnswer(::ModifyEmployee(e))) {
    case TSetupEdit::Missing:
        Info("DB_MSG_0079");
        return;
    case TSetupEdit::NameFixed:
        // The name stays as added: saying nothing would leave the new name on screen
        // as if it had been stored.
        Info("DB_MSG_3021");
        edtEmpName->setFocus();
        return;
    case TSetupEdit::Ok:
        RefreshEmployees(e.No);
        return;
    default:
        return;
    }
}

void TfmStaff::DeleteEmployee()
{
    const TBusyButtons busy{bbtnAddEmployee, bbtnModifyEmployee, bbtnDeleteEmployee};
    bool ok = false;
    const int no = edtEmpNo->text().trimmed().toInt(&ok);
    if (!ok) {
        Info("DB_MSG_0079");
        return;
    }
    TEmployee stored;
    bool found = false;
    if (!ShowOutcome(FindEmployee(no, &stored, &found)))
        return;
    if (!found) {
        Info("DB_MSG_0079");
        return;
    }
    if (!ConfirmDelete(QStringLiteral("DB_MSG_3017"), stored.Name))
        return;
    switch (ShowAnswer(::DeleteEmployee(no))) {
    case TSetupEdit::Missing:
        Info("DB_MSG_0079");
        return;
    case TSetupEdit::Ok:
        RefreshEmployees();
        StandOnNoRow(m_employee);
        ClearEmployeeEditors();
        return;
    default:
        return;
    }
}

// Includes the hidden number, so Modify and Delete refuse until a row is shown or an employee is
// added. The sex and department choices stay for the next entry.
void TfmStaff::ClearEmployeeEditors()
{
    for (QLineEdit* e : {edtEmpNo, edtEmpCode, edtEmpName, edtEmpCardNo, edtPhone, edtAddress})
        e->clear();
}
