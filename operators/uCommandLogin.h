#pragma once
// The operator login of the command-line tools: the password from the file of
// --password-file, else from the environment variable ZUVURI_PASSWORD, else from the
// file that ZUVURI_PASSWORD_FILE names (a password file: its first line; only its
// owner may read it), else typed on the terminal without echo,
// else one line of standard input; the login checked as the login dialog checks it,
// and the permission of the action the command stands for. On success the current
// operator is set as after the login dialog. Wrong passwords of a code are counted in
// the database (zqLoginFailure): after three in a row each further attempt of any
// process is refused for the login dialog's back-off (1 s, 2 s, 4 s ... 30 s) after
// the last one, and a successful login clears the count. No windows here.
#include "config/uActionTag.h"

#include <QString>

// The password file of --password-file (empty: none given).
void SetCommandPasswordFile(const QString& path);

// The operator's password as described above (prompt on standard error). False, with
// the reason, for a password file that is refused.
bool ReadCommandPassword(const QString& prompt, QString* password, QString* error);

enum class TCommandLogin {
    Ok,
    WrongLogin,    // unknown code ("SYS_MSG_0033") or wrong password ("SYS_MSG_0022")
    NoPermission,  // the operator may not run the action ("SYS_MSG_0025")
    HeldBack,      // too many wrong passwords of the code just now ("SYS_MSG_0090")
};

// Checks the login and the action's permission; *message is the text to show when
// it is refused.
TCommandLogin LoginForCommand(const QString& code, const QString& password, TActionTag action, QString* message);

// ReadCommandPassword and LoginForCommand: true when the operator is logged in for the
// action, else false with the reason.
bool CheckCommandLineOperator(const QString& code, TActionTag action, QString* reason);
