// The card journal of guest stays: a check-in, a relet and a check-out stopped at each
// step boundary as a dead program would leave them. Every card written has its row,
// the room and the stay change only with the confirmation, and what is left is listed
// and settled by the card on the reader or by the operator.
#include "config/uLanguage.h"
#include "issuing/uCardCheck.h"
#include "issuing/uCardJournal.h"
#include "issuing/uCardKinds.h"
#include "issuing/uDisabledCard.h"
#include "tests/issuing/uStayFixture.h"

#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlError>

#include <future>
#include <memory>
#include <thread>

namespace {
struct TStopAt {
    explicit TStopAt(TJournalStep step)
    {
        SetJournalStop([step](TJournalStep at) { return at == step; });
    }
    ~TStopAt() { SetJournalStop(nullptr); }
};

struct TStopCase {
    const char* name;
    TJournalStep step;
    bool written;  // the card carries the job when it stops
};

const QList<TStopCase>& StopCases()
{
    static const QList<TStopCase> cases = {
        {"after the reservation", TJournalStep::Reserved, false},
        {"after the write", TJournalStep::Written, true},
        {"before the confirmation", TJournalStep::BeforeConfirm, true},
    };
    return cases;
}

// "no-sub" as the operator log names a card.
QString CardNumbers(const TPendingCard& c) { return QString("%1-%2").arg(c.CardNo).arg(c.SubNo); }

class StayJournal : public StayTest {
protected:
    QList<TPendingCard> Pending()
    {
        QList<TPendingCard> cards;
        EXPECT_TRUE(ReadPendingCards(&cards));
        return cards;
    }
    QByteArray Header()
    {
        const QByteArray h = ReadHeader();
        EXPECT_EQ(h.size(), 16);
        return h;
    }
    // The card on the reader settles what it can, as the card check does.
    void SettleByCard()
    {
        ASSERT_EQ(ReadHeader().size(), 16);
        TCardCheck check;
        EXPECT_TRUE(SettleAndExplainCard(ReadBlock(0), &check));
    }
    TGuestIssueResult CheckIn(const QString& card)
    {
        NewGuestCard(card);
        return IssueGuestCard(DeskCardReader(), TabRequest(kRoom101, TGuestCardKind::CheckIn, QDateTime::currentDateTime()));
    }
    TGuestIssueResult Roommate(const QString& card)
    {
        NewGuestCard(card);
        return IssueGuestCard(DeskCardReader(), TabRequest(kRoom101, TGuestCardKind::Roommate, QDateTime::currentDateTime()));
    }
    // The relet of the card on the reader to `days` from its stay's check-in; *end: the new end.
    TGuestIssueResult Relet(int days, QString* end)
    {
        TPresentedGuestCard card;
        TGuestIssueResult r;
        if (ReadPresentedGuestCard(DeskCardReader(), Room(kRoom101), false, &card, &r.Reason) != TPresentedCard::Found)
            return r;
        const TStayDates dates = StayFrom(QDateTime::fromString(card.Row.CheckInTime, "yyyy-MM-dd HH:mm:ss"), days);
        *end = dates.CheckOut().toString("yyyy-MM-dd HH:mm:ss");
        return ReletGuestCard(DeskCardReader(), card, dates, false);
    }
    // The check-out of the card on the reader's guest, the card cleared.
    TCheckOutResult CheckOutCard()
    {
        return CarryOutCheckOut(DeskCardReader(), PlanCheckOut(DeskCardReader(), Room(kRoom101), -1, true, false));
    }
    QString Column(const QString& column)
    {
        QSqlQuery q = db.dm->NewQuery();
        EXPECT_TRUE(db.dm->OpenSQL(q, "select " + column + " from zqCard order by card_index desc limit 1"));
        return q.next() ? q.value(0).toString() : QString();
    }
};

TEST_P(StayJournal, CheckInStoppedAtEachStep)
{
    int stay = 40002;
    for (const TStopCase& c : StopCases()) {
        SCOPED_TRACE(c.name);
        db.Run("update zqRoom set room_status = 0, guest_count = 0 where room_code = ?", {kRoom101});
        {
            TStopAt stop(c.step);
            EXPECT_EQ(CheckIn(QString("card%1").arg(stay)).Reason.Key(), "CARD_MSG_0156");
        }
        const QByteArray h = Header();
        EXPECT_EQ(uint8_t(h[2]) == kGuestCardType, c.written);
        // The row is there, being written; no guest stays and the room is as it was.
        const QList<TPendingCard> pending = Pending();
        ASSERT_EQ(pending.size(), 1);
        EXPECT_EQ(pending[0].CardNo, stay);
        EXPECT_EQ(GuestRows(kRoom101).last(), QString("27/%1/0/0/0").arg(stay));
        EXPECT_EQ(RoomState(kRoom101), "0/0");
        // Another desk's check-in waits for it.
        NewGuestCard("other");
        EXPECT_EQ(IssueGuestCard(DeskCardReader(), TabRequest(kRoom101, TGuestCardKind::CheckIn, QDateTime::currentDateTime()))
                      .Reason.Key(),
                  "CARD_MSG_3004");
        PutCardFile(db.home->File(QString("card%1.mfd").arg(stay)));
        if (c.written) {
            SettleByCard();
            EXPECT_EQ(RoomState(kRoom101), "3/1");
            db.prompter->Answer(mbYes);
            ASSERT_EQ(DeskCheckOut(Room(kRoom101)).Outcome, TCheckOutOutcome::CheckedOut);
        } else {
            EXPECT_EQ(ResolvePendingCard(pending[0], TPendingAnswer::Withdraw).Key(), "CARD_MSG_0152");
            EXPECT_EQ(RoomState(kRoom101), "0/0");
        }
        EXPECT_TRUE(Pending().isEmpty());
        ++stay;
    }
    // The next stay takes the next number: none is given twice.
    EXPECT_EQ(CheckIn("last").CardNo, stay);
}

TEST_P(StayJournal, ReletStoppedAtEachStep)
{
    ASSERT_EQ(CheckIn("guest").Outcome, TIssueOutcome::Issued);
    int days = 1;
    for (const TStopCase& c : StopCases()) {
        SCOPED_TRACE(c.name);
        QString end;
        {
            TStopAt stop(c.step);
            EXPECT_EQ(Relet(++days, &end).Reason.Key(), "CARD_MSG_0156");
        }
        ASSERT_EQ(Pending().size(), 1);
        EXPECT_EQ(Pending()[0].State, wsReletting);
        const QString before = Column("expire_time");
        const QString typeBefore = Column("card_type");
        // The card says whether it was written: the new end confirms, the old one withdraws.
        SettleByCard();
        EXPECT_TRUE(Pending().isEmpty());
        EXPECT_EQ(Column("expire_time"), c.written ? end : before);
        EXPECT_EQ(Column("card_type"), c.written ? "14" : typeBefore);
        EXPECT_EQ(RoomState(kRoom101), "3/1");
    }
}

TEST_P(StayJournal, CheckOutStoppedAtEachStep)
{
    int n = 0;
    for (const TStopCase& c : StopCases()) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(CheckIn(QString("co%1").arg(n++)).Outcome, TIssueOutcome::Issued);
        {
            TStopAt stop(c.step);
            EXPECT_EQ(CheckOutCard().Reason.Key(), "CARD_MSG_0156");
        }
        const QByteArray h = Header();
        EXPECT_EQ(uint8_t(h[2]) == kGuestCardType, !c.written);
        // Nobody is checked out yet: the guest's row is marked being cleared.
        ASSERT_EQ(Pending().size(), 1);
        EXPECT_EQ(Pending()[0].State, wsClearing);
        EXPECT_EQ(RoomState(kRoom101), "3/1");
        if (c.written) {
            // A cleared card carries no number: the operator confirms it.
            EXPECT_EQ(ResolvePendingCard(Pending()[0], TPendingAnswer::Confirm).Key(), "CARD_MSG_0150");
            EXPECT_EQ(RoomState(kRoom101), "1/0");
        } else {
            // The card still opens the room: reading it withdraws the clearing.
            SettleByCard();
            EXPECT_EQ(RoomState(kRoom101), "3/1");
            db.prompter->Answer(mbYes);
            ASSERT_EQ(DeskCheckOut(Room(kRoom101), -1, false, true).Outcome, TCheckOutOutcome::CheckedOut);
        }
        EXPECT_TRUE(Pending().isEmpty());
    }
}

