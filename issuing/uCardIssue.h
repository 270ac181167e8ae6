#pragma once
// Issuing a staff or function card, all or nothing, as the card frame and the
// command line run it:
//   1. PrepareCard checks the request, fills TCardInfo, numbers the card as the
//      stored rows stand and encodes it with the rows it carries; a refusal
//      returns its message.
//   2. The operator confirms ("CARD_MSG_0043", OK/Cancel).
//   3. A transaction with the numbering lock of the type; the numbers are taken
//      again under the lock (and the sub-number limit checked again); the card is
//      encoded with them and its row inserted (the secret card also resets the
//      markers of zqSysdata).
//   4. The card is written; the transaction is committed only when it was.
//      Not written: rolled back, "CARD_MSG_0047". Written but the commit failed:
//      the card is cleared again and "CARD_MSG_0085" (or "CARD_MSG_0086" when it
//      could not be cleared) says it must be issued again.
//   5. "CARD_MSG_0048"; a setting card then keeps its light choice in the Light
//      setting (in memory), and with "Change Card Sector" moves the LockSector
//      setting and saves the settings.
// The question goes through the prompter (the command line's terminal prompter asks
// on the terminal); the refusal, failure or success message comes back in the
// result's Reason for the caller to show.
#include "card/layout/uCardInfo.h"
#include "card/uCardDevice.h"
#include "config/uOutcome.h"
#include "issuing/uCardRequest.h"

#include <QDateTime>

// The input a refusal is about, so the frame can put the focus there.
enum class TRequestField { None, Room, Delay, Holder, RoomSection, TimeSection, Floor, NewSector, Motor };

enum class TIssueOutcome {
    Issued,        // written and its row stored
    Refused,       // the request was refused
    Cancelled,     // the operator did not confirm
    NotWritten,    // the card was not written; nothing stored
    Failed,        // a statement failed before the card was written; nothing written
    CommitFailed,  // the card was written but its row is not stored (cleared if possible)
};

struct TIssueResult {
    TIssueOutcome Outcome = TIssueOutcome::Refused;
    TRequestField Focus = TRequestField::None;
    int CardType = 0;
    int CardNo = 0;
    int SubNo = 0;
    QDateTime CardTime;  // the expiry (or issue time) the card carries
    TOutcome Reason;     // "CARD_MSG_0048" when issued, else why not (nothing when cancelled)
};

// Step 1. Done when the card may be written; `info` keeps the fields of earlier
// cards that this type does not set (the frame keeps one record for its life).
// A refusal puts the input it is about into *focus.
TOutcome PrepareCard(const TCardRequest& request, TCardInfo& info, TRequestField* focus = nullptr);

// Steps 1 to 5, the card written on `reader`.
TIssueResult IssueCard(const TCardReader& reader, const TCardRequest& request, TCardInfo& info);

// The new lock sector of a setting card's "Change Card Sector": the header of
// sector n (blocks 4n..4n+2) must be three data blocks of a sector of its own
// (never block 0, a trailer or the lift area of the LiftSector setting).
bool ValidNewLockSector(int sector);
