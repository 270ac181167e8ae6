#include "reports/ui/uListReport.h"

#include "config/uLanguage.h"
#include "config/uPrompter.h"
#include "reports/ui/ufrmPrintForm.h"

#include <QDateTime>
#include <QFontInfo>
#include <QHeaderView>
#include <QTreeWidget>

TReportData ReportDataOfList(const QTreeWidget* list, const QString& title)
{
    TReportData data;
    data.title = title;
    data.lineHeight = QFontInfo(list->font()).pixelSize() + 4;
    const QTreeWidgetItem* header = list->headerItem();
    for (int i = 0; i < list->columnCount(); ++i) {
        TReportColumn c;
        c.caption = header->text(i);
        c.width = list->isColumnHidden(i) ? 0 : list->columnWidth(i);
        c.alignment = Qt::Alignment(header->textAlignment(i)) & Qt::AlignHorizontal_Mask;
        if (!c.alignment)
            c.alignment = Qt::AlignLeft;
        data.columns << c;
    }
    data.rows.reserve(list->topLevelItemCount());
    for (int r = 0; r < list->topLevelItemCount(); ++r) {
        const QTreeWidgetItem* item = list->topLevelItem(r);
        QStringList texts;
        for (int i = 0; i < list->columnCount(); ++i)
            texts << item->text(i);
        data.rows << texts;
    }
    return data;
}

void PrintListView(QTreeWidget* list, const QString& title, const QString& reportName, int mode, int orientation)
{
    if (!list || mode != 1)
        return;
    QString folder;
    if (!EnsureReportFolder(&folder)) {
        ShowError(LangText(QStringLiteral("SYS_MSG_0041")) + QLatin1Char('\n') + folder);
        return;
    }
    const TReportData data = ReportDataOfList(list, title);
    const QString printedAt = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm"));
    const TReportLayout layout = LayoutForReport(reportName, data, printedAt);
    TfrmPrintForm form(data, layout, orientation == 1, list->window());
    form.exec();
}
