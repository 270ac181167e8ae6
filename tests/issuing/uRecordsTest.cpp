// Lock and patrol records end to end, on both databases and both card models: query
// cards issued for parts A, B and C, presented to simulated locks, read through the
// query card page of the card frame, listed, saved twice and printed; a security card
// presented to five patrol points and read in the patrol dialog; and a save that
// fails half way keeps nothing.
#include "card/device/uCardDump.h"
#include "card/layout/uCardImage.h"
#include "card/lock/uLockSimulator.h"
#include "card/records/uInfoLinesFile.h"
#include "card/store/uRecordStore.h"
#include "issuing/uCardIssue.h"
#include "reports/ui/ufrmPrintForm.h"
#include "issuing/ui/ufmCard.h"
#include "issuing/ui/ufrmPatrol.h"
#include "tests/issuing/uIssuingFixture.h"

#include <QApplication>
#include <QFile>
#include <QTimer>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTreeWidget>

#include <functional>

namespace {
const QDateTime kMorning(QDate(2024, 5, 1), QTime(8, 0, 0));

// The scripted prompter that also lays the next card on the reader when the query
// card page asks for a part, as the operator does.
class TCardHandingPrompter : public TScriptedPrompter {
public:
    std::function<void(int part)> handCard;
    int Message(const TMessageRequest& request) override
    {
        if (request.text.startsWith(QLatin1String("CARD_MSG_1050")) && handCard) handCard(m_part++);
        return TScriptedPrompter::Message(request);
    }
    void Restart() { m_part = 0; }

private:
    int m_part = 0;
};

class RecordsTest : public IssuingTest {
protected:
    void SetUp() override
    {
        IssuingTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        Settings().StartSector = 21;
        Settings().EndSector = 62;
        db.Run("insert into zqBlock(block_no, block_name) values(0, 'Main')");
        db.Run("insert into zqBase(base_no, base_name, base_type) values(0, 'Front', 0)");
        db.Run("insert into zqEmployee(emp_no, emp_code, emp_name, emp_sex, emp_cardno, dept_no, emp_phone, emp_address)"
               " values(0, '7', 'Ann', 0, '', 0, '', '')");
        for (int lock = 258; lock <= 262; ++lock)
            db.Run("insert into zqRoom(block_no, floor_no, room_code, room_name, room_status, guest_count, lock_no,"
                   " lock_type, lock_range, passage, roomtype_no) values(0, 1, ?, ?, 0, 0, ?, 0, '', 0, 0)",
                   {QString("000001") + QString::number(lock - 256).rightJustified(3, '0') + "000",
                    "A1" + QString::number(lock - 256).rightJustified(2, '0'), lock});
        InsertCard(27, 5, 0, "000001002000", "Guest Five", "1234", "2024-04-30 12:00:00");
        InsertCard(34, 7, 0, "", "Staff Seven", "0007", "2024-01-01 08:00:00");
    }
    // The pages of the report preview that `print` opens (closed again at once).
    int PreviewPagesOf(const std::function<void()>& print)
    {
        int pages = -1;
        QTimer::singleShot(0, [&pages] {
            auto* form = qobject_cast<TfrmPrintForm*>(QApplication::activeModalWidget());
            if (!form) return;
            pages = form->PageCount();
            form->reject();
        });
        print();
        return pages;
    }

    void InsertCard(int type, int no, int sub, const QString& room, const QString& holder, const QString& oper,
                    const QString& time)
    {
        db.Run("insert into zqCard(card_type, card_no, subcard_no, emp_no, emp_name, room_code, floor_no,"
               " commondoor_start, commondoor_end, apartment_start, apartment_end, time_section, room_section,"
               " expire_time, card_status, card_passage, card_temporary, card_clear, oper_code, oper_time,"
               " guest_consumption, guest_checkintime, guest_checkout, guest_days, guest_sex, guest_old,"
               " guest_passport, guest_nationality, guest_city, guest_address, guest_memo)"
               " values(?, ?, ?, 0, ?, ?, 0, 0, 0, '', '', 0, 0, '2030-01-01 00:00:00', 0, 0, 0, 0, ?, ?,"
               " 0, '', 0, 0, 0, 0, '', '', '', '', '')",
               {type, no, sub, holder, room, oper, time});
    }

