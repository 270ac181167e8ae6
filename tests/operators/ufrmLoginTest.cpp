// Login and password change against a real database.
#include "operators/uLoginThrottle.h"
#include "operators/uOperatorStore.h"
#include "operators/ui/ufrmChgPwd.h"
#include "operators/ui/ufrmLogin.h"
#include "cipher/uCipher.h"
#include "cipher/uPasswordHash.h"
#include "config/uGlobals.h"
#include "config/uLanguage.h"
#include "config/uSettings.h"
#include "db/udmMain.h"
#include "tests/common/uBackend.h"
#include "tests/common/uScriptedPrompter.h"
#include "tests/common/uTestHome.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

namespace {
const QString kAllGranted(60, QLatin1Char('1'));

class LoginTest : public TBackendTest {
protected:
    void SetUp() override
    {
        TBackendTest::SetUp();
        if (IsSkipped())
            return;
        ASSERT_TRUE(database.Open(dm, home.File("hotel.db")));
        dm.LoadSystemData();
        dm.EnsureDefaultRows();
    }

    void AddOperator(const QString& code, const QString& name, const QString& storedPwd, const QString& popedom)
    {
        ASSERT_TRUE(RunSQL("insert into zqOperator(oper_code, oper_name, oper_pwd, oper_popedom) values(?,?,?,?)",
                           {code, name, storedPwd, popedom}));
    }

    QString StoredPassword(const QString& code)
    {
        QSqlQuery q = dm.NewQuery();
        EXPECT_TRUE(OpenSQL(q, "select oper_pwd from zqOperator where oper_code = ?", {code}));
        return q.next() ? q.value(0).toString() : QString();
    }

    // Types into the login dialog and presses Login; returns the dialog's result.
    int TryLogin(const QString& code, const QString& password, TfrmLogin* dlg = nullptr)
    {
        TfrmLogin local;
        TfrmLogin& d = dlg ? *dlg : local;
        d.SetThrottle(&throttle);
        d.findChild<QLineEdit*>("edtOperCode")->setText(code);
        d.findChild<QLineEdit*>("edtOperPwd")->setText(password);
        d.findChild<QPushButton*>("bbtnLogin")->click();
        return d.result();
    }

    TTestHome home{true};
    TScriptedPrompter prompter;
    TdmMain dm;
    // A clock that stands still and a wait that only counts: the attempts' waits are
    // recorded, never waited out.
    qint64 now = 0;
    QList<qint64> waits;
    QPushButton* watched = nullptr;  // whose state each wait records
    QList<bool> enabledWhileWaiting;
    TLoginThrottle throttle{[this] { return now; }, [this](qint64 ms) {
                                waits << ms;
                                if (watched)
                                    enabledWhileWaiting << watched->isEnabled();
                                now += ms;
                            }};
};
ZV_BOTH_BACKENDS(LoginTest);
}  // namespace

TEST_P(LoginTest, DefaultOperatorLogsInWithEveryPermission)
{
    const QString code = Settings().DefaultOperator;
    TfrmLogin dlg;
    dlg.findChild<QLineEdit*>("edtOperCode")->setText(code);
    EXPECT_EQ(dlg.findChild<QLineEdit*>("edtOperName")->text(), code);
    EXPECT_EQ(TryLogin(code, code, &dlg), QDialog::Accepted);
    EXPECT_TRUE(prompter.boxes.isEmpty()) << prompter.Texts().join('|').toStdString();
    EXPECT_EQ(Globals().CurrentOperatorCode, code);
    EXPECT_EQ(Globals().CurrentPopedom, kAllGranted);
    EXPECT_TRUE(IsPasswordHash(StoredPassword(code)));
}

TEST_P(LoginTest, ExitLeavesTheDialogAsAnEndOfTheProgram)
{
    // Start-up and "Relogin" both end the program when the dialog says Exit was pressed;
    // the operator in force stays as he was until then.
    Globals().CurrentOperatorCode = "before";
    TfrmLogin dlg;
    dlg.findChild<QLineEdit*>("edtOperCode")->setText(Settings().DefaultOperator);
    dlg.findChild<QPushButton*>("bbtnExit")->click();
    EXPECT_TRUE(dlg.ExitPressed());
    EXPECT_EQ(dlg.result(), QDialog::Rejected);
    EXPECT_EQ(Globals().CurrentOperatorCode, "before");

    TfrmLogin closed;
    closed.reject();  // the window's close box is no Exit
    EXPECT_FALSE(closed.ExitPressed());
}

