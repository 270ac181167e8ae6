/*
 * Feeds a view from rows that arrive in parts. SetSource reads the first part itself; later parts
 * come through ReadPart, called by the view's fetchMore, by the idle timer, or by Row and ReadAll
 * when they need rows not read yet. ReadPart appends to m_rows and lets the source go once Read
 * returns false, so a null m_source means that nothing more will come. rowCount reports only rows
 * already read, while Count may give the announced total. Icon joins the two images of a row and
 * caches the result.
 */
#include "db/ui/uRowListModel.h"

#include <QPainter>
#include <QTimer>

#include <algorithm>
#include <numeric>

namespace {
// A row's place among others by one column: numbers by value with rows without a
// number first, other texts as the locale sorts them.
bool Less(const QString& a, const QString& b, bool number)
{
    if (number) {
        bool okA = false, okB = false;
        const qlonglong x = a.toLongLong(&okA);
        const qlonglong y = b.toLongLong(&okB);
        if (okA && okB)
            return x < y;
        // okB is true here just when a is the one without a number, which places it first. Two
        // texts without numbers fall through to the locale comparison.
        if (okA != okB)
            return okB;
    }
    return a.localeAwareCompare(b) < 0;
}

QString CellText(const TListRow& row, int column)
{
    return column == 0 ? row.Caption : row.SubItems.value(column - 1);
}
}  // namespace

TRowListModel::TRowListModel(QObject* parent) : QAbstractTableModel(parent) {}

TRowListModel::~TRowListModel() = default;

void TRowListModel::AddColumn(const QString& caption, bool number)
{
    beginInsertColumns(QModelIndex(), m_captions.size(), m_captions.size());
    m_captions << caption;
    m_numbers << number;
    endInsertColumns();
}

void TRowListModel::SetCaption(int column, const QString& caption)
{
    if (column < 0 || column >= m_captions.size())
        return;
    m_captions[column] = caption;
    emit headerDataChanged(Qt::Horizontal, column, column);
}

void TRowListModel::SetRows(QVector<TListRow> rows)
{
    beginResetModel();
    ++m_generation;
    m_source.reset();
    m_total = -1;
    m_rows = std::move(rows);
    endResetModel();
}

void TRowListModel::SetSource(std::unique_ptr<TListRowSource> source, int total)
{
    beginResetModel();
    ++m_generation;
    m_rows.clear();
    m_source = std::move(source);
    m_total = total;
    // Reading inside the reset lets views find the first part already in place. Rows delivered
    // along with a false result are kept; false only ends the reading.
    if (m_source && !m_source->Read(kPartRows, &m_rows))
        m_source.reset();
    endResetModel();
    ReadRestWhenIdle();
}

int TRowListModel::Count() const
{
    const int read = static_cast<int>(m_rows.size());
    // An announced total can be too low: with 1500 announced and 2000 read this gives 2000. An
    // unknown total of -1 likewise gives the rows read so far.
    return m_source ? qMax(m_total, read) : read;
}

const TListRow& TRowListModel::Row(int row)
{
    // Row 2500 with 1000 rows read takes two full parts. The loop relies on Read returning false
    // at the end; past the last row the shared empty row is returned.
    while (row >= m_rows.size() && m_source)
        ReadPart();
    static const TListRow none;
    return row >= 0 && row < m_rows.size() ? m_rows.at(row) : none;
}

QString TRowListModel::Text(int row, int column)
{
    if (row < 0 || row >= Count())
        return {};
    return CellText(Row(row), column);
}

void TRowListModel::ReadAll()
{
    while (m_source)
        ReadPart();
}

void TRowListModel::ReadPart()
{
    if (!m_source)
        return;
    QVector<TListRow> part;
    const bool more = m_source->Read(kPartRows, &part);
    if (!more)
        m_source.reset();
    if (part.isEmpty())
        return;
    const int first = static_cast<int>(m_rows.size());
    beginInsertRows(QModelIndex(), first, first + static_cast<int>(part.size()) - 1);
    m_rows.append(std::move(part));
    endInsertRows();
}

void TRowListModel::ReadRestWhenIdle()
{
    if (!m_source)
        return;
    const quint64 generation = m_generation;
    // Queues one part per pass of the event loop, so input and painting get their turn between
    // parts. With this as the context object, the call is dropped if the model is destroyed first.
    QTimer::singleShot(0, this, [this, generation] {
        if (generation != m_generation)
            return;
        ReadPart();
        ReadRestWhenIdle();
    });
}

void TRowListModel::SetImageSources(TImageSource state, TImageSource small, TImageSource large)
{
    m_state = std::move(state);
    m_small = std::move(small);
    m_large = std::move(large);
    m_icons.clear();
}

