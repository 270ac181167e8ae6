#pragma once
// The card check: a card read into the read image explained as the check card dialog
// and "zuvuri-card check" show it, one labelled row after the other (card type,
// numbers, times, the type's own fields), with the look-ups in the database (room,
// lift, sections, holder, operator), and which of the dialog's buttons the card
// enables. Values read from the card enter the look-ups as bound values.
#include "db/udmMain.h"

#include <QList>
#include <QString>
#include <cstdint>

// The two values of the [Debug] Level setting that add rows: technical fields, and
// the hexadecimal dumps. A secret card's system password is masked even then.
constexpr int kDebugTechnical = 4401;
constexpr int kDebugDump = 4402;

struct TCheckRow {
    QString Key;    // the label in the active language (empty for a continuation row)
    QString Value;
};

struct TCardCheck {
    QList<TCheckRow> Rows;
    bool CancelCardEnabled = false;  // the card may be disabled (every known type but 23 and 32)
    bool StayActive = false;         // a guest card of a current stay: Relet and Check-Out
    int GuestLockNo = 0;             // the lock number of that guest card
    int GuestCardNo = 0;             // its card number and sub-number
    int GuestSubNo = 0;
};

// Explains the read image (ReadCard's buffer, or any image of that layout) with the
// [Debug] Level and [Card] LiftSector settings. Failed when a look-up failed; the rows
// so far are kept.
TStoreResult ExplainCheckedCard(const uint8_t* readImage, TCardCheck* check);

// A card read settles its row left being written (issuing/uCardJournal) before it is
// explained; what was settled comes first among the rows ("CARD_MSG_0160"). False as
// ExplainCheckedCard.
TStoreResult SettleAndExplainCard(const uint8_t* readImage, TCardCheck* check);

// The rows as text lines "label: value" (an empty label gives the value alone).
QString CheckRowsText(const QList<TCheckRow>& rows);
