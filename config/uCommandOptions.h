#pragma once
// The options that the commands of several programs share, spelt and explained once,
// and the start of a command in its program folder.
#include "config/uCommand.h"

TCommandOption HomeOption();
TCommandOption QuietOption();
TCommandOption PasswordFileOption();
TCommandOption OperatorOption(bool required = true);
TCommandOption YesOption(const QString& help = QStringLiteral("Answer the questions with yes."));
TCommandOption JsonOption();

// --home DIR checked (a missing folder: 1), the program folder chosen and the settings
// loaded; 0 to go on.
int StartInProgramFolder(TCommandRun& run);

// An output FILE of "-": standard output.
inline bool IsStandardOutput(const QString& file) { return file == QLatin1String("-"); }

// Writes bytes to standard output (after what the command wrote there); false with
// *error when they do not all get there (a closed pipe, a full disk).
bool WriteStandardOutput(TCommandRun& run, const QByteArray& bytes, QString* error);

// The file that write(path) makes, in a private temporary folder, copied to standard
// output and removed: for output that is made as a file (a PDF, a backup).
bool WriteFileToStandardOutput(TCommandRun& run, const std::function<bool(const QString& path, QString* error)>& write,
                               QString* error);
