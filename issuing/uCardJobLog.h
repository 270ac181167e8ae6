#pragma once
// The operator log's rows of a card job, the same as the live job writes once the card
// is written: a card confirmed after its program died leaves the same trace of its
// check-in, relet, check-out or disabling (under the operator who confirms it; the
// card's row keeps who issued it and when).
#include "db/udmMain.h"
#include "issuing/uCardJournal.h"

// Inside the confirmation's transaction, before the row is confirmed (a check-out
// counts the guests it checks out): "LOG_0010" for a card written, with "LOG_0012" (a
// check-in card, sub-number 0) or "LOG_0013" (a roommate card) for a guest card whose
// stay begins, "LOG_0014" for a relet, "LOG_0015" for a check-out that checks a guest
// out, "LOG_0011" for a disabling.
TStoreResult LogCardJob(const TPendingCard& card);
