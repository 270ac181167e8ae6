/*
 * Holds the process-wide values, made on first use, and tests permission strings by position.
 */
#include "config/uGlobals.h"

TGlobals& Globals()
{
    static TGlobals g;
    return g;
}

bool HasPermission(const QString& popedom, TActionTag tag)
{
    // A string too short to reach the Tag grants nothing.
    const int pos = TagNumber(tag) > 0 ? TagNumber(tag) : 0;
    return pos < popedom.size() && popedom.at(pos) == QLatin1Char('1');
}
