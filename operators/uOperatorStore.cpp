/*
 * Finds operators, checks a typed login against the stored row and changes passwords. CheckLogin
 * goes from FindOperator to the password check, then rewrites an older password form, deciphers
 * the permissions and writes the log. Trouble in those later steps does not stop the login: Add
 * gathers it into one outcome that is returned beside the answer. ChangePassword is stricter and
 * commits only when both its update and its log entry succeed.
 */
#include "operators/uOperatorStore.h"

#include "cipher/uCipher.h"
#include "cipher/uPasswordHash.h"
#include "config/uLanguage.h"
#include "db/uStoreQueries.h"
#include "db/uOperatorLog.h"
#include "db/udmMain.h"

namespace {
// Adds to what a login says before its answer: a warning, or the failure of a
// statement that the login goes on after (the log, the rewritten password).
void Add(TOutcome& said, const TOutcome& more)
{
    // Without messages in more, said stays as it is; otherwise more becomes the new outcome, with
    // the earlier one put before it.
    if (!more.Messages().isEmpty())
        said = TOutcome(more).Preceded(said);
}

TOutcome UnreadableText() { return TOutcome::Refused(QStringLiteral("SYS_MSG_0006"), {}, TMsgKind::Warning); }

// A refused log-in is logged with the code typed and the reason shown.
TStoreAnswer<TLoginCheck> RefusedLogin(const QString& code, const char* reasonKey, TLoginCheck answer, TOutcome said)
{
    // A log entry that can't be written adds to the outcome but leaves the refusal itself
    // unchanged.
    Add(said, WriteOperatorLog(QStringLiteral("LOG_0002"), {code, LangText(QLatin1String(reasonKey))}, code));
    return {answer, said};
}
}  // namespace

TStoreAnswer<TFind> FindOperator(const QString& typedCode, TOperatorRow* row)
{
    QSqlQuery q = dmMain()->NewQuery();
    if (!OpenSQL(q, QStringLiteral("select oper_code, oper_name, oper_pwd, oper_popedom from zqOperator")))
        return TFind::Failed;
    // The comparison runs here and not in a where clause, so Qt decides which letters match, and a
    // miss reads the whole table.
    while (q.next()) {
        const QString code = q.value(0).toString();
        if (code.compare(typedCode, Qt::CaseInsensitive) == 0) {
            // A null row is allowed for callers that only ask whether the code exists.
            if (row)
                *row = {code, q.value(1).toString(), q.value(2).toString(), q.value(3).toString()};
            return TFind::Found;
        }
    }
    return TFind::Missing;
}

TStoreResult ReadOperators(QList<TOperatorRow>* rows)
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

TStoreAnswer<TLoginCheck> CheckLogin(const QString& typedCode, const QString& password, TOperatorRow* row,
                                     QString* popedom)
{
    TOperatorRow found;
    const TStoreAnswer<TFind> find = FindOperator(typedCode, &found);
    switch (find) {
    case TFind::Found: break;
    case TFind::Missing: return RefusedLogin(typedCode, "SYS_MSG_0033", TLoginCheck::UnknownCode, {});
    case TFind::Failed: return {TLoginCheck::Failed, find.Outcome()};
    }
    TOutcome said;
    // Filled before the password is checked, so it holds data after WrongPassword too; only the
    // answer tells whether the login stands.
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
            Add(said, UnreadableText());
        // Testing ok first keeps whatever an undecipherable text yields from matching, even when
        // the typed password is empty.
        accepted = ok && plain == password;
        legacy = accepted;
    }
    if (!accepted)
        return RefusedLogin(found.code, "SYS_MSG_0022", TLoginCheck::WrongPassword, said);

    if (legacy) {
        // Rewritten as a hash; should hashing fail, the old form stays rather than an empty one.
        const QString hash = HashOperatorPassword(typedCode, password);
        if (!hash.isEmpty())
            Add(said, StoreOutcome(RunSQL(QStringLiteral("update zqOperator set oper_pwd = ? where oper_code = ?"),
                                          {hash, found.code})));
    }

    if (popedom) {
        bool ok = false;
        *popedom = DecodePopedom(found.popedom, typedCode, &ok);
        if (!ok) {
            Add(said, UnreadableText());
            // Cleared so that no partly deciphered permissions reach the caller; the login still
            // succeeds, with the warning.
            popedom->clear();
        }
    }
    Add(said, WriteOperatorLog(QStringLiteral("LOG_0001"), {found.name}, found.code));
    return {TLoginCheck::Ok, said};
}

TStoreResult ChangePassword(const QString& code, const QString& newPassword)
{
    // Hashing comes before the transaction opens, so a failure here has touched nothing in the
    // database.
    const QString hash = HashOperatorPassword(code, newPassword);
    if (hash.isEmpty())
        return TOutcome::Failed(QStringLiteral("DB_MSG_0001"));
    TTransaction transaction;
    if (!transaction.Active())
        return false;
    const int rows = dmMain()->RunSQLCount(QStringLiteral("update zqOperator set oper_pwd = ? where oper_code = ?"),
                                           {hash, code});
    // A negative count stands for a failed statement, while zero means that it ran but matched no
    // row.
    if (rows < 0)
        return StatementFailure();
    if (rows == 0) {
        // The operator was deleted meanwhile: nothing was changed.
        return TOutcome::Refused(QStringLiteral("SYS_MSG_0033"), {}, TMsgKind::Warning);
    }
    // The commit is reached only once the log entry is written, so a password change is not
    // committed without its log entry.
    return WriteOperatorLog(QStringLiteral("LOG_0003"), {}, code) && transaction.Commit();
}
