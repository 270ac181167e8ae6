#pragma once
// The card encoders: they turn a filled TCardInfo into a card image
// (card/layout/uCardImage.h) for WriteCard. The stored rows a card carries (lift
// floors, the setting card's lift, the blacklist, the section tables) come in as
// plain rows (card/layout/uCardRows.h); the encoders look nothing up themselves and
// change nothing but the image they return.
#include "card/layout/uCardImage.h"
#include "card/layout/uCardInfo.h"
#include "card/layout/uCardRows.h"
#include "config/uOutcome.h"

#include <cstdint>

// An encoder's image and whether it may be written.
struct TEncodedCard {
    TCardImage Image;
    bool Ok = false;
    TOutcome Failure;  // why not Ok, where a read of the rows it carries failed
};

// Every type the desk writes (card/types/uCardTypes.h). The whole image from the
// type's field table, taking from `rows` what the type carries (CardRowsNeeded). Not
// Ok when the type is unknown or not written by the desk, or a secret card's SysKey
// is not a 12 hex digit key text: such an image must not be written. The image is
// filled as far as it goes all the same.
TEncodedCard EncodeCard(const TCardInfo& info, const TCardFrameChoices& choices = {}, const TCardRows& rows = {});
// The light byte a setting card carries: 0 not set, 3 set and bright, 1 set and not bright.
int SettingCardLight(const TCardFrameChoices& choices);
// The record of a guest dialog's card: `info` as type 27 with 3 drinks.
TCardInfo GuestCardInfo(const TCardInfo& info);
// A guest card (type 27) of the guest dialog: drink count 3, the check-in time and
// lift choice of `choices`, the stored lift masks of the room's lock otherwise.
TEncodedCard EncodeGuestCard(const TCardInfo& info, const TCardFrameChoices& choices = {},
                             const TLiftMasks& storedLifts = {});
// The header of a card being disabled or cleared: bytes 0..14 all `fill` (0xFF for a
// cancelled card, 13 for a checked-out guest card), byte 15 their checksum; the rest
// of the image (blocks 1, 2 and the lift area but its copy of the header) is zero, so
// the card opens neither doors nor lifts.
TCardImage EncodeClearedCard(uint8_t fill);

// Which stored rows EncodeCard reads for this card: the lock's lift masks for a guest
// card whose floors the operator did not choose, the chosen lift of a setting card
// (both only while the lift area has a usable place on the card), the blacklist for a
// terminating card.
struct TCardRowsNeeded {
    bool GuestLifts = false;
    bool SettingLift = false;
    bool Blacklist = false;
};
TCardRowsNeeded CardRowsNeeded(const TCardInfo& info, const TCardFrameChoices& choices);
// The lift of a setting card: the number before the "|" of the chosen lift entry.
int SettingCardLiftNo(const TCardFrameChoices& choices);
// The lifts whose masks a guest card carries: 1 .. the MAX_LIFT setting, at most 20.
int GuestCardLifts();

// The section codes of a setting card: 24 (time) and 30 (room) "0" characters per
// section 0..19, with the trimmed code of each row laid over the start of its section
// (sections outside 0..19 are skipped, codes longer than the default are cut to three
// periods or ranges). Rows of a number come in order; a later one wins.
void SetSettingCardSections(TCardInfo& info, const TSectionRows& timeSections, const TSectionRows& roomSections);
