// Group check-in cards issued by a desk process killed with SIGKILL at a random moment
// of its job, round after round, on both databases: whatever the moment, a card that
// carries a number has its row, no number is stored twice, and once the card check has
// settled the card on the reader (and the operator withdrawn what was not written) the
// group's rows agree with the cards confirmed: a reservation's issued count and a
// group's room count are the guest cards the room has. The figures are printed;
// ZV_KILL_ROUNDS sets the rounds per kind of group (default 8).
#include "card/types/uCardTypes.h"
#include "groups/uReservationStore.h"
#include "issuing/uCardCheck.h"
#include "issuing/uCardJournal.h"
#include "tests/groups/uGroupFixture.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QThread>

#include <cstdio>

namespace {
struct TKillFigures {
    int written = 0;        // rounds whose card carried its guest card after the kill
    int blank = 0;          // rounds whose card was still blank
    int withoutRow = 0;     // cards carrying a number that no row has
    int settledByCard = 0;  // rows left being written that the card check confirmed
    int withdrawn = 0;      // rows of cards not written, withdrawn
    int mismatches = 0;     // rooms whose group rows disagree with their cards
};

class GroupCardKills : public GroupTest {
protected:
    void SetUp() override
    {
        GroupTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        deskHome = db.home->File("desk");
        QDir().mkpath(deskHome);
        TIniFile ini(deskHome + "/Setup.ini");
        WriteToolDatabase(ini);
        ini.WriteInteger("Reader", "Type", 0);
        ini.WriteInteger("Card", "GuestCard", 255);
        ASSERT_TRUE(ini.UpdateFile());
    }

    static int Rounds()
    {
        const int asked = qEnvironmentVariableIntValue("ZV_KILL_ROUNDS");
        return asked > 0 ? asked : 8;
    }

    // One desk process issuing one card of the room, killed after `killAfterMs` (or
    // done before it).
    void RunDesk(const QStringList& groupArgs, const QString& roomCode, const QString& card, int killAfterMs, int round)
    {
        const QString go = db.home->File(QString("go%1").arg(round));
        QProcess desk;
        desk.start(QStringLiteral(ZV_GROUP_DESK),
                   QStringList{"--home", deskHome, "--checkin", roomCode, "--card", card, "--go", go} + groupArgs);
        ASSERT_TRUE(desk.waitForReadyRead(30000)) << desk.readAllStandardError().toStdString();
        ASSERT_EQ(desk.readLine().trimmed(), "ready");
        QFile start(go);
        ASSERT_TRUE(start.open(QIODevice::WriteOnly));
        start.close();
        if (!desk.waitForFinished(killAfterMs)) {
            desk.kill();
            ASSERT_TRUE(desk.waitForFinished(30000));
        }
    }

    // The card after the kill: its row is there, and the card check settles it.
    void CheckAndSettle(const QString& card, const QString& roomCode, TKillFigures& f)
    {
        QString error;
        ASSERT_TRUE(TVirtualReader().PutCard(card, &error)) << qPrintable(error);
        ASSERT_EQ(ReadCardWithStoredKeys(DeskCardReader(), kReadOrdinary, false, LastReadCard()), 0);
        const uint8_t* header = ReadBlock(0);
        if (header[2] != kGuestCardType) {
            ++f.blank;
        } else {
            ++f.written;
            const TCardTypeInfo* info = CardTypeInfo(kGuestCardType);
            ASSERT_NE(info, nullptr);
            const int no = ReadField(header, *info, THeaderField::CardNo);
            const int sub = ReadField(header, *info, THeaderField::SubNo);
            const QString row = "select count(*) from zqCard where card_type = 27 and room_code = ? and card_no = ?"
                                " and subcard_no = ?";
            if (Count(row, {roomCode, no, sub}) != 1) ++f.withoutRow;
            if (Count(row + " and write_state <> 0", {roomCode, no, sub}) == 1) ++f.settledByCard;
            TCardCheck check;
            SettleAndExplainCard(header, &check);
        }
        QList<TPendingCard> pending;
        ASSERT_TRUE(ReadPendingCards(&pending));
        for (const TPendingCard& p : pending) {
            EXPECT_EQ(ResolvePendingCard(p, TPendingAnswer::Withdraw).Key(), "CARD_MSG_0152");
            ++f.withdrawn;
        }
    }

