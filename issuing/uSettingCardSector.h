#pragma once
// A setting card's "Change Card Sector": the card tells every lock it touches to keep
// its data in another sector, so the desk must write its later cards there too. The
// new LockSector value (sector × 4 + 1) travels with the card's row (write_detail)
// from the reservation to the confirmation, so a card confirmed after its program
// died moves the setting as the live job would have.
#include "card/layout/uCardInfo.h"
#include "config/uOutcome.h"

#include <cstdint>

// The new lock sector of a setting card's "Change Card Sector": the header of
// sector n (blocks 4n..4n+2) must be three data blocks of a sector of its own
// (never block 0, a trailer or the lift area of the LiftSector setting).
bool ValidNewLockSector(int sector);

// The LockSector value the card moves the locks to; 0 when it keeps them where they are.
int NewLockSectorOfChoices(const TCardFrameChoices& choices);

// The same as a setting card read carries it (header byte 11): 0 when it carries the
// desk's own LockSector (the card was read there, so it moves nothing) or a value that
// is no lock sector a card may choose.
int NewLockSectorOnCard(const uint8_t* header);

// The setting card is written: LockSector takes the new value and the settings are
// saved ("LOG_0040"). Returns `done`, followed by the failure to save or to log;
// nothing happens for 0.
TOutcome MoveToNewLockSector(int lockSector, const TOutcome& done);
