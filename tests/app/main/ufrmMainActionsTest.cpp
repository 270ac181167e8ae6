// The main window's actions: permission checks, double-click rules, room status,
// exit, language switching, shortcuts, view styles and help.
#include "tests/app/main/uMainFixture.h"

#include "issuing/uRoomData.h"
#include "app/ui/uGeneralSetting.h"
#include "app/ui/ufrmHelp.h"
#include "config/uGlobals.h"
#include "config/uIniFile.h"
#include "config/uLanguage.h"
#include "config/uSettings.h"
#include "db/uOperatorLog.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>
#include <QPushButton>
#include <QSqlQuery>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <QTreeWidget>

namespace {
// Seeds one block with eight rooms, chosen so that each rule has a room to meet: 101 clean, 102
// occupied, 103 and 103-1 an apartment's outer door and inner room, Lobby a common door, 105
// reserve, 106 disabled and 107 dirty. No room is booked (status 2). Tests call Show themselves,
// after any change to settings or files the window has to start from.
class MainActionsTest : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        // A failed ASSERT in the base SetUp just returns from that function, so without this check
        // the seeding would go on with a database that may not be open.
        if (IsSkipped() || HasFatalFailure())
            return;
        AddBlock(1, "Tower A");
        AddRoomType(0, "Standard");
        AddRoom(1, 1, "001001101000", "101", 257, 0, 0);
        AddRoom(1, 1, "001001102000", "102", 258, 0, 3);
        AddRoom(1, 1, "001001103000", "103", 259, 1, 0);
        // Shares lock number 259 with room 103; the two codes differ in their last digit alone.
        AddRoom(1, 1, "001001103001", "103-1", 259, 1, 0);
        AddRoom(1, 1, "001001104000", "Lobby", 260, 2, 7);
        AddRoom(1, 1, "001001105000", "105", 261, 0, 4);
        AddRoom(1, 1, "001001106000", "106", 262, 0, 5);
        AddRoom(1, 1, "001001107000", "107", 263, 0, 1);
    }

    // Looks the name up in the list as it stands now, so the row stays right after a filter or a
    // refresh. A name that is not listed gives -1.
    int Row(const QString& name) const { return ListColumn(0).indexOf(name); }
    QAction* Action(const char* name) const { return main->alMain->Find(QLatin1String(name)); }
    // Records the Tags of the registered handlers that ran.
    void RecordHandlers(std::initializer_list<TActionTag> tags)
    {
        // The tag is captured by value because the handler runs long after this loop. The window
        // must exist already, so call Show first.
        for (TActionTag tag : tags)
            main->SetActionHandler(tag, [this, tag] { ran << TagNumber(tag); });
    }
    void DoubleClick(const QString& room)
    {
        // Takes its coordinates from the report view, so it suits tests that leave the list in
        // that style.
        QTreeView* view = main->lvMain->ReportView();
        const QModelIndex index = view->model()->index(Row(room), 0);
        // A failure here leaves this helper but not the calling test, which carries on with its
        // own checks.
        ASSERT_TRUE(index.isValid()) << room.toStdString();
        const QPoint at = view->visualRect(index).center();
        // The plain click comes first, as it does for a user, so the row is selected by the time
        // the double click arrives.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, at);
    }
    QList<int> ran;
};
ZV_SQLITE_ONLY(MainActionsTest);

TEST_P(MainActionsTest, TheActionListKeepsItsOrderTagsAndCategories)
{
    TfrmMain& w = Show();
    const QVector<QAction*>& actions = w.alMain->Actions();
    // A new action changes this count, and one added at either end also changes the first or last
    // name checked below.
    ASSERT_EQ(actions.size(), 41);
    EXPECT_EQ(actions.first()->objectName(), "actAccessRecord");
    EXPECT_EQ(actions.last()->objectName(), "actControlCard");
    EXPECT_EQ(TagOf(w.alMain->Find("ActTimeCard")), 27);
    // The floor card page has its action in the Card menu.
    ASSERT_NE(w.alMain->Find("actFloorCard"), nullptr);
    EXPECT_EQ(TagOf(w.alMain->Find("actFloorCard")), 34);
    EXPECT_TRUE(w.mmiCard->actions().contains(w.alMain->Find("actFloorCard")));
    EXPECT_EQ(w.alMain->Find("actSecurityCard")->property("category").toString(), "Card");
    EXPECT_EQ(w.alMain->Find("actDisabledCard")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_F2));
    // Every action a permission covers has a Tag below 50.
    for (QAction* a : actions) {
        // The check runs one way: a Tag from 50 on must belong to one of these four categories,
        // while actions with lower Tags are not looked at.
        if (TagOf(a) >= 50) {
            EXPECT_TRUE(QStringList({"Setting", "Help", "View", "ToolButton"}).contains(a->property("category").toString()))
                << a->objectName().toStdString();
        }
    }
}

