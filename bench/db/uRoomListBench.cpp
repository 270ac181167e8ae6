// The bare room-list query of the main window over 10,000 rooms, on the local file
// and (when ZV_PG_HOST names a server) on PostgreSQL: the whole hotel, one building
// and one floor, each opened with OpenSQL and read to the end, by field position
// and by field name.
#include "config/uSettings.h"
#include "db/uDialect.h"
#include "db/udmMain.h"

#include <QCoreApplication>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

namespace {
constexpr int kBlocks = 8;
constexpr int kFloors = 25;
constexpr int kRoomsPerFloor = 50;  // 8 x 25 x 50 = 10,000 rooms

const char* const kServerHead =
    " SELECT a.*, b.* , c.* FROM zqRoom AS a  LEFT JOIN zqBlock AS b ON a.block_no=b.block_no "
    " LEFT JOIN zqRoomType AS c ON a.roomtype_no=c.roomtype_no  where a.block_no >=0 ";
const char* const kLocalHead =
    " SELECT a.*, b.* , c.*   FROM (zqRoom AS a  LEFT JOIN zqBlock AS b ON (a.block_no=b.block_no )) "
    "LEFT JOIN zqRoomType AS c ON (a.roomtype_no=c.roomtype_no)  where a.block_no >=0 ";

bool FillHotel(TdmMain& dm)
{
    TTransaction t;
    for (int b = 0; b < kBlocks; ++b)
        if (!dm.RunSQL("insert into zqBlock(block_no, block_name) values(?, ?)", {b, QString("Building %1").arg(b)}))
            return false;
    for (int r = 0; r < 10; ++r)
        if (!dm.RunSQL("insert into zqRoomType(roomtype_no, roomtype_name) values(?, ?)", {r, QString("Type %1").arg(r)}))
            return false;
    QSqlQuery ins = dm.NewQuery();
    ins.prepare("insert into zqRoom values(?,?,?,?,?,?,?,?,?,0,0,?,'',?)");
    for (int b = 0; b < kBlocks; ++b)
        for (int f = 1; f <= kFloors; ++f)
            for (int n = 1; n <= kRoomsPerFloor; ++n) {
                const QString code = QString("%1%2%3000").arg(b, 3, 10, QChar('0')).arg(f, 3, 10, QChar('0')).arg(n, 3, 10, QChar('0'));
                for (const QVariant& v : QVariantList{b, f, code, QString("%1-%2%3").arg(b).arg(f).arg(n, 2, 10, QChar('0')),
                                                      n % 6, n % 3, (b << 13) | (f << 7) | n, 0, QString(""), 170, n % 10})
                    ins.addBindValue(v);
                if (!ins.exec())
                    return false;
            }
    return t.Commit();
}

struct TBackend {
    const char* name;
    std::unique_ptr<TdmMain> dm;
    QString head;
    QString database;  // server only: dropped at the end
};

int ReadAll(TdmMain& dm, const QString& sql, const QVariantList& params, bool byName)
{
    QSqlQuery q = dm.NewQuery();
    q.setForwardOnly(true);
    if (!dm.OpenSQL(q, sql, params))
        return -1;
    // Field positions are looked up once per query, as a list refresh should.
    const QSqlRecord r = q.record();
    const int name = r.indexOf("room_name"), code = r.indexOf("room_code"), type = r.indexOf("roomtype_name");
    int rows = 0;
    while (byName && q.next()) {
        benchmark::DoNotOptimize(FieldValue(q, "room_name").toString());
        benchmark::DoNotOptimize(FieldValue(q, "room_code").toString());
        benchmark::DoNotOptimize(FieldValue(q, "roomtype_name").toString());
        ++rows;
    }
    while (!byName && q.next()) {
        benchmark::DoNotOptimize(q.value(name).toString());
        benchmark::DoNotOptimize(q.value(code).toString());
        benchmark::DoNotOptimize(q.value(type).toString());
        ++rows;
    }
    return rows;
}

void RoomList(benchmark::State& state, TBackend* backend, int scope, bool byName)
{
    QString sql = backend->head;
    QVariantList params;
    if (scope >= 1) {
        sql += " and a.block_no = ?";
        params << 3;
    }
    if (scope >= 2) {
        sql += " AND a.floor_no  = ?";
        params << 7;
    }
    sql += " ORDER BY a.room_code";
    int rows = 0;
    for (auto _ : state)
        rows = ReadAll(*backend->dm, sql, params, byName);
    state.counters["rows"] = rows;
}
}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    QTemporaryDir home;
    SetProgramHome(home.path());
    TSettings& s = Settings();

    std::vector<std::unique_ptr<TBackend>> backends;
    {
        auto local = std::make_unique<TBackend>();
        local->name = "SQLite";
        local->head = kLocalHead;
        local->dm = std::make_unique<TdmMain>();
        s.MsAccess = home.filePath("bench.db");
        if (local->dm->ConnectDatabase(2) && FillHotel(*local->dm))
            backends.push_back(std::move(local));
        else
            std::fprintf(stderr, "the local database could not be prepared\n");
    }
    if (!qEnvironmentVariableIsEmpty("ZV_PG_HOST")) {
        auto server = std::make_unique<TBackend>();
        server->name = "PostgreSQL";
        server->head = kServerHead;
        server->database = QString("zvbench_%1").arg(QCoreApplication::applicationPid());
        s.SQLServer = qEnvironmentVariable("ZV_PG_HOST") + ':' + qEnvironmentVariable("ZV_PG_PORT", "5432");
        s.LoginUID = qEnvironmentVariable("ZV_PG_USER", "postgres");
        s.LoginPWD = qEnvironmentVariable("ZV_PG_PASSWORD");
        s.MsSQL = server->database;
        s.TableSQL = QString(ZV_SOURCE_DIR) + "/db/schema/diZora56.dat";
        server->dm = std::make_unique<TdmMain>();
        if (server->dm->CreateSqlDatabase() && server->dm->ConnectDatabase(1) && FillHotel(*server->dm)) {
            server->dm->RunSQL("analyze");
            backends.push_back(std::move(server));
        } else {
            std::fprintf(stderr, "the server database could not be prepared\n");
        }
    }

    // By position: the bare query. By name: the same read through FieldValue, as
    // the program's list fills read their rows.
    for (auto& b : backends)
        for (const bool byName : {false, true})
            for (const auto& [scope, label] : {std::pair<int, const char*>{0, "hotel"}, {1, "building"}, {2, "floor"}})
                benchmark::RegisterBenchmark(
                    (std::string("RoomList/") + b->name + "/" + label + (byName ? "/by_name" : "/by_position")).c_str(),
                    RoomList, b.get(), scope, byName)
                    ->Unit(benchmark::kMillisecond);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    for (auto& b : backends)
        if (!b->database.isEmpty() && b->dm->ConnectServerMaintenance())
            b->dm->RunSQL("drop database if exists " + QuotedIdentifier(b->database) + " with (force)");
    return 0;
}
