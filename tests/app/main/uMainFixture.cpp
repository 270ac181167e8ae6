/*
 * Puts a main window on a real test database and gives tests helpers to seed rows and read back
 * what the window shows. SetUp opens the database, adds the default rows and signs in an operator
 * with 60 permission characters set, but builds no window. A test seeds its rooms first and then
 * calls Show, which fills the tree and list from them; ListColumn and Panel need that window to
 * exist. TUrlCatcher stands apart and collects the URLs handed to the desktop while it lives.
 */
#include "tests/app/main/uMainFixture.h"

#include "issuing/uRoomData.h"
#include "config/uGlobals.h"
#include "config/uSettings.h"

#include <QSqlQuery>

void MainWindowTest::SetUp()
{
    TBackendTest::SetUp();
    if (IsSkipped())
        return;
    home = std::make_unique<TTestHome>(true);
    prompter = std::make_unique<TScriptedPrompter>();
    dm = std::make_unique<TdmMain>();
    ASSERT_TRUE(database.Open(*dm, home->File("hotel.db")))
        << prompter->Texts().join(" | ").toStdString();
    dm->LoadSystemData();
    dm->EnsureDefaultRows();
    ASSERT_TRUE(prompter->boxes.isEmpty()) << prompter->Texts().join(" | ").toStdString();
    Globals().CurrentOperatorCode = "1234";
    Globals().CurrentOperatorName = "Front Desk";
    Globals().CurrentPopedom = QString(60, '1');
    CurrentRoom().Clear();
}

void MainWindowTest::TearDown()
{
    // The window goes before the data module, the reverse of the order they were made in.
    main.reset();
    dm.reset();
}

void MainWindowTest::Run(const QString& sql, const QVariantList& values)
{
    ASSERT_TRUE(dm->RunSQL(sql, values)) << sql.toStdString() << prompter->Texts().join(" | ").toStdString();
}

void MainWindowTest::AddBlock(int no, const QString& name)
{
    Run("insert into zqBlock(block_no, block_name) values(?, ?)", {no, name});
}

void MainWindowTest::AddRoomType(int no, const QString& name)
{
    Run("insert into zqRoomType(roomtype_no, roomtype_name) values(?, ?)", {no, name});
}

void MainWindowTest::AddRoom(int block, int floor, const QString& code, const QString& name, int lock, int lockType,
                             int status, int roomType)
{
    // The guest count follows the status: an occupied room (3) gets 2 guests, every other status
    // 0.
    Run("insert into zqRoom(block_no, floor_no, room_code, room_name, room_status, guest_count, lock_no, lock_type,"
        " lock_range, roomtype_no) values(?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
        {block, floor, code, name, status, status == 3 ? 2 : 0, lock, lockType, QString(), roomType});
}

int MainWindowTest::StatusOf(const QString& roomCode)
{
    QSqlQuery q = dm->NewQuery();
    EXPECT_TRUE(dm->OpenSQL(q, "select room_status from zqRoom where room_code = ?", {roomCode}));
    // A room code that is not found gives -1, which cannot be mistaken for status 0 (clean).
    return q.next() ? q.value(0).toInt() : -1;
}

TfrmMain& MainWindowTest::Show()
{
    main = std::make_unique<TfrmMain>();
    // Replaced before the window is shown, so a confirmed exit does not end the test program.
    main->QuitApplication = [] {};
    main->show();
    return *main;
}

QStringList MainWindowTest::ListColumn(int column) const
{
    QStringList texts;
    for (int row = 0; row < main->lvMain->Count(); ++row)
        texts << main->lvMain->Text(row, column);
    return texts;
}

QString MainWindowTest::Panel(int i) const { return main->stbMain->PanelText(i); }

#include <QDesktopServices>

TUrlCatcher::TUrlCatcher(const QStringList& schemes) : m_schemes(schemes)
{
    // Qt calls the slot by its name, so renaming Open means changing this string too.
    for (const QString& s : m_schemes)
        QDesktopServices::setUrlHandler(s, this, "Open");
}

TUrlCatcher::~TUrlCatcher()
{
    // The handlers are process-wide, so each scheme is given back before the next test.
    for (const QString& s : m_schemes)
        QDesktopServices::unsetUrlHandler(s);
}
