/*
 * Adds the "export" command to the administration tool and carries it out. AddExportCommand
 * registers the command's help, options and permission together with ExportDataPage, which the
 * tool calls with a TCommandRun holding the parsed arguments. ExportDataPage settles the page, the
 * format and the conditions first, then reads the rows and has PageReport shape them into one
 * table for all formats. That table goes either to a file or, through WriteToStandardOutput, to
 * standard output. Usage and failure are reported through the TCommandRun, whose return value
 * becomes the result of the command.
 */
#include "reports/tool/uExportCommand.h"

#include "config/uSettings.h"
#include "reports/uDataQuery.h"
#include "reports/uReportExport.h"
#include "reports/uReportRender.h"

#include "config/uCommandOptions.h"

#include <QDateTime>

namespace {
// The column of a page named by its field or its design caption.
int ColumnNamed(const TDataPageInfo& page, const QString& name)
{
    // Upper and lower case are the same here, and the first fitting column in page order wins. The
    // caller must check for -1 before using the result as a position.
    for (int i = 0; i < page.columns.size(); ++i)
        if (page.columns.at(i).field.compare(name, Qt::CaseInsensitive) == 0
            || page.columns.at(i).caption.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// The page's PDF as the print preview lays it out (a layout file of Report/ is used).
bool WritePdf(const QString& path, const TReportData& data, const TDataPageInfo& info, QString* error)
{
    QString folder;
    EnsureReportFolder(&folder);
    // The layout is given the data as well as the report name, and the time of the export in local
    // time, to the minute.
    const TReportLayout layout =
        LayoutForReport(info.reportName, data, QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm")));
    return WriteReportPdf(path, layout, data, info.landscape, error);
}

// Titles, widths and alignment come from the page's description and the cells from the query. Both
// are matched by position alone, so the captions and each row must follow the order of
// info.columns. Numbers are set to the right, everything else to the left.
TReportData PageReport(TDataPage page, const QVector<QStringList>& rows)
{
    const TDataPageInfo& info = DataPageInfo(page);
    const QStringList captions = DataColumnCaptions(page);
    TReportData data;
    data.title = DataPageTitle(page);
    for (int i = 0; i < info.columns.size(); ++i)
        data.columns << TReportColumn{captions.at(i), info.columns.at(i).width,
                                      info.columns.at(i).kind == TColumnKind::Number ? Qt::AlignRight : Qt::AlignLeft};
    data.rows = rows;
    return data;
}

// The rows written to standard output: CSV and text as they stand, the PDF made as a
// file first (the printer writes files only).
bool WriteToStandardOutput(TCommandRun& run, const QString& format, const TReportData& data, const TDataPageInfo& info,
                           bool byteOrderMark, QString* error)
{
    // The mark is put in front as the three raw bytes of UTF-8, after which the text is encoded on
    // its own. Plain text below gets no mark, whatever the flag says.
    if (format == QLatin1String("csv"))
        return WriteStandardOutput(
            run, (byteOrderMark ? QByteArray("\xEF\xBB\xBF") : QByteArray()) + CsvText(data).toUtf8(), error);
    if (format == QLatin1String("text"))
        return WriteStandardOutput(run, PlainText(data).toUtf8(), error);
    // WriteFileToStandardOutput chooses the path and passes it to the lambda, so a PDF sent to
    // standard output is made by the same WritePdf as one written to a named file.
    return WriteFileToStandardOutput(
        run, [&](const QString& path, QString* why) { return WritePdf(path, data, info, why); }, error);
}

int ExportDataPage(TCommandRun& run)
{
    TDataPage page;
    const QString pageName = run.Argument(0);
    if (!DataPageByCommand(pageName, &page))
        return run.Usage(QStringLiteral("unknown page '%1'").arg(pageName));
    const TDataPageInfo& info = DataPageInfo(page);
    QString target, format;
    // Looks for each format in turn, so the order in which the user typed the options does not
    // matter. Once format is set, a further hit means two formats were asked for. option + 2 skips
    // the dashes: "--csv" gives "csv".
    for (const char* option : {"--csv", "--pdf", "--text"}) {
        if (!run.Has(option))
            continue;
        if (!format.isEmpty())
            return run.Usage(QStringLiteral("one of --csv, --pdf, --text, not two"));
        format = QString::fromLatin1(option + 2);
        target = run.Value(option);
    }
    if (format.isEmpty())
        return run.Usage(QStringLiteral("one of --csv, --pdf, --text is needed"));
    // An explicit --bom with another format is a usage error. The setting CsvByteOrderMark is not
    // tested here, since it may be on for all exports and simply has no effect on text and PDF.
    if (run.Has("--bom") && format != QLatin1String("csv"))
        return run.Usage(QStringLiteral("--bom goes with --csv"));
    const bool byteOrderMark = run.Has("--bom") || Settings().CsvByteOrderMark;
    TFilterConditions conditions;
    const QStringList where = run.Values("--where");
    // The words of all --where options stand in one list, three to a condition. Two conditions
    // make six words, read at i = 0 and i = 3 as column, operator and value.
    for (int i = 0; i + 2 < where.size(); i += 3) {
        TFilterCondition c;
        c.column = ColumnNamed(info, where.at(i));
        if (c.column < 0)
            return run.Usage(QStringLiteral("page %1 has no column '%2'").arg(pageName, where.at(i)));
        if (!ParseOperator(where.at(i + 1), &c.op))
            return run.Usage(QStringLiteral("unknown operator '%1'").arg(where.at(i + 1)));
        c.value = where.at(i + 2);
        // CheckCondition needs a column position and an operator, so both are resolved before it.
        // As the column is known by now, the default branch stands for an operator that the
        // column's kind does not take.
        switch (CheckCondition(info, c)) {
        case TConditionCheck::Ok:
            break;
        case TConditionCheck::BadValue:
            return run.Usage(QStringLiteral("'%1' is not a value for %2").arg(c.value, where.at(i)));
        default:
            return run.Usage(QStringLiteral("%1 does not take '%2'").arg(where.at(i), where.at(i + 1)));
        }
        conditions << c;
    }
    QVector<QStringList> rows;
    // All usage errors are behind this point, so a wrong argument costs no query and leaves an
    // existing target file as it is.
    if (ShowAnswer(ReadDataPage(page, conditions, &rows)) != TDataRead::Ok)
        return run.Fail(QStringLiteral("the rows could not be read"));
    const TReportData data = PageReport(page, rows);
    QString error;
    // Standard output carries the rows and nothing else.
    if (IsStandardOutput(target))
        return WriteToStandardOutput(run, format, data, info, byteOrderMark, &error) ? 0 : run.Fail(error);
    bool ok;
    if (format == QLatin1String("csv"))
        ok = WriteCsvFile(target, data, &error, byteOrderMark);
    else if (format == QLatin1String("text"))
        ok = WriteTextFile(target, data, &error);
    else
        ok = WritePdf(target, data, info, &error);
    if (!ok)
        return run.Fail(QStringLiteral("%1: %2").arg(target, error));
    // Reached only for a named file. The branch for standard output returns earlier, which keeps
    // this line from mixing with the exported rows.
    run.Report(QStringLiteral("%1: %2 rows").arg(target).arg(rows.size()));
    return 0;
}
}  // namespace

void AddExportCommand(TAdminTool& tool)
{
    // The page names in the help come from DataPages(), so a page added there appears in the help
    // text without a change here.
    QStringList pages;
    for (const TDataPageInfo& info : DataPages())
        pages << info.commandName;
    tool.AddCommand({QStringLiteral("export"), QStringLiteral("PAGE"),
                     QStringLiteral("Write the rows of a page of the data query (%1).").arg(pages.join(QStringLiteral(", "))),
                     QStringLiteral("(--csv FILE [--bom] | --pdf FILE | --text FILE) [--where COLUMN OP VALUE]..."),
                     {{QStringLiteral("--csv"), QStringLiteral("FILE"), QStringLiteral("Write CSV (\";\" between values); - is standard output.")},
                      {QStringLiteral("--pdf"), QStringLiteral("FILE"), QStringLiteral("Write a PDF laid out as the print preview; - is standard output.")},
                      {QStringLiteral("--text"), QStringLiteral("FILE"), QStringLiteral("Write aligned text columns; - is standard output.")},
                      {QStringLiteral("--bom"), {}, QStringLiteral("Start the CSV with the UTF-8 byte order mark.")},
                      {QStringLiteral("--where"), QStringLiteral("COLUMN OP VALUE"),
                       QStringLiteral("Only the rows whose COLUMN compares with VALUE; repeatable."), true}}},
                    TActionTag::DataQuery, ExportDataPage);
}
