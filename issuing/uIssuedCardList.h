#pragma once
// What the card frame lists besides the card inputs: the issued cards of a page's
// type, the system rows of the secret card tab, and the section lines of the setting
// tab. Every value is bound.
#include "db/udmMain.h"
#include "setup/uRowSet.h"

#include <QList>
#include <QString>

// The cards of the type as the page's grid shows them (page 2 with its room, page 6
// with its room and building), in issue order.
TStoreResult ReadIssuedCards(int page, int cardType, TRowSet* rows);
// sys_no, sys_name, sys_id of every zqSysdata row in number order.
TStoreResult ReadSystemRows(TRowSet* rows);

// One line of the setting tab's section lists: the caption (the section's name on
// its first line only) and the two columns.
struct TSectionLine {
    QString Caption;
    QString First;
    QString Second;
};
// One line per whole 8-digit period of each time section ("HH:MM" columns).
TStoreResult ReadTimeSectionLines(QList<TSectionLine>* lines);
// One line per whole 10-digit range of each room section: the room names of its two
// lock numbers with the numbers ("203 (515 )").
TStoreResult ReadRoomSectionLines(QList<TSectionLine>* lines);
