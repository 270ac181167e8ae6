#include "card/records/uQueryCardRecords.h"

#include "card/layout/uCardImage.h"
#include "card/layout/uCardFields.h"
#include "card/types/uCardTypes.h"
#include "config/uLanguage.h"
#include "config/uSettings.h"

#include <QSet>

namespace {
QString Text(const char* key) { return LangText(QString::fromLatin1(key)); }
QString Number(int value) { return QString::number(value); }

// Cuts each block into three 4-byte entries and ignores what follows them. Section is the position
// in the list, not the block number: entry 1 of the third block has Section 2 and holds bytes 4 to
// 7 of that block.
QList<TLockSectionEntry> SectionEntries(const QList<int>& blocks, const uint8_t* image)
{
    QList<TLockSectionEntry> entries;
    for (int n = 0; n < blocks.size(); ++n)
        for (int e = 0; e < 3; ++e) {
            TLockSectionEntry entry;
            entry.Section = n;
            entry.Entry = e;
            std::copy_n(image + blocks[n] * kBlockSize + 4 * e, 4, entry.Bytes);
            entries << entry;
        }
    return entries;
}

// A slot of four 00 or four FF bytes counts as empty; 00 00 00 01 is filled.
bool FilledEntry(const uint8_t* p)
{
    const bool zero = !p[0] && !p[1] && !p[2] && !p[3];
    const bool ones = p[0] == 0xFF && p[1] == 0xFF && p[2] == 0xFF && p[3] == 0xFF;
    return !zero && !ones;
}

TDoorRule DoorRuleOf(int cardType)
{
    const TCardTypeInfo* type = CardTypeInfo(cardType);
    return type ? type->Door : TDoorRule::AnyDoor;
}

// The card a record names, with the look-up rules of its type.
TCardLookup LookupOfRecord(const TOpeningRecord& r, int lockFloor)
{
    TCardLookup l{r.CardType, r.CardNo, r.SubNo};
    // A guest card's row is found by its room's lock, a floor card's by its floor.
    const TDoorRule door = DoorRuleOf(r.CardType);
    if (door == TDoorRule::GuestRoom) l.RoomLockNo = r.LockNo;
    if (door == TDoorRule::Floor) l.FloorNo = lockFloor;
    return l;
}

// A record names a card of the desk's rows: not a mechanical key, not an unknown card.
bool HasHolder(int cardType)
{
    const TCardTypeInfo* type = CardTypeInfo(cardType);
    return type && type->Encodable;
}

// Whether the record tells whose card it was. Guest and floor cards are numbered per
// room and per floor: an opening names its card through the lock that opened, but a
// refused guest or floor card may belong to any room or floor, and looking it up at
// this lock would name another guest's card. Its holder stays unknown.
bool HolderKnown(const TOpeningRecord& r)
{
    if (!HasHolder(r.CardType)) return false;
    const TDoorRule door = DoorRuleOf(r.CardType);
    return (door != TDoorRule::GuestRoom && door != TDoorRule::Floor) || r.OpenFlag == kOpenedFlag;
}

// The six clock bytes carry no century, so its byte goes in front: 0x20 puts "20" before the rest.
QString ClockText(uint8_t century, const uint8_t* clock6) { return HexPair(century) + RecordTimeText(clock6); }

QString BlacklistTypeName(int type) { return LangText(CardTypeKey(IsBlacklistCardType(type) ? type : 42)); }


void AddLockRoom(const TLockInfoBlock& info, const TLockRoom& room, TInfoLines& lines)
{
    const QString apartment = Number(info.ApartNo);
    // Without a room, the numbers from the card are still shown and the room name is left empty.
    if (!room.Found) {
        lines << TInfoLine{Text("DB_MSG_0035"), QString()} << TInfoLine{Text("CARD_MSG_0008"), Number(info.LockNo)}
              << TInfoLine{Text("CARD_MSG_0009"), apartment};
        return;
    }
    lines << TInfoLine{Text("DB_MSG_0037"), room.BlockName} << TInfoLine{Text("CARD_MSG_0010"), Number(room.FloorNo)}
          << TInfoLine{Text("DB_MSG_0035"), room.RoomName} << TInfoLine{Text("CARD_MSG_0008"), Number(info.LockNo)}
          << TInfoLine{Text("CARD_MSG_0009"), apartment} << TInfoLine{Text("CARD_MSG_0011"), room.LockRange};
}

void AddSections(const TQueryCard& card, const TQueryCardLookups& lookups, TInfoLines& lines)
{
    // value() gives an empty room for an unknown lock, so a range without names still shows its
    // numbers: "-- ( 101-120 )".
    auto roomName = [&lookups](int lockNo) { return lookups.RoomsByLock.value(lockNo).RoomName; };
    lines << TInfoLine{};
    for (const TLockSectionEntry& e : card.RoomSections) {
        const int first = ReadBE16(e.Bytes), last = ReadBE16(e.Bytes + 2);
        // Only the first entry of a section carries the heading, which makes its three rows read
        // as one group.
        const QString key = e.Entry == 0 ? Text("DB_MSG_0052") + Number(e.Section) : QString();
        lines << TInfoLine{key, roomName(first) + "--" + roomName(last) + " ( " + Number(first) + "-" + Number(last) + " )"};
    }
    lines << TInfoLine{};
    for (const TLockSectionEntry& e : card.TimeSections) {
        const TTimePeriod period{e.Bytes[0], e.Bytes[1], e.Bytes[2], e.Bytes[3]};
        lines << TInfoLine{e.Entry == 0 ? Text("DB_MSG_0051") + Number(e.Section) : QString(), period.Text()};
    }
}

void AddBlacklist(const TQueryCard& card, const TQueryCardLookups& lookups, TInfoLines& lines)
{
    lines << TInfoLine{Text("CARD_MSG_1081"), Text("CARD_MSG_1082")};
    int count = 0;
    for (const TBlacklistEntry& e : card.Blacklist) {
        // The key is built from the same three fields as in QueryCardNeeds. A card that was not
        // found leaves the holder empty, and the row still appears.
        const QString holder = lookups.Cards.value(TCardLookup{e.CardType, e.CardNo, e.SubNo}.Key()).Holder;
        lines << TInfoLine{Number(++count), holder + "(" + BlacklistTypeName(e.CardType) + " ," + Number(e.CardNo) +
                                                " ," + Number(e.SubNo) + ")"};
    }
}
}  // namespace

