#include "pms/uWebKeyService.h"

#include "card/layout/uReadKinds.h"
#include "card/store/uCardOperations.h"
#include "config/uGlobals.h"
#include "config/uLanguage.h"
#include "config/uSettings.h"
#include "db/uOperatorLog.h"
#include "db/udmMain.h"
#include "issuing/uCardCheck.h"
#include "issuing/uCardOnReader.h"
#include "operators/uOperatorStore.h"
#include "pms/uApiTokenStore.h"
#include "pms/uPmsEncoder.h"
#include "pms/uPmsOperator.h"

#include <QDateTime>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSslKey>
#include <QSslSocket>

static void InitApiResource() { Q_INIT_RESOURCE(api); }

namespace {
const QByteArray kJson = QByteArrayLiteral("application/json");

qint64 NowMs() { return QDateTime::currentMSecsSinceEpoch(); }

QString StatusName(int status)
{
    static const char* const names[] = {"clean", "dirty", "booked", "occupied", "reserved", "disabled"};
    return status >= 0 && status < 6 ? QLatin1String(names[status]) : QStringLiteral("unknown");
}

QJsonObject RoomJson(const TStayRoom& r)
{
    return QJsonObject{{QStringLiteral("room"), r.RoomName},
                       {QStringLiteral("building"), r.BlockName},
                       {QStringLiteral("floor"), r.FloorNo},
                       {QStringLiteral("lockNo"), r.LockNo},
                       {QStringLiteral("status"), StatusName(r.Status)},
                       {QStringLiteral("statusCode"), r.Status},
                       {QStringLiteral("guests"), r.GuestCount}};
}

THttpResponse JsonResponse(int status, const QByteArray& body)
{
    THttpResponse r;
    r.Status = status;
    r.Body = body;
    return r;
}

THttpResponse ProblemResponse(const TWebProblem& p)
{
    THttpResponse r = JsonResponse(p.Status, ProblemJson(p));
    r.ContentType = "application/problem+json";
    return r;
}

bool IsStatementFailure(const QString& key)
{
    return key == QLatin1String("DB_MSG_0001") || key == QLatin1String("DB_MSG_0002");
}

// The answer of a key step that did not succeed, by why.
TWebProblem ProblemOf(const TKeyOutcome& o)
{
    TWebProblem p;
    p.Key = o.ReasonKey;
    p.Detail = o.Reason;
    p.Made = o.Made;
    switch (o.Status) {
    case TKeyStatus::UnknownRoom: p.Status = 404; break;
    case TKeyStatus::Busy: p.Status = o.ReasonKey == QLatin1String("PMS_MSG_3003") ? 408 : 409; break;
    default: p.Status = IsStatementFailure(o.ReasonKey) ? 500 : 422; break;
    }
    return p;
}

QString Printable(const QByteArray& bytes)
{
    QString text = QString::fromUtf8(bytes).simplified();
    for (QChar& c : text)
        if (c.unicode() < 0x20)
            c = QLatin1Char('.');
    return text;
}
// Who asked, as the operator log and the journal name a web request.
QString AskerOf(const QString& tokenName) { return QStringLiteral("token ") + tokenName; }

// The request as the operator log keeps it: the method, the path and the body without
// the guest's details (the room and the numbers are enough).
QString RequestLogText(const THttpRequest& request)
{
    QJsonObject body = QJsonDocument::fromJson(request.Body).object();
    body.remove(QStringLiteral("guest"));
    const QString query = request.Query.toString(QUrl::FullyDecoded);
    QString text = QStringLiteral("%1 %2").arg(QString::fromLatin1(request.Method), request.Path);
    if (!query.isEmpty())
        text += QLatin1Char('?') + query;
    if (!body.isEmpty())
        text += QLatin1Char(' ') + Printable(QJsonDocument(body).toJson(QJsonDocument::Compact));
    return text;
}

QString ResponseLogText(const THttpResponse& response)
{
    return QStringLiteral("%1 %2").arg(response.Status).arg(Printable(response.Body));
}

// The answer of a key job, by its outcome (plain code: the workers log it too).
THttpResponse KeyResponse(TWebAction action, const QString& room, const TKeyOutcome& outcome)
{
    if (outcome.Status != TKeyStatus::Ok)
        return ProblemResponse(ProblemOf(outcome));
    if (action == TWebAction::CheckOut)
        return JsonResponse(200, QJsonDocument(QJsonObject{{QStringLiteral("room"), room},
                                                           {QStringLiteral("checkedOut"), outcome.Keys}})
                                     .toJson(QJsonDocument::Compact));
    return JsonResponse(action == TWebAction::MakeKeys ? 201 : 200, KeysJson(outcome.Made));
}
}  // namespace

