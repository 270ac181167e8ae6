// One failed statement, said once wherever it happens: a column the guest card needs
// is gone (a column: start-up, which looks at the table, still finds it). The desk shows its reason in one box, the command line prints it once on
// stderr and exits 1, the key service answers it as the reason of its refusal. The
// reason is the data module's message with the driver's own words below it.
#include "cipher/uCipher.h"
#include "config/uIniFile.h"
#include "config/uLanguage.h"
#include "issuing/ui/ufrmGuestCard.h"
#include "pms/uPmsKeys.h"
#include "tests/issuing/uStayFixture.h"

#include <QLineEdit>
#include <QProcess>
#include <QPushButton>

namespace {
class FailureOnce : public StayTest {
protected:
    void SetUp() override
    {
        StayTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        // The default operator as start-up makes it (its password is its code).
        db.Run("delete from zqOperator");
        db.dm->EnsureDefaultRows();
        toolHome = db.home->File("desk");
        QDir().mkpath(toolHome);
        TIniFile ini(toolHome + "/Setup.ini");
        WriteToolDatabase(ini);
        ini.WriteInteger("Reader", "Type", Model());
        ASSERT_TRUE(ini.UpdateFile());
        QFile reader(toolHome + "/VirtualReader.txt");
        ASSERT_TRUE(reader.open(QIODevice::WriteOnly));
        reader.write(cardFile.toUtf8());
    }
    // zuvuri-card as the desk's operator; its exit code and what it wrote on stderr.
    std::pair<int, QString> Tool(const QStringList& args)
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("ZUVURI_PASSWORD", Settings().DefaultOperator);
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(ZV_CARD_TOOL), QStringList{"--home", toolHome} + args);
        p.closeWriteChannel();
        if (!p.waitForFinished(120000)) return {-1, QString()};
        return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -2, QString::fromUtf8(p.readAllStandardError())};
    }
    QString toolHome;
};

TEST_P(FailureOnce, ABrokenTableIsSaidOnceOnTheDeskTheCommandLineAndByTheKeyService)
{
    db.Run("alter table zqCard rename column guest_checkout to checkout_away");

    // The desk: one box, the error's.
    db.prompter->Clear();
    {
        TfrmGuestCard dlg;
        dlg.edtRoomName->setText("101");
        ASSERT_TRUE(dlg.bbtnIssue->isEnabled());
        dlg.bbtnIssue->click();
    }
    ASSERT_EQ(db.prompter->boxes.size(), 1) << db.prompter->Texts().join(" | ").toStdString();
    EXPECT_EQ(db.prompter->boxes[0].kind, TMsgKind::Error);
    const QString reason = db.prompter->boxes[0].text;
    const QString lead = LangText("DB_MSG_0002") + "\n";
    ASSERT_TRUE(reason.startsWith(lead)) << reason.toStdString();
    const QString driverWords = reason.mid(lead.size());
    EXPECT_TRUE(driverWords.contains("guest_checkout", Qt::CaseInsensitive)) << driverWords.toStdString();

    // The command line: the same driver's words once on stderr, exit 1, no card row.
    const auto [exitCode, err] = Tool({"guest", "checkin", "--room", "101", "--days", "1", "--operator",
                                       Settings().DefaultOperator, "--yes"});
    EXPECT_EQ(exitCode, 1) << err.toStdString();
    EXPECT_EQ(err.count(driverWords.section('\n', 0, 0)), 1) << err.toStdString();

    // The key service: the refusal's reason is the desk's box, word for word (but the
    // name the server gave its prepared statement).
    TKeyStep step;
    step.Request.Type = "KR";
    step.Request.Room = "101";
    step.Request.Departure = QDate::currentDate().addDays(2);
    const TKeyOutcome answered = CheckNextKey(step);
    EXPECT_EQ(answered.Status, TKeyStatus::Refused);
    EXPECT_EQ(answered.ReasonKey, "DB_MSG_0002");
    EXPECT_EQ(answered.Reason.section('\n', 0, 1), reason.section('\n', 0, 1));
    EXPECT_EQ(db.prompter->boxes.size(), 1);

    db.Run("alter table zqCard rename column checkout_away to guest_checkout");
    EXPECT_TRUE(CardRows().isEmpty());
}

ZV_ISSUING_VIRTUAL_CASES(FailureOnce);

// Every answer but OK says why, whatever outcome it came from.
TEST(KeyOutcome, ARefusalNeverHasAnEmptyReason)
{
    for (TKeyStatus status : {TKeyStatus::Refused, TKeyStatus::Busy, TKeyStatus::UnknownRoom}) {
        for (const TOutcome& why : {TOutcome(), TOutcome().As(TOutcomeKind::Failed), TOutcome::Failed(QString())}) {
            const TKeyOutcome o = KeyOutcome(status, why);
            EXPECT_EQ(o.ReasonKey, "PMS_MSG_3009");
            EXPECT_FALSE(o.Reason.trimmed().isEmpty());
        }
        const TKeyOutcome said = KeyOutcome(status, TOutcome::Refused("CARD_MSG_0051"));
        EXPECT_EQ(said.ReasonKey, "CARD_MSG_0051");
        EXPECT_EQ(said.Reason, LangText("CARD_MSG_0051"));
    }
    EXPECT_TRUE(KeyOutcome(TKeyStatus::Ok).Reason.isEmpty());
}
}  // namespace
