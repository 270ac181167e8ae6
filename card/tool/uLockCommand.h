#pragma once
// "zuvuri-card lock LOCK_NO ...": the card on the virtual reader presented to a
// simulated lock (card/lock/uLockSimulator.h), optionally after logging openings.
#include <QStringList>
#include <QTextStream>

class TLockCommand {
public:
    TLockCommand(QTextStream& out, QTextStream& err) : m_out(out), m_err(err) {}
    // args: LOCK_NO [--apartment N] [--at TIME] [--opens N [--by T:N:S] [--step M] [--refused]].
    // Exit code: 0 the lock opens (or took a set-up card, or wrote its records, or
    // only logged openings), 1 refused or not written, 2 a usage error.
    int Run(const QStringList& args);

private:
    int Usage(const QString& why);
    int Fail(const QString& message);
    QTextStream& m_out;
    QTextStream& m_err;
};
