#pragma once
// A security card (type 32) read back, decoded: its header and the patrol records of
// its record blocks; then, with the holder and the rooms the store looked up, the
// lines of its information list and the working rows of zqpatrols. No database, no
// widgets.
#include "card/layout/uCardDecode.h"
#include "card/layout/uLockRecords.h"
#include "card/records/uRecordRows.h"

struct TSecurityCard {
    TCardHeader Header;
    int DrinkCount = 0;
    QList<TPatrolRecord> Records;  // one per record block, key blocks skipped
    QList<bool> Unfilled;
};

// From the read image of ReadCard (32) with the [SecurityCard] StartSector and
// EndSector blocks.
TSecurityCard DecodeSecurityCard(const uint8_t* readImage, int startSector, int endSector);

// The lock numbers whose rooms the patrol rows name (each once, in record order).
QList<int> PatrolRoomLocks(const TSecurityCard& card);

// Type, number, sub-number, time, options and record blocks, as the card check shows
// a security card.
TInfoLines SecurityCardInfoLines(const TSecurityCard& card);

// The working rows, patrol_index from 1; holder: the card's zqCard row (empty when
// none); rooms: the first room of each lock number.
QList<TPatrolRow> PatrolRows(const TSecurityCard& card, const QString& holder, const QHash<int, TLockRoom>& rooms);
