/*
 * Runs the TCP side of the key interface between a management system and the coder workers. Start
 * checks the operator and then listens or connects; either way a live socket reaches Adopt, which
 * wires it to a peer. Received bytes go through Read and the peer's framer to Handle, which
 * answers link records directly and lets HandleKey queue a job; the job's result returns through
 * Answered. Dropped is where a peer leaves the list, and callbacks hold peers weakly, so a late
 * one finds nothing to act on.
 */
#include "pms/uPmsService.h"

#include "config/uGlobals.h"
#include "config/uLanguage.h"
#include "config/uSettings.h"
#include "issuing/uCardJournal.h"
#include "pms/uPmsOperator.h"

#include <QDateTime>

namespace {
constexpr int kReconnectMs = 2000;

QString Plural(int n, const char* one, const char* many) { return QString::number(n) + ' ' + (n == 1 ? one : many); }
}  // namespace

TPmsService::TPmsService(QTextStream& log, QObject* parent)
    : QObject(parent),
      m_journal(log, TPmsJournal::JournalStream()),
      m_coders(m_journal)
{
    // One expiry makes one attempt; a failed attempt or a later loss starts the timer again.
    m_reconnect.setSingleShot(true);
    connect(&m_reconnect, &QTimer::timeout, this, &TPmsService::ConnectToSystem);
    connect(&m_server, &QTcpServer::newConnection, this, &TPmsService::Accept);
}

TPmsService::~TPmsService()
{
    // The sockets can still signal while the members are torn down. Disconnecting them keeps those
    // signals from calling Dropped on a half-destroyed service, and the Gone flags tell jobs still
    // holding them that the asker has left.
    for (const std::shared_ptr<TPeer>& peer : m_peers) {
        peer->Gone->store(true);
        if (peer->Socket) peer->Socket->disconnect(this);
    }
}

void TPmsService::Note(TPmsPriority priority, const QString& line) { m_journal.Write(priority, line); }

bool TPmsService::Start(QString* error)
{
    TOperatorRow row;
    QString popedom;
    // The operator is checked before a port is opened or a connection tried. Its code, name and
    // permissions then become the process-wide current operator.
    const TOutcome rights = CheckPmsOperator(&row, &popedom);
    if (!rights.IsDone()) {
        *error = rights.Text();
        return false;
    }
    TGlobals& g = Globals();
    g.CurrentOperatorCode = row.code;
    g.CurrentOperatorName = row.name;
    g.CurrentPopedom = popedom;
    const TSettings& s = Settings();
    m_allowed = ParsePmsAllow(s.PmsAllow);
    m_clientMode = s.PmsMode == QLatin1String("client");
    // The allow list guards incoming connections only, so client mode neither warns about it nor
    // needs an entry in it. A listening service starts with some invalid entries as long as one
    // valid address remains.
    if (!m_clientMode) {
        for (const QString& entry : m_allowed.Invalid)
            Note(TPmsPriority::Warning, QStringLiteral("[Pms] Allow: %1 is no address and is left out").arg(entry));
        if (m_allowed.Addresses.isEmpty()) {
            *error = QStringLiteral("[Pms] Allow=%1 names no valid address: no system could connect").arg(s.PmsAllow);
            return false;
        }
    }
    // simplified() folds line breaks and runs of blanks, so a message of several lines becomes one
    // journal line.
    m_prompter = std::make_unique<TPmsPrompter>([this](TMsgKind kind, const QString& text) {
        Note(kind == TMsgKind::Error ? TPmsPriority::Error : TPmsPriority::Warning, text.simplified());
    });
    NotePendingCards();
    if (m_clientMode) {
        // Success here means only that the attempt has begun; a system that cannot be reached is
        // retried and does not fail the start.
        ConnectToSystem();
        return true;
    }
    return Listen(error);
}

