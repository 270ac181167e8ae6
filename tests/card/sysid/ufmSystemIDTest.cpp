// The system identity: the shown form of the system password, and the system frame
// saving new zqSysdata generations against a real database.
#include "card/store/uSystemIdentity.h"
#include "cipher/uCipher.h"
#include "card/ui/ufmSystemID.h"
#include "config/uGlobals.h"
#include "config/uLanguage.h"
#include "config/uSettings.h"
#include "config/ui/uControls.h"
#include "db/udmMain.h"
#include "tests/common/uScriptedPrompter.h"
#include "tests/common/uTestHome.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

TEST(DisplayPassword, KnownValuesAndInverse)
{
    const struct {
        const char* key;
        const char* permutation;
        const char* mask;
        const char* shown;
    } cases[] = {
        {"FFFFFFFFFFFF", "53172064", "A55AC33C", "5AA53CC3"},  // order does not matter for equal digits
        {"01234567FFFF", "53172064", "A55AC33C", "F64DE358"},  // 53172064 ^ A55AC33C
        {"01234567", "01234567", "00000000", "01234567"},      // identity
        {"89abcdef", "76543210", "00000000", "FEDCBA98"},      // reversed, upper case
        {"01234567", "0123456", "00000000", "53172064"},       // bad permutation: the built-in one
        {"01234567", "00234567", "XYZ", "F64DE358"},           // and a bad mask too
    };
    for (const auto& c : cases) {
        const QString shown = DisplayPassword(c.key, c.permutation, c.mask);
        EXPECT_EQ(shown, c.shown) << c.key << " " << c.permutation;
        EXPECT_EQ(KeyDigitsOfDisplay(shown, c.permutation, c.mask), QString(c.key).left(8).toUpper()) << c.key;
    }
    for (const char* bad : {"", "1234567", "1234567G", "12 34567"})
        EXPECT_TRUE(KeyDigitsOfDisplay(bad, "53172064", "A55AC33C").isEmpty()) << bad;
    EXPECT_TRUE(DisplayPassword("XYZ", "53172064", "A55AC33C").isEmpty());
}

namespace {
struct TSysRow {
    int no = -1;
    QString name, id, pwd, oper;
    int pwdCtrl = -1, sysCtrl = -1;
};

class SystemFrameTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Settings().LocalDatabaseFile = home.File("hotel.db");
        dm.AllowNewDatabase(home.File("hotel.db"));
        ASSERT_TRUE(dm.ConnectDatabase(0));
        Globals().CurrentOperatorCode = "Op7";
        dm.LoadSystemData();
        OpenFrame();
    }

    void OpenFrame()
    {
        frame.reset();
        frame = std::make_unique<TfmSystemID>(&hostPanel);
        frame->InitFrame(0, 0);
    }

    template <class T>
    T* Child(const char* name) const
    {
        T* w = frame->findChild<T*>(QLatin1String(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }

    void Choose(int index) { Child<TRadioGroup>("rgSysPass")->SetItemIndex(index); }
    void TypePasswords(const QString& a, const QString& b)
    {
        Child<QLineEdit>("edtSysPass")->setText(a);
        Child<QLineEdit>("edtConPass")->setText(b);
    }
    void Save(int answer = mbYes)
    {
        prompter.Answer(answer);
        Child<QPushButton>("bbtnOK")->click();
    }

    QList<TSysRow> Rows()
    {
        QList<TSysRow> rows;
        QSqlQuery q = dm.NewQuery();
        EXPECT_TRUE(OpenSQL(q, "select sys_no,sys_name,sys_id,sys_pwd,pwd_ctrl,sys_ctrl,oper_code from zqSysdata order by sys_no"));
        while (q.next())
            rows << TSysRow{q.value(0).toInt(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString(),
                            q.value(6).toString(), q.value(4).toInt(), q.value(5).toInt()};
        return rows;
    }

    // What issuing a secret card does to the rows.
    void CarryToLocks() { ASSERT_TRUE(RunSQL("update zqSysdata set sys_ctrl = 0, pwd_ctrl = 0")); }

    TTestHome home{true};
    TScriptedPrompter prompter;
    TdmMain dm;
    QWidget hostPanel;
    std::unique_ptr<TfmSystemID> frame;
};
}  // namespace

TEST_F(SystemFrameTest, EmptyTableGetsRowZeroAndTheFrameShowsIt)
{
    const QList<TSysRow> rows = Rows();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].no, 0);
    EXPECT_EQ(rows[0].name, "Hotel");
    EXPECT_EQ(rows[0].id, Settings().DefaultSystemID);
    EXPECT_EQ(rows[0].pwdCtrl, 0);
    EXPECT_EQ(rows[0].sysCtrl, 0);
    EXPECT_EQ(Globals().SectorKey, Settings().FactoryKey);

    EXPECT_EQ(Child<QLineEdit>("edtSysName")->text(), "Hotel");
    EXPECT_EQ(Child<QLineEdit>("edtSysID")->text(), Settings().DefaultSystemID);
    for (const char* edit : {"edtSysPass", "edtConPass"}) {
        EXPECT_EQ(Child<QLineEdit>(edit)->text(), DisplayPassword(Settings().FactoryKey));
        EXPECT_FALSE(Child<QLineEdit>(edit)->isEnabled());
        EXPECT_EQ(Child<QLineEdit>(edit)->echoMode(), QLineEdit::Password);
    }
    EXPECT_EQ(Child<TRadioGroup>("rgSysPass")->ItemIndex(), 0);
    EXPECT_TRUE(Child<QCheckBox>("cbResume")->isEnabled());
    EXPECT_FALSE(Child<QCheckBox>("cbDefaultPassword")->isEnabled());
}