TEST_P(LoginTest, RefusalsShowTheirMessage)
{
    AddOperator("Ab1", "Mixed", HashOperatorPassword("Ab1", "pw"), EncodeOperatorText(kAllGranted, "Ab1"));
    AddOperator("BAD", "Not hex", "ZZ-not-hex", "ZZ");
    AddOperator("ODD", "Garbled", QString(128, 'A'), QString(128, 'A'));
    const struct {
        const char* code;
        const char* password;
        const char* message;
    } cases[] = {
        {"nobody", "x", "SYS_MSG_0033"},
        {"Ab1", "wrong", "SYS_MSG_0022"},
        {"AB1", "pw", "SYS_MSG_0022"},  // found, but the code in other letter case does not open it
        {"BAD", "x", "SYS_MSG_0022"},
        {"ODD", "x", "SYS_MSG_0022"},
    };
    for (const auto& c : cases) {
        prompter.Clear();
        TfrmLogin dlg;
        EXPECT_NE(TryLogin(c.code, c.password, &dlg), QDialog::Accepted) << c.code;
        EXPECT_TRUE(prompter.Shown(LangText(c.message))) << c.code << ": " << prompter.Texts().join('|').toStdString();
        if (QString(c.message) == "SYS_MSG_0022") {
            for (const char* edit : {"edtOperCode", "edtOperName", "edtOperPwd"})
                EXPECT_TRUE(dlg.findChild<QLineEdit*>(edit)->text().isEmpty()) << c.code << " " << edit;
        }
    }
}

TEST_P(LoginTest, OlderEncipheredPasswordIsAcceptedOnceAndRewritten)
{
    AddOperator("OLD1", "Old", EncodeOperatorText("secret", "OLD1"), EncodeOperatorText(QString(60, '0'), "OLD1"));
    EXPECT_EQ(TryLogin("OLD1", "secret"), QDialog::Accepted);
    EXPECT_TRUE(IsPasswordHash(StoredPassword("OLD1")));
    EXPECT_EQ(Globals().CurrentPopedom, QString(60, '0'));
    EXPECT_EQ(TryLogin("OLD1", "secret"), QDialog::Accepted);
    EXPECT_NE(TryLogin("OLD1", "Secret"), QDialog::Accepted);
}

TEST_P(LoginTest, QuotesAndNonAsciiInNamesRoundTrip)
{
    const QString name = "O'Brien; --酒店";
    AddOperator("Q1", name, HashOperatorPassword("Q1", "p'w"), EncodeOperatorText(kAllGranted, "Q1"));
    TfrmLogin dlg;
    dlg.findChild<QLineEdit*>("edtOperCode")->setText("q1");
    EXPECT_EQ(dlg.findChild<QLineEdit*>("edtOperName")->text(), name);
    EXPECT_EQ(TryLogin("Q1", "p'w", &dlg), QDialog::Accepted);
    EXPECT_EQ(Globals().CurrentOperatorName, name);
}

class ChangePasswordTest : public LoginTest {
protected:
    void SetUp() override
    {
        LoginTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        AddOperator("C1", "Clerk", HashOperatorPassword("C1", "old"), EncodeOperatorText(kAllGranted, "C1"));
        ASSERT_EQ(TryLogin("C1", "old"), QDialog::Accepted);
        prompter.Clear();
    }

    void Change(const QString& current, const QString& fresh, const QString& confirm)
    {
        TfrmChgPwd dlg;
        dlg.findChild<QLineEdit*>("edtCurrentPass")->setText(current);
        dlg.findChild<QLineEdit*>("edtNewPass")->setText(fresh);
        dlg.findChild<QLineEdit*>("edtConfirmPass")->setText(confirm);
        dlg.findChild<QPushButton*>("bbtnOK")->click();
    }
};
ZV_BOTH_BACKENDS(ChangePasswordTest);

