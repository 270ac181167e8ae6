#pragma once
// The issuing commands of zuvuri-card: "issue TYPE", "disable" and "blacklist", run
// on the database and the encoder of Setup.ini through the same issuing code as the
// card frame, after the operator's login and the permission of the card's action.
#include <QStringList>
#include <QTextStream>

class TIssuingTool {
public:
    // synopsis: the command's usage lines (shown on a usage error).
    TIssuingTool(QTextStream& out, QTextStream& err, const QString& synopsis)
        : m_out(out), m_err(err), m_synopsis(synopsis) {}
    // True for the commands this tool runs.
    static bool Runs(const QString& command);
    // Runs one command with its arguments, the program folder resolved and the
    // settings loaded. Exit code: 0 done, 1 refused or failed (the reason on standard
    // error), 2 a usage error.
    int Run(const QString& command, QStringList args);

private:
    int Issue(QStringList args);
    int Disable(QStringList args);
    int Blacklist(QStringList args);
    int Usage(const QString& why = QString());
    int Fail(const QString& message);

    QTextStream& m_out;
    QTextStream& m_err;
    QString m_synopsis;
};
