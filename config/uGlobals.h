#pragma once
// Program-wide values, one instance for the process.
#include "config/uActionTag.h"

#include <QString>

struct TGlobals {
    // Set by a successful login.
    QString CurrentOperatorCode;
    QString CurrentOperatorName;
    QString CurrentOperatorPassword;
    QString CurrentPopedom;  // 60 characters "0"/"1"; position N grants the action with Tag N

    // The system in force (newest zqSysdata row).
    QString SystemName;
    QString SystemID;
    QString SectorKey;       // 12 hex digits: the 8-digit system password and the key suffix
};

TGlobals& Globals();

// True when the permission string grants the action with this Tag (negative Tags count as 0).
bool HasPermission(const QString& popedom, TActionTag tag);
