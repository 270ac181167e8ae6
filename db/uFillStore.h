#pragma once
// The look-ups of the shared fill routines, without a widget: buildings with their
// floors and rooms, departments with their staff, sections, and the rows of an open
// query as texts. Stored numbers are kept as the texts the nodes carry (empty for
// NULL). Each routine fails when its query failed, and says why.
#include "db/udmMain.h"
#include <QHash>
#include <QPair>
#include <QStringList>
#include <QVector>

class QSqlQuery;

struct TFillBlock {
    QString No;
    QString Name;
    bool operator==(const TFillBlock& o) const { return No == o.No && Name == o.Name; }
};
// zqBlock in number order.
TStoreResult ReadFillBlocks(QVector<TFillBlock>* blocks);

struct TFillRoom {
    QString Code;
    QString Name;
    QString LockNo;
};
struct TFillFloor {
    QString No;
    QVector<TFillRoom> Rooms;
};
// The floors of each building (by block number text) in number order.
using TFillFloors = QHash<QString, QVector<TFillFloor>>;
// The floors that rooms are on and, withRooms, the rooms of each floor in room-code
// order. Rooms without a building or floor number have no place.
TStoreResult ReadFillFloors(bool withRooms, TFillFloors* floors);
// A floor that rooms are on, by its building and floor numbers.
struct TFillFloorNumber {
    qint64 Block = 0;
    qint64 Floor = 0;
    bool operator==(const TFillFloorNumber& o) const { return Block == o.Block && Floor == o.Floor; }
};
// The floors that rooms are on in number order, read as numbers: the building tree
// refreshes often and compares them with what it shows. Rooms without a building or
// floor number (or with one that is no number) have no place.
TStoreResult ReadFillFloorNumbers(QVector<TFillFloorNumber>* floors);
// Adds those floors to the floors of each building, as the nodes carry them.
void AddFillFloors(const QVector<TFillFloorNumber>& numbers, TFillFloors* floors);
// The number of rooms that have a place (a building and a floor number), counted up
// to limit at most.
TStoreResult CountFillRooms(int limit, int* count);
// The floors (building and floor number texts, in number order) with a room whose
// picker caption ("room_name | lock_no") is caption; false when the query failed.
TStoreResult ReadFillCaptionFloors(const QString& caption, QVector<QPair<QString, QString>>* floors);
// The rooms of one floor of a building in room-code order.
TStoreResult ReadFillFloorRooms(qint64 blockNo, qint64 floorNo, QVector<TFillRoom>* rooms);

struct TFillDepartment {
    QString No;
    QString Name;
};
// zqBase in number order.
TStoreResult ReadFillDepartments(QVector<TFillDepartment>* departments);
struct TFillStaff {
    QString No;
    QString Name;
};
// The staff of each department (by department number text) in staff-number order;
// staff without a department have no place.
using TFillStaffByDepartment = QHash<QString, QVector<TFillStaff>>;
TStoreResult ReadFillStaff(TFillStaffByDepartment* staff);

// The room name of each lock number; an apartment's rooms share one lock number, and
// the first room code (the outer door, apartment "000") gives the name.
TStoreResult ReadFillLockRooms(QHash<qint64, QString>* roomOfLock);

enum class TFillSectionKind { Room, Time };
struct TFillSection {
    QString No;
    QString Code;
};
// zqRoomSection or zqTimeSection in number order.
TStoreResult ReadFillSections(TFillSectionKind kind, QVector<TFillSection>* sections);

// The rows of an open query, each as the texts of its fields in field order (empty
// for NULL). Reading starts at the first row; a forward-only query that was already
// read from starts where it stands. Nothing for a query that is not an open select.
QVector<QStringList> ReadListRows(QSqlQuery& query);
