// The guest windows driven through their controls on both databases and both card
// models: the guest tab (check-in, roommate, relet, check-out), the quick guest card
// dialog, the check card dialog with its hand-over and CancelCard, and the main
// window whose room list shows the stay as soon as the frame host closes.
#include "card/device/uReaderPool.h"
#include "app/ui/uFrameHostActions.h"
#include "app/ui/uListView.h"
#include "app/ui/ufrmFrameHost.h"
#include "operators/ui/ufrmLogin.h"
#include "app/ui/ufrmMain.h"
#include "config/uGlobals.h"
#include "config/uLanguage.h"
#include "config/ui/uControls.h"
#include "db/ui/uTreeCombo.h"
#include "issuing/ui/uGuestCardPage.h"
#include "issuing/ui/ufmCard.h"
#include "issuing/ui/ufrmChkCard.h"
#include "issuing/ui/ufrmGuestCard.h"
#include "tests/issuing/uStayFixture.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QTreeView>

namespace {
class GuestWindows : public StayTest {
protected:
    void SetUp() override
    {
        StayTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        Globals().CurrentPopedom = QString(60, '1');
        host = std::make_unique<QWidget>();
        host->resize(490, 500);
        CurrentRoom().Clear();
    }
    void TearDown() override
    {
        host.reset();
        CurrentRoom().Clear();
        StayTest::TearDown();
    }
    // The guest tab for a room handed over as the main window and the check card do.
    TGuestCardPage* OpenGuestTab(const QString& roomName)
    {
        delete frame;
        CurrentRoom().Clear();
        if (!roomName.isEmpty()) {
            const TRoomData room{"Main", 1, roomName, Room(CodeOf(roomName)).RoomCode, Room(CodeOf(roomName)).LockNo,
                                 Room(CodeOf(roomName)).LockType, Room(CodeOf(roomName)).Status};
            CurrentRoom().Set(room);
        }
        frame = new TfmCard(host.get());
        closeRequests = std::make_unique<QSignalSpy>(frame, &TfmBase::CloseHostRequested);
        frame->InitFrame(TfmCard::pgGuest, roomName.isEmpty() ? 0 : 1);
        return frame->GuestPage();
    }
    static QString CodeOf(const QString& name)
    {
        for (const TStayRoomRow& r : StayRooms())
            if (name == QLatin1String(r.name)) return QLatin1String(r.code);
        return {};
    }
    QString Buttons(TGuestCardPage* g) const
    {
        QString s;
        for (QPushButton* b : {g->bbtnCheckIn, g->bbtnRoommate, g->bbtnRelet, g->bbtnCheckout, g->bbtnIssue})
            s += b->isEnabled() ? '1' : '0';
        return s;
    }

    std::unique_ptr<QWidget> host;
    TfmCard* frame = nullptr;
    std::unique_ptr<QSignalSpy> closeRequests;
};
using GuestWindowsMain = GuestWindows;
}  // namespace

ZV_ISSUING_CASES(GuestWindows);
ZV_ISSUING_VIRTUAL_CASES(GuestWindowsMain);

