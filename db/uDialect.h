#pragma once
// The few places where the server dialect (PostgreSQL, DatabaseKind 1) and the
// local file dialect (SQLite, kinds 0 and 2) differ. Everything else is written
// once in SQL that both accept (CASE ... WHEN, substr, LIMIT, INSERT ... RETURNING).
#include <QString>

// True when the two-dialect queries take their server text: DatabaseKind is 1.
bool ServerDialect();

// A query of one row and one column: the database's present time as
// "YYYY-MM-DD HH:MM:SS".
QString ServerTimeSQL(bool server);

// A name written into a statement as an identifier, safely quoted ("a""b").
// Used only where a statement cannot take a bound value (CREATE/DROP DATABASE).
QString QuotedIdentifier(const QString& name);
