/*
 * Builds the card bytes in the shared write image: it clears the image, lays down the common
 * header, adds the bytes of the card type, then checksums the header and copies it to the start of
 * the lift area. Lift masks, section records and blacklist entries go on top of that. The order
 * matters, because a checksum covers the bytes as they stand and the copy must start from the
 * finished header. The lift sector and several type bytes come from the global settings, so the
 * same card record can give another image after a settings change.
 */
#include "card/layout/uCardEncoder.h"

#include "card/layout/uCardDecode.h"
#include "card/layout/uCardFields.h"
#include "card/layout/uCardImage.h"
#include "card/uCipher.h"
#include "config/uSettings.h"

#include <algorithm>
#include <cstring>

namespace {
constexpr int kTimeCodeLength = 24;
constexpr int kRoomCodeLength = 30;
constexpr int kLiftMaskBytes = 4;
constexpr int kClearedLiftBytes = 112;

// Must follow the last change to bytes 0..14; a step that alters a finished block, as
// EncodeBlacklist does with the header, has to call it again.
void SetChecksum(uint8_t* block) { block[15] = CardChecksum(block, 15); }

int LiftSector() { return Settings().LiftSector; }
bool LiftAreaUsable() { return ValidLiftSector(LiftSector()); }
// WriteBlock checks no bounds, so callers test LiftAreaUsable first.
uint8_t* LiftBlock(int k) { return WriteBlock(LiftSector() + k); }

void EncodeHeaderCommon(const TCardInfo& info)
{
    uint8_t* h = WriteBlock(0);
    PutBE16(h, info.SysCode);
    h[2] = static_cast<uint8_t>(info.CardType);
    PutBE16(h + 3, info.CardNo);
    h[5] = static_cast<uint8_t>(info.SubNo);
    // A lock number card (23) reuses these five bytes, so the time must be written before
    // EncodeTypeBytes runs.
    PutCardTime(h + 6, info.CardTime, 5);
}

// Light byte of a setting card: 0 not set, 3 set and bright, 1 set and not bright.
int LightValue(const TCardFrameChoices& c) { return c.SetLightBright ? (c.LightBright ? 3 : 1) : 0; }

bool EncodeSecretKey(uint8_t* h, const QString& keyText)
{
    uint8_t key[6] = {};
    const bool ok = KeyBytesOfText(keyText, key);
    std::memcpy(h + 11, key, 4);  // the system password: first 8 digits of the key text
    // The result travels up through EncodeTypeBytes to the caller of EncodeCard, while the rest of
    // the image is still filled.
    return ok;
}

bool EncodeTypeBytes(const TCardInfo& info, const TCardFrameChoices& c)
{
    uint8_t* h = WriteBlock(0);
    const TSettings& s = Settings();
    switch (info.CardType) {
    case 21: {
        // A chosen sector is stored as the number of its second block: sector 5 gives 5 * 4 + 1 =
        // 21.
        h[11] = static_cast<uint8_t>(c.ChangeCardSector ? c.NewSector * 4 + 1 : info.LockSectorNew);
        h[12] = static_cast<uint8_t>(s.Motor);
        h[13] = static_cast<uint8_t>(s.Pressure);
        const int light = LightValue(c);
        h[14] = static_cast<uint8_t>(light);
        Settings().Light = light;
        return true;
    }
    case 22: return EncodeSecretKey(h, info.SysKey);
    case 23:
        PutBE16(h + 6, info.LockNo);
        h[8] = static_cast<uint8_t>(info.ApartNo);
        h[9] = static_cast<uint8_t>((info.LockNo >> 8) & 0xFF);
        PutBE16(h + 10, info.DoorFirst);
        PutBE16(h + 12, info.DoorLast);
        h[14] = info.Passage ? 1 : 0;
        return true;
    case 25: h[11] = info.Passage ? 1 : 0; return true;
    case 27:
        PutBE16(h + 11, info.LockNo);
        h[13] = static_cast<uint8_t>(info.ApartFirst);
        h[14] = static_cast<uint8_t>(info.ApartLast);
        return true;
    case 28:
        h[11] = static_cast<uint8_t>(info.RoomSection);
        h[12] = static_cast<uint8_t>(info.TimeSection);
        return true;
    case 29: h[11] = static_cast<uint8_t>((info.LockNo >> 8) & 0xFF); return true;
    case 30:
        h[11] = static_cast<uint8_t>(info.ClearMask);
        h[12] = static_cast<uint8_t>(info.TempClear);
        // With the Terminating setting on, the operator's choice is ignored and the byte is 0.
        h[13] = s.Terminating ? 0 : (c.Terminated ? 1 : 2);
        return true;
    case 31: {
        const QString part = c.QueryPart.trimmed().toUpper();
        // Text other than B or C, empty text included, falls back to part A.
        h[11] = (part == "B" || part == "C") ? static_cast<uint8_t>(part.at(0).toLatin1()) : 'A';
        return true;
    }
    case 32:
        // Open counts 4, unlock 1 and passage 2, so all three give 7; without Open the other two
        // have no effect.
        h[11] = c.Open ? static_cast<uint8_t>(4 + (c.Unlock ? 1 : 0) + (c.PassageOption ? 2 : 0)) : 0;
        h[12] = static_cast<uint8_t>(s.StartSector);
        h[13] = static_cast<uint8_t>(s.StartSector);
        h[14] = static_cast<uint8_t>(s.EndSector);
        return true;
    // Flag off with lift type index 1 gives 2 + 1 = 3.
    case 50: h[12] = static_cast<uint8_t>((c.LiftControlFlag ? 0 : 2) + (c.LiftTypeIndex == 1 ? 1 : 0)); return true;
    // These types need no header bytes of their own here; type 35 gets its count later, in
    // EncodeBlacklist.
    case 24: case 26: case 34: case 35: case 36: return true;
    default: return false;
    }
}

void EncodeGuestBlock(const TCardInfo& info, const QDateTime& checkIn)
{
    uint8_t* b = WriteBlock(2);
    // Only the low byte fits: card number 300 is stored as 44.
    b[0] = static_cast<uint8_t>(info.CardNo & 0xFF);
    PutCardTime(b + 1, checkIn, 6);
    SetChecksum(b);
}

// Header and drink-count checksums, then the header copy that starts the lift area.
void FinishFixedBlocks(int drinkCount)
{
    SetChecksum(WriteBlock(0));
    WriteBlock(1)[0] = static_cast<uint8_t>(drinkCount);
    SetChecksum(WriteBlock(1));
    if (!LiftAreaUsable()) return;
    std::memcpy(LiftBlock(0), WriteBlock(0), kBlockSize);
    // Must run before masks are written from block Lf+1 on, or it would wipe them; twenty masks
    // take 80 of these 112 bytes.
    std::memset(LiftBlock(1), 0, kClearedLiftBytes);
}

void PutLiftMask(int lift, const QString& mask)
{
    // Lifts count from 1: lift 5 starts at byte 16, the first byte of block Lf+2.
    PutFloorMask(LiftBlock(1) + kLiftMaskBytes * (lift - 1), mask, kLiftMaskBytes);
}

// The operator's floor choice when the lift control dialog ended with OK, else the
// stored masks of the room's lock.
void EncodeGuestLifts(const TCardFrameChoices& c, const TLiftMasks& stored)
{
    const QString* masks = c.LiftChoiceConfirmed ? c.LiftMasks : stored.Masks;
    for (int n = 1; n <= GuestCardLifts(); ++n) PutLiftMask(n, masks[n - 1]);
}

void EncodeSettingLift(const TCardFrameChoices& c, const TSettingCardLift& lift)
{
    uint8_t* b = LiftBlock(0);
    // Bytes 0-5 keep the header copy. The rest is cleared, so the address and time section bytes
    // stay 0 when the lift was not found.
    std::memset(b + 6, 0, 10);
    PutBE16(b + 6, SettingCardLiftNo(c));
    if (lift.Found) {
        PutBE16(b + 8, lift.BeginAddr);
        PutBE16(b + 10, lift.EndAddr);
        b[12] = static_cast<uint8_t>(lift.TimeSection);
        // 32 bytes take a mask of 256 characters and fill blocks Lf+1 and Lf+2.
        PutFloorMask(LiftBlock(1), lift.ControlFloor, 32);
    }
    b[13] = 20;
    b[14] = static_cast<uint8_t>(LiftSector());
    SetChecksum(b);
}

void EncodeLiftArea(const TCardInfo& info, const TCardFrameChoices& c, const TCardRows& rows)
{
    if (!LiftAreaUsable()) return;
    switch (info.CardType) {
    case 21: EncodeSettingLift(c, rows.SettingLift); break;
    // Two blocks of set bits are the full masks of lifts 1..8.
    case 25: std::memset(LiftBlock(1), 0xFF, 2 * kBlockSize); break;
    case 27: EncodeGuestLifts(c, rows.GuestLifts); break;
    case 28: case 32: case 34:
        for (int n = 1; n <= kChosenLifts; ++n) PutLiftMask(n, c.LiftMasks[n - 1]);
        break;
    default: break;
    }
}

// Five-digit lock numbers from characters 1-5, 6-10, ... of a room section code.
void EncodeRoomSection(uint8_t* b, const QString& code)
{
    // The six numbers are three first/last pairs: "0025800300" gives 258 and 300, stored as 01 02
    // 01 2C. Text that is not a number gives 0.
    for (int i = 0; i < 6; ++i) PutBE16(b + 2 * i, code.mid(5 * i, 5).toInt());
    SetChecksum(b);
}

// Hex digit pairs from the first 24 characters of a time section code.
void EncodeTimeSection(uint8_t* b, const QString& code)
{
    // Reading decimal digits as hex yields BCD directly: "0830" becomes 0x08 and 0x30.
    for (int i = 0; i < 12; ++i) b[i] = static_cast<uint8_t>(code.mid(2 * i, 2).toUInt(nullptr, 16));
    SetChecksum(b);
}

void EncodeSettingRecords(const TCardInfo& info)
{
    // Each span has 26 blocks, six of them key blocks, which leaves exactly one block for each of
    // the 20 sections.
    const QList<int> roomBlocks = DataBlocks(64, 89);
    const QList<int> timeBlocks = DataBlocks(92, 117);
    for (int n = 0; n < kCardSections; ++n) {
        EncodeRoomSection(WriteBlock(roomBlocks[n]), info.RoomCodes[n]);
        EncodeTimeSection(WriteBlock(timeBlocks[n]), info.TimeCodes[n]);
    }
}

void EncodeBlacklist(const TBlacklist& blacklist, int rows)
{
    const int carried = std::min(static_cast<int>(blacklist.size()), kMaxBlacklistEntries);
    for (int i = 0; i < carried; ++i) {
        uint8_t* e = WriteImage() + BlacklistOffset(i);
        e[0] = static_cast<uint8_t>(blacklist[i].CardType);
        PutBE16(e + 1, blacklist[i].CardNo);
        e[3] = static_cast<uint8_t>(blacklist[i].SubNo);
    }
    if (LiftAreaUsable()) {
        uint8_t* b = LiftBlock(0);
        // The lift block carries the row count uncapped, while the header byte stops at 76: 300
        // rows give 01 2C here and 76 there.
        PutBE16(b + 11, rows);
        b[13] = 1;
        SetChecksum(b);
    }
    WriteBlock(0)[11] = static_cast<uint8_t>(std::min(rows, kMaxBlacklistEntries));
    // FinishFixedBlocks has already checksummed the header, so the new byte 11 makes a second
    // checksum necessary.
    SetChecksum(WriteBlock(0));
}

void SetSectionCodes(QString* codes, int length, const TSectionRows& rows)
{
    for (int n = 0; n < kCardSections; ++n) codes[n] = QString(length, '0');
    for (const TSectionRow& row : rows) {
        if (row.SectionNo < 0 || row.SectionNo >= kCardSections) continue;
        const QString code = row.Code.trimmed().left(length);
        // A short code is filled up with zeros, not with the tail of an earlier row of the same
        // section: the time code "08001200" gains 16 zeros.
        codes[row.SectionNo] = code + QString(length - code.size(), '0');
    }
}
}  // namespace

