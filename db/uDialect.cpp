/*
 * Chooses between server and local SQL by the configured database type, and quotes identifiers.
 */
#include "db/uDialect.h"

#include "config/uSettings.h"

bool ServerDialect() { return Settings().DatabaseType == 1; }

QString ServerTimeSQL(bool server)
{
    return server ? QStringLiteral("select to_char(localtimestamp, 'YYYY-MM-DD HH24:MI:SS')")
                  : QStringLiteral("select datetime('now', 'localtime')");
}

QString QuotedIdentifier(const QString& name)
{
    QString inner = name;
    inner.remove(QChar(0));
    // A quote inside the name is doubled, so it doesn't end the identifier.
    inner.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + inner + QLatin1Char('"');
}
