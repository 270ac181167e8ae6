// Splitting table scripts into single statements.
#include "db/uSqlScript.h"

#include <gtest/gtest.h>

namespace {
// One script and the statements it must give. The expected texts are written with single spaces,
// because the test simplifies white space before it compares.
struct TSplitCase {
    const char* name;
    const char* script;
    QStringList expected;
};

class SplitSqlScriptTest : public ::testing::TestWithParam<TSplitCase> {};

// Runs once for each case below. Order and number of statements both count, as the lists are
// compared whole.
TEST_P(SplitSqlScriptTest, GivesTheStatementsInOrder)
{
    const TSplitCase& c = GetParam();
    QStringList got = SplitSqlScript(QString::fromUtf8(c.script));
    // Folds line breaks and runs of spaces into one space, so the cases fix where statements are
    // cut and not how their inner white space is kept.
    for (QString& s : got)
        s = s.simplified();
    EXPECT_EQ(got, c.expected) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Scripts, SplitSqlScriptTest,
    ::testing::Values(
        TSplitCase{"semicolons", "create table a(x int);\ncreate table b(y int);", {"create table a(x int)", "create table b(y int)"}},
        TSplitCase{"go lines end a statement and are dropped",
                   "create table a(x int)\n  go  \nGO\ncreate table b(y int)\r\nGo\r\n",
                   {"create table a(x int)", "create table b(y int)"}},
        TSplitCase{"comments", "-- head\ncreate table a(x int); -- tail ; not a statement\n/* block ;\n go\n */ select 1;",
                   {"create table a(x int)", "select 1"}},
        TSplitCase{"quoted text keeps markers",
                   "insert into t values('a;b', 'it''s -- no comment', '/* kept */');\nselect \"odd;name\" from t",
                   {"insert into t values('a;b', 'it''s -- no comment', '/* kept */')", "select \"odd;name\" from t"}},
        TSplitCase{"a word containing go is not a separator", "select gold from go_table;", {"select gold from go_table"}},
        TSplitCase{"blank and empty statements", "\n;;\n  ;\n-- only a comment\n", {}},
        TSplitCase{"non-ASCII text", "insert into t values('Zürich 北京');", {"insert into t values('Zürich 北京')"}}),
    [](const ::testing::TestParamInfo<TSplitCase>& info) {
        std::string n = info.param.name;
        // GoogleTest accepts only letters, digits and underscores in a case name and needs each to
        // be unique. "go lines end a statement" becomes "go_lines_end_a_statement", so two names
        // must differ in more than their punctuation.
        for (char& ch : n)
            if (!isalnum(static_cast<unsigned char>(ch)))
                ch = '_';
        return n;
    });
}  // namespace
