/*
 * Drives a combo box with one entry from a tree in a popup frame. Picks, texts set by the program
 * and removals of the picked node all end in Show, which keeps the persistent index, the box and
 * the tree's current node in step and decides whether the change is signalled. Children can pass
 * through three stages: a loader stored on the parent, then a list of plain node data in its
 * place, then real tree items. Opening a parent runs all the stages, while a search makes items
 * only under the parent where it finds the caption.
 */
#include "db/ui/uTreeCombo.h"

#include "db/ui/uImageList.h"

#include <QApplication>
#include <QFrame>
#include <QHeaderView>
#include <QMouseEvent>
#include <QScreen>
#include <QTreeWidget>
#include <QVBoxLayout>

// The drop-down tree; it only opens up the item/index mapping so that the picked
// node can be held as a persistent index (which a removal of the node invalidates).
class TPopupTree : public QTreeWidget {
public:
    using QTreeWidget::QTreeWidget;
    using QTreeWidget::indexFromItem;
    using QTreeWidget::itemFromIndex;
};

TTreeCombo::TTreeCombo(const QString& objectName, QWidget* parent)
    : QComboBox(parent), m_popup(new QFrame(this, Qt::Popup)), m_tree(new TPopupTree(m_popup))
{
    setObjectName(objectName);
    qRegisterMetaType<QTreeWidgetItem*>();  // the signals carry nodes, also queued
    m_popup->setFrameShape(QFrame::StyledPanel);
    auto* layout = new QVBoxLayout(m_popup);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_tree);
    m_popup->installEventFilter(this);

    m_tree->setHeaderHidden(true);
    m_tree->setColumnCount(1);
    m_tree->setUniformRowHeights(true);
    m_tree->setSelectionMode(QAbstractItemView::SingleSelection);
    connect(m_tree, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) { PickFromPopup(item); });
    connect(m_tree, &QTreeWidget::itemActivated, this, [this](QTreeWidgetItem* item) { PickFromPopup(item); });
    connect(m_tree, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* item) { MakeChildren(item); });
    QAbstractItemModel* model = m_tree->model();
    // Qt invalidates persistent indexes before it sends these two signals, so the slot can tell
    // from m_selected whether the picked node went.
    connect(model, &QAbstractItemModel::rowsRemoved, this, &TTreeCombo::DropRemovedSelection);
    connect(model, &QAbstractItemModel::modelReset, this, &TTreeCombo::DropRemovedSelection);

    addItem(QString());  // the one entry of the box holds what is shown
}

TTreeCombo::~TTreeCombo()
{
    // The tree's removals must not reach this box while it is being taken apart.
    disconnect(m_tree->model(), nullptr, this, nullptr);
    // Deleted here and not left to the QObject base, so that the tree goes while this object's
    // members still exist.
    delete m_popup;
}

QTreeWidget* TTreeCombo::Tree() const { return m_tree; }

void TTreeCombo::Clear()
{
    m_locate = nullptr;
    m_tree->clear();
    // Needed for a text shown without a node, which the reset of the tree leaves alone. If the
    // reset already dropped a picked node, Show finds nothing changed and sends no second signal.
    SetSelectedItem(nullptr);
}

QTreeWidgetItem* TTreeCombo::SelectedItem() const
{
    return m_selected.isValid() ? m_tree->itemFromIndex(m_selected) : nullptr;
}

void TTreeCombo::SetSelectedItem(QTreeWidgetItem* item)
{
    if (item && item->treeWidget() != m_tree)
        item = nullptr;
    Show(item, item ? item->text(0) : QString());
}

QString TTreeCombo::FirstString() const
{
    const QTreeWidgetItem* item = SelectedItem();
    return item ? item->data(0, kFirstStringRole).toString() : QString();
}

QString TTreeCombo::SecondString() const
{
    const QTreeWidgetItem* item = SelectedItem();
    return item ? item->data(0, kSecondStringRole).toString() : QString();
}

QString TTreeCombo::Text() const { return itemText(0); }

void TTreeCombo::SetText(const QString& text)
{
    // An empty text picks nothing, even where a node has no caption.
    Show(text.isEmpty() ? nullptr : FindCaption(text), text);
}

