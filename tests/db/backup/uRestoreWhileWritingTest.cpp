// A restore at the desk while another program writes into the same database file
// (the command-line tools open, write and close it row by row): afterwards the desk
// and the other program work on one database. What either writes after the restore
// is seen by the other and is still there after the desk has quit.
#include "config/uSettings.h"
#include "db/uBackup.h"
#include "db/udmMain.h"
#include "db/ui/uBackupCommands.h"
#include "tests/common/uBackend.h"
#include "tests/common/uScriptedPrompter.h"
#include "tests/common/uTestHome.h"

#include <QCoreApplication>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
#include <gtest/gtest.h>

namespace {
bool AddLog(TdmMain& dm, const QString& text)
{
    return dm.RunSQL(QStringLiteral("insert into zqLog(log_time,log_description,log_operator,log_computer) values(?,?,?,?)"),
                     {NowText(), text, QStringLiteral("op"), QStringLiteral("desk")});
}

int CountLogs(TdmMain& dm, const QString& like)
{
    QSqlQuery q = dm.NewQuery();
    if (!dm.OpenSQL(q, QStringLiteral("select count(*) from zqLog where log_description like ?"), {like}) || !q.next())
        return -1;
    return q.value(0).toInt();
}

TEST(RestoreWhileWriting, TheDeskAndTheOtherProgramShareTheRestoredDatabase)
{
    TTestHome home(true);
    TScriptedPrompter prompter;
    TBackendDatabase database(TBackend::Sqlite);
    TdmMain desk;
    ASSERT_TRUE(database.Open(desk, home.File("hotel.db")));
    // The rows of a first start, which a restore asks of a backup.
    desk.LoadSystemData();
    desk.EnsureDefaultRows();
    ASSERT_TRUE(AddLog(desk, "before the backup"));
    const QString backup = home.File("hotel." + BackupExtension(false));
    QString error;
    ASSERT_TRUE(BackupDatabaseTo(backup, &error)) << error.toStdString();
    ASSERT_TRUE(AddLog(desk, "lost by the restore"));

    constexpr int kRows = 150;
    const auto startWriter = [&](QProcess& writer, int rows) {
        writer.start(QCoreApplication::applicationDirPath() + "/db_log_writer",
                     {Settings().LocalDatabaseFile, QString::number(rows), QStringLiteral("10")});
        return writer.waitForStarted();
    };
    // The other program writes while the desk works, then the desk restores (Data ->
    // Restore), and the other program writes again while the desk goes on working.
    // (Programs starting during the swap itself are the restore's own concern.)
    QProcess before;
    ASSERT_TRUE(startWriter(before, 30));
    while (before.state() != QProcess::NotRunning) {
        ASSERT_TRUE(AddLog(desk, "desk before"));
        before.waitForFinished(10);
    }
    EXPECT_EQ(before.exitCode(), 0) << before.readAllStandardError().toStdString();
    prompter.AnswerFile(backup);
    prompter.Answer(mbYes);
    ASSERT_TRUE(RestoreDatabase(nullptr)) << prompter.Texts().join(" | ").toStdString();
    QProcess writer;
    ASSERT_TRUE(startWriter(writer, kRows));
    for (int i = 0; i < 20; ++i) {
        ASSERT_TRUE(AddLog(desk, QStringLiteral("desk after %1").arg(i)));
        QThread::msleep(10);
    }
    ASSERT_TRUE(writer.waitForFinished(120000));
    EXPECT_EQ(writer.exitCode(), 0) << writer.readAllStandardError().toStdString();
    EXPECT_EQ(CountLogs(desk, "lost by the restore"), 0);

    // The other program's last rows are seen by the desk, and the desk's rows by a
    // connection of another program.
    EXPECT_EQ(CountLogs(desk, QStringLiteral("writer %1").arg(kRows - 1)), 1);
    const int seenByDesk = CountLogs(desk, "writer %");
    QProcess another;
    another.start(QCoreApplication::applicationDirPath() + "/db_log_writer", {Settings().LocalDatabaseFile, "1", "0"});
    ASSERT_TRUE(another.waitForFinished(60000));
    EXPECT_EQ(CountLogs(desk, "writer 0"), 2) << "a new program's row is seen at the desk";

    // The desk quits; what both wrote is in the file.
    desk.CloseDatabase();
    TdmMain after;
    ASSERT_TRUE(after.ConnectDatabase(0));
    EXPECT_EQ(CountLogs(after, "desk after %"), 20);
    EXPECT_EQ(CountLogs(after, "writer %"), seenByDesk + 1);
    EXPECT_EQ(seenByDesk, kRows);
    EXPECT_EQ(CountLogs(after, "lost by the restore"), 0);
    QSqlQuery q = after.NewQuery();
    ASSERT_TRUE(after.OpenSQL(q, "PRAGMA integrity_check")) << q.lastError().text().toStdString();
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), "ok");
}

// Data -> Restore asks before the database is replaced, naming the backup; No (the
// default) changes nothing.
TEST(RestoreWhileWriting, TheDeskAsksBeforeReplacingTheDatabase)
{
    TTestHome home(true);
    home.UseLanguage(QStringLiteral("English.ini"));
    TScriptedPrompter prompter;
    TBackendDatabase database(TBackend::Sqlite);
    TdmMain desk;
    ASSERT_TRUE(database.Open(desk, home.File("hotel.db")));
    // The rows of a first start, which a restore asks of a backup.
    desk.LoadSystemData();
    desk.EnsureDefaultRows();
    const QString backup = home.File("hotel." + BackupExtension(false));
    QString error;
    ASSERT_TRUE(BackupDatabaseTo(backup, &error)) << error.toStdString();
    ASSERT_TRUE(AddLog(desk, "after the backup"));

    prompter.AnswerFile(backup);
    EXPECT_FALSE(RestoreDatabase(nullptr));
    ASSERT_EQ(prompter.boxes.size(), 1);
    EXPECT_EQ(prompter.boxes[0].kind, TMsgKind::Question);
    EXPECT_EQ(prompter.boxes[0].defaultButton, mbNo);
    EXPECT_TRUE(prompter.boxes[0].text.contains(backup)) << prompter.boxes[0].text.toStdString();
    EXPECT_EQ(CountLogs(desk, "after the backup"), 1);

    prompter.AnswerFile(backup);
    prompter.Answer(mbYes);
    EXPECT_TRUE(RestoreDatabase(nullptr)) << prompter.Texts().join(" | ").toStdString();
    EXPECT_EQ(CountLogs(desk, "after the backup"), 0);
}
}  // namespace