TWebListen WebListenSettings()
{
    const TSettings& s = Settings();
    TWebListen l;
    l.Address = s.ApiAddress;
    l.Port = quint16(s.ApiPort);
    l.Certificate = s.ApiCertificate;
    l.PrivateKey = s.ApiPrivateKey;
    l.RatePerMinute = s.ApiRatePerMinute;
    return l;
}

// The listening socket: with a TLS configuration every connection is a QSslSocket
// that starts its handshake at once.
class TWebServer : public QTcpServer {
public:
    bool Secure = false;
    QSslConfiguration Tls;

protected:
    void incomingConnection(qintptr descriptor) override
    {
        if (!Secure) {
            QTcpServer::incomingConnection(descriptor);
            return;
        }
        auto* socket = new QSslSocket(this);
        if (!socket->setSocketDescriptor(descriptor)) {
            delete socket;
            return;
        }
        socket->setSslConfiguration(Tls);
        addPendingConnection(socket);
        socket->startServerEncryption();
    }
};

struct TWebConnection {
    QPointer<QTcpSocket> Socket;
    std::shared_ptr<std::atomic_bool> Gone = std::make_shared<std::atomic_bool>(false);
    QString Name;
    THttpParser Parser;
    bool Busy = false;  // a request is being answered
    bool KeepAlive = true;
    QTimer Idle;
};

TWebKeyService::TWebKeyService(TPmsJournal& journal, TKeyCoders& coders, QObject* parent)
    : QObject(parent),
      m_journal(journal),
      m_coders(coders)
{
    InitApiResource();
}

TWebKeyService::~TWebKeyService()
{
    for (const auto& c : m_connections) {
        c->Gone->store(true);
        if (c->Socket)
            c->Socket->disconnect(this);
    }
}

void TWebKeyService::Note(TPmsPriority priority, const QString& line)
{
    m_journal.Write(priority, QStringLiteral("web ") + line);
}

quint16 TWebKeyService::ListeningPort() const { return m_server ? m_server->serverPort() : 0; }

bool WebTlsOf(const TWebListen& listen, QSslConfiguration* tls, bool* secure, QString* error)
{
    const QHostAddress address(listen.Address);
    if (address.isNull()) {
        *error = QStringLiteral("[Api] Address %1 is no address").arg(listen.Address);
        return false;
    }
    *secure = !listen.Certificate.isEmpty() || !listen.PrivateKey.isEmpty();
    if (!*secure) {
        if (address.isLoopback())
            return true;
        *error = QStringLiteral("[Api] Address %1 is not a loopback address: set [Api] Certificate and PrivateKey "
                                "for HTTPS")
                     .arg(listen.Address);
        return false;
    }
    const QList<QSslCertificate> chain = QSslCertificate::fromPath(listen.Certificate, QSsl::Pem);
    if (chain.isEmpty()) {
        *error = QStringLiteral("[Api] Certificate %1 holds no PEM certificate").arg(listen.Certificate);
        return false;
    }
    QFile keyFile(listen.PrivateKey);
    if (!keyFile.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("[Api] PrivateKey %1: %2").arg(listen.PrivateKey, keyFile.errorString());
        return false;
    }
    const QByteArray pem = keyFile.readAll();
    QSslKey key(pem, QSsl::Rsa, QSsl::Pem);
    if (key.isNull())
        key = QSslKey(pem, QSsl::Ec, QSsl::Pem);
    if (key.isNull()) {
        *error = QStringLiteral("[Api] PrivateKey %1 holds no unencrypted RSA or EC key").arg(listen.PrivateKey);
        return false;
    }
    *tls = QSslConfiguration::defaultConfiguration();
    tls->setLocalCertificateChain(chain);
    tls->setPrivateKey(key);
    tls->setProtocol(QSsl::TlsV1_2OrLater);
    tls->setPeerVerifyMode(QSslSocket::VerifyNone);  // clients show a token, not a certificate
    return true;
}

