#pragma once
// The card commands of zuvuri-card on the virtual encoder: new (a blank card dump), put
// and take (the card on the virtual reader), dump and explain (a card read back), and
// lock (the card presented to a simulated lock, card/tool/uLockCommand.h).
#include "config/uCommandRegistry.h"

// Runs work with this system's database open (the simulated lock reads the system
// code from it); else the exit status of the failure.
using TWithDatabase = std::function<int(TCommandRun& run, const std::function<int()>& work)>;

// Adds the card commands to zuvuri-card's table.
void AddCardCommands(TCommandRegistry& registry, TWithDatabase withDatabase);
