// The data module against a real database: the local SQLite file and, when the test
// server is configured (ZV_PG_*), PostgreSQL. Every case of DataModuleTest runs on both.
#include "db/udmMain.h"

#include "cipher/uCipher.h"
#include "cipher/uPasswordHash.h"
#include "config/uGlobals.h"
#include "config/uIniFile.h"
#include "config/uLanguage.h"
#include "config/uSettings.h"
#include "tests/common/uBackend.h"
#include "tests/common/uScriptedPrompter.h"
#include "tests/common/uTestHome.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QSqlQuery>
#include <QSqlRecord>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// Every table and its columns in the order rows are appended or inserted.
const QList<QPair<QString, QStringList>>& ExpectedSchema()
{
    // The order of the columns matters here, not the order of the tables:
    // FirstStartCreatesEveryTableAndTheDefaultRows compares TableFields with each list by ==, so a
    // column moved in a creation script fails the test even if none is missing. Rows for zqRoom
    // and zqLift are inserted by position and rely on the same order.
    static const QList<QPair<QString, QStringList>> schema{
        {"zqSysdata", {"sys_no", "sys_name", "sys_id", "sys_pwd", "pwd_ctrl", "sys_ctrl", "oper_code", "oper_time"}},
        {"zqOperator", {"oper_code", "oper_name", "oper_pwd", "oper_popedom"}},
        {"zqBlock", {"block_no", "block_name"}},
        {"zqRoomType", {"roomtype_no", "roomtype_name"}},
        {"zqRoom", {"block_no", "floor_no", "room_code", "room_name", "room_status", "guest_count", "lock_no", "lock_type",
                    "lock_range", "room_memo1", "room_memo2", "passage", "room_memo3", "roomtype_no"}},
        {"zqTimeSection", {"section_no", "section_name", "section_code"}},
        {"zqRoomSection", {"section_no", "section_name", "section_code"}},
        {"zqBase", {"base_no", "base_name", "base_type"}},
        {"zqEmployee", {"emp_no", "emp_code", "emp_name", "emp_sex", "emp_cardno", "dept_no", "emp_phone", "emp_address"}},
        {"zqLift", {"lift_no", "lift_name", "begin_addr", "end_addr", "block_no", "lift_memo1", "time_section", "lift_memo2",
                    "control_floor", "lift_memo3", "lift_memo4"}},
        {"zqLift_ctrldoors", {"lift_no", "lock_no", "ctrl_code"}},
        {"zqCard", {"card_index", "card_type", "card_no", "subcard_no", "emp_no", "emp_name", "room_code", "floor_no",
                    "commondoor_start", "commondoor_end", "apartment_start", "apartment_end", "time_section",
                    "room_section", "expire_time", "card_status", "card_passage", "card_temporary", "card_clear",
                    "oper_code", "oper_time", "guest_consumption", "guest_checkintime", "guest_checkout", "guest_days",
                    "guest_sex", "guest_old", "guest_passport", "guest_nationality", "guest_city", "guest_address",
                    "guest_memo", "disabler_id", "disabled_time", "write_state", "write_detail", "write_expire", "write_group", "write_time"}},
        {"zqBlackList", {"card_type", "card_no", "subcard_no"}},
        {"zqOpenRecord", {"open_index", "room_code", "card_type", "card_no", "subcard_no", "card_holder", "open_flag",
                          "open_time", "card_lockno", "oper_name", "oper_time"}},
        {"zqEntry", {"open_index", "room_code", "card_type", "card_no", "subcard_no", "card_holder", "open_flag",
                     "open_time", "card_lockno", "oper_name", "oper_time"}},
        {"zqpatrols", {"patrol_index", "card_type", "card_no", "subcard_no", "card_holder", "room_code", "patrol_flag",
                       "patrol_time"}},
        {"zqpatrolrecords", {"patrol_index", "card_type", "card_no", "subcard_no", "card_holder", "room_code",
                             "patrol_flag", "patrol_time"}},
        {"zqPregroup", {"pre_no", "group_name", "group_contact", "group_tel", "guest_count", "pre_time", "pre_date",
                        "cer_sort", "cer_no", "per_flag"}},
        {"zqpreRoom", {"pre_no", "pre_blockname", "pre_floorno", "pre_roomname", "pre_lockno", "pre_roomstatus",
                       "pre_roomcode", "pre_count", "checkin_count"}},
        {"zqOccgroup", {"chi_no", "group_name", "group_contact", "group_tel", "guest_count", "begin_time", "end_time",
                        "cer_sort", "cer_no", "chi_flag", "book_no"}},
        {"zqOccRoom", {"chi_no", "block_name", "floor_no", "room_name", "room_code", "guest_count", "lock_no"}},
        {"zqLog", {"log_index", "log_time", "log_description", "log_operator", "log_computer"}},
        {"zqApiToken", {"token_name", "token_hash", "oper_code", "token_rights", "created_time", "revoked_time"}},
    };
    return schema;
}

// One value of a one-row, one-column query (an invalid QVariant when it fails).
QVariant Scalar(TdmMain& dm, const QString& sql, const QVariantList& params = {})
{
    // A query that fails and a query without a row both end in an invalid QVariant. Its toInt() is
    // 0 and its toString() is empty, so a caller that has to tell "no answer" from a stored 0 must
    // look at the QVariant itself.
    QSqlQuery q = dm.NewQuery();
    if (!dm.OpenSQL(q, sql, params) || !q.next())
        return QVariant();
    return q.value(0);
}

// The table name is joined into the text because SQL takes no bound parameter in the place of a
// table name. Pass a fixed name from the test, not data.
int RowCount(TdmMain& dm, const QString& table)
{
    return Scalar(dm, "select count(*) from " + table).toInt();
}

// The program folder's settings name the database; start-up creates it.
class DataModuleTest : public TBackendTest {
protected:
    void SetUp() override
    {
        TBackendTest::SetUp();
        // A skip in the base SetUp leaves only that function, so the state has to be asked for
        // here. Without this return the fixture would go on to write settings for a database kind
        // that is not there.
        if (IsSkipped())
            return;
        home = std::make_unique<TTestHome>();
        prompter = std::make_unique<TScriptedPrompter>();
        TIniFile ini(home->File("Setup.ini"));
        ini.WriteBool("Startup", "LoginPrompt", false);
        // The server needs its address and login in Setup.ini and the creation script in the
        // program folder. The local kind needs only type 2, with which start-up puts diZora56.db
        // into the program folder, as the first test checks.
        if (Server()) {
            database.WriteServerKeys(ini);
            QFile::copy(SourcePath("db/schema/diZora56.dat"), home->File("diZora56.dat"));
        } else {
            ini.WriteInteger("DataBase", "type", 2);
        }
        ini.UpdateFile();
        dm = std::make_unique<TdmMain>();
        // The settings file is there, so this is no first start: the missing database
        // is made only after the question, answered Yes here.
        prompter->Answer(mbYes);
    }
    // googletest also calls this after a skipped SetUp, when dm is still null; reset() then does
    // nothing. Otherwise the module goes while the prompter, the home folder and the base class's
    // database still exist.
    void TearDown() override { dm.reset(); }
    // Creates the data module as start-up does and expects it to come up without a box
    // but the creation question (counted in questions).
    void StartUp()
    {
        // StartUp returns void because a failing ASSERT_ macro leaves its function with a plain
        // return. The texts of the boxes are added to the message, since Create itself says only
        // true or false.
        ASSERT_TRUE(dm->Create()) << prompter->Texts().join(" | ").toStdString();
        for (const TMessageRequest& box : prompter->boxes) {
            ASSERT_EQ(box.kind, TMsgKind::Question) << box.text.toStdString();
            ASSERT_TRUE(box.text.startsWith(LangText("DB_MSG_0009"))) << box.text.toStdString();
            EXPECT_EQ(box.defaultButton, mbNo);
            ++questions;
        }
        // The boxes of start-up are dropped here so that a later check for an empty list sees just
        // what the test itself caused. What is worth keeping of them is the number in questions.
        prompter->Clear();
        ASSERT_EQ(dm->IsServer(), Server());
    }
    // Adds up over several StartUp calls in one test:
    // LaterStartsKeepTheDataAndRestoreMissingDefaults starts twice and expects 1 in total, which
    // shows that the second start asked nothing.
    int questions = 0;

    // Members are destroyed in the reverse of this order: the module first, then the prompter,
    // then the folder that holds the settings and the local database. Keep dm last when adding
    // members.
    std::unique_ptr<TTestHome> home;
    std::unique_ptr<TScriptedPrompter> prompter;
    std::unique_ptr<TdmMain> dm;
};

