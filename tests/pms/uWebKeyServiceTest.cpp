// The web key interface with real HTTP clients (QNetworkAccessManager, and a raw
// socket for what no client library sends) against the running service on loopback,
// on both databases and the virtual encoder: a stay made, read, extended and ended;
// every refusal with its status and problem document; tokens, their rights and their
// operator's permissions checked on every request; the card a web request makes
// against the card the keycard records make; HTTPS with a certificate made by openssl
// for the test; malformed and oversized requests; the OpenAPI document against the
// routes.
#include "pms/uWebKeyService.h"
#include "card/device/uCardDump.h"
#include "config/uIniFile.h"
#include "config/uLanguage.h"
#include "db/uOperatorLog.h"
#include "operators/uOperatorAdmin.h"
#include "pms/uApiTokenStore.h"
#include "pms/uKeyCoders.h"
#include "pms/uPmsJournal.h"
#include "pms/uPmsService.h"
#include "tests/issuing/uStayFixture.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QSslSocket>
#include <QStandardPaths>
#include <QTcpServer>
#include <QThread>

#include <csignal>

namespace {
// Has to stay above the card timeouts the tests set (1, 3 or 5 seconds), so that the service's own
// answer to a missing card arrives before the client gives up.
constexpr int kWaitMs = 15000;

// Runs the event loop (the service lives on this thread) until `done` or the time is up.
bool WaitUntil(const std::function<bool()>& done, int ms = kWaitMs)
{
    // The condition is asked before the clock, so it runs at least once. It may run many times,
    // and several callers use that to collect bytes in it.
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > ms)
            return false;
        // Client and service share this thread, so a plain blocking wait would stop both. The call
        // returns at once when nothing is pending, and the short sleep after it keeps the loop
        // from spinning.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(2);
    }
    return true;
}

// Error is filled only when no HTTP status came or the time ran out. A 404 is an ordinary reply
// with an empty Error.
struct TReply {
    int Status = 0;  // 0: no answer
    QByteArray Body;
    QByteArray ContentType;
    // Names are stored in lower case, so look them up as "retry-after", not "Retry-After".
    QMap<QByteArray, QByteArray> Headers;
    QString Error;
    // A body that is not a JSON object gives an empty object, so a test then fails on the missing
    // value and not on the parsing.
    QJsonObject Json() const { return QJsonDocument::fromJson(Body).object(); }
};

// A property management system's HTTP client.
class TWebClient {
public:
    // The base is scheme, host and port without a closing slash, since each path begins with one.
    explicit TWebClient(QString base) : m_base(std::move(base)) {}
    // The first certificate added replaces the system's authorities for this client's later
    // requests; until then Qt's default configuration applies.
    void TrustCertificate(const QSslCertificate& c) { m_ca << c; }

    // Sends without waiting; Wait gives the answer.
    QNetworkReply* Start(const QByteArray& method, const QString& path, const QByteArray& body = {},
                         const QString& token = {})
    {
        // The path may carry a query, as in /v1/stays/101?clearCard=true; QUrl splits it off.
        QNetworkRequest request(QUrl(m_base + path));
        if (!body.isEmpty())
            request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
        if (!token.isEmpty())
            request.setRawHeader("Authorization", "Bearer " + token.toLatin1());
        if (!m_ca.isEmpty()) {
            QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
            tls.setCaCertificates(m_ca);
            request.setSslConfiguration(tls);
        }
        // One call for all methods, PATCH and a DELETE with a query included. The reply is a child
        // of the manager, so dropping the client also drops a request that is still open.
        return m_nam.sendCustomRequest(request, method, body);
    }
    TReply Wait(QNetworkReply* reply)
    {
        TReply r;
        if (!WaitUntil([reply] { return reply->isFinished(); })) {
            r.Error = "no answer in time";
            // Ends the request, so that the reading below works on a finished reply. Error is
            // already set and is not overwritten further down.
            reply->abort();
        }
        // Without a status line the attribute is an invalid variant, which converts to 0.
        r.Status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        r.Body = reply->readAll();
        r.ContentType = reply->header(QNetworkRequest::ContentTypeHeader).toByteArray();
        for (const auto& pair : reply->rawHeaderPairs())
            r.Headers.insert(pair.first.toLower(), pair.second);
        // Qt reports 4xx and 5xx answers as errors too. Asking for status 0 keeps Error for
        // failures of the connection, such as a TLS handshake that did not succeed.
        if (r.Error.isEmpty() && reply->error() != QNetworkReply::NoError && r.Status == 0)
            r.Error = reply->errorString();
        // The reply is gone after the next turn of the event loop, so Wait may be called only once
        // for each Start.
        reply->deleteLater();
        return r;
    }
    TReply Send(const QByteArray& method, const QString& path, const QByteArray& body = {}, const QString& token = {})
    {
        return Wait(Start(method, path, body, token));
    }

private:
    QString m_base;
    QNetworkAccessManager m_nam;
    QList<QSslCertificate> m_ca;
};

// The bytes a raw connection gets back for `bytes` (until the service closes it, or
// the first complete answer with its Content-Length).
QByteArray RawExchange(quint16 port, const QByteArray& bytes)
{
    // A new connection for each call, closed when the socket leaves scope. If it cannot connect
    // the result is empty, which StatusOf turns into 0.
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    if (!WaitUntil([&] { return socket.state() == QAbstractSocket::ConnectedState; }))
        return {};
    socket.write(bytes);
    QByteArray got;
    // The outcome of the wait is not looked at: when the time is up, the caller gets whatever has
    // arrived and its checks fail on that.
    WaitUntil([&] {
        got += socket.readAll();
        const int end = got.indexOf("\r\n\r\n");
        // Until the blank line has come there is no length to go by, and only a close by the
        // service ends the wait.
        if (end < 0)
            return socket.state() == QAbstractSocket::UnconnectedState;
        // The lower-case copy has the same length, so its positions hold in the original. For
        // "HTTP/1.1 200 OK", "Content-Length: 2" and the body "{}", the name is found at 17, the
        // number is the one character at 33, the header ends at 34, and the answer is complete at
        // 34 + 4 + 2 = 40 bytes. Without the header the length counts as 0.
        const int at = got.toLower().indexOf("content-length: ");
        const int length = at < 0 ? 0 : got.mid(at + 16, got.indexOf("\r\n", at) - at - 16).toInt();
        return got.size() >= end + 4 + length;
    });
    return got;
}

