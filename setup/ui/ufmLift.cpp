/*
 * Shows the lifts on two tab pages, one visible at a time, and passes edits on to the lift rules
 * and store. RefreshLifts reads m_lifts and writes it into both grid models, so a grid row number
 * is also an index into m_lifts. A mouse click on a row runs ShowCurrentRow, which copies that
 * lift into the editors or into the building, floor tree and time section. On success the edit
 * methods read the list again, and m_liftNo tells RefreshLifts which row to return to. The page
 * tag set in InitFrame decides which grid and which editors the shared methods use, so it must be
 * set before they run.
 */
#include "setup/ui/ufmLift.h"

#include "config/uLanguage.h"
#include "config/uPrompter.h"
#include "config/uSettings.h"
#include "config/ui/uBusyButtons.h"
#include "config/ui/uControls.h"
#include "db/ui/uFillRoutines.h"
#include "db/ui/uTreeChecks.h"
#include "db/ui/uTreeCombo.h"
#include "setup/uLiftRules.h"
#include "setup/uRoomRules.h"
#include "config/ui/uMakeControls.h"
#include "setup/ui/ufrmSelectFloors.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableView>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
constexpr int kBuildingImage = 24, kBuildingSelected = 39;

// Adds the read-only switch to the shared three-argument helper, which the leading :: names
// explicitly. The lift page's calls pass four arguments and so end up here.
QLineEdit* MakeEdit(const char* name, int maxLength, bool readOnly, QWidget* parent)
{
    QLineEdit* e = ::MakeEdit(name, maxLength, parent);
    e->setReadOnly(readOnly);
    return e;
}

QStandardItemModel* MakeModel(const QStringList& fields, const QStringList& titles, QObject* parent)
{
    auto* m = new QStandardItemModel(0, fields.size(), parent);
    SetColumnTitles(m, fields, titles);
    return m;
}
}  // namespace

TfmLift::TfmLift(QWidget* host) : TfmBase(host)
{
    setObjectName(QStringLiteral("fmLift"));
    m_liftModel = MakeModel({"lift_no", "lift_name", "begin_addr", "end_addr"},
                            {"Lift No.", "Lift Name", "Begin Address", "End Address"}, this);
    // Two models because the control page shows fewer columns; RefreshLifts gives both the same
    // rows in the same order.
    m_controlModel = MakeModel({"lift_no", "lift_name"}, {"Lift No.", "Lift Name"}, this);
    pgcLift = new QTabWidget(this);
    pgcLift->setObjectName(QStringLiteral("pgcLift"));
    // The order of the two addTab calls fixes the tab indexes 0 and 1, which InitFrame takes from
    // pgLift and pgLiftControl. Swapping them would show the wrong page.
    pgcLift->addTab(BuildLiftPage(), QStringLiteral("Lift Setting"));
    pgcLift->addTab(BuildControlPage(), QStringLiteral("Lift Control"));
    HideAllPages(pgcLift);
    auto* main = new QVBoxLayout(this);
    main->setContentsMargins(4, 4, 4, 4);
    main->addWidget(pgcLift);
    InitLanguage();
}

// The view is created without a parent, so the caller must give it one. The click handler ignores
// the index it is sent, since ShowCurrentRow asks the page's grid for its current row. The clicked
// signal comes from the mouse, so a row made current by code does not reload the editors.
QTableView* TfmLift::MakeGrid(const char* name, QStandardItemModel* model)
{
    auto* g = new QTableView;
    g->setObjectName(QLatin1String(name));
    g->setModel(model);
    SetUpRowGrid(g);
    g->verticalHeader()->hide();
    connect(g, &QTableView::clicked, this, [this] { ShowCurrentRow(); });
    return g;
}