TEST_P(DataModuleTest, FirstStartCreatesEveryTableAndTheDefaultRows)
{
    StartUp();
    // Exactly one question, because SetUp has written Setup.ini and the database is missing. On a
    // real first start, without that file, there would be none.
    EXPECT_EQ(questions, 1);
    for (const auto& table : ExpectedSchema()) {
        // The name is asked for in upper case although the schema writes it in mixed case, so
        // TableExists has to ignore letter case on both kinds of database.
        EXPECT_TRUE(dm->TableExists(table.first.toUpper())) << table.first.toStdString();
        EXPECT_EQ(dm->TableFields(table.first), table.second) << table.first.toStdString();
    }
    // Only the local kind has a file to look at. It must lie in the program folder, and masking
    // its permissions with the group and other bits must leave 0, so that no other account can
    // read or write the hotel's data.
    if (!Server()) {
        const QFileInfo file(Settings().LocalDatabaseFile);
        EXPECT_EQ(file.absolutePath(), QFileInfo(home->Path()).absoluteFilePath());
        EXPECT_EQ(file.fileName(), "diZora56.db");
        EXPECT_EQ(file.permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther), 0);
    }

    const TSettings& s = Settings();
    QSqlQuery q = dm->NewQuery();
    ASSERT_TRUE(dm->OpenSQL(q, "select * from zqSysdata"));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(FieldValue(q, "sys_no").toInt(), 0);
    EXPECT_EQ(FieldValue(q, "SYS_NAME").toString(), "Hotel");
    EXPECT_EQ(FieldValue(q, "sys_id").toString(), s.DefaultSystemID);
    // The column holds the enciphered form of the factory key, made with the cipher key from the
    // settings, and not the key itself. The plain key is expected further down in
    // Globals().SectorKey, so the two checks together cover the way into the table and back.
    EXPECT_EQ(FieldValue(q, "sys_pwd").toString(), SysPwdOfKeyText(s.FactoryKey, s.CipherKey));
    EXPECT_EQ(FieldValue(q, "pwd_ctrl").toInt(), 0);
    EXPECT_EQ(FieldValue(q, "sys_ctrl").toInt(), 0);
    EXPECT_EQ(FieldValue(q, "oper_time").toString().size(), 19);
    EXPECT_FALSE(q.next());
    // Start-up has to load the row as well as insert it. These values are read from memory, and a
    // module that only wrote the defaults would fail here while the checks of the table still
    // passed.
    EXPECT_EQ(Globals().SystemName, "Hotel");
    EXPECT_EQ(Globals().SystemID, s.DefaultSystemID);
    EXPECT_EQ(Globals().SectorKey, s.FactoryKey);

    ASSERT_TRUE(dm->OpenSQL(q, "select section_no, section_name, section_code from zqTimeSection"));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toInt(), 0);
    EXPECT_EQ(q.value(1).toString(), "TimeSection0");
    EXPECT_EQ(q.value(2).toString(), "00002400");
    ASSERT_TRUE(dm->OpenSQL(q, "select section_no, section_name, section_code from zqRoomSection"));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toInt(), 0);
    EXPECT_EQ(q.value(1).toString(), "RoomSection0");
    EXPECT_EQ(q.value(2).toString(), "0000065535");

    ASSERT_TRUE(dm->OpenSQL(q, "select * from zqOperator"));
    ASSERT_TRUE(q.next());
    // Code, name and first password of the default operator are the same text. The stored password
    // is checked through VerifyOperatorPassword and not by comparing texts, and the second call,
    // with an "x" added, shows that a wrong password is refused.
    const QString code = s.DefaultOperator;
    EXPECT_EQ(FieldValue(q, "oper_code").toString(), code);
    EXPECT_EQ(FieldValue(q, "oper_name").toString(), code);
    EXPECT_TRUE(VerifyOperatorPassword(FieldValue(q, "oper_pwd").toString(), code, code));
    EXPECT_FALSE(VerifyOperatorPassword(FieldValue(q, "oper_pwd").toString(), code, code + "x"));
    bool ok = false;
    // The text is decoded with the operator's code as its key and must give sixty '1' characters.
    // The ok flag is checked apart from the text, since it is the decoder's own word on whether
    // the stored value could be read.
    EXPECT_EQ(DecodeOperatorText(FieldValue(q, "oper_popedom").toString(), code, &ok), QString(60, '1'));
    EXPECT_TRUE(ok);
    EXPECT_FALSE(q.next());
}

TEST_P(DataModuleTest, AppendedRowsLandInTheirColumnsAndCountersNumberThem)
{
    StartUp();
    // Rooms and lifts are appended by position.
    ASSERT_TRUE(dm->RunSQL("insert into zqRoom values(?,?,?,?,0,0,?,0,'',0,0,?,'',?)",
                           {1, 2, "001002003000", "R203", 4611, 170, 3}));
    QSqlQuery q = dm->NewQuery();
    ASSERT_TRUE(dm->OpenSQL(q, "select room_code, room_name, lock_no, passage, roomtype_no from zqRoom"));
    ASSERT_TRUE(q.next());
    // The seven bound values fill positions 1 to 4, 7, 12 and 14 of the fourteen columns: 4611
    // must come back as lock_no, 170 as passage and 3 as roomtype_no. A column added or moved in
    // the middle of zqRoom would shift them.
    EXPECT_EQ(q.value(0).toString(), "001002003000");
    EXPECT_EQ(q.value(1).toString(), "R203");
    EXPECT_EQ(q.value(2).toInt(), 4611);
    EXPECT_EQ(q.value(3).toInt(), 170);
    EXPECT_EQ(q.value(4).toInt(), 3);
    ASSERT_TRUE(dm->RunSQL("insert into zqLift values(?,?,?,?,0,5,0,0,?,0,'')",
                           {1, "L1", 208, 211, QString(32, '1')}));
    // The fifth bound value stands at position 9 of the eleven, which is control_floor. The
    // literals before it fill block_no to lift_memo2, so a shifted column would bring back a short
    // number instead of the 32 characters.
    EXPECT_EQ(Scalar(*dm, "select control_floor from zqLift").toString(), QString(32, '1'));

    // The counters: assigned on insert, ascending, readable with RETURNING on both kinds.
    for (const auto& [table, column, counter] :
         {std::tuple<QString, QString, QString>{"zqCard", "card_type", "card_index"},
          {"zqOpenRecord", "card_type", "open_index"},
          {"zqpatrolrecords", "card_type", "patrol_index"},
          {"zqLog", "log_operator", "log_index"}}) {
        QSqlQuery ins = dm->NewQuery();
        ASSERT_TRUE(dm->OpenSQL(ins, "insert into " + table + "(" + column + ") values(?) returning " + counter, {"7"}));
        ASSERT_TRUE(ins.next()) << table.toStdString();
        const int first = ins.value(0).toInt();
        ASSERT_TRUE(dm->OpenSQL(ins, "insert into " + table + "(" + column + ") values(?) returning " + counter, {"7"}));
        ASSERT_TRUE(ins.next());
        // Only a larger number is asked for, not first + 1: a sequence on the server may leave
        // gaps, and code that relies on neighbouring numbers would work on one kind of database
        // and not on the other.
        EXPECT_GT(ins.value(0).toInt(), first) << table.toStdString();
    }
}

TEST_P(DataModuleTest, BoundTextRoundTripsExactlyAndNeverChangesTheStatement)
{
    StartUp();
    // Each text but the last holds something that could go wrong on its way: a quote that ends a
    // literal, a second statement, comment marks, a backslash, a question mark that looks like a
    // placeholder, letters outside ASCII. The empty text must stay last, because the check for
    // NULL below finds it by names.size() - 1.
    const QStringList names{
        "O'Brien",
        "x'); delete from zqBlock; --",
        "a;b -- c /* d */",
        "\"quoted\" \\ back\\slash ?",
        "Zürich 北京 Ελλάδα",
        "",
    };
    for (int i = 0; i < names.size(); ++i)
        ASSERT_TRUE(dm->RunSQL("insert into zqBlock(block_no, block_name) values(?, ?)", {i, SqlText(names[i])}));
    // The count shows that the delete inside the second name was stored as text. Had it run, the
    // rows inserted up to then would be gone and fewer than six would be left.
    EXPECT_EQ(RowCount(*dm, "zqBlock"), names.size());
    for (int i = 0; i < names.size(); ++i) {
        EXPECT_EQ(Scalar(*dm, "select block_no from zqBlock where block_name = ?", {SqlText(names[i])}).toInt(), i)
            << names[i].toStdString();
        EXPECT_EQ(Scalar(*dm, "select block_name from zqBlock where block_no = ?", {i}).toString(), names[i]);
    }
    // The empty name has to be stored as an empty text and not as NULL; otherwise a search with
    // "=" would not find it. A failed query would not pass either, because Scalar's invalid
    // QVariant counts as null.
    EXPECT_FALSE(Scalar(*dm, "select block_name from zqBlock where block_no = ?", {int(names.size() - 1)}).isNull());
    EXPECT_EQ(dm->RunSQLCount("update zqBlock set block_name = ? where block_name = ?", {"n", names[1]}), 1);
    EXPECT_TRUE(prompter->boxes.isEmpty()) << prompter->Texts().join(" | ").toStdString();
}

