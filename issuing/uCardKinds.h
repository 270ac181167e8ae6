#pragma once
// The kinds of card the card frame issues: one row per card type with its page and
// tab of the frame, whether it has a holder, how its expiry and its number are
// found, the action whose permission it needs and its name on the command line.
// The frame, the issuing steps and the command line all read this one table.
#include "config/uActionTag.h"

#include <QDateTime>
#include <QList>
#include <QString>

enum class TCardExpiry {
    IssueTime,   // the time of issue (setting, secret, lock number, query cards)
    Delay,       // now plus the delay in minutes (time card)
    Default,     // today + ONE_YEAR days at 00:00 (emergency card: its pickers are hidden)
    Chosen,      // the tab's date and time
    ChosenDate,  // the tab's date at 00:00 (passage, terminating, control cards)
};

enum class TCardNumberingKind {
    NewNumber,   // always the highest number + 1, sub-number 0
    Choice,      // Substitute or New as the tab's radio group says (default Substitute)
    PerFloor,    // as Choice, among the floor cards of the same floor
};

struct TCardKind {
    int CardType = 0;
    int Page = 0;              // page of the card frame (the Tag of pgcCard)
    int MultiOption = -1;      // page 4: the rgCardOption index (0 emergency, 1 locking, 2 clear)
    const char* Tab = "";      // objectName of the tab
    const char* Command = "";  // TYPE of "zuvuri-card issue"
    bool Holder = false;
    TCardExpiry Expiry = TCardExpiry::IssueTime;
    TCardNumberingKind Numbering = TCardNumberingKind::NewNumber;
    TActionTag Action = TActionTag::None;  // the permission the card needs
};

// Every type the frame issues but the guest card (27): 21..26, 28..32, 34, 35, 36, 50.
const QList<TCardKind>& CardKinds();
// nullptr for a type, page or name that is not in the table.
const TCardKind* CardKindOfType(int cardType);
const TCardKind* CardKindOfCommand(const QString& command);
// The card type of a frame page (a page above 13 is page 0; page 4 by its option;
// page 7 the guest card 27).
int CardTypeOfPage(int page, int multiOption = 0);
// The page of the frame that shows a card type (-1 when none).
int PageOfCardType(int cardType);

// The name of a type as shown: the text of "CARD_TYPE_" + type.
QString CardTypeName(int cardType);
// A message with the type's name in place of every "%s"; the key itself when the
// language has no text for it.
QString CardMessage(const QString& key, int cardType);

// The operator log's row of a card written (`where`: the room or the holder), inside
// the transaction that stores the card.
bool LogCardWritten(int cardType, int cardNo, int subNo, const QString& where);

// The default expiry of the holder tabs: today + ONE_YEAR days at 00:00:00.
QDateTime DefaultExpiry();
