#include "db/udmMain.h"

#include "card/uCipher.h"
#include "card/uPasswordHash.h"
#include "config/uGlobals.h"
#include "config/uLanguage.h"
#include "config/uPrompter.h"
#include "config/uSettings.h"
#include "db/uDialect.h"
#include "db/uSqlScript.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QCursor>
#include <QGuiApplication>
#include <QHash>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlField>
#include <QSqlRecord>
#include <QSqlResult>

// The schema script is compiled into the library; a static library needs its
// resources registered by hand.
static void InitSchemaResource() { Q_INIT_RESOURCE(schema); }

namespace {
TdmMain* g_instance = nullptr;
int g_connectionCounter = 0;

const char* const kSqliteScriptName = "diZora56_sqlite.dat";
const char* const kMaintenanceDatabase = "postgres";
// How long the local file waits for another connection's write lock.
constexpr int kLocalBusyTimeoutMs = 10000;

// The wait cursor of a busy statement; restored before any box is shown.
class TBusyCursor {
public:
    explicit TBusyCursor(bool busy)
        : m_on(busy && qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
    {
        if (m_on)
            QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    }
    ~TBusyCursor() { Restore(); }
    void Restore()
    {
        if (m_on)
            QGuiApplication::restoreOverrideCursor();
        m_on = false;
    }

private:
    bool m_on;
};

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

// "host" or "host:port" of DataBase.SQLServer.
void SplitServer(const QString& server, QString* host, int* port)
{
    const QString s = server.trimmed();
    static const QRegularExpression withPort(QStringLiteral("^(.*):(\\d{1,5})$"));
    const auto m = withPort.match(s);
    if (m.hasMatch()) {
        *host = m.captured(1);
        *port = m.captured(2).toInt();
    } else {
        *host = s;
        *port = -1;
    }
}

// Building a query's record is costly (the server driver describes every column
// anew), and list fills read several fields of thousands of rows. The records of the
// last few queries run through the module are kept until each query runs again.
quint64 g_execGeneration = 0;
QHash<const QSqlResult*, quint64> g_executed;  // generation of each result's last run

struct TRecordCache {
    const QSqlResult* result = nullptr;
    quint64 generation = 0;
    QString sql;
    QSqlRecord record;
};
TRecordCache g_recordCache[4];
int g_nextCache = 0;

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

    LoadSettings();
    // The settings in memory are complete either way; a file that cannot be
    // completed (a read-only program folder) is reported and start-up goes on.
    if (!SaveSettings())
        ShowError(SettingsWriteErrorText());
    LoadLanguageList();
    LoadMessageTable();

    if (Settings().LoginPrompt && LoginDialogHook && !LoginDialogHook())
        return false;

    const int kind = Settings().DatabaseType;
    if (kind == 1 && !CreateSqlDatabase())
        return false;
    if (!ConnectDatabase(kind)) {
        ShowError(LangText(QStringLiteral("SYS_MSG_0013")));
        return false;
    }
    LoadSystemData();
    UpgradeSchema();
    EnsureDefaultRows();
    m_ready = true;
    return true;
}

// ---------------------------------------------------------------- connection

bool TdmMain::ConnectDatabase(int kind)
{
    CloseDatabase();
    if (kind == 1)
        return OpenServer(Settings().MsSQL);
    return OpenLocalFile(Settings().MsAccess);
}

bool TdmMain::ConnectServerMaintenance()
{
    CloseDatabase();
    return OpenServer(QString::fromLatin1(kMaintenanceDatabase));
}

void TdmMain::CloseDatabase()
{
    if (m_db.isValid())
        m_db.close();
    m_db = QSqlDatabase();
    if (QSqlDatabase::contains(m_connectionName))
        QSqlDatabase::removeDatabase(m_connectionName);
    m_server = false;
}

bool TdmMain::Connected() const { return m_db.isValid() && m_db.isOpen(); }

QSqlQuery TdmMain::NewQuery() const { return QSqlQuery(m_db); }

bool TdmMain::OpenLocalFile(const QString& path)
{
    m_lastConnectError.clear();
    if (path.trimmed().isEmpty())
        return false;
    const bool created = !QFileInfo::exists(path);
    if (created) {
        // Made before SQLite opens it, so the file is never readable by others.
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly)) {
            m_lastConnectError = f.errorString();
            return false;
        }
        f.close();
        f.setPermissions(PrivateFilePermissions(path));
    }
    m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connectionName);
    m_db.setDatabaseName(path);
    bool ok = m_db.open();
    if (ok) {
        QSqlQuery q(m_db);
        // Another desk's write lock is waited for a while (a card write holds it for
        // the time the card takes) instead of failing at once.
        ok = q.exec(QStringLiteral("PRAGMA foreign_keys=ON")) && q.exec(QStringLiteral("PRAGMA journal_mode=WAL"))
             && q.exec(QStringLiteral("PRAGMA busy_timeout=%1").arg(kLocalBusyTimeoutMs));
        if (!ok)
            m_lastConnectError = ErrorDetail(q.lastError());
    } else {
        m_lastConnectError = ErrorDetail(m_db.lastError());
    }
    // A new (or empty) file gets the whole schema.
    if (ok && m_db.tables().isEmpty())
        ok = CreateSqliteSchema();
    if (!ok) {
        CloseDatabase();
        if (created)
            for (const char* suffix : {"", "-wal", "-shm", "-journal"})
                QFile::remove(path + QLatin1String(suffix));
        return false;
    }
    return true;
}