// A relet or a check-out done again on the card after a program died in a job on it:
// the card settles the row the job left, and the job is done, not refused as if the
// guest had gone.
TEST_P(StayJournal, JobAgainAfterADeadProgram)
{
    struct TAgainCase {
        const char* name;
        bool relet;  // else a check-out
        TJournalStep step;
    };
    const QList<TAgainCase> cases = {
        {"a relet stopped after the reservation", true, TJournalStep::Reserved},
        {"a relet stopped before the confirmation", true, TJournalStep::BeforeConfirm},
        {"a check-out stopped after the reservation", false, TJournalStep::Reserved},
    };
    int n = 0;
    for (const TAgainCase& c : cases) {
        SCOPED_TRACE(c.name);
        db.Run("delete from zqCard");
        db.Run("update zqRoom set room_status = 0, guest_count = 0 where room_code = ?", {kRoom101});
        ASSERT_EQ(CheckIn(QString("again%1").arg(n++)).Outcome, TIssueOutcome::Issued);
        QString end;
        {
            TStopAt stop(c.step);
            EXPECT_EQ(c.relet ? Relet(2, &end).Reason.Key() : CheckOutCard().Reason.Key(), "CARD_MSG_0156");
        }
        ASSERT_EQ(Pending().size(), 1);
        if (c.relet) {
            const TGuestIssueResult again = Relet(3, &end);
            EXPECT_EQ(again.Outcome, TIssueOutcome::Issued) << again.Reason.Key().toStdString();
            EXPECT_EQ(Column("expire_time"), end);
            EXPECT_EQ(RoomState(kRoom101), "3/1");
        } else {
            const TCheckOutResult again = CheckOutCard();
            EXPECT_EQ(again.Outcome, TCheckOutOutcome::CheckedOut) << again.Reason.Key().toStdString();
            EXPECT_EQ(RoomState(kRoom101), "1/0");
        }
        EXPECT_TRUE(Pending().isEmpty());
    }
}

