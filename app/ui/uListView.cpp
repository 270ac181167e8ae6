/*
 * Shows one row model in two stacked views: a tree view for the report style and a list view for
 * the other styles. Both use the report's selection model, so the selected row survives a change
 * of style and the selection methods ask that one only. Rows are given as a ready set or as a
 * source with its total. The owner learns of a choice through SelectionChanged and
 * ItemDoubleClicked, both of which carry a row number.
 */
#include "app/ui/uListView.h"


#include <QHeaderView>
#include <QKeyEvent>
#include <QListView>
#include <QMenu>
#include <QShortcut>
#include <QTreeView>

TListView::TListView(const QString& objectName, QWidget* parent)
    : QStackedWidget(parent), m_model(new TRowListModel(this)), m_report(new QTreeView(this)), m_icons(new QListView(this))
{
    setObjectName(objectName);
    m_report->setObjectName(objectName + QStringLiteral("_report"));
    m_icons->setObjectName(objectName + QStringLiteral("_icons"));

    m_report->setModel(m_model);
    m_report->setRootIsDecorated(false);
    m_report->setItemsExpandable(false);
    m_report->setUniformRowHeights(true);
    m_report->setAllColumnsShowFocus(true);
    m_report->setSortingEnabled(false);
    m_report->header()->setStretchLastSection(false);
    m_report->header()->setSectionsMovable(false);

    m_icons->setModel(m_model);
    // Must come after setModel, which gives the view a new selection model of its own and would
    // undo the sharing.
    m_icons->setSelectionModel(m_report->selectionModel());
    m_icons->setUniformItemSizes(true);
    // Items are laid out 500 at a time between events, so a long list does not hold up the window.
    m_icons->setLayoutMode(QListView::Batched);
    m_icons->setBatchSize(500);
    m_icons->setMovement(QListView::Static);
    m_icons->setResizeMode(QListView::Adjust);
    m_icons->setWrapping(true);

    for (QAbstractItemView* v : {static_cast<QAbstractItemView*>(m_report), static_cast<QAbstractItemView*>(m_icons)}) {
        v->setEditTriggers(QAbstractItemView::NoEditTriggers);
        v->setSelectionBehavior(QAbstractItemView::SelectRows);
        v->setSelectionMode(QAbstractItemView::SingleSelection);
        v->setMouseTracking(true);  // hot tracking
        v->viewport()->setAttribute(Qt::WA_Hover);
        v->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(v, &QAbstractItemView::customContextMenuRequested, this,
                [this, v](const QPoint& pos) { ShowPopup(v, pos); });
        // The pop-up menu by the keyboard too (the menu key, Shift+F10), at the
        // current row.
        v->installEventFilter(this);  // Return on a row
        for (const QKeySequence& keys : {QKeySequence(Qt::Key_Menu), QKeySequence(Qt::SHIFT | Qt::Key_F10)}) {
            // The shortcut is limited to one view and its children, so the same keys on both views
            // do not clash.
            auto* shortcut = new QShortcut(keys, v, nullptr, nullptr, Qt::WidgetWithChildrenShortcut);
            connect(shortcut, &QShortcut::activated, this, [this, v] {
                // With no current row the rectangle is not valid, and the menu opens in the middle
                // of the view.
                const QRect at = v->visualRect(v->currentIndex());
                ShowPopup(v, at.isValid() ? at.center() : v->viewport()->rect().center());
            });
        }
        connect(v, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& i) {
            if (i.isValid())
                emit ItemDoubleClicked(i.row());
        });
        addWidget(v);
    }
    // Connected once, on the shared selection model, so a change made in either view is emitted a
    // single time; -1 stands for no row.
    connect(m_report->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { emit SelectionChanged(SelectedRow()); });
    // The row the arrows move to is the one selected (the room the actions take).
    connect(m_report->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                QItemSelectionModel* sel = m_report->selectionModel();
                // A row that is already selected is left alone, so the selection is not set a
                // second time.
                if (current.isValid() && !sel->isRowSelected(current.row(), QModelIndex()))
                    sel->select(current, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
            });
    SetViewStyle(vsReport);
}

TListView::~TListView() = default;

