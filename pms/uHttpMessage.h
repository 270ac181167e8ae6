#pragma once
// HTTP/1.1 messages of the web key interface as plain code (no sockets): a parser
// that cuts a connection's bytes into requests, bounded before anything is kept (the
// request line and headers, and the body by its Content-Length, which a body must
// have), and the text of a response. One request is parsed at a time; the bytes of a
// next one stay in the buffer until it is asked for.
#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrlQuery>

constexpr int kHttpMaxHead = 8192;   // the request line and headers
constexpr int kHttpMaxBody = 16384;  // a key request is a few hundred bytes

struct THttpRequest {
    QByteArray Method;  // "GET", "POST", ...
    QString Path;       // percent-decoded, without the query
    QUrlQuery Query;
    QList<QPair<QByteArray, QByteArray>> Headers;  // names in lower case, values trimmed
    QByteArray Body;
    bool KeepAlive = true;

    QByteArray Header(const QByteArray& lowerName) const;
};

enum class THttpParse { NeedMore, Request, Error };

class THttpParser {
public:
    // Adds bytes read from the connection. Nothing beyond one request's bounds is kept:
    // a head or body over the bounds is an error once it is seen.
    void Feed(const QByteArray& bytes);
    // The next request when it is complete; Error with the status to answer (400,
    // 411, 413, 431, 501, 505), after which the connection is closed.
    THttpParse Next(THttpRequest* request, int* errorStatus);
    // Bytes held that are not yet a request.
    int Buffered() const { return int(m_buffer.size()); }

private:
    THttpParse Fail(int status, int* errorStatus);
    QByteArray m_buffer;
    bool m_failed = false;
};

struct THttpResponse {
    int Status = 200;
    QByteArray ContentType = "application/json";
    QByteArray Body;
    QList<QPair<QByteArray, QByteArray>> Headers;  // further headers (Retry-After, Allow, ...)
};

// The reason phrase of a status ("Not Found").
QByteArray HttpReason(int status);
// The bytes of the response, with Content-Length and the connection's fate.
QByteArray FormatHttpResponse(const THttpResponse& response, bool keepAlive);
