// Backup and restore on both kinds: rows changed after a backup are back after the
// restore, damaged and foreign backups are refused with the database unchanged, a
// failed backup leaves no file under its name, and a restore killed halfway leaves
// the database before usable.
#include "config/uSettings.h"
#include "db/uBackup.h"
#include "db/udmMain.h"
#include "tests/common/uBackend.h"
#include "tests/common/uScriptedPrompter.h"
#include "tests/common/uTestHome.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSqlQuery>

#include <functional>
#include <sys/stat.h>

namespace {

class BackupTest : public TBackendTest {
protected:
    void SetUp() override
    {
        TBackendTest::SetUp();
        if (IsSkipped())
            return;
        home.UseLanguage(QStringLiteral("English.ini"));
        ASSERT_TRUE(database.Open(dm, home.File("hotel.db")));
        // The rows a first start makes, which a restore asks of a backup.
        dm.LoadSystemData();
        dm.EnsureDefaultRows();
        ASSERT_TRUE(AddLogs(QStringLiteral("kept"), 3));
    }
    bool AddLogs(const QString& text, int count)
    {
        TTransaction t;
        for (int i = 0; i < count; ++i)
            if (!RunSQL("insert into zqLog(log_time,log_description,log_operator,log_computer) values(?,?,?,?)",
                        {NowText(), text, QStringLiteral("op"), QStringLiteral("desk")}))
                return false;
        return t.Commit();
    }
    // "text:count" of every log text the test wrote, in text order; "failed" when the
    // query failed. The rows of the operator log that backup and restore add
    // themselves are OperatorRows().
    QString Logs()
    {
        QSqlQuery q = dm.NewQuery();
        if (!dm.OpenSQL(q, "select log_description, count(*) from zqLog where log_description not like 'Database %'"
                           " group by log_description order by 1"))
            return QStringLiteral("failed");
        QStringList out;
        while (q.next())
            out << q.value(0).toString() + QLatin1Char(':') + q.value(1).toString();
        return out.join(QLatin1Char(' '));
    }
    QStringList OperatorRows()
    {
        QSqlQuery q = dm.NewQuery();
        QStringList out;
        if (!dm.OpenSQL(q, "select log_description from zqLog where log_description like 'Database %' order by log_index"))
            return {QStringLiteral("failed")};
        while (q.next())
            out << q.value(0).toString();
        return out;
    }
    QString BackupFile(const char* name) const
    {
        return home.File(QString::fromLatin1(name) + QLatin1Char('.') + BackupExtension(Server()));
    }
    QString Backup(const char* name)
    {
        const QString path = BackupFile(name);
        QString error;
        EXPECT_TRUE(BackupDatabaseTo(path, &error)) << error.toStdString();
        return path;
    }
    QStringList Leftovers() const
    {
        return QDir(home.Path()).entryList({QStringLiteral("*partial*"), QStringLiteral("*restore-*")}, QDir::Files);
    }

