/*
 * Walks the ticked rooms, asks the caller whether each is to get its cards, and hands the issuer
 * one filled card at a time. Nothing is written here: the group rows travel as a step text inside
 * the card, and GroupGuestRequest passes that text on to the guest card request. The issuer
 * returns no result, so a card that was not issued does not end the walk; only a missing row or a
 * failed query does.
 */
#include "groups/uGroupCheckIn.h"

#include "config/uLanguage.h"
#include "db/udmMain.h"
#include "groups/uGroupCardStep.h"
#include "groups/uGroupStayStore.h"
#include "groups/uReservationStore.h"

namespace {
TGroupCheckInResult Result(TGroupCheckInOutcome outcome, const TOutcome& reason = TOutcome())
{
    TGroupCheckInResult r;
    r.Outcome = outcome;
    r.Reason = reason;
    return r;
}

// The check-in stops at a room that no longer exists ("CARD_MSG_1018") or a failed query.
TGroupCheckInResult Stop(TFind found, int lockNo)
{
    if (found == TFind::Failed) return Result(TGroupCheckInOutcome::Failed, StatementFailure());
    return Result(TGroupCheckInOutcome::Stopped, TOutcome::Refused(QStringLiteral("CARD_MSG_1018"), {QString::number(lockNo)}));
}
}  // namespace

TGuestCardRequest GroupGuestRequest(const TGroupCard& card, bool roommate, const QDateTime& checkIn)
{
    TGuestCardRequest r;
    r.Rules = TStayRules::GuestTab;
    r.Kind = roommate ? TGuestCardKind::Roommate : TGuestCardKind::CheckIn;
    r.RoomCode = card.Room.RoomCode;
    r.GroupMode = true;
    r.Dates = StayFrom(checkIn, card.Days);
    r.Guest.Name = card.GroupName;
    r.GroupStep = card.GroupStep;
    return r;
}

QString RoomOfferQuestion(const QString& roomName) { return LangFormat(LangText(QStringLiteral("CARD_MSG_1027")), {roomName}); }

TGroupCheckInResult CheckInReservationRooms(int preNo, const QList<TBookedRoom>& ticked, const TGroupRoomOffer& offer,
                                            const TGroupCardIssuer& issue)
{
    for (const TBookedRoom& booked : ticked) {
        if (!offer(booked.RoomName)) continue;
        // The number of turns comes from the list as ticked: Count 3 with CheckedIn 1 gives k = 1
        // and 2, so two cards. A card that is not issued still uses up its turn. The stored counts
        // are checked again in RecordReservationCard.
        for (int k = booked.CheckedIn; k < booked.Count; ++k) {
            // The name and days as stored now: another desk may have changed them.
            TReservation reservation;
            // A reservation that is gone ends the walk as Stopped with an empty reason, whereas a
            // missing room brings a message.
            const TFind read = ReadReservation(preNo, &reservation);
            // Gone: countermanded by another desk.
            if (read != TFind::Found) return Result(read == TFind::Failed ? TGroupCheckInOutcome::Failed : TGroupCheckInOutcome::Stopped,
                                                    read == TFind::Failed ? StatementFailure() : TOutcome());
            TGroupCard card;
            // Read again for each card, so the second card of a room starts from the row as it
            // stands after the first.
            const TFind found = ReadStayRoomByLockNo(booked.LockNo, &card.Room);
            if (found != TFind::Found) return Stop(found, booked.LockNo);
            card.GroupName = reservation.GroupName;
            card.Days = reservation.Days;
            card.GroupStep = ReservationCardStep(preNo);
            issue(card);
        }
    }
    return Result(TGroupCheckInOutcome::Done);
}

TGroupCheckInResult CheckInNormalRooms(const TCheckInGroup& group, int days, const QList<TListedRoom>& ticked,
                                        int persons, const TGroupRoomOffer& offer, const TGroupCardIssuer& issue)
{
    for (const TListedRoom& listed : ticked) {
        if (!offer(listed.RoomName)) continue;
        // The room has been offered by now, but a count of 0 or less issues nothing and the result
        // can still be Done.
        if (persons <= 0) continue;
        for (int n = 0; n < persons; ++n) {
            TGroupCard card;
            const TFind found = ReadStayRoomByLockNo(listed.LockNo, &card.Room);
            if (found != TFind::Found) return Stop(found, listed.LockNo);
            card.GroupName = group.GroupName;
            card.Days = days;
            // Each card carries the full group details, because whichever is confirmed first has
            // to create the group row.
            card.GroupStep = NormalCardStep(group, days);
            issue(card);
        }
    }
    return Result(TGroupCheckInOutcome::Done);
}
