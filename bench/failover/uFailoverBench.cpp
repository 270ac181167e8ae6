// The key service issuing guest keys in a loop while its primary server is killed and
// the standby promoted (scripts/pg-standby.sh, both on the loopback interface). A
// client sends KR for one key of the next free room, one after the other, each on a
// blank card of the virtual encoder; a second thread kills the primary in the middle
// of the loop and promotes the standby at once. Printed per run and summed up, for a
// synchronous and an asynchronous standby:
//   - from the kill to the first key served again that was asked for after the kill,
//     with and without the promotion's own time (from the promote command until a
//     session on the standby sees it accept changes);
//   - the keys refused meanwhile (answered other than OK);
//   - the confirmed keys (answered OK) whose card row is missing on the new primary,
//     and the refused keys whose row is there all the same.
//
//   build/bench/bench_failover [RUNS] [KEYS_BEFORE_KILL] [KEYS_AFTER]
// Needs the PostgreSQL server binaries; the servers are its own.
#include "operators/uOperatorAdmin.h"
#include "bench/common/uBenchCards.h"
#include "bench/common/uBenchKeyRequest.h"
#include "card/uCardDevice.h"
#include "config/uActionTag.h"
#include "config/uGlobals.h"
#include "config/uPrompter.h"
#include "config/uSettings.h"
#include "db/udmMain.h"
#include "pms/uPmsRecord.h"
#include "pms/uPmsService.h"
#include "tests/common/uServerScript.h"
#include "tests/common/uTestHome.h"

#include <QCoreApplication>
#include <QDate>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTcpSocket>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

