#include "db/udmMain.h"

#include "cipher/uCipher.h"
#include "cipher/uPasswordHash.h"
#include "config/uFolderFile.h"
#include "config/uGlobals.h"
#include "config/uLanguage.h"
#include "config/uProgramFolder.h"
#include "config/uPrompter.h"
#include "config/uRegularFile.h"
#include "config/uSettings.h"
#include "db/uDialect.h"
#include "db/uServerList.h"
#include "db/uSqlScript.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlField>
#include <QSqlRecord>
#include <QSqlResult>
#include <QThread>

#include <algorithm>
#include <atomic>

#include <fcntl.h>
#include <unistd.h>

// The schema script is compiled into the library; a static library needs its
// resources registered by hand.
static void InitSchemaResource() { Q_INIT_RESOURCE(schema); }

namespace {
// Each thread has its own connection (the key service's coders work on threads of
// their own): the data module a thread made is the one its statements use.
thread_local TdmMain* g_instance = nullptr;
std::atomic<int> g_failedStatements{0};
std::atomic<int> g_connectionCounter{0};

const char* const kSqliteScriptName = "diZora56_sqlite.dat";
const char* const kMaintenanceDatabase = "postgres";
// How long the local file waits for another connection's write lock.
constexpr int kLocalBusyTimeoutMs = 10000;
// The pause between two tries of a list of servers while its standby takes over:
// short, since the desks wait for it, and long enough that a few dozen desks do not
// keep the standby busy with logins (each try logs in to the standby to ask it).
constexpr int kReconnectPauseMs = 100;

TBusyHook g_busyHook = nullptr;

// The wait cursor of a busy statement (through the hook the desk installs); restored
// before any box is shown.
class TBusyCursor {
public:
    explicit TBusyCursor(bool busy) : m_on(busy && g_busyHook)
    {
        if (m_on)
            g_busyHook(true);
    }
    ~TBusyCursor() { Restore(); }
    void Restore()
    {
        if (m_on && g_busyHook)
            g_busyHook(false);
        m_on = false;
    }

private:
    bool m_on;
};

// Adds the failure of a statement that just failed to those of a step that goes on
// after it (the upgrade, the default rows). Returns ok.
bool Gather(TOutcome& failures, bool ok)
{
    if (!ok)
        failures = StatementFailure().Preceded(failures);
    return ok;
}

QString ErrorDetail(const QSqlError& e)
{
    QString detail = e.text().trimmed();
    if (detail.isEmpty())
        detail = e.nativeErrorCode();
    return detail;
}

QString WithDetail(const QString& key, const QString& detail)
{
    const QString text = LangText(key);
    return detail.isEmpty() ? text : text + QLatin1Char('\n') + detail;
}

// An error of the server that means the connection itself is gone: no SQLSTATE (the
// client library's own errors: "server closed the connection unexpectedly", "no
// connection to the server"), class 08 (connection exception) or 57P0x (the server
// shut down or terminated the session).
bool MayBeLostConnection(const QSqlError& e)
{
    const QString code = e.nativeErrorCode();
    return code.isEmpty() || code.startsWith(QLatin1String("08")) || code.startsWith(QLatin1String("57P0"));
}

// Why an existing database file cannot be used without reading it as SQLite: not a
// regular file, empty (a truncated or emptied file is damaged, never a new database),
// or unreadable. Empty when it can be opened.
QString DamagedFileReason(const QString& path)
{
    // SQLite would open a planted link's target and write there.
    if (QFileInfo(path).isSymLink())
        return path + QStringLiteral(": a symbolic link, not the database file itself");
    QString reason;
    qint64 size = 0;
    const int fd = OpenRegularFile(path, O_RDONLY, &reason, &size);
    if (fd < 0)
        return reason;
    ::close(fd);
    return size == 0 ? path + QStringLiteral(": empty file (0 bytes)") : QString();
}

// Why this user cannot write the database: the file or its folder (where SQLite
// keeps its -wal, -shm and journal files) is read-only for this user. Empty when both
// can be written.
QString ReadOnlyReason(const QString& path)
{
    if (::access(QFile::encodeName(path).constData(), W_OK) != 0)
        return path + QStringLiteral(": read-only");
    const QString folder = QFileInfo(path).absolutePath();
    if (::access(QFile::encodeName(folder).constData(), W_OK | X_OK) != 0)
        return folder + QStringLiteral(": read-only (the database needs its folder writable)");
    return QString();
}

// Building a query's record is costly (the server driver describes every column
// anew), and list fills read several fields of thousands of rows. The records of the
// last few queries run through the module are kept until each query runs again.
thread_local quint64 g_execGeneration = 0;
thread_local QHash<const QSqlResult*, quint64> g_executed;  // generation of each result's last run

struct TRecordCache {
    const QSqlResult* result = nullptr;
    quint64 generation = 0;
    QString sql;
    QSqlRecord record;
};
thread_local TRecordCache g_recordCache[4];
thread_local int g_nextCache = 0;

void NoteExecuted(const QSqlQuery& q) { g_executed.insert(q.result(), ++g_execGeneration); }

QSqlRecord CachedRecord(const QSqlQuery& q)
{
    const QSqlResult* result = q.result();
    const auto run = g_executed.constFind(result);
    if (!result || run == g_executed.constEnd())
        return q.record();
    const QString sql = q.executedQuery();
    for (const TRecordCache& c : g_recordCache)
        if (c.result == result && c.generation == run.value() && c.sql == sql)
            return c.record;
    TRecordCache& c = g_recordCache[g_nextCache];
    g_nextCache = (g_nextCache + 1) % 4;
    c.result = result;
    c.generation = run.value();
    c.sql = sql;
    c.record = q.record();
    return c.record;
}

bool ChangesSchema(const QString& sql)
{
    static const QRegularExpression ddl(QStringLiteral("^\\s*(create|alter|drop)\\b"),
                                        QRegularExpression::CaseInsensitiveOption);
    return ddl.match(sql).hasMatch();
}

bool IsHexKey(const QString& key)
{
    static const QRegularExpression hex(QStringLiteral("^[0-9A-Fa-f]{12}$"));
    return hex.match(key).hasMatch();
}

bool ReadTextFile(const QString& path, QString* text)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    *text = QString::fromUtf8(f.readAll());
    return true;
}
}  // namespace

