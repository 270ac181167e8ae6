#pragma once
// Table scripts hold many statements, but a query runs one at a time: the script
// is cut into single statements with its comments removed.
#include <QString>
#include <QStringList>

// Splits a script into statements. "--" line comments and "/* */" block comments
// are removed, lines that read "GO" (any case, alone on the line) end the current
// statement and are dropped, ";" outside quoted text ends a statement, and blank
// statements are left out. Quoted text ('...', "...") is kept exactly, with its
// doubled quotes, comment markers and semicolons.
QStringList SplitSqlScript(const QString& script);
