// The operator frame against a real database and the main window's real menu and
// action list: adding, changing and removing operators, the permission tree, and
// what an added operator may do after logging in.
#include "operators/uLoginThrottle.h"
#include "operators/uOperatorAdmin.h"
#include "operators/uOperatorStore.h"
#include "operators/uPopedomTree.h"
#include "operators/ui/ufmOperator.h"
#include "operators/ui/ufrmChgPwd.h"
#include "operators/ui/ufrmLogin.h"
#include "app/ui/ufrmMain.h"
#include "cipher/uCipher.h"
#include "cipher/uPasswordHash.h"
#include "config/uGlobals.h"
#include "config/uLanguage.h"
#include "config/uSettings.h"
#include "config/ui/uControls.h"
#include "db/udmMain.h"
#include "tests/common/uBackend.h"
#include "tests/common/uScriptedPrompter.h"
#include "tests/common/uTestHome.h"

#include <QAction>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>
#include <memory>

namespace {
// Position n of a permission string stands for the action whose Tag is n, '1' for granted and '0'
// for denied; this one grants all 60 positions.
const QString kAllGranted(60, QLatin1Char('1'));

// Fixture that builds the real main window over a freshly opened database and puts the operator
// frame on a plain host widget. Tests work the frame through its named child widgets, read message
// boxes from the prompter, and check results in the table itself or through the login dialog.
class OperatorFrameTest : public TBackendTest {
protected:
    void SetUp() override
    {
        TBackendTest::SetUp();
        // A skip raised in the base SetUp ends only that function, so it has to be tested here
        // before the database is touched.
        if (IsSkipped())
            return;
        ASSERT_TRUE(database.Open(dm, home.File("hotel.db")));
        dm.LoadSystemData();
        // The default operator has to be in the table before the frame opens, because the frame
        // shows that operator's row and permissions at the start.
        dm.EnsureDefaultRows();
        main = std::make_unique<TfrmMain>();
        OpenFrame();
    }

    // Also called in mid-test to make the frame read the table again after rows were changed
    // behind its back. The old frame is destroyed before the new one is built on the same host.
    void OpenFrame()
    {
        frame.reset();
        frame = std::make_unique<TfmOperator>(&hostPanel, main->mmMain, main->alMain);
        frame->InitFrame(0, 0);
    }

    template <class T>
    T* Child(const char* name) const
    {
        T* w = frame->findChild<T*>(QLatin1String(name));
        // A missing widget is recorded as a failure but null is still returned, so a renamed
        // control also breaks the caller that dereferences the result.
        EXPECT_NE(w, nullptr) << name;
        return w;
    }

    QTreeWidget* Tree() const { return Child<QTreeWidget>("tvPopedom"); }

    // Finds a permission node by its action name, kept under UserRole + 1, so the search does not
    // depend on the caption's language. Only the children of the top-level groups are looked at.
    // An unknown name adds a failure and gives null, which callers such as Tick dereference.
    QTreeWidgetItem* Node(const QString& actionName) const
    {
        QTreeWidget* tree = Tree();
        for (int g = 0; g < tree->topLevelItemCount(); ++g)
            for (int c = 0; c < tree->topLevelItem(g)->childCount(); ++c)
                if (tree->topLevelItem(g)->child(c)->data(0, Qt::UserRole + 1).toString() == actionName)
                    return tree->topLevelItem(g)->child(c);
        ADD_FAILURE() << "no node " << actionName.toStdString();
        return nullptr;
    }

    // Sets the state from the program, as distinct from a user's click or Space; the group above
    // is expected to follow.
    void Tick(const QString& actionName, bool on = true)
    {
        Node(actionName)->setCheckState(0, on ? Qt::Checked : Qt::Unchecked);
    }

    // The text goes through the code field's own filter, so a code with other characters than
    // letters and digits arrives shortened.
    void Type(const QString& code, const QString& name)
    {
        Child<QLineEdit>("edtOperCode")->setText(code);
        Child<QLineEdit>("edtOperName")->setText(name);
    }