TEST_P(MainActionsTest, PermissionsDecideWhetherAnActionRuns)
{
    Show();
    RecordHandlers({TActionTag::CheckCard, TActionTag::GuestCheckin});
    // The Tag is the zero-based position in the permission string: 26 belongs to Check Card and 22
    // to Guest Check-in. The other positions stay '1', so a refusal can come from these two alone.
    QString withoutCheckCard(60, '1');
    withoutCheckCard[26] = '0';
    withoutCheckCard[22] = ' ';
    // The two short strings mark the boundary. With 26 characters the last position is 25, so Tag
    // 26 lies past the end and is denied; with 27 characters position 26 exists and the action
    // runs.
    const struct {
        QString popedom;
        const char* action;
        bool runs;
    } cases[] = {
        {QString(60, '1'), "actCheckCard", true},
        {withoutCheckCard, "actCheckCard", false},
        {withoutCheckCard, "actGuestCheckin", false},  // a blank denies
        {QString(26, '1'), "actCheckCard", false},     // shorter than Tag + 1
        {QString(27, '1'), "actCheckCard", true},
        {QString(), "actCheckCard", false},
    };
    for (const auto& c : cases) {
        Globals().CurrentPopedom = c.popedom;
        ran.clear();
        prompter->Clear();
        Action(c.action)->trigger();
        EXPECT_EQ(ran.isEmpty(), !c.runs) << c.action << " " << c.popedom.toStdString();
        if (c.runs) {
            EXPECT_TRUE(prompter->boxes.isEmpty());
        } else {
            // A refusal has to be told to the operator: exactly one box, and the handler must not
            // have run.
            ASSERT_EQ(prompter->boxes.size(), 1);
            EXPECT_EQ(prompter->boxes[0].kind, TMsgKind::Information);
            EXPECT_EQ(prompter->boxes[0].text, LangText("SYS_MSG_0025"));
        }
    }
    // Actions from Tag 50 on run without a permission.
    Globals().CurrentPopedom.clear();
    prompter->Clear();
    Action("actList")->trigger();
    EXPECT_EQ(main->lvMain->ViewStyle(), TListView::vsList);
    EXPECT_TRUE(prompter->boxes.isEmpty());
}

TEST_P(MainActionsTest, ActionsRefreshTheListAfterTheirWindowCloses)
{
    TfrmMain& w = Show();
    // The guest check-in "window" changes a room; the list shows it afterwards.
    w.SetActionHandler(TActionTag::GuestCheckin, [this] { Run("update zqRoom set room_status = 3 where room_name = '101'"); });
    Action("actGuestCheckin")->trigger();
    EXPECT_EQ(w.lvMain->Text(Row("101"), 2), "Occupied");

    // The guest card opens without a room and resets the filters.
    Child<QToolButton>(&w, "tbtnOccupied")->click();
    // Two rooms are occupied by now: 102 from the seed and 101 through the update above.
    ASSERT_EQ(w.lvMain->Count(), 2);
    w.lvMain->SelectRow(0);
    // Starts as true, so the check below also fails if the handler never runs.
    bool hadRoom = true;
    w.SetActionHandler(TActionTag::GuestCard, [&hadRoom] { hadRoom = CurrentRoom().Present; });
    Action("actGuestCard")->trigger();
    EXPECT_FALSE(hadRoom);
    EXPECT_EQ(w.FilterMode(), rfNone);
    // All eight seeded rooms are back, although the Occupied filter was on when the action
    // started.
    EXPECT_EQ(w.lvMain->Count(), 8);
}

