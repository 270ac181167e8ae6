/*
 * Builds the card frame: fourteen tabs with a shared button row below. The tab index is the page
 * number, and it also indexes the grid and holder inputs of a page. InitFrame reveals one page,
 * stores its number as the tag of the tab control and has ShowTab load its lists; Request and
 * ListCards work from that tag too. Issue gathers the inputs into a request, has it checked, asks
 * the operator, writes the card and refreshes the list. The guest tab and the query lists are
 * handled by page objects of their own.
 */
#include "issuing/ui/ufmCard.h"

#include "issuing/ui/uQueryCardPage.h"

#include "card/store/uCardOperations.h"
#include "card/store/uCardStore.h"
#include "card/store/uSystemIdentity.h"
#include "card/types/uCardTypes.h"
#include "config/uGlobals.h"
#include "config/uLanguage.h"
#include "config/uProgramFolder.h"
#include "config/uPrompter.h"
#include "config/uSettings.h"
#include "config/ui/uControls.h"
#include "config/ui/uKeyFilter.h"
#include "config/ui/uMakeControls.h"
#include "db/ui/uFillRoutines.h"
#include "db/ui/uTreeCombo.h"
#include "issuing/uCardKinds.h"
#include "issuing/uIssuedCardList.h"
#include "issuing/uIssuingLookups.h"
#include "issuing/uRoomData.h"
#include "issuing/ui/uGuestCardPage.h"
#include "issuing/ui/ufrmSelectCard.h"
#include "setup/uRoomRules.h"
#include "setup/uRowSetModel.h"
#include "setup/ui/ufrmSelectFloors.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QGridLayout>
#include <QFrame>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTextStream>
#include <QTimeEdit>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
// Shared by the multi-function, security, employee, passage, terminating and control pages. Titles
// stand in the order of the fields, and ShowMultiOption hides expire_time by its position, 4, so a
// field put before it shifts that number.
const QStringList kStaffGrid = {"card_no", "subcard_no", "emp_no", "emp_name", "expire_time", "oper_code", "oper_time"};
const QStringList kStaffTitles = {"Card No.", "Sub No.", "Emp No.", "Name", "Expire Time", "Operator", "Oper Time"};

QCheckBox* MakeCheck(const char* name, const char* text, QWidget* parent)
{
    auto* c = new QCheckBox(QLatin1String(text), parent);
    c->setObjectName(QLatin1String(name));
    return c;
}

TRadioGroup* MakeRadio(const char* name, const char* title, const QStringList& items, QWidget* parent)
{
    auto* r = new TRadioGroup(QLatin1String(name), parent);
    r->setTitle(QLatin1String(title));
    r->SetItems(items);
    r->SetItemIndex(0);
    return r;
}

QLineEdit* ReadOnlyEdit(const char* name, QWidget* parent)
{
    QLineEdit* e = MakeEdit(name, 60, parent);
    e->setReadOnly(true);
    return e;
}

// Digits, "-", and the editing keys only.
QLineEdit* NumberEdit(const char* name, const QString& text, QWidget* parent)
{
    QLineEdit* e = MakeEdit(name, 6, parent);
    e->setValidator(new TKeyFilter(QStringLiteral("0123456789-"), false, e));
    e->setText(text);
    return e;
}

QTreeWidget* MakeListView(const char* name, const QStringList& columns, QWidget* parent)
{
    auto* l = new QTreeWidget(parent);
    l->setObjectName(QLatin1String(name));
    l->setProperty("listView", true);
    l->setRootIsDecorated(false);
    l->setHeaderLabels(columns);
    return l;
}

// A node captioned "name ( no )" or "name | lockno" and so on: the node's caption.
QString PickedCaption(const TTreeCombo* combo)
{
    // With no node selected the text of the combo stands in, so Request also sees a caption that
    // belongs to no node.
    const QTreeWidgetItem* item = combo->SelectedItem();
    return item ? item->text(0) : combo->Text();
}

}  // namespace

// The order matters: the tabs are built first because m_guest and the query controls come from
// their builders, and the buttons, m_guest and m_queryPage must exist before ShowTab at the end
// uses them.
TfmCard::TfmCard(QWidget* host) : TfmBase(host)
{
    setObjectName(QStringLiteral("fmCard"));
    // One entry more than there are lifts: the masks are kept from index 1 and entry 0 is not
    // sent, see Request.
    for (int i = 0; i <= kChosenLifts; ++i) m_liftMasks << QString();
    pgcCard = new QTabWidget(this);
    pgcCard->setObjectName(QStringLiteral("pgcCard"));
    // The order of these calls sets the page numbers: Guest Card is added eighth and so has index
    // 7. InitFrame, ShowTab, Request and the indexes given to AddGrid and AddHolderInputs all
    // count on it.
    pgcCard->addTab(BuildSettingTab(), QStringLiteral("Setting Card"));
    pgcCard->addTab(BuildSecretTab(), QStringLiteral("Secret Card"));
    pgcCard->addTab(BuildLockNoTab(), QStringLiteral("Lock No. Card"));
    pgcCard->addTab(BuildTimeTab(), QStringLiteral("Time Card"));
    pgcCard->addTab(BuildMultiTab(), QStringLiteral("Multi-fuction Card"));
    pgcCard->addTab(BuildGafferTab(), QStringLiteral("Gaffer Card"));
    pgcCard->addTab(BuildFloorTab(), QStringLiteral("Floor Card"));
    pgcCard->addTab(BuildGuestTab(), QStringLiteral("Guest Card"));
    pgcCard->addTab(BuildQueryTab(), QStringLiteral("Query Card"));
    pgcCard->addTab(BuildSecurityTab(), QStringLiteral("Secrity Card"));
    pgcCard->addTab(BuildEmployeeTab(), QStringLiteral("Employee Card"));
    pgcCard->addTab(BuildPassageTab(), QStringLiteral("Passage Card"));
    pgcCard->addTab(BuildTerminatingTab(), QStringLiteral("Terminating Card"));
    pgcCard->addTab(BuildControlTab(), QStringLiteral("Control Card"));
    HideAllPages(pgcCard);
    SizeToShownPage(pgcCard);

    pnlButton = new QWidget(this);
    pnlButton->setObjectName(QStringLiteral("pnlButton"));
    bbtnIssue = MakeButton("bbtnIssue", "&Issue", pnlButton);
    bbtnRead = MakeButton("bbtnRead", "&Read", pnlButton);
    bbtnSave = MakeButton("bbtnSave", "&Save", pnlButton);
    bbtnPrint = MakeButton("bbtnPrint", "&Print", pnlButton);
    auto* buttons = ButtonRow({bbtnRead, bbtnSave, bbtnPrint, bbtnIssue});
    buttons->setContentsMargins(0, 0, 0, 0);
    pnlButton->setLayout(buttons);
    m_guest->AttachButtons(buttons, bbtnIssue);
    // Said while every card is written with the factory transport key.
    lblFactoryKey = new QLabel(this);
    lblFactoryKey->setObjectName(QStringLiteral("lblFactoryKey"));
    lblFactoryKey->setWordWrap(true);
    lblFactoryKey->setStyleSheet(QStringLiteral("color: #b00000; font-weight: bold;"));
    lblFactoryKey->hide();
    auto* main = new QVBoxLayout(this);
    main->setContentsMargins(4, 4, 4, 4);
    main->addWidget(pgcCard, 1);
    main->addWidget(lblFactoryKey);
    main->addWidget(pnlButton);

    // Its constructor takes over the sub-pages, both lists and the Save and Print buttons, and
    // gives lvEntry nine columns in place of the four it was built with.
    m_queryPage = new TQueryCardPage(pgcEntry, vleCardInfo, lvEntry, bbtnSave, bbtnPrint, this);
    connect(bbtnIssue, &QPushButton::clicked, this, &TfmCard::Issue);
    connect(bbtnRead, &QPushButton::clicked, this, &TfmCard::ReadQueryCards);
    InitLanguage();
    // The setting tab's lists and values are loaded once at creation.
    SetTag(pgcCard, 0);
    ShowTab();
}

