#include "groups/uGroupCheckIn.h"

#include "config/uLanguage.h"
#include "config/uPrompter.h"
#include "groups/uGroupStayStore.h"
#include "groups/uReservationStore.h"

namespace {
bool RoomOffered(const QString& roomName)
{
    return AskYesNo(LangFormat(LangText(QStringLiteral("CARD_MSG_1027")), {roomName}));
}

// The room of the lock as it is now; "CARD_MSG_1018" when it no longer exists.
TFind RoomOfLock(int lockNo, TStayRoom* room)
{
    const TFind found = ReadStayRoomByLockNo(lockNo, room);
    if (found == TFind::Missing) ShowInfo(LangFormat(LangText(QStringLiteral("CARD_MSG_1018")), {QString::number(lockNo)}));
    return found;
}

TGroupCheckInOutcome Stop(TFind found)
{
    return found == TFind::Failed ? TGroupCheckInOutcome::Failed : TGroupCheckInOutcome::Stopped;
}
}  // namespace

TGroupCheckInOutcome CheckInReservationRooms(int preNo, const QList<TBookedRoom>& ticked, const TGroupCardIssuer& issue)
{
    for (const TBookedRoom& booked : ticked) {
        if (!RoomOffered(booked.RoomName)) continue;
        for (int k = booked.CheckedIn; k < booked.Count; ++k) {
            // The name and days as stored now: another desk may have changed them.
            TReservation reservation;
            const TFind read = TReservationStore::ReadReservation(preNo, &reservation);
            if (read != TFind::Found) return Stop(read);  // gone: countermanded by another desk
            TGroupCard card;
            const TFind found = RoomOfLock(booked.LockNo, &card.Room);
            if (found != TFind::Found) return Stop(found);
            card.GroupName = reservation.GroupName;
            card.Days = reservation.Days;
            card.RecordWithCard = [preNo](const QString& roomCode) {
                return TGroupStayStore::RecordReservationCard(preNo, roomCode);
            };
            issue(card);
        }
    }
    return TGroupCheckInOutcome::Done;
}

TGroupCheckInOutcome CheckInNormalRooms(const TCheckInGroup& group, int days, const QList<TListedRoom>& ticked,
                                        int persons, const TGroupCardIssuer& issue)
{
    for (const TListedRoom& listed : ticked) {
        if (!RoomOffered(listed.RoomName)) continue;
        if (persons <= 0) continue;
        for (int n = 0; n < persons; ++n) {
            TGroupCard card;
            const TFind found = RoomOfLock(listed.LockNo, &card.Room);
            if (found != TFind::Found) return Stop(found);
            card.GroupName = group.GroupName;
            card.Days = days;
            card.RecordWithCard = [group, days](const QString& roomCode) {
                return TGroupStayStore::RecordNormalCard(group, days, roomCode);
            };
            issue(card);
        }
    }
    return TGroupCheckInOutcome::Done;
}
