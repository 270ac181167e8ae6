// zuvuri-card lock and records as a user runs them, separate processes on both
// databases with the virtual encoder: a query card and a security card collected at
// simulated locks, printed and saved twice, the lock's exit codes, refused logins.
#include "card/device/uCardDump.h"
#include "card/layout/uLockRecords.h"
#include "config/uIniFile.h"
#include "config/uSettings.h"
#include "tests/common/uDocumentedJson.h"
#include "tests/issuing/uIssuingFixture.h"

#include <QDir>
#include <QProcess>

#include <random>

namespace {
// An exit code of -1 stays when the tool does not start or does not finish in time, and -2 marks a
// crash, so neither can pass for the 0, 1 or 2 that the tests expect.
struct TRun {
    int exitCode = -1;
    QString out, err;
};

// Each step of a test is a new process, so what one command leaves for the next has to be in the
// home directory, the database or the card file. The tests use one card file throughout: issuing a
// card replaces the one before it, which makes the order of the steps matter.
class RecordsTool : public IssuingTest {
protected:
    void SetUp() override
    {
        IssuingTest::SetUp();
        // A skip or a fatal failure in the base SetUp only returns from that function, so it is
        // checked here before the database is used.
        if (IsSkipped() || HasFatalFailure()) return;
        db.dm->EnsureDefaultRows();
        db.Run("insert into zqEmployee(emp_no, emp_name, dept_no) values(7, 'Ann', 0)");
        // Only lock 515 gets a room: its records can be shown as room 203, while lock 516, used
        // later, has no room row.
        db.Run("insert into zqRoom(block_no, floor_no, room_code, room_name, lock_no, lock_type) values(1,2,'001002003000','203',515,0)");
        home = db.home->File("desk");
        QDir().mkpath(home);
        TIniFile ini(home + "/Setup.ini");
        WriteToolDatabase(ini);
        ini.WriteInteger("Reader", "Type", 0);
        ASSERT_TRUE(ini.UpdateFile());
        // Puts the card file on the virtual reader for the processes that follow. The tests later
        // change this same file directly.
        ASSERT_EQ(Tool({"put", cardFile}).exitCode, 0);
    }

    // Runs the tool once and waits for it. The password goes in through the environment, added to
    // the system's own variables, and a test passes another one to have the login refused.
    TRun Tool(const QStringList& args, const QString& password = "1234")
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("ZUVURI_PASSWORD", password);
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(ZV_CARD_TOOL), QStringList{"--home", home} + args);
        // With its input closed, a command that asks for something reads end of file instead of
        // waiting until the time limit.
        p.closeWriteChannel();
        TRun r;
        // After two minutes the result goes back with exit code -1 and no output, and the
        // destructor of QProcess kills a process still running.
        if (!p.waitForFinished(120000)) return r;
        r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -2;
        r.out = QString::fromUtf8(p.readAllStandardOutput());
        r.err = QString::fromUtf8(p.readAllStandardError());
        return r;
    }
    // The locks set up as at the installation: this system's setting card presented.
    void SetUpLocks(const QList<int>& locks)
    {
        // This overwrites the card on the reader, so a test issues the card it wants to present
        // after this call, not before.
        ASSERT_EQ(Tool({"issue", "setting", "--operator", "1234", "--yes"}).exitCode, 0);
        for (int lock : locks) {
            const TRun r = Tool({"lock", QString::number(lock), "--at", "2024-04-01 09:00:00"});
            ASSERT_EQ(r.exitCode, 0) << r.out.toStdString() << r.err.toStdString();
            ASSERT_TRUE(r.out.contains("set up")) << r.out.toStdString();
        }
    }
    QString home;
};

