// Decoding and saving one full query card (437 new opening records) against 10 million
// kept opening records, and one security card (32 patrol records) against 1 million
// kept patrol records, on the local file and on PostgreSQL; beside each the bare
// inserts of the same rows in one transaction, and the save of a card whose records
// are all kept already (the duplicate look-ups alone).
#include "bench/common/uBenchDatabases.h"
#include "card/layout/uCardFields.h"
#include "card/layout/uCardImage.h"
#include "card/layout/uLockRecords.h"
#include "card/store/uRecordOperations.h"
#include "cipher/uCipher.h"
#include "config/uPrompter.h"
#include "config/uSettings.h"
#include "db/udmMain.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <benchmark/benchmark.h>

#include <cstdio>

namespace {
// ZV_RECORDS_BENCH_SCALE (a divisor, default 1) shrinks the kept tables for a quick look.
int Scale()
{
    // An unset, non-numeric, zero or negative value ends up as 1, so the divisions below cannot
    // divide by zero. The variable is read once and the result kept. A scale of 10 gives 1,000,000
    // opening records, 100,000 patrol records and 100,000 cards.
    static const int scale = std::max(1, qEnvironmentVariableIntValue("ZV_RECORDS_BENCH_SCALE"));
    return scale;
}
const int kOpenRecords = 10000000 / Scale();
const int kPatrolRecords = 1000000 / Scale();
// Not scaled, because the fill statements spread their rows with a literal "% 10000". With fewer
// rooms, some cards and records would carry the code of a room that was not inserted.
constexpr int kRooms = 10000;
const int kCards = 1000000 / Scale();

// Answers Yes where that button is offered and OK otherwise, so a question raised while a card is
// decoded or saved cannot stop the timed loop to wait for a user.
class TQuietPrompter : public TPrompter {
public:
    int Message(const TMessageRequest& request) override { return request.buttons & mbYes ? mbYes : mbOK; }
    QString FileName(const TFileRequest&) override { return QString(); }
};

// A numbers source of 0..count-1 in the dialect of the database.
QString Numbers(bool server, int count)
{
    // generate_series includes its upper bound, hence count - 1. On SQLite the source is just the
    // name g, which exists only if the statement starts with the text of NumbersWith for the same
    // count.
    if (server) return QStringLiteral("generate_series(0, %1) as g(n)").arg(count - 1);
    return QStringLiteral("g");
}
QString NumbersWith(bool server, int count)
{
    // The recursion adds n + 1 while n is below count - 1, so a count of 3 yields 0, 1 and 2, the
    // same rows as on the server. PostgreSQL needs no prefix.
    if (server) return QString();
    return QStringLiteral("with recursive g(n) as (select 0 union all select n + 1 from g where n < %1) ").arg(count - 1);
}
// Ten years of record times from 2014 on, one every 31 s (yy-mm-dd hh:mm:ss).
QString TimeOf(bool server, const QString& n)
{
    // The argument is pasted in without parentheses, so it has to bind at least as tightly as a
    // product: "n * 10" works, "n + 1" would not. The last of 10 million records falls in late
    // October 2023, before the 2025 dates of the card images, and its seconds still fit a 32-bit
    // integer. Fixing the zone to UTC keeps the server's session time zone out of the result.
    if (server) return QStringLiteral("to_char(to_timestamp(1388534400 + %1 * 31) at time zone 'UTC', 'YY-MM-DD HH24:MI:SS')").arg(n);
    return QStringLiteral("substr(strftime('%Y-%m-%d %H:%M:%S', 1388534400 + %1 * 31, 'unixepoch'), 3)").arg(n);
}
QString RoomCodeOf(bool server, const QString& n)
{
    // Twelve digits padded with zeros on both databases: 42 becomes 000000000042.
    if (server) return QStringLiteral("lpad((%1)::text, 12, '0')").arg(n);
    return QStringLiteral("printf('%012d', ") + n + ')';  // no arg(): "%01" would be taken for a placeholder
}

QStringList FillStatements(bool server)
{
    // On SQLite this text contains "%012d", so it has to go in through one arg() call with several
    // arguments, which does not scan the inserted texts again. Chained arg() calls would take its
    // "%01" for a placeholder. The cards are made in pairs: n = 6 and n = 7 both get number 3 and
    // room 3, the first with type 27, the second with type 34. Patrol times step by n * 10, so a
    // tenth of the rows covers the same ten years.
    const QString room = RoomCodeOf(server, QStringLiteral("n % 10000"));
    return {
        NumbersWith(server, kRooms) +
            QStringLiteral("insert into zqRoom(block_no, floor_no, room_code, room_name, room_status, guest_count, lock_no,"
                           " lock_type, lock_range, passage, roomtype_no) select 0, 1, %1, 'R' || n, 0, 0, n, 0, '', 0, 0 from %2")
                .arg(RoomCodeOf(server, "n"), Numbers(server, kRooms)),
        NumbersWith(server, kCards) +
            QStringLiteral("insert into zqCard(card_type, card_no, subcard_no, emp_no, emp_name, room_code, floor_no,"
                           " expire_time, card_status, oper_code, oper_time) select case n % 2 when 0 then 27 else 34 end,"
                           " n / 2, 0, 0, 'Holder', %1, 0, '2030-01-01 00:00:00', 0, '1234', '2024-01-01 00:00:00' from %2")
                .arg(RoomCodeOf(server, "(n / 2) % 10000"), Numbers(server, kCards)),
        NumbersWith(server, kOpenRecords) +
            QStringLiteral("insert into zqOpenRecord(room_code, card_type, card_no, subcard_no, card_holder, open_flag, open_time,"
                           " card_lockno, oper_name, oper_time) select %1, 27, n % 5000, 0, 'Holder', 170, %2, n % 10000,"
                           " '1234', '2024-01-01 00:00:00' from %3")
                .arg(room, TimeOf(server, "n"), Numbers(server, kOpenRecords)),
        NumbersWith(server, kPatrolRecords) +
            QStringLiteral("insert into zqpatrolrecords(card_type, card_no, subcard_no, card_holder, room_code, patrol_flag,"
                           " patrol_time) select 32, n % 20, 0, 'Guard', 'R' || (n % 10000), 0, %1 from %2")
                .arg(TimeOf(server, "n * 10"), Numbers(server, kPatrolRecords)),
    };
}

// Runs the statements in one transaction and gives up at the first that fails, returning false
// without a commit. The printed time includes LoadSystemData and the commit.
bool Fill(TdmMain& dm)
{
    QElapsedTimer clock;
    clock.start();
    dm.LoadSystemData();
    TTransaction transaction;
    QSqlQuery q(dm.Connection());
    for (const QString& sql : FillStatements(dm.IsServer()))
        if (!q.exec(sql)) {
            std::fprintf(stderr, "fill failed: %s\n", qPrintable(sql.left(120)));
            return false;
        }
    if (!transaction.Commit()) return false;
    std::fprintf(stderr, "%s: %d kept opening and %d kept patrol records in %.1f s\n", dm.IsServer() ? "PostgreSQL" : "SQLite",
                 kOpenRecords, kPatrolRecords, clock.nsecsElapsed() / 1e9);
    return true;
}

// A query card read back from lock `lock` with 437 records of guest cards, their
// times after every kept one (round shifts them, so each round's records are new).
void QueryCardImage(int round)
{
    // The image is shared and reused, so the previous round's contents are cleared before the
    // lock's block and the records are written.
    ClearReadImage();
    TLockInfoBlock info;
    info.SysCode = CurrentSystemCode();
    info.LockNo = 1234;
    PutLockInfo(ReadImage(), info);
    const QList<int> blocks = OpeningRecordBlocks();
    const QDateTime start(QDate(2025, 1, 1), QTime(0, 0));
    for (int i = 0; i < blocks.size(); ++i) {
        // Card numbers run on from round to round and wrap at 5000, the range the kept records
        // use: round 1 has 437 to 873, and round 12 starts at 5244 % 5000 = 244.
        TOpeningRecord r{27, (round * 437 + i) % 5000, 0, 170, 1234};
        // Records are a minute apart and each round starts 437 minutes after the one before, so
        // rounds adjoin without overlapping: round 1 ends at minute 873 and round 2 begins at
        // minute 874. The qint64 keeps the product from overflowing an int at high round numbers.
        PutCardTime(r.Time, start.addSecs(qint64(round) * 437 * 60 + i * 60), 6);
        PutOpeningRecord(ReadBlock(blocks[i]), r);
    }
}

void SecurityCardImage(int round)
{
    ClearReadImage();
    uint8_t* h = ReadBlock(0);
    PutBE16(h, CurrentSystemCode());
    // 32 is the card type that the kept patrol rows carry as well.
    h[2] = 32;
    PutBE16(h + 3, 7);
    // Computed last, because it covers the 15 bytes before it; a header byte changed after this
    // line would no longer match.
    h[15] = CardChecksum(h, 15);
    // The sectors come from the settings, so the settings decide how many records the card holds.
    const QList<int> blocks = PatrolRecordBlocks(Settings().StartSector, Settings().EndSector);
    const QDateTime start(QDate(2025, 1, 1), QTime(0, 0));
    for (int i = 0; i < blocks.size(); ++i) {
        TPatrolRecord r{i * 37};
        // Rounds are an hour apart and records a minute apart, so the 32 records of a round span
        // 31 minutes and cannot reach into the next. More than 60 records on a card would repeat
        // times of the following round.
        PutCardTime(r.Time, start.addSecs(qint64(round) * 3600 + i * 60), 6);
        PutPatrolRecord(ReadBlock(blocks[i]), r);
    }
}

// Shared by all the benchmarks and both databases and never set back, since rows saved by one
// benchmark stay in the tables for the next. Starting again at 1, for instance when the library
// runs a function again with more iterations, would produce records that are already kept and turn
// a measured save into mere look-ups.
int g_round = 0;

void DecodeAndSaveQueryCard(benchmark::State& state, bool server)
{
    UseBenchDatabase(server);
    TQuietPrompter prompter;
    // The prompter is a local object, so SetPrompter(nullptr) after the loop has to take the
    // pointer back before the function returns.
    SetPrompter(&prompter);
    int added = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QueryCardImage(++g_round);
        state.ResumeTiming();
        TRecordSaveCount count;
        // Decoding leaves the records in the working table, and the save takes them from there. If
        // decoding fails the save is not tried.
        if (!DecodeQueryCardRecords() || !SaveListedOpenRecords(&count)) state.SkipWithError("the card was not saved");
        added += count.Added;
    }
    SetPrompter(nullptr);
    // The sum is divided by the iterations, so 437 here means that each card was saved in full; a
    // lower figure shows that some records were taken for duplicates.
    state.counters["added"] = benchmark::Counter(added, benchmark::Counter::kAvgIterations);
}

