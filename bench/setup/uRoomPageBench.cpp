// The room page's list over 10,000 rooms on the local file and (when ZV_PG_HOST names
// a server) on PostgreSQL: the frame's refresh (query, rows read into the grid) beside
// the bare query read to the end, and the main window's refresh of the whole hotel
// beside its bare query. Goal: each refresh within twice its bare query.
#include "app/core/uRoomList.h"
#include "app/ufrmMain.h"
#include "config/uGlobals.h"
#include "config/uSettings.h"
#include "db/uDialect.h"
#include "db/udmMain.h"
#include "setup/core/uRoomStore.h"
#include "setup/ufmRoom.h"

#include <QApplication>
#include <QComboBox>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

namespace {
constexpr int kBlocks = 8, kFloors = 25, kRoomsPerFloor = 50;  // 10,000 rooms

bool FillHotel(TdmMain& dm)
{
    TTransaction t;
    for (int b = 0; b < kBlocks; ++b)
        if (!dm.RunSQL("insert into zqBlock(block_no, block_name) values(?, ?)", {b, QString("Building %1").arg(b)}))
            return false;
    for (int r = 0; r < 10; ++r)
        if (!dm.RunSQL("insert into zqRoomType(roomtype_no, roomtype_name) values(?, ?)", {r, QString("Type %1").arg(r)}))
            return false;
    for (int b = 0; b < kBlocks; ++b)
        for (int f = 1; f <= kFloors; ++f)
            for (int n = 1; n <= kRoomsPerFloor; ++n) {
                TNewRoom r;
                r.BlockNo = b;
                r.FloorNo = f;
                r.RoomCode = QString("%1%2%3000").arg(b, 3, 10, QChar('0')).arg(f, 3, 10, QChar('0')).arg(n, 3, 10, QChar('0'));
                r.RoomName = QString("%1-%2%3").arg(b).arg(f).arg(n, 2, 10, QChar('0'));
                r.LockNo = (b * 32 + f) * 256 + n;
                r.RoomTypeNo = n % 10;
                if (!InsertRoom(r))
                    return false;
            }
    return t.Commit();
}

// Benchmarks of both backends share the one data module; each connects to its own.
void UseDatabase(int kind)
{
    static int current = -1;
    Settings().DatabaseType = kind;
    if (current != kind && dmMain()->ConnectDatabase(kind))
        current = kind;
}

int ReadToEnd(const QString& sql, const QVariantList& params)
{
    QSqlQuery q = dmMain()->NewQuery();
    q.setForwardOnly(true);
    if (!dmMain()->OpenSQL(q, sql, params))
        return -1;
    const int cols = q.record().count();
    int rows = 0;
    while (q.next()) {
        for (int c = 0; c < cols; ++c)
            benchmark::DoNotOptimize(q.value(c));
        ++rows;
    }
    return rows;
}

void BareRoomPageQuery(benchmark::State& state, int kind)
{
    UseDatabase(kind);
    const TRoomPageSQL q = RoomPageSQL(TRoomPageFilter::AllRooms);
    for (auto _ : state)
        benchmark::DoNotOptimize(ReadToEnd(q.Text, q.Params));
}

void RoomPageRefresh(benchmark::State& state, int kind)
{
    UseDatabase(kind);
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

void BareMainListQuery(benchmark::State& state, int kind)
{
    UseDatabase(kind);
    const TBoundSQL q = RoomListSQL(dmMain()->IsServer(), TRoomLocation(), TRoomFilter());
    for (auto _ : state)
        benchmark::DoNotOptimize(ReadToEnd(q.Text, q.Params));
}

void MainWindowRefresh(benchmark::State& state, int kind)
{
    UseDatabase(kind);
    TfrmMain w;
    w.FillRoomTypes();
    w.RefreshRoomTree();
    w.tvRoom->setCurrentItem(w.tvRoom->topLevelItem(0));
    for (auto _ : state)
        w.RefreshRoomList();
    state.counters["rooms"] = w.lvMain ? double(w.Rooms().size()) : 0;
}

void RegisterAll(const std::string& backend, int kind)
{
    const auto add = [&](const std::string& name, void (*fn)(benchmark::State&, int)) {
        benchmark::RegisterBenchmark((name + ", 10000 rooms, " + backend).c_str(), fn, kind)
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
    benchmark::Initialize(&argc, argv);
    QTemporaryDir dir;
    SetProgramHome(dir.path());
    Settings().DatabaseType = 0;
    Settings().MsAccess = dir.filePath("bench.db");
    Globals().SystemName = "Bench Hotel";
    TdmMain dm;
    if (dm.ConnectDatabase(0) && FillHotel(dm))
        RegisterAll("SQLite", 0);
    else
        std::fprintf(stderr, "the local database could not be prepared\n");

    QString database;
    if (!qEnvironmentVariableIsEmpty("ZV_PG_HOST")) {
        TSettings& s = Settings();
        database = QString("zvbenchroom_%1").arg(QCoreApplication::applicationPid());
        s.SQLServer = qEnvironmentVariable("ZV_PG_HOST") + ':' + qEnvironmentVariable("ZV_PG_PORT", "5432");
        s.LoginUID = qEnvironmentVariable("ZV_PG_USER", "postgres");
        s.LoginPWD = qEnvironmentVariable("ZV_PG_PASSWORD");
        s.MsSQL = database;
        s.TableSQL = QString(ZV_SOURCE_DIR) + "/db/schema/diZora56.dat";
        if (dm.CreateSqlDatabase() && dm.ConnectDatabase(1) && FillHotel(dm)) {
            dm.RunSQL("analyze");
            RegisterAll("PostgreSQL", 1);
        } else {
            std::fprintf(stderr, "the server database could not be prepared\n");
        }
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    if (!database.isEmpty() && dm.ConnectServerMaintenance())
        dm.RunSQL("drop database if exists " + QuotedIdentifier(database) + " with (force)");
    return 0;
}
