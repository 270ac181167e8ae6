#pragma once
// The model of a read-only list of stored rows (the main window's room list, the
// pages of the data query). Its rows come from a source a part at a time: the first
// part at once, the others as the view scrolls down to them and, so that the
// source's statement does not stay open, in the idle moments after. A list of
// tens of thousands of rows thus shows its first screen without waiting for the
// rest. Whoever asks for a row not read yet (Row, Text, ReadAll) has it read first.
#include <QAbstractTableModel>
#include <QHash>
#include <QPixmap>
#include <QStringList>
#include <QVector>

#include <functional>
#include <memory>

// One row: its caption (column 0), the texts of the further columns, and the
// indexes of the images shown left of the caption (-1: none).
struct TListRow {
    QString Caption;
    QStringList SubItems;
    int StateImage = -1;
    int Image = -1;
};

// Where the rows come from.
class TListRowSource {
public:
    virtual ~TListRowSource() = default;
    // Appends up to max further rows; false when it has no more (or failed).
    virtual bool Read(int max, QVector<TListRow>* rows) = 0;
};

class TRowListModel : public QAbstractTableModel {
public:
    explicit TRowListModel(QObject* parent = nullptr);
    ~TRowListModel() override;

    // Rows read at a time.
    static constexpr int kPartRows = 1000;

    // A column; number columns sort by value and stand right-aligned.
    void AddColumn(const QString& caption, bool number = false);
    void SetCaption(int column, const QString& caption);
    QString Caption(int column) const { return m_captions.value(column); }
    bool IsNumberColumn(int column) const { return m_numbers.value(column); }

    // Replaces every row at once.
    void SetRows(QVector<TListRow> rows);
    // Replaces the rows by those of source; the first part is read now. total is the
    // number of rows the source will give when known (-1: not known).
    void SetSource(std::unique_ptr<TListRowSource> source, int total = -1);
    void Clear() { SetRows({}); }

    // Every row: the source's total while it is still being read, else the rows read.
    int Count() const;
    // The row (read first when it is not yet); row must be below Count(). The
    // reference holds until further rows are read or the rows are replaced.
    const TListRow& Row(int row);
    // The text of a cell: column 0 the caption, above it the sub-items; empty
    // outside the rows.
    QString Text(int row, int column);
    // Reads the rows still to come.
    void ReadAll();

    // Images by index: state images, small images (16 px) and large images (32 px).
    using TImageSource = std::function<QPixmap(int index)>;
    void SetImageSources(TImageSource state, TImageSource small, TImageSource large);
    void SetLarge(bool large);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;
    // Reads every row and sorts them: number columns by value (rows without a
    // number first), the others as text. Rows of equal value keep their order.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

private:
    void ReadPart();
    void ReadRestWhenIdle();
    QPixmap Icon(int state, int image) const;

    QStringList m_captions;
    QVector<bool> m_numbers;
    QVector<TListRow> m_rows;
    std::unique_ptr<TListRowSource> m_source;
    int m_total = -1;
    quint64 m_generation = 0;  // a new source makes the idle reads of the old one void
    TImageSource m_state, m_small, m_large;
    bool m_largeIcons = false;
    mutable QHash<quint32, QPixmap> m_icons;
};