QWidget* TfmLift::BuildLiftPage()
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("tsLift"));
    dbgLift = MakeGrid("dbgLift", m_liftModel);
    dbgLift->setParent(page);
    edtLiftName = MakeEdit("edtLiftName", 10, false, page);
    // Number and addresses are read-only because they follow from the lift and are not typed.
    // ModifyLift and DeleteLift take their target from this number box, not from the grid's
    // current row.
    edtLiftNo = MakeEdit("edtLiftNo", 3, true, page);
    edtBeginAddr = MakeEdit("edtBeginAddr", 4, true, page);
    edtEndAddr = MakeEdit("edtEndAddr", 4, true, page);
    bbtnAddLift = MakeButton("bbtnAddLift", "&Add", page);
    bbtnModifyLift = MakeButton("bbtnModifyLift", "&Modify", page);
    bbtnDeleteLift = MakeButton("bbtnDeleteLift", "&Delete", page);

    auto* editors = new QGridLayout;
    editors->addWidget(MakeLabel("lblLiftName", "Lift Name:", edtLiftName, page), 0, 0);
    editors->addWidget(edtLiftName, 0, 1);
    editors->addWidget(MakeLabel("lblLiftNo", "Lift No.:", edtLiftNo, page), 0, 2);
    editors->addWidget(edtLiftNo, 0, 3);
    editors->addWidget(MakeLabel("lblBeginAddr", "Begin Address:", edtBeginAddr, page), 1, 0);
    editors->addWidget(edtBeginAddr, 1, 1);
    editors->addWidget(MakeLabel("lblEndAddr", "End Address:", edtEndAddr, page), 1, 2);
    editors->addWidget(edtEndAddr, 1, 3);
    editors->setColumnStretch(1, 1);
    editors->setColumnStretch(3, 1);
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(dbgLift, 1);
    layout->addLayout(editors);
    layout->addLayout(ButtonRow({bbtnAddLift, bbtnModifyLift, bbtnDeleteLift}));

    connect(bbtnAddLift, &QPushButton::clicked, this, &TfmLift::AddLift);
    connect(bbtnModifyLift, &QPushButton::clicked, this, &TfmLift::ModifyLift);
    connect(bbtnDeleteLift, &QPushButton::clicked, this, &TfmLift::DeleteLift);
    return page;
}

QWidget* TfmLift::BuildControlPage()
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("tbsLiftControl"));
    dbgLiftControl = MakeGrid("dbgLiftControl", m_controlModel);
    dbgLiftControl->setParent(page);
    cbBlock = new QComboBox(page);
    cbBlock->setObjectName(QStringLiteral("cbBlock"));
    tvControlFloors = new QTreeWidget(page);
    tvControlFloors->setObjectName(QStringLiteral("tvControlFloors"));
    tvControlFloors->setHeaderHidden(true);
    tvControlFloors->setColumnCount(1);
    cbTimeSection = new TTreeCombo(QStringLiteral("cbTimeSection"), page);
    bbtnSave = MakeButton("bbtnSave", "&Save", page);

    auto* right = new QVBoxLayout;
    right->addWidget(MakeLabel("lblBlock", "Building:", cbBlock, page));
    right->addWidget(cbBlock);
    right->addWidget(MakeLabel("lblControlFloors", "Floors Served:", tvControlFloors, page));
    right->addWidget(tvControlFloors, 1);
    right->addWidget(MakeLabel("lblTimeSection", "Time Section:", cbTimeSection, page));
    right->addWidget(cbTimeSection);
    auto* top = new QHBoxLayout;
    top->addWidget(dbgLiftControl, 1);
    top->addLayout(right, 1);
    auto* layout = new QVBoxLayout(page);
    layout->addLayout(top, 1);
    layout->addLayout(ButtonRow({bbtnSave}));

    // Ticking an item passes the change on to the related items. BuildFloorTree blocks the tree's
    // signals, so setting up the boxes there does not start this.
    connect(tvControlFloors, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item, int column) {
        if (column == 0)
            SyncTreeChecks(tvControlFloors, item);
    });
    // The item data is the building number. Index -1, no building chosen, is passed on as -1,
    // which leaves the tree empty. Choosing another building by hand gives a tree with no floor
    // ticked.
    connect(cbBlock, qOverload<int>(&QComboBox::currentIndexChanged), this, [this](int index) {
        BuildFloorTree(index < 0 ? -1 : cbBlock->itemData(index).toInt());
    });
    connect(bbtnSave, &QPushButton::clicked, this, &TfmLift::Save);
    return page;
}

