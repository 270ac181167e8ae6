/*
 * Turns the allow setting into addresses and matches peers against it, with both sides first
 * brought to plain IPv4 where they are IPv4-mapped.
 */
#include "pms/uPmsPeers.h"

#include <QRegularExpression>

QHostAddress PlainAddress(const QHostAddress& address)
{
    bool v4 = false;
    const quint32 ip = address.toIPv4Address(&v4);
    return v4 ? QHostAddress(ip) : address;
}

TPmsAllow ParsePmsAllow(const QString& text)
{
    TPmsAllow allow;
    static const QRegularExpression separators(QStringLiteral("[,;\\s]+"));
    for (const QString& part : text.split(separators, Qt::SkipEmptyParts)) {
        if (part.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0) {
            allow.Addresses << QHostAddress(QHostAddress::LocalHost) << QHostAddress(QHostAddress::LocalHostIPv6);
            continue;
        }
        const QHostAddress a(part);
        // Nothing is looked up: a host name or a subnet does not parse as an address and lands in
        // Invalid.
        if (a.isNull())
            allow.Invalid << part;
        else
            allow.Addresses << PlainAddress(a);
    }
    return allow;
}

bool PmsPeerAllowed(const TPmsAllow& allow, const QHostAddress& peer)
{
    // With an empty list the loop finds nothing, so the peer is refused.
    const QHostAddress plain = PlainAddress(peer);
    for (const QHostAddress& a : allow.Addresses)
        if (a.isEqual(plain, QHostAddress::ConvertV4MappedToIPv4))
            return true;
    return false;
}
