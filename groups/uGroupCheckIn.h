#pragma once
// Group check-in card by card: for each ticked room the caller offers (its question
// "CARD_MSG_1027"), as many
// guest cards as the room is to get, each issued through the guest stays (the guest
// tab in group mode: the group's name and days filled in, a booked room accepted) and
// recorded in the group tables in the transaction that confirms the written card, so a
// card the operator does not issue, or one that fails, leaves the group tables as they were.
#include "groups/uGroupRows.h"
#include "issuing/uGuestStay.h"
#include "issuing/uGuestStayStore.h"

#include <QList>
#include <functional>

// One card to issue: the room, the group's name and days for the guest details, and
// the group rows to record with the card (a step of groups/uGroupCardStep, for
// TGuestCardRequest::GroupStep).
struct TGroupCard {
    TStayRoom Room;
    QString GroupName;
    int Days = 1;
    QString GroupStep;
};
// The guest card of a group card as the guest tab in group mode asks for it: a check-in
// card for an empty room (roommate false), a roommate card for an occupied one, the
// stay from checkIn for the group's days, the group's name as the guest's.
TGuestCardRequest GroupGuestRequest(const TGroupCard& card, bool roommate, const QDateTime& checkIn);

// Issues (or lets the operator issue, or not) one card; returns when it is done.
using TGroupCardIssuer = std::function<void(const TGroupCard& card)>;
// Whether the room (by its name) is to get its cards: the caller's question
// ("CARD_MSG_1027", RoomOfferQuestion).
using TGroupRoomOffer = std::function<bool(const QString& roomName)>;
QString RoomOfferQuestion(const QString& roomName);

enum class TGroupCheckInOutcome {
    Done,     // every ticked room was offered
    Stopped,  // a room no longer exists ("CARD_MSG_1018"): the rooms after it were not offered
    Failed,   // a query failed
};

struct TGroupCheckInResult {
    TGroupCheckInOutcome Outcome = TGroupCheckInOutcome::Done;
    TOutcome Reason;  // why it stopped, for the caller to show
};

// Check-in from a reservation: each ticked booked room gets its remaining cards
// (card count less those issued), with the reservation's group name and days.
TGroupCheckInResult CheckInReservationRooms(int preNo, const QList<TBookedRoom>& ticked, const TGroupRoomOffer& offer,
                                            const TGroupCardIssuer& issue);

// Check-in of a normal group (group.ChiNo and its details; days as typed): each
// ticked room gets `persons` cards.
TGroupCheckInResult CheckInNormalRooms(const TCheckInGroup& group, int days, const QList<TListedRoom>& ticked,
                                        int persons, const TGroupRoomOffer& offer, const TGroupCardIssuer& issue);
