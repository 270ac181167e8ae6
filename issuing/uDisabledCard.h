#pragma once
// Disabling a card at hand: read it, match its zqCard row, overwrite its lock data so
// that locks refuse it, and mark the row disabled with time and operator; and the
// list of disabled cards. The disabled card dialog, the check-card dialog and the
// command line run the same step.
#include "card/protocol/uSystemKeys.h"
#include "card/uCardDevice.h"
#include "config/uOutcome.h"
#include "db/udmMain.h"

#include <QList>
#include <QString>

#include <memory>

// One row of the disabled card list, newest disabling first.
struct TDisabledCardRow {
    int CardType = 0;
    QString TypeName;  // DisabledListTypeName
    int CardNo = 0;
    int SubNo = 0;
    QString RoomName;
    QString EmpName;
    QString ExpireTime;
    QString OperCode;
    QString OperTime;
    QString DisablerId;
    QString DisabledTime;
};

// The type's name in the list: the name its descriptor lists it under (its own, the
// floor card's for the mechanical key), the guest card's for type 14 (relet); empty
// for other types.
QString DisabledListTypeName(int cardType);
// Every zqCard row with card_status 1, by disabled_time descending. Failed when the
// query failed.
TStoreResult ReadDisabledCards(QList<TDisabledCardRow>* rows);

enum class TDisabledOutcome {
    Declined,        // the operator said No to the caller's question
    ReadFailed,      // the card could not be read (the reason holds the reader's warnings)
    AlreadyCleared,  // type byte 13 and no row: "CARD_MSG_0081"
    BadChecksum,     // no row and a blank or damaged header: "CARD_MSG_0095"
    NoRecord,        // no matching row ("CARD_MSG_0083", or nothing for the types without it)
    NotWritten,      // the cleared block was not written: "CARD_MSG_0079", nothing stored
    Failed,          // a statement failed; the card was not written
    CommitFailed,    // the card was cleared but its row could not be marked: "CARD_MSG_0091"
    Disabled,        // cleared and its row marked: "CARD_MSG_0080"
};

struct TDisabledResult {
    TDisabledOutcome Outcome = TDisabledOutcome::Declined;
    int CardType = 0;  // of the card read
    int CardNo = 0;
    int SubNo = 0;
    TOutcome Reason;   // the message of the answer, for the caller to show
};

// The question the caller asks before the card is read ("CARD_MSG_0078", Yes/No).
QString DisabledStepQuestion();

// The disabled step as the caller asks it: the card on the reader read with the keys
// of the job and its row found. Ready: the caller asks Question ("CARD_MSG_3111",
// or "CARD_MSG_3112" without a holder) before CarryOutDisabling; else Result says why.
struct TDisablePlan {
    bool Ready = false;
    TDisabledResult Result;
    QString Question;
    int CardIndex = 0;
    uint8_t Fill = 0;
    std::shared_ptr<TSystemKeys> Keys;  // read once for the job, wiped when the plan goes
};
TDisablePlan PlanDisabling(const TCardReader& reader);
// The row marked being cleared, the cleared block written outside any lock, then the
// row recorded disabled; a card not cleared leaves the row as it was.
TDisabledResult CarryOutDisabling(const TCardReader& reader, const TDisablePlan& plan);
// Both without a question (the tests' and the operator log's way).
TDisabledResult RunDisabledStep(const TCardReader& reader);
