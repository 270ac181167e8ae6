/*
 * Joins the command's name, a fixed text and the ZV_VERSION macro.
 */
#include "config/uCommandInfo.h"

QString VersionLine(const QString& command)
{
    return QStringLiteral("%1 (zuVuri) %2").arg(command, QStringLiteral(ZV_VERSION));
}
