#pragma once
// The room list: one model shown in the four classic view styles (large icons,
// small icons, list, report). Icon styles use a list view, the report style a tree
// view; both share the model and the selection. Read only, whole-row selection.
// The rows may come from a source a part at a time (TRowListModel).
#include "config/ui/uControls.h"
#include "db/ui/uRowListModel.h"

#include <QPixmap>
#include <QStackedWidget>
#include <QStringList>
#include <QVector>
#include <functional>

class QListView;
class QMenu;
class QTreeView;

class TListView : public QStackedWidget, public ILanguageColumns {
    Q_OBJECT
public:
    static constexpr int vsIcon = 0, vsSmallIcon = 1, vsList = 2, vsReport = 3;

    // Caption, texts of columns 1..n, the state image (shown left of the image), the image.
    using TItem = TListRow;

    // Images by index: state images, small images (16 px) and large images (32 px).
    using TImageSource = TRowListModel::TImageSource;

    explicit TListView(const QString& objectName, QWidget* parent = nullptr);
    ~TListView() override;

    void AddColumn(const QString& caption, int width);
    int ColumnCount() const;
    QString ColumnCaption(int column) const;

    int LanguageColumnCount() const override { return ColumnCount(); }
    QString LanguageColumnCaption(int i) const override { return ColumnCaption(i); }
    void SetLanguageColumnCaption(int i, const QString& caption) override;

    void SetImageSources(TImageSource state, TImageSource small, TImageSource large);

    // Replaces every item in one pass.
    void SetItems(QVector<TItem> items);
    // Replaces the items by those of source, read a part at a time; total is their
    // number when known (-1 when not).
    void SetSource(std::unique_ptr<TListRowSource> source, int total);
    void Clear();
    // Every item, also those not read yet; Item and Text read up to the row first
    // (an item's reference holds until further items are read).
    int Count() const;
    const TItem& Item(int row) const;
    // Text of a cell: column 0 the caption, above it the sub-items.
    QString Text(int row, int column) const;

    int ViewStyle() const { return m_style; }
    // Any value outside 0..3 gives the report style.
    void SetViewStyle(int style);

    int SelectedRow() const;  // -1 when none
    void SelectRow(int row);

    // The popup menu of the list; nullptr detaches it.
    void SetPopupMenu(QMenu* menu) { m_popup = menu; }
    QMenu* PopupMenu() const { return m_popup; }

    QTreeView* ReportView() const { return m_report; }

signals:
    void SelectionChanged(int row);
    void ItemDoubleClicked(int row);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ShowPopup(QWidget* view, const QPoint& pos);

    TRowListModel* m_model;
    QTreeView* m_report;
    QListView* m_icons;
    QMenu* m_popup = nullptr;
    int m_style = vsReport;
};