bool TdmMain::OpenServer(const QString& database)
{
    m_lastConnectError.clear();
    QString host;
    int port = -1;
    SplitServer(Settings().SQLServer, &host, &port);
    m_db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), m_connectionName);
    m_db.setHostName(host);
    if (port > 0)
        m_db.setPort(port);
    m_db.setDatabaseName(database);
    m_db.setUserName(Settings().LoginUID);
    m_db.setPassword(Settings().LoginPWD);
    // An unreachable server must not hold the start-up for minutes.
    m_db.setConnectOptions(QStringLiteral("connect_timeout=5"));
    if (!m_db.open()) {
        m_lastConnectError = ErrorDetail(m_db.lastError());
        CloseDatabase();
        return false;
    }
    m_server = true;
    return true;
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

    const QString name = Settings().MsSQL;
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
            // CREATE DATABASE takes no bound values: the name goes in as a quoted identifier.
            ok = q.exec(QStringLiteral("create database ") + QuotedIdentifier(name));
            if (!ok)
                detail = ErrorDetail(q.lastError());
            created = ok;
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
    // Without values the text runs as it stands: the server cannot prepare DDL.
    bool ok;
    if (params.isEmpty()) {
        ok = query.exec(sql);
    } else {
        ok = query.prepare(sql);
        for (int i = 0; ok && i < params.size(); ++i)
            query.addBindValue(params.at(i));
        ok = ok && query.exec();
    }
    NoteExecuted(query);
    return ok;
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
    ShowError(WithDetail(QStringLiteral("DB_MSG_0002"), StatementError(query)));
    return false;
}

bool TdmMain::RunSQL(const QString& sql, const QVariantList& params, bool busy)
{
    TBusyCursor cursor(busy);
    QSqlQuery query(m_db);
    if (Execute(query, sql, params))
        return true;
    cursor.Restore();
    ShowError(WithDetail(QStringLiteral("DB_MSG_0001"), StatementError(query)));
    return false;
}