    // click() returns after the button's handler has run, so an answer the handler will ask for
    // must be queued in the prompter before this call.
    void Press(const char* button) { Child<QPushButton>(button)->click(); }
    // The logins of a test never wait for earlier failures.
    TLoginThrottle throttle{[] { return qint64(0); }, [](qint64) {}};

    // Works the login dialog without exec(). A dialog nobody accepted reports Rejected, so true
    // means the login itself closed it with success. The tests then read the granted rights from
    // Globals().
    bool Login(const QString& code, const QString& password)
    {
        TfrmLogin dlg;
        dlg.SetThrottle(&throttle);
        dlg.findChild<QLineEdit*>("edtOperCode")->setText(code);
        dlg.findChild<QLineEdit*>("edtOperPwd")->setText(password);
        dlg.findChild<QPushButton*>("bbtnLogin")->click();
        return dlg.result() == QDialog::Accepted;
    }

    int OperatorCount()
    {
        QSqlQuery q = dm.NewQuery();
        EXPECT_TRUE(OpenSQL(q, "select count(*) from zqOperator"));
        // -1 can match no expected count, so a query without a row is not mistaken for an empty
        // table.
        return q.next() ? q.value(0).toInt() : -1;
    }

    // If the code is not found, the failure is recorded and a default row comes back, so the
    // checks that follow in the test still run.
    TOperatorRow Row(const QString& code)
    {
        TOperatorRow row;
        EXPECT_EQ(FindOperator(code, &row), TFind::Found) << code.toStdString();
        return row;
    }

    // The argument loads the English texts, which the expected group names and captions rely on.
    TTestHome home{true};
    TScriptedPrompter prompter;
    TdmMain dm;
    // Held by pointer because the window must not be built until SetUp has opened the database.
    std::unique_ptr<TfrmMain> main;
    QWidget hostPanel;
    // Declared last so that it is destroyed first: it uses hostPanel and the menu and action list
    // owned by main.
    std::unique_ptr<TfmOperator> frame;
};
ZV_BOTH_BACKENDS(OperatorFrameTest);
}  // namespace

// A single "&" is dropped and "&&" becomes a literal "&". A bracketed mark goes with its brackets,
// so "设置(&S)" gives "设置", while "(&&)" holds no accelerator and keeps them as "(&)".
TEST(Captions, AcceleratorMarksAreLeftOut)
{
    const struct {
        const char* caption;
        const char* shown;
    } cases[] = {{"&Base Setting", "Base Setting"}, {"Data &Query", "Data Query"}, {"设置(&S)", "设置"},
                 {"R&&D", "R&D"}, {"(&&)", "(&)"}, {"Plain", "Plain"}};
    for (const auto& c : cases)
        EXPECT_EQ(WithoutMnemonic(QString::fromUtf8(c.caption)), QString::fromUtf8(c.shown)) << c.caption;
}

TEST_P(OperatorFrameTest, TreeHasTheFourGroupsWithTheirActionsInListOrder)
{
    QTreeWidget* tree = Tree();
    ASSERT_EQ(tree->topLevelItemCount(), 4);
    const QStringList groups{"Setting", "Reception", "Card", "Data"};
    for (int g = 0; g < 4; ++g)
        EXPECT_EQ(tree->topLevelItem(g)->text(0), groups.at(g));

    // Collects the action names of group g in display order. The comparison is exact, so the
    // expected lists must keep each name's spelling and letter case.
    auto names = [&](int g) {
        QStringList n;
        for (int c = 0; c < tree->topLevelItem(g)->childCount(); ++c)
            n << tree->topLevelItem(g)->child(c)->data(0, Qt::UserRole + 1).toString();
        return n;
    };
    EXPECT_EQ(names(0), QStringList({"actConnection", "actBaseSetting", "actGeneralSetting", "actOperator",
                                     "actChgPwd", "actDebugLock", "actReLogin"}));
    EXPECT_EQ(names(1), QStringList({"actGuestCard", "ActTimeCard", "actCheckCard", "actDisabledCard",
                                     "actGuestCheckin", "actGroupReservation", "actGroupCheckin",
                                     "actGroupCheckout"}));
    EXPECT_EQ(names(2), QStringList({"actGafferCard", "actFloorCard", "actMultifuctionCard", "actSecurityCard", "actEmployeeCard",
                                     "actTerminatingCard", "actPassageCard", "actControlCard"}));
    EXPECT_EQ(names(3), QStringList({"actAccessRecord", "actReadCardPatrol", "actDataQuery", "actDataBackup",
                                     "actDataRestore", "actGroupQuery"}));
    // Captions are the active language's, without the accelerator mark; the Tag is kept as text.
    EXPECT_EQ(Node("actBaseSetting")->text(0), "Base Setting");
    // This text is the action's position in the permission string: "11" means character 11.
    EXPECT_EQ(Node("actBaseSetting")->data(0, Qt::UserRole).toString(), "11");
}

