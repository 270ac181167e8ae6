// Issuing one employee card end to end (numbering under the lock, insert, write on
// the virtual encoder with its pauses off, commit) against a zqCard of 3.6 million
// rows, on the local file and on PostgreSQL; beside it the numbering query alone and
// the bare indexed max() query it is measured against.
#include "bench/common/uBenchDatabases.h"
#include "card/device/uCardDump.h"
#include "card/device/uVirtualReader.h"
#include "card/uCardDevice.h"
#include "config/uGlobals.h"
#include "config/uProgramFolder.h"
#include "config/uPrompter.h"
#include "db/udmMain.h"
#include "issuing/uCardIssue.h"
#include "issuing/uCardNumbering.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <benchmark/benchmark.h>

#include <cstdio>

namespace {
constexpr int kRows = 3600000;

// Confirms every question, shows nothing.
class TQuietPrompter : public TPrompter {
public:
    int Message(const TMessageRequest& request) override { return request.buttons & mbYes ? mbYes : mbOK; }
    QString FileName(const TFileRequest&) override { return QString(); }
};

// 3.6 million cards in one statement per kind of database: a third employee cards
// (numbers 0..1.2 million with sub-numbers 0..2), the rest guest and floor cards.
QString FillSQL(bool server)
{
    const QString columns = QStringLiteral(
        "insert into zqCard(card_type, card_no, subcard_no, emp_no, emp_name, floor_no, expire_time, card_status,"
        " oper_code, oper_time) ");
    const QString values = QStringLiteral(
        "select case n %% 3 when 0 then 34 when 1 then 27 else 29 end, n / 3, n %% 3, n %% 500, 'Staff', n %% 25,"
        " '2030-01-01 00:00:00', 0, '1234', '2024-01-01 00:00:00' from ");
    if (server) return columns + QString(values).replace("%%", "%") + QStringLiteral("generate_series(0, %1) as g(n)").arg(kRows - 1);
    return QStringLiteral("with recursive g(n) as (select 0 union all select n + 1 from g where n < %1) ").arg(kRows - 1)
           + columns + QString(values).replace("%%", "%") + QStringLiteral("g");
}

bool Fill(TdmMain& dm)
{
    QElapsedTimer clock;
    clock.start();
    dm.LoadSystemData();
    TTransaction transaction;
    QSqlQuery q(dm.Connection());
    // The script runs as one statement of its own, past the one-statement check.
    if (!q.exec(FillSQL(dm.IsServer())) || !transaction.Commit()) {
        std::fprintf(stderr, "fill failed\n");
        return false;
    }
    std::fprintf(stderr, "%s: %d zqCard rows in %.1f s\n", dm.IsServer() ? "PostgreSQL" : "SQLite", kRows,
                 clock.nsecsElapsed() / 1e9);
    return true;
}

TCardRequest EmployeeCard()
{
    TCardRequest r;
    r.CardType = 34;
    r.HolderPicked = true;
    r.HolderNo = "7";
    r.HolderName = "Ann";
    r.Expiry = QDateTime(QDate(2031, 1, 1), QTime(0, 0));
    return r;
}

void IssueEmployeeCard(benchmark::State& state, bool server)
{
    UseBenchDatabase(server);
    TQuietPrompter prompter;
    SetPrompter(&prompter);
    TCardInfo info;
    int issued = 0;
    for (auto _ : state)
        issued += IssueCard(DeskCardReader(), EmployeeCard(), info).Outcome == TIssueOutcome::Issued;
    SetPrompter(nullptr);
    if (issued != int(state.iterations())) state.SkipWithError("a card was not issued");
}

void NumberingQuery(benchmark::State& state, bool server)
{
    UseBenchDatabase(server);
    TCardNumbers max;
    for (auto _ : state) benchmark::DoNotOptimize(GetMaxCardNumbers(34, QString(), &max));
    state.counters["card_no"] = max.CardNo;
}

void BareMaxQuery(benchmark::State& state, bool server)
{
    UseBenchDatabase(server);
    for (auto _ : state) {
        QSqlQuery q = dmMain()->NewQuery();
        q.setForwardOnly(true);
        dmMain()->OpenSQL(q, QStringLiteral("select max(card_no) from zqCard where card_type = ?"), {34});
        benchmark::DoNotOptimize(q.next());
    }
}

void RegisterAll(const std::string& backend, bool server)
{
    benchmark::RegisterBenchmark(("IssueEmployeeCard/" + backend).c_str(), IssueEmployeeCard, server)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("NumberingQuery/" + backend).c_str(), NumberingQuery, server)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark(("BareMaxQuery/" + backend).c_str(), BareMaxQuery, server)
        ->Unit(benchmark::kMicrosecond);
}
}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    SetCardPauseScale(0);
    Globals().CurrentOperatorCode = QStringLiteral("1234");
    // A blank card on the virtual encoder of the benchmark's program folder.
    const auto putCard = [] {
        const QString file = QDir(ProgramHome()).filePath(QStringLiteral("bench.mfd"));
        QString error;
        return TCardDump::Save(file, TCardDump::NewBlank(true), &error) && TVirtualReader().PutCard(file, &error);
    };
    return RunOnBenchDatabases(
        argc, argv, "zvbenchissue",
        [&](TdmMain& dm) {
            static const bool cardOnReader = putCard();  // once: both databases use the one reader
            return cardOnReader && Fill(dm);
        },
        RegisterAll);
}
