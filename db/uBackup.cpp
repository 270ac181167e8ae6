#include "db/uBackup.h"

#include "config/uFolderFile.h"
#include "config/uProgramFolder.h"
#include "config/uRegularFile.h"
#include "config/uSettings.h"
#include "db/uDialect.h"
#include "db/uOperatorLog.h"
#include "db/uServerList.h"
#include "db/uSchemaCheck.h"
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
#include <QThread>
#include <QUrl>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {
// Tables every zuVuri database has; a server backup without them is not one of ours.
const char* const kCoreTables[] = {"zqsysdata", "zqoperator", "zqroom", "zqcard"};
// Numbers the check connections so that each gets its own name; Qt replaces a connection whose
// name is already in use.
int g_checkConnection = 0;

// The callback is optional, and {} runs a step silently. Callers pass -1 as the percentage where
// no share can be measured, as for VACUUM INTO.
void Report(const TBackupProgress& progress, int percent, const QString& detail)
{
    if (progress)
        progress(percent, detail);
}

// ------------------------------------------------------------ the local file

// The SQLite file header: the magic text, the page size, the page count.
constexpr int kSqliteHeaderBytes = 100;

quint32 BigEndian(const QByteArray& bytes, int at, int count)
{
    quint32 v = 0;
    for (int i = 0; i < count; ++i)
        v = (v << 8) | quint8(bytes.at(at + i));
    return v;
}

// Why a file is no sound SQLite backup judging by its header and size (a padded or a
// cut file); empty when it may be one.
QString SqliteHeaderProblem(const QByteArray& header, qint64 size)
{
    if (header.size() < kSqliteHeaderBytes || !header.startsWith(QByteArray("SQLite format 3\0", 16)))
        return QStringLiteral("not an SQLite database file");
    quint32 pageSize = BigEndian(header, 16, 2);
    if (pageSize == 1)
        pageSize = 65536;
    const quint32 pages = BigEndian(header, 28, 4);
    // The page count is valid when the version number beside it matches the counter.
    const bool countValid = pages > 0 && BigEndian(header, 24, 4) == BigEndian(header, 92, 4);
    if (pageSize < 512 || (pageSize & (pageSize - 1)) != 0)
        return QStringLiteral("not an SQLite database file (page size %1)").arg(pageSize);
    if (countValid && size != qint64(pageSize) * pages)
        return QStringLiteral("%1 bytes, but its %2 pages of %3 bytes make %4: a cut or padded file")
            .arg(size).arg(pages).arg(pageSize).arg(qint64(pageSize) * pages);
    if (!countValid && size % pageSize != 0)
        return QStringLiteral("%1 bytes, not a whole number of pages: a cut or padded file").arg(size);
    return QString();
}

// Opens a backup to read: a regular file, without blocking (a FIFO never hangs the
// restore). Returns the descriptor, the size and the first bytes.
int OpenBackup(const QString& path, qint64* size, QByteArray* header, QString* error)
{
    const int fd = OpenRegularFile(path, O_RDONLY, error, size);
    if (fd < 0)
        return -1;
    header->resize(kSqliteHeaderBytes);
    const ssize_t n = ::pread(fd, header->data(), size_t(header->size()), 0);
    header->resize(n > 0 ? int(n) : 0);
    return fd;
}