TdmMain::TdmMain()
    : m_connectionName(QStringLiteral("zvMain%1").arg(++g_connectionCounter))
{
    g_instance = this;
}

TdmMain::~TdmMain()
{
    CloseDatabase();
    if (g_instance == this)
        g_instance = nullptr;
}

TdmMain* TdmMain::Instance() { return g_instance; }
TdmMain* dmMain() { return TdmMain::Instance(); }

bool TdmMain::Create()
{
    m_ready = false;
    ClearMessageTable();
    LanguageIndex() = 0;

    // Only the very first start (no settings file yet) makes a new database unasked,
    // and only during this start-up.
    m_firstStart = !QFileInfo::exists(HomePath(QStringLiteral("Setup.ini")));
    if (m_existingOnly && m_firstStart) {
        // Nothing is written into a folder that holds no hotel (not even Setup.ini).
        LoadSettings();
        LoadLanguageList();
        LoadMessageTable();
        m_lastConnectError = NoHotelText();
        ShowError(m_lastConnectError);
        return false;
    }
    struct TFirstStartEnds {
        bool& flag;
        ~TFirstStartEnds() { flag = false; }
    } firstStartEnds{m_firstStart};
    m_newDatabase.clear();
    LoadSettings();
    // The settings in memory are complete either way; a file that cannot be
    // completed (a read-only program folder) is reported and start-up goes on.
    const bool saved = SaveSettings();
    LoadLanguageList();
    LoadMessageTable();
    // Reported once the language is loaded, so every box has its title.
    ReportSettingsProblems(saved);

    if (Settings().LoginPrompt && LoginDialogHook && !LoginDialogHook())
        return false;

    const int kind = Settings().DatabaseType;
    if (kind == 1 && !CreateSqlDatabase())
        return false;
    if (!ConnectDatabase(kind)) {
        ShowError(WithDetail(QStringLiteral("SYS_MSG_0013"), m_lastConnectError));
        return false;
    }
    // Refused at once, not found out save by save with the rows lost (the local file
    // is refused so by ConnectDatabase).
    if (const QString readOnly = ServerWriteRefusal(); !readOnly.isEmpty()) {
        CloseDatabase();
        ShowError(WithDetail(QStringLiteral("SYS_MSG_0013"), LangText(QStringLiteral("DB_MSG_0091")) + QLatin1Char('\n') + readOnly));
        return false;
    }
    // Start-up goes on after a failed step, as the desk can still be worked; the step
    // says why it failed.
    ShowOutcome(LoadSystemData());
    ShowOutcome(UpgradeSchema());
    ShowOutcome(EnsureDefaultRows());
    m_ready = true;
    return true;
}

void TdmMain::ReportSettingsProblems(bool saved)
{
    const TSettingsProblems& problems = SettingsProblems();
    if (!problems.ReadError.isEmpty())
        ShowError(SettingsWriteErrorText() + QLatin1Char('\n') + problems.ReadError);
    else if (!saved)
        ShowError(SettingsWriteErrorText());
    if (!problems.OutOfRange.isEmpty())
        ShowWarning(LangText(QStringLiteral("SYS_MSG_0051")) + QLatin1Char('\n') + problems.OutOfRange.join(QLatin1Char('\n')));
    if (!LanguageFileProblems().isEmpty())
        ShowWarning(LangText(QStringLiteral("SYS_MSG_0052")) + QLatin1Char('\n') + LanguageFileProblems().join(QLatin1Char('\n')));
}

void TdmMain::AllowNewDatabase(const QString& name) { m_newDatabase = name; }

int FailedStatementCount() { return g_failedStatements; }

QString NoHotelText()
{
    const QString text = LangFormat(LangText(QStringLiteral("DB_MSG_0092")), {ProgramHome()});
    const QString why = PassedOverSharedText();
    return why.isEmpty() ? text : text + QLatin1Char('\n') + why;
}

QString PassedOverSharedText()
{
    const QString shared = PassedOverSharedFolder();
    if (shared.isEmpty())
        return QString();
    QString user = qEnvironmentVariable("USER");
    if (user.isEmpty())
        user = QStringLiteral("USER");
    return LangFormat(LangText(QStringLiteral("DB_MSG_0093")), {shared, user, ProgramHome()});
}