void TfmLift::InitFrame(int mode, int data)
{
    TfmBase::InitFrame(mode, data);
    // Forgets the lift of an earlier visit, so that RefreshLifts falls back to the first row
    // instead of searching for the old number.
    m_liftNo = 0;
    // Any mode other than 1, negative ones included, opens the lift page.
    const int page = mode == pgLiftControl ? pgLiftControl : pgLift;
    pgcLift->setTabVisible(page, true);
    pgcLift->setCurrentIndex(page);
    // Page() reads this tag, and ShowPage, CurrentLift and ShowCurrentRow branch on Page(), so the
    // tag comes before those calls.
    SetTag(pgcLift, page);
    ShowPage();
    // The buildings come before the row click, so that the lift's own building is
    // the one chosen and its floors the ones shown.
    FillBlockCombo();
    // With no current lift ShowCurrentRow returns at once and would not draw the tree, and
    // FillBlockCombo sets its index with signals blocked. The first building's floors are
    // therefore drawn here.
    if (Page() == pgLiftControl && !CurrentLift())
        BuildFloorTree(cbBlock->currentIndex() < 0 ? 0 : cbBlock->currentData().toInt());
    ShowCurrentRow();
}

int TfmLift::Page() const { return TagOf(pgcLift); }

QTableView* TfmLift::PageGrid() const { return Page() == pgLiftControl ? dbgLiftControl : dbgLift; }

void TfmLift::ShowPage()
{
    if (Page() == pgLiftControl) {
        FillTimeSectionCombo(cbTimeSection);
        BuildFloorTree(0);
    }
    RefreshLifts();
}

// Each entry keeps its building number as item data, which ShowCurrentRow searches with findData,
// while Save reads the number back from the entry's text. Signals stay blocked because clearing
// and adding the first item both move the current index, and each move would rebuild the floor
// tree.
void TfmLift::FillBlockCombo()
{
    QList<TBlockEntry> blocks;
    ShowOutcome(ReadBlockEntries(&blocks));
    const QSignalBlocker block(cbBlock);
    cbBlock->clear();
    for (const TBlockEntry& b : blocks)
        cbBlock->addItem(NumberedEntry(b.No, b.Name), b.No);
    cbBlock->setCurrentIndex(blocks.isEmpty() ? -1 : 0);
}

// Reads the lifts again and fills both grids. The row to stand on starts as 0, or -1 for an empty
// list, and moves to the lift numbered m_liftNo if it is listed: with lifts 2, 5 and 7 and
// m_liftNo 5 it becomes row 1, with m_liftNo 0 it stays row 0. The editors are not touched.
void TfmLift::RefreshLifts()
{
    ShowOutcome(ReadLifts(&m_lifts));
    m_liftModel->setRowCount(m_lifts.size());
    m_controlModel->setRowCount(m_lifts.size());
    int current = m_lifts.isEmpty() ? -1 : 0;
    for (int r = 0; r < m_lifts.size(); ++r) {
        const TLiftRow& l = m_lifts.at(r);
        m_liftModel->setItem(r, 0, new QStandardItem(QString::number(l.No)));
        m_liftModel->setItem(r, 1, new QStandardItem(l.Name));
        m_liftModel->setItem(r, 2, new QStandardItem(AddrText(l.BeginAddr)));
        m_liftModel->setItem(r, 3, new QStandardItem(AddrText(l.EndAddr)));
        m_controlModel->setItem(r, 0, new QStandardItem(QString::number(l.No)));
        m_controlModel->setItem(r, 1, new QStandardItem(l.Name));
        if (l.No == m_liftNo)
            current = r;
    }
    if (current >= 0) {
        dbgLift->setCurrentIndex(m_liftModel->index(current, 0));
        dbgLiftControl->setCurrentIndex(m_controlModel->index(current, 0));
    }
}

// The pointer goes into m_lifts and holds until RefreshLifts replaces the list, so use it before
// refreshing. It is null when no row is current, because an invalid index has row -1.
const TLiftRow* TfmLift::CurrentLift() const
{
    const int row = PageGrid()->currentIndex().row();
    return row >= 0 && row < m_lifts.size() ? &m_lifts.at(row) : nullptr;
}

// The addresses are worked out from the number by the lift rules, not read from the store, so this
// also serves a number that has no stored lift.
void TfmLift::ShowNumber(int liftNo)
{
    edtLiftNo->setText(QString::number(liftNo));
    edtBeginAddr->setText(AddrText(LiftBeginAddr(liftNo)));
    edtEndAddr->setText(AddrText(LiftEndAddr(liftNo)));
}

