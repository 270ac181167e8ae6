#pragma once
// The store of the data query: one fixed query per page, code values turned into
// the active language's texts inside the query, the filter's conditions added as
// the columns' own expressions with bound values, newest rows first and at most
// kDataPageRowCap rows where the page is capped.
#include "db/udmMain.h"
#include "reports/uDataFilter.h"
#include "reports/uDataPages.h"

#include <QSqlQuery>
#include <QStringList>
#include <QVariantList>
#include <QVector>

// The statement of a page with the conditions joined by "and", and its values.
// False (nothing built) when a condition does not fit the page.
bool BuildDataPageSQL(TDataPage page, const TFilterConditions& conditions, TSqlPart* statement);

enum class TDataRead { Ok, BadCondition, Failed };
// The page's rows, each as the texts of its columns (empty for NULL). Failed: the
// query failed ("DB_MSG_0002" with the driver's words).
TStoreAnswer<TDataRead> ReadDataPage(TDataPage page, const TFilterConditions& conditions, QVector<QStringList>* rows);

// A page's rows read a part at a time, for a list that shows its first rows before
// the rest are read (the rooms page has no cap).
class TDataPageCursor {
public:
    // Opens the page's query; as ReadDataPage.
    TStoreAnswer<TDataRead> Open(TDataPage page, const TFilterConditions& conditions);
    // Appends up to max further rows as ReadDataPage reads them; false when no row
    // is left.
    bool Read(int max, QVector<QStringList>* rows);

private:
    QSqlQuery m_query;
    int m_fields = 0;
    bool m_open = false;
};