bool TWebKeyService::Start(const TWebListen& listen, QString* error)
{
    m_server = std::make_unique<TWebServer>();
    m_ratePerMinute = qMax(1, listen.RatePerMinute);
    if (!WebTlsOf(listen, &m_server->Tls, &m_server->Secure, error))
        return false;
    m_secure = m_server->Secure;
    m_server->setMaxPendingConnections(kWebMaxConnections);
    if (!m_server->listen(QHostAddress(listen.Address), listen.Port)) {
        *error = QStringLiteral("[Api] %1:%2: %3").arg(listen.Address).arg(listen.Port).arg(m_server->errorString());
        return false;
    }
    connect(m_server.get(), &QTcpServer::newConnection, this, &TWebKeyService::Accept);
    if (!m_prompter)
        m_prompter = std::make_unique<TPmsPrompter>([this](TMsgKind kind, const QString& text) {
            Note(kind == TMsgKind::Error ? TPmsPriority::Error : TPmsPriority::Warning, text.simplified());
        });
    Note(TPmsPriority::Info, QStringLiteral("listening on %1://%2:%3")
                                 .arg(m_secure ? QStringLiteral("https") : QStringLiteral("http"), listen.Address)
                                 .arg(m_server->serverPort()));
    return true;
}

void TWebKeyService::Accept()
{
    while (QTcpSocket* socket = m_server->nextPendingConnection()) {
        if (m_connections.size() >= kWebMaxConnections) {
            Note(TPmsPriority::Notice, QStringLiteral("%1 refused: %2 connections are open")
                                           .arg(socket->peerAddress().toString())
                                           .arg(kWebMaxConnections));
            socket->abort();
            socket->deleteLater();
            continue;
        }
        Adopt(socket);
    }
}

void TWebKeyService::Adopt(QTcpSocket* socket)
{
    auto c = std::make_shared<TWebConnection>();
    c->Socket = socket;
    c->Name = QStringLiteral("%1:%2").arg(socket->peerAddress().toString()).arg(socket->peerPort());
    c->Idle.setSingleShot(true);
    m_connections << c;
    std::weak_ptr<TWebConnection> weak = c;
    connect(&c->Idle, &QTimer::timeout, this, [this, weak] {
        if (auto p = weak.lock(); p && !p->Busy)
            Drop(p);
    });
    connect(socket, &QTcpSocket::readyRead, this, [this, weak] {
        if (auto p = weak.lock())
            Read(p);
    });
    connect(socket, &QTcpSocket::disconnected, this, [this, weak] {
        if (auto p = weak.lock())
            Drop(p);
    });
    if (auto* tls = qobject_cast<QSslSocket*>(socket)) {
        connect(tls, &QSslSocket::sslErrors, this, [this, weak](const QList<QSslError>& errors) {
            if (auto p = weak.lock())
                Note(TPmsPriority::Notice, QStringLiteral("%1 TLS: %2").arg(p->Name, errors.value(0).errorString()));
        });
    }
    c->Idle.start(kWebIdleMs);
}

void TWebKeyService::Drop(const std::shared_ptr<TWebConnection>& c)
{
    c->Gone->store(true);  // a key job of the connection stops before its next key
    if (!m_connections.removeAll(c))
        return;
    c->Idle.stop();
    if (c->Socket) {
        c->Socket->disconnect(this);
        c->Socket->disconnectFromHost();
        c->Socket->deleteLater();
    }
}

void TWebKeyService::Read(const std::shared_ptr<TWebConnection>& c)
{
    if (!c->Socket)
        return;
    c->Parser.Feed(c->Socket->readAll());
    // One request at a time per connection: the next waits in the parser until this one is answered.
    while (!c->Busy && c->Socket) {
        THttpRequest request;
        int status = 0;
        const THttpParse parse = c->Parser.Next(&request, &status);
        if (parse == THttpParse::NeedMore)
            return;
        if (parse == THttpParse::Error) {
            c->KeepAlive = false;
            TWebProblem p =
                status == 413
                    ? Problem(413, QStringLiteral("PMS_MSG_3107"), {QString::number(kHttpMaxBody)})
                    : Problem(status, QStringLiteral("PMS_MSG_3101"), {QString::fromLatin1(HttpReason(status))});
            Note(TPmsPriority::Notice,
                 QStringLiteral("%1 %2 %3").arg(c->Name).arg(status).arg(QString::fromLatin1(HttpReason(status))));
            c->Busy = true;
            AnswerProblem(c, p);
            return;
        }
        c->Idle.stop();
        c->Busy = true;
        c->KeepAlive = request.KeepAlive;
        Dispatch(c, request);
    }
}

