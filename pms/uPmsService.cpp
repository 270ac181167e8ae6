#include "pms/uPmsService.h"

#include "operators/uOperatorStore.h"
#include "config/uGlobals.h"
#include "config/uLanguage.h"
#include "config/uSettings.h"
#include "db/uOperatorLog.h"
#include "issuing/uCardOnReader.h"

#include <QDateTime>
#include <QRegularExpression>

namespace {
constexpr int kPollMs = 100;
constexpr int kReconnectMs = 2000;

qint64 NowMs() { return QDateTime::currentMSecsSinceEpoch(); }

// An IPv4 peer may come as an IPv4-mapped IPv6 address.
QHostAddress Plain(const QHostAddress& address)
{
    bool v4 = false;
    const quint32 ip = address.toIPv4Address(&v4);
    return v4 ? QHostAddress(ip) : address;
}

QList<QHostAddress> AllowedAddresses(const QString& text)
{
    QList<QHostAddress> out;
    for (const QString& part : text.split(QRegularExpression(QStringLiteral("[,;\\s]+")), Qt::SkipEmptyParts)) {
        if (part.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0) {
            out << QHostAddress(QHostAddress::LocalHost) << QHostAddress(QHostAddress::LocalHostIPv6);
            continue;
        }
        const QHostAddress a(part);
        if (!a.isNull()) out << Plain(a);
    }
    return out;
}

QString Printable(const QByteArray& body)
{
    QString text = QString::fromUtf8(body);
    for (QChar& c : text)
        if (c.unicode() < 0x20) c = QLatin1Char('.');
    return text;
}
}  // namespace

TPmsService::TPmsService(QTextStream& log, QObject* parent) : QObject(parent), m_log(log)
{
    for (int i = 0; i <= kPmsEncoders; ++i) {
        auto queue = std::make_shared<TEncoderQueue>();
        queue->Timer.setSingleShot(true);
        connect(&queue->Timer, &QTimer::timeout, this, [this, i] { Run(i); });
        m_queues << queue;
    }
    m_reconnect.setSingleShot(true);
    connect(&m_reconnect, &QTimer::timeout, this, &TPmsService::ConnectToSystem);
    connect(&m_server, &QTcpServer::newConnection, this, &TPmsService::Accept);
}

TPmsService::~TPmsService()
{
    for (const std::shared_ptr<TPeer>& peer : m_peers)
        if (peer->Socket) peer->Socket->disconnect(this);
}

void TPmsService::Note(const QString& line)
{
    m_log << "zuvuri-pms: " << line << Qt::endl;
}

bool TPmsService::CheckOperator(QString* error)
{
    const QString code = Settings().PmsOperator;
    // An operator that is not set is named by its setting.
    const QString named = code.isEmpty() ? QStringLiteral("[Pms] Operator") : code;
    const QString refused = LangFormat(LangText(QStringLiteral("PMS_MSG_3001")), {named});
    TOperatorRow row;
    if (code.isEmpty() || FindOperator(code, &row) != TOperatorFind::Found) {
        *error = refused;
        return false;
    }
    bool ok = false;
    const QString popedom = DecodePopedom(row.popedom, row.code, &ok);
    if (!ok || !HasPermission(popedom, TActionTag::GuestCard) || !HasPermission(popedom, TActionTag::GroupCheckout)) {
        *error = refused;
        return false;
    }
    TGlobals& g = Globals();
    g.CurrentOperatorCode = row.code;
    g.CurrentOperatorName = row.name;
    g.CurrentPopedom = popedom;
    return true;
}

bool TPmsService::Start(QString* error)
{
    if (!CheckOperator(error)) return false;
    m_prompter = std::make_unique<TPmsPrompter>([this](const QString& text) { Note(text); });
    const TSettings& s = Settings();
    m_allowed = AllowedAddresses(s.PmsAllow);
    m_clientMode = s.PmsMode == QLatin1String("client");
    if (m_clientMode) {
        ConnectToSystem();
        return true;
    }
    return Listen(error);
}

bool TPmsService::Listen(QString* error)
{
    const TSettings& s = Settings();
    const QHostAddress address(s.PmsAddress);
    if (address.isNull()) {
        *error = QStringLiteral("[Pms] Address %1 is no address").arg(s.PmsAddress);
        return false;
    }
    m_server.setMaxPendingConnections(kPmsMaxConnections);
    if (!m_server.listen(address, quint16(s.PmsPort))) {
        *error = QStringLiteral("%1:%2: %3").arg(s.PmsAddress).arg(s.PmsPort).arg(m_server.errorString());
        return false;
    }
    Note(QStringLiteral("listening on %1:%2").arg(s.PmsAddress).arg(m_server.serverPort()));
    return true;
}

