/*
 * Registers the backup, restore and log commands and runs each behind the same gate. The
 * constructor adds the options and hands every command to AddCommand, which wraps its work
 * function in a handler. When a command runs, that handler requires an operator, opens the
 * existing database, asks the operator check about the command's action and only then calls the
 * work function. The work functions can therefore count on an open database and a permitted
 * operator.
 */
#include "db/tool/uAdminTool.h"

#include "config/uCommandOptions.h"
#include "db/uBackup.h"
#include "db/uOperatorLog.h"
#include "db/udmMain.h"

#include <QDate>
#include <QJsonObject>
#include <iostream>
#include <string>
#include <unistd.h>

namespace {
int RunBackup(TCommandRun& run)
{
    const QString file = run.Argument(0);
    QString error;
    // "-": the checked backup on standard output, for a pipe.
    TOutcome afterwards;
    // One step serves both targets: it is called directly with the file, or handed to
    // WriteFileToStandardOutput, which supplies a path. The outcome comes back through the
    // captured variable and is shown only after a successful backup.
    auto backup = [&afterwards](const QString& path, QString* why) { return BackupDatabaseTo(path, why, {}, &afterwards); };
    const bool written =
        IsStandardOutput(file) ? WriteFileToStandardOutput(run, backup, &error) : backup(file, &error);
    if (!written)
        return run.Fail(QStringLiteral("the backup failed: ") + error);
    ShowOutcome(afterwards);
    if (!IsStandardOutput(file))
        run.Report(file + QStringLiteral(": backed up"));
    return 0;
}

bool Confirmed(TCommandRun& run, const QString& question)
{
    // Without a terminal nobody can answer, so a script or pipe counts as a no and has to give
    // --yes.
    if (!isatty(STDIN_FILENO))
        return false;
    run.Err() << question << " [y/N] " << Qt::flush;
    std::string answer;
    std::getline(std::cin, answer);
    // Anything else is a no, including "Yes", an empty line and the end of input, which leaves the
    // answer empty.
    return answer == "y" || answer == "Y" || answer == "yes";
}

int RunRestore(TCommandRun& run)
{
    const QString file = run.Argument(0);
    QString error;
    // The file is checked before the question, so the operator is not asked to confirm a restore
    // that would be refused anyway.
    if (!CheckBackupFile(file, dmMain()->IsServer(), &error))
        return run.Fail(QStringLiteral("%1 is not restored: %2").arg(file, error));
    if (!run.Has("--yes") && !Confirmed(run, QStringLiteral("Replace the whole database with %1?").arg(file)))
        return run.Fail(QStringLiteral("not confirmed (give --yes to restore without asking)"));
    TOutcome afterwards;
    if (!RestoreDatabaseFrom(file, &error, {}, &afterwards))
        return run.Fail(QStringLiteral("the restore failed, the database is as it was: ") + error);
    ShowOutcome(afterwards);
    // These steps work on the restored content, so they must follow the restore. Their outcomes
    // are shown but do not change the exit code here.
    ShowOutcome(dmMain()->LoadSystemData());
    ShowOutcome(dmMain()->EnsureDefaultRows());
    run.Report(file + QStringLiteral(": restored"));
    return 0;
}

int RunLog(TCommandRun& run)
{
    const QString since = run.Value("--since");
    // The date is checked only when the option is given; "2024-02-30" is refused as well, since it
    // is no real day.
    if (run.Has("--since") && !QDate::fromString(since, QStringLiteral("yyyy-MM-dd")).isValid())
        return run.Usage(QStringLiteral("--since takes a date \"YYYY-MM-DD\""));
    QList<TOperatorLogRow> rows;
    if (const TStoreResult read = ReadOperatorLog(since, run.Value("--by"), &rows); !read)
        return run.Fail(QStringLiteral("the operator log could not be read: ") + read.Text());
    if (run.Json()) {
        for (const TOperatorLogRow& r : rows)
            run.JsonLine(
                {{"time", r.Time}, {"operator", r.Operator}, {"computer", r.Computer}, {"description", r.Description}});
        return 0;
    }
    for (const TOperatorLogRow& r : rows)
        run.Out() << r.Time << '\t' << r.Operator << '\t' << r.Computer << '\t' << r.Description << '\n';
    run.Out().flush();
    return 0;
}
}  // namespace

TAdminTool::TAdminTool(TCommandRegistry& registry, TOperatorCheck check) : m_registry(registry), m_check(std::move(check))
{
    m_registry.AddProgramOption(HomeOption());
    m_registry.AddProgramOption(OperatorOption());
    m_registry.AddProgramOption(YesOption(QStringLiteral("Answer the questions with yes (restore without asking).")));
    m_registry.AddProgramOption(QuietOption());
    m_registry.AddProgramOption(PasswordFileOption());
    AddCommand({QStringLiteral("backup"), QStringLiteral("FILE"), QStringLiteral("Back the database up into FILE.")},
               TActionTag::DataBackup, RunBackup);
    AddCommand({QStringLiteral("restore"), QStringLiteral("FILE"),
                QStringLiteral("Replace the database with the backup in FILE (asks unless --yes).")},
               TActionTag::DataRestore, RunRestore);
    AddCommand(
        {QStringLiteral("log"),
         {},
         QStringLiteral("Print the operator log, oldest row first."),
         {},
         {{QStringLiteral("--since"), QStringLiteral("DATE"),
           QStringLiteral("Only the rows of that day (\"YYYY-MM-DD\") and later.")},
          {QStringLiteral("--by"), QStringLiteral("CODE"), QStringLiteral("Only the rows of the operator CODE.")},
          JsonOption()}},
        TActionTag::DataQuery, RunLog);
}

void TAdminTool::AddCommand(TCommandSpec spec, TActionTag action, TFunctionCommand::TWork work)
{
    // The handler outlives this call inside the registry, so it captures its own copy of the check
    // and does not depend on this object.
    const TOperatorCheck check = m_check;
    m_registry.Add(std::move(spec), [check, action, work](TCommandRun& run) {
        if (run.Value(QStringLiteral("--operator")).trimmed().isEmpty())
            return run.Usage(QStringLiteral("option '--operator' needs a value (CODE)"));
        // The data module lives for one command: it is created after the cheap option check and
        // destroyed when the handler returns.
        TdmMain dm;
        dm.OpenExistingOnly();
        if (!dm.Create())
            return run.Fail(QStringLiteral("the database cannot be opened"));
        QString reason;
        if (!check(run.Value(QStringLiteral("--operator")), action, &reason))
            return run.Fail(reason);
        // Counting from here leaves out statements that failed while the database was opened or
        // the operator checked.
        const int failedBefore = FailedStatementCount();
        const int code = work(run);
        // A work function may return 0 although one of its statements failed; that success becomes
        // a failure, while a code other than 0 is passed on as it is.
        if (code == 0 && FailedStatementCount() > failedBefore)
            return run.Fail(QStringLiteral("a statement of this command failed (see above)"));
        return code;
    });
}
