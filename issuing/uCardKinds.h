#pragma once
// The kinds of card the card frame issues: the card types (card/types/uCardTypes.h)
// with a name on the command line, with their page and tab of the frame, holder,
// expiry, numbering and the action whose permission they need. The frame, the
// issuing steps and the command line all read them.
#include "db/udmMain.h"
#include "card/types/uCardTypes.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

// The issuing traits of a card type are those of its descriptor.
using TCardKind = TCardTypeInfo;

// Every type the frame issues but the guest card (27): 21..26, 28..32, 34, 35, 36, 50.
const QList<TCardKind>& CardKinds();
// nullptr for a type, page or name that is not in the table.
const TCardKind* CardKindOfType(int cardType);
const TCardKind* CardKindOfCommand(const QString& command);
// The card type of a frame page (a page no type has is page 0; page 4 by its option).
int CardTypeOfPage(int page, int multiOption = 0);
// The page of the frame that shows a card type (-1 when none).
int PageOfCardType(int cardType);

// The name of a type as shown: the text of "CARD_TYPE_" + type.
QString CardTypeName(int cardType);
// A message with the type's name in place of every "%s"; the key itself when the
// language has no text for it.
QString CardMessage(const QString& key, int cardType);
// The values of such a text as an outcome carries them: the type's name for every
// placeholder.
QStringList CardMessageArgs(int cardType);

// The operator log's row of a card written (`where`: the room or the holder), inside
// the transaction that stores the card.
TStoreResult LogCardWritten(int cardType, int cardNo, int subNo, const QString& where);

// The default expiry of the holder tabs: today + ONE_YEAR days at 00:00:00.
QDateTime DefaultExpiry();