    TTestHome home{true};
    TScriptedPrompter prompter;
    TdmMain dm;
};

TEST_P(BackupTest, RowsChangedAfterABackupAreBackAfterTheRestore)
{
    const QString file = Backup("first");
    QString error;
    EXPECT_TRUE(CheckBackupFile(file, Server(), &error)) << error.toStdString();
    ASSERT_TRUE(AddLogs(QStringLiteral("later"), 2));
    ASSERT_TRUE(RunSQL("delete from zqLog where log_index = 1"));
    EXPECT_EQ(Logs(), QStringLiteral("kept:2 later:2"));

    EXPECT_EQ(OperatorRows(), QStringList{QStringLiteral("Database backed up to ") + file});
    ASSERT_TRUE(RestoreDatabaseFrom(file, &error)) << error.toStdString();
    EXPECT_TRUE(dm.Connected());
    EXPECT_EQ(Logs(), QStringLiteral("kept:3"));
    // The backup's own row came after the copy; the restore's is in the restored database.
    EXPECT_EQ(OperatorRows(), QStringList{QStringLiteral("Database restored from ") + file});
    // New rows are numbered after the restored ones (and the restore's row).
    ASSERT_TRUE(AddLogs(QStringLiteral("after"), 1));
    QSqlQuery q = dm.NewQuery();
    ASSERT_TRUE(dm.OpenSQL(q, "select max(log_index) from zqLog") && q.next());
    EXPECT_EQ(q.value(0).toInt(), 5);
    if (!Server()) {
        EXPECT_TRUE(QFileInfo(Settings().LocalDatabaseFile + ".before-restore").isFile());
    }
    EXPECT_TRUE(Leftovers().isEmpty()) << Leftovers().join(' ').toStdString();
    EXPECT_TRUE(prompter.boxes.isEmpty());
}

TEST_P(BackupTest, ABackupToTheSameFileKeepsOnlyTheLatest)
{
    const QString file = Backup("same");
    ASSERT_TRUE(AddLogs(QStringLiteral("second"), 1));
    Backup("same");
    ASSERT_TRUE(AddLogs(QStringLiteral("third"), 1));
    QString error;
    ASSERT_TRUE(RestoreDatabaseFrom(file, &error)) << error.toStdString();
    EXPECT_EQ(Logs(), QStringLiteral("kept:3 second:1"));
}

TEST_P(BackupTest, AFailedBackupLeavesNoFileUnderItsName)
{
    QString error;
    EXPECT_FALSE(BackupDatabaseTo(home.File("missing/folder/b.bak"), &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(home.File("missing/folder/b.bak")));
    // A backup that the tool cannot make keeps an older file of that name as it was.
    const QString file = Backup("older");
    const qint64 size = QFileInfo(file).size();
    if (Server())
        Settings().ServerPassword = QStringLiteral("not the password");
    else
        Settings().LocalDatabaseFile = home.File("gone.db");
    EXPECT_FALSE(BackupDatabaseTo(file, &error));
    EXPECT_EQ(QFileInfo(file).size(), size);
    EXPECT_TRUE(Leftovers().isEmpty()) << Leftovers().join(' ').toStdString();
}

TEST_P(BackupTest, DamagedAndForeignBackupsAreRefusedAndTheDatabaseIsUnchanged)
{
    const QString good = Backup("good");
    QFile in(good);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    const QByteArray bytes = in.readAll();
    // A database file of another program (no zuVuri tables).
    const QString foreignDb = home.File("foreign.db");
    {
        QSqlDatabase other = QSqlDatabase::addDatabase("QSQLITE", "foreign");
        other.setDatabaseName(foreignDb);
        ASSERT_TRUE(other.open());
        QSqlQuery(other).exec("create table notes(x text)");
        other.close();
    }
    QSqlDatabase::removeDatabase("foreign");
    QFile foreign(foreignDb);
    ASSERT_TRUE(foreign.open(QIODevice::ReadOnly));
    const QByteArray damaged[] = {bytes.left(bytes.size() / 2), bytes.left(100), QByteArray("not a backup at all\n"),
                                  QByteArray(), foreign.readAll()};
    ASSERT_TRUE(AddLogs(QStringLiteral("current"), 1));
    const QString before = Logs();
    int i = 0;
    for (const QByteArray& content : damaged) {
        SCOPED_TRACE(i);
        const QString path = home.File(QStringLiteral("damaged%1.bak").arg(++i));
        home.WriteFile(QFileInfo(path).fileName(), content);
        QString error;
        EXPECT_FALSE(RestoreDatabaseFrom(path, &error));
        EXPECT_FALSE(error.isEmpty());
        EXPECT_TRUE(dm.Connected());
        EXPECT_EQ(Logs(), before);
    }
    QString error;
    EXPECT_FALSE(RestoreDatabaseFrom(home.File("no such file"), &error));
    EXPECT_EQ(Logs(), before);
    EXPECT_TRUE(Leftovers().isEmpty()) << Leftovers().join(' ').toStdString();
}

TEST_P(BackupTest, ARestoreKilledHalfwayLeavesTheDatabaseBeforeUsable)
{
    // Enough rows that the restore takes a while and the file copy reports several times.
    ASSERT_TRUE(AddLogs(QStringLiteral("bulk %1").arg(QString(200, QLatin1Char('x'))), 40000));
    const QString file = Backup("big");
    ASSERT_TRUE(RunSQL("delete from zqLog"));
    ASSERT_TRUE(AddLogs(QStringLiteral("before"), 1));
    const QString before = QStringLiteral("before:1");
    dm.CloseDatabase();

    struct TKill {
        int at;
        const char* mark;
    };
    // SQLite: at the check, during the copy, just before the new file takes the place.
    // PostgreSQL: while pg_restore loads the rows of the log.
    const QVector<TKill> kills = Server() ? QVector<TKill>{{1, "processing data for table \"public.zqlog\""}}
                                          : QVector<TKill>{{1, ""}, {3, ""}, {6, ""}, {1, "hotel.db"}};
    for (const TKill& k : kills) {
        SCOPED_TRACE(k.at);
        QStringList args{QString::number(k.at), QString::fromUtf8(k.mark), file};
        if (Server())
            args << "pg" << Settings().ServerDatabase << PgServer() << PgUser();
        else
            args << "sqlite" << Settings().LocalDatabaseFile;
        QProcess victim;
        victim.start(QCoreApplication::applicationDirPath() + "/db_restore_victim", args);
        ASSERT_TRUE(victim.waitForFinished(120000));
        EXPECT_EQ(victim.exitStatus(), QProcess::CrashExit) << victim.readAllStandardError().toStdString();
        ASSERT_TRUE(dm.ConnectDatabase(Settings().DatabaseType));
        const QString now = Logs();
        // Killed before the new database took the place of the old one: the old one
        // is there, whole; a server restore that had committed is whole too.
        if (Server())
            EXPECT_TRUE(now == before || now.startsWith("bulk")) << now.toStdString();
        else
            EXPECT_EQ(now, before);
        QSqlQuery q = dm.NewQuery();
        if (!Server()) {
            ASSERT_TRUE(dm.OpenSQL(q, "PRAGMA integrity_check") && q.next());
            EXPECT_EQ(q.value(0).toString(), QStringLiteral("ok"));
        }
        q = QSqlQuery();
        dm.CloseDatabase();
    }
    // Left alone, the same restore completes.
    ASSERT_TRUE(dm.ConnectDatabase(Settings().DatabaseType));
    QString error;
    ASSERT_TRUE(RestoreDatabaseFrom(file, &error)) << error.toStdString();
    EXPECT_TRUE(Logs().startsWith("bulk"));
}

// A backup that is not this hotel's kind of database, or one whose file would hang or
// flood the restore, is refused with its reason and the hotel is as it was; one of
// an older version is restored and upgraded, one saved in WAL mode leaves no -wal or
// -shm file behind. Each hostile backup is made from the hotel itself, changed, and
// the hotel restored from a good backup before the hostile one is tried.
TEST_P(BackupTest, HostileBackupsAreRefusedWithTheirReasonAndTheHotelUnchanged)
{
    struct TCase {
        const char* name;
        QStringList sqlite;  // statements that make the hostile database (none: a file case)
        QStringList server;
        const char* reason;  // empty: restored
        std::function<void(const QString&)> file = {};  // makes the backup file itself
    };
    QStringList dropAll;
    for (const char* table : {"zqsysdata", "zqoperator", "zqblock", "zqroomtype", "zqroom", "zqcard", "zqlog"})
        dropAll << QStringLiteral("drop table if exists %1").arg(QLatin1String(table));
    const QStringList fourTables{"create table zqsysdata(x int)", "create table zqoperator(x int)",
                                 "create table zqroom(x int)", "create table zqcard(x int)"};
    const QString good = Backup("good");
    const QList<TCase> cases{
        {"four table names", QStringList(dropAll) << fourTables, QStringList(dropAll) << fourTables, "no table"},
        {"a trigger that deletes the cards",
         {"create trigger wipe after insert on zqLog begin delete from zqCard; end"},
         {"create function wipe() returns trigger language plpgsql as $$ begin delete from zqcard; return new; end $$",
          "create trigger wipe after insert on zqlog for each row execute function wipe()"},
         "never makes"},
        {"a view", {"create view cards as select * from zqCard"}, {"create view cards as select * from zqcard"},
         "never makes"},
        {"a rule", {}, {"create rule wipe as on insert to zqlog do also delete from zqcard"}, "never makes"},
        {"no operator with a code", {"update zqOperator set oper_code = null"},
         {"update zqOperator set oper_code = null"}, "no operator with a code"},
        {"no system row", {"delete from zqSysdata"}, {"delete from zqSysdata"}, "no system row"},
        {"a table of another program", {"create table notes(x int)"}, {"create table notes(x int)"},
         "table notes is not one of this program's"},
        {"a newer version's column", {"alter table zqRoom add column newer int"},
         {"alter table zqRoom add column newer int"}, "newer version"},
        {"a FIFO", {}, {}, "not a regular file",
         [](const QString& path) { ASSERT_EQ(mkfifo(QFile::encodeName(path).constData(), 0600), 0); }},
        {"a link to /dev/zero", {}, {}, "not a regular file",
         [](const QString& path) { ASSERT_TRUE(QFile::link("/dev/zero", path)); }},
        {"an older version", {"drop table zqBlackList", "alter table zqEntry drop column card_lockno"},
         {"drop table zqBlackList", "alter table zqEntry drop column card_lockno"}, ""},
        {"the good one", {"select 1"}, {"select 1"}, ""},
    };
    int n = 0;
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        const QStringList& statements = Server() ? c.server : c.sqlite;
        if (statements.isEmpty() && !c.file)
            continue;  // this kind has no such object
        const QString hostile = home.File(QStringLiteral("hostile%1.%2").arg(++n).arg(BackupExtension(Server())));
        QString error;
        if (c.file) {
            c.file(hostile);
        } else {
            for (const QString& sql : statements)
                ASSERT_TRUE(QSqlQuery(dm.Connection()).exec(sql)) << sql.toStdString();
            ASSERT_TRUE(BackupDatabaseTo(hostile, &error)) << error.toStdString();
            ASSERT_TRUE(RestoreDatabaseFrom(good, &error)) << error.toStdString();
        }
        ASSERT_TRUE(AddLogs(QStringLiteral("mark%1").arg(n), 1));
        const QString before = Logs();
        const bool restored = RestoreDatabaseFrom(hostile, &error);
        EXPECT_TRUE(dm.Connected());
        if (QString(c.reason).isEmpty()) {
            EXPECT_TRUE(restored) << error.toStdString();
            EXPECT_TRUE(dm.TableExists("zqBlackList"));
            EXPECT_TRUE(dm.TableFields("zqEntry").contains("card_lockno"));
            ASSERT_TRUE(RestoreDatabaseFrom(good, &error)) << error.toStdString();
        } else {
            EXPECT_FALSE(restored);
            EXPECT_TRUE(error.contains(QLatin1String(c.reason))) << error.toStdString();
            EXPECT_EQ(Logs(), before);
        }
        EXPECT_TRUE(Leftovers().isEmpty()) << Leftovers().join(' ').toStdString();
        QFile::remove(hostile);
    }
    if (Server()) {
        EXPECT_FALSE(ServerDatabaseExists(Settings().ServerDatabase + "_restoring"));
        EXPECT_FALSE(ServerDatabaseExists(Settings().ServerDatabase + "_replaced"));
    }
}

// The local file: a backup padded far beyond its pages is refused without reading
// it; one saved in WAL mode is restored and leaves no -wal or -shm file anywhere.
TEST_P(BackupTest, APaddedBackupIsRefusedAndAWalModeOneLeavesNoJournalFiles)
{
    if (Server())
        GTEST_SKIP() << "a file property of the local database";
    const QString good = Backup("good");
    const QString padded = home.File("padded.Adbk");
    ASSERT_TRUE(QFile::copy(good, padded));
    {
        QFile f(padded);
        ASSERT_TRUE(f.resize(f.size() + (qint64(1) << 30)));  // sparse: no disk is used
    }
    ASSERT_TRUE(AddLogs(QStringLiteral("current"), 1));
    const QString before = Logs();
    QString error;
    EXPECT_FALSE(RestoreDatabaseFrom(padded, &error));
    EXPECT_TRUE(error.contains("padded")) << error.toStdString();
    EXPECT_EQ(Logs(), before);

    const QString wal = home.File("wal.Adbk");
    ASSERT_TRUE(QFile::copy(good, wal));
    {
        QFile f(wal);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        f.seek(18);
        f.write("\x02\x02", 2);  // the header of a file saved in WAL mode
    }
    ASSERT_TRUE(RestoreDatabaseFrom(wal, &error)) << error.toStdString();
    EXPECT_EQ(Logs(), QStringLiteral("kept:3"));
    dm.CloseDatabase();
    const QStringList journals = QDir(home.Path()).entryList({"*-wal", "*-shm"}, QDir::Files);
    EXPECT_TRUE(journals.isEmpty()) << journals.join(' ').toStdString();
    ASSERT_TRUE(dm.ConnectDatabase(0));
    QSqlQuery q = dm.NewQuery();
    ASSERT_TRUE(dm.OpenSQL(q, "PRAGMA journal_mode") && q.next());
    EXPECT_EQ(q.value(0).toString(), "wal");  // the data module's own mode is put back
}

TEST(BackupNames, ProposedNameAndFilters)
{
    EXPECT_EQ(ProposedBackupName(QDate(2009, 3, 15)), QStringLiteral("zuVuri_20090315"));
    EXPECT_EQ(BackupExtension(true), QStringLiteral("Sdbk"));
    EXPECT_EQ(BackupExtension(false), QStringLiteral("Adbk"));
    EXPECT_EQ(BackupFileFilter(true), QStringLiteral("*.Sdbk|*.sdbk"));
    EXPECT_EQ(BackupFileFilter(false), QStringLiteral("*.Adbk|*.adbk"));
}

ZV_BOTH_BACKENDS(BackupTest);
}  // namespace