    // A new blank 4K card in its own file, on the reader of the model under test.
    void LayOnReader(const QString& file)
    {
        emulator.reset();
        QString error;
        if (Model() == 0) {
            ASSERT_TRUE(TVirtualReader().PutCard(file, &error)) << qPrintable(error);
        } else {
            emulator = std::make_unique<TEmulatedReader>(file);
            ASSERT_TRUE(emulator->Ok()) << qPrintable(emulator->Error());
        }
    }
    QString NewCardFile(const QString& name)
    {
        const QString file = db.home->File(name);
        QString error;
        EXPECT_TRUE(TCardDump::Save(file, TCardDump::NewBlank(true), &error)) << qPrintable(error);
        return file;
    }
    void Issue(int type, const QString& part = QString())
    {
        TCardRequest r;
        r.CardType = type;
        r.HolderPicked = true;
        r.HolderNo = "0";
        r.HolderName = "Ann";
        r.Expiry = QDateTime(QDate(2030, 1, 1), QTime(0, 0));
        r.Choices.QueryPart = part;
        r.NewNumber = true;
        TCardInfo info;
        const TIssueResult result = DeskIssueCard(r, info);
        ASSERT_EQ(result.Outcome, TIssueOutcome::Issued) << db.Boxes().join(" | ").toStdString();
    }
    // The card file presented to the lock; the lock's state carries over.
    void Present(const QString& file, TLockState& lock, const QDateTime& at)
    {
        emulator.reset();  // the emulated reader keeps the card in memory: let it go first
        QByteArray dump;
        QString error;
        ASSERT_TRUE(TCardDump::Load(file, dump, &error)) << qPrintable(error);
        const TLockResult r = TLockSimulator(lock, at).Present(dump);
        ASSERT_EQ(r.Outcome, TLockOutcome::Collected) << r.Lines.join(" | ").toStdString();
        ASSERT_TRUE(TCardDump::Save(file, dump, &error)) << qPrintable(error);
    }
    // A lock as this system's setting card left it.
    TLockState LockOf(int lockNo)
    {
        TLockState s;
        s.LockNo = lockNo;
        s.SystemSet = true;
        s.SysCode = CurrentSystemCode() & 0xFFFF;
        return s;
    }
    int KeptOpenings() { return Count("select count(*) from zqOpenRecord"); }
    int KeptPatrols() { return Count("select count(*) from zqpatrolrecords"); }

