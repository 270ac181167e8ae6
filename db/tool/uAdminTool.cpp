#include "db/tool/uAdminTool.h"

#include "config/uProgramFolder.h"
#include "db/uBackup.h"
#include "db/uOperatorLog.h"
#include "db/udmMain.h"

#include <QDate>
#include <QFileInfo>
#include <iostream>
#include <string>
#include <unistd.h>

namespace {
// Takes "--name VALUE" out of the arguments; false when the value is missing.
bool TakeOption(QStringList& args, const char* name, QString* value, bool* given)
{
    const int i = args.indexOf(QLatin1String(name));
    *given = i >= 0;
    if (i < 0)
        return true;
    if (i + 1 >= args.size())
        return false;
    *value = args.at(i + 1);
    args.remove(i, 2);
    return true;
}

// "log" takes options of its own (its --operator is the operator whose rows are
// shown): they are the words after the command, split off before the options of
// the tool are taken.
QStringList SplitCommandOptions(QStringList& args)
{
    for (int i = 0; i < args.size(); ++i) {
        if (args.at(i) == QLatin1String("--home") || args.at(i) == QLatin1String("--operator")) {
            ++i;
            continue;
        }
        // The first other word is the command.
        if (args.at(i) != QLatin1String("log"))
            return {};
        const QStringList rest = args.mid(i + 1);
        args = args.mid(0, i + 1);
        return rest;
    }
    return {};
}
}  // namespace

TActionTag TAdminTool::ActionOf(const QString& command) const
{
    if (command == QLatin1String("backup"))
        return TActionTag::DataBackup;
    if (command == QLatin1String("restore"))
        return TActionTag::DataRestore;
    if (m_commands.contains(command))
        return m_commands.value(command).action;
    return TActionTag::DataQuery;
}

void TAdminTool::AddCommand(const QString& name, TActionTag action, TCommand run)
{
    m_commands.insert(name, TAddedCommand{action, std::move(run)});
}

int TAdminTool::Fail(const QString& message)
{
    m_err << "zuvuri-admin: " << message << Qt::endl;
    return 1;
}

int TAdminTool::Usage(const QString& why)
{
    if (!why.isEmpty())
        m_err << "zuvuri-admin: " << why << Qt::endl;
    m_err << "usage: " << QString(m_synopsis).replace(QLatin1Char('\n'), QStringLiteral("\n       "))
          << "\nTry 'zuvuri-admin --help' for the commands." << Qt::endl;
    return 2;
}

int TAdminTool::Run(QStringList args)
{
    QStringList commandOptions = SplitCommandOptions(args);
    QString home, oper;
    bool hasHome = false, hasOper = false;
    if (!TakeOption(args, "--home", &home, &hasHome) || !TakeOption(args, "--operator", &oper, &hasOper))
        return Usage();
    if (hasHome && !QFileInfo(home).isDir())
        return Fail(QStringLiteral("%1: no such folder").arg(home));
    if (args.isEmpty())
        return Usage();
    const QString command = args.takeFirst();
    if (command != QLatin1String("backup") && command != QLatin1String("restore") && command != QLatin1String("log")
        && !m_commands.contains(command))
        return Usage(QStringLiteral("unknown command '%1'").arg(command));
    if (!hasOper || oper.trimmed().isEmpty())
        return Usage(QStringLiteral("--operator CODE is needed"));
    ResolveProgramHome(home);

    TdmMain dm;
    dm.OpenExistingOnly();
    if (!dm.Create())
        return Fail(QStringLiteral("the database cannot be opened"));
    QString reason;
    if (!m_check(oper, ActionOf(command), &reason))
        return Fail(reason);
    const int failedBefore = FailedStatementCount();
    int code;
    if (command == QLatin1String("backup"))
        code = RunBackup(args);
    else if (command == QLatin1String("restore"))
        code = RunRestore(args);
    else if (command == QLatin1String("log"))
        code = RunLog(commandOptions);
    else
        code = m_commands.value(command).run(*this, args);
    // Work that went on past a failed statement (the operator log's row) is no success.
    if (code == 0 && FailedStatementCount() > failedBefore)
        return Fail(QStringLiteral("a statement of this command failed (see above)"));
    return code;
}

int TAdminTool::RunBackup(const QStringList& args)
{
    if (args.size() != 1)
        return Usage();
    QString error;
    if (!BackupDatabaseTo(args.first(), &error))
        return Fail(QStringLiteral("the backup failed: ") + error);
    m_out << args.first() << ": backed up" << Qt::endl;
    return 0;
}

bool TAdminTool::Confirmed(const QString& question)
{
    if (!isatty(STDIN_FILENO))
        return false;
    m_err << question << " [y/N] " << Qt::flush;
    std::string answer;
    std::getline(std::cin, answer);
    return answer == "y" || answer == "Y" || answer == "yes";
}

int TAdminTool::RunRestore(QStringList args)
{
    const bool yes = args.removeAll(QStringLiteral("--yes")) > 0;
    if (args.size() != 1)
        return Usage();
    const QString file = args.first();
    QString error;
    if (!CheckBackupFile(file, dmMain()->IsServer(), &error))
        return Fail(QStringLiteral("%1 is not restored: %2").arg(file, error));
    if (!yes && !Confirmed(QStringLiteral("Replace the whole database with %1?").arg(file)))
        return Fail(QStringLiteral("not confirmed (give --yes to restore without asking)"));
    if (!RestoreDatabaseFrom(file, &error))
        return Fail(QStringLiteral("the restore failed, the database is as it was: ") + error);
    dmMain()->LoadSystemData();
    dmMain()->EnsureDefaultRows();
    m_out << file << ": restored" << Qt::endl;
    return 0;
}

int TAdminTool::RunLog(QStringList args)
{
    QString since, oper;
    bool hasSince = false, hasOper = false;
    if (!TakeOption(args, "--since", &since, &hasSince) || !TakeOption(args, "--operator", &oper, &hasOper))
        return Usage(QStringLiteral("--since and --operator need a value"));
    if (!args.isEmpty())
        return Usage(QStringLiteral("unknown argument '%1'").arg(args.first()));
    if (hasSince && !QDate::fromString(since, QStringLiteral("yyyy-MM-dd")).isValid())
        return Usage(QStringLiteral("--since takes a date \"YYYY-MM-DD\""));
    QList<TOperatorLogRow> rows;
    if (!ReadOperatorLog(since, oper, &rows))
        return Fail(QStringLiteral("the operator log could not be read"));
    for (const TOperatorLogRow& r : rows)
        m_out << r.Time << '\t' << r.Operator << '\t' << r.Computer << '\t' << r.Description << '\n';
    m_out.flush();
    return 0;
}
