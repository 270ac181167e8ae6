/*
 * Turns a connection's byte stream into checked requests and writes responses back as bytes. Feed
 * only collects; Next waits for the end of the head, checks request line and headers, then waits
 * for the whole body and cuts exactly that request out of the buffer. While the body is incomplete
 * nothing of the request is consumed, so the head is parsed again at the next call. The first
 * error ends the parser for good, since the start of a following request can no longer be told.
 */
#include "pms/uHttpMessage.h"

#include <QUrl>

namespace {
const QByteArray kCrLf = QByteArrayLiteral("\r\n");
const QByteArray kHeadEnd = QByteArrayLiteral("\r\n\r\n");

// For methods and header names. "Host " fails because of its space, so a blank before the colon is
// refused.
bool IsToken(const QByteArray& text)
{
    if (text.isEmpty())
        return false;
    for (char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if (u <= 0x20 || u >= 0x7F || QByteArrayLiteral("()<>@,;:\\\"/[]?={}").contains(c))
            return false;
    }
    return true;
}

bool HasControl(const QByteArray& text)
{
    for (char c : text) {
        const auto u = static_cast<unsigned char>(c);
        // Tab is allowed, and bytes from 0x80 up pass.
        if ((u < 0x20 && c != '\t') || u == 0x7F)
            return true;
    }
    return false;
}

// A Content-Length of digits only, within the body's bound; -1 when it does not read,
// -2 when it is over the bound.
qint64 ContentLengthOf(const QByteArray& value)
{
    // Twelve digits at most keep n far below the limit of qint64; anything longer counts as over
    // the bound without being read.
    if (value.isEmpty() || value.size() > 12)
        return value.size() > 12 ? -2 : -1;
    qint64 n = 0;
    for (char c : value) {
        if (c < '0' || c > '9')
            return -1;
        n = n * 10 + (c - '0');
    }
    return n > kHttpMaxBody ? -2 : n;
}
}  // namespace

QByteArray THttpRequest::Header(const QByteArray& lowerName) const
{
    // The first match wins, and an absent header looks the same as an empty one.
    for (const auto& h : Headers)
        if (h.first == lowerName)
            return h.second;
    return QByteArray();
}

void THttpParser::Feed(const QByteArray& bytes)
{
    if (m_failed)
        return;
    m_buffer += bytes;
}

THttpParse THttpParser::Fail(int status, int* errorStatus)
{
    m_failed = true;
    m_buffer.clear();
    *errorStatus = status;
    return THttpParse::Error;
}