// The guest tab: check-in, roommate, relet and check-out through its buttons.
TEST_P(GuestWindows, GuestTabRunsAStay)
{
    const QString first = NewGuestCard("first");
    TGuestCardPage* g = OpenGuestTab("101");
    EXPECT_FALSE(g->cbRoomName8->isEnabled());
    EXPECT_EQ(g->ledtRoomCode->Text(), kRoom101);
    EXPECT_EQ(g->ledtLockNo->Text(), "257");
    EXPECT_TRUE(g->bbtnCheckIn->isVisible() || !host->isVisible());
    EXPECT_EQ(Buttons(g), "10000");
    EXPECT_FALSE(g->pnlGuest->isEnabled());
    EXPECT_FALSE(g->cbStartAp->isVisibleTo(host.get()));

    g->bbtnCheckIn->click();
    EXPECT_EQ(Buttons(g), "00001");
    EXPECT_TRUE(g->pnlGuest->isEnabled());
    EXPECT_EQ(g->Mode(), TGuestMode::CheckIn);
    g->edtGuestName->setText("Ann");
    g->sptStayDays->setValue(2);
    const TStayDates dates = g->Dates();
    EXPECT_EQ(dates.CheckOutDate, dates.CheckIn.date().addDays(IsEarlyArrival(dates.CheckIn) ? 1 : 2));
    EXPECT_EQ(dates.CheckOutTime, QTime(12, 0));
    g->edtPassport->setText("X1");
    frame->bbtnIssue->click();
    ASSERT_EQ(g->LastResult().Outcome, TIssueOutcome::Issued) << db.Boxes().join(" | ").toStdString();
    EXPECT_EQ(closeRequests->count(), 1);
    EXPECT_EQ(GuestRows(kRoom101), QStringList{"27/40002/0/1/0"});
    EXPECT_EQ(LastRow()["emp_name"].toString(), "Ann");
    EXPECT_EQ(LastRow()["guest_passport"].toString(), "X1");
    EXPECT_EQ(LastRow()["guest_days"].toInt(), 2);
    EXPECT_EQ(RoomState(kRoom101), "3/1");

    // A roommate: the tab shows the stay's guest.
    const QString second = NewGuestCard("second");
    g = OpenGuestTab("101");
    EXPECT_EQ(Buttons(g), "01110");
    EXPECT_EQ(g->edtGuestName->text(), "Ann");
    EXPECT_FALSE(g->sptGuestCount->isEnabled());
    g->bbtnRoommate->click();
    EXPECT_EQ(g->edtGuestName->text(), "");
    g->edtGuestName->setText("Bo");
    frame->bbtnIssue->click();
    ASSERT_EQ(g->LastResult().Outcome, TIssueOutcome::Issued);
    EXPECT_EQ(GuestRows(kRoom101), QStringList({"27/40002/0/1/0", "27/40002/1/1/0"}));
    EXPECT_EQ(RoomState(kRoom101), "3/2");

    // Two guests: the spin picks the one shown.
    g = OpenGuestTab("101");
    EXPECT_TRUE(g->sptGuestCount->isEnabled());
    EXPECT_EQ(g->sptGuestCount->value(), 2);
    EXPECT_EQ(g->edtGuestName->text(), "Bo");
    g->sptGuestCount->setValue(1);
    EXPECT_EQ(g->edtGuestName->text(), "Ann");

    // Relet of the second card: the card on the reader is matched, check-in fixed.
    PutCardFile(second);
    db.prompter->Clear();
    g->bbtnRelet->click();
    EXPECT_EQ(g->Mode(), TGuestMode::Relet) << db.Boxes().join(" | ").toStdString();
    EXPECT_EQ(g->edtGuestName->text(), "Bo");
    EXPECT_FALSE(g->dtCheckInDate->isEnabled());
    g->sptStayDays->setValue(4);
    frame->bbtnIssue->click();
    ASSERT_EQ(g->LastResult().Outcome, TIssueOutcome::Issued) << db.Boxes().join(" | ").toStdString();
    EXPECT_EQ(GuestRows(kRoom101), QStringList({"27/40002/0/1/0", "14/40002/1/1/0"}));
    ASSERT_TRUE(ReadBack());
    EXPECT_EQ(CardTimeOf(ReadBlock(0) + 6, 5), g->Dates().CheckOut());

    // Check-out of the first card, cleared at the desk.
    Settings().ClearCard = true;
    PutCardFile(first);
    g = OpenGuestTab("101");
    db.prompter->Clear();
    db.prompter->Answer(mbOK);
    db.prompter->Answer(mbYes);
    g->bbtnCheckout->click();
    EXPECT_EQ(closeRequests->count(), 1) << db.Boxes().join(" | ").toStdString();
    EXPECT_EQ(GuestRows(kRoom101), QStringList({"27/40002/0/0/1", "14/40002/1/1/0"}));
    EXPECT_EQ(RoomState(kRoom101), "3/1");

    // The tab without a room: nothing picked, nothing issued.
    g = OpenGuestTab(QString());
    EXPECT_TRUE(g->cbRoomName8->isEnabled());
    EXPECT_EQ(Buttons(g), "10000");
    g->bbtnCheckIn->click();
    db.prompter->Clear();
    frame->bbtnIssue->click();
    EXPECT_EQ(db.Boxes(), QStringList{"CARD_MSG_0055"});
    // Picking a room loads it; an apartment door shows its rooms.
    g->cbRoomName8->SetSelectedItem(g->cbRoomName8->FindCaption("A1 | 259"));
    EXPECT_EQ(g->ledtRoomCode->Text(), kApartment);
    EXPECT_TRUE(g->cbStartAp->isVisibleTo(host.get()));
    EXPECT_EQ(g->cbStartAp->count(), 3);
    EXPECT_EQ(g->cbStartAp->currentText(), "A1(000)");
    g->bbtnCheckIn->click();
    g->cbEndAp->setCurrentText("A1-2(002)");
    NewGuestCard("apartment");
    frame->bbtnIssue->click();
    ASSERT_EQ(g->LastResult().Outcome, TIssueOutcome::Issued) << db.Boxes().join(" | ").toStdString();
    ASSERT_TRUE(ReadBack());
    EXPECT_EQ(ReadBlock(0)[13], 0);
    EXPECT_EQ(ReadBlock(0)[14], 2);
}

