#pragma once
// The operator log's rows of setup changes: "Added/Modified/Deleted <kind>: <name>",
// the kind in the language of the program folder.
#include "db/udmMain.h"
#include <QString>
#include <QVariantList>

enum class TSetupChange { Added, Modified, Deleted };
enum class TSetupKind { Building, RoomType, Room, TimeSection, RoomSection, Department, Employee, Lift, CommonDoor, ApartmentRoom };

// The row inside the transaction that runs at the time.
TStoreResult LogSetupChange(TSetupChange change, TSetupKind kind, const QString& name);
// A change of one statement and its row in one transaction: both or neither.
TStoreResult RunSetupSQLLogged(const QString& sql, const QVariantList& params, TSetupChange change, TSetupKind kind,
                       const QString& name);
