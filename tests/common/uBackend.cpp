/*
 * Gives a test a database of its own and steers the program to it, either through the global
 * settings or through keys in a settings file. The server's address and login are read from the
 * ZV_PG_ environment variables on each call. The object keeps the database name once it is set, so
 * opening, writing the keys and the final drop agree on it. The data module creates the server
 * database, while the drop goes over a separate short connection, because PostgreSQL cannot drop
 * the database a session is connected to.
 */
#include "tests/common/uBackend.h"

#include "config/uIniFile.h"
#include "config/uSettings.h"
#include "db/udmMain.h"
#include "tests/common/uTestHome.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlQuery>

#include <functional>

namespace {
const QString kAdminConnection = QStringLiteral("zvTestAdmin");

// Runs work on a connection of its own to the server's maintenance database.
void WithServerAdmin(const std::function<void(QSqlDatabase&)>& work)
{
    {
        // The inner block ends this handle's life before removeDatabase runs; Qt warns about a
        // connection that is removed while a handle to it still exists.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), kAdminConnection);
        db.setHostName(PgServer().section(':', 0, 0));
        db.setPort(PgServer().section(':', 1, 1).toInt());
        db.setUserName(PgUser());
        db.setPassword(PgPassword());
        db.setDatabaseName(QStringLiteral("postgres"));
        // When the server cannot be reached, work does not run and no error is passed on, so
        // ServerDatabaseExists then answers false.
        if (db.open())
            work(db);
        db.close();
    }
    QSqlDatabase::removeDatabase(kAdminConnection);
}

QString DefaultPrefix()
{
    QString program = QCoreApplication::applicationName().toLower();
    // The name is already in lower case here, so a program called "Room-Test" gives the prefix
    // "zv_room_test".
    program.replace(QRegularExpression(QStringLiteral("[^a-z0-9_]")), QStringLiteral("_"));
    return QStringLiteral("zv_") + program;
}
}  // namespace

std::string BackendUnavailable(TBackend backend)
{
    if (backend == TBackend::Postgres && !PgAvailable())
        return "no PostgreSQL test server (ZV_PG_HOST)";
    return {};
}

bool PgAvailable() { return !qEnvironmentVariableIsEmpty("ZV_PG_HOST"); }

QString PgServer()
{
    return qEnvironmentVariable("ZV_PG_HOST") + ':' + qEnvironmentVariable("ZV_PG_PORT", "5432");
}
QString PgUser() { return qEnvironmentVariable("ZV_PG_USER", "postgres"); }
QString PgPassword() { return qEnvironmentVariable("ZV_PG_PASSWORD"); }

TBackendDatabase::TBackendDatabase(TBackend backend, const QString& prefix)
    : m_backend(backend), m_prefix(prefix.isEmpty() ? DefaultPrefix() : prefix)
{
}

TBackendDatabase::~TBackendDatabase()
{
    // The name is still empty when a test used just the SQLite file, and no server connection is
    // made then.
    if (!m_name.isEmpty())
        DropServerDatabase(m_name);
}

bool TBackendDatabase::Open(TdmMain& dm, const QString& sqliteFile)
{
    TSettings& s = Settings();
    if (!Server()) {
        s.DatabaseType = 0;
        s.LocalDatabaseFile = sqliteFile;
        dm.AllowNewDatabase(QFileInfo(sqliteFile).absoluteFilePath());
        return dm.ConnectDatabase(0);
    }
    s.DatabaseType = 1;
    s.ServerHosts = PgServer();
    s.ServerUser = PgUser();
    s.ServerPassword = PgPassword();
    s.ServerDatabase = ServerName();
    s.TableSQL = SourcePath(QStringLiteral("db/schema/diZora56.dat"));
    dm.AllowNewDatabase(ServerName());
    // The connection is tried only after the database was created.
    return dm.CreateSqlDatabase() && dm.ConnectDatabase(1);
}

const QString& TBackendDatabase::ServerName()
{
    if (m_name.isEmpty())
        m_name = QStringLiteral("%1_%2_%3")
                     .arg(m_prefix)
                     .arg(QCoreApplication::applicationPid())
                     .arg(QRandomGenerator::global()->generate());
    return m_name;
}

void TBackendDatabase::WriteServerKeys(TIniFile& ini)
{
    ini.WriteInteger("DataBase", "type", 1);
    ini.WriteString("DataBase", "SQLServer", PgServer());
    ini.WriteString("DataBase", "LoginUID", PgUser());
    ini.WriteString("DataBase", "LoginPWD", PgPassword());
    ini.WriteString("DataBase", "MsSQL", ServerName());
}

void TBackendDatabase::WriteDatabaseKeys(TIniFile& ini, const QString& sqliteFile)
{
    if (Server()) {
        WriteServerKeys(ini);
        return;
    }
    ini.WriteInteger("DataBase", "type", 0);
    ini.WriteString("DataBase", "MsAccess", sqliteFile);
}

void TBackendTest::SetUp() { ZV_REQUIRE_BACKEND(GetParam()); }

bool ServerDatabaseExists(const QString& name)
{
    bool exists = false;
    WithServerAdmin([&](QSqlDatabase& db) {
        QSqlQuery q(db);
        q.prepare(QStringLiteral("select 1 from pg_database where datname = ?"));
        q.addBindValue(name);
        exists = q.exec() && q.next();
    });
    return exists;
}

void DropServerDatabase(const QString& name)
{
    WithServerAdmin([&](QSqlDatabase& db) {
        QString quoted = name;
        // A database name cannot be bound as a parameter, so it goes in as a quoted identifier
        // with inner quotes doubled: a"b becomes "a""b".
        quoted.replace('"', QStringLiteral("\"\""));
        QSqlQuery(db).exec(QStringLiteral("drop database if exists \"%1\" with (force)").arg(quoted));
    });
}
