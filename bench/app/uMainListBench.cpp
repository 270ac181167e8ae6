// The main window's room list over a hotel of 10,000 rooms (8 buildings x 25 floors
// x 50 rooms, every tenth room an apartment door), the whole hotel selected, on the
// local file and (when ZV_PG_HOST names a server) on PostgreSQL. "bare_query" opens
// the same query and reads the same fields without building the list, the floor the
// refresh is measured against.
#include "app/core/uRoomList.h"
#include "app/uListView.h"
#include "app/ufrmMain.h"
#include "config/uSettings.h"
#include "db/uDialect.h"
#include "db/udmMain.h"

#include <QApplication>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <benchmark/benchmark.h>

#include <cstdio>

namespace {
constexpr int kBlocks = 8;
constexpr int kFloors = 25;
constexpr int kRoomsPerFloor = 50;

bool FillHotel(TdmMain& dm)
{
    TTransaction t;
    for (int b = 0; b < kBlocks; ++b)
        if (!dm.RunSQL("insert into zqBlock(block_no, block_name) values(?, ?)", {b, QString("Building %1").arg(b)}))
            return false;
    for (int r = 0; r < 6; ++r)
        if (!dm.RunSQL("insert into zqRoomType(roomtype_no, roomtype_name) values(?, ?)", {r, QString("Type %1").arg(r)}))
            return false;
    QSqlQuery ins = dm.NewQuery();
    ins.prepare("insert into zqRoom(block_no, floor_no, room_code, room_name, room_status, guest_count, lock_no,"
                " lock_type, lock_range, roomtype_no) values(?,?,?,?,?,?,?,?,?,?)");
    for (int b = 0; b < kBlocks; ++b)
        for (int f = 1; f <= kFloors; ++f)
            for (int n = 1; n <= kRoomsPerFloor; ++n) {
                // Rooms n = 10, 20 ... are apartment outer doors, n + 1 and n + 2 their inner rooms.
                const int apartment = n % 10 == 1 || n % 10 == 2 ? n % 10 : 0;
                const bool inApartment = n % 10 == 0 || apartment > 0;
                const int roomNo = apartment ? n - apartment : n;
                const QString code = QString("%1%2%3%4")
                                         .arg(b, 3, 10, QChar('0'))
                                         .arg(f, 3, 10, QChar('0'))
                                         .arg(roomNo, 3, 10, QChar('0'))
                                         .arg(apartment, 3, 10, QChar('0'));
                const QVariantList values{b, f, code, QString("%1-%2%3").arg(b).arg(f).arg(n, 2, 10, QChar('0')),
                                          n % 6, n % 3, (b << 13) | (f << 7) | roomNo, inApartment ? 1 : 0,
                                          QString(), n % 6};
                for (const QVariant& v : values)
                    ins.addBindValue(v);
                if (!ins.exec())
                    return false;
            }
    return t.Commit();
}

void UseDatabase(int kind)
{
    static int current = -1;
    if (current != kind && dmMain()->ConnectDatabase(kind))
        current = kind;
}

void BareQuery(benchmark::State& state, int kind)
{
    UseDatabase(kind);
    const TBoundSQL sql = RoomListSQL(dmMain()->IsServer(), TRoomLocation(), TRoomFilter());
    int rows = 0;
    for (auto _ : state) {
        QSqlQuery q = dmMain()->NewQuery();
        q.setForwardOnly(true);
        OpenSQL(q, sql.Text, sql.Params);
        rows = 0;
        const int columns = q.record().count();
        while (q.next()) {
            for (int c = 0; c < columns; ++c)
                benchmark::DoNotOptimize(q.value(c));
            ++rows;
        }
    }
    state.counters["rows"] = rows;
}

void Refresh(benchmark::State& state, int kind)
{
    UseDatabase(kind);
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

void RegisterAll(const std::string& backend, int kind)
{
    benchmark::RegisterBenchmark(("RoomList/bare_query/" + backend).c_str(), BareQuery, kind)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("RoomList/refresh/" + backend).c_str(), Refresh, kind)->Unit(benchmark::kMillisecond);
}
}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    QTemporaryDir home;
    SetProgramHome(home.path());
    TSettings& s = Settings();
    TdmMain dm;

    s.MsAccess = home.filePath("bench.db");
    if (dm.ConnectDatabase(2) && FillHotel(dm))
        RegisterAll("SQLite", 2);
    else
        std::fprintf(stderr, "the local database could not be prepared\n");

    QString database;
    if (!qEnvironmentVariableIsEmpty("ZV_PG_HOST")) {
        database = QString("zvbenchmain_%1").arg(QCoreApplication::applicationPid());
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
