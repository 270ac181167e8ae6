/*
 * Shows the operators in a grid and lets the user add, change and delete them, with a tree of
 * tickable actions as the editor of their permissions. The constructor builds the widgets and
 * fills the grid; InitFrame then builds the tree from the menu and the action list and shows the
 * current row. A permission string goes from a hidden grid column through DecodePopedom into the
 * ticks, and from the ticks through PopedomOfTree to TOperatorAdmin. Add, Modify and Delete work
 * on what stands in the edits, not on the selected row, and read the grid again once a change has
 * succeeded.
 */
#include "operators/ui/ufmOperator.h"

#include "operators/uOperatorAdmin.h"
#include "operators/uOperatorStore.h"
#include "operators/uPopedomTree.h"
#include "config/ui/uKeyFilter.h"
#include "config/ui/uMakeControls.h"
#include "cipher/uCipher.h"
#include "config/uGlobals.h"
#include "config/uLanguage.h"
#include "config/uPrompter.h"
#include "config/ui/uBusyButtons.h"
#include "config/ui/uControls.h"
#include "config/ui/uGridStripes.h"
#include "db/ui/uImageList.h"
#include "db/ui/uTreeChecks.h"

#include <QAction>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPixmap>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTableView>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
// The two string slots of a tree node: the action's Tag (as text) and its name.
constexpr int kTagRole = Qt::UserRole;
constexpr int kNameRole = Qt::UserRole + 1;
constexpr int kPopedomColumn = 2;

QIcon BlankIcon()
{
    QPixmap blank(16, 16);
    // A new QPixmap holds undefined pixels, so it must be filled before it can serve as an empty
    // picture.
    blank.fill(Qt::transparent);
    return QIcon(blank);
}

// Grey stands for "ticked, but not every child": toggling a grey node by mouse or
// Space takes its tick away, where Qt's own toggle would tick it fully.
class TGreyTogglesOff : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Qt's toggle turns any state but Checked into Checked, so a grey node is set to Checked first
    // and the toggle then unticks it: PartiallyChecked, Checked, Unchecked. An event that toggles
    // nothing, such as a mouse move, leaves Checked behind, and that is how the code knows to
    // restore the grey.
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override
    {
        if (index.data(Qt::CheckStateRole).toInt() != Qt::PartiallyChecked)
            return QStyledItemDelegate::editorEvent(event, model, option, index);
        // Seen as ticked for the toggle; put back when the event was no toggle.
        SetQuietly(model, index, Qt::Checked);
        const bool handled = QStyledItemDelegate::editorEvent(event, model, option, index);
        if (index.data(Qt::CheckStateRole).toInt() == Qt::Checked)
            SetQuietly(model, index, Qt::PartiallyChecked);
        return handled;
    }

private:
    // The model's signals are blocked because the change is only a step on the way. If it were
    // announced, the tree would emit itemChanged and ItemToggled would act on a tick nobody made.
    static void SetQuietly(QAbstractItemModel* model, const QModelIndex& index, Qt::CheckState state)
    {
        const QSignalBlocker block(model);
        model->setData(index, state, Qt::CheckStateRole);
    }
};

}  // namespace