// In "HTTP/1.1 200 OK" the code takes the three characters from position 9. Anything that is not a
// number there, or an empty response, gives 0.
int StatusOf(const QByteArray& response) { return response.mid(9, 3).toInt(); }

QJsonObject BodyOf(const QByteArray& response)
{
    // Takes everything after the first blank line as the body, so it suits a single response only;
    // two in a row would not parse and would give an empty object.
    return QJsonDocument::fromJson(response.mid(response.indexOf("\r\n\r\n") + 4)).object();
}

QByteArray Json(const QJsonObject& o) { return QJsonDocument(o).toJson(QJsonDocument::Compact); }

QString Iso(const QDate& d) { return d.toString(Qt::ISODate); }
}  // namespace

// The service under test runs inside the test process. Requests go in through client or a raw
// socket, and the outcome is read from the database through db.dm and from the card files that
// stand for the cards on the encoder.
class WebKeyServiceTest : public StayTest {
protected:
    void SetUp() override
    {
        StayTest::SetUp();
        // A skip or a fatal failure in the base's SetUp only returns from that function, so both
        // have to be asked for before its database is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        // ExpectProblem compares the details of a problem with the texts of this language, so they
        // have to be loaded before a request is sent.
        db.home->CopyLanguages();
        db.home->UseLanguage("English.ini");
        // One character for each action, at the position of its tag's value; '1' grants it. These
        // three cover making keys, checking out and reading a card.
        QString permissions(60, '0');
        permissions[int(TActionTag::GuestCard)] = '1';
        permissions[int(TActionTag::GroupCheckout)] = '1';
        permissions[int(TActionTag::CheckCard)] = '1';
        ASSERT_EQ(TOperatorAdmin::Add("pms", "Interface", permissions), TOperatorEdit::Ok);
        // The token's operator is not the keycard records' one: its keys are its own.
        ASSERT_EQ(TOperatorAdmin::Add("front", "Front Desk", permissions), TOperatorEdit::Ok);
        // An operator without a single permission, for the refusals that depend on the operator
        // and not on the token.
        ASSERT_EQ(TOperatorAdmin::Add("clerk", "Clerk", QString(60, '0')), TOperatorEdit::Ok);
        // The token is handed out in the clear here and kept in the member, as the requests need
        // it in this form.
        ASSERT_EQ(TApiTokenStore::Add("cloud", "front", kAllApiRights, &token), TTokenEdit::Ok);
        Settings().PmsCardTimeout = 5;
        Settings().PmsOperator = "pms";
        // Port 0 lets the system choose a free one; ListeningPort tells which.
        Settings().PmsPort = 0;
        // Two days ahead leaves room for a stay that begins tomorrow and still lasts a night.
        departure = QDate::currentDate().addDays(2);
    }
    void TearDown() override
    {
        // The order is spelled out because the members' own destruction would end records before
        // web, the reverse of their declaration. The client goes first, while the service it talks
        // to still exists.
        client.reset();
        web.reset();  // its prompter goes before the keycard service's
        records.reset();
        StayTest::TearDown();
    }
    // The rate per token well above what a test sends, unless the test is about it.
    static TWebListen Loopback()
    {
        TWebListen listen;
        // 60000 a minute is 1000 a second, more than requests sent one after the other will reach.
        listen.RatePerMinute = 60000;
        return listen;
    }
    // Returns whether the service started, so that a test can stop with ASSERT_TRUE. The client is
    // made here and not in SetUp, because scheme and port are known only after the start.
    bool StartWeb(TWebListen listen = Loopback())
    {
        web = std::make_unique<TWebKeyService>(journal, coders);
        QString error;
        const bool ok = web->Start(listen, &error);
        EXPECT_TRUE(ok) << error.toStdString();
        if (ok)
            client = std::make_unique<TWebClient>(
                QStringLiteral("%1://127.0.0.1:%2").arg(web->Secure() ? "https" : "http").arg(web->ListeningPort()));
        return ok;
    }
    QByteArray KeyBody(const QString& room, int count = 1) const
    {
        // The values come back in the tests: 11:30 in validUntil, "female" as guest_sex 1, and the
        // reservation in guest_memo. The departure carries no time zone.
        return Json({{"room", room},
                     {"departure", Iso(departure) + "T11:30:00"},
                     {"count", count},
                     {"guest", QJsonObject{{"name", "Miller"}, {"sex", "female"}, {"passport", "X123"}}},
                     {"reservation", "4711"}});
    }
    // Only makes the file. The card lies on the encoder once PutCard or PutCardFile is called with
    // it.
    QString BlankCard(const QString& name)
    {
        const QString file = db.home->File(name + ".mfd");
        QString error;
        EXPECT_TRUE(TCardDump::Save(file, TCardDump::NewBlank(true), &error)) << qPrintable(error);
        return file;
    }
    // A file that does not load fails the test but still returns, with whatever the load left in
    // the array.
    QByteArray Dump(const QString& file)
    {
        QByteArray dump;
        QString error;
        EXPECT_TRUE(TCardDump::Load(file, dump, &error)) << qPrintable(error);
        return dump;
    }
    // Gives "operator | description", oldest first, so positions follow the order of the requests.
    // The argument is an SQL LIKE pattern in which % stands for any text.
    QStringList LogRows(const QString& like)
    {
        QStringList rows;
        QSqlQuery q = db.dm->NewQuery();
        EXPECT_TRUE(db.dm->OpenSQL(q,
                                   "select log_operator, log_description from zqLog where log_description like ?"
                                   " order by log_index",
                                   {like}));
        while (q.next())
            rows << q.value(0).toString() + " | " + q.value(1).toString();
        return rows;
    }
    void ExpectProblem(const TReply& r, int status, const QString& key, const QStringList& values = {})
    {
        EXPECT_EQ(r.Status, status) << r.Body.toStdString() << r.Error.toStdString();
        EXPECT_EQ(r.ContentType, "application/problem+json");
        const QJsonObject p = r.Json();
        EXPECT_EQ(p.value("status").toInt(), status);
        EXPECT_EQ(p.value("key").toString(), key);
        // The type follows from the key: PMS_MSG_3005 gives urn:zuvuri:problem:pms_msg_3005.
        EXPECT_EQ(p.value("type").toString(), "urn:zuvuri:problem:" + key.toLower());
        EXPECT_FALSE(p.value("title").toString().isEmpty());
        // Values are those the service fills into the message, in order. Without them the detail
        // has to be the language text exactly as it stands.
        EXPECT_EQ(p.value("detail").toString(), values.isEmpty() ? LangText(key) : LangFormat(LangText(key), values));
    }

