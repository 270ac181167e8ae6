#pragma once
// The systems that may connect ([Pms] Allow): addresses separated by commas, blanks or
// semicolons, "localhost" for both loopback addresses. An IPv4 peer may come as an
// IPv4-mapped IPv6 address.
#include <QHostAddress>
#include <QList>
#include <QStringList>

struct TPmsAllow {
    QList<QHostAddress> Addresses;
    QStringList Invalid;  // the entries that are no address, as written
};

TPmsAllow ParsePmsAllow(const QString& text);
QHostAddress PlainAddress(const QHostAddress& address);
bool PmsPeerAllowed(const TPmsAllow& allow, const QHostAddress& peer);