// A whole-room check-out left being written after the card was cleared, while another
// desk checked the room out without the card and let it again: confirming the clearing
// later checks out nobody of the stay that came after, and logs no check-out.
TEST_P(StayJournal, WholeRoomCheckOutConfirmedLaterLeavesTheNextStay)
{
    db.home->CopyLanguages();
    db.home->UseLanguage("English.ini");
    ASSERT_EQ(CheckIn("first").Outcome, TIssueOutcome::Issued);
    const TCheckOutPlan plan = PlanCheckOut(DeskCardReader(), Room(kRoom101), -1, true, true);
    ASSERT_TRUE(plan.Ready);
    {
        TStopAt stop(TJournalStep::Written);
        EXPECT_EQ(CarryOutCheckOut(DeskCardReader(), plan).Reason.Key(), "CARD_MSG_0156");
    }
    const QList<TPendingCard> pending = Pending();
    ASSERT_EQ(pending.size(), 1);
    ASSERT_EQ(pending[0].State, wsClearing);
    const TCheckOutPlan withoutCard = PlanCheckOut(DeskCardReader(), Room(kRoom101), -1, false, true);
    ASSERT_EQ(CarryOutCheckOut(DeskCardReader(), withoutCard).Outcome, TCheckOutOutcome::CheckedOut);
    ASSERT_EQ(RoomState(kRoom101), "1/0");
    ASSERT_EQ(CheckIn("second").Outcome, TIssueOutcome::Issued);
    ASSERT_EQ(RoomState(kRoom101), "3/1");
    db.Run("delete from zqLog");
    EXPECT_EQ(ResolvePendingCard(pending[0], TPendingAnswer::Confirm).Key(), "CARD_MSG_0150");
    EXPECT_EQ(RoomState(kRoom101), "3/1");
    EXPECT_EQ(Count("select count(*) from zqCard where guest_checkout = 1"), 1);
    EXPECT_TRUE(Pending().isEmpty());
    EXPECT_EQ(LogRows(), QStringList({LangFormat(LangText("LOG_0070"), {CardTypeName(kGuestCardType), CardNumbers(pending[0]),
                                                                         LangText("CARD_WRITE_0")})}));
}