bool TdmMain::MayCreate(const QString& name)
{
    // The tools never make a hotel: a wrong folder must not become an empty hotel.
    if (m_existingOnly) {
        m_lastConnectError = NoHotelText();
        return false;
    }
    if (m_firstStart || m_createUnasked || (!m_newDatabase.isEmpty() && m_newDatabase == name))
        return true;
    return AskYesNo(LangText(QStringLiteral("DB_MSG_0009")) + QLatin1Char('\n') + name);
}

// ---------------------------------------------------------------- connection

bool TdmMain::ConnectDatabase(int kind)
{
    CloseDatabase();
    if (kind == 1)
        return OpenServer(Settings().ServerDatabase);
    return OpenLocalFile(Settings().LocalDatabaseFile);
}

bool TdmMain::ConnectServerMaintenance()
{
    CloseDatabase();
    return OpenServer(QString::fromLatin1(kMaintenanceDatabase));
}

void TdmMain::CloseDatabase()
{
    m_statements.Clear();
    OptimizeLocalFile();
    if (m_db.isValid())
        m_db.close();
    m_db = QSqlDatabase();
    if (QSqlDatabase::contains(m_connectionName))
        QSqlDatabase::removeDatabase(m_connectionName);
    m_server = false;
    m_serverList = false;
    m_transactions = 0;
}

bool TdmMain::Connected() const { return m_db.isValid() && m_db.isOpen(); }

QSqlQuery TdmMain::NewQuery() const { return QSqlQuery(m_db); }

bool TdmMain::OpenLocalFile(const QString& path)
{
    m_lastConnectError.clear();
    if (path.trimmed().isEmpty())
        return false;
    const QString absolute = QFileInfo(path).absoluteFilePath();
    const bool created = !QFileInfo::exists(path) && !QFileInfo(path).isSymLink();
    if (created) {
        if (!MayCreate(absolute)) {
            if (m_lastConnectError.isEmpty())
                m_lastConnectError = absolute + QStringLiteral(": no such file");
            return false;
        }
        // Made before SQLite opens it, as every file of the program folder is (never
        // readable by others, shared with the group of a shared folder).
        QString error;
        if (!MakeFolder(QFileInfo(path).absolutePath(), &error)) {
            m_lastConnectError = error;
            return false;
        }
        const int fd = CreateFolderFile(path, &error);
        if (fd < 0) {
            m_lastConnectError = error;
            return false;
        }
        ::close(fd);
    } else if (const QString damaged = DamagedFileReason(path); !damaged.isEmpty()) {
        // Never made into a new database: the data may still be recovered from it.
        m_lastConnectError = LangText(QStringLiteral("DB_MSG_0010")) + QLatin1Char('\n') + damaged;
        return false;
    } else if (const QString readOnly = ReadOnlyReason(path); !readOnly.isEmpty()) {
        // Refused at once, not found out save by save with the rows lost.
        m_lastConnectError = LangText(QStringLiteral("DB_MSG_0091")) + QLatin1Char('\n') + readOnly;
        return false;
    }
    m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connectionName);
    m_db.setDatabaseName(path);
    bool ok = m_db.open();
    if (ok) {
        // BEGIN IMMEDIATE takes the write lock: a file that is read-only or locked by
        // another program fails here, with SQLite's reason, rather than at the first save.
        QSqlQuery q(m_db);
        // Another desk's write lock is waited for a while (a card write holds it for
        // the time the card takes) instead of failing at once.
        ok = q.exec(QStringLiteral("PRAGMA foreign_keys=ON")) && q.exec(QStringLiteral("PRAGMA journal_mode=WAL")) &&
             q.exec(QStringLiteral("PRAGMA busy_timeout=%1").arg(kLocalBusyTimeoutMs)) &&
             q.exec(QStringLiteral("BEGIN IMMEDIATE")) && q.exec(QStringLiteral("ROLLBACK"));
        if (!ok)
            m_lastConnectError = ErrorDetail(q.lastError());
    } else {
        m_lastConnectError = ErrorDetail(m_db.lastError());
    }
    // A new file gets the whole schema; an existing database without a single table
    // only when the user agrees.
    if (ok && m_db.tables().isEmpty()) {
        ok = created || MayCreate(absolute);
        if (ok)
            ok = CreateSqliteSchema();
        else
            m_lastConnectError = absolute + QStringLiteral(": no tables");
    }
    if (!ok) {
        CloseDatabase();
        if (created)
            for (const char* suffix : {"", "-wal", "-shm", "-journal"})
                QFile::remove(path + QLatin1String(suffix));
        return false;
    }
    return true;
}

QString TdmMain::ServerWriteRefusal()
{
    if (!m_server || !TableExists(QStringLiteral("zqlog")))
        return QString();
    QSqlQuery q(m_db);
    if (!q.exec(QStringLiteral("select current_setting('transaction_read_only'), has_table_privilege('zqlog', 'INSERT'),"
                               " has_table_privilege('zqcard', 'UPDATE')"))
        || !q.next())
        return QString();  // the statements that follow say what is wrong
    if (q.value(0).toString() == QLatin1String("on"))
        return Settings().ServerDatabase + QStringLiteral(": read-only (the server takes no changes)");
    if (!q.value(1).toBool() || !q.value(2).toBool())
        return Settings().ServerDatabase + QStringLiteral(": read-only for the login ") + Settings().ServerUser;
    return QString();
}

