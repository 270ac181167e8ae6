/*
 * Builds the image of a card from the card's data, the operator's choices and rows supplied by the
 * caller. EncodeCard writes the header fields by the type table, sets the checksums, copies the
 * header to the lift area, and then adds the lift masks and record area of the type. The later
 * steps overwrite parts of what the earlier ones left, so their order matters. Settings are read
 * directly while encoding, and the lift area is left out when the configured place is not valid.
 * CardRowsNeeded tells the caller which rows to supply for a card.
 */
#include "card/layout/uCardEncoder.h"

#include "card/layout/uCardDecode.h"
#include "card/layout/uCardFields.h"
#include "card/layout/uCardImage.h"
#include "card/types/uCardTypes.h"
#include "cipher/uCipher.h"
#include "config/uSettings.h"

#include <algorithm>
#include <cstring>

namespace {
constexpr int kTimeCodeLength = 24;
constexpr int kRoomCodeLength = 30;
constexpr int kLiftMaskBytes = 4;
// 112 bytes are seven blocks, or 28 masks of four bytes, the most that LiftMasksOf reads.
constexpr int kClearedLiftBytes = 112;

void SetChecksum(uint8_t* block) { block[15] = CardChecksum(block, 15); }

// The value is used as a block number, not a sector number: LiftBlock(image, k) is image block Lf
// + k.
int LiftSector() { return Settings().LiftSector; }
bool LiftAreaUsable() { return ValidLiftSector(LiftSector()); }
uint8_t* LiftBlock(TCardImage& image, int k) { return image.Block(LiftSector() + k); }

using F = THeaderField;

int QueryPartValue(const TCardFrameChoices& c)
{
    // The result is the letter's character code, 65 to 67, which is also the kind that
    // RecordRangeOf expects. Lower case and spaces are accepted, and other text counts as part A.
    const QString part = c.QueryPart.trimmed().toUpper();
    return (part == "B" || part == "C") ? part.at(0).toLatin1() : 'A';
}

int SecurityOptionsValue(const TCardFrameChoices& c)
{
    // Without Open the other two options are dropped and the value is 0. With all three it is 4 +
    // 1 + 2 = 7.
    return c.Open ? 4 + (c.Unlock ? 1 : 0) + (c.PassageOption ? 2 : 0) : 0;
}

// What a number field of the header carries. The times, the password and the
// blacklist's row count are written apart.
int FieldValue(THeaderField field, const TCardInfo& info, const TCardFrameChoices& c)
{
    const TSettings& s = Settings();
    switch (field) {
    case F::SysCode: return info.SysCode;
    case F::Type: return info.CardType;
    case F::CardNo: return info.CardNo;
    case F::SubNo: return info.SubNo;
    case F::DrinkCount: return info.DrinkCount;
    // Only the low byte of the card number is kept: card 300 gives 44.
    case F::CheckInNo: return info.CardNo & 0xFF;
    // A sector number becomes the block number of its second block: sector 5 gives 21, with blocks
    // 20 and 22 on either side for the rest of the header.
    case F::LockSector: return c.ChangeCardSector ? c.NewSector * 4 + 1 : info.LockSectorNew;
    case F::Motor: return s.Motor;
    case F::Pressure: return s.Pressure;
    case F::Light: return SettingCardLight(c);
    case F::LockNo: return info.LockNo;
    case F::ApartNo: return info.ApartNo;
    case F::FloorNo: return (info.LockNo >> 8) & 0xFF;
    case F::DoorFirst: return info.DoorFirst;
    case F::DoorLast: return info.DoorLast;
    case F::Passage: return info.Passage ? 1 : 0;
    case F::ApartFirst: return info.ApartFirst;
    case F::ApartLast: return info.ApartLast;
    case F::RoomSection: return info.RoomSection;
    case F::TimeSection: return info.TimeSection;
    case F::ClearMask: return info.ClearMask;
    case F::TempClear: return info.TempClear;
    // The Terminating setting wins over the operator's choice and gives 0; otherwise 1 stands for
    // Terminated and 2 for not.
    case F::Terminated: return s.Terminating ? 0 : (c.Terminated ? 1 : 2);
    case F::QueryPart: return QueryPartValue(c);
    case F::SecurityOptions: return SecurityOptionsValue(c);
    case F::FirstBlock:
    case F::NextBlock: return s.StartSector;
    case F::LastBlock: return s.EndSector;
    // The flag works in reverse: 0 is added when it is set and 2 when it is not. Flag set with
    // type index 1 gives 1, flag clear with index 0 gives 2.
    case F::LiftControl: return (c.LiftControlFlag ? 0 : 2) + (c.LiftTypeIndex == 1 ? 1 : 0);
    case F::CardTime:
    case F::CheckInTime:
    case F::Password:
    case F::BlacklistRows: break;
    }
    return 0;
}

// The system password: the first 8 digits of the key text. False when the text is no key.
bool EncodeSecretKey(uint8_t* image, const TFieldSpec& spec, const QString& keyText)
{
    uint8_t key[6] = {};
    const bool ok = KeyBytesOfText(keyText, key);
    // The field may be at most 6 bytes wide, the size of key. The bytes are copied even when the
    // text is no key, and the result tells the caller so.
    std::memcpy(image + spec.Offset, key, spec.Width);
    return ok;
}

// Every header field of the type (the common ones of an unknown type). False when
// the image must not be written.
bool EncodeHeaderFields(TCardImage& card, const TCardTypeInfo* type, const TCardInfo& info, const TCardFrameChoices& c)
{
    uint8_t* image = card.Data();
    // A type that is unknown or not encodable makes the result false, but its fields are still
    // written. A bad password text also turns it false, and a later field cannot turn it true
    // again.
    bool ok = type && type->Encodable;
    for (const TFieldSpec& spec : type ? type->Fields : CommonFields()) {
        if (spec.Field == F::CardTime) PutCardTime(image + spec.Offset, info.CardTime, spec.Width);
        else if (spec.Field == F::CheckInTime) PutCardTime(image + spec.Offset, c.CheckInTime, spec.Width);
        else if (spec.Field == F::Password) ok = EncodeSecretKey(image, spec, info.SysKey) && ok;
        else PutFieldAt(image, spec, FieldValue(spec.Field, info, c));
    }
    return ok;
}

// The checksums of the header blocks (block 2 only where the type carries it), then
// the header copy that starts the lift area.
void FinishFixedBlocks(TCardImage& image, bool guestBlock)
{
    // The checksums come before the copy below, so that the copy in the lift area carries a valid
    // one too.
    SetChecksum(image.Block(0));
    SetChecksum(image.Block(1));
    if (guestBlock) SetChecksum(image.Block(2));
    if (!LiftAreaUsable()) return;
    std::memcpy(LiftBlock(image, 0), image.Block(0), kBlockSize);
    // This wipes the blocks after Lf, so it has to run before the masks are written; lifts without
    // a mask then read as zeros.
    std::memset(LiftBlock(image, 1), 0, kClearedLiftBytes);
}

void PutLiftMask(TCardImage& image, int lift, const QString& mask)
{
    // Lifts count from 1 and take four bytes each, so lift 5 starts at offset 16, the first byte
    // of block Lf+2.
    PutFloorMask(LiftBlock(image, 1) + kLiftMaskBytes * (lift - 1), mask, kLiftMaskBytes);
}

// The operator's floor choice when the lift control dialog ended with OK, else the
// stored masks of the room's lock.
void EncodeGuestLifts(TCardImage& image, const TCardFrameChoices& c, const TLiftMasks& stored)
{
    const QString* masks = c.LiftChoiceConfirmed ? c.LiftMasks : stored.Masks;
    for (int n = 1; n <= GuestCardLifts(); ++n) PutLiftMask(image, n, masks[n - 1]);
}

void EncodeSettingLift(TCardImage& image, const TCardFrameChoices& c, const TSettingCardLift& lift)
{
    uint8_t* b = LiftBlock(image, 0);
    // Bytes 0 to 5 keep the header copy. The rest is cleared, so when no lift row was found the
    // address range and time section stay 0.
    std::memset(b + 6, 0, 10);
    PutBE16(b + 6, SettingCardLiftNo(c));
    if (lift.Found) {
        PutBE16(b + 8, lift.BeginAddr);
        PutBE16(b + 10, lift.EndAddr);
        b[12] = static_cast<uint8_t>(lift.TimeSection);
        PutFloorMask(LiftBlock(image, 1), lift.ControlFloor, 32);
    }
    b[13] = 20;
    b[14] = static_cast<uint8_t>(LiftSector());
    // The checksum copied with the header no longer fits once bytes 6 to 14 have changed.
    SetChecksum(b);
}

void EncodeLiftArea(TCardImage& image, TLiftArea area, const TCardFrameChoices& c, const TCardRows& rows)
{
    if (!LiftAreaUsable()) return;
    switch (area) {
    case TLiftArea::SettingLift: EncodeSettingLift(image, c, rows.SettingLift); break;
    // Two blocks of 0xFF are 32 bytes, all bits set in eight masks of four bytes.
    case TLiftArea::AllFloors: std::memset(LiftBlock(image, 1), 0xFF, 2 * kBlockSize); break;
    case TLiftArea::StoredFloors: EncodeGuestLifts(image, c, rows.GuestLifts); break;
    case TLiftArea::ChosenFloors:
        for (int n = 1; n <= kChosenLifts; ++n) PutLiftMask(image, n, c.LiftMasks[n - 1]);
        break;
    case TLiftArea::Header: break;
    }
}

// Five-digit lock numbers from characters 1-5, 6-10, ... of a room section code.
void EncodeRoomSection(uint8_t* b, const QString& code)
{
    // Six numbers fill bytes 0 to 11 as three first and last pairs: "00769" becomes 03 01. Text
    // that is no number gives 0.
    for (int i = 0; i < 6; ++i) PutBE16(b + 2 * i, code.mid(5 * i, 5).toInt());
    SetChecksum(b);
}

// Hex digit pairs from the first 24 characters of a time section code.
void EncodeTimeSection(uint8_t* b, const QString& code)
{
    // Reading the decimal digits as hex yields BCD bytes: "0830" becomes 08 30, shown later as
    // 08:30. A pair that is not hex gives 0.
    for (int i = 0; i < 12; ++i) b[i] = static_cast<uint8_t>(code.mid(2 * i, 2).toUInt(nullptr, 16));
    SetChecksum(b);
}

void EncodeSettingRecords(TCardImage& image, const TCardInfo& info)
{
    // Each range holds 20 data blocks, so kCardSections must not exceed 20, and both ranges must
    // stay equal to those of the decoders.
    const QList<int> roomBlocks = DataBlocks(64, 89);
    const QList<int> timeBlocks = DataBlocks(92, 117);
    for (int n = 0; n < kCardSections; ++n) {
        EncodeRoomSection(image.Block(roomBlocks[n]), info.RoomCodes[n]);
        EncodeTimeSection(image.Block(timeBlocks[n]), info.TimeCodes[n]);
    }
}

void EncodeBlacklist(TCardImage& image, const TBlacklist& blacklist, int rows)
{
    // Entries beyond the 76 slots are left off the card. With 80 rows the slots and the header
    // count stop at 76, while block Lf below still gets the full 80.
    const int carried = std::min(static_cast<int>(blacklist.size()), kMaxBlacklistEntries);
    for (int i = 0; i < carried; ++i) {
        uint8_t* e = image.Data() + BlacklistOffset(i);
        e[0] = static_cast<uint8_t>(blacklist[i].CardType);
        PutBE16(e + 1, blacklist[i].CardNo);
        e[3] = static_cast<uint8_t>(blacklist[i].SubNo);
    }
    if (LiftAreaUsable()) {
        uint8_t* b = LiftBlock(image, 0);
        PutBE16(b + 11, rows);
        b[13] = 1;
        SetChecksum(b);
    }
    PutField(image.Data(), CardTypeInfo(TCardType::Terminating), THeaderField::BlacklistRows,
             std::min(rows, kMaxBlacklistEntries));
    // The row count was written after FinishFixedBlocks had set this checksum, so it is calculated
    // again.
    SetChecksum(image.Block(0));
}

void SetSectionCodes(QString* codes, int length, const TSectionRows& rows)
{
    // Every section starts as all zeros, so one without a row encodes to zeros rather than to old
    // text.
    for (int n = 0; n < kCardSections; ++n) codes[n] = QString(length, '0');
    for (const TSectionRow& row : rows) {
        // A section number outside the card is skipped, as it would index past the codes. When two
        // rows have the same number, the later one wins.
        if (row.SectionNo < 0 || row.SectionNo >= kCardSections) continue;
        const QString code = row.Code.trimmed().left(length);
        // Short codes are filled with zeros on the right: a time code "0830" keeps its first start
        // time and gets 0 for everything after it.
        codes[row.SectionNo] = code + QString(length - code.size(), '0');
    }
}
}  // namespace