// A check-in card withdrawn as never written that was written after all turns up at
// the card check: it is recorded written; its guest stays only when the room has had
// no card since (else that card is the guest's, and this one is checked out, and the
// log has the card written but no check-in).
TEST_P(StayJournal, WithdrawnCardTurningUpAfterANewerCard)
{
    db.home->CopyLanguages();
    db.home->UseLanguage("English.ini");
    const QString room = Room(kRoom101).RoomName;
    for (const bool newerCard : {false, true}) {
        SCOPED_TRACE(newerCard ? "the room has a newer card" : "no card since");
        db.Run("delete from zqCard");
        db.Run("update zqRoom set room_status = 0, guest_count = 0 where room_code = ?", {kRoom101});
        const QString first = QString("turned%1").arg(newerCard);
        {
            TStopAt stop(TJournalStep::Written);
            EXPECT_EQ(CheckIn(first).Reason.Key(), "CARD_MSG_0156");
        }
        ASSERT_EQ(Pending().size(), 1);
        const TPendingCard left = Pending()[0];
        EXPECT_EQ(ResolvePendingCard(left, TPendingAnswer::Withdraw).Key(), "CARD_MSG_0152");
        if (newerCard) {
            ASSERT_EQ(CheckIn(first + "again").Outcome, TIssueOutcome::Issued);
        }
        PutCardFile(db.home->File(first + ".mfd"));
        db.Run("delete from zqLog");
        SettleByCard();
        EXPECT_EQ(Count("select count(*) from zqCard where write_state <> 0"), 0);
        EXPECT_EQ(Count("select count(*) from zqCard where guest_checkout = 1"), 1);
        EXPECT_EQ(RoomState(kRoom101), "3/1");
        const QString no = QString::number(left.CardNo);
        QStringList expected;
        if (!newerCard) expected << LangFormat(LangText("LOG_0012"), {room, no, "Guest"});
        expected << LangFormat(LangText("LOG_0010"), {CardTypeName(kGuestCardType), no, QString::number(left.SubNo), room})
                 << LangFormat(LangText("LOG_0070"), {CardTypeName(kGuestCardType), CardNumbers(left), LangText("CARD_WRITE_0")});
        EXPECT_EQ(LogRows(), expected);
    }
}

// A relet or a check-out left before its card was written, withdrawn by the operator:
// the guest's card keeps its record, and neither the answer nor the log calls it a
// card never written.
TEST_P(StayJournal, JobWithdrawnKeepsItsCard)
{
    db.home->CopyLanguages();
    db.home->UseLanguage("English.ini");
    ASSERT_EQ(CheckIn("kept").Outcome, TIssueOutcome::Issued);
    for (const bool relet : {true, false}) {
        SCOPED_TRACE(relet ? "a relet" : "a check-out");
        QString end;
        {
            TStopAt stop(TJournalStep::Reserved);
            EXPECT_EQ(relet ? Relet(4, &end).Reason.Key() : CheckOutCard().Reason.Key(), "CARD_MSG_0156");
        }
        const QList<TPendingCard> pending = Pending();
        ASSERT_EQ(pending.size(), 1);
        db.Run("delete from zqLog");
        const TOutcome withdrawn = ResolvePendingCard(pending[0], TPendingAnswer::Withdraw);
        EXPECT_EQ(withdrawn.Key(), "CARD_MSG_0173");
        const QString numbers = CardNumbers(pending[0]);
        EXPECT_EQ(LogRows(), QStringList{LangFormat(LangText("LOG_0070"), {CardTypeName(kGuestCardType), numbers, "not done"})});
        EXPECT_EQ(Count("select write_state from zqCard where card_index = ?", {pending[0].CardIndex}), wsWritten);
        EXPECT_EQ(RoomState(kRoom101), "3/1");
    }
}

