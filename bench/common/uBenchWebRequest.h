#pragma once
// The key request of the web interface benchmarks: POST /v1/keys for one new key of
// the room on key coder `coder`, to the departure day, with the token; and the reading
// of an answer on a kept-alive connection.
#include <QByteArray>
#include <QDate>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

inline QByteArray BenchWebKeyRequest(const QString& room, const QDate& departure, const QString& token, int coder = 1)
{
    const QByteArray body = QJsonDocument(QJsonObject{{QStringLiteral("room"), room},
                                                      {QStringLiteral("departure"), departure.toString(Qt::ISODate)},
                                                      {QStringLiteral("encoder"), coder},
                                                      {QStringLiteral("guest"),
                                                       QJsonObject{{QStringLiteral("name"), QStringLiteral("Guest")}}}})
                                .toJson(QJsonDocument::Compact);
    return "POST /v1/keys HTTP/1.1\r\nHost: localhost\r\nAuthorization: Bearer " + token.toLatin1()
           + "\r\nContent-Type: application/json\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n\r\n"
           + body;
}

// Takes one whole answer off the front of `bytes`: its status, or 0 while it is not all there.
inline int TakeBenchWebAnswer(QByteArray& bytes)
{
    const int end = bytes.indexOf("\r\n\r\n");
    if (end < 0)
        return 0;
    const int at = bytes.indexOf("Content-Length: ");
    const int length = at < 0 || at > end ? 0 : bytes.mid(at + 16, bytes.indexOf("\r\n", at) - at - 16).toInt();
    if (bytes.size() < end + 4 + length)
        return 0;
    const int status = bytes.mid(9, 3).toInt();
    bytes.remove(0, end + 4 + length);
    return status;
}
