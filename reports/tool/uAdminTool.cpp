/*
 * Runs one administration command from the command line and turns its outcome into an exit code.
 * Run takes the tool's own options off the arguments, checks the command word and the operator
 * code, opens the database, has m_check approve the operator for the command's action, and then
 * hands the remaining words to Backup, Restore, Export or Log. Those report through Fail and
 * Usage, whose return values are the exit codes. Results go to m_out, while errors, usage and the
 * restore question go to m_err, so redirected output holds results alone.
 */
#include "reports/tool/uAdminTool.h"

#include "app/uCommandLogin.h"
#include "command_doc/zuvuri-admin.h"
#include "config/uCommandInfo.h"
#include "config/uProgramFolder.h"
#include "config/uSettings.h"
#include "db/uBackup.h"
#include "db/uOperatorLog.h"
#include "db/udmMain.h"
#include "reports/uDataQuery.h"
#include "reports/uReportExport.h"
#include "reports/uReportRender.h"

#include <QDateTime>
#include <QFileInfo>
#include <iostream>
#include <string>
#include <unistd.h>

namespace {
// Takes "--name VALUE" out of the arguments; false when the value is missing.
bool TakeOption(QStringList& args, const char* name, QString* value, bool* given)
{
    // Only the first occurrence is taken. A repeated option stays in the arguments, where the
    // later checks refuse it as a surplus word or an unknown command.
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

TActionTag ActionOf(const QString& command)
{
    if (command == QLatin1String("backup"))
        return TActionTag::DataBackup;
    if (command == QLatin1String("restore"))
        return TActionTag::DataRestore;
    // Export and log both end here. Run refuses unknown command words before it asks for the
    // action, so a new command needs its own line above if it is to have another permission.
    return TActionTag::DataQuery;
}

// "log" takes options of its own (its --operator is the operator whose rows are
// shown): they are the words after the command, split off before the options of
// the tool are taken.
QStringList SplitCommandOptions(QStringList& args)
{
    for (int i = 0; i < args.size(); ++i) {
        // Steps over the option and its value, so that a value spelled "log" is not taken for the
        // command.
        if (args.at(i) == QLatin1String("--home") || args.at(i) == QLatin1String("--operator")) {
            ++i;
            continue;
        }
        // The first other word is the command.
        if (args.at(i) != QLatin1String("log"))
            return {};
        // From "--operator 7 log --operator 9" the tool keeps "--operator 7 log", and "--operator
        // 9" goes to Log: 7 logs in, 9 is the filter.
        const QStringList rest = args.mid(i + 1);
        args = args.mid(0, i + 1);
        return rest;
    }
    return {};
}

// The column of a page named by its field or its design caption.
int ColumnNamed(const TDataPageInfo& page, const QString& name)
{
    // Columns are tried in page order, so when a name fits two of them the earlier one wins.
    for (int i = 0; i < page.columns.size(); ++i)
        if (page.columns.at(i).field.compare(name, Qt::CaseInsensitive) == 0
            || page.columns.at(i).caption.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// Builds the table that the CSV, text and PDF writers share. Captions are looked up by column
// position, so DataColumnCaptions must give at least one for each column of the page, and the
// cells of a row must stand in that same order.
TReportData PageReport(TDataPage page, const QVector<QStringList>& rows)
{
    const TDataPageInfo& info = DataPageInfo(page);
    const QStringList captions = DataColumnCaptions(page);
    TReportData data;
    data.title = DataPageTitle(page);
    for (int i = 0; i < info.columns.size(); ++i)
        data.columns << TReportColumn{captions.at(i), info.columns.at(i).width,
                                      info.columns.at(i).kind == TColumnKind::Number ? Qt::AlignRight : Qt::AlignLeft};
    data.rows = rows;
    return data;
}
}  // namespace

bool CheckCommandLineOperator(const QString& code, TActionTag action, QString* reason)
{
    // The password is asked for before the code is looked at, so an unknown operator code gets the
    // same prompt as a known one.
    const QString password = ReadCommandPassword(QStringLiteral("Password of operator %1: ").arg(code));
    return LoginForCommand(code, password, action, reason) == TCommandLogin::Ok;
}

// Returns the exit code itself, so that a command can end with "return Fail(...)".
int TAdminTool::Fail(const QString& message)
{
    m_err << "zuvuri-admin: " << message << Qt::endl;
    return 1;
}

int TAdminTool::Usage(const QString& why)
{
    if (!why.isEmpty())
        m_err << "zuvuri-admin: " << why << Qt::endl;
    // Trimmed so that a final line break does not leave an empty indented line. The seven spaces
    // put after each inner break are as wide as "usage: ", which lines up the further lines of the
    // synopsis.
    const QString synopsis = QString::fromUtf8(kCommandSynopsis).trimmed();
    m_err << "usage: " << QString(synopsis).replace(QLatin1Char('\n'), QStringLiteral("\n       "))
          << "\nTry 'zuvuri-admin --help' for the commands." << Qt::endl;
    return 2;
}

int TAdminTool::Run(QStringList args)
{
    // A code of 0 or more means the arguments were already answered here; a negative one lets the
    // run go on. It stands first so that such a request needs neither an operator nor a database.
    if (const int code = AnswerCommandInfo(args, QStringLiteral("zuvuri-admin"), kCommandHelp); code >= 0)
        return code;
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
    if (command != QLatin1String("backup") && command != QLatin1String("restore") && command != QLatin1String("export")
        && command != QLatin1String("log"))
        return Usage(QStringLiteral("unknown command '%1'").arg(command));
    // The last of the checks on the words before the command. They come ahead of
    // ResolveProgramHome and the database, so a mistyped call ends with code 2 without opening
    // anything.
    if (!hasOper || oper.trimmed().isEmpty())
        return Usage(QStringLiteral("--operator CODE is needed"));
    ResolveProgramHome(home);

    TdmMain dm;
    dm.OpenExistingOnly();
    if (!dm.Create())
        return Fail(QStringLiteral("the database cannot be opened"));
    QString reason;
    // The login comes after Create() because it is checked against the operators in the database,
    // and before any command so that a refused operator changes nothing through one.
    if (!m_check(oper, ActionOf(command), &reason))
        return Fail(reason);
    // Taken after the login, so that only failures of the command itself count. If the count goes
    // from 2 to 3 while the command returns 0, the exit code becomes 1, even though its success
    // line is already printed.
    const int failedBefore = FailedStatementCount();
    int code;
    if (command == QLatin1String("backup"))
        code = Backup(args);
    else if (command == QLatin1String("restore"))
        code = Restore(args);
    else if (command == QLatin1String("log"))
        code = Log(commandOptions);
    else
        code = Export(args);
    // Work that went on past a failed statement (the operator log's row) is no success.
    if (code == 0 && FailedStatementCount() > failedBefore)
        return Fail(QStringLiteral("a statement of this command failed (see above)"));
    return code;
}

int TAdminTool::Backup(const QStringList& args)
{
    if (args.size() != 1)
        return Usage();
    QString error;
    if (!BackupDatabaseTo(args.first(), &error))
        return Fail(QStringLiteral("the backup failed: ") + error);
    m_out << args.first() << ": backed up" << Qt::endl;
    return 0;
}

// Asks on standard error and reads one line. Without a terminal on standard input it answers no at
// once, so a script has to give --yes. End of input or an empty line also means no, and so does
// "Yes", because only "y", "Y" and "yes" are accepted.
bool TAdminTool::Confirmed(const QString& question)
{
    if (!isatty(STDIN_FILENO))
        return false;
    m_err << question << " [y/N] " << Qt::flush;
    std::string answer;
    std::getline(std::cin, answer);
    return answer == "y" || answer == "Y" || answer == "yes";
}

int TAdminTool::Restore(QStringList args)
{
    // The flag may stand before or after the file name. It is removed first so that exactly one
    // word, the file, has to be left.
    const bool yes = args.removeAll(QStringLiteral("--yes")) > 0;
    if (args.size() != 1)
        return Usage();
    const QString file = args.first();
    QString error;
    // The file is checked before the question, so nobody is asked to confirm a restore that would
    // be refused anyway.
    if (!CheckBackupFile(file, dmMain()->IsServer(), &error))
        return Fail(QStringLiteral("%1 is not restored: %2").arg(file, error));
    if (!yes && !Confirmed(QStringLiteral("Replace the whole database with %1?").arg(file)))
        return Fail(QStringLiteral("not confirmed (give --yes to restore without asking)"));
    if (!RestoreDatabaseFrom(file, &error))
        return Fail(QStringLiteral("the restore failed, the database is as it was: ") + error);
    // Both calls come after the successful restore so that they work on the restored database
    // rather than the replaced one.
    dmMain()->LoadSystemData();
    dmMain()->EnsureDefaultRows();
    m_out << file << ": restored" << Qt::endl;
    return 0;
}

int TAdminTool::Export(QStringList args)
{
    if (args.isEmpty())
        return Usage();
    TDataPage page;
    const QString pageName = args.takeFirst();
    if (!DataPageByCommand(pageName, &page))
        return Usage(QStringLiteral("unknown page '%1'").arg(pageName));
    const TDataPageInfo& info = DataPageInfo(page);
    QString target, format;
    TFilterConditions conditions;
    // The setting is the starting value and --bom can only switch the mark on. It reaches the CSV
    // writer alone.
    bool byteOrderMark = Settings().CsvByteOrderMark;
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args.at(i);
        if (a == QLatin1String("--bom")) {
            byteOrderMark = true;
        } else if (a == QLatin1String("--csv") || a == QLatin1String("--pdf") || a == QLatin1String("--text")) {
            // A second format is refused rather than replacing the first, and the option must be
            // followed by its file.
            if (!format.isEmpty() || i + 1 >= args.size())
                return Usage();
            format = a.mid(2);
            target = args.at(++i);
        } else if (a == QLatin1String("--where")) {
            // Three words must follow. With "--csv f --where Room = 101" the option is at i = 2
            // and the last word at 5 of 6, which just fits; i += 3 below then leaves the loop's
            // own step to pass the value.
            if (i + 3 >= args.size())
                return Usage(QStringLiteral("--where needs COLUMN OP VALUE"));
            TFilterCondition c;
            c.column = ColumnNamed(info, args.at(i + 1));
            if (c.column < 0)
                return Usage(QStringLiteral("page %1 has no column '%2'").arg(pageName, args.at(i + 1)));
            if (!ParseOperator(args.at(i + 2), &c.op))
                return Usage(QStringLiteral("unknown operator '%1'").arg(args.at(i + 2)));
            c.value = args.at(i + 3);
            switch (CheckCondition(info, c)) {
            case TConditionCheck::Ok:
                break;
            case TConditionCheck::BadValue:
                return Usage(QStringLiteral("'%1' is not a value for %2").arg(c.value, args.at(i + 1)));
            // The column was found above, so what remains here is an operator that the column's
            // kind does not allow.
            default:
                return Usage(QStringLiteral("%1 does not take '%2'").arg(args.at(i + 1), args.at(i + 2)));
            }
            conditions << c;
            i += 3;
        } else {
            return Usage(QStringLiteral("unknown argument '%1'").arg(a));
        }
    }
    if (format.isEmpty())
        return Usage(QStringLiteral("one of --csv, --pdf, --text is needed"));
    QVector<QStringList> rows;
    // Reading starts only when every argument has been accepted, so a usage error leaves the
    // target file untouched. A page without matching rows is no error: the file is written and "0
    // rows" reported.
    if (ReadDataPage(page, conditions, &rows) != TDataRead::Ok)
        return Fail(QStringLiteral("the rows could not be read"));
    const TReportData data = PageReport(page, rows);
    QString error;
    bool ok;
    if (format == QLatin1String("csv")) {
        ok = WriteCsvFile(target, data, &error, byteOrderMark);
    } else if (format == QLatin1String("text")) {
        ok = WriteTextFile(target, data, &error);
    } else {
        QString folder;
        EnsureReportFolder(&folder);
        const TReportLayout layout = LayoutForReport(
            info.reportName, data, QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm")));
        ok = WriteReportPdf(target, layout, data, info.landscape, &error);
    }
    if (!ok)
        return Fail(QStringLiteral("%1: %2").arg(target, error));
    m_out << target << ": " << rows.size() << " rows" << Qt::endl;
    return 0;
}

// Prints the operator log, one row per line with tabs between the fields. Here --operator filters
// the rows; the operator who logs in was taken from the words before "log".
int TAdminTool::Log(QStringList args)
{
    QString since, oper;
    bool hasSince = false, hasOper = false;
    if (!TakeOption(args, "--since", &since, &hasSince) || !TakeOption(args, "--operator", &oper, &hasOper))
        return Usage(QStringLiteral("--since and --operator need a value"));
    if (!args.isEmpty())
        return Usage(QStringLiteral("unknown argument '%1'").arg(args.first()));
    // Checked only when given, because an absent --since is passed on as an empty text, which
    // would not parse. A day that does not exist, such as 2023-02-30, is refused as well.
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
