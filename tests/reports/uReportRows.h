#pragma once
// A small hotel with every kind of row the data query lists: two buildings, a
// general room, an apartment room, a common door with a passage, operators, cards of
// several types (guest, relet, gaffer, security, an unknown type), opening records,
// patrol records and log lines. Some values hold quotes, ";" and "--".
#include "tests/common/uBackend.h"

#include <QString>

// The hostile name of one guest, found exactly by the filter.
extern const char* const kHostileGuest;

// Inserts the rows on the data module's connection; false when a statement failed.
bool InsertEveryKindOfRow();
// Inserts count opening records (open_index 1..count in time order) for room 101.
bool InsertOpenRecords(int count);
