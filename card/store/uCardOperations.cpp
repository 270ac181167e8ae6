/*
 * Joins the card store to the encoders and to the reader protocol. For encoding, the rows a card
 * needs are read first, the image is built from whatever arrived, and read failures are laid over
 * the result last. For writing and reading, the system keys are loaded first, and a failed load
 * ends the call before the reader is used.
 */
#include "card/store/uCardOperations.h"

#include "card/layout/uCardDecode.h"
#include "card/store/uCardStore.h"

namespace {
// Adds what a read that failed answered to the failures of the reads before it.
void Gather(TOutcome& failures, const TStoreAnswer<TCardStoreRead>& read)
{
    if (read != TCardStoreRead::Read)
        failures = TOutcome(read.Outcome()).Preceded(failures);
}

// The rows this card carries and the failures of the reads that failed (the others
// are still read, so the image is filled as far as it goes).
TOutcome ReadCardRows(const TCardInfo& info, const TCardFrameChoices& choices, TCardRows& rows)
{
    const TCardRowsNeeded needed = CardRowsNeeded(info, choices);
    TOutcome failures;
    if (needed.GuestLifts)
        Gather(failures, ReadCardLiftMasks(info.LockNo, GuestCardLifts(), rows.GuestLifts));
    if (needed.SettingLift)
        Gather(failures, ReadSettingCardLift(SettingCardLiftNo(choices), rows.SettingLift));
    // BlacklistRows receives the count of the whole table, which can be larger than the number of
    // entries loaded into Blacklist.
    if (needed.Blacklist)
        Gather(failures, ReadCardBlacklist(kMaxBlacklistEntries, rows.Blacklist, rows.BlacklistRows));
    return failures;
}

TEncodedCard WithReadFailures(TEncodedCard card, const TOutcome& failures)
{
    // When all reads worked, the encoder's own verdict stands. A failed read overrides even an Ok
    // card and replaces its reason, because the image was built from incomplete rows.
    if (!failures.IsDone()) {
        card.Ok = false;
        card.Failure = failures;
    }
    return card;
}
}  // namespace

TEncodedCard EncodeCardFromStore(const TCardInfo& info, const TCardFrameChoices& choices)
{
    TCardRows rows;
    const TOutcome failures = ReadCardRows(info, choices, rows);
    return WithReadFailures(EncodeCard(info, choices, rows), failures);
}

TEncodedCard EncodeGuestCardFromStore(const TCardInfo& info, const TCardFrameChoices& choices)
{
    TCardRows rows;
    // The needed rows follow from GuestCardInfo(info), while the encoder below gets info as it was
    // passed, and of the rows only the lift masks.
    const TOutcome failures = ReadCardRows(GuestCardInfo(info), choices, rows);
    return WithReadFailures(EncodeGuestCard(info, choices, rows.GuestLifts), failures);
}

TStoreResult LoadSettingCardSections(TCardInfo& info)
{
    TSectionRows times, rooms;
    TOutcome failures;
    Gather(failures, ReadTimeSections(times));
    Gather(failures, ReadRoomSections(rooms));
    // This runs even after a failed read; the list of that table is then empty, since ReadSections
    // clears it before its query.
    SetSettingCardSections(info, times, rooms);
    return failures;
}

TCardResult WriteCardWithStoredKeys(const TCardReader& reader, const TCardImage& image, int authMode)
{
    TSystemKeys keys;
    // A key table without rows counts as Read, so that case is not stopped here but goes on to
    // WriteCard.
    if (const auto read = ReadSystemKeys(keys); read != TCardStoreRead::Read) return TCardResult::Failed(read.Outcome());
    return WriteCard(reader, image, keys, authMode);
}

TCardResult ReadCardWithStoredKeys(const TCardReader& reader, int kind, bool beep, TCardImage& image)
{
    TSystemKeys keys;
    if (const auto read = ReadSystemKeys(keys); read != TCardStoreRead::Read) return TCardResult::Failed(read.Outcome());
    return ReadCard(reader, kind, beep, keys, image);
}
