/*
 * Reads and edits the zqLift table and looks up the buildings and floors a lift can be assigned
 * to. Read functions clear or reset their output first and return false when a query fails, so an
 * empty list with true means there are no rows. The edits run their checks one after another and
 * return the first refusal, and a statement is sent when the checks have passed. Changes go
 * through RunSetupSQLLogged, which gets the statement together with the details of its log entry.
 */
#include "setup/uLiftStore.h"

#include "db/uStoreQueries.h"
#include "db/udmMain.h"
#include "setup/uSetupLog.h"
#include "setup/uLiftRules.h"

#include <QSet>

namespace {
// LiftOf reads these columns by position, so a column added or moved here must be matched there.
// Callers append their own where clause, which therefore starts with a space.
const QString kLiftColumns = QStringLiteral(
    "select lift_no, lift_name, begin_addr, end_addr, block_no, control_floor, time_section from zqLift");

TLiftRow LiftOf(const QSqlQuery& q)
{
    TLiftRow l;
    l.No = q.value(0).toInt();
    l.Name = q.value(1).toString();
    l.BeginAddr = q.value(2).toInt();
    l.EndAddr = q.value(3).toInt();
    // BlockNo stays null for a null or blank column; converting it regardless would give 0, which
    // is the number AddLift stores for building 0.
    if (!q.value(4).isNull() && !q.value(4).toString().trimmed().isEmpty())
        l.BlockNo = q.value(4).toInt();
    l.ControlFloor = q.value(5).toString();
    l.TimeSection = q.value(6).toInt();
    return l;
}
}  // namespace

TStoreResult ReadLifts(QList<TLiftRow>* lifts)
{
    lifts->clear();
    QSqlQuery q = ForwardQuery();
    if (!OpenSQL(q, kLiftColumns + QStringLiteral(" where lift_no is not null order by lift_no")))
        return false;
    while (q.next())
        lifts->append(LiftOf(q));
    return true;
}

TStoreResult FindLift(int no, TLiftRow* lift, bool* found)
{
    *found = false;
    QSqlQuery q = ForwardQuery();
    if (!OpenSQL(q, kLiftColumns + QStringLiteral(" where lift_no = ?"), {no}))
        return false;
    // The caller's lift is written when a row is found; otherwise it keeps its old contents, so
    // found must be tested first.
    if (q.next()) {
        *lift = LiftOf(q);
        *found = true;
    }
    return true;
}

namespace {
// Ok when no lift has the name, whatever its case; NameInUse when one has.
TSetupEdit CheckNameFree(const QString& name)
{
    return NameEdit(CheckName(QStringLiteral("zqLift"), QStringLiteral("lift_name"), name));
}

// Ok when the lift is stored; Missing when it is gone.
TSetupEdit CheckLiftStored(int no)
{
    TLiftRow lift;
    bool found = false;
    // A failed query is kept apart from a lift that is gone, so a database error does not read as
    // Missing.
    if (!FindLift(no, &lift, &found))
        return TSetupEdit::Failed;
    return found ? TSetupEdit::Ok : TSetupEdit::Missing;
}
}  // namespace

TStoreAnswer<TSetupEdit> AddLift(const QString& name, int maxLift, int* no)
{
    QSet<int> used;
    // The number is settled before the name is looked at, so a full table gives Full even for a
    // blank name.
    if (!ReadNumbers(QStringLiteral("select lift_no from zqLift"), &used))
        return TSetupEdit::Failed;
    *no = LowestFreeLiftNumber(used, maxLift);
    if (*no > maxLift)
        return TSetupEdit::Full;
    if (BlankName(name))
        return TSetupEdit::NoName;
    if (const TSetupEdit free = CheckNameFree(name); free != TSetupEdit::Ok)
        return free;
    // A new lift serves every floor of building 0 with time section 0 until its
    // control page is saved.
    if (!RunSetupSQLLogged(QStringLiteral("insert into zqLift(lift_no, lift_name, begin_addr, end_addr, block_no, lift_memo1,"
                                          " time_section, lift_memo2, control_floor, lift_memo3, lift_memo4)"
                                          " values(?, ?, ?, ?, 0, 5, 0, 0, ?, 0, '')"),
                           {*no, SqlText(name), LiftBeginAddr(*no), LiftEndAddr(*no), AllFloorsMask()},
                           TSetupChange::Added, TSetupKind::Lift, name))
        return TSetupEdit::Failed;
    return TSetupEdit::Ok;
}

