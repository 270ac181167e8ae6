#include "pms/uPmsOperator.h"

#include "config/uActionTag.h"
#include "config/uGlobals.h"
#include "config/uSettings.h"
#include "db/udmMain.h"

TOutcome CheckPmsOperator(TOperatorRow* row, QString* popedom)
{
    const QString code = Settings().PmsOperator;
    // An operator that is not set is named by its setting.
    const TOutcome refused =
        TOutcome::Refused(QStringLiteral("PMS_MSG_3001"), {code.isEmpty() ? QStringLiteral("[Pms] Operator") : code});
    if (code.isEmpty())
        return refused;
    TOperatorRow found;
    switch (FindOperator(code, &found)) {
    case TOperatorFind::Found: break;
    case TOperatorFind::Missing: return refused;
    case TOperatorFind::Failed: return StatementFailure();
    }
    bool ok = false;
    const QString permissions = DecodePopedom(found.popedom, found.code, &ok);
    if (!ok || !HasPermission(permissions, TActionTag::GuestCard)
        || !HasPermission(permissions, TActionTag::GroupCheckout))
        return refused;
    if (row)
        *row = found;
    if (popedom)
        *popedom = permissions;
    return TOutcome::Done();
}
