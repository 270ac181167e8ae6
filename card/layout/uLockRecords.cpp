#include "card/layout/uLockRecords.h"

#include "card/device/uCardGeometry.h"
#include "card/layout/uCardDecode.h"
#include "card/layout/uCardFields.h"
#include "card/types/uCardTypes.h"

#include <cstring>

namespace {
uint32_t ReadBE32(const uint8_t* p) { return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3]; }
void PutBE32(uint8_t* p, uint32_t v)
{
    for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (24 - 8 * i));
}
}  // namespace

QList<int> OpeningRecordBlocks()
{
    QList<int> blocks;
    // The loop runs over logical blocks, but key blocks are a matter of the physical card, so the
    // number is translated before the test.
    for (int e = kFirstOpeningBlock; e <= kLastOpeningBlock; ++e)
        if (!IsTrailerBlock(CardBlockOfLogical(e))) blocks << e;
    return blocks;
}

QList<int> OpeningSlotsOfPart(char part)
{
    // Part A ends at logical block 255. Parts B and C take 191 blocks each, 256..446 and 447..637,
    // which matches card blocks 64..254. Any letter other than A or B is handled as C.
    const int first = part == 'A' ? kFirstOpeningBlock : part == 'B' ? 256 : 447;
    const int last = part == 'A' ? 255 : part == 'B' ? 446 : kLastOpeningBlock;
    QList<int> blocks;
    for (int e = first; e <= last; ++e)
        if (!IsTrailerBlock(CardBlockOfLogical(e))) blocks << e;
    return blocks;
}

QList<int> OpeningCardBlocksOfPart(char part)
{
    QList<int> cards;
    for (int e : OpeningSlotsOfPart(part)) cards << CardBlockOfLogical(e);
    return cards;
}

bool IsUnfilledSlot(const uint8_t* block16)
{
    bool zero = true, ones = true;
    for (int i = 0; i < 16; ++i) {
        zero = zero && block16[i] == 0x00;
        ones = ones && block16[i] == 0xFF;
    }
    return zero || ones;
}

TOpeningRecord DecodeOpeningRecord(const uint8_t* b)
{
    TOpeningRecord r;
    r.CardType = b[0];
    r.CardNo = ReadBE16(b + 1);
    r.SubNo = b[3];
    r.OpenFlag = b[4];
    r.LockNo = ReadBE16(b + 5);
    std::memcpy(r.Time, b + 10, 6);
    return r;
}

void PutOpeningRecord(uint8_t* b, const TOpeningRecord& r)
{
    // Clearing first gives the unused bytes 7..9 a fixed value of zero whatever the slot held
    // before.
    std::memset(b, 0, 16);
    b[0] = uint8_t(r.CardType);
    PutBE16(b + 1, r.CardNo);
    b[3] = uint8_t(r.SubNo);
    b[4] = uint8_t(r.OpenFlag);
    PutBE16(b + 5, r.LockNo);
    std::memcpy(b + 10, r.Time, 6);
}

QList<int> PatrolRecordBlocks(int startSector, int endSector)
{
    QList<int> blocks;
    // Block 0 is left out even when startSector is 0, as the card's serial lies there, and the
    // list stops at 255, the last block of a 4096-byte card. Both ends are inclusive.
    for (int b = std::max(1, startSector); b <= endSector && b < 256; ++b)
        if (!IsTrailerBlock(b)) blocks << b;
    return blocks;
}

TPatrolRecord DecodePatrolRecord(const uint8_t* b)
{
    TPatrolRecord r;
    r.LockNo = ReadBE16(b);
    std::memcpy(r.Time, b + 6, 6);
    return r;
}

void PutPatrolRecord(uint8_t* b, const TPatrolRecord& r)
{
    std::memset(b, 0, 16);
    PutBE16(b, r.LockNo);
    std::memcpy(b + 6, r.Time, 6);
}

QString RecordTimeText(const uint8_t* time6) { return CardTimeText(time6, 6); }

TLockInfoBlock DecodeLockInfo(const uint8_t* image)
{
    const uint8_t* p = image;
    TLockInfoBlock i;
    i.SysCode = ReadBE16(p + 1040);
    i.Data1 = ReadBE32(p + 1042);
    i.Data2 = ReadBE32(p + 1046);
    for (const TCardType type : CountedTypes())
        i.Counts[TypeNo(type)] = ReadBE16(p + CardTypeInfo(type).LockCountOffset);
    i.ClearMask = p[1064];
    i.LockOption = p[1065];
    i.ClockCentury = p[1096];
    std::memcpy(i.Clock, p + 1097, 6);
    i.LockNo = ReadBE16(p + 1104);
    i.ApartNo = p[1106];
    i.FloorNo = p[1107];
    i.DoorFirst = ReadBE16(p + 1108);
    i.DoorLast = ReadBE16(p + 1110);
    i.Passage = p[1112];
    i.LockSector = p[1119];
    i.CheckInNo = p[1120];
    std::memcpy(i.CheckInTime, p + 1121, 6);
    return i;
}

void PutLockInfo(uint8_t* p, const TLockInfoBlock& i)
{
    PutBE16(p + 1040, i.SysCode);
    PutBE32(p + 1042, i.Data1);
    PutBE32(p + 1046, i.Data2);
    for (const TCardType type : CountedTypes())
        PutBE16(p + CardTypeInfo(type).LockCountOffset, i.Counts.value(TypeNo(type)));
    p[1064] = uint8_t(i.ClearMask);
    p[1065] = uint8_t(i.LockOption);
    p[1096] = i.ClockCentury;
    std::memcpy(p + 1097, i.Clock, 6);
    PutBE16(p + 1104, i.LockNo);
    p[1106] = uint8_t(i.ApartNo);
    p[1107] = uint8_t(i.FloorNo);
    PutBE16(p + 1108, i.DoorFirst);
    PutBE16(p + 1110, i.DoorLast);
    p[1112] = uint8_t(i.Passage);
    p[1119] = uint8_t(i.LockSector);
    p[1120] = uint8_t(i.CheckInNo);
    std::memcpy(p + 1121, i.CheckInTime, 6);
}

// Both section ranges span 27 blocks with 7 key blocks among them, which leaves the 20 blocks that
// callers index by section number.
QList<int> LockRoomSectionBlocks() { return DataBlocks(74, 100); }
QList<int> LockTimeSectionBlocks() { return DataBlocks(101, 127); }
QList<int> LockBlacklistBlocks() { return DataBlocks(128, 147); }

int LockBlacklistOffset(int slot)
{
    // The list is built on the first call and then reused. The slot must be 0..75. Slot 60 has
    // list index 15, which is block 144 because key block 143 is skipped, so its offset is 2304.
    static const QList<int> blocks = LockBlacklistBlocks();
    return blocks.at(slot / 4) * kBlockSize + 4 * (slot % 4);
}