TStoreAnswer<TSetupEdit> RenameLift(int no, const QString& name)
{
    if (BlankName(name))
        return TSetupEdit::NoName;
    // An update that matches no row is not an SQL error, so the lift is looked up first to be able
    // to answer Missing.
    if (const TSetupEdit stored = CheckLiftStored(no); stored != TSetupEdit::Ok)
        return stored;
    if (const TSetupEdit free = CheckNameFree(name); free != TSetupEdit::Ok)
        return free;
    return RunSetupSQLLogged(QStringLiteral("update zqLift set lift_name = ? where lift_no = ?"), {SqlText(name), no},
                             TSetupChange::Modified, TSetupKind::Lift, name)
               ? TSetupEdit::Ok
               : TSetupEdit::Failed;
}

TStoreAnswer<TSetupEdit> DeleteLift(int no)
{
    if (const TSetupEdit stored = CheckLiftStored(no); stored != TSetupEdit::Ok)
        return stored;
    // The log entry carries the number as text, because this function does not have the lift's
    // name.
    return RunSetupSQLLogged(QStringLiteral("delete from zqLift where lift_no = ?"), {no}, TSetupChange::Deleted,
                             TSetupKind::Lift, QString::number(no))
               ? TSetupEdit::Ok
               : TSetupEdit::Failed;
}

TStoreResult SaveLiftControl(int no, int blockNo, const QString& floorMask, int timeSection)
{
    // Building, floors and time section change in one statement, so a lift cannot end up with the
    // new building and the old floor mask.
    return RunSetupSQLLogged(QStringLiteral("update zqLift set block_no = ?, control_floor = ?, time_section = ? where lift_no = ?"),
                             {blockNo, SqlText(floorMask), timeSection, no}, TSetupChange::Modified, TSetupKind::Lift,
                             QString::number(no));
}

TStoreResult ReadBlockEntries(QList<TBlockEntry>* blocks)
{
    blocks->clear();
    QSqlQuery q = ForwardQuery();
    if (!OpenSQL(q, QStringLiteral("select block_no, block_name from zqBlock order by block_no")))
        return false;
    // Rows without a number are skipped; they would otherwise be listed as building 0.
    while (q.next())
        if (!q.value(0).isNull())
            blocks->append({q.value(0).toInt(), q.value(1).toString()});
    return true;
}

TStoreResult FindBlock(int blockNo, TBlockEntry* block, bool* found)
{
    *found = false;
    QSqlQuery q = ForwardQuery();
    if (!OpenSQL(q, QStringLiteral("select block_no, block_name from zqBlock where block_no = ?"), {blockNo}))
        return false;
    if (q.next()) {
        *block = {q.value(0).toInt(), q.value(1).toString()};
        *found = true;
    }
    return true;
}

TStoreResult ReadBlockFloors(int blockNo, QList<int>* floors)
{
    floors->clear();
    QSqlQuery q = ForwardQuery();
    // Three rooms on floor 2 give a single 2. Rooms without a floor are left out, as their null
    // would read as floor 0.
    if (!OpenSQL(q, QStringLiteral("select distinct floor_no from zqRoom where block_no = ? and floor_no is not null"
                                   " order by floor_no"),
                 {blockNo}))
        return false;
    while (q.next())
        floors->append(q.value(0).toInt());
    return true;
}
