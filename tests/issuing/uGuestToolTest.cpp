// zuvuri-card guest and check as separate processes on both databases and both card
// models: a stay end to end with the cards and rows the windows make, the wait for
// the next card, the refusals and exit codes, and two desks checking guests into the
// same room at once.
#include "cipher/uPasswordHash.h"
#include "cipher/uCipher.h"
#include "config/uIniFile.h"
#include "tests/issuing/uStayFixture.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QSet>
#include <QThread>

#include <vector>

namespace {
// A process that ends normally gives its own exit code. Finish leaves -1 when its wait fails and
// sets -2 after a crash, so neither can pass for the tool's 0, 1 or 2.
struct TRun {
    int exitCode = -1;
    QString out, err;
};

// The test and the tool share no memory. They meet in the database, the card files and the program
// folder, so settings changed in this process reach the tool only if WriteHome puts them into
// Setup.ini.
class GuestTool : public StayTest {
protected:
    void SetUp() override
    {
        StayTest::SetUp();
        // A fatal failure or a skip in the base SetUp returns only from that function. Without
        // this check the lines below would use a database that may not be open.
        if (IsSkipped() || HasFatalFailure()) return;
        // The default operator as start-up makes it, named as the stay fixture names it.
        db.Run("delete from zqOperator");
        db.dm->EnsureDefaultRows();
        db.Run("update zqOperator set oper_name = 'Desk One' where oper_code = '1234'");
        // One flag per character, all granted but index 21. Operator 77 can therefore log in with
        // the right password and still be refused a check-in, which RefusalsWriteNothing relies
        // on.
        QString popedom(60, '1');
        popedom[21] = '0';  // no guest cards
        // The operator code goes into both the password hash and the encoded permissions, so the
        // "77" in the two calls must match the oper_code of the row.
        db.Run("insert into zqOperator(oper_code, oper_name, oper_pwd, oper_popedom) values('77','Night',?,?)",
               {HashOperatorPassword("77", "pw77"), EncodeOperatorText(popedom, "77")});
        toolHome = db.home->File("desk");
        WriteHome(toolHome, cardFile);
    }

    // A program folder whose Setup.ini names this test's database and reader.
    void WriteHome(const QString& dir, const QString& card, bool clearCard = false, bool checkOutAll = false)
    {
        QDir().mkpath(dir);
        TIniFile ini(dir + "/Setup.ini");
        WriteToolDatabase(ini);
        ini.WriteInteger("Reader", "Type", Model());
        ini.WriteInteger("Reader", "Port", 0);
        ini.WriteBool("Gust", "ClearCard", clearCard);
        ini.WriteBool("Gust", "CheckOutAll", checkOutAll);
        // The tool reaches the emulator, which lives in this process, through its pseudo-terminal.
        // The path is taken from the current emulator, so WriteHome has to run again whenever the
        // emulator is replaced.
        if (emulator) ini.WriteString("Reader", "Device1", emulator->PtyPath());
        ASSERT_TRUE(ini.UpdateFile());
        PutOnToolReader(dir, card);
    }
    // The card the tool's virtual reader holds (the NFC reader holds the emulator's).
    void PutOnToolReader(const QString& dir, const QString& card)
    {
        // Opening with WriteOnly truncates the file, so a shorter path leaves no tail of the old
        // one. The destructor closes it on return, before a tool started afterwards reads it.
        QFile state(dir + "/VirtualReader.txt");
        ASSERT_TRUE(state.open(QIODevice::WriteOnly));
        state.write(card.toUtf8());
    }
    // A blank card file, on the reader of the model (the tool's and this process's).
    QString NewToolCard(const QString& name)
    {
        // The card goes on this process's reader first, because WriteHome then records the
        // emulator's path. WriteHome also resets both check-out options to the fixture's fields,
        // undoing values a test passed to it directly.
        const QString file = NewGuestCard(name);
        WriteHome(toolHome, file, clearCard, checkOutAll);
        return file;
    }
    void StartTool(QProcess& p, const QStringList& args, const QString& password = "1234")
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("ZUVURI_PASSWORD", password);
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(ZV_CARD_TOOL), QStringList{"--home", toolHome} + args);
        // Closing the child's standard input gives it end of file at once, so a prompt cannot hold
        // the test until the time limit.
        p.closeWriteChannel();
    }
    TRun Finish(QProcess& p)
    {
        TRun r;
        // waitForFinished also returns false for a process that never started or is already known
        // to have ended, not just after the 120 seconds. In these cases the result keeps -1 and
        // empty texts.
        if (!p.waitForFinished(120000)) return r;
        r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -2;
        // Only output not yet read is collected here. A caller that has read part of it while the
        // tool ran must join the pieces, as StayEndToEnd does for its error text.
        r.out += QString::fromUtf8(p.readAllStandardOutput());
        r.err += QString::fromUtf8(p.readAllStandardError());
        return r;
    }
    TRun Tool(const QStringList& args, const QString& password = "1234")
    {
        QProcess p;
        StartTool(p, args, password);
        return Finish(p);
    }
    // The read image of a card file as ReadCard would fill it.
    std::vector<uint8_t> ImageOf(const QString& file)
    {
        // The image starts zeroed and the checks below do not stop the function, so after a failed
        // load the caller still gets a full-sized buffer that it can index.
        std::vector<uint8_t> image(kReadImageSize, 0);
        QByteArray dump;
        QString error;
        EXPECT_TRUE(TCardDump::Load(file, dump, &error));
        EXPECT_TRUE(ReadImageOfDump(dump, Settings().LockSector, Settings().LiftSector, image.data()));
        return image;
    }
    QString HeaderOf(const QString& file)
    {
        // Gives type/number/sub-number/end of stay, such as "27/40002/1/31-01-02 10:00". The end
        // is decoded from the image bytes starting at offset 6.
        const std::vector<uint8_t> image = ImageOf(file);
        const TCardHeader h = DecodeCardHeader(image.data());
        return QString("%1/%2/%3/%4").arg(h.CardType).arg(h.CardNo).arg(h.SubNo).arg(CardTimeText(image.data() + 6));
    }

    QString toolHome;
    bool clearCard = false;
    bool checkOutAll = false;
};
using GuestToolDesks = GuestTool;
const QStringList kDesk{"--operator", "1234", "--yes"};
}  // namespace

