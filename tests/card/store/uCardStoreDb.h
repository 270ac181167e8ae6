#pragma once
// A connected data module on an empty schema for the card store tests, on the local
// file or on the PostgreSQL test server (a database made for the test and dropped
// after it), with the system row of a fresh database and every box recorded.
#include "cipher/uCipher.h"
#include "config/uGlobals.h"
#include "config/uSettings.h"
#include "db/udmMain.h"
#include "tests/common/uScriptedPrompter.h"
#include "tests/common/uBackend.h"
#include "tests/common/uTestHome.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

class TCardStoreDb {
public:
    // False when the database of this test cannot be opened.
    bool Open(TBackendDatabase& database)
    {
        home = std::make_unique<TTestHome>();
        prompter = std::make_unique<TScriptedPrompter>();
        dm = std::make_unique<TdmMain>();
        if (!database.Open(*dm, home->File("hotel.db")))
            return false;
        dm->LoadSystemData();
        prompter->Clear();
        return true;
    }

    // The data module goes first: the server database is dropped once it is closed.
    ~TCardStoreDb() { dm.reset(); }

    void Run(const QString& sql, const QVariantList& values = {})
    {
        ASSERT_TRUE(dm->RunSQL(sql, values)) << sql.toStdString() << prompter->Texts().join(" | ").toStdString();
    }

    // Replaces the system rows by rows with these key texts (sys_no 0, 1, ...) and
    // makes the last one the system in force.
    void SetSystemKeys(const QStringList& keyTexts)
    {
        Run("delete from zqSysdata");
        for (int i = 0; i < keyTexts.size(); ++i)
            Run("insert into zqSysdata(sys_no,sys_name,sys_id,sys_pwd,pwd_ctrl,sys_ctrl,oper_code,oper_time)"
                " values(?,'Hotel','ZUVURI56',?,0,0,'1234','2024-01-01 00:00:00')",
                {i, SysPwdOfKeyText(keyTexts[i], Settings().CipherKey)});
        Globals().SectorKey = keyTexts.isEmpty() ? QString() : keyTexts.last();
    }

    QStringList Boxes() const { return prompter->Texts(); }

    std::unique_ptr<TTestHome> home;
    std::unique_ptr<TScriptedPrompter> prompter;
    std::unique_ptr<TdmMain> dm;
};

// A test on both backends with a fresh database each.
class CardStoreTest : public TBackendTest {
protected:
    void SetUp() override
    {
        TBackendTest::SetUp();
        if (IsSkipped())
            return;
        ASSERT_TRUE(db.Open(database)) << "cannot open the test database";
    }
    TCardStoreDb db;
};
