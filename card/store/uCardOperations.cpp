#include "card/store/uCardOperations.h"

#include "card/layout/uCardDecode.h"
#include "card/store/uCardStore.h"

namespace {
// The rows this card carries; false when a read failed (the others are still read,
// so the image is filled as far as it goes).
bool ReadCardRows(const TCardInfo& info, const TCardFrameChoices& choices, TCardRows& rows)
{
    const TCardRowsNeeded needed = CardRowsNeeded(info, choices);
    bool ok = true;
    if (needed.GuestLifts)
        ok = ReadCardLiftMasks(info.LockNo, GuestCardLifts(), rows.GuestLifts) == TCardStoreRead::Read && ok;
    if (needed.SettingLift)
        ok = ReadSettingCardLift(SettingCardLiftNo(choices), rows.SettingLift) == TCardStoreRead::Read && ok;
    if (needed.Blacklist)
        ok = ReadCardBlacklist(kMaxBlacklistEntries, rows.Blacklist, rows.BlacklistRows) == TCardStoreRead::Read &&
             ok;
    return ok;
}
}  // namespace

TEncodedCard EncodeCardFromStore(const TCardInfo& info, const TCardFrameChoices& choices)
{
    TCardRows rows;
    const bool read = ReadCardRows(info, choices, rows);
    TEncodedCard card = EncodeCard(info, choices, rows);
    card.Ok = card.Ok && read;
    return card;
}

TEncodedCard EncodeGuestCardFromStore(const TCardInfo& info, const TCardFrameChoices& choices)
{
    TCardRows rows;
    const bool read = ReadCardRows(GuestCardInfo(info), choices, rows);
    TEncodedCard card = EncodeGuestCard(info, choices, rows.GuestLifts);
    card.Ok = card.Ok && read;
    return card;
}

bool LoadSettingCardSections(TCardInfo& info)
{
    TSectionRows times, rooms;
    const bool timesRead = ReadTimeSections(times) == TCardStoreRead::Read;
    const bool roomsRead = ReadRoomSections(rooms) == TCardStoreRead::Read;
    SetSettingCardSections(info, times, rooms);
    return timesRead && roomsRead;
}

int WriteCardWithStoredKeys(const TCardReader& reader, const TCardImage& image, int authMode)
{
    TSystemKeys keys;
    if (ReadSystemKeys(keys) != TCardStoreRead::Read) return -1;
    return WriteCard(reader, image, keys, authMode);
}

int ReadCardWithStoredKeys(const TCardReader& reader, int kind, bool beep, TCardImage& image)
{
    TSystemKeys keys;
    if (ReadSystemKeys(keys) != TCardStoreRead::Read) return -1;
    return ReadCard(reader, kind, beep, keys, image);
}
