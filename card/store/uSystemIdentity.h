#pragma once
// The system identity as the settings frame changes it: the shown form of the
// system password, and saving a new zqSysdata generation.
#include "db/udmMain.h"

#include <QString>

// The 8-digit system password as shown: the first 8 digits of the key text in the
// order of the permutation (shown digit i = key digit permutation[i]), then taken
// as 4 bytes each XORed with the mask. Empty when the key text has no 8 hex digits.
// A permutation or mask that is not valid falls back to the built-in one, so the
// transform always has an inverse.
QString DisplayPassword(const QString& keyText, const QString& permutation, const QString& mask);
// The reverse: the 8 key digits of a shown password (empty when it is not 8 hex digits).
QString KeyDigitsOfDisplay(const QString& shown, const QString& permutation, const QString& mask);

// The same with the transform of the settings.
QString DisplayPassword(const QString& keyText);
QString KeyDigitsOfDisplay(const QString& shown);

enum class TPasswordChoice { Changeless = 0, Change = 1 };

struct TSystemChange {
    QString name;
    QString id;
    TPasswordChoice choice = TPasswordChoice::Changeless;
    QString password;  // shown form, as typed
    QString confirm;
    bool reset = false;  // back to the default ID and the factory key
};

enum class TSystemSave {
    Saved,
    Pending,      // a saved change has not been carried to the locks: "SYS_MSG_0014"
    BadPassword,  // the two passwords differ or are not 8 characters: "SYS_MSG_0003"
    NoKey,        // the current key could not be read, so "Changeless" has nothing to keep
    Failed,       // a statement failed
};

// True while the cards are written with the factory transport key (no system
// password has been set, or it was reset): any MIFARE reader can then copy a card.
bool FactoryKeyInForce();

// True while some zqSysdata row has not been carried to the locks (sys_ctrl = 1).
// ok = false when the query failed.
bool SystemChangePending(bool* ok = nullptr);

// Checks and inserts the new generation (sys_ctrl 1, pwd_ctrl 1 when the key
// changed or was reset) for the current operator, then reloads the system in force.
TStoreAnswer<TSystemSave> SaveSystemChange(const TSystemChange& change);