// Covers the ways a group's state changes: loading a permission string, setting the group, which
// passes down to its children, and setting single children, which passes up to the group.
TEST_P(OperatorFrameTest, GroupTicksFollowTheirChildren)
{
    // The default operator is shown: every action ticked, and so every group.
    QTreeWidgetItem* setting = Tree()->topLevelItem(0);
    for (int g = 0; g < Tree()->topLevelItemCount(); ++g)
        EXPECT_EQ(Tree()->topLevelItem(g)->checkState(0), Qt::Checked) << g;
    EXPECT_EQ(Node("actOperator")->checkState(0), Qt::Checked);
    // An operator with some of a group's actions shows it grey, with none unticked.
    QString some(60, '0');
    // Position 13 belongs to actOperator in the Setting group, so that group turns grey while
    // Reception, with no granted action, stays unticked.
    some[13] = '1';
    frame->ShowPopedom(some);
    EXPECT_EQ(setting->checkState(0), Qt::PartiallyChecked);
    EXPECT_EQ(Tree()->topLevelItem(1)->checkState(0), Qt::Unchecked);
    frame->ShowPopedom(kAllGranted);

    setting->setCheckState(0, Qt::Checked);
    for (int c = 0; c < setting->childCount(); ++c)
        EXPECT_EQ(setting->child(c)->checkState(0), Qt::Checked);
    setting->setCheckState(0, Qt::Unchecked);
    for (int c = 0; c < setting->childCount(); ++c)
        EXPECT_EQ(setting->child(c)->checkState(0), Qt::Unchecked);
    setting->setCheckState(0, Qt::Checked);

    // With one child unticked and then two, the group stays grey. Ticking the first again must not
    // be enough; only the second makes the group fully ticked.
    Tick("actDebugLock", false);
    EXPECT_EQ(setting->checkState(0), Qt::PartiallyChecked);
    Tick("actOperator", false);
    EXPECT_EQ(setting->checkState(0), Qt::PartiallyChecked);
    Tick("actDebugLock");
    Tick("actOperator");
    EXPECT_EQ(setting->checkState(0), Qt::Checked);
    // Unticking the children one by one must take the group through grey to unticked, with no grey
    // left over after the last.
    for (int c = 0; c < setting->childCount(); ++c)
        setting->child(c)->setCheckState(0, Qt::Unchecked);
    EXPECT_EQ(setting->checkState(0), Qt::Unchecked);

    // Ticking a grey group clears the grey and ticks every child.
    Tick("actOperator");
    ASSERT_EQ(setting->checkState(0), Qt::PartiallyChecked);
    // Setting a grey group from the program ticks it, whereas a user's toggle of the same group
    // unticks it, as the next test shows.
    setting->setCheckState(0, Qt::Checked);
    EXPECT_EQ(Node("actDebugLock")->checkState(0), Qt::Checked);
}

