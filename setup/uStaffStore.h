#pragma once
// Departments (zqBase rows of type 0) and employees (zqEmployee) through the data
// module, without a window. Names are unique without regard to case (Unicode case
// folding, the same on both kinds of database); every value is bound.
#include "db/udmMain.h"
#include "setup/uRowSet.h"
#include "setup/uSetupEdit.h"

#include <QList>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

struct TDepartment {
    int No = 0;
    QString Name;
};

// The departments in number order.
TStoreResult ReadDepartments(QList<TDepartment>* departments);
// The same as rows with the fields base_no and base_name.
TStoreResult ReadDepartmentRows(TRowSet* rows);
// Adds a department with the lowest free number below the limit; *no is that number.
TStoreAnswer<TSetupEdit> AddDepartment(const QString& name, int limit, int* no);
// Renames department no (no check for a duplicate name). A blank name gives NoName
// in both.
TStoreAnswer<TSetupEdit> RenameDepartment(int no, const QString& name);
// Deletes the department with this number and name. One that still has employees is
// not deleted: InUse, their number in inUse->Employees.
TStoreAnswer<TSetupEdit> DeleteDepartment(int no, const QString& name, TRowsInUse* inUse = nullptr);

struct TEmployee {
    int No = -1;
    QString Code;
    QString Name;
    int Sex = 0;
    QString CardNo;
    int DeptNo = 0;
    QString Phone;
    QString Address;
};

// The employee list: every employee of an existing department with its department's
// columns and emp_sex1, the sex text of the active language, ordered by number.
struct TStaffSQL {
    QString Text;
    QVariantList Params;
};
TStaffSQL EmployeeListSQL();
TStoreResult ReadEmployeeList(TRowSet* rows);

// The employee with this number; found is false when there is none.
TStoreResult FindEmployee(int no, TEmployee* employee, bool* found);
// The lowest employee number from 0 below the limit that is free; -1 when none is.
TStoreResult NextEmployeeNumber(int limit, int* no);
// Adds the employee under the lowest free number (put into employee.No; -1 when
// every number is taken). A blank name gives NoName.
TStoreAnswer<TSetupEdit> AddEmployee(TEmployee* employee, int limit);
// Changes every column of the employee but the name, which stays as it was added: a
// name other than the stored one changes nothing and gives NameFixed.
TStoreAnswer<TSetupEdit> ModifyEmployee(const TEmployee& employee);
TStoreAnswer<TSetupEdit> DeleteEmployee(int no);
