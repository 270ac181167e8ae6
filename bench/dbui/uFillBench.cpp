// The building tree and the pickers over a hotel of 10,000 rooms (8 buildings x 25
// floors x 50 rooms), 500 staff and 20 room sections of 15 ranges, on the local file
// and (when ZV_PG_HOST names a server) on PostgreSQL. "RoomCombo/per_node" fills the
// same tree with one query per building and per floor, for comparison with the
// routine's one query per level.
#include "config/uSettings.h"
#include "db/uDialect.h"
#include "db/udmMain.h"
#include "db/ui/uFillRoutines.h"
#include "db/ui/uTreeCombo.h"

#include <QApplication>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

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
    QSqlQuery ins = dm.NewQuery();
    ins.prepare("insert into zqRoom(block_no, floor_no, room_code, room_name, lock_no, lock_type) values(?,?,?,?,?,0)");
    for (int b = 0; b < kBlocks; ++b)
        for (int f = 1; f <= kFloors; ++f)
            for (int n = 1; n <= kRoomsPerFloor; ++n) {
                const QString code = QString("%1%2%3000").arg(b, 3, 10, QChar('0')).arg(f, 3, 10, QChar('0')).arg(n, 3, 10, QChar('0'));
                for (const QVariant& v : QVariantList{b, f, code, QString("%1-%2%3").arg(b).arg(f).arg(n, 2, 10, QChar('0')),
                                                      (b << 13) | (f << 7) | n})
                    ins.addBindValue(v);
                if (!ins.exec())
                    return false;
            }
    for (int d = 0; d < 20; ++d)
        if (!dm.RunSQL("insert into zqBase(base_no, base_name, base_type) values(?, ?, 0)", {d, QString("Dept %1").arg(d)}))
            return false;
    for (int e = 0; e < 500; ++e)
        if (!dm.RunSQL("insert into zqEmployee(emp_no, dept_no, emp_name) values(?, ?, ?)", {e, e % 20, QString("Staff %1").arg(e)}))
            return false;
    for (int s = 0; s < 20; ++s) {
        QString code;
        for (int r = 0; r < 15; ++r) {
            const int first = ((s % kBlocks) << 13) | ((r + 1) << 7) | 1;
            code += QString("%1%2").arg(first, 5, 10, QChar('0')).arg(first + kRoomsPerFloor - 1, 5, 10, QChar('0'));
        }
        if (!dm.RunSQL("insert into zqRoomSection(section_no, section_name, section_code) values(?, ?, ?)",
                       {s, QString("RS%1").arg(s), code}))
            return false;
    }
    return t.Commit();
}

// The room picker filled the way the table of queries reads: a query per building
// for its floors and a query per floor for its rooms.
void FillRoomComboPerNode(TTreeCombo* combo)
{
    combo->Clear();
    QSqlQuery blocks, floors, rooms;
    OpenSQL(blocks, " select * from zqBlock order by block_no");
    while (blocks.next()) {
        const QString b = FieldValue(blocks, "block_no").toString();
        QTreeWidgetItem* block = AddTreeNode(nullptr, nullptr, FieldValue(blocks, "block_name").toString(), b, "", 24);
        OpenSQL(floors, "select distinct floor_no from zqRoom where block_no=? order by floor_no", {b.toInt()});
        while (floors.next()) {
            const QString f = FieldValue(floors, "floor_no").toString();
            QTreeWidgetItem* floor = AddTreeNode(combo->Tree(), block, FloorCaption(f.toInt()), b, f, 25);
            OpenSQL(rooms, "select * from zqRoom where block_no=? and floor_no=? order by room_code", {b.toInt(), f.toInt()});
            while (rooms.next())
                AddTreeNode(combo->Tree(), floor,
                            FieldValue(rooms, "room_name").toString() + " | " + FieldValue(rooms, "lock_no").toString(), b,
                            FieldValue(rooms, "room_code").toString(), 26);
        }
        combo->Tree()->addTopLevelItem(block);
    }
}

int CountNodes(QTreeWidget* tree)
{
    int n = 0;
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        ++n;
    return n;
}

// One data module serves both databases: each benchmark connects it to its own.
void UseDatabase(int kind)
{
    static int current = -1;
    if (current != kind && dmMain()->ConnectDatabase(kind))
        current = kind;
}

template <typename Fill>
void ComboBench(benchmark::State& state, int kind, Fill fill)
{
    UseDatabase(kind);
    TTreeCombo combo;
    for (auto _ : state)
        fill(&combo);
    state.counters["nodes"] = CountNodes(combo.Tree());
}

void RoomTreeBench(benchmark::State& state, int kind)
{
    UseDatabase(kind);
    QTreeWidget tree;
    for (auto _ : state)
        FillRoomTree(&tree);
    state.counters["nodes"] = CountNodes(&tree);
}

void RegisterAll(const std::string& backend, int kind)
{
    using TFill = bool (*)(TTreeCombo*);
    benchmark::RegisterBenchmark(("RoomTree/" + backend).c_str(), RoomTreeBench, kind)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("RoomCombo/" + backend).c_str(), ComboBench<TFill>, kind, &FillRoomCombo)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("RoomCombo/per_node/" + backend).c_str(), ComboBench<void (*)(TTreeCombo*)>, kind,
                                 &FillRoomComboPerNode)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("RoomSectionCombo/" + backend).c_str(), ComboBench<TFill>, kind,
                                 &FillRoomSectionCombo)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("StaffCombo/" + backend).c_str(), ComboBench<TFill>, kind, &FillStaffCombo)
        ->Unit(benchmark::kMillisecond);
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
        database = QString("zvbenchui_%1").arg(QCoreApplication::applicationPid());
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
