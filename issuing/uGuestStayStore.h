#pragma once
// The rows of guest stays: the room a stay is for (with its status and guest count),
// the room's active guest cards (card type 27, or 14 after a relet, with
// guest_checkout 1), the highest stay numbers of a room, the guest card row, and the
// room and card updates of check-in, relet and check-out. Every value is bound; a
// failed statement is a failure here (it says why), never "no rows".
#include "db/udmMain.h"
#include "issuing/uCardNumbering.h"
#include "issuing/uIssuingLookups.h"

#include <QList>
#include <QString>

constexpr int kGuestCardType = 27;
constexpr int kReletCardType = 14;
// A guest card as issued, or as relet once (its row then carries type 14).
constexpr bool IsGuestCardType(int cardType) { return cardType == kGuestCardType || cardType == kReletCardType; }

// Room status codes of zqRoom.room_status.
constexpr int rsClean = 0, rsDirty = 1, rsBooked = 2, rsOccupied = 3, rsReserve = 4, rsDisabled = 5;

struct TStayRoom {
    QString RoomCode;
    QString RoomName;
    QString BlockName;
    int BlockNo = 0;
    int FloorNo = 0;
    int LockNo = 0;
    int LockType = 0;  // 0 general room, 1 apartment door, 2 common door
    int Status = 0;
    int GuestCount = 0;
    QString LockRange;

    // Characters 10 to 12 of the room code: the apartment number ("000" for the
    // apartment's outer door and for rooms that are no apartment).
    QString ApartmentPart() const { return RoomCode.mid(9, 3); }
    bool InnerApartmentRoom() const { return LockType == 1 && ApartmentPart() != QLatin1String("000"); }
};

struct TRoomData;
// The room as the current room holds it.
TRoomData RoomDataOf(const TStayRoom& room);

TStoreAnswer<TFind> ReadStayRoomByCode(const QString& roomCode, TStayRoom* room);
// The first room whose name equals `name` without regard to case.
TStoreAnswer<TFind> ReadStayRoomByName(const QString& name, TStayRoom* room);
// The first room (by room code) with this lock number.
TStoreAnswer<TFind> ReadStayRoomByLockNo(int lockNo, TStayRoom* room);
// Every room, by room code. False when the query failed.
TStoreResult ReadStayRooms(QList<TStayRoom>* rooms);
// The rooms of an apartment (all rooms with the lock number), by room code.
TStoreResult ReadApartmentRooms(int lockNo, QList<TStayRoom>* rooms);

// One guest card row of zqCard.
struct TGuestRow {
    int CardIndex = 0;
    int CardType = kGuestCardType;
    int CardNo = 0;
    int SubNo = 0;
    QString RoomCode;
    QString EmpName;
    QString ApartmentStart = QStringLiteral("0");
    QString ApartmentEnd = QStringLiteral("0");
    QString ExpireTime;    // "YYYY-MM-DD HH:MM:SS"
    int CardStatus = 0;
    QString OperCode;
    QString OperTime;
    int Consumption = 0;
    QString CheckInTime;   // "YYYY-MM-DD HH:MM:SS"
    int CheckedIn = 1;     // guest_checkout
    int Days = 0;
    int Sex = 0;           // 0 male, 1 female
    int Age = 0;
    QString Passport;
    QString Nationality;
    QString City;
    QString Address;
    QString Memo;
    int WriteState = 0;  // wsBeingWritten while the card is written (guest_checkout then 0)
    QString WriteGroup;  // a group card's rows, recorded with its confirmation
};

// The room's active guest cards in the order they were issued.
TStoreResult ReadActiveGuests(const QString& roomCode, QList<TGuestRow>* rows);
// What numbering a room's next guest card needs, from one pass over its guest cards:
// the highest card number of its guest cards (types 27 and 14) and the highest
// sub-number under it (0 and 0 when the room never had one), the active guest cards, and
// the active ones under the highest number.
struct TRoomStay {
    TCardNumbers Max;
    int Active = 0;
    int ActiveAtTop = 0;
};
TStoreResult ReadRoomStay(const QString& roomCode, TRoomStay* stay);

TStoreResult InsertGuestRow(const TGuestRow& row);

enum class TStayUpdate { Updated, Refused, Failed };
// The room takes a guest: status 3 and the number of its active guest cards, as they
// are now. The status is checked in the statement: a room that another desk has
// booked (unless `bookedAllowed`), reserved or disabled meanwhile is Refused.
TStoreAnswer<TStayUpdate> OccupyRoom(const QString& roomCode, bool bookedAllowed);
// After a check-out: the number of the room's active guest cards, as they are now,
// and status 1 (dirty) when none is left.
TStoreResult RecountRoomGuests(const QString& roomCode);

// The relet of one active guest card: the new days and end, card type 14. Refused when
// the card is no longer active (checked out meanwhile).
TStoreAnswer<TStayUpdate> SaveRelet(int cardIndex, int days, const QString& expireTime);
// The card cleared at check-out: card_status 1 on its rows (types 27 and 14).
TStoreResult MarkGuestCardCleared(const QString& roomCode, int cardNo, int subNo);
// Check-out of one guest card by its row; Refused when it is no longer active.
TStoreAnswer<TStayUpdate> CheckOutGuestRow(int cardIndex);
// Check-out of every guest card of the room.
TStoreResult CheckOutRoomRows(const QString& roomCode);
