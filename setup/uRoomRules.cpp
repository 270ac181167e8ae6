/*
 * Converts between the numbers and texts that identify rooms, locks, floors and list entries. The
 * functions keep no state, and several are pairs: LockRangeText writes what ParseLockRange reads,
 * RoomCaption what ParseRoomCaption reads, NumberedEntry what EntryNumber reads. A change to one
 * format must be made on both sides.
 */
#include "setup/uRoomRules.h"

// With maxBlock 8 the span is 32, and block 7, floor 31, room 255 gives lock (7 * 32 + 31) * 256 +
// 255 = 65535. A maxBlock of 0 or less gives 0 instead of a division by zero.
int FloorSpan(int maxBlock) { return maxBlock > 0 ? 256 / maxBlock : 0; }

QString ZeroPad(const QString& text, int width) { return text.rightJustified(width, QLatin1Char('0')); }

QString RoomCodeOf(const QString& block, const QString& floor, const QString& room)
{
    // Block 1, floor 2, room 3 gives "001002003000".
    return ZeroPad(block.trimmed(), 3) + ZeroPad(floor.trimmed(), 3) + ZeroPad(room.trimmed(), 3) +
           QStringLiteral("000");
}

// With span 32, block 1, floor 2, room 5 gives 34 * 256 + 5 = 8709. Two rooms cannot share a
// number as long as the floor stays below the span and the room below 256.
int LockNumberOf(int block, int floor, int room, int span) { return (block * span + floor) * 256 + room; }

QString InnerRoomCode(const QString& roomCode, int apartNo)
{
    return roomCode.left(9) + ZeroPad(QString::number(apartNo), 3);
}

QString RoomNumberPart(const QString& roomCode) { return roomCode.mid(6, 3); }
QString ApartmentNumberPart(const QString& roomCode) { return roomCode.mid(9, 3); }

bool RoomNumberInRange(int room) { return room >= 1 && room <= kMaxRoomNumber; }
bool FloorInRange(int floor, int span) { return floor >= 1 && floor <= span - 1; }

QString ClampRoomNumberText(const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return QStringLiteral("1");
    bool ok = false;
    const int n = t.toInt(&ok);
    // Digits too many for an int are far above the limit as well.
    if ((ok && n > kMaxRoomNumber) || (!ok && t.size() > 3))
        return QString::number(kMaxRoomNumber);
    // The untrimmed input comes back, including "0" or "abc", so RoomNumberInRange is still needed
    // after this.
    return text;
}

QString ClampFloorText(const QString& text, int span)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return QStringLiteral("0");
    bool ok = false;
    const int n = t.toInt(&ok);
    // With span 32 the highest floor is 31: "31" and "40" both give "31".
    if ((ok && n >= span - 1) || (!ok && t.size() > 3))
        return QString::number(span - 1);
    return text;
}

QString NextRoomName(const QString& name)
{
    bool ok = false;
    const qlonglong n = name.trimmed().toLongLong(&ok);
    // Leading zeros are lost: "007" proposes "8".
    return ok ? QString::number(n + 1) : QString();
}

QStringList RoomRunNames(const QString& firstName, int count)
{
    bool ok = false;
    const qlonglong first = firstName.trimmed().toLongLong(&ok);
    QStringList names;
    if (!ok || first < 0 || count < 1)
        return names;
    for (int i = 0; i < count; ++i)
        names << QString::number(first + i);
    return names;
}

QString LockText(int lockNo) { return ZeroPad(QString::number(lockNo), 5); }

QString LockRangeText(const QString& firstName, const QString& lastName, int firstLock, int lastLock)
{
    return firstName + QStringLiteral("--") + lastName + QStringLiteral("  (") + LockText(firstLock) +
           QStringLiteral("--") + LockText(lastLock) + QLatin1Char(')');
}

bool ParseLockRange(const QString& range, QString* firstLock, QString* lastLock)
{
    // Room names may hold "(" themselves: the numbers follow the last "  (".
    int open = range.lastIndexOf(QStringLiteral("  ("));
    // In "A--B  (00257--00276)" this makes open the index of the bracket itself. The first number
    // starts 1 after it, the second 8 after it: the bracket, five digits and "--". Text without
    // the two spaces falls back to its first bracket.
    open = open >= 0 ? open + 2 : range.indexOf(QLatin1Char('('));
    if (open < 0)
        return false;
    *firstLock = range.mid(open + 1, 5);
    *lastLock = range.mid(open + 8, 5);
    return true;
}

TRoomCaption ParseRoomCaption(const QString& caption)
{
    TRoomCaption c;
    // Room names may hold "|" themselves; the lock number never does.
    const int bar = caption.lastIndexOf(QLatin1Char('|'));
    if (bar < 0)
        return c;
    c.IsRoom = true;
    c.Name = caption.left(bar).trimmed();
    c.LockNo = caption.mid(bar + 1, 10).trimmed();
    return c;
}

QString RoomCaption(const QString& name, int lockNo) { return name + QStringLiteral(" | ") + QString::number(lockNo); }

QString NumberedEntry(int number, const QString& name) { return QString::number(number) + QStringLiteral(" | ") + name; }

bool EntryNumber(const QString& entry, int* number)
{
    // The first bar counts here, unlike in ParseRoomCaption, because the number stands before the
    // name: "3 | A|B" gives 3.
    const int bar = entry.indexOf(QLatin1Char('|'));
    if (bar < 0)
        return false;
    bool ok = false;
    *number = entry.left(bar).trimmed().toInt(&ok);
    // When the text before the bar is no integer, *number has become 0; without a bar it is
    // untouched.
    return ok;
}
