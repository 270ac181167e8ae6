// The desk's work on ten years of history of the largest hotel, on the local file and
// (when ZV_PG_HOST names a server) on PostgreSQL: each piece of work once as the
// program does it ("program") and once as the bare statement through the database's
// own C library ("bare"), in the same run.
//
//   bench_tenyears --make [--tenth] [--seed=N] [--dir=FOLDER]   builds the databases
//   bench_tenyears --index-sizes [--tenth] [--dir=FOLDER]       prints the index sizes
//   bench_tenyears [--tenth] [--dir=FOLDER] [benchmark options] runs the benchmarks
#include "app/uRoomList.h"
#include "app/ui/uListView.h"
#include "app/ui/ufrmMain.h"
#include "bench/tenyears/uBareSql.h"
#include "bench/tenyears/uTenYears.h"
#include "card/device/uCardDump.h"
#include "card/device/uVirtualReader.h"
#include "card/layout/uCardImage.h"
#include "card/store/uCardOperations.h"
#include "config/uProgramFolder.h"
#include "config/uSettings.h"
#include "db/uFillStore.h"
#include "db/uStoreQueries.h"
#include "db/udmMain.h"
#include "config/uPrompter.h"
#include "groups/uGroupCardStep.h"
#include "groups/uGroupCheckIn.h"
#include "groups/uGroupStayStore.h"
#include "groups/uReservationStore.h"
#include "issuing/uGuestStay.h"
#include "issuing/uGuestStayStore.h"
#include "reports/uDataQuery.h"
#include "db/ui/uFillRoutines.h"
#include "db/ui/uTreeCombo.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

// Filled once by ReadOptions and then only read. Folder has no default of its own here;
// ReadOptions gives it one, so a TOptions made any other way has an empty folder.
struct TOptions {
    bool Make = false;
    bool IndexSizes = false;
    TTenYearsSize Size;
    QString Folder;
};

// Takes this program's own options out of argv; the rest is for the benchmark library.
TOptions ReadOptions(int& argc, char** argv)
{
    // applicationDirPath needs the application object, so main constructs QApplication before it
    // calls this.
    TOptions o;
    o.Folder = QCoreApplication::applicationDirPath() + QStringLiteral("/tenyears");
    // Slot 0, the program name, stays; each argument not recognised moves down to the next kept
    // slot. With "prog --tenth --benchmark_filter=RoomTree" the filter moves from argv[2] to
    // argv[1] and argc drops from 3 to 2.
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        const QString a = QString::fromLocal8Bit(argv[i]);
        if (a == "--make")
            o.Make = true;
        else if (a == "--index-sizes")
            o.IndexSizes = true;
        else if (a == "--tenth")
            o.Size.Scale = 0.1;
        else if (a.startsWith("--seed="))
            o.Size.Seed = a.mid(7).toULongLong();
        else if (a.startsWith("--dir="))
            o.Folder = a.mid(6);
        else
            argv[kept++] = argv[i];
    }
    argc = kept;
    return o;
}

// A variable that is set but empty counts as no server, just like one that is not set.
bool ServerAvailable() { return !qEnvironmentVariableIsEmpty("ZV_PG_HOST"); }

// Returns the exit code of the process. The local file comes first, and a failure there ends the
// run before the server is touched; having no server at all still counts as success.
int Make(const TOptions& o)
{
    QDir().mkpath(o.Folder);
    const QString scripts = QStringLiteral(ZV_SOURCE_DIR "/db/schema");
    QElapsedTimer t;
    t.start();
    const QString file = TenYearsSqliteFile(o.Size, o.Folder);
    std::fprintf(stderr, "SQLite %s\n", qPrintable(file));
    if (!MakeTenYearsSqlite(o.Size, file, scripts))
        return 1;
    std::fprintf(stderr, "SQLite done in %.0f s\n", t.elapsed() / 1000.0);
    if (!ServerAvailable()) {
        std::fprintf(stderr, "no PostgreSQL server (ZV_PG_HOST): only the local file was made\n");
        return 0;
    }
    t.restart();
    const QString database = TenYearsServerDatabase(o.Size);
    std::fprintf(stderr, "PostgreSQL %s\n", qPrintable(database));
    if (!MakeTenYearsServer(o.Size, database, scripts))
        return 1;
    std::fprintf(stderr, "PostgreSQL done in %.0f s\n", t.elapsed() / 1000.0);
    return 0;
}

// ---------------------------------------------------------------- connections

