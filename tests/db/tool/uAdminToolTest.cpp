// zuvuri-admin run as cron runs it, on both kinds of database: exports of the data
// query's pages with filters, backup and restore, the operator's login and
// permission, and the exit codes.
#include "cipher/uCipher.h"
#include "config/uActionTag.h"
#include "config/uIniFile.h"
#include "config/uSettings.h"
#include "db/udmMain.h"
#include "operators/uOperatorStore.h"
#include "tests/common/uBackend.h"
#include "tests/common/uDocumentedJson.h"
#include "tests/common/uTestHome.h"
#include "tests/reports/uPdfText.h"
#include "tests/reports/uReportRows.h"

#include <QDir>
#include <QDateTime>
#include <QFile>
#include <QProcess>
#include <QSqlQuery>

#include <unistd.h>

namespace {

struct TRun {
    int code = -1;
    QString out, err;
};

class AdminToolTest : public TBackendTest {
protected:
    void SetUp() override
    {
        TBackendTest::SetUp();
        if (IsSkipped())
            return;
        ASSERT_TRUE(database.Open(dm, home.File("hotel.db")));
        dm.EnsureDefaultRows();  // the default operator, password = code, every permission
        ASSERT_TRUE(InsertEveryKindOfRow());
        TIniFile ini(home.File("Setup.ini"));
        ini.WriteBool("Startup", "LoginPrompt", false);
        database.WriteDatabaseKeys(ini, home.File("hotel.db"));
        ASSERT_TRUE(ini.UpdateFile());
        oper = Settings().DefaultOperator;
    }
    TRun Admin(const QStringList& args, const QString& password, const QByteArray& input = {})
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove("ZUVURI_PASSWORD");
        if (!password.isNull())
            env.insert("ZUVURI_PASSWORD", password);
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(ZV_ADMIN_TOOL), QStringList{"--home", home.Path(), "--operator", oper} + args);
        p.write(input);
        p.closeWriteChannel();
        EXPECT_TRUE(p.waitForFinished(120000));
        return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAllStandardOutput()),
                QString::fromUtf8(p.readAllStandardError())};
    }
    QString Read(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    int Cards()
    {
        QSqlQuery q = dm.NewQuery();
        return dm.OpenSQL(q, "select count(*) from zqCard") && q.next() ? q.value(0).toInt() : -1;
    }

    TTestHome home{true};
    TdmMain dm;
    QString oper;
};

TEST_P(AdminToolTest, ExportsEveryPageWithTheDialogsRowsAndTexts)
{
    struct TCase {
        const char* page;
        int rows;
        const char* heading;  // the start of the CSV heading line
    };
    const TCase cases[] = {{"rooms", 3, "Building;Floor;Room Code"},  {"cards", 6, "Card Type;Card No.;Sub No.;Holder"},
                           {"guests", 3, "Guest;Card No."},          {"openings", 3, "Record No.;Room;Lock No."},
                           {"relets", 1, "Guest;Card No."},          {"log", 2, "Time;Description"},
                           {"patrols", 1, "Record No.;Holder"}};
    int logins = 0;
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.page);
        const QString csv = home.File(QStringLiteral("%1.csv").arg(QLatin1String(c.page)));
        const TRun run = Admin({"export", c.page, "--csv", csv}, oper);
        ASSERT_EQ(run.code, 0) << run.err.toStdString();
        ++logins;
        // Each run's log-in is a row of the operator log too.
        const int rows = c.rows + (QLatin1String(c.page) == QLatin1String("log") ? logins : 0);
        const QStringList lines = Read(csv).split("\r\n", Qt::SkipEmptyParts);
        ASSERT_EQ(lines.size(), rows + 1);
        EXPECT_TRUE(lines.first().startsWith(QLatin1String(c.heading))) << lines.first().toStdString();
    }
    // The hostile holder is quoted for its ";", and found by a filter.
    const QString csv = home.File("hostile.csv");
    TRun run = Admin({"export", "cards", "--csv", csv, "--where", "emp_name", "=", kHostileGuest, "--where", "card_no",
                      "<=", "1"},
                     oper);
    ASSERT_EQ(run.code, 0) << run.err.toStdString();
    EXPECT_EQ(Read(csv).split("\r\n").value(1),
              QStringLiteral(
                  "Guest Card;1;0;\"O'Brien; DROP TABLE zqCard --\";2024-03-02 12:00:00;Mia;2024-03-01 14:00:00;101;"
                  "Checked out"));
    EXPECT_EQ(Cards(), 6);

    const QString pdf = home.File("openings.pdf");
    run = Admin({"export", "openings", "--pdf", pdf, "--where", "card_holder", "like", "gaffer"}, oper);
    ASSERT_EQ(run.code, 0) << run.err.toStdString();
    const QString text = PdfText(pdf);
    EXPECT_TRUE(text.contains("Access Record"));
    EXPECT_TRUE(text.contains("Gaffer Tom") || text.contains(QStringLiteral("Ga\uFB00er Tom")));
    EXPECT_FALSE(text.contains("Nobody"));
    const QString txt = home.File("log.txt");
    ASSERT_EQ(Admin({"export", "log", "--text", txt}, oper).code, 0);
    EXPECT_TRUE(Read(txt).startsWith("Operate Log\n\nTime"));
}

