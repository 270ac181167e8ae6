// The main window and the frame host on a 1366x768 screen (a common front-desk
// laptop), in English and in Chinese: every page of the card frame, the guest tab,
// the setting pages and every step of the wizards open inside the screen, centred on
// the main window, with every button within reach and no Alt+letter used twice; a
// size remembered on a larger screen is made to fit. (The test program's screen is 1366x768: see CMakeLists.txt.)
#include "app/ui/ufrmFrameHost.h"
#include "app/ui/ufrmMain.h"
#include "config/uGlobals.h"
#include "config/uIniFile.h"
#include "config/uLanguage.h"
#include "config/uProgramFolder.h"
#include "config/ui/uMnemonics.h"
#include "config/ui/uScreenFit.h"
#include "db/udmMain.h"
#include "issuing/ui/ufmCard.h"
#include "setup/ui/ufmLift.h"
#include "setup/ui/ufmRoom.h"
#include "setup/ui/ufmSection.h"
#include "setup/ui/ufmStaff.h"
#include "tests/common/uBackend.h"
#include "tests/common/uScriptedPrompter.h"
#include "tests/common/uTestHome.h"

#include <QApplication>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace {

class WindowsFit : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override
    {
        ASSERT_EQ(QGuiApplication::primaryScreen()->availableGeometry().size(), QSize(1366, 768));
        ASSERT_TRUE(database.Open(dm, home.File("hotel.db")));
        dm.LoadSystemData();
        dm.EnsureDefaultRows();
        Globals().CurrentPopedom = QString(60, '1');
        home.UseLanguage(QString::fromLatin1(GetParam()));
        RegisterHostFrame(THostFrame::Room, MakeHostFrame<TfmRoom>);
        RegisterHostFrame(THostFrame::Section, MakeHostFrame<TfmSection>);
        RegisterHostFrame(THostFrame::Staff, MakeHostFrame<TfmStaff>);
        RegisterHostFrame(THostFrame::Lift, MakeHostFrame<TfmLift>);
        RegisterHostFrame(THostFrame::Card, MakeHostFrame<TfmCard>);
        main = std::make_unique<TfrmMain>();
        main->show();
        Settle();
    }
    // A window is checked once the desk has done placing it: it looks again once the
    // window manager has framed it (on a busy machine that moment may otherwise fall
    // in the middle of a check).
    static void Settle() { QTest::qWait(kFramedAfterMs + 50); }
    void TearDown() override
    {
        main.reset();
        for (THostFrame f : {THostFrame::Room, THostFrame::Section, THostFrame::Staff, THostFrame::Lift, THostFrame::Card})
            RegisterHostFrame(f, {});
        ClearMessageTable();
    }

    static QRect Screen() { return QGuiApplication::primaryScreen()->availableGeometry(); }
    // The window's frame and every button shown lie inside the screen.
    static void ExpectInside(const QWidget& window, const std::string& what)
    {
        EXPECT_TRUE(Screen().contains(window.frameGeometry()))
            << what << ": " << window.frameGeometry().x() << "," << window.frameGeometry().y() << " "
            << window.frameGeometry().width() << "x" << window.frameGeometry().height();
        for (const QPushButton* b : window.findChildren<QPushButton*>()) {
            if (!b->isVisible())
                continue;
            const QRect at(b->mapToGlobal(QPoint(0, 0)), b->size());
            EXPECT_TRUE(Screen().contains(at)) << what << ": button " << b->objectName().toStdString();
        }
    }
    // No two controls shown in the window answer to the same Alt+letter.
    static void ExpectNoMnemonicClash(const QWidget& window, const std::string& what)
    {
        EXPECT_EQ(MnemonicClashes(window), QStringList()) << what;
    }
    std::unique_ptr<TfrmFrameHost> Open(TActionTag tag)
    {
        auto host = std::make_unique<TfrmFrameHost>(THostContext{main->mmMain, main->alMain}, main.get());
        host->SetTag(TagNumber(tag));
        host->show();
        Settle();
        return host;
    }

    TTestHome home{true};
    TScriptedPrompter prompter;
    TBackendDatabase database{TBackend::Sqlite};
    TdmMain dm;
    std::unique_ptr<TfrmMain> main;
};

TEST_P(WindowsFit, EveryWindowOpensInsideTheScreen)
{
    ExpectInside(*main, "main window");
    ExpectNoMnemonicClash(*main, std::string(GetParam()) + " main window");
    for (const TActionTag tag :
         {TActionTag::StaffPage, TActionTag::Operator, TActionTag::GuestCard, TActionTag::TimeCard,
          TActionTag::TerminatingCard, TActionTag::ControlCard, TActionTag::FloorCard, TActionTag::GafferCard,
          TActionTag::MultifunctionCard, TActionTag::SecurityCard, TActionTag::EmployeeCard, TActionTag::PassageCard,
          TActionTag::AccessRecord, TActionTag::BaseSetting, TActionTag::DebugLock}) {
        const std::string what = std::string(GetParam()) + " tag " + std::to_string(TagNumber(tag));
        auto host = Open(tag);
        ExpectInside(*host, what);
        ExpectNoMnemonicClash(*host, what);
        // Centred on the main window.
        EXPECT_LE((host->frameGeometry().center() - main->frameGeometry().center()).manhattanLength(), 4) << what;
        auto* next = host->findChild<QPushButton*>("bbtnNext");
        for (int step = 1; next && next->isVisible() && next->isEnabled() && step < 20; ++step) {
            next->click();
            QApplication::processEvents();
            if (!host->isVisible())
                break;
            ExpectInside(*host, what + " step " + std::to_string(host->Step()));
            ExpectNoMnemonicClash(*host, what + " step " + std::to_string(host->Step()));
        }
    }
}

TEST_P(WindowsFit, ASizeRememberedOnALargerScreenIsMadeToFit)
{
    TIniFile ini(HomePath("Setup.ini"));
    const QString language = QString::fromLatin1(GetParam()).section('.', 0, 0);
    ini.WriteString("FrameHost", "CardSize_" + language, "1900x1200");
    ASSERT_TRUE(ini.UpdateFile());
    auto host = Open(TActionTag::GafferCard);
    ExpectInside(*host, "remembered size");
    EXPECT_GT(host->height(), 600);
}

INSTANTIATE_TEST_SUITE_P(Languages, WindowsFit, ::testing::Values("English.ini", "Chinese.ini"));

}  // namespace