// One data module for both kinds, connected to the kind a benchmark asks for.
struct TDatabases {
    TOptions Options;
    std::unique_ptr<TdmMain> Dm;
    // Keyed by "is it the server". Looking up a missing key with [] inserts a null pointer, which
    // is how main finds out that there is no server connection.
    std::map<bool, std::unique_ptr<TBareSql>> Bare;
    // The connected kind: -1 for none yet, 0 for SQLite, 1 for PostgreSQL. It changes only after a
    // successful connect, so a failed one is tried again by the next benchmark that asks for that
    // kind.
    int Current = -1;

    // Called before the timed loop of each program benchmark, so that connecting is not measured.
    // The benchmark library may enter the same function several times while it looks for an
    // iteration count; the early return keeps those entries from reconnecting. A failed connect is
    // only printed, the caller is not told.
    void Use(bool server)
    {
        TSettings& s = Settings();
        // Set before the early return, so the setting names the wanted kind even when the
        // connection already stands.
        s.DatabaseType = server ? 1 : 0;
        if (Current == int(server))
            return;
        s.LocalDatabaseFile = TenYearsSqliteFile(Options.Size, Options.Folder);
        s.ServerHosts = qEnvironmentVariable("ZV_PG_HOST") + ':' + qEnvironmentVariable("ZV_PG_PORT", "5432");
        s.ServerUser = qEnvironmentVariable("ZV_PG_USER", "postgres");
        s.ServerPassword = qEnvironmentVariable("ZV_PG_PASSWORD");
        s.ServerDatabase = TenYearsServerDatabase(Options.Size);
        if (Dm->ConnectDatabase(s.DatabaseType))
            Current = int(server);
        else
            std::fprintf(stderr, "cannot connect: %s\n", qPrintable(Dm->LastConnectError()));
    }
};
// The registered benchmarks are plain functions, so they reach the connections through this
// pointer. It points at a local of main, which sets it before anything is registered and outlives
// the run.
TDatabases* g_db = nullptr;

// Reads every field of every row through the data module, as the stores do.
int ProgramRead(const QString& sql, const QVariantList& params)
{
    // Returns the number of rows, or -1 when the statement could not be opened; with a single
    // statement that shows up as rows = -1 in the results.
    QSqlQuery q = ForwardQuery();
    if (!OpenSQL(q, sql, params))
        return -1;
    // Asked once, because record() builds a whole record object on each call.
    const int columns = q.record().count();
    int rows = 0;
    while (q.next()) {
        // Fetching a value is part of the work being measured; DoNotOptimize keeps the compiler
        // from dropping a result that nobody uses.
        for (int c = 0; c < columns; ++c)
            benchmark::DoNotOptimize(q.value(c));
        ++rows;
    }
    return rows;
}

// ---------------------------------------------------------------- the work

struct TStatement {
    // Params fill the question marks of Sql in order, so the two must agree in count and sequence.
    QString Sql;
    QVariantList Params;
};

// The statements of each look-up, the same text on both kinds.
const std::vector<std::pair<std::string, std::vector<TStatement>>>& Lookups()
{
    // Built on the first call and kept, so the returned reference stays valid. Ranges take the
    // first day and leave out the day after the last: "24-06-30 23:59:59" sorts below "24-07-01"
    // and is still June. Lock records use two-digit years, cards and the log four, and the bounds
    // must follow the column. By the formula in the header, the lock number of building 3, floor
    // 17, room 120 is (3 * 32 + 17) * 256 + 120 = 29048.
    static const std::vector<std::pair<std::string, std::vector<TStatement>>> lookups = {
        {"NextCardNumber", {{"select max(card_no) from zqCard where card_type = ?", {34}}}},
        {"NextStayNumber",
         {{"select max(card_no) from zqCard where (card_type = 27 or card_type = 14) and room_code = ?",
           {QStringLiteral("003017120000")}}}},
        {"BlacklistCheck",
         {{"select card_type from zqBlackList where card_type = ? and card_no = ? and subcard_no = ?", {34, 1234, 0}}}},
        {"DuplicateRecordCheck",
         {{"select open_index from zqOpenRecord where room_code = ? and open_time = ? and card_type = ?"
           " and card_no = ? and subcard_no = ?",
           {QStringLiteral("003017120000"), QStringLiteral("24-06-15 10:11:12"), 27, 9, 0}}}},
        {"RecordsOfACard",
         {{"select * from zqOpenRecord where card_type = ? and card_no = ? and subcard_no = ? order by open_index",
           {34, 1234, 0}}}},
        {"CardsIssuedOnADay",
         {{"select * from zqCard where oper_time >= ? and oper_time < ? order by card_index",
           {QStringLiteral("2024-06-15"), QStringLiteral("2024-06-16")}}}},
        {"GuestByPassport", {{"select * from zqCard where guest_passport = ?", {QStringLiteral("G00012345")}}}},
        {"LogOfADay",
         {{"select log_time, log_description, log_operator, log_computer from zqLog"
           " where log_time >= ? and log_time < ? order by log_index desc",
           {QStringLiteral("2024-06-15"), QStringLiteral("2024-06-16")}}}},
        {"CurrentStays",
         {{"SELECT chi_no, group_name, group_contact, group_tel, begin_time, end_time, cer_sort, cer_no"
           " FROM zqOccgroup WHERE chi_flag = 0",
           {}}}},
        {"LockRecordsOfAMonth/room",
         {{"select * from zqOpenRecord where room_code = ? and open_time >= ? and open_time < ? order by open_time",
           {QStringLiteral("003017120000"), QStringLiteral("24-06-01"), QStringLiteral("24-07-01")}}}},
        {"LockRecordsOfAMonth/lock",
         {{"select a.* from zqOpenRecord a inner join zqRoom b on a.room_code = b.room_code"
           " where b.lock_no = ? and a.open_time >= ? and a.open_time < ? order by a.open_time",
           {TenYearsLockNo(3, 17, 120), QStringLiteral("24-06-01"), QStringLiteral("24-07-01")}}}},
        {"TerminatingCardRows",
         {{"select card_type, card_no, subcard_no from zqBlackList order by card_type, card_no, subcard_no limit 76", {}},
          {"select count(*) from zqBlackList", {}}}},
    };
    return lookups;
}