TEST_P(AdminToolTest, WrongCommandLinesAndLoginsAreRefused)
{
    struct TCase {
        QStringList args;
        int code;
        const char* says;
    };
    const TCase cases[] = {
        {{"export", "cards"}, 2, "one of --csv"},
        {{"export", "tables", "--csv", "x"}, 2, "unknown page"},
        {{"export", "cards", "--csv", "x", "--where", "card_no", "like", "1"}, 2, "does not take"},
        {{"export", "cards", "--csv", "x", "--where", "card_no", "=", "1;drop"}, 2, "is not a value"},
        {{"export", "cards", "--csv", "x", "--where", "secret", "=", "1"}, 2, "no column"},
        {{"vacuum"}, 2, "unknown command"},
        {{"backup"}, 2, "usage"},
    };
    for (const TCase& c : cases) {
        const TRun run = Admin(c.args, oper);
        EXPECT_EQ(run.code, c.code) << c.args.join(' ').toStdString();
        EXPECT_TRUE(run.err.contains(QLatin1String(c.says))) << run.err.toStdString();
    }
    TRun run = Admin({"export", "cards", "--csv", home.File("x.csv")}, "wrong");
    EXPECT_EQ(run.code, 1);
    EXPECT_TRUE(run.err.contains("The password is wrong.")) << run.err.toStdString();
    EXPECT_FALSE(QFile::exists(home.File("x.csv")));
    // Without ZUVURI_PASSWORD and a terminal, one line of standard input.
    EXPECT_EQ(Admin({"export", "cards", "--csv", home.File("x.csv")}, QString(), oper.toUtf8() + "\n").code, 0);
    // An operator without the permission of Data Backup.
    QString perms(60, QLatin1Char('1'));
    perms[TagNumber(TActionTag::DataBackup)] = QLatin1Char('0');
    ASSERT_TRUE(RunSQL("update zqOperator set oper_popedom = ? where oper_code = ?",
                       {EncodeOperatorText(perms, oper), oper}));
    run = Admin({"backup", home.File("b.bak")}, oper);
    EXPECT_EQ(run.code, 1);
    EXPECT_TRUE(run.err.contains("You have no permission for this function.")) << run.err.toStdString();
    EXPECT_FALSE(QFile::exists(home.File("b.bak")));
}

TEST_P(AdminToolTest, BackupAndRestore)
{
    const QString file = home.File("nightly.bak");
    TRun run = Admin({"backup", file}, oper);
    ASSERT_EQ(run.code, 0) << run.err.toStdString();
    ASSERT_TRUE(RunSQL("delete from zqCard where card_type = 27"));
    ASSERT_EQ(Cards(), 4);
    // Not confirmed without a terminal and without --yes.
    run = Admin({"restore", file}, oper);
    EXPECT_EQ(run.code, 1);
    EXPECT_TRUE(run.err.contains("--yes")) << run.err.toStdString();
    home.WriteFile("damaged.bak", "garbage");
    EXPECT_EQ(Admin({"restore", "--yes", home.File("damaged.bak")}, oper).code, 1);
    EXPECT_EQ(Cards(), 4);
    dm.CloseDatabase();
    run = Admin({"restore", "--yes", file}, oper);
    ASSERT_EQ(run.code, 0) << run.err.toStdString();
    ASSERT_TRUE(dm.ConnectDatabase(Settings().DatabaseType));
    EXPECT_EQ(Cards(), 6);
}

