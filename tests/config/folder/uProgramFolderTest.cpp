// Which folder is the program folder, and who may read the private files made in it.
#include "config/uIniFile.h"
#include "config/uProgramFolder.h"
#include "tests/common/uTestHome.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <optional>

#include <sys/stat.h>
#include <unistd.h>

namespace {
// The place a case expects to win. Expected() turns it into a path below the current root, so the
// tables can name a result before a temporary folder exists.
enum class TChosen { Option, Variable, Executable, Shared, DataHome, UserHome };

// One row of the tables below, filled by position: the order of the fields is part of every row,
// and a new field put in the middle would silently shift the flags that follow it.
struct TFolderCase {
    const char* name;
    bool option = false;
    bool variable = false;
    bool setupIniBesideExecutable = false;
    bool installed = false;
    bool sharedExists = false;
    const char* dataHome = "data";  // below the root; "" unset, "~rel" a relative path
    bool readOnlyExecutable = false;
    bool readOnlyShared = false;
    TChosen expected = TChosen::DataHome;
};

class ProgramFolder : public ::testing::Test {
protected:
    // Needs root to hold a folder, so it may be called only after Check() has made one. The path
    // is cleaned because results are compared as text.
    QString Dir(const char* name) const { return QDir::cleanPath(root->filePath(name)); }

    // Sets up the folders on disk for one case and returns the matching description for
    // ChooseProgramFolder(). Setup.ini has to be made before the bin folder loses its write bits,
    // or an ordinary user could not create it.
    TFolderPlaces Places(const TFolderCase& c)
    {
        // Even the option and variable folders exist when the case does not pass them on, so a
        // place is passed over because of the case's flags and not because its folder happens to
        // be absent.
        for (const char* d : {"bin", "shared", "home", "data", "option", "variable"})
            QDir().mkpath(Dir(d));
        // An empty file is enough here: opening it for writing creates it, and the temporary QFile
        // closes it again at the end of the statement.
        if (c.setupIniBesideExecutable)
            QFile(Dir("bin") + "/Setup.ini").open(QIODevice::WriteOnly);
        // The path is still handed over in sharedFolder below, so the choice has to notice by
        // itself that nothing is there.
        if (!c.sharedExists)
            QDir(Dir("shared")).removeRecursively();
        if (c.readOnlyExecutable)
            chmod(QFile::encodeName(Dir("bin")).constData(), 0555);
        if (c.readOnlyShared)
            chmod(QFile::encodeName(Dir("shared")).constData(), 0555);
        TFolderPlaces p;
        p.homeOption = c.option ? Dir("option") : QString();
        p.homeVariable = c.variable ? Dir("variable") : QString();
        p.executableFolder = Dir("bin");
        p.installedExecutable = c.installed;
        p.sharedFolder = Dir("shared");
        const QString dataHome = QString::fromUtf8(c.dataHome);
        // Three forms: "" gives a null string for an unset variable, "~relative/data" loses its
        // mark and stays the relative path "relative/data", and "data" becomes an absolute path
        // below the root.
        p.dataHome = dataHome.isEmpty() ? QString() : dataHome.startsWith('~') ? dataHome.mid(1) : Dir(c.dataHome);
        p.userHome = Dir("home");
        return p;
    }

    // The last two places get a zuVuri folder of their own below the base folder, while the first
    // four are used as they are.
    QString Expected(TChosen chosen) const
    {
        switch (chosen) {
        case TChosen::Option: return Dir("option");
        case TChosen::Variable: return Dir("variable");
        case TChosen::Executable: return Dir("bin");
        case TChosen::Shared: return Dir("shared");
        case TChosen::DataHome: return Dir("data") + "/zuVuri";
        case TChosen::UserHome: return Dir("home") + "/.local/share/zuVuri";
        }
        return QString();
    }

    // Runs one case from a fresh root. The checks in it are EXPECT, not ASSERT, so a wrong choice
    // still reaches the lines that give the folders their write bits back.
    void Check(const TFolderCase& c)
    {
        SCOPED_TRACE(c.name);
        // Replacing the QTemporaryDir removes the folder of the case before, so no Setup.ini or
        // read-only folder carries over into this one.
        root.emplace();
        const TFolderPlaces places = Places(c);
        EXPECT_EQ(ChooseProgramFolder(places), Expected(c.expected));
        // Without write permission on bin, the Setup.ini in it could not be deleted when the
        // temporary folder is cleaned up. Where the shared folder was removed, the second chmod
        // fails and changes nothing.
        chmod(QFile::encodeName(Dir("bin")).constData(), 0755);
        chmod(QFile::encodeName(Dir("shared")).constData(), 0755);
        // Choosing never makes a folder.
        EXPECT_FALSE(QFileInfo::exists(Expected(TChosen::DataHome)));
        EXPECT_FALSE(QFileInfo::exists(Expected(TChosen::UserHome)));
    }

