#include "reports/ui/ufrmData.h"

#include "config/uLanguage.h"
#include "config/ui/uControls.h"
#include "config/ui/uMakeControls.h"
#include "db/ui/uRowListModel.h"
#include "reports/uDataQuery.h"
#include "reports/uReportExport.h"
#include "reports/ui/uListReport.h"
#include "reports/ui/ufrmFilter.h"

#include <QApplication>
#include <QHeaderView>
#include <QProgressDialog>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeView>
#include <QVBoxLayout>

namespace {
// A page's rows read from its cursor a part at a time.
class TDataRowSource : public TListRowSource {
public:
    explicit TDataRowSource(std::unique_ptr<TDataPageCursor> cursor) : m_cursor(std::move(cursor)) {}
    bool Read(int max, QVector<TListRow>* rows) override
    {
        QVector<QStringList> read;
        read.reserve(max);
        const bool more = m_cursor->Read(max, &read);
        rows->reserve(rows->size() + read.size());
        for (QStringList& texts : read) {
            // The locks' record times with their four-digit year, as every time of the desk.
            for (QString& text : texts)
                text = FourDigitYearTime(text);
            TListRow row;
            if (!texts.isEmpty())
                row.Caption = texts.takeFirst();
            row.SubItems = std::move(texts);
            rows->append(std::move(row));
        }
        return more;
    }

private:
    std::unique_ptr<TDataPageCursor> m_cursor;
};

// A page's list; its headings take the language's captions.
class TDataList : public QTreeView, public ILanguageColumns {
public:
    TDataList(TRowListModel* rows, QWidget* parent) : QTreeView(parent), m_rows(rows) { setModel(rows); }
    int LanguageColumnCount() const override { return m_rows->columnCount(); }
    QString LanguageColumnCaption(int i) const override { return m_rows->Caption(i); }
    void SetLanguageColumnCaption(int i, const QString& caption) override { m_rows->SetCaption(i, caption); }

private:
    TRowListModel* m_rows;
};

QTreeView* MakeList(const TDataPageInfo& info, TRowListModel* rows, QWidget* parent)
{
    for (const TDataColumn& c : info.columns)
        rows->AddColumn(c.caption, c.kind == TColumnKind::Number);
    auto* list = new TDataList(rows, parent);
    list->setObjectName(info.listName);
    list->setProperty("listView", true);
    list->setRootIsDecorated(false);
    list->setItemsExpandable(false);
    list->setUniformRowHeights(true);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->setMouseTracking(true);  // hot tracking
    list->setAllColumnsShowFocus(true);
    list->setAlternatingRowColors(info.page == TDataPage::Log);  // the log has grid lines
    for (int i = 0; i < info.columns.size(); ++i) {
        const TDataColumn& c = info.columns.at(i);
        list->setColumnWidth(i, c.width);
        list->setColumnHidden(i, c.width == 0);
    }
    // Sorting by a click on a heading (the same heading again turns the order); the
    // rows arrive in the query's order. The view's own sorting stays off (it would
    // sort as the rows come in), and is switched off first: switching it off also
    // makes the headings unclickable.
    list->setSortingEnabled(false);
    QHeaderView* header = list->header();
    header->setStretchLastSection(true);  // the columns fill a wider window
    header->setSortIndicatorShown(true);
    header->setSortIndicator(-1, Qt::AscendingOrder);
    header->setSectionsClickable(true);
    QObject::connect(header, &QHeaderView::sectionClicked, list, [list, rows](int column) {
        const bool again = list->property("sortColumn").toInt() == column + 1;
        const Qt::SortOrder order = again && list->property("sortOrder").toInt() == Qt::AscendingOrder
                                        ? Qt::DescendingOrder
                                        : Qt::AscendingOrder;
        rows->sort(column, order);
        list->setProperty("sortColumn", column + 1);
        list->setProperty("sortOrder", static_cast<int>(order));
        list->header()->setSortIndicator(column, order);
    });
    return list;
}

// A column as wide as its design width, or wider for its heading and the texts of
// the rows read so far (a log description is not cut off), at most kWidestColumn.
// The texts are measured from the model, so that no further rows are read for it.
void FitColumns(QTreeView* list, const TDataPageInfo& info)
{
    constexpr int kWidestColumn = 600;
    constexpr int kRowsMeasured = 200;
    constexpr int kPadding = 16;
    const QAbstractItemModel* model = list->model();
    const QFontMetrics metrics(list->font());
    const int rows = qMin(model->rowCount(), kRowsMeasured);
    for (int i = 0; i < info.columns.size(); ++i) {
        const int design = info.columns.at(i).width;
        if (design == 0)
            continue;
        int wanted = metrics.horizontalAdvance(model->headerData(i, Qt::Horizontal).toString());
        for (int r = 0; r < rows; ++r)
            wanted = qMax(wanted, metrics.horizontalAdvance(model->index(r, i).data().toString()));
        list->setColumnWidth(i, qBound(design, wanted + kPadding, qMax(design, kWidestColumn)));
    }
}
}  // namespace