TEST_P(MainActionsTest, DoubleClickRules)
{
    TfrmMain& w = Show();
    QList<TActionTag> opened;
    // Records the Tag instead of opening a modal window, which would block the test until someone
    // closed it.
    w.OpenFrameHost = [&opened](TActionTag tag) { opened << tag; };
    // The permission case uses 21 characters, positions 0 to 20, so Tag 21 is just past the end.
    // Its room 102 is occupied and has no rule of its own against opening, which leaves the
    // permission as the reason for the refusal.
    const struct {
        const char* room;
        QString popedom;
        const char* message;  // empty: the guest card frame opens
        TMsgKind kind;
    } cases[] = {
        {"103-1", QString(60, '1'), "CARD_MSG_0049", TMsgKind::Warning},  // an apartment's inner room
        {"Lobby", QString(60, '1'), "CARD_MSG_0050", TMsgKind::Warning},  // a common door
        {"105", QString(60, '1'), "CARD_MSG_0051", TMsgKind::Warning},    // reserve
        {"106", QString(60, '1'), "CARD_MSG_0051", TMsgKind::Warning},    // disabled
        {"102", QString(21, '1'), "SYS_MSG_0025", TMsgKind::Information}, // no permission for Tag 21
        {"103", QString(60, '1'), "", TMsgKind::Information},             // the apartment's outer door
        {"107", QString(60, '1'), "", TMsgKind::Information},             // dirty
    };
    for (const auto& c : cases) {
        Globals().CurrentPopedom = c.popedom;
        prompter->Clear();
        opened.clear();
        DoubleClick(c.room);
        if (QLatin1String(c.message).isEmpty()) {
            EXPECT_EQ(opened, QList<TActionTag>{TActionTag::GuestCard}) << c.room;
            EXPECT_TRUE(prompter->boxes.isEmpty()) << c.room;
        } else {
            EXPECT_TRUE(opened.isEmpty()) << c.room;
            ASSERT_EQ(prompter->boxes.size(), 1) << c.room;
            EXPECT_EQ(prompter->boxes[0].kind, c.kind) << c.room;
            EXPECT_EQ(prompter->boxes[0].text, LangText(c.message)) << c.room;
        }
    }
    // The frame host opened for the room that was double-clicked.
    TRoomData seen;
    // The room is copied inside the callback, since that is the moment when a real frame host
    // would read it.
    w.OpenFrameHost = [&seen](TActionTag) { seen = CurrentRoom().Room; };
    DoubleClick("107");
    EXPECT_EQ(seen.RoomCode, "001001107000");
}

