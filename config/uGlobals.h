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

// The process's values, or on a thread that acts as another operator (TActingOperator)
// a copy of them with that operator.
TGlobals& Globals();

// While it lives, Globals() on this thread answers with the process's values as they
// are now but this operator: a key service's worker makes each key as the operator of
// its request (the operator a token of the web interface acts as), while the other
// threads keep theirs.
class TActingOperator {
public:
    TActingOperator(const QString& code, const QString& name, const QString& popedom);
    ~TActingOperator();
    TActingOperator(const TActingOperator&) = delete;
    TActingOperator& operator=(const TActingOperator&) = delete;

private:
    TGlobals m_globals;
    TGlobals* m_previous;
};

// True when the permission string grants the action with this Tag (negative Tags count as 0).
bool HasPermission(const QString& popedom, TActionTag tag);
