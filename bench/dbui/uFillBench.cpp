// The building tree and the pickers over a hotel of 10,000 rooms (8 buildings x 25
// floors x 50 rooms), 500 staff and 20 room sections of 15 ranges, on the local file
// and (when ZV_PG_HOST names a server) on PostgreSQL. "RoomCombo/per_node" fills the
// same tree with one query per building and per floor, for comparison with the
// routine's one query per level.
#include "bench/common/uBenchDatabases.h"
#include "bench/common/uBenchHotel.h"
#include "db/udmMain.h"
#include "db/ui/uFillRoutines.h"
#include "db/ui/uTreeCombo.h"

#include <QApplication>
#include <QSqlQuery>
#include <QTreeWidget>
#include <benchmark/benchmark.h>

#include <string>

namespace {
// The hotel without room types, and beside it 20 departments of 500 staff and 20 room
// sections, each of one floor's rooms on 15 floors.
bool FillHotel(TdmMain& dm)
{
    TBenchHotel hotel;
    hotel.RoomTypes = 0;
    if (!hotel.Fill(dm))
        return false;
    TTransaction t;
    for (int d = 0; d < 20; ++d)
        if (!dm.RunSQL("insert into zqBase(base_no, base_name, base_type) values(?, ?, 0)", {d, QString("Dept %1").arg(d)}))
            return false;
    for (int e = 0; e < 500; ++e)
        if (!dm.RunSQL("insert into zqEmployee(emp_no, dept_no, emp_name) values(?, ?, ?)", {e, e % 20, QString("Staff %1").arg(e)}))
            return false;
    for (int s = 0; s < 20; ++s) {
        QString code;
        for (int r = 0; r < 15; ++r) {
            const int first = BenchLockNo(s % hotel.Blocks, r + 1, 1);
            code += QString("%1%2").arg(first, 5, 10, QChar('0')).arg(first + hotel.RoomsPerFloor - 1, 5, 10, QChar('0'));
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

template <typename Fill>
void ComboBench(benchmark::State& state, bool server, Fill fill)
{
    UseBenchDatabase(server);
    TTreeCombo combo;
    for (auto _ : state)
        fill(&combo);
    state.counters["nodes"] = CountNodes(combo.Tree());
}

void RoomTreeBench(benchmark::State& state, bool server)
{
    UseBenchDatabase(server);
    QTreeWidget tree;
    for (auto _ : state)
        FillRoomTree(&tree);
    state.counters["nodes"] = CountNodes(&tree);
}

void RegisterAll(const std::string& backend, bool server)
{
    using TFill = bool (*)(TTreeCombo*);
    benchmark::RegisterBenchmark(("RoomTree/" + backend).c_str(), RoomTreeBench, server)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("RoomCombo/" + backend).c_str(), ComboBench<TFill>, server, &FillRoomCombo)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("RoomCombo/per_node/" + backend).c_str(), ComboBench<void (*)(TTreeCombo*)>, server,
                                 &FillRoomComboPerNode)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("RoomSectionCombo/" + backend).c_str(), ComboBench<TFill>, server,
                                 &FillRoomSectionCombo)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("StaffCombo/" + backend).c_str(), ComboBench<TFill>, server, &FillStaffCombo)
        ->Unit(benchmark::kMillisecond);
}
}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    return RunOnBenchDatabases(argc, argv, "zvbenchui", FillHotel, RegisterAll);
}
