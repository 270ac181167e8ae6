#pragma once
// zuvuri-admin: backup, restore, export of the data query's pages and the operator log from the
// command line, as the operator given with --operator (see packaging/man/zuvuri-admin.txt).
#include "config/uActionTag.h"

#include <QStringList>
#include <QTextStream>
#include <functional>

// True when the operator may run the action; else false with the reason.
using TOperatorCheck = std::function<bool(const QString& code, TActionTag action, QString* reason)>;
// The command-line login of the tools (app/uCommandLogin): the password from
// ZUVURI_PASSWORD, the terminal or standard input, and the action's permission.
bool CheckCommandLineOperator(const QString& code, TActionTag action, QString* reason);

class TAdminTool {
public:
    // check: how the operator is logged in (the command line's login by default).
    TAdminTool(QTextStream& out, QTextStream& err, TOperatorCheck check = CheckCommandLineOperator)
        : m_out(out), m_err(err), m_check(std::move(check))
    {
    }
    // The exit code: 0 done, 1 failed (the reason on standard error), 2 usage.
    int Run(QStringList args);

private:
    int Backup(const QStringList& args);
    int Restore(QStringList args);
    int Export(QStringList args);
    int Log(QStringList args);
    int Fail(const QString& message);
    int Usage(const QString& why = QString());
    bool Confirmed(const QString& question);

    QTextStream& m_out;
    QTextStream& m_err;
    TOperatorCheck m_check;
};