// The object name comes from CardTypeInfo, the caption from the caller. The page has no parent
// here; addTab takes ownership of it.
QWidget* TfmCard::NewPage(TCardType type, const char* caption)
{
    auto* page = new QWidget;
    page->setObjectName(QLatin1String(CardTypeInfo(type).Tab));
    page->setWindowTitle(QLatin1String(caption));
    return page;
}

// Creates the grid of one page and remembers view and model in m_grid, where ListCards finds them.
// fields and titles must run in parallel, one title for each field, as both get one more entry at
// the end for the card state. The view owns the model.
void TfmCard::AddGrid(int page, const char* name, const QStringList& fields, const QStringList& titles, QWidget* parent)
{
    TGrid& g = m_grid[page];
    g.view = new QTableView(parent);
    g.view->setObjectName(QLatin1String(name));
    // Every grid ends with the state of a card not (or not yet) written.
    const QStringList shown = fields + QStringList{QStringLiteral("write_text")};
    g.model = new TRowSetModel(shown, g.view);
    SetColumnTitles(g.model, shown, titles + QStringList{QStringLiteral("Card State")});
    g.view->setModel(g.model);
    SetUpRowGrid(g.view);
    g.view->verticalHeader()->hide();
}

// Takes the grid rows from row to row + 4; callers place their own controls beside or after them.
// Names carry page + 1, so ShowMultiOption finds lblDrinkCount5 for page 4 and BuildQueryTab
// lblExpireDate9 for page 8. Without drinks or lift that control is not made at all, and code
// shared by the pages must test its pointer; time and numbering are made in any case and only
// hidden.
void TfmCard::AddHolderInputs(int page, QWidget* parent, QGridLayout* grid, int row, bool drinks, bool numbering,
                              bool lift, bool timeShown)
{
    THolderTab& h = m_holder[page];
    const QByteArray n = QByteArray::number(page + 1);
    h.holder = new TTreeCombo(QStringLiteral("cbCardHolder") + n, parent);
    h.date = new QDateEdit(parent);
    h.date->setObjectName(QStringLiteral("dtExpireDate") + n);
    h.date->setCalendarPopup(true);
    h.date->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    h.time = new QTimeEdit(parent);
    h.time->setObjectName(QStringLiteral("dtExpireTime") + n);
    h.time->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    // A hidden time makes Request take midnight of the expiry date, except on page 4.
    h.time->setVisible(timeShown);
    grid->addWidget(MakeLabel(QByteArray("lblCardHolder" + n).constData(), "Card Holder:", h.holder, parent), row, 0);
    grid->addWidget(h.holder, row, 1, 1, 2);
    auto* expire = MakeLabel(QByteArray("lblExpireDate" + n).constData(), "Expire Date:", h.date, parent);
    grid->addWidget(expire, row + 1, 0);
    grid->addWidget(h.date, row + 1, 1);
    grid->addWidget(h.time, row + 1, 2);
    if (drinks) {
        h.drinks = NumberEdit(QByteArray("edtDrinkCount" + n).constData(), QStringLiteral("3"), parent);
        grid->addWidget(MakeLabel(QByteArray("lblDrinkCount" + n).constData(), "Drink Count:", h.drinks, parent), row + 2, 0);
        grid->addWidget(h.drinks, row + 2, 1);
    }
    const char* kinds[kPages] = {"", "", "", "", "Multi-function", "Gaffer", "Floor", "", "", "Security", "Employee",
                                 "Passage", "Terminating", "Control"};
    h.numbering = MakeRadio(QByteArray("rgCardType" + n).constData(), "Card Type",
                            {QStringLiteral("Substitute %1 Card").arg(QLatin1String(kinds[page])),
                             QStringLiteral("New %1 Card").arg(QLatin1String(kinds[page]))},
                            parent);
    h.numbering->setVisible(numbering);
    grid->addWidget(h.numbering, row + 3, 0, 1, 3);
    if (lift) {
        h.lift = MakeButton(QByteArray("bbtnLiftControl" + n).constData(), "&Lifts Control", parent);
        grid->addWidget(h.lift, row + 4, 0);
        connect(h.lift, &QPushButton::clicked, this, &TfmCard::ChooseLiftFloors);
    }
    // Kept on the date picker so that ShowMultiOption can hide the label together with the two
    // pickers.
    h.date->setProperty("expireLabel", QVariant::fromValue<QObject*>(expire));
}

