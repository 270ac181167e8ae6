#pragma once
// zuvuri-admin: backup, restore and the operator log from the command line, as the
// operator given with --operator (see packaging/man/zuvuri-admin.txt). A command of a
// higher floor (export, reports/tool) is added to it where the command is assembled.
#include "config/uActionTag.h"

#include <QMap>
#include <QStringList>
#include <QTextStream>
#include <functional>

// True when the operator may run the action; else false with the reason. The command
// is given the command-line login of the tools (CheckCommandLineOperator,
// operators/uCommandLogin) where it is assembled.
using TOperatorCheck = std::function<bool(const QString& code, TActionTag action, QString* reason)>;

class TAdminTool {
public:
    // An added command: what it does with the words after its name, once the operator
    // is logged in; the exit code.
    using TCommand = std::function<int(TAdminTool& tool, QStringList args)>;

    // synopsis: the usage lines; check: how the operator is logged in.
    TAdminTool(QTextStream& out, QTextStream& err, const QString& synopsis, TOperatorCheck check)
        : m_out(out), m_err(err), m_synopsis(synopsis), m_check(std::move(check))
    {
    }
    // The command NAME, run with the permission of the action.
    void AddCommand(const QString& name, TActionTag action, TCommand run);
    // The exit code: 0 done, 1 failed (the reason on standard error), 2 usage.
    int Run(QStringList args);

    // For the commands: the output, a failure (1) and a usage error (2).
    QTextStream& Out() { return m_out; }
    int Fail(const QString& message);
    int Usage(const QString& why = QString());

private:
    struct TAddedCommand {
        TActionTag action;
        TCommand run;
    };
    int RunBackup(const QStringList& args);
    int RunRestore(QStringList args);
    int RunLog(QStringList args);
    bool Confirmed(const QString& question);
    TActionTag ActionOf(const QString& command) const;

    QTextStream& m_out;
    QTextStream& m_err;
    QString m_synopsis;
    TOperatorCheck m_check;
    QMap<QString, TAddedCommand> m_commands;
};
