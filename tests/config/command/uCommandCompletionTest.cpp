// The completion scripts made from a command table, run in bash and zsh as the shells
// run them on a Tab: the words typed in, the candidates out.
#include "config/uCommandCompletion.h"
#include "config/uCommandRegistry.h"
#include "tests/common/uTestHome.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
int Nothing(TCommandRun&) { return 0; }

const TCommandRegistry& Table()
{
    static const TCommandRegistry registry = [] {
        TCommandRegistry r(QStringLiteral("zv-tool"), "", QString());
        r.AddProgramOption({"--home", "DIR", "The folder."});
        r.Add({"new", "FILE", "New.", {}, {{"--4k", {}, "Large."}}}, Nothing);
        r.Add({"guest in", {}, "In.", {}, {{"--part", "A|B|C", "Part."}, {"--where", "COLUMN OP VALUE", "Filter.", true}}},
              Nothing);
        r.Add({"guest out", {}, "Out."}, Nothing);
        return r;
    }();
    return registry;
}

struct TCase {
    QStringList words;  // the command line up to the word being completed (last, maybe empty)
    QString candidates;
};

// Files for FILE and folders for DIR are those of the test's own folder.
const TCase kCases[] = {
    {{""}, "guest new"},
    {{"gu"}, "guest"},
    {{"guest", ""}, "in out"},
    {{"--home", "/x", "guest", "o"}, "out"},
    {{"guest", "in", "--"}, "--help --home --part --version --where"},
    {{"new", "--"}, "--4k --help --home --version"},
    {{"guest", "in", "--part", ""}, "A B C"},
    {{"guest", "in", "--where", "c", "", ""}, ""},
    {{"--home", ""}, "sub"},
    {{"new", ""}, "file.mfd sub"},
    {{"new", "file.mfd", ""}, ""},
};

QString Sorted(const QString& words)
{
    QStringList list = words.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    list.sort();
    return list.join(QLatin1Char(' '));
}

QString RunShell(const QString& shell, const QString& script, const QString& folder)
{
    QProcess p;
    p.setWorkingDirectory(folder);
    p.start(shell, {QStringLiteral("-c"), script});
    p.closeWriteChannel();
    EXPECT_TRUE(p.waitForFinished(30000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    return Sorted(QString::fromUtf8(p.readAllStandardOutput()).simplified());
}

class CompletionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(QDir(home.Path()).mkdir(QStringLiteral("sub")));
        home.WriteFile(QStringLiteral("file.mfd"), "x");
    }
    QString Words(const QStringList& words)
    {
        QStringList quoted{QStringLiteral("zv-tool")};
        for (const QString& w : words)
            quoted << QLatin1Char('\'') + w + QLatin1Char('\'');
        return quoted.join(QLatin1Char(' '));
    }
    // Where the candidates come from, and where the scripts are kept apart from them.
    TTestHome home;
    QTemporaryDir scripts;
    QString Script(const QString& name, const QString& text)
    {
        QFile f(scripts.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly) && f.write(text.toUtf8()) == text.toUtf8().size());
        return f.fileName();
    }
};
}  // namespace

TEST_F(CompletionTest, BashOffersTheCommandsOptionsAndValuesOfTheTable)
{
    const QString file = Script(QStringLiteral("completion.bash"), BashCompletion(Table()));
    for (const TCase& c : kCases) {
        SCOPED_TRACE(c.words.join(' ').toStdString());
        const QString script = QStringLiteral("source '%1'; COMP_WORDS=(%2); COMP_CWORD=%3; _zv_tool; "
                                              "echo \"${COMPREPLY[*]}\"")
                                   .arg(file, Words(c.words))
                                   .arg(c.words.size());
        EXPECT_EQ(RunShell(QStringLiteral("bash"), script, home.Path()), Sorted(c.candidates));
    }
}

// zsh's completion builtins only work under a Tab, so the script's calls of them are
// caught by functions of the same names that print what they were given.
TEST_F(CompletionTest, ZshOffersTheSame)
{
    if (QStandardPaths::findExecutable(QStringLiteral("zsh")).isEmpty())
        GTEST_SKIP() << "zsh is not installed (scripts/install-deps.sh installs it)";
    QString script = ZshCompletion(Table());
    // The last line runs the function at once, as compinit's autoload does.
    script = script.left(script.lastIndexOf(QStringLiteral("_zv_tool \"$@\"")));
    const QString file = Script(QStringLiteral("completion.zsh"), script);
    const QString stubs = QStringLiteral(
        "compadd() { [[ $1 == -- ]] && shift; print -r -- \"$@\"; }; "
        "_files() { print -r -- *(N); }; _directories() { print -r -- *(N/); }; _message() { :; }; ");
    for (const TCase& c : kCases) {
        SCOPED_TRACE(c.words.join(' ').toStdString());
        const QString script = stubs + QStringLiteral("source '%1'; words=(%2); CURRENT=%3; PREFIX=%4; _zv_tool")
                                           .arg(file, Words(c.words))
                                           .arg(c.words.size() + 1)
                                           .arg(QLatin1Char('\'') + c.words.last() + QLatin1Char('\''));
        QString expected = c.candidates;
        // The shell filters the candidates by what is typed; the stubs do not.
        QStringList got = RunShell(QStringLiteral("zsh"), script, home.Path()).split(' ', Qt::SkipEmptyParts);
        QStringList kept;
        for (const QString& w : got)
            if (w.startsWith(c.words.last()))
                kept << w;
        EXPECT_EQ(kept.join(' '), Sorted(expected));
    }
}
