#include "setup/uStaffStore.h"

#include "config/uLanguage.h"
#include "db/udmMain.h"
#include "setup/uRoomRules.h"

#include <QSet>

namespace {
QSqlQuery ForwardQuery()
{
    QSqlQuery q = dmMain() ? dmMain()->NewQuery() : QSqlQuery();
    q.setForwardOnly(true);
    return q;
}

// The numbers of a column, and whether a name is among a column's texts.
bool ReadNumbers(const QString& sql, QSet<int>* numbers)
{
    QSqlQuery q = ForwardQuery();
    if (!OpenSQL(q, sql))
        return false;
    while (q.next())
        if (!q.value(0).isNull())
            numbers->insert(q.value(0).toInt());
    return true;
}

bool NameTaken(const QString& sql, const QString& name, bool* taken)
{
    *taken = false;
    QSqlQuery q = ForwardQuery();
    if (!OpenSQL(q, sql))
        return false;
    while (q.next() && !*taken)
        *taken = q.value(0).toString().compare(name, Qt::CaseInsensitive) == 0;
    return true;
}

bool Exists(const QString& sql, const QVariantList& params, bool* found)
{
    *found = false;
    QSqlQuery q = ForwardQuery();
    if (!OpenSQL(q, sql, params))
        return false;
    *found = q.next();
    return true;
}

// Language texts enter the list query as bound values, typed so that both kinds of
// database accept them as CASE results.
const QString kText = QStringLiteral("cast(? as varchar(255))");
}  // namespace

namespace {
const QString kDepartmentSQL =
    QStringLiteral("select base_no, base_name from zqBase where base_type = 0 order by base_no");
}  // namespace

bool ReadDepartments(QList<TDepartment>* departments)
{
    departments->clear();
    QSqlQuery q = ForwardQuery();
    if (!OpenSQL(q, kDepartmentSQL))
        return false;
    while (q.next())
        if (!q.value(0).isNull())
            departments->append({q.value(0).toInt(), q.value(1).toString()});
    return true;
}

bool ReadDepartmentRows(TRowSet* rows) { return rows->Read(kDepartmentSQL); }

TSetupEdit AddDepartment(const QString& name, int limit, int* no)
{
    QSet<int> used;
    if (!ReadNumbers(QStringLiteral("select base_no from zqBase"), &used))
        return TSetupEdit::Failed;
    *no = LowestFreeNumber(used, limit);
    if (*no < 0)
        return TSetupEdit::Full;
    bool taken = false;
    if (!NameTaken(QStringLiteral("select base_name from zqBase"), name, &taken))
        return TSetupEdit::Failed;
    if (taken)
        return TSetupEdit::NameInUse;
    if (!RunSQL(QStringLiteral("insert into zqBase(base_no, base_name, base_type) values(?, ?, 0)"),
                {*no, SqlText(name)}))
        return TSetupEdit::Failed;
    return TSetupEdit::Ok;
}

TSetupEdit RenameDepartment(int no, const QString& name)
{
    bool found = false;
    if (!Exists(QStringLiteral("select base_no from zqBase where base_no = ?"), {no}, &found))
        return TSetupEdit::Failed;
    if (!found)
        return TSetupEdit::Missing;
    return RunSQL(QStringLiteral("update zqBase set base_name = ? where base_no = ?"), {SqlText(name), no})
               ? TSetupEdit::Ok
               : TSetupEdit::Failed;
}

TSetupEdit DeleteDepartment(int no, const QString& name)
{
    if (!dmMain()) {
        RunSQL(QStringLiteral("delete from zqBase where base_no = ?"), {no});  // reports the missing connection
        return TSetupEdit::Failed;
    }
    const int count = dmMain()->RunSQLCount(QStringLiteral("delete from zqBase where base_no = ? and base_name = ?"),
                                            {no, SqlText(name)});
    if (count < 0)
        return TSetupEdit::Failed;
    return count == 0 ? TSetupEdit::Missing : TSetupEdit::Ok;
}

TStaffSQL EmployeeListSQL()
{
    TStaffSQL q;
    q.Text = QStringLiteral(" SELECT a.*, b.*, CASE a.emp_sex WHEN 0 THEN %1 WHEN 1 THEN %1 ELSE %1 END AS emp_sex1 "
                            " FROM zqEmployee AS a "
                            " LEFT JOIN zqBase AS b ON a.dept_no=b.base_no "
                            " where b.base_type =0 "
                            " ORDER BY a.emp_no")
                 .arg(kText);
    q.Params << LangText(QStringLiteral("DB_MSG_0071")) << LangText(QStringLiteral("DB_MSG_0072"))
             << LangText(QStringLiteral("DB_MSG_0071"));
    return q;
}

bool ReadEmployeeList(TRowSet* rows)
{
    const TStaffSQL sql = EmployeeListSQL();
    return rows->Read(sql.Text, sql.Params);
}

bool NextEmployeeNumber(int limit, int* no)
{
    QSet<int> used;
    *no = -1;
    if (!ReadNumbers(QStringLiteral("select emp_no from zqEmployee"), &used))
        return false;
    *no = LowestFreeNumber(used, limit);
    return true;
}

TSetupEdit AddEmployee(TEmployee* e, int limit)
{
    if (!NextEmployeeNumber(limit, &e->No))
        return TSetupEdit::Failed;
    if (e->No < 0)
        return TSetupEdit::Full;
    bool taken = false;
    if (!NameTaken(QStringLiteral("select emp_name from zqEmployee"), e->Name, &taken))
        return TSetupEdit::Failed;
    if (taken)
        return TSetupEdit::NameInUse;
    if (!RunSQL(QStringLiteral("insert into zqEmployee(emp_no, emp_code, emp_name, emp_sex, emp_cardno, dept_no,"
                               " emp_phone, emp_address) values(?, ?, ?, ?, ?, ?, ?, ?)"),
                {e->No, SqlText(e->Code), SqlText(e->Name), e->Sex, SqlText(e->CardNo), e->DeptNo, SqlText(e->Phone),
                 SqlText(e->Address)}))
        return TSetupEdit::Failed;
    return TSetupEdit::Ok;
}

TSetupEdit ModifyEmployee(const TEmployee& e)
{
    bool found = false;
    if (!Exists(QStringLiteral("select emp_no from zqEmployee where emp_no = ?"), {e.No}, &found))
        return TSetupEdit::Failed;
    if (!found)
        return TSetupEdit::Missing;
    return RunSQL(QStringLiteral("update zqEmployee set emp_code = ?, emp_sex = ?, emp_cardno = ?, dept_no = ?,"
                                 " emp_phone = ?, emp_address = ? where emp_no = ?"),
                  {SqlText(e.Code), e.Sex, SqlText(e.CardNo), e.DeptNo, SqlText(e.Phone), SqlText(e.Address), e.No})
               ? TSetupEdit::Ok
               : TSetupEdit::Failed;
}

TSetupEdit DeleteEmployee(int no)
{
    bool found = false;
    if (!Exists(QStringLiteral("select emp_no from zqEmployee where emp_no = ?"), {no}, &found))
        return TSetupEdit::Failed;
    if (!found)
        return TSetupEdit::Missing;
    return RunSQL(QStringLiteral("delete from zqEmployee where emp_no = ?"), {no}) ? TSetupEdit::Ok
                                                                                     : TSetupEdit::Failed;
}
