#pragma once
// The issuing commands of zuvuri-card: "issue TYPE", "disable", "blacklist
// list|add|remove|clear" and "pending list|confirm|withdraw|blacklist" (the cards left
// being written, and the operator's answer to each), run on the database and the encoder of Setup.ini through the
// same issuing code as the card frame, after the operator's login and the permission
// of the card's action.
#include "config/uCommandRegistry.h"

// Adds them to zuvuri-card's table: "issue TYPE" once for each card type, with the
// options of that type.
void AddIssuingCommands(TCommandRegistry& registry);
