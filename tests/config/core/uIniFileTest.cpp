/*
 * Checks reading and rewriting of INI files, mostly on real files in a test home. Reads fall back
 * to the caller's default when a value is missing or unusable; writes reach the disk through
 * UpdateFile, whose result tells whether that worked.
 */
#include "config/uIniFile.h"
#include "tests/common/uTestHome.h"

#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace {
QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}
}  // namespace

TEST(IniFile, NamesIgnoreCaseAndKeepLiteralKeys)
{
    TTestHome home;
    home.WriteFile("a.ini", "; comment\n[DataBase]\nbackup=1\n[Debug]\nBase.Items[0]=Step one\nalMain.actReLogin=R\n");
    TIniFile ini(home.File("a.ini"));
    EXPECT_TRUE(ini.ReadBool("database", "Backup", false));
    EXPECT_EQ(ini.ReadString("DEBUG", "base.items[0]", "x"), "Step one");
    EXPECT_EQ(ini.ReadString("Debug", "alMain.actReLogin", "x"), "R");
    EXPECT_EQ(ini.ReadString("Debug", "missing", "def"), "def");
}

TEST(IniFile, NumbersAndBooleans)
{
    TTestHome home;
    // Text (b) and an empty value (c) give the default 99 just as a missing key does, while the
    // spaces around g's 7 are dropped.
    home.WriteFile("a.ini", "[S]\na=12\nb=twelve\nc=\nd=-3\ne=2\nf=0\ng= 7 \n");
    TIniFile ini(home.File("a.ini"));
    const struct {
        const char* key;
        int expected;
    } cases[] = {{"a", 12}, {"b", 99}, {"c", 99}, {"d", -3}, {"g", 7}, {"missing", 99}};
    for (const auto& c : cases)
        EXPECT_EQ(ini.ReadInteger("S", c.key, 99), c.expected) << c.key;
    EXPECT_TRUE(ini.ReadBool("S", "e", false));   // any non-zero number
    // The default is true here, so false can only come from the stored 0.
    EXPECT_FALSE(ini.ReadBool("S", "f", true));
    EXPECT_TRUE(ini.ReadBool("S", "b", true));    // not a number: the default
}

TEST(IniFile, RewriteKeepsOrderCommentsAndUnknownKeys)
{
    TTestHome home;
    home.WriteFile("a.ini", "[One]\n; keep me\nx=1\n\n[Two]\ny=2\n");
    {
        TIniFile ini(home.File("a.ini"));
        ini.WriteString("one", "X", "10");
        ini.WriteString("One", "z", "3");
        ini.WriteString("Three", "w", "é中");
        ASSERT_TRUE(ini.UpdateFile());
    }
    // X updates the existing x in place, z joins its section ahead of the blank line, and the new
    // section goes last, with its text stored as UTF-8.
    EXPECT_EQ(ReadAll(home.File("a.ini")), QByteArray("[One]\n; keep me\nx=10\nz=3\n\n[Two]\ny=2\n[Three]\nw=\xC3\xA9\xE4\xB8\xAD\n"));
}

TEST(IniFile, NewFileIsOwnerOnly)
{
    TTestHome home;
    TIniFile ini(home.File("new.ini"));
    ini.WriteString("A", "b", "c");
    ASSERT_TRUE(ini.UpdateFile());
    const QFile::Permissions p = QFileInfo(home.File("new.ini")).permissions();
    EXPECT_TRUE(p & QFile::ReadOwner);
    EXPECT_FALSE(p & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther));
}

TEST(IniFile, UnwritableFolderReportsFailure)
{
    // Folders cannot be made under /proc, even by root, so the write fails whoever runs the test.
    TIniFile ini("/proc/zuvuri-no-such-dir/x.ini");
    ini.WriteString("A", "b", "c");
    EXPECT_FALSE(ini.UpdateFile());
}