ZV_ISSUING_CASES(GuestTool);
// Virtual encoder only, on both databases: each desk needs a reader of its own, which a second
// program folder with its own VirtualReader.txt provides, while the fixture has just one emulator.
ZV_ISSUING_VIRTUAL_CASES(GuestToolDesks);

// Check-in with two cards (the tool waits for the second), a roommate card, the
// relet of the second card, check-out of one card and of the room, the card check.
TEST_P(GuestTool, StayEndToEnd)
{
    const QString first = NewToolCard("first");
    const QString second = db.home->File("second.mfd");
    QString error;
    ASSERT_TRUE(TCardDump::Save(second, TCardDump::NewBlank(true), &error));
    QProcess p;
    StartTool(p, QStringList{"guest", "checkin", "--room", "101", "--days", "2", "--cards", "2", "--name", "Ann",
                             "--drinks", "4", "--timeout", "60"} + kDesk);
    // The tool asks for the second card; it is put on the reader.
    QString err;
    QElapsedTimer waited;
    waited.start();
    while (!err.contains("2 of 2") && waited.elapsed() < 60000 && p.state() != QProcess::NotRunning) {
        p.waitForReadyRead(200);
        err += QString::fromUtf8(p.readAllStandardError());
    }
    ASSERT_TRUE(err.contains("2 of 2")) << err.toStdString();
    if (emulator) {
        QByteArray dump;
        ASSERT_TRUE(TCardDump::Load(second, dump, &error));
        ASSERT_TRUE(emulator->Emulator().SetCard(std::vector<uint8_t>(dump.begin(), dump.end())));
    } else {
        PutOnToolReader(toolHome, second);
    }
    TRun r = Finish(p);
    ASSERT_EQ(r.exitCode, 0) << (err + r.err).toStdString();
    if (emulator) {
        const std::vector<uint8_t> image = emulator->Emulator().CardImage();
        ASSERT_TRUE(TCardDump::Save(second, QByteArray(reinterpret_cast<const char*>(image.data()), int(image.size())), &error));
    }
    EXPECT_EQ(r.out.count("\n"), 2) << r.out.toStdString();
    const QString end = CardTimeText(std::vector<uint8_t>(ImageOf(first)).data() + 6);
    const QDate day = QDate::currentDate().addDays(IsEarlyArrival(QDateTime::currentDateTime()) ? 1 : 2);
    EXPECT_EQ(end, day.toString("yy-MM-dd") + " 12:00");
    EXPECT_EQ(HeaderOf(first), "27/40002/0/" + end);
    EXPECT_EQ(HeaderOf(second), "27/40002/1/" + end);
    EXPECT_EQ(ImageOf(first)[16], 4);
    EXPECT_EQ(GuestRows(kRoom101), QStringList({"27/40002/0/1/0", "27/40002/1/1/0"}));
    EXPECT_EQ(LastRow()["emp_name"].toString(), "Ann");
    EXPECT_EQ(LastRow()["oper_code"].toString(), "1234");
    EXPECT_EQ(RoomState(kRoom101), "3/2");

    const QString third = NewToolCard("third");
    // A floor added on lift 2: lift 1 keeps the room's stored floors.
    r = Tool(QStringList{"guest", "roommate", "--room", "101", "--checkout", "2031-01-02 10:00", "--lift", "2:11"} + kDesk);
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(HeaderOf(third), "27/40002/2/31-01-02 10:00");
    const QStringList lifts = LiftMasksOf(ImageOf(third).data(), Settings().LiftSector, 3);
    EXPECT_EQ(lifts, QStringList({kLift1Mask, "11" + QString(30, '0'), QString(32, '0')}));
    EXPECT_EQ(RoomState(kRoom101), "3/3");

    PutCardFile(second);
    WriteHome(toolHome, second);
    r = Tool(QStringList{"guest", "relet", "--days", "5"} + kDesk);
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QString relet = QDate::currentDate().addDays(IsEarlyArrival(QDateTime::currentDateTime()) ? 4 : 5).toString("yy-MM-dd");
    EXPECT_EQ(HeaderOf(second), "27/40002/1/" + relet + " 12:00");
    EXPECT_EQ(GuestRows(kRoom101), QStringList({"27/40002/0/1/0", "14/40002/1/1/0", "27/40002/2/1/0"}));

    // The card check of the relet card, in the program folder's language.
    r = Tool({"check", "--operator", "1234"});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains("40002")) << r.out.toStdString();
    EXPECT_TRUE(r.out.contains(": 101")) << r.out.toStdString();
    EXPECT_TRUE(r.out.contains(": Ann")) << r.out.toStdString();
    EXPECT_TRUE(r.out.contains(": Desk One")) << r.out.toStdString();

    // Check-out of the first card, cleared; then of the room.
    PutCardFile(first);
    WriteHome(toolHome, first, true, false);
    r = Tool(QStringList{"guest", "checkout"} + kDesk);
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(ImageOf(first)[2], 13);
    EXPECT_EQ(GuestRows(kRoom101), QStringList({"27/40002/0/0/1", "14/40002/1/1/0", "27/40002/2/1/0"}));
    EXPECT_EQ(RoomState(kRoom101), "3/2");
    WriteHome(toolHome, first, false, true);
    r = Tool(QStringList{"guest", "checkout", "--room", "101"} + kDesk);
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(RoomState(kRoom101), "1/0");
    EXPECT_EQ(Tool(QStringList{"guest", "checkout", "--room", "101"} + kDesk).exitCode, 1);
}

