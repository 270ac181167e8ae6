/*
 * Hands each caller the same function-local static, built at first use.
 */
#include "issuing/uRoomData.h"

TCurrentRoom& CurrentRoom()
{
    static TCurrentRoom room;
    return room;
}
