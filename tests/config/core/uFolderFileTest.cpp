// How files and folders are made: owner-only in a plain folder, group-readable and
// writable (keeping the folder's group) in a set-group-ID folder, whatever the umask;
// a link in a file's place is replaced, never written through; an unchanged settings
// file is left alone.
#include "config/uFolderFile.h"
#include "config/uIniFile.h"
#include "tests/common/uTestHome.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <functional>

#include <sys/stat.h>
#include <unistd.h>

namespace {
struct stat Stat(const QString& path)
{
    struct stat st {};
    ::lstat(QFile::encodeName(path).constData(), &st);
    return st;
}

QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

// The umask of a desk user who keeps others out; the group's bits must still come.
class TStrictUmask {
public:
    TStrictUmask() : m_old(::umask(077)) {}
    ~TStrictUmask() { ::umask(m_old); }

private:
    mode_t m_old;
};

TEST(FolderFile, EveryMakerGivesTheModeAndGroupOfTheFolder)
{
    struct TMaker {
        const char* name;
        std::function<bool(const QString&)> make;
        bool folder = false;
    };
    const QList<TMaker> makers{
        {"whole file", [](const QString& p) { return WriteFolderFile(p, "data", nullptr); }},
        {"temporary file committed", [](const QString& p) {
             TFolderTempFile temp(p, "partial");
             return temp.Ok() && ::write(temp.Descriptor(), "x", 1) == 1 && temp.CommitTo(p, nullptr);
         }},
        {"new file", [](const QString& p) {
             const int fd = CreateFolderFile(p, nullptr);
             return fd >= 0 && ::close(fd) == 0;
         }},
        {"settings file", [](const QString& p) {
             TIniFile ini(p);
             ini.WriteString("A", "b", "c");
             return ini.UpdateFile();
         }},
        {"folder and its parents", [](const QString& p) { return MakeFolder(p + "/inner", nullptr); }, true},
    };
    TStrictUmask umask;
    for (const bool shared : {false, true}) {
        TTestHome home;
        const QString folder = home.File(shared ? "shared" : "plain");
        ASSERT_TRUE(QDir().mkpath(folder));
        ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), shared ? 02770 : 0700), 0);
        const gid_t group = Stat(folder).st_gid;
        for (const TMaker& m : makers) {
            SCOPED_TRACE(std::string(m.name) + (shared ? " in a set-group-ID folder" : " in a plain folder"));
            const QString path = folder + "/" + m.name;
            ASSERT_TRUE(m.make(path));
            const QString made = m.folder ? path + "/inner" : path;
            const struct stat st = Stat(made);
            const mode_t expected = m.folder ? (shared ? 02770 : 0700) : (shared ? 0660 : 0600);
            EXPECT_EQ(st.st_mode & 07777, expected) << std::oct << (st.st_mode & 07777);
            EXPECT_EQ(st.st_gid, group);
            if (m.folder) {
                EXPECT_EQ(Stat(path).st_mode & 07777, expected);  // the parent made on the way too
            }
        }
        EXPECT_TRUE(QDir(folder).entryList({"*.partial-*", "*.new-*"}, QDir::Files).isEmpty());
    }
}

TEST(FolderFile, ALinkInAFilesPlaceIsReplacedNeverWrittenThrough)
{
    TTestHome home;
    home.WriteFile("outside/victim", "keep");
    const QString victim = home.File("outside/victim");
    struct TCase {
        const char* name;
        std::function<bool(const QString&)> write;
        bool replaces;  // false: refused, the link stays
    };
    const QList<TCase> cases{
        {"whole file", [](const QString& p) { return WriteFolderFile(p, "new", nullptr); }, true},
        {"settings file", [](const QString& p) {
             TIniFile ini(p);
             ini.WriteString("A", "b", "c");
             return ini.UpdateFile();
         }, true},
        {"new file", [](const QString& p) {
             const int fd = CreateFolderFile(p, nullptr);
             return fd >= 0 && ::close(fd) == 0;
         }, false},
    };
    for (const TCase& c : cases) {
        for (const char* target : {"outside/victim", "outside/missing"}) {
            SCOPED_TRACE(std::string(c.name) + " over a link to " + target);
            const QString link = home.File(QString("folder-%1").arg(c.name));
            QFile::remove(link);
            QDir().mkpath(home.File(""));
            ASSERT_TRUE(QFile::link(home.File(target), link));
            EXPECT_EQ(c.write(link), c.replaces);
            EXPECT_EQ(ReadAll(victim), QByteArray("keep"));
            EXPECT_FALSE(QFile::exists(home.File("outside/missing")));
            EXPECT_EQ(S_ISLNK(Stat(link).st_mode), !c.replaces);
        }
    }
}

TEST(IniFile, AnUnchangedFileIsNotRewrittenAndOnlyItsOwnersModeIsPutRight)
{
    TTestHome home;
    home.WriteFile("Setup.ini", "[A]\nb=c\n");
    const QString path = home.File("Setup.ini");
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0644), 0);
    const ino_t inode = Stat(path).st_ino;
    TIniFile ini(path);
    ini.SetPrivate(true);
    ini.WriteString("a", "B", "c");  // the same value: no change
    ASSERT_TRUE(ini.UpdateFile());
    EXPECT_EQ(Stat(path).st_ino, inode);
    EXPECT_EQ(Stat(path).st_mode & 07777, mode_t(0600));
}

// Another desk user's settings file in the shared folder: opening the hotel must not
// need to change it. Only root can give a file to another user; the test command runs
// as root in CI, and as another user the case is shown by the installation test.
TEST(IniFile, AnotherUsersUnchangedFileIsLeftAsItIs)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root can make a file of another user (tests/install shows it with two desk users)";
    TTestHome home;
    home.WriteFile("Setup.ini", "[A]\nb=c\n");
    const QString path = home.File("Setup.ini");
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0640), 0);
    ASSERT_EQ(::chown(QFile::encodeName(path).constData(), 65534, 65534), 0);
    TIniFile ini(path);
    ini.SetPrivate(true);
    ASSERT_TRUE(ini.UpdateFile());
    const struct stat st = Stat(path);
    EXPECT_EQ(st.st_mode & 07777, mode_t(0640));
    EXPECT_EQ(st.st_uid, uid_t(65534));
}
}  // namespace
