/*
 * Turns a report's rows into semicolon-separated CSV or an aligned plain text table and writes the
 * result as UTF-8. Both formats first look through all rows to find the time columns, then pass
 * each row through ExportRow so that its times get four-digit years. CSV then guards and quotes
 * each cell, while plain text measures every shown cell before it lays out the first line. The
 * whole text is built in memory before the file is written.
 */
#include "reports/uReportExport.h"

#include "config/uFolderFile.h"

#include <QDate>
#include <QRegularExpression>

namespace {
bool WriteWhole(const QString& path, const QString& text, QString* error, bool byteOrderMark = false)
{
    // Guest data: readable by the owner only (and the group of a shared folder).
    QByteArray bytes = text.toUtf8();
    // Added after the conversion, so that the three bytes stand unchanged at the very start.
    // Spreadsheet programs recognise UTF-8 by them.
    if (byteOrderMark)
        bytes.prepend("\xEF\xBB\xBF");
    return WriteFolderFile(path, bytes, error);
}

// Both widths and right need an entry for each field. A right-aligned "ab" in a width of 5 gets
// three spaces in front; a left-aligned one gets them behind.
QString LineOf(const QStringList& fields, const QVector<int>& widths, const QVector<bool>& right)
{
    QString line;
    for (int i = 0; i < fields.size(); ++i) {
        if (i > 0)
            line += QStringLiteral("  ");
        const QString padding(qMax(0, widths.at(i) - DisplayCells(fields.at(i))), QLatin1Char(' '));
        line += right.at(i) ? padding + fields.at(i) : fields.at(i) + padding;
    }
    // Drops the padding of the last columns; a row of empty cells becomes a bare line break.
    while (line.endsWith(QLatin1Char(' ')))
        line.chop(1);
    return line + QLatin1Char('\n');
}

// The time forms of the lists: "YYYY-MM-DD HH:MM:SS" of the desk and the two-digit
// year the locks write into their records (seconds optional in both).
const QRegularExpression& TimeForm()
{
    // Checks digits and separators only, so "24-13-45 10:00" matches too; whether the day exists
    // is tested in FourDigitYearTime.
    static const QRegularExpression form(QStringLiteral("^(\\d{2}|\\d{4})-\\d{2}-\\d{2} \\d{2}:\\d{2}(:\\d{2})?$"));
    return form;
}

// A column is a time column when it holds at least one time and nothing else.
QVector<bool> TimeColumns(const TReportData& data)
{
    QVector<bool> times;
    for (int i = 0; i < data.columns.size(); ++i) {
        bool any = false, all = true;
        for (const QStringList& row : data.rows) {
            // A row shorter than the column list yields an empty text here, which is passed over
            // like an empty cell.
            const QString& v = row.value(i);
            if (v.isEmpty())
                continue;
            any = true;
            if (!TimeForm().match(v).hasMatch()) {
                all = false;
                break;
            }
        }
        // Without "any", a column of empty cells would count as a time column.
        times << (any && all);
    }
    return times;
}

// The cells of one exported row: times with four-digit years.
QStringList ExportRow(const QStringList& row, int columns, const QVector<bool>& times)
{
    QStringList cells;
    // Gives exactly one cell per column: short rows are filled with empty texts, surplus cells are
    // dropped.
    for (int i = 0; i < columns; ++i)
        cells << (times.at(i) ? FourDigitYearTime(row.value(i)) : row.value(i));
    return cells;
}
}  // namespace

// Counts the cells of a fixed-width display, not characters: "房间A" takes 2 + 2 + 1 = 5. Going
// through UCS-4 makes a surrogate pair one character.
int DisplayCells(const QString& text)
{
    int cells = 0;
    for (const uint c : text.toUcs4()) {
        const QChar::Category category = QChar::category(c);
        if (category == QChar::Mark_NonSpacing || category == QChar::Mark_Enclosing || c == 0x200B)
            continue;
        // East Asian wide and full-width forms and the emoji blocks take two cells. Half-width
        // katakana, from U+FF61, lie outside these ranges and take one.
        const bool wide = (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0x303E) || (c >= 0x3041 && c <= 0x33FF)
                          || (c >= 0x3400 && c <= 0x4DBF) || (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0xA000 && c <= 0xA4CF)
                          || (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE4F)
                          || (c >= 0xFF00 && c <= 0xFF60) || (c >= 0xFFE0 && c <= 0xFFE6)
                          || (c >= 0x1F300 && c <= 0x1F64F) || (c >= 0x1F900 && c <= 0x1F9FF)
                          || (c >= 0x20000 && c <= 0x3FFFD);
        cells += wide ? 2 : 1;
    }
    return cells;
}