    QStringList Row(const QTreeWidget* list, int row)
    {
        QStringList cells;
        for (int c = 0; c < list->columnCount(); ++c) cells << list->topLevelItem(row)->text(c);
        return cells;
    }
    QString InfoValue(const QTableWidget* list, const QString& key)
    {
        for (int r = 0; r < list->rowCount(); ++r)
            if (list->item(r, 0) && list->item(r, 0)->text() == key) return list->item(r, 1)->text();
        return "<none>";
    }
};

TEST_P(RecordsTest, QueryCardPartsReadThroughThePageListedSavedTwiceAndPrinted)
{
    // Three physical cards, one per part, each issued on the reader.
    const QStringList files = {NewCardFile("queryA.mfd"), NewCardFile("queryB.mfd"), NewCardFile("queryC.mfd")};
    for (int p = 0; p < 3; ++p) {
        LayOnReader(files[p]);
        Issue(31, QString(QChar('A' + p)));
    }
    // Lock 258 (room A102): guests opened and refused, staff, unknown cards: 101 records for part A.
    TLockState lock258 = LockOf(258), lock259 = LockOf(259);
    TLockSimulator(lock258, kMorning).AppendOpenings(50, 27, 5, 0, 1, false);
    TLockSimulator(lock258, kMorning.addSecs(3600)).AppendOpenings(10, 27, 5, 0, 1, true);
    TLockSimulator(lock258, kMorning.addSecs(7200)).AppendOpenings(20, 34, 7, 0, 1, false);
    TLockSimulator(lock258, kMorning.addSecs(9000)).AppendOpenings(21, 0, 0, 0, 1, true);
    Present(files[0], lock258, kMorning.addSecs(12 * 3600));
    // Lock 259: the guest of A102 there (no card of that room) and staff: 168 for part B.
    TLockSimulator(lock259, kMorning).AppendOpenings(100, 27, 5, 0, 2, false);
    TLockSimulator(lock259, kMorning.addSecs(5 * 3600)).AppendOpenings(68, 34, 7, 0, 1, false);
    Present(files[1], lock259, kMorning.addSecs(12 * 3600));
    // Part C at lock 258 again: 67 new records after the 101 that part A carries already.
    TLockSimulator(lock258, kMorning.addSecs(4 * 3600)).AppendOpenings(67, 27, 6, 0, 1, false);
    Present(files[2], lock258, kMorning.addSecs(13 * 3600));

    TfmCard frame(nullptr);
    frame.InitFrame(TfmCard::pgQuery, 0);
    auto* pgcEntry = frame.findChild<QTabWidget*>("pgcEntry");
    auto* lvEntry = frame.findChild<QTreeWidget*>("lvEntry");
    auto* vleCardInfo = frame.findChild<QTableWidget*>("vleCardInfo");
    auto* bbtnSave = frame.findChild<QPushButton*>("bbtnSave");
    auto* bbtnPrint = frame.findChild<QPushButton*>("bbtnPrint");
    ASSERT_TRUE(pgcEntry && lvEntry && vleCardInfo && bbtnSave && bbtnPrint);
    EXPECT_TRUE(bbtnSave->isHidden());  // only on the opening list's sub-page

    TCardHandingPrompter prompter;
    prompter.handCard = [&](int part) { LayOnReader(files[part]); };
    frame.findChild<QPushButton*>("bbtnRead")->click();
    ASSERT_TRUE(prompter.Shown("CARD_MSG_0071")) << prompter.Texts().join(" | ").toStdString();

    // The lock information of part A with the room of lock 258.
    EXPECT_EQ(InfoValue(vleCardInfo, "CARD_MSG_0008"), "258");
    EXPECT_EQ(InfoValue(vleCardInfo, "DB_MSG_0035"), "A102");
    EXPECT_EQ(InfoValue(vleCardInfo, "DB_MSG_0037"), "Main");
    EXPECT_EQ(InfoValue(vleCardInfo, "CARD_TYPE_27"), "50");  // the guest openings the lock counted
    EXPECT_EQ(InfoValue(vleCardInfo, "CARD_MSG_0031"), "2024-05-01 20:00:00");
    EXPECT_TRUE(QFile::exists(LockInfoFile()));

    // 437 rows in record order: part A from block 148, then B, then C.
    ASSERT_EQ(lvEntry->topLevelItemCount(), 437);
    EXPECT_EQ(Row(lvEntry, 0), QStringList({"1", "2024-05-01 08:00:00", "CARD_TYPE_27", "5", "0", "Guest Five",
                                            "CARD_MSG_0035", "1234", "2024-04-30 12:00:00"}));
    // A refused guest card may be any room's card of that number: its holder is not guessed.
    EXPECT_EQ(Row(lvEntry, 50).mid(2, 5), QStringList({"CARD_TYPE_27", "5", "0", "", "CARD_MSG_0036"}));
    EXPECT_EQ(Row(lvEntry, 60), QStringList({"61", "2024-05-01 10:00:00", "CARD_TYPE_34", "7", "0", "Staff Seven",
                                             "CARD_MSG_0035", "0007", "2024-01-01 08:00:00"}));
    EXPECT_EQ(Row(lvEntry, 80).mid(2, 5), QStringList({"CARD_TYPE_43", "0", "0", "", "CARD_MSG_0036"}));
    // Part B: the guest card of room A102 at lock 259 is not that room's card.
    EXPECT_EQ(Row(lvEntry, 101).mid(0, 6), QStringList({"102", "2024-05-01 08:00:00", "CARD_TYPE_27", "5", "0", ""}));
    EXPECT_EQ(Row(lvEntry, 436)[0], "437");

    pgcEntry->setCurrentWidget(frame.findChild<QWidget*>("tsEntry"));
    EXPECT_FALSE(bbtnSave->isHidden());
    EXPECT_FALSE(bbtnPrint->isHidden());

    // Saved: the 101 records that parts A and C both carry are kept once.
    const int logRows = Count("select count(*) from zqLog");
    bbtnSave->click();  // Yes is the question's default
    EXPECT_TRUE(prompter.Shown("DB_MSG_1011 DB_MSG_3102")) << prompter.Texts().join(" | ").toStdString();
    EXPECT_EQ(KeptOpenings(), 336);
    EXPECT_EQ(Count("select count(*) from zqLog"), logRows + 1) << "the save is in the operator log";
    EXPECT_EQ(Count("select count(*) from zqOpenRecord where room_code = ? and card_holder = ? and oper_name = ?"
                    " and card_lockno = ? and open_flag = 170",
                    {"000001002000", "Guest Five", "1234", 258}),
              50);
    prompter.Answer(mbYes);
    bbtnSave->click();
    EXPECT_EQ(KeptOpenings(), 336) << "the second save adds nothing";
    EXPECT_EQ(Count("select count(*) from zqLog"), logRows + 1) << "a save that keeps nothing changes nothing";

    // Printed through the report preview of the lists.
    EXPECT_GE(PreviewPagesOf([&] { bbtnPrint->click(); }), 2);

    // Another part A card at lock 258 after five more openings: only those are new;
    // the skipped parts keep what the last read left.
    TLockSimulator(lock258, kMorning.addSecs(14 * 3600)).AppendOpenings(5, 34, 7, 0, 1, false);
    const QString again = NewCardFile("queryA2.mfd");
    LayOnReader(again);
    Issue(31, "A");
    Present(again, lock258, kMorning.addSecs(15 * 3600));
    prompter.Restart();
    prompter.handCard = [&](int part) {
        if (part == 0) LayOnReader(again);
    };
    prompter.Answer(mbOK);
    prompter.Answer(mbCancel);
    prompter.Answer(mbCancel);
    frame.ReadQueryCards();
    ASSERT_EQ(lvEntry->topLevelItemCount(), 437);
    prompter.Answer(mbYes);
    bbtnSave->click();
    EXPECT_EQ(KeptOpenings(), 341);
}

// A part A card that a lock has not filled: no question for parts B and C, which
// hold nothing; the records alone are listed and printed (no empty slots), and the
// page shows them.
TEST_P(RecordsTest, APartACardNotFullIsReadAloneAndListsItsRecordsOnly)
{
    const QString file = NewCardFile("queryA.mfd");
    LayOnReader(file);
    Issue(31, "A");
    TLockState lock258 = LockOf(258);
    TLockSimulator(lock258, kMorning).AppendOpenings(30, 34, 7, 0, 1, false);
    Present(file, lock258, kMorning.addSecs(3600));
    TfmCard frame(nullptr);
    frame.InitFrame(TfmCard::pgQuery, 0);
    auto* pgcEntry = frame.findChild<QTabWidget*>("pgcEntry");
    auto* lvEntry = frame.findChild<QTreeWidget*>("lvEntry");
    ASSERT_TRUE(pgcEntry && lvEntry);
    TCardHandingPrompter prompter;
    prompter.handCard = [&](int part) { if (part == 0) LayOnReader(file); };
    frame.ReadQueryCards();
    EXPECT_EQ(prompter.Texts(), (QStringList{"CARD_MSG_1050", "CARD_MSG_0071"}));
    EXPECT_EQ(pgcEntry->currentWidget()->objectName(), "tsEntry");
    ASSERT_EQ(lvEntry->topLevelItemCount(), 30);
    EXPECT_EQ(Row(lvEntry, 29)[5], "Staff Seven");
    EXPECT_EQ(PreviewPagesOf([&] { frame.findChild<QPushButton*>("bbtnPrint")->click(); }), 1);
    prompter.Answer(mbYes);
    frame.findChild<QPushButton*>("bbtnSave")->click();
    EXPECT_EQ(KeptOpenings(), 30);
}

TEST_P(RecordsTest, ACardOfAnotherPartIsNotReadAsThisPart)
{
    const QString file = NewCardFile("queryA.mfd");
    LayOnReader(file);
    Issue(31, "A");
    TfmCard frame(nullptr);
    frame.InitFrame(TfmCard::pgQuery, 0);
    TCardHandingPrompter prompter;
    prompter.handCard = [&](int) { LayOnReader(file); };  // the same card for every part
    prompter.Answer(mbCancel);
    prompter.Answer(mbOK);  // the part A card given as part B
    frame.ReadQueryCards();
    EXPECT_TRUE(prompter.Shown("CARD_MSG_0070"));
    EXPECT_FALSE(prompter.Shown("CARD_MSG_0071"));
    EXPECT_EQ(Count("select count(*) from zqEntry"), 0);
}

TEST_P(RecordsTest, SecurityCardAtFivePatrolPointsReadInThePatrolDialogAndSavedTwice)
{
    const QString file = NewCardFile("security.mfd");
    LayOnReader(file);
    Issue(32);
    for (int i = 0; i < 5; ++i) {
        TLockState point = LockOf(258 + i);
        Present(file, point, kMorning.addSecs(600 * i));
    }
    LayOnReader(file);
    TfrmPatrol dialog;
    dialog.ReadCard();
    auto* lvPatrol = dialog.findChild<QTreeWidget*>("lvPatrol");
    auto* vleCardInfo = dialog.findChild<QTableWidget*>("vleCardInfo");
    ASSERT_TRUE(lvPatrol && vleCardInfo);
    ASSERT_EQ(lvPatrol->topLevelItemCount(), 32) << db.Boxes().join(" | ").toStdString();  // blocks 21..62
    EXPECT_EQ(Row(lvPatrol, 0), QStringList({"1", "Ann", "A102", "2024-05-01 08:00:00", "1", "0", "1234",
                                             LastRow()["oper_time"].toString()}));
    EXPECT_EQ(Row(lvPatrol, 2)[2], "A104");  // block 24: key block 23 skipped
    EXPECT_EQ(Row(lvPatrol, 5)[3], "00-00-00 00:00:00");
    EXPECT_EQ(InfoValue(vleCardInfo, "CARD_MSG_0002"), "CARD_TYPE_32");
    EXPECT_EQ(InfoValue(vleCardInfo, "CARD_MSG_1073"), "CARD_MSG_1070 = 21 CARD_MSG_1071 = 21 CARD_MSG_1072 = 62");
    EXPECT_TRUE(QFile::exists(SecurityCardInfoFile()));

    EXPECT_GE(PreviewPagesOf([&] { dialog.findChild<QPushButton*>("bbtnPrint")->click(); }), 1);
    const int logRows = Count("select count(*) from zqLog");
    db.prompter->Answer(mbYes);
    dialog.SaveRecords();
    EXPECT_TRUE(db.prompter->Shown("DB_MSG_1021 DB_MSG_3102"));
    EXPECT_EQ(KeptPatrols(), 5);
    db.prompter->Answer(mbYes);
    dialog.SaveRecords();
    EXPECT_EQ(KeptPatrols(), 5) << "the second save adds nothing";
    EXPECT_EQ(Count("select count(*) from zqLog"), logRows + 1) << "one row for the save that kept records";
    // A new dialog shows the last card again from the working table and the text copy.
    TfrmPatrol reopened;
    EXPECT_EQ(reopened.findChild<QTreeWidget*>("lvPatrol")->topLevelItemCount(), 32);
    EXPECT_EQ(reopened.findChild<QTableWidget*>("vleCardInfo")->rowCount(), 6);
}

TEST_P(RecordsTest, ASaveThatFailsHalfWayKeepsNothing)
{
    if (Model() != 0) GTEST_SKIP() << "no card involved";
    if (db.dm->IsServer()) {
        RawExec("create function zv_refuse() returns trigger language plpgsql as"
                " $$ begin if new.card_no = 7 then raise exception 'refused'; end if; return new; end $$");
        RawExec("create trigger zv_refuse before insert on zqOpenRecord for each row execute function zv_refuse()");
    } else {
        RawExec("create trigger zv_refuse before insert on zqOpenRecord when new.card_no = 7"
                " begin select raise(abort, 'refused'); end");
    }
    QList<TEntryRow> rows;
    for (int i = 0; i < 3; ++i) {
        TEntryRow r;
        r.RoomCode = "000001002000";
        r.CardType = 34;
        r.CardNo = 6 + i;  // the second one (7) is refused
        r.OpenFlag = 170;
        r.OpenTime = QString("24-05-01 08:0%1:00").arg(i);
        r.CardLockNo = 258;
        rows << r;
    }
    EXPECT_FALSE(SaveOpenRecords(rows));
    EXPECT_EQ(KeptOpenings(), 0);
    rows.removeAt(1);
    TRecordSaveCount count;
    ASSERT_TRUE(SaveOpenRecords(rows, &count));
    EXPECT_EQ(count.Added, 2);
    EXPECT_EQ(KeptOpenings(), 2);
}

// A refused presentation and an opening of the same card in the same minute are two
// events: both are kept, and saved again neither is added.
TEST_P(RecordsTest, ARefusalBesideAnOpeningInTheSameMinuteIsKept)
{
    if (Model() != 0) GTEST_SKIP() << "no card involved";
    QList<TEntryRow> rows;
    for (const int flag : {0, 170, 0}) {
        TEntryRow r;
        r.RoomCode = "000001002000";
        r.CardType = 27;
        r.CardNo = 40002;
        r.OpenFlag = flag;
        r.OpenTime = "24-05-01 08:00:00";
        r.CardLockNo = 258;
        rows << r;
    }
    TRecordSaveCount count;
    ASSERT_TRUE(SaveOpenRecords(rows, &count));
    EXPECT_EQ(count.Added, 2);
    EXPECT_EQ(count.AlreadyKept, 1);  // the second refusal repeats the first
    EXPECT_EQ(Count("select count(*) from zqOpenRecord where open_flag = 0"), 1);
    EXPECT_EQ(Count("select count(*) from zqOpenRecord where open_flag = 170"), 1);
    ASSERT_TRUE(SaveOpenRecords(rows, &count));
    EXPECT_EQ(count.Added, 0);
    EXPECT_EQ(count.AlreadyKept, 3);
    EXPECT_EQ(KeptOpenings(), 2);
}

TEST_P(RecordsTest, TheUpgradeAddsTheRecordSaveIndexesToAnOlderDatabase)
{
    if (Model() != 0) GTEST_SKIP() << "no card involved";
    const QString indexes = db.dm->IsServer()
                                ? "select count(*) from pg_indexes where indexname = ?"
                                : "select count(*) from sqlite_master where type = 'index' and lower(name) = ?";
    // A database of an earlier version: the time-led index, no patrol index.
    db.Run("drop index ix_zqOpenRecord_room_time");
    db.Run("drop index ix_zqpatrolrecords_record");
    db.Run("create index ix_zqOpenRecord_record on zqOpenRecord (open_time, room_code, card_type, card_no, subcard_no)");
    db.dm->UpgradeSchema();
    EXPECT_EQ(Count(indexes, {"ix_zqopenrecord_room_time"}), 1);
    EXPECT_EQ(Count(indexes, {"ix_zqpatrolrecords_record"}), 1);
    EXPECT_EQ(Count(indexes, {"ix_zqopenrecord_record"}), 0);
    db.dm->UpgradeSchema();  // once there, left alone
    EXPECT_EQ(Count(indexes, {"ix_zqopenrecord_room_time"}), 1);
}

ZV_ISSUING_CASES(RecordsTest);
}  // namespace
