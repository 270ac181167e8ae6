// Keys per minute and the wait for each key through the key service with 1, 2 and 4
// key coders and 1 to 4 systems (clients on loopback), with the real pause after each
// card write. Client i asks key coder (i mod coders) + 1 for one new key of the next
// free room of the 10,000-room hotel, and asks again as soon as its answer came, for
// a fixed number of keys each. The clerk at each coder puts the next blank card on as
// soon as the encoder beeps (a device that swaps the card on its reader after each
// successful write), so the figures are the service's and the cards', not a hand's.
// On the local file and on PostgreSQL. Prints a table: keys, keys/min, the mean and
// the 95th percentile of a key's wait (request sent to answer received), and the
// ratios the goal names: keys/min of 4 coders against 1 (4 clients), and the wait of
// a key with 4 busy coders against a lone key's. The same through the web interface
// (POST /v1/keys on a kept-alive HTTP connection) with one system per coder: a
// coder at work answers a web request 409 at once, so two systems never share one.
#include "bench/common/uBenchDatabases.h"
#include "bench/common/uBenchFedCards.h"
#include "bench/common/uBenchHotel.h"
#include "bench/common/uBenchKeyHotel.h"
#include "bench/common/uBenchKeyRequest.h"
#include "bench/common/uBenchWebRequest.h"
#include "config/uGlobals.h"
#include "config/uProgramFolder.h"
#include "config/uSettings.h"
#include "db/udmMain.h"
#include "pms/uApiTokenStore.h"
#include "pms/uPmsService.h"
#include "pms/uWebKeyService.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>