void TPmsService::NotePendingCards()
{
    QList<TPendingCard> cards;
    // A failed read is noted but does not stop the service from starting.
    if (const TStoreResult read = ReadPendingCards(&cards); !read) {
        Note(TPmsPriority::Error, read.Text().simplified());
        return;
    }
    if (cards.isEmpty()) return;
    // A desk or this service stopped while writing them: the operator settles each at
    // the desk or with "zuvuri-card pending".
    Note(TPmsPriority::Warning, LangFormat(LangText(QStringLiteral("CARD_MSG_0158")), {QString::number(cards.size())}));
    for (const TPendingCard& c : cards)
        Note(TPmsPriority::Warning, QStringLiteral("pending %1: %2, card type %3 no. %4-%5, room %6")
                                        .arg(c.CardIndex)
                                        .arg(LangText(WriteStateKey(c.State)))
                                        .arg(c.CardType)
                                        .arg(c.CardNo)
                                        .arg(c.SubNo)
                                        .arg(c.RoomCode));
}

bool TPmsService::Listen(QString* error)
{
    const TSettings& s = Settings();
    // Only a literal address is accepted for listening; a host name gives a null address. In
    // client mode the same setting goes to connectToHost, which does resolve names.
    const QHostAddress address(s.PmsAddress);
    if (address.isNull()) {
        *error = QStringLiteral("[Pms] Address %1 is no address").arg(s.PmsAddress);
        return false;
    }
    // This bounds the connections waiting to be taken, not the live ones; Accept keeps that limit
    // itself.
    m_server.setMaxPendingConnections(kPmsMaxConnections);
    if (!m_server.listen(address, quint16(s.PmsPort))) {
        *error = QStringLiteral("%1:%2: %3").arg(s.PmsAddress).arg(s.PmsPort).arg(m_server.errorString());
        return false;
    }
    Note(TPmsPriority::Notice, QStringLiteral("listening on %1:%2").arg(s.PmsAddress).arg(m_server.serverPort()));
    return true;
}

void TPmsService::ConnectToSystem()
{
    const TSettings& s = Settings();
    // Every attempt gets a new socket, which is deleted on failure or handed to Adopt on success.
    auto* socket = new QTcpSocket(this);
    Note(TPmsPriority::Info, QStringLiteral("connecting to %1:%2").arg(s.PmsAddress).arg(s.PmsPort));
    connect(socket, &QTcpSocket::connected, this, [this, socket] { Adopt(socket); });
    connect(socket, &QTcpSocket::errorOccurred, this, [this, socket](QAbstractSocket::SocketError) {
        // A loss after the connection was made is the peer's disconnection.
        if (socket->property("adopted").toBool()) return;
        Note(TPmsPriority::Warning, QStringLiteral("no connection: %1").arg(socket->errorString()));
        socket->deleteLater();
        // Before adoption there is no peer, so Dropped cannot schedule the next attempt and it has
        // to be done here.
        m_reconnect.start(kReconnectMs);
    });
    socket->connectToHost(s.PmsAddress, quint16(s.PmsPort));
}

void TPmsService::ForgetDeadPeers()
{
    // Dropped removes entries from m_peers, so the loop runs over a copy.
    const QList<std::shared_ptr<TPeer>> peers = m_peers;
    for (const std::shared_ptr<TPeer>& peer : peers)
        if (!peer->Socket || peer->Socket->state() != QAbstractSocket::ConnectedState)
            Dropped(peer);
}

