#include "app/ui/uListView.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QHeaderView>
#include <QListView>
#include <QMenu>
#include <QPainter>
#include <QTreeView>

// The items and columns of the list, with the composed icons cached per
// combination of state image and image.
class TListModel : public QAbstractTableModel {
public:
    explicit TListModel(QObject* parent) : QAbstractTableModel(parent) {}

    int rowCount(const QModelIndex& parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : m_items.size();
    }
    int columnCount(const QModelIndex& parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : m_captions.size();
    }

    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid() || index.row() >= m_items.size())
            return {};
        const TListView::TItem& item = m_items.at(index.row());
        if (role == Qt::DisplayRole)
            return Text(item, index.column());
        if (role == Qt::DecorationRole && index.column() == 0)
            return Icon(item.StateImage, item.Image);
        return {};
    }

    QVariant headerData(int section, Qt::Orientation o, int role) const override
    {
        if (o == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < m_captions.size())
            return m_captions.at(section);
        return {};
    }

    Qt::ItemFlags flags(const QModelIndex& index) const override
    {
        return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
    }

    static QString Text(const TListView::TItem& item, int column)
    {
        return column == 0 ? item.Caption : item.SubItems.value(column - 1);
    }

    void AddColumn(const QString& caption)
    {
        beginInsertColumns(QModelIndex(), m_captions.size(), m_captions.size());
        m_captions << caption;
        endInsertColumns();
    }
    void SetCaption(int i, const QString& caption)
    {
        if (i < 0 || i >= m_captions.size())
            return;
        m_captions[i] = caption;
        emit headerDataChanged(Qt::Horizontal, i, i);
    }
    const QStringList& Captions() const { return m_captions; }

    void SetItems(QVector<TListView::TItem> items)
    {
        beginResetModel();
        m_items = std::move(items);
        endResetModel();
    }
    const QVector<TListView::TItem>& Items() const { return m_items; }

    void SetImageSources(TListView::TImageSource state, TListView::TImageSource small, TListView::TImageSource large)
    {
        m_state = std::move(state);
        m_small = std::move(small);
        m_large = std::move(large);
        m_icons.clear();
    }

    void SetLarge(bool large)
    {
        if (m_largeIcons == large)
            return;
        m_largeIcons = large;
        if (!m_items.isEmpty())
            emit dataChanged(index(0, 0), index(m_items.size() - 1, 0), {Qt::DecorationRole});
    }

private:
    // The state image and the image side by side, built once per combination.
    QPixmap Icon(int state, int image) const
    {
        const quint32 key = (m_largeIcons ? 1u << 24 : 0u) | quint32(state + 1) << 12 | quint32(image + 1);
        const auto it = m_icons.constFind(key);
        if (it != m_icons.constEnd())
            return it.value();
        const QPixmap s = state >= 0 && m_state ? m_state(state) : QPixmap();
        const TListView::TImageSource& source = m_largeIcons ? m_large : m_small;
        const QPixmap i = image >= 0 && source ? source(image) : QPixmap();
        const int side = m_largeIcons ? 32 : 16;
        const int sw = s.isNull() ? 0 : 16;
        const int iw = i.isNull() ? 0 : side;
        QPixmap out(qMax(1, sw + iw + (sw && iw ? 2 : 0)), side);
        out.fill(Qt::transparent);
        QPainter p(&out);
        if (sw)
            p.drawPixmap(QRect(0, (side - 16) / 2, 16, 16), s);
        if (iw)
            p.drawPixmap(QRect(out.width() - iw, 0, iw, side), i);
        p.end();
        m_icons.insert(key, out);
        return out;
    }

    QStringList m_captions;
    QVector<TListView::TItem> m_items;
    TListView::TImageSource m_state, m_small, m_large;
    bool m_largeIcons = false;
    mutable QHash<quint32, QPixmap> m_icons;
};

TListView::TListView(const QString& objectName, QWidget* parent)
    : QStackedWidget(parent), m_model(new TListModel(this)), m_report(new QTreeView(this)), m_icons(new QListView(this))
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
    m_icons->setSelectionModel(m_report->selectionModel());
    m_icons->setUniformItemSizes(true);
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
        connect(v, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& i) {
            if (i.isValid())
                emit ItemDoubleClicked(i.row());
        });
        addWidget(v);
    }
    connect(m_report->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { emit SelectionChanged(SelectedRow()); });
    SetViewStyle(vsReport);
}

TListView::~TListView() = default;

void TListView::AddColumn(const QString& caption, int width)
{
    m_model->AddColumn(caption);
    m_report->setColumnWidth(m_model->columnCount() - 1, width);
}

int TListView::ColumnCount() const { return m_model->columnCount(); }
int TListView::ColumnWidth(int column) const { return m_report->columnWidth(column); }
QString TListView::ColumnCaption(int column) const { return m_model->Captions().value(column); }
void TListView::SetLanguageColumnCaption(int i, const QString& caption) { m_model->SetCaption(i, caption); }

void TListView::SetImageSources(TImageSource state, TImageSource small, TImageSource large)
{
    m_model->SetImageSources(std::move(state), std::move(small), std::move(large));
}

void TListView::SetItems(QVector<TItem> items)
{
    const bool updates = updatesEnabled();
    setUpdatesEnabled(false);
    m_model->SetItems(std::move(items));
    setUpdatesEnabled(updates);
}

void TListView::Clear() { SetItems({}); }
int TListView::Count() const { return m_model->Items().size(); }
const TListView::TItem& TListView::Item(int row) const { return m_model->Items().at(row); }

QString TListView::Text(int row, int column) const
{
    if (row < 0 || row >= Count())
        return {};
    return TListModel::Text(Item(row), column);
}

void TListView::SetViewStyle(int style)
{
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
    if (row < 0 || row >= Count()) {
        sel->clearSelection();
        return;
    }
    const QModelIndex i = m_model->index(row, 0);
    sel->setCurrentIndex(i, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void TListView::ShowPopup(QWidget* view, const QPoint& pos)
{
    if (!m_popup)
        return;
    auto* v = static_cast<QAbstractItemView*>(view);
    m_popup->popup(v->viewport()->mapToGlobal(pos));
}
