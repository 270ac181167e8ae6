#include "setup/uStaffStore.h"

#include "config/uLanguage.h"
#include "db/uStoreQueries.h"
#include "db/udmMain.h"
#include "setup/uSetupLog.h"

namespace {
// The return value tells whether the query ran, and *found whether it gave a row; callers turn the
// first into Failed and the second into Missing.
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
// One statement feeds both department readers, so the list of structs and the row set agree in
// order and filter.
const QString kDepartmentSQL =
    QStringLiteral("select base_no, base_name from zqBase where base_type = 0 order by base_no");
}  // namespace

TStoreResult ReadDepartments(QList<TDepartment>* departments)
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

TStoreResult ReadDepartmentRows(TRowSet* rows) { return rows->Read(kDepartmentSQL); }

TStoreAnswer<TSetupEdit> AddDepartment(const QString& name, int limit, int* no)
{
    *no = -1;
    if (BlankName(name))
        return TSetupEdit::NoName;
    switch (LowestFreeRowNumber(QStringLiteral("zqBase"), QStringLiteral("base_no"), limit, no)) {
    case TFreeNumber::Free: break;
    case TFreeNumber::Full: return TSetupEdit::Full;
    case TFreeNumber::Failed: return TSetupEdit::Failed;
    }
    if (const TSetupEdit free = NameEdit(CheckName(QStringLiteral("zqBase"), QStringLiteral("base_name"), name));
        free != TSetupEdit::Ok)
        return free;
    if (!RunSetupSQLLogged(QStringLiteral("insert into zqBase(base_no, base_name, base_type) values(?, ?, 0)"),
                           {*no, SqlText(name)}, TSetupChange::Added, TSetupKind::Department, name))
        return TSetupEdit::Failed;
    return TSetupEdit::Ok;
}

TStoreAnswer<TSetupEdit> RenameDepartment(int no, const QString& name)
{
    if (BlankName(name))
        return TSetupEdit::NoName;
    bool found = false;
    if (!Exists(QStringLiteral("select base_no from zqBase where base_no = ?"), {no}, &found))
        return TSetupEdit::Failed;
    if (!found)
        return TSetupEdit::Missing;
    return RunSetupSQLLogged(QStringLiteral("update zqBase set base_name = ? where base_no = ?"), {SqlText(name), no},
                             TSetupChange::Modified, TSetupKind::Department, name)
               ? TSetupEdit::Ok
               : TSetupEdit::Failed;
}

TStoreAnswer<TSetupEdit> DeleteDepartment(int no, const QString& name, TRowsInUse* inUse)
{
    // The count and the delete see the same rows.
    TTransaction tx;
    TRowsInUse users;
    if (!tx.Active() ||
        !CountRows(QStringLiteral("select count(*) from zqEmployee where dept_no = ?"), {no}, &users.Employees))
        return TSetupEdit::Failed;
    if (inUse)
        *inUse = users;
    // Its employees would vanish from every list and still hold their names.
    if (users.Employees > 0)
        return TSetupEdit::InUse;
    const int count =
        RunSQLCount(QStringLiteral("delete from zqBase where base_no = ? and base_name = ?"), {no, SqlText(name)});
    if (count < 0)
        return TSetupEdit::Failed;
    if (count == 0)
        return TSetupEdit::Missing;
    return LogSetupChange(TSetupChange::Deleted, TSetupKind::Department, name) && tx.Commit() ? TSetupEdit::Ok
                                                                                                : TSetupEdit::Failed;
}

TStaffSQL EmployeeListSQL()
{
    TStaffSQL q;
    // QString::arg replaces every %1 with the same text, so one call fills all three CASE results.
    // Each becomes its own placeholder and needs its own value in Params, in the order WHEN 0,
    // WHEN 1, ELSE. The condition on b.base_type drops employees whose dept_no matches no
    // department, because the left join gives them NULL there.
    q.Text = QStringLiteral(" SELECT a.*, b.*, CASE a.emp_sex WHEN 0 THEN %1 WHEN 1 THEN %1 ELSE %1 END AS emp_sex1 "
                            " FROM zqEmployee AS a "
                            " LEFT JOIN zqBase AS b ON a.dept_no=b.base_no "
                            " where b.base_type =0 "
                            " ORDER BY a.emp_no")
                 .arg(kText);
    // The first and third values are the same text: any sex other than 1, NULL included, reads
    // like 0.
    q.Params << LangText(QStringLiteral("DB_MSG_0071")) << LangText(QStringLiteral("DB_MSG_0072"))
             << LangText(QStringLiteral("DB_MSG_0071"));
    return q;
}

