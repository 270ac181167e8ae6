/*
 * Runs the main window: the room tree, the room type box and the status buttons choose which rooms
 * the list shows, and one table of actions feeds the menus, tool buttons and shortcuts. Showing
 * the window fills it from the database and the settings. A triggered action goes either through a
 * permission check to its handler or straight to a switch, and afterwards the parts it may have
 * changed are read again. These paths share the filter mode, the room records that stand beside
 * the list rows, and the current room, which a new reading of the list clears.
 */
#include "app/ui/ufrmMain.h"

#include "app/uRoomStatusStore.h"
#include "app/ui/uListView.h"
#include "app/ui/uShowForms.h"
#include "app/ui/ufrmAbout.h"
#include "app/ui/ufrmHelp.h"
#include "card/store/uSystemIdentity.h"
#include "config/uGlobals.h"
#include "config/uIniFile.h"
#include "config/uLanguage.h"
#include "config/uPrompter.h"
#include "config/uSettings.h"
#include "config/ui/uApplyLanguage.h"
#include "config/ui/uControls.h"
#include "config/ui/uScreenFit.h"
#include "db/udmMain.h"
#include "db/ui/uFillRoutines.h"
#include "db/ui/uImageList.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QSplitter>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QUrl>
#include <QVBoxLayout>