void TWebKeyService::Answer(const std::shared_ptr<TWebConnection>& c, const THttpResponse& response)
{
    if (!c->Socket || c->Socket->state() != QAbstractSocket::ConnectedState) {
        Drop(c);
        return;
    }
    c->Socket->write(FormatHttpResponse(response, c->KeepAlive));
    c->Busy = false;
    if (!c->KeepAlive) {
        // Closed once the answer has left.
        c->Socket->disconnectFromHost();
        m_connections.removeAll(c);
        c->Idle.stop();
        if (c->Socket) {
            c->Socket->disconnect(this);
            connect(c->Socket, &QTcpSocket::disconnected, c->Socket, &QObject::deleteLater);
            if (c->Socket->state() == QAbstractSocket::UnconnectedState)
                c->Socket->deleteLater();
        }
        return;
    }
    c->Idle.start(kWebIdleMs);
    // A request that came meanwhile.
    if (c->Parser.Buffered() > 0)
        QTimer::singleShot(0, this, [this, weak = std::weak_ptr<TWebConnection>(c)] {
            if (auto p = weak.lock())
                Read(p);
        });
}

void TWebKeyService::AnswerProblem(const std::shared_ptr<TWebConnection>& c, const TWebProblem& problem,
                                   const QList<QPair<QByteArray, QByteArray>>& headers)
{
    THttpResponse r = ProblemResponse(problem);
    r.Headers = headers;
    Answer(c, r);
}

bool TWebKeyService::RateAllows(const QString& token, int* retryAfter)
{
    // A bucket of ten seconds' worth (at least 5), filled at the rate.
    const double burst = qMax(5.0, m_ratePerMinute / 6.0);
    const double perMs = m_ratePerMinute / 60000.0;
    const qint64 now = NowMs();
    TBucket& b = m_buckets[token];
    if (b.LastMs == 0)
        b.Tokens = burst;
    b.Tokens = qMin(burst, b.Tokens + (now - qMax(b.LastMs, now - 3600000)) * perMs);
    b.LastMs = now;
    if (b.Tokens >= 1.0) {
        b.Tokens -= 1.0;
        return true;
    }
    *retryAfter = qMax(1, int(std::ceil((1.0 - b.Tokens) / perMs / 1000.0)));
    return false;
}

void TWebKeyService::Dispatch(const std::shared_ptr<TWebConnection>& c, const THttpRequest& request)
{
    const TWebRoute* route = nullptr;
    QString parameter;
    QByteArray allowed;
    switch (MatchWebRoute(request.Method, request.Path, &route, &parameter, &allowed)) {
    case TRouteMatch::NoPath: return AnswerProblem(c, Problem(404, QStringLiteral("PMS_MSG_3108")));
    case TRouteMatch::NoMethod:
        return AnswerProblem(c, Problem(405, QStringLiteral("PMS_MSG_3109")), {{"Allow", allowed}});
    case TRouteMatch::Found: break;
    }
    if (route->Right == 0)
        return Answer(c, Immediate(*route, parameter, request));

    // The token, looked up for every request: a revoked one is refused at once.
    const QByteArray authorization = request.Header("authorization");
    const QList<QPair<QByteArray, QByteArray>> challenge{{"WWW-Authenticate", "Bearer realm=\"zuvuri\""}};
    if (!authorization.startsWith("Bearer "))
        return AnswerProblem(c, Problem(401, QStringLiteral("PMS_MSG_3103")), challenge);
    TApiToken token;
    bool failed = false;
    if (!TApiTokenStore::Find(QString::fromLatin1(authorization.mid(7).trimmed()), &token, &failed)) {
        if (failed)
            return AnswerProblem(c, Problem(500, StatementFailure().Key()));
        Note(
            TPmsPriority::Notice,
            QStringLiteral("%1 %2 %3: no valid token").arg(c->Name, QString::fromLatin1(request.Method), request.Path));
        return AnswerProblem(c, Problem(401, QStringLiteral("PMS_MSG_3103")), challenge);
    }
    int retryAfter = 0;
    if (!RateAllows(token.Name, &retryAfter))
        return AnswerProblem(c, Problem(429, QStringLiteral("PMS_MSG_3106"), {QString::number(retryAfter)}),
                             {{"Retry-After", QByteArray::number(retryAfter)}});
    if (!(token.Rights & route->Right))
        return AnswerProblem(c,
                             Problem(403, QStringLiteral("PMS_MSG_3104"), {token.Name, ApiRightsText(token.Rights)}));
    // The operator's code and permissions as they stand now.
    TOperatorRow oper;
    const TFind found = FindOperator(token.OperatorCode, &oper);
    if (found == TFind::Failed)
        return AnswerProblem(c, Problem(500, StatementFailure().Key()));
    bool decoded = false;
    const QString popedom =
        found == TFind::Found ? DecodePopedom(oper.popedom, oper.code, &decoded) : QString();
    bool permitted = decoded;
    for (TActionTag tag : route->Permissions)
        permitted = permitted && HasPermission(popedom, tag);
    if (!permitted) {
        WriteOperatorLog(
            QStringLiteral("LOG_0051"),
            {AskerOf(token.Name), QStringLiteral("403 %1 %2").arg(QString::fromLatin1(request.Method), request.Path)},
            token.OperatorCode);
        return AnswerProblem(c, Problem(403, QStringLiteral("PMS_MSG_3105"), {token.OperatorCode}));
    }
    if (route->Action == TWebAction::MakeKeys || route->Action == TWebAction::Relet
        || route->Action == TWebAction::CheckOut)
        return SubmitKeys(c, *route, token, request, parameter);
    const TActingOperator acting(oper.code, oper.name, popedom);
    Answer(c, Immediate(*route, parameter, request));
}

