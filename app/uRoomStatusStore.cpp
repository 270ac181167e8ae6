/*
 * Runs one conditional UPDATE on zqRoom and turns its row count into the outcome.
 */
#include "app/uRoomStatusStore.h"

#include "db/udmMain.h"

TRoomStatusChange ChangeRoomStatus(const QString& roomCode, int status)
{
    TdmMain* dm = dmMain();
    if (!dm)
        return TRoomStatusChange::Failed;
    const int changed = dm->RunSQLCount(QStringLiteral(" update zqRoom set room_status = ? where room_code = ?"
                                                       " and room_status in (0, 1, 4, 5)"),
                                        {status, roomCode});
    if (changed < 0)
        return TRoomStatusChange::Failed;
    // No changed row also covers a room code that does not exist, which is reported as Refused.
    return changed == 0 ? TRoomStatusChange::Refused : TRoomStatusChange::Changed;
}