void TListView::AddColumn(const QString& caption, int width)
{
    m_model->AddColumn(caption);
    // The model must have the column first: the new index is the count less one, so the second
    // column added is index 1. Widths matter to the report only.
    m_report->setColumnWidth(m_model->columnCount() - 1, width);
}

int TListView::ColumnCount() const { return m_model->columnCount(); }
QString TListView::ColumnCaption(int column) const { return m_model->Caption(column); }
void TListView::SetLanguageColumnCaption(int i, const QString& caption) { m_model->SetCaption(i, caption); }

void TListView::SetImageSources(TImageSource state, TImageSource small, TImageSource large)
{
    m_model->SetImageSources(std::move(state), std::move(small), std::move(large));
}

void TListView::SetItems(QVector<TItem> items)
{
    // The former state is put back rather than true, so a caller that has switched updates off
    // around several calls keeps them off.
    const bool updates = updatesEnabled();
    setUpdatesEnabled(false);
    m_model->SetRows(std::move(items));
    setUpdatesEnabled(updates);
}

void TListView::SetSource(std::unique_ptr<TListRowSource> source, int total)
{
    const bool updates = updatesEnabled();
    setUpdatesEnabled(false);
    m_model->SetSource(std::move(source), total);
    setUpdatesEnabled(updates);
}

void TListView::Clear() { SetItems({}); }
int TListView::Count() const { return m_model->Count(); }
const TListView::TItem& TListView::Item(int row) const { return m_model->Row(row); }
QString TListView::Text(int row, int column) const { return m_model->Text(row, column); }

void TListView::SetViewStyle(int style)
{
    // A style outside the known range becomes the report, and m_style holds the corrected value.
    if (style < vsIcon || style > vsReport)
        style = vsReport;
    m_style = style;
    switch (style) {
    case vsIcon:
        m_icons->setViewMode(QListView::IconMode);
        m_icons->setFlow(QListView::LeftToRight);
        m_icons->setIconSize(QSize(50, 32));
        m_icons->setGridSize(QSize(96, 64));
        m_icons->setSpacing(4);
        break;
    case vsSmallIcon:
    case vsList:
        m_icons->setViewMode(QListView::ListMode);
        // Small icons run in rows, the list style in columns.
        m_icons->setFlow(style == vsSmallIcon ? QListView::LeftToRight : QListView::TopToBottom);
        m_icons->setIconSize(QSize(34, 16));
        m_icons->setGridSize(QSize(style == vsSmallIcon ? 120 : 150, 20));
        m_icons->setSpacing(0);
        break;
    default:
        break;
    }
    m_icons->setWrapping(true);
    m_model->SetLarge(style == vsIcon);
    // The three styles other than the report share m_icons, which is set up above before it is
    // brought to the front.
    setCurrentWidget(style == vsReport ? static_cast<QWidget*>(m_report) : m_icons);
}

int TListView::SelectedRow() const
{
    const QModelIndexList rows = m_report->selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.first().row();
}

void TListView::SelectRow(int row)
{
    QItemSelectionModel* sel = m_report->selectionModel();
    // A row outside the list clears the selection, so the -1 that SelectedRow() returns for no row
    // can be passed back here.
    if (row < 0 || row >= Count()) {
        sel->clearSelection();
        return;
    }
    m_model->Row(row);  // read up to it
    const QModelIndex i = m_model->index(row, 0);
    sel->setCurrentIndex(i, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void TListView::ShowPopup(QWidget* view, const QPoint& pos)
{
    if (!m_popup)
        return;
    auto* v = static_cast<QAbstractItemView*>(view);
    // The position is relative to the viewport, not to the whole view with its header, so it is
    // mapped from there.
    m_popup->popup(v->viewport()->mapToGlobal(pos));
}

bool TListView::eventFilter(QObject* watched, QEvent* event)
{
    // Return on a row opens it, as a double-click does.
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        auto* view = qobject_cast<QAbstractItemView*>(watched);
        if (view && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && key->modifiers() == Qt::NoModifier &&
            view->currentIndex().isValid()) {
            emit ItemDoubleClicked(view->currentIndex().row());
            // Returning true ends the key's handling here, so the view does not act on it as well.
            return true;
        }
    }
    return QStackedWidget::eventFilter(watched, event);
}
