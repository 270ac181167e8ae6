// The one grammar of zuVuri's command lines, on a small table of its own: where
// options may stand, how values are given, and each usage error named as it is.
#include "config/uCommandRegistry.h"
#include "tests/common/uTestHome.h"

#include <gtest/gtest.h>

namespace {
int Nothing(TCommandRun&) { return 0; }

// A program shaped as the real ones: program options, a command with a flag and an
// argument, a command of two words, an option of three values, a repeatable one.
TCommandRegistry& Fixture()
{
    static TCommandRegistry registry = [] {
        TCommandRegistry r(QStringLiteral("zv"), "help text\n", QStringLiteral("zv [--home DIR] COMMAND\nzv guest in"));
        r.AddProgramOption({"--home", "DIR", "The folder."});
        r.AddProgramOption({"--quiet", {}, "Quiet.", false, false, "-q"});
        r.Add({"new", "FILE", "New.", {}, {{"--4k", {}, "Large."}}}, Nothing);
        r.Add({"dump", "[FILE]", "Dump."}, Nothing);
        r.Add({"guest in", {}, "In.", {},
               {{"--operator", "CODE", "Who.", false, true}, {"--lift", "N:MASK", "Floors.", true}}},
              Nothing);
        r.Add({"guest out", {}, "Out."}, Nothing);
        r.Add({"export", "PAGE", "Export.", {}, {{"--where", "COLUMN OP VALUE", "Filter.", true}}}, Nothing);
        return r;
    }();
    return registry;
}
}  // namespace

TEST(CommandLine, ReadsOptionsAnywhereAndBothValueForms)
{
    struct TCase {
        QStringList args;
        const char* command;
        QStringList arguments;
        QMap<QString, QStringList> values;
    };
    const TCase cases[] = {
        {{"new", "x.mfd", "--4k"}, "new", {"x.mfd"}, {{"--4k", {}}}},
        {{"--4k", "new", "x.mfd"}, "new", {"x.mfd"}, {{"--4k", {}}}},
        {{"--home=/h", "new", "x.mfd"}, "new", {"x.mfd"}, {{"--home", {"/h"}}}},
        {{"new", "x.mfd", "--home", "/h"}, "new", {"x.mfd"}, {{"--home", {"/h"}}}},
        // A value is the next word whatever it looks like; "=" keeps an empty value.
        {{"guest", "in", "--operator", "--4k"}, "guest in", {}, {{"--operator", {"--4k"}}}},
        {{"guest", "in", "--operator="}, "guest in", {}, {{"--operator", {""}}}},
        // After "--" every word is an argument; "-" alone is one (standard output).
        {{"new", "--", "--4k"}, "new", {"--4k"}, {}},
        {{"dump", "-"}, "dump", {"-"}, {}},
        {{"dump"}, "dump", {}, {}},
        {{"-q", "dump"}, "dump", {}, {{"--quiet", {}}}},
        {{"guest", "in", "--lift", "1:01", "--operator", "7", "--lift=2:1"},
         "guest in", {}, {{"--lift", {"1:01", "2:1"}}, {"--operator", {"7"}}}},
        {{"export", "cards", "--where", "card_no", ">=", "-5", "--where", "emp_name", "like", "M"},
         "export", {"cards"}, {{"--where", {"card_no", ">=", "-5", "emp_name", "like", "M"}}}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        const TCommandLine line = Fixture().Parse(c.args);
        EXPECT_EQ(line.Error, QString());
        ASSERT_NE(line.Command, nullptr);
        EXPECT_EQ(line.Command->Name(), QLatin1String(c.command));
        EXPECT_EQ(line.Arguments, c.arguments);
        EXPECT_EQ(line.Values, c.values);
    }
}

TEST(CommandLine, NamesEveryUsageError)
{
    struct TCase {
        QStringList args;
        const char* error;
    };
    const TCase cases[] = {
        {{"new", "x", "--bogus"}, "unknown option '--bogus'"},
        {{"new", "x", "--bogus=1"}, "unknown option '--bogus'"},
        {{"-x", "dump"}, "unknown option '-x'"},
        {{"dump", "--home"}, "option '--home' needs a value (DIR)"},
        {{"export", "cards", "--where", "a", "="}, "option '--where' needs a value (COLUMN OP VALUE)"},
        {{"export", "cards", "--where=a"}, "option '--where' takes COLUMN OP VALUE as separate words"},
        {{"new", "x", "--4k=yes"}, "option '--4k' takes no value"},
        {{"dump", "--home", "a", "--home=b"}, "option '--home' is given twice"},
        {{"dump", "--4k"}, "option '--4k' is not an option of 'dump'"},
        {{"guest", "in"}, "option '--operator CODE' is required"},
        {{"new"}, "'new' needs FILE"},
        {{"new", "a", "b"}, "too many arguments for 'new': 'b'"},
        {{"take"}, "unknown command 'take'"},
        {{}, "a command is needed"},
        {{"guest"}, "'guest' needs one of: in, out"},
        {{"guest", "over"}, "'guest' takes one of: in, out, not 'over'"},
        {{"--completion", "fish"}, "option '--completion' takes bash or zsh"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        EXPECT_EQ(Fixture().Parse(c.args).Error, QLatin1String(c.error));
    }
}

// The exit status and what goes where: help and version on standard output (before any
// error of the line), a usage error on standard error with the usage, status 2.
TEST(CommandLine, AnswersHelpVersionAndUsageWithTheirStatus)
{
    struct TCase {
        QStringList args;
        int code;
        const char* out;  // the start of standard output
        const char* err;  // a part of standard error
    };
    const TCase cases[] = {
        {{"--help"}, 0, "help text", ""},
        {{"-h", "--bogus"}, 0, "help text", ""},
        {{"new", "-h"}, 0, "usage: zv new [--4k] FILE\nNew.", ""},
        {{"guest", "in", "--help"}, 0, "usage: zv guest in --operator CODE [--lift N:MASK]", ""},
        {{"-V"}, 0, "zv (zuVuri) ", ""},
        {{"dump", "--version"}, 0, "zv (zuVuri) ", ""},
        {{"--completion", "bash"}, 0, "# bash completion of zv", ""},
        {{"new"}, 2, "", "zv: 'new' needs FILE\nusage: zv new [--4k] FILE\nTry 'zv new --help' for more."},
        {{"guest"}, 2, "", "usage: zv guest in\n"},
        {{"bogus"}, 2, "", "usage: zv [--home DIR] COMMAND\n       zv guest in\nTry 'zv --help' for more."},
        {{"dump"}, 0, "", ""},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        QString out, err;
        QTextStream o(&out), e(&err);
        EXPECT_EQ(Fixture().Run(c.args, o, e), c.code);
        EXPECT_TRUE(!*c.out || out.startsWith(QLatin1String(c.out))) << out.toStdString();
        EXPECT_TRUE(err.contains(QLatin1String(c.err))) << err.toStdString();
        if (c.code == 0) {
            EXPECT_EQ(err, QString());
        }
    }
}
