#pragma once
// Decoders of the read image (as ReadCard leaves it): header validity and fields,
// times, lift masks, the record areas of the setting and terminating cards, the
// logical block ranges of the record areas, and the read image of a raw card dump.
// Every decoder reads only inside the buffer it is given; nothing here touches the
// database or the reader.
#include "card/layout/uCardFields.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <cstdint>

// Types that a header may carry: those of the type table (card/types/uCardTypes.h).
bool IsKnownCardType(int type);
// The language key of a type: "CARD_TYPE_" + type.
QString CardTypeKey(int type);

enum class THeaderValidity { Valid, BadChecksum, UnknownType };
// The checksum of bytes 0..14 must equal byte 15; then the type byte (2) must be known.
THeaderValidity HeaderValidity(const uint8_t* header16);
// The key a card is shown as: "CARD_TYPE_41" (bad checksum), "CARD_TYPE_40"
// (unknown type), else "CARD_TYPE_" + type.
QString HeaderTypeKey(const uint8_t* header16);
// Header bytes 0..14 all 0xFF with a matching checksum: a card disabled by the desk.
bool IsCancelledHeader(const uint8_t* header16);

// The common fields of the header block (image block 0).
struct TCardHeader {
    THeaderValidity Validity = THeaderValidity::BadChecksum;
    int SysCode = 0;          // bytes 0-1
    int CardType = 0;         // byte 2
    int CardNo = 0;           // bytes 3-4
    int SubNo = 0;            // byte 5
    uint8_t Time[5] = {};     // bytes 6-10 (BCD; type 23 uses them otherwise)
    uint8_t Extra[4] = {};    // bytes 11-14, per type
};
TCardHeader DecodeCardHeader(const uint8_t* header16);

// Two upper-case hex digits of a byte (how BCD fields are shown).
QString HexPair(uint8_t b);
// The card time as shown: "YY-MM-DD HH:MM" from 5 bytes, "YY-MM-DD HH:MM:SS" from 6.
QString CardTimeText(const uint8_t* p, int fields = 5);
// Bytes as upper-case hex pairs separated by spaces (dump rows).
QString HexBytesText(const uint8_t* p, int count);

// The lock number field of the header's type (lock number and guest cards), the
// floor times 256 of a floor card; 0 for other types.
int LockNoOfHeader(const uint8_t* header16);

// The floor masks of the lift area: `lifts` masks of 32 characters, 4 bytes each
// from image block Lf+1 on (at most 8 reach a card).
QStringList LiftMasksOf(const uint8_t* image, int liftSector, int lifts = 8);

// Image block Lf of a setting card (21).
struct TSettingLift {
    int LiftNo = 0;       // bytes 6-7
    int BeginAddr = 0;    // bytes 8-9
    int EndAddr = 0;      // bytes 10-11
    int TimeSection = 0;  // byte 12
    int Marker = 0;       // byte 13 (20)
    int LiftSector = 0;   // byte 14
};
TSettingLift DecodeSettingLift(const uint8_t* image, int liftSector);

// Setting card record area: 20 room sections in the data blocks of 64..89 and 20
// time sections in the data blocks of 92..117, three entries of 4 bytes each.
struct TLockRange {
    int First = 0;
    int Last = 0;
};
struct TTimePeriod {
    uint8_t StartHour = 0, StartMinute = 0, EndHour = 0, EndMinute = 0;  // BCD bytes
    QString Text() const;  // "HH:MM--HH:MM"
};
struct TRoomSectionBlock {
    int Section = 0;
    int Block = 0;  // image block
    TLockRange Ranges[3];
    bool ChecksumOk = false;
};
struct TTimeSectionBlock {
    int Section = 0;
    int Block = 0;
    TTimePeriod Periods[3];
    bool ChecksumOk = false;
};
QList<TRoomSectionBlock> DecodeRoomSections(const uint8_t* image);
QList<TTimeSectionBlock> DecodeTimeSections(const uint8_t* image);
// The data blocks (no key blocks) from first to last inclusive.
QList<int> DataBlocks(int first, int last);

// Terminating card (35): the 76 four-byte slots of blocks 64..88 (type, number
// big-endian, sub-number), empty slots included, and the row count of block Lf.
struct TBlacklistEntry {
    int CardType = 0;
    int CardNo = 0;
    int SubNo = 0;
};
constexpr int kMaxBlacklistEntries = 76;
// Image offset of blacklist entry i: 12 entries fill three blocks, then the key block is skipped.
int BlacklistOffset(int index);
QList<TBlacklistEntry> DecodeBlacklist(const uint8_t* image);
int BlacklistRowCount(const uint8_t* image, int liftSector);  // block Lf bytes 11-12

// Logical block ranges of the record area as ReadCard reads them.
struct TRecordRange {
    int First = 0;
    int Last = -1;  // Last < First: nothing
};
// headerType is the type byte of the card, kind what ReadCard was asked for (22, 32,
// 65 'A', 66 'B', 67 'C'); startSector/endSector are the security card bounds.
TRecordRange RecordRangeOf(int headerType, int kind, int startSector, int endSector);
// Card block of a logical block: E below 256, E-192 up to 446, E-383 up to 637.
int CardBlockOfLogical(int logical);

// The read image that ReadCard would fill from a raw card dump (the .mfd layout,
// 1024 or 4096 bytes; block 0 starts with the serial): header from card blocks
// L, L+1, L-1 unscrambled with the serial, lift area Lf..Lf+2 (block Lf unscrambled),
// and every other data block of the dump at its own number, or for kind 66/67 (query
// card part B/C) blocks 64.. at their logical numbers. Returns false (image untouched)
// when the dump has another size or the header or lift area is not three data blocks
// of one sector of this card (a 1K dump with the sectors of a 4K card).
bool ReadImageOfDump(const QByteArray& dump, int lockSector, int liftSector, uint8_t* readImage, int kind = 22);
