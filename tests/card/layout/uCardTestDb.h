#pragma once
// A temporary program folder with a fresh SQLite database holding the whole schema
// and the default system row, for the card layout and card protocol tests. Every
// box is recorded by the scripted prompter.
#include "card/uCipher.h"
#include "config/uGlobals.h"
#include "config/uSettings.h"
#include "db/udmMain.h"
#include "tests/common/uScriptedPrompter.h"
#include "tests/common/uTestHome.h"

#include <gtest/gtest.h>

#include <memory>

class TCardTestDb {
public:
    TCardTestDb()
    {
        Settings().MsAccess = home.File("zuvuri.db");
        Settings().DatabaseType = 0;
        connected = dm.ConnectDatabase(0);
        if (connected) dm.LoadSystemData();
    }

    bool Run(const QString& sql, const QVariantList& params = {}) { return dm.RunSQL(sql, params); }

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

    TTestHome home;
    TScriptedPrompter prompter;
    TdmMain dm;
    bool connected = false;
};