// A group card left being written, presented to a program that records no groups (the
// key service's relet, the disabled step): the card's row cannot be settled there, and
// the answer says why instead of an unrelated failure.
TEST_P(StayJournal, GroupCardLeftSaysWhyWhereGroupsAreNotRecorded)
{
    SetGroupStepRunner([](const QString&, const QString&) { return TOutcome(); });
    NewGuestCard("group");
    TGuestCardRequest request = TabRequest(kRoom101, TGuestCardKind::CheckIn, QDateTime::currentDateTime());
    request.GroupStep = "{}";
    {
        TStopAt stop(TJournalStep::Written);
        EXPECT_EQ(IssueGuestCard(DeskCardReader(), request).Reason.Key(), "CARD_MSG_0156");
    }
    SetGroupStepRunner(nullptr);
    TPresentedGuestCard card;
    TOutcome why;
    EXPECT_EQ(ReadPresentedGuestCard(DeskCardReader(), Room(kRoom101), false, &card, &why), TPresentedCard::Failed);
    EXPECT_EQ(why.Key(), "CARD_MSG_0170");
    const TDisablePlan plan = PlanDisabling(DeskCardReader());
    EXPECT_FALSE(plan.Ready);
    EXPECT_EQ(plan.Result.Reason.Key(), "CARD_MSG_0170");
    EXPECT_EQ(Pending().size(), 1);
}

// A card relet once carries the relet type (14): a check-out of it left being written
// is listed and logged as a guest card, as the live job names it.
TEST_P(StayJournal, ReletCardLeftBeingClearedIsAGuestCard)
{
    db.home->CopyLanguages();
    db.home->UseLanguage("English.ini");
    ASSERT_EQ(CardTypeName(kGuestCardType), "Guest Card");
    ASSERT_EQ(CheckIn("relet").Outcome, TIssueOutcome::Issued);
    TPresentedGuestCard card;
    TOutcome why;
    ASSERT_EQ(ReadPresentedGuestCard(DeskCardReader(), Room(kRoom101), false, &card, &why), TPresentedCard::Found);
    const TStayDates dates = StayFrom(QDateTime::fromString(card.Row.CheckInTime, "yyyy-MM-dd HH:mm:ss"), 3);
    ASSERT_EQ(ReletGuestCard(DeskCardReader(), card, dates, false).Outcome, TIssueOutcome::Issued);
    const TCheckOutPlan plan = PlanCheckOut(DeskCardReader(), Room(kRoom101), -1, true, false);
    ASSERT_TRUE(plan.Ready);
    {
        TStopAt stop(TJournalStep::Written);
        CarryOutCheckOut(DeskCardReader(), plan);
    }
    const QList<TPendingCard> pending = Pending();
    ASSERT_EQ(pending.size(), 1);
    ASSERT_EQ(pending[0].CardType, 14);
    EXPECT_TRUE(PendingCardLine(pending[0]).contains(CardTypeName(kGuestCardType)));
    EXPECT_EQ(PendingTypeName(pending[0].CardType), CardTypeName(kGuestCardType));
    db.Run("delete from zqLog");
    EXPECT_EQ(ResolvePendingCard(pending[0], TPendingAnswer::Confirm).Key(), "CARD_MSG_0150");
    QSqlQuery q = db.dm->NewQuery();
    ASSERT_TRUE(db.dm->OpenSQL(q, "select log_description from zqLog order by log_index desc limit 1"));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(),
              LangFormat(LangText("LOG_0070"), {CardTypeName(kGuestCardType), QString("%1-%2").arg(card.CardNo).arg(card.SubNo),
                                                LangText("CARD_WRITE_0")}));
}

