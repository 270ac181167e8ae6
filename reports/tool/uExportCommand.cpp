#include "reports/tool/uExportCommand.h"

#include "config/uSettings.h"
#include "reports/uDataQuery.h"
#include "reports/uReportExport.h"
#include "reports/uReportRender.h"

#include <QDateTime>

namespace {
// The column of a page named by its field or its design caption.
int ColumnNamed(const TDataPageInfo& page, const QString& name)
{
    for (int i = 0; i < page.columns.size(); ++i)
        if (page.columns.at(i).field.compare(name, Qt::CaseInsensitive) == 0
            || page.columns.at(i).caption.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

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

int ExportDataPage(TAdminTool& tool, QStringList args)
{
    if (args.isEmpty())
        return tool.Usage();
    TDataPage page;
    const QString pageName = args.takeFirst();
    if (!DataPageByCommand(pageName, &page))
        return tool.Usage(QStringLiteral("unknown page '%1'").arg(pageName));
    const TDataPageInfo& info = DataPageInfo(page);
    QString target, format;
    TFilterConditions conditions;
    bool byteOrderMark = Settings().CsvByteOrderMark;
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args.at(i);
        if (a == QLatin1String("--bom")) {
            byteOrderMark = true;
        } else if (a == QLatin1String("--csv") || a == QLatin1String("--pdf") || a == QLatin1String("--text")) {
            if (!format.isEmpty() || i + 1 >= args.size())
                return tool.Usage();
            format = a.mid(2);
            target = args.at(++i);
        } else if (a == QLatin1String("--where")) {
            if (i + 3 >= args.size())
                return tool.Usage(QStringLiteral("--where needs COLUMN OP VALUE"));
            TFilterCondition c;
            c.column = ColumnNamed(info, args.at(i + 1));
            if (c.column < 0)
                return tool.Usage(QStringLiteral("page %1 has no column '%2'").arg(pageName, args.at(i + 1)));
            if (!ParseOperator(args.at(i + 2), &c.op))
                return tool.Usage(QStringLiteral("unknown operator '%1'").arg(args.at(i + 2)));
            c.value = args.at(i + 3);
            switch (CheckCondition(info, c)) {
            case TConditionCheck::Ok:
                break;
            case TConditionCheck::BadValue:
                return tool.Usage(QStringLiteral("'%1' is not a value for %2").arg(c.value, args.at(i + 1)));
            default:
                return tool.Usage(QStringLiteral("%1 does not take '%2'").arg(args.at(i + 1), args.at(i + 2)));
            }
            conditions << c;
            i += 3;
        } else {
            return tool.Usage(QStringLiteral("unknown argument '%1'").arg(a));
        }
    }
    if (format.isEmpty())
        return tool.Usage(QStringLiteral("one of --csv, --pdf, --text is needed"));
    QVector<QStringList> rows;
    if (ReadDataPage(page, conditions, &rows) != TDataRead::Ok)
        return tool.Fail(QStringLiteral("the rows could not be read"));
    const TReportData data = PageReport(page, rows);
    QString error;
    bool ok;
    if (format == QLatin1String("csv")) {
        ok = WriteCsvFile(target, data, &error, byteOrderMark);
    } else if (format == QLatin1String("text")) {
        ok = WriteTextFile(target, data, &error);
    } else {
        QString folder;
        EnsureReportFolder(&folder);
        const TReportLayout layout = LayoutForReport(
            info.reportName, data, QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm")));
        ok = WriteReportPdf(target, layout, data, info.landscape, &error);
    }
    if (!ok)
        return tool.Fail(QStringLiteral("%1: %2").arg(target, error));
    tool.Out() << target << ": " << rows.size() << " rows" << Qt::endl;
    return 0;
}
}  // namespace

void AddExportCommand(TAdminTool& tool)
{
    tool.AddCommand(QStringLiteral("export"), TActionTag::DataQuery, ExportDataPage);
}
