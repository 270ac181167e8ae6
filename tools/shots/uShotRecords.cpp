/*
 * Fills the card, opening, patrol and log tables with fixed rows for the report pictures. The rows
 * refer to real rooms, so at least three rooms of lock type 0 must exist beforehand. Everything is
 * written in one transaction, and the flag ok carries the first failure past the remaining steps,
 * so the commit is reached only when each statement succeeded.
 */
#include "tools/shots/uShotRecords.h"

#include "db/uStoreQueries.h"
#include "config/uSettings.h"
#include "db/udmMain.h"

#include <QSqlQuery>
#include <QStringList>

namespace {
// The time of issue is bound twice, as the operator's time and as the guest's check-in time. The
// values are matched to the columns by position, so a new column needs its place in the list, in
// the marks and in the values.
bool Card(int type, int no, int sub, const QString& name, const QString& room, const QString& expire,
          const QString& issued, int sex, const QString& passport, const QString& nation)
{
    return RunSQL(QStringLiteral("insert into zqCard(card_type,card_no,subcard_no,emp_name,room_code,expire_time,"
                                 "oper_code,oper_time,guest_checkintime,guest_sex,guest_passport,guest_nationality,"
                                 "guest_city,guest_address,guest_memo) values(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"),
                  {type, no, sub, name, room, expire, Settings().DefaultOperator, issued, issued, sex, passport, nation,
                   QStringLiteral("Auckland"), QStringLiteral("12 Queen St"), QStringLiteral("")});
}

// The opening time is the caller's fixed one, while the time of the operator's entry is the moment
// of the run.
bool Record(const QString& room, int type, int no, int sub, const QString& holder, int flag, const QString& time)
{
    return RunSQL(QStringLiteral("insert into zqOpenRecord(room_code,card_type,card_no,subcard_no,card_holder,"
                                 "open_flag,open_time,oper_name,oper_time) values(?,?,?,?,?,?,?,?,?)"),
                  {room, type, no, sub, holder, flag, time, QStringLiteral("admin"), NowText()});
}
}  // namespace

bool InsertShotRecords()
{
    QStringList rooms;
    QSqlQuery q = ForwardQuery();
    // The order makes the choice of the three rooms the same for the same hotel.
    if (!OpenSQL(q, QStringLiteral("select room_code from zqRoom where lock_type = 0 order by room_code")))
        return false;
    while (q.next() && rooms.size() < 3)
        rooms << q.value(0).toString();
    // Ends the select before the transaction starts, so no open result is held while rows are
    // written.
    q.finish();
    // The rows below use rooms[0] to rooms[2], so with fewer rooms nothing is written at all.
    if (rooms.size() < 3)
        return false;
    TTransaction t;
    // The chain stops at the first insert that fails. The second room gets two cards for the same
    // guest, the later one issued on the morning the first expires, and the last three cards
    // belong to no room.
    bool ok = Card(27, 1, 0, QStringLiteral("Mere Tane"), rooms[0], QStringLiteral("2024-03-04 12:00:00"),
                   QStringLiteral("2024-03-01 14:05:00"), 1, QStringLiteral("LA123456"), QStringLiteral("NZ"))
              && Card(27, 1, 0, QStringLiteral("Wang Fang"), rooms[1], QStringLiteral("2024-03-03 12:00:00"),
                      QStringLiteral("2024-03-01 15:20:00"), 1, QStringLiteral("E98765432"), QStringLiteral("CN"))
              && Card(14, 1, 1, QStringLiteral("Wang Fang"), rooms[1], QStringLiteral("2024-03-06 12:00:00"),
                      QStringLiteral("2024-03-03 09:10:00"), 1, QStringLiteral("E98765432"), QStringLiteral("CN"))
              && Card(27, 1, 0, QStringLiteral("John Smith"), rooms[2], QStringLiteral("2024-03-05 12:00:00"),
                      QStringLiteral("2024-03-02 18:45:00"), 0, QStringLiteral("533380006"), QStringLiteral("GB"))
              && Card(28, 1, 0, QStringLiteral("Hemi Walker"), QString(), QStringLiteral("2025-03-01 00:00:00"),
                      QStringLiteral("2024-02-20 08:00:00"), 0, QString(), QString())
              && Card(32, 1, 0, QStringLiteral("Night Guard"), QString(), QStringLiteral("2025-03-01 00:00:00"),
                      QStringLiteral("2024-02-20 08:30:00"), 0, QString(), QString())
              && Card(34, 0, 2, QStringLiteral("Hemi Walker"), QString(), QStringLiteral("2025-03-01 00:00:00"),
                      QStringLiteral("2024-03-02 10:20:00"), 0, QString(), QString());
    // Two jobs a desk left when it stopped: a staff card and a check-out's clearing.
    ok = ok
         && RunSQL(QStringLiteral("update zqCard set write_state = 1, write_time = oper_time where card_type = 34"))
         && RunSQL(QStringLiteral("update zqCard set write_state = 4, write_time = '2024-03-05 11:58:00'"
                                  " where emp_name = 'John Smith'"));
    // Opening times have a two-digit year, unlike the four-digit dates of the cards. The last
    // opening is by a guest card numbered 9, which is not among the cards above, so it has no
    // holder and a flag of 0.
    ok = ok && Record(rooms[0], 27, 1, 0, QStringLiteral("Mere Tane"), 170, QStringLiteral("24-03-01 14:30:12"))
         && Record(rooms[1], 27, 1, 0, QStringLiteral("Wang Fang"), 170, QStringLiteral("24-03-01 15:41:03"))
         && Record(rooms[0], 28, 1, 0, QStringLiteral("Hemi Walker"), 170, QStringLiteral("24-03-02 10:02:44"))
         && Record(rooms[2], 27, 9, 0, QString(), 0, QStringLiteral("24-03-02 23:15:09"));
    // One patrol visit in each of the three rooms, at 01:00, 02:00 and 03:00, under the type and
    // number of the guard's card inserted above. The loop also ends as soon as an insert fails.
    for (int i = 0; ok && i < 3; ++i)
        ok = RunSQL(QStringLiteral("insert into zqpatrolrecords(card_type,card_no,subcard_no,card_holder,room_code,"
                                   "patrol_flag,patrol_time) values(?,?,?,?,?,?,?)"),
                    {32, 1, 0, QStringLiteral("Night Guard"), rooms[i], 1,
                     QStringLiteral("24-03-02 0%1:00:00").arg(i + 1)});
    const char* const logs[] = {"Operator admin logged in", "Guest card issued for a room", "Database backed up"};
    // The entries fall at 07:30, 08:30 and 09:30. The 0 before %1 is fixed text, so the pattern
    // holds only for hours below 10, and a fourth entry would need another one.
    for (int i = 0; ok && i < 3; ++i)
        ok = RunSQL(QStringLiteral("insert into zqLog(log_time,log_description,log_operator,log_computer) values(?,?,?,?)"),
                    {QStringLiteral("2024-03-02 0%1:30:00").arg(i + 7), QString::fromLatin1(logs[i]),
                     QStringLiteral("admin"), QStringLiteral("frontdesk")});
    // After a failure the commit is skipped and the caller gets false.
    return ok && t.Commit();
}
