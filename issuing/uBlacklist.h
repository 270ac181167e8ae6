#pragma once
// The blacklist: up to 76 staff cards (the types that BlacklistCardTypes() names,
// card/types/uCardTypes.h) that the next terminating card carries to the locks. The store reads and changes zqBlackList
// with bound values; the rules on top ask and inform through the prompter, so the
// blacklist dialog and the command line behave alike.
#include "db/udmMain.h"
#include "card/layout/uCardRows.h"
#include "card/types/uCardTypes.h"
#include "config/uOutcome.h"

#include <QList>
#include <QString>

constexpr int kMaxBlacklistRows = 76;

// An issued card as the two grids show it.
struct TBlacklistCard {
    int CardType = 0;
    int CardNo = 0;
    int SubNo = 0;
    QString TypeName;    // the language's name of the type (card_type1)
    QString EmpName;
    QString ExpireTime;
    TBlacklistRow Row() const { return {CardType, CardNo, SubNo}; }
};

// The conditions of "&Set Conditions...", each used only when its box is checked.
struct TIssuedCardConditions {
    bool ByHolder = false;
    QString Holder;       // edtCardHolder: the holder's name
    bool ByType = false;
    int TypeIndex = 0;    // cbCardType1 index into BlacklistCardTypes()
    bool ByCardNo = false;
    QString CardNoText;   // edtCardNo; blank counts as "0"
    bool BySubNo = false;
    QString SubNoText;    // edtSubCardNo; blank counts as "0"
};

enum class TBlacklistRead { Read, Failed, BadNumber };
// The newest 1000 issued cards of the blacklist types that meet the conditions
// (card_index descending). BadNumber when a checked number condition is not a
// number (nothing read).
TStoreAnswer<TBlacklistRead> ReadIssuedCards(const TIssuedCardConditions& conditions, QList<TBlacklistCard>* cards);
// The blacklisted cards that have their zqCard row, in type, number, sub-number order
// (at most 1000).
TStoreAnswer<TBlacklistRead> ReadBlacklistCards(QList<TBlacklistCard>* cards);
// The number of zqBlackList rows.
TStoreResult CountBlacklist(int* count);
// Whether the issued card exists (a zqCard row of a blacklist type).
TStoreAnswer<TFind> CheckIssuedCard(const TBlacklistRow& card);

enum class TBlacklistAdd { Added, Listed, Full, BadNumber, Failed };
// One card: BadNumber when a card cannot carry its numbers (card number 0 to 65535,
// sub-number 0 to 255), Full at 76 rows, Listed when it is already there, else inserted.
TStoreAnswer<TBlacklistAdd> AddBlacklistRow(const TBlacklistRow& card);
// The refusal of a number no card carries.
TOutcome BlacklistNumberRefused();
TStoreResult RemoveBlacklistRow(const TBlacklistRow& card);
TStoreResult ClearBlacklistRows();

// ">" and ">>": adds the cards in order; once the list is full the rest is refused
// with "CARD_MSG_0087" (once), and a failed statement ends it.
struct TBlacklistAssign {
    int Added = 0;
    TOutcome Reason;  // why the rest was not added
};
TBlacklistAssign AssignToBlacklist(const QList<TBlacklistRow>& cards);
// The refusal of a card once the list holds its 76 rows.
TOutcome BlacklistFull();
// The questions the caller asks before "<" (remove one card) and "<<" (empty the list),
// Yes/No with No the default; the rows then go through RemoveBlacklistRow / ClearBlacklistRows.
QString RemoveFromBlacklistQuestion();
QString ClearBlacklistQuestion();
