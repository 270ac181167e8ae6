#pragma once
// "zuvuri-card records [--part A|B|C] [--save] --operator CODE [--yes]": the query
// card (its parts in turn, or the part given) or the security card on the reader read
// as the query card page and the patrol dialog read them, its records printed, and
// with --save kept as their Save buttons keep them.
#include <QStringList>
#include <QTextStream>

class TRecordsCommand {
public:
    TRecordsCommand(QTextStream& out, QTextStream& err) : m_out(out), m_err(err) {}
    static bool Runs(const QString& command) { return command == QLatin1String("records"); }
    // Exit code: 0 read (and saved), 1 refused or failed (the reason on standard
    // error), 2 a usage error.
    int Run(const QStringList& args);

private:
    int Usage(const QString& why);
    void PrintEntries();
    void PrintPatrols();
    QTextStream& m_out;
    QTextStream& m_err;
};
