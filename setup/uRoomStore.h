#pragma once
// The room frame's reading and writing of zqBlock, zqRoomType, zqRoom and
// zqLift_ctrldoors through the data module, without a window. Every value is bound;
// failures (false, Failed) have shown the data module's box.
#include "db/udmMain.h"
#include "setup/uRowSet.h"
#include "setup/uSetupEdit.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

struct TRoomPageSQL {
    QString Text;
    QVariantList Params;
};

// The room list of the rooms page (every room, or those of one building) and of the
// apartment page (lock type 1): each room with its building, its room type, the
// apartment part and the door-kind and passage texts of the active language.
enum class TRoomPageFilter { AllRooms, Block, Apartments };
TRoomPageSQL RoomPageSQL(TRoomPageFilter filter, int blockNo = 0);
TStoreResult ReadRoomPage(TRoomPageFilter filter, int blockNo, TRowSet* rows);
// The common doors (lock type 2), every column, in room-code order.
TStoreResult ReadCommonDoors(TRowSet* rows);

// The two numbered tables of the frame: buildings (zqBlock) and room types (zqRoomType).
enum class TNumberedTable { Block, RoomType };
// Every row of the table, every column, in number order.
TStoreResult ReadNumberedRows(TNumberedTable table, TRowSet* rows);
struct TNumberedEntry {
    int No = 0;
    QString Name;
};
// The same rows as number and name.
TStoreResult ReadNumberedEntries(TNumberedTable table, QList<TNumberedEntry>* entries);
// Adds a row under the lowest free number from 0 to limit - 1 (put into *no; -1 when
// Full). A name that any row has gives NameInUse, a blank one NoName.
TStoreAnswer<TSetupEdit> AddNumberedRow(TNumberedTable table, const QString& name, int limit, int* no);
// Renames row no: Missing when it is gone, NameInUse when any row (this one too) has
// the name.
TStoreAnswer<TSetupEdit> RenameNumberedRow(TNumberedTable table, int no, const QString& name);
// Deletes the row with this number and name; Missing when there is none. A building
// that rooms or lifts still name, or a room type that rooms still have, is not
// deleted: InUse, with their numbers in *inUse.
TStoreAnswer<TSetupEdit> DeleteNumberedRow(TNumberedTable table, int no, const QString& name, TRowsInUse* inUse = nullptr);

// The room with this code or lock number (the first by room code); found is false
// when there is none.
TStoreResult FindRoomByCode(const QString& roomCode, QVariantMap* room, bool* found);
TStoreResult FindRoomByLock(int lockNo, QVariantMap* room, bool* found);

// Inserts a room row with status 0, no guests, no lock range and the other columns 0.
struct TNewRoom {
    int BlockNo = 0;
    int FloorNo = 0;
    QString RoomCode;
    QString RoomName;
    int LockNo = 0;
    int LockType = 0;
    int Passage = 0;
    int RoomTypeNo = -1;
};
TStoreResult InsertRoom(const TNewRoom& room);

// The passage column of a ticked or unticked passage option.
constexpr int kPassageOn = 170;

// The floor masks of a room's lock for lift numbers 1..20: entry N (index N) is the
// stored ctrl_code, empty when there is none; entry 0 is not used.
constexpr int kDefaultLiftCount = 20;
TStoreResult ReadLiftMasks(int lockNo, QStringList* masks);
// Writes the 20 rows (lift N, lock) with entry N of the list, updating rows that
// exist and inserting the others, all in one transaction.
TStoreResult WriteLiftMasks(int lockNo, const QStringList& masks);

// The outcome of an edit of a room, a common door or an apartment.
enum class TRoomEdit {
    Ok,
    Missing,        // the room is not there
    CodeInUse,      // a room has this room code
    NameInUse,      // another room has the name (without regard to case)
    ApartmentDoor,  // the door is an apartment's (lock type 1)
    CommonDoor,     // the room is a common door (lock type 2 and above)
    NoName,         // the name is empty or blank
    HasInnerRooms,  // an apartment's outer door that still has inner rooms
    Occupied,       // guests stay in the room (active guest cards): check them out first
    Failed,         // a statement failed
};

// Adds the room unless a room has its code or its name.
TStoreAnswer<TRoomEdit> AddRoomRow(const TNewRoom& room);
// A run of rooms (a floor's rooms from a first to a last number) added in one
// transaction, all or none: when a stored room or an earlier room of the run has the
// code or the name (without regard to case) of a room, every such room's name is put
// into *taken and none is added (CodeInUse or NameInUse, whichever came first).
TStoreAnswer<TRoomEdit> AddRoomRun(const QList<TNewRoom>& rooms, QStringList* taken);
// New name, passage and room type of the room with this code; the name may be its own.
TStoreAnswer<TRoomEdit> ModifyRoomRow(const QString& roomCode, const QString& name, int passage, int roomTypeNo);
// Deletes the room and, once no other room has its lock, the lock's default lifts,
// together. An outer door with inner rooms left is not deleted: HasInnerRooms, their
// number in *innerRooms. A room with active guest cards is not deleted either:
// Occupied, their number in *guests.
TStoreAnswer<TRoomEdit> DeleteRoomRow(const QString& roomCode, int* innerRooms = nullptr, int* guests = nullptr);

// Makes the room with lock doorLock the common door of locks firstLock to lastLock.
// Its range text names the stored rooms of both locks, or the given names where a
// lock has no room. ApartmentDoor (nothing changed) for an apartment's door.
TStoreAnswer<TRoomEdit> SetCommonDoor(int doorLock, int firstLock, int lastLock, const QString& firstName,
                        const QString& lastName);
// Makes the common door with lock doorLock a room door again; ApartmentDoor (nothing
// changed) for an apartment's door.
TStoreAnswer<TRoomEdit> ClearCommonDoor(int doorLock);

// Adds inner room apartNo, named name, to the apartment of the room with lock lockNo
// (put into *roomCode); its outer door becomes an apartment door in the same
// transaction. The inner room takes the room type of the outer door (apartment part
// "000"), 0 when there is none. Missing when no room has the lock, CommonDoor for a
// common door's lock.
TStoreAnswer<TRoomEdit> AddApartmentRoom(int lockNo, int apartNo, const QString& name, QString* roomCode);
// Deletes the apartment room with this code: an inner room goes; the last room of an
// apartment, its outer door, becomes a general room again; an outer door with inner
// rooms left stays as it is (HasInnerRooms, their number in *innerRooms). Missing
// when no apartment room has the code; Occupied (nothing changed, their number in
// *guests) while the room has active guest cards.
TStoreAnswer<TRoomEdit> DeleteApartmentRoom(const QString& roomCode, int* innerRooms = nullptr, int* guests = nullptr);