// Another desk on a connection of its own confirms the guest card of card_index `cardIndex`
// as the journal does and holds the room's row until a statement of this database
// waits for it; then it commits. Empty, or what went wrong.
QString ConfirmAtOtherDesk(const QString& databaseName, int cardIndex, std::promise<void>& holding)
{
    const QString connection = QStringLiteral("zvOtherDesk");
    QString failure;
    {
        QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), connection);
        other.setHostName(PgServer().section(':', 0, 0));
        other.setPort(PgServer().section(':', 1, 1).toInt());
        other.setUserName(PgUser());
        other.setPassword(PgPassword());
        other.setDatabaseName(databaseName);
        if (!other.open()) failure = other.lastError().text();
        QSqlQuery q(other);
        const auto run = [&](const QString& sql) {
            if (failure.isEmpty() && !q.exec(sql)) failure = sql + ": " + q.lastError().text();
        };
        run("begin");
        run(QString("update zqCard set write_state = 0, guest_checkout = 1 where card_index = %1").arg(cardIndex));
        run(QString("update zqRoom set room_status = 3, guest_count = (select count(*) from zqCard where room_code = '%1'"
                    " and guest_checkout = 1) where room_code = '%1'")
                .arg(kRoom101));
        holding.set_value();
        QElapsedTimer waited;
        waited.start();
        bool waiting = false;
        while (failure.isEmpty() && !waiting && waited.elapsed() < 60000) {
            run("select count(*) from pg_stat_activity where datname = current_database() and wait_event_type = 'Lock'");
            waiting = q.next() && q.value(0).toInt() > 0;
            if (!waiting) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        if (!waiting && failure.isEmpty()) failure = "no statement waited for the room's row";
        run("commit");
    }
    QSqlDatabase::removeDatabase(connection);
    return failure;
}

// Two desks confirm guest cards of one room at once on the server: the one that waits
// for the other's commit counts the other's guest too.
TEST_P(StayJournal, ConfirmationsOfOneRoomCountEachOther)
{
    if (!database.Server()) GTEST_SKIP() << "SQLite writes one transaction at a time";
    for (int sub : {1, 2})
        db.Run("insert into zqCard(card_type, card_no, subcard_no, room_code, guest_checkout, write_state)"
               " values(27, 50001, ?, ?, 0, 1)",
               {sub, kRoom101});
    const QList<TPendingCard> pending = Pending();
    ASSERT_EQ(pending.size(), 2);
    std::promise<void> holding;
    std::future<void> held = holding.get_future();
    std::future<QString> otherDesk =
        std::async(std::launch::async, ConfirmAtOtherDesk, database.ServerName(), pending[0].CardIndex, std::ref(holding));
    held.wait();
    EXPECT_EQ(ResolvePendingCard(pending[1], TPendingAnswer::Confirm).Key(), "CARD_MSG_0150");
    EXPECT_EQ(otherDesk.get(), QString());
    EXPECT_EQ(RoomState(kRoom101), "3/2");
}