namespace {
// One row of the action table. `name` is the key by which the icons, menus and tool bars find the
// action, so it has to match them letter for letter, as in ActTimeCard with its capital A. `tag`
// decides which of the two Execute methods the action runs.
struct TActionDef {
    const char* name;
    TActionTag tag;
    const char* category;
    const char* caption;
    QKeySequence shortcut;
};

// The action list in its order (the order of the permission tree's entries).
const TActionDef kActions[] = {
    {"actAccessRecord", TActionTag::AccessRecord, "Data", "&Access Record", {}},
    {"actGuestCard", TActionTag::GuestCard, "Reception", "&Guest Card", Qt::Key_F3},
    {"actReadCardPatrol", TActionTag::ReadCardPatrol, "Data", "Read Card Patrol", {}},
    {"ActTimeCard", TActionTag::TimeCard, "Reception", "&Time Card", {}},
    {"actCheckCard", TActionTag::CheckCard, "Reception", "&Check card", Qt::Key_F2},
    {"actDisabledCard", TActionTag::DisabledCard, "Reception", "&Disabled Card", Qt::CTRL | Qt::Key_F2},
    {"actGuestCheckin", TActionTag::GuestCheckin, "Reception", "&Guest Check-in", Qt::Key_F4},
    {"actGroupReservation", TActionTag::GroupReservation, "Reception", "&Group Reservation", Qt::Key_F5},
    {"actGroupCheckin", TActionTag::GroupCheckin, "Reception", "&Group Check-in", Qt::Key_F6},
    {"actAbout", TActionTag::About, "Help", "&About", {}},
    {"actConnection", TActionTag::Connection, "ToolButton", "C&OM", Qt::Key_F9},
    {"actHelp", TActionTag::Help, "Help", "Help", Qt::Key_F1},
    {"actGafferCard", TActionTag::GafferCard, "Card", "&Gaffer Card", Qt::CTRL | Qt::Key_G},
    {"actFloorCard", TActionTag::FloorCard, "Card", "&Floor Card", {}},
    {"actMultifuctionCard", TActionTag::MultifunctionCard, "Card", "&Multi-fuction Card", Qt::CTRL | Qt::Key_M},
    {"actDataQuery", TActionTag::DataQuery, "Data", "Data &Query", {}},
    {"actDataBackup", TActionTag::DataBackup, "Data", "Data &Backup", {}},
    {"actDataRestore", TActionTag::DataRestore, "Data", "Data &Restore", {}},
    {"actBaseSetting", TActionTag::BaseSetting, "Setting", "&Base Setting", Qt::Key_F8},
    {"actGeneralSetting", TActionTag::GeneralSetting, "Setting", "&General Setting", Qt::Key_F9},
    {"actOperator", TActionTag::Operator, "Setting", "&Operator", {}},
    {"actChgPwd", TActionTag::ChgPwd, "Setting", "Change Password", {}},
    {"actDebugLock", TActionTag::DebugLock, "Setting", "&Debug Lock", Qt::Key_F10},
    {"actReLogin", TActionTag::ReLogin, "ToolButton", "&Relogin", Qt::Key_F2},
    {"actIcon", TActionTag::ViewIcon, "View", "&Icon", {}},
    {"actSmallIcon", TActionTag::ViewSmallIcon, "View", "&Small Icon", {}},
    {"actList", TActionTag::ViewList, "View", "&List", {}},
    {"actReport", TActionTag::ViewReport, "View", "&Report", {}},
    {"actClean", TActionTag::ViewClean, "View", "Clean", {}},
    {"actReserve", TActionTag::ViewReserve, "View", "Reserve", {}},
    {"actDisabled", TActionTag::ViewDisabled, "View", "Disabled", {}},
    {"actExit", TActionTag::Exit, "Setting", "&Exit", Qt::CTRL | Qt::Key_F4},
    {"actGroupCheckout", TActionTag::GroupCheckout, "Reception", "&Group Check-out", Qt::Key_F7},
    {"actGroupQuery", TActionTag::GroupQuery, "Data", "&Group Query", {}},
    {"actSingleService", TActionTag::SingleService, "ToolButton", "Single Service", {}},
    {"actGroupService", TActionTag::GroupService, "ToolButton", "Group Service", {}},
    {"actSecurityCard", TActionTag::SecurityCard, "Card", "Security Card", Qt::CTRL | Qt::Key_S},
    {"actEmployeeCard", TActionTag::EmployeeCard, "Card", "Employee Card", {}},
    {"actTerminatingCard", TActionTag::TerminatingCard, "Card", "Terminating Card", {}},
    {"actPassageCard", TActionTag::PassageCard, "Card", "Passage Card", {}},
    {"actControlCard", TActionTag::ControlCard, "Card", "Control Card", {}},
};

// Actions that only stand on a tool button: their keys clash with menu entries
// (F2 with Check card, F9 with General Setting), and the menu entry wins.
bool OnlyOnToolButton(const QString& name)
{
    return name == QLatin1String("actReLogin") || name == QLatin1String("actConnection");
}

// The place in this array is the room status number, 0 for Clean up to 5 for Disabled. The
// captions below, the state images and the tags of the buttons count the same way, so a change of
// order has to be made in all of them.
const char* const kStatusButtons[] = {"tbtnClean", "tbtnDirty", "tbtnBooked",
                                      "tbtnOccupied", "tbtnReserve", "tbtnDisabled"};
const char* const kStatusCaptions[] = {"Clean", "Dirty", "Booked", "Occupied", "Reserve", "Disabled"};

QPixmap Pixmap(const QIcon& icon, int side) { return icon.pixmap(side, side); }

// A style icon that only comes small, scaled up for the large tool buttons.
QIcon Enlarged(const QIcon& icon)
{
    QIcon out(icon);
    // QIcon::pixmap may give less than the size asked for but does not enlarge, so the scaling is
    // done here. The result is added as a further size, and the small originals stay in the icon.
    out.addPixmap(Pixmap(icon, 32).scaled(32, 32, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    return out;
}

// Counts the ancestors of a node: a top node gives 0, its child 1, a grandchild 2. Null gives 0
// too, the same as a top node.
int TreeLevel(const QTreeWidgetItem* item)
{
    int level = 0;
    for (const QTreeWidgetItem* p = item ? item->parent() : nullptr; p; p = p->parent())
        ++level;
    return level;
}
}  // namespace

TfrmMain::TfrmMain(QWidget* parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(QStringLiteral("zuVuri"));
    // These three steps are function members, so they can be replaced from outside. Each is tested
    // for being empty before it is called.
    QuitApplication = [] { QCoreApplication::exit(0); };
    OpenUrl = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
    ShowHelpWindow = [this](const QString& path) {
        TfrmHelp help(path, this);
        help.exec();
    };
    // The order matters: the menus look up the actions by name, and the tool bars take the menus'
    // own actions, so each step needs the one before it. The language is applied last, once there
    // are controls to translate.
    CreateActions();
    CreateMenus();
    CreateToolBars();
    CreateCentral();
    CreateStatusBar();
    resize(1280, 760);
    ApplyLanguage(this);
}

TfrmMain::~TfrmMain()
{
    // The view actions change Settings().ViewType in memory without saving it, so the settings are
    // saved here at the end.
    SaveSettings();
    // The list's rows still to be read bring their room records here: the reading
    // ends before the records go (the list is taken apart after them).
    lvMain->Clear();
}

// ---------------------------------------------------------------- building the window

void TfrmMain::CreateActions()
{
    alMain = new TActionList(QStringLiteral("alMain"), this);
    QStyle* st = style();
    const QHash<QString, QIcon> icons{
        {"actReLogin", st->standardIcon(QStyle::SP_BrowserReload)},
        {"actConnection", Enlarged(st->standardIcon(QStyle::SP_ComputerIcon))},
        {"actCheckCard", st->standardIcon(QStyle::SP_FileDialogContentsView)},
        {"actGuestCheckin", SmallImage(26)},
        {"actDisabledCard", st->standardIcon(QStyle::SP_DialogCancelButton)},
        {"ActTimeCard", SmallImage(32)},
        {"actGroupReservation", st->standardIcon(QStyle::SP_FileDialogDetailedView)},
        {"actGroupCheckin", SmallImage(30)},
        {"actGroupCheckout", st->standardIcon(QStyle::SP_ArrowRight)},
        {"actExit", st->standardIcon(QStyle::SP_DialogCloseButton)},
        {"actHelp", st->standardIcon(QStyle::SP_DialogHelpButton)},
        {"actAbout", st->standardIcon(QStyle::SP_MessageBoxInformation)},
        {"actDataBackup", st->standardIcon(QStyle::SP_DialogSaveButton)},
        {"actDataRestore", st->standardIcon(QStyle::SP_DialogOpenButton)},
        {"actBaseSetting", SmallImage(36)},
        {"actOperator", SmallImage(30)},
        {"actClean", StateImage(0)},
        {"actReserve", StateImage(4)},
        {"actDisabled", StateImage(5)},
    };
    // Makes the actions in table order and decides two things for each: where its shortcut works,
    // and whether a permission is asked for before it runs.
    for (const TActionDef& d : kActions) {
        QAction* a = alMain->Add(QLatin1String(d.name), TagNumber(d.tag), QLatin1String(d.category),
                                 QString::fromLatin1(d.caption), d.shortcut);
        const QString name = a->objectName();
        if (icons.contains(name))
            a->setIcon(icons.value(name));
        // Two actions with the same key on one window are ambiguous to Qt, and then neither is
        // triggered. A tool button action is therefore kept off the window and given the narrow
        // widget context, so that F2 reaches Check card.
        if (OnlyOnToolButton(name))
            a->setShortcutContext(Qt::WidgetShortcut);
        else
            addAction(a);  // the window's shortcuts
        // The tag's number alone decides the route: below kFirstUncheckedTag the action needs a
        // permission, from there on it runs for any operator. A new action has to get its number
        // on the right side of that border.
        if (TagNumber(d.tag) < TagNumber(kFirstUncheckedTag))
            connect(a, &QAction::triggered, this, [this, a] { ExecuteChecked(a); });
        else
            connect(a, &QAction::triggered, this, [this, a] { ExecuteUnchecked(a); });
    }
    // The four view actions exclude each other, so checking one in SetView unchecks the one before
    // it.
    m_viewGroup = new QActionGroup(this);
    m_viewGroup->setExclusive(true);
    for (const char* name : {"actIcon", "actSmallIcon", "actList", "actReport"}) {
        QAction* a = alMain->Find(QLatin1String(name));
        a->setCheckable(true);
        m_viewGroup->addAction(a);
    }
}

void TfrmMain::CreateMenus()
{
    // A name asked for here has to stand in kActions, as the result is used straight away.
    auto act = [this](const char* name) { return alMain->Find(QLatin1String(name)); };
    mmMain = new QMenuBar(this);
    mmMain->setObjectName(QStringLiteral("mmMain"));
    auto topMenu = [this](const char* name, const char* caption) {
        QMenu* m = mmMain->addMenu(QString::fromLatin1(caption));
        m->setObjectName(QLatin1String(name));
        return m;
    };
    mmiSetting = topMenu("mmiSetting", "&Setting");
    mmiSetting->addAction(act("actBaseSetting"));
    mmiSetting->addAction(act("actGeneralSetting"));
    mmiSetting->addSeparator();
    mmiSetting->addAction(act("actOperator"));
    mmiSetting->addAction(act("actChgPwd"));
    mmiSetting->addSeparator();
    mmiSetting->addAction(act("actDebugLock"));
    mmiSetting->addSeparator();
    mmiSetting->addAction(act("actExit"));

    mmiReception = topMenu("mmiReception", "&Reception");
    // The two service entries are their actions, each opening its own submenu.
    mmiSingleService = new QMenu(this);
    mmiSingleService->setObjectName(QStringLiteral("mmiSingleService"));
    mmiSingleService->addAction(act("actGuestCard"));
    mmiSingleService->addAction(act("actGuestCheckin"));
    // With a menu set, the action opens that menu as a submenu wherever it is shown.
    // ExecuteUnchecked has nothing to do for it.
    act("actSingleService")->setMenu(mmiSingleService);
    mmiReception->addAction(act("actSingleService"));
    mmiGroupService = new QMenu(this);
    mmiGroupService->setObjectName(QStringLiteral("mmiGroupService"));
    mmiGroupService->addAction(act("actGroupReservation"));
    mmiGroupService->addAction(act("actGroupCheckin"));
    mmiGroupService->addAction(act("actGroupCheckout"));
    act("actGroupService")->setMenu(mmiGroupService);
    mmiReception->addAction(act("actGroupService"));
    mmiReception->addSeparator();
    mmiReception->addAction(act("actCheckCard"));
    mmiReception->addAction(act("ActTimeCard"));
    mmiReception->addAction(act("actDisabledCard"));

    mmiCard = topMenu("mmiCard", "&Card");
    for (const char* name : {"actEmployeeCard", "actGafferCard", "actFloorCard", "actMultifuctionCard", "actSecurityCard",
                             "actPassageCard", "actTerminatingCard", "actControlCard"})
        mmiCard->addAction(act(name));

    mmiData = topMenu("mmiData", "&Data");
    mmiData->addAction(act("actAccessRecord"));
    mmiData->addAction(act("actReadCardPatrol"));
    mmiData->addSeparator();
    mmiData->addAction(act("actDataQuery"));
    mmiData->addAction(act("actGroupQuery"));
    mmiData->addSeparator();
    mmiData->addAction(act("actDataBackup"));
    mmiData->addAction(act("actDataRestore"));

    mmiHelp = topMenu("mmiHelp", "&Help");
    mmiHelp->addAction(act("actHelp"));
    mmiHelp->addAction(act("actAbout"));

    // Left empty here: BuildLanguageMenu fills it when the window is shown, from the language
    // files found then.
    mmiLanguage = topMenu("mmiLanguage", "&Language");

    // The menus are shown through the menu band of the tool bar (tbMenu).
    mmMain->setVisible(false);

    pmMain = new QMenu(this);
    pmMain->setObjectName(QStringLiteral("pmMain"));
    pmMain->setProperty("popupMenu", true);
    miView = pmMain->addMenu(QStringLiteral("&View"));
    miView->setObjectName(QStringLiteral("miView"));
    for (const char* name : {"actIcon", "actSmallIcon", "actList", "actReport"})
        miView->addAction(act(name));
    QAction* separator = pmMain->addSeparator();
    separator->setObjectName(QStringLiteral("miSeparator"));
    SetTag(separator, -1);
    pmMain->addAction(act("actClean"));
    pmMain->addAction(act("actReserve"));
    pmMain->addAction(act("actDisabled"));
}

// The button takes its text, icon and checked state from the action, and a click triggers that
// action, so a tool button runs the same path as the menu entry. Style and icon size are copied
// from the bar at this moment, so they have to be set on the bar before the first button is added.
QToolButton* TfrmMain::AddToolButton(QToolBar* bar, const QString& name, QAction* action)
{
    auto* b = new QToolButton(bar);
    b->setObjectName(name);
    b->setDefaultAction(action);
    // Buttons made here do not follow the bar's own style settings.
    b->setToolButtonStyle(bar->toolButtonStyle());
    b->setIconSize(bar->iconSize());
    b->setAutoRaise(true);
    bar->addWidget(b);
    return b;
}

void TfrmMain::CreateToolBars()
{
    tbMenu = new QToolBar(QStringLiteral("Menu"), this);
    tbMenu->setObjectName(QStringLiteral("tbMenu"));
    tbMenu->setMovable(false);
    tbMenu->setToolButtonStyle(Qt::ToolButtonTextOnly);
    const std::pair<const char*, QMenu*> menuButtons[] = {
        {"tbtnSetting", mmiSetting}, {"tbtnReception", mmiReception}, {"tbtnCard", mmiCard},
        {"tbtnData", mmiData},       {"tbtnHelp", mmiHelp},           {"tbtnLanguage", mmiLanguage}};
    // The menu's own action serves as the button's action, so the button shows the menu's title
    // and follows it when the language changes. InstantPopup opens the menu at the press, without
    // a separate arrow.
    for (const auto& [name, menu] : menuButtons) {
        QToolButton* b = AddToolButton(tbMenu, QLatin1String(name), menu->menuAction());
        b->setPopupMode(QToolButton::InstantPopup);
        b->setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; width: 0; }"));
    }
    addToolBar(Qt::TopToolBarArea, tbMenu);
    // The break puts the main tool bar on a row of its own below the menu band.
    addToolBarBreak(Qt::TopToolBarArea);

    tbMain = new QToolBar(QStringLiteral("Main"), this);
    tbMain->setObjectName(QStringLiteral("tbMain"));
    tbMain->setMovable(false);
    tbMain->setIconSize(QSize(32, 32));
    tbMain->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    const std::pair<const char*, const char*> buttons[] = {
        {"tbtnReLogin", "actReLogin"},
        {"tbtnConnection", "actConnection"},
        {"tbtnCheckCard", "actCheckCard"},
        {"tbtnGuestCheckin", "actGuestCheckin"},
        {"tbtnDisabledCard", "actDisabledCard"},
        {"tbtnTimeCard", "ActTimeCard"},
        {"tbtnGroupReservation", "actGroupReservation"},
        {"tbtnGroupCheckin", "actGroupCheckin"},
        {"tbtnGroupCheckout", "actGroupCheckout"},
    };
    for (const auto& [name, action] : buttons)
        AddToolButton(tbMain, QLatin1String(name), alMain->Find(QLatin1String(action)));
    // The View drop-down shows the popup menu's View submenu.
    miView->menuAction()->setIcon(style()->standardIcon(QStyle::SP_FileDialogListView));
    QToolButton* view = AddToolButton(tbMain, QStringLiteral("tbtnView"), miView->menuAction());
    view->setPopupMode(QToolButton::InstantPopup);
    tbMain->addSeparator();
    AddToolButton(tbMain, QStringLiteral("tbtnExit"), alMain->Find(QStringLiteral("actExit")));
    addToolBar(Qt::TopToolBarArea, tbMain);
}

void TfrmMain::CreateCentral()
{
    spltMain = new QSplitter(Qt::Horizontal, this);
    spltMain->setObjectName(QStringLiteral("spltMain"));

    auto* left = new QWidget(spltMain);
    left->setObjectName(QStringLiteral("pnlLeft"));
    auto* leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    leftLayout->setSpacing(2);
    pnlHotelName = new TPanel(QStringLiteral("pnlHotelName"), QStringLiteral("Hotel"), left);
    SetTag(pnlHotelName, 1);
    tvRoom = new QTreeWidget(left);
    tvRoom->setObjectName(QStringLiteral("tvRoom"));
    tvRoom->setHeaderHidden(true);
    tvRoom->setColumnCount(1);
    pnlRoomType = new TPanel(QStringLiteral("pnlRoomType"), QStringLiteral("Room Type"), left);
    SetTag(pnlRoomType, 1);
    cbRoomType = new QComboBox(left);
    cbRoomType->setObjectName(QStringLiteral("cbRoomType"));
    leftLayout->addWidget(pnlHotelName);
    leftLayout->addWidget(tvRoom, 1);
    leftLayout->addWidget(pnlRoomType);
    leftLayout->addWidget(cbRoomType);

    auto* right = new QWidget(spltMain);
    right->setObjectName(QStringLiteral("pnlRight"));
    auto* rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    rightLayout->setSpacing(0);
    lvMain = new TListView(QStringLiteral("lvMain"), right);
    // The rows carry image numbers (see ListRow), and these functions turn a number into a
    // picture: the state image, the small image and the large one, in that order.
    lvMain->SetImageSources([](int i) { return Pixmap(StateImage(i), 16); },
                            [](int i) { return Pixmap(SmallImage(i), 16); },
                            [](int i) { return Pixmap(LargeImage(i), 32); });
    // The first column shows the row's caption and the other six its SubItems, in the order in
    // which ListRow lists them. Adding or moving a column here needs the same change there.
    const std::pair<const char*, int> columns[] = {{"Room Name", 100}, {"Room type", 100}, {"Room Status", 80},
                                                   {"guest sum", 80},  {"Lock No.", 70},   {"Apartment", 70},
                                                   {"Common Door", 250}};
    for (const auto& [caption, width] : columns)
        lvMain->AddColumn(QString::fromLatin1(caption), width);

    tbRoomStatus = new QToolBar(right);
    tbRoomStatus->setObjectName(QStringLiteral("tbRoomStatus"));
    tbRoomStatus->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    tbRoomStatus->setIconSize(QSize(16, 16));
    // Statuses 0 to 5 have a filter button. The status travels in the button's tag: a click on
    // Reserve, tag 4, calls StatusButtonClicked(4), which filters the list by 4. Statuses 6 and 7,
    // which the list can also show, have no button here.
    for (int status = 0; status < 6; ++status) {
        auto* b = new QToolButton(tbRoomStatus);
        b->setObjectName(QLatin1String(kStatusButtons[status]));
        b->setText(QLatin1String(kStatusCaptions[status]));
        b->setIcon(StateImage(status));
        b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        b->setAutoRaise(true);
        SetTag(b, status);
        connect(b, &QToolButton::clicked, this, [this, b] { StatusButtonClicked(TagOf(b)); });
        tbRoomStatus->addWidget(b);
    }
    tbRoomStatus->addSeparator();
    const std::pair<const char*, const char*> legend[] = {{"tbtnGeneralDoor", "General Door"},
                                                          {"tbtnOutDoor", "Apartment Door"},
                                                          {"tbtnIndoor", "Inner Room"},
                                                          {"tbtnCommon", "Common Door"}};
    for (int i = 0; i < 4; ++i) {
        auto* b = new QToolButton(tbRoomStatus);
        b->setObjectName(QLatin1String(legend[i].first));
        b->setText(QLatin1String(legend[i].second));
        // The legend keeps its colours: the icon is given for the disabled state too.
        QIcon icon;
        icon.addPixmap(Pixmap(SmallImage(i), 16), QIcon::Normal);
        icon.addPixmap(Pixmap(SmallImage(i), 16), QIcon::Disabled);
        b->setIcon(icon);
        b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        b->setAutoRaise(true);
        // Disabled because the legend explains the pictures and has nothing to click.
        b->setEnabled(false);
        tbRoomStatus->addWidget(b);
    }
    rightLayout->addWidget(lvMain, 1);
    rightLayout->addWidget(tbRoomStatus);

    spltMain->addWidget(left);
    spltMain->addWidget(right);
    // When the window is resized, the list side takes the change in width and the tree keeps its
    // own.
    spltMain->setStretchFactor(0, 0);
    spltMain->setStretchFactor(1, 1);
    spltMain->setSizes({220, 800});
    setCentralWidget(spltMain);

    // Connected after the controls are built, so no handler runs on a half-made window. The room
    // type box also signals when code changes it, which is why FillRoomTypes and
    // ResetRoomTypeFilter block its signals.
    connect(tvRoom, &QTreeWidget::itemClicked, this, [this] { TreeClicked(); });
    connect(cbRoomType, qOverload<int>(&QComboBox::currentIndexChanged), this, [this] { RoomTypeChanged(); });
    connect(lvMain, &TListView::SelectionChanged, this, &TfrmMain::ListSelectionChanged);
    connect(lvMain, &TListView::ItemDoubleClicked, this, &TfrmMain::ListDoubleClicked);
}

void TfrmMain::CreateStatusBar()
{
    // Captions and values alternate, and the values are addressed by number elsewhere: 1 is the
    // operator, 3 the room count, 5 the key warning. A panel put in between would shift them.
    stbMain = new TStatusBar(QStringLiteral("stbMain"), this);
    stbMain->AddPanel(QStringLiteral("Operator"), 70);
    stbMain->AddPanel(QString(), 160);
    stbMain->AddPanel(QStringLiteral("Room Sum"), 70);
    stbMain->AddPanel(QString(), 160);
    stbMain->AddPanel(QStringLiteral("Info"), 50);
    stbMain->AddPanel(QString(), 0);
    setStatusBar(stbMain);
}

// ---------------------------------------------------------------- showing

void TfrmMain::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // A spontaneous event comes from the window system, for example when the window is restored
    // after being minimised. The database is not read again for that.
    if (event->spontaneous())
        return;
    // The window is fitted to the screen on its first showing and afterwards keeps the place the
    // operator gave it.
    if (!m_placed) {
        m_placed = true;
        FitOnScreen(this);
    }
    DisplayWindow();
}

