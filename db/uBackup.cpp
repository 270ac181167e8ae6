#include "db/uBackup.h"

#include "config/uProgramFolder.h"
#include "config/uSettings.h"
#include "db/uOperatorLog.h"
#include "db/uServerList.h"
#include "db/udmMain.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryFile>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {
// Tables every zuVuri database has; a backup without them is not one of ours.
const char* const kCoreTables[] = {"zqsysdata", "zqoperator", "zqroom", "zqcard"};
int g_checkConnection = 0;

void Report(const TBackupProgress& progress, int percent, const QString& detail)
{
    if (progress)
        progress(percent, detail);
}

// ------------------------------------------------------------ the local file

// Opens a second connection on an SQLite file for a check, read only.
class TSqliteCheck {
public:
    explicit TSqliteCheck(const QString& path) : m_name(QStringLiteral("zvBackupCheck%1").arg(++g_checkConnection))
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        db.setDatabaseName(path);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        m_open = db.open();
        if (!m_open)
            m_error = db.lastError().text();
    }
    ~TSqliteCheck()
    {
        {
            QSqlDatabase db = QSqlDatabase::database(m_name, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(m_name);
    }
    // quick: PRAGMA quick_check (the pages and records, not whether each index
    // matches its table), for a copy the program has just written itself.
    bool Check(bool quick, QString* error)
    {
        if (!m_open) {
            *error = m_error;
            return false;
        }
        QSqlDatabase db = QSqlDatabase::database(m_name, false);
        QSqlQuery q(db);
        if (!q.exec(quick ? QStringLiteral("PRAGMA quick_check") : QStringLiteral("PRAGMA integrity_check")) || !q.next()) {
            *error = QStringLiteral("not a database file (%1)").arg(q.lastError().text());
            return false;
        }
        if (q.value(0).toString() != QLatin1String("ok")) {
            *error = QStringLiteral("the database file is damaged: ") + q.value(0).toString();
            return false;
        }
        q.finish();
        const QStringList tables = db.tables();
        for (const char* table : kCoreTables)
            if (!tables.contains(QLatin1String(table), Qt::CaseInsensitive)) {
                *error = QStringLiteral("not a zuVuri database (no table %1)").arg(QLatin1String(table));
                return false;
            }
        return true;
    }

private:
    QString m_name;
    bool m_open = false;
    QString m_error;
};

bool CheckSqliteFile(const QString& path, QString* error, bool quick = false)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        *error = f.errorString();
        return false;
    }
    // SQLite would treat a file that is not one of its own as a new, empty database.
    if (f.read(16) != QByteArray("SQLite format 3\0", 16)) {
        *error = QStringLiteral("not an SQLite database file");
        return false;
    }
    f.close();
    TSqliteCheck check(path);
    return check.Check(quick, error);
}

// A new, empty, owner-only file beside path whose name starts with path's name; it
// is removed again unless Keep() is called.
class TSiblingTemp {
public:
    TSiblingTemp(const QString& path, const char* tag)
        : m_file(QFileInfo(path).absolutePath() + QLatin1Char('/') + QFileInfo(path).fileName() + QLatin1Char('.')
                 + QLatin1String(tag) + QStringLiteral("-XXXXXX"))
    {
        m_ok = m_file.open();
        if (m_ok)
            m_file.close();
    }
    bool Ok() const { return m_ok; }
    QString Path() const { return m_file.fileName(); }
    QString Error() const { return m_file.errorString(); }
    void Keep() { m_file.setAutoRemove(false); }

private:
    QTemporaryFile m_file;
    bool m_ok = false;
};

// Puts from in to's place in one step (an existing to is replaced).
bool ReplaceFile(const QString& from, const QString& to, QString* error)
{
    if (std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0)
        return true;
    *error = QStringLiteral("%1 cannot be renamed to %2: %3").arg(from, to, QString::fromLocal8Bit(std::strerror(errno)));
    return false;
}

// Copies a file into an existing (empty) file in blocks, reporting the share done.
bool CopyInto(const QString& from, const QString& to, const TBackupProgress& progress, QString* error)
{
    QFile in(from);
    QFile out(to);
    if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        *error = in.isOpen() ? out.errorString() : in.errorString();
        return false;
    }
    const qint64 size = qMax<qint64>(1, in.size());
    qint64 done = 0;
    QByteArray block;
    while (!(block = in.read(1 << 20)).isEmpty()) {
        if (out.write(block) != block.size()) {
            *error = out.errorString();
            return false;
        }
        done += block.size();
        Report(progress, int(done * 100 / size), QFileInfo(to).fileName());
    }
    if (in.error() != QFileDevice::NoError) {
        *error = in.errorString();
        return false;
    }
    if (!out.flush()) {
        *error = out.errorString();
        return false;
    }
    return true;
}