QWidget* TfmCard::BuildSettingTab()
{
    QWidget* page = NewPage(TCardType::Setting, "Setting Card");
    lvRoomSection = MakeListView("lvRoomSection", {"Room-Sections", "Start Room", "End Room"}, page);
    lvTimeSection = MakeListView("lvTimeSection", {"Time-Sections", "Start Time", "End Time"}, page);
    cbLift = new QComboBox(page);
    cbLift->setObjectName(QStringLiteral("cbLift"));
    edtTimeSectionNo = ReadOnlyEdit("edtTimeSectionNo", page);
    edtCardCurrentSector = ReadOnlyEdit("edtCardCurrentSector", page);
    edtLiftSector = ReadOnlyEdit("edtLiftSector", page);

    pnlLight = new QFrame(page);
    pnlLight->setObjectName(QStringLiteral("pnlLight"));
    pnlLight->setFrameShape(QFrame::StyledPanel);
    ckbMotorValue = MakeCheck("ckbMotorValue", "Set Motor Length:", pnlLight);
    edtMotor = NumberEdit("edtMotor", QString(), pnlLight);
    ckbPressureValue = MakeCheck("ckbPressureValue", "Set Pressure Length:", pnlLight);
    edtPressure = NumberEdit("edtPressure", QString(), pnlLight);
    ckbSetLightBright = MakeCheck("ckbSetLightBright", "Set Light Bright", pnlLight);
    // Yes is item 0 here but item 1 in the sector choice below; Request compares with those
    // positions.
    rgpLightBright = MakeRadio("rgpLightBright", "", {"Yes", "No"}, pnlLight);
    rgCardSector = MakeRadio("rgCardSector", "Change Card Sector", {"NO", "Yes"}, pnlLight);
    cbCardNewSector = new QComboBox(pnlLight);
    cbCardNewSector->setObjectName(QStringLiteral("cbCardNewSector"));
    for (int s = 0; s < 16; ++s) cbCardNewSector->addItem(QString::number(s));
    auto* light = new QGridLayout(pnlLight);
    light->addWidget(ckbMotorValue, 0, 0);
    light->addWidget(edtMotor, 0, 1);
    auto* unit = new QLabel(QStringLiteral("10ms"), pnlLight);
    unit->setObjectName(QStringLiteral("lblMotorUnit"));
    light->addWidget(unit, 0, 2);
    light->addWidget(ckbPressureValue, 1, 0);
    light->addWidget(edtPressure, 1, 1);
    light->addWidget(ckbSetLightBright, 2, 0);
    light->addWidget(rgpLightBright, 2, 1, 1, 2);
    light->addWidget(rgCardSector, 3, 0);
    light->addWidget(cbCardNewSector, 3, 1);

    auto* grid = new QGridLayout(page);
    grid->addWidget(lvRoomSection, 0, 0, 1, 2);
    grid->addWidget(lvTimeSection, 0, 2, 1, 2);
    grid->addWidget(MakeLabel("lblLift", "Lift Name:", cbLift, page), 1, 0);
    grid->addWidget(cbLift, 1, 1);
    grid->addWidget(MakeLabel("lblTimeSectionNo", "Time Section No.", edtTimeSectionNo, page), 1, 2);
    grid->addWidget(edtTimeSectionNo, 1, 3);
    grid->addWidget(MakeLabel("lblCardCurrentSector", "Lock Sector:", edtCardCurrentSector, page), 2, 0);
    grid->addWidget(edtCardCurrentSector, 2, 1);
    grid->addWidget(MakeLabel("lblLiftSector", "Lift Sector:", edtLiftSector, page), 2, 2);
    grid->addWidget(edtLiftSector, 2, 3);
    grid->addWidget(pnlLight, 3, 0, 1, 4);
    grid->setRowStretch(0, 1);

    // Each input is open only while its own option is chosen. The direct call at the end sets the
    // first state, since the signals come only on a change.
    const auto enable = [this] {
        edtMotor->setEnabled(ckbMotorValue->isChecked());
        edtPressure->setEnabled(ckbPressureValue->isChecked());
        rgpLightBright->setEnabled(ckbSetLightBright->isChecked());
        cbCardNewSector->setEnabled(rgCardSector->ItemIndex() == 1);
    };
    connect(ckbMotorValue, &QCheckBox::toggled, this, enable);
    connect(ckbPressureValue, &QCheckBox::toggled, this, enable);
    connect(ckbSetLightBright, &QCheckBox::toggled, this, enable);
    connect(rgCardSector, &TRadioGroup::ItemIndexChanged, this, enable);
    // The pressure follows the motor, one step shorter.
    connect(edtMotor, &QLineEdit::textEdited, this,
            [this](const QString& text) { edtPressure->setText(QString::number(text.toInt() - 1)); });
    // Also fires while LoadSettingTab refills the combo, so the time section follows without a
    // call of its own.
    connect(cbLift, qOverload<int>(&QComboBox::currentIndexChanged), this, &TfmCard::LiftChanged);
    enable();
    return page;
}

QWidget* TfmCard::BuildSecretTab()
{
    QWidget* page = NewPage(TCardType::Secret, "Secret Card");
    lvSysID = MakeListView("lvSysID", {"No.", "System Name", "System ID"}, page);
    cbOriginal = MakeCheck("cbOriginal", "Issue card by original password  .", page);
    AddGrid(1, "dbgSecretCard", {"card_no", "oper_code", "oper_time"}, {"Card No.", "Operator", "Oper Time"}, page);
    auto* box = new QVBoxLayout(page);
    box->addWidget(m_grid[1].view, 1);
    box->addWidget(lvSysID, 1);
    box->addWidget(cbOriginal);
    return page;
}

// The four read-only edits are more than display: RoomPicked writes them, and Request reads the
// room code, lock number, apartment and common door back from them.
QWidget* TfmCard::BuildLockNoTab()
{
    QWidget* page = NewPage(TCardType::LockNo, "Lock No. Card");
    cbRoomName = new TTreeCombo(QStringLiteral("cbRoomName"), page);
    cbPassage = MakeCheck("cbPassage", "Passage Option", page);
    edtRoomCode = ReadOnlyEdit("edtRoomCode", page);
    edtLockNo3 = ReadOnlyEdit("edtLockNo3", page);
    edtApartment = ReadOnlyEdit("edtApartment", page);
    // Shown while no room is picked; RoomPicked puts the same text back before each lookup.
    edtApartment->setText(QStringLiteral("000"));
    edtCommonDoor = ReadOnlyEdit("edtCommonDoor", page);
    AddGrid(2, "dbgLock", {"card_no", "room_name", "lock_no", "apart_no", "lock_range", "oper_code", "oper_time"},
            {"Card No.", "Room", "Lock No.", "Apartment", "Lock Range", "Operator", "Oper Time"}, page);
    auto* grid = new QGridLayout(page);
    grid->addWidget(m_grid[2].view, 0, 0, 1, 4);
    grid->addWidget(MakeLabel("lblRoomName", "Room Name:", cbRoomName, page), 1, 0);
    grid->addWidget(cbRoomName, 1, 1);
    grid->addWidget(cbPassage, 1, 2, 1, 2);
    grid->addWidget(MakeLabel("lblRoomCode", "Room Code:", edtRoomCode, page), 2, 0);
    grid->addWidget(edtRoomCode, 2, 1);
    grid->addWidget(MakeLabel("lblLockNo3", "Lock No.:", edtLockNo3, page), 2, 2);
    grid->addWidget(edtLockNo3, 2, 3);
    grid->addWidget(MakeLabel("lblApartment", "Apartment:", edtApartment, page), 3, 0);
    grid->addWidget(edtApartment, 3, 1);
    grid->addWidget(MakeLabel("lblCommonDoor", "Common Door:", edtCommonDoor, page), 3, 2);
    grid->addWidget(edtCommonDoor, 3, 3);
    grid->setRowStretch(0, 1);
    connect(cbRoomName, &TTreeCombo::SelectionChanged, this, &TfmCard::RoomPicked);
    return page;
}