TEST_P(RecordsTool, QueryCardCollectedAtALockPrintedAndSavedTwice)
{
    // A lock never set up takes no query card.
    ASSERT_EQ(Tool({"issue", "query", "--holder", "7", "--part", "A", "--operator", "1234", "--yes"}).exitCode, 0);
    TRun refused = Tool({"lock", "515", "--at", "2024-04-01 08:00:00"});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_TRUE(refused.out.contains("not been set up")) << refused.out.toStdString();
    SetUpLocks({515});
    // Issued a second time because the setting card has taken the place of the first query card.
    ASSERT_EQ(Tool({"issue", "query", "--holder", "7", "--part", "A", "--operator", "1234", "--yes"}).exitCode, 0);
    // Three openings by a card of type 34, five minutes apart from 10:00, fall at 10:00, 10:05 and
    // 10:10. With the two earlier log entries that makes the 5 records expected below.
    TRun r = Tool({"lock", "515", "--at", "2024-05-01 10:00:00", "--opens", "3", "--by", "34:2:0", "--step", "5"});
    ASSERT_EQ(r.exitCode, 0) << r.out.toStdString() << r.err.toStdString();
    // The refused query card and the setting card are logged too.
    EXPECT_TRUE(r.out.contains("5 opening record(s) written to part A")) << r.out.toStdString();
    EXPECT_TRUE(QFile::exists(home + "/Locks/Lock515.ini"));

    r = Tool({"records", "--part", "A", "--save", "--operator", "1234"});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains("24-05-01 10:05:00\t001002003000\t515")) << r.out.toStdString();
    EXPECT_TRUE(r.out.contains("5 record(s) kept, 0 kept before, 432 unfilled")) << r.out.toStdString();
    EXPECT_EQ(Count("select count(*) from zqOpenRecord where room_code = '001002003000' and card_type = 34"), 3);
    // Saving the same card again must recognise all five records: the table still holds 5 rows,
    // not 10.
    r = Tool({"records", "--part", "A", "--save", "--operator", "1234"});
    EXPECT_TRUE(r.out.contains("0 record(s) kept, 5 kept before")) << r.out.toStdString();
    EXPECT_EQ(Count("select count(*) from zqOpenRecord"), 5);

    // Damaged record slots (noise where no lock wrote) are listed as unreadable and
    // never kept.
    QByteArray dump;
    QString error;
    ASSERT_TRUE(TCardDump::Load(cardFile, dump, &error)) << qPrintable(error);
    // A fixed seed gives the same noise in every run, so a failure can be repeated.
    std::mt19937 noise(30);
    const QList<int> recordSlots = OpeningCardBlocksOfPart('A');
    // The first five slots hold the real records and stay as they are. The list holds block
    // numbers, and a block is 16 bytes, so block 10 starts at byte 160.
    for (int i = 5; i < recordSlots.size(); ++i)
        for (int b = 0; b < 16; ++b) dump[recordSlots[i] * 16 + b] = char(noise() & 0xFF);
    ASSERT_TRUE(TCardDump::Save(cardFile, dump, &error)) << qPrintable(error);
    r = Tool({"records", "--part", "A", "--save", "--operator", "1234"});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const int damaged = int(recordSlots.size()) - 5;
    EXPECT_TRUE(r.out.contains(QString("%1 opening record(s), %2 of them unreadable").arg(damaged + 5).arg(damaged)))
        << r.out.toStdString();
    // Checked in two pieces because the count of unfilled records stands between them and is not
    // compared here.
    EXPECT_TRUE(r.out.contains("0 record(s) kept, 5 kept before, ") &&
                r.out.contains(QString("and %1 unreadable record(s) passed over").arg(damaged)))
        << r.out.toStdString();
    EXPECT_EQ(Count("select count(*) from zqOpenRecord"), 5);

    // A wrong password reads nothing; usage errors are exit code 2.
    r = Tool({"records", "--part", "A", "--operator", "1234"}, "wrong");
    EXPECT_EQ(r.exitCode, 1);
    // Values the command line does not take: an unknown part, no operator, a lock number of 70000,
    // card type 27 for an opening, and a word as the time.
    EXPECT_EQ(Tool({"records", "--part", "D", "--operator", "1234"}).exitCode, 2);
    EXPECT_EQ(Tool({"records"}).exitCode, 2);
    EXPECT_EQ(Tool({"lock", "70000"}).exitCode, 2);
    EXPECT_EQ(Tool({"lock", "515", "--by", "27:1:0"}).exitCode, 2);
    EXPECT_EQ(Tool({"lock", "515", "--at", "yesterday"}).exitCode, 2);
}