TfrmData::TfrmData(QWidget* parent) : TfrmBase(parent)
{
    setObjectName(QStringLiteral("frmData"));
    setWindowTitle(QStringLiteral("Data Query "));
    setWindowFlags(windowFlags() | Qt::WindowMinMaxButtonsHint);

    pgcData = new QTabWidget(this);
    pgcData->setObjectName(QStringLiteral("pgcData"));
    for (const TDataPageInfo& info : DataPages()) {
        auto* page = new QWidget;
        page->setObjectName(info.pageName);
        ::SetTag(page, static_cast<int>(info.page));
        auto* box = new QVBoxLayout(page);
        auto* rows = new TRowListModel(this);
        QTreeView* list = MakeList(info, rows, page);
        box->addWidget(list);
        m_lists << list;
        m_rows << rows;
        pgcData->addTab(page, info.caption);
    }
    // A page's place in m_conditions, m_lists and m_rows is its TDataPage value, so DataPages must
    // list the pages in that order.
    m_conditions.resize(kDataPageCount);

    bbtnQuery = MakeButton("bbtnQuery", "&Query", this);
    bbtnPrint = MakeButton("bbtnPrint", "&Print", this);
    bbtnCancel = MakeButton("bbtnCancel", "&Cancel", this);
    connect(bbtnQuery, &QPushButton::clicked, this, &TfrmData::Query);
    connect(bbtnPrint, &QPushButton::clicked, this, &TfrmData::Print);
    connect(bbtnCancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* main = new QVBoxLayout(this);
    main->addWidget(pgcData, 1);
    main->addLayout(ButtonRow({bbtnQuery, bbtnPrint, bbtnCancel}));
    resize(900, 520);
    InitForm();
    // The card page comes first; its rows are read when the dialog is shown.
    pgcData->setCurrentIndex(static_cast<int>(TDataPage::Card));
    // Connected after the first setCurrentIndex and guarded by m_shown, so building the dialog
    // reads no rows.
    connect(pgcData, &QTabWidget::currentChanged, this, [this] {
        if (m_shown)
            RefreshPage();
    });
}

void TfrmData::showEvent(QShowEvent* event)
{
    TfrmBase::showEvent(event);
    // Later showings keep the rows already read; ShowPage may also have set the flag before the
    // first one.
    if (!m_shown) {
        m_shown = true;
        RefreshPage();
    }
}

TDataPage TfrmData::CurrentPage() const
{
    return static_cast<TDataPage>(qBound(0, TagOf(pgcData->currentWidget()), kDataPageCount - 1));
}

void TfrmData::ShowPage(TDataPage page)
{
    // Set first, because the currentChanged handler ignores tab changes while it is false. That
    // signal does not fire for the tab already in front, so that case refreshes directly.
    m_shown = true;
    if (pgcData->currentIndex() == static_cast<int>(page))
        RefreshPage();
    else
        pgcData->setCurrentIndex(static_cast<int>(page));
}

bool TfrmData::ReadPage(TDataPage page, const TFilterConditions& conditions)
{
    // A filtered query may look through every stored row: it shows that it works.
    std::unique_ptr<QProgressDialog> progress;
    if (!conditions.isEmpty()) {
        progress = std::make_unique<QProgressDialog>(this);
        progress->setObjectName(QStringLiteral("frmQueryProgress"));
        progress->setLabelText(LangText(QStringLiteral("RPT_MSG_0001")));
        progress->setCancelButton(nullptr);
        progress->setRange(0, 0);
        progress->show();
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    auto cursor = std::make_unique<TDataPageCursor>();
    const TDataRead read = ShowAnswer(cursor->Open(page, conditions));
    if (read != TDataRead::Ok)
        return false;
    // The first rows show now, the others as the list scrolls to them.
    const int index = static_cast<int>(page);
    QTreeView* list = m_lists.at(index);
    list->setProperty("sortColumn", 0);
    list->header()->setSortIndicator(-1, Qt::AscendingOrder);
    m_rows.at(index)->SetSource(std::make_unique<TDataRowSource>(std::move(cursor)));
    FitColumns(list, DataPageInfo(page));
    return true;  // the progress window stays until the first rows are in
}

bool TfrmData::RefreshPage()
{
    const TDataPage page = CurrentPage();
    return ReadPage(page, Conditions(page));
}

// Passes the model's captions to the filter, so it gets the headings in use. Cancelling changes
// nothing, and new conditions are stored only after a successful read, so RefreshPage repeats the
// last ones that worked.
void TfrmData::Query()
{
    const TDataPage page = CurrentPage();
    const TRowListModel* rows = Rows(page);
    QStringList captions;
    for (int i = 0; i < rows->columnCount(); ++i)
        captions << rows->Caption(i);
    TfrmFilter filter(DataPageInfo(page), captions, Conditions(page), this);
    if (filter.exec() != QDialog::Accepted)
        return;
    // Without a complete condition the page shows all its rows again.
    if (ReadPage(page, filter.Conditions()))
        m_conditions[static_cast<int>(page)] = filter.Conditions();
}

// Prints all rows, also those not scrolled to yet, as ReportDataOfList fetches them first; the
// tab's caption becomes the title.
void TfrmData::Print()
{
    const TDataPage page = CurrentPage();
    const TDataPageInfo& info = DataPageInfo(page);
    PrintListView(List(page), pgcData->tabText(pgcData->currentIndex()), info.reportName, 1, info.landscape ? 1 : 0);
}
