#include "operators/uOperatorAdmin.h"

#include "operators/uOperatorStore.h"
#include "cipher/uCipher.h"
#include "cipher/uPasswordHash.h"
#include "config/uLanguage.h"
#include "config/uPrompter.h"
#include "db/uOperatorLog.h"
#include "db/udmMain.h"

namespace {
// The stored row of an operator to change: Ok, UnknownCode, or Failed.
TOperatorEdit StoredRow(const QString& code, TOperatorRow* row)
{
    switch (FindOperator(code, row)) {
    case TOperatorFind::Found: return TOperatorEdit::Ok;
    case TOperatorFind::Missing: return TOperatorEdit::UnknownCode;
    case TOperatorFind::Failed: break;
    }
    return TOperatorEdit::Failed;
}
}  // namespace

TNameCheck TOperatorAdmin::NameTaken(const QString& name)
{
    return CheckName(QStringLiteral("zqOperator"), QStringLiteral("oper_name"), name);
}

TOperatorEdit TOperatorAdmin::Add(const QString& code, const QString& name, const QString& popedom)
{
    if (code.trimmed().isEmpty() || name.trimmed().isEmpty())
        return TOperatorEdit::NoCodeOrName;
    switch (FindOperator(code, nullptr)) {
    case TOperatorFind::Missing: break;
    case TOperatorFind::Found: return TOperatorEdit::DuplicateCode;
    case TOperatorFind::Failed: return TOperatorEdit::Failed;
    }
    switch (NameTaken(name)) {
    case TNameCheck::Free: break;
    case TNameCheck::Taken: return TOperatorEdit::DuplicateName;
    case TNameCheck::Failed: return TOperatorEdit::Failed;
    }
    const QString hash = HashOperatorPassword(code, code);
    if (hash.isEmpty()) {
        ShowError(LangText(QStringLiteral("DB_MSG_0001")));
        return TOperatorEdit::Failed;
    }
    const bool ok = RunSQLLogged(QStringLiteral("insert into zqOperator(oper_code,oper_name,oper_pwd,oper_popedom) values(?,?,?,?)"),
                                 {SqlText(code), SqlText(name), hash, EncodeOperatorText(popedom, code)},
                                 QStringLiteral("LOG_0004"), {code, name});
    return ok ? TOperatorEdit::Ok : TOperatorEdit::Failed;
}

TOperatorEdit TOperatorAdmin::Modify(const QString& code, const QString& name, const QString& popedom)
{
    TOperatorRow row;
    if (const TOperatorEdit missing = StoredRow(code, &row); missing != TOperatorEdit::Ok)
        return missing;
    // The stored code is the cipher key the login uses; a code typed in other letter
    // case would store a permission string the operator could never read back.
    const bool ok = RunSQLLogged(QStringLiteral("update zqOperator set oper_name = ?, oper_popedom = ? where oper_code = ?"),
                                 {SqlText(name), EncodeOperatorText(popedom, row.code), row.code},
                                 QStringLiteral("LOG_0005"), {row.code, name});
    return ok ? TOperatorEdit::Ok : TOperatorEdit::Failed;
}

TOperatorEdit TOperatorAdmin::Delete(const QString& code, const QString& loggedInCode)
{
    TOperatorRow row;
    if (const TOperatorEdit missing = StoredRow(code, &row); missing != TOperatorEdit::Ok)
        return missing;
    if (SameName(row.code, loggedInCode))
        return TOperatorEdit::LoggedIn;
    return RunSQLLogged(QStringLiteral("delete from zqOperator where oper_code = ?"), {row.code},
                        QStringLiteral("LOG_0006"), {row.code})
               ? TOperatorEdit::Ok
               : TOperatorEdit::Failed;
}