// Usage errors exit 2, refusals 1, and nothing is written or stored.
TEST_P(GuestTool, RefusalsWriteNothing)
{
    const QByteArray blank = Dump();
    const QList<QStringList> usage = {
        {"guest"},
        {"guest", "checkin", "--days", "1", "--operator", "1234"},
        {"guest", "checkin", "--room", "101", "--operator", "1234"},
        {"guest", "checkin", "--room", "101", "--days", "1", "--checkout", "2031-01-01 10:00", "--operator", "1234"},
        {"guest", "checkin", "--room", "101", "--days", "x", "--operator", "1234"},
        {"guest", "checkin", "--room", "101", "--days", "1", "--apartment", "1", "--operator", "1234"},
        {"guest", "checkin", "--room", "101", "--days", "1", "--cards", "0", "--operator", "1234"},
        {"guest", "roommate", "--room", "101", "--days", "1", "--cards", "2", "--operator", "1234"},
        {"guest", "checkout", "--operator", "1234"},
        {"check"},
    };
    for (const QStringList& args : usage) {
        SCOPED_TRACE(args.join(' ').toStdString());
        EXPECT_EQ(Tool(args).exitCode, 2);
    }
    struct TRefusal {
        QStringList args;
        QString password;
        QString message;
    };
    const QList<TRefusal> refusals = {
        {{"guest", "checkin", "--room", "101", "--days", "1", "--operator", "1234", "--yes"}, "wrong", ""},
        {{"guest", "checkin", "--room", "101", "--days", "1", "--operator", "77", "--yes"}, "pw77", ""},
        {{"guest", "checkin", "--room", "103", "--days", "1", "--operator", "1234", "--yes"}, "1234", "booked"},
        {{"guest", "checkin", "--room", "Gate", "--days", "1", "--operator", "1234", "--yes"}, "1234", "common door"},
        {{"guest", "checkin", "--room", "nowhere", "--days", "1", "--operator", "1234", "--yes"}, "1234", "no room"},
        // A check-out before the check-in whatever the hour the test runs at (an earlier
        // date counts as the first day, so this is midnight of today): --days 0 would be a
        // stay until today's check-out time, refused only before 05:00 and after 12:00.
        {{"guest", "checkin", "--room", "101", "--checkout", "2020-01-01 00:00", "--operator", "1234", "--yes"}, "1234",
         "later than"},
        {{"guest", "roommate", "--room", "101", "--days", "1", "--operator", "1234", "--yes"}, "1234", "No guest"},
        {{"guest", "relet", "--days", "1", "--operator", "1234", "--yes"}, "1234", "not a guest card"},
    };
    for (const TRefusal& refusal : refusals) {
        SCOPED_TRACE(refusal.args.join(' ').toStdString());
        const TRun r = Tool(refusal.args, refusal.password);
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_TRUE(r.err.contains(refusal.message)) << r.err.toStdString();
    }
    EXPECT_EQ(Count("select count(*) from zqCard"), 0);
    EXPECT_EQ(Dump(), blank);

    // No further card within the timeout: the first one stays, the command fails.
    const TRun r = Tool(QStringList{"guest", "checkin", "--room", "101", "--days", "1", "--cards", "2", "--timeout", "1"} + kDesk);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains("no further card")) << r.err.toStdString();
    EXPECT_EQ(GuestRows(kRoom101), QStringList{"27/40002/0/1/0"});
    EXPECT_EQ(RoomState(kRoom101), "3/1");
}

