// The card journal of staff cards: a job stopped at each step boundary as a dead
// program would leave it (every card written has its row, no number is given twice,
// what is left is listed and settled by the card or the operator), the keys held for
// the whole job, and the numbers a card can carry.
#include "config/uIniFile.h"
#include "config/uLanguage.h"
#include "config/uSettings.h"
#include "db/udmMain.h"
#include "issuing/uBlacklist.h"
#include "issuing/uCardCheck.h"
#include "issuing/uCardJournal.h"
#include "issuing/uCardKinds.h"
#include "issuing/uCardNumbering.h"
#include "issuing/uDisabledCard.h"
#include "tests/issuing/uIssuingFixture.h"

#include <QDir>
#include <QFile>

#include <memory>

namespace {
TCardRequest Employee(bool newNumber = false)
{
    TCardRequest r;
    r.CardType = 34;
    r.HolderPicked = true;
    r.HolderNo = "7";
    r.HolderName = "Ann";
    r.NewNumber = newNumber;
    r.Expiry = QDateTime(QDate(2031, 2, 3), QTime(4, 5));
    return r;
}

// Stops every job at `step` until the object goes.
struct TStopAt {
    explicit TStopAt(TJournalStep step, std::function<void()> before = nullptr)
    {
        SetJournalStop([step, before](TJournalStep at) {
            if (at != step) return false;
            if (before) before();
            return true;
        });
    }
    ~TStopAt() { SetJournalStop(nullptr); }
};

class CardJournal : public IssuingTest {
protected:
    // The card on the reader as its header says: "type/no/sub", or "" when it carries no card.
    QString CardOnReader()
    {
        const QByteArray h = ReadHeader();
        if (h.size() != 16 || uint8_t(h[2]) != 34) return QString();
        return QString("34/%1/%2").arg((uint8_t(h[3]) << 8) | uint8_t(h[4])).arg(uint8_t(h[5]));
    }
    QList<TPendingCard> Pending()
    {
        QList<TPendingCard> cards;
        EXPECT_TRUE(ReadPendingCards(&cards));
        return cards;
    }
};

struct TStopCase {
    const char* name;
    TJournalStep step;
    bool written;  // the card carries the numbers when the job stops
};

TEST_P(CardJournal, StaffCardStoppedAtEachStep)
{
    const QList<TStopCase> cases = {
        {"after the reservation", TJournalStep::Reserved, false},
        {"after the write", TJournalStep::Written, true},
        {"before the confirmation", TJournalStep::BeforeConfirm, true},
    };
    int sub = 0;
    for (const TStopCase& c : cases) {
        SCOPED_TRACE(c.name);
        NewCard();
        ++sub;
        const QString numbers = QString("34/0/%1").arg(sub);
        {
            TStopAt stop(c.step);
            TCardInfo info;
            const TIssueResult r = IssueCard(DeskCardReader(), Employee(), info);
            EXPECT_EQ(r.Outcome, TIssueOutcome::Failed);
            EXPECT_EQ(r.Reason.Key(), "CARD_MSG_0156");
        }
        EXPECT_EQ(CardOnReader(), c.written ? numbers : QString());
        // Whatever the card, its row is there, being written, and listed.
        const QList<TPendingCard> pending = Pending();
        ASSERT_EQ(pending.size(), 1);
        EXPECT_EQ(QString("%1/%2/%3").arg(pending[0].CardType).arg(pending[0].CardNo).arg(pending[0].SubNo), numbers);
        EXPECT_EQ(pending[0].State, wsBeingWritten);
        // The card on the reader confirms it; a card never written is withdrawn by the operator.
        if (c.written) {
            TCardCheck check;
            ASSERT_TRUE(SettleAndExplainCard(ReadBlock(0), &check));
            ASSERT_FALSE(check.Rows.isEmpty());
            EXPECT_EQ(check.Rows[0].Key, LangText("CARD_MSG_0160"));
            EXPECT_EQ(Count("select write_state from zqCard where subcard_no = ?", {sub}), wsWritten);
        } else {
            EXPECT_EQ(ResolvePendingCard(pending[0], TPendingAnswer::Withdraw).Key(), "CARD_MSG_0152");
            EXPECT_EQ(Count("select write_state from zqCard where subcard_no = ?", {sub}), wsNeverWritten);
        }
        EXPECT_TRUE(Pending().isEmpty());
    }
    // No number given twice: the next card takes the next one.
    NewCard();
    TCardInfo info;
    EXPECT_EQ(IssueCard(DeskCardReader(), Employee(), info).Outcome, TIssueOutcome::Issued);
    EXPECT_EQ(CardRows(), (QStringList{"34/0/1", "34/0/2", "34/0/3", "34/0/4"}));
    EXPECT_EQ(CardOnReader(), "34/0/4");
}

// A job that began moments ago is a desk writing its card right now, not one a program
// left: the lists leave it out (so nobody withdraws a card still being written) until
// it is older than [Card] PendingAfter, and then show when the job began, also for a
// job on an older card. The card itself settles its row at once, whatever its age.
TEST_P(CardJournal, JobRunningAtADeskIsNotListedAsLeft)
{
    Settings().PendingAfter = 120;
    const auto stopAfterWrite = [this] {
        NewCard();
        TStopAt stop(TJournalStep::Written);
        TCardInfo info;
        EXPECT_EQ(IssueCard(DeskCardReader(), Employee(), info).Reason.Key(), "CARD_MSG_0156");
        return Count("select max(card_index) from zqCard");
    };
    const int running = stopAfterWrite();
    EXPECT_TRUE(Pending().isEmpty());
    TPendingCard card;
    ASSERT_EQ(ReadPendingCard(running, &card), TFind::Found);
    EXPECT_TRUE(card.InProgress);

    // Three minutes later, by the clock of another desk a minute behind, it is left.
    const QString began = QDateTime::currentDateTime().addSecs(-180).toString("yyyy-MM-dd HH:mm:ss");
    db.Run("update zqCard set write_time = ?, oper_time = '2026-12-01 09:00:00' where card_index = ?", {began, running});
    QList<TPendingCard> left = Pending();
    ASSERT_EQ(left.size(), 1);
    EXPECT_FALSE(left[0].InProgress);
    EXPECT_EQ(PendingJobTime(left[0]), began);
    EXPECT_TRUE(PendingCardLine(left[0]).endsWith(began)) << qPrintable(PendingCardLine(left[0]));
    // A row of an older version, without the time its job began, is left.
    db.Run("update zqCard set write_time = null where card_index = ?", {running});
    left = Pending();
    ASSERT_EQ(left.size(), 1);
    EXPECT_EQ(PendingJobTime(left[0]), "2026-12-01 09:00:00");
    EXPECT_EQ(ResolvePendingCard(left[0], TPendingAnswer::Withdraw).Key(), "CARD_MSG_0152");

    // The card on the reader is evidence whatever the age of its job.
    stopAfterWrite();
    EXPECT_TRUE(Pending().isEmpty());
    TCardCheck check;
    ASSERT_EQ(ReadCardWithStoredKeys(DeskCardReader(), kReadOrdinary, false, LastReadCard()), 0);
    ASSERT_TRUE(SettleAndExplainCard(ReadBlock(0), &check));
    EXPECT_EQ(Count("select count(*) from zqCard where write_state = 1"), 0);
}

// A staff card and a disabling confirmed after their program died leave the operator
// log rows of the live jobs, then the row of the confirmation.
TEST_P(CardJournal, ConfirmedJobLeavesTheRowsOfTheLiveJob)
{
    const auto log = [](const char* key, const QStringList& args) { return LangFormat(LangText(key), args); };
    for (const bool disabling : {false, true}) {
        for (const bool stopped : {false, true}) {
            SCOPED_TRACE(std::string(disabling ? "a disabling" : "a staff card") + (stopped ? ", confirmed after a stop" : ", live"));
            NewCard();
            TCardInfo info;
            if (disabling) {
                ASSERT_EQ(IssueCard(DeskCardReader(), Employee(), info).Outcome, TIssueOutcome::Issued);
            }
            db.Run("delete from zqLog");
            QStringList expected;
            {
                std::unique_ptr<TStopAt> stop(stopped ? new TStopAt(TJournalStep::Written) : nullptr);
                if (disabling) {
                    const TDisablePlan plan = PlanDisabling(DeskCardReader());
                    ASSERT_TRUE(plan.Ready);
                    const TDisabledResult r = CarryOutDisabling(DeskCardReader(), plan);
                    expected = {log("LOG_0011", {DisabledListTypeName(34), QString::number(r.CardNo), QString::number(r.SubNo)})};
                } else {
                    const TIssueResult r = IssueCard(DeskCardReader(), Employee(), info);
                    expected = {log("LOG_0010", {CardTypeName(34), QString::number(r.CardNo), QString::number(r.SubNo), "Ann"})};
                }
            }
            if (stopped) {
                const QList<TPendingCard> pending = Pending();
                ASSERT_EQ(pending.size(), 1);
                EXPECT_EQ(ResolvePendingCard(pending[0], TPendingAnswer::Confirm).Key(), "CARD_MSG_0150");
                expected << log("LOG_0070", {CardTypeName(34), QString("%1-%2").arg(pending[0].CardNo).arg(pending[0].SubNo),
                                             LangText("CARD_WRITE_0")});
            }
            EXPECT_TRUE(Pending().isEmpty());
            EXPECT_EQ(LogRows(), expected);
        }
    }
}

// A row that another desk settled while this desk's list still showed it (the card
// check confirmed it): every answer from the old list changes nothing, logs nothing
// and lists nothing on the blacklist.
TEST_P(CardJournal, AnswerToARowSettledMeanwhileChangesNothing)
{
    for (const TPendingAnswer answer : {TPendingAnswer::Confirm, TPendingAnswer::Withdraw, TPendingAnswer::Blacklist}) {
        SCOPED_TRACE(int(answer));
        NewCard();
        {
            TStopAt stop(TJournalStep::Written);
            TCardInfo info;
            IssueCard(DeskCardReader(), Employee(), info);
        }
        const QList<TPendingCard> listed = Pending();
        ASSERT_EQ(listed.size(), 1);
        ASSERT_EQ(CardOnReader(), QString("34/0/%1").arg(listed[0].SubNo));
        TCardCheck check;
        ASSERT_TRUE(SettleAndExplainCard(ReadBlock(0), &check));
        ASSERT_TRUE(Pending().isEmpty());
        db.Run("delete from zqLog");
        EXPECT_EQ(ResolvePendingCard(listed[0], answer).Key(), "CARD_MSG_0151");
        EXPECT_EQ(Count("select write_state from zqCard where card_index = ?", {listed[0].CardIndex}), wsWritten);
        EXPECT_EQ(Count("select card_status from zqCard where card_index = ?", {listed[0].CardIndex}), 0);
        EXPECT_EQ(Count("select count(*) from zqBlackList"), 0);
        EXPECT_TRUE(LogRows().isEmpty());
    }
}

// Floor cards are numbered per floor: a floor card read settles its own floor's row,
// never another floor's card with the same numbers.
TEST_P(CardJournal, FloorCardSettlesOnlyItsOwnFloor)
{
    const auto floorCard = [](const char* lockNo) {
        TCardRequest r = Employee();
        r.CardType = 29;
        r.LockNoText = lockNo;
        return r;
    };
    TCardInfo info;
    {
        TStopAt stop(TJournalStep::Reserved);
        IssueCard(DeskCardReader(), floorCard("600"), info);  // floor 2, never written
    }
    const QList<TPendingCard> floor2 = Pending();
    ASSERT_EQ(floor2.size(), 1);
    const TIssueResult floor1 = IssueCard(DeskCardReader(), floorCard("300"), info);
    ASSERT_EQ(floor1.Outcome, TIssueOutcome::Issued);
    ASSERT_EQ(QString("%1-%2").arg(floor1.CardNo).arg(floor1.SubNo), QString("%1-%2").arg(floor2[0].CardNo).arg(floor2[0].SubNo));
    ASSERT_EQ(ReadHeader().size(), 16);
    TCardCheck check;
    ASSERT_TRUE(SettleAndExplainCard(ReadBlock(0), &check));
    const QList<TPendingCard> left = Pending();
    ASSERT_EQ(left.size(), 1);
    EXPECT_EQ(left[0].CardIndex, floor2[0].CardIndex);
    EXPECT_EQ(left[0].State, wsBeingWritten);
}

// The card of a job a dead program left (a staff card written, a disabling marked
// before the card was cleared) is disabled when it is presented again: the card settles
// its row first, instead of "another desk is writing this card now" for ever.
TEST_P(CardJournal, CardLeftByADeadProgramCanBeDisabled)
{
    for (const bool disabling : {false, true}) {
        SCOPED_TRACE(disabling ? "a disabling stopped after the reservation" : "a staff card stopped after the write");
        NewCard();
        TCardInfo info;
        if (disabling) {
            ASSERT_EQ(IssueCard(DeskCardReader(), Employee(), info).Outcome, TIssueOutcome::Issued);
            const TDisablePlan plan = PlanDisabling(DeskCardReader());
            ASSERT_TRUE(plan.Ready);
            TStopAt stop(TJournalStep::Reserved);
            EXPECT_EQ(CarryOutDisabling(DeskCardReader(), plan).Reason.Key(), "CARD_MSG_0156");
        } else {
            TStopAt stop(TJournalStep::Written);
            EXPECT_EQ(IssueCard(DeskCardReader(), Employee(), info).Reason.Key(), "CARD_MSG_0156");
        }
        ASSERT_EQ(Pending().size(), 1);
        const TDisablePlan plan = PlanDisabling(DeskCardReader());
        ASSERT_TRUE(plan.Ready) << plan.Result.Reason.Key().toStdString();
        EXPECT_EQ(CarryOutDisabling(DeskCardReader(), plan).Outcome, TDisabledOutcome::Disabled);
        EXPECT_TRUE(Pending().isEmpty());
        EXPECT_EQ(Count("select card_status from zqCard where card_index = ?", {plan.CardIndex}), 1);
    }
}

// A disabling whose card could not be cleared and whose mark cannot be taken back
// (the database failed meanwhile) says so: the row stays marked for the next start.
TEST_P(CardJournal, DisablingNotClearedAndNotWithdrawnSaysSo)
{
    TCardInfo info;
    ASSERT_EQ(IssueCard(DeskCardReader(), Employee(), info).Outcome, TIssueOutcome::Issued);
    const TDisablePlan plan = PlanDisabling(DeskCardReader());
    ASSERT_TRUE(plan.Ready);
    SetJournalStop([this](TJournalStep at) {
        if (at == TJournalStep::Reserved) {
            TakeCardAway();
            db.Run("alter table zqCard rename column write_expire to write_expire_gone");
        }
        return false;
    });
    const TDisabledResult r = CarryOutDisabling(DeskCardReader(), plan);
    SetJournalStop(nullptr);
    db.Run("alter table zqCard rename column write_expire_gone to write_expire");
    EXPECT_EQ(r.Outcome, TDisabledOutcome::NotWritten);
    EXPECT_EQ(r.Reason.Kind(), TOutcomeKind::Failed);
    QStringList keys;
    for (const TOutcomeMessage& m : r.Reason.Messages()) keys << m.Key;
    EXPECT_TRUE(keys.contains("DB_MSG_0001")) << r.Reason.Text().toStdString();
    const QList<TPendingCard> pending = Pending();
    ASSERT_EQ(pending.size(), 1);
    EXPECT_EQ(pending[0].State, wsDisabling);
}

// The operator's answers to a row left being written, and a settled row answered again.
TEST_P(CardJournal, OperatorSettlesWhatWasLeft)
{
    {
        TStopAt stop(TJournalStep::Written);
        TCardInfo info;
        IssueCard(DeskCardReader(), Employee(), info);
    }
    QList<TPendingCard> pending = Pending();
    ASSERT_EQ(pending.size(), 1);
    // A card that may exist goes onto the blacklist; its row stays, disabled.
    EXPECT_EQ(ResolvePendingCard(pending[0], TPendingAnswer::Blacklist).Key(), "CARD_MSG_0153");
    EXPECT_EQ(Count("select count(*) from zqBlackList where card_type = 34 and card_no = 0 and subcard_no = 1"), 1);
    EXPECT_EQ(Count("select card_status from zqCard where write_state = 0"), 1);
    EXPECT_EQ(ResolvePendingCard(pending[0], TPendingAnswer::Confirm).Key(), "CARD_MSG_0151");
    EXPECT_TRUE(Pending().isEmpty());
}

// A setting card with "Change Card Sector" whose program stopped after the write: its
// row keeps the new sector, and the card confirmed later moves the desk's LockSector
// as the live job would have (saved, "Settings saved" logged). The card check takes
// the sector the card carries, also from a row that does not keep it; a card withdrawn
// moves nothing.
TEST_P(CardJournal, SettingCardLeftBeingWrittenMovesTheLockSector)
{
    enum class TSettle { PendingList, CardCheck, CardCheckOldRow, Withdrawn };
    struct TSectorCase {
        const char* name;
        TSettle settle;
        int lockSector;  // the setting afterwards
    };
    const QList<TSectorCase> cases = {
        {"confirmed from the pending list", TSettle::PendingList, 21},
        {"settled by the card check", TSettle::CardCheck, 21},
        {"settled by the card check, its row without the sector", TSettle::CardCheckOldRow, 21},
        {"withdrawn by the operator", TSettle::Withdrawn, 9},
    };
    TCardRequest r;
    r.CardType = 21;
    r.MotorEdit = 30;
    r.PressureEdit = 8;
    r.Choices.ChangeCardSector = true;
    r.Choices.NewSector = 5;
    const QString saved = LangText("LOG_0040");
    for (const TSectorCase& c : cases) {
        SCOPED_TRACE(c.name);
        NewCard();
        Settings().LockSector = 9;
        ASSERT_TRUE(SaveSettings());
        db.Run("delete from zqLog");
        {
            TStopAt stop(TJournalStep::Written);
            TCardInfo info;
            EXPECT_EQ(IssueCard(DeskCardReader(), r, info).Reason.Key(), "CARD_MSG_0156");
        }
        EXPECT_EQ(Settings().LockSector, 9);
        const QList<TPendingCard> pending = Pending();
        ASSERT_EQ(pending.size(), 1);
        EXPECT_EQ(pending[0].Detail, 21);
        const QStringList numbers{QString::number(pending[0].CardNo), QString::number(pending[0].SubNo)};
        QString said;
        switch (c.settle) {
        case TSettle::PendingList: said = ResolvePendingCard(pending[0], TPendingAnswer::Confirm).Text(); break;
        case TSettle::CardCheckOldRow: db.Run("update zqCard set write_detail = 0"); [[fallthrough]];
        case TSettle::CardCheck: {
            ASSERT_EQ(ReadHeader().size(), 16);
            TCardCheck check;
            EXPECT_TRUE(SettleAndExplainCard(ReadBlock(0), &check));
            ASSERT_FALSE(check.Rows.isEmpty());
            said = check.Rows[0].Value;
            break;
        }
        case TSettle::Withdrawn: said = ResolvePendingCard(pending[0], TPendingAnswer::Withdraw).Text(); break;
        }
        EXPECT_EQ(said, LangFormat(LangText(c.settle == TSettle::Withdrawn ? "CARD_MSG_0152" : "CARD_MSG_0150"), numbers));
        EXPECT_TRUE(Pending().isEmpty());
        EXPECT_EQ(Settings().LockSector, c.lockSector);
        EXPECT_EQ(TIniFile(db.home->File("Setup.ini")).ReadInteger("Card", "LockSector", 0), c.lockSector);
        EXPECT_EQ(Count("select count(*) from zqLog where log_description = ?", {saved}), c.lockSector == 9 ? 0 : 1);
    }
    Settings().LockSector = 9;
}

// The settings file cannot be written when the card is confirmed: the card stays
// confirmed, the setting moves for this run of the desk, and the failure is said.
TEST_P(CardJournal, SettingCardConfirmedWhenTheSettingsCannotBeSaved)
{
    TCardRequest r;
    r.CardType = 21;
    r.Choices.ChangeCardSector = true;
    r.Choices.NewSector = 5;
    {
        TStopAt stop(TJournalStep::Written);
        TCardInfo info;
        IssueCard(DeskCardReader(), r, info);
    }
    const QList<TPendingCard> pending = Pending();
    ASSERT_EQ(pending.size(), 1);
    const QString file = db.home->File("Setup.ini");
    QFile::remove(file);
    ASSERT_TRUE(QDir().mkpath(file));  // a folder where the file should be
    const TOutcome settled = ResolvePendingCard(pending[0], TPendingAnswer::Confirm);
    QDir(file).removeRecursively();
    EXPECT_EQ(settled.Kind(), TOutcomeKind::Failed);
    const QStringList numbers{QString::number(pending[0].CardNo), QString::number(pending[0].SubNo)};
    EXPECT_TRUE(settled.Text().contains(LangFormat(LangText("CARD_MSG_0150"), numbers))) << settled.Text().toStdString();
    EXPECT_TRUE(settled.Text().contains(SettingsWriteErrorText())) << settled.Text().toStdString();
    EXPECT_TRUE(Pending().isEmpty());
    EXPECT_EQ(Settings().LockSector, 21);
    Settings().LockSector = 9;
}

// A reserved row not found again right after its own insert (here a trigger marks it
// written at once) fails with its own message, never with an older one: nothing is
// kept and no card is written.
TEST_P(CardJournal, ReservedRowNotFoundAgainSaysSo)
{
    if (Backend() == TBackend::Postgres) {
        RawExec("create function zv_written() returns trigger language plpgsql as"
                " $$ begin new.write_state := 0; return new; end $$");
        db.Run("create trigger zv_written before insert on zqCard for each row execute function zv_written()");
    } else {
        RawExec("create trigger zv_written after insert on zqCard begin"
                " update zqCard set write_state = 0 where card_index = new.card_index; end");
    }
    EXPECT_FALSE(RunSQL("update zqNoSuchTable set x = 1"));  // an older failure that must not be told
    TCardInfo info;
    const TIssueResult r = IssueCard(DeskCardReader(), Employee(), info);
    EXPECT_EQ(r.Outcome, TIssueOutcome::Failed);
    EXPECT_EQ(r.Reason.Key(), "CARD_MSG_0161");
    EXPECT_EQ(r.Reason.Text(), LangFormat(LangText("CARD_MSG_0161"), {QString::number(r.CardNo), QString::number(r.SubNo)}));
    EXPECT_EQ(Count("select count(*) from zqCard"), 0);
    EXPECT_EQ(CardOnReader(), QString());
}

// The card is cleared with the keys read at the job's start when its row cannot be
// confirmed, also when the keys are gone from the database by then.
TEST_P(CardJournal, UnconfirmedCardIsClearedWithTheJobsKeys)
{
    const bool server = Backend() == TBackend::Postgres;
    if (server) {
        RawExec("create function zv_refuse() returns trigger language plpgsql as $$ begin raise exception 'refused'; end $$");
        db.Run("create trigger zv_refuse_confirm before update on zqCard for each row execute function zv_refuse()");
    } else {
        RawExec("create trigger zv_refuse_confirm before update on zqCard begin select raise(abort, 'refused'); end");
    }
    SetJournalStop([this](TJournalStep at) {
        if (at == TJournalStep::Written) db.Run("delete from zqSysdata");
        return false;
    });
    TCardInfo info;
    const TIssueResult r = IssueCard(DeskCardReader(), Employee(), info);
    SetJournalStop(nullptr);
    EXPECT_EQ(r.Outcome, TIssueOutcome::CommitFailed);
    EXPECT_EQ(r.Reason.Key(), "CARD_MSG_0085");
    EXPECT_EQ(CardOnReader(), QString());
    EXPECT_EQ(Pending().size(), 1);
}

// What a card carries: the card number in two bytes, the sub-number in one. A stored
// number beyond them (an old or damaged row) is refused, never wrapped.
TEST_P(CardJournal, NumbersWithinTheCard)
{
    struct TLimitCase {
        const char* name;
        int storedNo, storedSub;
        bool newNumber;
        bool issued;
        const char* card;
    };
    const QList<TLimitCase> cases = {
        {"sub-number 255", 9, 254, false, true, "34/9/255"},
        {"the 256th sub-number", 9, 255, false, false, ""},
        {"card number 65535", 65534, 0, true, true, "34/65535/0"},
        {"past card number 65535", 65535, 0, true, false, ""},
        {"a stored 2147483647, new", 2147483647, 0, true, false, ""},
        {"a stored 2147483647, substitute", 2147483647, 0, false, false, ""},
        {"a stored negative number", -5, 0, false, false, ""},
    };
    for (const TLimitCase& c : cases) {
        SCOPED_TRACE(c.name);
        NewCard();
        db.Run("delete from zqCard");
        db.Run("insert into zqCard(card_type, card_no, subcard_no, write_state) values(34, ?, ?, 0)", {c.storedNo, c.storedSub});
        db.prompter->Clear();
        TCardInfo info;
        const TIssueResult r = IssueCard(DeskCardReader(), Employee(c.newNumber), info);
        EXPECT_EQ(r.Outcome, c.issued ? TIssueOutcome::Issued : TIssueOutcome::Refused);
        if (!c.issued) {
            EXPECT_EQ(r.Reason.Key(), "CARD_MSG_0040");
        }
        EXPECT_EQ(CardOnReader(), QString(c.card));
        EXPECT_EQ(Count("select count(*) from zqCard"), c.issued ? 2 : 1);
    }

    // The blacklist takes only numbers a card carries.
    const QList<std::pair<TBlacklistRow, TBlacklistAdd>> listed = {
        {{34, 1, 256}, TBlacklistAdd::BadNumber},
        {{34, 65536, 0}, TBlacklistAdd::BadNumber},
        {{34, -1, 0}, TBlacklistAdd::BadNumber},
        {{34, 65535, 255}, TBlacklistAdd::Added},
    };
    for (const auto& [row, answer] : listed) EXPECT_EQ(AddBlacklistRow(row), answer) << row.CardNo << "-" << row.SubNo;
}
}  // namespace

ZV_ISSUING_VIRTUAL_CASES(CardJournal);