// The two halves on their own: the decoding with its look-ups and the working table,
// and the save of the 437 new records.
void DecodeQueryCard(benchmark::State& state, bool server)
{
    UseBenchDatabase(server);
    for (auto _ : state) {
        state.PauseTiming();
        QueryCardImage(++g_round);
        state.ResumeTiming();
        if (!DecodeQueryCardRecords()) state.SkipWithError("the card was not decoded");
    }
}

void SaveNewQueryCard(benchmark::State& state, bool server)
{
    UseBenchDatabase(server);
    int added = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QueryCardImage(++g_round);
        // Decoded while the clock is stopped, so only the save of the listed records is timed.
        DecodeQueryCardRecords();
        state.ResumeTiming();
        TRecordSaveCount count;
        if (!SaveListedOpenRecords(&count)) state.SkipWithError("the card was not saved");
        added += count.Added;
    }
    state.counters["added"] = benchmark::Counter(added, benchmark::Counter::kAvgIterations);
}

// Makes no card of its own: it saves again whatever the working table still lists. That is why it
// is registered right after SaveNewQueryCard, whose last card is then both listed and kept. With
// another benchmark in between, or when run alone, it would measure something else.
void SaveKeptQueryCard(benchmark::State& state, bool server)
{
    UseBenchDatabase(server);
    TRecordSaveCount count;
    for (auto _ : state)
        if (!SaveListedOpenRecords(&count)) state.SkipWithError("the card was not saved");
    state.counters["kept_before"] = count.AlreadyKept;
}

