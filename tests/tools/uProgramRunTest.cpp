// The four programs started as a script, cron or a packager starts them: options
// before and after the command, "--", the password from a file, --quiet, no display,
// no XDG_RUNTIME_DIR; each with its exit status and what it prints where.
#include "tests/common/uTestHome.h"

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <gtest/gtest.h>

namespace {
// A code of -1 stands for a program that crashed; no case expects it, so a crash fails whatever
// was printed.
struct TAnswer {
    int code;
    QString out, err;
};

class ProgramRunTest : public ::testing::Test {
protected:
    // Makes the home folder's data with the desk program before each test. It runs through Start,
    // so this also needs --create-only to work without a display. The assertion ends the test here
    // if it fails, as later commands would have no folder to work on.
    void SetUp() override
    {
        const TAnswer made = Start(ZV_DESK, {"--home", home.Path(), "--create-only"});
        ASSERT_EQ(made.code, 0) << made.err.toStdString();
    }
    // The program with the environment of a cron job: no display, no runtime folder,
    // no password unless given.
    TAnswer Start(const char* program, const QStringList& args, const QMap<QString, QString>& env = {})
    {
        // Starts from the caller's environment, which keeps PATH and library paths, and then takes
        // out what could change a result: a developer's display or Qt platform would let the desk
        // open, and a set password or home would hide a missing option.
        QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XDG_RUNTIME_DIR", "ZUVURI_PASSWORD",
                                 "ZUVURI_PASSWORD_FILE", "ZUVURI_HOME"})
            e.remove(QLatin1String(name));
        // Put in after the removal, so a case can give back one of the removed variables, such as
        // ZUVURI_PASSWORD.
        for (auto it = env.cbegin(); it != env.cend(); ++it)
            e.insert(it.key(), it.value());
        QProcess p;
        p.setProcessEnvironment(e);
        // Relative names like a.mfd land in the test's own folder, where the checks at the end
        // look for them.
        p.setWorkingDirectory(home.Path());
        p.start(QString::fromUtf8(program), args);
        // A program that reads standard input gets end of file at once and cannot wait for typing.
        p.closeWriteChannel();
        EXPECT_TRUE(p.waitForFinished(120000));
        // Binary output, such as the PDF or the backup, does not survive this decoding whole; the
        // cases look just for its plain ASCII start.
        return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAllStandardOutput()),
                QString::fromUtf8(p.readAllStandardError())};
    }
    // The file ends in a newline that is not part of the password, so logging in with it shows the
    // line end is dropped. Permissions are set after writing, which makes them independent of the
    // umask.
    QString PasswordFile(const QString& name, QFile::Permissions permissions)
    {
        home.WriteFile(name, "1234\n");
        QFile::setPermissions(home.File(name), permissions);
        return home.File(name);
    }
    TTestHome home;
};
}  // namespace

