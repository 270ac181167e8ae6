#pragma once
// Groups staying and checked out: their numbers, lists and rooms, the rooms a normal
// group may check into, the rows each group card records, and the group check-out.
// The check-out and the clean-up each own their transaction; the card records run
// inside the transactions of their guest card (its group step, groups/uGroupCardStep):
// tried before the card is written and recorded when it is confirmed, and they return
// why they refused it. Every value is bound; a failed statement is a failure (it says
// why), never "no rows".
#include "db/udmMain.h"
#include "config/uOutcome.h"
#include "groups/uGroupRows.h"

#include <QList>

enum class TGroupCheckOut { CheckedOut, Gone, Failed };

// The highest check-in number + 1 (1 when there is none).
TStoreResult NextCheckInNo(int* chiNo);
// The groups staying (checkedOut false) or checked out, by number.
TStoreResult ReadGroups(bool checkedOut, QList<TCheckInGroup>* rows);
TStoreResult ReadGroupRooms(int chiNo, QList<TGroupRoom>* rows);
// The rooms a normal group may take: general rooms and apartment outer doors that
// are clean, dirty or occupied, but none checked in from a reservation.
TStoreResult ReadNormalRooms(QList<TListedRoom>* rows);

// Staying groups of a reservation none of whose rooms has had a card.
TStoreResult CleanUpUnstartedGroups();

// In the card's transaction: one card of a reservation's room. The room's issued
// count grows by one (refused when the room is no longer booked in the
// reservation or has all its cards), the reservation is marked checked in, the
// group (the one staying from this reservation, else a new one) gets the room.
TOutcome RecordReservationCard(int preNo, const QString& roomCode);
// In the card's transaction: one card of a normal group (group.ChiNo; the group row
// is made with the first card); refused when the room is booked for a reservation.
TOutcome RecordNormalCard(const TCheckInGroup& group, int days, const QString& roomCode);

// The group's rooms dirty and empty with their guest cards checked out, the
// reservation it came from removed (its rooms without a card clean again), its
// room rows deleted and the group kept as checked out. Gone when it is no longer
// staying (another desk has checked it out).
TStoreAnswer<TGroupCheckOut> CheckOutStayingGroup(int chiNo);
