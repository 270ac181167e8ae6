#pragma once
// The command-line card tool of the virtual encoder: makes blank card dumps, puts a
// card on the virtual reader and takes it off, dumps and explains cards.
#include <QStringList>
#include <QTextStream>

class TCardTool {
public:
    TCardTool(QTextStream& out, QTextStream& err) : m_out(out), m_err(err) {}
    // Runs one command line (without the program name); the process exit code.
    int Run(QStringList args);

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
};