void TWebKeyService::SubmitKeys(const std::shared_ptr<TWebConnection>& c, const TWebRoute& route,
                                const TApiToken& token, const THttpRequest& request, const QString& parameter)
{
    TKeyJob job;
    TWebProblem problem;
    bool read = false;
    if (route.Action == TWebAction::MakeKeys)
        read = ParseKeysBody(request.Body, QDate::currentDate(), &job.Request, &problem);
    else if (route.Action == TWebAction::Relet)
        read = ParseStayBody(parameter, request.Body, &job.Request, &problem);
    else
        read = ParseCheckOutQuery(parameter, request.Query, &job.Request, &problem);
    job.Asker = AskerOf(token.Name);
    job.RequestText = RequestLogText(request);
    job.OperatorCode = token.OperatorCode;
    job.Permissions = route.Permissions;
    job.Gone = c->Gone;
    job.Context = this;
    const TWebAction action = route.Action;
    const QString room = job.Request.Room;
    std::weak_ptr<TWebConnection> weak = c;
    if (read) {
        job.AnswerText = [action, room](const TKeyOutcome& o) { return ResponseLogText(KeyResponse(action, room, o)); };
        job.Done = [this, weak, action, room, name = token.Name](const TKeyDone& done) {
            const auto p = weak.lock();
            if (done.Dropped || !p) {
                Note(TPmsPriority::Notice, QStringLiteral("token %1: the client is gone, %2 key(s) were written")
                                               .arg(name)
                                               .arg(done.Outcome.Keys));
                return;
            }
            const THttpResponse response = KeyResponse(action, room, done.Outcome);
            Note(TPmsPriority::Notice, QStringLiteral("token %1: %2 %3").arg(name).arg(response.Status).arg(room));
            Answer(p, response);
        };
    } else {
        // A body that does not read is answered in turn by the coder, logged as every key request is.
        job.Answered = true;
        job.Outcome = KeyOutcome(TKeyStatus::Refused, TOutcome::Refused(problem.Key));
        job.Outcome.Reason = problem.Detail;
        const THttpResponse response = ProblemResponse(problem);
        job.AnswerText = [response](const TKeyOutcome&) { return ResponseLogText(response); };
        job.Done = [this, weak, response](const TKeyDone&) {
            if (const auto p = weak.lock())
                Answer(p, response);
        };
    }
    const int coder = read ? job.Request.Encoder : 1;
    // A request for a coder at work is answered at once: the clerk tries again or takes another encoder.
    switch (m_coders.Submit(coder, std::move(job), read ? TKeyWait::IfIdle : TKeyWait::InTurn)) {
    case TKeySubmit::Queued: return;
    case TKeySubmit::Busy: {
        const TWebProblem busy = Problem(409, QStringLiteral("PMS_MSG_3110"));
        WriteOperatorLog(QStringLiteral("LOG_0051"), {AskerOf(token.Name), QStringLiteral("409 %1").arg(busy.Key)},
                         token.OperatorCode);
        return AnswerProblem(c, busy, {{"Retry-After", "5"}});
    }
    case TKeySubmit::NoCoder: break;
    }
    AnswerProblem(c, Problem(400, QStringLiteral("PMS_MSG_3102"), {QStringLiteral("encoder")}));
}