int TdmMain::RunSQLCount(const QString& sql, const QVariantList& params)
{
    QSqlQuery query(m_db);
    if (Execute(query, sql, params))
        return query.numRowsAffected();
    ShowError(WithDetail(QStringLiteral("DB_MSG_0001"), StatementError(query)));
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

void TdmMain::LoadSystemData()
{
    const TSettings& s = Settings();
    TGlobals& g = Globals();
    QSqlQuery q(m_db);
    if (!OpenSQL(q, QStringLiteral("select * from zqSysdata order by sys_no desc")))
        return;
    if (!q.next()) {
        q.finish();
        g.SystemName = QStringLiteral("Hotel");
        g.SystemID = s.DefaultSystemID;
        g.SectorKey = s.FactoryKey;
        const QString sysPwd = SysPwdOfKeyText(s.FactoryKey, s.CipherKey);
        RunSQL(QStringLiteral("insert into zqSysdata(sys_no,sys_name,sys_id,sys_pwd,pwd_ctrl,sys_ctrl,oper_code,oper_time)"
                              " values(0,?,?,?,0,0,?,?)"),
               {SqlText(g.SystemName), SqlText(g.SystemID), SqlText(sysPwd), SqlText(g.CurrentOperatorCode), NowText()});
        return;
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
        ShowError(LangText(QStringLiteral("SYS_MSG_0006")) + QStringLiteral("\nzqSysdata.sys_pwd"));
    }
}

void TdmMain::UpgradeSchema()
{
    // The indexes that card numbering and the card look-ups read through, on
    // databases made before they were part of the table scripts.
    for (const char* index : {"ix_zqCard_card on zqCard (card_type, card_no, subcard_no)",
                              "ix_zqCard_floor on zqCard (card_type, floor_no, card_no, subcard_no)"})
        RunSQL(QStringLiteral("create index if not exists %1").arg(QLatin1String(index)));
    UpgradeRecordSaveIndexes();
    if (Settings().DatabaseType != 1 || !m_server)
        return;
    if (!TableExists(QStringLiteral("zqBlackList")))
        RunSQL(QStringLiteral("create table zqBlackList(card_type int null ,card_no int NULL, subcard_no int null)"));
    struct TAdded {
        const char* name;
        const char* type;
    };
    static const TAdded added[] = {
        {"card_lockno", "int NULL"}, {"oper_name", "varchar(20) NULL"}, {"oper_time", "varchar(19) NULL"}};
    for (const char* table : {"zqEntry", "zqOpenRecord"}) {
        QSqlQuery q(m_db);
        if (!OpenSQL(q, QStringLiteral(" select * from %1 where 1=0").arg(QLatin1String(table))))
            continue;
        const QSqlRecord r = q.record();
        q.finish();
        for (const TAdded& column : added)
            if (r.indexOf(QLatin1String(column.name)) < 0)
                RunSQL(QStringLiteral(" alter table %1 add  %2 %3")
                           .arg(QLatin1String(table), QLatin1String(column.name), QLatin1String(column.type)));
    }
}

// ---- the indexes of the lock and patrol record saves ----
// Saving the records of a query or security card looks each record up among all kept
// ones; without these indexes each look-up reads the whole table. The room-and-time
// index of the opening records replaces the time-led one of earlier versions.
void TdmMain::UpgradeRecordSaveIndexes()
{
    static const char* const indexes[] = {
        "ix_zqOpenRecord_room_time on zqOpenRecord (room_code, open_time, card_type, card_no, subcard_no)",
        "ix_zqpatrolrecords_record on zqpatrolrecords (patrol_time, room_code, card_no, subcard_no)",
    };
    for (const char* index : indexes)
        RunSQL(QStringLiteral("create index if not exists %1").arg(QLatin1String(index)), {}, true);
    RunSQL(QStringLiteral("drop index if exists ix_zqOpenRecord_record"));
}

void TdmMain::EnsureDefaultRows()
{
    bool empty = false;
    if (TableIsEmpty(QStringLiteral("zqTimeSection"), &empty) && empty)
        RunSQL(QStringLiteral("insert into zqTimeSection(section_no,section_name,section_code) values(?,?,?)"),
               {0, QStringLiteral("TimeSection0"), QStringLiteral("00002400")});

    if (TableIsEmpty(QStringLiteral("zqOperator"), &empty) && empty) {
        const QString code = SqlText(Settings().DefaultOperator);
        RunSQL(QStringLiteral("insert into zqOperator(oper_code,oper_name,oper_pwd,oper_popedom) values(?,?,?,?)"),
               {code, code, HashOperatorPassword(code, code), EncodeOperatorText(QString(60, QLatin1Char('1')), code)});
    }

    if (TableIsEmpty(QStringLiteral("zqRoomSection"), &empty) && empty)
        RunSQL(QStringLiteral("insert into zqRoomSection(section_no,section_name,section_code) values(?,?,?)"),
               {0, QStringLiteral("RoomSection0"), QStringLiteral("0000065535")});
}

// ---------------------------------------------------------------- free routines

bool OpenSQL(QSqlQuery& query, const QString& sql, const QVariantList& params, bool busy)
{
    if (TdmMain* dm = dmMain())
        return dm->OpenSQL(query, sql, params, busy);
    ShowError(LangText(QStringLiteral("DB_MSG_0002")));
    return false;
}

bool RunSQL(const QString& sql, const QVariantList& params, bool busy)
{
    if (TdmMain* dm = dmMain())
        return dm->RunSQL(sql, params, busy);
    ShowError(LangText(QStringLiteral("DB_MSG_0001")));
    return false;
}

TTransaction::TTransaction(TTransactionLock lock)
{
    TdmMain* dm = dmMain();
    if (!dm || !dm->Connected())
        return;  // the statements that follow report the missing connection
    m_db = dm->Connection();
    if (lock == TTransactionLock::Write && !dm->IsServer()) {
        // Qt's commit and rollback end a transaction begun by hand as well.
        QSqlQuery q(m_db);
        m_active = q.exec(QStringLiteral("BEGIN IMMEDIATE"));
        if (!m_active)
            ShowError(WithDetail(QStringLiteral("DB_MSG_0001"), ErrorDetail(q.lastError())));
        return;
    }
    m_active = m_db.transaction();
    if (!m_active)
        ShowError(WithDetail(QStringLiteral("DB_MSG_0001"), ErrorDetail(m_db.lastError())));
}

TTransaction::~TTransaction() { Rollback(); }

bool TTransaction::Commit()
{
    if (!m_active)
        return false;
    if (m_db.commit()) {
        m_active = false;
        return true;
    }
    const QString detail = ErrorDetail(m_db.lastError());
    Rollback();
    ShowError(WithDetail(QStringLiteral("DB_MSG_0001"), detail));
    return false;
}

void TTransaction::Rollback()
{
    if (m_active && m_db.isValid() && m_db.isOpen())
        m_db.rollback();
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
