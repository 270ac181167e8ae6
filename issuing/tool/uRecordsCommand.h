#pragma once
// "zuvuri-card records [--part A|B|C] [--save] --operator CODE [--yes]": the query
// card (its parts in turn, or the part given) or the security card on the reader read
// as the query card page and the patrol dialog read them, its records printed, and
// with --save kept as their Save buttons keep them.
#include "config/uCommandRegistry.h"

void AddRecordsCommand(TCommandRegistry& registry);
