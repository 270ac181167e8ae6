#pragma once
// Guest stays as the guest tab of the card frame, the quick guest card dialog, the
// command line and the key service run them: check-in and roommate cards, the relet of
// a guest card and the check-out. Every card goes through the card journal
// (issuing/uCardJournal): numbered and its row stored as being written in a short
// transaction under the guest card's numbering lock (so two desks checking guests into
// the same room never give out the same card number and sub-number, and a second
// check-in waits for the first card), written outside any lock with the job's keys,
// then confirmed: the stay begins and the room's status and guest count are set from
// its active guest cards. The steps ask nothing: the caller asks its questions first
// (the card's "CARD_MSG_0043", "CARD_MSG_0042" before a card is read, the check-out's
// question of its plan); why a card was refused or failed, and the message of a card
// issued, come back in the result's Reason for the caller to show.
#include "card/layout/uCardInfo.h"
#include "card/uCardDevice.h"
#include "issuing/uCardIssue.h"
#include "issuing/uGuestStayStore.h"
#include "issuing/uStayDates.h"

#include <QByteArray>
#include <functional>

// Whose rules a card follows. The guest tab numbers a room's first stay 40002 and
// refuses a booked room with "CARD_MSG_1022"; the quick dialog numbers it 1, refuses a
// booked room with "CARD_MSG_1000", records no holder (but the operator who issued it),
// and always writes 3 drinks.
enum class TStayRules { GuestTab, QuickDialog };
enum class TGuestCardKind { CheckIn, Roommate };

// The guest details of the guest panel.
struct TGuestDetails {
    QString Name;
    int Consumption = 0;
    int Sex = 0;  // 0 male, 1 female
    int Age = 0;
    QString Passport;
    QString Nationality;
    QString City;
    QString Address;
    QString Memo;
};

struct TGuestCardRequest {
    TStayRules Rules = TStayRules::GuestTab;
    // Guest tab: as the pressed button says. Quick dialog: ignored; the room's guest
    // state decides (a check-in card when nobody stays, else a roommate card).
    TGuestCardKind Kind = TGuestCardKind::CheckIn;
    // Quick dialog: Kind is the one CheckGuestCard decided before the operator was asked,
    // so a guest another desk checked in meanwhile is seen ("CARD_MSG_3001").
    bool KindChecked = false;
    // Guest tab: a room is picked (the room combo's text holds "|") and its code.
    bool RoomPicked = true;
    QString RoomCode;
    // Quick dialog: the room name typed.
    QString RoomName;
    bool GroupMode = false;  // group check-in: a booked room is accepted
    // Group check-in: the group's rows of this card as a step text of the group floor
    // (issuing/uCardJournal's RunGroupStep), kept with the card's row. Tried under the
    // lock before the card is written (anything but done stops the card, its outcome
    // the card's reason) and recorded by the confirmation, whoever makes it. A refusal
    // there (another desk changed the group meanwhile) takes back the group's rows
    // alone: the card is written and keeps its row, and the warning comes before the
    // issued message.
    QString GroupStep;
    TStayDates Dates;
    TGuestDetails Guest;
    int DrinkCount = 3;
    // Apartment door (lock type 1): the first and last apartment number the card
    // opens, when both pickers show a room.
    bool ApartmentsChosen = false;
    int ApartFirst = 0;
    int ApartLast = 0;
    // The lift floor choice (CheckInTime is taken from Dates).
    TCardFrameChoices Choices;
    // The serials of the cards already written in this run (the quick dialog's several
    // cards of one stay): the same card left on the reader is refused ("CARD_MSG_3103")
    // and the next card asked for again, so one card never counts twice.
    QList<QByteArray> CardsWritten;
};

struct TGuestIssueResult {
    TIssueOutcome Outcome = TIssueOutcome::Refused;
    TGuestCardKind Kind = TGuestCardKind::CheckIn;
    // Quick dialog: Kind is the one CheckGuestCard decided before the operator was asked,
    // so a guest another desk checked in meanwhile is seen ("CARD_MSG_3001").
    bool KindChecked = false;
    int CardNo = 0;
    int SubNo = 0;
    QString RoomCode;
    QByteArray Serial;  // the serial of the card written (quick dialog), empty when unknown
    // Issued: "CARD_MSG_0048"; otherwise why not (nothing for Cancelled).
    TOutcome Reason;
};

// Check-in or roommate card: checks, numbering, reservation, write on `reader` and
// confirmation as described above; "CARD_MSG_0048" when issued. A card of this run
// still on the reader is refused with "CARD_MSG_3103" (the caller asks for the next).
TGuestIssueResult IssueGuestCard(const TCardReader& reader, const TGuestCardRequest& request);
// Whether the card on the reader is one this run has written already.
bool SameCardAgain(const TCardReader& reader, const TGuestCardRequest& request);
// Its checks alone, before any card is put on the reader, as the rows stand now:
// Issued, with the numbers, when the card may be written; else the reason.
TGuestIssueResult CheckGuestCard(const TGuestCardRequest& request);

