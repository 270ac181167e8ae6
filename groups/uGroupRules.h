#pragma once
// The rules of the group front desk without a database: the card count limit and
// the card count editors, the group's planned departure and its time texts, and
// which rooms may be booked.
#include <QDateTime>
#include <QString>

// The most cards (or persons) one room of a group gets: Card.GuestCard, never above
// 255 (a card's sub-number is one byte) and never below 1.
int GroupCardLimit(int guestCardSetting);
int GroupCardLimit();  // of the settings in force

// The reservation dialog's card count as it is typed: empty or 0 become "1", a count
// above the limit becomes the limit.
QString ClampedCardCountText(const QString& text, int limit);

enum class TCardCount { Ok, Empty };
// The card count dialog's count: an empty (or 0) count is refused; a count above
// the limit is the limit.
TCardCount ParseCardCount(const QString& text, int limit, int* count);

// The times of the group tables: "yy-MM-dd HH:mm:ss".
QString GroupTimeText(const QDateTime& time);
// The planned departure of a group checking in at `now` for `days` days: the check-out
// of a guest stay of that many days (one day less on an arrival before Gust.CheckInTime)
// at Gust.CheckOutTime.
QDateTime GroupEndTime(const QDateTime& now, int days);

// The rooms a reservation may take: general rooms and apartment outer doors (not
// inner apartment rooms, not common doors), clean, dirty or in status 6.
bool BookableRoom(const QString& roomCode, int lockType, int status);