// The picker of a large hotel reads its buildings, whether it has more rooms than it
// builds at once, and its floors; a floor's rooms when the floor opens.
const std::vector<TStatement> kRoomComboSql = {
    {" select * from zqBlock order by block_no", {}},
    {"select count(*) from (select 1 from zqRoom where block_no is not null and floor_no is not null limit ?) t",
     {2001}},
    {"select distinct block_no, floor_no from zqRoom order by block_no, floor_no", {}}};
// Building 3 and floor 17 must stay the same as in RoomComboOpenFloor, or the bare and the program
// case would read different floors.
const TStatement kFloorRoomsSql = {
    "select room_code, room_name, lock_no from zqRoom where block_no = ? and floor_no = ? order by room_code", {3, 17}};
// The picker as it was first built: every room up front.
const std::vector<TStatement> kEveryRoomSql = {
    {" select * from zqBlock order by block_no", {}},
    {"select block_no, floor_no, room_code, room_name, lock_no from zqRoom order by room_code", {}}};
// The picker's statements without its capped count. That count runs over a subquery limited to
// 2001 rows, so it can tell "more than 2000 rooms" without going through the whole table.
const std::vector<TStatement> kRoomTreeSql = {
    {" select * from zqBlock order by block_no", {}},
    {"select distinct block_no, floor_no from zqRoom order by block_no, floor_no", {}}};

// Runs on the separate connection in Bare and so does not call Use. That entry must not be null:
// main registers the server cases only when the connection exists. The statements come by value,
// because RegisterKind passes some from its own local vectors.
void Bare(benchmark::State& state, bool server, std::vector<TStatement> statements)
{
    TBareSql* bare = g_db->Bare[server].get();
    int rows = 0;
    for (auto _ : state) {
        // Reset on each pass, so the counter gives the rows of one pass and does not grow with the
        // iteration count.
        rows = 0;
        for (const TStatement& s : statements)
            rows += bare->Read(s.Sql, s.Params);
    }
    state.counters["rows"] = rows;
}

// The counterpart of Bare: the same statements in the same order, but read through the data
// module's connection by ProgramRead.
void Program(benchmark::State& state, bool server, std::vector<TStatement> statements)
{
    g_db->Use(server);
    int rows = 0;
    for (auto _ : state) {
        rows = 0;
        for (const TStatement& s : statements)
            rows += ProgramRead(s.Sql, s.Params);
    }
    state.counters["rows"] = rows;
}

// The search is recursive, so nodes below the top level count too. Only nodes that exist are
// found: the rooms of a floor that has not been opened are not in the number.
int CountNodes(QTreeWidget* tree)
{
    int n = 0;
    for (QTreeWidgetItem* item : tree->findItems(QString(), Qt::MatchContains | Qt::MatchRecursive))
        n += item != nullptr;
    return n;
}

// One combo serves all iterations, so every fill after the first one works on a combo that is
// already filled. The nodes are counted after the loop, outside the timing.
void RoomCombo(benchmark::State& state, bool server)
{
    g_db->Use(server);
    TTreeCombo combo;
    for (auto _ : state)
        FillRoomCombo(&combo);
    state.counters["nodes"] = CountNodes(combo.Tree());
}

