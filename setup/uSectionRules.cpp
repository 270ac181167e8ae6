/*
 * Builds, checks and takes apart the fixed-width digit strings of time and room sections. Hour and
 * minute texts become an integer HHMM through ClockValue, PeriodCode joins two of these into 8
 * digits, and RangeCode joins two lock numbers into 10. SplitSectionCode cuts a longer code back
 * into such pieces, which PeriodLine and RangeLine turn into list text.
 */
#include "setup/uSectionRules.h"

#include <algorithm>

namespace {
QStringList TwoDigits(int from, int to, int step)
{
    QStringList out;
    for (int i = from; i <= to; i += step)
        out << QString::number(i).rightJustified(2, QLatin1Char('0'));
    return out;
}

bool AllDigits(const QString& text)
{
    // QChar::isDigit would also accept the digits of other scripts; only 0 to 9 pass here.
    return !text.isEmpty() && std::all_of(text.begin(), text.end(), [](QChar c) { return c >= '0' && c <= '9'; });
}
}  // namespace

int SectionCount(int limit) { return std::clamp(limit, 0, kMaxSectionCount); }

QStringList StartHours() { return TwoDigits(0, 23, 1); }
QStringList EndHours() { return TwoDigits(0, 24, 1); }
QStringList PeriodMinutes() { return TwoDigits(0, 50, 10); }

int ClockValue(const QString& hour, const QString& minute)
{
    if (!AllDigits(hour) || !AllDigits(minute))
        return -1;
    // "07" and "30" give 7 * 100 + 30 = 730.
    return hour.toInt() * 100 + minute.toInt();
}

QString PeriodCode(int start, int end)
{
    const auto valid = [](int hhmm, int maxHour) {
        // Hour 24 is valid only on the full hour: 2400 passes, 2410 does not.
        return hhmm >= 0 && hhmm / 100 <= maxHour && hhmm % 100 < 60 && (hhmm / 100 < 24 || hhmm % 100 == 0);
    };
    // A period cannot run past midnight: 2200 to 600 gives an empty code.
    if (!valid(start, 23) || !valid(end, 24) || start >= end)
        return QString();
    // The padding keeps the width fixed: 730 and 1800 give "07301800".
    return QString::number(start).rightJustified(4, QLatin1Char('0')) +
           QString::number(end).rightJustified(4, QLatin1Char('0'));
}

QString PeriodLine(const QString& code)
{
    return code.mid(0, 2) + ':' + code.mid(2, 2) + QStringLiteral("--") + code.mid(4, 2) + ':' + code.mid(6, 2);
}

QString RangeCode(int firstLock, int lastLock)
{
    return QString::number(firstLock).rightJustified(5, QLatin1Char('0')) +
           QString::number(lastLock).rightJustified(5, QLatin1Char('0'));
}

QString RangeFirst(const QString& code) { return code.left(5); }
QString RangeLast(const QString& code) { return code.mid(5, 5); }

QString RangeLine(const QString& code, const QString& firstName, const QString& lastName)
{
    return RangeFirst(code) + QStringLiteral("--") + RangeLast(code) + QStringLiteral(" (") + firstName +
           QStringLiteral("--") + lastName + ')';
}

QStringList SplitSectionCode(const QString& code, int width)
{
    QStringList pieces;
    if (width <= 0)
        return pieces;
    const QString text = code.trimmed();
    // A text of 20 characters at width 8 gives the pieces at 0 and 8; the last 4 characters are
    // dropped.
    for (int at = 0; at + width <= text.size(); at += width)
        pieces << text.mid(at, width);
    return pieces;
}

bool ParseSectionLock(const QString& text, int* lockNo)
{
    const QString t = text.trimmed();
    // Five digits at most keep toInt within range; on false *lockNo is not touched.
    if (!AllDigits(t) || t.size() > 5)
        return false;
    const int n = t.toInt();
    if (n > 65535)
        return false;
    *lockNo = n;
    return true;
}
