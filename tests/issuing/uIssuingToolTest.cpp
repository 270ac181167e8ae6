// zuvuri-card issue, disable and blacklist as a separate process on both databases
// and both card models: the same cards and rows as the frame, the login and
// permission checks, the exit codes, and two desks issuing at once.
#include "card/layout/uCardDecode.h"
#include "cipher/uCipher.h"
#include "cipher/uPasswordHash.h"
#include "config/uIniFile.h"
#include "issuing/uCardJournal.h"
#include "tests/issuing/uIssuingFixture.h"

#include <QDir>
#include <QProcess>
#include <QSet>

namespace {
// Runs the issuing program as a child process and judges it by its exit code, its output, the rows
// it stores and the header left on the card. SetUp prepares operators, a holder, a room and a
// program folder that points the child at this database and reader. Tool() waits for the child to
// end, so the tests look at the results only afterwards. The last test starts two children itself,
// on separate cards but one database.
struct TRun {
    // -1 stays when the program did not finish in time and -2 stands for a crash, so neither
    // passes for the 0, 1 or 2 the tests expect.
    int exitCode = -1;
    QString out, err;
};

class IssuingTool : public IssuingTest {
protected:
    void SetUp() override
    {
        IssuingTest::SetUp();
        // A skip or fatal failure in the base SetUp only returns from that function, so this one
        // must stop by itself.
        if (IsSkipped() || HasFatalFailure()) return;
        // The default operator as start-up makes it, and one who may issue no employee card.
        db.dm->EnsureDefaultRows();
        QString popedom(60, '1');
        // Index 38 is the 39th of the 60 flags; with it cleared, operator 77 can log in but is
        // refused the employee card.
        popedom[38] = '0';
        db.Run("insert into zqOperator(oper_code, oper_name, oper_pwd, oper_popedom) values('77','Guest',?,?)",
               {HashOperatorPassword("77", "pw77"), EncodeOperatorText(popedom, "77")});
        db.Run("insert into zqEmployee(emp_no, emp_name, dept_no) values(7, 'Ann', 0)");
        // The command line names this room by its room_name, 203, while the issued rows are
        // checked for its room_code and floor 2.
        db.Run("insert into zqRoom(block_no, floor_no, room_code, room_name, lock_no, lock_type) values(1,2,'001002003000','203',515,0)");
        toolHome = db.home->File("desk");
        WriteHome(toolHome, cardFile);
    }

    // A program folder whose Setup.ini names this test's database and the reader
    // with the card file on it.
    void WriteHome(const QString& dir, const QString& card)
    {
        QDir().mkpath(dir);
        TIniFile ini(dir + "/Setup.ini");
        WriteToolDatabase(ini);
        ini.WriteInteger("Reader", "Type", Model());
        ini.WriteInteger("Reader", "Port", 0);
        // The path belongs to the present emulator object, so the folder has to be written again
        // when a new one replaces it.
        if (emulator) ini.WriteString("Reader", "Device1", emulator->PtyPath());
        ASSERT_TRUE(ini.UpdateFile());
        QFile state(dir + "/VirtualReader.txt");
        ASSERT_TRUE(state.open(QIODevice::WriteOnly));
        state.write(card.toUtf8());
    }

    TRun Tool(const QStringList& args, const QString& password = "1234", const QString& home = QString())
    {
        QProcess p;
        // setProcessEnvironment replaces the whole environment, so the password is added to a copy
        // of the current one.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("ZUVURI_PASSWORD", password);
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(ZV_CARD_TOOL), QStringList{"--home", home.isEmpty() ? toolHome : home} + args);
        // With standard input closed, a question meets end of input at once instead of holding the
        // test until the time limit.
        p.closeWriteChannel();
        TRun r;
        // After two minutes, or if the program cannot start, the untouched result with -1 goes
        // back; the QProcess destructor kills a child still running.
        if (!p.waitForFinished(120000)) return r;
        r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -2;
        r.out = QString::fromUtf8(p.readAllStandardOutput());
        r.err = QString::fromUtf8(p.readAllStandardError());
        return r;
    }

    QString toolHome;
};
using IssuingToolDesks = IssuingTool;
using IssuingToolPending = IssuingTool;
}  // namespace

