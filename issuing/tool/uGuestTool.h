#pragma once
// The guest commands of zuvuri-card: "guest checkin|roommate|relet|checkout" and
// "check", run on the database and the encoder of Setup.ini through the same stay
// and card check code as the guest tab and the check card dialog, after the
// operator's login and the permission of the action (Guest Card, Check card).
#include <QStringList>
#include <QTextStream>

class TGuestTool {
public:
    // synopsis: the command's usage lines (shown on a usage error).
    TGuestTool(QTextStream& out, QTextStream& err, const QString& synopsis)
        : m_out(out), m_err(err), m_synopsis(synopsis) {}
    // True for the commands this tool runs.
    static bool Runs(const QString& command);
    // Exit code: 0 done, 1 refused or not written (the reason on standard error),
    // 2 a usage error.
    int Run(const QString& command, QStringList args);

private:
    int CheckIn(QStringList args, bool roommate);
    int Relet(QStringList args);
    int CheckOut(QStringList args);
    int Check(QStringList args);
    int Usage(const QString& why = QString());
    int Fail(const QString& message);

    QTextStream& m_out;
    QTextStream& m_err;
    QString m_synopsis;
};