// Finds the node by the building and floor numbers stored in its data, not by its caption.
// Top-level nodes are passed over by the parent test. The iterator meets a parent before its
// children, so a floor is found before anything below it. Returns null when no node matches.
QTreeWidgetItem* FloorNode(TTreeCombo& combo, int block, int floor)
{
    for (QTreeWidgetItemIterator it(combo.Tree()); *it; ++it)
        if ((*it)->parent() && (*it)->data(0, kFirstStringRole).toInt() == block &&
            (*it)->data(0, kSecondStringRole).toInt() == floor)
            return *it;
    return nullptr;
}

// The picker filled and one floor of it opened.
void RoomComboOpenFloor(benchmark::State& state, bool server)
{
    g_db->Use(server);
    TTreeCombo combo;
    int rooms = 0;
    for (auto _ : state) {
        // Filled again in each iteration, so the time covers the fill, the search for the floor
        // node and the reading of its rooms. The bare case to compare with therefore runs the
        // picker's statements plus the one for the floor.
        FillRoomCombo(&combo);
        QTreeWidgetItem* floor = FloorNode(combo, 3, 17);
        combo.MakeChildren(floor);
        rooms = floor ? floor->childCount() : 0;
    }
    state.counters["rooms"] = rooms;
}

// The picker filled and its last room picked by caption: the search reads every floor.
void RoomComboFindLastRoom(benchmark::State& state, bool server)
{
    g_db->Use(server);
    // The descending order puts the last room of the last floor of the last building first. This
    // query runs before the loop and is not timed.
    QSqlQuery q = ForwardQuery();
    OpenSQL(q, "select room_name, lock_no from zqRoom order by block_no desc, floor_no desc, room_code desc limit 1");
    // Must be spelled as the picker writes its captions, the room name, " | " and the lock number,
    // because SetText looks for this exact text.
    const QString caption = q.next() ? q.value(0).toString() + " | " + q.value(1).toString() : QString();
    TTreeCombo combo;
    for (auto _ : state) {
        FillRoomCombo(&combo);
        combo.SetText(caption);
    }
    // A search that finds nothing would still yield a time, so the case is marked as failed
    // instead.
    if (!combo.SelectedItem())
        state.SkipWithError("the last room was not found");
}

// Uses a bare tree widget without the main window, so only FillRoomTree itself is timed.
void RoomTree(benchmark::State& state, bool server)
{
    g_db->Use(server);
    QTreeWidget tree;
    for (auto _ : state)
        FillRoomTree(&tree);
    state.counters["nodes"] = CountNodes(&tree);
}

// The main window's list with the whole hotel (the root) or the first floor selected.
void MainList(benchmark::State& state, bool server, bool firstFloor, bool readAll = false)
{
    // Connect first: the main window built next works on the current database. Building and
    // showing it stays outside the timed loop.
    g_db->Use(server);
    TfrmMain w;
    w.show();
    // Lets the events queued by show() run now, so that they neither fall into the timing nor come
    // after the selection made below.
    QApplication::processEvents();
    w.tvRoom->clearSelection();
    QTreeWidgetItem* root = w.tvRoom->topLevelItem(0);
    // The root stands for the whole hotel, its children are the buildings and theirs the floors.
    // Without a first building or a floor in it the root is used, so the row counter then shows
    // the whole hotel.
    QTreeWidgetItem* node = firstFloor && root->childCount() && root->child(0)->childCount() ? root->child(0)->child(0) : root;
    node->setSelected(true);
    for (auto _ : state) {
        w.RefreshRoomList();
        // The list reads only a count and a first part before it shows, so the last row is asked
        // for to go past that part. The count test keeps the index from becoming -1 on an empty
        // list.
        if (readAll && w.lvMain->Count() > 0)
            benchmark::DoNotOptimize(w.lvMain->Item(w.lvMain->Count() - 1));
    }
    state.counters["rows"] = w.lvMain->Count();
}

// Times the encoding of one card from the database rows. The card's data, its time included, is
// fixed, so the result depends on the database and not on the day of the run.
void TerminatingCard(benchmark::State& state, bool server)
{
    g_db->Use(server);
    TCardInfo info;
    info.SysCode = 0x0102;
    info.CardType = 35;
    info.CardNo = 1;
    info.CardTime = QDateTime(QDate(2025, 1, 1), QTime(8, 0));
    bool ok = true;
    TEncodedCard card;
    for (auto _ : state) {
        card = EncodeCardFromStore(info);
        // Once false it stays false, so a single failed encoding in any iteration fails the whole
        // case after the loop.
        ok = card.Ok && ok;
    }
    state.counters["entries"] = card.Image.Block(0)[11];
    if (!ok)
        state.SkipWithError("the terminating card was not encoded");
}

