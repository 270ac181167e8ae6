#include "operators/uCommandLogin.h"

#include "operators/uLoginFailureStore.h"
#include "operators/uOperatorStore.h"
#include "config/uGlobals.h"
#include "config/uLanguage.h"
#include "config/uRegularFile.h"

#include <QDateTime>
#include <QFile>

#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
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

// The first line of a password file: a regular file that only its owner may read or
// write (a password readable by others is no secret).
bool ReadPasswordFile(const QString& path, QString* password, QString* error)
{
    QString reason;
    qint64 size = 0;
    const int fd = OpenRegularFile(path, O_RDONLY | O_NOFOLLOW, &reason, &size);
    if (fd < 0) {
        *error = LangFormat(LangText(QStringLiteral("SYS_MSG_0091")), {path}) + QLatin1Char('\n') + reason;
        return false;
    }
    struct stat st {};
    const bool private_ = fstat(fd, &st) == 0 && (st.st_mode & 077) == 0;
    QByteArray data;
    if (private_ && size <= 4096) {
        data.resize(int(size));
        const ssize_t got = ::read(fd, data.data(), size_t(size));
        data.resize(got < 0 ? 0 : int(got));
    }
    ::close(fd);
    if (!private_ || size > 4096) {
        *error = LangFormat(LangText(QStringLiteral("SYS_MSG_0091")), {path});
        return false;
    }
    const int end = data.indexOf('\n');
    QByteArray line = end < 0 ? data : data.left(end);
    if (line.endsWith('\r'))
        line.chop(1);
    *password = QString::fromUtf8(line);
    return true;
}

QString g_passwordFile;

// The milliseconds since 1970 by which the failures of every process are counted.
qint64 NowMs() { return QDateTime::currentMSecsSinceEpoch(); }

// Refused while the code's wrong passwords still hold it back (the same back-off as the
// login dialog's, counted in the database).
bool LoginHeldBack(const QString& code, QString* message)
{
    TLoginFailures failures;
    if (!ShowOutcome(TLoginFailureStore::Read(code, &failures)))
        return false;
    const qint64 wait = LoginWaitLeft(failures, NowMs());
    if (wait <= 0)
        return false;
    *message = LangFormat(LangText(QStringLiteral("SYS_MSG_0090")), {code, QString::number((wait + 999) / 1000)});
    return true;
}
}  // namespace

void SetCommandPasswordFile(const QString& path) { g_passwordFile = path; }

bool ReadCommandPassword(const QString& prompt, QString* password, QString* error)
{
    // Given on the command line: it wins over what the environment holds.
    if (!g_passwordFile.isEmpty())
        return ReadPasswordFile(g_passwordFile, password, error);
    const QByteArray fromEnvironment = qgetenv("ZUVURI_PASSWORD");
    if (!fromEnvironment.isNull()) {
        *password = QString::fromUtf8(fromEnvironment);
        return true;
    }
    const QByteArray file = qgetenv("ZUVURI_PASSWORD_FILE");
    if (!file.isEmpty())
        return ReadPasswordFile(QFile::decodeName(file), password, error);
    *password = isatty(STDIN_FILENO) ? ReadHidden(prompt) : ReadLine();
    return true;
}

TCommandLogin LoginForCommand(const QString& code, const QString& password, TActionTag action, QString* message)
{
    if (LoginHeldBack(code, message))
        return TCommandLogin::HeldBack;
    TOperatorRow row;
    QString popedom;
    const TStoreAnswer<TLoginCheck> check = CheckLogin(code, password, &row, &popedom);
    if (check != TLoginCheck::Failed)
        ShowOutcome(check.Outcome());  // a warning, or a log that could not be written
    switch (check) {
    case TLoginCheck::Failed:
        *message = check.Outcome().Text();
        return TCommandLogin::WrongLogin;
    case TLoginCheck::UnknownCode:
        // Unknown codes count too: a guess at codes is held back like one at passwords.
        ShowOutcome(TLoginFailureStore::Failed(code, NowMs()));
        *message = LangText(QStringLiteral("SYS_MSG_0033"));
        return TCommandLogin::WrongLogin;
    case TLoginCheck::WrongPassword:
        ShowOutcome(TLoginFailureStore::Failed(code, NowMs()));
        *message = LangText(QStringLiteral("SYS_MSG_0022"));
        return TCommandLogin::WrongLogin;
    case TLoginCheck::Ok:
        ShowOutcome(TLoginFailureStore::Succeeded(code));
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
    // Held back before the password is asked for: nobody types one in vain.
    if (LoginHeldBack(code, reason))
        return false;
    QString password;
    if (!ReadCommandPassword(QStringLiteral("Password of operator %1: ").arg(code), &password, reason))
        return false;
    return LoginForCommand(code, password, action, reason) == TCommandLogin::Ok;
}