    QString token;
    QDate departure;
    // Text, stream, journal and coders are declared in the order they need each other: each is
    // built on the one before, and they are destroyed the other way round.
    QString logText;
    QTextStream logStream{&logText};
    TPmsJournal journal{logStream, false};
    TKeyCoders coders{journal};
    std::unique_ptr<TWebKeyService> web;
    std::unique_ptr<TPmsService> records;
    std::unique_ptr<TWebClient> client;
};

TEST_P(WebKeyServiceTest, AStayMadeReadExtendedAndEndedOverHttp)
{
    ASSERT_TRUE(StartWeb());
    EXPECT_EQ(client->Send("GET", "/v1/health").Json().value("status").toString(), "ok");

    // Two keys: the first card lies on the encoder, the second is put on once the first is written.
    QNetworkReply* pending = client->Start("POST", "/v1/keys", KeyBody("101", 2), token);
    // The row in the database is the sign that the first card is written. Changing the card
    // earlier could disturb that writing.
    ASSERT_TRUE(WaitUntil([this] { return GuestRows(kRoom101).size() == 1; }));
    EXPECT_FALSE(pending->isFinished()) << "answered before the second key";
    // A file of its own, so that the first card keeps its key.
    const QString second = BlankCard("second");
    QString error;
    ASSERT_TRUE(TVirtualReader().PutCard(second, &error));
    TReply made = client->Wait(pending);
    ASSERT_EQ(made.Status, 201) << made.Body.toStdString();
    EXPECT_EQ(made.ContentType, "application/json");
    const QString until = Iso(departure) + "T11:30:00";
    // Compared as parsed objects, so spacing and the order of members do not matter. Both keys
    // share the card number and differ in sub, 0 and 1.
    EXPECT_EQ(made.Json(),
              QJsonDocument::fromJson(R"({"keys": [{"card": 40002, "sub": 0, "validUntil": ")" + until.toUtf8()
                                      + R"("}, {"card": 40002, "sub": 1, "validUntil": ")" + until.toUtf8() + R"("}]})")
                  .object());
    // As the later steps show, a row is card type, card number, subcard and two flags. The first
    // flag falls to 0 at the check-out, and the second becomes 1 for the key that was cleared.
    EXPECT_EQ(GuestRows(kRoom101), (QStringList{"27/40002/0/1/0", "27/40002/1/1/0"}));
    QSqlQuery q = db.dm->NewQuery();
    ASSERT_TRUE(db.dm->OpenSQL(q,
                               "select emp_name, guest_sex, guest_passport, guest_memo, oper_code from zqCard"
                               " where subcard_no = 1 and room_code = ?",
                               {kRoom101})
                && q.next());
    // The guest's details are on the second key as well, and the operator is the token's, not the
    // "pms" of the settings.
    EXPECT_EQ(QStringList({q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString(),
                           q.value(4).toString()}),
              (QStringList{"Miller", "1", "X123", "4711", "front"}));
    q.finish();  // a statement left open would keep this connection on what it saw (the workers write)

    // The rooms as the desk shows them.
    TReply room = client->Send("GET", "/v1/rooms/101", {}, token);
    ASSERT_EQ(room.Status, 200);
    EXPECT_EQ(room.Json().value("status").toString(), "occupied");
    EXPECT_EQ(room.Json().value("guests").toInt(), 2);
    EXPECT_EQ(room.Json().value("lockNo").toInt(), 257);
    const QJsonArray rooms = client->Send("GET", "/v1/rooms", {}, token).Json().value("rooms").toArray();
    EXPECT_EQ(rooms.size(), StayRooms().size());
    EXPECT_EQ(rooms.at(0).toObject().value("room").toString(), "101");

    // What lies on the encoder: the second key, as the card check explains it.
    TReply card = client->Send("GET", "/v1/encoders/1/card", {}, token);
    ASSERT_EQ(card.Status, 200) << card.Body.toStdString();
    EXPECT_EQ(card.Json().value("cardType").toInt(), 27);
    EXPECT_TRUE(card.Json().value("stayActive").toBool());
    EXPECT_EQ(card.Json().value("card").toInt(), 40002);
    EXPECT_EQ(card.Json().value("sub").toInt(), 1);
    // The first four bytes of the dump are the card's serial, given as eight upper-case
    // hexadecimal digits.
    EXPECT_EQ(card.Json().value("serial").toString(), QString::fromLatin1(Dump(second).left(4).toHex().toUpper()));
    EXPECT_FALSE(card.Json().value("fields").toArray().isEmpty());

    // A relet of the key on the encoder.
    TReply relet = client->Send("PATCH", "/v1/stays/101", Json({{"departure", Iso(departure.addDays(2))}}), token);
    ASSERT_EQ(relet.Status, 200) << relet.Body.toStdString();
    const QJsonObject key = relet.Json().value("keys").toArray().at(0).toObject();
    EXPECT_EQ(key.value("sub").toInt(), 1);
    EXPECT_EQ(key.value("validUntil").toString(), Iso(departure.addDays(2)) + "T12:00:00");
    // Only the key on the encoder is made anew: row 1 turns from type 27 to 14, while subcard 0
    // keeps its row.
    EXPECT_EQ(GuestRows(kRoom101).value(1), "14/40002/1/1/0");

    // The check-out of the room, the key on the encoder cleared.
    TReply out = client->Send("DELETE", "/v1/stays/101?clearCard=true", {}, token);
    ASSERT_EQ(out.Status, 200) << out.Body.toStdString();
    // Both keys of the room are checked out, though only the one on the encoder can be cleared.
    EXPECT_EQ(out.Json().value("checkedOut").toInt(), 2);
    EXPECT_EQ(GuestRows(kRoom101), (QStringList{"27/40002/0/0/0", "14/40002/1/0/1"}));
    EXPECT_EQ(RoomState(kRoom101), "1/0");

    // Every key request and its answer in the operator log, as the token's operator and naming it.
    const QStringList log = LogRows("Key interface % token cloud:%");
    // POST, PATCH and DELETE with an entry each for request and answer make 3 x 2 = 6; the GET
    // requests leave none of these. So log[4] is the third request.
    ASSERT_EQ(log.size(), 6) << log.join("\n").toStdString();
    // The logged body leaves out the guest and has its members in alphabetical order.
    EXPECT_EQ(log[0], "front | Key interface request from token cloud: POST /v1/keys {\"count\":2,\"departure\":\""
                          + until + "\",\"reservation\":\"4711\",\"room\":\"101\"}");
    EXPECT_TRUE(log[1].startsWith("front | Key interface answer to token cloud: 201 {\"keys\""))
        << log[1].toStdString();
    EXPECT_EQ(log[4], "front | Key interface request from token cloud: DELETE /v1/stays/101?clearCard=true");
    EXPECT_FALSE(logText.contains("Miller")) << "no guest name on the service's log stream";
}