// Reads what the window shows anew, at each showing that the program itself asks for. Filling the
// tree already reads the room list, and FillRoomTypes keeps the box silent, so the list is not
// read a second time for it.
void TfrmMain::DisplayWindow()
{
    RefreshRoomTree();
    ShowOperator();
    FillRoomTypes();
    CurrentRoom().Selected = false;
    BuildLanguageMenu();
    AttachPopup();
    SetView(Settings().ViewType);
}

void TfrmMain::ShowOperator()
{
    const QString title = windowTitle();
    QGuiApplication::setApplicationDisplayName(title);
    // The desktop's title was made with the display name of the language before (Qt
    // appends it to every title): set it again so that it is made with this one.
    setWindowTitle(QString());
    // The empty title in between is needed because Qt skips a call that sets the title a window
    // already has.
    setWindowTitle(title);
    const TGlobals& g = Globals();
    stbMain->SetPanelText(1, g.CurrentOperatorCode + QStringLiteral(" | ") + g.CurrentOperatorName);
    ShowKeyWarning();
}

void TfrmMain::ShowKeyWarning()
{
    // Text, colour and tool tip are set in both cases, so the warning disappears by the same call
    // once the factory key is no longer in force. RunAfterAction makes that call after Base
    // Setting.
    const bool factory = FactoryKeyInForce();
    stbMain->SetPanelText(5, factory ? LangFormat(LangText(QStringLiteral("SYS_MSG_0110")), {Settings().FactoryKey})
                                     : QString());
    if (QLabel* panel = stbMain->Panel(5)) {
        panel->setStyleSheet(factory ? QStringLiteral("color: #b00000; font-weight: bold;") : QString());
        // The panel takes the room that is left: a long text never widens the window.
        panel->setSizePolicy(QSizePolicy::Ignored, panel->sizePolicy().verticalPolicy());
        // The panel may be narrower than its text, so the tool tip gives the whole of it.
        panel->setToolTip(panel->text());
    }
}