bool BackupLocalFile(TdmMain& dm, const QString& target, QString* error, const TBackupProgress& progress)
{
    const QString file = Settings().MsAccess;
    if (!QFileInfo(file).isFile()) {
        *error = QStringLiteral("the database file %1 is missing").arg(file);
        return false;
    }
    TSiblingTemp temp(target, "partial");
    if (!temp.Ok()) {
        *error = temp.Error();
        return false;
    }
    Report(progress, -1, QStringLiteral("VACUUM INTO"));
    {
        QSqlQuery q(dm.Connection());
        bool ok = q.prepare(QStringLiteral("vacuum into ?"));
        if (ok) {
            q.addBindValue(temp.Path());
            ok = q.exec();
        }
        if (!ok) {
            *error = q.lastError().text();
            return false;
        }
    }
    Report(progress, -1, QStringLiteral("PRAGMA quick_check"));
    if (!CheckSqliteFile(temp.Path(), error, true) || !ReplaceFile(temp.Path(), target, error))
        return false;
    temp.Keep();
    return true;
}

bool RestoreLocalFile(TdmMain& dm, const QString& source, QString* error, const TBackupProgress& progress)
{
    const QString file = Settings().MsAccess;
    if (!QFileInfo(file).isFile()) {
        *error = QStringLiteral("the database file %1 is missing").arg(file);
        return false;
    }
    Report(progress, -1, QStringLiteral("PRAGMA integrity_check"));
    if (!CheckSqliteFile(source, error))
        return false;
    // The backup is copied beside the database and checked there, so what replaces
    // the database is exactly what was checked, on the same file system.
    TSiblingTemp copy(file, "restore");
    if (!copy.Ok()) {
        *error = copy.Error();
        return false;
    }
    if (!CopyInto(source, copy.Path(), progress, error) || !CheckSqliteFile(copy.Path(), error, true))
        return false;
    dm.CloseDatabase();
    auto reconnect = [&dm] { dm.ConnectDatabase(Settings().DatabaseType); };
    // Another program still working on the file keeps its write-ahead log open.
    if (QFileInfo::exists(file + QStringLiteral("-wal"))) {
        *error = QStringLiteral("the database file is in use by another program");
        reconnect();
        return false;
    }
    const QString before = file + QStringLiteral(".before-restore");
    TSiblingTemp kept(before, "partial");
    if (!kept.Ok() || !CopyInto(file, kept.Path(), {}, error) || !ReplaceFile(kept.Path(), before, error)) {
        if (error->isEmpty())
            *error = kept.Error();
        reconnect();
        return false;
    }
    kept.Keep();
    Report(progress, -1, QFileInfo(file).fileName());
    if (!ReplaceFile(copy.Path(), file, error)) {
        reconnect();
        return false;
    }
    copy.Keep();
    QFile::remove(file + QStringLiteral("-shm"));
    if (!dm.ConnectDatabase(Settings().DatabaseType)) {
        // The file checked out but does not open: the database before goes back.
        *error = QStringLiteral("the restored database does not open: ") + dm.LastConnectError();
        TSiblingTemp back(file, "restore");
        QString ignored;
        if (back.Ok() && CopyInto(before, back.Path(), {}, &ignored) && ReplaceFile(back.Path(), file, &ignored))
            back.Keep();
        reconnect();
        return false;
    }
    return true;
}

// ------------------------------------------------------------ the server

