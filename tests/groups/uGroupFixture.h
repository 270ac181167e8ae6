#pragma once
// The group tests: the issuing fixture (a fresh database of either kind, the virtual
// encoder) with a hotel of two buildings, North and South, each with two floors of
// five rooms ("N101".."N205", "S101".."S205"), and in North an apartment (outer door
// "NA", inner room "NA-1"), a common door "NGate" and a disabled room "N199". Every
// card is written on a blank card of its own.
#include "groups/uGroupCardStep.h"
#include "groups/uGroupRows.h"
#include "issuing/uGuestStay.h"
#include "tests/issuing/uIssuingFixture.h"

#include <QSqlQuery>

struct TGroupRoomRow {
    QString name;
    QString code;
    int blockNo;
    int floorNo;
    int lockNo;
    int lockType;
    int status;
};

inline QString GroupRoomCode(int block, int floor, int room, int apartment = 0)
{
    return QStringLiteral("%1%2%3%4").arg(block, 3, 10, QLatin1Char('0')).arg(floor, 3, 10, QLatin1Char('0'))
        .arg(room, 3, 10, QLatin1Char('0')).arg(apartment, 3, 10, QLatin1Char('0'));
}

inline const QList<TGroupRoomRow>& GroupRooms()
{
    static const QList<TGroupRoomRow> rooms = [] {
        QList<TGroupRoomRow> r;
        for (int b = 1; b <= 2; ++b)
            for (int f = 1; f <= 2; ++f)
                for (int n = 1; n <= 5; ++n)
                    r.append({QStringLiteral("%1%2%3").arg(b == 1 ? "N" : "S").arg(f).arg(n, 2, 10, QLatin1Char('0')),
                              GroupRoomCode(b, f, n), b, f, b << 13 | f << 7 | n, 0, n % 2});
        r.append({"NA", GroupRoomCode(1, 1, 9), 1, 1, 1 << 13 | 1 << 7 | 9, 1, 0});
        r.append({"NA-1", GroupRoomCode(1, 1, 9, 1), 1, 1, 1 << 13 | 1 << 7 | 9, 1, 0});
        r.append({"NGate", GroupRoomCode(1, 1, 10), 1, 1, 1 << 13 | 1 << 7 | 10, 2, 0});
        r.append({"N199", GroupRoomCode(1, 1, 99), 1, 1, 1 << 13 | 1 << 7 | 99, 0, 5});
        return r;
    }();
    return rooms;
}

inline QString CodeOfRoom(const QString& name)
{
    for (const TGroupRoomRow& r : GroupRooms())
        if (r.name == name) return r.code;
    return QString();
}

class GroupTest : public IssuingTest {
protected:
    void SetUp() override
    {
        IssuingTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        InstallGroupCardSteps();
        db.Run("insert into zqBlock(block_no, block_name) values(1, 'North')");
        db.Run("insert into zqBlock(block_no, block_name) values(2, 'South')");
        for (const TGroupRoomRow& r : GroupRooms())
            db.Run("insert into zqRoom(block_no, floor_no, room_code, room_name, room_status, guest_count, lock_no,"
                   " lock_type, lock_range, roomtype_no) values(?, ?, ?, ?, ?, 0, ?, ?, '', 0)",
                   {r.blockNo, r.floorNo, r.code, r.name, r.status, r.lockNo, r.lockType});
        db.Run("insert into zqOperator(oper_code, oper_name, oper_pwd, oper_popedom) values('1234', 'Desk One', '', '')");
        Settings().ClearCard = false;
        Settings().CheckOutAll = false;
        Settings().GuestCard = 100;
        Settings().CheckInTime = "05:00:00";
        Settings().CheckOutTime = "12:00:00";
        db.prompter->AnswerYesNo(mbYes);
    }

    // A blank card of its own on the reader.
    void PutBlankCard()
    {
        const QString file = db.home->File(QStringLiteral("card%1.mfd").arg(++cards));
        QString error;
        ASSERT_TRUE(TCardDump::Save(file, TCardDump::NewBlank(true), &error)) << qPrintable(error);
        cardFile = file;
        ASSERT_TRUE(TVirtualReader().PutCard(file, &error)) << qPrintable(error);
    }

    // "status/guests" of a room by name.
    QString RoomState(const QString& name)
    {
        QSqlQuery q = db.dm->NewQuery();
        EXPECT_TRUE(db.dm->OpenSQL(q, "select room_status, guest_count from zqRoom where room_code = ?", {CodeOfRoom(name)}));
        return q.next() ? QString("%1/%2").arg(q.value(0).toInt()).arg(q.value(1).toInt()) : QString("missing");
    }
    // The rows of a query as "a/b/c" texts, in the query's order.
    QStringList Rows(const QString& sql, const QVariantList& params = {})
    {
        QStringList rows;
        QSqlQuery q = db.dm->NewQuery();
        EXPECT_TRUE(db.dm->OpenSQL(q, sql, params)) << sql.toStdString();
        while (q.next()) {
            QStringList fields;
            for (int i = 0; i < q.record().count(); ++i) fields << q.value(i).toString();
            rows << fields.join('/');
        }
        return rows;
    }
    // Everything the group desk writes, to compare before and after an operation.
    QStringList Snapshot()
    {
        QStringList all;
        all << Rows("select room_code, room_status, guest_count from zqRoom order by room_code");
        all << Rows("select pre_no, group_name, group_contact, group_tel, guest_count, pre_time, pre_date, cer_sort,"
                    " cer_no, per_flag from zqPregroup order by pre_no");
        all << Rows("select pre_no, pre_roomcode, pre_roomstatus, pre_count, checkin_count from zqpreRoom"
                    " order by pre_no, pre_roomcode");
        all << Rows("select chi_no, group_name, chi_flag, book_no from zqOccgroup order by chi_no");
        all << Rows("select chi_no, room_code, guest_count from zqOccRoom order by chi_no, room_code");
        all << Rows("select card_type, card_no, subcard_no, room_code, guest_checkout from zqCard order by card_index");
        all << Rows("select log_description from zqLog order by log_index");
        return all;
    }
    // A trigger that fails the statement it guards, on either kind.
    void FailOn(const QString& table, const QString& event, const QString& when)
    {
        failTable = table;
        if (Backend() == TBackend::Postgres) {
            RawExec("create or replace function zv_injected() returns trigger language plpgsql as"
                    " $$ begin raise exception 'injected failure'; end $$");
            RawExec(QString("create trigger zv_fail before %1 on %2 for each row when (%3) execute function zv_injected()")
                        .arg(event, table, when));
        } else {
            RawExec(QString("create trigger zv_fail before %1 on %2 when %3 begin select raise(abort, 'injected failure'); end")
                        .arg(event, table, when));
        }
    }
    void DropFailure()
    {
        RawExec(Backend() == TBackend::Postgres ? QString("drop trigger zv_fail on %1").arg(failTable)
                                                : QString("drop trigger zv_fail"));
    }

    int cards = 0;
    QString failTable;
};