namespace {
// The children still to be made, kept on their parent (they go when it goes).
constexpr int kLazyChildrenRole = Qt::UserRole + 20;
// The loader of children still to be read, kept on their parent as well.
constexpr int kChildLoaderRole = Qt::UserRole + 21;
using TLazyNodes = QVector<TTreeCombo::TLazyNode>;
// Gives the loader a type of its own that a QVariant can carry.
struct TLoaderHolder {
    TTreeCombo::TChildLoader Load;
};

// The result points into *holder, so it is good only while the caller keeps that variant
// unchanged; null when the node has no list.
const TLazyNodes* LazyChildren(const QTreeWidgetItem* item, QVariant* holder)
{
    *holder = item->data(0, kLazyChildrenRole);
    return holder->canConvert<TLazyNodes>() ? static_cast<const TLazyNodes*>(holder->constData()) : nullptr;
}
}  // namespace
// The macro specialises a Qt template and so has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(TLoaderHolder)

QTreeWidgetItem* TTreeCombo::FindCaption(const QString& caption) const
{
    // Parents whose children are still to be read are read only where the locator
    // says the caption can be.
    QVector<QPair<QString, QString>> located;
    // True with an empty list means that no unread parent can hold the caption, so all of them are
    // skipped.
    const bool known = m_locate && m_locate(caption, &located);
    for (QTreeWidgetItemIterator it(m_tree); *it; ++it) {
        if ((*it)->text(0) == caption)
            return *it;
        const bool pending = (*it)->data(0, kChildLoaderRole).isValid();
        if (pending && known &&
            !located.contains({(*it)->data(0, kFirstStringRole).toString(), (*it)->data(0, kSecondStringRole).toString()}))
            continue;
        // A failed read ends the search, since the first match could be among the children that
        // could not be read.
        if (!LoadChildren(*it))
            return nullptr;
        QVariant holder;
        const TLazyNodes* lazy = LazyChildren(*it, &holder);
        if (!lazy)
            continue;
        for (int i = 0; i < lazy->size(); ++i)
            if (lazy->at(i).Caption == caption) {
                QTreeWidgetItem* parent = *it;
                // New children are appended after the existing ones: with 2 there already, entry 3
                // of the list becomes child 5. Returning at once also means the iterator never
                // runs on over the changed tree.
                const int before = parent->childCount();
                MakeChildren(parent);
                return parent->child(before + i);
            }
    }
    return nullptr;
}

void TTreeCombo::SetChildLoader(QTreeWidgetItem* parent, TChildLoader load)
{
    if (!parent || !load)
        return;
    parent->setData(0, kChildLoaderRole, QVariant::fromValue(TLoaderHolder{std::move(load)}));
    // Without children Qt would show no expander, and the expansion that starts the load could not
    // be asked for.
    parent->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
}

// Gives true when there is no loader, so it can be called again at no cost. The loader is removed
// only after it succeeded; on failure it stays for the next try and whatever it had filled in is
// dropped.
bool TTreeCombo::LoadChildren(QTreeWidgetItem* parent) const
{
    const QVariant holder = parent->data(0, kChildLoaderRole);
    if (!holder.canConvert<TLoaderHolder>())
        return true;
    TLazyNodes children;
    if (!holder.value<TLoaderHolder>().Load(&children))
        return false;
    parent->setData(0, kChildLoaderRole, QVariant());
    if (children.isEmpty())
        parent->setChildIndicatorPolicy(QTreeWidgetItem::DontShowIndicatorWhenChildless);
    else
        parent->setData(0, kLazyChildrenRole, QVariant::fromValue(children));
    return true;
}

void TTreeCombo::MakeChildren(QTreeWidgetItem* parent) const
{
    if (parent && !LoadChildren(parent))
        return;
    QVariant holder;
    const TLazyNodes* lazy = parent ? LazyChildren(parent, &holder) : nullptr;
    if (!lazy)
        return;
    // The items are built outside the tree and added in one go, so the view handles one insertion
    // instead of one for each node.
    QList<QTreeWidgetItem*> made;
    made.reserve(lazy->size());
    for (const TLazyNode& n : *lazy)
        made << AddTreeNode(nullptr, nullptr, n.Caption, n.First, n.Second, n.Image);
    // Cleared before the items go in, so that opening the parent again does not add them twice.
    parent->setData(0, kLazyChildrenRole, QVariant());
    parent->setChildIndicatorPolicy(QTreeWidgetItem::DontShowIndicatorWhenChildless);
    parent->addChildren(made);
}

