/*
 * Opens a test's database from a plain server flag instead of a backend kind. Open writes the
 * global settings, creates the server database if one is wanted and connects; the name kept in
 * m_database then lets the destructor drop it.
 */
#include "tests/common/uTestDatabase.h"

#include "config/uSettings.h"
#include "db/udmMain.h"
#include "tests/common/uTestHome.h"

#include <QCoreApplication>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlQuery>

TTestDatabase::~TTestDatabase()
{
    if (!m_database.isEmpty())
        DropServerDatabase(m_database);
}

bool TTestDatabase::Open(TdmMain& dm, bool server, const QString& sqliteFile, const QString& prefix)
{
    TSettings& s = Settings();
    if (!server) {
        s.DatabaseType = 0;
        s.MsAccess = sqliteFile;
        return dm.ConnectDatabase(0);
    }
    // Stored before the creation is tried, so the destructor also cleans up after an Open that
    // fails halfway.
    m_database = UniqueServerDatabaseName(prefix);
    s.DatabaseType = 1;
    s.SQLServer = PgServer();
    s.LoginUID = PgUser();
    s.LoginPWD = PgPassword();
    s.MsSQL = m_database;
    s.TableSQL = SourcePath("db/schema/diZora56.dat");
    return dm.CreateSqlDatabase() && dm.ConnectDatabase(1);
}

QString UniqueServerDatabaseName(const QString& prefix)
{
    // The process id separates programs running at the same time, the random number separates
    // databases within one process.
    return QStringLiteral("%1_%2_%3")
        .arg(prefix)
        .arg(QCoreApplication::applicationPid())
        .arg(QRandomGenerator::global()->generate());
}

void DropServerDatabase(const QString& name)
{
    // Qt's connection names are global to the process, so this one carries the database name.
    const QString connection = QStringLiteral("zvTestAdmin_") + name;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), connection);
        db.setHostName(PgServer().section(':', 0, 0));
        db.setPort(PgServer().section(':', 1, 1).toInt());
        db.setUserName(PgUser());
        db.setPassword(PgPassword());
        db.setDatabaseName(QStringLiteral("postgres"));
        if (db.open()) {
            QString quoted = name;
            quoted.replace('"', QStringLiteral("\"\""));
            QSqlQuery(db).exec(QStringLiteral("drop database if exists \"%1\" with (force)").arg(quoted));
        }
        db.close();
    }
    // Done outside the block, once db and its query are gone, as Qt requires for removing a
    // connection.
    QSqlDatabase::removeDatabase(connection);
}
