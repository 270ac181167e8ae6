#pragma once
// The rows of a report as files: CSV with ";" between values, and plain text in
// aligned columns. Both are written whole or not at all (a temporary file renamed).
#include "reports/uReportLayout.h"

// Both write the times of a time column (one that holds times and nothing else)
// with four-digit years, so a lock record's "24-03-02 23:15:09" stands as
// "2024-03-02 23:15:09" beside the desk's times.

// One CSV field: spreadsheet-safe, then quoted (quotes doubled) when it holds ";", a
// quote or a line break.
QString CsvField(const QString& value);
// A value a spreadsheet would run as a formula (its first character = + - @, a tab or
// a carriage return) behind an apostrophe, so it is shown as the text it is; a plain
// number such as -5 or +3.5 is left alone.
QString SpreadsheetSafe(const QString& value);
// A record time with a two-digit year ("24-03-02 23:15:09") with its four-digit year;
// any other value as it is.
QString FourDigitYearTime(const QString& value);
// How many terminal cells the text takes: two for East Asian wide and full-width
// characters, none for combining marks, one for the rest.
int DisplayCells(const QString& text);
// The CSV text: the captions, then one line per row; every column, also hidden ones.
QString CsvText(const TReportData& data);
// The plain text: title, captions and rows of the shown columns, each column as wide
// (in display cells) as its widest text, numbers and other right-aligned columns to
// the right.
QString PlainText(const TReportData& data);

// byteOrderMark: the file starts with the UTF-8 byte order mark, by which spreadsheet
// programs know the encoding.
bool WriteCsvFile(const QString& path, const TReportData& data, QString* error, bool byteOrderMark = false);
bool WriteTextFile(const QString& path, const TReportData& data, QString* error);