TEST_F(SystemFrameTest, ChangelessStillAddsAGenerationAndASecondSaveWaitsForTheSecretCard)
{
    const QString name = QString::fromUtf8("Zur 'Linde' 酒店");
    Child<QLineEdit>("edtSysName")->setText(name);
    Child<QLineEdit>("edtSysID")->setText("AB'12");
    Save();
    EXPECT_EQ(prompter.Texts(), QStringList({LangText("SYS_MSG_0002"), LangText("SYS_MSG_0004")}));
    QList<TSysRow> rows = Rows();
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[1].no, 1);
    EXPECT_EQ(rows[1].name, name);
    EXPECT_EQ(rows[1].id, "AB'12");
    EXPECT_EQ(rows[1].pwd, rows[0].pwd);
    EXPECT_EQ(rows[1].pwdCtrl, 0);
    EXPECT_EQ(rows[1].sysCtrl, 1);
    EXPECT_EQ(rows[1].oper, "Op7");
    EXPECT_EQ(Globals().SystemName, name);
    EXPECT_EQ(Globals().SystemID, "AB'12");
    EXPECT_EQ(Globals().SectorKey, Settings().FactoryKey);

    prompter.Clear();
    Save();
    EXPECT_EQ(prompter.Texts(), QStringList({LangText("SYS_MSG_0002"), LangText("SYS_MSG_0014")}));
    EXPECT_EQ(Rows().size(), 2);

    // Answering No saves nothing either, even once the change was carried.
    CarryToLocks();
    prompter.Clear();
    Save(mbNo);
    EXPECT_EQ(prompter.Texts(), QStringList(LangText("SYS_MSG_0002")));
    EXPECT_EQ(Rows().size(), 2);
}

TEST_F(SystemFrameTest, WrongPasswordsAreRefused)
{
    const struct {
        const char* password;
        const char* confirm;
    } cases[] = {{"1234567", "1234567"}, {"12345678", "12345679"}, {"", ""}};
    Choose(1);
    for (const auto& c : cases) {
        prompter.Clear();
        TypePasswords(c.password, c.confirm);
        Save();
        EXPECT_EQ(prompter.Texts(), QStringList({LangText("SYS_MSG_0002"), LangText("SYS_MSG_0003")})) << c.password;
    }
    EXPECT_EQ(Rows().size(), 1);
    EXPECT_EQ(Globals().SectorKey, Settings().FactoryKey);
}