// Return in the last entry changes the password, as OK does.
TEST_P(ChangePasswordTest, ReturnInTheLastEntryPressesOk)
{
    TfrmChgPwd dlg;
    dlg.show();
    QTest::keyClicks(dlg.findChild<QLineEdit*>("edtCurrentPass"), "old");
    QTest::keyClick(dlg.findChild<QLineEdit*>("edtCurrentPass"), Qt::Key_Return);
    EXPECT_TRUE(prompter.boxes.isEmpty()) << "Return in an earlier entry moves on";
    QTest::keyClicks(dlg.findChild<QLineEdit*>("edtNewPass"), "new");
    QTest::keyClicks(dlg.findChild<QLineEdit*>("edtConfirmPass"), "new");
    prompter.Answer(mbYes);
    QTest::keyClick(dlg.findChild<QLineEdit*>("edtConfirmPass"), Qt::Key_Return);
    EXPECT_TRUE(prompter.Shown(LangText("SYS_MSG_0024"))) << prompter.Texts().join(" | ").toStdString();
    EXPECT_TRUE(VerifyOperatorPassword(StoredPassword("C1"), "C1", "new"));
}

TEST_P(ChangePasswordTest, RulesAndMessages)
{
    Change("old", "new", "new");  // unanswered question: No
    EXPECT_TRUE(prompter.Shown(LangText("SYS_MSG_0021")));
    EXPECT_TRUE(VerifyOperatorPassword(StoredPassword("C1"), "C1", "old"));

    // Entries that cannot make a change are refused before anything is asked.
    prompter.Clear();
    Change("bad", "new", "new");
    EXPECT_EQ(prompter.Texts(), QStringList{LangText("SYS_MSG_0022")});

    prompter.Clear();
    Change("old", "new", "other");
    EXPECT_EQ(prompter.Texts(), QStringList{LangText("SYS_MSG_0023")});
    EXPECT_TRUE(VerifyOperatorPassword(StoredPassword("C1"), "C1", "old"));

    prompter.Clear();
    prompter.Answer(mbYes);
    Change("old", "new", "new");
    EXPECT_TRUE(prompter.Shown(LangText("SYS_MSG_0024")));
    EXPECT_TRUE(VerifyOperatorPassword(StoredPassword("C1"), "C1", "new"));

    // A second change in the same run needs the new password as the current one.
    prompter.Clear();
    Change("old", "x", "x");
    EXPECT_TRUE(prompter.Shown(LangText("SYS_MSG_0022")));
    // An empty new password would let the code alone log in: refused.
    prompter.Clear();
    Change("new", "", "");
    EXPECT_EQ(prompter.Texts(), QStringList({LangText("SYS_MSG_0071")}));
    EXPECT_EQ(prompter.boxes.last().kind, TMsgKind::Warning);
    EXPECT_TRUE(VerifyOperatorPassword(StoredPassword("C1"), "C1", "new"));
    EXPECT_EQ(TryLogin("C1", ""), QDialog::Rejected);
}

TEST_P(ChangePasswordTest, FailedUpdateShowsNoSuccess)
{
    ASSERT_TRUE(RunSQL("delete from zqOperator where oper_code = ?", {"C1"}));
    prompter.Answer(mbYes);
    Change("old", "new", "new");
    EXPECT_FALSE(prompter.Shown(LangText("SYS_MSG_0024")));
    EXPECT_EQ(Globals().CurrentOperatorPassword, "old");

    // A statement the database refuses: only its error box.
    prompter.Clear();
    ASSERT_TRUE(RunSQL("drop table zqOperator"));
    prompter.Answer(mbYes);
    Change("old", "new", "new");
    EXPECT_TRUE(prompter.Shown(LangText("DB_MSG_0001")) || prompter.Texts().join('|').contains(LangText("DB_MSG_0001")));
    EXPECT_FALSE(prompter.Shown(LangText("SYS_MSG_0024")));
}

// ---------------------------------------------------------------- wrong passwords cost time

