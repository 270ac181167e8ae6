#pragma once
// The command table of zuvuri-card: the program's options and every command, as the
// program and the tests of its grammar use it.
#include "config/uCommandRegistry.h"

void AddZuvuriCardCommands(TCommandRegistry& registry);
