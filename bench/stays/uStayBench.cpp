// A guest check-in of one card end to end (the room's checks, numbering under the
// lock, the row, the room's status and guest count from its guest cards, the write on
// the virtual encoder with its pauses off, the commit) in a hotel of 10,000 rooms
// whose zqCard holds 3.6 million rows (360 past guest cards per room), on the local
// file and on PostgreSQL; beside it the stay numbering query alone, and the main
// window's room list refresh after the check-ins against its bare query.
#include "app/uRoomList.h"
#include "app/ui/uListView.h"
#include "app/ui/ufrmMain.h"
#include "bench/common/uBenchDatabases.h"
#include "bench/common/uBenchHotel.h"
#include "card/device/uCardDump.h"
#include "card/device/uVirtualReader.h"
#include "card/uCardDevice.h"
#include "config/uGlobals.h"
#include "config/uProgramFolder.h"
#include "config/uPrompter.h"
#include "db/udmMain.h"
#include "issuing/uGuestStay.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <QTreeWidget>
#include <benchmark/benchmark.h>

#include <cstdio>

namespace {
// 360 cards for each of 10,000 rooms. CheckInOneCard derives the card number it expects from this,
// so the two change together.
constexpr int kRows = 3600000;

class TQuietPrompter : public TPrompter {
public:
    int Message(const TMessageRequest& request) override { return request.buttons & mbYes ? mbYes : mbOK; }
    QString FileName(const TFileRequest&) override { return QString(); }
};

// 3.6 million past guest cards, 360 per room (every tenth a relet), all checked out.
QString FillSQL(bool server)
{
    // Splits a room index r into building, floor and room, with 50 rooms to a floor and 1250 to a
    // building. r = 4324 gives building 3, floor 12 and room 25, so the code is 003012025000.
    // These codes have to agree with those of TBenchHotel, or the cards would belong to no room of
    // the hotel.
    const QString code = server ? QStringLiteral("lpad((r / 1250)::text, 3, '0') || lpad((r %% 1250 / 50 + 1)::text, 3, '0')"
                                                 " || lpad((r %% 50 + 1)::text, 3, '0') || '000'")
                                : QStringLiteral("printf('%03d%03d%03d000', r / 1250, r %% 1250 / 50 + 1, r %% 50 + 1)");
    // The card number rises by one after each pass over the 10,000 rooms, so every room gets 40002
    // to 40361. As r is n modulo 10000, the rows with n divisible by 10 fall on the same rooms
    // each time: a room whose r is a multiple of 10 has only cards of type 14, the others only
    // type 27.
    QString select = QStringLiteral(
                         "select case when n %% 10 = 0 then 14 else 27 end, 40002 + n / 10000, 0, 0, 'Guest', %1, 0,"
                         " '2024-01-02 12:00:00', 0, '1234', '2024-01-01 14:00:00', '2024-01-01 14:00:00', 0, 1"
                         " from (select n, n %% 10000 as r from %2) s")
                         .arg(code, server ? QStringLiteral("generate_series(0, %1) as g(n)").arg(kRows - 1) : QStringLiteral("g"));
    // Turns the doubled signs into SQL's modulo operator once the arguments are in place. The
    // formats of printf have single signs and pass through unchanged.
    select.replace(QStringLiteral("%%"), QStringLiteral("%"));
    const QString insert = QStringLiteral(
        "insert into zqCard(card_type, card_no, subcard_no, emp_no, emp_name, room_code, floor_no, expire_time,"
        " card_status, oper_code, oper_time, guest_checkintime, guest_checkout, guest_days) ");
    if (server) return insert + select;
    // In SQLite the with clause stands before the insert, and its name g is what the select reads
    // from.
    return QStringLiteral("with recursive g(n) as (select 0 union all select n + 1 from g where n < %1) ").arg(kRows - 1) +
           insert + select;
}

bool Fill(TdmMain& dm)
{
    QElapsedTimer clock;
    clock.start();
    dm.LoadSystemData();
    // The hotel is filled first, then the past cards are inserted in a transaction of their own.
    // Any failure returns false.
    if (!TBenchHotel().Fill(dm)) return false;
    TTransaction transaction;
    QSqlQuery q(dm.Connection());
    if (!q.exec(FillSQL(dm.IsServer())) || !transaction.Commit()) {
        std::fprintf(stderr, "fill failed\n");
        return false;
    }
    std::fprintf(stderr, "%s: 10,000 rooms, %d zqCard rows in %.1f s\n", dm.IsServer() ? "PostgreSQL" : "SQLite", kRows,
                 clock.nsecsElapsed() / 1e9);
    return true;
}

// The free rooms (clean or dirty) in order, one per check-in.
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

void CheckInOneCard(benchmark::State& state, bool server)
{
    UseBenchDatabase(server);
    static QStringList rooms[2] = {FreeRooms(), FreeRooms()};
    QStringList& free = rooms[server ? 1 : 0];
    TQuietPrompter prompter;
    SetPrompter(&prompter);
    int issued = 0;
    for (auto _ : state) {
        TGuestCardRequest r;
        r.RoomCode = free.takeFirst();
        r.Dates = StayFrom(QDateTime::currentDateTime(), 2);
        r.Guest.Name = QStringLiteral("Guest");
        const TGuestIssueResult result = IssueGuestCard(DeskCardReader(), r);
        issued += result.Outcome == TIssueOutcome::Issued && result.CardNo == 40002 + kRows / 10000;
    }
    SetPrompter(nullptr);
    if (issued != int(state.iterations())) state.SkipWithError("a card was not issued with the next stay number");
}

void StayNumbering(benchmark::State& state, bool server)
{
    UseBenchDatabase(server);
    const QString room = BenchRoomCode(3, 12, 25, 0);
    TCardNumbers next;
    for (auto _ : state) benchmark::DoNotOptimize(NextGuestCardNumbers(room, TStayRules::GuestTab, TGuestCardKind::CheckIn, &next));
    // Shows the number arrived at: 40362 as long as the room has only its past cards.
    state.counters["card_no"] = next.CardNo;
}

void RoomListBareQuery(benchmark::State& state, bool server)
{
    UseBenchDatabase(server);
    const TBoundSQL sql = RoomListSQL(dmMain()->IsServer(), TRoomLocation(), TRoomFilter());
    int rows = 0;
    for (auto _ : state) rows = ReadToEnd(sql.Text, sql.Params);
    state.counters["rows"] = rows;
}

void RoomListRefresh(benchmark::State& state, bool server)
{
    UseBenchDatabase(server);
    TfrmMain w;
    w.show();
    // Lets the window do its first layout and painting before the loop, so that only the refresh
    // is timed.
    QApplication::processEvents();
    w.tvRoom->clearSelection();
    w.tvRoom->topLevelItem(0)->setSelected(true);
    for (auto _ : state) w.RefreshRoomList();
    state.counters["rows"] = w.lvMain->Count();
}

void RegisterAll(const std::string& backend, bool server)
{
    // The count is fixed, since the library would otherwise pick one by time and could use up the
    // free rooms.
    benchmark::RegisterBenchmark(("CheckInOneCard/" + backend).c_str(), CheckInOneCard, server)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(200);
    benchmark::RegisterBenchmark(("StayNumbering/" + backend).c_str(), StayNumbering, server)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark(("RoomList/bare_query/" + backend).c_str(), RoomListBareQuery, server)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("RoomList/refresh/" + backend).c_str(), RoomListRefresh, server)
        ->Unit(benchmark::kMillisecond);
}
}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    SetCardPauseScale(0);
    Globals().CurrentOperatorCode = QStringLiteral("1234");
    const auto putCard = [] {
        const QString file = QDir(ProgramHome()).filePath(QStringLiteral("bench.mfd"));
        QString error;
        return TCardDump::Save(file, TCardDump::NewBlank(true), &error) && TVirtualReader().PutCard(file, &error);
    };
    return RunOnBenchDatabases(
        argc, argv, "zvbenchstays",
        [&](TdmMain& dm) {
            static const bool cardOnReader = putCard();
            return cardOnReader && Fill(dm);
        },
        RegisterAll);
}
