/*
 * Keeps the stay days and the check-out date of a stay in step. Whichever of the two is set, the
 * other is worked out from the check-in with the same early-arrival day.
 */
#include "issuing/uStayDates.h"

#include "config/uSettings.h"

namespace {
const QString kTimeFormat = QStringLiteral("HH:mm:ss");
}  // namespace

bool IsEarlyArrival(const QDateTime& checkIn)
{
    // Text order equals time order because the hours are zero-padded: "02:00:00" sorts before
    // "12:00:00".
    return checkIn.time().toString(kTimeFormat) < Settings().CheckInTime;
}

QTime CheckOutTimeSetting()
{
    const QTime time = QTime::fromString(Settings().CheckOutTime.trimmed(), kTimeFormat);
    return time.isValid() ? time : QTime(12, 0);
}

TStayDates StayFrom(const QDateTime& checkIn, int days)
{
    TStayDates stay;
    stay.CheckIn = checkIn;
    stay.CheckOutTime = CheckOutTimeSetting();
    SetStayDays(stay, days);
    return stay;
}

void SetStayDays(TStayDates& stay, int days)
{
    stay.Days = days;
    // With a 12:00 setting, one day from the 10th at 14:00 ends on the 11th, and from 02:00 on the
    // 10th.
    stay.CheckOutDate = stay.CheckIn.date().addDays(days - (IsEarlyArrival(stay.CheckIn) ? 1 : 0));
}

void SetCheckOutDate(TStayDates& stay, const QDate& date)
{
    const QDate first = stay.CheckIn.date();
    stay.CheckOutDate = date > first ? date : first;
    // Reverses SetStayDays: the 10th at 02:00 to the 10th gives 0 + 1 = 1 day.
    stay.Days = int(first.daysTo(stay.CheckOutDate)) + (IsEarlyArrival(stay.CheckIn) ? 1 : 0);
}

void SetCheckOut(TStayDates& stay, const QDateTime& checkOut)
{
    stay.CheckOutTime = checkOut.time();
    SetCheckOutDate(stay, checkOut.date());
}
