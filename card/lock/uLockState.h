#pragma once
// The state of one simulated lock, kept in a small INI file per lock under Locks/ in
// the program folder: its number and door settings, its clock (as an offset from the
// time it is asked at), its counters, the system code and lock sector it was set up
// with, the section tables of its setting card, the blacklist of its terminating card
// and its opening log (the records it hands to a query card).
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
    bool SystemSet = false;  // the system code below is the lock's
    int SysCode = 0;
    int LockSector = 0;      // 0: the desk's [Card] LockSector
    qint64 ClockOffset = 0;  // seconds the lock clock is ahead of --at
    int ClearMask = 0;
    QMap<int, int> Counts;   // openings by card type (the types a lock counts)
    int CheckInNo = 0;
    QByteArray CheckInTime;   // 6 BCD bytes of the last guest card's check-in time
    QByteArray RoomSections;  // 20 x 12 bytes from the setting card (empty: none)
    QByteArray TimeSections;  // 20 x 12 bytes
    QList<TBlacklistEntry> Blacklist;
    QList<TLockLogEntry> Log;  // oldest first

    // Log entries kept; the oldest go first when it is full.
    static constexpr int kMaxLog = 2000;
    void Append(const TLockLogEntry& entry);

    // Locks/Lock<N>.ini in the program folder.
    static QString FileOf(int lockNo);
    // A lock never used before starts with only its number. False (with *error) when
    // the file exists and cannot be read.
    bool Load(int lockNo, QString* error);
    bool Save(QString* error) const;
};