void TRowListModel::SetLarge(bool large)
{
    if (m_largeIcons == large)
        return;
    m_largeIcons = large;
    if (!m_rows.isEmpty())
        emit dataChanged(index(0, 0), index(static_cast<int>(m_rows.size()) - 1, 0), {Qt::DecorationRole});
}

int TRowListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

int TRowListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_captions.size());
}

QVariant TRowListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const TListRow& row = m_rows.at(index.row());
    switch (role) {
    case Qt::DisplayRole: return CellText(row, index.column());
    case Qt::DecorationRole:
        if (index.column() == 0 && (m_state || m_small || m_large))
            return Icon(row.StateImage, row.Image);
        return {};
    case Qt::TextAlignmentRole:
        if (IsNumberColumn(index.column()))
            return int(Qt::AlignRight | Qt::AlignVCenter);
        return {};
    default: return {};
    }
}

QVariant TRowListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= m_captions.size())
        return {};
    if (role == Qt::DisplayRole)
        return m_captions.at(section);
    if (role == Qt::TextAlignmentRole && IsNumberColumn(section))
        return int(Qt::AlignRight | Qt::AlignVCenter);
    return {};
}

Qt::ItemFlags TRowListModel::flags(const QModelIndex& index) const
{
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

bool TRowListModel::canFetchMore(const QModelIndex& parent) const { return !parent.isValid() && m_source; }

void TRowListModel::fetchMore(const QModelIndex& parent)
{
    if (!parent.isValid())
        ReadPart();
}

void TRowListModel::sort(int column, Qt::SortOrder order)
{
    if (column < 0 || column >= m_captions.size())
        return;
    // Has to finish before the layout change is announced, because it inserts rows. It also leaves
    // no later part to be appended out of order.
    ReadAll();
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const bool number = IsNumberColumn(column);
    QVector<int> sorted(m_rows.size());
    std::iota(sorted.begin(), sorted.end(), 0);
    QVector<QString> keys(m_rows.size());
    for (int r = 0; r < m_rows.size(); ++r)
        keys[r] = CellText(m_rows.at(r), column);
    // Descending order swaps the arguments instead of negating the result, so equal rows still
    // compare as equal and the stable sort keeps their order.
    std::stable_sort(sorted.begin(), sorted.end(), [&](int a, int b) {
        return order == Qt::AscendingOrder ? Less(keys.at(a), keys.at(b), number) : Less(keys.at(b), keys.at(a), number);
    });
    QVector<TListRow> rows;
    rows.reserve(m_rows.size());
    // The inverse of sorted: captions c, a, b give sorted = 1, 2, 0 and placeOf = 2, 0, 1, so an
    // index held on old row 0 moves to row 2.
    QVector<int> placeOf(m_rows.size());
    for (int i = 0; i < sorted.size(); ++i) {
        placeOf[sorted.at(i)] = i;
        rows.append(std::move(m_rows[sorted.at(i)]));
    }
    m_rows = std::move(rows);
    // Taken after layoutAboutToBeChanged, because views may create persistent indexes while
    // handling that signal.
    const QModelIndexList before = persistentIndexList();
    QModelIndexList after;
    after.reserve(before.size());
    for (const QModelIndex& i : before)
        after << index(placeOf.at(i.row()), i.column());
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

// The state image and the image side by side, built once per combination.
QPixmap TRowListModel::Icon(int state, int image) const
{
    // Bit 24 holds the size, the bits from 12 up the state and the lower 12 the image, the last
    // two raised by one so that -1 becomes 0. State 3 with image 24 in small size gives 4 * 4096 +
    // 25 = 16409. An image index above 4094 would spill into the bits of the state.
    const quint32 key = (m_largeIcons ? 1u << 24 : 0u) | quint32(state + 1) << 12 | quint32(image + 1);
    const auto it = m_icons.constFind(key);
    if (it != m_icons.constEnd())
        return it.value();
    const QPixmap s = state >= 0 && m_state ? m_state(state) : QPixmap();
    const TImageSource& source = m_largeIcons ? m_large : m_small;
    const QPixmap i = image >= 0 && source ? source(image) : QPixmap();
    const int side = m_largeIcons ? 32 : 16;
    const int sw = s.isNull() ? 0 : 16;
    const int iw = i.isNull() ? 0 : side;
    // Both images together take 16 + 2 + 16 = 34 by 16 pixels, or 50 by 32 in large mode. With
    // neither, one transparent column remains, since a pixmap of width 0 is null and cannot be
    // painted on.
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
