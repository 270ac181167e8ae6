// A first start in an empty program folder: settings file, database dialog, database
// creation, login and the main window, on SQLite and on PostgreSQL.
#include "operators/ui/ufrmLogin.h"
#include "app/ui/ufrmMain.h"
#include "cipher/uPasswordHash.h"
#include "config/uGlobals.h"
#include "config/uIniFile.h"
#include "config/uLanguage.h"
#include "config/uSettings.h"
#include "db/udmMain.h"
#include "db/ui/ufrmLoginSql.h"
#include "tests/common/uBackend.h"
#include "tests/common/uScriptedPrompter.h"
#include "tests/common/uTestHome.h"

#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {
// The result holds "section/key" names, but just for the sections listed here, so a key saved
// under a new section stays out of the count in the test below until its section is added.
QStringList IniKeys(const QString& path)
{
    QStringList keys;
    const TIniFile ini(path);
    for (const char* section : {"Startup", "DataBase", "Grid.Color", "Reader", "Card", "SecurityCard", "Languages",
                                "Gust", "Parameter", "Room", "System", "Debug", "Builtin"})
        for (const QString& k : ini.ReadSection(section))
            keys << QString(section) + '/' + k;
    return keys;
}

// The parameter behind Server() picks the branch in every step: a database file in the program
// folder, or a named database on a server. Both runs share one test body, so a change to it has to
// hold for both.
class FirstStartTest : public TBackendTest {
protected:
    // The database dialog as an operator fills it in on the first start.
    bool AnswerDatabaseDialog()
    {
        // The dialog is never run with exec(). FormShow is called by hand to prepare the pages,
        // the fields are found by object name, and renaming a widget in the form therefore breaks
        // this helper.
        TfrmLoginSql dlg;
        dlg.FormShow();
        auto* pages = dlg.findChild<QTabWidget*>("pgcServer");
        // The ASSERT macros need a function returning void, so a helper with a bool result can
        // only use EXPECT.
        EXPECT_EQ(pages->count(), 2);  // both pages for the built-in kind
        if (Server()) {
            pages->setCurrentWidget(dlg.findChild<QWidget*>("tbsSQLServer"));
            dlg.findChild<QComboBox*>("cbSQLServer")->setCurrentText(PgServer());
            dlg.findChild<QLineEdit*>("edtLoginName")->setText(PgUser());
            dlg.findChild<QLineEdit*>("edtPassword")->setText(PgPassword());
        } else {
            pages->setCurrentWidget(dlg.findChild<QWidget*>("tbsAccess"));
            dlg.findChild<QLineEdit*>("edtAccessFile")->setText(home.File("diZora56.db"));
        }
        // click() runs the connected slots before it returns, so result() already holds the
        // outcome two lines further down.
        dlg.findChild<QPushButton*>("bbtnLogin")->click();
        // Set whether or not the login was accepted: it tells only that the hook ran.
        dialogShown = true;
        return dlg.result() == QDialog::Accepted;
    }

    TTestHome home{true};
    TScriptedPrompter prompter;
    bool dialogShown = false;
};
}  // namespace