void TfrmMain::AskForSystemPassword()
{
    // An operator without the right to Base Setting could not act on the question, so it is not
    // put to them.
    if (!FactoryKeyInForce() || !HasPermission(Globals().CurrentPopedom, TActionTag::BaseSetting))
        return;
    if (AskYesNo(LangFormat(LangText(QStringLiteral("SYS_MSG_0111")), {Settings().FactoryKey})))
        ExecuteChecked(alMain->Find(QStringLiteral("actBaseSetting")));
}

void TfrmMain::FillRoomTypes()
{
    // Clearing and filling the box would signal index changes, and RoomTypeChanged would then
    // switch the filter to room types and read the list again in the middle of the filling.
    const QSignalBlocker block(cbRoomType);
    cbRoomType->clear();
    // The blank entry at index 0 stands for no type chosen. RefreshRoomList relies on this and
    // counts a type as chosen from index 1 on.
    cbRoomType->addItem(QString());
    QList<TRoomTypeEntry> types;
    ShowOutcome(ReadRoomTypes(&types));
    for (const TRoomTypeEntry& t : types)
        cbRoomType->addItem(t.Name, t.No);
    cbRoomType->setCurrentIndex(0);
}

void TfrmMain::BuildLanguageMenu()
{
    // QMenu::clear deletes the entries the menu owns. ChooseLanguage must therefore not call this
    // method: it would delete the entry whose click it is handling and which it still uses.
    delete m_languageGroup;
    mmiLanguage->clear();
    m_languageGroup = new QActionGroup(this);
    m_languageGroup->setExclusive(true);
    const QStringList& files = LanguageList();
    for (int i = 0; i < files.size(); ++i) {
        // Files that are gone, or that carry no language name, get no entry.
        if (!QFileInfo(files.at(i)).isFile())
            continue;
        const QString name = TIniFile(files.at(i)).ReadString(QStringLiteral("Info"), QStringLiteral("Language"), QString());
        if (name.trimmed().isEmpty())
            continue;
        QAction* item = mmiLanguage->addAction(name);
        item->setObjectName(QStringLiteral("miLanguage%1").arg(i));
        item->setCheckable(true);
        // The tag is the place in LanguageList, not in the menu. With three files of which the
        // second is missing, the menu has two entries with the tags 0 and 2, and ChooseLanguage
        // can use the tag directly as the language index.
        SetTag(item, i);
        item->setChecked(i == LanguageIndex());
        m_languageGroup->addAction(item);
        connect(item, &QAction::triggered, this, [this, item] { ChooseLanguage(item); });
    }
}

