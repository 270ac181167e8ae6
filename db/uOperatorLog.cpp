/*
 * Writes and reads the rows of zqLog. WriteOperatorLog fills the language text, cuts the texts to
 * their columns and inserts one row; RunSQLLogged ties such a row to a data change;
 * ReadOperatorLog builds a select from the filters that are set.
 */
#include "db/uOperatorLog.h"

#include "config/uGlobals.h"
#include "config/uLanguage.h"
#include "db/uStoreQueries.h"
#include "db/udmMain.h"

#include <QSysInfo>

namespace {
constexpr int kDescriptionColumn = 255;
constexpr int kOperatorColumn = 20;
constexpr int kComputerColumn = 60;
}  // namespace

QString OperatorLogText(const QString& key, const QStringList& args)
{
    // The cut comes after the values are filled in, since they add to the length.
    return LangFormat(LangText(key), args).left(kDescriptionColumn);
}

QString OperatorLogComputer() { return QSysInfo::machineHostName().left(kComputerColumn); }

TStoreResult WriteOperatorLog(const QString& key, const QStringList& args, const QString& operatorCode)
{
    const QString who = operatorCode.isEmpty() ? Globals().CurrentOperatorCode : operatorCode;
    return RunSQL(QStringLiteral("insert into zqLog(log_time,log_description,log_operator,log_computer) values(?,?,?,?)"),
                  {NowText(), OperatorLogText(key, args), SqlText(who.left(kOperatorColumn)), SqlText(OperatorLogComputer())});
}

TStoreResult RunSQLLogged(const QString& sql, const QVariantList& params, const QString& key, const QStringList& args)
{
    TTransaction transaction;
    // The steps run left to right and stop at the first failure, so Commit is reached only after
    // the statement and its row both succeeded.
    return transaction.Active() && RunSQL(sql, params) && WriteOperatorLog(key, args) && transaction.Commit();
}

TStoreResult ReadOperatorLog(const QString& since, const QString& operatorCode, QList<TOperatorLogRow>* rows)
{
    rows->clear();
    // The condition that always holds lets each filter start with "and".
    QString sql = QStringLiteral("select log_time, log_description, log_operator, log_computer from zqLog where 1 = 1");
    QVariantList params;
    if (!since.isEmpty()) {
        // A bare day such as 2009-03-15 comes no later than any time on it, so the whole day is
        // kept.
        sql += QStringLiteral(" and log_time >= ?");
        params << since;
    }
    if (!operatorCode.isEmpty()) {
        sql += QStringLiteral(" and lower(log_operator) = lower(?)");
        params << operatorCode;
    }
    QSqlQuery q = ForwardQuery();
    // In time order along ix_zqLog_log_time (the number after the time, as the index
    // holds it): ordered by the number alone, SQLite would read the whole log.
    if (!OpenSQL(q, sql + QStringLiteral(" order by log_time, log_index"), params))
        return false;
    while (q.next())
        rows->append({q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString()});
    return true;
}
