/*
 * Turns the read image of a card back into header fields, lift masks and record lists, and can
 * build such an image from a raw dump. ReadImageOfDump unscrambles the header and the first lift
 * block and moves the header to image blocks 0 to 2, so the decoders find plain bytes at fixed
 * places. The lift decoders ask ValidLiftSector first and give an empty or zero result when it
 * refuses. The record decoders step over key blocks, which hold no records. No state is kept
 * between calls.
 */
#include "card/layout/uCardDecode.h"

#include "card/layout/uCardImage.h"
#include "card/layout/uCardScramble.h"
#include "card/layout/uReadKinds.h"
#include "card/types/uCardTypes.h"
#include "cipher/uCipher.h"

#include <cstring>

bool IsKnownCardType(int type) { return CardTypeInfo(type) != nullptr; }

QString CardTypeKey(int type) { return QStringLiteral("CARD_TYPE_%1").arg(type); }

THeaderValidity HeaderValidity(const uint8_t* header16)
{
    // The type is looked up only once the checksum holds, so a damaged header reports BadChecksum
    // whatever its type byte says.
    if (CardChecksum(header16, 15) != header16[15]) return THeaderValidity::BadChecksum;
    return CardTypeOfHeader(header16) ? THeaderValidity::Valid : THeaderValidity::UnknownType;
}

QString HeaderTypeKey(const uint8_t* header16)
{
    switch (HeaderValidity(header16)) {
    case THeaderValidity::BadChecksum: return CardTypeKey(41);
    case THeaderValidity::UnknownType: return CardTypeKey(40);
    case THeaderValidity::Valid: break;
    }
    return CardTypeKey(ReadFieldAt(header16, CommonField(THeaderField::Type)));
}

bool IsCancelledHeader(const uint8_t* header16)
{
    for (int i = 0; i < 15; ++i)
        if (header16[i] != 0xFF) return false;
    return CardChecksum(header16, 15) == header16[15];
}

TCardHeader DecodeCardHeader(const uint8_t* header16)
{
    TCardHeader h;
    // The fields below are filled even when Validity is not Valid, so a caller has to check
    // Validity before relying on them.
    h.Validity = HeaderValidity(header16);
    using F = THeaderField;
    h.SysCode = ReadFieldAt(header16, CommonField(F::SysCode));
    h.CardType = ReadFieldAt(header16, CommonField(F::Type));
    h.CardNo = ReadFieldAt(header16, CommonField(F::CardNo));
    h.SubNo = ReadFieldAt(header16, CommonField(F::SubNo));
    std::memcpy(h.Time, header16 + CommonField(F::CardTime).Offset, sizeof h.Time);
    std::memcpy(h.Extra, header16 + 11, 4);
    return h;
}

QString HexPair(uint8_t b) { return QStringLiteral("%1").arg(b, 2, 16, QLatin1Char('0')).toUpper(); }

QString CardTimeText(const uint8_t* p, int fields)
{
    // The bytes are BCD, so their hex digits are the decimal digits to show: 0x24 prints as 24.
    // With fields at 6 or more, p must hold a sixth byte.
    QString text = HexPair(p[0]) + '-' + HexPair(p[1]) + '-' + HexPair(p[2]) + ' ' + HexPair(p[3]) + ':' + HexPair(p[4]);
    if (fields >= 6) text += ':' + HexPair(p[5]);
    return text;
}

QString HexBytesText(const uint8_t* p, int count)
{
    QStringList parts;
    for (int i = 0; i < count; ++i) parts << HexPair(p[i]);
    return parts.join(' ');
}

// Floor 3 gives 3 * 256 = 768. The encoder does the reverse and stores LockNo >> 8 as the floor.
int LockNoOfHeader(const uint8_t* header16)
{
    const TCardTypeInfo* type = CardTypeOfHeader(header16);
    if (!type) return 0;
    // A floor card stands for the locks of its floor: the high byte of their numbers.
    if (!type->Has(THeaderField::LockNo)) return ReadField(header16, *type, THeaderField::FloorNo) * 256;
    return ReadField(header16, *type, THeaderField::LockNo);
}

