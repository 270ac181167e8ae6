#pragma once
// The card journal: a card is written between two short transactions, so that every
// card that can open a door has its row and no number is given twice.
//   1. Reserve: under the numbering lock the card is numbered and its row stored (or,
//      for a relet, a clearing or a disabling, its row marked) with the state that
//      says the card is being written; committed at once.
//   2. The card is written outside any transaction or lock.
//   3. Confirm: the row is set written and the job's other rows (the room, the stay)
//      changed in a second transaction. A card not written withdraws the
//      reservation: a new card's number stays taken, recorded as never written.
// A program that dies between 1 and 3 leaves the row being written. Such rows are
// shown in the card lists and the card check, a card read with that number confirms
// its row, and the desk's start, `zuvuri-card pending` and the key service list them
// for the operator to confirm, blacklist or withdraw.
#include "config/uOutcome.h"
#include "db/udmMain.h"

#include <QList>
#include <QString>

#include <functional>

// zqCard.write_state.
constexpr int wsWritten = 0;       // the card is written (every row of older versions)
constexpr int wsBeingWritten = 1;  // a new card is being written (write_detail: a secret card's original
                                   // password 1, a setting card's new LockSector)
constexpr int wsNeverWritten = 2;  // the card was not written; its number stays taken
constexpr int wsReletting = 3;     // a relet: write_expire and write_detail (days) hold the new end
constexpr int wsClearing = 4;      // the card is being cleared at check-out (write_detail 1: the whole room)
constexpr int wsDisabling = 5;     // the card is being cleared by the disabled step

// Whether a state waits for the operator (the card may or may not be written).
bool WriteStatePending(int state);
// The language key that names the state in lists ("CARD_WRITE_1" ...); empty for a
// card written.
QString WriteStateKey(int state);

// A row whose card is being written.
struct TPendingCard {
    int CardIndex = 0;
    int State = wsBeingWritten;
    int CardType = 0;
    int CardNo = 0;
    int SubNo = 0;
    QString RoomCode;
    QString RoomName;
    QString EmpName;
    QString OperCode;
    QString OperTime;
    QString ExpireTime;   // the row's own expiry
    int Detail = 0;       // write_detail
    QString WriteExpire;  // write_expire: the relet's new end
    QString GroupStep;    // write_group: a group card's rows, recorded with its confirmation
    QString WriteTime;    // write_time: when the job began (empty for rows of older versions)
    // The job began less than [Card] PendingAfter seconds ago: a desk is writing the card
    // now, so it is not listed as left and not answered from a list.
    bool InProgress = false;
};

// Every row left being written by a program that stopped, oldest first (rows whose job
// is still running at a desk, InProgress, are left out); failed with the statement's
// failure.
TStoreResult ReadPendingCards(QList<TPendingCard>* cards);
TStoreAnswer<TFind> ReadPendingCard(int cardIndex, TPendingCard* card);
// The unsettled row of a card read (its type, number and sub-number; for a guest card
// also its room's lock number): being written, never written, or a relet, clearing or
// disabling of it. Found when there is one.
// place: a guest card's lock number, a floor card's floor (floor cards are numbered per floor).
TFind FindPendingCard(int cardType, int cardNo, int subNo, int place, TPendingCard* card);

// A card read (the card check, its command) settles its row: a new card found with its
// number was written after all (confirmed, also when it had been withdrawn); a relet is
// confirmed when the card carries the new end, else withdrawn; a card still carrying
// its number was not cleared (the clearing is withdrawn); a setting card moves the
// desk to the lock sector it carries, which is what the locks it touched obey. Done
// with the message of what was settled, or with nothing to say.
TOutcome SettleReadCard(const uint8_t* header);

