#pragma once
// Group reservations: the proposed number, the rooms that may be booked, the
// reservations and their booked rooms, and the operations on them. Each operation is
// one function that owns its transaction (write-locked): all of it is stored or none.
// A room is booked only while it is free: the status condition is part of the room's
// update, so of two desks booking one room for two groups at once one gets it and
// the other is refused (RoomTaken) with nothing stored. Every value is bound; a
// failed statement is Failed (with its failure), never "no rows". No box is shown
// here: the dialogs say what an outcome means.
#include "db/udmMain.h"
#include "groups/uGroupRows.h"
#include "issuing/uIssuingLookups.h"

#include <QList>
#include <QStringList>
#include <QVector>

// A building of the room tree with its floors and each floor's bookable rooms.
struct TBookableFloor {
    int FloorNo = 0;
    QList<TListedRoom> Rooms;
};
struct TBookableBlock {
    int BlockNo = 0;
    QString BlockName;
    QList<TBookableFloor> Floors;
};

enum class TBookOutcome {
    Booked,
    NameInUse,        // a reservation of this group name exists (without regard to case)
    RoomTaken,        // a room is no longer free (RoomName says which)
    ReservationGone,  // the reservation rooms were added to no longer exists
    Failed,
};
struct TBookResult {
    TBookOutcome Outcome = TBookOutcome::Failed;
    int PreNo = 0;     // the number the reservation was stored under
    QString RoomName;  // the room that was taken
    TOutcome Failure;  // Failed: the failure of the statement
};

enum class TCountermandOutcome { Cancelled, CardIssued, Failed };
struct TCountermandResult {
    TCountermandOutcome Outcome = TCountermandOutcome::Failed;
    bool ReservationDeleted = false;  // its last room was cancelled
    TOutcome Failure;                 // Failed: the failure of the statement
};

class QSqlQuery;

// A room of the listed-room columns: room_code, room_name, block_name, block_no,
// floor_no, lock_no, room_status, guest_count.
TListedRoom ListedRoomOf(const QSqlQuery& q);

// The number a new reservation gets: the highest reservation number + 1; with no
// reservation stored, the highest check-in number + 1; else 1.
TStoreResult NextReservationNo(int* preNo);
// General rooms and apartment outer doors that are clean or dirty.
TStoreResult CountBookableRooms(int* count);
// Every building and each of its floors (also those without a bookable room) with
// the floor's bookable rooms (clean, dirty or status 6) by room code.
TStoreResult ReadBookableTree(QVector<TBookableBlock>* blocks);
// A room with its building's name, by room code.
TStoreAnswer<TFind> ReadListedRoom(const QString& roomCode, TListedRoom* room);

// Every reservation by number.
TStoreResult ReadReservations(QList<TReservation>* rows);
TStoreAnswer<TFind> ReadReservation(int preNo, TReservation* row);
// The booked rooms of a reservation; openOnly: those with cards still to issue.
TStoreResult ReadBookedRooms(int preNo, bool openOnly, QList<TBookedRoom>* rows);

// Stores the reservation (numbered as NextReservationNo says at that moment) with
// each chosen room booked for its card count.
TBookResult BookGroup(const TReservation& reservation, const QList<TRoomChoice>& rooms);
// Books more rooms into a reservation, each for `cardCount` cards.
TBookResult AddReservationRooms(int preNo, const QStringList& roomCodes, int cardCount);
// Cancels booked rooms: each becomes clean and leaves the reservation, which is
// deleted with its last room. Refused (CardIssued, nothing cancelled) when any of
// them has had a card issued.
TCountermandResult CountermandRooms(int preNo, const QStringList& roomCodes);
// The card count of booked rooms.
TStoreResult ModifyBookedCardCount(int preNo, const QStringList& roomCodes, int count);

// On the server: the lock a booking takes inside its transaction, so two desks
// never give out one reservation number nor one group name (the local file's
// write-locked transaction holds the whole database). Check-in numbers are taken
// under the guest cards' numbering lock of the card being issued.
TStoreResult LockGroupNumbering();