TEST_P(WebKeyServiceTest, AClientGoneAfterItsFirstKeyGetsNoSecond)
{
    ASSERT_TRUE(StartWeb());
    // A raw socket, because the test has to break the connection in the middle of a request.
    QTcpSocket pms;
    pms.connectToHost(QHostAddress::LocalHost, web->ListeningPort());
    ASSERT_TRUE(WaitUntil([&] { return pms.state() == QAbstractSocket::ConnectedState; }));
    const QByteArray body = KeyBody("101", 3);
    pms.write("POST /v1/keys HTTP/1.1\r\nAuthorization: Bearer " + token.toLatin1()
              + "\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body);
    // Breaking off only after the first row is there fixes the outcome at one key of the three.
    ASSERT_TRUE(WaitUntil([this] { return GuestRows(kRoom101).size() == 1; }));
    // Closes at once, without waiting for anything still to be sent or received.
    pms.abort();
    // The worker let the request go (its Done came back): a card put on now stays blank.
    ASSERT_TRUE(WaitUntil([this] { return logText.contains("the client is gone"); }));
    PutCardFile(BlankCard("second"));
    EXPECT_EQ(GuestRows(kRoom101), QStringList{"27/40002/0/1/0"});
    // The operator log keeps how far the request came, so the one key made can be accounted for.
    EXPECT_EQ(LogRows("%went away after 1 of 3 keys for room 101%").size(), 1);
    // The service goes on.
    EXPECT_EQ(client->Send("GET", "/v1/rooms/101", {}, token).Json().value("guests").toInt(), 1);
}

TEST_P(WebKeyServiceTest, RefusalsAnswerWithTheirStatusAndProblemDocument)
{
    // Short, so that a case that came to wait for a card would soon be over.
    Settings().PmsCardTimeout = 1;
    ASSERT_TRUE(StartWeb());
    const QString until = Iso(departure);
    struct TCase {
        QByteArray method;
        QString path;
        QByteArray body;
        int status;
        const char* key;
    };
    // The cases share one blank card, and the last needs it still blank, so none before it may
    // write a key. An unknown room is 404 in a body as in a path; an unknown encoder is 404 in a
    // path but 422 in a body. The other 422 answers are requests that are well formed but do not
    // fit the room, the stay or the card.
    const TCase cases[] = {
        {"POST", "/v1/keys", Json({{"room", "999"}, {"departure", until}}), 404, "PMS_MSG_3005"},
        {"POST", "/v1/keys", Json({{"room", "103"}, {"departure", until}}), 422, "CARD_MSG_1022"},   // booked
        {"POST", "/v1/keys", Json({{"room", "104"}, {"departure", until}}), 422, "CARD_MSG_0051"},   // disabled
        {"POST", "/v1/keys", Json({{"room", "Gate"}, {"departure", until}}), 422, "CARD_MSG_0050"},  // common door
        {"POST", "/v1/keys", Json({{"room", "101"}, {"departure", Iso(QDate::currentDate().addDays(-1)) + "T00:00"}}),
         422, "CARD_MSG_0076"},
        {"POST", "/v1/keys", Json({{"room", "101"}, {"extra", true}}), 422, "CARD_MSG_3002"},  // nobody stays
        {"POST", "/v1/keys", Json({{"room", "101"}, {"departure", until}, {"encoder", 3}}), 422, "PMS_MSG_3008"},
        {"DELETE", "/v1/stays/101", {}, 422, "CARD_MSG_3002"},
        {"DELETE", "/v1/stays/999", {}, 404, "PMS_MSG_3005"},
        {"GET", "/v1/rooms/999", {}, 404, "PMS_MSG_3005"},
        {"GET", "/v1/encoders/3/card", {}, 404, "PMS_MSG_3008"},
        {"PATCH", "/v1/stays/101", Json({{"departure", until}}), 422, "CARD_MSG_0084"},  // a blank card
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE((c.method + " " + c.path + " " + c.body).toStdString());
        ExpectProblem(client->Send(c.method, c.path, c.body, token), c.status, c.key);
    }
    EXPECT_TRUE(GuestRows(kRoom101).isEmpty());

    // No card in time; meanwhile a request for the encoder at work is answered at once.
    TakeCardAway();
    // Longer than the 1 above: the encoder has to be still at work while the next requests are
    // sent and answered.
    Settings().PmsCardTimeout = 3;
    QNetworkReply* waiting = client->Start("POST", "/v1/keys", KeyBody("101"), token);
    TReply reading;
    // Until the POST has reached the encoder, the read finds it free and without a card and
    // answers 404. Asking again until the status changes waits for the moment the encoder is
    // taken, without a fixed delay.
    ASSERT_TRUE(WaitUntil([&] {
        reading = client->Send("GET", "/v1/encoders/1/card", {}, token);
        return reading.Status != 404;
    }));
    ExpectProblem(reading, 409, "PMS_MSG_3110");
    TReply busy = client->Send("POST", "/v1/keys", KeyBody("102"), token);
    ExpectProblem(busy, 409, "PMS_MSG_3110");
    EXPECT_EQ(busy.Headers.value("retry-after"), "5");
    // The first request was not disturbed by the two refused ones and ends by its own timeout.
    ExpectProblem(client->Wait(waiting), 408, "PMS_MSG_3003");
    // 404 again and not 409: the encoder was released when the waiting request ended.
    ExpectProblem(client->Send("GET", "/v1/encoders/1/card", {}, token), 404, "PMS_MSG_3111");
    EXPECT_TRUE(GuestRows(kRoom101).isEmpty());
}

TEST_P(WebKeyServiceTest, TheCardOfAWebRequestIsTheCardOfTheSameKeyRecord)
{
    // A stay that begins tomorrow begins at Gust.CheckInTime: both cards carry the same times.
    const QDate arrival = QDate::currentDate().addDays(1);
    records = std::make_unique<TPmsService>(logStream);
    QString error;
    ASSERT_TRUE(records->Start(&error)) << error.toStdString();
    // The same blank card twice (the scrambling of the card's blocks depends on its serial).
    const QString byRecord = cardFile;
    const QString byWeb = db.home->File("web.mfd");
    // Copied before the record is sent, while the card is still blank; afterwards the copy would
    // already carry the key.
    ASSERT_TRUE(QFile::copy(byRecord, byWeb));
    QTcpSocket pms;
    pms.connectToHost(QHostAddress::LocalHost, records->ListeningPort());
    ASSERT_TRUE(WaitUntil([&] { return pms.state() == QAbstractSocket::ConnectedState; }));
    // One record between the two framing characters, its fields separated by |. Dates are six
    // digits, so 5 January 2030 goes out as 300105, and the values match the JSON request further
    // down.
    pms.write(kPmsStx
              + ("KR|KC1|KTN|RN101|GA" + arrival.toString("yyMMdd") + "|GD" + departure.toString("yyMMdd")
                 + "|DT11:30|GNMiller|")
                    .toUtf8()
              + kPmsEtx);
    QByteArray answer;
    // The answer can arrive in pieces, so it is collected until the closing character is there.
    ASSERT_TRUE(WaitUntil([&] {
        answer += pms.readAll();
        return answer.contains(kPmsEtx);
    }));
    ASSERT_TRUE(answer.contains("ASOK")) << answer.toStdString();
    const QByteArray recordDump = Dump(byRecord);
    pms.disconnectFromHost();
    // The keycard service is ended before the web interface starts, so that the second run has the
    // encoder to itself.
    records.reset();

    // The same stay again from scratch, through the web interface on the copy of the blank card.
    db.Run("delete from zqCard");
    db.Run("update zqRoom set room_status = 0, guest_count = 0 where room_code = ?", {kRoom101});
    ASSERT_TRUE(StartWeb());
    PutCardFile(byWeb);
    TReply made = client->Send("POST", "/v1/keys",
                               Json({{"room", "101"},
                                     {"arrival", Iso(arrival)},
                                     {"departure", Iso(departure) + "T11:30"},
                                     {"guest", QJsonObject{{"name", "Miller"}}}}),
                               token);
    ASSERT_EQ(made.Status, 201) << made.Body.toStdString();
    const QByteArray webDump = Dump(byWeb);
    // In hexadecimal, so that a difference can be read in the test's output.
    EXPECT_EQ(webDump.toHex(), recordDump.toHex());
    // The first 16 bytes contain the serial and are left out, so that another serial alone cannot
    // pass for a written card.
    EXPECT_NE(webDump.mid(16), TCardDump::NewBlank(true).mid(16)) << "a card was written";
}

TEST_P(WebKeyServiceTest, TokensRightsAndPermissionsAreCheckedOnEveryRequest)
{
    TWebListen listen;
    listen.RatePerMinute = 1;  // a burst of 5, then one a minute
    QString readOnly, clerkToken;
    // The two tokens separate the two checks: this one lacks the rights but its operator has the
    // permissions, and the clerk's is the other way round.
    ASSERT_EQ(TApiTokenStore::Add("kiosk", "front", int(TApiRight::Read), &readOnly), TTokenEdit::Ok);
    ASSERT_EQ(TApiTokenStore::Add("clerk", "Clerk", kAllApiRights, &clerkToken), TTokenEdit::Ok);
    ASSERT_TRUE(StartWeb(listen));
    TakeCardAway();  // no key is written here: every request is refused before its card
    const QByteArray body = KeyBody("102");

    TReply none = client->Send("POST", "/v1/keys", body);
    ExpectProblem(none, 401, "PMS_MSG_3103");
    // A 401 has to say which kind of authentication is expected, and HTTP does this with this
    // header.
    EXPECT_EQ(none.Headers.value("www-authenticate"), "Bearer realm=\"zuvuri\"");
    // One character too many makes it an unknown token, which gets the same answer as none at all.
    ExpectProblem(client->Send("POST", "/v1/keys", body, token + "x"), 401, "PMS_MSG_3103");
    // The token's own rights, then its operator's permissions.
    ExpectProblem(client->Send("POST", "/v1/keys", body, readOnly), 403, "PMS_MSG_3104", {"kiosk", "read"});
    // Reading a room needs only the token's right, while reading the card on the encoder also
    // needs a permission of the operator.
    EXPECT_EQ(client->Send("GET", "/v1/rooms/102", {}, clerkToken).Status, 200);
    ExpectProblem(client->Send("POST", "/v1/keys", body, clerkToken), 403, "PMS_MSG_3105", {"clerk"});
    ExpectProblem(client->Send("GET", "/v1/encoders/1/card", {}, clerkToken), 403, "PMS_MSG_3105", {"clerk"});

    // The operator loses the Guest Card permission while the service runs: the next request is refused.
    QString permissions(60, '0');
    permissions[int(TActionTag::GroupCheckout)] = '1';
    ASSERT_EQ(TOperatorAdmin::Modify("front", "Front Desk", permissions), TOperatorEdit::Ok);
    ExpectProblem(client->Send("POST", "/v1/keys", body, token), 403, "PMS_MSG_3105", {"front"});
    EXPECT_EQ(LogRows("Key interface answer to token cloud: 403 POST /v1/keys").size(), 1);
    // A revoked token, and a token whose operator was deleted.
    ASSERT_EQ(TApiTokenStore::Revoke("CLOUD"), TTokenEdit::Ok);
    // A revoked token is no longer known, hence 401. The clerk's token below is still valid and
    // only its operator is gone, hence 403.
    ExpectProblem(client->Send("GET", "/v1/rooms", {}, token), 401, "PMS_MSG_3103");
    ASSERT_EQ(TOperatorAdmin::Delete("clerk", "1234"), TOperatorEdit::Ok);
    // The fourth request with this token. A sixth within the same minute would meet the rate limit
    // and answer 429 instead of the status tested.
    ExpectProblem(client->Send("GET", "/v1/rooms", {}, clerkToken), 403, "PMS_MSG_3105", {"clerk"});
    EXPECT_TRUE(GuestRows(kRoom102).isEmpty());

    // The rate per token: the kiosk has used one request of its burst of 5.
    QList<int> statuses;
    TReply limited;
    for (int i = 0; i < 5; ++i) {
        limited = client->Send("GET", "/v1/rooms/102", {}, readOnly);
        statuses << limited.Status;
    }
    // A burst of 5 less the one request used leaves four answers of 200, and the fifth is refused.
    EXPECT_EQ(statuses, (QList<int>{200, 200, 200, 200, 429}));
    // At one request a minute the next is at most 60 seconds away; the bound of 50 leaves ten
    // seconds for the time the test itself has taken.
    EXPECT_GE(limited.Headers.value("retry-after").toInt(), 50);
    EXPECT_EQ(limited.Json().value("key").toString(), "PMS_MSG_3106");
    // Another token is not held back, nor are the routes without a token.
    EXPECT_EQ(client->Send("GET", "/v1/health").Status, 200);
}

TEST_P(WebKeyServiceTest, MalformedAndOversizedRequestsAreAnsweredAndTheServiceGoesOn)
{
    ASSERT_TRUE(StartWeb());
    const quint16 port = web->ListeningPort();
    const QByteArray auth = "Authorization: Bearer " + token.toLatin1() + "\r\n";
    // Adds correct headers and the matching length, so that only the body can be the reason for
    // the refusal.
    auto post = [&](const QByteArray& body) {
        return "POST /v1/keys HTTP/1.1\r\nHost: x\r\n" + auth + "Content-Length: " + QByteArray::number(body.size())
               + "\r\n\r\n" + body;
    };
    struct TCase {
        QByteArray request;
        int status;
        const char* key;  // the problem's message key, when the body was read
    };
    // The cases follow the way a request is read: request line and headers, length of the body,
    // JSON, single fields, and routes last. PMS_MSG_3101 stands for a request that cannot be read,
    // PMS_MSG_3102 for a field or parameter that is unknown, absent or out of range, such as 30
    // February. The 413 is decided by the announced length alone, as no body is sent. The last two
    // carry no token and still get 404 and 405, so the route is checked before the token.
    const TCase cases[] = {
        {"hello\r\n\r\n", 400, "PMS_MSG_3101"},
        {"GET /v1/health HTTP/2.0\r\n\r\n", 505, "PMS_MSG_3101"},
        {"GET http://elsewhere/v1/health HTTP/1.1\r\n\r\n", 400, "PMS_MSG_3101"},
        {"GET //elsewhere/v1/health HTTP/1.1\r\n\r\n", 400, "PMS_MSG_3101"},
        {"GET /v1/health HTTP/1.1\r\nNo colon here\r\n\r\n", 400, "PMS_MSG_3101"},
        {"GET /v1/health HTTP/1.1\r\nX: " + QByteArray(9000, 'a') + "\r\n\r\n", 431, "PMS_MSG_3101"},
        {"POST /v1/keys HTTP/1.1\r\n" + auth + "\r\n", 411, "PMS_MSG_3101"},
        {"POST /v1/keys HTTP/1.1\r\n" + auth + "Content-Length: 1000000\r\n\r\n", 413, "PMS_MSG_3107"},
        {"POST /v1/keys HTTP/1.1\r\n" + auth + "Content-Length: 1\r\nContent-Length: 2\r\n\r\nab", 400, "PMS_MSG_3101"},
        {"POST /v1/keys HTTP/1.1\r\n" + auth + "Content-Length: -5\r\n\r\n", 400, "PMS_MSG_3101"},
        {"POST /v1/keys HTTP/1.1\r\n" + auth + "Transfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n0\r\n\r\n", 501,
         "PMS_MSG_3101"},
        {post("{\"room\": \"101\""), 400, "PMS_MSG_3101"},
        {post("[1, 2]"), 400, "PMS_MSG_3101"},
        {post(QByteArray(3000, '[')), 400, "PMS_MSG_3101"},
        {post("\xff\xfe{}"), 400, "PMS_MSG_3101"},
        {post("{\"room\": \"101\", \"departure\": \"2030-01-01\", \"colour\": \"red\"}"), 400, "PMS_MSG_3102"},
        {post("{\"room\": 101, \"departure\": \"2030-01-01\"}"), 400, "PMS_MSG_3102"},
        {post("{\"room\": \"101\", \"departure\": \"tomorrow\"}"), 400, "PMS_MSG_3102"},
        {post("{\"room\": \"101\", \"departure\": \"2030-02-30\"}"), 400, "PMS_MSG_3102"},
        {post("{\"room\": \"101\"}"), 400, "PMS_MSG_3102"},
        {post("{\"room\": \"101\", \"departure\": \"2030-01-01\", \"count\": 1.5}"), 400, "PMS_MSG_3102"},
        {post("{\"room\": \"101\", \"departure\": \"2030-01-01\", \"count\": 256}"), 400, "PMS_MSG_3102"},
        {post("{\"room\": \"101\", \"departure\": \"2030-01-01\", \"encoder\": 0}"), 400, "PMS_MSG_3102"},
        {post("{\"room\": \"101\", \"departure\": \"2030-01-01\", \"guest\": {\"sex\": \"x\"}}"), 400, "PMS_MSG_3102"},
        {post("{\"room\": \"101\", \"departure\": \"2030-01-01\", \"guest\": {\"name\": \"a\\u0001b\"}}"), 400,
         "PMS_MSG_3102"},
        {post("{\"room\": \"" + QByteArray(21, '1') + "\", \"departure\": \"2030-01-01\"}"), 400, "PMS_MSG_3102"},
        {"DELETE /v1/stays/101?clearCard=maybe HTTP/1.1\r\n" + auth + "\r\n", 400, "PMS_MSG_3102"},
        {"GET /v1/nothing HTTP/1.1\r\n\r\n", 404, "PMS_MSG_3108"},
        {"PUT /v1/keys HTTP/1.1\r\nContent-Length: 0\r\n\r\n", 405, "PMS_MSG_3109"},
    };
    for (const TCase& c : cases) {
        // Cut at 80 bytes because one of the requests has a header of 9000.
        SCOPED_TRACE(c.request.left(80).toStdString());
        // Each case has its own connection, so what one leaves unread cannot spoil the next.
        const QByteArray response = RawExchange(port, c.request);
        EXPECT_EQ(StatusOf(response), c.status) << response.left(300).toStdString();
        EXPECT_EQ(BodyOf(response).value("key").toString(), c.key);
        // And the service still serves.
        EXPECT_EQ(StatusOf(RawExchange(port, "GET /v1/health HTTP/1.1\r\n\r\n")), 200);
    }
    EXPECT_EQ(StatusOf(RawExchange(port, "PUT /v1/keys HTTP/1.1\r\nContent-Length: 0\r\n\r\n")), 405);
    // A 405 has to name the methods the path does take.
    EXPECT_TRUE(
        RawExchange(port, "PUT /v1/keys HTTP/1.1\r\nContent-Length: 0\r\n\r\n").contains("\r\nAllow: POST\r\n"));
    EXPECT_TRUE(GuestRows(kRoom101).isEmpty());
    // A connection that sends half a request and nothing more does not hold the service.
    QTcpSocket idle;
    idle.connectToHost(QHostAddress::LocalHost, port);
    // Written while the socket is still connecting: Qt keeps the bytes and sends them while the
    // request below runs the event loop.
    idle.write("GET /v1/health HTTP/1.1\r\n");
    EXPECT_EQ(client->Send("GET", "/v1/health").Status, 200);
    // Two requests in one write on a kept-alive connection are both answered, in order.
    QTcpSocket both;
    both.connectToHost(QHostAddress::LocalHost, port);
    // The first request stays open because that is the default of HTTP/1.1. The second asks for
    // the close, which is what ends the wait below.
    both.write("GET /v1/health HTTP/1.1\r\n\r\nGET /v1/nothing HTTP/1.1\r\nConnection: close\r\n\r\n");
    QByteArray answers;
    EXPECT_TRUE(WaitUntil([&] {
        answers += both.readAll();
        return both.state() == QAbstractSocket::UnconnectedState;
    }));
    // StatusOf reads the first status line, so 200 here and the 404 further on prove the order.
    EXPECT_EQ(StatusOf(answers), 200);
    EXPECT_EQ(answers.count("HTTP/1.1 "), 2);
    EXPECT_TRUE(answers.contains("HTTP/1.1 404 Not Found")) << answers.toStdString();
}

TEST_P(WebKeyServiceTest, HttpsWithACertificateMadeForTheTest)
{
    if (QStandardPaths::findExecutable("openssl").isEmpty())
        GTEST_SKIP() << "openssl is not installed";
    const QString cert = db.home->File("api.crt");
    const QString key = db.home->File("api.key");
    QProcess openssl;
    openssl.start("openssl", {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", key, "-out", cert, "-days",
                              "2", "-subj", "/CN=localhost", "-addext", "subjectAltName=IP:127.0.0.1,DNS:localhost"});
    ASSERT_TRUE(openssl.waitForFinished(60000));
    ASSERT_EQ(openssl.exitCode(), 0) << openssl.readAllStandardError().toStdString();

    // Off the loopback address plain HTTP is refused; a key that does not load too.
    TWebListen open;
    open.Address = "0.0.0.0";
    TWebKeyService refused(journal, coders);
    QString error;
    EXPECT_FALSE(refused.Start(open, &error));
    EXPECT_TRUE(error.contains("not a loopback address")) << error.toStdString();
    TWebListen wrongKey;
    wrongKey.Certificate = cert;
    // A certificate file holds no private key, so loading it as one fails, and the message has to
    // name the setting concerned.
    wrongKey.PrivateKey = cert;
    TWebKeyService noKey(journal, coders);
    EXPECT_FALSE(noKey.Start(wrongKey, &error));
    EXPECT_TRUE(error.contains("PrivateKey")) << error.toStdString();

    TWebListen tls = Loopback();
    tls.Certificate = cert;
    tls.PrivateKey = key;
    ASSERT_TRUE(StartWeb(tls));
    ASSERT_TRUE(web->Secure());
    // A client that does not know the certificate refuses it; one that trusts it is served.
    TReply untrusted = client->Send("GET", "/v1/health");
    EXPECT_EQ(untrusted.Status, 0);
    client = std::make_unique<TWebClient>(QStringLiteral("https://127.0.0.1:%1").arg(web->ListeningPort()));
    // If the file could not be read, value(0) gives a null certificate instead of failing, and the
    // request after it shows the error.
    client->TrustCertificate(QSslCertificate::fromPath(cert).value(0));
    TReply health = client->Send("GET", "/v1/health");
    EXPECT_EQ(health.Status, 200) << health.Error.toStdString();
    TReply made = client->Send("POST", "/v1/keys", KeyBody("101"), token);
    EXPECT_EQ(made.Status, 201) << made.Body.toStdString() << made.Error.toStdString();
    EXPECT_EQ(GuestRows(kRoom101).size(), 1);
    // Plain HTTP to the HTTPS port gets no answer.
    EXPECT_NE(StatusOf(RawExchange(web->ListeningPort(), "GET /v1/health HTTP/1.1\r\n\r\n")), 200);
}

// zuvuri-pms as a process of its own with [Api] set, on the test's program folder:
// --check names the web interface, and curl, as a property management system's script
// would, makes a key over HTTPS with the certificate it was given to trust; SIGTERM
// ends the service cleanly.
TEST_P(WebKeyServiceTest, TheServiceProcessServesTheWebInterfaceToCurl)
{
    for (const char* tool : {"openssl", "curl"})
        if (QStandardPaths::findExecutable(tool).isEmpty())
            GTEST_SKIP() << tool << " is not installed";
    const QString cert = db.home->File("api.crt");
    const QString key = db.home->File("api.key");
    QProcess openssl;
    openssl.start("openssl", {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", key, "-out", cert, "-days",
                              "2", "-subj", "/CN=localhost", "-addext", "subjectAltName=IP:127.0.0.1"});
    ASSERT_TRUE(openssl.waitForFinished(60000));
    ASSERT_EQ(openssl.exitCode(), 0);
    quint16 ports[2] = {};
    {
        // Both are held open together, so the system has to give two different ports. They are
        // closed at the end of the block, which frees the ports for the service.
        QTcpServer a, b;
        ASSERT_TRUE(a.listen(QHostAddress::LocalHost, 0) && b.listen(QHostAddress::LocalHost, 0));
        ports[0] = a.serverPort();
        ports[1] = b.serverPort();
    }
    TIniFile ini(db.home->File("Setup.ini"));
    // Points the process at the database of this test, so that its rows can be checked from here.
    WriteToolDatabase(ini);
    ini.WriteInteger("Reader", "Type", 0);
    ini.WriteString("Pms", "Operator", "pms");
    ini.WriteInteger("Pms", "Port", ports[0]);
    ini.WriteInteger("Pms", "CardTimeout", 10);
    ini.WriteInteger("Api", "Port", ports[1]);
    ini.WriteString("Api", "Certificate", cert);
    ini.WriteString("Api", "PrivateKey", key);
    ASSERT_TRUE(ini.UpdateFile());
    const QString api = QStringLiteral("https://127.0.0.1:%1/v1").arg(ports[1]);
    // The -w option adds a line with the status after the body, so the last line is the code and
    // all before it the body: {"keys":[]} and then 201 gives 201 and {"keys":[]}. When no
    // connection is made curl writes 000, which becomes 0.
    const auto curl = [&](const QStringList& args) {
        QProcess p;
        p.start("curl", QStringList{"-sS", "--cacert", cert, "-w", "\n%{http_code}"} + args);
        // Blocking is fine here, since the service is another process and does not need this
        // thread's event loop.
        p.waitForFinished(30000);
        const QString out = QString::fromUtf8(p.readAllStandardOutput());
        return QPair<int, QString>(out.section('\n', -1).toInt(), out.section('\n', 0, -2));
    };

    QProcess check;
    // Run before the service starts; afterwards the port would be in use and not reported as free.
    check.start(QStringLiteral(ZV_PMS_TOOL), {"--home", db.home->Path(), "--check"});
    ASSERT_TRUE(check.waitForFinished(60000));
    const QString checked = QString::fromUtf8(check.readAllStandardOutput());
    EXPECT_EQ(check.exitCode(), 0) << checked.toStdString() << check.readAllStandardError().toStdString();
    EXPECT_TRUE(checked.contains(QStringLiteral("web interface   https://127.0.0.1:%1: free").arg(ports[1])))
        << checked.toStdString();

    QProcess service;
    service.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    service.start(QStringLiteral(ZV_PMS_TOOL), {"--home", db.home->Path()});
    // The process needs time to start, so the health route is asked again until it answers.
    ASSERT_TRUE(WaitUntil([&] { return curl({api + "/health"}).first == 200; }, 30000))
        << "the web interface never answered";
    const auto made = curl({"-H", "Authorization: Bearer " + token, "-H", "Content-Type: application/json", "--data",
                            QString::fromUtf8(KeyBody("101")), api + "/keys"});
    EXPECT_EQ(made.first, 201) << made.second.toStdString();
    EXPECT_EQ(QJsonDocument::fromJson(made.second.toUtf8()).object().value("keys").toArray().size(), 1);
    EXPECT_EQ(curl({"-H", "Authorization: Bearer " + token + "x", api + "/rooms"}).first, 401);
    EXPECT_EQ(GuestRows(kRoom101), QStringList{"27/40002/0/1/0"});
    ::kill(pid_t(service.processId()), SIGTERM);
    ASSERT_TRUE(service.waitForFinished(20000));
    // A process that died of the signal would count as a crash exit, so a normal exit with code 0
    // shows that it handled SIGTERM itself.
    EXPECT_EQ(service.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(service.exitCode(), 0);
}

TEST_P(WebKeyServiceTest, TheOpenApiDocumentDescribesTheRoutesTheServerHas)
{
    ASSERT_TRUE(StartWeb());
    TReply served = client->Send("GET", "/v1/openapi.json");
    ASSERT_EQ(served.Status, 200);
    QFile tree(QStringLiteral(ZV_SOURCE_DIR "/pms/api/openapi.json"));
    ASSERT_TRUE(tree.open(QIODevice::ReadOnly));
    EXPECT_EQ(served.Body, tree.readAll()) << "the document served is the one in the tree";
    const QJsonObject doc = served.Json();
    EXPECT_EQ(doc.value("openapi").toString(), "3.1.0");
    QStringList documented;
    const QJsonObject paths = doc.value("paths").toObject();
    for (auto p = paths.begin(); p != paths.end(); ++p) {
        const QJsonObject ops = p.value().toObject();
        for (auto op = ops.begin(); op != ops.end(); ++op) {
            // Each member under a path is taken for a method. A member such as shared parameters
            // would turn up here as a route the server does not have.
            documented << op.key().toUpper() + " " + p.key();
            const QJsonObject responses = op.value().toObject().value("responses").toObject();
            EXPECT_FALSE(responses.isEmpty()) << p.key().toStdString();
            // A route that needs a token documents its refusal; the others are open.
            const bool open = op.value().toObject().contains("security");
            EXPECT_EQ(responses.contains("401"), !open) << op.key().toStdString() << " " << p.key().toStdString();
        }
    }
    QStringList routes;
    // The same rule from the server's side: a route that needs no right has to carry a security
    // member of its own in the document, the others must not.
    for (const TWebRoute& r : WebRoutes()) {
        routes << QString::fromLatin1(r.Method) + " " + r.Pattern;
        const QJsonObject op =
            paths.value(r.Pattern).toObject().value(QString::fromLatin1(r.Method).toLower()).toObject();
        EXPECT_EQ(op.contains("security"), r.Right == 0) << r.Pattern.toStdString();
    }
    documented.sort();
    routes.sort();
    // Sorted, because the order carries no meaning. Equality works both ways: no route without its
    // description, and no description without a route.
    EXPECT_EQ(documented, routes);
}

// Two databases and a single second value make 2 x 1 = 2 runs of each test.
INSTANTIATE_TEST_SUITE_P(Cards, WebKeyServiceTest,
                         ::testing::Combine(::testing::Values(TBackend::Sqlite, TBackend::Postgres),
                                            ::testing::Values(0)),
                         TIssuingParamName());
