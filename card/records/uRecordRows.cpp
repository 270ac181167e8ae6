/*
 * Judges working rows by their text and numbers alone. A slot the lock never filled is ruled out
 * first, and only a filled row can then be found unreadable. The text key of a card look-up is
 * built here too, and it also decides whether two look-ups are equal.
 */
#include "card/records/uRecordRows.h"

#include <QDate>
#include <QRegularExpression>
#include <QTime>

namespace {
const QString kZeroTime = QStringLiteral("00-00-00 00:00:00");
const QString kOnesTime = QStringLiteral("FF-FF-FF FF:FF:FF");
}  // namespace

bool IsUnfilledEntry(const TEntryRow& row)
{
    if (row.CardType != 40 || row.CardNo != 0 || row.SubNo != 0) return false;
    const QString time = row.OpenTime.trimmed().toUpper();
    return (row.OpenFlag == 0 && row.CardLockNo == 0 && time == kZeroTime) ||
           (row.OpenFlag == 0xFF && row.CardLockNo == 0xFFFF && time == kOnesTime);
}

bool IsUnfilledPatrol(const TPatrolRow& row)
{
    const QString time = row.PatrolTime.trimmed().toUpper();
    return time == kZeroTime || time == kOnesTime;
}

bool IsRecordTimeText(const QString& time)
{
    static const QRegularExpression shape(QStringLiteral("^(\\d\\d)-(\\d\\d)-(\\d\\d) (\\d\\d):(\\d\\d):(\\d\\d)$"));
    const QRegularExpressionMatch m = shape.match(time.trimmed());
    if (!m.hasMatch()) return false;
    auto field = [&m](int n) { return m.captured(n).toInt(); };
    // The shape alone would accept 23-02-30 25:00:00, so date and time are checked as well;
    // 24-02-29 passes because its year is read as 2024.
    return QDate(2000 + field(1), field(2), field(3)).isValid() && QTime(field(4), field(5), field(6)).isValid();
}

bool IsUnreadableEntry(const TEntryRow& row)
{
    if (IsUnfilledEntry(row)) return false;
    return !IsRecordTimeText(row.OpenTime) || row.RoomCode.trimmed().isEmpty();
}

QString TCardLookup::Key() const
{
    // A field that is not compared stays in the key as -1, so 27/5/1/12/-1 and 27/5/1/-1/-1 are
    // two different look-ups.
    return QStringLiteral("%1/%2/%3/%4/%5").arg(CardType).arg(CardNo).arg(SubNo).arg(RoomLockNo).arg(FloorNo);
}