TEST_P(OperatorFrameTest, UserTogglingAGreyGroupUnticksIt)
{
    // A grey group is a ticked one with some child unticked: toggling it, by mouse or
    // Space, takes the tick away from the whole group; the next toggle gives it back.
    QTreeWidget* tree = Tree();
    QTreeWidgetItem* setting = tree->topLevelItem(0);
    frame->ShowPopedom(kAllGranted);
    Tick("actDebugLock", false);
    ASSERT_EQ(setting->checkState(0), Qt::PartiallyChecked);
    // A click beside the box, on the caption, is no toggle: the group stays grey.
    hostPanel.resize(490, 465);
    // The tree needs to be visible and laid out before visualItemRect can give a usable rectangle.
    hostPanel.show();
    const QRect row = tree->visualItemRect(setting);
    // With an empty rectangle the click would land nowhere, and the check that the group stayed
    // grey would pass without testing anything.
    ASSERT_FALSE(row.isEmpty());
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, QPoint(row.right() - 4, row.center().y()));
    ASSERT_EQ(setting->checkState(0), Qt::PartiallyChecked);
    // Space acts on the current item, so the group has to be made current before the key is sent.
    tree->setCurrentItem(setting);
    auto children = [&] {
        QList<Qt::CheckState> states;
        for (int c = 0; c < setting->childCount(); ++c)
            states << setting->child(c)->checkState(0);
        return states;
    };
    // Qt's standard item delegate turns a partly checked box into a checked one, so this result
    // depends on the frame's own handling of the toggle.
    QTest::keyClick(tree, Qt::Key_Space);
    EXPECT_EQ(setting->checkState(0), Qt::Unchecked);
    EXPECT_EQ(children(), QList<Qt::CheckState>(setting->childCount(), Qt::Unchecked));
    QTest::keyClick(tree, Qt::Key_Space);
    EXPECT_EQ(setting->checkState(0), Qt::Checked);
    EXPECT_EQ(children(), QList<Qt::CheckState>(setting->childCount(), Qt::Checked));
}

// Takes a permission string to the tree and back. The string read back is built from the nodes
// alone, so a position without a node returns as '0' even if it was '1' before.
TEST_P(OperatorFrameTest, PermissionStringOfTheTree)
{
    QString popedom(60, '0');
    popedom[13] = popedom[21] = popedom[46] = '1';
    popedom[55] = '1';  // no node carries Tag 55: it cannot come back
    frame->ShowPopedom(popedom);
    QString expected(60, '0');
    expected[13] = expected[21] = expected[46] = '1';
    EXPECT_EQ(frame->PopedomOfTree(), expected);
    // An empty permission string ticks nothing, and the tree still returns the full 60 characters.
    frame->ShowPopedom(QString());
    EXPECT_EQ(frame->PopedomOfTree(), QString(60, '0'));
}

TEST_P(OperatorFrameTest, AddedOperatorLogsInWithHisCodeAndRunsOnlyWhatWasTicked)
{
    // The tree opens with the default operator's rights ticked; clearing it first leaves the new
    // operator with just the three actions ticked below.
    frame->ShowPopedom(QString());
    Tick("actOperator");
    Tick("actChgPwd");
    Tick("actGuestCard");
    Type("Op7", "Night Desk");
    Press("bbtnAdd");
    // The frame tells how the new operator logs in the first time.
    ASSERT_EQ(prompter.Texts(), QStringList{LangFormat(LangText("SYS_MSG_0074"), {"Op7"})});
    prompter.Clear();
    // The first password equals the code, but the table must hold its hash.
    EXPECT_TRUE(IsPasswordHash(Row("Op7").password));
    EXPECT_EQ(Child<QTableView>("dbgOperator")->currentIndex().data().toString(), "Op7");

    ASSERT_TRUE(Login("Op7", "Op7"));
    // The three ticks come back as the Tags of actOperator (13), actChgPwd (14) and actGuestCard
    // (21).
    QString granted(60, '0');
    granted[13] = granted[14] = granted[21] = '1';
    EXPECT_EQ(Globals().CurrentPopedom, granted);

    QStringList ran;
    // Each handler notes its Tag when it runs. Of the four actions triggered, the two granted ones
    // leave "13" and "21", and the other two must each show the refusal SYS_MSG_0025 instead.
    for (TActionTag tag :
         {TActionTag::Operator, TActionTag::DebugLock, TActionTag::GuestCard, TActionTag::AccessRecord})
        main->SetActionHandler(tag, [&ran, tag] { ran << QString::number(TagNumber(tag)); });
    for (const char* name : {"actOperator", "actDebugLock", "actGuestCard", "actAccessRecord"})
        main->alMain->Find(name)->trigger();
    EXPECT_EQ(ran, QStringList({"13", "21"}));
    EXPECT_EQ(prompter.Texts().count(LangText("SYS_MSG_0025")), 2);

    // He changes his password; the next login needs the new one.
    prompter.Clear();
    {
        TfrmChgPwd dlg;
        dlg.findChild<QLineEdit*>("edtCurrentPass")->setText("Op7");
        dlg.findChild<QLineEdit*>("edtNewPass")->setText("s3cret");
        dlg.findChild<QLineEdit*>("edtConfirmPass")->setText("s3cret");
        // Queued before the click because the dialog asks its question while the click is being
        // handled.
        prompter.Answer(mbYes);
        dlg.findChild<QPushButton*>("bbtnOK")->click();
    }
    EXPECT_TRUE(prompter.Shown(LangText("SYS_MSG_0024")));
    prompter.Clear();
    EXPECT_FALSE(Login("Op7", "Op7"));
    EXPECT_TRUE(prompter.Shown(LangText("SYS_MSG_0022")));
    EXPECT_TRUE(Login("Op7", "s3cret"));
}

