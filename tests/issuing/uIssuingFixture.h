#pragma once
// The issuing tests: a fresh database on SQLite or PostgreSQL and a blank card on the
// reader of either card model (0 the virtual encoder, 1 the NFC encoder on the PN532
// emulator), the current operator logged in and every box recorded and answered.
#include "card/device/uCardDump.h"
#include "card/device/uVirtualReader.h"
#include "card/layout/uCardImage.h"
#include "card/store/uCardOperations.h"
#include "card/uCardDevice.h"
#include "config/uGlobals.h"
#include "config/uIniFile.h"
#include "config/uPrompter.h"
#include "config/uSettings.h"
#include "issuing/uCardIssue.h"
#include "tests/card/device/uEmulatedReader.h"
#include "tests/card/store/uCardStoreDb.h"

#include <QSqlQuery>
#include <QSqlRecord>

#include <memory>
#include <tuple>

// A staff or function card issued as the card frame issues it: the result's message
// shown through the prompter.
inline TIssueResult DeskIssueCard(const TCardRequest& request, TCardInfo& info)
{
    TIssueResult r = PreparedResult(request, info);
    if (r.Outcome == TIssueOutcome::Issued && AskQuestion(IssueQuestion(request.CardType), mbOK | mbCancel, mbOK) != mbOK)
        r.Outcome = TIssueOutcome::Cancelled;
    if (r.Outcome == TIssueOutcome::Issued) r = IssueCard(DeskCardReader(), request, info);
    ShowOutcome(r.Reason);
    return r;
}

using TIssuingParam = std::tuple<TBackend, int>;

struct TIssuingParamName {
    std::string operator()(const ::testing::TestParamInfo<TIssuingParam>& info) const
    {
        return BackendName(std::get<0>(info.param)) + (std::get<1>(info.param) == 0 ? "_Virtual" : "_Pn532");
    }
};

#define ZV_ISSUING_CASES(suite)                                                                               \
    INSTANTIATE_TEST_SUITE_P(Cards, suite,                                                                  \
                             ::testing::Combine(::testing::Values(TBackend::Sqlite, TBackend::Postgres),     \
                                                ::testing::Values(0, 1)),                                   \
                             TIssuingParamName())

class IssuingTest : public ::testing::TestWithParam<TIssuingParam> {
protected:
    void SetUp() override
    {
        ZV_REQUIRE_BACKEND(Backend());
        SetCardPauseScale(0);
        ASSERT_TRUE(db.Open(database)) << "cannot open the test database";
        // A job these tests stop is one left by a program that died, listed at once.
        Settings().PendingAfter = 0;
        Globals().CurrentOperatorCode = QStringLiteral("1234");
        cardFile = db.home->File("card.mfd");
        NewCard();
    }
    void TearDown() override
    {
        emulator.reset();
        SetCardPauseScale(1);
    }

    TBackend Backend() const { return std::get<0>(GetParam()); }
    int Model() const { return std::get<1>(GetParam()); }

    // A blank 4K card (1K with large false) on the reader of the model under test. On the PN532 the new
    // card goes into the field of the emulator already running: a reader a window or
    // job opened keeps its serial device, as at a real desk where one card is taken off
    // and the next put on (a new emulator would have another pseudo-terminal, and the
    // old path may or may not be given out again).
    void NewCard(bool large = true)
    {
        QString error;
        ASSERT_TRUE(TCardDump::Save(cardFile, TCardDump::NewBlank(large), &error)) << qPrintable(error);
        if (emulator && emulator->Ok()) {
            std::string loadError;
            ASSERT_TRUE(emulator->Emulator().LoadCard(cardFile.toStdString(), &loadError)) << loadError;
            emulator->Emulator().SetRefuseWrites(false);
            emulator->Emulator().SetCardPresent(true);
            return;
        }
        emulator.reset();
        if (Model() == 0) {
            Settings().ReaderType = 0;
            ASSERT_TRUE(TVirtualReader().PutCard(cardFile, &error)) << qPrintable(error);
        } else {
            emulator = std::make_unique<TEmulatedReader>(cardFile);
            ASSERT_TRUE(emulator->Ok()) << qPrintable(emulator->Error());
        }
    }
    void TakeCardAway()
    {
        if (emulator)
            emulator->Emulator().SetCardPresent(false);
        else
            TVirtualReader().TakeCard(nullptr);
    }
    QByteArray Dump() const
    {
        QByteArray dump;
        QString error;
        EXPECT_TRUE(TCardDump::Load(cardFile, dump, &error)) << qPrintable(error);
        return dump;
    }
    // The header block of the card on the reader, read back through ReadCard.
    QByteArray ReadHeader()
    {
        if (ReadCardWithStoredKeys(DeskCardReader(), kReadOrdinary, false, LastReadCard()) != 0) return {};
        return QByteArray(reinterpret_cast<const char*>(ReadBlock(0)), 16);
    }

    // A statement that RunSQL refuses on purpose (a trigger body holds ";").
    void RawExec(const QString& sql)
    {
        QSqlQuery q(db.dm->Connection());
        ASSERT_TRUE(q.exec(sql)) << sql.toStdString();
    }

    int Count(const QString& sql, const QVariantList& params = {})
    {
        QSqlQuery q = db.dm->NewQuery();
        EXPECT_TRUE(db.dm->OpenSQL(q, sql, params)) << sql.toStdString();
        return q.next() ? q.value(0).toInt() : -1;
    }
    // A program folder's Setup.ini for a tool run as its own process: this test's
    // database, no login prompt (the tool logs in with --operator).
    void WriteToolDatabase(TIniFile& ini)
    {
        database.WriteDatabaseKeys(ini, Settings().LocalDatabaseFile);
        ini.WriteBool("Startup", "LoginPrompt", false);
        ini.WriteInteger("Card", "PendingAfter", 0);
    }
    // The operator log's rows in the order they were written.
    QStringList LogRows()
    {
        QStringList rows;
        QSqlQuery q = db.dm->NewQuery();
        EXPECT_TRUE(db.dm->OpenSQL(q, "select log_description from zqLog order by log_index"));
        while (q.next()) rows << q.value(0).toString();
        return rows;
    }
    // The zqCard rows as "type/no/sub" in insertion order.
    QStringList CardRows()
    {
        QStringList rows;
        QSqlQuery q = db.dm->NewQuery();
        EXPECT_TRUE(db.dm->OpenSQL(q, "select card_type, card_no, subcard_no from zqCard order by card_index"));
        while (q.next()) rows << QString("%1/%2/%3").arg(q.value(0).toInt()).arg(q.value(1).toInt()).arg(q.value(2).toInt());
        return rows;
    }
    QVariantMap LastRow()
    {
        QVariantMap row;
        QSqlQuery q = db.dm->NewQuery();
        EXPECT_TRUE(db.dm->OpenSQL(q, "select * from zqCard order by card_index desc limit 1"));
        if (q.next())
            for (int i = 0; i < q.record().count(); ++i) row[q.record().fieldName(i).toLower()] = q.value(i);
        return row;
    }

    TBackendDatabase database{std::get<0>(GetParam())};
    TCardStoreDb db;
    QString cardFile;
    std::unique_ptr<TEmulatedReader> emulator;
};

// A suite whose cards behave alike on both card models: the virtual encoder only.
#define ZV_ISSUING_VIRTUAL_CASES(suite)                                                                       \
    INSTANTIATE_TEST_SUITE_P(Cards, suite,                                                                  \
                             ::testing::Combine(::testing::Values(TBackend::Sqlite, TBackend::Postgres),     \
                                                ::testing::Values(0)),                                      \
                             TIssuingParamName())
