// The main window's room list over a hotel of 10,000 rooms (8 buildings x 25 floors
// x 50 rooms, every tenth room an apartment door), the whole hotel selected, on the
// local file and (when ZV_PG_HOST names a server) on PostgreSQL. "bare_query" opens
// the same query and reads the same fields without building the list, the floor the
// refresh is measured against.
#include "app/uRoomList.h"
#include "app/ui/uListView.h"
#include "app/ui/ufrmMain.h"
#include "bench/common/uBenchDatabases.h"
#include "bench/common/uBenchHotel.h"
#include "db/udmMain.h"

#include <QApplication>
#include <QTreeWidget>
#include <benchmark/benchmark.h>

namespace {
// Rooms 10, 20 ... of each floor are apartment doors with two inner rooms, six room types.
TBenchHotel MainHotel()
{
    TBenchHotel hotel;
    hotel.RoomTypes = 6;
    hotel.Apartments = true;
    return hotel;
}

void BareQuery(benchmark::State& state, bool server)
{
    UseBenchDatabase(server);
    const TBoundSQL sql = RoomListSQL(dmMain()->IsServer(), TRoomLocation(), TRoomFilter());
    int rows = 0;
    for (auto _ : state)
        rows = ReadToEnd(sql.Text, sql.Params);
    state.counters["rows"] = rows;
}

void Refresh(benchmark::State& state, bool server)
{
    UseBenchDatabase(server);
    TfrmMain w;
    w.show();
    QApplication::processEvents();
    // The whole hotel: the root node.
    w.tvRoom->clearSelection();
    w.tvRoom->topLevelItem(0)->setSelected(true);
    for (auto _ : state)
        w.RefreshRoomList();
    state.counters["rows"] = w.lvMain->Count();
}

void RegisterAll(const std::string& backend, bool server)
{
    benchmark::RegisterBenchmark(("RoomList/bare_query/" + backend).c_str(), BareQuery, server)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("RoomList/refresh/" + backend).c_str(), Refresh, server)->Unit(benchmark::kMillisecond);
}
}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    return RunOnBenchDatabases(argc, argv, "zvbenchmain", [](TdmMain& dm) { return MainHotel().Fill(dm); }, RegisterAll);
}
