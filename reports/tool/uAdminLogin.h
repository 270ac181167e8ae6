#pragma once
// The command-line login of zuvuri-admin: the operator's password from
// ZUVURI_PASSWORD, else the terminal without echo, else one line of standard input;
// the login checked as the login dialog checks it, and the permission of the
// command's action.
#include "config/uActionTag.h"

#include <QString>
#include <functional>

// True when the operator may run the action; else false with the reason.
using TOperatorCheck = std::function<bool(const QString& code, TActionTag action, QString* reason)>;

// The check against zqOperator with the password read as described above.
bool CheckCommandLineOperator(const QString& code, TActionTag action, QString* reason);
// The password of the command line (never echoed).
QString ReadCommandLinePassword(const QString& prompt);
