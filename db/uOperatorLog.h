#pragma once
// The operator log: one zqLog row per action that changes data or writes a card,
// in the language of the program folder, with the operator and the computer. The row
// is written on the one connection, so inside the transaction of the action that
// runs at the time: an action that rolls back leaves no row. The program offers no
// way to change or delete a row.
#include "db/udmMain.h"
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

// The row of a LOG_ key whose "%s" placeholders take `args` in order. The operator is
// the one logged in unless `operatorCode` names another (a refused log-in: the code
// typed). Failed when the row could not be written.
TStoreResult WriteOperatorLog(const QString& key, const QStringList& args = {}, const QString& operatorCode = QString());

// An action of one statement and its row, in one transaction: both or neither.
TStoreResult RunSQLLogged(const QString& sql, const QVariantList& params, const QString& key, const QStringList& args = {});

// The description as it is stored (the language text with its values, cut to the
// column's 255 characters).
QString OperatorLogText(const QString& key, const QStringList& args = {});

// The computer name stored with every row (the host name, cut to 60 characters).
QString OperatorLogComputer();

struct TOperatorLogRow {
    QString Time;         // "YYYY-MM-DD HH:MM:SS"
    QString Description;
    QString Operator;
    QString Computer;
};

// The rows in the order they were written; `since` ("YYYY-MM-DD", empty for all)
// keeps the rows of that day and later, `operatorCode` (empty for all) the rows of
// that operator, letter case ignored. False when the query failed.
TStoreResult ReadOperatorLog(const QString& since, const QString& operatorCode, QList<TOperatorLogRow>* rows);
