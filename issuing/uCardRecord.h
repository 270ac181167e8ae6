#pragma once
// The zqCard row of an issued card: its values by type, and the one insert with
// every value bound.
#include "db/udmMain.h"
#include "card/layout/uCardInfo.h"
#include "issuing/uCardRequest.h"

#include <QString>

struct TCardRecord {
    int CardType = 0;
    int CardNo = 0;
    int SubNo = 0;
    QString EmpNo = QStringLiteral("0");  // "0" when there is no holder
    QString EmpName;
    QString RoomCode;
    int FloorNo = 0;
    int CommonDoorStart = 0;
    int CommonDoorEnd = 0;
    QString ApartmentStart;
    QString ApartmentEnd;
    int TimeSection = 0;
    int RoomSection = 0;
    QString ExpireTime;  // "YYYY-MM-DD HH:MM:SS"
    int Passage = 0;
    int Temporary = 0;
    int Clear = 0;
    QString OperCode;
    QString OperTime;    // "YYYY-MM-DD HH:MM:SS"
    int WriteState = 0;  // wsWritten, or wsBeingWritten for a card kept before it is written
    int WriteDetail = 0; // the job's value its confirmation needs (the secret card: 1 to the factory key)
};

// The row of a prepared staff or function card (every type but 27): the columns of
// its type from the request and the card data, the current operator, now.
TCardRecord CardRecordOf(const TCardRequest& request, const TCardInfo& info);

// Inserts the row (guest columns: consumption 0, check-in time now, check-out 0,
// days, sex and age 0, empty texts). Failed when it failed.
TStoreResult InsertCardRecord(const TCardRecord& record);