// A Tag beyond the end of the string counts as denied. Thirteen characters end at position 12, so
// GeneralSetting (12) runs and Operator (13) is refused.
TEST_P(OperatorFrameTest, ShortPermissionStringDenies)
{
    QStringList ran;
    main->SetActionHandler(TActionTag::GeneralSetting, [&] { ran << "12"; });
    main->SetActionHandler(TActionTag::Operator, [&] { ran << "13"; });
    Globals().CurrentPopedom = QString(13, '1');  // positions 0..12 only
    main->alMain->Find("actGeneralSetting")->trigger();
    main->alMain->Find("actOperator")->trigger();
    EXPECT_EQ(ran, QStringList({"12"}));
    EXPECT_TRUE(prompter.Shown(LangText("SYS_MSG_0025")));
}

TEST_P(OperatorFrameTest, RefusalsAndModify)
{
    Type("Op7", "Night Desk");
    Press("bbtnAdd");
    ASSERT_EQ(OperatorCount(), 2);

    const struct {
        const char* code;
        const char* name;
        const char* button;
        const char* message;
    } refusals[] = {
        {"OP7", "Someone", "bbtnAdd", "SYS_MSG_0031"},     // code taken, other letter case
        {"Op8", "NIGHT DESK", "bbtnAdd", "SYS_MSG_0032"},  // name taken, other letter case
        {"Nobody", "x", "bbtnModify", "SYS_MSG_0033"},
        {"Nobody", "x", "bbtnDelete", "SYS_MSG_0033"},
        {"", "Blank Code", "bbtnAdd", "SYS_MSG_0075"},
        {"Op9", "   ", "bbtnAdd", "SYS_MSG_0075"},
    };
    for (const auto& r : refusals) {
        prompter.Clear();
        // Each case retypes both fields, since a refusal may leave the earlier text in them.
        Type(r.code, r.name);
        Press(r.button);
        // Comparing the whole list also proves that one box appeared and no second message
        // followed.
        EXPECT_EQ(prompter.Texts(), QStringList(LangText(r.message))) << r.code << " " << r.button;
    }
    // Still the default operator and Op7: no refused action added or removed a row.
    EXPECT_EQ(OperatorCount(), 2);

    // Modify keeps the password and stores what the tree shows, readable with the
    // stored code even when the code was typed in other letter case.
    const QString passwordBefore = Row("Op7").password;
    // ShowPopedom clears the tree, so the stored rights must come from the single tick on
    // actDataQuery, whose Tag is 42.
    frame->ShowPopedom(QString());
    Tick("actDataQuery");
    Type("op7", "Day Desk");
    prompter.Clear();
    Press("bbtnModify");
    EXPECT_TRUE(prompter.boxes.isEmpty()) << prompter.Texts().join('|').toStdString();
    const TOperatorRow row = Row("Op7");
    EXPECT_EQ(row.name, "Day Desk");
    EXPECT_EQ(row.password, passwordBefore);
    bool ok = false;
    QString expected(60, '0');
    expected[42] = '1';
    // The permission text is decoded with the operator code, and letter case matters here: Modify
    // was given "op7" but must encode with the stored "Op7". Starting ok at false shows that the
    // decoder reported success itself.
    EXPECT_EQ(DecodeOperatorText(row.popedom, "Op7", &ok), expected);
    EXPECT_TRUE(ok);
}