// The row of the card just reserved: the newest row being written with these numbers.
// A row not found right after its own insert fails with "CARD_MSG_0161" (the caller
// rolls the reservation back and writes no card).
TStoreResult ReservedCardIndex(int cardType, int cardNo, int subNo, const QString& roomCode, int* cardIndex);
// Marks an existing written row for a job on its card (wsReletting, wsClearing,
// wsDisabling); activeGuest: only while it is an active guest card. The rows marked
// (0 when another job holds it, or the guest has gone), -1 after the error box.
int MarkCardRow(int cardIndex, int state, int detail = 0, const QString& writeExpire = QString(), bool activeGuest = false);

// Inside the caller's transaction: the row written and the job's rows changed (a guest
// card's stay begins and its room is occupied, and a group card's group rows are
// recorded; a relet's end is stored; a check-out is carried out; a disabling is
// recorded; the secret card resets the system markers). Done with nothing to say, or
// with the warning "CARD_MSG_0171" when the group did not take its card (the card is
// written and keeps its row; only the group's rows are taken back); refused when the
// row is no longer pending.
TOutcome ConfirmCardRowInTransaction(const TPendingCard& card);
// Whether confirming the guest card now begins its stay: a card withdrawn as never
// written that turns up begins it only when the room has had no card since (otherwise
// its guest was given that card, and this one is recorded as checked out). False for
// other cards; failed with the statement's failure.
TStoreResult CardBeginsStay(const TPendingCard& card, bool* begins);

// A guest card of a group check-in keeps its group rows as a step text with its row
// (zqCard.write_group), which the group floor reads and records. Every program that
// confirms cards installs the runner; without one a group card is not confirmed
// ("CARD_MSG_0170"), so its group rows are never dropped unsaid.
using TGroupStepRunner = std::function<TOutcome(const QString& step, const QString& roomCode)>;
void SetGroupStepRunner(TGroupStepRunner runner);
// Inside the caller's transaction: the step's rows for the card of roomCode, as the
// runner answers (a refusal: the group does not take the card).
TOutcome RunGroupStep(const QString& step, const QString& roomCode);
// Inside the caller's transaction: a new card never written (its number stays
// taken), any other job back to the row as it was.
bool WithdrawCardRowInTransaction(const TPendingCard& card);

enum class TPendingAnswer { Confirm, Withdraw, Blacklist };
// The operator's answer to a row left being written, in its own transaction:
// Confirm (the card was written: the job's log rows as the live job writes them, then
// AfterCardConfirmed), Withdraw (it was not), Blacklist (it may exist: it goes onto the
// blacklist, its row stays and is marked disabled; only the card types the blacklist
// carries). "CARD_MSG_0120" when done.
TOutcome ResolvePendingCard(const TPendingCard& card, TPendingAnswer answer);
// What a confirmation does once committed, outside its transaction, the same for the
// live job and a card confirmed after its program died: a setting card's new lock
// sector (Detail) moves the LockSector setting. `done`, followed by a failure of that.
TOutcome AfterCardConfirmed(const TPendingCard& card, const TOutcome& done);
// The same for a withdrawal right after a write that failed: the reservation is
// withdrawn in its own transaction.
TOutcome WithdrawReservation(const TPendingCard& card);

// The name a row's card type is shown with: a card relet (type 14) is a guest card.
QString PendingTypeName(int cardType);
// The room or holder a pending row is shown with.
QString PendingPlace(const TPendingCard& card);
// One line of a pending row for lists and the terminal: state, type, numbers, room or
// holder, operator and the job's time.
QString PendingCardLine(const TPendingCard& card);
// When the row's job began (its issue time for rows of older versions).
QString PendingJobTime(const TPendingCard& card);

// The boundaries of a card job, where a test may stop it as a dead program would.
enum class TJournalStep { Reserved, Written, BeforeConfirm };
using TJournalStop = std::function<bool(TJournalStep)>;
// Tests only: a job asks before each boundary and, when told to stop, ends at once
// (nothing after it runs; an open confirmation is rolled back) with a failure.
void SetJournalStop(TJournalStop stop);
bool JournalStopsAt(TJournalStep step);
// The failure a stopped job answers.
TOutcome JournalStopped();
