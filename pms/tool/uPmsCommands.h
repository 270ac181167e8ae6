#pragma once
// The command table of zuvuri-pms: one command, the service (TPmsService), with its
// options, as the program and the tests of its grammar use it.
#include "config/uCommandRegistry.h"

void AddZuvuriPmsCommands(TCommandRegistry& registry);