QWidget* TfmCard::BuildTimeTab()
{
    QWidget* page = NewPage(TCardType::Time, "Time Card");
    edtDelayTime = NumberEdit("edtDelayTime", QStringLiteral("5"), page);
    AddGrid(3, "dbgTimeCard", {"card_no", "expire_time", "oper_code", "oper_time"},
            {"Card No.", "Expire Time", "Operator", "Oper Time"}, page);
    auto* grid = new QGridLayout(page);
    grid->addWidget(m_grid[3].view, 0, 0, 1, 3);
    grid->addWidget(MakeLabel("lblDelayTime", "Delay Time:", edtDelayTime, page), 1, 0);
    grid->addWidget(edtDelayTime, 1, 1);
    auto* unit = new QLabel(QStringLiteral("Minutes"), page);
    unit->setObjectName(QStringLiteral("lblDelayUnit"));
    grid->addWidget(unit, 1, 2);
    grid->setRowStretch(0, 1);
    return page;
}

// One page serves three kinds of card. The whole control set is built once, and ShowMultiOption
// shows the part that fits the chosen option.
QWidget* TfmCard::BuildMultiTab()
{
    QWidget* page = NewPage(TCardType::Emergency, "Multi-fuction Card");
    rgCardOption = MakeRadio("rgCardOption", "Card Options", {"Emergency Card", "Locking Card", "Clear Card"}, page);
    AddGrid(4, "dbgMultiCard", kStaffGrid, kStaffTitles, page);
    auto* grid = new QGridLayout(page);
    grid->addWidget(m_grid[4].view, 0, 0, 1, 4);
    grid->addWidget(rgCardOption, 1, 0, 1, 3);
    AddHolderInputs(4, page, grid, 2, true, true, true, true);
    // Row 4 is the drink count row of the holder inputs that start at row 2; they use its first
    // two columns, so the third is free.
    cbPassage5 = MakeCheck("cbPassage5", "Passage Option", page);
    grid->addWidget(cbPassage5, 4, 2);
    gbClear = new QGroupBox(QStringLiteral("Clear All Option"), page);
    gbClear->setObjectName(QStringLiteral("gbClear"));
    clbClear = new QListWidget(gbClear);
    clbClear->setObjectName(QStringLiteral("clbClear"));
    clbClear->setProperty("checkList", true);
    for (const char* item : {"Emergency Card", "Guest Card", "Gaffer Card", "Employee Card", "Security Card"}) {
        auto* i = new QListWidgetItem(QLatin1String(item), clbClear);
        i->setFlags(i->flags() | Qt::ItemIsUserCheckable);
        i->setCheckState(Qt::Unchecked);
    }
    (new QVBoxLayout(gbClear))->addWidget(clbClear);
    // After No Card the items repeat the order of clbClear, shifted by one: index 3 here and box 2
    // there are both Gaffer Card. Request subtracts that one, so keep the two lists in step.
    rgTemporary = MakeRadio("rgTemporary", "Temporary Clear Option",
                            {"No Card", "Emergency Card", "Guest Card", "Gaffer Card", "Employee Card", "Security Card"},
                            page);
    cbTerminated = MakeCheck("cbTerminated", "Terminated", page);
    grid->addWidget(gbClear, 7, 0, 1, 2);
    grid->addWidget(rgTemporary, 7, 2, 1, 2);
    grid->addWidget(cbTerminated, 8, 0);
    grid->setRowStretch(0, 1);
    // The option has a say in the card type, so the page inputs and the list of issued cards are
    // both loaded again.
    connect(rgCardOption, &TRadioGroup::ItemIndexChanged, this, [this] {
        ShowTab();
        ListCards();
    });
    // A clear card carries either a clear mask or a temporary code.
    connect(clbClear, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
        if (item->checkState() == Qt::Checked) rgTemporary->SetItemIndex(0);
    });
    // The two handlers do not chase each other: setting the choice to 0 returns at once here, and
    // unticking a box is ignored by the handler above.
    connect(rgTemporary, &TRadioGroup::ItemIndexChanged, this, [this](int index) {
        if (index <= 0) return;
        for (int i = 0; i < clbClear->count(); ++i) clbClear->item(i)->setCheckState(Qt::Unchecked);
    });
    return page;
}

QWidget* TfmCard::BuildGafferTab()
{
    QWidget* page = NewPage(TCardType::Gaffer, "Gaffer Card");
    cbRoomSection = new TTreeCombo(QStringLiteral("cbRoomSection"), page);
    cbTimeSection = new TTreeCombo(QStringLiteral("cbTimeSection"), page);
    AddGrid(5, "dbgGafferCard",
            {"card_no", "subcard_no", "emp_name", "expire_time", "room_section", "time_section", "oper_code", "oper_time"},
            {"Card No.", "Sub No.", "Name", "Expire Time", "Room Section", "Time Section", "Operator", "Oper Time"}, page);
    auto* grid = new QGridLayout(page);
    grid->addWidget(m_grid[5].view, 0, 0, 1, 3);
    grid->addWidget(MakeLabel("lblRoomSection", "Room Section:", cbRoomSection, page), 1, 0);
    grid->addWidget(cbRoomSection, 1, 1, 1, 2);
    grid->addWidget(MakeLabel("lblTimeSection", "Time Section:", cbTimeSection, page), 2, 0);
    grid->addWidget(cbTimeSection, 2, 1, 1, 2);
    AddHolderInputs(5, page, grid, 3, true, true, true, true);
    grid->setRowStretch(0, 1);
    return page;
}

