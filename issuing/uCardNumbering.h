#pragma once
// Card numbers: the highest stored number and sub-number of a type, the number of
// the next card by the Substitute/New choice, and the sub-number limits. The issuing
// steps take the numbers inside the transaction that stores the card, under the
// numbering lock of its type, so two desks never give out the same number.
#include "db/udmMain.h"
#include <QString>

struct TCardNumbers {
    int CardNo = 0;
    int SubNo = 0;
};

enum class TNumberRead { Read, Failed };

// M, the highest card_no of the type, and S, the highest subcard_no among its rows
// with card_no M; both 0 when there is no such row or value. key narrows the rows:
// for the floor card (29) a non-blank key is the floor (lock number div 256); for
// the guest card (27, with the relet type 14) the room code, and M up to 40000
// becomes 40001. Failed (with the query's failure) when the query failed: a card
// must then not be numbered.
TStoreAnswer<TNumberRead> GetMaxCardNumbers(int cardType, const QString& key, TCardNumbers* max);

// What a card carries: the card number in two bytes, the sub-number in one.
constexpr int kMaxCardNo = 65535;
constexpr int kMaxSubNo = 255;
// Whether a card can carry these numbers.
bool CardNumbersFit(const TCardNumbers& numbers);

// New: M + 1 and sub-number 0. Substitute: M and S + 1. A stored number beyond what a
// card carries (or below 0) gives numbers that do not fit (never an overflow), so the
// card is refused.
TCardNumbers NextCardNumbers(const TCardNumbers& max, bool newNumber);

// The sub-number limit of a type: EmergencyCard (25), GuestCard (27), GafferCard
// (28), FloorCard (29); -1 for the types without one.
int SubCardLimit(int cardType);
// True when the card must be refused ("CARD_MSG_0040" with the type's name): its
// sub-number has reached the limit of its type, or its numbers do not fit on a card.
bool SubCardLimitReached(int cardType, int subNo);
bool CardLimitReached(int cardType, const TCardNumbers& numbers);

// The numbering lock of a type, held until the open transaction ends: on PostgreSQL
// a transaction-level advisory lock per type (the guest card and its relet type 14
// share one); on the local file the transaction already holds the write lock
// (TTransaction with the write lock). Failed when it failed.
TStoreResult LockCardNumbering(int cardType);
