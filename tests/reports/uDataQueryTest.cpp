// The data query's pages on both kinds of database: rows, columns and language
// texts of every page, the filter's operators on text, number and time columns,
// combined and hostile conditions, the row cap and failures.
#include "config/uLanguage.h"
#include "db/uStoreQueries.h"
#include "db/udmMain.h"
#include "reports/uDataQuery.h"
#include "tests/common/uBackend.h"
#include "tests/common/uScriptedPrompter.h"
#include "tests/common/uTestHome.h"
#include "tests/reports/uReportRows.h"

#include <QRegularExpression>
#include <QSqlQuery>

namespace {

// Checks what the data query shows by reading a known set of rows through ReadDataPage and
// comparing the cells as text. SetUp switches to English, opens the database in the test home and
// inserts the rows, and a failed step there keeps the test body from running. Rows and Column
// expect a successful read, so tests of refused or failing queries call ReadDataPage themselves. A
// condition names its column by the zero-based position in the shown row. The plan test builds a
// page's statement without reading the page and hands it to PlanOf.
class DataQueryTest : public TBackendTest {
protected:
    void SetUp() override
    {
        TBackendTest::SetUp();
        // A skip in the base SetUp returns only from that function, so without this check the
        // steps below would still run for a skipped backend.
        if (IsSkipped())
            return;
        // The expected cells are English literals, so the language has to be set before a page is
        // read.
        home.UseLanguage(QStringLiteral("English.ini"));
        ASSERT_TRUE(database.Open(dm, home.File("hotel.db")));
        ASSERT_TRUE(InsertEveryKindOfRow());
    }
    // Uses EXPECT because ASSERT cannot stand in a function that returns a value. After a failed
    // read the failure is recorded and the caller still gets the list as it stands.
    QVector<QStringList> Rows(TDataPage page, const TFilterConditions& conditions = {})
    {
        QVector<QStringList> rows;
        EXPECT_EQ(ReadDataPage(page, conditions, &rows), TDataRead::Ok);
        return rows;
    }
    // Values come back in the page's order, so an expected list also checks the sorting, not just
    // which rows matched.
    QStringList Column(TDataPage page, int column, const TFilterConditions& conditions)
    {
        QStringList values;
        // value() yields an empty string for a missing cell where at() would stop the program, so
        // a short row shows up as an ordinary mismatch.
        for (const QStringList& row : Rows(page, conditions))
            values << row.value(column);
        return values;
    }