// The quick dialog: one stay of several cards, the room's status, the edits' limits.
TEST_P(GuestWindows, QuickDialogIssuesOneStay)
{
    TfrmGuestCard dlg;
    int refreshed = 0;
    dlg.RoomsChanged = [&refreshed] { ++refreshed; };
    EXPECT_FALSE(dlg.bbtnIssue->isEnabled());
    dlg.edtRoomName->setText("102");
    EXPECT_EQ(dlg.lblRoomStatus->text(), "ROOM_DIRTY");
    EXPECT_TRUE(dlg.bbtnIssue->isEnabled());
    dlg.edtStayDays->setText("4000");
    emit dlg.edtStayDays->editingFinished();
    EXPECT_EQ(dlg.edtStayDays->text(), "3500");
    dlg.edtStayDays->setText("2");
    emit dlg.edtStayDays->editingFinished();
    EXPECT_EQ(dlg.edtCheckoutTime->text(), dlg.Dates().CheckOut().toString("yyyy-MM-dd HH:mm:ss"));
    dlg.edtIssueCards->setText("300");
    emit dlg.edtIssueCards->editingFinished();
    EXPECT_EQ(dlg.edtIssueCards->text(), "1");
    dlg.edtIssueCards->setText("3");
    db.prompter->Clear();
    db.prompter->Answer(mbOK);
    db.prompter->Answer(mbCancel);  // the second card is not put on
    // The third prompt is answered with the first card still on the reader: refused
    // each time it is asked for, until the dialog gives that card up.
    dlg.bbtnIssue->click();
    ASSERT_EQ(dlg.LastResults().size(), 3);
    EXPECT_EQ(dlg.LastResults()[0].Kind, TGuestCardKind::CheckIn);
    EXPECT_EQ(dlg.LastResults()[1].Outcome, TIssueOutcome::Cancelled);
    EXPECT_EQ(dlg.LastResults()[2].Kind, TGuestCardKind::Roommate);
    EXPECT_EQ(dlg.LastResults()[2].Outcome, TIssueOutcome::Cancelled);
    EXPECT_EQ(GuestRows(kRoom102), QStringList({"27/1/0/1/0"}));
    EXPECT_EQ(RoomState(kRoom102), "3/1");
    EXPECT_EQ(refreshed, 1);
    EXPECT_EQ(dlg.edtRoomName->text(), "");
    // An occupied room cannot be issued here.
    dlg.edtRoomName->setText("102");
    EXPECT_EQ(dlg.lblRoomStatus->text(), "ROOM_OCCUPIED");
    EXPECT_FALSE(dlg.bbtnIssue->isEnabled());
}

