#pragma once
// The card protocol: the only two routines that exchange data with a card.
// ReadCard fills the read image from the card on the reader, WriteCard writes the
// write image (card/layout/uCardImage.h). Both open the reader of the [Reader] Type
// setting, run one fixed sequence of reader operations, show the reader's warnings,
// always close and release the reader, and return 0 or -1. The sectors are opened
// with the stored system keys that the caller read for this operation
// (card/store/uCardOperations.h reads them and calls these).
#include "card/protocol/uSystemKeys.h"
#include "card/layout/uReadKinds.h"
#include "card/uCardDevice.h"

#include <cstdint>


// AuthSector modes.
enum TAuthMode : int {
    amMoveToCurrent = 0,  // open with any stored key, then move the sector to the current key
    amToPrevious = 1,     // open, then move to the previous system's key
    amToFactory = 2,      // open, then move to the factory key
    amOpenOnly = 3,       // open only, keys unchanged
};

// kind: 22 ordinary read, 32 security card, 65/66/67 query card part A/B/C.
// beep: the success signal. With no stored keys no sector opens: "CARD_MSG_0068".
int ReadCard(int kind, bool beep, const TSystemKeys& keys);
// kind: the card type of the write image; authMode is used for the header and
// lift area only when kind is 22 (secret card).
int WriteCard(int kind, int authMode, const TSystemKeys& keys);

// Opens the sector of `block` with the stored system keys (newest first) and re-keys
// it as the mode says. False when no stored key opens it.
bool AuthSector(ICardDevice& reader, int block, int mode, const TSystemKeys& keys);