// Answers every question of the group desk with Yes / OK.
class TYesPrompter : public TPrompter {
public:
    int Message(const TMessageRequest& request) override
    {
        // Yes wins over OK when both are offered, and a request with neither is still answered
        // with Yes. No window is opened, so the run cannot stop at a question.
        return request.buttons & mbYes ? mbYes : request.buttons & mbOK ? mbOK : mbYes;
    }
    QString FileName(const TFileRequest&) override { return QString(); }
};

// A reservation of 200 free rooms checked in, one guest card each written on the
// virtual encoder as the check-in dialog issues it, and the group checked out again;
// the check-in and the check-out are timed apart (ms per group). Neither should grow
// with the rooms' past stays: compare the full size with --tenth (its last year).
void GroupStay(benchmark::State& state, bool server)
{
    constexpr int kRooms = 200;
    // The order matters: the system data and the schema upgrade both work on the database that Use
    // has just connected.
    g_db->Use(server);
    g_db->Dm->LoadSystemData();  // the system keys the cards are written with
    g_db->Dm->UpgradeSchema();   // what a database made by an older version lacks, as the desk does at start
    TYesPrompter prompter;
    SetPrompter(&prompter);
    InstallGroupCardSteps();
    Settings().ReaderType = 0;
    Settings().GuestCard = 100;
    // With a scale of 0 the card pauses do not add waiting time to the check-in.
    SetCardPauseScale(0);
    QString error;
    const QString card = ProgramHome() + QStringLiteral("/group.mfd");
    // One blank 4K card, saved in the program folder of this run, is put on the virtual reader and
    // serves all the issues. If saving fails, PutCard is not called and error keeps the reason
    // from Save.
    if (!TCardDump::Save(card, TCardDump::NewBlank(true), &error) || !TVirtualReader().PutCard(card, &error)) {
        state.SkipWithError(qPrintable(error));
        return;
    }
    // Free rooms spread over the hotel, each with its years of history.
    QList<TRoomChoice> rooms;
    // substr counts from 1, so characters 10 to 12 are tested: "003017120000" ends in "000" there
    // and qualifies. Ordering by lock number lines the rooms up by building and floor, which the
    // even steps below rely on.
    QSqlQuery q = ForwardQuery();
    OpenSQL(q, "select room_code from zqRoom where room_status in (0, 1) and lock_type = 0 and guest_count = 0"
               " and substr(room_code, 10, 3) = '000' order by lock_no, room_code");
    QStringList free;
    while (q.next()) free << q.value(0).toString();
    // Closes the read before the booking starts to write to the same database.
    q.finish();
    // Takes rooms at an even step through the list. With 63,000 free rooms the step is 315, and
    // the last one taken is number 199 * 315 = 62,685.
    for (int i = 0; i < kRooms && !free.isEmpty(); ++i) rooms.append({free.at(i * (free.size() / kRooms)), 1});
    double checkInMs = 0, checkOutMs = 0;
    int done = 0, run = 0;
    for (auto _ : state) {
        TReservation group;
        // The clock and the run number keep group names apart, both between iterations and between
        // runs on the same database, which stays on disk.
        group.GroupName = QStringLiteral("Bench %1-%2").arg(QDateTime::currentMSecsSinceEpoch()).arg(++run);
        group.Contact = QStringLiteral("Tour Lead");
        group.GuestCount = kRooms;
        // The last day of the made history, at the same hour that the card requests below use as
        // their time, so that the booking and the cards agree whatever today is.
        group.PreTime = QStringLiteral("24-12-31 14:00:00");
        group.Days = 2;
        // Booking and reading back the rooms happen before the stopwatch starts. They count in the
        // benchmark's own time per iteration but not in checkin_ms or checkout_ms.
        const TBookResult booked = BookGroup(group, rooms);
        QList<TBookedRoom> ticked;
        if (booked.Outcome != TBookOutcome::Booked || !ReadBookedRooms(booked.PreNo, true, &ticked)) {
            state.SkipWithError(qPrintable(QStringLiteral("not booked (%1 rooms): outcome %2 %3")
                                               .arg(rooms.size())
                                               .arg(int(booked.Outcome))
                                               .arg(booked.RoomName)));
            // Leaves the loop rather than the function, so that the prompter is still taken out
            // below.
            break;
        }
        QElapsedTimer t;
        t.start();
        int issued = 0;
        CheckInReservationRooms(booked.PreNo, ticked, [](const QString&) { return true; }, [&](const TGroupCard& c) {
            const TGuestIssueResult result =
                IssueGuestCard(DeskCardReader(), GroupGuestRequest(c, false, QDateTime(QDate(2024, 12, 31), QTime(14, 0))));
            // Failures are printed while no card of the group has been issued yet; later ones show
            // only in the count printed for the group.
            if (result.Outcome != TIssueOutcome::Issued && issued == 0)
                std::fprintf(stderr, "a card was not issued: %s\n", qPrintable(result.Reason.Key()));
            issued += result.Outcome == TIssueOutcome::Issued;
        });
        checkInMs += double(t.nsecsElapsed()) / 1e6;
        // The check-out needs the number of the stay, which is looked up by the booking among the
        // stays still open (chi_flag = 0). It stays 0 when none is found. The look-up lies between
        // the two timings and belongs to neither.
        int chiNo = 0;
        QSqlQuery g = ForwardQuery();
        if (OpenSQL(g, "select chi_no from zqOccgroup where book_no = ? and chi_flag = 0", {booked.PreNo}) && g.next())
            chiNo = g.value(0).toInt();
        // Ends the read before the check-out writes, so no open statement is left on the
        // connection.
        g.finish();
        t.restart();
        const bool out = CheckOutStayingGroup(chiNo) == TGroupCheckOut::CheckedOut;
        checkOutMs += double(t.nsecsElapsed()) / 1e6;
        if (issued != rooms.size() || !out)
            std::fprintf(stderr, "group %d: %d of %d cards issued, %s\n", run, issued, int(rooms.size()),
                         out ? "checked out" : "not checked out");
        // A group counts only if every room got its card and the check-out succeeded; one card
        // short is enough to fail the case below.
        done += issued == rooms.size() && out;
    }
    // The prompter is a local of this function, so it is taken out before it goes out of scope.
    SetPrompter(nullptr);
    if (done != int(state.iterations())) state.SkipWithError("a group was not checked in and out");
    state.counters["rooms"] = rooms.size();
    // The sums cover all iterations and kAvgIterations divides them by their number: 2700 ms over
    // 3 groups is reported as 900.
    state.counters["checkin_ms"] = benchmark::Counter(checkInMs, benchmark::Counter::kAvgIterations);
    state.counters["checkout_ms"] = benchmark::Counter(checkOutMs, benchmark::Counter::kAvgIterations);
}