bool TdmMain::OpenServer(const QString& database)
{
    m_lastConnectError.clear();
    const TServerList servers = TServerList::Parse(Settings().ServerHosts);
    if (!servers.Valid()) {
        m_lastConnectError = servers.Error();
        return false;
    }
    m_db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), m_connectionName);
    m_db.setHostName(servers.Hosts());
    m_db.setDatabaseName(database);
    m_db.setUserName(Settings().ServerUser);
    m_db.setPassword(Settings().ServerPassword);
    // An unreachable server must not hold the start-up for minutes, and a server whose
    // machine is gone must not hold a statement until the system gives up on the TCP
    // connection (a quarter of an hour): unanswered data and unanswered keepalive
    // probes end the connection within about half a minute.
    QStringList options = {QStringLiteral("connect_timeout=5"), QStringLiteral("keepalives_idle=15"),
                           QStringLiteral("keepalives_interval=5"), QStringLiteral("keepalives_count=3"),
                           QStringLiteral("tcp_user_timeout=20000")};
    m_serverList = servers.IsList();
    if (m_serverList) {
        // The client library tries the servers in order and keeps the first one that
        // accepts changes: a standby is passed over until it has taken over. The
        // driver takes one port number only, so the list goes with the options.
        options << QStringLiteral("target_session_attrs=read-write");
        if (!servers.Ports().isEmpty())
            options << QStringLiteral("port=") + servers.Ports();
    } else if (servers.Servers().constFirst().Port > 0) {
        m_db.setPort(servers.Servers().constFirst().Port);
    }
    m_db.setConnectOptions(options.join(QLatin1Char(';')));
    if (!m_db.open()) {
        m_lastConnectError = OpenError();
        CloseDatabase();
        return false;
    }
    m_server = true;
    return true;
}

QString TdmMain::OpenError() const
{
    const QString detail = ErrorDetail(m_db.lastError());
    return m_serverList ? LangText(QStringLiteral("DB_MSG_0016")) + QLatin1Char('\n') + detail : detail;
}

bool TdmMain::CreateSqliteSchema()
{
    InitSchemaResource();
    const QString local = ShippedPath(QString::fromLatin1(kSqliteScriptName));
    QString script;
    if (!(QFileInfo(local).isFile() && ReadTextFile(local, &script))
        && !ReadTextFile(QStringLiteral(":/schema/") + QString::fromLatin1(kSqliteScriptName), &script)) {
        m_lastConnectError = local;
        return false;
    }
    return RunTableScript(script, &m_lastConnectError);
}

bool TdmMain::RunTableScript(const QString& script, QString* error)
{
    const QStringList statements = SplitSqlScript(script);
    if (!m_db.transaction()) {
        *error = ErrorDetail(m_db.lastError());
        return false;
    }
    for (const QString& statement : statements) {
        QSqlQuery q(m_db);
        if (!q.exec(statement)) {
            *error = statement.section(QLatin1Char('\n'), 0, 0) + QLatin1Char('\n') + ErrorDetail(q.lastError());
            q.finish();
            m_db.rollback();
            return false;
        }
    }
    if (!m_db.commit()) {
        *error = ErrorDetail(m_db.lastError());
        m_db.rollback();
        return false;
    }
    return true;
}

bool TdmMain::CreateSqlDatabase()
{
    // A server that does not answer is not asked: the database must then exist
    // already, and the connection that follows reports the failure.
    if (!ConnectServerMaintenance())
        return true;

    const QString name = Settings().ServerDatabase;
    QString detail;
    bool created = false;
    bool ok = true;
    {
        QSqlQuery q(m_db);
        ok = q.prepare(QStringLiteral("select datname from pg_database where datname = ?"));
        if (ok) {
            q.addBindValue(SqlText(name));
            ok = q.exec();
        }
        if (!ok) {
            detail = ErrorDetail(q.lastError());
        } else if (!q.next()) {
            q.finish();
            // A mistyped name must not make an empty hotel: unless this is the first
            // start, the user is asked first. Without a yes the connection that
            // follows reports the missing database.
            if (MayCreate(name)) {
                // CREATE DATABASE takes no bound values: the name goes in as a quoted identifier.
                ok = q.exec(QStringLiteral("create database ") + QuotedIdentifier(name));
                if (!ok)
                    detail = ErrorDetail(q.lastError());
                created = ok;
            }
        }
    }
    CloseDatabase();
    if (ok && created) {
        const QString path = Settings().TableSQL;
        QString script;
        if (!QFileInfo(path).isFile()) {
            ShowError(path + QStringLiteral("\r\n") + LangText(QStringLiteral("SYS_MSG_0011")));
            return true;
        }
        ok = ReadTextFile(path, &script) && OpenServer(name);
        if (!ok)
            detail = m_lastConnectError.isEmpty() ? path : m_lastConnectError;
        else
            ok = RunTableScript(script, &detail);
        CloseDatabase();
        if (!ok && ConnectServerMaintenance()) {
            // The database is new and empty: drop it so the next start creates it again.
            QSqlQuery drop(m_db);
            drop.exec(QStringLiteral("drop database if exists ") + QuotedIdentifier(name));
            drop.finish();
            CloseDatabase();
        }
    }
    if (!ok) {
        ShowError(WithDetail(QStringLiteral("SYS_MSG_0012"), detail));
        return false;
    }
    return true;
}

// ---------------------------------------------------------------- statements

