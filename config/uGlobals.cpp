#include "config/uGlobals.h"

TGlobals& Globals()
{
    static TGlobals g;
    return g;
}

bool HasPermission(const QString& popedom, int tag)
{
    const int pos = tag > 0 ? tag : 0;
    return pos < popedom.size() && popedom.at(pos) == QLatin1Char('1');
}