THttpParse THttpParser::Next(THttpRequest* request, int* errorStatus)
{
    // After the first error each further call answers 400, whatever status came first.
    if (m_failed)
        return Fail(400, errorStatus);
    // Empty lines before a request are ignored (a client may send one after a body).
    while (m_buffer.startsWith(kCrLf))
        m_buffer.remove(0, 2);
    const int headEnd = m_buffer.indexOf(kHeadEnd);
    if (headEnd < 0) {
        if (m_buffer.size() > kHttpMaxHead)
            return Fail(431, errorStatus);
        return THttpParse::NeedMore;
    }
    // The head counts with its blank line: headEnd 8188 makes 8192 and passes, 8189 is refused.
    if (headEnd + 4 > kHttpMaxHead)
        return Fail(431, errorStatus);
    const QList<QByteArray> lines = m_buffer.left(headEnd).split('\n');
    // The request line: METHOD SP TARGET SP HTTP/1.x
    QByteArray first = lines.first();
    // Splitting at '\n' leaves '\r' on each line but the last, whose line end belongs to kHeadEnd.
    // A missing '\r' elsewhere is a bare line feed and is refused.
    if (!first.endsWith('\r') && lines.size() > 1)
        return Fail(400, errorStatus);
    first.chop(first.endsWith('\r') ? 1 : 0);
    const QList<QByteArray> parts = first.split(' ');
    // A doubled space makes an additional empty part, so it fails the count.
    if (parts.size() != 3 || !IsToken(parts[0]) || parts[1].isEmpty() || HasControl(parts[1]))
        return Fail(400, errorStatus);
    if (parts[2] != "HTTP/1.1" && parts[2] != "HTTP/1.0") {
        if (parts[2].startsWith("HTTP/"))
            return Fail(505, errorStatus);
        return Fail(400, errorStatus);
    }
    // The origin form only: "/path?query" ("//host/path" would name an authority).
    if (!parts[1].startsWith('/') || parts[1].startsWith("//"))
        return Fail(400, errorStatus);
    THttpRequest r;
    r.Method = parts[0];
    const QUrl url(QString::fromLatin1(parts[1]), QUrl::StrictMode);
    if (!url.isValid() || !url.scheme().isEmpty() || !url.host().isEmpty())
        return Fail(400, errorStatus);
    r.Path = url.path(QUrl::FullyDecoded);
    if (!r.Path.startsWith(QLatin1Char('/')))
        return Fail(400, errorStatus);
    r.Query = QUrlQuery(url);
    // HTTP/1.1 stays open by default and 1.0 closes; the Connection header below can change
    // either.
    r.KeepAlive = parts[2] == "HTTP/1.1";
    for (int i = 1; i < lines.size(); ++i) {
        QByteArray line = lines.at(i);
        if (!line.endsWith('\r') && i + 1 < lines.size())
            return Fail(400, errorStatus);
        line.chop(line.endsWith('\r') ? 1 : 0);
        const int colon = line.indexOf(':');
        // Refuses a missing colon and an empty name. A folded line fails too: it has no colon, or
        // its name starts with a blank.
        if (colon <= 0)
            return Fail(400, errorStatus);
        const QByteArray name = line.left(colon).toLower();
        const QByteArray value = line.mid(colon + 1).trimmed();
        if (!IsToken(name) || HasControl(value))
            return Fail(400, errorStatus);
        r.Headers.append({name, value});
    }
    const QByteArray connection = r.Header("connection").toLower();
    if (connection.contains("close"))
        r.KeepAlive = false;
    if (connection.contains("keep-alive"))
        r.KeepAlive = true;
    // Bodies come with their length only: no chunks (no client of this interface needs them).
    if (!r.Header("transfer-encoding").isEmpty())
        return Fail(501, errorStatus);
    // Header returns only the first entry, so repeats are counted here; two lengths are refused
    // even when equal.
    int lengths = 0;
    for (const auto& h : r.Headers)
        lengths += h.first == "content-length" ? 1 : 0;
    if (lengths > 1)
        return Fail(400, errorStatus);
    qint64 length = 0;
    if (lengths == 1) {
        length = ContentLengthOf(r.Header("content-length"));
        if (length == -2)
            return Fail(413, errorStatus);
        if (length < 0)
            return Fail(400, errorStatus);
    } else if (r.Method == "POST" || r.Method == "PATCH" || r.Method == "PUT") {
        // Other methods without a length are taken to have no body.
        return Fail(411, errorStatus);
    }
    // With headEnd 96 and a length of 20 the request is 120 bytes; of 130 held, the last 10 stay
    // for the next call.
    const qint64 total = headEnd + 4 + length;
    if (m_buffer.size() < total)
        return THttpParse::NeedMore;
    r.Body = m_buffer.mid(headEnd + 4, int(length));
    m_buffer.remove(0, int(total));
    *request = r;
    return THttpParse::Request;
}

QByteArray HttpReason(int status)
{
    switch (status) {
    case 200: return "OK";
    case 201: return "Created";
    case 204: return "No Content";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 408: return "Request Timeout";
    case 409: return "Conflict";
    case 411: return "Length Required";
    case 413: return "Content Too Large";
    case 415: return "Unsupported Media Type";
    case 422: return "Unprocessable Content";
    case 429: return "Too Many Requests";
    case 431: return "Request Header Fields Too Large";
    case 500: return "Internal Server Error";
    case 501: return "Not Implemented";
    case 503: return "Service Unavailable";
    case 505: return "HTTP Version Not Supported";
    default: return "Unknown";
    }
}

QByteArray FormatHttpResponse(const THttpResponse& response, bool keepAlive)
{
    QByteArray out = "HTTP/1.1 " + QByteArray::number(response.Status) + ' ' + HttpReason(response.Status) + kCrLf;
    // Only a 204 without a body goes out without Content-Type.
    if (!response.Body.isEmpty() || response.Status != 204)
        out += "Content-Type: " + response.ContentType + kCrLf;
    out += "Content-Length: " + QByteArray::number(response.Body.size()) + kCrLf;
    out += "Cache-Control: no-store" + kCrLf;
    for (const auto& h : response.Headers)
        out += h.first + ": " + h.second + kCrLf;
    // The second line end closes the head.
    out += QByteArray(keepAlive ? "Connection: keep-alive" : "Connection: close") + kCrLf + kCrLf;
    return out + response.Body;
}
