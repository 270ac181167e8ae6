#pragma once
// The web key interface of zuvuri-pms: JSON over HTTP/1.1, HTTPS with the certificate
// of [Api] (plain HTTP only on a loopback address), a token per connected system.
// Each request is checked on its own: the token (zqApiToken), its rights, its
// operator's code and permissions as they stand now, and a rate per token. Keys are
// made by the workers of the key coders (TKeyCoders) that the keycard records use, with
// the same steps (pms/uPmsKeys), as the token's operator (checked again before each
// key): a request for a coder at work is answered 409 at once rather than kept
// waiting behind another system's guest. Every key request and its answer are rows of
// the operator log naming the token.
//
// The server is Qt Network's own (QTcpServer, QSslSocket), not the Qt HTTP Server
// module of Debian 12 (6.4): that one buffers a request body of any size before the
// handler sees it and deletes a connection's socket under a pending answer when the
// client goes, and a key request waits up to [Pms] CardTimeout for its card.
#include "pms/uApiTokenStore.h"
#include "pms/uHttpMessage.h"
#include "pms/uKeyCoders.h"
#include "pms/uPmsJournal.h"
#include "pms/uPmsKeys.h"
#include "pms/uWebKeyBody.h"
#include "pms/uWebRoutes.h"

#include <QHash>
#include <QHostAddress>
#include <QObject>
#include <QPointer>
#include <QSslConfiguration>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QVector>
#include <memory>

struct TWebListen {
    QString Address = QStringLiteral("127.0.0.1");
    quint16 Port = 0;     // 0: a free port (tests)
    QString Certificate;  // PEM files; both empty: plain HTTP (loopback only)
    QString PrivateKey;
    int RatePerMinute = 120;
};
// [Api] of Setup.ini.
TWebListen WebListenSettings();
// Whether the address and the certificate serve: plain HTTP (*secure false) on a
// loopback address only, HTTPS with the certificate chain and an unencrypted RSA or
// EC key of PEM files. False with the reason.
bool WebTlsOf(const TWebListen& listen, QSslConfiguration* tls, bool* secure, QString* error);

constexpr int kWebMaxConnections = 32;
constexpr int kWebIdleMs = 30000;  // a connection that sends no complete request in this time is closed

class TWebServer;
struct TWebConnection;

class TWebKeyService : public QObject {
    Q_OBJECT
public:
    // The journal and the workers of the key service (TPmsService::Journal() and
    // Coders()); both outlive this.
    TWebKeyService(TPmsJournal& journal, TKeyCoders& coders, QObject* parent = nullptr);
    ~TWebKeyService() override;

    // Listens; false with the reason (no address, plain HTTP off the loopback, a
    // certificate or key that does not load, the port taken).
    bool Start(const TWebListen& listen, QString* error);
    quint16 ListeningPort() const;
    bool Secure() const { return m_secure; }

private:
    struct TBucket {
        double Tokens = 0;
        qint64 LastMs = 0;
    };

    void Accept();
    void Adopt(QTcpSocket* socket);
    void Read(const std::shared_ptr<TWebConnection>& c);
    void Dispatch(const std::shared_ptr<TWebConnection>& c, const THttpRequest& request);
    void Answer(const std::shared_ptr<TWebConnection>& c, const THttpResponse& response);
    void AnswerProblem(const std::shared_ptr<TWebConnection>& c, const TWebProblem& problem,
                       const QList<QPair<QByteArray, QByteArray>>& headers = {});
    void Drop(const std::shared_ptr<TWebConnection>& c);
    bool RateAllows(const QString& token, int* retryAfter);
    THttpResponse Immediate(const TWebRoute& route, const QString& parameter, const THttpRequest& request);
    THttpResponse RoomsResponse(const QString& room);
    THttpResponse EncoderCardResponse(const QString& number);
    void SubmitKeys(const std::shared_ptr<TWebConnection>& c, const TWebRoute& route, const TApiToken& token,
                    const THttpRequest& request, const QString& parameter);
    void Note(TPmsPriority priority, const QString& line);

    TPmsJournal& m_journal;
    TKeyCoders& m_coders;
    std::unique_ptr<TWebServer> m_server;
    bool m_secure = false;
    int m_ratePerMinute = 120;
    QList<std::shared_ptr<TWebConnection>> m_connections;
    QHash<QString, TBucket> m_buckets;
    std::unique_ptr<TPmsPrompter> m_prompter;
};
