/*
 * Pure checks and conversions for group check-in; only the limit without an argument and the end
 * time depend on more than their arguments.
 */
#include "groups/uGroupRules.h"

#include "config/uSettings.h"
#include "issuing/uStayDates.h"

#include <algorithm>

namespace {
constexpr int kMaxCardsPerRoom = 255;
}

int GroupCardLimit(int guestCardSetting) { return std::clamp(guestCardSetting, 1, kMaxCardsPerRoom); }

int GroupCardLimit() { return GroupCardLimit(Settings().GuestCard); }

QString ClampedCardCountText(const QString& text, int limit)
{
    // toInt gives 0 for text that is no number or overflows, so "abc" becomes "1"; with limit 5,
    // "9" becomes "5".
    const int count = text.trimmed().toInt();
    if (count <= 0) return QStringLiteral("1");
    return QString::number(std::min(count, limit));
}

TCardCount ParseCardCount(const QString& text, int limit, int* count)
{
    const int typed = text.trimmed().toInt();
    // Leaves *count untouched, so callers must check the result first.
    if (typed <= 0) return TCardCount::Empty;
    *count = std::min(typed, limit);
    return TCardCount::Ok;
}

QString GroupTimeText(const QDateTime& time) { return time.toString(QStringLiteral("yy-MM-dd HH:mm:ss")); }

QDateTime GroupEndTime(const QDateTime& now, int days) { return StayFrom(now, days).CheckOut(); }

bool BookableRoom(const QString& roomCode, int lockType, int status)
{
    // Characters 10 to 12 of the code must be "000"; a shorter code cannot match and is refused.
    return lockType <= 1 && roomCode.mid(9, 3) == QLatin1String("000") && (status == 0 || status == 1 || status == 6);
}
