// The Base Setting wizard with the setup frames registered as the program does it:
// each step shows its frame on its page, and each step starts from a fresh frame.
#include "app/ui/ufrmFrameHost.h"
#include "app/ui/ufrmMain.h"
#include "card/ui/ufmSystemID.h"
#include "config/uGlobals.h"
#include "config/uSettings.h"
#include "config/ui/uControls.h"
#include "db/udmMain.h"
#include "setup/ui/ufmRoom.h"
#include "setup/ui/ufmSection.h"
#include "setup/ui/ufmStaff.h"
#include "tests/common/uBackend.h"
#include "tests/common/uScriptedPrompter.h"
#include "tests/common/uTestHome.h"

#include <QPushButton>
#include <gtest/gtest.h>
#include <memory>

class BaseSettingFrames : public TBackendTest {};
ZV_BOTH_BACKENDS(BaseSettingFrames);

TEST_P(BaseSettingFrames, EveryStepShowsItsFrameOnItsPage)
{
    TTestHome home(true);
    TScriptedPrompter prompter;
    TdmMain dm;
    ASSERT_TRUE(database.Open(dm, home.File("hotel.db")));
    dm.LoadSystemData();
    dm.EnsureDefaultRows();
    TfrmMain main;

    RegisterHostFrame(THostFrame::Room, MakeHostFrame<TfmRoom>);
    RegisterHostFrame(THostFrame::Section, MakeHostFrame<TfmSection>);
    RegisterHostFrame(THostFrame::Staff, MakeHostFrame<TfmStaff>);

    TfrmFrameHost host(THostContext{main.mmMain, main.alMain});
    host.SetTag(11);
    host.show();
    const struct {
        const char* frame;
        int page;  // -1: a frame not registered here (lifts)
    } steps[] = {{"TfmSystemID", 0}, {"TfmRoom", 0},    {"TfmRoom", 1},    {"TfmRoom", 2},
                 {"TfmRoom", 3},     {"TfmRoom", 4},    {"TfmSection", 0}, {"TfmSection", 1},
                 {"TfmStaff", 0},    {"TfmStaff", 1},   {nullptr, -1},     {nullptr, -1}};
    QPointer<TfmBase> previous;
    for (int i = 0; i < 12; ++i) {
        if (i > 0)
            host.findChild<QPushButton*>("bbtnNext")->click();
        EXPECT_TRUE(previous.isNull()) << "step " << i;
        TfmBase* frame = host.Frame();
        if (!steps[i].frame) {
            EXPECT_EQ(frame, nullptr) << "step " << i;
            continue;
        }
        ASSERT_NE(frame, nullptr) << "step " << i;
        EXPECT_STREQ(frame->metaObject()->className(), steps[i].frame) << "step " << i;
        // The base InitFrame keeps the page in the host panel's Tag.
        EXPECT_EQ(TagOf(frame->parentWidget()), steps[i].page) << "step " << i;
        previous = frame;
    }
    host.findChild<QPushButton*>("bbtnNext")->click();
    EXPECT_FALSE(host.isVisible());

    for (THostFrame f : {THostFrame::Room, THostFrame::Section, THostFrame::Staff})
        RegisterHostFrame(f, {});
}