TEST_P(FirstStartTest, EmptyFolderToMainWindow)
{
    ASSERT_FALSE(QFileInfo::exists(home.File("Setup.ini")));
    if (Server()) {
        // The server database name is an administrator's key (never written back).
        TIniFile ini(home.File("Setup.ini"));
        ini.WriteString("DataBase", "MsSQL", database.ServerName());
        ASSERT_TRUE(ini.UpdateFile());
        QFile::copy(BuildHomePath("diZora56.dat"), home.File("diZora56.dat"));
        // With a settings file there already, the named database is made after asking.
        prompter.Answer(mbYes);
    }

    TdmMain dm;
    // Create() is what calls the hook, so it has to be set first.
    dm.LoginDialogHook = [this] { return AnswerDatabaseDialog(); };
    ASSERT_TRUE(dm.Create()) << prompter.Texts().join(" | ").toStdString();
    EXPECT_TRUE(dialogShown);
    if (Server()) {
        // This one is an ASSERT because the next line indexes the first box.
        ASSERT_EQ(prompter.boxes.size(), 1) << prompter.Texts().join(" | ").toStdString();
        EXPECT_EQ(prompter.boxes[0].text, LangText("DB_MSG_0009") + "\n" + database.ServerName());
        // Emptying the list lets the check that follows serve both backends: no question at all
        // with SQLite, nothing beyond the one expected with the server.
        prompter.Clear();
    }
    EXPECT_TRUE(prompter.boxes.isEmpty()) << prompter.Texts().join(" | ").toStdString();

    // Setup.ini holds the saved keys only (plus the administrator's database name).
    QStringList keys = IniKeys(home.File("Setup.ini"));
    // Only the server run wrote this key, so without it the same count holds for both backends.
    keys.removeAll("DataBase/MsSQL");
    EXPECT_EQ(keys.size(), 32) << keys.join(',').toStdString();
    EXPECT_FALSE(keys.join(',').contains("System/")) << keys.join(',').toStdString();
    EXPECT_FALSE(keys.join(',').contains("Builtin/"));
    // The default of -1 matches neither kind, so a missing key fails here too.
    EXPECT_EQ(TIniFile(home.File("Setup.ini")).ReadInteger("DataBase", "type", -1), Server() ? 1 : 0);
    // Masking leaves just the read bits of group and others, and both must be off.
    EXPECT_EQ(QFileInfo(home.File("Setup.ini")).permissions() & (QFile::ReadOther | QFile::ReadGroup), 0);
    if (!Server()) {
        EXPECT_TRUE(QFileInfo::exists(home.File("diZora56.db")));
        EXPECT_EQ(QFileInfo(home.File("diZora56.db")).permissions() & (QFile::ReadOther | QFile::ReadGroup), 0);
    }

    // Default rows.
    QSqlQuery q = dm.NewQuery();
    ASSERT_TRUE(OpenSQL(q, "select sys_no, sys_name from zqSysdata"));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toInt(), 0);
    EXPECT_EQ(q.value(1).toString(), "Hotel");
    // A second next() that fails proves there is exactly one row.
    EXPECT_FALSE(q.next());
    ASSERT_TRUE(OpenSQL(q, "select section_code from zqTimeSection where section_no = 0"));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), "00002400");
    ASSERT_TRUE(OpenSQL(q, "select section_code from zqRoomSection where section_no = 0"));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), "0000065535");

    // Login with the default operator, then the main window shows the hotel.
    const QString code = Settings().DefaultOperator;
    // The default operator's code serves as its password too, hence the same text in both fields.
    TfrmLogin login;
    login.findChild<QLineEdit*>("edtOperCode")->setText(code);
    login.findChild<QLineEdit*>("edtOperPwd")->setText(code);
    login.findChild<QPushButton*>("bbtnLogin")->click();
    ASSERT_EQ(login.result(), QDialog::Accepted) << prompter.Texts().join(" | ").toStdString();

    TfrmMain main;
    main.show();
    auto* tree = main.findChild<QTreeWidget*>("tvRoom");
    ASSERT_NE(tree, nullptr);
    // topLevelItem(0) returns null on an empty tree, so the count has to stop the test first.
    ASSERT_EQ(tree->topLevelItemCount(), 1);
    EXPECT_EQ(tree->topLevelItem(0)->text(0), "Hotel");
    EXPECT_TRUE(main.Rooms().empty());
    EXPECT_TRUE(main.windowTitle().size() > 0);
    EXPECT_NE(main.windowTitle(), "frmMain");
    // Replaced by an empty function before the window goes out of scope, so a call to it has no
    // effect on the test process.
    main.QuitApplication = [] {};
}

ZV_BOTH_BACKENDS(FirstStartTest);