// Without a current row nothing changes and the editors keep their text. The lift page returns
// early and leaves m_liftNo alone.
void TfmLift::ShowCurrentRow()
{
    const TLiftRow* lift = CurrentLift();
    if (!lift)
        return;
    if (Page() == pgLift) {
        edtLiftNo->setText(QString::number(lift->No));
        edtLiftName->setText(lift->Name);
        edtBeginAddr->setText(AddrText(lift->BeginAddr));
        edtEndAddr->setText(AddrText(lift->EndAddr));
        return;
    }
    // A null building becomes -1, which stands for no building both in the combo and in
    // BuildFloorTree.
    const int blockNo = lift->BlockNo.isNull() ? -1 : lift->BlockNo.toInt();
    {
        // The explicit BuildFloorTree below draws the tree once. Left to the signal, it would be
        // drawn twice when the index changes and not at all when the lift has the building already
        // shown.
        const QSignalBlocker block(cbBlock);
        cbBlock->setCurrentIndex(blockNo < 0 ? -1 : cbBlock->findData(blockNo));
    }
    BuildFloorTree(blockNo);
    // The stored floors can be ticked only after the tree is built. It has no root when the lift
    // has no building or the building was not found.
    if (tvControlFloors->topLevelItemCount() > 0)
        TfrmSelectFloors::LoadFloorMask(tvControlFloors, tvControlFloors->topLevelItem(0), lift->ControlFloor);
    cbTimeSection->SetText(QString::number(lift->TimeSection));
    // Remembered so that the refresh after Save comes back to this lift.
    m_liftNo = lift->No;
}

// The old tree is cleared first, so a negative number, a failed read or an unknown building leaves
// it empty rather than showing another building's floors. Signals are blocked because setting the
// root's check state would otherwise start SyncTreeChecks on a half-built tree.
void TfmLift::BuildFloorTree(int blockNo)
{
    const QSignalBlocker block(tvControlFloors);
    tvControlFloors->clear();
    TBlockEntry building;
    bool found = false;
    if (blockNo < 0 || !ShowOutcome(FindBlock(blockNo, &building, &found)) || !found)
        return;
    const QString first = QString::number(building.No);
    QTreeWidgetItem* root =
        AddTreeNode(tvControlFloors, nullptr, building.Name, first, QString(), kBuildingImage, kBuildingSelected);
    root->setFlags(root->flags() | Qt::ItemIsUserCheckable);
    root->setCheckState(0, Qt::Unchecked);
    QList<int> floors;
    ShowOutcome(ReadBlockFloors(building.No, &floors));
    TfrmSelectFloors::AddFloorNodes(tvControlFloors, root, first, floors);
    tvControlFloors->expandAll();
    tvControlFloors->setCurrentItem(root->childCount() > 0 ? root->child(0) : root);
}

// ---------------------------------------------------------------- lift page

void TfmLift::AddLift()
{
    // The guard lives until the method returns, so the early returns and message boxes below are
    // covered too.
    const TBusyButtons busy{bbtnAddLift, bbtnModifyLift, bbtnDeleteLift};
    int no = -1;
    // The leading :: is needed: inside this class a plain AddLift means the method itself. The
    // number starts at -1 and is shown only if the rule sets a positive one, which can also happen
    // when the name is refused.
    const TSetupEdit result = ShowAnswer(::AddLift(edtLiftName->text(), Settings().MAX_LIFT, &no));
    if (result != TSetupEdit::Failed && no > 0)
        ShowNumber(no);
    switch (result) {
    case TSetupEdit::NoName:
        ShowInfo(LangText(QStringLiteral("DB_MSG_3020")));
        edtLiftName->setFocus();
        return;
    case TSetupEdit::NameInUse:
        ShowInfo(LangText(QStringLiteral("DB_MSG_2000")));
        edtLiftName->setFocus();
        return;
    case TSetupEdit::Ok:
        RefreshLifts();
        edtLiftName->setFocus();
        return;
    default:  // Full adds nothing and says nothing
        return;
    }
}

