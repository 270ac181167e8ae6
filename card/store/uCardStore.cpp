/*
 * Runs the selects that supply card data and the system keys. Each reader resets its output before
 * its query, so a Failed answer leaves no rows of an earlier call behind, while a select that
 * finds nothing is answered as Read. Callers therefore have to look at the answer, not at the
 * emptiness of the output, to notice a failure.
 */
#include "card/store/uCardStore.h"

#include "config/uGlobals.h"
#include "config/uSettings.h"
#include "db/udmMain.h"

#include <QSqlQuery>

#include <algorithm>

namespace {
QSqlQuery ForwardQuery()
{
    // Without a data module a plain query is used, so no null pointer is followed here and the
    // trouble shows when the statement is run.
    QSqlQuery q = dmMain() ? dmMain()->NewQuery() : QSqlQuery();
    // Has to be set before the statement runs. It spares the driver from caching rows, and in
    // return the readers may only step ahead with next().
    q.setForwardOnly(true);
    return q;
}

TCardStoreRead ReadSections(const QString& sql, TSectionRows& rows)
{
    rows.clear();
    QSqlQuery q = ForwardQuery();
    if (!OpenSQL(q, sql)) return TCardStoreRead::Failed;
    while (q.next()) {
        bool numbered = false;
        const int no = q.value(0).toInt(&numbered);
        // Text that is no number would convert to 0, so the flag decides and not the value; a
        // genuine section 0 is kept.
        if (numbered) rows.append({no, q.value(1).toString()});
    }
    return TCardStoreRead::Read;
}
}  // namespace

TStoreAnswer<TCardStoreRead> ReadCardLiftMasks(int lockNo, int lifts, TLiftMasks& masks)
{
    masks = TLiftMasks();
    QSqlQuery q = ForwardQuery();
    // The upper lift is capped at kChosenLifts, the size of the seen array below, however many
    // lifts the caller asks for.
    if (!OpenSQL(q, QStringLiteral("select lift_no, ctrl_code from zqLift_ctrldoors"
                                   " where lock_no = ? and lift_no >= 1 and lift_no <= ? order by lift_no"),
                 {lockNo, std::min(lifts, kChosenLifts)}))
        return TCardStoreRead::Failed;
    bool seen[kChosenLifts] = {};
    while (q.next()) {
        const int lift = q.value(0).toInt();
        // A lock with two rows for one lift: the first one counts.
        if (lift < 1 || lift > kChosenLifts || seen[lift - 1]) continue;
        seen[lift - 1] = true;
        // Lifts count from 1 and the masks from 0, so lift 3 fills Masks[2]. Lifts without a row
        // keep the empty mask set at the start.
        masks.Masks[lift - 1] = q.value(1).toString();
    }
    return TCardStoreRead::Read;
}

TStoreAnswer<TCardStoreRead> ReadSettingCardLift(int liftNo, TSettingCardLift& lift)
{
    lift = TSettingCardLift();
    QSqlQuery q = ForwardQuery();
    if (!OpenSQL(q, QStringLiteral("select begin_addr, end_addr, time_section, control_floor from zqLift"
                                   " where lift_no = ?"),
                 {liftNo}))
        return TCardStoreRead::Failed;
    // At most one row is taken. Without a row the answer is still Read, and Found is what tells
    // the caller that the lift does not exist.
    if (q.next()) {
        lift.Found = true;
        lift.BeginAddr = q.value(0).toInt();
        lift.EndAddr = q.value(1).toInt();
        lift.TimeSection = q.value(2).toInt();
        lift.ControlFloor = q.value(3).toString();
    }
    return TCardStoreRead::Read;
}

TStoreAnswer<TCardStoreRead> ReadBlacklist(TBlacklist& rows)
{
    rows.clear();
    QSqlQuery q = ForwardQuery();
    if (!OpenSQL(q, QStringLiteral("select card_type, card_no, subcard_no from zqBlackList"
                                   " order by card_type, card_no, subcard_no")))
        return TCardStoreRead::Failed;
    while (q.next()) rows.append({q.value(0).toInt(), q.value(1).toInt(), q.value(2).toInt()});
    return TCardStoreRead::Read;
}

TStoreAnswer<TCardStoreRead> ReadCardBlacklist(int entries, TBlacklist& rows, int& total)
{
    rows.clear();
    total = 0;
    QSqlQuery q = ForwardQuery();
    if (!OpenSQL(q, QStringLiteral("select count(*) from zqBlackList")) || !q.next())
        return TCardStoreRead::Failed;
    // Counted separately because the limited select below cannot tell how many rows it left out:
    // with 500 rows in the table and entries at 100, total is 500 and rows holds 100.
    total = q.value(0).toInt();
    // The order is that of ReadBlacklist, so the rows loaded here are the first ones of the full
    // list.
    if (!OpenSQL(q, QStringLiteral("select card_type, card_no, subcard_no from zqBlackList"
                                   " order by card_type, card_no, subcard_no limit ?"),
                 {entries}))
        return TCardStoreRead::Failed;
    while (q.next()) rows.append({q.value(0).toInt(), q.value(1).toInt(), q.value(2).toInt()});
    return TCardStoreRead::Read;
}

TStoreAnswer<TCardStoreRead> ReadTimeSections(TSectionRows& rows)
{
    return ReadSections(QStringLiteral("select section_no, section_code from zqTimeSection order by section_no"), rows);
}

TStoreAnswer<TCardStoreRead> ReadRoomSections(TSectionRows& rows)
{
    return ReadSections(QStringLiteral("select section_no, section_code from zqRoomSection order by section_no"), rows);
}

TStoreAnswer<TCardStoreRead> ReadSystemKeys(TSystemKeys& keys)
{
    keys.Clear();
    QSqlQuery q = ForwardQuery();
    // Distinct applies to the pair of columns, so a password kept under two numbers is handed over
    // twice, in the place of each number.
    if (!OpenSQL(q, QStringLiteral("select distinct sys_pwd, sys_no from zqSysdata order by sys_no desc")))
        return TCardStoreRead::Failed;
    while (q.next()) keys.AddStoredPassword(q.value(0).toString());
    // Set after the stored passwords and also when the table gave none; after a failed query this
    // is not reached, and keys stays cleared.
    keys.SetFixedKeys(Globals().SectorKey, Settings().FactoryKey);
    return TCardStoreRead::Read;
}