TStoreResult ReadEmployeeList(TRowSet* rows)
{
    const TStaffSQL sql = EmployeeListSQL();
    return rows->Read(sql.Text, sql.Params);
}

TStoreResult FindEmployee(int no, TEmployee* e, bool* found)
{
    *found = false;
    QSqlQuery q = ForwardQuery();
    if (!OpenSQL(q, QStringLiteral("select emp_no, emp_code, emp_name, emp_sex, emp_cardno, dept_no, emp_phone,"
                                   " emp_address from zqEmployee where emp_no = ?"),
                 {no}))
        return false;
    if (!q.next())
        return true;
    *e = {q.value(0).toInt(), q.value(1).toString(), q.value(2).toString(), q.value(3).toInt(),
          q.value(4).toString(), q.value(5).toInt(), q.value(6).toString(), q.value(7).toString()};
    *found = true;
    return true;
}

TStoreResult NextEmployeeNumber(int limit, int* no)
{
    return LowestFreeRowNumber(QStringLiteral("zqEmployee"), QStringLiteral("emp_no"), limit, no) !=
           TFreeNumber::Failed;
}

TStoreAnswer<TSetupEdit> AddEmployee(TEmployee* e, int limit)
{
    e->No = -1;
    if (BlankName(e->Name))
        return TSetupEdit::NoName;
    if (!NextEmployeeNumber(limit, &e->No))
        return TSetupEdit::Failed;
    if (e->No < 0)
        return TSetupEdit::Full;
    if (const TSetupEdit free = NameEdit(CheckName(QStringLiteral("zqEmployee"), QStringLiteral("emp_name"), e->Name));
        free != TSetupEdit::Ok)
        return free;
    if (!RunSetupSQLLogged(QStringLiteral("insert into zqEmployee(emp_no, emp_code, emp_name, emp_sex, emp_cardno, dept_no,"
                                          " emp_phone, emp_address) values(?, ?, ?, ?, ?, ?, ?, ?)"),
                           {e->No, SqlText(e->Code), SqlText(e->Name), e->Sex, SqlText(e->CardNo), e->DeptNo,
                            SqlText(e->Phone), SqlText(e->Address)},
                           TSetupChange::Added, TSetupKind::Employee, e->Name))
        return TSetupEdit::Failed;
    return TSetupEdit::Ok;
}

TStoreAnswer<TSetupEdit> ModifyEmployee(const TEmployee& e)
{
    QSqlQuery q = ForwardQuery();
    if (!OpenSQL(q, QStringLiteral("select emp_name from zqEmployee where emp_no = ?"), {e.No}))
        return TSetupEdit::Failed;
    if (!q.next())
        return TSetupEdit::Missing;
    if (q.value(0).toString() != e.Name)
        return TSetupEdit::NameFixed;
    q.finish();
    return RunSetupSQLLogged(QStringLiteral("update zqEmployee set emp_code = ?, emp_sex = ?, emp_cardno = ?, dept_no = ?,"
                                            " emp_phone = ?, emp_address = ? where emp_no = ?"),
                             {SqlText(e.Code), e.Sex, SqlText(e.CardNo), e.DeptNo, SqlText(e.Phone), SqlText(e.Address), e.No},
                             TSetupChange::Modified, TSetupKind::Employee, e.Name)
               ? TSetupEdit::Ok
               : TSetupEdit::Failed;
}

TStoreAnswer<TSetupEdit> DeleteEmployee(int no)
{
    bool found = false;
    if (!Exists(QStringLiteral("select emp_no from zqEmployee where emp_no = ?"), {no}, &found))
        return TSetupEdit::Failed;
    if (!found)
        return TSetupEdit::Missing;
    return RunSetupSQLLogged(QStringLiteral("delete from zqEmployee where emp_no = ?"), {no}, TSetupChange::Deleted,
                             TSetupKind::Employee, QString::number(no))
               ? TSetupEdit::Ok
               : TSetupEdit::Failed;
}