TEST_P(MainActionsTest, RoomStatusChangesOnlyWhereAllowed)
{
    TfrmMain& w = Show();
    // Each room is used once, so no case depends on the result of another. Keep 102 last: the
    // check of the full question after the loop reads the box left by the final case.
    const struct {
        const char* room;
        const char* action;
        int answer;
        int before, after;
        bool refused;  // DB_MSG_0040
    } cases[] = {
        {"101", "actReserve", mbYes, 0, 4, false},
        {"107", "actClean", mbYes, 1, 0, false},
        {"105", "actDisabled", mbYes, 4, 5, false},
        {"106", "actClean", mbNo, 5, 5, false},
        {"102", "actClean", mbYes, 3, 3, true},  // occupied
    };
    const auto operatorLog = [] {
        QList<TOperatorLogRow> rows;
        EXPECT_TRUE(ReadOperatorLog(QString(), QString(), &rows));
        return rows;
    };
    // Indexed by status number, 0 to 5. The Lobby's status 7 has no entry, so that room cannot be
    // added to the cases as they are.
    const QStringList statusNames{"Clean", "Dirty", "Booked", "Occupied", "Reserve", "Disabled"};
    for (const auto& c : cases) {
        // A row of the list is also the index into Rooms(), which holds the code that the list
        // does not show in its first column.
        const QString code = w.Rooms()[Row(c.room)].RoomCode;
        ASSERT_EQ(StatusOf(code), c.before) << c.room;
        // Counted before the action, so that the rows added by earlier cases do not matter.
        const int logged = int(operatorLog().size());
        w.lvMain->SelectRow(Row(c.room));
        prompter->Clear();
        // The answer is queued before the trigger because the question is asked and answered while
        // trigger() is still running.
        prompter->Answer(c.answer);
        Action(c.action)->trigger();
        ASSERT_GE(prompter->boxes.size(), 1) << c.room;
        const TMessageRequest& q = prompter->boxes[0];
        EXPECT_EQ(q.kind, TMsgKind::Question);
        EXPECT_EQ(q.caption, LangText("MSG_QUESTION"));
        // No is the default, so pressing Enter by mistake changes nothing.
        EXPECT_EQ(q.defaultButton, mbNo);
        EXPECT_TRUE(q.text.contains(QString::fromLatin1(c.room))) << q.text.toStdString();
        EXPECT_FALSE(q.text.contains("%s"));
        EXPECT_EQ(StatusOf(code), c.after) << c.room;
        EXPECT_EQ(prompter->Shown(LangText("DB_MSG_0040")), c.refused) << c.room;
        // Every change is in the operator log, with the status it had and the new one.
        const QList<TOperatorLogRow> log = operatorLog();
        // One new row for a real change and none otherwise. For 101 the log grows by one, from 0
        // to 4; for 106 (answered No) and 102 (refused) before equals after, and it must not grow.
        ASSERT_EQ(log.size(), logged + (c.before != c.after ? 1 : 0)) << c.room;
        if (c.before != c.after) {
            EXPECT_EQ(log.last().Description, QString("Room %1: status changed from %2 to %3")
                                                  .arg(c.room, statusNames[c.before], statusNames[c.after]));
        }
        // These keys stand in the same status order as statusNames. The list must show the new
        // status without a refresh by the test.
        EXPECT_EQ(w.lvMain->Text(Row(c.room), 2), LangText(QStringList({"ROOM_CLEAN", "ROOM_DIRTY", "ROOM_BOOKED",
                                                                         "ROOM_OCCUPIED", "ROOM_RESERVE",
                                                                         "ROOM_DISABLED"})[c.after]));
    }
    EXPECT_EQ(prompter->boxes[0].text, "Change the status of room 102 to \"Clean\"?");

    // After a refresh no room is current until one is selected: nothing is asked.
    w.RefreshRoomList();
    prompter->Clear();
    Action("actReserve")->trigger();
    EXPECT_TRUE(prompter->boxes.isEmpty());
}

TEST_P(MainActionsTest, TheStatusQuestionWithoutPlaceholdersShowsTheKey)
{
    TIniFile ini(home->File("Language/English.ini"));
    // This text has no place for the room or the new status. The question then shows the message's
    // key, as the last check expects, and No leaves the room as it was.
    ini.WriteString("Message", "DB_MSG_0039", "Change the room status?");
    ASSERT_TRUE(ini.UpdateFile());
    TfrmMain& w = Show();
    w.lvMain->SelectRow(Row("101"));
    prompter->Answer(mbNo);
    Action("actDisabled")->trigger();
    ASSERT_EQ(prompter->boxes.size(), 1);
    EXPECT_EQ(prompter->boxes[0].text, "DB_MSG_0039");
}

TEST_P(MainActionsTest, ExitAsksAndNoKeepsTheProgramRunning)
{
    TfrmMain& w = Show();
    int quits = 0, backups = 0;
    // Keeps the sequence of the two calls, which separate counters could not show.
    QStringList order;
    w.QuitApplication = [&] { ++quits; order << "quit"; };
    w.BackupDatabase = [&] { ++backups; order << "backup"; };

    prompter->Answer(mbNo);
    Action("actExit")->trigger();
    ASSERT_EQ(prompter->boxes.size(), 1);
    EXPECT_EQ(prompter->boxes[0].text, LangText("SYS_MSG_0001"));
    EXPECT_EQ(prompter->boxes[0].defaultButton, mbNo);
    EXPECT_EQ(quits, 0);

    // Closing the window asks the same question; No keeps it open.
    prompter->Answer(mbNo);
    // close() returns false when the window refuses its close event, which is what the answer No
    // must lead to.
    EXPECT_FALSE(w.close());
    EXPECT_TRUE(w.isVisible());
    // The boxes were not cleared in between, so the second question brings the count to 2.
    EXPECT_EQ(prompter->boxes.size(), 2);
    EXPECT_EQ(quits, 0);

    Settings().Backup = false;
    prompter->Answer(mbYes);
    Action("actExit")->trigger();
    EXPECT_EQ(order, QStringList({"quit"}));

    Settings().Backup = true;
    order.clear();
    prompter->Answer(mbYes);
    w.Exit();
    // The backup has to come before quitting, as nothing would be left to make it afterwards. With
    // the setting off, as above, quitting happens alone.
    EXPECT_EQ(order, QStringList({"backup", "quit"}));
}

