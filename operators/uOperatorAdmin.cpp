/*
 * Adds, changes and deletes operator rows, checking each request first and answering with a reason
 * when it is turned down. Modify and Delete fetch the row through StoredRow and then address the
 * table by the code found there, so a code typed in other letter case still reaches its row. The
 * writes go through RunSQLLogged, which takes the statement together with its log key and values.
 */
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
TStoreAnswer<TOperatorEdit> StoredRow(const QString& code, TOperatorRow* row)
{
    const TStoreAnswer<TFind> find = FindOperator(code, row);
    switch (find) {
    case TFind::Found: return TOperatorEdit::Ok;
    case TFind::Missing: return TOperatorEdit::UnknownCode;
    case TFind::Failed: break;
    }
    // Only a failed query gets here; its outcome is passed on so that the caller can show why.
    return {TOperatorEdit::Failed, find.Outcome()};
}
}  // namespace

TStoreAnswer<TNameCheck> TOperatorAdmin::NameTaken(const QString& name)
{
    return CheckName(QStringLiteral("zqOperator"), QStringLiteral("oper_name"), name);
}

TStoreAnswer<TOperatorEdit> TOperatorAdmin::Add(const QString& code, const QString& name, const QString& popedom)
{
    if (code.trimmed().isEmpty() || name.trimmed().isEmpty())
        return TOperatorEdit::NoCodeOrName;
    // The null row asks only whether the code exists. The lookup ignores letter case, so with
    // "Anna" stored, "ANNA" is a duplicate.
    switch (FindOperator(code, nullptr)) {
    case TFind::Missing: break;
    case TFind::Found: return TOperatorEdit::DuplicateCode;
    case TFind::Failed: return TOperatorEdit::Failed;
    }
    switch (NameTaken(name)) {
    case TNameCheck::Free: break;
    case TNameCheck::Taken: return TOperatorEdit::DuplicateName;
    case TNameCheck::Failed: return TOperatorEdit::Failed;
    }
    // The code serves as the first password too. An empty hash means that hashing failed, and
    // stopping here keeps a row without a usable password out of the table.
    const QString hash = HashOperatorPassword(code, code);
    if (hash.isEmpty())
        return {TOperatorEdit::Failed, TOutcome::Failed(QStringLiteral("DB_MSG_0001"))};
    // popedom arrives as plain text and is enciphered under the operator's code before it is
    // stored.
    const TStoreResult ok = RunSQLLogged(QStringLiteral("insert into zqOperator(oper_code,oper_name,oper_pwd,oper_popedom) values(?,?,?,?)"),
                                 {SqlText(code), SqlText(name), hash, EncodeOperatorText(popedom, code)},
                                 QStringLiteral("LOG_0004"), {code, name});
    return ok ? TOperatorEdit::Ok : TOperatorEdit::Failed;
}

TStoreAnswer<TOperatorEdit> TOperatorAdmin::Modify(const QString& code, const QString& name, const QString& popedom)
{
    TOperatorRow row;
    if (const TStoreAnswer<TOperatorEdit> missing = StoredRow(code, &row); missing != TOperatorEdit::Ok)
        return missing;
    // The stored code is the cipher key the login uses; a code typed in other letter
    // case would store a permission string the operator could never read back.
    const TStoreResult ok = RunSQLLogged(QStringLiteral("update zqOperator set oper_name = ?, oper_popedom = ? where oper_code = ?"),
                                 {SqlText(name), EncodeOperatorText(popedom, row.code), row.code},
                                 QStringLiteral("LOG_0005"), {row.code, name});
    return ok ? TOperatorEdit::Ok : TOperatorEdit::Failed;
}

TStoreAnswer<TOperatorEdit> TOperatorAdmin::Delete(const QString& code, const QString& loggedInCode)
{
    TOperatorRow row;
    if (const TStoreAnswer<TOperatorEdit> missing = StoredRow(code, &row); missing != TOperatorEdit::Ok)
        return missing;
    // This must stand before the delete, and it compares the stored code, not the one typed.
    if (SameName(row.code, loggedInCode))
        return TOperatorEdit::LoggedIn;
    return RunSQLLogged(QStringLiteral("delete from zqOperator where oper_code = ?"), {row.code},
                        QStringLiteral("LOG_0006"), {row.code})
               ? TOperatorEdit::Ok
               : TOperatorEdit::Failed;
}