// The number stands before the first '|': "3|Lobby" gives 3. An entry that does not begin with a
// number gives 0.
int SettingCardLiftNo(const TCardFrameChoices& choices) { return choices.LiftEntry.section('|', 0, 0).trimmed().toInt(); }

// The limit keeps EncodeGuestLifts from reading past the operator's mask list when the setting is
// larger.
int GuestCardLifts() { return std::min(Settings().MAX_LIFT, kChosenLifts); }

TCardRowsNeeded CardRowsNeeded(const TCardInfo& info, const TCardFrameChoices& choices)
{
    TCardRowsNeeded needed;
    const TCardTypeInfo* type = CardTypeInfo(info.CardType);
    if (!type) return needed;
    // These conditions follow the branches of EncodeCard and EncodeLiftArea. A change there needs
    // the same change here, or a card would be encoded without its rows. Stored masks are not
    // needed once the operator has confirmed a choice.
    needed.GuestLifts = type->Lift == TLiftArea::StoredFloors && !choices.LiftChoiceConfirmed && LiftAreaUsable();
    needed.SettingLift = type->Lift == TLiftArea::SettingLift && LiftAreaUsable();
    needed.Blacklist = type->Records == TRecordArea::Blacklist;
    return needed;
}

int SettingCardLight(const TCardFrameChoices& c) { return c.SetLightBright ? (c.LightBright ? 3 : 1) : 0; }

