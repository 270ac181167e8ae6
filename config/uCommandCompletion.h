#pragma once
// Shell completion scripts made from a program's command table: the command words, the
// options of each command and of the program, and the values they take (folders for
// DIR, files for FILE, the choices of "A|B|C"). The package installs them; a user can
// load one with: source <(zuvuri-card --completion bash).
#include <QString>

class TCommandRegistry;

QString BashCompletion(const TCommandRegistry& registry);
QString ZshCompletion(const TCommandRegistry& registry);
