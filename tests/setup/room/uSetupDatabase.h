#pragma once
// A connected data module on an empty schema for the setup frames' tests, on the
// local file or on the PostgreSQL test server (a database made for the test and
// dropped after it), with the English language loaded and every box recorded.
#include "config/uLanguage.h"
#include "config/uSettings.h"
#include "db/udmMain.h"
#include "tests/common/uScriptedPrompter.h"
#include "tests/common/uTestHome.h"

#include <QCoreApplication>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariantMap>
#include <gtest/gtest.h>

#include <memory>

enum class TBackend { Sqlite, Postgres };

inline std::string BackendName(const ::testing::TestParamInfo<TBackend>& info)
{
    return info.param == TBackend::Postgres ? "Postgres" : "Sqlite";
}

class TSetupDatabase {
public:
    // Returns false (with the reason) when the backend cannot be used.
    bool Open(TBackend backend, std::string* why)
    {
        home = std::make_unique<TTestHome>(true);
        prompter = std::make_unique<TScriptedPrompter>();
        TSettings& s = Settings();
        dm = std::make_unique<TdmMain>();
        if (backend == TBackend::Postgres) {
            if (!PgAvailable()) {
                *why = "no PostgreSQL test server (ZV_PG_HOST)";
                return false;
            }
            database = QString("zvsetup_%1_%2").arg(QCoreApplication::applicationPid()).arg(QRandomGenerator::global()->generate());
            s.DatabaseType = 1;
            s.SQLServer = PgServer();
            s.LoginUID = PgUser();
            s.LoginPWD = PgPassword();
            s.MsSQL = database;
            s.TableSQL = SourcePath("db/schema/diZora56.dat");
            if (!dm->CreateSqlDatabase() || !dm->ConnectDatabase(1)) {
                *why = "cannot create the test database";
                return false;
            }
        } else {
            s.DatabaseType = 0;
            s.MsAccess = home->File("hotel.db");
            if (!dm->ConnectDatabase(0)) {
                *why = "cannot open the database file";
                return false;
            }
        }
        dm->LoadSystemData();
        prompter->Clear();
        return true;
    }

    ~TSetupDatabase()
    {
        dm.reset();
        if (database.isEmpty())
            return;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase("QPSQL", "zvSetupAdmin");
            db.setHostName(PgServer().section(':', 0, 0));
            db.setPort(PgServer().section(':', 1, 1).toInt());
            db.setUserName(PgUser());
            db.setPassword(PgPassword());
            db.setDatabaseName("postgres");
            if (db.open())
                QSqlQuery(db).exec("drop database if exists \"" + database + "\" with (force)");
            db.close();
        }
        QSqlDatabase::removeDatabase("zvSetupAdmin");
    }

    void Run(const QString& sql, const QVariantList& values = {})
    {
        ASSERT_TRUE(dm->RunSQL(sql, values)) << sql.toStdString() << prompter->Texts().join(" | ").toStdString();
    }

    // Every row of a query as maps of lower-case field names.
    QList<QVariantMap> Rows(const QString& sql, const QVariantList& values = {})
    {
        QList<QVariantMap> out;
        QSqlQuery q = dm->NewQuery();
        EXPECT_TRUE(dm->OpenSQL(q, sql, values)) << sql.toStdString();
        while (q.next()) {
            QVariantMap row;
            for (int i = 0; i < q.record().count(); ++i)
                row.insert(q.record().fieldName(i).toLower(), q.value(i));
            out << row;
        }
        return out;
    }

    // The texts of the boxes shown, and the text of a message key as shown.
    QStringList Boxes() const { return prompter->Texts(); }
    static QString Msg(const char* key) { return LangText(QLatin1String(key)); }
    static QString Msg(const char* key, int arg) { return LangFormat(LangText(QLatin1String(key)), {QString::number(arg)}); }

    std::unique_ptr<TTestHome> home;
    std::unique_ptr<TScriptedPrompter> prompter;
    std::unique_ptr<TdmMain> dm;
    QString database;
};