void TPmsService::Accept()
{
    while (QTcpSocket* socket = m_server.nextPendingConnection()) {
        const QString who = PlainAddress(socket->peerAddress()).toString();
        // The allow check comes before the limit, so a refused address never causes a search for
        // dead peers.
        if (!PmsPeerAllowed(m_allowed, socket->peerAddress())) {
            Note(TPmsPriority::Warning, QStringLiteral("%1 refused: not in [Pms] Allow").arg(who));
            socket->abort();
            socket->deleteLater();
            continue;
        }
        // Dead peers are looked for only when the list is full, and the count is then taken again.
        // With four entries of which one is dead, the newcomer gets the freed place; with four
        // live ones it is refused.
        if (m_peers.size() >= kPmsMaxConnections)
            ForgetDeadPeers();
        if (m_peers.size() >= kPmsMaxConnections) {
            Note(TPmsPriority::Warning,
                 QStringLiteral("%1 refused: %2 connections are open").arg(who).arg(kPmsMaxConnections));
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
    // A peer that vanished without closing is found out by the system's keep-alive.
    socket->setSocketOption(QAbstractSocket::KeepAliveOption, 1);
    auto peer = std::make_shared<TPeer>();
    peer->Socket = socket;
    peer->Name = QStringLiteral("%1:%2").arg(PlainAddress(socket->peerAddress()).toString()).arg(socket->peerPort());
    m_peers << peer;
    Note(TPmsPriority::Info, QStringLiteral("%1 connected").arg(peer->Name));
    // The peer owns its idle timer, so a shared pointer in the timer's callback would keep the
    // peer alive for good. The weak one lets it go once dropped.
    std::weak_ptr<TPeer> weak = peer;
    // In client mode Idle stays null, which is why its other uses test it first.
    if (!m_clientMode) {
        peer->Idle = std::make_unique<QTimer>();
        peer->Idle->setSingleShot(true);
        peer->Idle->setInterval(Settings().PmsIdleTimeout * 1000);
        connect(peer->Idle.get(), &QTimer::timeout, this, [this, weak] {
            if (auto p = weak.lock())
                IdleOver(p);
        });
        peer->Idle->start();
    }
    connect(socket, &QTcpSocket::readyRead, this, [this, weak] {
        if (auto p = weak.lock()) Read(p);
    });
    connect(socket, &QTcpSocket::disconnected, this, [this, weak] {
        if (auto p = weak.lock()) Dropped(p);
    });
    // Bytes that arrived before readyRead was connected would otherwise lie unread until more
    // came.
    if (socket->bytesAvailable() > 0) Read(peer);
}

void TPmsService::IdleOver(const std::shared_ptr<TPeer>& peer)
{
    // A connection waiting for its keys is not idle.
    if (peer->Waiting > 0) {
        // The timer is single-shot, so it is started again to repeat the check after another full
        // interval.
        peer->Idle->start();
        return;
    }
    Close(peer, QStringLiteral("no record for %1: the connection is closed")
                    .arg(Plural(Settings().PmsIdleTimeout, "second", "seconds")));
}

void TPmsService::Close(const std::shared_ptr<TPeer>& peer, const QString& why)
{
    Note(TPmsPriority::Notice, QStringLiteral("%1: %2").arg(peer->Name, why));
    if (peer->Socket) {
        // abort() can emit disconnected at once, which would run Dropped from inside Close. With
        // the signals cut, Dropped runs once, from the call below.
        peer->Socket->disconnect(this);
        peer->Socket->abort();
    }
    Dropped(peer);
}

void TPmsService::Dropped(const std::shared_ptr<TPeer>& peer)
{
    // A peer already removed ends here, so repeated calls neither log twice nor start another
    // reconnect.
    if (!m_peers.removeAll(peer))
        return;
    // Jobs of this peer hold the same flag and can see through it that nobody waits for the
    // answer.
    peer->Gone->store(true);
    if (peer->Idle)
        peer->Idle->stop();
    Note(TPmsPriority::Info, QStringLiteral("%1 disconnected").arg(peer->Name));
    if (peer->Socket) {
        peer->Socket->disconnect(this);
        // This can run inside one of the socket's own signals, where deleting it directly would be
        // unsafe.
        peer->Socket->deleteLater();
    }
    if (m_clientMode) m_reconnect.start(kReconnectMs);
}

void TPmsService::Read(const std::shared_ptr<TPeer>& peer)
{
    if (!peer->Socket) return;
    const QByteArray bytes = peer->Socket->readAll();
    // One read may bring several records or only part of one; the framer keeps the unfinished part
    // for the next read.
    for (const TPmsFramer::TFrame& frame : peer->Framer.Feed(bytes))
        Handle(peer, frame);
}

void TPmsService::Send(const std::shared_ptr<TPeer>& peer, const QByteArray& body)
{
    // Bodies that start with "KA" are logged at Info, others at Debug. The line is written even
    // when the socket is no longer connected and nothing is sent.
    const bool link = !body.startsWith("KA");
    Note(link ? TPmsPriority::Debug : TPmsPriority::Info, QStringLiteral("%1 < %2").arg(peer->Name, PmsLogText(body)));
    if (peer->Socket && peer->Socket->state() == QAbstractSocket::ConnectedState)
        peer->Socket->write(kPmsStx + body + kPmsEtx);
}

void TPmsService::Handle(const std::shared_ptr<TPeer>& peer, const TPmsFramer::TFrame& frame)
{
    // Any whole record shows the link alive; bytes that make no record do not.
    if (peer->Idle)
        peer->Idle->start();
    const QString type = PmsRecordTypeOf(frame.Body);
    Note(IsPmsKeyRecord(type) ? TPmsPriority::Info : TPmsPriority::Debug,
         QStringLiteral("%1 > %2").arg(peer->Name, PmsLogText(frame.Body)));
    if (frame.TooLong) {
        // The frame holds just the first 16 bytes of the record, so no field is parsed and the
        // refusal is built from the type alone.
        TPmsRecord start;
        start.Type = type;
        if (IsPmsKeyRecord(start.Type))
            HandleKey(peer, start, TPmsParse::BadField, QStringLiteral("no ETX within %1 bytes").arg(kPmsMaxRecord));
        return;
    }
    TPmsRecord record;
    const TPmsParse parse = ParsePmsRecord(frame.Body, &record);
    if (parse != TPmsParse::Ok) {
        // Undecodable text leaves the parsed type empty, so the one read from the raw bytes is put
        // in. Without it a damaged key record would go unanswered.
        record.Type = type;
        if (IsPmsKeyRecord(record.Type)) HandleKey(peer, record, parse, QStringLiteral("a field does not read"));
        return;
    }
    QList<TPmsRecord> answers;
    if (AnswerLinkRecord(record, QDateTime::currentDateTime(), peer->Link, &answers)) {
        for (const TPmsRecord& a : answers)
            Send(peer, FormatPmsRecord(a));
        return;
    }
    if (IsPmsKeyRecord(record.Type)) HandleKey(peer, record, parse, QString());
    // Every other record type is not this interface's: ignored.
}

void TPmsService::HandleKey(const std::shared_ptr<TPeer>& peer, const TPmsRecord& record, TPmsParse parse,
                            const QString& why)
{
    TKeyJob job;
    job.Asker = peer->Name;
    job.RequestText = PmsLogText(FormatPmsRecord(record));
    job.Gone = peer->Gone;
    job.Context = this;
    // The record is captured by value because the answer may be made after this call has returned.
    // Its time is that of the answer, not of the request.
    job.AnswerText = [record](const TKeyOutcome& o) {
        return QString::fromUtf8(FormatPmsRecord(KeyAnswer(record, o, QDateTime::currentDateTime())));
    };
    std::weak_ptr<TPeer> weak = peer;
    job.Done = [this, weak](const TKeyDone& done) {
        if (auto p = weak.lock())
            Answered(p, done);
    };
    int coder = 1;
    QString problem = why;
    // A record that does not read gives no usable coder number, so its refusal goes through the
    // queue of coder 1.
    if (parse == TPmsParse::Ok && ReadKeyRequest(record, QDate::currentDate(), &job.Request, &problem)) {
        coder = job.Request.Encoder;
    } else {
        // The outcome is already known, so the job carries it along and only takes its place in
        // the queue.
        job.Answered = true;
        job.Outcome = KeyOutcome(TKeyStatus::Refused, TOutcome::Refused(QStringLiteral("PMS_MSG_3002"), {problem}));
    }
    // Counted before the hand-over and taken back when the job is not queued, so that Waiting
    // stays at the number of queued jobs without an answer.
    ++peer->Waiting;
    // The answers of one coder leave in the order the records came, also those known at once.
    if (m_coders.Submit(coder, std::move(job)) != TKeySubmit::Queued)
        --peer->Waiting;
}

void TPmsService::Answered(const std::shared_ptr<TPeer>& peer, const TKeyDone& done)
{
    --peer->Waiting;
    // The idle time starts afresh once the last waiting key is answered, so time spent at the
    // coder does not count against the peer.
    if (peer->Idle && peer->Waiting == 0)
        peer->Idle->start();
    // A dropped job lowers the count but sends nothing.
    if (!done.Dropped)
        Send(peer, done.Answer.toUtf8());
}
