/*
 * Fills the test database with a fixed set of rows, and on request with a long run of opening
 * records, using RunSQL with bound values throughout. The inserts are chained with &&, so the
 * first failure stops those that follow and becomes the result. The tests of the admin tool and of
 * the data dialogs rely on the exact counts, names and times, so a changed row here means changed
 * expectations there.
 */
#include "tests/reports/uReportRows.h"

#include "db/udmMain.h"

// The quote and the "--" would break a statement built by joining strings, and the ";" is also the
// separator of the CSV export, so the name has to be quoted there.
const char* const kHostileGuest = "O'Brien; DROP TABLE zqCard --";

namespace {
bool Run(const char* sql, const QVariantList& values) { return RunSQL(QString::fromUtf8(sql), values); }

// Inserts one card. operTime is bound twice, as the time of issue and as the guest's check-in
// time, and the address fields are the same for all cards. The values must stay in the order of
// the fifteen columns.
bool Card(int type, int no, int sub, const QString& name, const char* room, const char* expire, const char* oper,
          const char* operTime, int sex = 0, const char* passport = "")
{
    return Run("insert into zqCard(card_type,card_no,subcard_no,emp_name,room_code,expire_time,oper_code,oper_time,"
               "guest_checkintime,guest_sex,guest_passport,guest_nationality,guest_city,guest_address,guest_memo)"
               " values(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)",
               {type, no, sub, name, QString::fromLatin1(room), QString::fromLatin1(expire), QString::fromLatin1(oper),
                QString::fromLatin1(operTime), QString::fromLatin1(operTime), sex, QString::fromLatin1(passport),
                QStringLiteral("NZ"), QStringLiteral("Wellington"), QStringLiteral("1 Quay St"), QStringLiteral("late")});
}
}  // namespace

