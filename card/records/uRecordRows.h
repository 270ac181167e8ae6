#pragma once
// The rows of the lock and patrol records: the working rows that a query card or a
// security card turns into (zqEntry, zqpatrols), the key=value lines of its
// information list, and the rows looked up in the database that the decoding takes
// (the caller reads them, card/store; the decoding never looks anything up itself).
#include <QHash>
#include <QList>
#include <QString>

// One line of an information list (and of LockInfo.txt / SecruityCardInfo.txt).
struct TInfoLine {
    QString Key;
    QString Value;
    bool operator==(const TInfoLine& o) const { return Key == o.Key && Value == o.Value; }
};
using TInfoLines = QList<TInfoLine>;

// One opening record as a row of zqEntry (and of zqOpenRecord, without OpenIndex).
struct TEntryRow {
    int OpenIndex = 0;
    QString RoomCode;
    int CardType = 0;
    int CardNo = 0;
    int SubNo = 0;
    QString CardHolder;
    int OpenFlag = 0;
    QString OpenTime;   // "YY-MM-DD HH:MM:SS"
    int CardLockNo = 0;
    QString OperName;   // the issuing operator's code (zqCard.oper_code)
    QString OperTime;   // when the card was issued (zqCard.oper_time)
};

// One patrol record as a row of zqpatrols (and of zqpatrolrecords, without the index).
struct TPatrolRow {
    int PatrolIndex = 0;
    int CardType = 32;
    int CardNo = 0;
    int SubNo = 0;
    QString CardHolder;
    QString RoomName;   // stored in the room_code column
    int PatrolFlag = 0;
    QString PatrolTime; // "YY-MM-DD HH:MM:SS"
    // Shown by the patrol list only: the security card's issuing operator and time.
    QString OperCode;
    QString OperTime;
};

// A working row of a slot that no lock had filled (all bytes 0x00 or all 0xFF): such
// rows are listed but never kept. An opening row of such a slot is card type 40 with
// number and sub-number 0 and flag, lock number and time all zero or all 0xFF; a
// patrol row has the time "00-00-00 00:00:00" or "FF-FF-FF FF:FF:FF" (no lock clock
// shows either).
bool IsUnfilledEntry(const TEntryRow& row);
bool IsUnfilledPatrol(const TPatrolRow& row);

// A record time "YY-MM-DD HH:MM:SS" that a lock clock can show: decimal digits only
// (every byte valid BCD), a real date of the century and a time of day.
bool IsRecordTimeText(const QString& time);
// A filled slot that is no record of this hotel's locks (a damaged card, or one
// that came from another system): its time is no date and time, or no room has its
// lock number (the room code is empty). Listed, marked as unreadable, never kept.
bool IsUnreadableEntry(const TEntryRow& row);

// ---- what the decodings look up ----
// A room as found by its lock number (and, for the lock of a query card, its
// apartment); Found false when there is none.
struct TLockRoom {
    bool Found = false;
    QString RoomCode;
    QString RoomName;
    QString BlockName;
    QString LockRange;
    int FloorNo = 0;
};

// An issued card looked up by type, number and sub-number; for guest cards (27) also
// by the lock of its room, for floor cards (29) by the floor. -1: not compared.
struct TCardLookup {
    int CardType = 0;
    int CardNo = 0;
    int SubNo = 0;
    int RoomLockNo = -1;
    int FloorNo = -1;
    QString Key() const;
    bool operator==(const TCardLookup& o) const { return Key() == o.Key(); }
};
// What the look-up found: the holder, the issuing operator and time.
struct TIssuedCard {
    bool Found = false;
    QString Holder;
    QString OperCode;
    QString OperTime;
};

// The look-ups of one query card: asked for by QueryCardNeeds, filled by the store.
struct TQueryCardNeeds {
    int LockNo = 0;                 // the lock of the information block
    int ApartNo = 0;
    QList<int> RoomLocks;           // lock numbers whose first room is wanted
    QList<TCardLookup> Cards;       // records and blacklist entries
};
struct TQueryCardLookups {
    TLockRoom LockRoom;                    // by lock number and apartment
    QHash<int, TLockRoom> RoomsByLock;     // first room of each lock number
    QHash<QString, TIssuedCard> Cards;     // by TCardLookup::Key()
};