TEST_F(SystemFrameTest, ChangeMovesTheSectorKeyAndResetBringsTheFactoryKeyBack)
{
    Choose(1);
    EXPECT_TRUE(Child<QLineEdit>("edtSysPass")->text().isEmpty());
    EXPECT_TRUE(Child<QLineEdit>("edtSysPass")->isEnabled());
    EXPECT_FALSE(Child<QCheckBox>("cbResume")->isEnabled());
    TypePasswords("1a2b3c4d", "1A2B3C4D");
    // The edits show upper case as the user types.
    QLineEdit* pass = Child<QLineEdit>("edtSysPass");
    pass->clear();
    QTest::keyClicks(pass, "1a2b-3c4dZ99");
    EXPECT_EQ(pass->text(), "1A2B3C4D");
    Save();
    ASSERT_TRUE(prompter.Shown(LangText("SYS_MSG_0004"))) << prompter.Texts().join('|').toStdString();
    const QString key = KeyDigitsOfDisplay("1A2B3C4D") + Settings().KeySuffix;
    EXPECT_EQ(Globals().SectorKey, key);
    QList<TSysRow> rows = Rows();
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[1].pwdCtrl, 1);
    EXPECT_EQ(rows[1].pwd, SysPwdOfKeyText(key, Settings().CipherKey));
    // The frame shows the new password in the shown form again.
    EXPECT_EQ(Child<QLineEdit>("edtSysPass")->text(), "1A2B3C4D");
    EXPECT_EQ(Child<TRadioGroup>("rgSysPass")->ItemIndex(), 0);

    // Reset: the default ID and the factory key, whatever the edits say.
    CarryToLocks();
    prompter.Clear();
    Child<QLineEdit>("edtSysID")->setText("OTHER");
    Choose(1);
    TypePasswords("99999999", "99999999");
    Choose(0);
    ASSERT_TRUE(Child<QCheckBox>("cbResume")->isEnabled());
    Child<QCheckBox>("cbResume")->setChecked(true);
    Save();
    ASSERT_TRUE(prompter.Shown(LangText("SYS_MSG_0004")));
    EXPECT_EQ(Globals().SectorKey, Settings().FactoryKey);
    EXPECT_EQ(Globals().SystemID, Settings().DefaultSystemID);
    rows = Rows();
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[2].no, 2);
    EXPECT_EQ(rows[2].pwdCtrl, 1);
}

TEST_F(SystemFrameTest, ChainDefaultPassword)
{
    const QString chain = Settings().ChainPassword;
    Choose(1);
    Child<QCheckBox>("cbDefaultPassword")->setChecked(true);
    EXPECT_EQ(Child<QLineEdit>("edtSysPass")->text(), chain);
    EXPECT_EQ(Child<QLineEdit>("edtConPass")->text(), chain);
    // Edited afterwards, the save still takes the chain default while the box is ticked.
    TypePasswords("11111111", "22222222");
    Save();
    ASSERT_TRUE(prompter.Shown(LangText("SYS_MSG_0004"))) << prompter.Texts().join('|').toStdString();
    EXPECT_EQ(Globals().SectorKey, KeyDigitsOfDisplay(chain) + Settings().KeySuffix);

    OpenFrame();
    EXPECT_TRUE(Child<QCheckBox>("cbDefaultPassword")->isChecked());
    EXPECT_EQ(Child<QLineEdit>("edtSysPass")->text(), chain);
}

TEST_F(SystemFrameTest, ChangelessWithAnUnreadableKeySavesNothing)
{
    ASSERT_TRUE(RunSQL("update zqSysdata set sys_pwd = 'NOTHEX'"));
    prompter.Clear();
    dm.LoadSystemData();
    EXPECT_TRUE(Globals().SectorKey.isEmpty());
    OpenFrame();
    prompter.Clear();
    Save();
    EXPECT_EQ(prompter.Texts(), QStringList({LangText("SYS_MSG_0002"), LangText("SYS_MSG_0006")}));
    EXPECT_EQ(Rows().size(), 1);
}
