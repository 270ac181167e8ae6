#pragma once
// The dates of a guest stay as the guest tab, the quick guest card dialog and the
// command line keep them: the check-in date-time, the check-out date with its time of
// day, and the stay days, with the early-arrival rule: a guest who arrives before the
// Gust.CheckInTime setting (by the time of day, compared as "HH:MM:SS" text) counts
// one day less, so a 02:00 arrival for one night leaves the same calendar day.
#include <QDate>
#include <QDateTime>
#include <QTime>

constexpr int kMaxStayDays = 3650;       // the guest tab's stay-days spin
constexpr int kMaxQuickStayDays = 3500;  // the quick dialog's stay-days edit

struct TStayDates {
    QDateTime CheckIn;
    QDate CheckOutDate;
    QTime CheckOutTime;  // the check-out time of day (Gust.CheckOutTime at first)
    int Days = 1;

    // The card's end: the check-out date at the check-out time of day.
    QDateTime CheckOut() const { return QDateTime(CheckOutDate, CheckOutTime); }
    // A card is only issued for a stay that ends after it begins.
    bool EndsAfterCheckIn() const { return CheckOut() > CheckIn; }
};

// True when the check-in's time of day sorts before Gust.CheckInTime.
bool IsEarlyArrival(const QDateTime& checkIn);
// Gust.CheckOutTime as a time of day (12:00 when it is not a time).
QTime CheckOutTimeSetting();

// Check-in at `checkIn`, `days` stay days, check-out at Gust.CheckOutTime.
TStayDates StayFrom(const QDateTime& checkIn, int days = 1);
// New stay days: the check-out date is check-in + days, one less on an early arrival.
void SetStayDays(TStayDates& stay, int days);
// A new check-out date: not before the check-in date; the stay days follow (the whole
// days from check-in, one more on an early arrival).
void SetCheckOutDate(TStayDates& stay, const QDate& date);
// A check-out date and time of day together (the command line's --checkout).
void SetCheckOut(TStayDates& stay, const QDateTime& checkOut);
