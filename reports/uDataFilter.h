#pragma once
// The conditions of the filter dialog: a column of the page, one operator of the
// fixed list that the column's kind allows, and the value as typed. A condition
// goes into the page's query as the column's own expression, the operator and a
// bound value, never as pasted text.
#include "reports/uDataPages.h"

#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVector>

enum class TFilterOp { Equal, Greater, Less, GreaterEqual, LessEqual, Like };

struct TFilterCondition {
    int column = -1;  // position in the page's columns
    TFilterOp op = TFilterOp::Equal;
    QString value;
};
using TFilterConditions = QVector<TFilterCondition>;

// The operators a column of this kind offers, in the dialog's order: text "=",
// "like"; numbers "=", ">", "<", ">=", "<="; times ">", "<", ">=", "<=".
QVector<TFilterOp> OperatorsFor(TColumnKind kind);
// "=", ">", "<", ">=", "<=", "like".
QString OperatorText(TFilterOp op);
// The operator of a text; false for anything not on the list.
bool ParseOperator(const QString& text, TFilterOp* op);
// The longest value the dialog's edit takes for a column of this kind (numbers: 8 digits).
int MaxValueLength(TColumnKind kind);

enum class TConditionCheck { Ok, UnknownColumn, OperatorNotAllowed, BadValue };
// Whether the condition fits the page: a column of the page, an operator its kind
// allows, and for numbers a value of digits only.
TConditionCheck CheckCondition(const TDataPageInfo& page, const TFilterCondition& condition);

// A condition for the query: the SQL text with '?' for the value (and for the texts
// in the column's expression) and the values in order.
struct TSqlPart {
    QString sql;
    QVariantList params;
};
// The text of a "like" condition's value: a prefix match with %, _ and \ taken
// literally (escaped with \).
QString LikePattern(const QString& value);

// The texts that start with a prefix, as a range in code-point order: from the
// prefix itself to below the prefix with its last character raised by one (empty
// when there is no such character). Not bounded for an empty prefix.
struct TPrefixRange {
    bool bounded = false;
    QString from;
    QString below;
};
TPrefixRange PrefixRange(const QString& prefix);