TEST_P(OperatorFrameTest, QuotesAndNonAsciiAreStoredAndFoundExactly)
{
    // The key filter keeps letters and digits only when typing ...
    QLineEdit* code = Child<QLineEdit>("edtOperCode");
    code->clear();
    // Of these keys "ab9" stays. The é and the blank and semicolon typed next are dropped, and of
    // "Z12345" only "Z1234" fits, since the field holds 8 characters.
    QTest::keyClicks(code, "a'b-9");
    QTest::sendKeyEvent(QTest::Click, code, Qt::Key_unknown, QString::fromUtf8("é"), Qt::NoModifier);
    QTest::keyClicks(code, " ;Z12345");
    EXPECT_EQ(code->text(), "ab9Z1234");

    // ... and setText goes through the same filter.
    code->setText("O'k7");
    EXPECT_EQ(code->text(), "Ok7");

    // Whatever reaches the table is bound, never pasted into the statement: a name
    // typed in the frame, and a code that only older data or the store can hold.
    const QString name = QString::fromUtf8("D'Arcy \"Zi\" 王五; --");
    Type("Ok7", name);
    Press("bbtnAdd");
    ASSERT_EQ(prompter.Texts(), QStringList{LangFormat(LangText("SYS_MSG_0074"), {"Ok7"})});
    EXPECT_EQ(Row("Ok7").name, name);
    // The frame's filter would strip the quote and the é from this code, so the operator is added
    // through TOperatorAdmin and not by typing.
    const QString odd = QString::fromUtf8("O'x\u00e9");
    ASSERT_EQ(TOperatorAdmin::Add(odd, QString::fromUtf8("Émile 'E'"), kAllGranted), TOperatorEdit::Ok);
    EXPECT_EQ(Row(odd).code, odd);
    EXPECT_TRUE(Login(odd, odd));
    EXPECT_EQ(Globals().CurrentPopedom, kAllGranted);

    // The second operator was added without the frame, so a new frame is opened to list both rows
    // from the table.
    OpenFrame();
    QTableView* grid = Child<QTableView>("dbgOperator");
    QStringList listed;
    for (int r = 0; r < grid->model()->rowCount(); ++r)
        listed << grid->model()->index(r, 0).data().toString() + '|' + grid->model()->index(r, 1).data().toString();
    EXPECT_TRUE(listed.contains("Ok7|" + name));
    EXPECT_TRUE(listed.contains(odd + QString::fromUtf8("|Émile 'E'")));
}

TEST_P(OperatorFrameTest, RowThatDoesNotDecipherShowsNothingTicked)
{
    // Leaves the damaged row as the only one, so the reopened frame is bound to show it.
    ASSERT_TRUE(RunSQL("delete from zqOperator"));
    // Written straight to the table because Add would store a proper hash and an encoded
    // permission string.
    ASSERT_TRUE(RunSQL("insert into zqOperator(oper_code,oper_name,oper_pwd,oper_popedom) values(?,?,?,?)",
                       {"AAA", "Broken", QString(128, 'Z'), QString(128, 'A')}));
    OpenFrame();
    EXPECT_TRUE(prompter.Shown(LangText("SYS_MSG_0006")));
    EXPECT_EQ(Child<QLineEdit>("edtOperCode")->text(), "AAA");
    // Rights that cannot be decoded count as none, not as all.
    EXPECT_EQ(frame->PopedomOfTree(), QString(60, '0'));
    prompter.Clear();
    EXPECT_FALSE(Login("AAA", "AAA"));
    // The login gives the same message as for a wrong password.
    EXPECT_TRUE(prompter.Shown(LangText("SYS_MSG_0022")));
}