// A read-only check connection on an SQLite file, opened as immutable: it never makes
// -wal or -shm files beside it, whatever journal mode the file was saved in.
class TSqliteCheck {
public:
    explicit TSqliteCheck(const QString& path) : m_name(QStringLiteral("zvBackupCheck%1").arg(++g_checkConnection))
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        QUrl url = QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath());
        url.setQuery(QStringLiteral("immutable=1"));
        db.setDatabaseName(url.toString(QUrl::FullyEncoded));
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_OPEN_URI"));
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
    // pages: PRAGMA quick_check (the pages and records, not whether each index matches
    // its table). strict (a backup to be restored): the schema, the objects and the
    // first-start rows; else the core tables only (a backup of the hotel as it is).
    bool Check(bool pages, bool strict, QString* error)
    {
        if (!m_open) {
            *error = m_error;
            return false;
        }
        QSqlDatabase db = QSqlDatabase::database(m_name, false);
        if (pages) {
            QSqlQuery q(db);
            if (!q.exec(QStringLiteral("PRAGMA quick_check")) || !q.next()) {
                *error = QStringLiteral("not a database file (%1)").arg(q.lastError().text());
                return false;
            }
            if (q.value(0).toString() != QLatin1String("ok")) {
                *error = QStringLiteral("the database file is damaged: ") + q.value(0).toString();
                return false;
            }
        }
        if (strict)
            return CheckHotelDatabase(db, false, error);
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

// The local file's check: see TSqliteCheck::Check.
bool CheckSqliteFile(const QString& path, QString* error, bool pages, bool strict)
{
    qint64 size = 0;
    QByteArray header;
    const int fd = OpenBackup(path, &size, &header, error);
    if (fd < 0)
        return false;
    ::close(fd);
    if (const QString problem = SqliteHeaderProblem(header, size); !problem.isEmpty()) {
        *error = problem;
        return false;
    }
    TSqliteCheck check(path);
    return check.Check(pages, strict, error);
}

// Copies an open backup into the temporary file beside the database in blocks,
// reporting the share done. The copy is marked as a file of the rollback journal (a
// backup saved in WAL mode would otherwise want -wal and -shm files of its own); the
// data module puts its own journal mode back when it opens the database.
bool CopyBackup(int from, qint64 size, TFolderTempFile& to, const TBackupProgress& progress, QString* error)
{
    QByteArray block(1 << 20, Qt::Uninitialized);
    qint64 done = 0;
    while (done < size) {
        const ssize_t n = ::pread(from, block.data(), size_t(qMin<qint64>(block.size(), size - done)), done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            *error = QStringLiteral("the backup cannot be read: %1").arg(n < 0 ? QString::fromLocal8Bit(std::strerror(errno)) : QStringLiteral("it got shorter"));
            return false;
        }
        if (done == 0 && n > 19) {
            block[18] = 1;  // write version: legacy (rollback journal)
            block[19] = 1;  // read version
        }
        for (qint64 written = 0; written < n;) {
            const ssize_t w = ::write(to.Descriptor(), block.constData() + written, size_t(n - written));
            if (w < 0 && errno == EINTR)
                continue;
            if (w <= 0) {
                *error = QStringLiteral("%1: %2").arg(to.Path(), QString::fromLocal8Bit(std::strerror(errno)));
                return false;
            }
            written += w;
        }
        done += n;
        Report(progress, int(done * 100 / qMax<qint64>(1, size)), QFileInfo(to.Path()).fileName());
    }
    if (::fsync(to.Descriptor()) != 0) {
        *error = QStringLiteral("%1: %2").arg(to.Path(), QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    return true;
}

bool BackupLocalFile(TdmMain& dm, const QString& target, QString* error, const TBackupProgress& progress)
{
    const QString file = Settings().LocalDatabaseFile;
    if (!QFileInfo(file).isFile()) {
        *error = QStringLiteral("the database file %1 is missing").arg(file);
        return false;
    }
    TFolderTempFile temp(target, "partial");
    if (!temp.Ok()) {
        *error = temp.Error();
        return false;
    }
    temp.Close();  // SQLite writes it by its name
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
    return CheckSqliteFile(temp.Path(), error, true, false) && temp.CommitTo(target, error);
}

// The file of the database before a restore: kept beside it under this name.
QString BeforeRestoreFile(const QString& file) { return file + QStringLiteral(".before-restore"); }

bool RestoreLocalFile(TdmMain& dm, const QString& source, QString* error, const TBackupProgress& progress)
{
    const QString file = Settings().LocalDatabaseFile;
    if (!QFileInfo(file).isFile()) {
        *error = QStringLiteral("the database file %1 is missing").arg(file);
        return false;
    }
    qint64 size = 0;
    QByteArray header;
    const int fd = OpenBackup(source, &size, &header, error);
    if (fd < 0)
        return false;
    struct TClose {
        int fd;
        ~TClose() { ::close(fd); }
    } closeSource{fd};
    if (const QString problem = SqliteHeaderProblem(header, size); !problem.isEmpty()) {
        *error = problem;
        return false;
    }
    // The backup is copied beside the database and checked there once, so what takes
    // the database's place is exactly what was checked, on the same file system.
    TFolderTempFile copy(file, "restore");
    if (!copy.Ok()) {
        *error = copy.Error();
        return false;
    }
    if (!CopyBackup(fd, size, copy, progress, error))
        return false;
    Report(progress, -1, QStringLiteral("PRAGMA quick_check"));
    if (!CheckSqliteFile(copy.Path(), error, true, true))
        return false;
    dm.CloseDatabase();
    auto reconnect = [&dm] { dm.ConnectDatabase(Settings().DatabaseType); };
    // Another program still working on the file keeps its write-ahead log open.
    if (QFileInfo::exists(file + QStringLiteral("-wal"))) {
        *error = QStringLiteral("the database file is in use by another program");
        reconnect();
        return false;
    }
    // The file before stays as it is under a second name (a link, not a copy) until
    // the new one has taken its place in one rename.
    const QString before = BeforeRestoreFile(file);
    ::unlink(QFile::encodeName(before).constData());
    if (::link(QFile::encodeName(file).constData(), QFile::encodeName(before).constData()) != 0) {
        *error = QStringLiteral("%1 cannot be kept as %2: %3").arg(file, before, QString::fromLocal8Bit(std::strerror(errno)));
        reconnect();
        return false;
    }
    Report(progress, -1, QFileInfo(file).fileName());
    if (!copy.CommitTo(file, error)) {
        reconnect();
        return false;
    }
    QFile::remove(file + QStringLiteral("-shm"));
    if (!dm.ConnectDatabase(Settings().DatabaseType)) {
        // The file checked out but does not open: the database before goes back.
        *error = QStringLiteral("the restored database does not open: ") + dm.LastConnectError();
        QString ignored;
        RenameOver(before, file, &ignored);
        reconnect();
        return false;
    }
    return true;
}

// ------------------------------------------------------------ the server

QString ServerTool(const char* name)
{
    // A tool on the search path wins over the versioned folders. An empty result means none was
    // found, which RunServerTool turns into a message.
    const QString found = QStandardPaths::findExecutable(QLatin1String(name));
    if (!found.isEmpty())
        return found;
    // Debian keeps the tools of each server version under /usr/lib/postgresql.
    QStringList versions = QDir(QStringLiteral("/usr/lib/postgresql")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    // Sorted by number, newest first: 16 comes before 9, which a text sort would reverse. A name
    // such as 9.6 is no integer, counts as 0 and goes last.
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
    const TServerList servers = TServerList::Parse(Settings().ServerHosts);
    env.insert(QStringLiteral("PGHOST"), servers.Valid() ? servers.Hosts() : Settings().ServerHosts.trimmed());
    if (servers.Valid() && !servers.Ports().isEmpty())
        env.insert(QStringLiteral("PGPORT"), servers.Ports());
    else
        env.remove(QStringLiteral("PGPORT"));
    if (servers.IsList())
        env.insert(QStringLiteral("PGTARGETSESSIONATTRS"), QStringLiteral("read-write"));
    else
        env.remove(QStringLiteral("PGTARGETSESSIONATTRS"));
    env.insert(QStringLiteral("PGUSER"), Settings().ServerUser);
    env.insert(QStringLiteral("PGPASSWORD"), Settings().ServerPassword);
    env.insert(QStringLiteral("PGDATABASE"), Settings().ServerDatabase);
    env.insert(QStringLiteral("PGCONNECT_TIMEOUT"), QStringLiteral("10"));
    env.remove(QStringLiteral("PGSERVICE"));
    env.remove(QStringLiteral("PGPASSFILE"));
    return env;
}

// Runs a server tool to its end, passing its progress lines on. Returns its output.
bool RunServerTool(const char* name, const QStringList& args, const TBackupProgress& progress, QByteArray* output,
                   QString* error)
{
    // Blocks until the tool ends; progress is called from inside the loop. output may be null
    // where the tool writes its result elsewhere.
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
    // Passes on whole lines only, unless all is set. With "a\nbc" the end is 2, so "a" is reported
    // and "bc" waits; once "d\n" arrives, the four bytes from offset 2 give "bcd". The full text
    // stays in errors for the failure message.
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
        // waitForFinished also returns false for a process that has already ended, so without this
        // test the loop could run forever.
        if (p.state() == QProcess::NotRunning)
            break;
        out += p.readAllStandardOutput();
        passLines(false);
    }
    // Collects what arrived after the last round, including a final line without a line break.
    out += p.readAllStandardOutput();
    passLines(true);
    if (output)
        *output = out;
    // A crash is tested apart from the exit code, which means nothing after one.
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        // The tool's own last lines say why (errors, not the progress lines).
        QStringList why;
        // The verbose lines are recognised by their wording and left out. At most the last three
        // remaining ones go into the message: of five, numbers three to five; of two, both.
        for (const QByteArray& line : errors.split('\n'))
            if (!line.contains(": processing") && !line.contains(": creating") && !line.contains(": dropping")
                && !line.contains(": dumping") && !line.contains(": reading") && !line.trimmed().isEmpty())
                why << QString::fromLocal8Bit(line.trimmed());
        *error = QStringLiteral("%1 failed: %2").arg(QLatin1String(name), why.mid(qMax(0, why.size() - 3)).join('\n'));
        return false;
    }
    return true;
}

// What a server backup of this program holds, by the kinds of pg_restore --list:
// anything else (a trigger, a function, a view, a rule, an extension...) would bring
// code or objects the table script never makes into the hotel's database.
bool AllowedArchiveEntry(const QByteArray& line, QString* entry)
{
    // "ID; OID OID KIND SCHEMA NAME OWNER", KIND of one or two words.
    static const char* const kinds[] = {"TABLE DATA public ", "TABLE public ", "INDEX public ", "CONSTRAINT public ",
                                        "FK CONSTRAINT public ", "SEQUENCE SET public ", "SEQUENCE OWNED BY public ",
                                        "SEQUENCE public ", "DEFAULT public "};
    const int semicolon = line.indexOf(';');
    QList<QByteArray> words = line.mid(semicolon + 1).trimmed().split(' ');
    const QByteArray rest = words.mid(2).join(' ') + ' ';
    for (const char* kind : kinds)
        if (rest.startsWith(kind))
            return true;
    *entry = QString::fromUtf8(rest.trimmed());
    return false;
}

// strict (a backup to be restored): every entry of the archive is one the table
// script makes; else (a backup just made of the hotel as it is) the core tables only.
bool CheckServerFile(const QString& path, QString* error, bool strict)
{
    // A regular file, opened without blocking: a FIFO in its place never hangs the check.
    qint64 size = 0;
    QByteArray header;
    const int fd = OpenBackup(path, &size, &header, error);
    if (fd < 0)
        return false;
    ::close(fd);
    if (!header.startsWith("PGDMP")) {
        *error = QStringLiteral("not a pg_dump archive");
        return false;
    }
    QByteArray list;
    if (!RunServerTool("pg_restore", {QStringLiteral("--list"), path}, {}, &list, error))
        return false;
    for (const QByteArray& line : list.split('\n')) {
        if (!strict || line.trimmed().isEmpty() || line.startsWith(';'))
            continue;
        QString entry;
        if (!AllowedArchiveEntry(line, &entry)) {
            *error = QStringLiteral("it holds what the program never makes: ") + entry;
            return false;
        }
    }
    for (const char* table : kCoreTables)
        if (!list.contains(QByteArray(" TABLE DATA public ") + table + ' ')) {
            *error = QStringLiteral("not a zuVuri backup (no table %1)").arg(QLatin1String(table));
            return false;
        }
    return true;
}

bool BackupServer(const QString& target, QString* error, const TBackupProgress& progress)
{
    TFolderTempFile temp(target, "partial");
    if (!temp.Ok()) {
        *error = temp.Error();
        return false;
    }
    temp.Close();  // pg_dump writes it by its name
    if (!RunServerTool("pg_dump", {QStringLiteral("--format=custom"), QStringLiteral("--verbose"),
                                   QStringLiteral("--no-password"), QStringLiteral("--file=") + temp.Path()},
                       progress, nullptr, error))
        return false;
    Report(progress, -1, QStringLiteral("pg_restore --list"));
    return CheckServerFile(temp.Path(), error, false) && temp.CommitTo(target, error);
}

// A libpq connection string naming only the database (the rest is in the environment).
QString DatabaseConnInfo(const QString& name)
{
    QString quoted = name;
    // Backslashes are doubled first; in the other order those added before apostrophes would be
    // doubled too. The name o'x becomes dbname='o\'x'.
    quoted.replace(QLatin1String("\\"), QLatin1String("\\\\")).replace(QLatin1String("'"), QLatin1String("\\'"));
    return QStringLiteral("dbname='%1'").arg(quoted);
}

// A connection of its own to one database of the settings' server (the restore's
// maintenance statements, the check of the restored database), closed on destruction.
class TServerConnection {
public:
    explicit TServerConnection(const QString& database)
        : m_name(QStringLiteral("zvRestoreServer%1").arg(++g_checkConnection))
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), m_name);
        // The server the tools reach (of a list, the one that accepts changes).
        const QProcessEnvironment env = ServerEnvironment();
        QStringList options{QStringLiteral("connect_timeout=10")};
        db.setHostName(env.value(QStringLiteral("PGHOST")));
        const QString ports = env.value(QStringLiteral("PGPORT"));
        if (ports.contains(QLatin1Char(',')))
            options << QStringLiteral("port=") + ports;  // the driver takes one port number only
        else if (!ports.isEmpty())
            db.setPort(ports.toInt());
        if (env.contains(QStringLiteral("PGTARGETSESSIONATTRS")))
            options << QStringLiteral("target_session_attrs=read-write");
        db.setUserName(Settings().ServerUser);
        db.setPassword(Settings().ServerPassword);
        db.setDatabaseName(database);
        db.setConnectOptions(options.join(QLatin1Char(';')));
        if (!db.open())
            m_error = db.lastError().text();
    }
    ~TServerConnection()
    {
        {
            QSqlDatabase db = QSqlDatabase::database(m_name, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(m_name);
    }
    QSqlDatabase Db() const { return QSqlDatabase::database(m_name, false); }
    bool Open(QString* error) const
    {
        if (Db().isOpen())
            return true;
        *error = m_error;
        return false;
    }
    // One statement; false with the server's reason.
    bool Exec(const QString& sql, QString* error, const QVariantList& values = {}) const
    {
        QSqlQuery q(Db());
        bool ok = values.isEmpty() ? q.exec(sql) : q.prepare(sql);
        if (!values.isEmpty() && ok) {
            for (const QVariant& v : values)
                q.addBindValue(v);
            ok = q.exec();
        }
        if (!ok && error)
            *error = q.lastError().text();
        return ok;
    }

private:
    QString m_name;
    QString m_error;
};

QString DropDatabase(const QString& name)
{
    return QStringLiteral("drop database if exists %1 with (force)").arg(QuotedIdentifier(name));
}

// Ends every other session on a database and renames it; a desk that connects again
// at that moment makes the rename fail, so it is tried a few times.
bool RenameDatabase(const TServerConnection& server, const QString& from, const QString& to, QString* error)
{
    for (int attempt = 0; attempt < 5; ++attempt) {
        server.Exec(QStringLiteral("select pg_terminate_backend(pid) from pg_stat_activity"
                                   " where datname = ? and pid <> pg_backend_pid()"),
                    nullptr, {SqlText(from)});
        if (server.Exec(QStringLiteral("alter database %1 rename to %2").arg(QuotedIdentifier(from), QuotedIdentifier(to)),
                        error))
            return true;
        QThread::msleep(200);
    }
    return false;
}

// The backup is restored into a new database beside the hotel's and checked there;
// only then do the two swap names, and the hotel's database before is dropped once
// the new one is connected. A refused or failed restore leaves the hotel as it was.
bool RestoreServer(TdmMain& dm, const QString& source, QString* error, const TBackupProgress& progress)
{
    Report(progress, -1, QStringLiteral("pg_restore --list"));
    if (!CheckServerFile(source, error, true))
        return false;
    const QString name = Settings().ServerDatabase;
    const QString fresh = name + QStringLiteral("_restoring");
    const QString replaced = name + QStringLiteral("_replaced");
    TServerConnection server(QStringLiteral("postgres"));
    if (!server.Open(error))
        return false;
    // From template0: nothing but what the backup brings is in it.
    if (!server.Exec(DropDatabase(fresh), error)
        || !server.Exec(QStringLiteral("create database %1 template template0").arg(QuotedIdentifier(fresh)), error))
        return false;
    auto dropFresh = [&] { server.Exec(DropDatabase(fresh), nullptr); };
    bool ok = RunServerTool("pg_restore",
                            {QStringLiteral("--single-transaction"), QStringLiteral("--no-owner"),
                             QStringLiteral("--no-privileges"), QStringLiteral("--exit-on-error"),
                             QStringLiteral("--verbose"), QStringLiteral("--no-password"),
                             QStringLiteral("--dbname=") + DatabaseConnInfo(fresh), source},
                            progress, nullptr, error);
    if (ok) {
        Report(progress, -1, QStringLiteral("checking ") + fresh);
        TServerConnection restored(fresh);
        ok = restored.Open(error) && CheckHotelDatabase(restored.Db(), true, error);
    }
    if (!ok) {
        dropFresh();
        return false;
    }
    dm.CloseDatabase();
    server.Exec(DropDatabase(replaced), nullptr);
    if (!RenameDatabase(server, name, replaced, error)) {
        *error = QStringLiteral("the database %1 stays in use: %2").arg(name, *error);
        dropFresh();
        dm.ConnectDatabase(1);
        return false;
    }
    const bool renamed = RenameDatabase(server, fresh, name, error);
    if (!renamed || !dm.ConnectDatabase(1)) {
        QString ignored;
        if (renamed) {
            *error = QStringLiteral("the restored database does not open: ") + dm.LastConnectError();
            dm.CloseDatabase();
            RenameDatabase(server, name, fresh, &ignored);
        }
        RenameDatabase(server, replaced, name, &ignored);
        dropFresh();
        dm.ConnectDatabase(1);
        return false;
    }
    server.Exec(DropDatabase(replaced), nullptr);
    return true;
}
}  // namespace