TEST_P(MainActionsTest, SwitchingTheLanguageRecaptionsEverything)
{
    TfrmMain& w = Show();
    // The number in the name is the language index: 0 is Chinese and 1 is English, the language
    // the test starts with.
    QAction* chinese = w.mmiLanguage->findChild<QAction*>("miLanguage0");
    QAction* english = w.mmiLanguage->findChild<QAction*>("miLanguage1");
    ASSERT_TRUE(chinese && english);
    EXPECT_TRUE(english->isChecked());
    EXPECT_EQ(chinese->text(), TIniFile(home->File("Language/Chinese.ini")).ReadString("Info", "Language", ""));

    // Kept by position, so the loop further down can compare each action with its own English
    // caption. An action with the same text in both languages would fail there.
    QStringList englishActions;
    for (QAction* a : w.alMain->Actions())
        englishActions << a->text();
    const QString englishTitle = w.windowTitle();

    chinese->trigger();
    EXPECT_TRUE(chinese->isChecked());
    EXPECT_FALSE(english->isChecked());
    EXPECT_EQ(LanguageIndex(), 0);
    // The choice must be in the file at once, not just when the program ends.
    EXPECT_EQ(TIniFile(home->File("Setup.ini")).ReadInteger("Languages", "Default", -1), 0);

    const TIniFile zh(home->File("Language/Chinese.ini"));
    // The "?" default makes a key missing from the language file fail here, where an empty default
    // could match an empty caption.
    EXPECT_EQ(w.windowTitle(), zh.ReadString("frmMain", "Caption", "?"));
    EXPECT_NE(w.windowTitle(), englishTitle);
    EXPECT_EQ(w.alMain->Find("actCheckCard")->text(), zh.ReadString("frmMain", "alMain.actCheckCard", "?"));
    EXPECT_EQ(w.mmiSetting->title(), zh.ReadString("frmMain", "mmMain.mmiSetting", "?"));
    EXPECT_EQ(w.lvMain->ColumnCaption(0), zh.ReadString("frmMain", "lvMain.Columns[0]", "?"));
    // The menu band and the View drop-down show their own captions, not the menus'.
    for (const char* button : {"tbtnSetting", "tbtnReception", "tbtnCard", "tbtnData", "tbtnHelp", "tbtnLanguage",
                               "tbtnView"})
        EXPECT_EQ(Child<QToolButton>(&w, button)->text(),
                  zh.ReadString("frmMain", QStringLiteral("tbtnMain.") + button, "?"))
            << button;
    EXPECT_EQ(w.tvRoom->currentItem()->text(0), LangFormat(LangText("DB_MSG_0034"), {"1"}));
    // The count in the status bar is put together again in the new language: eight rooms, as
    // seeded.
    EXPECT_EQ(Panel(3), LangFormat(LangText("DB_MSG_0038"), {"8"}));
    EXPECT_EQ(Panel(1), "1234 | Front Desk");
    for (int i = 0; i < w.alMain->Actions().size(); ++i)
        EXPECT_NE(w.alMain->Actions()[i]->text(), englishActions[i]) << englishActions[i].toStdString();

    // Nothing shows a bare key or a design caption's key name.
    const QRegularExpression bareKey("^(SYS|DB|CARD)_MSG_\\d{4}$|^ROOM_[A-Z]+$|^(alMain|tbtnMain|mmMain|pmMain)\\.");
    QStringList shown;
    for (QAction* a : w.alMain->Actions())
        shown << a->text();
    for (QToolButton* b : w.findChildren<QToolButton*>())
        shown << b->text();
    for (int i = 0; i < w.stbMain->PanelCount(); ++i)
        shown << w.stbMain->PanelText(i);
    for (int i = 0; i < w.lvMain->ColumnCount(); ++i)
        shown << w.lvMain->ColumnCaption(i);
    // Column 2 holds the status text, which is translated; the room name in column 0 comes from
    // the database.
    for (int row = 0; row < w.lvMain->Count(); ++row)
        shown << w.lvMain->Text(row, 2);
    for (const QString& s : shown)
        EXPECT_FALSE(bareKey.match(s).hasMatch()) << s.toStdString();

    english->trigger();
    EXPECT_EQ(w.windowTitle(), englishTitle);
    // The status cells must follow the switch back as well, not just the captions.
    EXPECT_EQ(w.lvMain->Text(Row("102"), 2), "Occupied");
}