// The numbers the next card of the room gets as the stored rows stand: a check-in
// card starts a new stay (the highest number + 1, sub-number 0; the guest tab's first
// stay of a room 40002, the quick dialog's 1); a roommate card takes the number of
// the room's current stay and its next sub-number.
TStoreAnswer<TNumberRead> NextGuestCardNumbers(const QString& roomCode, TStayRules rules, TGuestCardKind kind, TCardNumbers* next);
TCardNumbers NextGuestCardNumbers(const TRoomStay& stay, TStayRules rules, TGuestCardKind kind);
// The stay limit Card.GuestCard: a roommate card is refused ("CARD_MSG_0040") once
// its stay has that many active cards or its sub-number would reach the limit (a
// card carries the sub-number in one byte, so never beyond 255). True when refused.
// (The stay code answers a refusal with "CARD_MSG_0040".)
bool GuestCardLimitReached(const TRoomStay& stay, const TCardNumbers& next);

// A guest card read for a relet or a check-out: its active row and the card's
// blocks as read (header, drinks, check-in block, lift area).
struct TPresentedGuestCard {
    TGuestRow Row;
    int CardNo = 0;
    int SubNo = 0;
    int LockNo = 0;
    QByteArray Blocks;  // read image blocks 0, 1, 2, Lf, Lf+1, Lf+2
};

enum class TPresentedCard {
    Found,
    Cancelled,     // the operator cancelled "CARD_MSG_0042"
    ReadFailed,    // "CARD_MSG_0070"
    NotGuestCard,  // "CARD_MSG_0084"
    OtherRoom,     // "CARD_MSG_0075" (relet) or "CARD_MSG_0077" (check-out)
    NoStay,        // no active row of the card in the room: "CARD_MSG_3003"
    Failed,        // a query failed
};

// The card on `reader` (the caller has asked "CARD_MSG_0042") is read and matched with an active
// guest card row of the room (by the room of the card's lock, card number and
// sub-number). `checkOut` selects the other-room message. *why: the message of any
// answer but Found and Cancelled. A job on the card that a dead program left pending is
// settled by the card first, as the card check settles it.
TPresentedCard ReadPresentedGuestCard(const TCardReader& reader, const TStayRoom& room, bool checkOut,
                                      TPresentedGuestCard* card, TOutcome* why);

// The guest tab's checks of the room before a relet (the caller then asks "CARD_MSG_0043").
TOutcome CheckRelet(const TPresentedGuestCard& card, const TStayDates& dates, bool groupMode);
// Issue of a relet: the checks again, the row marked as relet being written, the card
// as read written with the new check-out in its header (and in the lift area's copy of
// the header), then its row turned to type 14 with the new days and end. When that
// cannot be stored the card gets its old end back.
TGuestIssueResult ReletGuestCard(const TCardReader& reader, const TPresentedGuestCard& card, const TStayDates& dates,
                                 bool groupMode);

enum class TCheckOutOutcome {
    NoGuests,      // nobody stays in the room: nothing happens
    Declined,      // the caller's No to the plan's question
    CardRefused,   // Gust.ClearCard: the card was not read or does not match
    NotCleared,    // Gust.ClearCard: the card could not be cleared ("CARD_MSG_0054")
    Failed,        // a statement failed; nothing changed
    CheckedOut,
};

struct TCheckOutResult {
    TCheckOutOutcome Outcome = TCheckOutOutcome::NoGuests;
    int GuestsLeft = 0;  // the room's active guest cards afterwards
    TOutcome Reason;     // why a card was refused or not cleared, or a statement failed
};

// A check-out as the caller asks it: the rows, the guest checked out (the card's own
// with ClearCard, read first; the caller asks "CARD_MSG_0042" before), and the
// question ("CARD_MSG_3101" one guest, "CARD_MSG_3102" the room). Not Ready: Result
// says why (no guests, the card refused, a failed query).
struct TCheckOutPlan {
    bool Ready = false;
    TCheckOutResult Result;
    TStayRoom Room;
    bool ClearCard = false;
    bool CheckOutAll = false;
    QList<TGuestRow> Rows;
    TGuestRow Current;
    TPresentedGuestCard Card;
    QString Question;
};
TCheckOutPlan PlanCheckOut(const TCardReader& reader, const TStayRoom& room, int currentIndex, bool clearCard,
                           bool checkOutAll);
// The check-out once the operator agreed. With ClearCard the card's row is marked being
// cleared, the card cleared, and only then the rows and the room changed; a card not
// cleared changes nothing ("CARD_MSG_0054").
TCheckOutResult CarryOutCheckOut(const TCardReader& reader, const TCheckOutPlan& plan);

// Check-out of the room's guest (the row `currentIndex` among the active guest cards,
// the last one when it is out of range) or, with Gust.CheckOutAll, of the whole room.
// With Gust.ClearCard the guest's card is read and matched first (its guest is the one
// checked out) and cleared, its row marked cleared: PlanCheckOut and CarryOutCheckOut
// without a question (the key service's and the tests' way).
TCheckOutResult CheckOutGuest(const TCardReader& reader, const TStayRoom& room, int currentIndex = -1);
// The same with the two choices given rather than taken from Gust.ClearCard and
// Gust.CheckOutAll (the key interface checks whole rooms out, clearing a card only
// when one lies on the encoder).
TCheckOutResult CheckOutGuest(const TCardReader& reader, const TStayRoom& room, int currentIndex, bool clearCard,
                              bool checkOutAll);