// The check card dialog: a guest card's rows and its hand-over, CancelCard.
TEST_P(GuestWindows, CheckCardDialog)
{
    NewGuestCard("guest");
    TGuestCardRequest request = TabRequest(kRoom101, TGuestCardKind::CheckIn, QDateTime(QDate(2030, 5, 1), QTime(14, 0)));
    request.Guest.Name = "Ann";
    ASSERT_EQ(DeskIssue(request).Outcome, TIssueOutcome::Issued);
    TfrmChkCard dlg;
    QList<int> modes;
    TRoomData handed;
    bool selected = false;
    int refreshed = 0;
    dlg.ShowGuestPage = [&](int mode) {
        modes << mode;
        handed = CurrentRoom().Room;
        selected = CurrentRoom().Selected;
    };
    dlg.RoomsChanged = [&refreshed] { ++refreshed; };
    EXPECT_FALSE(dlg.bbtnRelet->isEnabled());
    EXPECT_FALSE(dlg.bbtnCancelCard->isEnabled());
    dlg.bbtnRead->click();
    ASSERT_GT(dlg.vleCardInfo->rowCount(), 8);
    EXPECT_EQ(dlg.vleCardInfo->item(0, 0)->text(), "CARD_MSG_0002");
    EXPECT_EQ(dlg.vleCardInfo->item(0, 1)->text(), "CARD_TYPE_27");
    EXPECT_TRUE(dlg.bbtnRelet->isEnabled());
    EXPECT_TRUE(dlg.bbtnCheckout->isEnabled());
    EXPECT_TRUE(dlg.bbtnCancelCard->isEnabled());
    dlg.bbtnRelet->click();
    dlg.bbtnCheckout->click();
    EXPECT_EQ(modes, QList<int>({1, 2}));
    EXPECT_EQ(handed.RoomCode, kRoom101);
    EXPECT_EQ(handed.BlockName, "Main");
    EXPECT_TRUE(selected);
    EXPECT_FALSE(CurrentRoom().Selected);
    EXPECT_EQ(refreshed, 2);

    // Without the Guest Card permission the guest tab does not open.
    Globals().CurrentPopedom[21] = '0';
    db.prompter->Clear();
    dlg.bbtnRelet->click();
    EXPECT_EQ(db.Boxes(), QStringList{"SYS_MSG_0025"});
    EXPECT_EQ(modes.size(), 2);
    Globals().CurrentPopedom[21] = '1';

    // CancelCard: the disabled step; then the three buttons are off.
    db.prompter->Clear();
    db.prompter->Answer(mbYes);
    db.prompter->Answer(mbYes);
    dlg.bbtnCancelCard->click();
    EXPECT_TRUE(db.Boxes().contains("CARD_MSG_0080")) << db.Boxes().join(" | ").toStdString();
    EXPECT_FALSE(dlg.bbtnCancelCard->isEnabled());
    EXPECT_FALSE(dlg.bbtnRelet->isEnabled());
    EXPECT_EQ(Count("select card_status from zqCard where card_no = 40002"), 1);

    // A reader type out of range reads nothing.
    Settings().ReaderType = 5;
    db.prompter->Clear();
    dlg.bbtnRead->click();
    EXPECT_EQ(db.Boxes(), QStringList{"SYS_MSG_0010"});
    Settings().ReaderType = Model();
}

// A double-click on a free room opens the guest tab in the frame host; once the
// card is written the host closes and the list shows the room occupied with its guest.
TEST_P(GuestWindowsMain, DoubleClickChecksInAndTheListShowsIt)
{
    // The frame host numbers its pages only with a language's step format.
    QDir().mkpath(db.home->File("Language"));
    ASSERT_TRUE(QFile::copy(SourcePath("lang/English.ini"), db.home->File("Language/English.ini")));
    db.home->UseLanguage("English.ini");
    RegisterHostFrame(THostFrame::Card, MakeHostFrame<TfmCard>);
    TfrmMain window;
    RegisterFrameHostActions(window);
    window.show();
    window.RefreshRoomTree();
    const auto row = [&window](const QString& name) {
        for (int r = 0; r < window.lvMain->Count(); ++r)
            if (window.lvMain->Text(r, 0) == name) return r;
        return -1;
    };
    ASSERT_GE(row("101"), 0);
    EXPECT_EQ(window.lvMain->Text(row("101"), 3), "0");
    // Whatever happens, no window is left open.
    QTimer guard;
    QObject::connect(&guard, &QTimer::timeout, [] {
        if (QWidget* w = QApplication::activeModalWidget()) w->close();
    });
    guard.start(20000);
    QTimer::singleShot(0, [this] {
        auto* host = qobject_cast<TfrmFrameHost*>(QApplication::activeModalWidget());
        ASSERT_NE(host, nullptr);
        auto* card = qobject_cast<TfmCard*>(host->Frame());
        ASSERT_NE(card, nullptr);
        TGuestCardPage* g = card->GuestPage();
        g->bbtnCheckIn->click();
        g->edtGuestName->setText("Cy");
        card->bbtnIssue->click();
    });
    QTreeView* view = window.lvMain->ReportView();
    const QModelIndex index = view->model()->index(row("101"), 0);
    const QPoint at = view->visualRect(index).center();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, at);
    EXPECT_EQ(GuestRows(kRoom101), QStringList{"27/40002/0/1/0"}) << db.Boxes().join(" | ").toStdString();
    EXPECT_EQ(window.lvMain->Text(row("101"), 2), LangText("ROOM_OCCUPIED"));
    EXPECT_EQ(window.lvMain->Text(row("101"), 3), "1");
    RegisterHostFrame(THostFrame::Card, nullptr);
}

