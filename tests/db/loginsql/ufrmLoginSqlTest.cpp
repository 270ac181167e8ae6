/*
 * Drives the database login dialog through its own controls, found by object name, and checks the
 * outcome in the widgets, the shared settings, the connection and Setup.ini. Each case makes a
 * TTestHome first, puts what it needs into Settings() and then shows the form, because showing is
 * what picks the pages. Where a login is tried, the test's own TdmMain reports whether it
 * connected, though the form is never handed it. Setup.ini in the home folder is the evidence of
 * saving: it is read after a good login and must be absent after a failed one or an exit.
 */
#include "db/ui/ufrmLoginSql.h"

#include "config/uIniFile.h"
#include "config/uLanguage.h"
#include "config/uSettings.h"
#include "config/ui/uControls.h"
#include "db/udmMain.h"
#include "tests/common/uBackend.h"
#include "tests/common/uScriptedPrompter.h"
#include "tests/common/uTestHome.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

template <class T>
T* Child(QWidget& form, const char* name)
{
    // The lookup matches class as well as name, so a renamed control and one of another widget
    // class both give null; the message names the one that was asked for.
    T* w = form.findChild<T*>(QLatin1String(name));
    EXPECT_NE(w, nullptr) << name;
    return w;
}

// A local TCP port nobody listens on: bound once to learn a free number, then freed.
int ClosedPort()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    // The zeroed address leaves the port at 0, which asks the system to pick a free one at bind.
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // getsockname reads this as the size of the buffer and writes back the length used, so it must
    // be set beforehand.
    socklen_t len = sizeof addr;
    ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    ::close(fd);
    // The port is held in network byte order: on a little-endian machine 40000 (0x9C40) would
    // otherwise read as 16540 (0x409C).
    return ntohs(addr.sin_port);
}

QTabWidget* Pages(QWidget& form) { return Child<QTabWidget>(form, "pgcServer"); }

bool PageOffered(QWidget& form, const char* page)
{
    QTabWidget* pages = Pages(form);
    // A name that is no page of the control gives index -1, which counts as not offered.
    return pages->isTabVisible(pages->indexOf(form.findChild<QWidget*>(QLatin1String(page))));
}

}  // namespace

