#pragma once
// The guest commands of zuvuri-card: "guest checkin|roommate|relet|checkout" and
// "check", run on the database and the encoder of Setup.ini through the same stay
// and card check code as the guest tab and the check card dialog, after the
// operator's login and the permission of the action (Guest Card, Check card).
#include "config/uCommandRegistry.h"

// Adds them to zuvuri-card's table.
void AddGuestCommands(TCommandRegistry& registry);
