/*
 * Turns report data into CSV or aligned plain text in memory and then writes it to a file as
 * UTF-8. The text is complete before the file is opened, so building and writing do not mix. The
 * CSV side quotes field by field, while the plain text side first measures the shown columns and
 * then pads each line to those widths.
 */
#include "reports/uReportExport.h"

#include <QSaveFile>

namespace {
bool WriteWhole(const QString& path, const QString& text, QString* error)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        *error = file.errorString();
        return false;
    }
    // The result of write is not looked at here because QSaveFile remembers a write error and
    // commit then fails; the target is replaced only by a successful commit.
    file.write(text.toUtf8());
    if (!file.commit()) {
        *error = file.errorString();
        return false;
    }
    return true;
}

QString LineOf(const QStringList& fields, const QVector<int>& widths, const QVector<bool>& right)
{
    QString line;
    for (int i = 0; i < fields.size(); ++i) {
        if (i > 0)
            line += QStringLiteral("  ");
        line += right.at(i) ? fields.at(i).rightJustified(widths.at(i)) : fields.at(i).leftJustified(widths.at(i));
    }
    while (line.endsWith(QLatin1Char(' ')))
        line.chop(1);
    return line + QLatin1Char('\n');
}
}  // namespace

QString CsvField(const QString& value)
{
    if (!value.contains(QLatin1Char(';')) && !value.contains(QLatin1Char('"')) && !value.contains(QLatin1Char('\n'))
        && !value.contains(QLatin1Char('\r')))
        return value;
    // For example a;b"c becomes "a;b""c". The copy is needed because replace changes its string in
    // place.
    return QLatin1Char('"') + QString(value).replace(QLatin1String("\""), QLatin1String("\"\"")) + QLatin1Char('"');
}

QString CsvText(const TReportData& data)
{
    QString out;
    QStringList captions;
    for (const TReportColumn& c : data.columns)
        captions << CsvField(c.caption);
    out += captions.join(QLatin1Char(';')) + QStringLiteral("\r\n");
    for (const QStringList& row : data.rows) {
        QStringList fields;
        // A row shorter than the column list gives empty fields, so each line has the same number
        // of them.
        for (int i = 0; i < data.columns.size(); ++i)
            fields << CsvField(row.value(i));
        out += fields.join(QLatin1Char(';')) + QStringLiteral("\r\n");
    }
    return out;
}

QString PlainText(const TReportData& data)
{
    QVector<int> shown;
    for (int i = 0; i < data.columns.size(); ++i)
        if (data.columns.at(i).width > 0)
            shown << i;
    QVector<int> widths;
    QVector<bool> right;
    QStringList captions;
    for (int i : shown) {
        captions << data.columns.at(i).caption;
        widths << captions.last().size();
        right << bool(data.columns.at(i).alignment & Qt::AlignRight);
    }
    for (const QStringList& row : data.rows)
        for (int k = 0; k < shown.size(); ++k)
            widths[k] = qMax(widths.at(k), row.value(shown.at(k)).size());
    QString out;
    if (!data.title.trimmed().isEmpty())
        out += data.title + QStringLiteral("\n\n");
    out += LineOf(captions, widths, right);
    for (const QStringList& row : data.rows) {
        QStringList fields;
        // A line break is replaced by exactly one blank, so the widths measured on the original
        // text still hold.
        for (int i : shown)
            fields << QString(row.value(i)).replace(QLatin1Char('\n'), QLatin1Char(' '));
        out += LineOf(fields, widths, right);
    }
    return out;
}

bool WriteCsvFile(const QString& path, const TReportData& data, QString* error)
{
    return WriteWhole(path, CsvText(data), error);
}

bool WriteTextFile(const QString& path, const TReportData& data, QString* error)
{
    return WriteWhole(path, PlainText(data), error);
}
