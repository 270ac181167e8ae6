#pragma once
// The command table of zuvuri, the desk: one command, the program itself, with its
// options (--home, --startup-time, --create-only and Qt's -platform and -style), as
// the program and the tests of its grammar use it. The work (the application and its
// windows) is main()'s.
#include "config/uCommandRegistry.h"

void AddZuvuriCommand(TCommandRegistry& registry, TFunctionCommand::TWork work);