void TfmLift::ModifyLift()
{
    const TBusyButtons busy{bbtnAddLift, bbtnModifyLift, bbtnDeleteLift};
    bool ok = false;
    const int no = edtLiftNo->text().trimmed().toInt(&ok);
    // A number box without a number, as after a delete, counts as a missing lift, and the rename
    // is not tried.
    const TSetupEdit result = ok ? ShowAnswer(RenameLift(no, edtLiftName->text())) : TSetupEdit::Missing;
    switch (result) {
    case TSetupEdit::NoName:
        ShowInfo(LangText(QStringLiteral("DB_MSG_3020")));
        edtLiftName->setFocus();
        return;
    case TSetupEdit::Missing:
        ShowInfo(LangText(QStringLiteral("DB_MSG_2001")));
        return;
    case TSetupEdit::NameInUse:
        ShowInfo(LangText(QStringLiteral("DB_MSG_2000")));
        edtLiftName->setFocus();
        return;
    case TSetupEdit::Ok: {
        TLiftRow lift;
        bool found = false;
        // Shows the number and addresses as stored, not as calculated. If the lift cannot be read
        // back, the boxes keep what they had.
        if (ShowOutcome(FindLift(no, &lift, &found)) && found) {
            edtLiftNo->setText(QString::number(lift.No));
            edtBeginAddr->setText(AddrText(lift.BeginAddr));
            edtEndAddr->setText(AddrText(lift.EndAddr));
        }
        RefreshLifts();
        return;
    }
    default:
        return;
    }
}

void TfmLift::DeleteLift()
{
    const TBusyButtons busy{bbtnAddLift, bbtnModifyLift, bbtnDeleteLift};
    bool ok = false;
    const int no = edtLiftNo->text().trimmed().toInt(&ok);
    TLiftRow lift;
    bool found = false;
    // The lift is looked up before the question so that the box names it as stored, not as typed
    // into the name editor. An unreadable number skips the lookup and ends in the same message as
    // an unknown lift.
    if (ok && !ShowOutcome(FindLift(no, &lift, &found)))
        return;
    if (!found) {
        ShowInfo(LangText(QStringLiteral("DB_MSG_2001")));
        return;
    }
    if (!ConfirmDelete(QStringLiteral("DB_MSG_3018"), lift.Name))
        return;
    const TSetupEdit result = ShowAnswer(::DeleteLift(no));
    // The lift can disappear between the lookup and the user's answer, so a missing lift is
    // handled again here.
    if (result == TSetupEdit::Missing) {
        ShowInfo(LangText(QStringLiteral("DB_MSG_2001")));
        return;
    }
    if (result != TSetupEdit::Ok)
        return;
    m_liftNo = 0;
    // Must come before the clearing below, because RefreshLifts itself makes a row current when
    // lifts remain.
    RefreshLifts();
    // No row stays current, so a second Delete cannot take another lift.
    for (QTableView* grid : {dbgLift, dbgLiftControl}) {
        grid->selectionModel()->clear();
        grid->setCurrentIndex(QModelIndex());
    }
    for (QLineEdit* e : {edtLiftNo, edtLiftName, edtBeginAddr, edtEndAddr})
        e->clear();
}

// ---------------------------------------------------------------- lift control page

void TfmLift::Save()
{
    // A tree without a root, which means no building is shown, gives the mask of an empty floor
    // list.
    const QString mask = tvControlFloors->topLevelItemCount() > 0
                             ? TfrmSelectFloors::FloorMaskOf(tvControlFloors->topLevelItem(0))
                             : FloorMask({});
    const QTreeWidgetItem* node = cbTimeSection->SelectedItem();
    bool numeric = false;
    const int section = cbTimeSection->Text().trimmed().toInt(&numeric);
    // A time section is accepted as a top-level entry or as typed text, and it must read as a
    // number: "3" passes, while an empty box, a child entry or a word is refused before anything
    // is saved.
    if ((!node && cbTimeSection->Text().isEmpty()) || (node && node->parent()) || !numeric) {
        ShowError(LangText(QStringLiteral("DB_MSG_2002")));
        return;
    }
    int blockNo = 0;
    const TLiftRow* lift = CurrentLift();
    // Without a building or a lift there is nothing the statement could change.
    if (!EntryNumber(cbBlock->currentText(), &blockNo) || !lift) {
        ShowError(LangText(QStringLiteral("DB_MSG_0001")));
        return;
    }
    if (!ShowOutcome(SaveLiftControl(lift->No, blockNo, mask, section)))
        return;
    // Brings the saved values into m_lifts, so the next click on the row shows them. The lift
    // pointer must not be used after this call.
    RefreshLifts();
    ShowInfo(LangText(QStringLiteral("DB_MSG_2003")));
}
