#include "reports/uReportRender.h"

#include "config/uFolderFile.h"

#include <QDate>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QFile>
#include <QTime>

namespace {
constexpr double kUnitsPerInch = 96.0;
// One inch is 25.4 mm, so a 20 mm margin becomes 20 * 96 / 25.4, about 75.6 units.
double MmToUnits(double mm) { return mm * kUnitsPerInch / 25.4; }
}  // namespace

// Layout and data are held by reference: both must outlive this object and stay unchanged, because
// the pages are worked out once, here.
TReportPages::TReportPages(const TReportLayout& layout, const TReportData& data, const QSizeF& paper)
    : m_layout(layout), m_data(data), m_paper(paper)
{
    m_left = MmToUnits(layout.marginLeft);
    m_top = MmToUnits(layout.marginTop);
    m_width = qMax(1.0, paper.width() - m_left - MmToUnits(layout.marginRight));
    m_bottom = paper.height() - MmToUnits(layout.marginBottom);
    Paginate();
}

double TReportPages::BandHeight(TBandKind kind) const
{
    const TReportBand* b = m_layout.Band(kind);
    return b ? b->height : 0;
}

// Walks the rows once, filling pages from the top. On A4 portrait with 20 mm margins, a header and
// footer of 20 and rows of 17, y starts near 95.6 and end is near 1027, so 54 rows fit; 100 rows
// without title or summary give pages of 54 and 46.
void TReportPages::Paginate()
{
    const double header = BandHeight(TBandKind::PageHeader);
    const double footer = BandHeight(TBandKind::PageFooter);
    // A detail band that is missing or has no height counts as 1, otherwise y would not advance
    // and all rows would land on one page.
    const double detail = qMax(1.0, BandHeight(TBandKind::Detail));
    const double title = BandHeight(TBandKind::ReportTitle);
    const double summary = BandHeight(TBandKind::ReportSummary);
    const int total = m_data.rows.size();
    int row = 0;
    bool summaryDone = summary <= 0;
    // The test at the end gives even a report without rows one page.
    do {
        TPage page;
        page.firstRow = row;
        page.title = m_pages.isEmpty() && title > 0;
        double y = m_top + (page.title ? title : 0) + header;
        const double end = m_bottom - footer;
        // At least one row on every page, so a band taller than the page cannot stall.
        while (row < total && (y + detail <= end || page.rows == 0)) {
            y += detail;
            ++row;
            ++page.rows;
        }
        // The summary follows the last row if it fits, else the loop adds a page for it. On a page
        // with neither rows nor title it is placed whatever its height, since another page would
        // offer no more room and the loop would not end.
        if (row == total && !summaryDone && (y + summary <= end || (page.rows == 0 && !page.title))) {
            page.summary = true;
            summaryDone = true;
        }
        m_pages.append(page);
    } while (row < total || !summaryDone);
}

// Copies the text and replaces the bracketed names it knows: on the first of three pages "Page
// [Page#] of [TotalPages#]" becomes "Page 1 of 3". Unknown names keep their brackets.
QString TReportPages::Expand(const QString& text, int page, int row) const
{
    if (!text.contains(QLatin1Char('[')))
        return text;
    QString out;
    int i = 0;
    while (i < text.size()) {
        const int open = text.indexOf(QLatin1Char('['), i);
        const int close = open < 0 ? -1 : text.indexOf(QLatin1Char(']'), open);
        if (close < 0) {
            out += text.mid(i);
            break;
        }
        out += text.mid(i, open - i);
        const QString name = text.mid(open + 1, close - open - 1);
        QString value;
        bool known = true;
        if (name == QLatin1String("Page#"))
            value = QString::number(page + 1);
        else if (name == QLatin1String("TotalPages#"))
            value = QString::number(m_pages.size());
        else if (name == QLatin1String("Title"))
            value = m_data.title;
        else if (name == QLatin1String("Date"))
            value = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
        else if (name == QLatin1String("Time"))
            value = QTime::currentTime().toString(QStringLiteral("HH:mm"));
        else {
            known = false;
            // Column values need a row, and row is -1 outside the detail band, so there these
            // names stay as written. mid(4) drops "Row1" and leaves the caption.
            if (row >= 0 && name.startsWith(QLatin1String("Row1")))
                for (int c = 0; c < m_data.columns.size(); ++c)
                    if (name.mid(4) == m_data.columns.at(c).caption) {
                        value = m_data.rows.at(row).value(c);
                        known = true;
                        break;
                    }
        }
        out += known ? value : text.mid(open, close - open + 1);
        i = close + 1;
    }
    return out;
}