TEST_P(AdminToolTest, PrintsTheOperatorLogByDayAndOperator)
{
    TRun run = Admin({"log"}, oper);
    ASSERT_EQ(run.code, 0) << run.err.toStdString();
    QStringList lines = run.out.split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 3) << run.out.toStdString();
    EXPECT_EQ(lines[0], "2024-03-01 08:00:00\tMia\tdesk1\tLogin");
    EXPECT_EQ(lines[1], "2024-03-01 09:00:00\tMia\tdesk1\tGuest card issued");
    EXPECT_TRUE(lines[2].section('\t', 3).startsWith("Log-in of ")) << lines[2].toStdString();
    EXPECT_EQ(lines[2].section('\t', 1, 1), oper);

    // --by names the operator whose rows are shown (letter case ignored).
    run = Admin({"log", "--by", "mia"}, oper);
    ASSERT_EQ(run.code, 0) << run.err.toStdString();
    EXPECT_EQ(run.out.split('\n', Qt::SkipEmptyParts).size(), 2);
    run = Admin({"log", "--since=2024-03-02", "--by", oper}, oper);
    ASSERT_EQ(run.code, 0) << run.err.toStdString();
    lines = run.out.split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 3) << "the log-ins of the three runs";
    for (const QString& line : lines)
        EXPECT_TRUE(line.section('\t', 3).startsWith("Log-in of ")) << line.toStdString();

    // --json: one object per row, as the manual page shows it.
    run = Admin({"log", "--json", "--by", "mia"}, oper);
    ASSERT_EQ(run.code, 0) << run.err.toStdString();
    const QList<QJsonObject> rows = JsonLines(run.out);
    ASSERT_EQ(rows.size(), 2) << run.out.toStdString();
    for (const QJsonObject& row : rows)
        ExpectLikeDocumented(row, DocumentedJson("zuvuri-admin", "log --json"));
    EXPECT_EQ(
        rows.first(),
        (QJsonObject{
            {"time", "2024-03-01 08:00:00"}, {"operator", "Mia"}, {"computer", "desk1"}, {"description", "Login"}}));

    struct TCase {
        QStringList args;
        const char* says;
    };
    const TCase wrong[] = {{{"log", "--since", "03/01/2024"}, "takes a date"},
                           {{"log", "--since"}, "option '--since' needs a value"},
                           {{"log", "extra"}, "too many arguments for 'log': 'extra'"},
                           {{"log", "--operator", "mia"}, "option '--operator' is given twice"}};
    for (const TCase& c : wrong) {
        run = Admin(c.args, oper);
        EXPECT_EQ(run.code, 2) << c.args.join(' ').toStdString();
        EXPECT_TRUE(run.err.contains(QLatin1String(c.says))) << run.err.toStdString();
    }
}