// Check Card -> Check-Out with the first guest's card on the reader: the guest tab
// opens on that guest (not on the room's last one), the question names the guest
// and card, and that guest's row is checked out, with and without the card cleared.
TEST_P(GuestWindows, CheckCardChecksOutTheGuestWhoseCardIsRead)
{
    QDir().mkpath(db.home->File("Language"));
    ASSERT_TRUE(QFile::copy(SourcePath("lang/English.ini"), db.home->File("Language/English.ini")));
    db.home->UseLanguage("English.ini");
    const std::shared_ptr<void> noLanguageAfter(nullptr, [](void*) { ClearMessageTable(); });
    const QDateTime arrival(QDate::currentDate(), QTime(14, 0));
    const QString first = NewGuestCard("first");
    TGuestCardRequest ann = TabRequest(kRoom101, TGuestCardKind::CheckIn, arrival, 3);
    ann.Guest.Name = "Ann";
    ASSERT_EQ(DeskIssue(ann).Outcome, TIssueOutcome::Issued);
    const QString second = NewGuestCard("second");
    TGuestCardRequest bo = TabRequest(kRoom101, TGuestCardKind::Roommate, arrival, 3);
    bo.Guest.Name = "Bo";
    ASSERT_EQ(DeskIssue(bo).Outcome, TIssueOutcome::Issued);

    for (const bool clearCard : {false, true}) {
        SCOPED_TRACE(clearCard ? "card cleared" : "card kept");
        Settings().ClearCard = clearCard;
        PutCardFile(clearCard ? second : first);
        const QString expected = clearCard ? "Bo" : "Ann";
        TfrmChkCard dlg;
        QString shown;
        int spin = 0;
        dlg.ShowGuestPage = [&](int mode) {
            EXPECT_EQ(mode, 2);
            delete frame;
            frame = new TfmCard(host.get());
            frame->InitFrame(TfmCard::pgGuest, 1);
            TGuestCardPage* g = frame->GuestPage();
            shown = g->edtGuestName->text();
            spin = g->sptGuestCount->value();
            db.prompter->Clear();
            if (clearCard) db.prompter->Answer(mbOK);  // the card is on the reader
            db.prompter->Answer(mbYes);
            g->bbtnCheckout->click();
        };
        dlg.bbtnRead->click();
        ASSERT_TRUE(dlg.bbtnCheckout->isEnabled());
        dlg.bbtnCheckout->click();
        EXPECT_EQ(shown, expected);
        EXPECT_EQ(spin, 1);  // the first of two guests, or the one guest left
        EXPECT_TRUE(db.prompter->Shown(QString("Check out guest %1 (card 40002-%2) of room 101?")
                                           .arg(expected)
                                           .arg(expected == "Ann" ? 0 : 1)))
            << db.Boxes().join(" | ").toStdString();
        EXPECT_EQ(CurrentRoom().GuestCardNo, -1);
    }
    EXPECT_EQ(GuestRows(kRoom101), QStringList({"27/40002/0/0/0", "27/40002/1/0/1"}));
    EXPECT_EQ(RoomState(kRoom101), "1/0");
}

// A roommate leaves with the stay: the card ends when the first guest's does, and the
// registration starts empty instead of repeating the first guest's papers.
TEST_P(GuestWindows, RoommateStartsFromTheStay)
{
    NewGuestCard("first");
    TGuestCardRequest ann = TabRequest(kRoom101, TGuestCardKind::CheckIn, QDateTime::currentDateTime().addSecs(-3600), 4);
    ann.Guest.Name = "Ann";
    ann.Guest.Passport = "P-ANN";
    ann.Guest.Nationality = "NZ";
    ann.Guest.Age = 40;
    ASSERT_EQ(DeskIssue(ann).Outcome, TIssueOutcome::Issued);
    const QDateTime stayEnds = ann.Dates.CheckOut();

    NewGuestCard("second");
    TGuestCardPage* g = OpenGuestTab("101");
    g->bbtnRoommate->click();
    EXPECT_EQ(g->Dates().CheckOut(), stayEnds);
    EXPECT_GE(g->Dates().Days, 3);
    for (QLineEdit* e : {g->edtGuestName, g->edtPassport, g->edtNationality}) EXPECT_EQ(e->text(), "") << e->objectName().toStdString();
    EXPECT_EQ(g->edtOld->text(), "0");
    g->edtGuestName->setText("Bo");
    g->edtPassport->setText("P-BO");
    frame->bbtnIssue->click();
    ASSERT_EQ(g->LastResult().Outcome, TIssueOutcome::Issued) << db.Boxes().join(" | ").toStdString();
    EXPECT_EQ(LastRow()["emp_name"].toString(), "Bo");
    EXPECT_EQ(LastRow()["guest_passport"].toString(), "P-BO");
    EXPECT_EQ(LastRow()["guest_nationality"].toString(), "");
    EXPECT_EQ(LastRow()["expire_time"].toString(), stayEnds.toString("yyyy-MM-dd HH:mm:ss"));
    ASSERT_TRUE(ReadBack());
    EXPECT_EQ(CardTimeOf(ReadBlock(0) + 6, 5), stayEnds);
}