void TTreeCombo::Show(QTreeWidgetItem* item, const QString& text)
{
    // Both old values have to be read before m_selected and the entry are overwritten, as the
    // comparison at the end needs them.
    QTreeWidgetItem* before = SelectedItem();
    const QString beforeText = Text();
    m_selected = item ? QPersistentModelIndex(m_tree->indexFromItem(item)) : QPersistentModelIndex();
    // Tells an index that became invalid through a removal from one that was never set.
    m_nodePicked = item != nullptr;
    if (count() == 0)
        addItem(QString());
    setItemText(0, text);
    setItemIcon(0, item ? item->icon(0) : QIcon());
    setCurrentIndex(0);
    if (item) {
        m_tree->setCurrentItem(item);
    } else {
        m_tree->setCurrentItem(nullptr);
        m_tree->clearSelection();
    }
    // Two nodes with the same caption still count as a change; picking the same node again does
    // not.
    if (before != item || beforeText != text)
        emit SelectionChanged(item);
}

// The popup closes first, so slots run with the drop-down gone. ItemPicked follows
// SelectionChanged and is sent even when the same node is picked again.
void TTreeCombo::PickFromPopup(QTreeWidgetItem* item)
{
    if (!item)
        return;
    hidePopup();
    SetSelectedItem(item);
    emit ItemPicked(item);
}

// Runs after every removal, but acts only when the picked node or one above it went; a text shown
// without a node stays.
void TTreeCombo::DropRemovedSelection()
{
    // The picked node was removed from the tree: nothing is picked any more.
    if (m_nodePicked && !m_selected.isValid())
        Show(nullptr, QString());
}

void TTreeCombo::showPopup()
{
    if (QTreeWidgetItem* item = SelectedItem()) {
        // Every ancestor has to be open before the tree can scroll to the node.
        for (QTreeWidgetItem* p = item->parent(); p; p = p->parent())
            p->setExpanded(true);
        m_tree->setCurrentItem(item);
        m_tree->scrollToItem(item);
    }
    const int width = qMax(this->width(), 220);
    // Room for about 15 rows: 20 pixel rows give 304, 30 pixel rows give 454, cut to 400. An empty
    // tree has a row hint of -1, which gives -11 and so the minimum of 120.
    const int height = qBound(120, m_tree->sizeHintForRow(0) * 15 + 4, 400);
    QPoint pos = mapToGlobal(QPoint(0, this->height()));
    if (const QScreen* screen = this->screen()) {
        const QRect area = screen->availableGeometry();
        // Without room below the box, the popup opens upwards from its top edge.
        if (pos.y() + height > area.bottom())
            pos.setY(mapToGlobal(QPoint(0, 0)).y() - height);
        // The inner qMax keeps the upper bound from falling below the left edge on a screen
        // narrower than the popup.
        pos.setX(qBound(area.left(), pos.x(), qMax(area.left(), area.right() - width)));
    }
    m_popup->setGeometry(QRect(pos, QSize(width, height)));
    m_popup->show();
    m_tree->setFocus(Qt::PopupFocusReason);
}

void TTreeCombo::hidePopup() { m_popup->hide(); }

bool TTreeCombo::PopupVisible() const { return m_popup->isVisible(); }

bool TTreeCombo::eventFilter(QObject* watched, QEvent* event)
{
    // A click on the box itself closes the open drop-down without opening it again.
    if (watched == m_popup && event->type() == QEvent::MouseButtonPress) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        const QPoint global = mouse->globalPosition().toPoint();
        const bool onBox = rect().contains(mapFromGlobal(global));
        const bool inside = m_popup->rect().contains(m_popup->mapFromGlobal(global));
        // Qt may replay the press that closes a popup to the widget under it, which would reopen
        // the list here. The attribute is set anew at each press, so a click elsewhere outside is
        // still passed on.
        m_popup->setAttribute(Qt::WA_NoMouseReplay, onBox && !inside);
    }
    return QComboBox::eventFilter(watched, event);
}

QTreeWidgetItem* AddTreeNode(QTreeWidget* tree, QTreeWidgetItem* parent, const QString& caption,
                             const QString& first, const QString& second, int image, int selectedImage)
{
    // A given parent decides the place and tree is then not looked at.
    auto* item = parent ? new QTreeWidgetItem(parent) : tree ? new QTreeWidgetItem(tree) : new QTreeWidgetItem();
    item->setText(0, caption);
    item->setData(0, kFirstStringRole, first);
    item->setData(0, kSecondStringRole, second);
    item->setData(0, kImageIndexRole, image);
    // Image 25 with selectedImage -1 stores 25 under both roles, so readers never meet the -1
    // default of a node that has an image.
    item->setData(0, kSelectedImageRole, selectedImage < 0 ? image : selectedImage);
    item->setIcon(0, TreeImage(image, selectedImage));
    return item;
}