    // The guest cards confirmed for a room.
    int CardsOf(const QString& roomCode)
    {
        return Count("select count(*) from zqCard where card_type = 27 and room_code = ? and write_state = 0"
                     " and guest_checkout = 1",
                     {roomCode});
    }

    // The group's rows of each room against its confirmed cards, and one group row.
    void CompareGroupRows(const QStringList& rooms, int preNo, int chiNo, TKillFigures& f)
    {
        const int groups = preNo > 0 ? Count("select count(*) from zqOccgroup where book_no = ?", {preNo})
                                     : Count("select count(*) from zqOccgroup where chi_no = ?", {chiNo});
        if (groups != 1) {
            ++f.mismatches;
            ADD_FAILURE() << groups << " group rows";
        }
        for (const QString& code : rooms) {
            const int cards = CardsOf(code);
            const int occ = Count("select coalesce(max(guest_count), 0) from zqOccRoom where room_code = ?", {code});
            bool agrees = occ == cards;
            if (preNo > 0)
                agrees = agrees && Count("select checkin_count from zqpreRoom where pre_no = ? and pre_roomcode = ?",
                                         {preNo, code}) == cards;
            if (!agrees) {
                ++f.mismatches;
                ADD_FAILURE() << "room " << code.toStdString() << ": " << cards << " cards, group count " << occ;
            }
        }
    }

    void Report(const char* kind, const TKillFigures& f, int rounds)
    {
        const int twice = Count("select count(*) from (select room_code, card_no, subcard_no from zqCard where card_type = 27"
                                " group by room_code, card_no, subcard_no having count(*) > 1) t");
        std::printf("group card kills (%s, %s, %d rounds): written %d, blank %d, cards without a row %d,"
                    " numbers stored twice %d, rows settled by the card %d, withdrawn %d, group mismatches %d\n",
                    BackendName(Backend()).c_str(), kind, rounds, f.written, f.blank, f.withoutRow, twice,
                    f.settledByCard, f.withdrawn, f.mismatches);
        EXPECT_EQ(f.withoutRow, 0);
        EXPECT_EQ(twice, 0);
        EXPECT_EQ(f.mismatches, 0);
        EXPECT_EQ(f.written + f.blank, rounds);
    }

    QString deskHome;
};

INSTANTIATE_TEST_SUITE_P(Cards, GroupCardKills,
                         ::testing::Combine(::testing::Values(TBackend::Sqlite, TBackend::Postgres), ::testing::Values(0)),
                         TIssuingParamName());
}  // namespace

TEST_P(GroupCardKills, KilledDesksLeaveGroupRowsThatMatchTheirCards)
{
    const QStringList reserved{CodeOfRoom("N101"), CodeOfRoom("N102"), CodeOfRoom("N103")};
    const QStringList walkIn{CodeOfRoom("S101"), CodeOfRoom("S102"), CodeOfRoom("S103")};
    TReservation r;
    r.GroupName = "Tour";
    r.Days = 1;
    QList<TRoomChoice> choices;
    for (const QString& code : reserved) choices.append({code, 255});
    const TBookResult booked = BookGroup(r, choices);
    ASSERT_EQ(booked.Outcome, TBookOutcome::Booked);
    const int rounds = Rounds();
    const struct {
        const char* kind;
        QStringList args;
        QStringList rooms;
        int preNo;
        int chiNo;
    } kinds[] = {{"reservation", {"--reservation", QString::number(booked.PreNo)}, reserved, booked.PreNo, 0},
                 {"normal group", {"--normal", "7"}, walkIn, 0, 7}};
    for (const auto& k : kinds) {
        SCOPED_TRACE(k.kind);
        TKillFigures f;
        for (int round = 0; round < rounds; ++round) {
            const QString card = db.home->File(QString("%1-%2.mfd").arg(k.preNo).arg(round));
            QString error;
            ASSERT_TRUE(TCardDump::Save(card, TCardDump::NewBlank(true), &error)) << qPrintable(error);
            // Over the whole job: the check-in's reads, the write and the pause before the confirmation.
            const int killAfter = QRandomGenerator::global()->bounded(450);
            const QString room = k.rooms[round % k.rooms.size()];
            RunDesk(k.args, room, card, killAfter, round);
            if (HasFatalFailure()) return;
            CheckAndSettle(card, room, f);
            if (HasFatalFailure()) return;
        }
        CompareGroupRows(k.rooms, k.preNo, k.chiNo, f);
        Report(k.kind, f, rounds);
    }
}