// The same 437 rows as a save keeps, inserted one by one in one committed transaction.
void BareOpenInserts(benchmark::State& state, bool server)
{
    UseBenchDatabase(server);
    QList<TEntryRow> rows;
    for (auto _ : state) {
        state.PauseTiming();
        QueryCardImage(++g_round);
        DecodeQueryCardRecords();
        ReadEntries(rows);
        state.ResumeTiming();
        TTransaction transaction;
        for (const TEntryRow& r : rows)
            RunSQL(QStringLiteral("insert into zqOpenRecord(room_code, card_type, card_no, subcard_no, card_holder, open_flag,"
                                  " open_time, card_lockno, oper_name, oper_time) values(?,?,?,?,?,?,?,?,?,?)"),
                   {SqlText(r.RoomCode), r.CardType, r.CardNo, r.SubNo, SqlText(r.CardHolder), r.OpenFlag, r.OpenTime,
                    r.CardLockNo, SqlText(r.OperName), SqlText(r.OperTime)});
        if (!transaction.Commit()) state.SkipWithError("the rows were not inserted");
    }
    state.counters["rows"] = int(rows.size());
}

void DecodeAndSaveSecurityCard(benchmark::State& state, bool server)
{
    UseBenchDatabase(server);
    TQuietPrompter prompter;
    SetPrompter(&prompter);
    int added = 0;
    for (auto _ : state) {
        state.PauseTiming();
        SecurityCardImage(++g_round);
        state.ResumeTiming();
        TRecordSaveCount count;
        if (!DecodeSecurityCardRecords().IsDone() || !SaveListedPatrolRecords(&count)) state.SkipWithError("the card was not saved");
        added += count.Added;
    }
    SetPrompter(nullptr);
    state.counters["added"] = benchmark::Counter(added, benchmark::Counter::kAvgIterations);
}