// The menu and the action list are kept as plain pointers and not owned; InitFrame reads them
// later, so they must still exist then. The grid's model belongs to the frame.
TfmOperator::TfmOperator(QWidget* host, const QMenuBar* menu, const TActionList* actions)
    : TfmBase(host), m_menu(menu), m_actions(actions), m_model(new QStandardItemModel(0, 3, this))
{
    setObjectName(QStringLiteral("fmOperator"));
    // The field names stand as titles until the language replaces them.
    m_model->setHorizontalHeaderLabels({QStringLiteral("oper_code"), QStringLiteral("oper_name"),
                                        QStringLiteral("oper_popedom")});
    pgcOperator = new QTabWidget(this);
    pgcOperator->setObjectName(QStringLiteral("pgcOperator"));
    auto* tsOperator = new QWidget(pgcOperator);
    tsOperator->setObjectName(QStringLiteral("tsOperator"));
    pgcOperator->addTab(tsOperator, QStringLiteral("Operator Setting"));

    dbgOperator = new QTableView(tsOperator);
    dbgOperator->setObjectName(QStringLiteral("dbgOperator"));
    dbgOperator->setModel(m_model);
    dbgOperator->setSelectionBehavior(QAbstractItemView::SelectRows);
    dbgOperator->setSelectionMode(QAbstractItemView::SingleSelection);
    dbgOperator->setEditTriggers(QAbstractItemView::NoEditTriggers);
    dbgOperator->verticalHeader()->hide();
    dbgOperator->horizontalHeader()->setStretchLastSection(true);
    // 76 and 116 are the widths RefreshGrid gives the two visible columns; with the extra 24 the
    // grid is 216 pixels wide. Change the numbers in both places together.
    dbgOperator->setFixedWidth(76 + 116 + 24);
    DrawGridStripes(dbgOperator);

    edtOperCode = new QLineEdit(tsOperator);
    edtOperCode->setObjectName(QStringLiteral("edtOperCode"));
    edtOperCode->setMaxLength(8);
    AcceptLettersAndDigits(edtOperCode);
    edtOperName = new QLineEdit(tsOperator);
    edtOperName->setObjectName(QStringLiteral("edtOperName"));
    edtOperName->setMaxLength(20);
    tvPopedom = new QTreeWidget(tsOperator);
    tvPopedom->setObjectName(QStringLiteral("tvPopedom"));
    tvPopedom->setHeaderHidden(true);
    tvPopedom->setColumnCount(1);
    // A view does not own its delegate; the tree is passed as its parent so that the delegate is
    // deleted with it.
    tvPopedom->setItemDelegate(new TGreyTogglesOff(tvPopedom));
    bbtnAdd = MakeButton("bbtnAdd", "&Add", tsOperator);
    bbtnModify = MakeButton("bbtnModify", "&Modify", tsOperator);
    bbtnDelete = MakeButton("bbtnDelete", "&Delete", tsOperator);

    auto* right = new QGridLayout;
    right->addWidget(MakeLabel("lblOperCode", "Operator Code:", edtOperCode, tsOperator), 0, 0);
    right->addWidget(edtOperCode, 0, 1);
    right->addWidget(MakeLabel("lblOperName", "Operator Name:", edtOperName, tsOperator), 1, 0);
    right->addWidget(edtOperName, 1, 1);
    right->addWidget(MakeLabel("lblPopedom", "Popedom:", tvPopedom, tsOperator), 2, 0, 1, 2);
    right->addWidget(tvPopedom, 3, 0, 1, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(bbtnAdd);
    buttons->addWidget(bbtnModify);
    buttons->addWidget(bbtnDelete);
    right->addLayout(buttons, 4, 0, 1, 2);
    right->setRowStretch(3, 1);

    auto* page = new QHBoxLayout(tsOperator);
    page->addWidget(dbgOperator);
    page->addLayout(right, 1);
    auto* main = new QVBoxLayout(this);
    main->setContentsMargins(4, 4, 4, 4);
    main->addWidget(pgcOperator);

    connect(tvPopedom, &QTreeWidget::itemChanged, this, &TfmOperator::ItemToggled);
    // The edits follow clicks, not every change of the current row. RefreshGrid can therefore
    // select a row without overwriting what stands in the edits and the tree.
    connect(dbgOperator, &QTableView::clicked, this, [this] { ShowCurrentRow(); });
    connect(bbtnAdd, &QPushButton::clicked, this, &TfmOperator::Add);
    connect(bbtnModify, &QPushButton::clicked, this, &TfmOperator::Modify);
    connect(bbtnDelete, &QPushButton::clicked, this, &TfmOperator::Delete);

    // The grid's columns exist before the language is applied, so their titles are
    // translated with the rest.
    RefreshGrid();
    InitLanguage();
}

// The order matters: ShowCurrentRow ticks nodes that BuildPopedomTree has to create first. As the
// tree is rebuilt here, ticks not yet saved are lost.
void TfmOperator::InitFrame(int mode, int data)
{
    TfmBase::InitFrame(mode, data);
    BuildPopedomTree();
    ShowCurrentRow();
}

// ---------------------------------------------------------------- grid

void TfmOperator::RefreshGrid(const QString& selectCode)
{
    // A list that cannot be read stays empty, after its box.
    QList<TOperatorRow> operators;
    ShowOutcome(ReadOperators(&operators));
    // Removing the rows keeps the columns and their titles; clearing the whole model would drop
    // the translated headers as well.
    m_model->setRowCount(0);
    for (const TOperatorRow& o : operators) {
        QList<QStandardItem*> cells;
        // The third cell keeps the permission string as it was read, still encoded. ShowCurrentRow
        // decodes it when the row is shown.
        for (const QString& text : {o.code, o.name, o.popedom}) {
            auto* cell = new QStandardItem(text);
            cell->setEditable(false);
            cells << cell;
        }
        m_model->appendRow(cells);
    }
    dbgOperator->setColumnHidden(kPopedomColumn, true);
    dbgOperator->setColumnWidth(0, 76);
    dbgOperator->setColumnWidth(1, 116);

    // The first row is the fallback, and -1 means an empty grid. With the codes A1, B2 and C3,
    // selectCode B2 gives row 1, while a code that is not in the list leaves row 0. The comparison
    // is exact, so the code has to be spelled as in the grid. A null selectCode, the default,
    // skips the search.
    int row = m_model->rowCount() > 0 ? 0 : -1;
    for (int i = 0; i < m_model->rowCount() && !selectCode.isNull(); ++i)
        if (m_model->index(i, 0).data().toString() == selectCode)
            row = i;
    if (row >= 0)
        dbgOperator->setCurrentIndex(m_model->index(row, 0));
}

void TfmOperator::ShowCurrentRow()
{
    // With no operators the edits and the tree are left as they are.
    if (m_model->rowCount() == 0)
        return;
    // Without a current index row() is -1; the first row is shown then.
    int row = dbgOperator->currentIndex().row();
    if (row < 0)
        row = 0;
    const QString code = m_model->index(row, 0).data().toString();
    edtOperCode->setText(code);
    edtOperName->setText(m_model->index(row, 1).data().toString());
    bool ok = false;
    // The operator's code is an input of the decoding, so the string and the code must come from
    // the same row. If decoding fails, a warning appears and the tree is shown without ticks.
    const QString popedom = DecodePopedom(m_model->index(row, kPopedomColumn).data().toString(), code, &ok);
    if (!ok)
        ShowWarning(LangText(QStringLiteral("SYS_MSG_0006")));
    ShowPopedom(ok ? popedom : QString());
}

// ---------------------------------------------------------------- permission tree

void TfmOperator::BuildPopedomTree()
{
    // Setting flags and check states emits itemChanged for nodes that are still being built.
    // Blocking the tree's signals keeps ItemToggled out until the tree is complete.
    const QSignalBlocker block(tvPopedom);
    tvPopedom->clear();
    // The tree is already cleared at this point, so a frame without a menu or an action list shows
    // an empty one.
    if (!m_menu || !m_actions)
        return;
    QStringList menuCaptions;
    for (const QAction* item : m_menu->actions())
        if (!item->isSeparator())
            menuCaptions << WithoutMnemonic(item->text());
    QVector<TPopedomAction> actions;
    for (const QAction* a : m_actions->Actions())
        actions << TPopedomAction{a->objectName(), TagOf(a), WithoutMnemonic(a->text())};

    // Each group becomes a top-level node and its actions become the children. ActionNodes relies
    // on these two levels and looks no deeper.
    for (const TPopedomGroup& group : BuildPopedomGroups(menuCaptions, actions)) {
        auto* node = new QTreeWidgetItem(tvPopedom, QStringList(group.caption));
        node->setIcon(0, SmallImage(36));
        node->setFlags(node->flags() | Qt::ItemIsUserCheckable);
        // The checkable flag alone draws no box; the item also needs a check state, so one is set
        // here and on the children below.
        node->setCheckState(0, Qt::Unchecked);
        for (const TPopedomAction& a : group.children) {
            auto* child = new QTreeWidgetItem(node, QStringList(a.caption));
            // The action is looked up by name for its picture. Find may return null, and such a
            // node gets the blank icon.
            const QAction* action = m_actions->Find(a.name);
            // Actions without a picture keep the room of one, so the captions line up.
            child->setIcon(0, action && !action->icon().isNull() ? action->icon() : BlankIcon());
            // The Tag is stored as text, for instance "12", and turned back into a number by
            // ShowPopedom and PopedomOfTree. It ties a node to its permission, so the caption can
            // be translated freely.
            child->setData(0, kTagRole, QString::number(a.tag));
            child->setData(0, kNameRole, a.name);
            child->setFlags(child->flags() | Qt::ItemIsUserCheckable);
            child->setCheckState(0, Qt::Unchecked);
        }
    }
    tvPopedom->expandAll();
}

// Returns the action nodes without their groups. The tree keeps ownership, and the pointers are
// valid until BuildPopedomTree clears it.
QList<QTreeWidgetItem*> TfmOperator::ActionNodes() const
{
    QList<QTreeWidgetItem*> nodes;
    for (int g = 0; g < tvPopedom->topLevelItemCount(); ++g) {
        QTreeWidgetItem* group = tvPopedom->topLevelItem(g);
        for (int c = 0; c < group->childCount(); ++c)
            nodes << group->child(c);
    }
    return nodes;
}

// Works from the leaves up: first the actions are ticked from the string, then the boxes of the
// groups are derived from them. In the other order the groups would reflect the previous operator.
// Signals are blocked so that ItemToggled does not interfere halfway. A null or empty string is
// passed on to HasPermission like any other.
void TfmOperator::ShowPopedom(const QString& popedom)
{
    const QSignalBlocker block(tvPopedom);
    for (QTreeWidgetItem* node : ActionNodes()) {
        const TActionTag tag = ActionTagOf(node->data(0, kTagRole).toString().toInt());
        node->setCheckState(0, HasPermission(popedom, tag) ? Qt::Checked : Qt::Unchecked);
    }
    // A group's box says what its actions' boxes say.
    for (int g = 0; g < tvPopedom->topLevelItemCount(); ++g)
        CheckFromChildren(tvPopedom->topLevelItem(g));
}

// Only action nodes are collected; a group's box is a summary and adds nothing to the string. With
// Tags 3 and 5 ticked and 7 not, PopedomFromTags receives 3 and 5. A node whose Tag is not a
// number is left out.
QString TfmOperator::PopedomOfTree() const
{
    QList<int> ticked;
    for (const QTreeWidgetItem* node : ActionNodes()) {
        bool ok = false;
        const int tag = node->data(0, kTagRole).toString().toInt(&ok);
        if (ok && node->checkState(0) == Qt::Checked)
            ticked << tag;
    }
    return PopedomFromTags(ticked);
}

// Reached by the user's own toggles, as the frame's bulk changes run with the tree's signals
// blocked. SyncTreeChecks gets the changed item and brings the related boxes into line.
void TfmOperator::ItemToggled(QTreeWidgetItem* item, int column)
{
    if (column == 0)
        SyncTreeChecks(tvPopedom, item);
}

// ---------------------------------------------------------------- buttons

void TfmOperator::Add()
{
    // The guard lives until the method returns, so it also covers the message boxes shown below.
    const TBusyButtons busy{bbtnAdd, bbtnModify, bbtnDelete};
    const QString code = edtOperCode->text();
    switch (ShowAnswer(TOperatorAdmin::Add(code, edtOperName->text(), PopedomOfTree()))) {
    case TOperatorEdit::NoCodeOrName:
        ShowInfo(LangText(QStringLiteral("SYS_MSG_0075")));
        (code.trimmed().isEmpty() ? edtOperCode : edtOperName)->setFocus();
        // The focus has gone to the entry that needs filling: a code of blanks counts as missing
        // and gets it, otherwise the name does.
        return;
    case TOperatorEdit::DuplicateCode:
        ShowInfo(LangText(QStringLiteral("SYS_MSG_0031")));
        edtOperCode->setFocus();
        return;
    case TOperatorEdit::DuplicateName:
        ShowInfo(LangText(QStringLiteral("SYS_MSG_0032")));
        edtOperName->setFocus();
        return;
    case TOperatorEdit::Ok:
        // The new row becomes the current one, while the edits and ticks stay as entered.
        RefreshGrid(code);
        // Nobody else tells the new operator how to log in the first time.
        ShowInfo(LangFormat(LangText(QStringLiteral("SYS_MSG_0074")), {code}));
        return;
    default:
        return;
    }
}

void TfmOperator::Modify()
{
    const TBusyButtons busy{bbtnAdd, bbtnModify, bbtnDelete};
    if (m_model->rowCount() == 0)
        return;
    // The code in the edit decides who is changed, not the selected row. If A1 is selected but B2
    // has been typed, B2 gets the name and the ticks.
    const QString code = edtOperCode->text();
    switch (ShowAnswer(TOperatorAdmin::Modify(code, edtOperName->text(), PopedomOfTree()))) {
    case TOperatorEdit::UnknownCode:
        ShowInfo(LangText(QStringLiteral("SYS_MSG_0033")));
        return;
    case TOperatorEdit::Ok: {
        // The record is read back because RefreshGrid compares codes exactly; it should get the
        // code as stored rather than as typed.
        TOperatorRow row;
        ShowAnswer(FindOperator(code, &row));
        RefreshGrid(row.code);
        return;
    }
    default:
        return;
    }
}

void TfmOperator::Delete()
{
    const TBusyButtons busy{bbtnAdd, bbtnModify, bbtnDelete};
    const QString code = edtOperCode->text();
    TOperatorRow row;
    // The record is fetched before anything is asked: the question shows its code and name, and
    // the check against the logged-in operator uses the stored code.
    switch (ShowAnswer(FindOperator(code, &row))) {
    case TFind::Found: break;
    case TFind::Missing: ShowInfo(LangText(QStringLiteral("SYS_MSG_0033"))); return;
    case TFind::Failed: return;
    }
    const QString loggedIn = Globals().CurrentOperatorCode;
    if (SameName(row.code, loggedIn)) {
        ShowInfo(LangText(QStringLiteral("SYS_MSG_0073")));
        return;
    }
    // The question names the record, for example "A1 | Desk", so a mistyped code can be noticed
    // before it is deleted.
    if (!ConfirmDelete(QStringLiteral("SYS_MSG_0072"), row.code + QStringLiteral(" | ") + row.name))
        return;
    // The answers ruled out above are handled again, since the store may have changed while the
    // question stood open. TOperatorAdmin also gets the logged-in code to compare for itself.
    switch (ShowAnswer(TOperatorAdmin::Delete(code, loggedIn))) {
    case TOperatorEdit::UnknownCode:
        ShowInfo(LangText(QStringLiteral("SYS_MSG_0033")));
        return;
    case TOperatorEdit::LoggedIn:
        ShowInfo(LangText(QStringLiteral("SYS_MSG_0073")));
        return;
    case TOperatorEdit::Ok:
        // RefreshGrid selects the first row by default; that selection is undone below, and the
        // edits and ticks are emptied.
        RefreshGrid();
        // No row stays current, so a second Delete cannot take another operator.
        dbgOperator->selectionModel()->clear();
        dbgOperator->setCurrentIndex(QModelIndex());
        edtOperCode->clear();
        edtOperName->clear();
        ShowPopedom(QString());
        return;
    default:
        return;
    }
}
