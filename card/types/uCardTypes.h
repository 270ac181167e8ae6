#pragma once
// One descriptor per card type: everything the desk, the card layout, the lock and
// the reports know about a type, in one table (card/types/uCardTypes.cpp). The
// encoder, the decoders, the explanations, the card check, the lock simulator, the
// blacklist, the disabled-card step, the reports and the card frame read it; code
// elsewhere asks the descriptor instead of comparing type numbers.
// A new card type is one row of that table, its tab, its action and its two texts
// (CARD_TYPE_<n> in lang/English.ini and lang/Chinese.ini).
#include "config/uActionTag.h"

#include <QList>
#include <QPair>
#include <QString>
#include <cstdint>

// The type byte (header byte 2) of every card a header may carry.
enum class TCardType : uint8_t {
    Setting = 21,
    Secret = 22,
    LockNo = 23,
    Time = 24,
    Emergency = 25,
    Locking = 26,
    Guest = 27,
    Gaffer = 28,
    Floor = 29,
    Clear = 30,
    Query = 31,
    Security = 32,
    MechanicalKey = 33,
    Employee = 34,
    Terminating = 35,
    Passage = 36,
    Control = 50,
};
constexpr int TypeNo(TCardType type) { return static_cast<int>(type); }

// How the card frame finds a type's expiry (header bytes 6-10).
enum class TCardExpiry {
    IssueTime,   // the time of issue (setting, secret, lock number, query cards)
    Delay,       // now plus the delay in minutes (time card)
    Default,     // today + ONE_YEAR days at 00:00 (emergency card: its pickers are hidden)
    Chosen,      // the tab's date and time
    ChosenDate,  // the tab's date at 00:00 (passage, terminating, control cards)
};

// How the desk numbers a new card of a type.
enum class TCardNumberingKind {
    NewNumber,   // always the highest number + 1, sub-number 0
    Choice,      // Substitute or New as the tab's radio group says (default Substitute)
    PerFloor,    // as Choice, among the floor cards of the same floor
};

// The fields of the header blocks (image blocks 0..2, which lie scrambled with the
// card's serial on the card) that some type carries.
enum class THeaderField {
    SysCode, Type, CardNo, SubNo, CardTime,
    DrinkCount,                         // block 1 byte 0
    CheckInNo, CheckInTime,             // block 2 (guest card)
    LockSector, Motor, Pressure, Light, // setting card
    Password,                           // secret card: the system password, never shown
    LockNo, ApartNo, FloorNo, DoorFirst, DoorLast, Passage,
    ApartFirst, ApartLast,              // guest card: its inner rooms
    RoomSection, TimeSection,           // gaffer card
    ClearMask, TempClear, Terminated,   // clear card
    QueryPart,                          // query card: 'A', 'B' or 'C'
    SecurityOptions, FirstBlock, NextBlock, LastBlock,  // security card
    LiftControl,                        // control card
    BlacklistRows,                      // terminating card: the entries it carries
};

enum class TFieldCodec {
    Byte,         // one byte
    BigEndian16,  // high byte first
    BcdTime,      // YY MM DD HH MM (SS) as BCD digit pairs
    Bytes,        // raw bytes (the system password)
};

struct TFieldSpec {
    THeaderField Field;
    int Offset;     // in the read and write images (block 0 starts at 0)
    int Width;      // bytes
    TFieldCodec Codec;
    bool Scrambled; // lies scrambled with the card's serial on the card
    bool Secret;    // never shown, not even in a dump
};

// How a row of an explanation shows its field.
enum class TRowFormat {
    Number,
    YesNo,            // 1 yes, otherwise no
    Range,            // the field and the field after it: "first - last"
    Masked,           // the secret field as stars
    ClearMask,        // the names of the types whose clear-mask bits are set
    TerminatedNote,   // 1 or 2: the text of "CARD_MSG_0021" or "CARD_MSG_0022"; else no row
    QueryPart,        // 'A'..'C'
    SecurityOptions,  // open (4) with unlock (1) and passage (2), or patrol only
    BlockBounds,      // the three block fields of a security card
    LiftControl,      // lift control on/off and the lift type
    LockParameters,   // motor, pressure and light of a setting card
    Time,             // the card time
    LockSector,       // a lock sector block: LockSectorText
};

// A lock sector block (the [Card] LockSector value a setting card carries) as the
// clerk reads it: the sector and the block, "2 (block 9)".
QString LockSectorText(int block);

// Where a row is shown: the explanation of a card dump (zuvuri-card explain), and
// the card check (always, or at the [Debug] Level of technical rows or of dumps).
constexpr uint8_t InExplain = 1;
constexpr uint8_t InCheck = 2;
constexpr uint8_t InCheckTechnical = 4;
constexpr uint8_t InCheckDump = 8;

struct TExplainRow {
    const char* Label;  // language key
    THeaderField Field;
    TRowFormat Format;
    uint8_t Shown;      // the In... bits above
};

// What the card check looks up in the database for a type besides its header rows.
enum class TCheckLookup {
    None,
    SettingLift,    // the lift and the room and time sections of the card
    LockRoom,       // the room of the lock number
    GuestStay,      // the room, the guest and whether the stay lasts
    Sections,       // the stored room and time sections of the card's numbers
    FloorHolder,    // the floor card's row of its floor
};

// What the lift area (sector Lf) of a type carries.
enum class TLiftArea {
    Header,         // the header copy alone
    SettingLift,    // the lift the card sets up, and its floors
    AllFloors,      // every floor of every lift (emergency card)
    StoredFloors,   // the floors of the room's lock, or the operator's choice (guest card)
    ChosenFloors,   // the operator's floor choice
};