QWidget* TfmCard::BuildFloorTab()
{
    QWidget* page = NewPage(TCardType::Floor, "Floor Card");
    cbFloorNo7 = new TTreeCombo(QStringLiteral("cbFloorNo7"), page);
    edtRoomCode7 = ReadOnlyEdit("edtRoomCode7", page);
    edtLockNo7 = ReadOnlyEdit("edtLockNo7", page);
    AddGrid(6, "dbgFloorCard",
            {"block_name", "floor_no", "card_no", "subcard_no", "emp_name", "expire_time", "oper_code", "oper_time"},
            {"Building", "Floor", "Card No.", "Sub No.", "Name", "Expire Time", "Operator", "Oper Time"}, page);
    auto* grid = new QGridLayout(page);
    grid->addWidget(m_grid[6].view, 0, 0, 1, 3);
    grid->addWidget(MakeLabel("lblFloorNo7", "Floor:", cbFloorNo7, page), 1, 0);
    grid->addWidget(cbFloorNo7, 1, 1, 1, 2);
    // Rows 2 to 6 are reserved though this page has no drink count or lift button; the room
    // details follow from row 7.
    AddHolderInputs(6, page, grid, 2, false, true, false, true);
    grid->addWidget(MakeLabel("lblRoomCode7", "Room Code:", edtRoomCode7, page), 7, 0);
    grid->addWidget(edtRoomCode7, 7, 1);
    grid->addWidget(MakeLabel("lblLockNo7", "Lock No.:", edtLockNo7, page), 8, 0);
    grid->addWidget(edtLockNo7, 8, 1);
    grid->setRowStretch(0, 1);
    connect(cbFloorNo7, &TTreeCombo::SelectionChanged, this, &TfmCard::FloorPicked);
    return page;
}

QWidget* TfmCard::BuildGuestTab()
{
    QWidget* page = NewPage(TCardType::Guest, "Guest Card");
    // The guest page fills the tab itself. Page 7 gets no grid or holder inputs from this frame,
    // which is one reason why ListCards and Request test for them. Its wish to close is passed on
    // as this frame's signal.
    m_guest = new TGuestCardPage(page, [this] { emit CloseHostRequested(); });
    return page;
}

QWidget* TfmCard::BuildQueryTab()
{
    QWidget* page = NewPage(TCardType::Query, "Query Card");
    AddGrid(8, "dbgQueryCard", {"card_no", "emp_name", "expire_time", "oper_code", "oper_time"},
            {"Card No.", "Name", "Expire Time", "Operator", "Oper Time"}, page);
    // Column 2 is expire_time: a query card's expiry is neither shown here nor offered for input
    // below.
    m_grid[8].view->setColumnHidden(2, true);
    pgcEntry = new QTabWidget(page);
    pgcEntry->setObjectName(QStringLiteral("pgcEntry"));
    pgcEntry->setTabPosition(QTabWidget::South);
    auto* first = new QWidget;
    first->setObjectName(QStringLiteral("tsQueryCard1"));
    auto* grid = new QGridLayout(first);
    cbQueryCard = new QComboBox(first);
    cbQueryCard->setObjectName(QStringLiteral("cbQueryCard"));
    cbQueryCard->addItems({"A", "B", "C"});
    AddHolderInputs(8, first, grid, 0, false, false, false, false);
    m_holder[8].date->hide();
    // Named from page 8 plus 1. The lookup has to succeed, so the name must keep matching the one
    // AddHolderInputs builds.
    first->findChild<QLabel*>(QStringLiteral("lblExpireDate9"))->hide();
    grid->addWidget(MakeLabel("lblQueryCard", "Query Card:", cbQueryCard, first), 5, 0);
    grid->addWidget(cbQueryCard, 5, 1);
    grid->setRowStretch(6, 1);
    auto* info = new QWidget;
    info->setObjectName(QStringLiteral("tsLockInfo"));
    vleCardInfo = new QTableWidget(0, 2, info);
    vleCardInfo->setObjectName(QStringLiteral("vleCardInfo"));
    vleCardInfo->horizontalHeader()->setStretchLastSection(true);
    (new QVBoxLayout(info))->addWidget(vleCardInfo);
    auto* entry = new QWidget;
    // TQueryCardPage recognises this sub-page by its object name, to show Save and Print and to
    // switch to it after a read.
    entry->setObjectName(QStringLiteral("tsEntry"));
    lvEntry = MakeListView("lvEntry", {"Room", "Card Type", "Card No.", "Time"}, entry);
    (new QVBoxLayout(entry))->addWidget(lvEntry);
    pgcEntry->addTab(first, QStringLiteral("Query Card"));
    pgcEntry->addTab(info, QStringLiteral("Lock Info"));
    pgcEntry->addTab(entry, QStringLiteral("Access Recored"));
    auto* box = new QVBoxLayout(page);
    box->addWidget(m_grid[8].view, 1);
    box->addWidget(pgcEntry, 1);
    return page;
}

QWidget* TfmCard::BuildSecurityTab()
{
    QWidget* page = NewPage(TCardType::Security, "Secrity Card");
    AddGrid(9, "dbgSecurityCard", kStaffGrid, kStaffTitles, page);
    auto* grid = new QGridLayout(page);
    grid->addWidget(m_grid[9].view, 0, 0, 1, 3);
    AddHolderInputs(9, page, grid, 1, true, true, true, true);
    cbOpen10 = MakeCheck("cbOpen10", "Open Option", page);
    cbUnlock10 = MakeCheck("cbUnlock10", "Unlock Option", page);
    cbPassage10 = MakeCheck("cbPassage10", "Passage Option", page);
    grid->addWidget(cbOpen10, 6, 0);
    grid->addWidget(cbUnlock10, 6, 1);
    grid->addWidget(cbPassage10, 6, 2);
    grid->setRowStretch(0, 1);
    // Unlock and Passage depend on Open: without it they are hidden and also unticked, so Request
    // cannot carry an option the operator no longer sees.
    const auto options = [this] {
        cbUnlock10->setVisible(cbOpen10->isChecked());
        cbPassage10->setVisible(cbOpen10->isChecked());
        if (!cbOpen10->isChecked()) {
            cbUnlock10->setChecked(false);
            cbPassage10->setChecked(false);
        }
    };
    connect(cbOpen10, &QCheckBox::toggled, this, options);
    options();
    return page;
}

QWidget* TfmCard::BuildEmployeeTab()
{
    QWidget* page = NewPage(TCardType::Employee, "Employee Card");
    AddGrid(10, "dbgEmployeeCard", kStaffGrid, kStaffTitles, page);
    auto* grid = new QGridLayout(page);
    grid->addWidget(m_grid[10].view, 0, 0, 1, 3);
    AddHolderInputs(10, page, grid, 1, true, true, true, true);
    grid->setRowStretch(0, 1);
    return page;
}

// With the numbering choice and the time hidden at their first state, requests from this page go
// out with NewNumber false and an expiry at midnight. The terminating and control pages work the
// same way.
QWidget* TfmCard::BuildPassageTab()
{
    QWidget* page = NewPage(TCardType::Passage, "Passage Card");
    AddGrid(11, "dbgPassageCard", kStaffGrid, kStaffTitles, page);
    auto* grid = new QGridLayout(page);
    grid->addWidget(m_grid[11].view, 0, 0, 1, 3);
    AddHolderInputs(11, page, grid, 1, false, false, false, false);
    grid->setRowStretch(0, 1);
    return page;
}