void TfrmMain::ChooseLanguage(QAction* item)
{
    // The index is changed first, since the texts fetched from here on are to be in the new
    // language.
    LanguageIndex() = TagOf(item);
    ApplyLanguage(this);
    item->setChecked(true);
    // The status texts of the rows and the room count are fetched when the list is read, so the
    // list has to be read again to show them in the new language.
    RefreshRoomTree();
    SaveSettings();
    LoadSettings();
    // The status bar's captions were translated over the operator's panel.
    ShowOperator();
}

// An empty list gets no popup menu, as there is no room for its entries to work on. The answer
// depends on the present count, so this is called again after the list has been read.
void TfrmMain::AttachPopup() { lvMain->SetPopupMenu(lvMain->Count() > 0 ? pmMain : nullptr); }

void TfrmMain::SetView(int style)
{
    lvMain->SetViewStyle(style);
    const char* const names[] = {"actIcon", "actSmallIcon", "actList", "actReport"};
    // The style is read back from the list, so the checked entry shows what the list really uses:
    // 0 icon, 1 small icon, 2 list, 3 report. setChecked does not emit triggered, so this does not
    // lead back into ExecuteUnchecked.
    alMain->Find(QLatin1String(names[lvMain->ViewStyle()]))->setChecked(true);
}