QString ServerTool(const char* name)
{
    const QString found = QStandardPaths::findExecutable(QLatin1String(name));
    if (!found.isEmpty())
        return found;
    // Debian keeps the tools of each server version under /usr/lib/postgresql.
    QStringList versions = QDir(QStringLiteral("/usr/lib/postgresql")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    std::sort(versions.begin(), versions.end(), [](const QString& a, const QString& b) { return a.toInt() > b.toInt(); });
    for (const QString& v : versions) {
        const QString path = QStringLiteral("/usr/lib/postgresql/%1/bin/%2").arg(v, QLatin1String(name));
        if (QFileInfo(path).isExecutable())
            return path;
    }
    return QString();
}

// The login of the settings for libpq, through the environment only.
QProcessEnvironment ServerEnvironment()
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The servers of the settings as the data module reaches them: a list of servers
    // is narrowed to the one that accepts changes.
    const TServerList servers = TServerList::Parse(Settings().SQLServer);
    env.insert(QStringLiteral("PGHOST"), servers.Valid() ? servers.Hosts() : Settings().SQLServer.trimmed());
    if (servers.Valid() && !servers.Ports().isEmpty())
        env.insert(QStringLiteral("PGPORT"), servers.Ports());
    else
        env.remove(QStringLiteral("PGPORT"));
    if (servers.IsList())
        env.insert(QStringLiteral("PGTARGETSESSIONATTRS"), QStringLiteral("read-write"));
    else
        env.remove(QStringLiteral("PGTARGETSESSIONATTRS"));
    env.insert(QStringLiteral("PGUSER"), Settings().LoginUID);
    env.insert(QStringLiteral("PGPASSWORD"), Settings().LoginPWD);
    env.insert(QStringLiteral("PGDATABASE"), Settings().MsSQL);
    env.insert(QStringLiteral("PGCONNECT_TIMEOUT"), QStringLiteral("10"));
    env.remove(QStringLiteral("PGSERVICE"));
    env.remove(QStringLiteral("PGPASSFILE"));
    return env;
}

// Runs a server tool to its end, passing its progress lines on. Returns its output.
bool RunServerTool(const char* name, const QStringList& args, const TBackupProgress& progress, QByteArray* output,
                   QString* error)
{
    const QString program = ServerTool(name);
    if (program.isEmpty()) {
        *error = QStringLiteral("%1 is not installed (Debian package postgresql-client)").arg(QLatin1String(name));
        return false;
    }
    QProcess p;
    p.setProcessEnvironment(ServerEnvironment());
    p.setProgram(program);
    p.setArguments(args);
    p.start();
    if (!p.waitForStarted(10000)) {
        *error = QStringLiteral("%1: %2").arg(QLatin1String(name), p.errorString());
        return false;
    }
    QByteArray errors;
    QByteArray out;
    int reported = 0;  // the tool's progress lines passed on so far end here
    auto passLines = [&](bool all) {
        errors += p.readAllStandardError();
        const int end = all ? int(errors.size()) : int(errors.lastIndexOf('\n')) + 1;
        if (end <= reported)
            return;
        for (const QByteArray& line : errors.mid(reported, end - reported).split('\n'))
            if (!line.trimmed().isEmpty())
                Report(progress, -1, QString::fromLocal8Bit(line.trimmed()));
        reported = end;
    };
    while (!p.waitForFinished(100)) {
        if (p.state() == QProcess::NotRunning)
            break;
        out += p.readAllStandardOutput();
        passLines(false);
    }
    out += p.readAllStandardOutput();
    passLines(true);
    if (output)
        *output = out;
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        // The tool's own last lines say why (errors, not the progress lines).
        QStringList why;
        for (const QByteArray& line : errors.split('\n'))
            if (!line.contains(": processing") && !line.contains(": creating") && !line.contains(": dropping")
                && !line.contains(": dumping") && !line.contains(": reading") && !line.trimmed().isEmpty())
                why << QString::fromLocal8Bit(line.trimmed());
        *error = QStringLiteral("%1 failed: %2").arg(QLatin1String(name), why.mid(qMax(0, why.size() - 3)).join('\n'));
        return false;
    }
    return true;
}

bool CheckServerFile(const QString& path, QString* error)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        *error = f.errorString();
        return false;
    }
    if (f.read(5) != "PGDMP") {
        *error = QStringLiteral("not a pg_dump archive");
        return false;
    }
    f.close();
    QByteArray list;
    if (!RunServerTool("pg_restore", {QStringLiteral("--list"), path}, {}, &list, error))
        return false;
    for (const char* table : kCoreTables)
        if (!list.contains(QByteArray(" TABLE DATA public ") + table + ' ')) {
            *error = QStringLiteral("not a zuVuri backup (no table %1)").arg(QLatin1String(table));
            return false;
        }
    return true;
}

bool BackupServer(const QString& target, QString* error, const TBackupProgress& progress)
{
    TSiblingTemp temp(target, "partial");
    if (!temp.Ok()) {
        *error = temp.Error();
        return false;
    }
    if (!RunServerTool("pg_dump", {QStringLiteral("--format=custom"), QStringLiteral("--verbose"),
                                   QStringLiteral("--no-password"), QStringLiteral("--file=") + temp.Path()},
                       progress, nullptr, error))
        return false;
    Report(progress, -1, QStringLiteral("pg_restore --list"));
    if (!CheckServerFile(temp.Path(), error) || !ReplaceFile(temp.Path(), target, error))
        return false;
    temp.Keep();
    return true;
}

