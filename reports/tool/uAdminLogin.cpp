/*
 * Logs an operator in for a command run from a terminal or a script. CheckCommandLineOperator gets
 * the password through ReadCommandLinePassword, has TOperatorStore check it, tests the operator's
 * permission for the action and only then fills the shared globals with the operator.
 */
#include "reports/tool/uAdminLogin.h"

#include "app/uOperatorStore.h"
#include "config/uGlobals.h"

#include <cstdio>
#include <iostream>
#include <string>
#include <termios.h>
#include <unistd.h>

QString ReadCommandLinePassword(const QString& prompt)
{
    if (qEnvironmentVariableIsSet("ZUVURI_PASSWORD"))
        return qEnvironmentVariable("ZUVURI_PASSWORD");
    std::string line;
    if (isatty(STDIN_FILENO)) {
        std::fprintf(stderr, "%s", qPrintable(prompt));
        std::fflush(stderr);
        termios old{};
        // The old settings are kept so that only the ECHO bit changes, and they are put back right
        // after the read; otherwise the terminal would stay without echo after the program ends.
        tcgetattr(STDIN_FILENO, &old);
        termios quiet = old;
        quiet.c_lflag &= ~tcflag_t(ECHO);
        tcsetattr(STDIN_FILENO, TCSANOW, &quiet);
        std::getline(std::cin, line);
        tcsetattr(STDIN_FILENO, TCSANOW, &old);
        std::fprintf(stderr, "\n");
    } else {
        std::getline(std::cin, line);
    }
    return QString::fromLocal8Bit(line.c_str());
}

bool CheckCommandLineOperator(const QString& code, TActionTag action, QString* reason)
{
    const QString password = ReadCommandLinePassword(QStringLiteral("Password of operator %1: ").arg(code));
    TOperatorRow row;
    QString popedom;
    switch (TOperatorStore::CheckLogin(code, password, &row, &popedom)) {
    case TLoginCheck::Ok:
        break;
    case TLoginCheck::Failed:
        *reason = QStringLiteral("the operators could not be read");
        return false;
    // An unknown code and a wrong password give the same text, so the message does not tell which
    // one it was.
    case TLoginCheck::UnknownCode:
    case TLoginCheck::WrongPassword:
        *reason = QStringLiteral("login refused for operator %1").arg(code);
        return false;
    }
    if (!HasPermission(popedom, action)) {
        *reason = QStringLiteral("operator %1 has no permission for this command").arg(code);
        return false;
    }
    TGlobals& g = Globals();
    g.CurrentOperatorCode = row.code;
    g.CurrentOperatorName = row.name;
    g.CurrentPopedom = popedom;
    return true;
}
