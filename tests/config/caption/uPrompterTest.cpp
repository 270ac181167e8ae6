/*
 * Checks the message boxes and the conversion of file filters. Captions come from the message
 * table, so a language is loaded first; the scripted prompter then records each box and gives the
 * queued answers.
 */
#include "config/uLanguage.h"
#include "config/uPrompter.h"
#include "config/ui/uWidgetPrompter.h"
#include "tests/common/uScriptedPrompter.h"
#include "tests/common/uTestHome.h"

#include <gtest/gtest.h>

TEST(Prompter, BoxesCarryKindCaptionAndDefaults)
{
    TTestHome home;
    home.WriteFile("Language/English.ini",
                   "[Info]\nLanguage=E\n[Message]\nMSG_ERROR=Error\nMSG_WARNING=Warning\nMSG_INFORMATION=Information\n"
                   "MSG_QUESTION=Question\n");
    LoadLanguageList();
    LanguageIndex() = 0;
    LoadMessageTable();
    // Has to exist before the first Show call, because the boxes counted below are the ones it
    // records: three messages and two questions.
    TScriptedPrompter p;
    ShowError("e");
    ShowWarning("w");
    ShowInfo("i");
    EXPECT_FALSE(AskYesNo("q1"));  // unanswered: No is the default
    p.Answer(mbYes);
    EXPECT_TRUE(AskYesNo("q2"));
    ASSERT_EQ(p.boxes.size(), 5);
    EXPECT_EQ(p.boxes[0].kind, TMsgKind::Error);
    EXPECT_EQ(p.boxes[0].caption, "Error");
    EXPECT_EQ(p.boxes[1].caption, "Warning");
    EXPECT_EQ(p.boxes[2].caption, "Information");
    EXPECT_EQ(p.boxes[3].caption, "Question");
    EXPECT_EQ(p.boxes[3].buttons, mbYes | mbNo);
    EXPECT_EQ(p.boxes[3].defaultButton, mbNo);
}

TEST(Prompter, FileFiltersInTheClassicFormBecomeQtFilters)
{
    // A label that already ends in its pattern is kept, while plain Text gains (*.txt); pairs are
    // joined with ;;.
    EXPECT_EQ(QtFileFilter("Microsoft  Acess Database (*.mdb)|*.mdb|All Files(*.*)|*.*"),
              "Microsoft  Acess Database (*.mdb);;All Files(*.*)");
    EXPECT_EQ(QtFileFilter("Text|*.txt"), "Text (*.txt)");
    EXPECT_EQ(QtFileFilter("Images (*.png)"), "Images (*.png)");
}