TEST_P(MainActionsTest, SharedKeysRunTheMenuEntries)
{
    TfrmMain& w = Show();
    RecordHandlers({TActionTag::ReLogin, TActionTag::GeneralSetting, TActionTag::Connection, TActionTag::CheckCard});
    // Qt runs a window's shortcuts while that window is active, so the key clicks below would go
    // unheard without this.
    QApplication::setActiveWindow(&w);
    w.tvRoom->setFocus();
    QTest::keyClick(w.tvRoom, Qt::Key_F2);
    EXPECT_EQ(ran, QList<int>({26}));  // Check card, not Relogin
    ran.clear();
    QTest::keyClick(w.tvRoom, Qt::Key_F9);
    EXPECT_EQ(ran, QList<int>({12}));  // General Setting, not COM
    // The tool buttons still run their own actions.
    ran.clear();
    Child<QToolButton>(&w, "tbtnReLogin")->click();
    Child<QToolButton>(&w, "tbtnConnection")->click();
    // Tags 1 and 19 in the order of the clicks: a key shared with another action must not redirect
    // the button.
    EXPECT_EQ(ran, QList<int>({1, 19}));
}

// While the factory transport key is in force the status bar says so, and an operator
// who may run Base Setting (the system password is its first step) is asked to set it;
// one who may not is asked nothing. Once a password is set, both stop.
TEST_P(MainActionsTest, TheFactoryKeyIsShownAndItsChangeOffered)
{
    // The whole test rests on this starting state. The key is compared in upper case, so a
    // difference in letter case alone does not count.
    ASSERT_EQ(Globals().SectorKey.toUpper(), Settings().FactoryKey);  // a new hotel
    TfrmMain& w = Show();
    const QString warning = LangFormat(LangText("SYS_MSG_0110"), {Settings().FactoryKey});
    EXPECT_EQ(Panel(5), warning);
    RecordHandlers({TActionTag::BaseSetting});
    prompter->Answer(mbYes);
    w.AskForSystemPassword();
    EXPECT_EQ(prompter->Texts(), QStringList{LangFormat(LangText("SYS_MSG_0111"), {Settings().FactoryKey})});
    // Answering Yes opens Base Setting, whose Tag is 11; the same number is the position in the
    // permission string that is changed below.
    EXPECT_EQ(ran, QList<int>{11});

    prompter->Clear();
    ran.clear();
    // The factory key is still in force here, so the missing permission is what keeps the question
    // away.
    Globals().CurrentPopedom[11] = '0';
    w.AskForSystemPassword();
    EXPECT_TRUE(prompter->boxes.isEmpty());
    // Given back so that in the last part the new key alone explains why nothing is asked.
    Globals().CurrentPopedom[11] = '1';

    Globals().SectorKey = QStringLiteral("1A2B3C4DFFFF");
    // The panel text is worked out again from the key now in force; an empty text means there is
    // nothing to warn about.
    w.ShowKeyWarning();
    EXPECT_EQ(Panel(5), QString());
    w.AskForSystemPassword();
    EXPECT_TRUE(prompter->boxes.isEmpty());
    EXPECT_TRUE(ran.isEmpty());
}

