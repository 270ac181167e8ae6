#pragma once
// The PostgreSQL servers of DataBase.SQLServer: one server ("host" or "host:port") as
// it always was, or, for a hotel that runs a standby, a list separated by commas
// ("db1,db2", "db1:5432,db2:5433", "[fd00::1]:5432,db2"). The client library tries a
// list in order and keeps the first server that accepts changes, so the desks find
// the standby once it has taken over.
#include <QString>
#include <QVector>

struct TServerAddress {
    QString Host;   // name, address or socket folder; empty: the local socket
    int Port = -1;  // -1: the client library's default port
};

class TServerList {
public:
    static TServerList Parse(const QString& text);

    // Empty when the text names servers, else why not (a message of the language).
    const QString& Error() const { return m_error; }
    bool Valid() const { return m_error.isEmpty(); }
    // More than one server: connections then ask for the one that accepts changes.
    bool IsList() const { return m_servers.size() > 1; }
    const QVector<TServerAddress>& Servers() const { return m_servers; }

    // The client library's host and port values: "db1,db2" and "5432,5433"; a server
    // without a port has an empty place in the port list (the default port). Ports is
    // empty when no server names a port.
    QString Hosts() const;
    QString Ports() const;

private:
    QVector<TServerAddress> m_servers;
    QString m_error;
};
