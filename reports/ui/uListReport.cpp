/*
 * Copies what a list view shows into plain report data, picks a layout for it and opens a modal
 * preview on the two, so the preview works on fixed texts rather than on the live model.
 */
#include "reports/ui/uListReport.h"

#include "config/uLanguage.h"
#include "config/uPrompter.h"
#include "reports/ui/ufrmPrintForm.h"

#include <QDateTime>
#include <QFontInfo>
#include <QHeaderView>
#include <QTreeView>

TReportData ReportDataOfList(const QTreeView* list, const QString& title)
{
    TReportData data;
    data.title = title;
    data.lineHeight = QFontInfo(list->font()).pixelSize() + 4;
    QAbstractItemModel* model = list->model();
    if (!model)
        return data;
    // A model may hold only its first rows until the view scrolls; the rest must be fetched before
    // rowCount is asked, or the report would end early.
    while (model->canFetchMore(QModelIndex()))
        model->fetchMore(QModelIndex());
    const int columns = model->columnCount();
    for (int i = 0; i < columns; ++i) {
        TReportColumn c;
        c.caption = model->headerData(i, Qt::Horizontal, Qt::DisplayRole).toString();
        c.width = list->isColumnHidden(i) ? 0 : list->columnWidth(i);
        // A heading without an alignment gives 0 here, as does one with only a vertical flag, and
        // both fall back to left.
        c.alignment = Qt::Alignment(model->headerData(i, Qt::Horizontal, Qt::TextAlignmentRole).toInt()) &
                      Qt::AlignHorizontal_Mask;
        if (!c.alignment)
            c.alignment = Qt::AlignLeft;
        data.columns << c;
    }
    const int rows = model->rowCount();
    data.rows.reserve(rows);
    for (int r = 0; r < rows; ++r) {
        QStringList texts;
        texts.reserve(columns);
        for (int i = 0; i < columns; ++i)
            texts << model->data(model->index(r, i), Qt::DisplayRole).toString();
        data.rows << texts;
    }
    return data;
}

void PrintListView(QTreeView* list, const QString& title, const QString& reportName, int mode, int orientation)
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
    // data and layout are locals that outlive the form, as exec returns only once it is closed.
    TfrmPrintForm form(data, layout, orientation == 1, list->window());
    form.exec();
}