TEST_P(OperatorFrameTest, DeletingEveryOperatorBringsTheDefaultBackAtTheNextStart)
{
    Type("Op7", "Night Desk");
    Press("bbtnAdd");
    prompter.Clear();
    // Counted before the loop, to compare with the number of questions asked afterwards.
    const int operators = OperatorCount();
    QTableView* grid = Child<QTableView>("dbgOperator");
    // The loop relies on each confirmed delete taking its row out of the grid's model as well as
    // out of the table.
    while (grid->model()->rowCount() > 0) {
        grid->setCurrentIndex(grid->model()->index(0, 0));
        // Brings the chosen row into the edit fields, from which the delete takes its operator;
        // after a delete they are empty.
        frame->ShowCurrentRow();
        // Needed for every row, because an unanswered question falls back to No.
        prompter.Answer(mbYes);
        Press("bbtnDelete");
    }
    EXPECT_EQ(OperatorCount(), 0);
    // Only the questions of the deletes (nobody is logged in here).
    EXPECT_EQ(prompter.boxes.size(), operators) << prompter.Texts().join('|').toStdString();
    for (const TMessageRequest& box : prompter.boxes)
        EXPECT_EQ(box.kind, TMsgKind::Question);

    // The next start: a new connection to the same database, then the default rows.
    frame.reset();
    ASSERT_TRUE(dm.ConnectDatabase(database.Kind()));
    dm.EnsureDefaultRows();
    // The restored default operator logs in with its code as the password and has every right.
    const QString code = Settings().DefaultOperator;
    EXPECT_TRUE(Login(code, code));
    EXPECT_EQ(Globals().CurrentPopedom, kAllGranted);
}

TEST_P(OperatorFrameTest, TheLoggedInOperatorCannotDeleteItselfAndEveryDeleteAsks)
{
    Type("Op7", "Night Desk");
    Press("bbtnAdd");
    Globals().CurrentOperatorCode = "op7";  // logged in, typed in other letter case
    prompter.Clear();
    Type("Op7", "Night Desk");
    Press("bbtnDelete");
    EXPECT_EQ(prompter.Texts(), QStringList{LangText("SYS_MSG_0073")});  // refused before any question
    // The rule also holds below the frame: Delete compares the code with the logged-in one given
    // as second argument, whatever the letter case.
    EXPECT_EQ(TOperatorAdmin::Delete("OP7", "op7"), TOperatorEdit::LoggedIn);
    EXPECT_EQ(OperatorCount(), 2);

    // With another operator logged in, deleting Op7 is allowed and gets as far as the question.
    Globals().CurrentOperatorCode = Settings().DefaultOperator;
    prompter.Clear();
    Press("bbtnDelete");  // No, the default answer
    ASSERT_EQ(prompter.boxes.size(), 1);
    EXPECT_EQ(prompter.boxes.first().kind, TMsgKind::Question);
    EXPECT_EQ(prompter.boxes.first().defaultButton, mbNo);
    // The question names the operator as code and name joined by " | ".
    EXPECT_EQ(prompter.boxes.first().text, LangFormat(LangText("SYS_MSG_0072"), {"Op7 | Night Desk"}));
    EXPECT_EQ(OperatorCount(), 2);
    prompter.Answer(mbYes);
    Press("bbtnDelete");
    EXPECT_EQ(OperatorCount(), 1);
    // No operator is left chosen: a second click deletes nobody.
    EXPECT_EQ(Child<QLineEdit>("edtOperCode")->text(), "");
    EXPECT_EQ(Child<QTableView>("dbgOperator")->currentIndex().row(), -1);
    prompter.Clear();
    Press("bbtnDelete");
    // The empty code left after the delete is treated as an unknown operator, so no question is
    // asked.
    EXPECT_EQ(prompter.Texts(), QStringList{LangText("SYS_MSG_0033")});
    EXPECT_EQ(OperatorCount(), 1);
}
