#pragma once
// A connected data module on an empty schema for the setup frames' tests, on the
// local file or on the PostgreSQL test server (a database made for the test and
// dropped after it), with the English language loaded and every box recorded.
#include "config/uLanguage.h"
#include "config/uSettings.h"
#include "db/udmMain.h"
#include "tests/common/uScriptedPrompter.h"
#include "tests/common/uTestDatabase.h"
#include "tests/common/uTestHome.h"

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
        dm = std::make_unique<TdmMain>();
        const bool server = backend == TBackend::Postgres;
        if (server && !PgAvailable()) {
            *why = "no PostgreSQL test server (ZV_PG_HOST)";
            return false;
        }
        if (!database.Open(*dm, server, home->File("hotel.db"), QStringLiteral("zvsetup"))) {
            *why = server ? "cannot create the test database" : "cannot open the database file";
            return false;
        }
        dm->LoadSystemData();
        prompter->Clear();
        return true;
    }

    // The data module goes first: the server database is dropped once it is closed.
    ~TSetupDatabase() { dm.reset(); }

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
    TTestDatabase database;
    std::unique_ptr<TdmMain> dm;
};