namespace {
using TClock = std::chrono::steady_clock;

double Ms(TClock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

class TQuietPrompter : public TPrompter {
public:
    int Message(const TMessageRequest& request) override { return request.buttons & mbYes ? mbYes : mbOK; }
    QString FileName(const TFileRequest&) override { return QString(); }
};

// Rooms "F-NNN" on floors 1.. of building 1, 100 a floor.
QString RoomName(int i) { return QStringLiteral("%1-%2").arg(i / 100 + 1).arg(i % 100 + 1, 3, 10, QLatin1Char('0')); }

bool FillHotel(TdmMain& dm, int rooms)
{
    dm.LoadSystemData();
    dm.EnsureDefaultRows();
    QString permissions(60, '0');
    permissions[int(TActionTag::GuestCard)] = '1';
    permissions[int(TActionTag::GroupCheckout)] = '1';
    if (!dm.RunSQL(QStringLiteral("insert into zqBlock(block_no, block_name) values(1, 'Main')"))
        || TOperatorAdmin::Add(QStringLiteral("pms"), QStringLiteral("Interface"), permissions) != TOperatorEdit::Ok)
        return false;
    TTransaction t;
    for (int i = 0; i < rooms; ++i) {
        const int floor = i / 100 + 1, number = i % 100 + 1;
        if (!dm.RunSQL(QStringLiteral("insert into zqRoom(block_no, floor_no, room_code, room_name, room_status,"
                                      " guest_count, lock_no, lock_type, lock_range, roomtype_no)"
                                      " values(1, ?, ?, ?, 0, 0, ?, 0, '', 0)"),
                       {floor, QStringLiteral("001%1%2000").arg(floor, 3, 10, QLatin1Char('0')).arg(number, 3, 10, QLatin1Char('0')),
                        RoomName(i), floor * 256 + number}))
            return false;
    }
    return t.Commit();
}


struct TKey {
    QString Room;
    QString Reason;  // of a refusal
    TClock::time_point Sent;
    TClock::time_point Answered;
    bool Ok = false;
};

struct TRunFigures {
    double KeyMs = 0;            // the median time of a key before the kill
    double KillToServedMs = 0;   // kill to the first key served again that was asked after the kill
    double PromotionMs = 0;      // from the promote command to the standby accepting changes
    int Refused = 0;             // keys answered other than OK from the kill to that key
    int Confirmed = 0;
    int ConfirmedMissing = 0;    // confirmed, but no row on the new primary
    int RefusedButStored = 0;    // refused, but the row is on the new primary
    bool Ok = false;
};

// Sends KR for one key and waits for its KA.
bool AskKey(QTcpSocket& client, TPmsFramer& framer, const QString& room, const QString& departure, bool* ok,
            QString* reason)
{
    client.write(BenchKeyRequest(room, departure));
    client.flush();
    const auto deadline = TClock::now() + std::chrono::seconds(120);
    while (TClock::now() < deadline) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        for (const TPmsFramer::TFrame& f : framer.Feed(client.readAll())) {
            TPmsRecord answer;
            if (ParsePmsRecord(f.Body, &answer) == TPmsParse::Ok && answer.Type == QLatin1String("KA")) {
                *ok = answer.Value(QStringLiteral("AS")) == QLatin1String("OK");
                *reason = answer.Value(QStringLiteral("CT"));
                return true;
            }
        }
    }
    return false;
}

TRunFigures RunOnce(bool synchronous, int before, int after)
{
    TRunFigures figures;
    TStandbyPair pair(synchronous);
    if (!pair.Ok()) {
        std::fprintf(stderr, "the servers did not start: %s\n", qPrintable(pair.Error()));
        return figures;
    }
    TTestHome home(true);
    home.UseLanguage(QStringLiteral("English.ini"));
    TQuietPrompter prompter;
    SetPrompter(&prompter);
    TSettings& s = Settings();
    s.DatabaseType = 1;
    s.ServerHosts = pair.Servers();
    s.ServerUser = pair.User();
    s.ServerPassword = pair.Password();
    s.ServerDatabase = QStringLiteral("zv_failover");
    s.TableSQL = SourcePath(QStringLiteral("db/schema/diZora56.dat"));
    s.ReaderType = 0;
    s.PmsOperator = QStringLiteral("pms");
    s.PmsPort = 0;
    s.PmsCardTimeout = 10;
    TdmMain dm;
    dm.AllowNewDatabase(s.ServerDatabase);
    if (!dm.CreateSqlDatabase() || !dm.ConnectDatabase(1) || !FillHotel(dm, before + after + 200)) {
        std::fprintf(stderr, "the hotel could not be made: %s\n", qPrintable(dm.LastConnectError()));
        SetPrompter(nullptr);
        return figures;
    }
    QString log;
    QTextStream quiet(&log);
    TPmsService service(quiet);
    QString error;
    if (!service.Start(&error)) {
        std::fprintf(stderr, "the key service did not start: %s\n", qPrintable(error));
        SetPrompter(nullptr);
        return figures;
    }
    QTcpSocket client;
    client.connectToHost(QHostAddress::LocalHost, service.ListeningPort());
    while (client.state() != QAbstractSocket::ConnectedState)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    TPmsFramer framer;
    TBenchCards cards;
    const QString departure = QDate::currentDate().addDays(2).toString(QStringLiteral("yyMMdd"));

    // The failure, from its own thread, a moment after the key before it was asked for.
    // (std::system: the thread has no event loop for a QProcess.)
    // It lands at a random moment of a key: up to the time a key took before.
    std::atomic<bool> go{false}, done{false};
    std::atomic<long> delayUs{0};
    TClock::time_point killed, promoteStart, promoted;
    const std::string command =
        "bash '" + SourcePath(QStringLiteral("scripts/pg-standby.sh")).toStdString() + "' %1 '" + pair.Dir().toStdString() + "' >/dev/null";
    const std::string kill = QString::fromStdString(command).arg(QStringLiteral("kill")).toStdString();
    const std::string promote = QString::fromStdString(command).arg(QStringLiteral("promote")).toStdString();
    std::thread failure([&] {
        // A session of its own on the standby tells when it has taken over: the
        // script's promote returns only at its next look (every 100 ms).
        bool watched = false;
        {
            QSqlDatabase standby = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("watch"));
            standby.setHostName(QStringLiteral("127.0.0.1"));
            standby.setPort(pair.StandbyPort());
            standby.setDatabaseName(QStringLiteral("postgres"));
            standby.setUserName(pair.User());
            standby.setPassword(pair.Password());
            watched = standby.open();
            while (!go)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            std::this_thread::sleep_for(std::chrono::microseconds(delayUs.load()));
            if (std::system(kill.c_str()) != 0)
                std::fprintf(stderr, "bench_failover: the kill of the primary failed\n");
            killed = TClock::now();
            promoteStart = TClock::now();
            std::thread promoting([&] {
                if (std::system(promote.c_str()) != 0)
                    std::fprintf(stderr, "bench_failover: the promotion failed\n");
            });
            QSqlQuery q(standby);
            while (watched && q.exec(QStringLiteral("select pg_is_in_recovery()")) && q.next() && q.value(0).toBool())
                std::this_thread::sleep_for(std::chrono::microseconds(500));
            promoted = TClock::now();
            promoting.join();
            if (!watched)
                promoted = TClock::now();  // no session: the script's return stands for it
            q = QSqlQuery();
            standby.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("watch"));
        done = true;
    });

