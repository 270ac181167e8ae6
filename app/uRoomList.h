#pragma once
// The room list of the main window without the window: the query for a tree node
// and a filter, the rows read from it with their texts and images, and the room
// types of the filter.
#include "db/udmMain.h"
#include "issuing/uRoomData.h"

#include <QList>
#include <QSqlQuery>
#include <QString>
#include <QVariantList>
#include <QVector>

#include <memory>

// Where in the building tree the list is taken from.
struct TRoomLocation {
    int Level = 0;  // 0 the hotel, 1 a building, 2 a floor
    int BlockNo = 0;
    int FloorNo = 0;
};

constexpr int rfNone = 0, rfRoomType = 1, rfRoomStatus = 2;

struct TRoomFilter {
    int Mode = rfNone;
    bool TypeChosen = false;  // mode 1 only filters when a room type is chosen
    int Value = 0;            // mode 1: roomtype_no, mode 2: room status
};

struct TBoundSQL {
    QString Text;
    QVariantList Params;
};

// The room query, in the server (PostgreSQL) or the local (SQLite) dialect.
TBoundSQL RoomListSQL(bool server, const TRoomLocation& where, const TRoomFilter& filter);
// The number of rows of that query.
TBoundSQL RoomCountSQL(bool server, const TRoomLocation& where, const TRoomFilter& filter);

// Characters 10..12 of a room code: the apartment part ("000" for no apartment).
QString ApartmentPart(const QString& roomCode);
// Message key of a room status as the list shows it; empty for unknown values.
QString RoomStatusKey(int status, const QString& roomCode);
// The apartment column: the apartment part, "000" for an apartment's outer door,
// empty for plain rooms and common doors.
QString ApartmentText(const QString& roomCode, int lockType);
// The door-kind image of a lock type; -1 for an unknown type.
int LockTypeImage(int lockType, const QString& roomCode);

struct TRoomRow {
    TRoomData Data;
    QString RoomTypeName;
    QString GuestCount;
    QString LockNoText;
    QString Apartment;
    QString LockRange;
    int StateImage = -1;
    int Image = -1;
};

// Reads every row of an opened room query in order. The inner rooms of an
// apartment that follow its outer door (same lock number) take the outer door's
// status as their state image.
QVector<TRoomRow> ReadRoomRows(QSqlQuery& query);

// The rooms of a tree node under a filter, in the open connection's dialect. Failed
// without a data module or when the query failed.
TStoreResult ReadRoomList(const TRoomLocation& where, const TRoomFilter& filter, QVector<TRoomRow>* rows);

// The rooms of a tree node under a filter read a part at a time, for a list that
// shows its first rows before the rest are read.
class TRoomListCursor {
public:
    TRoomListCursor();
    ~TRoomListCursor();
    // Counts the rooms and opens their query (on the server: reads the first part);
    // false as ReadRoomList.
    TStoreResult Open(const TRoomLocation& where, const TRoomFilter& filter);
    // The number of rooms counted.
    int Total() const { return m_total; }
    // Appends up to max further rows, as ReadRoomRows reads them; false when no row
    // is left.
    bool Read(int max, QVector<TRoomRow>* rows);

    struct TColumns;
    struct TApartment;

private:
    bool ReadPart(int max, QVector<TRoomRow>* rows);

    QSqlQuery m_query;
    std::unique_ptr<TColumns> m_columns;
    std::unique_ptr<TApartment> m_apartment;
    int m_total = 0;
    // On the server each part is a statement of its own, read on from the last row's
    // room code and row address (a result left open would be dropped by the next
    // statement on the connection, so a cursor there would read every room at once).
    bool m_server = false;
    bool m_atEnd = false;
    TBoundSQL m_partSql;
    QString m_lastCode;
    QString m_lastRow;
    bool m_started = false;
};

struct TRoomTypeEntry {
    int No = 0;
    QString Name;
};
// The room types in number order; false as ReadRoomList.
TStoreResult ReadRoomTypes(QList<TRoomTypeEntry>* types);
