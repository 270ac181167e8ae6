#pragma once
// "zuvuri-card lock LOCK_NO ...": the card on the virtual reader presented to a
// simulated lock (card/lock/uLockSimulator.h), optionally after logging openings.
// Exit status: 0 the lock opens (or took a set-up card, or wrote its records, or only
// logged openings), 1 refused or not written, 2 a usage error.
#include "card/tool/uCardTool.h"

void AddLockCommand(TCommandRegistry& registry, TWithDatabase withDatabase);
