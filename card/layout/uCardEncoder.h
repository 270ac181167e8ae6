#pragma once
// The card encoders: they turn a filled TCardInfo into the write image
// (card/layout/uCardImage.h) for WriteCard. The lift area and the record areas look
// their rows up in the database (zqLift, zqLift_ctrldoors, zqBlackList).
#include "card/layout/uCardInfo.h"

#include <cstdint>

// Every type of the card table: 21..32 but 33, 34, 35, 36 and 50. Fills the whole
// write image. False when the type is not one of them, a secret card's SysKey is
// not a 12 hex digit key text, or a database look-up of the card failed (its error
// box has been shown): such an image must not be written. The image is filled as far
// as it goes all the same.
// A setting card also sets the Light setting in memory to the light byte it carries.
bool EncodeCard(const TCardInfo& info, const TCardFrameChoices& choices = {});
// A guest card (type 27) of the guest dialog: drink count 3, the check-in time and
// lift choice of `choices`, the lift masks of the room's lock number otherwise.
bool EncodeGuestCard(const TCardInfo& info, const TCardFrameChoices& choices = {});
// The header of a card being disabled or cleared: bytes 0..14 all `fill` (0xFF for a
// cancelled card, 13 for a checked-out guest card), byte 15 their checksum; the rest
// of the image (blocks 1, 2 and the lift area but its copy of the header) is zero, so
// the card opens neither doors nor lifts.
void EncodeClearedCard(uint8_t fill);

// The section codes of a setting card: 24 (time) and 30 (room) "0" characters per
// section 0..19, with the trimmed code of each zqTimeSection / zqRoomSection row laid
// over the start of its section (sections outside 0..19 are skipped, codes longer than
// the default are cut to three periods or ranges). False when a table cannot be read
// (its error box has been shown); the codes then hold the defaults.
bool LoadSettingCardSections(TCardInfo& info);
