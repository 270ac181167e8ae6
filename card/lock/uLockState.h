#pragma once
// The state of one simulated lock, kept in a small INI file per lock under Locks/ in
// the program folder: its number and door settings, its clock (as an offset from the
// time it is asked at), its counters, the system code and lock sector it was set up
// with, the section tables of its setting card, the bounds its clear cards set, the
// newest check-in it has seen, the blacklist of its terminating card and its opening
// log (the records it hands to a query card).
#include "card/layout/uCardDecode.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>

struct TLockLogEntry {
    int CardType = 0;
    int CardNo = 0;
    int SubNo = 0;
    int OpenFlag = 0;   // 170 opened
    QDateTime Time;     // lock clock
};

struct TLockState {
    int LockNo = 0;
    int ApartNo = 0;
    int DoorFirst = 0;  // common door range (0, 0: not a common door)
    int DoorLast = 0;
    bool Passage = false;
    bool SystemSet = false;  // a setting card has set the system code below
    int SysCode = 0;
    int LockSector = 0;      // 0: the desk's [Card] LockSector
    qint64 ClockOffset = 0;  // seconds the lock clock is ahead of the time asked at
    int ClearMask = 0;       // the last clear card's mask, as the query card shows it
    // Per card type a clear card named (25, 27, 28, 34, 32): the card time up to which
    // that type's cards are ended.
    QMap<int, QDateTime> ClearedUntil;
    QMap<int, int> Counts;    // openings by card type (the types a lock counts)
    int CheckInNo = 0;        // low byte of the newest stay's card number
    QByteArray CheckInTime;   // 6 BCD bytes of its check-in time (empty: none seen)
    QByteArray RoomSections;  // 20 x 12 bytes from the setting card (empty: none)
    QByteArray TimeSections;  // 20 x 12 bytes
    QList<TBlacklistEntry> Blacklist;
    QList<TLockLogEntry> Log;  // oldest first

    // Log entries kept; the oldest go first when it is full.
    static constexpr int kMaxLog = 2000;
    // The counters are 16-bit on the query card: they stop at this value.
    static constexpr int kMaxCount = 65535;
    // The lock clock shows the years 2000..2099 (two BCD digits): an offset beyond a
    // century cannot be a lock's.
    static constexpr qint64 kMaxClockOffset = qint64(100) * 366 * 24 * 3600;
    void Append(const TLockLogEntry& entry);

    // Locks/Lock<N>.ini in the program folder.
    static QString FileOf(int lockNo);
    // A lock never used before starts with only its number. False (with *error) when
    // the file exists and cannot be read, or holds anything a lock cannot hold (a
    // damaged or foreign file): the lock is then not used, and the file is left as it is.
    bool Load(int lockNo, QString* error);
    bool Save(QString* error) const;
};
