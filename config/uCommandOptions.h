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
