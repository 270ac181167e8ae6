// The group front desk on a hotel of 10,000 rooms, on the local file and on
// PostgreSQL: booking a reservation of 200 rooms (one transaction: the name check,
// the numbering, each room's conditional update and its booked row), and the
// check-out of a group of 200 rooms checked in from such a reservation (the
// reservation removed, each room's guest cards checked out and the room recounted,
// the group kept as checked out).
#include "bench/common/uBenchDatabases.h"
#include "bench/common/uBenchHotel.h"
#include "config/uPrompter.h"
#include "db/udmMain.h"
#include "groups/uGroupStayStore.h"
#include "groups/uReservationStore.h"

#include <QCoreApplication>
#include <QSqlQuery>
#include <benchmark/benchmark.h>

#include <cstdio>

namespace {
constexpr int kGroupRooms = 200;
constexpr int kRuns = 5;

class TQuietPrompter : public TPrompter {
public:
    int Message(const TMessageRequest& request) override { return request.buttons & mbYes ? mbYes : mbOK; }
    QString FileName(const TFileRequest&) override { return QString(); }
};

// The clean and dirty rooms in order; each run takes the next 200.
QStringList FreeRooms()
{
    QStringList codes;
    const TBenchHotel hotel;
    for (int b = 0; b < hotel.Blocks; ++b)
        for (int f = 1; f <= hotel.Floors; ++f)
            for (int n = 1; n <= hotel.RoomsPerFloor; ++n) {
                const TBenchRoom room = hotel.Room(b, f, n);
                if (room.RoomStatus <= 1) codes << room.RoomCode;
            }
    return codes;
}

QList<TRoomChoice> TakeRooms(QStringList& free)
{
    QList<TRoomChoice> rooms;
    for (int i = 0; i < kGroupRooms && !free.isEmpty(); ++i) rooms.append({free.takeFirst(), 2});
    return rooms;
}

TReservation Group(const QString& name)
{
    TReservation r;
    r.GroupName = name;
    r.Contact = QStringLiteral("Tour Lead");
    r.Tel = QStringLiteral("555-0100");
    r.GuestCount = 2 * kGroupRooms;
    r.PreTime = QStringLiteral("26-12-24 14:00:00");
    r.Days = 3;
    return r;
}

// What the check-in of every card leaves, made by statements: the rooms occupied
// with two active guest cards each, the booked rooms issued, the group and its rooms.
bool CheckInByStatements(int preNo, int chiNo)
{
    TTransaction transaction;
    const QVariantList pre{preNo};
    return RunSQL(QStringLiteral("update zqpreRoom set checkin_count = pre_count, pre_roomstatus = 3 where pre_no = ?"), pre) &&
           RunSQL(QStringLiteral("update zqRoom set room_status = 3, guest_count = 2 where room_code in"
                                 " (select pre_roomcode from zqpreRoom where pre_no = ?)"), pre) &&
           RunSQL(QStringLiteral("insert into zqCard(card_type, card_no, subcard_no, emp_no, emp_name, room_code, floor_no,"
                                 " expire_time, card_status, oper_code, oper_time, guest_checkintime, guest_checkout,"
                                 " guest_days) select 27, 90000, s.n, 0, 'Group', p.pre_roomcode, 0, '2026-12-27 12:00:00',"
                                 " 0, '1234', '2026-12-24 14:00:00', '2026-12-24 14:00:00', 1, 3 from zqpreRoom p,"
                                 " (select 0 as n union all select 1) s where p.pre_no = ?"), pre) &&
           RunSQL(QStringLiteral("insert into zqOccgroup(chi_no, group_name, begin_time, end_time, chi_flag, book_no)"
                                 " values(?, 'Bench', '26-12-24 14:00:00', '26-12-27 12:00:00', 0, ?)"), {chiNo, preNo}) &&
           RunSQL(QStringLiteral("insert into zqOccRoom(chi_no, block_name, floor_no, room_name, room_code, guest_count,"
                                 " lock_no) select ?, pre_blockname, pre_floorno, pre_roomname, pre_roomcode, 2, pre_lockno"
                                 " from zqpreRoom where pre_no = ?"), {chiNo, preNo}) &&
           transaction.Commit();
}

QStringList& FreeOf(bool server)
{
    static QStringList rooms[2] = {FreeRooms(), FreeRooms()};
    return rooms[server ? 1 : 0];
}

void BookReservation(benchmark::State& state, bool server)
{
    UseBenchDatabase(server);
    TQuietPrompter prompter;
    SetPrompter(&prompter);
    QStringList& free = FreeOf(server);
    int booked = 0, run = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const QList<TRoomChoice> rooms = TakeRooms(free);
        const TReservation group = Group(QStringLiteral("Book %1").arg(++run));
        state.ResumeTiming();
        booked += BookGroup(group, rooms).Outcome == TBookOutcome::Booked && rooms.size() == kGroupRooms;
    }
    SetPrompter(nullptr);
    if (booked != int(state.iterations())) state.SkipWithError("a reservation was not booked");
    state.counters["rooms"] = kGroupRooms;
}

void CheckOutGroup(benchmark::State& state, bool server)
{
    UseBenchDatabase(server);
    TQuietPrompter prompter;
    SetPrompter(&prompter);
    QStringList& free = FreeOf(server);
    int done = 0, run = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const TBookResult booked = BookGroup(Group(QStringLiteral("Stay %1").arg(++run)), TakeRooms(free));
        int chiNo = 0;
        const bool ready = booked.Outcome == TBookOutcome::Booked && NextCheckInNo(&chiNo) &&
                           CheckInByStatements(booked.PreNo, chiNo);
        state.ResumeTiming();
        done += ready && CheckOutStayingGroup(chiNo) == TGroupCheckOut::CheckedOut;
    }
    SetPrompter(nullptr);
    if (done != int(state.iterations())) state.SkipWithError("a group was not checked out");
    state.counters["rooms"] = kGroupRooms;
}

void RegisterAll(const std::string& backend, bool server)
{
    benchmark::RegisterBenchmark(("BookReservation200/" + backend).c_str(), BookReservation, server)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(kRuns);
    benchmark::RegisterBenchmark(("CheckOutGroup200/" + backend).c_str(), CheckOutGroup, server)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(kRuns);
}
}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    return RunOnBenchDatabases(
        argc, argv, "zvbenchgroups", [](TdmMain& dm) { dm.LoadSystemData(); return TBenchHotel().Fill(dm); }, RegisterAll);
}
