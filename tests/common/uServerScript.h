#pragma once
// The scripts that run PostgreSQL servers of their own (scripts/pg-test-server.sh,
// scripts/pg-standby.sh), run from a test or a benchmark.
#include <QHash>
#include <QString>
#include <QStringList>

struct TScriptRun {
    int Code = -1;       // the exit code; -1 when it crashed or did not end in time
    QString Output;      // standard output
    QString Error;       // standard error
    // The values of its "export NAME=value" lines.
    QHash<QString, QString> Exports() const;
};

// Runs bash on the script (a path below the source tree) with the arguments, to its
// end (at most two minutes).
TScriptRun RunServerScript(const QString& script, const QStringList& args);

// A primary server and its streaming standby of scripts/pg-standby.sh, started by the
// constructor (synchronous or not) and stopped by the destructor.
class TStandbyPair {
public:
    explicit TStandbyPair(bool synchronous);
    ~TStandbyPair();
    TStandbyPair(const TStandbyPair&) = delete;
    TStandbyPair& operator=(const TStandbyPair&) = delete;

    bool Ok() const { return m_env.contains(QStringLiteral("ZV_PG_SERVERS")); }
    QString Error() const { return m_error; }
    // "127.0.0.1:PRIMARY,127.0.0.1:STANDBY" for [DataBase] SQLServer.
    QString Servers() const { return m_env.value(QStringLiteral("ZV_PG_SERVERS")); }
    int PrimaryPort() const { return m_env.value(QStringLiteral("ZV_PG_PRIMARY_PORT")).toInt(); }
    int StandbyPort() const { return m_env.value(QStringLiteral("ZV_PG_STANDBY_PORT")).toInt(); }
    QString User() const { return m_env.value(QStringLiteral("ZV_PG_USER")); }
    QString Password() const { return m_env.value(QStringLiteral("ZV_PG_PASSWORD")); }
    // The servers' folder, for running the script's commands on them.
    QString Dir() const { return m_env.value(QStringLiteral("ZV_PG_STANDBY_DIR")); }
    // The primary ends at once, as a crashed server does.
    bool KillPrimary() { return Control(QStringLiteral("kill")); }
    // The standby takes over; returns once it accepts changes.
    bool Promote() { return Control(QStringLiteral("promote")); }

private:
    bool Control(const QString& command);
    QHash<QString, QString> m_env;
    QString m_error;
};
