#pragma once
// The key interface service: listens on [Pms] Address and Port (or, with [Pms]
// Mode=client, connects to the system there and connects again after a loss),
// takes connections from the addresses of [Pms] Allow only and at most four live
// ones at a time, closes a connection that sends no record for [Pms] IdleTimeout
// seconds (the link records LS and LA keep a quiet link open; a connection waiting for
// its answer is not idle), answers link records at once and hands each key record to
// the worker of its key coder (TKeyCoders), where the keys of one coder are made in
// the order they came. The event loop never waits for a card or the database.
#include "pms/uKeyCoders.h"
#include "pms/uPmsJournal.h"
#include "pms/uPmsKeys.h"
#include "pms/uPmsLink.h"
#include "pms/uPmsPeers.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTextStream>
#include <QTimer>
#include <memory>

constexpr int kPmsMaxConnections = 4;

class TPmsService : public QObject {
    Q_OBJECT
public:
    // `log` is the journal's stream (standard error under systemd).
    explicit TPmsService(QTextStream& log, QObject* parent = nullptr);
    ~TPmsService() override;

    // Checks the operator (it must hold the Guest Card and Group Check-Out
    // permissions) and the allowed peers (at least one valid address), then listens or
    // connects. False with the reason.
    bool Start(QString* error);
    // The port listened on (the one of the settings, or the one the system chose for 0).
    quint16 ListeningPort() const { return m_server.serverPort(); }
    int ConnectionCount() const { return int(m_peers.size()); }
    // The workers of the key coders, for a further front of the service.
    TKeyCoders& Coders() { return m_coders; }
    TPmsJournal& Journal() { return m_journal; }

private:
    struct TPeer {
        QPointer<QTcpSocket> Socket;
        QString Name;
        TPmsFramer Framer;
        TPmsLinkState Link;
        std::shared_ptr<std::atomic_bool> Gone = std::make_shared<std::atomic_bool>(false);
        int Waiting = 0;  // key records handed to a coder and not answered yet
        std::unique_ptr<QTimer> Idle;
    };

    bool Listen(QString* error);
    // The cards left being written, in the journal at the start (names of guests aside).
    void NotePendingCards();
    void ConnectToSystem();
    void Accept();
    void Adopt(QTcpSocket* socket);
    void Read(const std::shared_ptr<TPeer>& peer);
    void Dropped(const std::shared_ptr<TPeer>& peer);
    void Close(const std::shared_ptr<TPeer>& peer, const QString& why);
    void IdleOver(const std::shared_ptr<TPeer>& peer);
    // Peers whose connection is gone but not yet noticed are let go.
    void ForgetDeadPeers();
    void Handle(const std::shared_ptr<TPeer>& peer, const TPmsFramer::TFrame& frame);
    void HandleKey(const std::shared_ptr<TPeer>& peer, const TPmsRecord& record, TPmsParse parse, const QString& why);
    void Answered(const std::shared_ptr<TPeer>& peer, const TKeyDone& done);
    void Send(const std::shared_ptr<TPeer>& peer, const QByteArray& body);
    void Note(TPmsPriority priority, const QString& line);

    TPmsJournal m_journal;
    QTcpServer m_server;
    QTimer m_reconnect;
    bool m_clientMode = false;
    TPmsAllow m_allowed;
    QList<std::shared_ptr<TPeer>> m_peers;
    std::unique_ptr<TPmsPrompter> m_prompter;
    TKeyCoders m_coders;  // last: its workers stop first
};
