#include "operators/uLoginFailureStore.h"

#include "db/udmMain.h"
#include "operators/uLoginThrottle.h"

#include <QSqlQuery>
#include <QVariant>

namespace {
// Codes are compared without regard to letter case, as the login finds operators.
QString KeyOf(const QString& code) { return code.trimmed().toLower(); }
}  // namespace

TStoreResult TLoginFailureStore::Read(const QString& code, TLoginFailures* failures)
{
    *failures = TLoginFailures();
    QSqlQuery q = dmMain()->NewQuery();
    if (!OpenSQL(q, QStringLiteral("select fail_count, last_fail_time from zqLoginFailure where oper_code = ?"),
                           {KeyOf(code)}))
        return false;
    if (q.next()) {
        failures->count = q.value(0).toInt();
        failures->lastMs = q.value(1).toLongLong();
    }
    return true;
}

TStoreResult TLoginFailureStore::Failed(const QString& code, qint64 nowMs)
{
    // An upsert: two processes failing at once both count, whichever inserts first.
    return RunSQL(
        QStringLiteral("insert into zqLoginFailure (oper_code, fail_count, last_fail_time) values (?, 1, ?) "
                       "on conflict (oper_code) do update set fail_count = zqLoginFailure.fail_count + 1, "
                       "last_fail_time = excluded.last_fail_time"),
        {KeyOf(code), nowMs});
}

TStoreResult TLoginFailureStore::Succeeded(const QString& code)
{
    return RunSQL(QStringLiteral("delete from zqLoginFailure where oper_code = ?"), {KeyOf(code)});
}

qint64 LoginWaitLeft(const TLoginFailures& failures, qint64 nowMs)
{
    const qint64 wait = TLoginThrottle::WaitAfter(failures.count);
    if (wait == 0)
        return 0;
    // A clock set back (or another computer's clock ahead) never waits longer than
    // the back-off itself.
    return qBound<qint64>(0, failures.lastMs + wait - nowMs, wait);
}