// A card that cannot be cleared checks nobody out and leaves nothing pending.
TEST_P(StayJournal, CardNotClearedChangesNothing)
{
    ASSERT_EQ(CheckIn("kept").Outcome, TIssueOutcome::Issued);
    const TCheckOutPlan plan = PlanCheckOut(DeskCardReader(), Room(kRoom101), -1, true, false);
    ASSERT_TRUE(plan.Ready);
    TakeCardAway();
    EXPECT_EQ(CarryOutCheckOut(DeskCardReader(), plan).Outcome, TCheckOutOutcome::NotCleared);
    EXPECT_EQ(RoomState(kRoom101), "3/1");
    EXPECT_TRUE(Pending().isEmpty());
}
// A job confirmed after its program died leaves the operator log rows the live job
// leaves, then the row of the confirmation: the same expected rows for both runs.
TEST_P(StayJournal, ConfirmedJobLeavesTheRowsOfTheLiveJob)
{
    enum class TJob { CheckIn, Roommate, Relet, CheckOut, CheckOutAll };
    struct TJobCase {
        const char* name;
        TJob job;
    };
    const QList<TJobCase> cases = {
        {"a check-in", TJob::CheckIn},          {"a roommate card", TJob::Roommate}, {"a relet", TJob::Relet},
        {"a check-out", TJob::CheckOut},        {"a check-out of the room", TJob::CheckOutAll},
    };
    // In English, so that each row is compared with its values, not only its key.
    db.home->CopyLanguages();
    db.home->UseLanguage("English.ini");
    const QString room = Room(kRoom101).RoomName;
    const auto log = [](const char* key, const QStringList& args) { return LangFormat(LangText(key), args); };
    const auto written = [&](int no, int sub) {
        return log("LOG_0010", {CardTypeName(kGuestCardType), QString::number(no), QString::number(sub), room});
    };
    int run = 0;
    for (const TJobCase& c : cases) {
        for (const bool stopped : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (stopped ? ", confirmed after a stop" : ", live"));
            db.Run("delete from zqCard");
            db.Run("update zqRoom set room_status = 0, guest_count = 0 where room_code = ?", {kRoom101});
            const QString card = QString("log%1").arg(run++);
            if (c.job != TJob::CheckIn) {
                ASSERT_EQ(CheckIn(card + "a").Outcome, TIssueOutcome::Issued);
            }
            if (c.job == TJob::CheckOutAll) {
                ASSERT_EQ(Roommate(card + "b").Outcome, TIssueOutcome::Issued);
            }
            db.Run("delete from zqLog");
            QStringList expected;
            {
                std::unique_ptr<TStopAt> stop(stopped ? new TStopAt(TJournalStep::Written) : nullptr);
                switch (c.job) {
                case TJob::CheckIn: {
                    const TGuestIssueResult r = CheckIn(card);
                    expected = {log("LOG_0012", {room, QString::number(r.CardNo), "Guest"}), written(r.CardNo, 0)};
                    break;
                }
                case TJob::Roommate: {
                    const TGuestIssueResult r = Roommate(card);
                    expected = {log("LOG_0013", {room, QString::number(r.CardNo), QString::number(r.SubNo), "Guest"}),
                                written(r.CardNo, r.SubNo)};
                    break;
                }
                case TJob::Relet: {
                    TPresentedGuestCard presented;
                    TOutcome why;
                    ASSERT_EQ(ReadPresentedGuestCard(DeskCardReader(), Room(kRoom101), false, &presented, &why),
                              TPresentedCard::Found);
                    const TStayDates dates = StayFrom(QDateTime::fromString(presented.Row.CheckInTime, "yyyy-MM-dd HH:mm:ss"), 3);
                    ReletGuestCard(DeskCardReader(), presented, dates, false);
                    expected = {log("LOG_0014", {room, QString::number(presented.CardNo), QString::number(presented.SubNo),
                                                 dates.CheckOut().toString("yyyy-MM-dd HH:mm:ss")}),
                                written(presented.CardNo, presented.SubNo)};
                    break;
                }
                case TJob::CheckOut:
                case TJob::CheckOutAll: {
                    const bool all = c.job == TJob::CheckOutAll;
                    const TCheckOutPlan plan = PlanCheckOut(DeskCardReader(), Room(kRoom101), -1, true, all);
                    ASSERT_TRUE(plan.Ready);
                    CarryOutCheckOut(DeskCardReader(), plan);
                    expected = {log("LOG_0015", {room, all ? "2" : "1"})};
                    break;
                }
                }
            }
            if (stopped) {
                const QList<TPendingCard> pending = Pending();
                ASSERT_EQ(pending.size(), 1);
                EXPECT_EQ(ResolvePendingCard(pending[0], TPendingAnswer::Confirm).Key(), "CARD_MSG_0150");
                expected << log("LOG_0070", {CardTypeName(pending[0].CardType),
                                             CardNumbers(pending[0]), LangText("CARD_WRITE_0")});
            }
            EXPECT_TRUE(Pending().isEmpty());
            EXPECT_EQ(LogRows(), expected);
        }
    }
}

