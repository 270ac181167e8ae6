#pragma once
// The command table of zuvuri-admin: the program's options and every command, as the
// program and the tests of its grammar use it.
#include "config/uCommandRegistry.h"

void AddZuvuriAdminCommands(TCommandRegistry& registry);
