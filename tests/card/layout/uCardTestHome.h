#pragma once
// A temporary program folder with the default settings for the card layout and card
// protocol tests, the system of a fresh database in force (default ID, factory key)
// and its stored keys in hand. Every box is recorded by the scripted prompter.
#include "card/protocol/uSystemKeys.h"
#include "cipher/uCipher.h"
#include "config/uGlobals.h"
#include "config/uSettings.h"
#include "tests/common/uScriptedPrompter.h"
#include "tests/common/uTestHome.h"

#include <QStringList>

class TCardTestHome {
public:
    TCardTestHome()
    {
        Globals().SystemName = QStringLiteral("Hotel");
        Globals().SystemID = Settings().DefaultSystemID;
        SetSystemKeys({Settings().FactoryKey});
    }

    // The stored keys of system rows with these key texts (oldest first, as sys_no
    // 0, 1, ...), the last one the system in force.
    void SetSystemKeys(const QStringList& keyTexts)
    {
        keys.Clear();
        for (int i = keyTexts.size() - 1; i >= 0; --i)
            keys.AddStoredPassword(SysPwdOfKeyText(keyTexts[i], Settings().CipherKey));
        Globals().SectorKey = keyTexts.isEmpty() ? QString() : keyTexts.last();
        keys.SetFixedKeys(Globals().SectorKey, Settings().FactoryKey);
    }

    TTestHome home;
    TScriptedPrompter prompter;
    TSystemKeys keys;
};
