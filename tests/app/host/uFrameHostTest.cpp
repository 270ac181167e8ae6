// The frame host: single pages by Tag, the Base Setting and Debug Lock wizards, the
// relet/check-out entry and closing on a frame's request, against a real database
// and the main window's action list.
#include "issuing/uRoomData.h"
#include "app/ui/uFrameHostActions.h"
#include "operators/ui/ufmOperator.h"
#include "app/ui/ufrmFrameHost.h"
#include "app/ui/ufrmMain.h"
#include "card/ui/ufmSystemID.h"
#include "config/uGlobals.h"
#include "config/uIniFile.h"
#include "config/uLanguage.h"
#include "config/uSettings.h"
#include "config/ui/uControls.h"
#include "db/udmMain.h"
#include "tests/common/uBackend.h"
#include "tests/common/uScriptedPrompter.h"
#include "tests/common/uTestHome.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QScreen>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <memory>

namespace {

// A stand-in for the card frame: it records the page it was asked for and carries
// the controls the guest page locks in relet and check-out mode.
class TProbeFrame : public TfmBase {
    Q_OBJECT
public:
    explicit TProbeFrame(QWidget* host) : TfmBase(host)
    {
        setObjectName("fmCard");
        for (const char* name : {"bbtnRoommate", "bbtnCheckout", "bbtnRelet"})
            (new QPushButton(name, this))->setObjectName(name);
        (new QWidget(this))->setObjectName("RoomPanel");
        ++live;
        InitLanguage();
    }
    ~TProbeFrame() override { --live; }
    void InitFrame(int mode, int data) override
    {
        TfmBase::InitFrame(mode, data);
        page = mode;
        lastData = data;
    }
    void RequestClose() { emit CloseHostRequested(); }

    static inline int live = 0;
    static inline int page = -1;
    static inline int lastData = -1;
};

// Registers the stand-in as the card frame for one test.
struct TProbeCardFrame {
    TProbeCardFrame()
    {
        TProbeFrame::page = -1;
        RegisterHostFrame(THostFrame::Card, MakeHostFrame<TProbeFrame>);
    }
    ~TProbeCardFrame() { RegisterHostFrame(THostFrame::Card, {}); }
};

class FrameHostTest : public TBackendTest {
protected:
    void SetUp() override
    {
        TBackendTest::SetUp();
        if (IsSkipped())
            return;
        ASSERT_TRUE(database.Open(dm, home.File("hotel.db")));
        dm.LoadSystemData();
        dm.EnsureDefaultRows();
        main = std::make_unique<TfrmMain>();
        context = {main->mmMain, main->alMain};
    }

    std::unique_ptr<TfrmFrameHost> Open(int tag)
    {
        auto host = std::make_unique<TfrmFrameHost>(context);
        host->SetTag(tag);
        host->show();
        return host;
    }