bool TdmMain::Execute(QSqlQuery& query, const QString& sql, const QVariantList& params)
{
    // One statement per call on both kinds: the server would otherwise run a text
    // with several statements that the local file refuses.
    if (SplitSqlScript(sql).size() > 1) {
        query.finish();
        m_statementError = QStringLiteral("Unable to execute multiple statements at a time");
        return false;
    }
    m_statementError.clear();
    if (RunOnce(query, sql, params))
        return true;
    if (!ConnectionLost(query.lastError()))
        return false;
    const QString detail = ErrorDetail(query.lastError());
    if (m_transactions > 0) {
        // The server has rolled the transaction back with the connection: repeating
        // this one statement on a new connection would save half an operation.
        m_statementError = LangText(QStringLiteral("DB_MSG_0011")) + QLatin1Char('\n') + detail;
        return false;
    }
    if (!Reconnect()) {
        m_statementError = detail + QLatin1Char('\n') + m_lastConnectError;
        return false;
    }
    query.finish();
    return RunOnce(query, sql, params);
}

bool TdmMain::RunOnce(QSqlQuery& query, const QString& sql, const QVariantList& params)
{
    // Without values the text runs as it stands: the server cannot prepare DDL. A
    // change of the schema lets go of the kept statements, whose plans it may break.
    bool ok;
    if (params.isEmpty()) {
        if (ChangesSchema(sql))
            m_statements.Clear();
        ok = query.exec(sql);
    } else {
        ok = m_statements.Exec(m_db, query, sql, params);
    }
    NoteExecuted(query);
    return ok;
}

bool TdmMain::ConnectionLost(const QSqlError& error)
{
    // Only the server connection can be lost (and made again); the local file cannot.
    if (!m_server || !m_db.isValid() || !MayBeLostConnection(error))
        return false;
    if (!m_db.isOpen())
        return true;
    // A client-side error without SQLSTATE may have another cause: ask the server.
    QSqlQuery probe(m_db);
    if (probe.exec(QStringLiteral("select 1")))
        return false;
    // 25P02: the connection answers, only the transaction is aborted.
    return MayBeLostConnection(probe.lastError());
}

bool TdmMain::Reconnect()
{
    // With the wait cursor: the server may take a moment to answer after its restart
    // (connect_timeout bounds each attempt). One server is tried once per statement; a
    // list of servers again and again for up to DataBase.FailoverWait seconds, while
    // its standby takes over.
    TBusyCursor cursor(true);
    m_statements.Clear();  // prepared on the connection that is gone
    m_db.close();
    const QDeadlineTimer deadline(m_serverList ? qint64(Settings().FailoverWait) * 1000 : 0);
    for (;;) {
        m_lastConnectError.clear();
        if (m_db.open())
            return true;
        m_lastConnectError = OpenError();
        if (deadline.hasExpired())
            return false;
        QThread::msleep(static_cast<unsigned long>(std::min<qint64>(kReconnectPauseMs, deadline.remainingTime())));
    }
}

bool TdmMain::BeginTransaction(TTransactionLock lock)
{
    m_beginError.clear();
    if (m_transactions == 0)
        m_transactionFailure = TOutcome();
    if (lock == TTransactionLock::Write && !m_server) {
        // The write lock from the start, so two desks numbering cards never both read
        // the same highest number; Qt's commit and rollback end it as well.
        QSqlQuery q(m_db);
        if (!q.exec(QStringLiteral("BEGIN IMMEDIATE"))) {
            m_beginError = ErrorDetail(q.lastError());
            return false;
        }
        ++m_transactions;
        return true;
    }
    if (!m_db.transaction()) {
        // Nothing runs yet, so a lost connection is made again before the first statement.
        if (!ConnectionLost(m_db.lastError()) || !Reconnect() || !m_db.transaction())
            return false;
    }
    ++m_transactions;
    return true;
}

bool TdmMain::CommitTransaction()
{
    const bool ok = m_db.commit();
    if (ok)
        EndTransaction();
    return ok;
}

void TdmMain::RollbackTransaction()
{
    if (m_db.isValid() && m_db.isOpen())
        m_db.rollback();
    EndTransaction();
}

void TdmMain::EndTransaction()
{
    m_transactions = std::max(0, m_transactions - 1);
    if (m_transactions == 0)
        m_transactionFailure = TOutcome();
}

QString TdmMain::TransactionError() const
{
    if (!m_beginError.isEmpty())
        return m_beginError;
    return ErrorDetail(m_db.lastError());
}

QString TdmMain::StatementError(const QSqlQuery& query) const
{
    return m_statementError.isEmpty() ? ErrorDetail(query.lastError()) : m_statementError;
}

bool TdmMain::OpenSQL(QSqlQuery& query, const QString& sql, const QVariantList& params, bool busy)
{
    TBusyCursor cursor(busy);
    if (query.driver() != m_db.driver())
        query = QSqlQuery(m_db);
    else
        query.finish();
    if (Execute(query, sql, params))
        return true;
    cursor.Restore();
    NoteFailedStatement(QStringLiteral("DB_MSG_0002"), query);
    return false;
}

void TdmMain::NoteStatementFailure(const QString& key, const QString& detail)
{
    ++g_failedStatements;
    m_lastFailure = TOutcome::Failed(key, {}, detail);
}