// The quick dialog with the same card left on the reader at the second prompt: the
// card is refused and asked for again, so one card is never stored as two guests; the
// cards it writes carry the operator who issued them. The encoder stays open between
// the jobs, as at the desk: the look at the card on the reader takes the same one.
TEST_P(GuestWindows, QuickDialogNeverCountsOneCardTwice)
{
    struct TKeepOpen {
        TKeepOpen() { KeepCardReadersOpen(60); }
        ~TKeepOpen() { KeepCardReadersOpen(0); }
    } keep;
    Globals().CurrentOperatorCode = "1234";
    NewGuestCard("only");
    TfrmGuestCard dlg;
    dlg.edtRoomName->setText("101");
    dlg.edtIssueCards->setText("2");
    db.prompter->Clear();
    db.prompter->Answer(mbOK);      // the first card
    db.prompter->Answer(mbOK);      // the second prompt, the same card left on
    db.prompter->Answer(mbCancel);  // asked again: given up
    dlg.bbtnIssue->click();
    ASSERT_EQ(dlg.LastResults().size(), 2);
    EXPECT_EQ(dlg.LastResults()[0].Outcome, TIssueOutcome::Issued);
    EXPECT_EQ(dlg.LastResults()[1].Outcome, TIssueOutcome::Cancelled);
    EXPECT_TRUE(db.Boxes().contains("CARD_MSG_3103")) << db.Boxes().join(" | ").toStdString();
    EXPECT_EQ(GuestRows(kRoom101), QStringList{"27/1/0/1/0"});
    EXPECT_EQ(RoomState(kRoom101), "3/1");
    EXPECT_EQ(LastRow()["oper_code"].toString(), "1234");

    // The next card put on while the refusal is shown is issued as the roommate.
    class TSwapOnRefusal : public TScriptedPrompter {
    public:
        std::function<void()> swap;
        int Message(const TMessageRequest& request) override
        {
            if (request.text == "CARD_MSG_3103" && swap) swap();
            return TScriptedPrompter::Message(request);
        }
    } prompter;
    prompter.swap = [this] { NewGuestCard("next"); };
    dlg.edtRoomName->setText("102");
    dlg.edtIssueCards->setText("2");
    NewGuestCard("third");
    prompter.Answer(mbOK);
    prompter.Answer(mbOK);  // still the same card
    prompter.Answer(mbOK);  // asked again: the next card lies there now
    dlg.bbtnIssue->click();
    ASSERT_EQ(dlg.LastResults().size(), 2);
    EXPECT_EQ(dlg.LastResults()[1].Outcome, TIssueOutcome::Issued) << prompter.Texts().join(" | ").toStdString();
    EXPECT_EQ(GuestRows(kRoom102), QStringList({"27/1/0/1/0", "27/1/1/1/0"}));
    EXPECT_EQ(RoomState(kRoom102), "3/2");
}