void TReportPages::PaintBand(QPainter& painter, TBandKind kind, double y, int page, int row) const
{
    const TReportBand* band = m_layout.Band(kind);
    if (!band)
        return;
    // Fills first, then every frame with one pen, then the texts: each change of pen
    // or brush is a state change in the printed page, and a report has tens of
    // thousands of cells.
    struct TCell {
        const TReportMemo* memo;
        QRectF rect;
    };
    QVector<TCell> cells;
    QVector<QRectF> frames;
    for (const TReportMemo& m : m_layout.memos) {
        if (m.band != band->name)
            continue;
        // left counts only for memos placed at the left; a centred memo 200 wide in a width of 718
        // starts 259 from m_left.
        double x = m_left + m.left;
        if (m.place & Qt::AlignHCenter)
            x = m_left + (m_width - m.width) / 2;
        else if (m.place & Qt::AlignRight)
            x = m_left + m_width - m.width;
        // A memo with top 103 in a band with top 100, painted at y 500, lands at 503.
        const QRectF rect(x, y + (m.top - band->top), m.width, m.height);
        if (m.fill.isValid())
            painter.fillRect(rect, m.fill);
        if (m.frame)
            frames << rect;
        cells.append({&m, rect});
    }
    if (!frames.isEmpty()) {
        painter.setPen(QPen(Qt::black, 0.75));
        // drawRects also fills with the current brush, which would cover the fills painted before.
        painter.setBrush(Qt::NoBrush);
        painter.drawRects(frames);
    }
    for (const TCell& c : cells)
        DrawCellText(painter, *c.memo, c.rect.adjusted(2, 0, -2, 0), Expand(c.memo->text, page, row));
}

namespace {
// Han characters are set with a Simplified Chinese face that maps no Kangxi or
// supplementary radicals onto the glyphs of the ideographs. A PDF's text is read back
// through its font's character map taken in reverse, lowest code point first, so with
// a face that shares such glyphs (the CJK faces of the Noto family do) 人, 日 and 页
// come back as the radicals U+2F08, U+2F47 and U+2EDA, and a search for 日志 in the
// file finds nothing. The Noto face stays as a fallback where the first is missing.
QFont WithChineseFallback(QFont font)
{
    static const QStringList chinese = [] {
        QStringList faces;
        const QStringList known = QFontDatabase::families();
        for (const char* face : {"WenQuanYi Micro Hei", "Droid Sans Fallback", "Noto Sans CJK SC"})
            if (known.contains(QLatin1String(face)))
                faces << QLatin1String(face);
        return faces;
    }();
    if (!chinese.isEmpty())
        font.setFamilies(QStringList{QFontInfo(font).family()} + chinese);
    return font;
}
}  // namespace

// The font of a size in pixels, bold or not, in the painter's family, and its
// metrics, made once per report: every cell of a column asks for the same.
const TReportPages::TFont& TReportPages::FontOf(const QPainter& painter, int pixelSize, bool bold) const
{
    const int key = pixelSize * 2 + (bold ? 1 : 0);
    auto it = m_fonts.find(key);
    if (it == m_fonts.end()) {
        if (!m_baseFont)
            m_baseFont = WithChineseFallback(painter.font());
        QFont font = *m_baseFont;
        font.setPixelSize(pixelSize);
        font.setBold(bold);
        it = m_fonts.insert(key, {font, QFontMetricsF(font), {}});
    }
    return it.value();
}

namespace {
// Characters whose advances simply add up (no joining, no marks): Latin, Greek,
// Cyrillic and the CJK ideographs, kana and full-width forms.
bool AdvancesAddUp(const QString& text)
{
    for (const QChar c : text) {
        const ushort u = c.unicode();
        // Control characters, the combining marks from U+0300 to U+036F and surrogate halves fall
        // outside these ranges, so TextWidth measures a text with one of them as a whole.
        const bool simple = (u >= 0x20 && u < 0x7f) || (u >= 0xa0 && u < 0x300) || (u >= 0x370 && u < 0x530) ||
                            (u >= 0x3000 && u < 0xa000) || (u >= 0xff00 && u < 0xfff0);
        if (!simple)
            return false;
    }
    return true;
}
}  // namespace

double TReportPages::TextWidth(const TFont& font, const QString& text) const
{
    if (!AdvancesAddUp(text))
        return font.metrics.horizontalAdvance(text);
    double wide = 0;
    for (const QChar c : text) {
        auto it = font.advances.constFind(c.unicode());
        if (it == font.advances.constEnd())
            it = font.advances.insert(c.unicode(), font.metrics.horizontalAdvance(c));
        wide += it.value();
    }
    return wide;
}

