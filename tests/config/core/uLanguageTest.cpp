/*
 * Checks how the language list is built, how the message table is filled from it and how texts are
 * looked up. List, index and table are shared state, so the order matters: load the list, set the
 * index, then load the table. Qt's own texts follow the same choice.
 */
#include "config/uLanguage.h"
#include "config/uQtTranslations.h"
#include "config/uSettings.h"
#include "tests/common/uTestHome.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace {
QStringList ListedNames()
{
    QStringList names;
    for (const QString& p : LanguageList())
        names << QFileInfo(p).fileName();
    return names;
}
}  // namespace

TEST(LanguageList, FixedNamesFirstBlankInfoLeftOut)
{
    TTestHome home;
    home.WriteFile("Language/English.ini", "[Info]\nLanguage=English\n");
    // A blank name leaves the file out of the list; once the name is filled in below, Chinese
    // takes the first place.
    home.WriteFile("Language/Chinese.ini", "[Info]\nLanguage= \n");
    home.WriteFile("Language/Deutsch.ini", "[Info]\nLanguage=Deutsch\n");
    home.WriteFile("Language/Empty.ini", "[Font]\nName=x\n");
    LoadLanguageList();
    EXPECT_EQ(ListedNames(), QStringList({"English.ini", "Deutsch.ini"}));

    home.WriteFile("Language/Chinese.ini", "[Info]\nLanguage=中文\n");
    LoadLanguageList();
    EXPECT_EQ(ListedNames(), QStringList({"Chinese.ini", "English.ini", "Deutsch.ini"}));
}

TEST(LanguageList, NoFolderMeansBareKeys)
{
    TTestHome home;
    LoadLanguageList();
    EXPECT_TRUE(LanguageList().isEmpty());
    LoadMessageTable();
    // With no language file to supply a text, the key itself is returned.
    EXPECT_EQ(LangText("SYS_MSG_0025"), "SYS_MSG_0025");
}

TEST(LanguageList, AFolderWithoutLanguageFilesUsesTheBuiltInOnesWhenAllowed)
{
    TTestHome home;
    AllowBuiltInLanguages(true);
    LoadLanguageList();
    EXPECT_EQ(LanguageList(), QStringList({":/lang/Chinese.ini", ":/lang/English.ini"}));
    EXPECT_TRUE(UsingBuiltInLanguages());
    LanguageIndex() = 1;
    LoadMessageTable();
    EXPECT_EQ(LangText("DB_MSG_0038"), "%d room(s)");
    // A folder's own file always wins over the built-in ones.
    home.WriteFile("Language/Deutsch.ini", "[Info]\nLanguage=Deutsch\n");
    LoadLanguageList();
    EXPECT_EQ(ListedNames(), QStringList{"Deutsch.ini"});
    EXPECT_FALSE(UsingBuiltInLanguages());
    // Taken back at the end: with it still on, a folder without language files would not give the
    // empty list that NoFolderMeansBareKeys expects.
    AllowBuiltInLanguages(false);
}

TEST(QtTranslations, QtsOwnTextsFollowTheActiveLanguage)
{
    TTestHome home(true);
    const QString yes = QStringLiteral("&Yes");
    home.UseLanguage("Chinese.ini");
    EXPECT_EQ(LoadedQtLocale(), "zh_CN");
    const QString chinese = QCoreApplication::translate("QPlatformTheme", "&Yes");
    EXPECT_NE(chinese, yes) << "qtbase_zh_CN.qm (Debian qt6-translations-l10n) is missing";
    home.UseLanguage("English.ini");
    // English loads no Qt locale, although QtLocaleOf still names en for its file.
    EXPECT_EQ(LoadedQtLocale(), "");
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "&Yes"), yes);
    EXPECT_EQ(QtLocaleOf(home.File("Language/English.ini")), "en");
    // The locale follows from the file name, whatever folder the path names.
    EXPECT_EQ(QtLocaleOf("/nowhere/Chinese.ini"), "zh_CN");
}

TEST(LangText, LookUpRules)
{
    TTestHome home;
    home.WriteFile("Language/English.ini",
                   "[Info]\nLanguage=English\n[Message]\nSYS_MSG_0001=Exit the system?\nDB_MSG_0034=\n"
                   "DB_MSG_0039=Set %s to %s?\nX=a=b\n");
    LoadLanguageList();
    LanguageIndex() = 0;
    LoadMessageTable();
    EXPECT_EQ(LangText("sys_msg_0001"), "Exit the system?");
    // A key with an empty value gives the empty text and a missing key gives its own name, yet
    // neither counts as defined.
    EXPECT_EQ(LangText("DB_MSG_0034"), "");
    EXPECT_FALSE(LangTextDefined("DB_MSG_0034"));
    EXPECT_EQ(LangText("CARD_MSG_0001"), "CARD_MSG_0001");
    EXPECT_FALSE(LangTextDefined("CARD_MSG_0001"));
    EXPECT_EQ(LangText("X"), "a=b");
    // Arguments fill the placeholders from left to right; below, %d takes a string as well and %%
    // becomes one percent sign.
    EXPECT_EQ(LangFormat(LangText("DB_MSG_0039"), {"101", "Clean"}), "Set 101 to Clean?");
    EXPECT_EQ(LangFormat("%d rooms, 100%%", {"7"}), "7 rooms, 100%");

    // An index beyond the list leaves the table as it was.
    LanguageIndex() = 5;
    LoadMessageTable();
    EXPECT_EQ(LangText("SYS_MSG_0001"), "Exit the system?");
}