// The data query's filters as the dialog reads them before it shows (the page's query
// with the conditions, its first part of 1000 rows), and the same statement bare: a
// month of 2016 on every time column a page offers, and name prefixes.
struct TFilterCase {
    // Points at a string literal, so copies of the case stay valid after the vector they came from
    // is gone.
    const char* Name;
    TDataPage Page;
    TFilterConditions Conditions;
};

std::vector<TFilterCase> FilterCases()
{
    using O = TFilterOp;
    // Takes the column's number on its page, which differs from page to page. The end is left out,
    // so the whole of 31 March is in and 1 April is not.
    const auto month = [](int column) {
        return TFilterConditions{{column, O::GreaterEqual, "2016-03-01"}, {column, O::Less, "2016-04-01"}};
    };
    // The locks' records carry their times as the locks write them, "yy-mm-dd hh:mm:ss".
    const auto lockMonth = [](int column) {
        // Compared as text, so the bounds need the two-digit year as well; "2016-03-01" would sort
        // after every "16-..." value.
        return TFilterConditions{{column, O::GreaterEqual, "16-03-01"}, {column, O::Less, "16-04-01"}};
    };
    // A name as typed at the desk ("Guest 9774": some hundred rows), and a short prefix
    // that a hundredth of the history matches, whose rows are all read to sort them.
    return {
        {"Openings/month", TDataPage::Entry, lockMonth(3)},
        {"Openings/holder_prefix", TDataPage::Entry, {{7, O::Like, "Guest 9774"}}},
        {"Openings/short_prefix", TDataPage::Entry, {{7, O::Like, "Guest 97"}}},
        {"Patrols/month", TDataPage::Patrol, lockMonth(3)},
        {"Patrols/holder_prefix", TDataPage::Patrol, {{1, O::Like, "Staff 24"}}},
        {"Cards/issued_month", TDataPage::Card, month(6)},
        {"Cards/expiring_month", TDataPage::Card, month(4)},
        {"Cards/holder_prefix", TDataPage::Card, {{3, O::Like, "Guest 9774"}}},
        {"Cards/short_prefix", TDataPage::Card, {{3, O::Like, "Guest 97"}}},
        {"Guests/checkin_month", TDataPage::Guest, month(4)},
        {"Guests/checkout_month", TDataPage::Guest, month(5)},
        {"Guests/name_prefix", TDataPage::Guest, {{0, O::Like, "guest 9774"}}},
        {"Relets/checkin_month", TDataPage::Relet, month(4)},
        {"Log/month", TDataPage::Log, month(0)},
    };
}