TEST_P(MainActionsTest, TheToolBarsCannotBeHiddenFromAContextMenu)
{
    // The menus are reached only through the menu band: nothing may take it away.
    TfrmMain& w = Show();
    QApplication::setActiveWindow(&w);
    for (QToolBar* bar : {w.tbMenu, w.tbMain}) {
        const QPoint at = bar->rect().center();
        // By default a QMainWindow answers this event on a tool bar with a menu that can hide its
        // bars. The event is sent directly to each bar, so no real mouse is needed.
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, bar->mapToGlobal(at));
        QApplication::sendEvent(bar, &event);
        QWidget* popup = QApplication::activePopupWidget();
        EXPECT_EQ(popup, nullptr) << bar->objectName().toStdString();
        // A popup left open would keep grabbing input and spoil the next bar's check and later
        // tests.
        if (popup)
            popup->close();
    }
}

TEST_P(MainActionsTest, ViewStylesAreRememberedAndSaved)
{
    // Set before Show because the window takes its first style from here: 0 is icon, 2 is list and
    // a value outside the range gives report.
    Settings().ViewType = 0;
    TfrmMain& w = Show();
    EXPECT_EQ(w.lvMain->ViewStyle(), TListView::vsIcon);
    EXPECT_TRUE(Action("actIcon")->isChecked());
    Action("actSmallIcon")->trigger();
    EXPECT_EQ(w.lvMain->ViewStyle(), TListView::vsSmallIcon);
    Action("actList")->trigger();
    EXPECT_EQ(w.lvMain->ViewStyle(), TListView::vsList);
    EXPECT_TRUE(Action("actList")->isChecked());
    EXPECT_EQ(Settings().ViewType, 2);
    // The file is read after the window is gone, the point by which the style must have been
    // saved.
    main.reset();
    EXPECT_EQ(TIniFile(home->File("Setup.ini")).ReadInteger("Room", "ViewType", -1), 2);

    Settings().ViewType = 9;  // out of range: report
    Show();
    EXPECT_EQ(main->lvMain->ViewStyle(), TListView::vsReport);
}

TEST_P(MainActionsTest, HelpOpensTheFileOfTheLanguageWhenItExists)
{
    Show();
    // Catches file URLs, so no browser opens while the help action runs its usual way.
    TUrlCatcher catcher({"file"});
    Action("actHelp")->trigger();
    EXPECT_TRUE(catcher.urls.isEmpty());  // no help files yet: said, not silent
    ASSERT_EQ(prompter->boxes.size(), 1);
    EXPECT_EQ(prompter->boxes.first().kind, TMsgKind::Error);
    EXPECT_TRUE(prompter->boxes.first().text.contains(home->File("help/zuVuri_en.html")))
        << prompter->boxes.first().text.toStdString();
    prompter->Clear();
    home->WriteFile("help/zuVuri.html", "<html></html>");
    home->WriteFile("help/zuVuri_en.html", "<html></html>");
    Action("actHelp")->trigger();
    // Changing the index is enough to choose the other help file; the captions stay English. Index
    // 0 takes zuVuri.html and index 1 zuVuri_en.html.
    LanguageIndex() = 0;
    Action("actHelp")->trigger();
    ASSERT_EQ(catcher.urls.size(), 2);
    EXPECT_EQ(catcher.urls[0].toLocalFile(), home->File("help/zuVuri_en.html"));
    EXPECT_EQ(catcher.urls[1].toLocalFile(), home->File("help/zuVuri.html"));
    EXPECT_TRUE(prompter->boxes.isEmpty()) << prompter->Texts().join('|').toStdString();

    // No browser could be started: the file is shown in a window of the desk, which
    // says where it is.
    home->WriteFile("help/zuVuri.html", "<html><body><h1>Front desk</h1></body></html>");
    // Plays a desktop that cannot open anything; from here on the URL no longer reaches the
    // catcher.
    main->OpenUrl = [](const QUrl&) { return false; };
    bool shown = false;
    // Queued before the trigger, because the help window runs a modal loop and trigger() returns
    // after it closes. The callback runs inside that loop and has to click Close, or the test
    // would hang.
    QTimer::singleShot(0, [&] {
        auto* help = qobject_cast<TfrmHelp*>(QApplication::activeModalWidget());
        ASSERT_NE(help, nullptr);
        shown = true;
        EXPECT_TRUE(help->tbHelp->toPlainText().contains("Front desk"));
        EXPECT_TRUE(help->lblHelpFile->text().contains(home->File("help/zuVuri.html")));
        help->bbtnClose->click();
    });
    Action("actHelp")->trigger();
    // Shows that the callback got as far as the help window; a failed ASSERT inside it would just
    // leave the callback.
    EXPECT_TRUE(shown);
    EXPECT_TRUE(prompter->boxes.isEmpty()) << prompter->Texts().join('|').toStdString();
}