TEST(LoginSqlDialog, PagesOfferedByTheDatabaseKind)
{
    // Kind 0 offers the file page alone and kind 1 the server page alone; any other value, here 2
    // and -3, offers both with the file page in front.
    struct Case {
        int kind;
        bool file;
        bool server;
        const char* current;
    } cases[] = {
        {0, true, false, "tbsAccess"},
        {1, false, true, "tbsSQLServer"},
        {2, true, true, "tbsAccess"},
        {-3, true, true, "tbsAccess"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        TTestHome home;
        Settings().DatabaseType = c.kind;
        TfrmLoginSql form;
        // Both pages are still hidden after construction, so the kind takes effect only when the
        // form is shown; hence a new form for each kind.
        EXPECT_FALSE(PageOffered(form, "tbsAccess"));
        EXPECT_FALSE(PageOffered(form, "tbsSQLServer"));
        form.show();
        EXPECT_EQ(PageOffered(form, "tbsAccess"), c.file);
        EXPECT_EQ(PageOffered(form, "tbsSQLServer"), c.server);
        EXPECT_EQ(Pages(form)->currentWidget()->objectName(), c.current);
        // The page's tag is 0 for the file and 1 for the server, the same numbers that a login
        // from that page saves as the database kind.
        EXPECT_EQ(TagOf(Pages(form)->currentWidget()), c.current == QLatin1String("tbsAccess") ? 0 : 1);
    }
}

TEST(LoginSqlDialog, ShowFillsTheControlsFromMemory)
{
    TTestHome home;
    TSettings& s = Settings();
    s.ServerHosts = "db.example.org:5432";
    s.ServerUser = "frontdesk";
    s.ServerPassword = "a-password-of-24-chars!";
    s.LocalDatabaseFile = home.File("a folder/with a long name/diZora56.db");
    s.LoginPrompt = false;
    s.SQLServerType = 1;

    TfrmLoginSql form;
    form.show();
    EXPECT_EQ(Child<QComboBox>(form, "cbSQLServer")->currentText(), s.ServerHosts);
    EXPECT_EQ(Child<QLineEdit>(form, "edtLoginName")->text(), "frontdesk");
    auto* password = Child<QLineEdit>(form, "edtPassword");
    EXPECT_EQ(password->echoMode(), QLineEdit::Password);
    // Values longer than the typing limit are shown whole, not cut.
    EXPECT_EQ(password->text(), s.ServerPassword);
    EXPECT_EQ(Child<QLineEdit>(form, "edtAccessFile")->text(), s.LocalDatabaseFile);
    // The box is the reverse of the setting: LoginPrompt false shows as checked.
    EXPECT_TRUE(Child<QCheckBox>(form, "cbLoginPrompt")->isChecked());
    EXPECT_EQ(Child<QComboBox>(form, "cbSqlServerType")->currentIndex(), 1);
    auto* status = Child<QLabel>(form, "lblConnect");
    EXPECT_FALSE(status->isVisible());
    // The hidden label already holds its first text.
    EXPECT_EQ(status->text(), LangText("SYS_MSG_0035"));

    // Typing stops at 20 characters.
    auto* login = Child<QLineEdit>(form, "edtLoginName");
    login->clear();
    // Real key events are needed here, since the limit applies to typing: of 26 letters the first
    // 20, up to "t", stay.
    QTest::keyClicks(login, "abcdefghijklmnopqrstuvwxyz");
    EXPECT_EQ(login->text(), "abcdefghijklmnopqrst");

    // A double-click selects the whole path, spaces and all.
    auto* file = Child<QLineEdit>(form, "edtAccessFile");
    // A line edit by itself selects only the word under the pointer, so a path with spaces tells
    // the two behaviours apart.
    QTest::mouseDClick(file, Qt::LeftButton, Qt::NoModifier, QPoint(5, file->height() / 2));
    EXPECT_EQ(file->selectedText(), s.LocalDatabaseFile);
}

TEST(LoginSqlDialog, TheFilePageCreatesANewDatabaseAndSavesKindZero)
{
    TTestHome home;
    TScriptedPrompter prompter;
    TdmMain dm;
    const QString path = home.File("data/new.db");
    prompter.AnswerFile(path);

    TfrmLoginSql form;
    form.show();
    Child<QPushButton>(form, "sbtnOpen")->click();
    ASSERT_EQ(prompter.fileDialogs.size(), 1);
    const TFileRequest& request = prompter.fileDialogs[0];
    // The file is asked for with an open request, not a save one, although the chosen database
    // does not exist yet.
    EXPECT_FALSE(request.save);
    EXPECT_EQ(request.fileName, "diZora56.db");
    EXPECT_EQ(request.defaultExt, "*.db");
    EXPECT_TRUE(request.filter.startsWith("SQLite database (*.db)|*.db|"));
    EXPECT_EQ(Child<QLineEdit>(form, "edtAccessFile")->text(), path);

    Child<QCheckBox>(form, "cbLoginPrompt")->setChecked(true);
    // The server type is saved even when the login goes through the file page.
    Child<QComboBox>(form, "cbSqlServerType")->setCurrentIndex(1);
    Child<QPushButton>(form, "bbtnLogin")->click();

    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_TRUE(prompter.boxes.isEmpty());
    EXPECT_EQ(Child<QLabel>(form, "lblConnect")->text(), LangText("SYS_MSG_0037"));
    EXPECT_TRUE(QFileInfo::exists(path));
    EXPECT_TRUE(dm.Connected());
    EXPECT_FALSE(dm.IsServer());
    EXPECT_TRUE(dm.TableExists("zqRoom"));

    const TIniFile ini(home.File("Setup.ini"));
    // The default "?" makes a key that was never written differ from every expected value.
    EXPECT_EQ(ini.ReadString("DataBase", "type", "?"), "0");
    EXPECT_EQ(ini.ReadString("DataBase", "MsAccess", "?"), path);
    EXPECT_EQ(ini.ReadString("DataBase", "SQLServerType", "?"), "1");
    // Checked is saved as 0, matching the reversed box; the server case below unchecks it and
    // expects 1.
    EXPECT_EQ(ini.ReadString("Startup", "LoginPrompt", "?"), "0");
    EXPECT_EQ(Settings().DatabaseType, 0);
}

TEST(LoginSqlDialog, AServerThatDoesNotAnswerKeepsTheDialogOpen)
{
    TTestHome home;
    TScriptedPrompter prompter;
    TdmMain dm;
    Settings().DatabaseType = 1;

    TfrmLoginSql form;
    form.show();
    Child<QComboBox>(form, "cbSQLServer")->setEditText(QStringLiteral("127.0.0.1:%1").arg(ClosedPort()));
    Child<QPushButton>(form, "bbtnLogin")->click();

    EXPECT_TRUE(form.isVisible());
    // Rejected is also the result of a dialog that has not finished, so the visibility check above
    // is what shows it stayed open.
    EXPECT_EQ(form.result(), QDialog::Rejected);
    EXPECT_TRUE(prompter.boxes.isEmpty());
    auto* status = Child<QLabel>(form, "lblConnect");
    EXPECT_TRUE(status->isVisible());
    // The failure, and under it why.
    EXPECT_EQ(status->text().section('\n', 0, 0), LangText("SYS_MSG_0036"));
    EXPECT_TRUE(status->text().contains("Connection refused")) << status->text().toStdString();
    EXPECT_EQ(status->palette().color(QPalette::WindowText), QColor(Qt::red));
    EXPECT_FALSE(dm.Connected());
    // Settings reach the file only after a connection, so a failed attempt must not leave a
    // Setup.ini behind.
    EXPECT_FALSE(QFileInfo::exists(home.File("Setup.ini")));

    // A server list that names no servers says how one is written.
    Child<QComboBox>(form, "cbSQLServer")->setEditText("db1,,db2");
    // The empty entry between the commas makes the list invalid; the second line of the status
    // quotes the text as typed.
    Child<QPushButton>(form, "bbtnLogin")->click();
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(status->text(), LangText("SYS_MSG_0036") + "\n" + LangFormat(LangText("DB_MSG_0015"), {"db1,,db2"}));
}

TEST(LoginSqlDialog, ARealServerConnectsAndSavesKindOne)
{
    ZV_REQUIRE_BACKEND(TBackend::Postgres);
    TTestHome home;
    TScriptedPrompter prompter;
    TdmMain dm;
    Settings().DatabaseType = 1;

    TfrmLoginSql form;
    form.show();
    Child<QComboBox>(form, "cbSQLServer")->setEditText(PgServer());
    Child<QLineEdit>(form, "edtLoginName")->setText(PgUser());
    Child<QLineEdit>(form, "edtPassword")->setText(PgPassword());
    Child<QCheckBox>(form, "cbLoginPrompt")->setChecked(false);
    Child<QPushButton>(form, "bbtnLogin")->click();

    // Stops here on failure, with the dialog's own status as the reason, since the checks below
    // need a finished login.
    ASSERT_EQ(form.result(), QDialog::Accepted) << Child<QLabel>(form, "lblConnect")->text().toStdString();
    EXPECT_TRUE(dm.Connected());
    EXPECT_TRUE(dm.IsServer());
    const TIniFile ini(home.File("Setup.ini"));
    EXPECT_EQ(ini.ReadString("DataBase", "type", "?"), "1");
    EXPECT_EQ(ini.ReadString("DataBase", "SQLServer", "?"), PgServer());
    EXPECT_EQ(ini.ReadString("DataBase", "LoginUID", "?"), PgUser());
    EXPECT_EQ(ini.ReadString("Startup", "LoginPrompt", "?"), "1");
}

TEST(LoginSqlDialog, ExitSavesNothing)
{
    TTestHome home;
    TdmMain dm;
    const QString before = Settings().ServerUser;
    TfrmLoginSql form;
    form.show();
    Child<QLineEdit>(form, "edtLoginName")->setText("someone");
    Child<QPushButton>(form, "bbtnExit")->click();
    EXPECT_EQ(form.result(), QDialog::Rejected);
    EXPECT_FALSE(QFileInfo::exists(home.File("Setup.ini")));
    // The typed name must stay in the control: neither the file nor the settings in memory may
    // change.
    EXPECT_EQ(Settings().ServerUser, before);
}

TEST(LoginSqlDialog, ServerPageOffersALocalPostgreSqlServerAndNoBuiltInPassword)
{
    TTestHome home;
    TfrmLoginSql form;
    form.show();
    // Nothing of another server product: no choice of its versions.
    EXPECT_FALSE(Child<QComboBox>(form, "cbSqlServerType")->isVisible());
    EXPECT_FALSE(Child<QLabel>(form, "lblSqlServerType")->isVisible());
    // No setting is assigned in this test, so the controls show the defaults of a new home.
    EXPECT_EQ(Child<QComboBox>(form, "cbSQLServer")->currentText(), "localhost");
    const QString user = qEnvironmentVariable("USER").trimmed();
    EXPECT_EQ(Child<QLineEdit>(form, "edtLoginName")->text(), user.isEmpty() ? QString("postgres") : user);
    // The built-in default password stays in the settings, never in the edit.
    ASSERT_FALSE(Settings().ServerPassword.isEmpty());
    // The check above gives this one its meaning: with an empty default, an empty edit would prove
    // nothing. A password that was set is shown, as the test of filling from memory expects.
    EXPECT_EQ(Child<QLineEdit>(form, "edtPassword")->text(), "");
}