TEST_P(DataModuleTest, FieldValueFollowsEachQueryAsItRunsAgain)
{
    StartUp();
    ASSERT_TRUE(dm->RunSQL("insert into zqBlock(block_no, block_name) values(?, ?)", {5, "Five"}));
    ASSERT_TRUE(dm->RunSQL("insert into zqRoomType(roomtype_no, roomtype_name) values(?, ?)", {9, "Suite"}));
    // Two query objects are open at once, with their number and name columns in opposite order. A
    // column position remembered for one and used for the other would bring back the wrong field.
    QSqlQuery a = dm->NewQuery();
    QSqlQuery b = dm->NewQuery();
    ASSERT_TRUE(dm->OpenSQL(a, "select block_no, block_name from zqBlock"));
    ASSERT_TRUE(dm->OpenSQL(b, "select roomtype_name, roomtype_no from zqRoomType"));
    ASSERT_TRUE(a.next() && b.next());
    // Reads of two open queries interleaved, in any letter case.
    EXPECT_EQ(FieldValue(a, "BLOCK_NAME").toString(), "Five");
    EXPECT_EQ(FieldValue(b, "roomtype_no").toInt(), 9);
    EXPECT_EQ(FieldValue(a, "block_no").toInt(), 5);
    // The column exists in the other open query but not in this one. The answer for a column a
    // query does not have is an invalid QVariant, not a value from elsewhere.
    EXPECT_FALSE(FieldValue(b, "block_no").isValid());
    // The same query object with other columns in other places.
    ASSERT_TRUE(dm->OpenSQL(a, "select block_name as roomtype_name, block_no as roomtype_no from zqBlock"));
    ASSERT_TRUE(a.next());
    // In the first run column 0 was block_no and column 1 block_name; now column 0 is called
    // roomtype_name and column 1 roomtype_no. Getting 5 means that the names were matched to this
    // run's columns, and the next check that the old names are forgotten.
    EXPECT_EQ(FieldValue(a, "roomtype_no").toInt(), 5);
    EXPECT_FALSE(FieldValue(a, "block_name").isValid());
    // The same text run again after the table gained a column.
    ASSERT_TRUE(dm->OpenSQL(b, "select * from zqBlackList"));
    // The look-up is made before the column exists, so that the answer "not there" has a chance to
    // be remembered. The same name and the same query text must give 42 after the table has gained
    // the column.
    EXPECT_FALSE(FieldValue(b, "extra").isValid());
    ASSERT_TRUE(dm->RunSQL("alter table zqBlackList add extra int"));
    ASSERT_TRUE(dm->RunSQL("insert into zqBlackList(card_type, extra) values(1, 42)"));
    ASSERT_TRUE(dm->OpenSQL(b, "select * from zqBlackList"));
    ASSERT_TRUE(b.next());
    EXPECT_EQ(FieldValue(b, "extra").toInt(), 42);
}

TEST_P(DataModuleTest, FailedStatementsShowNothingAndCarryTheirReason)
{
    StartUp();
    QSqlQuery q = dm->NewQuery();
    // query chooses the call: true goes through OpenSQL and expects DB_MSG_0002, false goes
    // through RunSQL and expects DB_MSG_0001. The key says which kind of call failed, and the
    // driver's words say why.
    struct TCase {
        bool query;
        QString sql;
        QVariantList params;
        const char* key;
    };
    const QList<TCase> cases{
        {false, "insert into zqNoSuchTable(x) values(?)", {1}, "DB_MSG_0001"},
        {false, "update zqBlock set no_such_column = 1", {}, "DB_MSG_0001"},
        {false, "insert into zqBlock(block_no) values(?); delete from zqBlock", {1}, "DB_MSG_0001"},
        {true, "select * from zqNoSuchTable where x = ?", {1}, "DB_MSG_0002"},
        {true, "select * from", {}, "DB_MSG_0002"},
    };
    for (const TCase& c : cases) {
        prompter->Clear();
        const bool ok = c.query ? dm->OpenSQL(q, c.sql, c.params) : dm->RunSQL(c.sql, c.params);
        EXPECT_FALSE(ok) << c.sql.toStdString();
        EXPECT_TRUE(prompter->boxes.isEmpty()) << c.sql.toStdString();
        // The store that ran it returns the failure: the key's text and the driver's
        // words below it, shown once by whoever renders it.
        const TStoreResult failed = false;
        // Nothing is handed from the statement to the result. A TStoreResult made from false takes
        // up the failure kept by the last statement, so a store has to build its answer before
        // another failing statement replaces that reason.
        EXPECT_EQ(failed.Kind(), TOutcomeKind::Failed);
        EXPECT_EQ(failed.Key(), c.key);
        EXPECT_TRUE(failed.Text().startsWith(LangText(c.key) + "\n")) << failed.Text().toStdString();
        // The 1 stands for the line break after the key's text. A longer text means that something
        // from the driver follows it, so a bare heading without a reason does not pass.
        EXPECT_GT(failed.Text().size(), LangText(c.key).size() + 1);
        EXPECT_FALSE(ShowOutcome(failed));
        ASSERT_EQ(prompter->boxes.size(), 1);
        EXPECT_EQ(prompter->boxes[0].kind, TMsgKind::Error);
        EXPECT_EQ(prompter->boxes[0].text, failed.Text());
    }
    // The text with two statements must be refused as a whole. An insert that had run before the
    // refusal would show as one row here.
    EXPECT_EQ(RowCount(*dm, "zqBlock"), 0);
    // A busy call ends its wait cursor also when it fails.
    static QStringList events;
    // The list is static so that the hook below can reach it without a capture. It therefore
    // outlives this run of the test, which is repeated for the other kind of database, and has to
    // be emptied first.
    events.clear();
    SetBusyHook([](bool busy) { events << QString(busy ? "on" : "off"); });
    prompter->Clear();
    EXPECT_FALSE(dm->OpenSQL(q, "select * from zqNoSuchTable", {}, true));
    EXPECT_FALSE(dm->RunSQL("delete from zqNoSuchTable", {}, true));
    EXPECT_TRUE(dm->RunSQL("delete from zqBlock", {}, true));
    EXPECT_TRUE(dm->RunSQL("delete from zqBlock"));
    // The hook is taken away before the events are compared, so that statements run later no
    // longer write into the list.
    SetBusyHook(nullptr);
    // Three calls pass true as their last argument, two that fail and one that works, and each
    // gives one "on" and one "off". The fourth call leaves the argument out and adds nothing,
    // which makes six entries.
    EXPECT_EQ(events, (QStringList{"on", "off", "on", "off", "on", "off"}));
    EXPECT_TRUE(prompter->boxes.isEmpty());
    // The free routines go to the running module.
    EXPECT_FALSE(RunSQL("insert into zqNoSuchTable(x) values(1)"));
    EXPECT_TRUE(prompter->boxes.isEmpty());
    EXPECT_TRUE(StatementFailure().Text().contains("zqNoSuchTable", Qt::CaseInsensitive)) << StatementFailure().Text().toStdString();
    // A look-up's failure travels with its answer; any other answer has nothing to say.
    const TStoreAnswer<TFind> failedFind = TFind::Failed;
    // The answer takes up the latest kept failure in the same way as TStoreResult. That was the
    // free RunSQL just above, a statement and not a query, hence DB_MSG_0001.
    EXPECT_EQ(failedFind.Outcome().Key(), "DB_MSG_0001");
    EXPECT_TRUE(TStoreAnswer<TFind>(TFind::Missing).Outcome().Messages().isEmpty());
    // No connection: the transaction does not begin and shows nothing, but its caller
    // has a failure to return and show.
    dm->CloseDatabase();
    prompter->Clear();
    {
        TTransaction t;
        EXPECT_FALSE(t.Active());
    }
    EXPECT_TRUE(prompter->boxes.isEmpty());
    EXPECT_EQ(StatementFailure().Kind(), TOutcomeKind::Failed);
    EXPECT_EQ(StatementFailure().Key(), "DB_MSG_0001");
}