bool TechnicalDebugLevel() { return Settings().DebugLevel == kTechnicalDebugLevel; }

TQueryCard DecodeQueryCard(const uint8_t* image)
{
    TQueryCard card;
    card.Info = DecodeLockInfo(image);
    card.RoomSections = SectionEntries(LockRoomSectionBlocks(), image);
    card.TimeSections = SectionEntries(LockTimeSectionBlocks(), image);
    for (int i = 0; i < kLockBlacklistSlots; ++i) {
        const uint8_t* p = image + LockBlacklistOffset(i);
        // Empty slots are dropped, so a position in Blacklist is not a slot number. The bytes 19
        // 01 02 03 give type 25, card number 258 and sub-number 3.
        if (FilledEntry(p)) card.Blacklist << TBlacklistEntry{p[0], ReadBE16(p + 1), p[3]};
    }
    for (int block : OpeningRecordBlocks()) {
        const uint8_t* b = image + block * kBlockSize;
        card.Records << DecodeOpeningRecord(b);
        // Empty record slots are kept and only marked. Records and Unfilled must stay the same
        // length, since later code reads both with one index.
        card.Unfilled << IsUnfilledSlot(b);
    }
    return card;
}

TOpeningRecord NormalisedRecord(const TOpeningRecord& record)
{
    TOpeningRecord r = record;
    // Types outside 21 to 36 become 40, and the next step then clears their numbers: a type of 255
    // ends as 40, 0, 0. Type 33 keeps its type but loses its numbers as well.
    if (r.CardType < 21 || r.CardType > 36) r.CardType = 40;
    if (!HasHolder(r.CardType)) r.CardNo = r.SubNo = 0;
    return r;
}

TQueryCardNeeds QueryCardNeeds(const TQueryCard& card)
{
    TQueryCardNeeds needs;
    needs.LockNo = card.Info.LockNo;
    needs.ApartNo = card.Info.ApartNo;
    QSet<int> locks;
    QSet<QString> cards;
    auto addLock = [&](int lockNo) {
        if (!locks.contains(lockNo)) {
            locks.insert(lockNo);
            needs.RoomLocks << lockNo;
        }
    };
    auto addCard = [&](const TCardLookup& l) {
        if (!cards.contains(l.Key())) {
            cards.insert(l.Key());
            needs.Cards << l;
        }
    };
    for (const TLockSectionEntry& e : card.RoomSections) {
        addLock(ReadBE16(e.Bytes));
        addLock(ReadBE16(e.Bytes + 2));
    }
    for (const TBlacklistEntry& e : card.Blacklist) addCard(TCardLookup{e.CardType, e.CardNo, e.SubNo});
    for (int i = 0; i < card.Records.size(); ++i) {
        const TOpeningRecord r = NormalisedRecord(card.Records[i]);
        if (card.Unfilled[i]) continue;
        addLock(r.LockNo);
        if (HolderKnown(r)) addCard(LookupOfRecord(r, card.Info.FloorNo));
    }
    return needs;
}