void TPmsService::ConnectToSystem()
{
    const TSettings& s = Settings();
    auto* socket = new QTcpSocket(this);
    Note(QStringLiteral("connecting to %1:%2").arg(s.PmsAddress).arg(s.PmsPort));
    connect(socket, &QTcpSocket::connected, this, [this, socket] { Adopt(socket); });
    connect(socket, &QTcpSocket::errorOccurred, this, [this, socket](QAbstractSocket::SocketError) {
        // A loss after the connection was made is the peer's disconnection.
        if (socket->property("adopted").toBool()) return;
        Note(QStringLiteral("no connection: %1").arg(socket->errorString()));
        socket->deleteLater();
        m_reconnect.start(kReconnectMs);
    });
    socket->connectToHost(s.PmsAddress, quint16(s.PmsPort));
}

bool TPmsService::Allowed(const QHostAddress& address) const
{
    const QHostAddress peer = Plain(address);
    for (const QHostAddress& a : m_allowed)
        if (a.isEqual(peer, QHostAddress::ConvertV4MappedToIPv4)) return true;
    return false;
}

void TPmsService::Accept()
{
    while (QTcpSocket* socket = m_server.nextPendingConnection()) {
        const QString who = Plain(socket->peerAddress()).toString();
        if (!Allowed(socket->peerAddress())) {
            Note(QStringLiteral("%1 refused: not in [Pms] Allow").arg(who));
            socket->abort();
            socket->deleteLater();
            continue;
        }
        if (m_peers.size() >= kPmsMaxConnections) {
            Note(QStringLiteral("%1 refused: %2 connections are open").arg(who).arg(kPmsMaxConnections));
            socket->abort();
            socket->deleteLater();
            continue;
        }
        Adopt(socket);
    }
}

void TPmsService::Adopt(QTcpSocket* socket)
{
    socket->setProperty("adopted", true);
    auto peer = std::make_shared<TPeer>();
    peer->Socket = socket;
    peer->Name = QStringLiteral("%1:%2").arg(Plain(socket->peerAddress()).toString()).arg(socket->peerPort());
    m_peers << peer;
    Note(QStringLiteral("%1 connected").arg(peer->Name));
    std::weak_ptr<TPeer> weak = peer;
    connect(socket, &QTcpSocket::readyRead, this, [this, weak] {
        if (auto p = weak.lock()) Read(p);
    });
    connect(socket, &QTcpSocket::disconnected, this, [this, weak] {
        if (auto p = weak.lock()) Dropped(p);
    });
    if (socket->bytesAvailable() > 0) Read(peer);
}

void TPmsService::Dropped(const std::shared_ptr<TPeer>& peer)
{
    Note(QStringLiteral("%1 disconnected").arg(peer->Name));
    m_peers.removeAll(peer);
    if (peer->Socket) peer->Socket->deleteLater();
    if (m_clientMode) m_reconnect.start(kReconnectMs);
}

void TPmsService::Read(const std::shared_ptr<TPeer>& peer)
{
    if (!peer->Socket) return;
    const QByteArray bytes = peer->Socket->readAll();
    for (const TPmsFramer::TFrame& frame : peer->Framer.Feed(bytes))
        Handle(peer, frame);
}

void TPmsService::Send(const std::shared_ptr<TPeer>& peer, const TPmsRecord& record)
{
    const QByteArray body = FormatPmsRecord(record);
    Note(QStringLiteral("%1 < %2").arg(peer->Name, Printable(body)));
    if (peer->Socket && peer->Socket->state() == QAbstractSocket::ConnectedState)
        peer->Socket->write(kPmsStx + body + kPmsEtx);
}

void TPmsService::Handle(const std::shared_ptr<TPeer>& peer, const TPmsFramer::TFrame& frame)
{
    Note(QStringLiteral("%1 > %2").arg(peer->Name, Printable(frame.Body)));
    if (frame.TooLong) {
        TPmsRecord start;
        start.Type = PmsRecordTypeOf(frame.Body);
        if (IsPmsKeyRecord(start.Type))
            HandleKey(peer, start, TPmsParse::BadField, QStringLiteral("no ETX within %1 bytes").arg(kPmsMaxRecord));
        return;
    }
    TPmsRecord record;
    const TPmsParse parse = ParsePmsRecord(frame.Body, &record);
    if (parse != TPmsParse::Ok) {
        record.Type = PmsRecordTypeOf(frame.Body);
        if (IsPmsKeyRecord(record.Type)) HandleKey(peer, record, parse, QStringLiteral("a field does not read"));
        return;
    }
    QList<TPmsRecord> answers;
    if (AnswerLinkRecord(record, QDateTime::currentDateTime(), peer->Link, &answers)) {
        for (const TPmsRecord& a : answers)
            Send(peer, a);
        return;
    }
    if (IsPmsKeyRecord(record.Type)) HandleKey(peer, record, parse, QString());
    // Every other record type is not this interface's: ignored.
}