TEST_P(DataModuleTest, TransactionKeepsOnlyCommittedWork)
{
    StartUp();
    {
        TTransaction t;
        ASSERT_TRUE(t.Active());
        ASSERT_TRUE(RunSQL("insert into zqBlock(block_no, block_name) values(?, ?)", {1, "dropped"}));
    }
    // The transaction went out of scope without Commit, so its destructor took the insert back. An
    // early return from a store after a failure relies on this.
    EXPECT_EQ(RowCount(*dm, "zqBlock"), 0);
    {
        TTransaction t;
        ASSERT_TRUE(RunSQL("insert into zqBlock(block_no, block_name) values(?, ?)", {2, "half"}));
        // On the local file the insert before this failure is still good, and nothing but the
        // missing Commit removes it. On the server the failure itself already makes the
        // transaction unusable. Both must end with no row.
        EXPECT_FALSE(RunSQL("insert into zqNoSuchTable(x) values(?)", {1}));
        // The caller gives up after the failure: nothing of the operation stays.
    }
    EXPECT_EQ(RowCount(*dm, "zqBlock"), 0);
    {
        TTransaction t;
        ASSERT_TRUE(RunSQL("insert into zqBlock(block_no, block_name) values(?, ?)", {3, "kept"}));
        EXPECT_TRUE(t.Commit());
        // Commit ends the transaction at once and does not wait for the closing brace. The
        // destructor must then leave the work alone, which the row "kept" shows afterwards.
        EXPECT_FALSE(t.Active());
    }
    EXPECT_EQ(Scalar(*dm, "select block_name from zqBlock").toString(), "kept");
    EXPECT_EQ(RowCount(*dm, "zqBlock"), 1);
}

// A statement that fails inside a transaction aborts it on the server, and every
// statement after it, and the commit, is refused only for that ("current transaction
// is aborted"): the failure kept for the store to return stays the first statement's
// own. The local file runs the statements after it, as before. Once the transaction
// ends, a later failure is kept again.
TEST_P(DataModuleTest, FailureThatAbortsATransactionStaysTheOneSaid)
{
    StartUp();
    const QString insert = "insert into zqLoginFailure(oper_code, fail_count, last_fail_time) values(?, ?, ?)";
    // This row is written outside a transaction, so it survives the roll-backs of the cases below.
    // It is what turns the second insert of "desk1" into a duplicate.
    ASSERT_TRUE(RunSQL(insert, {"desk1", 1, 0}));
    struct TCase {
        const char* name;
        QString sql;  // the statement that fails first
        QVariantList params;
        const char* words;
    };
    const QList<TCase> cases{
        {"a unique violation", insert, {"desk1", 2, 0}, "zqLoginFailure"},
        {"a missing table", "update zqNoSuchTable set x = ?", {1}, "zqNoSuchTable"},
    };
    const auto keptText = [] { return StatementFailure().Text(); };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        QString first;
        {
            TTransaction t;
            ASSERT_TRUE(t.Active());
            ASSERT_FALSE(RunSQL(c.sql, c.params));
            first = keptText();
            EXPECT_TRUE(first.contains(c.words, Qt::CaseInsensitive)) << first.toStdString();
            // Counted after the first failure, so the difference covers just the four calls that
            // follow: the insert, the look-up, the update and the commit. On the server that makes
            // 4 refusals, on the local file 0.
            const int failedBefore = FailedStatementCount();
            // The statements after it: one without rows, a look-up, a count of rows.
            const bool ran = RunSQL(insert, {"desk2", 1, 0});
            QSqlQuery q = dm->NewQuery();
            const bool looked = dm->OpenSQL(q, "select fail_count from zqLoginFailure where oper_code = ?", {"desk1"});
            const int counted = dm->RunSQLCount("update zqLoginFailure set fail_count = 3 where oper_code = ?", {"desk2"});
            const bool committed = t.Commit();
            EXPECT_EQ(ran, !Server());
            EXPECT_EQ(looked, !Server());
            // RunSQLCount answers -1 for a failure, which keeps it apart from 0 for "no row
            // matched". On the local file the update finds the one row for "desk2" inserted just
            // before.
            EXPECT_EQ(counted, Server() ? -1 : 1);
            EXPECT_EQ(committed, !Server());
            // Each refusal still counts as a failed statement.
            EXPECT_EQ(FailedStatementCount() - failedBefore, Server() ? 4 : 0);
            // The four refusals are failed statements too, but they must not take the place of the
            // first text. Otherwise the user would read that the transaction is aborted and not
            // what aborted it.
            EXPECT_EQ(keptText(), first);
            EXPECT_FALSE(keptText().contains("aborted")) << keptText().toStdString();
        }
        EXPECT_EQ(Scalar(*dm, "select count(*) from zqLoginFailure where oper_code = 'desk2'").toInt(), Server() ? 0 : 1);
        // On the local file "desk2" was committed. It has to go before the next case inserts it
        // again, or that insert would fail as a duplicate where it is expected to run.
        ASSERT_TRUE(RunSQL("delete from zqLoginFailure where oper_code <> ?", {"desk1"}));
    }
    // After the transaction a failure is said for itself.
    EXPECT_FALSE(RunSQL("delete from zqOtherMissingTable"));
    EXPECT_TRUE(keptText().contains("zqOtherMissingTable", Qt::CaseInsensitive)) << keptText().toStdString();
    // A failure taken back to a savepoint no longer aborts the transaction: the one
    // after it is the one said.
    TTransaction t;
    // The steps from here: the duplicate "desk1" fails, the roll-back to the savepoint makes the
    // server's transaction usable again, and the missing table then counts as a new first failure.
    // The insert of "desk3" is refused on the server only as a consequence, so the kept text still
    // names zqThirdMissingTable.
    ASSERT_TRUE(RunSQL("savepoint zv_test"));
    EXPECT_FALSE(RunSQL(insert, {"desk1", 2, 0}));
    ASSERT_TRUE(RunSQL("rollback to savepoint zv_test"));
    EXPECT_FALSE(RunSQL("delete from zqThirdMissingTable"));
    EXPECT_EQ(RunSQL(insert, {"desk3", 1, 0}), !Server());
    EXPECT_TRUE(keptText().contains("zqThirdMissingTable", Qt::CaseInsensitive)) << keptText().toStdString();
}

TEST_P(DataModuleTest, LaterStartsKeepTheDataAndRestoreMissingDefaults)
{
    StartUp();
    ASSERT_TRUE(dm->RunSQL("insert into zqBlock(block_no, block_name) values(0, 'A')"));
    ASSERT_TRUE(dm->RunSQL("delete from zqOperator"));
    ASSERT_TRUE(dm->RunSQL("delete from zqRoomSection"));
    // The first module is destroyed before the second is made, as in a real restart, so the second
    // start finds what the database itself has kept and nothing from memory.
    dm.reset();

    dm = std::make_unique<TdmMain>();
    StartUp();
    EXPECT_EQ(questions, 1);  // only the first start asked
    EXPECT_EQ(RowCount(*dm, "zqBlock"), 1);
    // One row each has a different meaning per table: zqSysdata and zqTimeSection kept theirs and
    // were given no second default, while the emptied zqRoomSection got its row back.
    EXPECT_EQ(RowCount(*dm, "zqSysdata"), 1);
    EXPECT_EQ(RowCount(*dm, "zqTimeSection"), 1);
    EXPECT_EQ(RowCount(*dm, "zqRoomSection"), 1);
    EXPECT_EQ(Scalar(*dm, "select oper_code from zqOperator").toString(), Settings().DefaultOperator);

    // The same routine after a restore leaves complete tables alone.
    dm->EnsureDefaultRows();
    EXPECT_EQ(RowCount(*dm, "zqOperator"), 1);
    EXPECT_EQ(RowCount(*dm, "zqTimeSection"), 1);
}

TEST_P(DataModuleTest, NewestSystemRowIsInForceAndADamagedPasswordDoesNotCrash)
{
    StartUp();
    const TSettings& s = Settings();
    const QString newKey = "12345678" + s.KeySuffix;
    ASSERT_TRUE(dm->RunSQL("insert into zqSysdata(sys_no,sys_name,sys_id,sys_pwd,pwd_ctrl,sys_ctrl,oper_code,oper_time)"
                           " values(1,?,?,?,1,1,?,?)",
                           {"Grand", "GRAND001", SysPwdOfKeyText(newKey, s.CipherKey), "1234", NowText()}));
    // The row was inserted behind the module's back, so the globals still hold the old values
    // until they are loaded again. With sys_no 0 and 1 both in the table, the values of row 1 must
    // come out.
    dm->LoadSystemData();
    EXPECT_EQ(Globals().SystemName, "Grand");
    EXPECT_EQ(Globals().SystemID, "GRAND001");
    EXPECT_EQ(Globals().SectorKey, newKey);
    EXPECT_TRUE(prompter->boxes.isEmpty());

    // Three damaged values: a text that is not hexadecimal, three hexadecimal digits, and a null
    // QString, which is stored as NULL.
    for (const QString& bad : {QString("not hex at all!"), QString("ABC"), QString()}) {
        prompter->Clear();
        ASSERT_TRUE(dm->RunSQL("update zqSysdata set sys_pwd = ? where sys_no = 1", {bad}));
        const TOutcome loaded = dm->LoadSystemData();
        EXPECT_EQ(Globals().SystemName, "Grand");
        // The name of the system is still loaded, but the key must end up empty and must not keep
        // the value of the load before. The problem comes back in the returned outcome and no box
        // is shown; showing it is left to the caller.
        EXPECT_TRUE(Globals().SectorKey.isEmpty()) << bad.toStdString();
        EXPECT_TRUE(prompter->boxes.isEmpty());
        EXPECT_EQ(loaded.Kind(), TOutcomeKind::Failed);
        EXPECT_EQ(MessageKeys(loaded), QStringList({"SYS_MSG_0006"}));
    }
}