// A libpq connection string naming only the database (the rest is in the environment).
QString DatabaseConnInfo(const QString& name)
{
    QString quoted = name;
    quoted.replace(QLatin1String("\\"), QLatin1String("\\\\")).replace(QLatin1String("'"), QLatin1String("\\'"));
    return QStringLiteral("dbname='%1'").arg(quoted);
}

// Ends every other session on the database (those that cannot be ended are left; the
// restore then fails while they hold the tables, and nothing is changed).
void EndOtherSessions(TdmMain& dm)
{
    if (!dm.ConnectServerMaintenance())
        return;
    QSqlQuery q(dm.Connection());
    if (q.prepare(QStringLiteral("select pg_terminate_backend(pid) from pg_stat_activity"
                                 " where datname = ? and pid <> pg_backend_pid()"))) {
        q.addBindValue(SqlText(Settings().MsSQL));
        q.exec();
    }
    q.finish();
    dm.CloseDatabase();
}

bool RestoreServer(TdmMain& dm, const QString& source, QString* error, const TBackupProgress& progress)
{
    Report(progress, -1, QStringLiteral("pg_restore --list"));
    if (!CheckServerFile(source, error))
        return false;
    dm.CloseDatabase();
    EndOtherSessions(dm);
    const bool ok = RunServerTool("pg_restore",
                                  {QStringLiteral("--single-transaction"), QStringLiteral("--clean"),
                                   QStringLiteral("--if-exists"), QStringLiteral("--no-owner"),
                                   QStringLiteral("--no-privileges"), QStringLiteral("--exit-on-error"),
                                   QStringLiteral("--verbose"), QStringLiteral("--no-password"),
                                   QStringLiteral("--dbname=") + DatabaseConnInfo(Settings().MsSQL), source},
                                  progress, nullptr, error);
    if (!dm.ConnectDatabase(1) && ok) {
        *error = dm.LastConnectError();
        return false;
    }
    return ok;
}
}  // namespace

QString BackupExtension(bool server) { return server ? QStringLiteral("Sdbk") : QStringLiteral("Adbk"); }

QString BackupFileFilter(bool server)
{
    return server ? QStringLiteral("*.Sdbk|*.sdbk") : QStringLiteral("*.Adbk|*.adbk");
}

QString ProposedBackupName(const QDate& date) { return QStringLiteral("zuVuri_") + date.toString(QStringLiteral("yyyyMMdd")); }

bool CheckBackupFile(const QString& path, bool server, QString* error)
{
    return server ? CheckServerFile(path, error) : CheckSqliteFile(path, error);
}

bool BackupDatabaseTo(const QString& target, QString* error, const TBackupProgress& progress)
{
    TdmMain* dm = dmMain();
    if (!dm || !dm->Connected()) {
        *error = QStringLiteral("no database connection");
        return false;
    }
    if (target.trimmed().isEmpty()) {
        *error = QStringLiteral("no backup file");
        return false;
    }
    const bool ok = dm->IsServer() ? BackupServer(target, error, progress) : BackupLocalFile(*dm, target, error, progress);
    if (ok) WriteOperatorLog(QStringLiteral("LOG_0041"), {target});
    return ok;
}

bool RestoreDatabaseFrom(const QString& source, QString* error, const TBackupProgress& progress)
{
    TdmMain* dm = dmMain();
    if (!dm || !dm->Connected()) {
        *error = QStringLiteral("no database connection");
        return false;
    }
    bool ok = dm->IsServer() ? RestoreServer(*dm, source, error, progress)
                             : RestoreLocalFile(*dm, source, error, progress);
    // The restore's own handles on the new file are closed only now, and closing any
    // handle of a file drops every lock this process holds on it, the connection's
    // too: another program would then take itself for the file's last user and
    // delete the -wal and -shm files under this one, whose writes nobody else would
    // see again. A fresh connection takes its locks anew.
    if (ok && !dm->IsServer() && !dm->ConnectDatabase(Settings().DatabaseType)) {
        *error = QStringLiteral("the restored database does not open: ") + dm->LastConnectError();
        ok = false;
    }
    // The row goes into the database as it is now restored.
    if (ok) WriteOperatorLog(QStringLiteral("LOG_0042"), {source});
    return ok;
}