// Two desks at once: roommate cards of one stay get distinct sub-numbers and the room
// the right count; of two check-ins of the same free room only one starts a stay.
TEST_P(GuestToolDesks, TwoDesksIntoOneRoom)
{
    const QString secondHome = db.home->File("desk2");
    const QString secondCard = db.home->File("card2.mfd");
    QString error;
    ASSERT_TRUE(TCardDump::Save(secondCard, TCardDump::NewBlank(true), &error));
    WriteHome(secondHome, secondCard);
    const auto run = [&](const QString& script, QProcess* desks) {
        // Both processes are started before either is waited for; waiting inside this loop would
        // run the desks one after the other and test no overlap.
        for (int i = 0; i < 2; ++i) {
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert("ZUVURI_PASSWORD", "1234");
            desks[i].setProcessEnvironment(env);
            // bash takes the first argument after the script as $0 and the next as $1, so the
            // script gets the tool and the desk's folder without their paths being pasted into it.
            desks[i].start("bash", {"-c", script, ZV_CARD_TOOL, i == 0 ? toolHome : secondHome});
        }
        for (int i = 0; i < 2; ++i) EXPECT_TRUE(desks[i].waitForFinished(300000));
    };

    QProcess checkIns[2];
    run("\"$0\" --home \"$1\" guest checkin --room 102 --days 1 --operator 1234 --yes", checkIns);
    // One success (0) and one refusal (1) add up to 1. Two successes would give 0 and two refusals
    // 2.
    EXPECT_EQ(checkIns[0].exitCode() + checkIns[1].exitCode(), 1)
        << checkIns[0].readAllStandardError().toStdString() << checkIns[1].readAllStandardError().toStdString();
    EXPECT_EQ(GuestRows(kRoom102), QStringList{"27/40002/0/1/0"});
    EXPECT_EQ(RoomState(kRoom102), "3/1");

    QProcess roommates[2];
    // Each desk issues 15 cards in turn, rewriting the one card on its reader. The loop stops at
    // the first failure, so an exit code of 0 stands for all 15.
    run("for i in $(seq 15); do \"$0\" --home \"$1\" guest roommate --room 102 --days 1 --operator 1234 --yes"
        " >/dev/null || exit 1; done",
        roommates);
    for (QProcess& desk : roommates) EXPECT_EQ(desk.exitCode(), 0) << desk.readAllStandardError().toStdString();
    const QStringList rows = GuestRows(kRoom102);
    // One check-in and two times 15 roommates make 31 rows.
    EXPECT_EQ(rows.size(), 31);
    EXPECT_EQ(QSet<QString>(rows.begin(), rows.end()).size(), 31);
    QSet<int> subs;
    for (const QString& row : rows) {
        EXPECT_TRUE(row.startsWith("27/40002/")) << row.toStdString();
        // Field 2 of a row is the sub-number: "27/40002/7/1/0" gives 7.
        subs.insert(row.section('/', 2, 2).toInt());
    }
    EXPECT_EQ(subs.size(), 31);
    // With numbering from 0, 31 different values and a highest of 30 mean that 0 to 30 are all
    // used, without gaps.
    EXPECT_EQ(*std::max_element(subs.begin(), subs.end()), 30);
    // If one desk's update of the count overwrote the other's, the rows could still be right while
    // this number fell short of 31.
    EXPECT_EQ(RoomState(kRoom102), "3/31");
}