// The keyboard alone: one Return in the password logs in; in the main window the
// arrows select the room, Shift+F10 opens its pop-up menu and Return opens it; Tab
// and Space press Check-In, the name is typed, Tab and Space press Issue.
TEST_P(GuestWindowsMain, OneReturnLogsInAndTheKeyboardAloneIssuesAGuestCard)
{

    QDir().mkpath(db.home->File("Language"));
    ASSERT_TRUE(QFile::copy(SourcePath("lang/English.ini"), db.home->File("Language/English.ini")));
    db.home->UseLanguage("English.ini");
    const std::shared_ptr<void> noLanguageAfter(nullptr, [](void*) { ClearMessageTable(); });
    db.Run("delete from zqOperator");
    db.dm->EnsureDefaultRows();  // the default operator 1234 with its password 1234
    {
        TfrmLogin login;
        login.show();
        login.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&login));
        auto* code = login.findChild<QLineEdit*>("edtOperCode");
        auto* password = login.findChild<QLineEdit*>("edtOperPwd");
        code->setFocus();
        QTest::keyClicks(code, "1234");
        QTest::keyClick(code, Qt::Key_Return);
        ASSERT_TRUE(password->hasFocus());
        QTest::keyClicks(password, "1234");
        QTest::keyClick(password, Qt::Key_Return);
        EXPECT_EQ(login.result(), QDialog::Accepted) << db.Boxes().join(" | ").toStdString();
        EXPECT_FALSE(login.isVisible());
    }

    RegisterHostFrame(THostFrame::Card, MakeHostFrame<TfmCard>);
    const std::shared_ptr<void> noCardFrameAfter(nullptr, [](void*) { RegisterHostFrame(THostFrame::Card, nullptr); });
    Globals().CurrentPopedom = QString(60, '1');
    TfrmMain window;
    RegisterFrameHostActions(window);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    window.RefreshRoomTree();
    QTreeView* view = window.lvMain->ReportView();
    view->setFocus();
    QApplication::processEvents();  // the list laid out
    int row101 = -1;
    for (int r = 0; r < window.lvMain->Count(); ++r)
        if (window.lvMain->Text(r, 0) == "101") row101 = r;
    ASSERT_GE(row101, 0);
    QTest::keyClick(view, Qt::Key_Home);
    for (int r = 0; r < row101; ++r) QTest::keyClick(view, Qt::Key_Down);
    ASSERT_EQ(view->currentIndex().row(), row101);
    EXPECT_EQ(window.lvMain->SelectedRow(), row101) << "the arrows select the room";

    // The pop-up menu by the keyboard.
    bool popupShown = false;
    QTimer::singleShot(0, [&popupShown] {
        popupShown = QApplication::activePopupWidget() != nullptr;
        if (QWidget* menu = QApplication::activePopupWidget()) menu->close();
    });
    QTest::keyClick(view, Qt::Key_F10, Qt::ShiftModifier);
    QApplication::processEvents();
    EXPECT_TRUE(popupShown);

    QTimer guard;
    QObject::connect(&guard, &QTimer::timeout, [] {
        if (QWidget* w = QApplication::activeModalWidget()) w->close();
    });
    guard.start(20000);
    QString typedInto;
    QTimer::singleShot(0, [&typedInto] {
        auto* host = qobject_cast<TfrmFrameHost*>(QApplication::activeModalWidget());
        ASSERT_NE(host, nullptr);
        QApplication::setActiveWindow(host);  // the offscreen platform leaves the main window active
        auto* card = qobject_cast<TfmCard*>(host->Frame());
        ASSERT_NE(card, nullptr);
        // Tab walks to a button, Space presses it.
        const auto press = [](QPushButton* button) {
            for (int i = 0; i < 80 && QApplication::focusWidget() != button; ++i)
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            ASSERT_EQ(QApplication::focusWidget(), button) << button->objectName().toStdString();
            QTest::keyClick(button, Qt::Key_Space);
        };
        press(card->GuestPage()->bbtnCheckIn);
        QWidget* name = QApplication::focusWidget();
        ASSERT_NE(name, nullptr);
        typedInto = name->objectName();
        QTest::keyClicks(name, "Cy");
        press(card->bbtnIssue);  // OK to the card prompt
    });
    QTest::keyClick(view, Qt::Key_Return);
    EXPECT_EQ(typedInto, "edtGuestName");
    EXPECT_EQ(GuestRows(kRoom101), QStringList{"27/40002/0/1/0"}) << db.Boxes().join(" | ").toStdString();
    EXPECT_EQ(LastRow()["emp_name"].toString(), "Cy");
    EXPECT_EQ(LastRow()["oper_code"].toString(), "1234");
    ASSERT_TRUE(ReadBack());
    EXPECT_EQ(ReadBlock(0)[2], 27);
    EXPECT_EQ(window.lvMain->Text(row101, 3), "1");
}
