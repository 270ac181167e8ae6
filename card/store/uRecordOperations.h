#pragma once
// Reading the lock and patrol records as the query card page, the patrol dialog and
// the command line run it: the card parts read with the stored keys, decoded with the
// rows looked up, the information list written to LockInfo.txt or
// SecruityCardInfo.txt, the working table refilled (with the progress window), and
// the listed rows kept without duplicates.
#include "card/records/uRecordRows.h"
#include "config/uOutcome.h"
#include "card/store/uRecordStore.h"
#include "db/udmMain.h"

#include <functional>

enum class TRecordsRead {
    Read,         // decoded; the working table holds the card
    NothingRead,  // every part skipped ("CARD_MSG_0070")
    Failed,       // a read failed ("CARD_MSG_0070"), the card is not a readable card of its kind, or a statement failed
};

struct TRecordsResult {
    TRecordsRead Read = TRecordsRead::Failed;
    TOutcome Reason;  // the message for the caller to show: "CARD_MSG_0071" for a query card read, else why not
};

// Asked before each part when the caller asks: true to read it, false to pass it over.
using TAskQueryCardPart = std::function<bool(char part)>;
// The question for a part, "CARD_MSG_1050" (OK/Cancel, OK the default).
QString QueryCardPartQuestion(char part);

// The query card parts in turn ('A', 'B', 'C'), each after askPart when it is given; a
// failed read ends the sequence. When asking, a part read with a record slot left
// unfilled ends it too (the lock has not reached the next part; its blocks are emptied,
// not kept from an earlier card). Then the card is decoded (lock information into
// *lines and LockInfo.txt, the records into zqEntry), answered with "CARD_MSG_0071".
TRecordsResult ReadQueryCardRecords(const QList<char>& parts, const TAskQueryCardPart& askPart,
                                    TInfoLines* lines = nullptr);
// The query card as the read image holds it, decoded as above (no reading, no box).
TStoreResult DecodeQueryCardRecords(TInfoLines* lines = nullptr);

// The security card: "SYS_MSG_0010" for a reader model other than 0 and 1, the read
// with the stored keys ("CARD_MSG_0070" when it fails), the text of "CARD_TYPE_41"
// for a card that is not a valid security card (the working table keeps the previous
// card); then its information into *lines and SecruityCardInfo.txt, its records into
// zqpatrols.
TRecordsResult ReadSecurityCardRecords(TInfoLines* lines = nullptr);
TOutcome DecodeSecurityCardRecords(TInfoLines* lines = nullptr);

// The rows of the working table kept (SaveOpenRecords /
// SavePatrolRecords) under the progress window "DB_MSG_1040".
TStoreResult SaveListedOpenRecords(TRecordSaveCount* count = nullptr);
TStoreResult SaveListedPatrolRecords(TRecordSaveCount* count = nullptr);
// The answer to a save: the text of doneKey and what was kept ("DB_MSG_3102": added,
// kept before, unfilled slots).
QString SavedRecordsText(const char* doneKey, const TRecordSaveCount& count);
