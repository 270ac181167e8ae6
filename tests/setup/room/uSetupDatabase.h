#pragma once
// A connected data module on an empty schema for the setup frames' tests, on the
// local file or on the PostgreSQL test server (a database made for the test and
// dropped after it), with the English language loaded and every box recorded.
#include "config/uLanguage.h"
#include "config/uSettings.h"
#include "db/udmMain.h"
#include "tests/common/uBackend.h"
#include "tests/common/uScriptedPrompter.h"
#include "tests/common/uTestHome.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariantMap>
#include <gtest/gtest.h>

#include <memory>

class TSetupDatabase {
public:
    // Connects to the test's database; false when it cannot.
    bool Open(TBackendDatabase& database)
    {
        home = std::make_unique<TTestHome>(true);
        prompter = std::make_unique<TScriptedPrompter>();
        dm = std::make_unique<TdmMain>();
        if (!database.Open(*dm, home->File("hotel.db")))
            return false;
        dm->LoadSystemData();
        prompter->Clear();
        return true;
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
};

// The base of the setup suites: each case on both kinds, on the test's own database.
class TSetupTest : public TBackendTest {
protected:
    void SetUp() override
    {
        TBackendTest::SetUp();
        if (IsSkipped())
            return;
        ASSERT_TRUE(db.Open(database)) << (Server() ? "cannot create the test database" : "cannot open the database file")
                                       << ": " << db.Boxes().join(" | ").toStdString();
    }

    TSetupDatabase db;
};