void TdmMain::NoteFailedStatement(const QString& key, const QSqlQuery& query)
{
    // "current transaction is aborted, commands ignored until end of transaction
    // block" says nothing of why: the statement that aborted it is the one said.
    if (m_transactions > 0 && !m_transactionFailure.IsDone() &&
        query.lastError().nativeErrorCode() == QLatin1String("25P02")) {
        ++g_failedStatements;
        m_lastFailure = m_transactionFailure;
        return;
    }
    NoteStatementFailure(key, StatementError(query));
    if (m_transactions > 0)
        m_transactionFailure = m_lastFailure;
}

void TdmMain::NoteCommitFailure()
{
    // The server answers the commit of an aborted transaction with its rollback, which
    // the driver reports without a SQLSTATE.
    if (m_server && !m_transactionFailure.IsDone() && m_db.lastError().nativeErrorCode().isEmpty()) {
        ++g_failedStatements;
        m_lastFailure = m_transactionFailure;
        return;
    }
    NoteStatementFailure(QStringLiteral("DB_MSG_0001"), TransactionError());
}

bool TdmMain::RunSQL(const QString& sql, const QVariantList& params, bool busy)
{
    TBusyCursor cursor(busy);
    QSqlQuery query(m_db);
    if (Execute(query, sql, params))
        return true;
    cursor.Restore();
    NoteFailedStatement(QStringLiteral("DB_MSG_0001"), query);
    return false;
}

int TdmMain::RunSQLCount(const QString& sql, const QVariantList& params)
{
    QSqlQuery query(m_db);
    if (Execute(query, sql, params))
        return query.numRowsAffected();
    NoteFailedStatement(QStringLiteral("DB_MSG_0001"), query);
    return -1;
}

bool TdmMain::TableExists(const QString& name)
{
    return Connected() && m_db.tables().contains(name, Qt::CaseInsensitive);
}

QStringList TdmMain::TableFields(const QString& table)
{
    QStringList fields;
    if (!Connected())
        return fields;
    // The stored spelling (PostgreSQL keeps unquoted names in lower case).
    for (const QString& stored : m_db.tables()) {
        if (stored.compare(table, Qt::CaseInsensitive) != 0)
            continue;
        const QSqlRecord r = m_db.record(stored);
        for (int i = 0; i < r.count(); ++i)
            fields << r.fieldName(i).toLower();
        break;
    }
    return fields;
}

bool TdmMain::TableIsEmpty(const QString& table, bool* empty)
{
    QSqlQuery q(m_db);
    // Table names here are the program's own constants, never outside input.
    if (!OpenSQL(q, QStringLiteral("select * from ") + table + QStringLiteral(" limit 1")))
        return false;
    *empty = !q.next();
    return true;
}

// ---------------------------------------------------------------- start-up rows

TOutcome TdmMain::LoadSystemData()
{
    const TSettings& s = Settings();
    TGlobals& g = Globals();
    QSqlQuery q(m_db);
    if (!OpenSQL(q, QStringLiteral("select * from zqSysdata order by sys_no desc")))
        return StatementFailure();
    if (!q.next()) {
        q.finish();
        g.SystemName = QStringLiteral("Hotel");
        g.SystemID = s.DefaultSystemID;
        g.SectorKey = s.FactoryKey;
        const QString sysPwd = SysPwdOfKeyText(s.FactoryKey, s.CipherKey);
        return StoreOutcome(
            RunSQL(QStringLiteral("insert into zqSysdata(sys_no,sys_name,sys_id,sys_pwd,pwd_ctrl,sys_ctrl,oper_code,oper_time)"
                                  " values(0,?,?,?,0,0,?,?)"),
                   {SqlText(g.SystemName), SqlText(g.SystemID), SqlText(sysPwd), SqlText(g.CurrentOperatorCode), NowText()}));
    }
    g.SystemName = FieldValue(q, QStringLiteral("sys_name")).toString();
    g.SystemID = FieldValue(q, QStringLiteral("sys_id")).toString();
    bool ok = false;
    const QString key = SectorKeyText(FieldValue(q, QStringLiteral("sys_pwd")).toString().trimmed(), s.CipherKey,
                                      s.KeySuffix, &ok);
    if (ok && IsHexKey(key)) {
        g.SectorKey = key.toUpper();
    } else {
        // A damaged system password: no key is better than a wrong one, so every card
        // operation fails visibly instead of writing cards the locks refuse.
        g.SectorKey.clear();
        return TOutcome::Failed(QStringLiteral("SYS_MSG_0006"), {}, QStringLiteral("zqSysdata.sys_pwd"));
    }
    return {};
}

TOutcome TdmMain::UpgradeSchema()
{
    // Both kinds: a restored backup of an older version lacks them too.
    TOutcome failures;
    UpgradeOlderTables(failures);
    UpgradeIndexes(failures);
    return failures;
}