// ---------------------------------------------------------------- tree and list

void TfrmMain::RefreshRoomTree()
{
    FillRoomTree(tvRoom);  // shown opened
    // The iterator visits a parent before its children, so the nodes stand in the order in which
    // the opened tree shows them.
    QList<QTreeWidgetItem*> nodes;
    for (QTreeWidgetItemIterator it(tvRoom); *it; ++it)
        nodes << *it;
    QTreeWidgetItem* chosen = nullptr;
    // Chooses the first node at level 2. For a top node, one block and two floors the levels are
    // 0, 1, 2, 2, and the third node is taken. A tree of one or two nodes falls back to the top
    // node. A larger tree without a level 2 node leaves nothing chosen.
    if (nodes.size() > 2) {
        for (int i = 1; i < nodes.size() && !chosen; ++i)
            if (TreeLevel(nodes.at(i)) == 2)
                chosen = nodes.at(i);
    } else if (!nodes.isEmpty()) {
        chosen = nodes.first();
    }
    tvRoom->clearSelection();
    tvRoom->setCurrentItem(chosen);
    if (chosen)
        chosen->setSelected(true);
    tvRoom->setFocus();
    // The list is read after the choice is made, because RefreshRoomList asks SelectedLocation for
    // the selected node.
    RefreshRoomList();
    AttachPopup();
}

TRoomLocation TfrmMain::SelectedLocation() const
{
    // Without a selected node the location keeps its default values. Otherwise the level tells how
    // far down the node stands, and the block and floor numbers come from the data stored on the
    // item, 0 where it has none.
    TRoomLocation where;
    const QList<QTreeWidgetItem*> selected = tvRoom->selectedItems();
    if (selected.isEmpty())
        return where;
    const QTreeWidgetItem* node = selected.first();
    where.Level = TreeLevel(node);
    where.BlockNo = node->data(0, kFirstStringRole).toInt();
    where.FloorNo = node->data(0, kSecondStringRole).toInt();
    return where;
}

void TfrmMain::SetRoomCount(int count)
{
    stbMain->SetPanelText(3, LangFormat(LangText(QStringLiteral("DB_MSG_0038")), {QString::number(count)}));
}

namespace {
// The room list's rows as the list shows them, read from the room cursor a part at a
// time; the room record of each row goes to the window's records beside it.
class TRoomRowSource : public TListRowSource {
public:
    // Takes over the cursor but merely points to the records, which belong to the window and have
    // to outlive this source.
    TRoomRowSource(std::unique_ptr<TRoomListCursor> cursor, std::vector<TRoomData>* records)
        : m_cursor(std::move(cursor)), m_records(records)
    {
        // The texts are fetched once, not for each row. Status 6 is left out because its text
        // depends on the room, which ListRow decides. Since the texts are kept, a change of
        // language needs a new source.
        for (int s = 0; s < 8; ++s)
            if (s != 6)
                m_statusTexts[s] = LangText(RoomStatusKey(s, QString()));
        m_inner = LangText(QStringLiteral("ROOM_INDOOR"));
        m_outer = LangText(QStringLiteral("ROOM_OUTDOOR"));
    }

    // Appends up to `max` further rows and returns whether the cursor has more. A row and its
    // record are added together and in the same order, so row n of the list is m_rooms[n].
    // ListSelectionChanged depends on this.
    bool Read(int max, QVector<TListRow>* rows) override
    {
        QVector<TRoomRow> read;
        read.reserve(max);
        const bool more = m_cursor->Read(max, &read);
        rows->reserve(rows->size() + read.size());
        for (const TRoomRow& row : read) {
            rows->append(ListRow(row));
            m_records->push_back(row.Data);
        }
        return more;
    }

private:
    TListRow ListRow(const TRoomRow& row) const
    {
        const int status = row.Data.RoomStatus;
        QString statusText;
        // For status 6 the apartment part of the room code decides: "000" gives the outer door
        // text, any other value, such as "001", the inner room text. A status outside 0 to 7
        // leaves the text empty.
        if (status == 6)
            statusText = ApartmentPart(row.Data.RoomCode) != QLatin1String("000") ? m_inner : m_outer;
        else if (status >= 0 && status < 8)
            statusText = m_statusTexts[status];
        TListRow item;
        item.Caption = row.Data.RoomName;
        // Same order as the columns after Room Name in CreateCentral.
        item.SubItems = QStringList{row.RoomTypeName, statusText, row.GuestCount,
                                    row.LockNoText,   row.Apartment, row.LockRange};
        item.StateImage = row.StateImage;
        item.Image = row.Image;
        return item;
    }

    std::unique_ptr<TRoomListCursor> m_cursor;
    std::vector<TRoomData>* m_records;
    QString m_statusTexts[8];
    QString m_inner, m_outer;
};
}  // namespace