THttpResponse TWebKeyService::Immediate(const TWebRoute& route, const QString& parameter, const THttpRequest&)
{
    switch (route.Action) {
    case TWebAction::Health:
        return JsonResponse(200, QJsonDocument(QJsonObject{{QStringLiteral("status"), QStringLiteral("ok")},
                                                           {QStringLiteral("version"), QStringLiteral("1")}})
                                     .toJson(QJsonDocument::Compact));
    case TWebAction::OpenApi: {
        QFile doc(QStringLiteral(":/api/openapi.json"));
        if (!doc.open(QIODevice::ReadOnly))
            return ProblemResponse(Problem(500, QStringLiteral("PMS_MSG_3108")));
        return JsonResponse(200, doc.readAll());
    }
    case TWebAction::Rooms: return RoomsResponse(QString());
    case TWebAction::Room: return RoomsResponse(parameter);
    case TWebAction::EncoderCard: return EncoderCardResponse(parameter);
    default: break;
    }
    return ProblemResponse(Problem(404, QStringLiteral("PMS_MSG_3108")));
}

THttpResponse TWebKeyService::RoomsResponse(const QString& name)
{
    if (!name.isEmpty()) {
        TStayRoom room;
        switch (ReadStayRoomByName(name, &room)) {
        case TFind::Found: return JsonResponse(200, QJsonDocument(RoomJson(room)).toJson(QJsonDocument::Compact));
        case TFind::Missing: return ProblemResponse(Problem(404, QStringLiteral("PMS_MSG_3005")));
        case TFind::Failed: break;
        }
        return ProblemResponse(Problem(500, StatementFailure().Key()));
    }
    QList<TStayRoom> rooms;
    if (!ReadStayRooms(&rooms))
        return ProblemResponse(Problem(500, StatementFailure().Key()));
    QJsonArray list;
    for (const TStayRoom& r : rooms)
        list.append(RoomJson(r));
    return JsonResponse(200,
                        QJsonDocument(QJsonObject{{QStringLiteral("rooms"), list}}).toJson(QJsonDocument::Compact));
}

THttpResponse TWebKeyService::EncoderCardResponse(const QString& number)
{
    bool ok = false;
    const int n = number.toInt(&ok);
    TPmsEncoder device;
    if (!ok || !PmsEncoderOf(n, &device))
        return ProblemResponse(Problem(404, QStringLiteral("PMS_MSG_3008")));
    // Read here, on the thread of the fronts, only while the coder's worker is idle: no
    // job can be handed to it before the read is over.
    if (m_coders.Load(n) > 0)
        return ProblemResponse(Problem(409, QStringLiteral("PMS_MSG_3110")));
    const TCardReader reader = PmsCardReader(device);
    const QByteArray serial = SerialOnReader(reader);
    if (serial.isEmpty())
        return ProblemResponse(Problem(404, QStringLiteral("PMS_MSG_3111")));
    TCardImage image;
    if (ReadCardWithStoredKeys(reader, kReadOrdinary, false, image) != 0)
        return ProblemResponse(Problem(409, QStringLiteral("CARD_MSG_0070")));
    TCardCheck check;
    if (!ExplainCheckedCard(image.Data(), &check))
        return ProblemResponse(Problem(500, StatementFailure().Key()));
    QJsonArray fields;
    for (const TCheckRow& row : check.Rows)
        fields.append(QJsonObject{{QStringLiteral("label"), row.Key}, {QStringLiteral("value"), row.Value}});
    QJsonObject o{{QStringLiteral("encoder"), n},
                  {QStringLiteral("serial"), QString::fromLatin1(serial.toHex().toUpper())},
                  {QStringLiteral("cardType"), image.CardType()},
                  {QStringLiteral("fields"), fields},
                  {QStringLiteral("stayActive"), check.StayActive}};
    if (check.StayActive) {
        o.insert(QStringLiteral("card"), check.GuestCardNo);
        o.insert(QStringLiteral("sub"), check.GuestSubNo);
        o.insert(QStringLiteral("lockNo"), check.GuestLockNo);
    }
    return JsonResponse(200, QJsonDocument(o).toJson(QJsonDocument::Compact));
}