    template <class T>
    static T* Child(const TfrmFrameHost& host, const char* name)
    {
        T* w = host.findChild<T*>(QLatin1String(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    static QPushButton* Prior(const TfrmFrameHost& h) { return Child<QPushButton>(h, "bbtnPrior"); }
    static QPushButton* Next(const TfrmFrameHost& h) { return Child<QPushButton>(h, "bbtnNext"); }
    static QComboBox* Steps(const TfrmFrameHost& h) { return Child<QComboBox>(h, "cbDebug"); }
    // The size a host opens at the first time: big enough for its frame, within the
    // screen with room for the window manager's frame (8x32 while it is not known).
    static QSize OpenSize(const TfrmFrameHost& h, const QSize& wanted)
    {
        const QSize frame = h.frameGeometry().size() - h.size();
        const QSize extra = frame.width() > 0 || frame.height() > 0 ? frame : QSize(8, 32);
        return wanted.boundedTo(h.screen()->availableGeometry().size() - extra).expandedTo(h.minimumSizeHint());
    }

    TTestHome home{true};
    TScriptedPrompter prompter;
    TdmMain dm;
    std::unique_ptr<TfrmMain> main;
    THostContext context;
};
ZV_BOTH_BACKENDS(FrameHostTest);

}  // namespace

TEST_P(FrameHostTest, BaseSettingWizardWalksItsTwelveStepsAndFinishesWithNext)
{
    auto host = Open(11);
    EXPECT_EQ(host->size(), OpenSize(*host, {900, 560}));
    EXPECT_EQ(host->windowTitle(), "Base Setting: Step 1");
    QComboBox* steps = Steps(*host);
    EXPECT_TRUE(steps->isVisible());
    EXPECT_TRUE(Child<QLabel>(*host, "lblQuickSelect")->isVisible());
    ASSERT_EQ(steps->count(), 12);
    // The numbers are padded with figure spaces, as wide as a digit: the names line up.
    const QString figure(QChar(0x2007));
    EXPECT_EQ(steps->itemText(0), figure + "1 | System ID");
    EXPECT_EQ(steps->itemText(8), figure + "9 | Departments");
    EXPECT_EQ(steps->itemText(9), "10 | Employees");
    const QFontMetrics metrics(steps->font());
    const auto numberWidth = [&](int i) { return metrics.horizontalAdvance(steps->itemText(i).section('|', 0, 0)); };
    EXPECT_EQ(numberWidth(0), numberWidth(11));
    EXPECT_EQ(steps->currentIndex(), 0);
    EXPECT_FALSE(Prior(*host)->isEnabled());
    QPointer<TfmBase> first = host->Frame();
    ASSERT_TRUE(qobject_cast<TfmSystemID*>(first));

    // Rooms have no frame in this test program: the step says so.
    Next(*host)->click();
    EXPECT_TRUE(first.isNull());
    EXPECT_EQ(host->Frame(), nullptr);
    QLabel* reason = Child<QLabel>(*host, "lblNoPage");
    ASSERT_NE(reason, nullptr);
    EXPECT_TRUE(reason->isVisible());
    EXPECT_EQ(reason->text(), LangText("SYS_MSG_0079"));
    EXPECT_EQ(host->Step(), 1);
    EXPECT_EQ(steps->currentIndex(), 1);
    EXPECT_EQ(host->windowTitle(), "Base Setting: Step 2");
    EXPECT_TRUE(Prior(*host)->isEnabled());
    EXPECT_EQ(Prior(*host)->text(), LangText("PRIOR_STEP"));

    Prior(*host)->click();
    EXPECT_EQ(host->Step(), 0);
    EXPECT_EQ(host->findChild<QLabel*>("lblNoPage"), nullptr);  // the frame is back
    EXPECT_FALSE(Prior(*host)->isEnabled());
    EXPECT_EQ(Prior(*host)->text(), LangText("BEGIN_STEP"));
    EXPECT_TRUE(qobject_cast<TfmSystemID*>(host->Frame()));

    steps->setCurrentIndex(11);
    EXPECT_EQ(host->Step(), 11);
    EXPECT_EQ(Next(*host)->text(), LangText("END_STEP"));
    EXPECT_TRUE(Next(*host)->isEnabled());
    EXPECT_TRUE(host->isVisible());
    Next(*host)->click();
    EXPECT_FALSE(host->isVisible());
    EXPECT_EQ(host->result(), 1);
}

TEST_P(FrameHostTest, DebugLockWizardShowsTheCardPagesInItsOrder)
{
    TProbeCardFrame card;
    auto host = Open(15);
    EXPECT_EQ(host->size(), OpenSize(*host, {760, 600}));
    ASSERT_EQ(Steps(*host)->count(), 8);
    EXPECT_EQ(Steps(*host)->itemText(3), QChar(0x2007) + QString("4 | Lock No. Card"));
    EXPECT_EQ(TProbeFrame::page, 0);

    const int pages[] = {0, 1, 3, 2, 4, 5, 10, 9};
    for (int step = 1; step < 8; ++step) {
        Next(*host)->click();
        EXPECT_EQ(TProbeFrame::page, pages[step]) << step;
        EXPECT_EQ(TProbeFrame::live, 1) << "the previous step's frame is freed";
    }
    EXPECT_EQ(Next(*host)->text(), LangText("END_STEP"));
    EXPECT_FALSE(Next(*host)->isEnabled());
    Next(*host)->click();
    EXPECT_EQ(host->Step(), 7);

    // The fourth item: the lock number card, both buttons enabled.
    Steps(*host)->setCurrentIndex(3);
    EXPECT_EQ(TProbeFrame::page, 2);
    EXPECT_EQ(host->windowTitle(), "Debug Lock: Step 4");
    EXPECT_TRUE(Prior(*host)->isEnabled());
    EXPECT_TRUE(Next(*host)->isEnabled());

    host->close();
    EXPECT_EQ(TProbeFrame::live, 0);
}

TEST_P(FrameHostTest, DebugLockStepWithoutCardFrameIsEmptyWithBothButtons)
{
    auto host = Open(15);
    Steps(*host)->setCurrentIndex(3);
    EXPECT_EQ(host->Frame(), nullptr);
    EXPECT_TRUE(Prior(*host)->isEnabled());
    EXPECT_TRUE(Next(*host)->isEnabled());
}

TEST_P(FrameHostTest, SinglePagesByTag)
{
    TProbeCardFrame card;
    const struct {
        int tag;
        QSize size;
        const char* title;
        int cardPage;  // -1: not the card frame
    } cases[] = {
        {13, {900, 560}, "Operator", -1},
        {27, {760, 600}, "Time Card", 3},
        {31, {760, 600}, "Terminating Card", 12},
        {36, {760, 600}, "Multi-function Card", 4},
        {41, {760, 600}, "Access Record", 8},
    };
    for (const auto& c : cases) {
        TProbeFrame::page = -1;
        auto host = Open(c.tag);
        EXPECT_EQ(host->size(), OpenSize(*host, c.size)) << c.tag;
        EXPECT_EQ(host->windowTitle(), c.title) << c.tag;
        EXPECT_FALSE(Prior(*host)->isVisible()) << c.tag;
        EXPECT_FALSE(Next(*host)->isVisible()) << c.tag;
        EXPECT_FALSE(Steps(*host)->isVisible()) << c.tag;
        if (c.cardPage < 0)
            EXPECT_TRUE(qobject_cast<TfmOperator*>(host->Frame())) << c.tag;
        else
            EXPECT_EQ(TProbeFrame::page, c.cardPage) << c.tag;
    }
    auto none = Open(33);
    EXPECT_EQ(none->Frame(), nullptr);
}

TEST_P(FrameHostTest, LanguageWithoutStepNumberShowsNoFrame)
{
    QFile f(home.File("Language/English.ini"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QByteArray text = f.readAll();
    f.close();
    ASSERT_TRUE(text.contains("SYS_MSG_0005=: Step %d"));
    text.replace("SYS_MSG_0005=: Step %d", "SYS_MSG_0005=: Step");
    home.WriteFile("Language/English.ini", text);
    home.UseLanguage("English.ini");

    for (int tag : {11, 13, 15}) {
        auto host = Open(tag);
        EXPECT_EQ(host->Frame(), nullptr) << tag;
        EXPECT_FALSE(Next(*host)->isVisible()) << tag;
        // ... and says why, instead of an empty window with Cancel alone.
        QLabel* reason = host->findChild<QLabel*>("lblNoPage");
        ASSERT_NE(reason, nullptr) << tag;
        EXPECT_EQ(reason->text(), LangText("SYS_MSG_0078")) << tag;
    }
    auto host = Open(11);
    EXPECT_EQ(host->windowTitle(), "Base Setting");
}

TEST_P(FrameHostTest, FrameRequestClosesTheHostAtTheNextTick)
{
    TProbeCardFrame card;
    auto host = Open(27);
    auto* probe = qobject_cast<TProbeFrame*>(host->Frame());
    ASSERT_NE(probe, nullptr);
    probe->RequestClose();
    // Not from inside the frame's own handler ...
    EXPECT_TRUE(host->isVisible());
    // ... but at the timer's next tick.
    QTRY_VERIFY_WITH_TIMEOUT(!host->isVisible(), 2000);
    EXPECT_EQ(TProbeFrame::live, 0);
    EXPECT_EQ(host->result(), 1);
}

TEST_P(FrameHostTest, CloseRequestWaitsForABoxTheFrameStillShows)
{
    // A frame that asks to close and then shows a box (an error of the statement that
    // follows the write, say) is still running its handler: the host must not free it
    // under that box, only once the box is gone.
    TProbeCardFrame card;
    auto host = Open(27);
    QPointer<TfmBase> frame = host->Frame();
    ASSERT_TRUE(frame);
    bool aliveAfterBox = false;
    QTimer::singleShot(0, [&] {
        static_cast<TProbeFrame*>(frame.data())->RequestClose();
        QDialog box(frame);
        QTimer::singleShot(300, &box, &QDialog::accept);  // several timer ticks
        box.exec();
        aliveAfterBox = !frame.isNull();
    });
    QTRY_VERIFY_WITH_TIMEOUT(!host->isVisible(), 3000);
    EXPECT_TRUE(aliveAfterBox);
    EXPECT_EQ(TProbeFrame::live, 0);
    EXPECT_EQ(host->result(), 1);
}

TEST_P(FrameHostTest, ReletAndCheckOutLockTheGuestPage)
{
    TProbeCardFrame card;
    const struct {
        int mode;
        bool checkout, relet;
    } cases[] = {{1, false, true}, {2, true, false}};
    for (const auto& c : cases) {
        CurrentRoom().Set(TRoomData{"A", 1, "101", "001001001000", 257, 0, 3});
        CurrentRoom().Selected = true;
        QMap<QString, bool> enabled;
        // Once the modal loop runs: read the page, then let the frame ask to close.
        QTimer::singleShot(0, [&] {
            auto* host = qobject_cast<TfrmFrameHost*>(QApplication::activeModalWidget());
            ASSERT_NE(host, nullptr);
            EXPECT_FALSE(Next(*host)->isVisible());
            for (const char* name : {"bbtnRoommate", "RoomPanel", "bbtnCheckout", "bbtnRelet"})
                enabled[name] = host->Frame()->findChild<QWidget*>(name)->isEnabled();
            static_cast<TProbeFrame*>(host->Frame())->RequestClose();
        });
        EXPECT_EQ(TfrmFrameHost::ShowGuestPage(c.mode, context), 1) << c.mode;
        EXPECT_EQ(TProbeFrame::page, 7);
        EXPECT_EQ(TProbeFrame::lastData, 1) << "a room was handed over";
        EXPECT_FALSE(CurrentRoom().Selected);
        EXPECT_FALSE(enabled["bbtnRoommate"]);
        EXPECT_FALSE(enabled["RoomPanel"]);
        EXPECT_EQ(enabled["bbtnCheckout"], c.checkout) << c.mode;
        EXPECT_EQ(enabled["bbtnRelet"], c.relet) << c.mode;
        EXPECT_EQ(TProbeFrame::live, 0);
    }
}

TEST_P(FrameHostTest, MainWindowActionsOpenTheHost)
{
    RegisterFrameHostActions(*main);
    Globals().CurrentPopedom = QString(60, '1');
    QString seen;
    QTimer::singleShot(0, [&] {
        auto* host = qobject_cast<TfrmFrameHost*>(QApplication::activeModalWidget());
        ASSERT_NE(host, nullptr);
        seen = host->Frame() ? host->Frame()->objectName() : QString("none");
        Child<QPushButton>(*host, "bbtnCancel")->click();
    });
    main->alMain->Find("actOperator")->trigger();
    EXPECT_EQ(seen, "fmOperator");

    // Without a card frame the card actions open nothing.
    main->alMain->Find("ActTimeCard")->trigger();
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_TRUE(prompter.boxes.isEmpty()) << prompter.Texts().join('|').toStdString();

    // Card > Floor Card opens the floor card page.
    TProbeCardFrame card;
    RegisterFrameHostActions(*main);
    QTimer::singleShot(0, [&] {
        if (auto* host = qobject_cast<TfrmFrameHost*>(QApplication::activeModalWidget()))
            Child<QPushButton>(*host, "bbtnCancel")->click();
    });
    main->alMain->Find("actFloorCard")->trigger();
    EXPECT_EQ(TProbeFrame::page, 6);
}

#include "uFrameHostTest.moc"

TEST_P(FrameHostTest, OpensAsLeftLastTimeAndCanBeResized)
{
    {
        auto host = Open(13);
        EXPECT_TRUE(host->isSizeGripEnabled());
        EXPECT_LT(host->minimumWidth(), 490);  // nothing holds it at one size
        host->resize(640, 480);
        host->Cancel();
    }
    // Remembered for the language shown: another language's captions need other room.
    const QString language = QFileInfo(ActiveLanguageFile()).completeBaseName();
    EXPECT_EQ(TIniFile(home.File("Setup.ini")).ReadString("FrameHost", "SettingSize_" + language, ""), "640x480");
    EXPECT_EQ(Open(13)->size(), QSize(640, 480));
    EXPECT_EQ(Open(11)->size(), QSize(640, 480));  // the same kind of frames
    TProbeCardFrame card;
    EXPECT_EQ(Open(27)->size(), OpenSize(*Open(27), {760, 600}));  // the card pages keep their own
}
