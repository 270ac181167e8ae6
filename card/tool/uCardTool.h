#pragma once
// The command-line card tool of the virtual encoder: makes blank card dumps, puts a
// card on the virtual reader and takes it off, dumps and explains cards.
#include <QStringList>
#include <QTextStream>

class TCardTool {
public:
    // synopsis: the command's usage lines (shown on a usage error).
    TCardTool(QTextStream& out, QTextStream& err, const QString& synopsis)
        : m_out(out), m_err(err), m_synopsis(synopsis) {}
    // Runs one command with its arguments (the program folder resolved and the
    // settings loaded); the process exit code.
    int Run(const QString& command, const QStringList& args);

private:
    int New(const QStringList& args);
    int Put(const QStringList& args);
    int Take(const QStringList& args);
    int Dump(const QStringList& args);
    int Explain(const QStringList& args);
    // The dump named by the only argument, or the card on the reader.
    bool LoadCard(const QStringList& args, QByteArray& image);
    int Usage();
    int Fail(const QString& message);

    QTextStream& m_out;
    QTextStream& m_err;
    QString m_synopsis;
};
