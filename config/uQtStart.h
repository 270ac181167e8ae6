#pragma once
// What every program does before its Qt application is made, so that a run from cron
// or a service writes nothing but its own lines on standard error, and a desk program
// without a display says so instead of aborting.
#include <QString>

// Without XDG_RUNTIME_DIR (cron, a service, su) Qt warns on every start and falls back
// to a folder of its own. The process is given a private runtime folder instead:
// TMPDIR/zuvuri-runtime-UID, made with mode 0700 and used only when it is a real
// folder of this user that nobody else may enter. When that is not possible only
// Qt's one warning about the missing variable is kept off standard error.
void PrepareQtStart();

// The reason a window cannot be shown, empty when it can: no QT_QPA_PLATFORM and
// neither DISPLAY nor WAYLAND_DISPLAY set.
QString NoDisplayReason();

// From here on a fatal message of Qt's (a display that does not answer, a platform
// plugin that cannot start) ends the process with "PROGRAM: message" and exit status 1
// instead of an abort.
void ExitOnQtFatal(const QString& program);
