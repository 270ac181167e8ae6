// Adding an operator when the operators cannot be read, on both kinds of database:
// zqOperator becomes a view whose rows cannot be read but which still takes new
// rows, so only the checks before the insert can stop a duplicate name.
#include "operators/uOperatorAdmin.h"
#include "operators/uOperatorStore.h"

#include "config/uSettings.h"
#include "db/udmMain.h"
#include "tests/common/uScriptedPrompter.h"
#include "tests/common/uBackend.h"
#include "tests/common/uTestHome.h"

#include <QSqlQuery>
#include <gtest/gtest.h>

namespace {
class OperatorAdminTest : public TBackendTest {
protected:
    void SetUp() override
    {
        TBackendTest::SetUp();
        if (IsSkipped())
            return;
        ASSERT_TRUE(database.Open(dm, home.File("hotel.db")));
        dm.EnsureDefaultRows();
        prompter.Clear();
    }

    // The rows move to zqOperatorRows; reading zqOperator fails with a run-time error
    // (the absolute value of the smallest 64-bit integer), inserting into it goes on.
    void MakeOperatorsUnreadable()
    {
        for (const char* sql : {"alter table zqOperator rename to zqOperatorRows",
                                "create view zqOperator as select * from zqOperatorRows"
                                " where abs(-9223372036854775807 - 1) > 0"})
            ASSERT_TRUE(dm.RunSQL(sql)) << sql;
        // The trigger's body has statements of its own, which the data module refuses.
        if (!Server()) {
            QSqlQuery trigger = dm.NewQuery();
            ASSERT_TRUE(trigger.exec("create trigger zqOperatorInsert instead of insert on zqOperator begin"
                                     " insert into zqOperatorRows(oper_code, oper_name, oper_pwd, oper_popedom)"
                                     " values(new.oper_code, new.oper_name, new.oper_pwd, new.oper_popedom); end"));
        }
        QSqlQuery q = dm.NewQuery();
        ASSERT_FALSE(q.exec("select oper_name from zqOperator"));
    }

    QStringList StoredNames()
    {
        QStringList names;
        QSqlQuery q = dm.NewQuery();
        EXPECT_TRUE(dm.OpenSQL(q, "select oper_name from zqOperatorRows order by oper_code"));
        while (q.next())
            names << q.value(0).toString();
        return names;
    }

    TTestHome home;
    TScriptedPrompter prompter;
    TdmMain dm;
};

TEST_P(OperatorAdminTest, AnUnreadableNameCheckStopsTheAdd)
{
    MakeOperatorsUnreadable();
    const QString taken = Settings().DefaultOperator;  // the default operator's name is its code
    ASSERT_EQ(StoredNames(), QStringList(taken));

    EXPECT_EQ(TOperatorAdmin::NameTaken(taken.toLower()), TNameCheck::Failed);
    prompter.Clear();
    const TStoreAnswer<TOperatorEdit> added = TOperatorAdmin::Add("Op7", taken.toLower(), QString(60, '1'));
    EXPECT_EQ(added, TOperatorEdit::Failed);
    EXPECT_EQ(StoredNames(), QStringList(taken));
    // The look-up's failure, not one of a statement that should not have run; no box.
    EXPECT_TRUE(prompter.boxes.isEmpty());
    EXPECT_EQ(MessageKeys(added.Outcome()), QStringList({"DB_MSG_0002"}));
}

TEST_P(OperatorAdminTest, AnUnreadableOperatorTableIsAFailureNotAnUnknownCode)
{
    MakeOperatorsUnreadable();
    const QString code = Settings().DefaultOperator;
    TOperatorRow row;
    EXPECT_EQ(FindOperator(code, &row), TFind::Failed);
    EXPECT_EQ(TOperatorAdmin::Modify(code, "Night desk", QString(60, '1')), TOperatorEdit::Failed);
    EXPECT_EQ(TOperatorAdmin::Delete(code, QString()), TOperatorEdit::Failed);
    QString popedom;
    EXPECT_EQ(CheckLogin(code, code, &row, &popedom), TLoginCheck::Failed);
    EXPECT_EQ(StoredNames(), QStringList(code));
    for (const QString& text : prompter.Texts())
        EXPECT_TRUE(text.startsWith("DB_MSG_0002")) << text.toStdString();
}

ZV_BOTH_BACKENDS(OperatorAdminTest);
}  // namespace