void FilterProgram(benchmark::State& state, bool server, TFilterCase c)
{
    g_db->Use(server);
    int rows = 0;
    for (auto _ : state) {
        // A new cursor in each iteration, so opening the page is timed along with reading its
        // first part.
        TDataPageCursor cursor;
        QVector<QStringList> part;
        if (cursor.Open(c.Page, c.Conditions) != TDataRead::Ok) {
            state.SkipWithError("the page was not read");
            return;
        }
        cursor.Read(1000, &part);
        // The size of the part that was read, not of the whole result, so it can be smaller than
        // the row counter of the bare case.
        rows = part.size();
    }
    state.counters["rows"] = rows;
}

void RegisterFilters(const std::string& kind, bool server)
{
    for (const TFilterCase& c : FilterCases()) {
        TSqlPart statement;
        // A case whose statement cannot be built is left out on both sides, so no program case
        // stands without its bare partner.
        if (!BuildDataPageSQL(c.Page, c.Conditions, &statement)) continue;
        const std::string name = std::string("DataFilter/") + c.Name;
        benchmark::RegisterBenchmark((name + "/program/" + kind).c_str(), FilterProgram, server, c)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark((name + "/bare/" + kind).c_str(), Bare, server,
                                     std::vector<TStatement>{{statement.sql, statement.params}})
            ->Unit(benchmark::kMillisecond);
    }
}

// Names follow work/program/kind and work/bare/kind, so the benchmark filter can pick a piece of
// work, a side or a database. Registering runs nothing. SQLite is registered before PostgreSQL,
// and the cases normally run in that order, so the data module changes its connection only once.
void RegisterKind(const std::string& kind, bool server)
{
    const auto add = [](const std::string& name, auto fn, auto... args) {
        benchmark::RegisterBenchmark(name.c_str(), fn, args...)->Unit(benchmark::kMillisecond);
    };
    add("RoomCombo/program/" + kind, RoomCombo, server);
    add("RoomCombo/bare/" + kind, Bare, server, kRoomComboSql);
    add("RoomCombo/bare_every_room/" + kind, Bare, server, kEveryRoomSql);
    add("RoomCombo/open_floor/program/" + kind, RoomComboOpenFloor, server);
    // Opening a floor costs the picker's own statements plus the one for the floor, so the bare
    // case runs both.
    std::vector<TStatement> openFloor = kRoomComboSql;
    openFloor.push_back(kFloorRoomsSql);
    add("RoomCombo/open_floor/bare/" + kind, Bare, server, openFloor);
    add("RoomCombo/find_last_room/program/" + kind, RoomComboFindLastRoom, server);
    add("RoomTree/program/" + kind, RoomTree, server);
    add("RoomTree/bare/" + kind, Bare, server, kRoomTreeSql);
    // Both flags are spelled out because a default argument does not apply when a function is
    // called through a pointer.
    add("MainList/hotel/program/" + kind, MainList, server, false, false);
    add("MainList/hotel/program_every_row/" + kind, MainList, server, false, true);
    add("MainList/hotel/bare/" + kind, Bare, server,
        std::vector<TStatement>{{RoomListSQL(server, TRoomLocation(), TRoomFilter()).Text, {}}});
    // What the list reads before it shows: the count and the first part.
    add("MainList/hotel/bare_count_first_part/" + kind, Bare, server,
        std::vector<TStatement>{{RoomCountSQL(server, TRoomLocation(), TRoomFilter()).Text, {}},
                                {RoomListSQL(server, TRoomLocation(), TRoomFilter()).Text + " limit 1000", {}}});
    // The list's query as first written, with every column of the three tables.
    QString allColumns = RoomListSQL(server, TRoomLocation(), TRoomFilter()).Text;
    // The pattern is greedy and reaches to the last " FROM" of the text, so it swaps just the
    // column list only while the query holds a single FROM. If the text did not start with "
    // SELECT" nothing would be replaced, and the case would time the ordinary query.
    allColumns.replace(QRegularExpression("^ SELECT .* FROM"), " SELECT a.*, b.* , c.* FROM");
    add("MainList/hotel/bare_all_columns/" + kind, Bare, server, std::vector<TStatement>{{allColumns, {}}});
    // Describes the node that MainList selects when firstFloor is set, the first floor of the
    // first building. Unlike the whole-hotel query, this one has parameters that must be passed
    // along.
    TRoomLocation floor;
    floor.Level = 2;
    floor.BlockNo = 0;
    floor.FloorNo = 1;
    const TBoundSQL floorSql = RoomListSQL(server, floor, TRoomFilter());
    add("MainList/first_floor/program/" + kind, MainList, server, true, false);
    add("MainList/first_floor/bare/" + kind, Bare, server, std::vector<TStatement>{{floorSql.Text, floorSql.Params}});
    add("TerminatingCard/program/" + kind, TerminatingCard, server);
    RegisterFilters(kind, server);
    // The count is fixed at three groups instead of being left to the library, since each
    // iteration books, checks in and checks out 200 rooms in the database.
    benchmark::RegisterBenchmark(("GroupStay200/program/" + kind).c_str(), GroupStay, server)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(3);
    for (const auto& [name, statements] : Lookups()) {
        // These two statements are the bare side of TerminatingCard, whose program side encodes a
        // card instead of running them, so they get no program case of their own.
        if (name == "TerminatingCardRows") {
            add("TerminatingCard/bare/" + kind, Bare, server, statements);
            continue;
        }
        add(name + "/program/" + kind, Program, server, statements);
        add(name + "/bare/" + kind, Bare, server, statements);
    }
}

