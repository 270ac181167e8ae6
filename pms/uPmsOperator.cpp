/*
 * Decides whether an operator exists and holds a set of rights: the two entry points choose the
 * code, the rights and the refusal, and CheckRights does the lookup.
 */
#include "pms/uPmsOperator.h"

#include "config/uActionTag.h"
#include "config/uGlobals.h"
#include "config/uSettings.h"
#include "db/udmMain.h"

namespace {
TOutcome CheckRights(const QString& code, const QList<TActionTag>& needed, const TOutcome& refused, TOperatorRow* row,
                     QString* popedom)
{
    if (code.isEmpty())
        return refused;
    TOperatorRow found;
    const TStoreAnswer<TFind> find = FindOperator(code, &found);
    switch (find) {
    case TFind::Found: break;
    case TFind::Missing: return refused;
    // A failed query keeps its own outcome, so a database fault is not reported as a missing
    // right.
    case TFind::Failed: return find.Outcome();
    }
    bool ok = false;
    // Decoding needs the code of the row that was found; rights that do not decode are refused
    // like missing ones.
    const QString permissions = DecodePopedom(found.popedom, found.code, &ok);
    if (!ok)
        return refused;
    for (TActionTag tag : needed)
        if (!HasPermission(permissions, tag))
            return refused;
    // Both outputs may be null and are written only once every right is held, so a refusal leaves
    // them untouched.
    if (row)
        *row = found;
    if (popedom)
        *popedom = permissions;
    return TOutcome::Done();
}
}  // namespace

TOutcome CheckPmsOperator(TOperatorRow* row, QString* popedom)
{
    const QString code = Settings().PmsOperator;
    // An operator that is not set is named by its setting.
    const TOutcome refused =
        TOutcome::Refused(QStringLiteral("PMS_MSG_3001"), {code.isEmpty() ? QStringLiteral("[Pms] Operator") : code});
    return CheckRights(code, {TActionTag::GuestCard, TActionTag::GroupCheckout}, refused, row, popedom);
}

TOutcome CheckActingOperator(const QString& code, const QList<TActionTag>& permissions, TOperatorRow* row,
                             QString* popedom)
{
    return CheckRights(code, permissions, TOutcome::Refused(QStringLiteral("PMS_MSG_3105"), {code}), row, popedom);
}
