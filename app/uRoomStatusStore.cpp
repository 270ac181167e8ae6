/*
 * Changes one room's status and logs the change inside a single write transaction. The name and
 * old status are read first because the log row needs them. The update, the log row and the commit
 * follow in that order, and a return before Commit leaves the change uncommitted.
 */
#include "app/uRoomStatusStore.h"

#include "app/uRoomList.h"
#include "config/uLanguage.h"
#include "db/uOperatorLog.h"
#include "db/uStoreQueries.h"
#include "db/udmMain.h"

#include <QSqlQuery>

namespace {
QString StatusName(int status, const QString& roomCode)
{
    const QString key = RoomStatusKey(status, roomCode);
    // A status without a message key is logged as its number.
    return key.isEmpty() ? QString::number(status) : LangText(key);
}
}  // namespace

TStoreAnswer<TRoomStatusChange> ChangeRoomStatus(const QString& roomCode, int status)
{
    TdmMain* dm = dmMain();
    if (!dm)
        return {TRoomStatusChange::Failed, TOutcome::Failed(QStringLiteral("DB_MSG_0001"))};
    // The change and its row of the operator log, both or neither.
    TTransaction transaction(TTransactionLock::Write);
    if (!transaction.Active())
        return TRoomStatusChange::Failed;
    QSqlQuery q = ForwardQuery();
    if (!OpenSQL(q, QStringLiteral("select room_name, room_status from zqRoom where room_code = ?"), {roomCode}))
        return TRoomStatusChange::Failed;
    if (!q.next())
        return TRoomStatusChange::Refused;
    const QString name = q.value(0).toString();
    const int old = q.value(1).toInt();
    q.finish();
    // If the stored status has become 3, the update matches no row and the count 0 gives Refused;
    // a negative count means the statement failed.
    const int changed = dm->RunSQLCount(QStringLiteral(" update zqRoom set room_status = ? where room_code = ?"
                                                       " and room_status in (0, 1, 4, 5)"),
                                        {status, roomCode});
    if (changed < 0)
        return TRoomStatusChange::Failed;  // the failure of the statement just run
    if (changed == 0)
        return TRoomStatusChange::Refused;
    if (!WriteOperatorLog(QStringLiteral("LOG_0110"), {name, StatusName(old, roomCode), StatusName(status, roomCode)}) ||
        !transaction.Commit())
        return TRoomStatusChange::Failed;
    return TRoomStatusChange::Changed;
}