void TReportPages::DrawCellText(QPainter& painter, const TReportMemo& m, const QRectF& inner, QString text) const
{
    // 10 points give 10 * 96 / 72 = 13.3, rounded to 13 pixels.
    const int size = qMax(1, qRound(m.fontSize * kUnitsPerInch / 72.0));
    const TFont* font = &FontOf(painter, size, m.bold);
    double wide = TextWidth(*font, text);
    // A text a little too wide for its column is set smaller rather than cut.
    if (wide > inner.width() && inner.width() > 0) {
        // Shrinks in proportion, but not below 70 percent. At 13 pixels a text 100 wide in a space
        // of 80 gets int(10.4) = 10 pixels; one 200 wide gets int(9.1) = 9 and, if still too wide,
        // ends in an ellipsis.
        font = &FontOf(painter, qMax(1, int(size * qMax(0.7, inner.width() / wide))), m.bold);
        wide = font->metrics.horizontalAdvance(text);
        if (wide > inner.width()) {
            text = font->metrics.elidedText(text, Qt::ElideRight, inner.width());
            wide = font->metrics.horizontalAdvance(text);
        }
    }
    if (painter.font() != font->font)
        painter.setFont(font->font);
    if (painter.pen() != QPen(m.color))
        painter.setPen(m.color);
    // One line placed by hand as a text rectangle would place it: a laid-out text
    // costs several times as much, and a report has tens of thousands of cells.
    double x = inner.left();
    if (m.alignment & Qt::AlignRight)
        x = inner.right() - wide;
    else if (m.alignment & Qt::AlignHCenter)
        x = inner.left() + (inner.width() - wide) / 2;
    const double ascent = font->metrics.ascent(), descent = font->metrics.descent();
    // Centres ascent plus descent in the height: with height 17, ascent 12 and descent 3 the
    // baseline lies 1 + 12 = 13 below the top.
    double baseline = inner.top() + (inner.height() - ascent - descent) / 2 + ascent;
    if (m.alignment & Qt::AlignTop)
        baseline = inner.top() + ascent;
    else if (m.alignment & Qt::AlignBottom)
        baseline = inner.bottom() - descent;
    painter.drawText(QPointF(x, baseline), text);
}

void TReportPages::Paint(QPainter& painter, int page) const
{
    const TPage& p = m_pages.at(page);
    painter.save();
    painter.setClipRect(QRectF(QPointF(0, 0), m_paper));
    double y = m_top;
    if (p.title) {
        PaintBand(painter, TBandKind::ReportTitle, y, page, -1);
        y += BandHeight(TBandKind::ReportTitle);
    }
    PaintBand(painter, TBandKind::PageHeader, y, page, -1);
    y += BandHeight(TBandKind::PageHeader);
    // The same floor as in Paginate, or the rows would not take the space the page was filled for.
    const double detail = qMax(1.0, BandHeight(TBandKind::Detail));
    for (int r = p.firstRow; r < p.firstRow + p.rows; ++r, y += detail)
        PaintBand(painter, TBandKind::Detail, y, page, r);
    if (p.summary)
        PaintBand(painter, TBandKind::ReportSummary, y, page, -1);
    PaintBand(painter, TBandKind::PageFooter, m_bottom - BandHeight(TBandKind::PageFooter), page, -1);
    painter.restore();
}

QPageLayout ReportPageLayout(const TReportLayout& layout, bool landscape)
{
    // The margins are the layout's own (applied by TReportPages), not the device's.
    return QPageLayout(QPageSize(QPageSize::A4), landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                       QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
}

QSizeF PaperInLayoutUnits(const QPageLayout& page)
{
    const QSizeF inches = page.fullRect(QPageLayout::Inch).size();
    return inches * kUnitsPerInch;
}

bool PaintReport(QPagedPaintDevice& device, const TReportLayout& layout, const TReportData& data,
                 const TReportProgress& progress)
{
    const QPageLayout page = device.pageLayout();
    // All pages are laid out before the first is painted, so [TotalPages#] is already known on
    // page one.
    const TReportPages pages(layout, data, PaperInLayoutUnits(page));
    QPainter painter;
    if (!painter.begin(&device))
        return false;
    // Device coordinates start at the paintable area; layout units start at the paper.
    const double scale = device.logicalDpiX() / kUnitsPerInch;
    const QRectF paint = page.paintRect(QPageLayout::Inch);
    for (int i = 0; i < pages.PageCount(); ++i) {
        if (i > 0)
            device.newPage();
        // Each page starts afresh, since scale and translate build on the current transform. At
        // 300 dpi the scale is 3.125; the shift comes after it and so is in layout units, 24 for a
        // quarter inch.
        painter.resetTransform();
        painter.scale(scale, device.logicalDpiY() / kUnitsPerInch);
        painter.translate(-paint.left() * kUnitsPerInch, -paint.top() * kUnitsPerInch);
        pages.Paint(painter, i);
        if (progress && !progress(i + 1, pages.PageCount())) {
            painter.end();
            return false;
        }
    }
    return painter.end();
}

bool WriteReportPdf(const QString& path, const TReportLayout& layout, const TReportData& data, bool landscape,
                    QString* error, const TReportProgress& progress)
{
    TFolderTempFile temp(path, "partial");
    QFile file;
    if (!temp.Ok() || !file.open(temp.Descriptor(), QIODevice::WriteOnly, QFileDevice::DontCloseHandle)) {
        *error = temp.Ok() ? file.errorString() : temp.Error();
        return false;
    }
    bool ok;
    {
        QPdfWriter pdf(&file);
        pdf.setResolution(300);
        pdf.setTitle(data.title);
        pdf.setCreator(QStringLiteral("zuVuri"));
        pdf.setPageLayout(ReportPageLayout(layout, landscape));
        ok = PaintReport(pdf, layout, data, progress);
    }
    file.close();
    if (!ok) {
        *error = QStringLiteral("the report was not written");
        return false;
    }
    return temp.CommitTo(path, error);
}