// A whole-room check-out whose guest another desk checked out (without the card) while
// the question was open logs the guests it checked out, not those it was asked about.
TEST_P(StayJournal, CheckOutLogsTheGuestsItChecksOut)
{
    db.home->CopyLanguages();
    db.home->UseLanguage("English.ini");
    for (const bool clearCard : {true, false}) {
        SCOPED_TRACE(clearCard ? "with the card cleared" : "without the card");
        const QString card = clearCard ? "counted" : "uncounted";
        ASSERT_EQ(CheckIn(card + "0").Outcome, TIssueOutcome::Issued);
        ASSERT_EQ(Roommate(card + "1").Outcome, TIssueOutcome::Issued);
        const TCheckOutPlan plan = PlanCheckOut(DeskCardReader(), Room(kRoom101), clearCard ? -1 : 0, clearCard, true);
        ASSERT_TRUE(plan.Ready);
        ASSERT_EQ(plan.Rows.size(), 2);
        // While the question is open another desk checks one of the guests out.
        const TCheckOutPlan other = PlanCheckOut(DeskCardReader(), Room(kRoom101), clearCard ? 0 : 1, false, false);
        ASSERT_NE(other.Current.CardIndex, plan.Current.CardIndex);
        ASSERT_EQ(CarryOutCheckOut(DeskCardReader(), other).Outcome, TCheckOutOutcome::CheckedOut);
        db.Run("delete from zqLog");
        EXPECT_EQ(CarryOutCheckOut(DeskCardReader(), plan).Outcome, TCheckOutOutcome::CheckedOut);
        EXPECT_EQ(RoomState(kRoom101), "1/0");
        EXPECT_EQ(LogRows(), QStringList({LangFormat(LangText("LOG_0015"), {Room(kRoom101).RoomName, "1"})}));
    }
}

// A room whose stored numbers reach what a card carries gets no card that wraps.
TEST_P(StayJournal, GuestNumbersWithinTheCard)
{
    struct TLimitCase {
        const char* name;
        int storedNo, storedSub, checkedIn;
        TGuestCardKind kind;
    };
    const QList<TLimitCase> cases = {
        {"a stay past card number 65535", 65535, 0, 0, TGuestCardKind::CheckIn},
        {"a stored 2147483647", 2147483647, 0, 0, TGuestCardKind::CheckIn},
        {"the 256th card of a stay", 50000, 255, 1, TGuestCardKind::Roommate},
    };
    Settings().GuestCard = 1000;
    for (const TLimitCase& c : cases) {
        SCOPED_TRACE(c.name);
        db.Run("delete from zqCard");
        db.Run("insert into zqCard(card_type, card_no, subcard_no, room_code, guest_checkout, write_state) values(27, ?, ?, ?, ?, 0)",
               {c.storedNo, c.storedSub, kRoom101, c.checkedIn});
        NewGuestCard(QString("limit%1").arg(c.storedSub));
        const TGuestIssueResult r =
            IssueGuestCard(DeskCardReader(), TabRequest(kRoom101, c.kind, QDateTime::currentDateTime()));
        EXPECT_EQ(r.Outcome, TIssueOutcome::Refused);
        EXPECT_EQ(r.Reason.Key(), "CARD_MSG_0040");
        EXPECT_EQ(Count("select count(*) from zqCard"), 1);
    }
}
}  // namespace

ZV_ISSUING_VIRTUAL_CASES(StayJournal);