TEST_P(DataModuleTest, UpgradeAddsMissingPartsOnBothKinds)
{
    StartUp();
    // The complete database is taken apart into something like an older one: whole tables missing,
    // single columns missing, and an index gone. UpgradeSchema then has to bring the parts back in
    // one run.
    ASSERT_TRUE(dm->RunSQL("drop table zqBlackList"));
    ASSERT_TRUE(dm->RunSQL("drop table zqApiToken"));
    ASSERT_TRUE(dm->RunSQL("alter table zqEntry drop column card_lockno"));
    ASSERT_TRUE(dm->RunSQL("alter table zqOpenRecord drop column oper_name"));
    ASSERT_TRUE(dm->RunSQL("alter table zqOpenRecord drop column oper_time"));
    // A card table without the journal's columns, with a card of its own.
    ASSERT_TRUE(dm->RunSQL("drop index ix_zqCard_write_state"));
    // The index was dropped before this loop because SQLite refuses to drop a column that an index
    // still uses. The names are those the upgrade must add again, so keep this list and the one
    // checked below the same.
    for (const char* column : {"write_state", "write_detail", "write_expire", "write_group", "write_time"})
        ASSERT_TRUE(dm->RunSQL(QString("alter table zqCard drop column %1").arg(column)));
    ASSERT_TRUE(dm->RunSQL("insert into zqCard(card_type, card_no, subcard_no) values(34, 0, 1)"));
    dm->UpgradeSchema();
    EXPECT_TRUE(prompter->boxes.isEmpty()) << prompter->Texts().join(" | ").toStdString();
    EXPECT_TRUE(dm->TableExists("zqBlackList"));
    for (const char* column : {"write_state", "write_detail", "write_expire", "write_group", "write_time"})
        EXPECT_TRUE(dm->TableFields("zqCard").contains(column)) << column;
    {
        // The older card counts as written.
        QSqlQuery q = dm->NewQuery();
        ASSERT_TRUE(dm->OpenSQL(q, "select write_state from zqCard where card_no = 0 and subcard_no = 1") && q.next());
        EXPECT_EQ(q.value(0).toInt(), 0);
    }
    // Here just the presence of the columns is checked, since a column added by "alter table" goes
    // to the end of its table. For zqBlackList and zqApiToken, which are created whole, the exact
    // order is compared.
    for (const QString& table : {QString("zqEntry"), QString("zqOpenRecord")}) {
        const QStringList fields = dm->TableFields(table);
        for (const char* column : {"card_lockno", "oper_name", "oper_time"})
            EXPECT_TRUE(fields.contains(column)) << table.toStdString() << "." << column;
    }
    EXPECT_EQ(dm->TableFields("zqBlackList"), QStringList({"card_type", "card_no", "subcard_no"}));
    EXPECT_EQ(dm->TableFields("zqApiToken"),
              QStringList({"token_name", "token_hash", "oper_code", "token_rights", "created_time", "revoked_time"}));
    // A complete database is left alone.
    const QStringList before = dm->TableFields("zqOpenRecord");
    // A second run over a complete database must change nothing and report nothing, because an
    // upgrade that tried to add a column again would fail with a duplicate name.
    dm->UpgradeSchema();
    EXPECT_TRUE(prompter->boxes.isEmpty()) << prompter->Texts().join(" | ").toStdString();
    EXPECT_EQ(dm->TableFields("zqOpenRecord"), before);
}

// The names of the database's indexes, lower-cased.
QStringList IndexNames(TdmMain& dm)
{
    QSqlQuery q = dm.NewQuery();
    // Each kind keeps its list of indexes in its own catalogue. PostgreSQL stores unquoted names
    // in lower case and SQLite as they were written, so the names are lower-cased to compare
    // alike. A failed query gives an empty list.
    const QString sql = dm.IsServer() ? "select indexname from pg_indexes where schemaname = 'public'"
                                      : "select name from sqlite_master where type = 'index'";
    QStringList names;
    if (dm.OpenSQL(q, sql))
        while (q.next())
            names << q.value(0).toString().toLower();
    return names;
}

TEST_P(DataModuleTest, UpgradeGivesOlderDatabasesTheLookUpIndexesOnce)
{
    StartUp();
    const QStringList added = {"ix_zqopenrecord_room_time", "ix_zqopenrecord_card", "ix_zqcard_oper_time",
                               "ix_zqcard_guest_passport", "ix_zqoccgroup_chi_flag", "ix_zqlog_log_time",
                               "ix_zqcard_card_room",        "ix_zqcard_type_index",   "ix_zqpatrolrecords_record"};
    // A database that start-up has just created must already have these indexes. This also makes
    // sure that the drops below have something to drop.
    for (const QString& index : added)
        EXPECT_TRUE(IndexNames(*dm).contains(index)) << index.toStdString();
    // A database of an older version: the record index led with the time, the others were missing.
    for (const QString& index : added)
        ASSERT_TRUE(dm->RunSQL("drop index " + index));
    ASSERT_TRUE(dm->RunSQL("create index ix_zqOpenRecord_record on zqOpenRecord"
                           " (open_time, room_code, card_type, card_no, subcard_no)"));
    dm->UpgradeSchema();
    EXPECT_TRUE(prompter->boxes.isEmpty()) << prompter->Texts().join(" | ").toStdString();
    const QStringList after = IndexNames(*dm);
    for (const QString& index : added)
        EXPECT_TRUE(after.contains(index)) << index.toStdString();
    // The upgrade also takes away: the older index has to go when its replacements arrive, since
    // otherwise each insert would keep up both.
    EXPECT_FALSE(after.contains("ix_zqopenrecord_record"));
    dm->UpgradeSchema();
    EXPECT_TRUE(prompter->boxes.isEmpty()) << prompter->Texts().join(" | ").toStdString();
    // The number is compared with the one after the first upgrade and not with added.size(),
    // because the catalogue also lists the indexes this test does not name.
    EXPECT_EQ(IndexNames(*dm).size(), after.size());
}

TEST_P(DataModuleTest, LocalFileGathersPlannerStatisticsWhenItCloses)
{
    if (Server()) {
        GTEST_SKIP() << "the server keeps its own statistics";
    }
    StartUp();
    for (int lock = 0; lock < 50; ++lock)
        ASSERT_TRUE(dm->RunSQL("insert into zqRoom(block_no, floor_no, room_code, room_name, lock_no) values(1, 1, ?, ?, ?)",
                               {QString("0010010%1000").arg(lock, 2, 10, QChar('0')), QString("R%1").arg(lock), lock}));
    EXPECT_EQ(Scalar(*dm, "select room_name from zqRoom where lock_no = ?", {7}).toString(), "R7");
    dm->CloseDatabase();
    // The statistics are written while the database closes, so they can be looked at only through
    // a new connection. sqlite_stat1 is the table in which SQLite's ANALYZE stores its results.
    ASSERT_TRUE(dm->ConnectDatabase(Settings().DatabaseType));
    EXPECT_TRUE(dm->TableExists("sqlite_stat1"));
    EXPECT_GT(Scalar(*dm, "select count(*) from sqlite_stat1 where tbl = 'zqRoom'").toInt(), 0);
}

