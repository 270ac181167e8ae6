// The files start-up reads from the program folder, as a hostile user or a failing
// machine leaves them: each case is an input that once hung, aborted or silently
// misled start-up. Start-up goes on with the defaults and says what it found, with the
// language's box titles.
#include "config/uIniFile.h"
#include "config/uLanguage.h"
#include "config/uSettings.h"
#include "db/udmMain.h"
#include "tests/common/uScriptedPrompter.h"
#include "tests/common/uTestHome.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <functional>
#include <sys/stat.h>

namespace {
QByteArray ReadFile(const QString& path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

TEST(StartUpInput, EveryBoundHoldsAndIsReported)
{
    struct TCase {
        const char* name;
        std::function<void(TTestHome&)> arrange;
        TMsgKind kind;          // the box that reports it
        QStringList texts;      // parts of that box's text
        std::function<void(TTestHome&)> check = [](TTestHome&) {};
    };
    const QByteArray big(2 * 1024 * 1024, 'x');
    const QList<TCase> cases{
        {"Setup.ini is a FIFO", [](TTestHome& h) { mkfifo(qPrintable(h.File("Setup.ini")), 0600); },
         TMsgKind::Error, {"Setup.ini: not a regular file"},
         [](TTestHome& h) {
             struct stat st {};
             EXPECT_EQ(::stat(qPrintable(h.File("Setup.ini")), &st), 0);
             EXPECT_TRUE(S_ISFIFO(st.st_mode));  // never replaced
         }},
        {"Setup.ini leads to /dev/zero", [](TTestHome& h) { QFile::link("/dev/zero", h.File("Setup.ini")); },
         TMsgKind::Error, {"Setup.ini: not a regular file"}},
        {"Setup.ini of 2 MB", [&](TTestHome& h) { h.WriteFile("Setup.ini", "[Startup]\nLoginPrompt=0\n" + big); },
         TMsgKind::Error, {"Setup.ini: larger than 1048576 bytes"},
         [&](TTestHome& h) { EXPECT_EQ(ReadFile(h.File("Setup.ini")).size(), big.size() + 24); }},
        {"a language file is a FIFO", [](TTestHome& h) {
             QFile::remove(h.File("Language/Chinese.ini"));
             mkfifo(qPrintable(h.File("Language/Chinese.ini")), 0600);
             h.WriteFile("Setup.ini", "[Languages]\nDefault=0\n");  // English is now the first
         }, TMsgKind::Warning, {"SYS_MSG_0052", "Chinese.ini: not a regular file"},
         [](TTestHome& h) { EXPECT_EQ(LanguageList(), QStringList{h.File("Language/English.ini")}); }},
        {"another language file of 2 MB", [&](TTestHome& h) {
             h.WriteFile("Language/Other.ini", "[Info]\nLanguage=Other\n" + big);
         }, TMsgKind::Warning, {"Other.ini: larger than 1048576 bytes"},
         [](TTestHome&) { EXPECT_EQ(LanguageList().size(), 2); }},
        {"integers outside their ranges", [](TTestHome& h) {
             h.WriteFile("Setup.ini", "[Startup]\nLoginPrompt=0\n[System]\nMAX_APARTMENT=50000000\n[Card]\n"
                                      "LockSector=1000\n[Reader]\nPort=-1\n[DataBase]\ntype=-1\n");
         }, TMsgKind::Warning,
         {"[System] MAX_APARTMENT=50000000: 1..999, 999", "[Card] LockSector=1000: 2..253, 253",
          "[Reader] Port=-1: 0..3, 0", "[DataBase] type=-1: 0..2, 0"},
         [](TTestHome& h) {
             EXPECT_EQ(Settings().MAX_APARTMENT, 999);
             EXPECT_EQ(Settings().LockSector, 253);
             EXPECT_EQ(Settings().ReaderPort, 0);
             EXPECT_EQ(Settings().DatabaseType, 0);
             EXPECT_EQ(TIniFile(h.File("Setup.ini")).ReadInteger("Card", "LockSector", 0), 253);
         }},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        TTestHome home(true);
        TScriptedPrompter prompter;
        prompter.Answer(mbYes);  // a missing database after a Setup.ini: made after asking
        c.arrange(home);
        Settings() = TSettings();
        QElapsedTimer clock;
        clock.start();
        {
            TdmMain dm;
            EXPECT_TRUE(dm.Create()) << prompter.Texts().join(" | ").toStdString();
            c.check(home);
        }
        EXPECT_LT(clock.elapsed(), 20000);
        const TMessageRequest* report = nullptr;
        for (const TMessageRequest& box : prompter.boxes)
            if (box.kind == c.kind)
                report = &box;
        ASSERT_NE(report, nullptr) << prompter.Texts().join(" | ").toStdString();
        // Shown after the language was loaded: its own title, not the bare key.
        EXPECT_NE(report->caption, c.kind == TMsgKind::Error ? "MSG_ERROR" : "MSG_WARNING");
        for (QString text : c.texts) {
            if (text.startsWith("SYS_MSG_"))
                text = LangText(text);
            EXPECT_TRUE(report->text.contains(text)) << report->text.toStdString();
        }
    }
}

// Setup.ini holds the server password: a file readable by others becomes private as
// soon as the program writes it.
TEST(StartUpInput, AnOpenSettingsFileBecomesPrivate)
{
    TTestHome home;
    TScriptedPrompter prompter;
    prompter.Answer(mbYes);
    home.WriteFile("Setup.ini", "[Startup]\nLoginPrompt=0\n[DataBase]\nLoginPWD=secret\n");
    QFile::setPermissions(home.File("Setup.ini"), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup |
                                                      QFile::ReadOther);
    TdmMain dm;
    EXPECT_TRUE(dm.Create()) << prompter.Texts().join(" | ").toStdString();
    EXPECT_EQ(QFileInfo(home.File("Setup.ini")).permissions() &
                  (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
              0);
    EXPECT_EQ(TIniFile(home.File("Setup.ini")).ReadString("DataBase", "LoginPWD", ""), "secret");
}
}  // namespace
