/*
 * Settles two things before a Qt application object exists: where Qt keeps its runtime files, and
 * which of its messages reach standard error. PrepareQtStart sets XDG_RUNTIME_DIR or, failing
 * that, installs a filter; ExitOnQtFatal installs a handler that passes non-fatal messages through
 * the same filter. Both share g_previousHandler, the handler found first, so they may be called in
 * either order.
 */
#include "config/uQtStart.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QtGlobal>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace {
QtMessageHandler g_previousHandler = nullptr;
QByteArray g_program;

// Qt's warning about the missing variable (qstandardpaths_unix.cpp), and nothing else.
bool IsRuntimeDirWarning(QtMsgType type, const QString& message)
{
    return type == QtWarningMsg && message.startsWith(QLatin1String("QStandardPaths: XDG_RUNTIME_DIR not set"));
}

void FilterRuntimeDirWarning(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (IsRuntimeDirWarning(type, message))
        return;
    if (g_previousHandler)
        g_previousHandler(type, context, message);
}

void ExitOnFatal(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type != QtFatalMsg) {
        FilterRuntimeDirWarning(type, context, message);
        return;
    }
    std::fprintf(stderr, "%s: %s\n", g_program.constData(), qPrintable(message.trimmed()));
    std::fflush(stderr);
    // Qt aborts once a handler returns from a fatal message, so the process has to end here; _exit
    // runs no exit handlers or static destructors.
    _exit(1);
}

// A folder only this user may enter, made when missing; false when the path is taken
// by anything else (a file, a link, another user's folder, one that others may enter).
bool PrivateFolder(const QByteArray& path)
{
    if (::mkdir(path.constData(), 0700) != 0 && errno != EEXIST)
        return false;
    // lstat does not follow a link, so a link to a folder fails the S_ISDIR test. The mode test
    // refuses 0750, for instance, as 0750 & 077 is 050.
    struct stat st {};
    return ::lstat(path.constData(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid()
           && (st.st_mode & 077) == 0;
}
}  // namespace

void PrepareQtStart()
{
    if (!qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR"))
        return;
    const QByteArray folder = QFile::encodeName(QDir::tempPath()) + "/zuvuri-runtime-" + QByteArray::number(::geteuid());
    if (PrivateFolder(folder)) {
        qputenv("XDG_RUNTIME_DIR", folder);
        return;
    }
    if (!g_previousHandler)
        g_previousHandler = qInstallMessageHandler(FilterRuntimeDirWarning);
}

QString NoDisplayReason()
{
    if (!qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") || !qEnvironmentVariableIsEmpty("DISPLAY")
        || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        return QString();
    return QStringLiteral("no display: neither DISPLAY nor WAYLAND_DISPLAY is set (start it in a desktop session, or "
                          "set QT_QPA_PLATFORM)");
}

void ExitOnQtFatal(const QString& program)
{
    g_program = program.toLocal8Bit();
    const QtMessageHandler previous = qInstallMessageHandler(ExitOnFatal);
    // Only the first handler is kept: after PrepareQtStart, previous may be
    // FilterRuntimeDirWarning, which would then forward to itself without end.
    if (!g_previousHandler)
        g_previousHandler = previous;
}
