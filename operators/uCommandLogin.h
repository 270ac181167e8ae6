#pragma once
// The operator login of the command-line tools: the password from the environment
// variable ZUVURI_PASSWORD, else typed on the terminal without echo, else one line of
// standard input; the login checked as the login dialog checks it, and the
// permission of the action the command stands for. On success the current operator
// is set as after the login dialog. No windows here.
#include "config/uActionTag.h"

#include <QString>

// The operator's password as described above (prompt on standard error).
QString ReadCommandPassword(const QString& prompt);

enum class TCommandLogin {
    Ok,
    WrongLogin,    // unknown code ("SYS_MSG_0033") or wrong password ("SYS_MSG_0022")
    NoPermission,  // the operator may not run the action ("SYS_MSG_0025")
};

// Checks the login and the action's permission; *message is the text to show when
// it is refused.
TCommandLogin LoginForCommand(const QString& code, const QString& password, TActionTag action, QString* message);

// ReadCommandPassword and LoginForCommand: true when the operator is logged in for the
// action, else false with the reason.
bool CheckCommandLineOperator(const QString& code, TActionTag action, QString* reason);
