#pragma once
// Time sections (daily periods HHMMHHMM) and room sections (lock-number ranges of
// two 5-digit numbers), without a database or a window.
#include <QString>
#include <QStringList>

// Width of one period and of one range in a section code.
constexpr int kPeriodWidth = 8;
constexpr int kRangeWidth = 10;
// Section numbers are counted in one byte on the card.
constexpr int kMaxSectionCount = 256;

// How many section numbers a limit from the settings gives (0..256).
int SectionCount(int limit);

// The hours and minutes offered by the period editors.
QStringList StartHours();  // "00".."23"
QStringList EndHours();    // "00".."24"
QStringList PeriodMinutes();  // "00", "10" .. "50"

// HH and MM texts as the integer HHMM; -1 when either is not a number.
int ClockValue(const QString& hour, const QString& minute);
// The 8-digit period of start and end (HHMM each); empty when the start is not
// earlier than the end or either is no time of the editors.
QString PeriodCode(int start, int end);
// One period as shown in the list: "HH:MM--HH:MM".
QString PeriodLine(const QString& code);

// The 10-digit range of two lock numbers, each padded to 5 digits.
QString RangeCode(int firstLock, int lastLock);
// One range as shown in the list: "00257--00276 (101--120)"; a name that is
// not known is left out.
QString RangeLine(const QString& code, const QString& firstName, const QString& lastName);
// The first and last lock numbers of a 10-digit range.
QString RangeFirst(const QString& code);
QString RangeLast(const QString& code);

// A section code cut into pieces of the width; a trailing piece that is too short
// is no period or range and is dropped.
QStringList SplitSectionCode(const QString& code, int width);

// A lock number read from a room picker's caption: at most 5 digits and not above
// 65535; false for anything else.
bool ParseSectionLock(const QString& text, int* lockNo);