// Every type from the command line: the card read back and its row.
TEST_P(IssuingTool, EveryTypeIsWrittenAndStored)
{
    struct TCase {
        QStringList args;
        int type, no, sub;
    };
    // Each type occurs once, so it gets its first number: 1 with sub-number 0, or 0 with
    // sub-number 1, depending on the type.
    const QList<TCase> cases = {
        {{"setting"}, 21, 1, 0},
        {{"secret"}, 22, 1, 0},
        {{"lockno", "--room", "203", "--passage"}, 23, 1, 0},
        {{"time", "--delay", "10"}, 24, 1, 0},
        {{"emergency", "--holder", "7"}, 25, 0, 1},
        {{"locking", "--holder", "7", "--expire", "2031-02-03 04:05"}, 26, 1, 0},
        {{"clear", "--holder", "7", "--clear", "guest,employee"}, 30, 1, 0},
        {{"gaffer", "--holder", "7", "--room-section", "0", "--time-section", "0", "--new"}, 28, 1, 0},
        {{"floor", "--holder", "7", "--room", "203"}, 29, 0, 1},
        {{"query", "--holder", "7", "--part", "C"}, 31, 1, 0},
        {{"security", "--holder", "7", "--open", "--passage", "--lift", "1:11"}, 32, 0, 1},
        {{"employee", "--holder", "7", "--drinks", "5"}, 34, 0, 1},
        {{"passage", "--holder", "7"}, 36, 0, 1},
        {{"terminating", "--holder", "7"}, 35, 0, 1},
        {{"control", "--holder", "7", "--lift-type", "single"}, 50, 0, 1},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        NewCard();
        WriteHome(toolHome, cardFile);
        const TRun r = Tool(QStringList{"issue"} + c.args + QStringList{"--operator", "1234", "--yes"});
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
        EXPECT_TRUE(r.out.contains(QString("%1, sub-number %2").arg(c.no).arg(c.sub))) << r.out.toStdString();
        emulator.reset();  // the tool has closed the reader; read it back here
        // Only the emulated model needs a new reader object; it loads the card file, so the header
        // checked is the one the program left there.
        if (Model() == 1) {
            emulator = std::make_unique<TEmulatedReader>(cardFile);
            ASSERT_TRUE(emulator->Ok());
        }
        const QByteArray h = ReadHeader();
        // Fatal, because the decoder gets a bare pointer without a length and would read past a
        // shorter answer.
        ASSERT_EQ(h.size(), 16);
        const TCardHeader header = DecodeCardHeader(reinterpret_cast<const uint8_t*>(h.constData()));
        EXPECT_EQ(header.CardType, c.type);
        EXPECT_EQ(header.CardNo, c.no);
        EXPECT_EQ(header.SubNo, c.sub);
        const QVariantMap row = LastRow();
        EXPECT_EQ(row["card_type"].toInt(), c.type);
        EXPECT_EQ(row["card_no"].toInt(), c.no);
        EXPECT_EQ(row["subcard_no"].toInt(), c.sub);
        EXPECT_EQ(row["oper_code"].toString(), "1234");
        // Types 21 to 24 are issued without --holder, so only the later ones have a name to
        // compare.
        if (c.type >= 25) {
            EXPECT_EQ(row["emp_name"].toString(), "Ann");
        }
    }
    EXPECT_EQ(Count("select count(*) from zqCard where card_type = 23 and room_code = '001002003000' and card_passage = 1"), 1);
    EXPECT_EQ(Count("select count(*) from zqCard where card_type = 30 and card_clear = 66"), 1);
    EXPECT_EQ(Count("select count(*) from zqCard where card_type = 29 and floor_no = 2"), 1);
}

