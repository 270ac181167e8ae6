#pragma once
// The record areas that the locks write: the lock information block, section tables
// and blacklist of a query card's part A, the 437 opening record slots of parts A, B
// and C, and the patrol record slots of a security card. Decoders read the read
// image (logical blocks, card/layout/uCardDecode.h); the Put* writers fill one
// 16-byte block as a lock writes it. Nothing here touches the database or the reader.
#include <QList>
#include <QMap>
#include <QString>
#include <cstdint>

// ---- opening records of a query card (type 31) ----
constexpr int kFirstOpeningBlock = 148;  // logical block of the first record
constexpr int kLastOpeningBlock = 637;
constexpr int kOpeningRecordCount = 437;  // 101 in part A, 168 in each of B and C
constexpr uint8_t kOpenedFlag = 170;

// The logical blocks of the opening record slots in record order (key blocks of
// their card blocks skipped).
QList<int> OpeningRecordBlocks();
// The logical blocks of the opening record slots of one part ('A', 'B', 'C') in
// record order, and the card blocks they lie in on that part's card: 148..255 on
// part A, 64..254 on parts B and C.
QList<int> OpeningSlotsOfPart(char part);
QList<int> OpeningCardBlocksOfPart(char part);

// A slot that no lock has filled yet: its 16 bytes all 0x00 or all 0xFF.
bool IsUnfilledSlot(const uint8_t* block16);

// One opening record as the lock wrote it (bytes 7..9 unused).
struct TOpeningRecord {
    int CardType = 0;     // byte 0
    int CardNo = 0;       // bytes 1-2
    int SubNo = 0;        // byte 3
    int OpenFlag = 0;     // byte 4: 170 opened
    int LockNo = 0;       // bytes 5-6: the lock that wrote it
    uint8_t Time[6] = {}; // bytes 10-15: BCD year, month, day, hour, minute, second
};
TOpeningRecord DecodeOpeningRecord(const uint8_t* block16);
void PutOpeningRecord(uint8_t* block16, const TOpeningRecord& record);

// ---- patrol records of a security card (type 32) ----
// The blocks StartSector..EndSector without key blocks, in record order.
QList<int> PatrolRecordBlocks(int startSector, int endSector);
struct TPatrolRecord {
    int LockNo = 0;        // bytes 0-1
    uint8_t Time[6] = {};  // bytes 6-11
};
TPatrolRecord DecodePatrolRecord(const uint8_t* block16);
void PutPatrolRecord(uint8_t* block16, const TPatrolRecord& record);

// The time of a record as stored: "YY-MM-DD HH:MM:SS", each pair the hex digits of
// its BCD byte.
QString RecordTimeText(const uint8_t* time6);

// ---- lock information of part A (read-image offsets 1040..1126) ----
struct TLockInfoBlock {
    int SysCode = 0;            // 1040-1041
    uint32_t Data1 = 0;         // 1042-1045
    uint32_t Data2 = 0;         // 1046-1049
    QMap<int, int> Counts;      // openings by card type, at the type's LockCountOffset (1056-1071)
    int ClearMask = 0;          // 1064
    int LockOption = 0;         // 1065: 170 on
    uint8_t ClockCentury = 0;   // 1096 (BCD)
    uint8_t Clock[6] = {};      // 1097-1102 (BCD)
    int LockNo = 0;             // 1104-1105
    int ApartNo = 0;            // 1106
    int FloorNo = 0;            // 1107
    int DoorFirst = 0;          // 1108-1109
    int DoorLast = 0;           // 1110-1111
    int Passage = 0;            // 1112: 170 yes
    int LockSector = 0;         // 1119
    int CheckInNo = 0;          // 1120
    uint8_t CheckInTime[6] = {};// 1121-1126 (BCD)
};
// From the read image (logical blocks 65..70).
TLockInfoBlock DecodeLockInfo(const uint8_t* image);
// Into an image addressed like the read image (logical block n at n * 16; part A's
// card blocks have the same numbers). Only the bytes the layout names are written.
void PutLockInfo(uint8_t* image, const TLockInfoBlock& info);

// Section tables of part A in the setting card's entry format: room sections in the
// data blocks of 74..100, time sections in those of 101..127, three 4-byte entries per
// block (block n of a table = section n).
QList<int> LockRoomSectionBlocks();
QList<int> LockTimeSectionBlocks();
// Blacklist of part A: the data blocks of 128..147 (block 143 is a key block), four
// 4-byte entries each (type, card number big-endian, sub-number): 76 slots.
QList<int> LockBlacklistBlocks();
constexpr int kLockBlacklistSlots = 76;
// The image offset of blacklist slot i.
int LockBlacklistOffset(int slot);