TEST_P(DataModuleTest, KeptStatementsRunAgainWithNewValues)
{
    StartUp();
    for (int b = 1; b <= 3; ++b)
        ASSERT_TRUE(dm->RunSQL("insert into zqBlock(block_no, block_name) values(?, ?)", {b, QString("B%1").arg(b)}));
    const QString byNo = "select block_name from zqBlock where block_no = ?";
    QSqlQuery q = dm->NewQuery();
    ASSERT_TRUE(dm->OpenSQL(q, byNo, {1}));
    // Start-up has kept statements of its own, so the number after the first run is the base for
    // comparison and no fixed number is expected. From here on the same text must not add another.
    const int kept = dm->Statements().Size();
    // The same query object, the same text, new values: one kept statement serves.
    for (int b : {2, 3, 1, 9}) {
        ASSERT_TRUE(dm->OpenSQL(q, byNo, {b}));
        // Block 9 does not exist, so its run must give "none". A row left over from the run
        // before, B1, would show that the statement was not reset before its new value was bound.
        EXPECT_EQ(q.next() ? q.value(0).toString() : QString("none"), b == 9 ? "none" : QString("B%1").arg(b));
        EXPECT_EQ(dm->Statements().Size(), kept);
    }
    if (Server()) {
        // pg_prepared_statements lists what is prepared in this session on the server. Equal
        // numbers mean that statements let go by the program are also released there.
        EXPECT_EQ(Scalar(*dm, "select count(*) from pg_prepared_statements").toInt(), dm->Statements().Size());
    }

    // The same text while it is still being read runs on its own.
    const QString from = "select block_no from zqBlock where block_no >= ? order by block_no";
    QSqlQuery outer = dm->NewQuery();
    ASSERT_TRUE(dm->OpenSQL(outer, from, {1}));
    QStringList seen;
    while (outer.next()) {
        QSqlQuery inner = dm->NewQuery();
        ASSERT_TRUE(dm->OpenSQL(inner, from, {outer.value(0).toInt()}));
        int rows = 0;
        while (inner.next())
            ++rows;
        seen << QString("%1:%2").arg(outer.value(0).toInt()).arg(rows);
    }
    // The inner query runs the text of the outer one while that is still being read, with the
    // outer row as its lower limit: from 1 there are 3 rows, from 2 there are 2, from 3 there is
    // 1. With one shared statement the inner run would restart the outer one, and this list would
    // not come out.
    EXPECT_EQ(seen, QStringList({"1:3", "2:2", "3:1"}));

    // A scrollable query moves both ways over a kept statement.
    ASSERT_TRUE(dm->OpenSQL(q, from, {2}));
    // Two rows are open, 2 and 3. Going to the last and back to the first needs a query that can
    // scroll, and a kept statement must not turn it into one that only moves forward.
    ASSERT_TRUE(q.last());
    EXPECT_EQ(q.value(0).toInt(), 3);
    ASSERT_TRUE(q.first());
    EXPECT_EQ(FieldValue(q, "BLOCK_NO").toInt(), 2);
    EXPECT_EQ(dm->RunSQLCount("update zqBlock set block_name = ? where block_no >= ?", {"X", 2}), 2);

    // A query holding a kept statement can still run a text of its own.
    ASSERT_TRUE(q.exec("select count(*) from zqBlock"));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toInt(), 3);
    EXPECT_TRUE(prompter->boxes.isEmpty()) << prompter->Texts().join(" | ").toStdString();
}

TEST_P(DataModuleTest, KeptStatementsGoWithTheConnectionAndTheSchema)
{
    StartUp();
    ASSERT_TRUE(dm->RunSQL("insert into zqBlock(block_no, block_name) values(?, ?)", {1, "North"}));
    const QString all = "select * from zqBlock where block_no = ?";
    QSqlQuery q = dm->NewQuery();
    ASSERT_TRUE(dm->OpenSQL(q, all, {1}));
    // "select *" is spread into its columns when the statement is prepared, so the number of
    // columns tells which state of the table it was prepared for: 2 now, 3 after the column is
    // added.
    EXPECT_EQ(q.record().count(), 2);

    // A changed table: the statement is prepared again and sees the new column.
    ASSERT_TRUE(dm->RunSQL("alter table zqBlock add column block_memo integer"));
    ASSERT_TRUE(dm->OpenSQL(q, all, {1})) << prompter->Texts().join(" | ").toStdString();
    EXPECT_EQ(q.record().count(), 3);
    ASSERT_TRUE(q.next());
    EXPECT_EQ(FieldValue(q, "block_name").toString(), "North");

    // Letting go while a query still reads: it sees no more rows.
    ASSERT_TRUE(dm->OpenSQL(q, all, {1}));
    dm->Statements().Clear();
    // The query object outlives the statement it was reading. It has to answer that there are no
    // more rows and must not touch the released statement.
    EXPECT_FALSE(q.next());
    EXPECT_EQ(dm->Statements().Size(), 0);

    // A new connection starts without kept statements and prepares them anew.
    ASSERT_TRUE(dm->OpenSQL(q, all, {1}));
    EXPECT_GT(dm->Statements().Size(), 0);
    ASSERT_TRUE(dm->ConnectDatabase(Settings().DatabaseType));
    // The statements belong to the old connection and mean nothing to the new one. The query
    // object itself stays usable: after OpenSQL it reads again, now over the new connection.
    EXPECT_EQ(dm->Statements().Size(), 0);
    EXPECT_FALSE(q.next());
    ASSERT_TRUE(dm->OpenSQL(q, all, {1}));
    EXPECT_TRUE(q.next());

    // A statement that cannot be prepared is reported and not kept.
    const int kept = dm->Statements().Size();
    EXPECT_FALSE(dm->OpenSQL(q, "select no_such_column from zqBlock where block_no = ?", {1}));
    EXPECT_EQ(StatementFailure().Key(), "DB_MSG_0002");
    EXPECT_EQ(dm->Statements().Size(), kept);
}

ZV_BOTH_BACKENDS(DataModuleTest);

// ---------------------------------------------------------------- start-up failures

class StartUpFailureTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        home = std::make_unique<TTestHome>();
        prompter = std::make_unique<TScriptedPrompter>();
    }
    // Writing Setup.ini has an effect of its own: with the file there, a start counts as a later
    // one, and a missing database is made only after a question. LoginPrompt is off so that the
    // login dialog is not asked for. The keys go into [DataBase] as texts, numbers too.
    void WriteSetup(const QList<std::tuple<QString, QString>>& databaseKeys)
    {
        TIniFile ini(home->File("Setup.ini"));
        ini.WriteBool("Startup", "LoginPrompt", false);
        for (const auto& [key, value] : databaseKeys)
            ini.WriteString("DataBase", key, value);
        ini.UpdateFile();
    }
    std::unique_ptr<TTestHome> home;
    std::unique_ptr<TScriptedPrompter> prompter;
};