// Records the application's display name at each change of the window's title: Qt
// adds that name to the title the desktop shows, as it stands at the change.
class TTitleWatch : public QObject {
public:
    explicit TTitleWatch(QWidget* w) : m_w(w) { w->installEventFilter(this); }
    QStringList seen;  // "title | display name"

protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        // Qt sends this event once the new title is in place, so windowTitle() already gives the
        // new text, while the display name is whatever has been set up to this moment.
        if (o == m_w && e->type() == QEvent::WindowTitleChange)
            seen << m_w->windowTitle() + " | " + QGuiApplication::applicationDisplayName();
        // Returning false passes the event on, so the window behaves as if it were not watched.
        return false;
    }

private:
    QWidget* m_w;
};

TEST_P(MainActionsTest, TheTitleAfterALanguageSwitchIsInThatLanguageAlone)
{
    TfrmMain& w = Show();
    TTitleWatch watch(&w);
    w.mmiLanguage->findChild<QAction*>("miLanguage0")->trigger();
    const QString chinese = w.windowTitle();
    ASSERT_FALSE(watch.seen.isEmpty());
    // The display name has to change before the title. Set the other way round, the last entry
    // would pair the Chinese title with the old English name.
    EXPECT_EQ(watch.seen.last(), chinese + " | " + chinese);
    // Emptied so that the next check cannot be met by an entry from the first switch.
    watch.seen.clear();
    w.mmiLanguage->findChild<QAction*>("miLanguage1")->trigger();
    ASSERT_FALSE(watch.seen.isEmpty());
    EXPECT_EQ(watch.seen.last(), w.windowTitle() + " | " + w.windowTitle());
}

TEST_P(MainActionsTest, ListColumnsAreWideEnoughForTheirCaptionsInEitherLanguage)
{
    TfrmMain& w = Show();
    // English comes second, so widths fitted for Chinese must be fitted again and not just set
    // once.
    for (const char* language : {"miLanguage0", "miLanguage1"}) {
        w.mmiLanguage->findChild<QAction*>(language)->trigger();
        const QHeaderView* header = w.lvMain->ReportView()->header();
        for (int i = 0; i < header->count(); ++i)
            EXPECT_GE(header->sectionSize(i), header->sectionSizeHint(i)) << language << " " << i;
    }
}
}  // namespace

// General Setting closed with OK (the settings written) is a row of the operator log,
// in the folder's language; closed with Cancel it is none.
TEST_P(MainActionsTest, SettingsSavedWithOkAreARowOfTheOperatorLog)
{
    TfrmMain& w = Show();
    struct TCase {
        const char* language;
        const char* button;
        const char* row;  // empty: none
    };
    const TCase cases[] = {{"English.ini", "bbtnOK", "Settings saved"},
                           {"Chinese.ini", "bbtnOK", "保存设置"},
                           {"English.ini", "bbtnCancel", ""}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::string(c.language) + " " + c.button);
        home->UseLanguage(QLatin1String(c.language));
        // Emptied for each case, so the rows read below come from this run of the dialog alone.
        Run("delete from zqLog");
        const char* button = c.button;
        // The dialog is modal, so the click is queued first and runs inside its loop. The button
        // name is captured by value.
        QTimer::singleShot(0, [button] {
            QWidget* dlg = QApplication::activeModalWidget();
            ASSERT_NE(dlg, nullptr);
            Child<QPushButton>(dlg, button)->click();
        });
        RunGeneralSetting(&w, false);
        QSqlQuery q = dm->NewQuery();
        ASSERT_TRUE(dm->OpenSQL(q, "select log_description from zqLog"));
        QStringList rows;
        while (q.next())
            rows << q.value(0).toString();
        // An empty row text stands for no log row at all, not for a row with an empty description.
        // The expected text is read as UTF-8 because one case is in Chinese.
        EXPECT_EQ(rows, *c.row ? QStringList{QString::fromUtf8(c.row)} : QStringList());
    }
}