// What the record area (blocks 64 on) of a type carries.
enum class TRecordArea {
    None,
    Sections,       // the room and time sections of a setting card (64..117)
    Blacklist,      // the cards a terminating card bars (64..88)
    OpeningRecords, // the lock's log on a query card (parts A, B, C)
    PatrolRecords,  // the patrol records on a security card
};

// What a lock does with a card of a type.
enum class TLockRole {
    SetsUp,          // system code, lock sector and the section tables
    TakesPassword,
    SetsLockNo,
    SetsClock,
    TakesClearMask,
    TakesBlacklist,
    Opens,           // an opening card, by the door rule
    OpensNoDoor,
    Collects,        // query card: the lock's information and log
    Patrols,         // security card: a patrol record, and the door by its options
};

// Which doors an opening card opens besides the expiry and the blacklist.
enum class TDoorRule {
    AnyDoor,
    GuestRoom,      // its lock number (or the common door range) and its inner rooms
    Floor,          // the locks of its floor
    Sections,       // the locks of its room section in its time section
};

struct TCardTypeInfo {
    TCardType Type = TCardType::Setting;
    // The card frame and "zuvuri-card issue".
    int Page = -1;             // page of the card frame (the Tag of pgcCard), -1 none
    int MultiOption = -1;      // page 4: the rgCardOption index (0 emergency, 1 locking, 2 clear)
    const char* Tab = "";      // objectName of the tab
    const char* Command = "";  // TYPE of "zuvuri-card issue"; empty: not issued there
    const char* Word = "";     // its word in option lists (--clear) when it has no Command
    const char* Options = "";  // its own options of "zuvuri-card issue" (besides those of its traits)
    bool Holder = false;
    bool Drinks = false;       // its tab takes a drink count (image block 1 byte 0) the check shows
    TCardExpiry Expiry = TCardExpiry::IssueTime;
    TCardNumberingKind Numbering = TCardNumberingKind::NewNumber;
    TActionTag Action = TActionTag::None;  // the permission the card needs
    // The card layout.
    bool Encodable = true;     // the desk writes it
    QList<TFieldSpec> Fields;  // every header field, the common ones first
    TLiftArea Lift = TLiftArea::Header;
    TRecordArea Records = TRecordArea::None;
    // Its explanation.
    QList<TExplainRow> Rows;
    TCheckLookup Lookup = TCheckLookup::None;
    // The lock.
    TLockRole LockRole = TLockRole::Opens;
    TDoorRule Door = TDoorRule::AnyDoor;
    bool Expires = true;       // header bytes 6-10 are an expiry the lock checks
    int ClearMaskBit = 0;      // its bit in a clear card's mask (the lock counts its openings)
    int LockCountOffset = 0;   // where a query card's lock information holds that count (2 bytes)
    // The desk's lists.
    int BlacklistIndex = -1;   // its place in the blacklist's type list, -1: never barred
    bool Disableable = true;   // the check card dialog may disable it
    bool MissingRowNoted = false;  // the disabled-card step says "no record" when its row is missing
    TCardType ListedAs = TCardType{};  // the type whose name the disabled card list shows (0: its own)

    int CardType() const { return TypeNo(Type); }
    const char* WordOf() const { return *Command ? Command : Word; }
    int ListedType() const { return ListedAs == TCardType{} ? CardType() : TypeNo(ListedAs); }
    // The place and codec of a field, nullptr when the type carries no such field.
    const TFieldSpec* Field(THeaderField field) const;
    bool Has(THeaderField field) const { return Field(field) != nullptr; }
    // The field `k` places after a field in the table (the second end of a range).
    const TFieldSpec* FieldAfter(THeaderField field, int k = 1) const;
};

// Every type, by type number (21..36, 50).
const QList<TCardTypeInfo>& CardTypeInfos();
// nullptr for a number that is no card type.
const TCardTypeInfo* CardTypeInfo(int cardType);
const TCardTypeInfo& CardTypeInfo(TCardType type);
// nullptr when the type byte of this header is no card type.
const TCardTypeInfo* CardTypeOfHeader(const uint8_t* header16);

// The fields every header carries (system code, type, numbers, drink count, card
// time): all a header of an unknown type is written with.
const QList<TFieldSpec>& CommonFields();
const TFieldSpec& CommonField(THeaderField field);  // one of them

// The value of a field (Byte, BigEndian16; the first byte of other codecs) in an image.
int ReadFieldAt(const uint8_t* image, const TFieldSpec& spec);
// Writes a Byte or BigEndian16 field (a wider number keeps its low bits).
void PutFieldAt(uint8_t* image, const TFieldSpec& spec, int value);
// The same by field; 0 (nothing written) when the type carries no such field.
int ReadField(const uint8_t* image, const TCardTypeInfo& type, THeaderField field);
// The same by the image's own type byte.
int ReadHeaderField(const uint8_t* image, THeaderField field);
void PutField(uint8_t* image, const TCardTypeInfo& type, THeaderField field, int value);

// The names ("CARD_TYPE_n" texts) of the types whose clear-mask bits `mask` sets,
// in bit order, separated by spaces.
QString ClearMaskText(int mask);
// The types with a clear-mask bit, in bit order: the types whose openings a lock
// counts, and the clear card's list of types.
QList<TCardType> CountedTypes();
// Their bits, in that order.
QList<int> ClearMaskBits();
// The actions that open one page of the card frame, with that page: an action whose
// types all lie on one page (the Debug Lock action's types lie on three: none).
QList<QPair<TActionTag, int>> CardPageActions();

// The types a blacklist may bar, in the order of the blacklist's type list.
const QList<int>& BlacklistCardTypes();
bool IsBlacklistCardType(int cardType);