// Every way start-up can fail to connect ends with "SYS_MSG_0013" and, under it, the
// driver's or the file system's reason; a file that is there is never replaced.
TEST_F(StartUpFailureTest, EachFailureShowsItsReasonAndLeavesTheFileAlone)
{
    // reason needs to be only a part of the text, since the driver may say more around it.
    // skipAsRoot marks the cases built on permission bits, which do not stop root.
    struct TCase {
        const char* name;
        std::function<QString()> arrange;  // the database file (empty for the server cases)
        const char* reason;                // part of the box's text
        bool server = false;
        bool skipAsRoot = false;
    };
    const QByteArray notSqlite = "Standard Jet DB, not SQLite";
    // Both are declared outside the list because their cases only fill them: the lock must still
    // be held, and the server database must still exist, when the loop calls Create after arrange
    // has returned.
    std::unique_ptr<QSqlDatabase> locker;
    std::unique_ptr<TBackendDatabase> readOnlyHotel;
    // A role belongs to the whole PostgreSQL server and not to one database. The process number in
    // its name keeps two test runs on the same server from meeting.
    const QString reader = QStringLiteral("zvreader_%1").arg(QCoreApplication::applicationPid());
    const QList<TCase> cases{
        {"server down", [&] {
             // Nothing listens on port 1: the connection is refused at once.
             WriteSetup({{"type", "1"}, {"SQLServer", "127.0.0.1:1"}, {"LoginUID", "nobody"}, {"LoginPWD", "x"}});
             return QString();
         }, "Connection refused", true},
        {"wrong password", [&] {
             WriteSetup({{"type", "1"}, {"SQLServer", PgServer()}, {"LoginUID", PgUser()}, {"LoginPWD", "wrong"},
                         {"MsSQL", "postgres"}});
             return QString();
         }, "password authentication failed", true},
        {"a login that may only read", [&] {
             // The database is first built complete with the normal login, and the new role may
             // then only select. Start-up can thus connect and read, and the failure must come
             // from the missing right to write.
             readOnlyHotel = std::make_unique<TBackendDatabase>(TBackend::Postgres);
             {
                 TdmMain maker;
                 EXPECT_TRUE(readOnlyHotel->Open(maker, QString()));
                 QSqlQuery q(maker.Connection());
                 EXPECT_TRUE(q.exec(QStringLiteral("create role %1 login password 'reader'").arg(reader)));
                 EXPECT_TRUE(q.exec(QStringLiteral("grant select on all tables in schema public to %1").arg(reader)));
             }
             WriteSetup({{"type", "1"}, {"SQLServer", PgServer()}, {"LoginUID", reader}, {"LoginPWD", "reader"},
                         {"MsSQL", readOnlyHotel->ServerName()}});
             return QString();
         }, "read-only for the login", true},
        {"malformed", [&] { home->WriteFile("old.mdb", notSqlite); return home->File("old.mdb"); },
         "file is not a database"},
        {"zero-length file", [&] { home->WriteFile("empty.db", ""); return home->File("empty.db"); },
         "empty file (0 bytes)"},
        {"a folder", [&] { QDir().mkpath(home->File("folder.db")); return home->File("folder.db"); },
         "not a regular file"},
        {"a FIFO", [&] { mkfifo(qPrintable(home->File("fifo.db")), 0600); return home->File("fifo.db"); },
         "not a regular file"},
        {"locked by another program", [&] {
             {
                 TdmMain maker;
                 // Type 0 opens the file named in Settings().LocalDatabaseFile, and
                 // AllowNewDatabase lets just that file be made without a question. The inner
                 // block destroys the maker, so its connection does not disturb the lock taken
                 // next.
                 maker.AllowNewDatabase(home->File("locked.db"));
                 Settings().LocalDatabaseFile = home->File("locked.db");
                 EXPECT_TRUE(maker.ConnectDatabase(0));
             }
             locker = std::make_unique<QSqlDatabase>(QSqlDatabase::addDatabase("QSQLITE", "zvLocker"));
             locker->setDatabaseName(home->File("locked.db"));
             locker->setConnectOptions("QSQLITE_BUSY_TIMEOUT=0");
             EXPECT_TRUE(locker->open());
             // The lock belongs to the connection and not to this temporary query, so it lasts
             // until locker is closed at the end of the loop's round, after Create has run into
             // it.
             EXPECT_TRUE(QSqlQuery(*locker).exec("BEGIN EXCLUSIVE"));
             return home->File("locked.db");
         }, "database is locked"},
        {"read-only file", [&] {
             {
                 TdmMain maker;
                 maker.AllowNewDatabase(home->File("readonly.db"));
                 Settings().LocalDatabaseFile = home->File("readonly.db");
                 EXPECT_TRUE(maker.ConnectDatabase(0));
             }
             QFile::setPermissions(home->File("readonly.db"), QFile::ReadOwner);
             return home->File("readonly.db");
         }, "read-only", false, true},
        {"read-only folder", [&] {
             QDir().mkpath(home->File("ro"));
             {
                 TdmMain maker;
                 maker.AllowNewDatabase(home->File("ro/hotel.db"));
                 Settings().LocalDatabaseFile = home->File("ro/hotel.db");
                 EXPECT_TRUE(maker.ConnectDatabase(0));
             }
             // The file stays writable and only its folder is closed. SQLite creates its journal
             // beside the database, so it cannot write without the right to create files in the
             // folder.
             QFile::setPermissions(home->File("ro"), QFile::ReadOwner | QFile::ExeOwner);
             return home->File("ro/hotel.db");
         }, "the database needs its folder writable", false, true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        // "server down" needs no test server, because its point is that nobody answers. The skip
        // comes before arrange, so a case that is left out leaves nothing behind.
        if ((c.server && QString(c.name) != "server down" && !PgAvailable()) || (c.skipAsRoot && geteuid() == 0))
            continue;  // no test server; or root, who writes any file (db_module_unprivileged runs it)
        prompter->Clear();
        const QString file = c.arrange();
        // The server cases have written their own settings and return an empty text. For the
        // others the file is made first and then named in the settings.
        if (!file.isEmpty())
            WriteSetup({{"type", "0"}, {"MsAccess", file}});
        QByteArray before;
        // Only a regular file is read. The folder has no contents to compare, and opening the FIFO
        // for reading would wait for a writer that does not come.
        if (QFileInfo(file).isFile()) {
            QFile f(file);
            f.open(QIODevice::ReadOnly);
            before = f.readAll();
        }
        {
            // The module is destroyed before the boxes and the file are examined, so a change or a
            // message that came with closing would be noticed too.
            TdmMain dm;
            EXPECT_FALSE(dm.Create());
            EXPECT_FALSE(dm.Ready());
        }
        ASSERT_EQ(prompter->boxes.size(), 1) << prompter->Texts().join(" | ").toStdString();
        EXPECT_EQ(prompter->boxes[0].kind, TMsgKind::Error);
        EXPECT_EQ(prompter->boxes[0].caption, LangText("MSG_ERROR"));
        EXPECT_TRUE(prompter->boxes[0].text.startsWith(LangText("SYS_MSG_0013") + "\n")) << prompter->boxes[0].text.toStdString();
        EXPECT_TRUE(prompter->boxes[0].text.contains(c.reason)) << prompter->boxes[0].text.toStdString();
        if (QFileInfo(file).isFile()) {
            QFile f(file);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            EXPECT_EQ(f.readAll(), before);
        }
        if (locker) {
            // Qt wants no QSqlDatabase object left for a connection when it is removed. Hence the
            // order: close, which also ends the exclusive lock, then drop the object, then remove
            // the name.
            locker->close();
            locker.reset();
            QSqlDatabase::removeDatabase("zvLocker");
        }
    }
    // The folder gets its write permission back so that its contents can be deleted with the home.
    // If the case was skipped there is no such folder, and the call just returns false.
    QFile::setPermissions(home->File("ro"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // PostgreSQL refuses to drop a role that still holds rights in a database, so the hotel
    // database is let go first. The cases have left other logins in the global settings; the
    // normal one is put back before the maintenance connection is opened.
    if (readOnlyHotel) {
        readOnlyHotel.reset();
        Settings().ServerHosts = PgServer();
        Settings().ServerUser = PgUser();
        Settings().ServerPassword = PgPassword();
        TdmMain admin;
        ASSERT_TRUE(admin.ConnectServerMaintenance());
        EXPECT_TRUE(admin.RunSQL(QStringLiteral("drop role if exists %1").arg(reader)));
    }
}

// A missing database is made unasked only on the first start (no Setup.ini yet) or for
// a new file chosen in the database dialog; otherwise the user is asked, No by default.
TEST_F(StartUpFailureTest, AMissingDatabaseIsOnlyMadeAfterAskingOnLaterStarts)
{
    WriteSetup({{"type", "0"}, {"MsAccess", home->File("typo.db")}});
    {
        TdmMain dm;
        EXPECT_FALSE(dm.Create());  // the default answer: No
    }
    // No answer was prepared, so the question gets its default, No. Start-up then ends with a
    // second box, the usual failure text, and must not have created the mistyped file.
    ASSERT_EQ(prompter->boxes.size(), 2) << prompter->Texts().join(" | ").toStdString();
    EXPECT_EQ(prompter->boxes[0].kind, TMsgKind::Question);
    EXPECT_EQ(prompter->boxes[0].defaultButton, mbNo);
    EXPECT_EQ(prompter->boxes[0].text, LangText("DB_MSG_0009") + "\n" + home->File("typo.db"));
    EXPECT_TRUE(prompter->boxes[1].text.startsWith(LangText("SYS_MSG_0013")));
    EXPECT_FALSE(QFileInfo::exists(home->File("typo.db")));

    // Chosen in the dialog as a new file: no question.
    prompter->Clear();
    TdmMain dm;
    // The hook takes the place of the login dialog: it does what choosing a new file does and
    // returns true for "accepted". Setup.ini still names typo.db, so a database at chosen.db means
    // that the choice was followed.
    dm.LoginDialogHook = [&] {
        dm.AllowNewDatabase(home->File("chosen.db"));
        Settings().LocalDatabaseFile = home->File("chosen.db");
        Settings().LoginPrompt = true;
        return true;
    };
    TIniFile ini(home->File("Setup.ini"));
    ini.WriteBool("Startup", "LoginPrompt", true);
    ini.UpdateFile();
    EXPECT_TRUE(dm.Create()) << prompter->Texts().join(" | ").toStdString();
    EXPECT_TRUE(prompter->boxes.isEmpty()) << prompter->Texts().join(" | ").toStdString();
    EXPECT_TRUE(dm.TableExists("zqRoom"));
}

// A SQLite database without a single table is not silently made a new hotel either.
TEST_F(StartUpFailureTest, ADatabaseWithoutTablesIsOnlyFilledAfterAsking)
{
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "zvEmptied");
        db.setDatabaseName(home->File("emptied.db"));
        ASSERT_TRUE(db.open());
        // Creating and dropping a table leaves a real SQLite file without tables. Opening alone
        // would leave an empty file, which start-up refuses for another reason, as the
        // "zero-length file" case shows.
        QSqlQuery(db).exec("create table x(a int)");
        QSqlQuery(db).exec("drop table x");
        db.close();
    }
    // The handle went out of scope at the brace above. Removing the connection while it still
    // existed would make Qt warn that it is in use.
    QSqlDatabase::removeDatabase("zvEmptied");
    WriteSetup({{"type", "0"}, {"MsAccess", home->File("emptied.db")}});
    {
        TdmMain dm;
        EXPECT_FALSE(dm.Create());
    }
    ASSERT_FALSE(prompter->boxes.isEmpty());
    EXPECT_EQ(prompter->boxes[0].kind, TMsgKind::Question);
    prompter->Clear();
    prompter->Answer(mbYes);
    TdmMain dm;
    EXPECT_TRUE(dm.Create()) << prompter->Texts().join(" | ").toStdString();
    EXPECT_TRUE(dm.TableExists("zqOperator"));
}

TEST_F(StartUpFailureTest, ABrokenLocalScriptLeavesNoHalfCreatedFile)
{
    // The program folder's copy of the script is preferred to the built-in one.
    home->WriteFile("diZora56_sqlite.dat", "create table zqBlock(block_no integer);\ncreate tabel oops(x int);\n");
    WriteSetup({{"type", "2"}});
    {
        TdmMain dm;
        prompter->Answer(mbYes);
        EXPECT_FALSE(dm.Create());
        // The first box is the question, answered Yes so that start-up gets as far as the script.
        // The second names the statement that failed. The first statement of the script was valid,
        // so something had already been created by then.
        ASSERT_EQ(prompter->boxes.size(), 2);
        EXPECT_TRUE(prompter->boxes[1].text.startsWith(LangText("SYS_MSG_0013") + "\ncreate tabel oops"))
            << prompter->boxes[1].text.toStdString();
        // Checked while the module still exists: the file must go as part of the failing start. If
        // it stayed, the next start would find a database with one table and take it for a hotel.
        EXPECT_FALSE(QFileInfo::exists(home->File("diZora56.db")));
    }
    QFile::remove(home->File("diZora56_sqlite.dat"));
    prompter->Clear();
    prompter->Answer(mbYes);
    TdmMain dm;
    EXPECT_TRUE(dm.Create()) << prompter->Texts().join(" | ").toStdString();
    EXPECT_TRUE(dm.TableExists("zqLog"));
}

TEST_F(StartUpFailureTest, ASettingsFileThatCannotBeWrittenIsReportedAndStartUpGoesOn)
{
    // A folder in the file's place: the defaults cannot be written back.
    QDir().mkpath(home->File("Setup.ini"));
    TdmMain dm;
    prompter->Answer(mbYes);  // a settings file is there: the database is made after asking
    EXPECT_TRUE(dm.Create()) << prompter->Texts().join(" | ").toStdString();
    // The order tells the course of start-up: the settings file is reported first, then comes the
    // question about the database. The trouble with the first must not stop the second.
    ASSERT_EQ(prompter->boxes.size(), 2);
    EXPECT_EQ(prompter->boxes[0].kind, TMsgKind::Error);
    EXPECT_EQ(prompter->boxes[0].caption, LangText("MSG_ERROR"));
    EXPECT_TRUE(prompter->boxes[0].text.contains(home->File("Setup.ini") + ": not a regular file"));
    EXPECT_EQ(prompter->boxes[1].kind, TMsgKind::Question);
    EXPECT_TRUE(QFileInfo(home->File("Setup.ini")).isDir());
    EXPECT_TRUE(dm.TableExists("zqRoom"));
}

TEST_F(StartUpFailureTest, DialogCancelledEndsWithoutABox)
{
    TIniFile ini(home->File("Setup.ini"));
    ini.WriteBool("Startup", "LoginPrompt", true);
    ini.UpdateFile();
    TdmMain dm;
    int shown = 0;
    // Returning false means that the user cancelled. Start-up ends there without a second try,
    // without a message and without a database file, since it was the user's own decision.
    dm.LoginDialogHook = [&] { ++shown; return false; };
    EXPECT_FALSE(dm.Create());
    EXPECT_EQ(shown, 1);
    EXPECT_TRUE(prompter->boxes.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(home->File("diZora56.db")));
}

// Creating the server database: these need the test server.
class ServerCreationTest : public StartUpFailureTest {
protected:
    void SetUp() override
    {
        ZV_REQUIRE_BACKEND(TBackend::Postgres);
        StartUpFailureTest::SetUp();
    }
    void WriteServerSetup(const QString& script)
    {
        // MsSQL carries the name of the database and TableSQL the path of the creation script, so
        // each test decides with its script how the creation ends.
        WriteSetup({{"type", "1"}, {"SQLServer", PgServer()}, {"LoginUID", PgUser()}, {"LoginPWD", PgPassword()},
                    {"MsSQL", database.ServerName()}, {"TableSQL", script}});
    }
    TBackendDatabase database{TBackend::Postgres};
};

TEST_F(ServerCreationTest, MissingScriptIsReportedAndStartUpGoesOn)
{
    const QString script = home->File("missing.dat");
    WriteServerSetup(script);
    TdmMain dm;
    prompter->Answer(mbYes);  // the creation question of a later start
    // The return value is not looked at. What counts is below: the missing script is named in a
    // box, the connection stays open and the new database stays on the server.
    dm.Create();
    ASSERT_GE(prompter->boxes.size(), 2);
    EXPECT_EQ(prompter->boxes[0].kind, TMsgKind::Question);
    EXPECT_EQ(prompter->boxes[1].text, script + "\r\n" + LangText("SYS_MSG_0011"));
    EXPECT_TRUE(dm.Connected());
    EXPECT_TRUE(ServerDatabaseExists(database.ServerName()));
}

TEST_F(ServerCreationTest, FailingScriptIsReportedAndLeavesNoHalfDatabase)
{
    home->WriteFile("broken.dat", "create table zqBlock(block_no integer);\ncreate tabel oops(x int);\n");
    WriteServerSetup(home->File("broken.dat"));
    TdmMain dm;
    prompter->Answer(mbYes);
    EXPECT_FALSE(dm.Create());
    ASSERT_EQ(prompter->boxes.size(), 2);
    EXPECT_TRUE(prompter->boxes[1].text.startsWith(LangText("SYS_MSG_0012")));
    // Unlike a missing script, a script that fails midway ends start-up, and the database made for
    // it is removed again. The next start can then create it from the beginning.
    EXPECT_FALSE(ServerDatabaseExists(database.ServerName()));
}

TEST_F(ServerCreationTest, ExistingDatabaseIsNeverCreatedAgain)
{
    // A name that needs quoting as an identifier.
    database.UseServerName(database.ServerName() + "-Mixed \"Case\"");
    QFile::copy(SourcePath("db/schema/diZora56.dat"), home->File("diZora56.dat"));
    // The settings take the name from database.ServerName(), so they must be written after the
    // name has been changed.
    WriteServerSetup(home->File("diZora56.dat"));
    {
        TdmMain dm;
        prompter->Answer(mbYes);
        ASSERT_TRUE(dm.Create()) << prompter->Texts().join(" | ").toStdString();
        // The dropped table serves as a mark: if the second start ran the creation script again,
        // zqLog would be back.
        ASSERT_TRUE(dm.RunSQL("drop table zqLog"));
    }
    prompter->Clear();
    TdmMain dm;
    // No answer is prepared for this start, and no box may appear: a question here would mean that
    // the existing database was not found under its quoted name.
    ASSERT_TRUE(dm.Create()) << prompter->Texts().join(" | ").toStdString();
    EXPECT_TRUE(prompter->boxes.isEmpty());
    EXPECT_FALSE(dm.TableExists("zqLog"));
    EXPECT_TRUE(ServerDatabaseExists(database.ServerName()));
}
// A mistyped database name is not created: the user is asked, and No (the default)
// ends start-up with the server's own reason.
TEST_F(ServerCreationTest, AMistypedNameIsNotCreated)
{
    // The script is in place, so the creation could succeed. Only the question, left at its
    // default No, keeps the database from being made.
    QFile::copy(SourcePath("db/schema/diZora56.dat"), home->File("diZora56.dat"));
    WriteServerSetup(home->File("diZora56.dat"));
    TdmMain dm;
    EXPECT_FALSE(dm.Create());
    ASSERT_EQ(prompter->boxes.size(), 2) << prompter->Texts().join(" | ").toStdString();
    EXPECT_EQ(prompter->boxes[0].text, LangText("DB_MSG_0009") + "\n" + database.ServerName());
    EXPECT_TRUE(prompter->boxes[1].text.startsWith(LangText("SYS_MSG_0013") + "\n"));
    EXPECT_TRUE(prompter->boxes[1].text.contains("does not exist")) << prompter->boxes[1].text.toStdString();
    EXPECT_FALSE(ServerDatabaseExists(database.ServerName()));
}
}  // namespace
