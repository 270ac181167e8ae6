#pragma once
// --help and --version of zuVuri's commands. They are answered before anything else
// starts, so they work without a display, a program folder or a database.
#include <QStringList>

enum class TCommandInfo { None, Help, Version };

// What the arguments (without the program name) ask for: -h or --help, --version, or
// neither. The value of --home is skipped; "--" ends the options.
TCommandInfo RequestedCommandInfo(const QStringList& args);
// "zuvuri-card (zuVuri) 1.0.0".
QString VersionLine(const QString& command);
// Prints the help text or the version line to standard output when the arguments ask
// for one and returns the exit code (0); returns -1 when they ask for neither.
int AnswerCommandInfo(const QStringList& args, const QString& command, const char* helpText);