QStringList LiftMasksOf(const uint8_t* image, int liftSector, int lifts)
{
    QStringList masks;
    if (!ValidLiftSector(liftSector)) return masks;
    const uint8_t* area = image + (liftSector + 1) * kBlockSize;
    // The limit of 28 masks keeps the walk within 112 bytes, the same stretch that the encoder
    // clears after block Lf.
    for (int n = 0; n < lifts && n < 28; ++n) masks << FloorMaskOf(area + 4 * n, 4);
    return masks;
}

TSettingLift DecodeSettingLift(const uint8_t* image, int liftSector)
{
    TSettingLift lift;
    if (!ValidLiftSector(liftSector)) return lift;
    // Bytes 0 to 5 of this block are the encoder's copy of the header, so the lift fields begin at
    // byte 6.
    const uint8_t* b = image + liftSector * kBlockSize;
    lift.LiftNo = ReadBE16(b + 6);
    lift.BeginAddr = ReadBE16(b + 8);
    lift.EndAddr = ReadBE16(b + 10);
    lift.TimeSection = b[12];
    lift.Marker = b[13];
    lift.LiftSector = b[14];
    return lift;
}

QString TTimePeriod::Text() const
{
    return HexPair(StartHour) + ':' + HexPair(StartMinute) + "--" + HexPair(EndHour) + ':' + HexPair(EndMinute);
}

QList<int> DataBlocks(int first, int last)
{
    QList<int> blocks;
    for (int b = first; b <= last; ++b)
        if (!IsTrailerBlock(b)) blocks << b;
    return blocks;
}

QList<TRoomSectionBlock> DecodeRoomSections(const uint8_t* image)
{
    QList<TRoomSectionBlock> sections;
    // Of the 26 blocks from 64 to 89, six are key blocks (67, 71 and so on to 87), which leaves 20
    // sections. A section number counts data blocks only: section 3 lies in block 68, not 67.
    const QList<int> blocks = DataBlocks(64, 89);
    for (int n = 0; n < blocks.size(); ++n) {
        const uint8_t* b = image + blocks[n] * kBlockSize;
        TRoomSectionBlock s;
        s.Section = n;
        s.Block = blocks[n];
        for (int r = 0; r < 3; ++r) {
            s.Ranges[r].First = ReadBE16(b + 4 * r);
            s.Ranges[r].Last = ReadBE16(b + 4 * r + 2);
        }
        // A section with a bad checksum still goes into the list, so that list positions stay
        // equal to section numbers.
        s.ChecksumOk = CardChecksum(b, 15) == b[15];
        sections << s;
    }
    return sections;
}

QList<TTimeSectionBlock> DecodeTimeSections(const uint8_t* image)
{
    QList<TTimeSectionBlock> sections;
    // This range has to match the one in EncodeSettingRecords, or sections would be read from
    // other blocks than they were written to.
    const QList<int> blocks = DataBlocks(92, 117);
    for (int n = 0; n < blocks.size(); ++n) {
        const uint8_t* b = image + blocks[n] * kBlockSize;
        TTimeSectionBlock s;
        s.Section = n;
        s.Block = blocks[n];
        for (int p = 0; p < 3; ++p) {
            s.Periods[p].StartHour = b[4 * p];
            s.Periods[p].StartMinute = b[4 * p + 1];
            s.Periods[p].EndHour = b[4 * p + 2];
            s.Periods[p].EndMinute = b[4 * p + 3];
        }
        s.ChecksumOk = CardChecksum(b, 15) == b[15];
        sections << s;
    }
    return sections;
}

// Entry 12 lies 48 + 16 = 64 bytes after the start, the first slot past the key block. The last
// entry, 75, lies at 300 + 96 = 396, which is bytes 12 to 15 of block 88.
int BlacklistOffset(int index) { return kRecordAreaStart * kBlockSize + 4 * index + 16 * (index / 12); }

