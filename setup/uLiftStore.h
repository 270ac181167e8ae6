#pragma once
// Lifts (zqLift) and the buildings and floors they serve, through the data module,
// without a window. Lift names are unique without regard to case.
#include "db/udmMain.h"
#include "setup/uSetupEdit.h"

#include <QList>
#include <QString>
#include <QVariant>

struct TLiftRow {
    int No = 0;
    QString Name;
    int BeginAddr = 0;
    int EndAddr = 0;
    QVariant BlockNo;  // null when the lift has no building
    QString ControlFloor;
    int TimeSection = 0;
};

// Every lift in number order.
TStoreResult ReadLifts(QList<TLiftRow>* lifts);
TStoreResult FindLift(int no, TLiftRow* lift, bool* found);

// Adds a lift under the lowest free number from 1 to maxLift (put into *no, which is
// maxLift + 1 and gives Full when every number is taken), serving every floor. A
// blank name gives NoName, here and in RenameLift.
TStoreAnswer<TSetupEdit> AddLift(const QString& name, int maxLift, int* no);
// Renames lift no; a name that any lift has (this one too) gives NameInUse.
TStoreAnswer<TSetupEdit> RenameLift(int no, const QString& name);
TStoreAnswer<TSetupEdit> DeleteLift(int no);
// The building, floors and time section of lift no.
TStoreResult SaveLiftControl(int no, int blockNo, const QString& floorMask, int timeSection);

struct TBlockEntry {
    int No = 0;
    QString Name;
};
// The buildings in number order.
TStoreResult ReadBlockEntries(QList<TBlockEntry>* blocks);
// The building with this number; found is false when there is none.
TStoreResult FindBlock(int blockNo, TBlockEntry* block, bool* found);
// The distinct floors of the building's rooms in ascending order.
TStoreResult ReadBlockFloors(int blockNo, QList<int>* floors);