void TfrmMain::RefreshRoomList()
{
    // The current room is the record of a listed item: it goes with the list.
    CurrentRoom().Clear();
    // The records go before the rows: should the list report a selection while it is being
    // cleared, ListSelectionChanged finds no record for it and marks no room as selected.
    m_rooms.clear();
    lvMain->Clear();
    TRoomFilter filter;
    filter.Mode = m_filterMode;
    if (m_filterMode == rfRoomType) {
        // TypeChosen tells the blank entry from a real type, as the blank entry has no data and
        // its value reads as 0. Index 0 gives false and 0; an entry further down whose type number
        // is 5 gives true and 5.
        filter.TypeChosen = cbRoomType->currentIndex() > 0;
        filter.Value = cbRoomType->currentData().toInt();
    } else if (m_filterMode == rfRoomStatus) {
        filter.Value = m_filterStatus;
    }
    auto cursor = std::make_unique<TRoomListCursor>();
    if (!ShowOutcome(cursor->Open(SelectedLocation(), filter))) {
        // Never "0 room(s)": an empty list after a failed read is not an empty hotel.
        stbMain->SetPanelText(3, LangText(QStringLiteral("DB_MSG_0012")));
        return;
    }
    SetRoomCount(cursor->Total());
    // The first rows show now, the others as the list scrolls to them.
    const int total = cursor->Total();
    lvMain->SetSource(std::make_unique<TRoomRowSource>(std::move(cursor), &m_rooms), total);
}

void TfrmMain::ResetRoomTypeFilter()
{
    // Blocked because RoomTypeChanged would otherwise set the room type filter that the caller has
    // just replaced, and read the list once more.
    const QSignalBlocker block(cbRoomType);
    cbRoomType->setCurrentIndex(0);
}

void TfrmMain::TreeClicked()
{
    AttachPopup();
    // A click in the tree shows the node's rooms unfiltered: a status or type filter set before
    // ends here.
    m_filterMode = rfNone;
    ResetRoomTypeFilter();
    RefreshRoomList();
    AttachPopup();
}

void TfrmMain::StatusButtonClicked(int status)
{
    // The status filter works together with the node chosen in the tree but replaces the type
    // filter, so the type box goes back to blank. It stays in force over later refreshes, for
    // example after a check-in, until another choice ends it.
    m_filterMode = rfRoomStatus;
    m_filterStatus = status;
    ResetRoomTypeFilter();
    RefreshRoomList();
    AttachPopup();
}

void TfrmMain::RoomTypeChanged()
{
    // Going back to the blank entry comes here too. The mode is then still the room type one, with
    // TypeChosen false.
    m_filterMode = rfRoomType;
    RefreshRoomList();
    AttachPopup();
}

void TfrmMain::ListSelectionChanged(int row)
{
    // A row without a record, such as -1 for no selection, clears the Selected mark and leaves the
    // rest of the current room as it is. That is why ListDoubleClicked tests Present and Selected
    // separately.
    if (row >= 0 && row < int(m_rooms.size())) {
        CurrentRoom().Set(m_rooms[row]);
        CurrentRoom().Selected = true;
    } else {
        CurrentRoom().Selected = false;
    }
}

void TfrmMain::ListDoubleClicked(int)
{
    // Works on the current room rather than on the row passed in. The tests run from the room's
    // lock and status to the operator's permission, and the first one that fails ends the call,
    // with its own message where there is one.
    const TCurrentRoom& current = CurrentRoom();
    if (!current.Present)
        return;
    const TRoomData& room = current.Room;
    if (room.LockType == 1 && ApartmentPart(room.RoomCode) != QLatin1String("000")) {
        ShowWarning(LangText(QStringLiteral("CARD_MSG_0049")));
        return;
    }
    if (room.LockType == 2) {
        ShowWarning(LangText(QStringLiteral("CARD_MSG_0050")));
        return;
    }
    // Clean, Dirty, Booked and Occupied, 0 to 3, may go on to a guest card. Reserve (4), Disabled
    // (5) and the statuses above them are turned away.
    if (room.RoomStatus > 3) {
        ShowWarning(LangText(QStringLiteral("CARD_MSG_0051")));
        return;
    }
    if (!current.Selected)
        return;
    // This path does not pass through ExecuteChecked, so it needs its own permission test. Going
    // through there would also clear the current room, which the guest card page is to be opened
    // with.
    if (!HasPermission(Globals().CurrentPopedom, TActionTag::GuestCard)) {
        ShowInfo(LangText(QStringLiteral("SYS_MSG_0025")));
        return;
    }
    if (!OpenFrameHost)
        return;
    OpenFrameHost(TActionTag::GuestCard);
    // The same refresh as RunAfterAction makes for the guest card. It expects OpenFrameHost to
    // return after the window has closed; otherwise the list would be read before the change is
    // made.
    m_filterMode = rfNone;
    ResetRoomTypeFilter();
    RefreshRoomList();
    AttachPopup();
}

// ---------------------------------------------------------------- actions

void TfrmMain::SetActionHandler(TActionTag tag, std::function<void()> handler)
{
    // A tag has one handler: a new one replaces the old, and an empty one removes it.
    if (handler)
        m_handlers[tag] = std::move(handler);
    else
        m_handlers.erase(tag);
}

void TfrmMain::ExecuteChecked(QAction* action)
{
    // A negative tag is raised to 0 before it is turned into an action tag.
    const TActionTag tag = ActionTagOf(qMax(0, TagOf(action)));
    // Tested before anything else happens, so a refused action neither clears the current room nor
    // refreshes the window.
    if (!HasPermission(Globals().CurrentPopedom, tag)) {
        ShowInfo(LangText(QStringLiteral("SYS_MSG_0025")));
        return;
    }
    if (tag == TActionTag::GuestCard)
        CurrentRoom().Clear();  // the guest card frame opens without a room
    // A handler set for the action comes first, and BackupDatabase is the fallback for Data Backup
    // alone. The refresh below runs even when neither is there, and it counts on the handler
    // returning once its window has closed.
    const auto it = m_handlers.find(tag);
    if (it != m_handlers.end())
        it->second();
    else if (tag == TActionTag::DataBackup && BackupDatabase)
        BackupDatabase();
    RunAfterAction(tag);
}

