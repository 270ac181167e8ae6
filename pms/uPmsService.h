#pragma once
// The key interface service: listens on [Pms] Address and Port (or, with [Pms]
// Mode=client, connects to the system there and connects again after a loss),
// takes connections from the addresses of [Pms] Allow only and at most four at a
// time, answers link records at once and runs key records one at a time per encoder,
// in the order they came, with the permissions of the operator [Pms] Operator.
// Everything runs on the thread of the event loop; waiting for a card does not block
// it. Each key record and its answer go to the log stream and the operator log.
#include "pms/uPmsEncoder.h"
#include "pms/uPmsKeys.h"
#include "pms/uPmsLink.h"

#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QQueue>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTextStream>
#include <QTimer>
#include <QVector>
#include <memory>

constexpr int kPmsMaxConnections = 4;

class TPmsService : public QObject {
    Q_OBJECT
public:
    explicit TPmsService(QTextStream& log, QObject* parent = nullptr);
    ~TPmsService() override;

    // Checks the operator (it must hold the Guest Card and Group Check-Out
    // permissions), then listens or connects. False with the reason.
    bool Start(QString* error);
    // The port listened on (the one of the settings, or the one the system chose for 0).
    quint16 ListeningPort() const { return m_server.serverPort(); }
    int ConnectionCount() const { return int(m_peers.size()); }

private:
    struct TPeer {
        QPointer<QTcpSocket> Socket;
        QString Name;
        TPmsFramer Framer;
        TPmsLinkState Link;
    };
    struct TJob {
        std::shared_ptr<TPeer> Peer;
        TPmsRecord Record;
        TKeyStep Step;
        bool Answered = false;      // the answer is known before the encoder is asked
        TKeyOutcome Outcome;
        bool Checked = false;       // the next key's checks were run
        qint64 Deadline = 0;        // ms since epoch of the wait for the card
        QByteArray Serials;         // total of the serials written so far
    };
    struct TEncoderQueue {
        QQueue<TJob> Jobs;
        bool Running = false;
        QByteArray LastSerial;  // the card written last: the next key needs another
        QTimer Timer;
    };

    bool CheckOperator(QString* error);
    bool Listen(QString* error);
    void ConnectToSystem();
    void Accept();
    void Adopt(QTcpSocket* socket);
    void Read(const std::shared_ptr<TPeer>& peer);
    void Dropped(const std::shared_ptr<TPeer>& peer);
    void Handle(const std::shared_ptr<TPeer>& peer, const TPmsFramer::TFrame& frame);
    void HandleKey(const std::shared_ptr<TPeer>& peer, const TPmsRecord& record, TPmsParse parse, const QString& why);
    void Send(const std::shared_ptr<TPeer>& peer, const TPmsRecord& record);
    void Enqueue(int encoder, TJob job);
    void Run(int encoder);
    bool RunStep(int encoder, TJob& job);  // true when the job is done
    void Finish(int encoder, TJob& job, const TKeyOutcome& outcome);
    bool Allowed(const QHostAddress& address) const;
    void Note(const QString& line);

    QTextStream& m_log;
    QTcpServer m_server;
    QTimer m_reconnect;
    bool m_clientMode = false;
    QList<QHostAddress> m_allowed;
    QList<std::shared_ptr<TPeer>> m_peers;
    QVector<std::shared_ptr<TEncoderQueue>> m_queues;
    std::unique_ptr<TPmsPrompter> m_prompter;
};