TEncodedCard EncodeCard(const TCardInfo& info, const TCardFrameChoices& choices, const TCardRows& rows)
{
    TEncodedCard card;
    TCardImage& image = card.Image;
    const TCardTypeInfo* type = CardTypeInfo(info.CardType);
    card.Ok = EncodeHeaderFields(image, type, info, choices);
    // The check-in number field marks the types that use header block 2; for others that block
    // gets no checksum.
    FinishFixedBlocks(image, type && type->Has(THeaderField::CheckInNo));
    if (!type) return card;
    EncodeLiftArea(image, type->Lift, choices, rows);
    if (type->Records == TRecordArea::Sections) EncodeSettingRecords(image, info);
    // This comes last because it changes block Lf and header block 0 again. A negative
    // BlacklistRows means that the size of the list itself is the count.
    if (type->Records == TRecordArea::Blacklist)
        EncodeBlacklist(image, rows.Blacklist,
                        rows.BlacklistRows >= 0 ? rows.BlacklistRows : static_cast<int>(rows.Blacklist.size()));
    return card;
}

TCardInfo GuestCardInfo(const TCardInfo& info)
{
    // Works on a copy, so the caller's info keeps its own type and drink count.
    TCardInfo guest = info;
    guest.CardType = TypeNo(TCardType::Guest);
    guest.DrinkCount = 3;
    return guest;
}

TEncodedCard EncodeGuestCard(const TCardInfo& info, const TCardFrameChoices& choices, const TLiftMasks& storedLifts)
{
    TCardRows rows;
    rows.GuestLifts = storedLifts;
    return EncodeCard(GuestCardInfo(info), choices, rows);
}

TCardImage EncodeClearedCard(uint8_t fill)
{
    TCardImage image;
    // Byte 15 is left for the checksum. With fill 0xFF the result is a header that
    // IsCancelledHeader accepts.
    std::memset(image.Block(0), fill, 15);
    FinishFixedBlocks(image, false);
    return image;
}

void SetSettingCardSections(TCardInfo& info, const TSectionRows& timeSections, const TSectionRows& roomSections)
{
    // Must run before EncodeCard for a setting card, which takes its sections from these codes. 24
    // characters make 12 time bytes, 30 make six lock numbers.
    SetSectionCodes(info.TimeCodes, kTimeCodeLength, timeSections);
    SetSectionCodes(info.RoomCodes, kRoomCodeLength, roomSections);
}