void TPmsService::HandleKey(const std::shared_ptr<TPeer>& peer, const TPmsRecord& record, TPmsParse parse,
                            const QString& why)
{
    WriteOperatorLog(QStringLiteral("LOG_0050"), {peer->Name, QString::fromUtf8(FormatPmsRecord(record))});
    TJob job;
    job.Peer = peer;
    job.Record = record;
    int encoder = 1;
    QString problem = why;
    if (parse == TPmsParse::Ok && ReadKeyRequest(record, QDate::currentDate(), &job.Step.Request, &problem)) {
        encoder = job.Step.Request.Encoder;
        TPmsEncoder device;
        if (!PmsEncoderOf(encoder, &device)) {
            job.Answered = true;
            job.Outcome.Status = TKeyStatus::Refused;
            job.Outcome.ReasonKey = QStringLiteral("PMS_MSG_3008");
            job.Outcome.Reason = LangText(job.Outcome.ReasonKey);
        }
    } else {
        job.Answered = true;
        job.Outcome.Status = TKeyStatus::Refused;
        job.Outcome.ReasonKey = QStringLiteral("PMS_MSG_3002");
        job.Outcome.Reason = LangFormat(LangText(job.Outcome.ReasonKey), {problem});
    }
    // The answers of one encoder leave in the order the records came, also those known at once.
    Enqueue(encoder, job);
}

void TPmsService::Enqueue(int encoder, TJob job)
{
    m_queues[encoder]->Jobs.enqueue(std::move(job));
    if (!m_queues[encoder]->Running) m_queues[encoder]->Timer.start(0);
}

void TPmsService::Run(int encoder)
{
    TEncoderQueue& queue = *m_queues[encoder];
    while (!queue.Jobs.isEmpty()) {
        queue.Running = true;
        if (!RunStep(encoder, queue.Jobs.head())) {
            queue.Timer.start(kPollMs);  // waiting for a card
            return;
        }
        queue.Jobs.dequeue();
    }
    queue.Running = false;
}

bool TPmsService::RunStep(int encoder, TJob& job)
{
    // No card is written for a system that is no longer there to hear of it.
    const bool gone = !job.Peer->Socket || job.Peer->Socket->state() != QAbstractSocket::ConnectedState;
    if (gone && job.Step.Written == 0) {
        Note(QStringLiteral("%1 is gone: its request is dropped").arg(job.Peer->Name));
        return true;
    }
    if (job.Answered) {
        Finish(encoder, job, job.Outcome);
        return true;
    }
    TEncoderQueue& queue = *m_queues[encoder];
    TKeyStep& step = job.Step;
    TPmsEncoder device;
    PmsEncoderOf(encoder, &device);
    const TCardReader reader = PmsCardReader(device);
    const int timeoutMs = Settings().PmsCardTimeout * 1000;
    if (step.Request.Type == QLatin1String("KD")) {
        Finish(encoder, job, DeleteKeys(reader, step.Request));
        return true;
    }
    if (!job.Checked) {
        if (step.Request.Type == QLatin1String("KR")) {
            const TKeyOutcome check = CheckNextKey(step);
            if (check.Status != TKeyStatus::Ok) {
                Finish(encoder, job, check);
                return true;
            }
        }
        job.Checked = true;
        job.Deadline = NowMs() + timeoutMs;
    }
    // KR needs a card other than the one written last; KM the card on the encoder.
    const QByteArray serial = SerialOnReader(reader);
    const bool ready = !serial.isEmpty() && (step.Request.Type == QLatin1String("KM") || serial != queue.LastSerial);
    if (!ready) {
        if (NowMs() < job.Deadline) return false;
        TKeyOutcome busy;
        busy.Status = TKeyStatus::Busy;
        busy.ReasonKey = QStringLiteral("PMS_MSG_3003");
        busy.Reason = LangText(busy.ReasonKey);
        Finish(encoder, job, busy);
        return true;
    }
    if (step.Request.Type == QLatin1String("KM")) {
        Finish(encoder, job, ModifyKey(reader, step.Request));
        return true;
    }
    const TKeyOutcome written = WriteNextKey(reader, step);
    if (written.Status != TKeyStatus::Ok) {
        Finish(encoder, job, written);
        return true;
    }
    ++step.Written;
    queue.LastSerial = written.LastSerial.isEmpty() ? serial : written.LastSerial;
    job.Serials = queue.LastSerial;
    job.Checked = false;
    if (step.Written < step.Request.Keys) return RunStep(encoder, job);
    TKeyOutcome done;
    done.Status = TKeyStatus::Ok;
    Finish(encoder, job, done);
    return true;
}

void TPmsService::Finish(int /*encoder*/, TJob& job, const TKeyOutcome& outcome)
{
    TKeyOutcome o = outcome;
    // Keys written before a failure stay issued and are counted.
    o.Keys = job.Step.Request.Type == QLatin1String("KR") && !job.Answered ? job.Step.Written : outcome.Keys;
    if (o.LastSerial.isEmpty()) o.LastSerial = job.Serials;
    if (o.Status != TKeyStatus::Ok)
        Note(QStringLiteral("%1: %2 %3 %4").arg(job.Peer->Name, KeyStatusText(o.Status), o.ReasonKey, o.Reason.simplified()));
    const TPmsRecord answer = KeyAnswer(job.Record, o, QDateTime::currentDateTime());
    const QByteArray body = FormatPmsRecord(answer);
    WriteOperatorLog(QStringLiteral("LOG_0051"), {job.Peer->Name, QString::fromUtf8(body)});
    Send(job.Peer, answer);
}
