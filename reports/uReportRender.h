#pragma once
// A report laid out onto pages: the title band on the first page, the page header
// and footer on every page, as many detail rows as fit between them, the summary
// after the last row. Pages are painted in layout units (1/96 inch); the painter is
// scaled to the device. Variables in memo texts: [Page#], [TotalPages#], [Title],
// [Date], [Time] and each column's [Row1 + caption].
#include "reports/uReportLayout.h"

#include <QFont>
#include <QFontMetricsF>
#include <QHash>
#include <QPageLayout>
#include <QSizeF>
#include <QVector>
#include <functional>
#include <optional>

class QPagedPaintDevice;
class QPainter;

// Called after each page; returning false stops the job.
using TReportProgress = std::function<bool(int done, int total)>;

class TReportPages {
public:
    // paper: the paper size in layout units.
    TReportPages(const TReportLayout& layout, const TReportData& data, const QSizeF& paper);

    int PageCount() const { return m_pages.size(); }
    // The number of rows on a page.
    int RowCount(int page) const { return m_pages.at(page).rows; }
    // Paints a page with the painter in layout units at the paper's top left.
    void Paint(QPainter& painter, int page) const;

private:
    struct TPage {
        int firstRow = 0;
        int rows = 0;
        bool title = false;
        bool summary = false;
    };
    void Paginate();
    double BandHeight(TBandKind kind) const;
    void PaintBand(QPainter& painter, TBandKind kind, double y, int page, int row) const;
    QString Expand(const QString& text, int page, int row) const;
    struct TFont {
        QFont font;
        QFontMetricsF metrics;
        mutable QHash<ushort, double> advances;  // of single characters
    };
    const TFont& FontOf(const QPainter& painter, int pixelSize, bool bold) const;
    // The width of a one-line text: the sum of its characters' advances where they
    // simply add up, else as laid out.
    double TextWidth(const TFont& font, const QString& text) const;
    void DrawCellText(QPainter& painter, const TReportMemo& m, const QRectF& inner, QString text) const;

    const TReportLayout& m_layout;
    const TReportData& m_data;
    QSizeF m_paper;
    double m_left, m_top, m_width, m_bottom;  // the printable area
    QVector<TPage> m_pages;
    mutable std::optional<QFont> m_baseFont;  // the painter's font when the first cell was drawn
    mutable QHash<int, TFont> m_fonts;
};

// The page layout of a report: A4 in the orientation asked for, the layout's margins.
QPageLayout ReportPageLayout(const TReportLayout& layout, bool landscape);
// The paper of a page layout in layout units.
QSizeF PaperInLayoutUnits(const QPageLayout& page);

// Paints every page onto a device (a PDF writer, a printer), the page layout the
// device has. False when the progress stopped it or painting could not start.
bool PaintReport(QPagedPaintDevice& device, const TReportLayout& layout, const TReportData& data,
                 const TReportProgress& progress = {});
// The report as a PDF file, written whole or not at all (a temporary file renamed).
bool WriteReportPdf(const QString& path, const TReportLayout& layout, const TReportData& data, bool landscape,
                    QString* error, const TReportProgress& progress = {});