// "24-05-01 10:00" becomes "2024-05-01 10:00". A four-digit year has a digit at index 2 and is
// left alone, as is "24-02-30 10:00", whose day does not exist. The size test must come before
// at(2).
QString FourDigitYearTime(const QString& value)
{
    // The locks' records carry years 00..99 of this century; a slot no lock has filled
    // ("00-00-00 00:00:00") names no day and stays as it is.
    if (value.size() >= 3 && value.at(2) == QLatin1Char('-') && TimeForm().match(value).hasMatch()
        && QDate::fromString(QStringLiteral("20") + value.left(8), QStringLiteral("yyyy-MM-dd")).isValid())
        return QStringLiteral("20") + value;
    return value;
}

// An apostrophe in front makes a spreadsheet take the cell as text: "=A1+1" becomes "'=A1+1".
// Signed plain numbers such as "-12,5" are exempt and stay numbers, but "+49 170" is not one and
// gets the apostrophe.
QString SpreadsheetSafe(const QString& value)
{
    static const QRegularExpression number(QStringLiteral("^[+-]?\\d+([.,]\\d+)?$"));
    if (value.isEmpty())
        return value;
    const QChar first = value.at(0);
    const bool formula = first == QLatin1Char('=') || first == QLatin1Char('+') || first == QLatin1Char('-')
                         || first == QLatin1Char('@') || first == QLatin1Char('\t') || first == QLatin1Char('\r');
    if (!formula || number.match(value).hasMatch())
        return value;
    return QLatin1Char('\'') + value;
}

// The apostrophe is added before quoting, so it ends up inside the quotes: =A;B becomes "'=A;B". A
// comma needs no quotes because the separator is a semicolon.
QString CsvField(const QString& cell)
{
    const QString value = SpreadsheetSafe(cell);
    if (!value.contains(QLatin1Char(';')) && !value.contains(QLatin1Char('"')) && !value.contains(QLatin1Char('\n'))
        && !value.contains(QLatin1Char('\r')))
        return value;
    return QLatin1Char('"') + QString(value).replace(QLatin1String("\""), QLatin1String("\"\"")) + QLatin1Char('"');
}

QString CsvText(const TReportData& data)
{
    QString out;
    QStringList captions;
    for (const TReportColumn& c : data.columns)
        captions << CsvField(c.caption);
    out += captions.join(QLatin1Char(';')) + QStringLiteral("\r\n");
    // Decided once over all rows, since one cell that is no time leaves its whole column
    // unchanged.
    const QVector<bool> times = TimeColumns(data);
    for (const QStringList& row : data.rows) {
        QStringList fields;
        for (const QString& cell : ExportRow(row, data.columns.size(), times))
            fields << CsvField(cell);
        out += fields.join(QLatin1Char(';')) + QStringLiteral("\r\n");
    }
    return out;
}

QString PlainText(const TReportData& data)
{
    // Holds the original indexes of the visible columns. With column widths 70, 0, 60 it is 0, 2,
    // and position 1 in widths, right and the cell lists then means column 2.
    QVector<int> shown;
    for (int i = 0; i < data.columns.size(); ++i)
        if (data.columns.at(i).width > 0)
            shown << i;
    QVector<int> widths;
    QVector<bool> right;
    QStringList captions;
    for (int i : shown) {
        captions << data.columns.at(i).caption;
        widths << DisplayCells(captions.last());
        right << bool(data.columns.at(i).alignment & Qt::AlignRight);
    }
    const QVector<bool> times = TimeColumns(data);
    QVector<QStringList> cells;
    for (const QStringList& row : data.rows) {
        const QStringList all = ExportRow(row, data.columns.size(), times);
        QStringList fields;
        // A line break inside a cell would split the table row, so it becomes a space before the
        // width is measured.
        for (int i : shown)
            fields << QString(all.at(i)).replace(QLatin1Char('\n'), QLatin1Char(' '));
        for (int k = 0; k < shown.size(); ++k)
            widths[k] = qMax(widths.at(k), DisplayCells(fields.at(k)));
        cells << fields;
    }
    QString out;
    if (!data.title.trimmed().isEmpty())
        out += data.title + QStringLiteral("\n\n");
    out += LineOf(captions, widths, right);
    for (const QStringList& fields : cells)
        out += LineOf(fields, widths, right);
    return out;
}

bool WriteCsvFile(const QString& path, const TReportData& data, QString* error, bool byteOrderMark)
{
    return WriteWhole(path, CsvText(data), error, byteOrderMark);
}

bool WriteTextFile(const QString& path, const TReportData& data, QString* error)
{
    return WriteWhole(path, PlainText(data), error);
}
