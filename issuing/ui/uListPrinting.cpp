/*
 * Prints the top-level rows of a tree widget as a plain table, with the title and column titles
 * repeated on each page. PrintList hands the list to an installed hook, or else opens a preview
 * whose paint requests run PrintListRows on the preview's printer. The hook is a single value
 * shared by SetListPrintHook and PrintList.
 */
#include "issuing/ui/uListPrinting.h"

#include <QHeaderView>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QTreeWidget>

namespace {
TListPrintHook& Hook()
{
    // Created on the first call and returned by reference, so SetListPrintHook can assign through
    // it.
    static TListPrintHook hook;
    return hook;
}

// Column widths in proportion to the list's own, across the page.
QList<int> ColumnWidths(const QTreeWidget& list, int pageWidth)
{
    QList<int> widths;
    int total = 0;
    for (int c = 0; c < list.columnCount(); ++c) {
        // A hidden column counts 0, which PaintRow skips; a visible one counts at least 40, so a
        // very narrow column still gets a share.
        const int w = list.isColumnHidden(c) ? 0 : std::max(40, list.columnWidth(c));
        widths << w;
        total += w;
    }
    // Rounding down keeps the sum within the page: columns of 50 and 130 on a width of 1000 become
    // 277 and 722. The test on total avoids dividing by zero when no column is visible.
    for (int& w : widths) w = total ? w * pageWidth / total : 0;
    return widths;
}

void PaintRow(QPainter& p, const QStringList& cells, const QList<int>& widths, int y, int height)
{
    int x = 0;
    for (int c = 0; c < cells.size() && c < widths.size(); ++c) {
        if (widths[c] > 0)
            p.drawText(QRect(x + 2, y, widths[c] - 4, height), Qt::AlignLeft | Qt::AlignVCenter, cells[c]);
        x += widths[c];
    }
}
}  // namespace

int PrintListRows(const QTreeWidget& list, const QString& title, QPrinter& printer)
{
    QPainter p;
    if (!p.begin(&printer)) return 0;
    const QRect page = printer.pageLayout().paintRectPixels(printer.resolution());
    const QRect area(0, 0, page.width(), page.height());
    QFont body = p.font();
    body.setPointSize(9);
    QFont bold = body;
    bold.setBold(true);
    QFont heading = bold;
    heading.setPointSize(13);
    p.setFont(body);
    // Measured after the body font is set, because the row height is one and a half times that
    // font's height on this printer.
    const int line = p.fontMetrics().height() * 3 / 2;
    const QList<int> widths = ColumnWidths(list, area.width());
    QStringList header;
    for (int c = 0; c < list.columnCount(); ++c) header << list.headerItem()->text(c);

    int pages = 1, y = 0;
    auto startPage = [&]() {
        p.setFont(heading);
        p.drawText(QRect(0, 0, area.width(), 2 * line), Qt::AlignLeft | Qt::AlignVCenter, title);
        p.setFont(bold);
        PaintRow(p, header, widths, 2 * line, line);
        p.drawLine(0, 3 * line, area.width(), 3 * line);
        p.setFont(body);
        y = 3 * line;
    };
    startPage();
    for (int r = 0; r < list.topLevelItemCount(); ++r) {
        // Tested before painting, so no row is cut at the bottom. With a height of 3000 and a line
        // of 100, rows start at 300 and 27 fit.
        if (y + line > area.height()) {
            printer.newPage();
            ++pages;
            startPage();
        }
        const QTreeWidgetItem* item = list.topLevelItem(r);
        QStringList cells;
        for (int c = 0; c < list.columnCount(); ++c) cells << item->text(c);
        PaintRow(p, cells, widths, y, line);
        y += line;
    }
    p.end();
    return pages;
}

void SetListPrintHook(TListPrintHook hook) { Hook() = std::move(hook); }

void PrintList(const QTreeWidget& list, const QString& title, QWidget* parent)
{
    if (Hook()) {
        Hook()(list, title);
        return;
    }
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(title);
    QPrintPreviewDialog preview(&printer, parent);
    preview.setWindowTitle(title);
    // The captured references stay valid because exec() below returns only when the preview
    // closes. The preview may ask for painting more than once, so each request paints the list
    // from the start.
    QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, &preview,
                     [&list, &title](QPrinter* target) { PrintListRows(list, title, *target); });
    preview.exec();
}
