#include "operators/uCommandLogin.h"

#include "operators/uOperatorStore.h"
#include "config/uGlobals.h"
#include "config/uLanguage.h"

#include <cstdio>
#include <iostream>
#include <string>
#include <termios.h>
#include <unistd.h>

namespace {
// A line of standard input without its line end.
QString ReadLine()
{
    std::string line;
    std::getline(std::cin, line);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return QString::fromStdString(line);
}

// Typed on the terminal with the echo off (and back on whatever happens).
QString ReadHidden(const QString& prompt)
{
    termios saved{};
    const bool terminal = tcgetattr(STDIN_FILENO, &saved) == 0;
    std::fprintf(stderr, "%s", qPrintable(prompt));
    std::fflush(stderr);
    if (terminal) {
        termios quiet = saved;
        quiet.c_lflag &= ~tcflag_t(ECHO);
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
    }
    const QString password = ReadLine();
    if (terminal) {
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
        std::fprintf(stderr, "\n");
    }
    return password;
}
}  // namespace

QString ReadCommandPassword(const QString& prompt)
{
    const QByteArray fromEnvironment = qgetenv("ZUVURI_PASSWORD");
    if (!fromEnvironment.isNull()) return QString::fromUtf8(fromEnvironment);
    if (isatty(STDIN_FILENO)) return ReadHidden(prompt);
    return ReadLine();
}

TCommandLogin LoginForCommand(const QString& code, const QString& password, TActionTag action, QString* message)
{
    TOperatorRow row;
    QString popedom;
    switch (CheckLogin(code, password, &row, &popedom)) {
    case TLoginCheck::Failed:
        *message = LangText(QStringLiteral("DB_MSG_0002"));
        return TCommandLogin::WrongLogin;
    case TLoginCheck::UnknownCode:
        *message = LangText(QStringLiteral("SYS_MSG_0033"));
        return TCommandLogin::WrongLogin;
    case TLoginCheck::WrongPassword:
        *message = LangText(QStringLiteral("SYS_MSG_0022"));
        return TCommandLogin::WrongLogin;
    case TLoginCheck::Ok:
        break;
    }
    if (!HasPermission(popedom, action)) {
        *message = LangText(QStringLiteral("SYS_MSG_0025"));
        return TCommandLogin::NoPermission;
    }
    TGlobals& g = Globals();
    g.CurrentOperatorCode = row.code;
    g.CurrentOperatorName = row.name;
    g.CurrentOperatorPassword = password;
    g.CurrentPopedom = popedom;
    return TCommandLogin::Ok;
}

bool CheckCommandLineOperator(const QString& code, TActionTag action, QString* reason)
{
    const QString password = ReadCommandPassword(QStringLiteral("Password of operator %1: ").arg(code));
    return LoginForCommand(code, password, action, reason) == TCommandLogin::Ok;
}