TEST_F(ProgramRunTest, ScriptsAndCronGetTheDocumentedStatusAndOutput)
{
    const QString h = home.Path();
    const QString owner = PasswordFile("owner.pw", QFile::ReadOwner | QFile::WriteOwner);
    // Differs from the first file by read permission for others alone, so that bit is what gets it
    // refused.
    const QString shared = PasswordFile("shared.pw", QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther);
    const QMap<QString, QString> password{{"ZUVURI_PASSWORD", "1234"}};
    struct TCase {
        const char* name;
        const char* program;
        QStringList args;
        QMap<QString, QString> env;
        int code;
        const char* out;  // a part of standard output ("" for none at all)
        const char* err;  // a part of standard error ("" for none at all: cron mails nothing)
    };
    // The rows share one home folder and run in order. Two of them pin a choice between sources or
    // options: a right password file beside a wrong ZUVURI_PASSWORD must log in, so the file wins;
    // and log with --quiet must still print its rows, as they are the result asked for.
    const TCase cases[] = {
        {"the desk without a display", ZV_DESK, {"--home", h}, {}, 1, "", "zuvuri: no display"},
        {"the desk's unknown option", ZV_DESK, {"--bogus"}, {}, 2, "", "zuvuri: unknown option '--bogus'"},
        {"the desk's version", ZV_DESK, {"-V"}, {}, 0, "zuvuri (zuVuri) ", ""},
        {"an option after the file",
         ZV_CARD_TOOL,
         {"--home=" + h, "new", "a.mfd", "--4k"},
         {},
         0,
         "a.mfd: blank 4K card",
         ""},
        {"a file named like an option",
         ZV_CARD_TOOL,
         {"new", "--home", h, "--", "--b.mfd"},
         {},
         0,
         "--b.mfd: blank 1K",
         ""},
        {"--quiet", ZV_CARD_TOOL, {"new", "c.mfd", "-q", "--home", h}, {}, 0, "", ""},
        {"a folder that is not there", ZV_CARD_TOOL, {"--home", h + "/gone", "take"}, {}, 1, "", "zuvuri-card: "},
        {"--operator after the command",
         ZV_ADMIN_TOOL,
         {"log", "--home", h, "--operator", "1234"},
         password,
         0,
         "Log-in of 1234",
         ""},
        {"--yes after backup",
         ZV_ADMIN_TOOL,
         {"--home", h, "backup", h + "/b.adbk", "--operator=1234", "--yes"},
         password,
         0,
         "b.adbk: backed up",
         ""},
        {"the password from --password-file",
         ZV_ADMIN_TOOL,
         {"log", "--home", h, "--operator", "1234", "--password-file", owner, "--quiet"},
         {},
         0,
         "Log-in of 1234",
         ""},
        {"--password-file before the environment",
         ZV_ADMIN_TOOL,
         {"log", "--home", h, "--operator", "1234", "--password-file", owner},
         {{"ZUVURI_PASSWORD", "wrong"}},
         0,
         "Log-in of 1234",
         ""},
        {"a password file others may read",
         ZV_ADMIN_TOOL,
         {"log", "--home", h, "--operator", "1234", "--password-file", shared},
         {},
         1,
         "",
         "shared.pw"},
        {"the rows on standard output",
         ZV_ADMIN_TOOL,
         {"export", "rooms", "--csv", "-", "--home", h, "--operator", "1234"},
         password,
         0,
         "Building;Floor;Room Code",
         ""},
        {"the text on standard output",
         ZV_ADMIN_TOOL,
         {"export", "log", "--home", h, "--text=-", "--operator", "1234"},
         password,
         0,
         "Log-in of 1234",
         ""},
        {"the PDF on standard output",
         ZV_ADMIN_TOOL,
         {"export", "cards", "--pdf", "-", "--home", h, "--operator", "1234"},
         password,
         0,
         "%PDF-",
         ""},
        {"the backup on standard output",
         ZV_ADMIN_TOOL,
         {"backup", "-", "--home", h, "--operator", "1234"},
         password,
         0,
         "SQLite format 3",
         ""},
        {"the service's missing folder", ZV_PMS, {"--home", h + "/gone"}, {}, 1, "", "zuvuri-pms: "},
        {"the service's stray argument",
         ZV_PMS,
         {"now"},
         {},
         2,
         "",
         "zuvuri-pms: too many arguments for zuvuri-pms: 'now'"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        const TAnswer a = Start(c.program, c.args, c.env);
        EXPECT_EQ(a.code, c.code) << a.err.toStdString();
        // An empty text asks for no output at all, not for any output.
        if (*c.out)
            EXPECT_TRUE(a.out.contains(QLatin1String(c.out))) << a.out.toStdString();
        else
            EXPECT_EQ(a.out, QString());
        // The text may stand anywhere in the message: shared.pw is the end of a longer path.
        if (*c.err)
            EXPECT_TRUE(a.err.startsWith(QLatin1String(c.err)) || a.err.contains(QLatin1String(c.err)))
                << a.err.toStdString();
        else
            EXPECT_EQ(a.err, QString());
    }
    // 4096 bytes show that --4k was applied although it came after the file name.
    EXPECT_EQ(QFile(home.File("a.mfd")).size(), 4096);
    EXPECT_TRUE(QFile::exists(home.File("--b.mfd")));
    // The quiet run printed nothing, so the file is the proof that it did its work.
    EXPECT_TRUE(QFile::exists(home.File("c.mfd")));
    // "-" is standard output, never a file of that name.
    EXPECT_FALSE(QFile::exists(home.File("-")));
}
