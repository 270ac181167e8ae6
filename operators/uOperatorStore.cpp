#include "operators/uOperatorStore.h"

#include "cipher/uCipher.h"
#include "cipher/uPasswordHash.h"
#include "config/uLanguage.h"
#include "config/uPrompter.h"
#include "db/uStoreQueries.h"
#include "db/uOperatorLog.h"
#include "db/udmMain.h"

namespace {
// A refused log-in is logged with the code typed and the reason shown.
void LogRefusedLogin(const QString& code, const char* reasonKey)
{
    WriteOperatorLog(QStringLiteral("LOG_0002"), {code, LangText(QLatin1String(reasonKey))}, code);
}
}  // namespace

TOperatorFind FindOperator(const QString& typedCode, TOperatorRow* row)
{
    QSqlQuery q = dmMain()->NewQuery();
    if (!OpenSQL(q, QStringLiteral("select oper_code, oper_name, oper_pwd, oper_popedom from zqOperator")))
        return TOperatorFind::Failed;
    while (q.next()) {
        const QString code = q.value(0).toString();
        if (code.compare(typedCode, Qt::CaseInsensitive) == 0) {
            if (row)
                *row = {code, q.value(1).toString(), q.value(2).toString(), q.value(3).toString()};
            return TOperatorFind::Found;
        }
    }
    return TOperatorFind::Missing;
}

bool ReadOperators(QList<TOperatorRow>* rows)
{
    rows->clear();
    QSqlQuery q = ForwardQuery();
    if (!OpenSQL(q, QStringLiteral("select oper_code, oper_name, oper_popedom from zqOperator order by oper_code")))
        return false;
    while (q.next())
        rows->append({q.value(0).toString(), q.value(1).toString(), QString(), q.value(2).toString()});
    return true;
}

QString DecodePopedom(const QString& stored, const QString& code, bool* ok)
{
    return DecodeOperatorText(stored, code, ok);
}

TLoginCheck CheckLogin(const QString& typedCode, const QString& password, TOperatorRow* row,
                                       QString* popedom)
{
    TOperatorRow found;
    switch (FindOperator(typedCode, &found)) {
    case TOperatorFind::Found: break;
    case TOperatorFind::Missing: return LogRefusedLogin(typedCode, "SYS_MSG_0033"), TLoginCheck::UnknownCode;
    case TOperatorFind::Failed: return TLoginCheck::Failed;
    }
    if (row)
        *row = found;

    bool accepted = false;
    bool legacy = false;
    if (IsPasswordHash(found.password)) {
        accepted = VerifyOperatorPassword(found.password, typedCode, password);
    } else {
        // The older stored form: the password enciphered with the code as key.
        bool ok = false;
        const QString plain = DecodeOperatorText(found.password, typedCode, &ok);
        if (!ok)
            ShowWarning(LangText(QStringLiteral("SYS_MSG_0006")));
        accepted = ok && plain == password;
        legacy = accepted;
    }
    if (!accepted)
        return LogRefusedLogin(found.code, "SYS_MSG_0022"), TLoginCheck::WrongPassword;

    if (legacy) {
        // Rewritten as a hash; should hashing fail, the old form stays rather than an empty one.
        const QString hash = HashOperatorPassword(typedCode, password);
        if (!hash.isEmpty())
            RunSQL(QStringLiteral("update zqOperator set oper_pwd = ? where oper_code = ?"), {hash, found.code});
    }

    if (popedom) {
        bool ok = false;
        *popedom = DecodePopedom(found.popedom, typedCode, &ok);
        if (!ok) {
            ShowWarning(LangText(QStringLiteral("SYS_MSG_0006")));
            popedom->clear();
        }
    }
    WriteOperatorLog(QStringLiteral("LOG_0001"), {found.name}, found.code);
    return TLoginCheck::Ok;
}

bool ChangePassword(const QString& code, const QString& newPassword)
{
    const QString hash = HashOperatorPassword(code, newPassword);
    if (hash.isEmpty()) {
        ShowError(LangText(QStringLiteral("DB_MSG_0001")));
        return false;
    }
    TTransaction transaction;
    if (!transaction.Active())
        return false;
    const int rows = dmMain()->RunSQLCount(QStringLiteral("update zqOperator set oper_pwd = ? where oper_code = ?"),
                                           {hash, code});
    if (rows < 0)
        return false;
    if (rows == 0) {
        // The operator was deleted meanwhile: nothing was changed.
        ShowWarning(LangText(QStringLiteral("SYS_MSG_0033")));
        return false;
    }
    return WriteOperatorLog(QStringLiteral("LOG_0003"), {}, code) && transaction.Commit();
}