TEST_P(RecordsTool, SecurityCardAtTwoLocksAndTheLockExitCodes)
{
    // Both locks are set up from one setting card before the security card replaces it.
    SetUpLocks({515, 516});
    ASSERT_EQ(Tool({"issue", "security", "--holder", "7", "--new", "--operator", "1234", "--yes"}).exitCode, 0);
    EXPECT_EQ(Tool({"lock", "515", "--at", "2024-05-01 22:00:00"}).exitCode, 0);
    EXPECT_EQ(Tool({"lock", "516", "--at", "2024-05-01 22:10:00"}).exitCode, 0);
    TRun r = Tool({"records", "--save", "--operator", "1234"});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    // The lock is shown by its room name, 203, and the card as number and sub-number, 1-0.
    EXPECT_TRUE(r.out.contains("1\t24-05-01 22:00:00\t203\t1-0\tAnn")) << r.out.toStdString();
    EXPECT_TRUE(r.out.contains("2 record(s) kept")) << r.out.toStdString();
    EXPECT_EQ(Count("select count(*) from zqpatrolrecords"), 2);

    // A damaged security card is an invalid card, as the patrol dialog says.
    QByteArray dump;
    QString error;
    ASSERT_TRUE(TCardDump::Load(cardFile, dump, &error)) << qPrintable(error);
    // Flipping a bit changes the byte whatever it held, where writing a fixed value might leave it
    // the same.
    dump[Settings().LockSector * 16 + 3] = char(dump[Settings().LockSector * 16 + 3] ^ 0x40);
    ASSERT_TRUE(TCardDump::Save(cardFile, dump, &error)) << qPrintable(error);
    r = Tool({"records", "--operator", "1234"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains("Invalid Card")) << r.err.toStdString();

    // An employee card opens; an expired one is refused (exit 1) and logged.
    ASSERT_EQ(Tool({"issue", "employee", "--holder", "7", "--expire", "2030-01-01 00:00", "--operator", "1234", "--yes"}).exitCode, 0);
    // One minute before the expiry the card opens, and one minute after it does not. The times are
    // given, so the result does not hang on the day the test runs.
    r = Tool({"lock", "515", "--at", "2029-12-31 23:59:00"});
    EXPECT_EQ(r.exitCode, 0) << r.out.toStdString();
    r = Tool({"lock", "515", "--at", "2030-01-01 00:01:00"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.out.contains("expired")) << r.out.toStdString();
}

// --json of lock, records, explain, blacklist list, check and pending list: each line one object with
// the keys and kinds of value that the manual page's example shows.
TEST_P(RecordsTool, JsonOutputIsTheDocumentedObjects)
{
    SetUpLocks({515});
    // Compares keys and kinds of value only, so callers check the values they care about in the
    // returned objects. It uses EXPECT throughout, since ASSERT cannot be used in a function that
    // returns a value.
    auto expectLines = [](const TRun& r, int lines, const char* term) {
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        const QList<QJsonObject> objects = JsonLines(r.out);
        EXPECT_EQ(objects.size(), lines) << r.out.toStdString();
        const QJsonObject documented = DocumentedJson("zuvuri-card", term);
        for (const QJsonObject& o : objects)
            ExpectLikeDocumented(o, documented);
        return objects;
    };
    ASSERT_EQ(Tool({"issue", "query", "--holder", "7", "--part", "A", "--operator", "1234", "--yes"}).exitCode, 0);
    QList<QJsonObject> o =
        expectLines(Tool({"lock", "515", "--json", "--at", "2024-05-01 10:00:00", "--opens", "2", "--by", "34:2:0"}), 1,
                    "lock --json");
    // value(0) gives an empty object when the list is empty, so missing output fails the check
    // instead of crashing the test.
    EXPECT_EQ(o.value(0).value("outcome").toString(), "collected");
    TRun r = Tool({"records", "--part", "A", "--json", "--operator", "1234"});
    o = expectLines(r, 3, "records --json (an opening record)");  // the setting card and the two openings
    EXPECT_EQ(o.value(1).value("open_time").toString(), "2024-05-01 10:00:00");
    EXPECT_TRUE(o.value(1).value("opened").toBool());
    r = Tool({"records", "--part", "A", "--save", "--json", "--operator", "1234"});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    o = JsonLines(r.out);
    // Three records and the closing summary make 4 lines. The summary has keys of its own, so
    // expectLines does not fit, and last() needs a list that is not empty.
    ASSERT_EQ(o.size(), 4) << r.out.toStdString();
    ExpectLikeDocumented(o.last(), DocumentedJson("zuvuri-card", "records --json --save (the last line)"));
    EXPECT_EQ(o.last().value("kept").toInt(), 3);
    expectLines(Tool({"explain", "--json"}), 1, "explain --json (a query card)");

    ASSERT_EQ(Tool({"issue", "security", "--holder", "7", "--new", "--operator", "1234", "--yes"}).exitCode, 0);
    ASSERT_EQ(Tool({"lock", "515", "--at", "2024-05-01 22:00:00"}).exitCode, 0);
    // The security card has been at one lock once, hence one record.
    o = expectLines(Tool({"records", "--operator", "1234", "--json"}), 1, "records --json (a patrol record)");
    EXPECT_EQ(o.value(0).value("patrol_time").toString(), "2024-05-01 22:00:00");
    EXPECT_EQ(o.value(0).value("holder").toString(), "Ann");
    o = expectLines(Tool({"check", "--json", "--operator", "1234"}), 1, "check --json (a security card)");
    EXPECT_EQ(o.value(0).value("card_type").toInt(), 32);

    ASSERT_EQ(Tool({"blacklist", "add", "security", "1", "0", "--operator", "1234", "--yes"}).exitCode, 0);
    o = expectLines(Tool({"blacklist", "list", "--operator", "1234", "--json"}), 1, "blacklist list --json");
    EXPECT_EQ(o.value(0).value("card_no").toInt(), 1);

    // A card left being written (its program stopped after the write) is listed.
    db.Run("update zqCard set write_state = 1 where card_type = 32");
    o = expectLines(Tool({"pending", "list", "--json", "--operator", "1234"}), 1, "pending list --json");
    EXPECT_EQ(o.value(0).value("state").toString(), "being_written");
    EXPECT_EQ(o.value(0).value("holder").toString(), "Ann");
}

// TEST_P cases run only with the parameters an instantiation gives them, so a new fixture needs a
// line like this.
ZV_ISSUING_VIRTUAL_CASES(RecordsTool);
}  // namespace