QWidget* TfmCard::BuildTerminatingTab()
{
    QWidget* page = NewPage(TCardType::Terminating, "Terminating Card");
    AddGrid(12, "dbgTerminatingCard", kStaffGrid, kStaffTitles, page);
    auto* grid = new QGridLayout(page);
    grid->addWidget(m_grid[12].view, 0, 0, 1, 3);
    AddHolderInputs(12, page, grid, 1, false, false, false, false);
    btnConditions = MakeButton("btnConditions", "&Set Conditions...", page);
    grid->addWidget(btnConditions, 6, 0);
    grid->setRowStretch(0, 1);
    connect(btnConditions, &QPushButton::clicked, this, &TfmCard::OpenBlacklist);
    return page;
}

QWidget* TfmCard::BuildControlTab()
{
    QWidget* page = NewPage(TCardType::Control, "Control Card");
    AddGrid(13, "dbgControlCard", kStaffGrid, kStaffTitles, page);
    auto* grid = new QGridLayout(page);
    grid->addWidget(m_grid[13].view, 0, 0, 1, 3);
    AddHolderInputs(13, page, grid, 1, false, false, false, false);
    rgLiftType = MakeRadio("rgLiftType", "Lift Type", {"Floor Control", "Single "}, page);
    cbLiftControlFlag = MakeCheck("cbLiftControlFlag", "Control Flag", page);
    // Ticked and then hidden, so the operator has no say in it and Request reports the flag as
    // set.
    cbLiftControlFlag->setChecked(true);
    cbLiftControlFlag->hide();
    grid->addWidget(rgLiftType, 6, 0, 1, 3);
    grid->setRowStretch(0, 1);
    return page;
}

void TfmCard::SetGroupMode(const TGuestGroupMode& group) { m_guest->SetGroupMode(group); }

// mode is the page number; one outside the range opens page 0. Here data matters only for the
// guest page, where nonzero hands over the current room if there is one. The tag has to be set
// before ShowTab and ListCards because Page reads it.
void TfmCard::InitFrame(int mode, int data)
{
    TfmBase::InitFrame(mode, data);
    const int page = (mode < 0 || mode >= kPages) ? 0 : mode;
    pgcCard->setTabVisible(page, true);
    pgcCard->setCurrentIndex(page);
    SetTag(pgcCard, page);
    ShowTab();
    // Emptied in place, so the list keeps its length; lifts chosen before the page was opened must
    // not reach its next card.
    for (QString& mask : m_liftMasks) mask.clear();
    m_liftConfirmed = false;
    ShowKeyWarning();
    if (page == pgGuest) {
        const TCurrentRoom& current = CurrentRoom();
        m_guest->Enter(data && current.Present ? &current.Room : nullptr, current.GuestCardNo, current.GuestSubNo);
    }
    ListCards();
}

// Asks anew on each call whether the factory key is in force, both when a page opens and before
// the lift choice. The text is emptied when the label is hidden.
void TfmCard::ShowKeyWarning()
{
    const bool factory = FactoryKeyInForce();
    lblFactoryKey->setText(factory ? LangFormat(LangText(QStringLiteral("SYS_MSG_0110")), {Settings().FactoryKey})
                                   : QString());
    lblFactoryKey->setVisible(factory);
}

// The tag, not the current index, names the page, so it must be set whenever another page is
// opened.
int TfmCard::Page() const { return TagOf(pgcCard); }

int TfmCard::CardType() const { return CardTypeOfPage(Page(), rgCardOption->ItemIndex()); }

// Only the date is taken over; the time picker keeps what it shows. Pages without holder inputs
// have no date picker and are left alone.
void TfmCard::DefaultExpiryOf(int page)
{
    THolderTab& h = m_holder[page];
    if (!h.date) return;
    const QDateTime expiry = DefaultExpiry();
    h.date->setDate(expiry.date());
}

// Loads the page named by the tag and resets the buttons: Read, Save and Print are hidden first
// and come back only on the query page, where m_queryPage decides about the last two. It also runs
// again when the multi-function option changes; pickers are then refilled and the expiry date
// returns to its default.
void TfmCard::ShowTab()
{
    bbtnRead->hide();
    bbtnSave->hide();
    bbtnPrint->hide();
    const int page = Page();
    m_guest->SetShown(page == pgGuest);
    switch (page) {
    case 0: LoadSettingTab(); break;
    case 1: {
        lvSysID->clear();
        TRowSet rows;
        if (ShowOutcome(ReadSystemRows(&rows)))
            for (int r = 0; r < rows.Count(); ++r)
                new QTreeWidgetItem(lvSysID, {rows.Value(r, 0).toString(), rows.Value(r, 1).toString(), rows.Value(r, 2).toString()});
        break;
    }
    case 2: FillRoomCombo(cbRoomName); break;
    case pgMulti:
        FillStaffCombo(m_holder[4].holder);
        DefaultExpiryOf(4);
        ShowMultiOption();
        break;
    case 5:
        FillTimeSectionCombo(cbTimeSection);
        FillRoomSectionCombo(cbRoomSection);
        FillStaffCombo(m_holder[5].holder);
        DefaultExpiryOf(5);
        break;
    case 6:
        FillRoomCombo(cbFloorNo7);
        FillStaffCombo(m_holder[6].holder);
        DefaultExpiryOf(6);
        break;
    case pgQuery:
        bbtnRead->show();
        m_queryPage->Show();
        FillStaffCombo(m_holder[8].holder);
        break;
    default:
        // Pages 9 to 13 load alike; the time and guest pages arrive here as well and load nothing.
        if (page >= 9 && page <= 13) {
            FillStaffCombo(m_holder[page].holder);
            DefaultExpiryOf(page);
        }
        break;
    }
}

// Option 0 is the emergency card, 1 the locking card, 2 the clear card. Emergency shows passage,
// numbering and drink count but no expiry; locking shows just the expiry besides the holder; clear
// adds the two clear choices to that. The lift button is hidden for all three.
void TfmCard::ShowMultiOption()
{
    const int option = rgCardOption->ItemIndex();
    THolderTab& h = m_holder[4];
    const bool emergency = option == 0, clear = option == 2;
    cbPassage5->setVisible(emergency);
    h.numbering->setVisible(emergency);
    rgTemporary->setVisible(clear);
    gbClear->setVisible(clear);
    auto* expire = qobject_cast<QWidget*>(h.date->property("expireLabel").value<QObject*>());
    for (QWidget* w : {static_cast<QWidget*>(h.date), static_cast<QWidget*>(h.time), expire}) w->setVisible(!emergency);
    m_grid[4].view->setColumnHidden(4, emergency);
    // Offered for a clear card only while the Terminating setting is off.
    cbTerminated->setVisible(clear && !Settings().Terminating);
    h.lift->hide();
    h.drinks->setVisible(emergency);
    if (QWidget* label = findChild<QLabel*>(QStringLiteral("lblDrinkCount5"))) label->setVisible(emergency);
}

