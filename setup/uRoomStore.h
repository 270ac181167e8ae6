#pragma once
// The room frame's reading and writing of zqBlock, zqRoomType, zqRoom and
// zqLift_ctrldoors through the data module, without a window. Every value is bound;
// failures have shown the data module's box when a routine returns false.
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

// Rows of a query as field maps with lower-case names (the first of equal names wins).
// For long lists read a TRowSet instead, which keeps the names once.
bool ReadRows(const QString& sql, const QVariantList& params, QList<QVariantMap>* rows);

// The lowest number from 0 to limit - 1 that no row of the table has in the column;
// -1 when all are taken.
bool LowestFreeRowNumber(const QString& table, const QString& column, int limit, int* number);
// Whether a row has this name in the column, compared without regard to case
// (Unicode case folding, the same on both kinds of database). A row whose
// keyColumn equals skipKey is not counted when keyColumn is given.
bool NameInUse(const QString& table, const QString& column, const QString& name, bool* inUse,
               const QString& keyColumn = QString(), const QVariant& skipKey = QVariant());

// The room with this code or lock number (the first by room code); found is false
// when there is none.
bool FindRoomByCode(const QString& roomCode, QVariantMap* room, bool* found);
bool FindRoomByLock(int lockNo, QVariantMap* room, bool* found);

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
bool InsertRoom(const TNewRoom& room);

// The passage column of a ticked or unticked passage option.
constexpr int kPassageOn = 170;

// The floor masks of a room's lock for lift numbers 1..20: entry N (index N) is the
// stored ctrl_code, empty when there is none; entry 0 is not used.
constexpr int kDefaultLiftCount = 20;
bool ReadLiftMasks(int lockNo, QStringList* masks);
// Writes the 20 rows (lift N, lock) with entry N of the list, updating rows that
// exist and inserting the others, all in one transaction.
bool WriteLiftMasks(int lockNo, const QStringList& masks);