QString BackupExtension(bool server) { return server ? QStringLiteral("Sdbk") : QStringLiteral("Adbk"); }

QString BackupFileFilter(bool server)
{
    return server ? QStringLiteral("*.Sdbk|*.sdbk") : QStringLiteral("*.Adbk|*.adbk");
}

// Year, month and day in this order make the names sort by date.
QString ProposedBackupName(const QDate& date) { return QStringLiteral("zuVuri_") + date.toString(QStringLiteral("yyyyMMdd")); }

bool CheckBackupFile(const QString& path, bool server, QString* error)
{
    // The pages are checked once, on the copy that takes the database's place.
    return server ? CheckServerFile(path, error, true) : CheckSqliteFile(path, error, false, true);
}

bool BackupDatabaseTo(const QString& target, QString* error, const TBackupProgress& progress, TOutcome* afterwards)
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
    if (ok) {
        const TOutcome logged = WriteOperatorLog(QStringLiteral("LOG_0041"), {target});
        if (afterwards) *afterwards = logged;
    }
    return ok;
}

bool RestoreDatabaseFrom(const QString& source, QString* error, const TBackupProgress& progress, TOutcome* afterwards)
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
    // A backup of an older version is brought up to date before anything reads it.
    if (!ok)
        return false;
    TOutcome said = dm->UpgradeSchema();
    // The row goes into the database as it is now restored.
    if (const TOutcome logged = WriteOperatorLog(QStringLiteral("LOG_0042"), {source}); !logged.IsDone())
        said = TOutcome(logged).Preceded(said);
    if (afterwards) *afterwards = said;
    return true;
}