TInfoLines LockInfoLines(const TQueryCard& card, const TQueryCardLookups& lookups, bool technical)
{
    const TLockInfoBlock& i = card.Info;
    TInfoLines lines;
    if (technical) {
        lines << TInfoLine{Text("CARD_MSG_0001"), HexPair(uint8_t(i.SysCode >> 8)) + HexPair(uint8_t(i.SysCode))}
              << TInfoLine{Text("CARD_MSG_0063"), QStringLiteral("%1").arg(i.Data1, 8, 16, QLatin1Char('0')).toUpper()}
              << TInfoLine{Text("CARD_MSG_0064"), QStringLiteral("%1").arg(i.Data2, 8, 16, QLatin1Char('0')).toUpper()};
    }
    for (const TCardType type : CountedTypes())
        lines << TInfoLine{LangText(CardTypeKey(TypeNo(type))), Number(i.Counts.value(TypeNo(type)))};
    lines << TInfoLine{Text("CARD_MSG_0020"), ClearMaskText(i.ClearMask)}
          << TInfoLine{Text("CARD_MSG_0032"), Text(i.LockOption == kOpenedFlag ? "CARD_MSG_0033" : "CARD_MSG_0034")}
          << TInfoLine{Text("CARD_MSG_0031"), ClockText(i.ClockCentury, i.Clock)}
          << TInfoLine{Text("CARD_MSG_0023"), Number(i.CheckInNo)}
          << TInfoLine{Text("CARD_MSG_0024"), RecordTimeText(i.CheckInTime)};
    if (technical) {
        lines << TInfoLine{Text("CARD_MSG_0010"), Number(i.FloorNo)}
              << TInfoLine{Text("CARD_MSG_0011"), Number(i.DoorFirst) + "--" + Number(i.DoorLast)}
              << TInfoLine{Text("CARD_MSG_0006"), Number(i.LockSector)};
    }
    lines << TInfoLine{Text("CARD_MSG_0012"), Text(i.Passage == kOpenedFlag ? "CARD_MSG_0013" : "CARD_MSG_0014")};
    AddLockRoom(i, lookups.LockRoom, lines);
    AddSections(card, lookups, lines);
    AddBlacklist(card, lookups, lines);
    return lines;
}

QList<TEntryRow> EntryRows(const TQueryCard& card, const TQueryCardLookups& lookups)
{
    QList<TEntryRow> rows;
    rows.reserve(card.Records.size());
    for (int n = 0; n < card.Records.size(); ++n) {
        const TOpeningRecord r = NormalisedRecord(card.Records[n]);
        TEntryRow row;
        row.OpenIndex = n + 1;
        row.CardType = r.CardType;
        row.CardNo = r.CardNo;
        row.SubNo = r.SubNo;
        row.OpenFlag = r.OpenFlag;
        row.OpenTime = RecordTimeText(r.Time);
        row.CardLockNo = r.LockNo;
        if (r.LockNo == card.Info.LockNo && lookups.LockRoom.Found)
            row.RoomCode = lookups.LockRoom.RoomCode;
        else
            row.RoomCode = lookups.RoomsByLock.value(r.LockNo).RoomCode;
        if (IsUnreadableEntry(row)) {
            row.CardHolder = Text("CARD_MSG_1083");
        } else if (!card.Unfilled[n] && HolderKnown(r)) {
            const TIssuedCard issued = lookups.Cards.value(LookupOfRecord(r, card.Info.FloorNo).Key());
            row.CardHolder = issued.Holder;
            row.OperName = issued.OperCode;
            row.OperTime = issued.OperTime;
        }
        rows << row;
    }
    return rows;
}

QString ListedTypeName(int cardType)
{
    // An unknown type is listed under the name of type 43, whereas the blacklist falls back to 42.
    return LangText(CardTypeKey(IsKnownCardType(cardType) ? cardType : 43));
}

// Any value other than kOpenedFlag gets the second text.
QString OpenFlagText(int openFlag) { return Text(openFlag == kOpenedFlag ? "CARD_MSG_0035" : "CARD_MSG_0036"); }