// Fills the tab from the stored sections, lifts and settings, and overwrites the motor and
// pressure values typed there. The results of the reads do not stop it, so the remaining parts are
// still loaded after one fails.
void TfmCard::LoadSettingTab()
{
    const auto fill = [](QTreeWidget* list, const QList<TSectionLine>& lines) {
        list->clear();
        for (const TSectionLine& l : lines) new QTreeWidgetItem(list, {l.Caption, l.First, l.Second});
    };
    QList<TSectionLine> lines;
    ShowOutcome(ReadTimeSectionLines(&lines));
    fill(lvTimeSection, lines);
    ShowOutcome(ReadRoomSectionLines(&lines));
    fill(lvRoomSection, lines);
    QStringList lifts;
    ShowOutcome(ReadLiftEntries(&lifts));
    // Emptying and refilling moves the current index, which runs LiftChanged: the first lift
    // becomes current and its time section is looked up.
    cbLift->clear();
    cbLift->addItems(lifts);
    const TSettings& s = Settings();
    // The setting holds twice the value shown, and the division drops the rest: 60 gives motor 30
    // and pressure 29, and 61 gives the same.
    edtMotor->setText(QString::number(s.Motor / 2));
    edtPressure->setText(QString::number(s.Motor / 2 - 1));
    rgpLightBright->SetItemIndex(s.Light == 3 ? 0 : 1);
    edtCardCurrentSector->setText(LockSectorText(s.LockSector));  // the sector and the block the card carries
    edtLiftSector->setText(QString::number(s.LiftSector / 4));
    // Dividing by 4 turns the stored number into the sector: 37 gives 9. The bound keeps the index
    // within the sixteen entries of the combo.
    cbCardNewSector->setCurrentIndex(qBound(0, s.LockSector / 4, 15));
}

// An entry begins with the lift number, up to the first bar: "3 | East" asks for lift 3. The field
// is emptied first and stays empty when nothing is current, the read fails or the lift is not
// found.
void TfmCard::LiftChanged()
{
    edtTimeSectionNo->clear();
    const QString entry = cbLift->currentText();
    if (entry.trimmed().isEmpty()) return;
    TSettingCardLift lift;
    if (ShowAnswer(ReadSettingCardLift(entry.section(QLatin1Char('|'), 0, 0).trimmed().toInt(), lift))
            == TCardStoreRead::Read
        && lift.Found)
        edtTimeSectionNo->setText(QString::number(lift.TimeSection));
}

// Empties the fields before anything can fail, so that Request cannot pick up the previous room's
// numbers. Only a caption with a bar counts as a room; picking another node just leaves the fields
// blank and the apartment at 000.
void TfmCard::RoomPicked()
{
    edtCommonDoor->clear();
    edtLockNo3->clear();
    edtRoomCode->clear();
    edtApartment->setText(QStringLiteral("000"));
    const QTreeWidgetItem* item = cbRoomName->SelectedItem();
    if (!item || !PickedCaption(cbRoomName).contains(QLatin1Char('|'))) return;
    TIssuingRoom room;
    if (ShowAnswer(FindRoomByCode(item->data(0, kSecondStringRole).toString(), &room)) != TFind::Found) return;
    // A scratch request, filled only to get the texts in the form a lock number card uses; it is
    // not issued.
    TCardRequest r;
    SetLockNoCardRoom(room, r);
    edtLockNo3->setText(r.LockNoText);
    edtRoomCode->setText(r.RoomCode);
    edtApartment->setText(r.ApartmentText);
    edtCommonDoor->setText(r.CommonDoorText);
}

// Accepts a room or a floor. A floor is a node with a parent but no grandparent; it is replaced by
// its first child, so the floor card takes that room's code and lock number. A node whose caption
// is not a room leaves both fields blank.
void TfmCard::FloorPicked()
{
    edtRoomCode7->clear();
    edtLockNo7->clear();
    const QTreeWidgetItem* item = cbFloorNo7->SelectedItem();
    if (!item) return;
    // A floor node stands for its first room.
    if (item->parent() && !item->parent()->parent() && item->childCount() > 0) item = item->child(0);
    const TRoomCaption caption = ParseRoomCaption(item->text(0));
    if (!caption.IsRoom) return;
    // Set before the lookup, so the lock number stays even when no room is found and only the room
    // code is blank.
    edtLockNo7->setText(caption.LockNo);
    TIssuingRoom room;
    if (ShowAnswer(FindRoomByLockNo(caption.LockNo.toInt(), &room)) == TFind::Found) edtRoomCode7->setText(room.RoomCode);
}

// Reads the issued cards of the current page and card type into its grid. The setting and guest
// pages have no grid and return at once. The last row is selected, so the end of the list is
// marked after each refresh.
void TfmCard::ListCards()
{
    const int page = Page();
    TGrid& g = m_grid[page];
    if (!g.view) return;
    TRowSet rows;
    ShowOutcome(ReadIssuedCards(page, CardType(), &rows));
    g.model->SetRows(rows);
    if (rows.Count() > 0) g.view->selectRow(rows.Count() - 1);
}

// Adds up the ClearMaskBits entries by box position: boxes 0 and 2 ticked give entry 0 plus entry
// 2, and none ticked gives 0. The order of the boxes must therefore match that list.
int TfmCard::ClearMask() const
{
    int mask = 0;
    for (int i = 0; i < clbClear->count(); ++i)
        if (clbClear->item(i)->checkState() == Qt::Checked) mask += ClearMaskBits().value(i);
    return mask;
}

