#pragma once
// What the lock and patrol records keep in the database: the look-ups their decoding
// takes (rooms of lock numbers, issued cards), the working tables of the last card
// read (zqEntry, zqpatrols) and the kept records (zqOpenRecord, zqpatrolrecords).
// Every value read from a card is bound. A failed query is a failure (it says why),
// never "no rows".
#include "db/udmMain.h"
#include "card/records/uRecordRows.h"

class ICardProgress;

enum class TRecordRead { Read, Failed };

// What a save did: records added, records already kept (or twice on the card),
// unfilled slots passed over.
struct TRecordSaveCount {
    int Added = 0;
    int AlreadyKept = 0;
    int Unfilled = 0;
    int Unreadable = 0;  // filled slots that are no record of this hotel's locks
};

// ---- look-ups ----
// The room of the query card's lock (by lock number and apartment), the first room
// of every lock number asked for, and every issued card asked for.
TStoreAnswer<TRecordRead> ReadQueryCardLookups(const TQueryCardNeeds& needs, TQueryCardLookups& lookups);
// The first room (by room code) of each lock number.
TStoreAnswer<TRecordRead> ReadRoomsByLock(const QList<int>& lockNumbers, QHash<int, TLockRoom>& rooms);
// The holder of a security card (empty when it has no zqCard row).
TStoreAnswer<TRecordRead> ReadSecurityCardHolder(int cardNo, int subNo, QString& holder);

// ---- working tables: the last card read ----
// Replaces every row of zqEntry / zqpatrols in one transaction; false (nothing
// changed) when a statement fails. progress (may be null) steps once per row.
TStoreResult WriteEntries(const QList<TEntryRow>& rows, ICardProgress* progress = nullptr);
TStoreResult WritePatrols(const QList<TPatrolRow>& rows);
// The opening list (zqEntry in open_index order) and the patrol list (zqpatrols of
// type 32 in patrol_index order, with the security card's issuing operator and time).
TStoreAnswer<TRecordRead> ReadEntries(QList<TEntryRow>& rows);
TStoreAnswer<TRecordRead> ReadPatrols(QList<TPatrolRow>& rows);

// ---- kept records ----
// Keeps every listed record that is not kept yet: one indexed look-up per record
// over all kept records (same room code, trimmed time, card type, number,
// sub-number and open flag; for patrols the room name compared without regard to case, the time,
// number and sub-number), unfilled slots never kept. All of the new records or
// none: failed (nothing kept) when a statement fails.
TStoreResult SaveOpenRecords(const QList<TEntryRow>& rows, TRecordSaveCount* count = nullptr,
                     ICardProgress* progress = nullptr);
TStoreResult SavePatrolRecords(const QList<TPatrolRow>& rows, TRecordSaveCount* count = nullptr,
                       ICardProgress* progress = nullptr);
