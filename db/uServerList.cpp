#include "db/uServerList.h"

#include "config/uLanguage.h"

#include <QRegularExpression>
#include <QStringList>

namespace {
// One entry: "[v6address]" or "[v6address]:port", "host:port", or a host alone (a
// bare IPv6 address has several colons and no port).
bool ParseEntry(const QString& entry, TServerAddress* server)
{
    static const QRegularExpression bracketed(QStringLiteral("^\\[([^\\]]+)\\](?::(\\d{1,5}))?$"));
    static const QRegularExpression withPort(QStringLiteral("^([^:]*):(\\d{1,5})$"));
    QString port;
    if (const auto m = bracketed.match(entry); m.hasMatch()) {
        server->Host = m.captured(1);
        port = m.captured(2);
    } else if (const auto p = withPort.match(entry); p.hasMatch()) {
        server->Host = p.captured(1);
        port = p.captured(2);
    } else {
        server->Host = entry;
    }
    if (!port.isEmpty()) {
        server->Port = port.toInt();
        if (server->Port < 1 || server->Port > 65535)
            return false;
    }
    // The client library separates its lists by commas and its values by blanks.
    static const QRegularExpression blank(QStringLiteral("[\\s']"));
    return !server->Host.contains(blank);
}
}  // namespace

TServerList TServerList::Parse(const QString& text)
{
    TServerList list;
    const QStringList entries = text.split(QLatin1Char(','));
    for (const QString& raw : entries) {
        const QString entry = raw.trimmed();
        TServerAddress server;
        // One server may be empty (the local socket, as before); a list names each one.
        const bool ok = entries.size() == 1 || !entry.isEmpty();
        if (!ok || !ParseEntry(entry, &server)) {
            list.m_servers.clear();
            list.m_error = LangFormat(LangText(QStringLiteral("DB_MSG_0015")), {text.trimmed()});
            return list;
        }
        list.m_servers << server;
    }
    return list;
}

QString TServerList::Hosts() const
{
    QStringList hosts;
    for (const TServerAddress& s : m_servers)
        hosts << s.Host;
    return hosts.join(QLatin1Char(','));
}

QString TServerList::Ports() const
{
    QStringList ports;
    bool any = false;
    for (const TServerAddress& s : m_servers) {
        ports << (s.Port > 0 ? QString::number(s.Port) : QString());
        any = any || s.Port > 0;
    }
    return any ? ports.join(QLatin1Char(',')) : QString();
}
