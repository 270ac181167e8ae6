/*
 * Pure calculations on lift numbers, addresses and floor masks; floor k sits at string index k -
 * 1.
 */
#include "setup/uLiftRules.h"

// Lift 1 gets 208 to 211, shown as D0 to D3; lift 12 ends at 255, shown as FF.
int LiftBeginAddr(int liftNo) { return 0xCC + 4 * liftNo; }
int LiftEndAddr(int liftNo) { return LiftBeginAddr(liftNo) + 3; }

QString AddrText(int address) { return QString::number(address, 16).toUpper().rightJustified(2, QLatin1Char('0')); }

int LowestFreeLiftNumber(const QSet<int>& used, int maxLift)
{
    for (int n = 1; n <= maxLift; ++n)
        if (!used.contains(n))
            return n;
    // A negative limit gives 1, so the result still lies above the limit.
    return maxLift < 0 ? 1 : maxLift + 1;
}

QString AllFloorsMask() { return QString(kMaskFloors, QLatin1Char('1')); }

QString FloorMask(const QList<int>& floors)
{
    QString mask(kMaskFloors, QLatin1Char('0'));
    for (int floor : floors)
        if (floor >= 1 && floor <= kMaskFloors)
            mask[floor - 1] = QLatin1Char('1');
    return mask;
}

bool MaskHasFloor(const QString& mask, int floor)
{
    // The size is tested before at(), which must not be given an index past the end.
    return floor >= 1 && floor <= kMaskFloors && floor <= mask.size() && mask.at(floor - 1) == QLatin1Char('1');
}