void TdmMain::UpgradeOlderTables(TOutcome& failures)
{
    if (!TableExists(QStringLiteral("zqBlackList")))
        Gather(failures, RunSQL(QStringLiteral("create table zqBlackList(card_type int null ,card_no int NULL, subcard_no int null)")));
    if (!TableExists(QStringLiteral("zqLoginFailure")))
        Gather(failures, RunSQL(QStringLiteral("create table zqLoginFailure (oper_code varchar(20) primary key, "
                                               "fail_count integer not null, last_fail_time bigint not null)")));
    if (!TableExists(QStringLiteral("zqApiToken")))
        Gather(failures, RunSQL(QStringLiteral("create table zqApiToken (token_name varchar(40) primary key, "
                                               "token_hash varchar(64) not null unique, oper_code varchar(20) not null, "
                                               "token_rights varchar(60) not null, created_time varchar(19) not null, "
                                               "revoked_time varchar(19) null)")));
    static const TAdded added[] = {
        {"card_lockno", "int NULL"}, {"oper_name", "varchar(20) NULL"}, {"oper_time", "varchar(19) NULL"}};
    for (const char* table : {"zqEntry", "zqOpenRecord"})
        AddMissingColumns(QLatin1String(table), added, std::size(added), failures);
    // The card journal: rows of older versions are cards written (state 0).
    static const TAdded journal[] = {
        {"write_state", "integer default 0"}, {"write_detail", "integer default 0"}, {"write_expire", "varchar(19) NULL"},
        {"write_group", "text NULL"}, {"write_time", "varchar(19) NULL"}};
    AddMissingColumns(QStringLiteral("zqCard"), journal, std::size(journal), failures);
}

void TdmMain::AddMissingColumns(const QString& table, const TAdded* columns, size_t count, TOutcome& failures)
{
    QSqlQuery q(m_db);
    if (!Gather(failures, OpenSQL(q, QStringLiteral(" select * from %1 where 1=0").arg(table)))) return;
    const QSqlRecord r = q.record();
    q.finish();
    for (size_t i = 0; i < count; ++i)
        if (r.indexOf(QLatin1String(columns[i].name)) < 0)
            Gather(failures, RunSQL(QStringLiteral(" alter table %1 add  %2 %3")
                                        .arg(table, QLatin1String(columns[i].name), QLatin1String(columns[i].type))));
}

// The indexes of the desk's look-ups that databases made by older versions lack,
// each created once (with the wait cursor: on years of records it takes a while).
void TdmMain::UpgradeIndexes(TOutcome& failures)
{
    struct TIndex {
        const char* name;
        const char* table;
        const char* columns;
        const char* serverColumns = nullptr;  // where the server's differ
    };
    static const TIndex indexes[] = {
        {"ix_zqOpenRecord_room_time", "zqOpenRecord", "room_code, open_time, card_type, card_no, subcard_no"},
        {"ix_zqOpenRecord_card", "zqOpenRecord", "card_type, card_no, subcard_no"},
        {"ix_zqCard_card", "zqCard", "card_type, card_no, subcard_no"},
        {"ix_zqCard_floor", "zqCard", "card_type, floor_no, card_no, subcard_no"},
        {"ix_zqCard_oper_time", "zqCard", "oper_time"},
        {"ix_zqCard_guest_passport", "zqCard", "guest_passport"},
        {"ix_zqOccgroup_chi_flag", "zqOccgroup", "chi_flag"},
        {"ix_zqLog_log_time", "zqLog", "log_time"},
        {"ix_zqCard_card_room", "zqCard", "card_type, card_no, subcard_no, room_code"},
        {"ix_zqCard_type_index", "zqCard", "card_type, card_index"},
        {"ix_zqpatrolrecords_record", "zqpatrolrecords", "patrol_time, room_code, card_no, subcard_no"},
        // A room's cards still checked in, whatever its past stays.
        {"ix_zqCard_room_checkout", "zqCard", "room_code, guest_checkout"},
        // A room's highest card number without reading its past stays.
        {"ix_zqCard_room_number", "zqCard", "room_code, card_no, subcard_no"},
        // The group staying from a reservation, whatever the groups of the past.
        {"ix_zqOccgroup_book_no", "zqOccgroup", "book_no, chi_flag, chi_no"},
        // The terminating card's count and first entries of the blacklist.
        {"ix_zqBlackList_card", "zqBlackList", "card_type, card_no, subcard_no"},
        // The data query's periods and name prefixes, newest first.
        {"ix_zqOpenRecord_open_time", "zqOpenRecord", "open_time, open_index"},
        {"ix_zqpatrolrecords_time", "zqpatrolrecords", "patrol_time, patrol_index"},
        {"ix_zqCard_checkin_time", "zqCard", "guest_checkintime, card_index"},
        {"ix_zqCard_expire_time", "zqCard", "expire_time, card_index"},
        {"ix_zqCard_name", "zqCard", "lower(emp_name)", "lower(emp_name) text_pattern_ops"},
        // The cards still being written, listed at every start.
        {"ix_zqCard_write_state", "zqCard", "write_state"},
        {"ix_zqOpenRecord_holder", "zqOpenRecord", "lower(card_holder)", "lower(card_holder) text_pattern_ops"},
        {"ix_zqpatrolrecords_holder", "zqpatrolrecords", "lower(card_holder)", "lower(card_holder) text_pattern_ops"},
    };
    bool created = false;
    for (const TIndex& index : indexes) {
        bool exists = false;
        if (!TableExists(QLatin1String(index.table)) || !Gather(failures, IndexExists(QLatin1String(index.name), &exists)) || exists)
            continue;
        const char* columns = m_server && index.serverColumns ? index.serverColumns : index.columns;
        created = Gather(failures, RunSQL(QStringLiteral("create index if not exists %1 on %2 (%3)")
                                              .arg(QLatin1String(index.name), QLatin1String(index.table), QLatin1String(columns)),
                                          {}, true)) || created;
    }
    // The room-and-time and the time-and-number indexes above replace the one that
    // led with the time.
    bool replaced = false;
    if (Gather(failures, IndexExists(QStringLiteral("ix_zqOpenRecord_record"), &replaced)) && replaced)
        Gather(failures, RunSQL(QStringLiteral("drop index ix_zqOpenRecord_record")));
    // The room-and-number index serves every look-up by the room alone as well.
    replaced = false;
    if (Gather(failures, IndexExists(QStringLiteral("ix_zqCard_room_number"), &replaced)) && replaced &&
        Gather(failures, IndexExists(QStringLiteral("ix_zqCard_room_code"), &replaced)) && replaced)
        Gather(failures, RunSQL(QStringLiteral("drop index ix_zqCard_room_code")));
    if (created)
        OptimizeLocalFile();
}

