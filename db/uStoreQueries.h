#pragma once
// What every store asks the database the same way: a query that reads its rows
// once, the numbers a column holds and the lowest one still free, and whether a name
// is taken. A query that fails is a failure here (it says why), never "no rows",
// "nothing used" or "not taken".
#include "db/udmMain.h"
#include <QSet>
#include <QString>
#include <QVariant>
#include <QVariantList>

class QSqlQuery;

// A query on the data module's connection that reads its rows once, front to back.
// Without a data module it has no connection, and opening it shows the box.
QSqlQuery ForwardQuery();
// A query for a cursor whose rows are read a part at a time while other statements
// run in between: forward-only on the local file, whose statement stays open; read
// whole on the server, where the next statement on the connection would drop the
// rest of a forward-only result.
QSqlQuery CursorQuery();

// The numbers in the first column of the query's rows (nulls left out).
TStoreResult ReadNumbers(const QString& sql, QSet<int>* numbers, const QVariantList& params = {});

// The number in the first column of the query's one row (a "select count(*)").
TStoreResult CountRows(const QString& sql, const QVariantList& params, int* count);

// The lowest number from 0 to limit - 1 that is not used; -1 when all are.
int LowestFreeNumber(const QSet<int>& used, int limit);

enum class TFreeNumber { Free, Full, Failed };
// The lowest number from 0 to limit - 1 that no row of the table has in the column
// (put into *number when Free, -1 otherwise). Table and column are the caller's
// own names, never outside input.
TStoreAnswer<TFreeNumber> LowestFreeRowNumber(const QString& table, const QString& column, int limit, int* number);

// Names are the same when they are equal without regard to case (Unicode case
// folding, done here and not by the database, so both kinds agree).
bool SameName(const QString& a, const QString& b);

enum class TNameCheck { Free, Taken, Failed };
// Whether a row of the table has the name in the column. When keyColumn is given,
// the row whose key reads as skipKey (the row being renamed) is not counted.
TStoreAnswer<TNameCheck> CheckName(const QString& table, const QString& column, const QString& name,
                     const QString& keyColumn = QString(), const QVariant& skipKey = QVariant());

// RunSQLCount of the running data module: the rows the statement touched, -1 after
// the box when it failed or there is no data module.
int RunSQLCount(const QString& sql, const QVariantList& params = {});