    std::optional<QTemporaryDir> root;
};
}  // namespace

TEST_F(ProgramFolder, FirstPlaceThatFitsInOrder)
{
    // Read downwards, the rows take away the stronger places one after another. With installed set
    // and no Setup.ini, for example, bin is out although it is writable, and the existing shared
    // folder wins.
    const TFolderCase cases[] = {
        {"--home before everything", true, true, true, false, true, "data", false, false, TChosen::Option},
        {"ZUVURI_HOME before the executable's folder", false, true, true, false, true, "data", false, false,
         TChosen::Variable},
        {"a Setup.ini makes even an installed bin folder the program folder", false, false, true, true, true, "data",
         false, false, TChosen::Executable},
        {"a writable build folder", false, false, false, false, true, "data", false, false, TChosen::Executable},
        {"an installed bin folder is no program folder for being writable", false, false, false, true, true, "data",
         false, false, TChosen::Shared},
        {"no shared folder: the user's own", false, false, false, true, false, "data", false, false,
         TChosen::DataHome},
        {"XDG_DATA_HOME unset", false, false, false, true, false, "", false, false, TChosen::UserHome},
        {"a relative XDG_DATA_HOME is ignored", false, false, false, true, false, "~relative/data", false, false,
         TChosen::UserHome},
    };
    for (const TFolderCase& c : cases)
        Check(c);
}

TEST_F(ProgramFolder, FoldersTheUserMayNotWriteArePassedOver)
{
    // The cases rely on mode 0555 keeping the process out, and permission bits do not stop root
    // from writing.
    if (geteuid() == 0)
        GTEST_SKIP() << "root may write every folder";
    // The second row is marked installed as well; otherwise the writable bin folder would be
    // chosen before the shared one was looked at.
    const TFolderCase cases[] = {
        {"a read-only copied folder without Setup.ini", false, false, false, false, false, "data", true, false,
         TChosen::DataHome},
        {"a read-only shared folder", false, false, false, true, true, "data", false, true, TChosen::DataHome},
    };
    for (const TFolderCase& c : cases)
        Check(c);
}

// In the shared folder (set-group-ID, group of the desk users) the files that the
// first user makes must open for the next user of the group; elsewhere they stay the
// owner's alone, whatever the umask lets through.
TEST(PrivateFiles, OwnerOnlyButGroupTooInASharedFolder)
{
    // With 022 a file asked for as 0660 comes out as 0640, so the group's write bit expected below
    // appears only if the mode is set regardless of the umask.
    const mode_t oldMask = umask(022);
    for (const bool shared : {false, true}) {
        SCOPED_TRACE(shared ? "shared folder" : "plain folder");
        QTemporaryDir dir;
        // The leading 2 in 02770 is the set-group-ID bit, which makes new files take the folder's
        // group. chmod is not subject to the umask, so the group keeps its write bit on the
        // folder.
        chmod(QFile::encodeName(dir.path()).constData(), shared ? 02770 : 0700);
        const QString ini = dir.filePath("Setup.ini");
        TIniFile file(ini);
        file.WriteString("Startup", "LoginPrompt", "1");
        ASSERT_TRUE(file.UpdateFile());
        struct stat st {};
        ASSERT_EQ(stat(QFile::encodeName(ini).constData(), &st), 0);
        // The mask drops the file type, which st_mode also carries, and leaves the nine permission
        // bits.
        EXPECT_EQ(st.st_mode & 0777, shared ? 0660u : 0600u);
        // A rewrite keeps them.
        file.WriteString("Startup", "LoginPrompt", "0");
        ASSERT_TRUE(file.UpdateFile());
        // Looked up by path again, so the modes are those of whichever file has the name after the
        // second write.
        ASSERT_EQ(stat(QFile::encodeName(ini).constData(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, shared ? 0660u : 0600u);
    }
    umask(oldMask);
}
