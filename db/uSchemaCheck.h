#pragma once
// Whether a database is this program's: what a restore checks before a backup takes
// the hotel's place.
//
// Its tables and columns are those of the table script built into the program (the
// version it was made with), or of an older version that UpgradeSchema brings up to
// date (zqBlackList, zqLoginFailure, zqApiToken and three record columns may be
// missing); it holds no trigger,
// view, function, rule or other table the script does not make; and its rows give a
// first start what it needs (a system row, an operator with a code).
#include <QMap>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

// The tables of the built-in table script and their columns, all in lower case.
const QMap<QString, QStringList>& ShippedSchema();

// Why a database with these tables (lower-case name -> lower-case columns) is not
// this program's; empty when it is.
QString SchemaProblem(const QMap<QString, QStringList>& found);

// The whole check on an open connection to the database (SQLite or PostgreSQL):
// tables and columns, objects the script does not make, the first-start rows. False
// with the reason.
bool CheckHotelDatabase(const QSqlDatabase& db, bool server, QString* error);
