#pragma once
// Reading and writing time sections (zqTimeSection) and room sections
// (zqRoomSection) through the data module, without a window.
#include "db/udmMain.h"
#include <QHash>
#include <QMap>
#include <QString>

enum class TSectionKind { Time, Room };

struct TSectionRow {
    int No = 0;
    QString Name;
    QString Code;
};

// Every stored section of the kind by number (the first row of a number wins).
TStoreResult ReadSections(TSectionKind kind, QMap<int, TSectionRow>* rows);
// Replaces the section's row: the old row is deleted and, when the code is not
// empty, the new one inserted, both in one transaction (a failure keeps the old row).
TStoreResult SaveSection(TSectionKind kind, int no, const QString& name, const QString& code);

// The name of the room of each lock number; inner rooms of an apartment share
// the outer door's lock number, whose name (the first room code) is kept.
TStoreResult ReadRoomNamesByLock(QHash<int, QString>* names);
