#pragma once
// The card operations as the card frame, the guest dialog and the command line run
// them: the encoders with the rows the card carries, and WriteCard / ReadCard with
// the stored system keys, each read through the card store first. A failed read
// fails the operation and says why; the card is then not written.
#include "db/udmMain.h"
#include "card/layout/uCardEncoder.h"
#include "card/layout/uCardInfo.h"
#include "card/protocol/uCardProtocol.h"

// EncodeCard with the stored rows of the card's type (CardRowsNeeded). Not Ok when
// the encoder refuses the card or a read failed: such an image must not be written
// (it is filled as far as it goes all the same); a failed read says why in Failure.
TEncodedCard EncodeCardFromStore(const TCardInfo& info, const TCardFrameChoices& choices = {});
// EncodeGuestCard with the stored lift masks of the room's lock (unless the operator
// chose the floors). Not Ok as EncodeCardFromStore.
TEncodedCard EncodeGuestCardFromStore(const TCardInfo& info, const TCardFrameChoices& choices = {});

// The section codes of a setting card from zqTimeSection and zqRoomSection
// (SetSettingCardSections). Failed when a table cannot be read; its codes then hold
// the defaults.
TStoreResult LoadSettingCardSections(TCardInfo& info);

// WriteCard and ReadCard with the stored system keys, read once for the operation and
// wiped at its end. -1 without touching the reader when they cannot be read (with the
// failure of the read); no stored keys at all gives the protocol's "CARD_MSG_0068".
TCardResult WriteCardWithStoredKeys(const TCardReader& reader, const TCardImage& image, int authMode = amMoveToCurrent);
TCardResult ReadCardWithStoredKeys(const TCardReader& reader, int kind, bool beep, TCardImage& image);