// Each index of the database with its size, from the database's own statistics.
void PrintIndexSizes(TDatabases& db, bool server)
{
    db.Use(server);
    QSqlQuery q = ForwardQuery();
    // Both statements give a name and a size in bytes, sorted by name. SQLite keeps no ready size
    // per index, so the page sizes in dbstat are added up; that table exists only in SQLite builds
    // that include it. If the statement fails, not even the heading is printed.
    const QString sql = server
        ? QStringLiteral("select indexrelname, pg_relation_size(indexrelid) from pg_stat_user_indexes order by 1")
        : QStringLiteral("select name, sum(pgsize) from dbstat where name in"
                         " (select name from sqlite_master where type = 'index') group by name order by 1");
    if (!OpenSQL(q, sql))
        return;
    std::printf("%s\n", server ? "PostgreSQL" : "SQLite");
    while (q.next())
        std::printf("  %-34s %8.1f MB\n", qPrintable(q.value(0).toString()), q.value(1).toDouble() / 1048576.0);
}
}  // namespace

int main(int argc, char** argv)
{
    // Must come before QApplication, which picks its platform plugin when constructed. A value
    // already set is kept, so the windows can be watched on a real screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    TOptions options = ReadOptions(argc, argv);
    // Building the databases needs neither the data module nor a program folder, so it ends here.
    if (options.Make)
        return Make(options);

    const QString file = TenYearsSqliteFile(options.Size, options.Folder);
    // Checked first because SQLite would otherwise create an empty file on opening, and the
    // benchmarks would run on nothing.
    if (!QFileInfo::exists(file)) {
        std::fprintf(stderr, "%s is missing: make it first with --make%s\n", qPrintable(file),
                     options.Size.Scale < 1.0 ? " --tenth" : "");
        return 1;
    }
    // A program folder of its own: the data module reads and writes its settings there.
    QTemporaryDir home;
    // Set before the data module exists, since that reads its settings from there. The folder
    // object is declared before db and so is destroyed after it, when the data module no longer
    // needs it.
    SetProgramHome(home.path());
    TDatabases db;
    db.Options = options;
    db.Dm = std::make_unique<TdmMain>();
    g_db = &db;
    db.Bare[false] = TBareSql::Sqlite(file);
    if (ServerAvailable())
        db.Bare[true] = TBareSql::Server(TenYearsServerDatabase(options.Size));

    if (options.IndexSizes) {
        PrintIndexSizes(db, false);
        // A null entry means that no server connection was made, and the server part is skipped.
        if (db.Bare[true])
            PrintIndexSizes(db, true);
        db.Dm->CloseDatabase();
        return 0;
    }
    // Sees only what ReadOptions left in argv, so the program's own options never reach the
    // library.
    benchmark::Initialize(&argc, argv);
    RegisterKind("SQLite", false);
    if (db.Bare[true])
        RegisterKind("PostgreSQL", true);
    else
        std::fprintf(stderr, "no PostgreSQL ten-year database: the server cases are left out\n");
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    db.Dm->CloseDatabase();
    return 0;
}