    // Members are destroyed in reverse order, so dm goes before the home whose folder holds the
    // database file.
    TTestHome home{true};
    TScriptedPrompter prompter;
    TdmMain dm;
};

// Each case reads its page without a filter, then checks the number of rows and one row cell by
// cell. Several cases share a page to cover different kinds of row.
TEST_P(DataQueryTest, EveryPageShowsItsRowsWithTheLanguageTexts)
{
    struct TCase {
        TDataPage page;
        // Rows on the whole page, not the number matching texts.
        int rows;
        int row;  // the row checked
        QStringList texts;
    };
    const QString hostile = QString::fromUtf8(kHostileGuest);
    const TCase cases[] = {
        {TDataPage::Room, 3, 0, {"South", "3", "002003001000", "Lobby", "769", "Common Door", "1-9", "", "Yes"}},
        {TDataPage::Room, 3, 1, {"North", "1", "001001002001", "102-1", "258", "Apartment", "", "001", "No"}},
        {TDataPage::Room, 3, 2, {"North", "1", "001001001000", "101", "257", "General Room", "", "", "No"}},
        // Newest first; an unknown type is "Other Type", a relet card a guest card.
        {TDataPage::Card,
         6,
         0,
         {"Other Type", "9", "0", "Odd 100%_x", "2025-01-01 00:00:00", "Mia", "2024-01-12 08:00:00", "", "In use"}},
        {TDataPage::Card,
         6,
         2,
         {"Gaffer Card", "5", "0", "Gaffer Tom", "2025-01-01 00:00:00", "Mia", "2024-01-10 08:00:00", "", "In use"}},
        {TDataPage::Card,
         6,
         3,
         {"Guest Card", "1", "1", "Ana Relet", "2024-04-05 12:00:00", "Mia", "2024-04-02 09:00:00", "102-1",
          "Checked out"}},
        {TDataPage::Guest,
         3,
         0,
         {"Ana Relet", "1", "1", "102-1", "2024-04-02 09:00:00", "2024-04-05 12:00:00", "Female", "P-2", "NZ",
          "Wellington", "1 Quay St", "late", "Mia", "2024-04-02 09:00:00"}},
        {TDataPage::Guest,
         3,
         2,
         {hostile, "1", "0", "101", "2024-03-01 14:00:00", "2024-03-02 12:00:00", "Male", "P-1", "NZ", "Wellington",
          "1 Quay St", "late", "Mia", "2024-03-01 14:00:00"}},
        // A record without its issued card has no operator.
        {TDataPage::Entry,
         3,
         0,
         {"3", "101", "257", "24-03-03 01:00:00", "Locking Card", "4", "0", "Nobody", "Not opened", "", ""}},
        {TDataPage::Entry,
         3,
         1,
         {"2", "102-1", "258", "24-03-02 09:30:00", "Gaffer Card", "5", "0", "Gaffer Tom", "Opened", "Mia",
          "2024-01-10 08:00:00"}},
        {TDataPage::Entry,
         3,
         2,
         {"1", "101", "257", "24-03-01 15:00:00", "Guest Card", "1", "0", hostile, "Opened", "Mia",
          "2024-03-01 14:00:00"}},
        {TDataPage::Relet,
         1,
         0,
         {"Ana Relet", "1", "1", "102-1", "2024-04-02 09:00:00", "2024-04-05 12:00:00", "Female", "P-2", "NZ",
          "Wellington", "1 Quay St", "late"}},
        {TDataPage::Log, 2, 0, {"2024-03-01 09:00:00", "Guest card issued", "Mia", "desk1"}},
        // Only security cards' records; the operator column shows the operator code.
        {TDataPage::Patrol,
         1,
         0,
         {"1", "Guard Lee", "Lobby", "24-03-01 22:00:00", "3", "0", "7", "2024-01-11 08:00:00"}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(DataPageInfo(c.page).commandName.toStdString());
        const QVector<QStringList> rows = Rows(c.page);
        // Has to be fatal, because at(c.row) below needs that row to exist. It also ends the
        // remaining cases.
        ASSERT_EQ(rows.size(), c.rows);
        EXPECT_EQ(rows.at(c.row), c.texts);
        // Ties the cells to the page's column table: a column added to only one of them would
        // shift cells under the wrong captions.
        EXPECT_EQ(rows.at(c.row).size(), DataPageInfo(c.page).columns.size());
    }
    EXPECT_TRUE(prompter.boxes.isEmpty());
}

// The rows were inserted while English was active, and the same rows must now read in Chinese.
// That holds only if code texts are looked up when the page is read.
TEST_P(DataQueryTest, CodeTextsFollowTheActiveLanguage)
{
    home.UseLanguage(QStringLiteral("Chinese.ini"));
    const QVector<QStringList> rooms = Rows(TDataPage::Room);
    ASSERT_EQ(rooms.size(), 3);
    EXPECT_EQ(rooms.at(0).at(5), LangText("ROOM_COMMON"));
    EXPECT_EQ(rooms.at(0).at(8), LangText("DB_MSG_0041"));
    // The comparisons with LangText would also pass if the language had not changed, since both
    // sides would then be English. This line rules that out.
    EXPECT_NE(rooms.at(0).at(5), QStringLiteral("Common Door"));
    EXPECT_EQ(Rows(TDataPage::Card).at(0).at(0), LangText("CARD_TYPE_43"));
    EXPECT_EQ(Rows(TDataPage::Entry).at(0).at(8), LangText("CARD_MSG_0036"));
    EXPECT_EQ(Rows(TDataPage::Guest).at(0).at(6), LangText("DB_MSG_0072"));
    // Captions and titles are compared with literals, which checks the language file's content as
    // well as the lookup.
    EXPECT_EQ(DataColumnCaptions(TDataPage::Card).at(1), QStringLiteral("卡号"));
    EXPECT_EQ(DataPageTitle(TDataPage::Entry), QStringLiteral("开门记录"));
}

// Runs each filter and compares a single column of the result. Two or more conditions must all
// hold: type 2, a name starting with "ana" and an expiry before 2025 leave Ana, because Ana Relet
// has type 1.
TEST_P(DataQueryTest, EachOperatorOnTextNumberAndTimeColumns)
{
    using O = TFilterOp;
    const QString hostile = QString::fromUtf8(kHostileGuest);
    struct TCase {
        const char* what;
        TDataPage page;
        TFilterConditions conditions;
        // Independent of the filtered column, so a filter on the type can be checked by the names
        // it leaves.
        int column;  // shown in the expectation
        QStringList expected;
    };
    // The boundary cases separate the strict operators from the inclusive ones: the card expiring
    // at 2024-04-05 12:00:00 counts for >= with that very time. A time may be shortened to a date,
    // a year or hours and minutes. Translated columns are matched by the shown text, "Gaffer
    // Card", not by its code 5. A lone % must find nothing, while as a wildcard it would match all
    // six cards.
    const TCase cases[] = {
        {"text =", TDataPage::Card, {{3, O::Equal, "Ana"}}, 3, {"Ana"}},
        {"text like is a prefix without case", TDataPage::Card, {{3, O::Like, "ana"}}, 3, {"Ana Relet", "Ana"}},
        {"like takes % and _ literally", TDataPage::Card, {{3, O::Like, "Odd 100%_"}}, 3, {"Odd 100%_x"}},
        {"a lone % is no wildcard", TDataPage::Card, {{3, O::Like, "%"}}, 3, {}},
        {"hostile value found exactly", TDataPage::Card, {{3, O::Equal, hostile}}, 3, {hostile}},
        {"hostile prefix", TDataPage::Guest, {{0, O::Like, "O'Brien; DROP"}}, 0, {hostile}},
        {"quote and comment alone", TDataPage::Card, {{3, O::Equal, "' or '1'='1' --"}}, 3, {}},
        {"number =", TDataPage::Card, {{1, O::Equal, "5"}}, 3, {"Gaffer Tom"}},
        {"number >", TDataPage::Card, {{1, O::Greater, "3"}}, 1, {"9", "5"}},
        {"number <", TDataPage::Card, {{1, O::Less, "2"}}, 1, {"1", "1"}},
        {"number >=", TDataPage::Card, {{1, O::GreaterEqual, "5"}}, 1, {"9", "5"}},
        {"number <=", TDataPage::Card, {{1, O::LessEqual, "2"}}, 3, {"Ana Relet", "Ana", hostile}},
        {"time >", TDataPage::Card, {{4, O::Greater, "2024-12-31"}}, 1, {"9", "3", "5"}},
        {"time <", TDataPage::Card, {{4, O::Less, "2024-04-01"}}, 3, {hostile}},
        {"time >=", TDataPage::Card, {{4, O::GreaterEqual, "2024-04-05 12:00:00"}}, 1, {"9", "3", "5", "1"}},
        {"time <=", TDataPage::Card, {{4, O::LessEqual, "2024-03-02 12:00:00"}}, 3, {hostile}},
        {"a translated column", TDataPage::Card, {{0, O::Equal, "Gaffer Card"}}, 3, {"Gaffer Tom"}},
        {"two conditions", TDataPage::Card, {{1, O::GreaterEqual, "1"}, {3, O::Like, "ana"}}, 3, {"Ana Relet", "Ana"}},
        {"three conditions", TDataPage::Card, {{1, O::Equal, "2"}, {3, O::Like, "ana"}, {4, O::Less, "2025"}}, 3,
         {"Ana"}},
        {"record holder", TDataPage::Entry, {{7, O::Equal, hostile}}, 0, {"1"}},
        {"opened records", TDataPage::Entry, {{8, O::Equal, "Opened"}}, 0, {"2", "1"}},
        {"room lock number", TDataPage::Room, {{4, O::Greater, "300"}}, 3, {"Lobby"}},
        {"patrol holder", TDataPage::Patrol, {{1, O::Like, "guard"}}, 1, {"Guard Lee"}},
        {"log time", TDataPage::Log, {{0, O::Less, "2024-03-01 08:30"}}, 1, {"Login"}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Column(c.page, c.column, c.conditions), c.expected);
    }
    EXPECT_TRUE(prompter.boxes.isEmpty()) << prompter.Texts().join('\n').toStdString();
    // Nothing was dropped or changed by the hostile values.
    EXPECT_EQ(Rows(TDataPage::Card).size(), 6);
}

// These conditions get an answer of their own, BadCondition, so a caller can tell a wrong filter
// from a database failure.
TEST_P(DataQueryTest, ConditionsThatDoNotFitThePageAreRefused)
{
    using O = TFilterOp;
    const TFilterConditions refused[] = {
        {{1, O::Equal, "1 or 1=1"}},   // a number column takes digits only
        {{1, O::Like, "1"}},           // like is for text columns
        {{4, O::Equal, "2024"}},       // times compare by order only
        {{42, O::Equal, "x"}},         // no such column
        {{-1, O::Equal, "x"}},
    };
    for (const TFilterConditions& c : refused) {
        // Starts with a row in the list to prove that a refusal empties it. Otherwise the rows of
        // an earlier query could pass for the result of this one.
        QVector<QStringList> rows{{"kept?"}};
        EXPECT_EQ(ReadDataPage(TDataPage::Card, c, &rows), TDataRead::BadCondition);
        EXPECT_TRUE(rows.isEmpty());
    }
}

TEST_P(DataQueryTest, CappedPagesShowTheNewestThousandRows)
{
    // Added to the three records from SetUp this makes 1008, eight more than the cap.
    ASSERT_TRUE(InsertOpenRecords(1005));
    const QVector<QStringList> entries = Rows(TDataPage::Entry);
    ASSERT_EQ(entries.size(), kDataPageRowCap);
    EXPECT_EQ(entries.first().at(0), QStringLiteral("1008"));
    // With 1008 records and a cap of 1000, the oldest one shown is 1008 - 1000 + 1 = 9. "Holder 2"
    // below is record 3 + 2 = 5, outside those thousand, so it can be found only if the filter is
    // applied before the cap.
    EXPECT_EQ(entries.last().at(0), QStringLiteral("9"));
    // The filter looks at every stored row, then the cap applies.
    EXPECT_EQ(Column(TDataPage::Entry, 0, {{7, TFilterOp::Equal, "Holder 2"}}), QStringList{"5"});
    // The room page has no cap.
    {
        // One transaction covers the thousand inserts. It is committed, and its scope closed,
        // before the page is read.
        TTransaction t;
        // The code is 009 followed by i padded to nine digits, so 7 gives 009000000007. That keeps
        // the twelve digits of the other room codes, and the 009 prefix keeps the new codes apart
        // from them.
        for (int i = 0; i < 1000; ++i)
            ASSERT_TRUE(RunSQL("insert into zqRoom(block_no,floor_no,room_code,room_name,lock_no) values(?,?,?,?,?)",
                               {1, 9, QStringLiteral("009%1").arg(i, 9, 10, QLatin1Char('0')), QString::number(i), i}));
        ASSERT_TRUE(t.Commit());
    }
    // Three rooms from SetUp and the thousand new ones.
    EXPECT_EQ(Rows(TDataPage::Room).size(), 1003);
}

// The plan of a page's statement, one line per step: EXPLAIN QUERY PLAN on SQLite,
// EXPLAIN on the server with the values written in (the server prepares no EXPLAIN).
QString PlanOf(const TSqlPart& statement, bool server)
{
    QString sql = statement.sql;
    QVariantList params = statement.params;
    if (server) {
        // Fills the placeholders from left to right, so the parameters must be in the order of
        // their question marks. No value may hold a question mark itself, as the next search would
        // find that one first.
        for (const QVariant& value : statement.params) {
            // Quotes inside a value are doubled, so O'Brien becomes 'O''Brien'. Numbers are quoted
            // too: PostgreSQL gives a quoted literal the type of the column it is compared with.
            const QString literal = QLatin1Char('\'') + value.toString().replace('\'', "''") + QLatin1Char('\'');
            sql.replace(sql.indexOf(QLatin1Char('?')), 1, literal);
        }
        // No placeholder is left in the text, so there is nothing to bind.
        params.clear();
    }
    QSqlQuery q = ForwardQuery();
    // The returned text names no index, so a statement that cannot be explained fails the caller's
    // index check and shows in its trace.
    if (!OpenSQL(q, (server ? QStringLiteral("explain ") : QStringLiteral("explain query plan ")) + sql, params))
        return QStringLiteral("(no plan)");
    QStringList lines;
    // SQLite puts the description of a step in the fourth column, after the ids, while PostgreSQL
    // returns one column of text.
    while (q.next())
        lines << q.value(server ? 0 : 3).toString();
    return lines.join('\n');
}

// Periods and name prefixes are read along their index, newest first, so that a
// month of ten years' history costs what a month costs. The server is told to
// avoid whole-table reads, as on a large table; SQLite plans without statistics.
TEST_P(DataQueryTest, PeriodsAndNamePrefixesAreReadAlongTheirIndex)
{
    using O = TFilterOp;
    ASSERT_TRUE(InsertOpenRecords(1005));
    if (Server()) {
        // Refreshes the planner's statistics after the bulk insert.
        ASSERT_TRUE(RunSQL("analyze"));
        // This setting makes whole-table reads look very expensive but does not forbid them. A
        // filter that fits no index would therefore still show such a read and fail the test.
        ASSERT_TRUE(RunSQL("set enable_seqscan = off"));
    }
    struct TCase {
        TDataPage page;
        TFilterCondition condition;
        const char* index;
        bool ordered;  // rows come in the page's order from the index, unsorted
    };
    // Name prefixes are marked unordered because their index yields rows by name while the page
    // wants the newest first, so a sort is unavoidable there. Conditions on time can follow the
    // index in the page's order.
    const TCase cases[] = {
        {TDataPage::Entry, {3, O::GreaterEqual, "2024-03-01"}, "ix_zqopenrecord_open_time", true},
        {TDataPage::Entry, {7, O::Like, "holder 99"}, "ix_zqopenrecord_holder", false},
        {TDataPage::Patrol, {3, O::Less, "2024-03-01"}, "ix_zqpatrolrecords_time", true},
        {TDataPage::Patrol, {1, O::Like, "guard"}, "ix_zqpatrolrecords_holder", false},
        {TDataPage::Card, {6, O::GreaterEqual, "2024-03-01"}, "ix_zqcard_oper_time", true},
        {TDataPage::Card, {4, O::LessEqual, "2025-03-01"}, "ix_zqcard_expire_time", true},
        {TDataPage::Card, {3, O::Like, "ana"}, "ix_zqcard_name", false},
        {TDataPage::Guest, {4, O::Greater, "2024-03-01"}, "ix_zqcard_checkin_time", true},
        {TDataPage::Guest, {5, O::Less, "2025-03-01"}, "ix_zqcard_expire_time", true},
        {TDataPage::Guest, {0, O::Like, "O'Brien"}, "ix_zqcard_name", false},
        {TDataPage::Log, {0, O::GreaterEqual, "2024-03-01"}, "ix_zqlog_log_time", true},
    };
    for (const TCase& c : cases) {
        TSqlPart statement;
        ASSERT_TRUE(BuildDataPageSQL(c.page, {c.condition}, &statement));
        const QString plan = PlanOf(statement, Server());
        SCOPED_TRACE(plan.toStdString());
        // Case is ignored because PostgreSQL folds unquoted index names to lower case and SQLite
        // keeps them as they were created.
        EXPECT_TRUE(plan.contains(QLatin1String(c.index), Qt::CaseInsensitive)) << c.index;
        // The pattern accepts Sort only at the start of the plan or right after an arrow, so
        // "Incremental Sort" does not match it.
        if (c.ordered) {
            // Neither a sort of every row in the period (an incremental sort of the
            // rows of one second is fine) nor SQLite's temporary tree.
            EXPECT_FALSE(plan.contains(QRegularExpression(QStringLiteral("(^|->  )Sort  \\("))));
            EXPECT_FALSE(plan.contains(QLatin1String("TEMP B-TREE")));
        }
    }
}

TEST_P(DataQueryTest, AFailingQueryIsAFailureThatSaysWhy)
{
    // Without its table the log page cannot be read, which gives a real database error on both
    // backends.
    ASSERT_TRUE(RunSQL("drop table zqLog"));
    QVector<QStringList> rows;
    const TStoreAnswer<TDataRead> read = ReadDataPage(TDataPage::Log, {}, &rows);
    EXPECT_EQ(read, TDataRead::Failed);
    // The read shows no message box; the reason travels in the answer, and the caller decides what
    // to do with it.
    EXPECT_TRUE(prompter.boxes.isEmpty());
    // Only the opening is compared, as SQLite and PostgreSQL word a missing table differently.
    EXPECT_TRUE(read.Outcome().Text().startsWith(LangText("DB_MSG_0002") + "\n")) << read.Outcome().Text().toStdString();
}

// Without an instantiation the TEST_P bodies above would not run.
ZV_BOTH_BACKENDS(DataQueryTest);
}  // namespace
