// A key request of one key through the key interface, end to end: a client on
// loopback sends KR for a free room of the 10,000-room hotel, the service checks
// it, writes the guest card on the virtual encoder (pauses off), logs request and
// answer and sends KA. Beside it the same guest card issued directly (the room's
// checks, numbering, the row, the room, the card write, the commit), so the
// difference is what the interface adds beyond the card write, and the same key
// through the web interface (POST /v1/keys on a kept-alive HTTP connection, the token
// looked up and its operator's rights read for the request). On the local file and on
// PostgreSQL.
#include "bench/common/uBenchCards.h"
#include "bench/common/uBenchDatabases.h"
#include "bench/common/uBenchHotel.h"
#include "bench/common/uBenchKeyHotel.h"
#include "bench/common/uBenchKeyRequest.h"
#include "bench/common/uBenchWebRequest.h"
#include "card/uCardDevice.h"
#include "config/uGlobals.h"
#include "config/uProgramFolder.h"
#include "config/uPrompter.h"
#include "config/uSettings.h"
#include "db/udmMain.h"
#include "issuing/uGuestStay.h"
#include "pms/uApiTokenStore.h"
#include "pms/uPmsService.h"
#include "pms/uWebKeyService.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <benchmark/benchmark.h>

#include <cstdio>

namespace {
class TQuietPrompter : public TPrompter {
public:
    int Message(const TMessageRequest& request) override { return request.buttons & mbYes ? mbYes : mbOK; }
    QString FileName(const TFileRequest&) override { return QString(); }
};

// The free rooms (clean or dirty) in order, one per key request.
QList<TBenchRoom> FreeRooms() { return TBenchHotel().FreeGeneralRooms(); }



QList<TBenchRoom>& RoomsOf(bool server)
{
    static QList<TBenchRoom> rooms[2] = {FreeRooms(), FreeRooms()};
    return rooms[server ? 1 : 0];
}

void IssueDirectly(benchmark::State& state, bool server)
{
    UseBenchDatabase(server);
    TQuietPrompter prompter;
    SetPrompter(&prompter);
    TBenchCards cards;
    int issued = 0;
    for (auto _ : state) {
        state.PauseTiming();
        cards.PutNext();
        TGuestCardRequest r;
        r.RoomCode = RoomsOf(server).takeFirst().RoomCode;
        r.Dates = StayFrom(QDateTime::currentDateTime(), 2);
        r.Guest.Name = QStringLiteral("Guest");
        state.ResumeTiming();
        issued += IssueGuestCard(DeskCardReader(), r).Outcome == TIssueOutcome::Issued;
    }
    SetPrompter(nullptr);
    if (issued != int(state.iterations())) state.SkipWithError("a card was not issued");
}

void KeyRequest(benchmark::State& state, bool server)
{
    UseBenchDatabase(server);
    Settings().PmsOperator = QStringLiteral("pms");
    Settings().PmsPort = 0;
    QString log;
    QTextStream quiet(&log);
    TPmsService service(quiet);
    QString error;
    if (!service.Start(&error)) {
        state.SkipWithError(qPrintable(error));
        return;
    }
    QTcpSocket client;
    client.connectToHost(QHostAddress::LocalHost, service.ListeningPort());
    while (client.state() != QAbstractSocket::ConnectedState) QCoreApplication::processEvents();
    TBenchCards cards;
    TPmsFramer framer;
    const QString departure = QDate::currentDate().addDays(2).toString(QStringLiteral("yyMMdd"));
    int ok = 0;
    for (auto _ : state) {
        state.PauseTiming();
        cards.PutNext();
        const QByteArray kr = BenchKeyRequest(RoomsOf(server).takeFirst().RoomName, departure);
        log.clear();
        state.ResumeTiming();
        client.write(kr);
        client.flush();
        QList<TPmsFramer::TFrame> frames;
        while (frames.isEmpty()) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
            frames = framer.Feed(client.readAll());
        }
        ok += frames.first().Body.startsWith("KA|ASOK|");
    }
    if (ok != int(state.iterations())) state.SkipWithError("a key request was not answered OK");
}

void WebKeyRequest(benchmark::State& state, bool server)
{
    UseBenchDatabase(server);
    Settings().PmsOperator = QStringLiteral("pms");
    Settings().PmsPort = 0;
    QString log;
    QTextStream quiet(&log);
    TPmsService service(quiet);  // its key coders make the keys
    QString error;
    QString token;
    const QString name = QStringLiteral("bench-%1").arg(QDateTime::currentMSecsSinceEpoch());
    if (!service.Start(&error)
        || TApiTokenStore::Add(name, QStringLiteral("pms"), kAllApiRights, &token) != TTokenEdit::Ok) {
        state.SkipWithError(error.isEmpty() ? "no token" : qPrintable(error));
        return;
    }
    TWebKeyService web(service.Journal(), service.Coders());
    TWebListen listen;
    listen.RatePerMinute = 60000;
    if (!web.Start(listen, &error)) {
        state.SkipWithError(qPrintable(error));
        return;
    }
    QTcpSocket client;
    client.connectToHost(QHostAddress::LocalHost, web.ListeningPort());
    while (client.state() != QAbstractSocket::ConnectedState)
        QCoreApplication::processEvents();
    TBenchCards cards;
    const QDate departure = QDate::currentDate().addDays(2);
    QByteArray received;
    int ok = 0;
    for (auto _ : state) {
        state.PauseTiming();
        cards.PutNext();
        const QByteArray request = BenchWebKeyRequest(RoomsOf(server).takeFirst().RoomName, departure, token);
        log.clear();
        state.ResumeTiming();
        client.write(request);
        client.flush();
        int status = 0;
        while (status == 0) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
            received += client.readAll();
            status = TakeBenchWebAnswer(received);
        }
        ok += status == 201;
    }
    if (ok != int(state.iterations()))
        state.SkipWithError("a web key request was not answered 201");
}

void RegisterAll(const std::string& backend, bool server)
{
    benchmark::RegisterBenchmark(("GuestCardDirect/" + backend).c_str(), IssueDirectly, server)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(200);
    benchmark::RegisterBenchmark(("KeyRequestOneKey/" + backend).c_str(), KeyRequest, server)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(200);
    benchmark::RegisterBenchmark(("WebKeyOneKey/" + backend).c_str(), WebKeyRequest, server)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(200);
}
}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    SetCardPauseScale(0);
    Globals().CurrentOperatorCode = QStringLiteral("1234");
    return RunOnBenchDatabases(argc, argv, "zvbenchpms", FillKeyInterfaceHotel, RegisterAll);
}
