#include "reports/ui/ufrmData.h"

#include "config/uLanguage.h"
#include "config/ui/uControls.h"
#include "config/ui/uMakeControls.h"
#include "reports/uDataQuery.h"
#include "reports/ui/uListReport.h"
#include "reports/ui/ufrmFilter.h"

#include <QApplication>
#include <QHeaderView>
#include <QProgressDialog>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
// A row that sorts its number columns by value and the others as text.
class TDataItem : public QTreeWidgetItem {
public:
    TDataItem(const QStringList& texts, const QVector<bool>* numbers) : QTreeWidgetItem(texts), m_numbers(numbers) {}
    bool operator<(const QTreeWidgetItem& other) const override
    {
        const int column = treeWidget() ? treeWidget()->sortColumn() : 0;
        if (column >= 0 && column < m_numbers->size() && m_numbers->at(column)) {
            bool a = false, b = false;
            const qlonglong x = text(column).toLongLong(&a);
            const qlonglong y = other.text(column).toLongLong(&b);
            if (a && b)
                return x < y;
            if (a != b)
                return b;  // empty values first
        }
        return text(column).localeAwareCompare(other.text(column)) < 0;
    }

private:
    const QVector<bool>* m_numbers;
};

QVector<bool> NumberColumns(const TDataPageInfo& info)
{
    QVector<bool> numbers;
    for (const TDataColumn& c : info.columns)
        numbers << (c.kind == TColumnKind::Number);
    return numbers;
}

const QVector<QVector<bool>>& AllNumberColumns()
{
    static const QVector<QVector<bool>> all = [] {
        QVector<QVector<bool>> v;
        for (const TDataPageInfo& info : DataPages())
            v << NumberColumns(info);
        return v;
    }();
    return all;
}

QTreeWidget* MakeList(const TDataPageInfo& info, QWidget* parent)
{
    auto* list = new QTreeWidget(parent);
    list->setObjectName(info.listName);
    list->setProperty("listView", true);
    list->setRootIsDecorated(false);
    list->setUniformRowHeights(true);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->setMouseTracking(true);  // hot tracking
    list->setAllColumnsShowFocus(true);
    list->setAlternatingRowColors(info.page == TDataPage::Log);  // the log has grid lines
    QStringList captions;
    for (const TDataColumn& c : info.columns)
        captions << c.caption;
    list->setHeaderLabels(captions);
    for (int i = 0; i < info.columns.size(); ++i) {
        const TDataColumn& c = info.columns.at(i);
        if (c.kind == TColumnKind::Number)
            list->headerItem()->setTextAlignment(i, Qt::AlignRight | Qt::AlignVCenter);
        list->setColumnWidth(i, c.width);
        list->setColumnHidden(i, c.width == 0);
    }
    list->header()->setStretchLastSection(false);
    list->header()->setSortIndicatorShown(true);
    // Sorting by a click on a heading; the rows arrive in the query's order.
    list->setSortingEnabled(false);
    QObject::connect(list->header(), &QHeaderView::sectionClicked, list, [list](int column) {
        const Qt::SortOrder order = list->sortColumn() == column && list->header()->sortIndicatorOrder() == Qt::AscendingOrder
                                        ? Qt::DescendingOrder
                                        : Qt::AscendingOrder;
        list->sortItems(column, order);
        list->header()->setSortIndicator(column, order);
    });
    return list;
}

void FillList(QTreeWidget* list, const QVector<QStringList>& rows, const QVector<bool>* numbers)
{
    list->clear();
    list->header()->setSortIndicator(-1, Qt::AscendingOrder);
    QList<QTreeWidgetItem*> items;
    items.reserve(rows.size());
    for (const QStringList& row : rows) {
        auto* item = new TDataItem(row, numbers);
        for (int i = 0; i < numbers->size(); ++i)
            if (numbers->at(i))
                item->setTextAlignment(i, Qt::AlignRight | Qt::AlignVCenter);
        items << item;
    }
    list->addTopLevelItems(items);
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
        QTreeWidget* list = MakeList(info, page);
        box->addWidget(list);
        m_lists << list;
        pgcData->addTab(page, info.caption);
    }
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
    connect(pgcData, &QTabWidget::currentChanged, this, [this] {
        if (m_shown)
            RefreshPage();
    });
}

void TfrmData::showEvent(QShowEvent* event)
{
    TfrmBase::showEvent(event);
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
    m_shown = true;
    if (pgcData->currentIndex() == static_cast<int>(page))
        RefreshPage();
    else
        pgcData->setCurrentIndex(static_cast<int>(page));
}

bool TfrmData::ReadPage(TDataPage page, const TFilterConditions& conditions)
{
    // A filtered query may look through every stored row: it shows that it works.
    QProgressDialog progress(this);
    progress.setObjectName(QStringLiteral("frmQueryProgress"));
    if (!conditions.isEmpty()) {
        progress.setLabelText(LangText(QStringLiteral("RPT_MSG_0001")));
        progress.setCancelButton(nullptr);
        progress.setRange(0, 0);
        progress.show();
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    QVector<QStringList> rows;
    const TDataRead read = ReadDataPage(page, conditions, &rows);
    progress.close();
    if (read != TDataRead::Ok)
        return false;
    const int index = static_cast<int>(page);
    FillList(m_lists.at(index), rows, &AllNumberColumns().at(index));
    return true;
}

bool TfrmData::RefreshPage()
{
    const TDataPage page = CurrentPage();
    return ReadPage(page, Conditions(page));
}

void TfrmData::Query()
{
    const TDataPage page = CurrentPage();
    QTreeWidget* list = List(page);
    QStringList captions;
    for (int i = 0; i < list->columnCount(); ++i)
        captions << list->headerItem()->text(i);
    TfrmFilter filter(DataPageInfo(page), captions, Conditions(page), this);
    if (filter.exec() != QDialog::Accepted)
        return;
    // Without a complete condition the page shows all its rows again.
    if (ReadPage(page, filter.Conditions()))
        m_conditions[static_cast<int>(page)] = filter.Conditions();
}

void TfrmData::Print()
{
    const TDataPage page = CurrentPage();
    const TDataPageInfo& info = DataPageInfo(page);
    PrintListView(List(page), pgcData->tabText(pgcData->currentIndex()), info.reportName, 1, info.landscape ? 1 : 0);
}