bool TdmMain::IndexExists(const QString& name, bool* exists)
{
    QSqlQuery q(m_db);
    const QString sql = m_server ? QStringLiteral("select indexname from pg_indexes where indexname = ?")
                                 : QStringLiteral("select name from sqlite_master where type = 'index' and lower(name) = ?");
    if (!OpenSQL(q, sql, {name.toLower()}))
        return false;
    *exists = q.next();
    return true;
}

void TdmMain::OptimizeLocalFile()
{
    // SQLite gathers the planner's statistics only when asked; "optimize" analyses
    // the tables whose queries would gain from it and is cheap otherwise.
    if (!Connected() || m_server)
        return;
    QSqlQuery q(m_db);
    q.exec(QStringLiteral("PRAGMA optimize"));
}

TOutcome TdmMain::EnsureDefaultRows()
{
    TOutcome failures;
    bool empty = false;
    if (Gather(failures, TableIsEmpty(QStringLiteral("zqTimeSection"), &empty)) && empty)
        Gather(failures, RunSQL(QStringLiteral("insert into zqTimeSection(section_no,section_name,section_code) values(?,?,?)"),
                                {0, QStringLiteral("TimeSection0"), QStringLiteral("00002400")}));

    if (Gather(failures, TableIsEmpty(QStringLiteral("zqOperator"), &empty)) && empty) {
        const QString code = SqlText(Settings().DefaultOperator);
        Gather(failures,
               RunSQL(QStringLiteral("insert into zqOperator(oper_code,oper_name,oper_pwd,oper_popedom) values(?,?,?,?)"),
                      {code, code, HashOperatorPassword(code, code), EncodeOperatorText(QString(60, QLatin1Char('1')), code)}));
    }

    if (Gather(failures, TableIsEmpty(QStringLiteral("zqRoomSection"), &empty)) && empty)
        Gather(failures, RunSQL(QStringLiteral("insert into zqRoomSection(section_no,section_name,section_code) values(?,?,?)"),
                                {0, QStringLiteral("RoomSection0"), QStringLiteral("0000065535")}));
    return failures;
}

// ---------------------------------------------------------------- free routines

void SetBusyHook(TBusyHook hook) { g_busyHook = hook; }

TOutcome StatementFailure()
{
    if (TdmMain* dm = dmMain())
        if (!dm->LastFailure().IsDone())
            return dm->LastFailure();
    return TOutcome::Failed(QStringLiteral("DB_MSG_0001"));
}

TOutcome StoreOutcome(bool ok) { return ok ? TOutcome() : StatementFailure(); }

bool OpenSQL(QSqlQuery& query, const QString& sql, const QVariantList& params, bool busy)
{
    if (TdmMain* dm = dmMain())
        return dm->OpenSQL(query, sql, params, busy);
    return false;
}

bool RunSQL(const QString& sql, const QVariantList& params, bool busy)
{
    if (TdmMain* dm = dmMain())
        return dm->RunSQL(sql, params, busy);
    return false;
}

TTransaction::TTransaction(TTransactionLock lock)
{
    TdmMain* dm = dmMain();
    if (!dm || !dm->Connected()) {
        // The statements that follow report the missing connection; a caller that
        // stops here returns this.
        if (dm)
            dm->NoteFailure(TOutcome::Failed(QStringLiteral("DB_MSG_0001"), {}, LangText(QStringLiteral("DB_MSG_0011"))));
        return;
    }
    m_dm = dm;
    m_active = dm->BeginTransaction(lock);
    if (!m_active)
        dm->NoteStatementFailure(QStringLiteral("DB_MSG_0001"), dm->TransactionError());
}

TTransaction::~TTransaction() { Rollback(); }

bool TTransaction::Commit()
{
    if (!m_active)
        return false;
    if (m_dm->CommitTransaction()) {
        m_active = false;
        return true;
    }
    m_dm->NoteCommitFailure();
    Rollback();
    return false;
}

void TTransaction::Rollback()
{
    if (m_active && dmMain() == m_dm)
        m_dm->RollbackTransaction();
    m_active = false;
}

QVariant FieldValue(const QSqlQuery& q, const QString& name)
{
    const QSqlRecord& r = CachedRecord(q);
    const int i = r.indexOf(name);
    return i < 0 ? QVariant() : q.value(i);
}

QString NowText() { return QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")); }

QString SqlText(const QString& text) { return text.isNull() ? QStringLiteral("") : text; }
