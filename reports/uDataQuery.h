#pragma once
// The store of the data query: one fixed query per page, code values turned into
// the active language's texts inside the query, the filter's conditions added as
// the columns' own expressions with bound values, newest rows first and at most
// kDataPageRowCap rows where the page is capped.
#include "reports/uDataFilter.h"
#include "reports/uDataPages.h"

#include <QStringList>
#include <QVariantList>
#include <QVector>

// The statement of a page with the conditions joined by "and", and its values.
// False (nothing built) when a condition does not fit the page.
bool BuildDataPageSQL(TDataPage page, const TFilterConditions& conditions, TSqlPart* statement);

enum class TDataRead { Ok, BadCondition, Failed };
// The page's rows, each as the texts of its columns (empty for NULL). Failed: the
// query failed and the data module has shown its box ("DB_MSG_0002").
TDataRead ReadDataPage(TDataPage page, const TFilterConditions& conditions, QVector<QStringList>* rows);
