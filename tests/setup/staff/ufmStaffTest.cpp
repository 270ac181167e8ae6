// The staff frame on a real database: lowest free numbers, names unique without
// regard to case, the sex texts, the department stored by its number, rows whose
// department is gone, and names with quotes and non-ASCII text.
#include "setup/ui/ufmStaff.h"

#include "config/uSettings.h"
#include "tests/setup/uFrameFixture.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

namespace {

class StaffFrameTest : public TFrameFixture<TfmStaff> {
protected:
    void Type(const char* edit, const QString& text) { Find<QLineEdit>(edit)->setText(text); }
    void AddDepartment(const QString& name)
    {
        Type("edtDeptName", name);
        Click("bbtnAddBase");
    }
    void AddEmployee(const QString& name)
    {
        Type("edtEmpName", name);
        Click("bbtnAddEmployee");
    }
    // The cell of the grid's row whose first column has the text.
    QString Cell(const char* grid, int column, const QString& key = QString())
    {
        QAbstractItemModel* m = Find<QTableView>(grid)->model();
        for (int r = 0; r < m->rowCount(); ++r)
            if (key.isNull() || m->index(r, 0).data().toString() == key)
                return m->index(r, column).data().toString();
        return "<none>";
    }
    QList<QVariantMap> Employee(int no) { return db.Rows("select * from zqEmployee where emp_no = ?", {no}); }

};

TEST_P(StaffFrameTest, DepartmentsTakeTheLowestFreeNumberAndUniqueNames)
{
    Settings().MAX_DEPARTMENT = 3;
    Show(TfmStaff::pgDepartment);
    const QString odd = QString::fromUtf8("O'Neil;--\"Kü\" 厨房");  // 16 of the 20 characters
    AddDepartment(odd);
    AddDepartment(QString::fromUtf8("Ärzte"));
    AddDepartment(QString::fromUtf8("ÄRZTE"));  // the same name in other letter case
    EXPECT_EQ(db.Boxes(), QStringList({db.Msg("DB_MSG_0074")}));
    AddDepartment("Bar");
    EXPECT_EQ(Column("dbgBase", 0), QStringList({"0", "1", "2"}));
    EXPECT_EQ(Cell("dbgBase", 1, "0"), odd);
    AddDepartment("Spa");  // all three numbers taken
    EXPECT_EQ(db.Boxes().last(), db.Msg("DB_MSG_0073"));

    // Deleting number 1 frees it for the next department.
    ClickRow("dbgBase", 1);
    EXPECT_EQ(Edit("edtDeptName"), QString::fromUtf8("Ärzte"));
    db.prompter->Answer(mbYes);
    Click("bbtnDeleteBase");
    AddDepartment("Spa");
    EXPECT_EQ(Cell("dbgBase", 1, "1"), "Spa");
    EXPECT_EQ(db.Rows("select * from zqBase where base_type = 0").size(), 3);
    EXPECT_EQ(db.Boxes().mid(2), QStringList{LangFormat(db.Msg("DB_MSG_3016"), {QString::fromUtf8("Ärzte")})});
}

TEST_P(StaffFrameTest, DepartmentsAreRenamedAndDeletedByTheCurrentRow)
{
    db.Run("insert into zqBase(base_no, base_name, base_type) values(0, 'Front', 0)");
    db.Run("insert into zqBase(base_no, base_name, base_type) values(1, 'Kitchen', 0)");
    db.Run("insert into zqBase(base_no, base_name, base_type) values(2, 'Owner', 1)");  // no department
    db.Run("insert into zqEmployee(emp_no, emp_name, dept_no) values(0, 'Cook', 1)");
    Show(TfmStaff::pgDepartment);
    EXPECT_EQ(Column("dbgBase", 1), QStringList({"Front", "Kitchen"}));
    EXPECT_EQ(Edit("edtDeptName"), "Front");  // the editors follow the first row

    ClickRow("dbgBase", 1);
    Type("edtDeptName", "Kitchen 'B'");
    Click("bbtnModifyBase");
    EXPECT_EQ(Column("dbgBase", 1), QStringList({"Front", "Kitchen 'B'"}));

    // A row deleted behind the frame's back is reported, both on rename and delete.
    db.Run("delete from zqBase where base_no = 1");
    Click("bbtnModifyBase");
    EXPECT_EQ(db.Boxes(), QStringList({db.Msg("DB_MSG_0075")}));
    ClickRow("dbgBase", 0);
    db.Run("update zqBase set base_name = 'Lobby' where base_no = 0");
    db.prompter->Answer(mbYes);
    Click("bbtnDeleteBase");
    EXPECT_EQ(db.Boxes().last(), db.Msg("DB_MSG_0075"));
    EXPECT_EQ(db.Rows("select * from zqBase where base_no = 0").size(), 1);

    // A department without employees goes; then no row is left to take.
    ClickRow("dbgBase", 0);
    db.prompter->Answer(mbYes);
    Click("bbtnDeleteBase");
    EXPECT_TRUE(db.Rows("select * from zqBase where base_type = 0").isEmpty());
    EXPECT_EQ(Employee(0).size(), 1);  // of the department deleted behind the frame's back
    Click("bbtnDeleteBase");  // nothing left: nothing happens
    Click("bbtnModifyBase");
    EXPECT_EQ(db.Boxes().size(), 4);
}

TEST_P(StaffFrameTest, EmployeesTakeTheLowestFreeNumber)
{
    db.Run("insert into zqBase(base_no, base_name, base_type) values(0, 'Front', 0)");
    Settings().MAX_STAFF = 11;
    Show(TfmStaff::pgEmployee);
    for (int i = 0; i < 10; ++i)
        AddEmployee(QString("Staff %1").arg(i));
    EXPECT_EQ(Edit("edtEmpNo"), "9");
    Type("edtEmpNo", "3");
    db.prompter->Answer(mbYes);
    Click("bbtnDeleteEmployee");
    EXPECT_EQ(db.Boxes(), QStringList{LangFormat(db.Msg("DB_MSG_3017"), {"Staff 3"})});
    db.prompter->Clear();
    AddEmployee("New");
    EXPECT_EQ(Edit("edtEmpNo"), "3");
    EXPECT_EQ(Employee(3).value(0).value("emp_name").toString(), "New");

    AddEmployee("staff 5");  // differs only in letter case
    EXPECT_EQ(db.Boxes(), QStringList({db.Msg("DB_MSG_0078")}));
    AddEmployee("Ten");
    AddEmployee("Eleven");  // all numbers taken: nothing added, nothing said
    EXPECT_EQ(db.Rows("select * from zqEmployee").size(), 11);
    EXPECT_EQ(db.Boxes().size(), 1);

    Type("edtEmpNo", "42");
    Click("bbtnDeleteEmployee");
    Click("bbtnModifyEmployee");
    EXPECT_EQ(db.Boxes().mid(1), QStringList({db.Msg("DB_MSG_0079"), db.Msg("DB_MSG_0079")}));
}

TEST_P(StaffFrameTest, EmployeesKeepTheirDepartmentByNumber)
{
    // A gap in the department numbers: the second entry is department 5.
    db.Run("insert into zqBase(base_no, base_name, base_type) values(0, 'Front', 0)");
    db.Run("insert into zqBase(base_no, base_name, base_type) values(5, 'Bar | Lounge', 0)");
    db.Run("insert into zqBase(base_no, base_name, base_type) values(7, 'Gone', 0)");
    Show(TfmStaff::pgEmployee);
    QComboBox* dept = Find<QComboBox>("cbDept");
    ASSERT_EQ(dept->count(), 3);
    EXPECT_EQ(dept->itemText(1), "5 | Bar | Lounge");
    QComboBox* sex = Find<QComboBox>("cbSex");
    EXPECT_EQ(sex->itemText(0), db.Msg("DB_MSG_0071"));
    EXPECT_EQ(sex->itemText(1), db.Msg("DB_MSG_0072"));

    const QString name = QString::fromUtf8("Zoë \"Z\"");
    dept->setCurrentIndex(1);
    sex->setCurrentIndex(1);
    Type("edtEmpCode", "E-01");
    Type("edtEmpCardNo", "1234567890123456");
    Type("edtPhone", "+86 10 1234");
    Type("edtAddress", QString::fromUtf8("1 Rue de l'Église; --"));
    AddEmployee(name);
    auto row = Employee(0).value(0);
    EXPECT_EQ(row.value("dept_no").toInt(), 5);
    EXPECT_EQ(row.value("emp_sex").toInt(), 1);
    EXPECT_EQ(row.value("emp_name").toString(), name);
    EXPECT_EQ(row.value("emp_address").toString(), QString::fromUtf8("1 Rue de l'Église; --"));
    EXPECT_EQ(Cell("dbgEmployee", 3, "0"), db.Msg("DB_MSG_0072"));  // emp_sex1
    EXPECT_EQ(Cell("dbgEmployee", 5, "0"), "Bar | Lounge");         // base_name
    // The editors are ready for the next employee, who gets nothing of the first's.
    for (const char* edit : {"edtEmpName", "edtEmpCode", "edtEmpCardNo", "edtPhone", "edtAddress"})
        EXPECT_EQ(Edit(edit), "") << edit;
    EXPECT_EQ(Edit("edtEmpNo"), "0");
    AddEmployee("Second");
    auto second = Employee(1).value(0);
    EXPECT_EQ(second.value("emp_phone").toString(), "");
    EXPECT_EQ(second.value("emp_address").toString(), "");
    EXPECT_EQ(second.value("dept_no").toInt(), 5);
    ClickRow("dbgEmployee", 0);
    ASSERT_EQ(Edit("edtEmpName"), name);

    // Modify stores the chosen department's number; it keeps the name, and refuses a
    // changed one instead of dropping it unsaid.
    dept->setCurrentIndex(2);
    sex->setCurrentIndex(0);
    Type("edtEmpName", "Renamed");
    Type("edtPhone", "");
    Click("bbtnModifyEmployee");
    EXPECT_EQ(db.Boxes(), QStringList{db.Msg("DB_MSG_3021")});
    EXPECT_EQ(Employee(0).value(0).value("dept_no").toInt(), 5);  // nothing changed
    db.prompter->Clear();
    Type("edtEmpName", name);
    Click("bbtnModifyEmployee");
    row = Employee(0).value(0);
    EXPECT_EQ(row.value("dept_no").toInt(), 7);
    EXPECT_EQ(row.value("emp_sex").toInt(), 0);
    EXPECT_EQ(row.value("emp_name").toString(), name);
    EXPECT_EQ(row.value("emp_phone").toString(), "");
    EXPECT_EQ(Cell("dbgEmployee", 3, "0"), db.Msg("DB_MSG_0071"));

    // A row click brings the stored values back into the editors.
    Type("edtEmpName", "");
    dept->setCurrentIndex(0);
    ClickRow("dbgEmployee", 0);
    EXPECT_EQ(Edit("edtEmpName"), name);
    EXPECT_EQ(Edit("edtEmpCode"), "E-01");
    EXPECT_EQ(dept->currentText(), "7 | Gone");

    // Once its department is gone the employee is kept but no longer listed.
    db.Run("delete from zqBase where base_no = 7");
    Show(TfmStaff::pgEmployee);
    EXPECT_EQ(Column("dbgEmployee", 1), QStringList{"Second"});
    EXPECT_EQ(Employee(0).size(), 1);
    EXPECT_TRUE(db.Boxes().isEmpty()) << db.Boxes().join(" | ").toStdString();
}

TEST_P(StaffFrameTest, EmptyDatabase)
{
    Show(TfmStaff::pgEmployee);
    EXPECT_EQ(Find<QComboBox>("cbDept")->count(), 0);
    AddEmployee("Nobody");  // with no department to belong to
    Click("bbtnModifyEmployee");
    Click("bbtnDeleteEmployee");
    EXPECT_EQ(db.Boxes(), QStringList({db.Msg("DB_MSG_0075"), db.Msg("DB_MSG_0079"), db.Msg("DB_MSG_0079")}));
    EXPECT_TRUE(db.Rows("select * from zqEmployee").isEmpty());
    Show(TfmStaff::pgDepartment);
    Click("bbtnModifyBase");
    Click("bbtnDeleteBase");
    EXPECT_EQ(db.Boxes().size(), 3);
}

ZV_BOTH_BACKENDS(StaffFrameTest);

}  // namespace
