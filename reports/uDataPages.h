#pragma once
// The pages of the data query: what each one lists, its columns (design captions,
// widths, the field shown and what kind of value it holds) and its report. The
// dialog, the reports and the command-line export all read the pages from here.
#include <QString>
#include <QStringList>
#include <QVector>

// The Tag of each page.
enum class TDataPage : int { Room = 0, Card = 1, Guest = 2, Entry = 3, Relet = 4, Log = 5, Patrol = 6 };
constexpr int kDataPageCount = 7;

// What a column holds decides the filter's operators and how a value is bound.
enum class TColumnKind { Text, Number, Time };

struct TDataColumn {
    QString caption;  // the design caption, replaced by the language's text
    int width = 0;    // pixels; 0 hides the column
    QString field;    // the query's field at this position
    TColumnKind kind = TColumnKind::Text;
};

struct TDataPageInfo {
    TDataPage page;
    QString pageName;    // tsRoom ...
    QString listName;    // lvRoom ...
    QString caption;     // the design caption of the page
    QString commandName; // rooms, cards ... (zuvuri-admin export)
    QString reportName;  // frRoom ...
    bool landscape = true;
    bool capped = true;  // at most kDataPageRowCap rows
    QVector<TDataColumn> columns;
};

// The most rows a capped page shows.
constexpr int kDataPageRowCap = 1000;

const TDataPageInfo& DataPageInfo(TDataPage page);
const QVector<TDataPageInfo>& DataPages();
// The page of a command name ("rooms" ...); false when there is none.
bool DataPageByCommand(const QString& name, TDataPage* page);

// The section of the data query dialog in the language files.
QString DataFormSection();
// The captions of a page's columns and its title in the active language (the
// dialog's own keys: lvRoom.Columns[i], pgcData.tsRoom), else the design captions.
QStringList DataColumnCaptions(TDataPage page);
QString DataPageTitle(TDataPage page);