bool InsertEveryKindOfRow()
{
    bool ok = Run("insert into zqBlock(block_no,block_name) values(?,?)", {1, QStringLiteral("North")})
              && Run("insert into zqBlock(block_no,block_name) values(?,?)", {2, QStringLiteral("South")});
    struct TRoom {
        int block, floor;
        const char *code, *name;
        int lock, type;
        const char* range;
        int passage;
    };
    // The first six digits of a code repeat building and floor: building 2, floor 3 gives
    // "002003". The lobby has the highest code, and the dialog test expects it at the top of the
    // room page.
    const TRoom rooms[] = {{1, 1, "001001001000", "101", 257, 0, "", 0},
                           {1, 1, "001001002001", "102-1", 258, 1, "", 0},
                           {2, 3, "002003001000", "Lobby", 769, 2, "1-9", 170}};
    for (const TRoom& r : rooms)
        ok = ok && Run("insert into zqRoom(block_no,floor_no,room_code,room_name,lock_no,lock_type,lock_range,passage)"
                       " values(?,?,?,?,?,?,?,?)",
                       {r.block, r.floor, QString::fromLatin1(r.code), QString::fromLatin1(r.name), r.lock, r.type,
                        QString::fromLatin1(r.range), r.passage});
    // Cards refer to this operator by the code 7, while the log rows below store the name Mia
    // itself.
    ok = ok && Run("insert into zqOperator(oper_code,oper_name,oper_pwd,oper_popedom) values(?,?,?,?)",
                   {QStringLiteral("7"), QStringLiteral("Mia"), QStringLiteral("x"), QStringLiteral("x")});
    // Number 1 occurs on two cards, which gives sorting a tie. The relet card repeats Ana's room
    // and passport, and "Odd 100%_x" holds the two wildcards of SQL's like.
    ok = ok && Card(27, 1, 0, QString::fromUtf8(kHostileGuest), "001001001000", "2024-03-02 12:00:00", "7",
                    "2024-03-01 14:00:00", 0, "P-1")
         && Card(27, 2, 0, QStringLiteral("Ana"), "001001002001", "2024-04-02 12:00:00", "7", "2024-04-01 14:00:00", 1,
                 "P-2")
         && Card(14, 1, 1, QStringLiteral("Ana Relet"), "001001002001", "2024-04-05 12:00:00", "7",
                 "2024-04-02 09:00:00", 1, "P-2")
         && Card(28, 5, 0, QStringLiteral("Gaffer Tom"), "", "2025-01-01 00:00:00", "7", "2024-01-10 08:00:00")
         && Card(32, 3, 0, QStringLiteral("Guard Lee"), "", "2025-01-01 00:00:00", "7", "2024-01-11 08:00:00")
         && Card(99, 9, 0, QStringLiteral("Odd 100%_x"), "", "2025-01-01 00:00:00", "7", "2024-01-12 08:00:00");
    // Opened by the guest card of room 101, by the gaffer card, refused for an unknown card.
    ok = ok && Run("insert into zqOpenRecord(room_code,card_type,card_no,subcard_no,card_holder,open_flag,open_time)"
                   " values(?,?,?,?,?,?,?)",
                   {QStringLiteral("001001001000"), 27, 1, 0, QString::fromUtf8(kHostileGuest), 170,
                    QStringLiteral("24-03-01 15:00:00")})
         && Run("insert into zqOpenRecord(room_code,card_type,card_no,subcard_no,card_holder,open_flag,open_time)"
                " values(?,?,?,?,?,?,?)",
                {QStringLiteral("001001002001"), 28, 5, 0, QStringLiteral("Gaffer Tom"), 170,
                 QStringLiteral("24-03-02 09:30:00")})
         && Run("insert into zqOpenRecord(room_code,card_type,card_no,subcard_no,card_holder,open_flag,open_time)"
                " values(?,?,?,?,?,?,?)",
                {QStringLiteral("001001001000"), 26, 4, 0, QStringLiteral("Nobody"), 0,
                 QStringLiteral("24-03-03 01:00:00")});
    // The second row belongs to a card of type 28 and not 32. It is there to be left out, as the
    // patrol page is expected to list one row.
    ok = ok && Run("insert into zqpatrolrecords(card_type,card_no,subcard_no,card_holder,room_code,patrol_flag,patrol_time)"
                   " values(?,?,?,?,?,?,?)",
                   {32, 3, 0, QStringLiteral("Guard Lee"), QStringLiteral("Lobby"), 1, QStringLiteral("24-03-01 22:00:00")})
         && Run("insert into zqpatrolrecords(card_type,card_no,subcard_no,card_holder,room_code,patrol_flag,patrol_time)"
                " values(?,?,?,?,?,?,?)",
                {28, 5, 0, QStringLiteral("Not a patrol"), QStringLiteral("Lobby"), 1, QStringLiteral("24-03-01 23:00:00")});
    // Both times lie on 2024-03-01, so a log asked for since 2024-03-02 contains neither of them.
    ok = ok && Run("insert into zqLog(log_time,log_description,log_operator,log_computer) values(?,?,?,?)",
                   {QStringLiteral("2024-03-01 08:00:00"), QStringLiteral("Login"), QStringLiteral("Mia"),
                    QStringLiteral("desk1")})
         && Run("insert into zqLog(log_time,log_description,log_operator,log_computer) values(?,?,?,?)",
                {QStringLiteral("2024-03-01 09:00:00"), QStringLiteral("Guest card issued"), QStringLiteral("Mia"),
                 QStringLiteral("desk1")});
    return ok;
}

// Inserts within one transaction; a failing row leaves the function before Commit. A count of 0
// inserts nothing and returns what Commit returns. The time is the number padded to eight digits,
// so 12 becomes "24-01-01 00000012": no real time of day, but text that sorts in the order of
// insertion.
bool InsertOpenRecords(int count)
{
    TTransaction t;
    for (int i = 1; i <= count; ++i)
        if (!RunSQL(QStringLiteral("insert into zqOpenRecord(room_code,card_type,card_no,subcard_no,card_holder,"
                                   "open_flag,open_time) values(?,?,?,?,?,?,?)"),
                    {QStringLiteral("001001001000"), 28, 5, 0, QStringLiteral("Holder %1").arg(i), 170,
                     QStringLiteral("24-01-01 %1").arg(i, 8, 10, QLatin1Char('0'))}))
            return false;
    return t.Commit();
}