QList<TBlacklistEntry> DecodeBlacklist(const uint8_t* image)
{
    QList<TBlacklistEntry> entries;
    for (int i = 0; i < kMaxBlacklistEntries; ++i) {
        const uint8_t* p = image + BlacklistOffset(i);
        entries << TBlacklistEntry{p[0], ReadBE16(p + 1), p[3]};
    }
    return entries;
}

int BlacklistRowCount(const uint8_t* image, int liftSector)
{
    if (!ValidLiftSector(liftSector)) return 0;
    return ReadBE16(image + liftSector * kBlockSize + 11);
}

TRecordRange RecordRangeOf(int headerType, int kind, int startSector, int endSector)
{
    const TCardTypeInfo* type = CardTypeInfo(headerType);
    switch (type ? type->Records : TRecordArea::None) {
    case TRecordArea::Sections:
    case TRecordArea::Blacklist: return {64, 117};
    case TRecordArea::OpeningRecords:
        if (kind == kQueryPartA) return {64, 255};
        if (kind == kQueryPartB) return {256, 446};
        if (kind == kQueryPartC) return {447, 637};
        break;
    case TRecordArea::PatrolRecords:
        // The bounds are cut to the blocks of a 4K card, 0 to 255. A start beyond the end is left
        // as it is and means an empty range.
        return {std::max(0, startSector), std::min(BlockCountOfSize(kCard4KBytes) - 1, endSector)};
    case TRecordArea::None: break;
    }
    // An unknown type, a type without records or an unexpected query part gets the single block
    // 64, not an empty range.
    return {64, 64};
}

int CardBlockOfLogical(int logical)
{
    // Logical 256 and 447 both land on card block 64, and 446 and 637 both on 254: parts B and C
    // reuse the same card blocks under higher numbers.
    if (logical < 256) return logical;
    if (logical < 447) return logical - 192;
    return logical - 383;
}

bool ReadImageOfDump(const QByteArray& dump, int lockSector, int liftSector, uint8_t* readImage, int kind)
{
    // Every area read must lie on this card: a 1K dump has no blocks beyond 63.
    const int size = int(dump.size());
    if (BlockCountOfSize(size) == 0 || !IsDataRun(lockSector - 1, size) || !IsDataRun(liftSector, size))
        return false;
    const auto* card = reinterpret_cast<const uint8_t*>(dump.constData());
    const int blocks = dump.size() / kBlockSize;
    // The shift is the reverse of CardBlockOfLogical: for part B card block 64 goes to 64 + 192 =
    // 256, for part C to 64 + 383 = 447.
    const int shift = kind == kQueryPartB ? 192 : kind == kQueryPartC ? 383 : 0;
    for (int c = 0; c < blocks; ++c) {
        // Key blocks are not copied, so their places in readImage keep what the caller had there.
        if (IsTrailerBlock(c)) continue;
        const int logical = c >= kRecordAreaStart ? c + shift : c;
        if (logical < kReadImageBlocks) std::memcpy(readImage + logical * kBlockSize, card + c * kBlockSize, kBlockSize);
    }
    const uint8_t* serial = card;  // block 0 begins with the serial number
    // The header comes after the loop because the loop has already put card blocks 1 and 2 into
    // these places. Block L-1 goes third, so the image order is L, L+1, L-1.
    std::memcpy(readImage, card + lockSector * kBlockSize, kBlockSize);
    std::memcpy(readImage + 16, card + (lockSector + 1) * kBlockSize, kBlockSize);
    std::memcpy(readImage + 32, card + (lockSector - 1) * kBlockSize, kBlockSize);
    UnscrambleReadData(readImage, serial, kHeaderBytes);
    // Copied apart from the loop so that the lift area stands at its own number even when the loop
    // has shifted it.
    std::memcpy(readImage + liftSector * kBlockSize, card + liftSector * kBlockSize, 3 * kBlockSize);
    UnscrambleReadData(readImage + liftSector * kBlockSize, serial, kBlockSize);
    return true;
}
