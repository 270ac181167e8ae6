#pragma once
// Issuing a staff or function card, as the card frame and the command line run it:
//   1. PrepareCard checks the request, fills TCardInfo, numbers the card as the
//      stored rows stand and encodes it with the rows it carries; a refusal
//      returns its message.
//   2. The caller asks the operator ("CARD_MSG_0043", OK/Cancel); the step asks
//      nothing.
//   3. IssueCard reserves: a short transaction under the numbering lock of the type
//      takes the numbers again (and checks the limits again), encodes the card with
//      them and stores its row as being written (issuing/uCardJournal).
//   4. The card is written outside any transaction or lock, with the keys read once
//      for the job. Not written: the reservation is withdrawn (the number stays
//      taken, recorded as never written), "CARD_MSG_0047".
//   5. A second transaction confirms the row (the secret card also resets the
//      markers of zqSysdata). When that fails the card is cleared again with the
//      job's keys and "CARD_MSG_0085" (or "CARD_MSG_0086" when it could not be
//      cleared) says it must be issued again; the row stays being written for the
//      operator to settle.
//   6. "CARD_MSG_0048"; a setting card then keeps its light choice in the Light
//      setting (in memory), and with "Change Card Sector" moves the LockSector
//      setting and saves the settings. The new sector is kept with the reserved row,
//      so a card confirmed after its program died moves the setting too
//      (issuing/uSettingCardSector).
// The refusal, failure or success message comes back in the result's Reason for the
// caller to show.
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
    NotWritten,    // the card was not written; its number is recorded as never written
    Failed,        // a statement failed before the card was written; nothing written
    CommitFailed,  // the card was written but its row not confirmed (cleared if possible)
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

// Step 2's question, naming the card type: the caller asks it (OK/Cancel, OK first).
QString IssueQuestion(int cardType);
// Step 1 as a result: Refused with the reason and the input it is about, else
// Issued with nothing to say (the card may be written once the operator agrees).
TIssueResult PreparedResult(const TCardRequest& request, TCardInfo& info);

// Steps 1 and 3 to 6, the card written on `reader`; the caller has asked step 2.
TIssueResult IssueCard(const TCardReader& reader, const TCardRequest& request, TCardInfo& info);

