#pragma once
// The banded layout of a printed list: five bands (report title, page header,
// detail, page footer, report summary) and the memos on them. A layout is generated
// from the list's columns, or read from the list's layout file in Report/ (the text
// format of ReportLayout.md) and completed with the column memos. Coordinates are
// in layout units of 1/96 inch (the list's pixels); a memo's top is a position on
// the design page, so its place in its band is its top minus the band's top.
#include <QColor>
#include <QString>
#include <QStringList>
#include <QVector>
#include <Qt>

enum class TBandKind { ReportTitle, PageHeader, Detail, PageFooter, ReportSummary };

struct TReportBand {
    QString name;
    TBandKind kind = TBandKind::Detail;
    double top = 0;
    double height = 0;
};

struct TReportMemo {
    QString name;
    QString band;  // the name of its band
    double left = 0, top = 0, width = 0, height = 0;
    QString text;  // [Name] refers to a report variable
    double fontSize = 10;  // points
    bool bold = false;
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
    // Placed on its band: at its left (AlignLeft), centred (AlignHCenter) or at the
    // band's right side (AlignRight).
    Qt::Alignment place = Qt::AlignLeft;
    bool frame = false;
    QColor fill;   // none when invalid
    QColor color = Qt::black;
    // What the layout file set itself; a column memo of the file keeps these.
    bool fileFont = false, fileFill = false, fileColor = false;
};

struct TReportLayout {
    QVector<TReportBand> bands;
    QVector<TReportMemo> memos;  // drawn in this order
    double marginTop = 20, marginBottom = 20;  // millimetres
    double marginLeft = 10, marginRight = 10;
    bool generated = true;

    const TReportBand* Band(TBandKind kind) const;
    TReportBand* Band(TBandKind kind);
    const TReportBand* BandNamed(const QString& name) const;
    TReportMemo* Memo(const QString& name);
};

// One column of the printed list as the list shows it.
struct TReportColumn {
    QString caption;
    int width = 0;  // 0: a hidden column, not printed
    Qt::Alignment alignment = Qt::AlignLeft;
};

// What a report prints: the title, the columns, the rows (texts of each column) and
// the height of a list line (the list font's height + 4).
struct TReportData {
    QString title;
    QVector<TReportColumn> columns;
    QVector<QStringList> rows;
    int lineHeight = 17;
};

// Band names, as a layout file refers to them.
QString BandName(TBandKind kind);
// The summary band as a generated layout names it and as a file is searched for it.
constexpr const char* kGeneratedSummaryName = "BandReportSummay";
constexpr const char* kFileSummaryName = "BandReportSummary";

// The layout generated from the data: the title and print date (printedAt is
// "YYYY-MM-DD HH:MM") when the title is not blank, the column headings and cells,
// and the page number footer (the text of "SYS_MSG_0042").
TReportLayout GenerateLayout(const TReportData& data, const QString& printedAt);

// Reads a layout file. False, with the reason (line number and what is wrong), for
// a file that cannot be read or is not a valid layout.
bool ReadLayoutFile(const QString& path, TReportLayout* layout, QString* error);
// The text of a layout in the file format (an administrator's starting point).
QString LayoutFileText(const TReportLayout& layout);

// Adds the column headings and cells to a layout read from a file; a memo of the
// same name already there takes over their place, text, alignment and frame.
void CompleteLayout(TReportLayout* layout, const TReportData& data);

// Makes sure the "Report" folder of the program folder exists (*folder: its path).
bool EnsureReportFolder(QString* folder);
// "Report/" + name + "Pictrue.Rep" under the program folder.
QString LayoutFilePath(const QString& reportName);

// The layout of a report: its file when that exists and reads, else the generated
// one. fileError, when given, receives why an existing file was not used.
TReportLayout LayoutForReport(const QString& reportName, const TReportData& data, const QString& printedAt,
                              QString* fileError = nullptr);