// What the main window refreshes once an action's window has closed.
void TfrmMain::RunAfterAction(TActionTag tag)
{
    switch (tag) {
    case TActionTag::ReLogin:
        ShowOperator();
        break;
    // Base Setting can change the room types, the rooms and the key, so the box, the tree with its
    // list, and the warning are all renewed.
    case TActionTag::BaseSetting:
        FillRoomTypes();
        RefreshRoomTree();
        ShowKeyWarning();
        break;
    case TActionTag::GuestCard:
    case TActionTag::GroupReservation:
        // The filter is dropped here, so the rooms of the chosen node are shown whatever their new
        // status. The check-in, check-out and check card actions below keep the filter and just
        // read the list again.
        m_filterMode = rfNone;
        ResetRoomTypeFilter();
        RefreshRoomList();
        AttachPopup();
        break;
    case TActionTag::GuestCheckin:
    case TActionTag::GroupCheckin:
    case TActionTag::GroupCheckout:
    case TActionTag::CheckCard:
        RefreshRoomList();
        AttachPopup();
        break;
    case TActionTag::DataRestore:
        // After a restore the system data in memory still comes from the database before it. It is
        // loaded again and the default rows are seen to before the tree reads the rooms.
        if (TdmMain* dm = dmMain()) {
            ShowOutcome(dm->LoadSystemData());
            ShowOutcome(dm->EnsureDefaultRows());
        }
        RefreshRoomTree();
        break;
    default:
        break;
    }
}

void TfrmMain::ExecuteUnchecked(QAction* action)
{
    const TActionTag tag = ActionTagOf(qMax(0, TagOf(action)));
    switch (tag) {
    case TActionTag::Exit:
        Exit();
        break;
    case TActionTag::Help:
        ShowHelp();
        break;
    case TActionTag::About:
        ShowModalForm<TfrmAbout>(m_about, TagNumber(TActionTag::About), this);
        break;
    case TActionTag::ViewIcon:
    case TActionTag::ViewSmallIcon:
    case TActionTag::ViewList:
    case TActionTag::ViewReport:
        // The distance from ViewIcon is the view style number, so the four view tags have to stay
        // consecutive in the order icon, small icon, list, report: ViewReport gives 3.
        SetView(TagNumber(tag) - TagNumber(TActionTag::ViewIcon));
        Settings().ViewType = TagNumber(tag) - TagNumber(TActionTag::ViewIcon);
        break;
    case TActionTag::ViewClean:
    case TActionTag::ViewReserve:
    case TActionTag::ViewDisabled: {
        // Indexed by the distance from ViewClean, so these three tags have to stay consecutive
        // too. Clean sets status 0, Reserve 4 and Disabled 5, the same numbers as the status
        // buttons use.
        const int status[] = {0, 4, 5};
        SetRoomStatus(status[TagNumber(tag) - TagNumber(TActionTag::ViewClean)]);
        // Comes after the status change, because reading the list clears the current room that
        // SetRoomStatus works on.
        RefreshRoomList();
        AttachPopup();
        break;
    }
    default:
        break;  // SingleService, GroupService: parents of the Reception submenus
    }
}

void TfrmMain::ShowHelp()
{
    // The first language has a help file of its own; the others share the English one.
    const QString path = ShippedPath(LanguageIndex() == 0 ? QStringLiteral("help/zuVuri.html")
                                                          : QStringLiteral("help/zuVuri_en.html"));
    // A help key that does nothing looks like a broken program: a file that is not
    // there is named; one the desktop has no program for (no browser) is shown here.
    if (!QFileInfo(path).isFile()) {
        ShowError(LangFormat(LangText(QStringLiteral("SYS_MSG_0076")), {QDir::toNativeSeparators(path)}));
        return;
    }
    // OpenUrl answers false when the desktop could not open the file, and then the program's own
    // window takes over.
    if (OpenUrl && OpenUrl(QUrl::fromLocalFile(path)))
        return;
    if (ShowHelpWindow)
        ShowHelpWindow(path);
    else
        ShowError(LangFormat(LangText(QStringLiteral("SYS_MSG_0076")), {QDir::toNativeSeparators(path)}));
}

void TfrmMain::SetRoomStatus(int status)
{
    const TCurrentRoom& current = CurrentRoom();
    if (!current.Present)
        return;
    // A copy, so that the room named in the question is the room that is changed, even if the
    // current room changes while the question stands open.
    const TRoomData room = current.Room;
    const QString statusKey = status == 0 ? QStringLiteral("ROOM_CLEAN")
                              : status == 4 ? QStringLiteral("ROOM_RESERVE")
                                            : QStringLiteral("ROOM_DISABLED");
    const QString format = LangText(QStringLiteral("DB_MSG_0039"));
    // A text without a placeholder could not name the room and the status, so the message key is
    // shown in its place.
    const QString question = format.contains(QLatin1String("%s"))
                                 ? LangFormat(format, {room.RoomName, LangText(statusKey)})
                                 : QStringLiteral("DB_MSG_0039");
    if (AskQuestion(question) != mbYes)
        return;
    const int old = room.RoomStatus;
    // A change starts from Clean (0), Dirty (1), Reserve (4) or Disabled (5). A Booked (2) or
    // Occupied (3) room is refused, as is status 6 or 7. The test comes after the question, so the
    // refusal follows a Yes.
    if (old != 0 && old != 1 && old != 4 && old != 5) {
        ShowInfo(LangText(QStringLiteral("DB_MSG_0040")));
        return;
    }
    // The test above uses the record read with the list, which may be older than the database.
    // ChangeRoomStatus can therefore still refuse, and the operator gets the same message.
    if (ShowAnswer(ChangeRoomStatus(room.RoomCode, status)) == TRoomStatusChange::Refused)
        ShowInfo(LangText(QStringLiteral("DB_MSG_0040")));
}

void TfrmMain::Exit()
{
    if (AskQuestion(LangText(QStringLiteral("SYS_MSG_0001"))) != mbYes)
        return;
    // The backup needs both the setting and a backup function, and it runs before the program is
    // told to quit.
    if (Settings().Backup && BackupDatabase)
        BackupDatabase();
    // Set before quitting, so that a close event arriving during the quit is accepted in
    // closeEvent and the operator is not asked a second time.
    m_exiting = true;
    if (QuitApplication)
        QuitApplication();
}

void TfrmMain::closeEvent(QCloseEvent* event)
{
    if (m_exiting) {
        event->accept();
        return;
    }
    // The window never closes by itself: closing runs Exit.
    event->ignore();
    Exit();
}
