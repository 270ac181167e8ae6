#pragma once
// The identifiers of the hotel's structure, without a database or a window: room
// codes, lock numbers, the limits of floors and room numbers, the lock range text
// of common doors and the captions of the room pickers.
#include <QString>
#include <QStringList>

// Floors per building: 256 div MAX_BLOCK, so that every lock number fits in 16 bits.
int FloorSpan(int maxBlock);

// The text left-padded with "0" to the width (longer texts are kept as they are).
QString ZeroPad(const QString& text, int width);

// Building, floor and room number (texts of the editors, trimmed) padded to three
// digits each, followed by the apartment part "000".
QString RoomCodeOf(const QString& block, const QString& floor, const QString& room);
// (block * span + floor) * 256 + room.
int LockNumberOf(int block, int floor, int room, int span);
// The room code of inner room apartNo of the room with this code: its first nine
// characters and the number padded to three digits.
QString InnerRoomCode(const QString& roomCode, int apartNo);
// Characters 7..9 (room number) and 10..12 (apartment part) of a room code.
QString RoomNumberPart(const QString& roomCode);
QString ApartmentNumberPart(const QString& roomCode);

// Room numbers run from 1 to 255, floors from 1 to span - 1.
constexpr int kMaxRoomNumber = 255;
bool RoomNumberInRange(int room);
bool FloorInRange(int floor, int span);
// The room-number editor on leaving it and before an add: empty becomes "1", 256
// and more become "255"; anything else is kept.
QString ClampRoomNumberText(const QString& text);
// The floor editor on leaving it: empty becomes "0", span - 1 and more become span - 1.
QString ClampFloorText(const QString& text, int span);
// The name proposed for the next room: the name plus one when it reads as an
// integer, else empty.
QString NextRoomName(const QString& name);
// The names of a run of count rooms from the first name on, each the one before plus
// one; empty when the first name does not read as a number (or count is below 1).
QStringList RoomRunNames(const QString& firstName, int count);

// A lock number written into text: five digits.
QString LockText(int lockNo);
// The rooms a common door serves: "first--last  (00257--00276)".
QString LockRangeText(const QString& firstName, const QString& lastName, int firstLock, int lastLock);
// The two 5-digit lock numbers of a lock range text; false when it has none.
bool ParseLockRange(const QString& range, QString* firstLock, QString* lastLock);

// A room picker's caption "room_name | lock_no" read back. Building and floor nodes
// have no "|" and choose no room.
struct TRoomCaption {
    bool IsRoom = false;
    QString Name;
    QString LockNo;  // at most 10 characters, trimmed; may be empty
};
TRoomCaption ParseRoomCaption(const QString& caption);
QString RoomCaption(const QString& name, int lockNo);

// The entries of the building and room-type lists: number, " | ", name.
QString NumberedEntry(int number, const QString& name);
// The number of such an entry (the text before "|", trimmed); false when it is none.
bool EntryNumber(const QString& entry, int* number);