// "3 | East" gives 3; an empty entry or one without a leading number gives 0.
int SettingCardLiftNo(const TCardFrameChoices& choices) { return choices.LiftEntry.section('|', 0, 0).trimmed().toInt(); }

// The cap keeps EncodeGuestLifts inside the LiftMasks array; a setting of 0 or less writes no
// masks.
int GuestCardLifts() { return std::min(Settings().MAX_LIFT, kChosenLifts); }

// These conditions must match what EncodeCard and EncodeLiftArea read, or a card would be encoded
// from empty rows.
TCardRowsNeeded CardRowsNeeded(const TCardInfo& info, const TCardFrameChoices& choices)
{
    TCardRowsNeeded needed;
    needed.GuestLifts = info.CardType == 27 && !choices.LiftChoiceConfirmed && LiftAreaUsable();
    needed.SettingLift = info.CardType == 21 && LiftAreaUsable();
    needed.Blacklist = info.CardType == 35;
    return needed;
}

bool EncodeCard(const TCardInfo& info, const TCardFrameChoices& choices, const TCardRows& rows)
{
    ClearWriteImage();
    EncodeHeaderCommon(info);
    const bool ok = EncodeTypeBytes(info, choices);
    if (info.CardType == 27) EncodeGuestBlock(info, choices.CheckInTime);
    FinishFixedBlocks(info.DrinkCount);
    EncodeLiftArea(info, choices, rows);
    if (info.CardType == 21) EncodeSettingRecords(info);
    // A negative BlacklistRows means no separate count was given, so the number of entries stands
    // in for it.
    if (info.CardType == 35)
        EncodeBlacklist(rows.Blacklist,
                        rows.BlacklistRows >= 0 ? rows.BlacklistRows : static_cast<int>(rows.Blacklist.size()));
    return ok;
}

TCardInfo GuestCardInfo(const TCardInfo& info)
{
    TCardInfo guest = info;
    guest.CardType = 27;
    guest.DrinkCount = 3;
    return guest;
}

bool EncodeGuestCard(const TCardInfo& info, const TCardFrameChoices& choices, const TLiftMasks& storedLifts)
{
    TCardRows rows;
    rows.GuestLifts = storedLifts;
    return EncodeCard(GuestCardInfo(info), choices, rows);
}

void EncodeClearedCard(uint8_t fill)
{
    ClearWriteImage();
    std::memset(WriteBlock(0), fill, 15);
    // Supplies byte 15 and the header copy in the lift area, with a drink count of 0.
    FinishFixedBlocks(0);
}

void SetSettingCardSections(TCardInfo& info, const TSectionRows& timeSections, const TSectionRows& roomSections)
{
    SetSectionCodes(info.TimeCodes, kTimeCodeLength, timeSections);
    SetSectionCodes(info.RoomCodes, kRoomCodeLength, roomSections);
}
