#pragma once
// Lift numbers, controller addresses and floor masks, without a database or a window.
#include <QList>
#include <QSet>
#include <QString>

// Floors 1 to 32 have a character in a floor mask.
constexpr int kMaskFloors = 32;
// The lift numbers whose floor masks a room keeps (zqLift_ctrldoors, the dialog).
constexpr int kRoomLiftCount = 20;

// The controller of lift N answers on four addresses from 204 + 4 * N.
int LiftBeginAddr(int liftNo);
int LiftEndAddr(int liftNo);
// An address as shown: upper-case hexadecimal of at least two digits.
QString AddrText(int address);

// The lowest number from 1 to maxLift that is not used; maxLift + 1 when all are.
int LowestFreeLiftNumber(const QSet<int>& used, int maxLift);

// The mask of every floor, given to a new lift.
QString AllFloorsMask();
// The mask with a "1" at character k for each floor k of 1..32 in the list; other
// floors have no place in a mask and are left out.
QString FloorMask(const QList<int>& floors);
// Whether character `floor` of the mask is "1" (false for floors outside 1..32 and
// for masks too short to hold it).
bool MaskHasFloor(const QString& mask, int floor);
