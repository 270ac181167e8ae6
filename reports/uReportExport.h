#pragma once
// The rows of a report as files: CSV with ";" between values, and plain text in
// aligned columns. Both are written whole or not at all (a temporary file renamed).
#include "reports/uReportLayout.h"

// One CSV field: quoted (quotes doubled) when it holds ";", a quote or a line break.
QString CsvField(const QString& value);
// The CSV text: the captions, then one line per row; every column, also hidden ones.
QString CsvText(const TReportData& data);
// The plain text: title, captions and rows of the shown columns, each column as wide
// as its widest text, numbers and other right-aligned columns to the right.
QString PlainText(const TReportData& data);

bool WriteCsvFile(const QString& path, const TReportData& data, QString* error);
bool WriteTextFile(const QString& path, const TReportData& data, QString* error);