// Its two halves: the decoding with the working table, and the save of the 32 new records.
void DecodeSecurityCard(benchmark::State& state, bool server)
{
    UseBenchDatabase(server);
    TQuietPrompter prompter;
    SetPrompter(&prompter);
    for (auto _ : state) {
        state.PauseTiming();
        SecurityCardImage(++g_round);
        state.ResumeTiming();
        if (!DecodeSecurityCardRecords().IsDone()) state.SkipWithError("the card was not decoded");
    }
    SetPrompter(nullptr);
}

void SaveNewSecurityCard(benchmark::State& state, bool server)
{
    UseBenchDatabase(server);
    TQuietPrompter prompter;
    SetPrompter(&prompter);
    int added = 0;
    for (auto _ : state) {
        state.PauseTiming();
        SecurityCardImage(++g_round);
        // Fills the working table with this round's patrol records before the clock runs again.
        DecodeSecurityCardRecords();
        state.ResumeTiming();
        TRecordSaveCount count;
        if (!SaveListedPatrolRecords(&count)) state.SkipWithError("the card was not saved");
        added += count.Added;
    }
    SetPrompter(nullptr);
    state.counters["added"] = benchmark::Counter(added, benchmark::Counter::kAvgIterations);
}

void BarePatrolInserts(benchmark::State& state, bool server)
{
    UseBenchDatabase(server);
    QList<TPatrolRow> rows;
    for (auto _ : state) {
        state.PauseTiming();
        SecurityCardImage(++g_round);
        DecodeSecurityCardRecords();
        ReadPatrols(rows);
        state.ResumeTiming();
        TTransaction transaction;
        for (const TPatrolRow& r : rows)
            RunSQL(QStringLiteral("insert into zqpatrolrecords(card_type, card_no, subcard_no, card_holder, room_code,"
                                  " patrol_flag, patrol_time) values(32,?,?,?,?,?,?)"),
                   {r.CardNo, r.SubNo, SqlText(r.CardHolder), SqlText(r.RoomName), r.PatrolFlag, r.PatrolTime});
        if (!transaction.Commit()) state.SkipWithError("the rows were not inserted");
    }
    state.counters["rows"] = int(rows.size());
}

void RegisterAll(const std::string& backend, bool server)
{
    // The order matters, because SaveKeptQueryCard works on what SaveNewQueryCard leaves behind.
    // Each std::pair turns its literal into a const char*, so names of different lengths still
    // give pairs of one type, as the braced list requires.
    for (auto [name, fn] : {std::pair{"DecodeAndSaveQueryCard/", DecodeAndSaveQueryCard},
                            std::pair{"DecodeQueryCard/", DecodeQueryCard}, std::pair{"SaveNewQueryCard/", SaveNewQueryCard},
                            std::pair{"SaveKeptQueryCard/", SaveKeptQueryCard}, std::pair{"BareOpenInserts/", BareOpenInserts},
                            std::pair{"DecodeAndSaveSecurityCard/", DecodeAndSaveSecurityCard},
                            std::pair{"DecodeSecurityCard/", DecodeSecurityCard},
                            std::pair{"SaveNewSecurityCard/", SaveNewSecurityCard},
                            std::pair{"BarePatrolInserts/", BarePatrolInserts}})
        benchmark::RegisterBenchmark((name + backend).c_str(), fn, server)->Unit(benchmark::kMillisecond)->MinTime(1.0);
}
}  // namespace

int main(int argc, char** argv)
{
    // Qt's SQL drivers are plugins and need an application object, so it is created before any
    // database is opened.
    QCoreApplication app(argc, argv);
    return RunOnBenchDatabases(argc, argv, "zvbenchrecords", Fill, RegisterAll);
}