// Refused logins and cards write nothing; usage errors are exit code 2.
TEST_P(IssuingTool, RefusalsWriteNothing)
{
    const QByteArray blank = Dump();
    const QStringList employee = {"issue", "employee", "--holder", "7", "--yes"};
    TRun r = Tool(employee + QStringList{"--operator", "1234"}, "wrong");
    EXPECT_EQ(r.exitCode, 1);
    r = Tool(employee + QStringList{"--operator", "77"}, "pw77");
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(Tool(QStringList{"issue", "employee", "--holder", "99", "--yes", "--operator", "1234"}).exitCode, 1);
    EXPECT_EQ(Tool(QStringList{"issue", "employee", "--holder", "7", "--yes"}).exitCode, 2);
    EXPECT_EQ(Tool(QStringList{"issue", "employee", "--delay", "5", "--operator", "1234"}).exitCode, 2);
    EXPECT_EQ(Tool(QStringList{"issue", "kiosk", "--operator", "1234"}).exitCode, 2);
    EXPECT_EQ(Tool(QStringList{"issue", "setting", "--new-sector", "0", "--operator", "1234", "--yes"}).exitCode, 1);
    // Without --yes the question is asked on standard input, which is closed: no.
    EXPECT_EQ(Tool(QStringList{"issue", "employee", "--holder", "7", "--operator", "1234"}).exitCode, 1);
    EXPECT_EQ(Dump(), blank);
    EXPECT_EQ(Count("select count(*) from zqCard"), 0);

    // The operator with the permission, the card taken away: not written, no row.
    TakeCardAway();
    r = Tool(employee + QStringList{"--operator", "77"}, "pw77");
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(Count("select count(*) from zqCard"), 0);

    // A setting card on a 1K card: its section tables need a 4K card, so the card is
    // refused with the reason before any block is written.
    NewCard(false);
    const QByteArray small = Dump();
    r = Tool(QStringList{"issue", "setting", "--operator", "1234", "--yes"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains("too small")) << r.err.toStdString();
    EXPECT_EQ(Dump(), small);
    EXPECT_EQ(Count("select count(*) from zqCard where write_state <> 2"), 0);  // the reservation withdrawn
}

// disable and blacklist through the same rules.
TEST_P(IssuingTool, DisableAndBlacklist)
{
    ASSERT_EQ(Tool({"issue", "employee", "--holder", "7", "--operator", "1234", "--yes"}).exitCode, 0);
    TRun r = Tool({"blacklist", "add", "employee", "0", "1", "--operator", "1234"});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    // The same card as above, by type number instead of name: adding it twice succeeds but leaves
    // one row.
    EXPECT_EQ(Tool({"blacklist", "add", "34", "0", "1", "--operator", "1234"}).exitCode, 0);
    EXPECT_EQ(Tool({"blacklist", "add", "34", "5", "1", "--operator", "1234"}).exitCode, 1);
    EXPECT_EQ(Tool({"blacklist", "add", "29", "0", "1", "--operator", "1234"}).exitCode, 2);
    r = Tool({"blacklist", "list", "--operator", "1234"});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_TRUE(r.out.contains("1 of 76")) << r.out.toStdString();
    EXPECT_EQ(Count("select count(*) from zqBlackList"), 1);
    // Without --yes the closed input counts as no, so the row is still there for the clear that
    // follows.
    EXPECT_EQ(Tool({"blacklist", "remove", "34", "0", "1", "--operator", "1234"}).exitCode, 1);  // not confirmed
    EXPECT_EQ(Tool({"blacklist", "clear", "--operator", "1234", "--yes"}).exitCode, 0);
    EXPECT_EQ(Count("select count(*) from zqBlackList"), 0);

    // No type or number is given: the program works on the employee card still lying on the reader
    // from the first step.
    r = Tool({"disable", "--operator", "1234", "--yes"});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(Count("select count(*) from zqCard where card_status = 1 and disabler_id = '1234'"), 1);
    EXPECT_EQ(Tool({"disable", "--operator", "1234", "--yes"}).exitCode, 1);  // already disabled
}

// A setting card with a new lock sector whose program stopped after the write,
// confirmed with pending confirm: the tool's own settings move to the new sector and
// the save is logged.
TEST_P(IssuingToolPending, SettingCardConfirmedMovesTheToolsLockSector)
{
    TCardRequest r;
    r.CardType = 21;
    r.Choices.ChangeCardSector = true;
    r.Choices.NewSector = 5;
    SetJournalStop([](TJournalStep at) { return at == TJournalStep::Written; });
    TCardInfo info;
    const TIssueResult stopped = IssueCard(DeskCardReader(), r, info);
    SetJournalStop(nullptr);
    ASSERT_EQ(stopped.Reason.Key(), "CARD_MSG_0156");
    const int index = Count("select card_index from zqCard where write_state = 1");
    ASSERT_GT(index, 0);
    const TRun confirmed = Tool({"pending", "confirm", QString::number(index), "--operator", "1234", "--yes"});
    EXPECT_EQ(confirmed.exitCode, 0) << confirmed.err.toStdString();
    EXPECT_EQ(Count("select count(*) from zqCard where write_state = 0"), 1);
    EXPECT_EQ(TIniFile(toolHome + "/Setup.ini").ReadInteger("Card", "LockSector", 0), 21);
    EXPECT_EQ(Count("select count(*) from zqLog where log_description like 'Settings saved%'"), 1);
}

// A card a desk is writing right now (its job began moments ago) is not listed and not
// answered from the command line; the same row left longer ago is.
TEST_P(IssuingToolPending, JobRunningAtADeskIsNotAnswered)
{
    TIniFile ini(toolHome + "/Setup.ini");
    ini.WriteInteger("Card", "PendingAfter", 120);
    ASSERT_TRUE(ini.UpdateFile());
    SetJournalStop([](TJournalStep at) { return at == TJournalStep::Written; });
    TCardRequest r;
    r.CardType = 34;
    r.HolderPicked = true;
    r.HolderNo = "7";
    r.HolderName = "Ann";
    r.Expiry = QDateTime(QDate(2031, 2, 3), QTime(4, 5));
    TCardInfo info;
    const TIssueResult stopped = IssueCard(DeskCardReader(), r, info);
    SetJournalStop(nullptr);
    ASSERT_EQ(stopped.Reason.Key(), "CARD_MSG_0156");
    const QString index = QString::number(Count("select card_index from zqCard where write_state = 1"));
    TRun listed = Tool({"pending", "list", "--operator", "1234"});
    EXPECT_EQ(listed.exitCode, 0) << listed.err.toStdString();
    EXPECT_FALSE(listed.out.contains(index + "\t")) << listed.out.toStdString();
    const TRun refused = Tool({"pending", "withdraw", index, "--operator", "1234", "--yes"});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_TRUE(refused.err.contains("Another desk is writing this card now")) << refused.err.toStdString();
    EXPECT_EQ(Count("select write_state from zqCard where card_index = ?", {index.toInt()}), 1);

    db.Run("update zqCard set write_time = '2026-12-01 09:00:00' where card_index = ?", {index.toInt()});
    listed = Tool({"pending", "list", "--operator", "1234"});
    EXPECT_TRUE(listed.out.startsWith(index + "\t")) << listed.out.toStdString();
    EXPECT_TRUE(listed.out.contains("2026-12-01 09:00:00")) << listed.out.toStdString();
    EXPECT_EQ(Tool({"pending", "withdraw", index, "--operator", "1234", "--yes"}).exitCode, 0);
}

// pending list and pending confirm that cannot read the rows say why and end with 1.
TEST_P(IssuingToolPending, RowsThatCannotBeReadAreAFailureSaid)
{
    db.Run("alter table zqRoom rename column room_name to room_name_gone");
    for (const QStringList& args : {QStringList{"pending", "list"}, QStringList{"pending", "confirm", "1"}}) {
        SCOPED_TRACE(args.join(' ').toStdString());
        const TRun r = Tool(args + QStringList{"--operator", "1234", "--yes"});
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_TRUE(r.err.contains("room_name")) << r.err.toStdString();
    }
}

// Two desks issuing 50 employee cards each at the same time: 100 rows, 100 numbers.
TEST_P(IssuingToolDesks, TwoDesksNeverShareANumber)
{
    const QString second = db.home->File("desk2");
    const QString secondCard = db.home->File("card2.mfd");
    QString error;
    ASSERT_TRUE(TCardDump::Save(secondCard, TCardDump::NewBlank(true), &error));
    WriteHome(second, secondCard);
    // bash -c puts the first argument after the script into $0, here the program; $1 is the folder
    // and $2 the numbering option. The loop ends at the first failed issue, and only standard
    // output is dropped, so error text stays readable.
    const QString loop = QStringLiteral("for i in $(seq 50); do \"$0\" --home \"$1\" issue employee --holder 7 $2"
                                        " --operator 1234 --yes >/dev/null || exit 1; done");
    QProcess desks[2];
    for (int i = 0; i < 2; ++i) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("ZUVURI_PASSWORD", "1234");
        desks[i].setProcessEnvironment(env);
        desks[i].start("bash", {"-c", loop, ZV_CARD_TOOL, i == 0 ? toolHome : second, i == 0 ? "--new" : "--substitute"});
    }
    // Both desks are already running before the first wait, which is what makes their issues
    // overlap.
    for (QProcess& desk : desks) {
        ASSERT_TRUE(desk.waitForFinished(300000));
        EXPECT_EQ(desk.exitCode(), 0) << desk.readAllStandardError().toStdString();
    }
    const QStringList rows = CardRows();
    EXPECT_EQ(rows.size(), 100);
    // Equal rows merge in the set, so a single repeated row would leave 99.
    EXPECT_EQ(QSet<QString>(rows.begin(), rows.end()).size(), 100);
}

ZV_ISSUING_CASES(IssuingTool);
ZV_ISSUING_VIRTUAL_CASES(IssuingToolDesks);
ZV_ISSUING_VIRTUAL_CASES(IssuingToolPending);
