#pragma once
// A combo box whose drop-down is a tree. Any node can be picked; the box shows the
// caption (and image) of the picked node. A text that names no node can still be
// shown, with no node picked.
#include <QComboBox>
#include <QPair>
#include <QPersistentModelIndex>
#include <QVector>

#include <functional>

class QFrame;
class QTreeWidget;
class QTreeWidgetItem;

// The two strings of a node (block number and floor number, section number and code ...).
constexpr int kFirstStringRole = Qt::UserRole + 1;
constexpr int kSecondStringRole = Qt::UserRole + 2;
// The indexes into the small image list of a node's image and selected image.
constexpr int kImageIndexRole = Qt::UserRole + 3;
constexpr int kSelectedImageRole = Qt::UserRole + 4;

// Adds one node (a top-level node when parent is null; a node of no tree yet when
// both are null) with its caption, its two strings and its images; selectedImage < 0
// means the same image when selected.
QTreeWidgetItem* AddTreeNode(QTreeWidget* tree, QTreeWidgetItem* parent, const QString& caption,
                             const QString& first, const QString& second, int image,
                             int selectedImage = -1);

class TTreeCombo : public QComboBox {
    Q_OBJECT
public:
    explicit TTreeCombo(const QString& objectName = QString(), QWidget* parent = nullptr);
    ~TTreeCombo() override;

    // The tree of the drop-down; fill it directly or through the fill routines.
    QTreeWidget* Tree() const;
    // Removes every node and the shown text.
    void Clear();

    // The picked node, or null when none is (also after the node was removed).
    QTreeWidgetItem* SelectedItem() const;
    // Picks a node of this tree; null (or a node of another tree) picks none and
    // clears the text.
    void SetSelectedItem(QTreeWidgetItem* item);
    // The two strings of the picked node (empty when none is picked).
    QString FirstString() const;
    QString SecondString() const;

    // The text shown in the box.
    QString Text() const;
    // Picks the first node (in tree order) with this caption; when there is none the
    // text is shown with no node picked.
    void SetText(const QString& text);
    // The first node in tree order with this caption, or null (children not yet made
    // are searched as well, and the found one's are made).
    QTreeWidgetItem* FindCaption(const QString& caption) const;

    // Children made only when their parent is first opened or searched, so that a
    // tree of tens of thousands of nodes is not built up front. The parent shows
    // that it can be opened.
    struct TLazyNode {
        QString Caption;
        QString First;
        QString Second;
        int Image = -1;
    };
    // Children read only when their parent is first opened or searched: load fills
    // them in and returns false when it failed (it is then asked again next time,
    // and a search stops there).
    using TChildLoader = std::function<bool(QVector<TLazyNode>* children)>;
    void SetChildLoader(QTreeWidgetItem* parent, TChildLoader load);
    // Makes the children of parent that are still to be made.
    void MakeChildren(QTreeWidgetItem* parent) const;
    // Tells a search which parents with children still to be read can hold a node of
    // a caption: their two strings; false when it cannot tell (every such parent is
    // then read). Clear drops it.
    using TCaptionLocator = std::function<bool(const QString& caption, QVector<QPair<QString, QString>>* parents)>;
    void SetCaptionLocator(TCaptionLocator locate) { m_locate = std::move(locate); }

    void showPopup() override;
    void hidePopup() override;
    bool PopupVisible() const;

signals:
    // The picked node or the shown text changed (by the user or by the program).
    void SelectionChanged(QTreeWidgetItem* item);
    // The user picked a node in the drop-down.
    void ItemPicked(QTreeWidgetItem* item);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Show(QTreeWidgetItem* item, const QString& text);
    void PickFromPopup(QTreeWidgetItem* item);
    void DropRemovedSelection();
    // Turns parent's loader into children still to be made; false when it failed.
    bool LoadChildren(QTreeWidgetItem* parent) const;

    QFrame* m_popup;
    class TPopupTree* m_tree;
    QPersistentModelIndex m_selected;
    TCaptionLocator m_locate;
    bool m_nodePicked = false;  // m_selected was set from a node
};
