#pragma once
// A query card (type 31) read in its three parts, decoded: the lock information
// block, the lock's section tables and blacklist, and the 437 opening records; then,
// with the rows the store looked up, the lines of the lock information list and the
// working rows of zqEntry. No database, no widgets: rows in, records out.
#include "card/layout/uCardDecode.h"
#include "card/layout/uLockRecords.h"
#include "card/records/uRecordRows.h"

// The [Debug] Level value that adds the technical rows to the card displays.
constexpr int kTechnicalDebugLevel = 4711;
bool TechnicalDebugLevel();

struct TLockSectionEntry {
    int Section = 0;
    int Entry = 0;              // 0..2 within its block
    uint8_t Bytes[4] = {};
};

struct TQueryCard {
    TLockInfoBlock Info;
    QList<TLockSectionEntry> RoomSections;  // 20 blocks x 3 entries
    QList<TLockSectionEntry> TimeSections;
    QList<TBlacklistEntry> Blacklist;       // the filled slots only
    QList<TOpeningRecord> Records;          // 437, in record order
    QList<bool> Unfilled;                   // per record: the slot was never written
};

// From the read image as the three ReadCard calls ("A", "B", "C") left it.
TQueryCard DecodeQueryCard(const uint8_t* readImage);

// The card type and numbers a record is kept under: a type outside 21..36 becomes
// 40; types 33 and 40 carry no number (0, 0).
TOpeningRecord NormalisedRecord(const TOpeningRecord& record);

// What the lists need looked up.
TQueryCardNeeds QueryCardNeeds(const TQueryCard& card);

// The lock information list: counters, clear mask, option, clock, room of the lock,
// section tables and blacklist (technical rows with the technical Debug Level).
TInfoLines LockInfoLines(const TQueryCard& card, const TQueryCardLookups& lookups, bool technical);

// The working rows, open_index from 1 in record order. The room of a record is the
// room of the lock that wrote it (the lock of the information block: its room by
// lock number and apartment). A record that is no record of this hotel's locks
// (IsUnreadableEntry) gets no holder but the text that marks it unreadable.
QList<TEntryRow> EntryRows(const TQueryCard& card, const TQueryCardLookups& lookups);

// The names the opening list shows: a type's name for 21..36 and 50, else the name of
// type 43; the open flag as "CARD_MSG_0035" (170) or "CARD_MSG_0036".
QString ListedTypeName(int cardType);
QString OpenFlagText(int openFlag);
