#include "setup/uSetupLog.h"

#include "config/uLanguage.h"
#include "db/uOperatorLog.h"

namespace {
QString ChangeKey(TSetupChange change)
{
    switch (change) {
    case TSetupChange::Added: return QStringLiteral("LOG_0020");
    case TSetupChange::Modified: return QStringLiteral("LOG_0021");
    case TSetupChange::Deleted: break;
    }
    return QStringLiteral("LOG_0022");
}

// LOG_0030 onwards, in the order of TSetupKind.
QString KindText(TSetupKind kind)
{
    // The enum's position picks the text: TimeSection is 3, so 30 + 3 gives LOG_0033. A kind
    // inserted in the middle would shift the texts of those after it.
    return LangText(QStringLiteral("LOG_%1").arg(30 + int(kind), 4, 10, QLatin1Char('0')));
}
}  // namespace

TStoreResult LogSetupChange(TSetupChange change, TSetupKind kind, const QString& name)
{
    return WriteOperatorLog(ChangeKey(change), {KindText(kind), name});
}

TStoreResult RunSetupSQLLogged(const QString& sql, const QVariantList& params, TSetupChange change, TSetupKind kind,
                       const QString& name)
{
    return RunSQLLogged(sql, params, ChangeKey(change), {KindText(kind), name});
}
