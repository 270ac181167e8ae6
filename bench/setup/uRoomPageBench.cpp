// The room page's list over 10,000 rooms on the local file and (when ZV_PG_HOST names
// a server) on PostgreSQL: the frame's refresh (query, rows read into the grid) beside
// the bare query read to the end, and the main window's refresh of the whole hotel
// beside its bare query. Goal: each refresh within twice its bare query.
#include "app/uRoomList.h"
#include "app/ui/ufrmMain.h"
#include "bench/common/uBenchDatabases.h"
#include "bench/common/uBenchHotel.h"
#include "config/uGlobals.h"
#include "db/udmMain.h"
#include "setup/uRoomStore.h"
#include "setup/ui/ufmRoom.h"

#include <QApplication>
#include <QComboBox>
#include <QTreeWidget>
#include <benchmark/benchmark.h>

#include <string>

namespace {
void BareRoomPageQuery(benchmark::State& state, bool server)
{
    UseBenchDatabase(server);
    const TRoomPageSQL q = RoomPageSQL(TRoomPageFilter::AllRooms);
    for (auto _ : state)
        benchmark::DoNotOptimize(ReadToEnd(q.Text, q.Params));
}

void RoomPageRefresh(benchmark::State& state, bool server)
{
    UseBenchDatabase(server);
    QWidget host;
    TfmRoom frame(&host);
    frame.InitFrame(TfmRoom::pgRoom, 0);
    auto* blocks = frame.findChild<QComboBox*>("cbBlock");
    // Every room: no building chosen, as the list shows before a building is picked.
    for (auto _ : state) {
        blocks->setCurrentIndex(-1);
        state.PauseTiming();
        blocks->blockSignals(true);
        blocks->setCurrentIndex(0);
        blocks->blockSignals(false);
        state.ResumeTiming();
    }
}

void BareMainListQuery(benchmark::State& state, bool server)
{
    UseBenchDatabase(server);
    const TBoundSQL q = RoomListSQL(dmMain()->IsServer(), TRoomLocation(), TRoomFilter());
    for (auto _ : state)
        benchmark::DoNotOptimize(ReadToEnd(q.Text, q.Params));
}

void MainWindowRefresh(benchmark::State& state, bool server)
{
    UseBenchDatabase(server);
    TfrmMain w;
    w.FillRoomTypes();
    w.RefreshRoomTree();
    w.tvRoom->setCurrentItem(w.tvRoom->topLevelItem(0));
    for (auto _ : state)
        w.RefreshRoomList();
    state.counters["rooms"] = w.lvMain ? double(w.Rooms().size()) : 0;
}

void RegisterAll(const std::string& backend, bool server)
{
    const auto add = [&](const std::string& name, void (*fn)(benchmark::State&, bool)) {
        benchmark::RegisterBenchmark((name + ", 10000 rooms, " + backend).c_str(), fn, server)
            ->Unit(benchmark::kMillisecond);
    };
    add("room page: bare query", BareRoomPageQuery);
    add("room page: frame refresh", RoomPageRefresh);
    add("main window: bare query", BareMainListQuery);
    add("main window: refresh", MainWindowRefresh);
}
}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Globals().SystemName = "Bench Hotel";
    return RunOnBenchDatabases(argc, argv, "zvbenchroom", [](TdmMain& dm) { return TBenchHotel().Fill(dm); }, RegisterAll);
}