namespace {
constexpr int kKeysPerClient = 6;
const int kCoderCounts[] = {1, 2, 4};
constexpr int kMaxClients = 4;

QList<QString> FreeRoomNames()
{
    QList<QString> names;
    for (const TBenchRoom& room : TBenchHotel().FreeGeneralRooms()) names << room.RoomName;
    return names;
}

struct TRun {
    int Coders = 0;
    int Clients = 0;
    int Keys = 0;
    int Failed = 0;
    double Seconds = 0;
    double MeanMs = 0;
    double P95Ms = 0;
    double KeysPerMinute() const { return Seconds > 0 ? Keys * 60.0 / Seconds : 0; }
};

QByteArray KeyRequestFor(const QString& room, int coder, const QString& departure)
{
    QByteArray kr = BenchKeyRequest(room, departure);
    return kr.replace("|KC1|", QByteArray("|KC") + QByteArray::number(coder) + '|');
}

// One client per entry; each sends its next request once its answer came. web: the
// clients speak to the web interface, else the key records.
TRun RunOne(int coders, int clients, QList<QString>& rooms, bool web)
{
    TRun run;
    run.Coders = coders;
    run.Clients = clients;
    for (int c = 1; c <= coders; ++c)
        PutFirstFedCard(BenchReaderName(c));
    QString log;
    QTextStream quiet(&log);
    TPmsService service(quiet);
    TWebKeyService front(service.Journal(), service.Coders());
    TWebListen listen;
    listen.RatePerMinute = 60000;
    QString error, token;
    const QString tokenName = QStringLiteral("bench-%1").arg(QDateTime::currentMSecsSinceEpoch());
    if (!service.Start(&error)
        || (web
            && (!front.Start(listen, &error)
                || TApiTokenStore::Add(tokenName, QStringLiteral("pms"), kAllApiRights, &token) != TTokenEdit::Ok))) {
        std::fprintf(stderr, "the service did not start: %s\n", qPrintable(error));
        return run;
    }
    const quint16 port = web ? front.ListeningPort() : service.ListeningPort();
    const QDate departureDay = QDate::currentDate().addDays(2);
    const QString departure = departureDay.toString(QStringLiteral("yyMMdd"));
    struct TClient {
        std::unique_ptr<QTcpSocket> Socket = std::make_unique<QTcpSocket>();
        TPmsFramer Framer;
        QByteArray Received;
        int Coder = 1;
        int Left = kKeysPerClient;
        QElapsedTimer Sent;
    };
    std::vector<TClient> all(clients);
    QList<double> waits;
    int open = clients;
    for (int i = 0; i < clients; ++i) {
        all[i].Coder = i % coders + 1;
        all[i].Socket->connectToHost(QHostAddress::LocalHost, port);
        all[i].Socket->waitForConnected(5000);
    }
    QElapsedTimer total;
    total.start();
    const auto send = [&](TClient& c) {
        c.Sent.start();
        const QString room = rooms.takeFirst();
        c.Socket->write(web ? BenchWebKeyRequest(room, departureDay, token, c.Coder)
                            : KeyRequestFor(room, c.Coder, departure));
        c.Socket->flush();
    };
    for (TClient& c : all) {
        const auto answered = [&](TClient* client, bool ok) {
            waits << double(client->Sent.nsecsElapsed()) / 1e6;
            ++(ok ? run.Keys : run.Failed);
            if (--client->Left > 0)
                send(*client);
            else
                --open;
        };
        QObject::connect(c.Socket.get(), &QTcpSocket::readyRead, [&, answered, client = &c] {
            if (web) {
                client->Received += client->Socket->readAll();
                while (const int status = TakeBenchWebAnswer(client->Received))
                    answered(client, status == 201);
                return;
            }
            for (const TPmsFramer::TFrame& f : client->Framer.Feed(client->Socket->readAll()))
                if (f.Body.startsWith("KA|"))
                    answered(client, f.Body.startsWith("KA|ASOK|"));
        });
        send(c);
    }
    while (open > 0 && total.elapsed() < 600000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    run.Seconds = double(total.nsecsElapsed()) / 1e9;
    std::sort(waits.begin(), waits.end());
    double sum = 0;
    for (double w : waits) sum += w;
    run.MeanMs = waits.isEmpty() ? 0 : sum / waits.size();
    run.P95Ms = waits.isEmpty() ? 0 : waits.at(std::min<qsizetype>(waits.size() - 1, qsizetype(waits.size() * 0.95)));
    return run;
}

void KeysPerCoder(benchmark::State& state, bool server)
{
    UseBenchDatabase(server);
    Settings().PmsOperator = QStringLiteral("pms");
    Settings().PmsPort = 0;
    Settings().PmsCardTimeout = 30;
    for (int c = 2; c <= 4; ++c)
        Settings().PmsEncoder[c - 2] = QStringLiteral("virtual:") + BenchReaderName(c);
    SetCardDeviceFactory(&MakeFedCardDevice);
    static QList<QString> rooms[2] = {FreeRoomNames(), FreeRoomNames()};
    QList<TRun> runs;
    for (auto _ : state)
        for (int coders : kCoderCounts)
            for (int clients = 1; clients <= kMaxClients; ++clients)
                runs << RunOne(coders, clients, rooms[server ? 1 : 0], false);
    // The web interface: one system per coder.
    QList<TRun> webRuns;
    for (int coders : kCoderCounts)
        webRuns << RunOne(coders, coders, rooms[server ? 1 : 0], true);
    SetCardDeviceFactory(nullptr);
    std::printf("\n%s: %d keys per client, the pause after each card write in real time\n", server ? "PostgreSQL" : "SQLite",
                kKeysPerClient);
    std::printf("coders clients  keys failed  seconds  keys/min  mean wait ms  p95 wait ms\n");
    double lone = 0, one4 = 0, four4 = 0, four4Wait = 0;
    for (const TRun& r : runs) {
        std::printf("%6d %7d %5d %6d %8.1f %9.1f %13.0f %12.0f\n", r.Coders, r.Clients, r.Keys, r.Failed, r.Seconds,
                    r.KeysPerMinute(), r.MeanMs, r.P95Ms);
        if (r.Coders == 1 && r.Clients == 1) lone = r.MeanMs;
        if (r.Coders == 1 && r.Clients == 4) one4 = r.KeysPerMinute();
        if (r.Coders == 4 && r.Clients == 4) {
            four4 = r.KeysPerMinute();
            four4Wait = r.MeanMs;
        }
        if (r.Failed > 0) state.SkipWithError("a key request was not answered OK");
    }
    if (one4 > 0 && lone > 0)
        std::printf("4 coders / 1 coder (4 clients): %.2fx the keys; a key with 4 busy coders waits %.2fx a lone key\n",
                    four4 / one4, four4Wait / lone);
    std::printf(
        "web interface, one system per coder:\ncoders  keys failed  seconds  keys/min  mean wait ms  p95 wait ms\n");
    double web1 = 0, web4 = 0;
    for (const TRun& r : webRuns) {
        std::printf("%6d %5d %6d %8.1f %9.1f %13.0f %12.0f\n", r.Coders, r.Keys, r.Failed, r.Seconds, r.KeysPerMinute(),
                    r.MeanMs, r.P95Ms);
        if (r.Coders == 1)
            web1 = r.KeysPerMinute();
        if (r.Coders == 4)
            web4 = r.KeysPerMinute();
        if (r.Failed > 0)
            state.SkipWithError("a web key request was not answered 201");
    }
    std::fflush(stdout);
    state.counters["web_keys_per_min_4"] = web4;
    state.counters["web_speedup4"] = web1 > 0 ? web4 / web1 : 0;
    state.counters["speedup4"] = one4 > 0 ? four4 / one4 : 0;
    state.counters["wait4_vs_lone"] = lone > 0 ? four4Wait / lone : 0;
}

void RegisterAll(const std::string& backend, bool server)
{
    benchmark::RegisterBenchmark(("KeysPerCoder/" + backend).c_str(), KeysPerCoder, server)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1);
}
}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    Globals().CurrentOperatorCode = QStringLiteral("1234");
    return RunOnBenchDatabases(argc, argv, "zvbenchcoders", FillKeyInterfaceHotel, RegisterAll);
}