// Takes one snapshot of the current page's inputs; whether they will do is decided later, in
// Issue. Controls a page lacks are skipped and their fields keep the defaults of TCardRequest. The
// common holder fields come first, then the switch adds what belongs to the page alone.
TCardRequest TfmCard::Request() const
{
    TCardRequest r;
    const int page = Page();
    r.CardType = CardType();
    const THolderTab& h = m_holder[page];
    if (h.holder) r.HolderPicked = ParseHolderCaption(PickedCaption(h.holder), &r.HolderNo, &r.HolderName);
    // The time counts only while its picker is visible, else the expiry is 00:00:00 of the date.
    // isVisible is also false when a parent is hidden, so the page has to be on screen. Page 4 is
    // excepted: the emergency option hides the picker, but its time is still taken.
    if (h.date) r.Expiry = QDateTime(h.date->date(), h.time->isVisible() || page == 4 ? h.time->time() : QTime(0, 0));
    if (h.numbering) r.NewNumber = h.numbering->ItemIndex() == 1;
    if (h.drinks) r.DrinkCount = h.drinks->text().toInt();
    TCardFrameChoices& c = r.Choices;
    switch (page) {
    case 0:
        r.MotorEdit = edtMotor->text().toInt();
        r.PressureEdit = edtPressure->text().toInt();
        r.SetMotor = ckbMotorValue->isChecked();
        r.SetPressure = ckbPressureValue->isChecked();
        c.ChangeCardSector = rgCardSector->ItemIndex() == 1;
        c.NewSector = cbCardNewSector->currentIndex();
        c.SetLightBright = ckbSetLightBright->isChecked();
        c.LightBright = rgpLightBright->ItemIndex() == 0;
        c.LiftEntry = cbLift->currentText();
        break;
    case 1: r.Original = cbOriginal->isChecked(); break;
    case 2:
        r.RoomPicked = PickedCaption(cbRoomName).contains(QLatin1Char('|'));
        r.RoomCode = edtRoomCode->text();
        r.LockNoText = edtLockNo3->text();
        r.ApartmentText = edtApartment->text();
        r.CommonDoorText = edtCommonDoor->text();
        r.Passage = cbPassage->isChecked();
        break;
    case 3: r.DelayText = edtDelayTime->text(); break;
    case 4:
        r.Passage = cbPassage5->isChecked();
        r.ClearMask = ClearMask();
        // Index 0 means no temporary clear; the others are one ahead of the bit list, so Guest
        // Card at index 2 takes entry 1.
        r.TempClear = rgTemporary->ItemIndex() > 0 ? ClearMaskBits().value(rgTemporary->ItemIndex() - 1) : 0;
        c.Terminated = cbTerminated->isChecked();
        break;
    case 5:
        // -1 says that nothing is picked. The numbers come from the strings stored with the nodes,
        // not from their captions.
        r.RoomSection = cbRoomSection->SelectedItem() ? cbRoomSection->FirstString().toInt() : -1;
        r.TimeSection = cbTimeSection->SelectedItem() ? cbTimeSection->FirstString().toInt() : -1;
        break;
    case 6:
        // Text of any kind counts as a pick here; the room code stays blank when FloorPicked found
        // no room for it.
        r.RoomPicked = !PickedCaption(cbFloorNo7).trimmed().isEmpty();
        r.RoomCode = edtRoomCode7->text();
        r.LockNoText = edtLockNo7->text();
        break;
    case 8: c.QueryPart = cbQueryCard->currentText(); break;
    case 9:
        c.Open = cbOpen10->isChecked();
        c.Unlock = cbUnlock10->isChecked();
        c.PassageOption = cbPassage10->isChecked();
        break;
    case 13:
        c.LiftControlFlag = cbLiftControlFlag->isChecked();
        c.LiftTypeIndex = rgLiftType->ItemIndex();
        break;
    default: break;
    }
    // Masks are kept from 1 but sent from 0: lift 1 goes into slot 0. value gives an empty text
    // for an index the list does not have.
    for (int n = 1; n <= kChosenLifts; ++n) c.LiftMasks[n - 1] = m_liftMasks.value(n);
    c.LiftChoiceConfirmed = m_liftConfirmed;
    return r;
}

// Runs check, question, write and refresh in that order; the guest page has its own way and is
// handed over at once. The request is taken once, before the question, so the card is checked and
// written from the same inputs.
void TfmCard::Issue()
{
    if (Page() == pgGuest) {
        m_guest->Issue();
        return;
    }
    // The button stays disabled until the last line, so that a second click cannot start another
    // issue meanwhile; a new early return must enable it again.
    bbtnIssue->setEnabled(false);
    const TCardRequest request = Request();
    // Issued from PreparedResult means only that the request may go ahead. The card is written by
    // IssueCard after the question is answered with OK, and its result then replaces this one.
    m_lastResult = PreparedResult(request, m_info);
    if (m_lastResult.Outcome == TIssueOutcome::Issued
        && AskQuestion(IssueQuestion(request.CardType), mbOK | mbCancel, mbOK) != mbOK)
        m_lastResult.Outcome = TIssueOutcome::Cancelled;
    if (m_lastResult.Outcome == TIssueOutcome::Issued) m_lastResult = IssueCard(DeskCardReader(), request, m_info);
    ShowOutcome(m_lastResult.Reason);
    if (m_lastResult.Outcome == TIssueOutcome::Refused) FocusRefused(m_lastResult.Focus);
    if (request.CardType == TypeNo(TCardType::Setting)) LoadSettingTab();  // a moved lock sector shows at once
    if (m_lastResult.Outcome == TIssueOutcome::Issued) ListCards();
    bbtnIssue->setEnabled(true);
}

// Moves the focus to the input a refusal names. An input that is hidden, or not made on this page,
// is left alone and the focus stays where it was.
void TfmCard::FocusRefused(TRequestField field)
{
    QWidget* target = nullptr;
    switch (field) {
    case TRequestField::Room: target = cbRoomName; break;
    case TRequestField::Delay: target = edtDelayTime; break;
    case TRequestField::Holder:
        // The query card's holder is focused only while its first tab shows.
        if (Page() != pgQuery || pgcEntry->currentIndex() == 0) target = m_holder[Page()].holder;
        break;
    case TRequestField::RoomSection: target = cbRoomSection; break;
    case TRequestField::TimeSection: target = cbTimeSection; break;
    case TRequestField::Floor: target = cbFloorNo7; break;
    case TRequestField::NewSector: target = cbCardNewSector; break;
    case TRequestField::Motor: target = edtMotor; break;
    case TRequestField::None: break;
    }
    if (target && target->isVisible()) target->setFocus();
}

// Masks from an earlier choice are dropped before the dialog opens and are not put back
// afterwards. The dialog works on m_liftMasks directly, and its answer becomes LiftChoiceConfirmed
// in the next request.
void TfmCard::ChooseLiftFloors()
{
    for (QString& mask : m_liftMasks) mask.clear();
    m_liftConfirmed = false;
    ShowKeyWarning();
    m_liftConfirmed = TfrmSelectFloors::Execute(&m_liftMasks, this);
}

void TfmCard::OpenBlacklist()
{
    TfrmSelectCard dialog(this);
    dialog.exec();
}

void TfmCard::ReadQueryCards()
{
    m_queryPage->Read();
}