TEST(LoginThrottle, WaitsDoubleAfterThreeFailuresInARowUpToThirtySeconds)
{
    const qint64 expected[] = {0, 0, 0, 1000, 2000, 4000, 8000, 16000, 30000, 30000, 30000};
    for (int failures = 0; failures < int(std::size(expected)); ++failures)
        EXPECT_EQ(TLoginThrottle::WaitAfter(failures), expected[failures]) << failures;

    qint64 now = 0;
    TLoginThrottle t([&now] { return now; }, [](qint64) {});
    for (int i = 0; i < 4; ++i)
        t.Failed();
    EXPECT_EQ(t.PendingWait(), 2000);
    now += 1500;  // time spent typing counts towards the wait
    EXPECT_EQ(t.PendingWait(), 500);
    now += 600;
    EXPECT_EQ(t.PendingWait(), 0);
    t.Succeeded();
    t.Failed();
    EXPECT_EQ(t.PendingWait(), 0);  // a success starts the count again
}

TEST_P(LoginTest, RepeatedWrongPasswordsMakeEachFurtherAttemptWaitLonger)
{
    const QString code = Settings().DefaultOperator;
    TfrmLogin dlg;
    watched = dlg.findChild<QPushButton*>("bbtnLogin");
    for (int attempt = 1; attempt <= 6; ++attempt)
        EXPECT_NE(TryLogin(code, "guess", &dlg), QDialog::Accepted) << attempt;
    EXPECT_EQ(waits, (QList<qint64>{1000, 2000, 4000}));
    // The right password waits its turn as well, then logs in and clears the count.
    EXPECT_EQ(TryLogin(code, code, &dlg), QDialog::Accepted);
    EXPECT_EQ(waits.last(), 8000);
    EXPECT_EQ(throttle.FailuresInARow(), 0);
    // Login could not be pressed again while an attempt waited.
    EXPECT_EQ(enabledWhileWaiting, QList<bool>(4, false));
}

// A new operator logs in with his code as the first password: before the desk opens he
// chooses one of his own, which may not be the code again; Cancel keeps the desk shut.
TEST_P(LoginTest, TheFirstPasswordIsChangedBeforeTheDeskOpens)
{
    AddOperator("N7", "New Clerk", HashOperatorPassword("N7", "N7"), EncodeOperatorText(kAllGranted, "N7"));
    ASSERT_EQ(TryLogin("N7", "N7"), QDialog::Accepted);
    prompter.Clear();
    // Runs in the change dialog while it is open; the entry of the current password is filled.
    const auto whenOpen = [](std::function<void(TfrmChgPwd&)> act) {
        QTimer::singleShot(0, [act] {
            auto* dlg = qobject_cast<TfrmChgPwd*>(QApplication::activeModalWidget());
            ASSERT_NE(dlg, nullptr);
            EXPECT_EQ(dlg->findChild<QLineEdit*>("edtCurrentPass")->text(), "N7");
            act(*dlg);
            if (dlg->isVisible())
                dlg->reject();
        });
    };
    const auto type = [](TfrmChgPwd& dlg, const QString& fresh) {
        dlg.findChild<QLineEdit*>("edtNewPass")->setText(fresh);
        dlg.findChild<QLineEdit*>("edtConfirmPass")->setText(fresh);
        dlg.findChild<QPushButton*>("bbtnOK")->click();
    };
    whenOpen([&](TfrmChgPwd& dlg) { type(dlg, "N7"); });
    EXPECT_FALSE(RequireOwnPassword(nullptr));
    EXPECT_EQ(prompter.Texts(), (QStringList{LangText("SYS_MSG_0112"), LangText("SYS_MSG_0113")}));
    EXPECT_TRUE(VerifyOperatorPassword(StoredPassword("N7"), "N7", "N7"));

    prompter.Clear();
    prompter.Answer(mbYes);
    whenOpen([&](TfrmChgPwd& dlg) { type(dlg, "mine"); });
    EXPECT_TRUE(RequireOwnPassword(nullptr));
    EXPECT_TRUE(prompter.Shown(LangText("SYS_MSG_0024")));
    EXPECT_TRUE(VerifyOperatorPassword(StoredPassword("N7"), "N7", "mine"));
    // With a password of his own nothing is asked.
    prompter.Clear();
    ASSERT_EQ(TryLogin("N7", "mine"), QDialog::Accepted);
    EXPECT_TRUE(RequireOwnPassword(nullptr));
    EXPECT_TRUE(prompter.boxes.isEmpty());
}