// Every command whose work failed exits 1 with its reason: a folder that is not there
// or holds no hotel (nothing is written into it), a database this user cannot write
// (refused at the start), a statement that fails (here the row of the operator log,
// refused by a trigger) while the rest of the work went on or was rolled back.
TEST_P(AdminToolTest, EveryFailureExitsOne)
{
    auto run = [&](const char* program, const QStringList& args) {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("ZUVURI_PASSWORD", oper);
        p.setProcessEnvironment(env);
        p.start(QString::fromUtf8(program), args);
        p.closeWriteChannel();
        EXPECT_TRUE(p.waitForFinished(120000));
        return TRun{p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
                    QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
    };
    TTestHome empty;  // a folder without a hotel
    const QString backup = home.File("b." + QString(Server() ? "Sdbk" : "Adbk"));
    const QStringList failingLog = Server()
        ? QStringList{"create or replace function nolog() returns trigger language plpgsql as $$ begin raise exception 'no log'; end $$",
                      "create trigger nolog before insert on zqlog for each row execute function nolog()"}
        : QStringList{"create trigger nolog before insert on zqLog begin select raise(abort, 'no log'); end"};
    struct TCase {
        const char* name;
        const char* program;
        QStringList args;
        const char* reason;
        bool failingLog = false;
        bool readOnly = false;
    };
    const QString h = home.Path();
    const QList<TCase> cases{
        {"a folder that is not there", ZV_ADMIN_TOOL, {"--home", h + "/gone", "--operator", oper, "log"}, "no such folder"},
        {"backup in a folder without a hotel", ZV_ADMIN_TOOL, {"--home", empty.Path(), "--operator", oper, "backup", backup},
         "No hotel in"},
        {"blacklist in a folder without a hotel", ZV_CARD_TOOL,
         {"--home", empty.Path(), "blacklist", "list", "--operator", oper}, "No hotel in"},
        {"--create-only where no folder can be made", ZV_DESK, {"--home", "/proc/zuvuri-none/x", "--create-only"},
         "/proc/zuvuri-none"},
        {"a backup, its log row lost", ZV_ADMIN_TOOL, {"--home", h, "--operator", oper, "backup", backup}, "no log", true},
        {"a card blacklisted, its log row lost", ZV_CARD_TOOL,
         {"--home", h, "blacklist", "add", "25", "1", "0", "--operator", oper, "--yes"}, "no log", true},
        {"a read-only database", ZV_ADMIN_TOOL, {"--home", h, "--operator", oper, "log"}, "read-only", false, true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.readOnly && (Server() || ::geteuid() == 0))
            continue;  // a file property; root writes any file (db_admin_tool_unprivileged runs it)
        if (c.failingLog) {
            for (const QString& sql : failingLog)
                ASSERT_TRUE(QSqlQuery(dm.Connection()).exec(sql)) << sql.toStdString();
        }
        if (c.readOnly)
            QFile::setPermissions(home.File("hotel.db"), QFile::ReadOwner);
        const TRun r = run(c.program, c.args);
        EXPECT_EQ(r.code, 1) << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(QLatin1String(c.reason))) << r.err.toStdString();
        if (c.failingLog) {
            ASSERT_TRUE(QSqlQuery(dm.Connection()).exec(Server() ? "drop trigger nolog on zqlog" : "drop trigger nolog"));
        }
        if (c.readOnly)
            QFile::setPermissions(home.File("hotel.db"), QFile::ReadOwner | QFile::WriteOwner);
    }
    EXPECT_TRUE(QDir(empty.Path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
    // The same commands on the sound hotel succeed.
    EXPECT_EQ(run(ZV_ADMIN_TOOL, {"--home", h, "--operator", oper, "log"}).code, 0);
    EXPECT_EQ(run(ZV_CARD_TOOL, {"--home", h, "blacklist", "list", "--operator", oper}).code, 0);
}

// Wrong passwords are counted in the database, so the back-off holds for tools started
// one after another and at the same time: every process's failure counts, and once
// three are in, the next attempt is refused, without the password being asked for,
// until the wait after the last one has passed; a good login then clears the count.
TEST_P(AdminToolTest, WrongPasswordsHoldBackEveryProcess)
{
    const QStringList log{"log", "--since", "2024-01-01"};
    auto failures = [this] {
        QSqlQuery q = dm.NewQuery();
        return dm.OpenSQL(q, "select fail_count from zqLoginFailure where oper_code = ?", {oper.toLower()}) && q.next()
                   ? q.value(0).toInt()
                   : 0;
    };
    auto setLastFailure = [this](qint64 msAgo) {
        return dm.RunSQL("update zqLoginFailure set last_fail_time = ?",
                         {QDateTime::currentMSecsSinceEpoch() - msAgo});
    };
    // Two tools one after the other, two at once: four failures, none lost.
    ASSERT_EQ(Admin(log, "wrong").code, 1);
    ASSERT_EQ(Admin(log, "wrong").code, 1);
    QProcess both[2];
    for (QProcess& p : both) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("ZUVURI_PASSWORD", "wrong");
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(ZV_ADMIN_TOOL), QStringList{"--home", home.Path(), "--operator", oper} + log);
    }
    for (QProcess& p : both) {
        ASSERT_TRUE(p.waitForFinished(120000));
        EXPECT_EQ(p.exitCode(), 1);
    }
    // Both may also have been held back by the other's failure: at least three counted.
    const int counted = failures();
    EXPECT_GE(counted, 3);
    EXPECT_LE(counted, 4);

    // Right after the last failure even the right password is refused, with the wait.
    ASSERT_TRUE(setLastFailure(0));
    TRun run = Admin(log, oper);
    EXPECT_EQ(run.code, 1);
    EXPECT_TRUE(run.err.contains("Too many wrong passwords for the operator " + oper + ": try again in "))
        << run.err.toStdString();
    EXPECT_EQ(failures(), counted) << "a held-back attempt is no further failure";

    // Once the wait is over the right password logs in and clears the count.
    ASSERT_TRUE(setLastFailure(60000));
    run = Admin(log, oper);
    EXPECT_EQ(run.code, 0) << run.err.toStdString();
    EXPECT_EQ(failures(), 0);
}

// A cron job's password in a file: its first line, and only from a file no other user
// may read.
TEST_P(AdminToolTest, PasswordFileMustBePrivate)
{
    const QString file = home.File("password");
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(oper.toUtf8() + "\nsecond line\n");
    f.close();
    auto runWithFile = [&] {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove("ZUVURI_PASSWORD");
        env.insert("ZUVURI_PASSWORD_FILE", file);
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(ZV_ADMIN_TOOL), QStringList{"--home", home.Path(), "--operator", oper, "log"});
        p.closeWriteChannel();
        EXPECT_TRUE(p.waitForFinished(120000));
        return TRun{p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()),
                    QString::fromUtf8(p.readAllStandardError())};
    };
    ASSERT_TRUE(QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
    TRun run = runWithFile();
    EXPECT_EQ(run.code, 1);
    EXPECT_TRUE(run.err.contains("only its owner may read")) << run.err.toStdString();
    ASSERT_TRUE(QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner));
    run = runWithFile();
    EXPECT_EQ(run.code, 0) << run.err.toStdString();
}

ZV_BOTH_BACKENDS(AdminToolTest);
}  // namespace
