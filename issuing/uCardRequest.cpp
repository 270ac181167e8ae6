/*
 * Splits a picker caption at its brackets: "Desk ( 12 )" gives number "12" and name "Desk".
 */
#include "issuing/uCardRequest.h"

bool ParseHolderCaption(const QString& caption, QString* empNo, QString* empName)
{
    const int open = caption.indexOf(QLatin1Char('('));
    if (open < 0) return false;
    const int close = caption.indexOf(QLatin1Char(')'), open + 1);
    // Without a closing bracket, all text after "(" is the number.
    const QString inside = close < 0 ? caption.mid(open + 1) : caption.mid(open + 1, close - open - 1);
    if (empNo) *empNo = inside.trimmed();
    if (empName) *empName = caption.left(open).trimmed();
    return true;
}