    std::vector<TKey> keys;
    int servedAfterKill = 0;
    for (int i = 0; servedAfterKill < after && i < before + after + 200; ++i) {
        if (i == before) {
            std::vector<double> took;
            for (const TKey& k : keys)
                took.push_back(Ms(k.Answered - k.Sent));
            std::sort(took.begin(), took.end());
            figures.KeyMs = took[took.size() / 2];
            delayUs = long(QRandomGenerator::global()->bounded(figures.KeyMs * 1000.0));
            go = true;
        }
        cards.PutNew();
        TKey key;
        key.Room = RoomName(i);
        key.Sent = TClock::now();
        if (!AskKey(client, framer, key.Room, departure, &key.Ok, &key.Reason)) {
            std::fprintf(stderr, "no answer to a key request\n");
            break;
        }
        key.Answered = TClock::now();
        keys.push_back(key);
        if (done && key.Ok && key.Sent > killed)
            ++servedAfterKill;
    }
    go = true;
    failure.join();

    bool firstFound = false;
    for (const TKey& key : keys) {
        const bool afterKill = key.Answered > killed;
        if (afterKill && !firstFound) {
            if (key.Ok && key.Sent > killed) {
                figures.KillToServedMs = Ms(key.Answered - killed);
                firstFound = true;
            } else if (!key.Ok) {
                ++figures.Refused;
                std::printf("  refused after %.0f ms: %s\n", Ms(key.Answered - killed), qPrintable(key.Reason));
            }
        }
    }
    figures.PromotionMs = Ms(promoted - promoteStart);

    // What the new primary has of every key.
    for (const TKey& key : keys) {
        QSqlQuery q = dm.NewQuery();
        int rows = -1;
        if (dm.OpenSQL(q, QStringLiteral("select count(*) from zqCard c join zqRoom r on r.room_code = c.room_code"
                                         " where c.card_type = 27 and r.room_name = ?"),
                       {key.Room})
            && q.next())
            rows = q.value(0).toInt();
        if (key.Ok) {
            ++figures.Confirmed;
            figures.ConfirmedMissing += rows == 1 ? 0 : 1;
        } else {
            figures.RefusedButStored += rows > 0 ? 1 : 0;
        }
    }
    figures.Ok = firstFound;
    client.disconnectFromHost();
    SetPrompter(nullptr);
    return figures;
}

double Median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

void RunMode(bool synchronous, int runs, int before, int after)
{
    const char* mode = synchronous ? "synchronous" : "asynchronous";
    std::vector<double> total, promotion, without;
    int refused = 0, confirmed = 0, missing = 0, stored = 0, failed = 0;
    for (int run = 1; run <= runs; ++run) {
        const TRunFigures f = RunOnce(synchronous, before, after);
        if (!f.Ok) {
            ++failed;
            std::printf("%s run %d: no key was served after the kill\n", mode, run);
            continue;
        }
        std::printf("%s run %d: a key %.0f ms; kill to first key served %.0f ms (promotion %.0f ms, without it %.0f ms),"
                    " refused %d, confirmed %d, confirmed missing %d, refused but stored %d\n",
                    mode, run, f.KeyMs, f.KillToServedMs, f.PromotionMs, f.KillToServedMs - f.PromotionMs, f.Refused,
                    f.Confirmed, f.ConfirmedMissing, f.RefusedButStored);
        std::fflush(stdout);
        total.push_back(f.KillToServedMs);
        promotion.push_back(f.PromotionMs);
        without.push_back(f.KillToServedMs - f.PromotionMs);
        refused += f.Refused;
        confirmed += f.Confirmed;
        missing += f.ConfirmedMissing;
        stored += f.RefusedButStored;
    }
    std::printf("%s standby, %d runs (%d failed): kill to first key served median %.0f ms, max %.0f ms;"
                " promotion median %.0f ms; without the promotion median %.0f ms, max %.0f ms;"
                " keys refused %d in all; confirmed keys %d, missing on the new primary %d;"
                " refused keys stored all the same %d\n",
                mode, runs, failed, Median(total), total.empty() ? 0 : *std::max_element(total.begin(), total.end()),
                Median(promotion), Median(without),
                without.empty() ? 0 : *std::max_element(without.begin(), without.end()), refused, confirmed, missing,
                stored);
}
}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    SetCardPauseScale(0);
    Globals().CurrentOperatorCode = QStringLiteral("1234");
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const int before = argc > 2 ? std::max(1, std::atoi(argv[2])) : 50;
    const int after = argc > 3 ? std::max(1, std::atoi(argv[3])) : 20;
    RunMode(true, runs, before, after);
    RunMode(false, runs, before, after);
    return 0;
}
