// The bare room-list query of the main window over 10,000 rooms, on the local file
// and (when ZV_PG_HOST names a server) on PostgreSQL: the whole hotel, one building
// and one floor, each opened with OpenSQL and read to the end, by field position
// and by field name.
#include "bench/common/uBenchDatabases.h"
#include "bench/common/uBenchHotel.h"
#include "db/udmMain.h"

#include <QCoreApplication>
#include <QSqlQuery>
#include <QSqlRecord>
#include <benchmark/benchmark.h>

#include <string>
#include <utility>

namespace {
const char* const kServerHead =
    " SELECT a.*, b.* , c.* FROM zqRoom AS a  LEFT JOIN zqBlock AS b ON a.block_no=b.block_no "
    " LEFT JOIN zqRoomType AS c ON a.roomtype_no=c.roomtype_no  where a.block_no >=0 ";
const char* const kLocalHead =
    " SELECT a.*, b.* , c.*   FROM (zqRoom AS a  LEFT JOIN zqBlock AS b ON (a.block_no=b.block_no )) "
    "LEFT JOIN zqRoomType AS c ON (a.roomtype_no=c.roomtype_no)  where a.block_no >=0 ";

int ReadAll(const QString& sql, const QVariantList& params, bool byName)
{
    QSqlQuery q = dmMain()->NewQuery();
    q.setForwardOnly(true);
    if (!dmMain()->OpenSQL(q, sql, params))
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

void RoomList(benchmark::State& state, bool server, int scope, bool byName)
{
    UseBenchDatabase(server);
    QString sql = server ? kServerHead : kLocalHead;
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
        rows = ReadAll(sql, params, byName);
    state.counters["rows"] = rows;
}

// By position: the bare query. By name: the same read through FieldValue, as the
// program's list fills read their rows.
void RegisterAll(const std::string& backend, bool server)
{
    for (const bool byName : {false, true})
        for (const auto& [scope, label] : {std::pair<int, const char*>{0, "hotel"}, {1, "building"}, {2, "floor"}})
            benchmark::RegisterBenchmark(
                ("RoomList/" + backend + "/" + label + (byName ? "/by_name" : "/by_position")).c_str(), RoomList,
                server, scope, byName)
                ->Unit(benchmark::kMillisecond);
}
}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    return RunOnBenchDatabases(argc, argv, "zvbench", [](TdmMain& dm) { return TBenchHotel().Fill(dm); }, RegisterAll);
}
