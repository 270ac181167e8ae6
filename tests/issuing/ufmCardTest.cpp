// The card frame and its dialogs driven through their controls: each tab's inputs
// reach the card and its row, refusals focus their input, the grids list what was
// issued, the blacklist dialog keeps its limit and the disabled card dialog lists the
// card it disabled.
#include "issuing/ui/ufmCard.h"
#include "card/layout/uCardDecode.h"
#include "card/types/uCardTypes.h"
#include "config/uLanguage.h"
#include "config/ui/uControls.h"
#include "db/ui/uTreeCombo.h"
#include "issuing/ui/ufrmDisabledCard.h"
#include "issuing/ui/ufrmPendingCards.h"
#include "issuing/ui/ufrmSelectCard.h"
#include "tests/issuing/uIssuingFixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTreeWidget>

namespace {
// Drives the card frame page by page: a test opens a page, fills its controls, clicks the issue
// button and compares the outcome, the message boxes, the newest card row, the grid and the card
// itself. The frame lives on a hidden host widget and is replaced for each page, while the
// database keeps its rows for the whole test. Later pages therefore run with the cards of earlier
// ones already stored. The same fixture, under a second name, serves the dialogs that blacklist
// and disable cards.
class CardFrame : public IssuingTest {
protected:
    void SetUp() override
    {
        IssuingTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        db.dm->EnsureDefaultRows();  // section 0 of each kind
        db.Run("insert into zqBase(base_no, base_name, base_type) values(0, 'Housekeeping', 0)");
        db.Run("insert into zqEmployee(emp_no, emp_name, dept_no) values(7, 'Ann', 0)");
        db.Run("insert into zqBlock(block_no, block_name) values(1, 'East')");
        db.Run("insert into zqRoom(block_no, floor_no, room_code, room_name, lock_no, lock_type) values(1,2,'001002003000','203',515,0)");
        host = std::make_unique<QWidget>();
        host->resize(490, 500);
    }
    void TearDown() override
    {
        // Destroying the host also deletes a frame still open on it, and this must happen before
        // the base fixture takes down the database the frame works with.
        host.reset();
        IssuingTest::TearDown();
    }
    // The host owns the frame and the member only points to the newest one. A test that opens
    // several pages deletes each frame first, or the old one would live on beside the new.
    TfmCard* Open(int page)
    {
        frame = new TfmCard(host.get());
        frame->InitFrame(page, 0);
        return frame;
    }
    void PickHolder(int page)
    {
        // The tree lists holders as name and number, so employee 7 is found as "Ann ( 7 )"; the
        // caption has to match to the space.
        TTreeCombo* holder = frame->Holder(page);
        holder->SetSelectedItem(holder->FindCaption("Ann ( 7 )"));
    }
    TIssueOutcome Issue()
    {
        // Cleared before the click, so that the boxes a test compares afterwards come from this
        // attempt alone.
        db.prompter->Clear();
        frame->bbtnIssue->click();
        // A refusal is a result the tests expect, but a card that could not be written is not, so
        // it is reported here with the boxes shown.
        if (frame->LastResult().Outcome == TIssueOutcome::NotWritten)
            ADD_FAILURE() << "not written: " << db.Boxes().join(" | ").toStdString();
        return frame->LastResult().Outcome;
    }
    std::unique_ptr<QWidget> host;
    TfmCard* frame = nullptr;
};
using BlacklistDialog = CardFrame;
}  // namespace

// The holder tabs: the holder picked, the expiry and the numbering choice of the tab.
TEST_P(CardFrame, HolderTabsIssueTheirCards)
{
    struct TCase {
        int page, type, no, sub;
    };
    // Page, then the expected card type, number and sub-number. A first card is numbered 0/1 on
    // these pages, except on page 8, where it gets 1/0.
    for (const TCase& c : {TCase{10, 34, 0, 1}, TCase{9, 32, 0, 1}, TCase{11, 36, 0, 1}, TCase{12, 35, 0, 1},
                           TCase{13, 50, 0, 1}, TCase{8, 31, 1, 0}, TCase{4, 25, 0, 1}}) {
        SCOPED_TRACE(c.page);
        NewCard();
        Open(c.page);
        EXPECT_EQ(Issue(), TIssueOutcome::Refused);  // no holder yet
        EXPECT_EQ(db.Boxes(), QStringList{"CARD_MSG_0057"});
        PickHolder(c.page);
        if (c.page != 8) frame->ExpireDate(c.page)->setDate(QDate(2031, 3, 4));
        ASSERT_EQ(Issue(), TIssueOutcome::Issued) << db.Boxes().join(" | ").toStdString();
        const QVariantMap row = LastRow();
        EXPECT_EQ(row["card_type"].toInt(), c.type);
        EXPECT_EQ(row["card_no"].toInt(), c.no);
        EXPECT_EQ(row["subcard_no"].toInt(), c.sub);
        EXPECT_EQ(row["emp_no"].toInt(), 7);
        EXPECT_EQ(row["emp_name"].toString(), "Ann");
        // Page 8 was given no date above. Page 4 was, but its stored expiry is not compared.
        if (c.page != 8 && c.page != 4) {
            EXPECT_TRUE(row["expire_time"].toString().startsWith("2031-03-04")) << c.page;
        }
        // Rows of the earlier pages are still in the table, so a count of 1 shows that the grid
        // lists only the cards of its own page.
        EXPECT_EQ(frame->Grid(c.page)->model()->rowCount(), 1);
        const TCardHeader h = DecodeCardHeader(reinterpret_cast<const uint8_t*>(ReadHeader().constData()));
        EXPECT_EQ(h.CardType, c.type);
        delete frame;
    }

    // New on the employee tab.
    NewCard();
    Open(10);
    PickHolder(10);
    // Index 1 chooses a new number: the loop already issued employee card 34/0/1, so this one
    // becomes 34/1/0.
    frame->Numbering(10)->SetItemIndex(1);
    ASSERT_EQ(Issue(), TIssueOutcome::Issued);
    EXPECT_EQ(CardRows().last(), "34/1/0");
}

// The frame says while the cards are written with the factory transport key; the
// cards are issued all the same.
TEST_P(CardFrame, TheFactoryKeyIsSaid)
{
    Open(10);
    ASSERT_EQ(Globals().SectorKey.toUpper(), Settings().FactoryKey);
    EXPECT_TRUE(frame->lblFactoryKey->isVisibleTo(frame));
    EXPECT_EQ(frame->lblFactoryKey->text(), LangFormat(LangText("SYS_MSG_0110"), {Settings().FactoryKey}));
    PickHolder(10);
    EXPECT_EQ(Issue(), TIssueOutcome::Issued);
    delete frame;
    const QString factory = Globals().SectorKey;
    Globals().SectorKey = QStringLiteral("1A2B3C4DFFFF");
    Open(10);
    EXPECT_FALSE(frame->lblFactoryKey->isVisibleTo(frame));
    Globals().SectorKey = factory;
}

// Every card type with a page of the frame has its tab there, named as its type says.
TEST_P(CardFrame, EveryTypeHasItsTab)
{
    Open(0);
    auto* pages = frame->findChild<QTabWidget*>("pgcCard");
    ASSERT_NE(pages, nullptr);
    for (const TCardTypeInfo& type : CardTypeInfos()) {
        if (type.Page < 0) continue;
        SCOPED_TRACE(type.CardType());
        ASSERT_LT(type.Page, pages->count());
        EXPECT_EQ(pages->widget(type.Page)->objectName(), type.Tab);
    }
}

// The tabs without a holder, the room pickers and the refusals with their focus.
TEST_P(CardFrame, SystemTabsAndRoomPickers)
{
    Open(2);
    EXPECT_EQ(Issue(), TIssueOutcome::Refused);
    EXPECT_EQ(frame->LastResult().Focus, TRequestField::Room);
    frame->cbRoomName->SetSelectedItem(frame->cbRoomName->FindCaption("203 | 515"));
    EXPECT_EQ(frame->edtLockNo3->text(), "515");
    EXPECT_EQ(frame->edtRoomCode->text(), "001002003000");
    ASSERT_EQ(Issue(), TIssueOutcome::Issued) << db.Boxes().join(" | ").toStdString();
    EXPECT_EQ(LastRow()["room_code"].toString(), "001002003000");
    delete frame;

    NewCard();
    Open(6);
    PickHolder(6);
    EXPECT_EQ(Issue(), TIssueOutcome::Refused);
    EXPECT_EQ(frame->LastResult().Focus, TRequestField::Floor);
    frame->cbFloorNo7->SetSelectedItem(frame->cbFloorNo7->FindCaption("203 | 515"));
    EXPECT_EQ(frame->edtLockNo7->text(), "515");
    ASSERT_EQ(Issue(), TIssueOutcome::Issued) << db.Boxes().join(" | ").toStdString();
    EXPECT_EQ(LastRow()["floor_no"].toInt(), 2);
    EXPECT_EQ(frame->Grid(6)->model()->rowCount(), 1);
    delete frame;

    NewCard();
    Open(3);
    frame->edtDelayTime->clear();
    EXPECT_EQ(Issue(), TIssueOutcome::Refused);
    EXPECT_EQ(db.Boxes(), QStringList{"CARD_MSG_0056"});
    frame->edtDelayTime->setText("5");
    EXPECT_EQ(Issue(), TIssueOutcome::Issued);
    delete frame;

    // The setting tab: a new sector in the lift area is refused, sector 5 moves the locks.
    NewCard();
    Open(0);
    EXPECT_EQ(frame->edtCardCurrentSector->text(), "2 (block 9)");  // as the card carries it
    EXPECT_EQ(frame->edtMotor->text(), "30");
    EXPECT_EQ(frame->edtPressure->text(), "29");
    frame->rgCardSector->SetItemIndex(1);
    frame->cbCardNewSector->setCurrentIndex(Settings().LiftSector / 4);
    EXPECT_EQ(Issue(), TIssueOutcome::Refused);
    EXPECT_EQ(db.Boxes(), QStringList{"CARD_MSG_0088"});
    frame->cbCardNewSector->setCurrentIndex(5);
    ASSERT_EQ(Issue(), TIssueOutcome::Issued) << db.Boxes().join(" | ").toStdString();
    EXPECT_EQ(Settings().LockSector, 21);
    EXPECT_EQ(frame->edtCardCurrentSector->text(), "5 (block 21)");
    delete frame;

    // The gaffer tab needs both sections.
    NewCard();
    Open(5);
    PickHolder(5);
    EXPECT_EQ(Issue(), TIssueOutcome::Refused);
    EXPECT_EQ(db.Boxes(), QStringList{"CARD_MSG_0060"});
    frame->cbRoomSection->SetSelectedItem(frame->cbRoomSection->Tree()->topLevelItem(0));
    frame->cbTimeSection->SetSelectedItem(frame->cbTimeSection->Tree()->topLevelItem(0));
    EXPECT_EQ(Issue(), TIssueOutcome::Issued) << db.Boxes().join(" | ").toStdString();
    delete frame;
}

// ">>" with 75 listed adds one and says the list is full; the grids follow.
TEST_P(BlacklistDialog, AssignsUpToTheLimit)
{
    for (int i = 0; i < 75; ++i) db.Run("insert into zqBlackList(card_type, card_no, subcard_no) values(25, ?, 0)", {i});
    for (int i = 0; i < 10; ++i)
        db.Run("insert into zqCard(card_type, card_no, subcard_no, emp_name, card_status) values(34, ?, 1, 'Cy', 0)", {i});
    db.Run(
        "insert into zqCard(card_type, card_no, subcard_no, emp_name, card_status) values(27, 40001, 0, 'Guest', 0)");
    TfrmSelectCard dialog;
    EXPECT_EQ(dialog.stbBlacklistCard->PanelText(3), "75");
    // The issued staff cards show as the dialog opens, and each move is stored at once:
    // the button that ends the dialog closes it.
    EXPECT_EQ(dialog.dbgIssuedCard->rowCount(), 10);
    EXPECT_EQ(dialog.btnCancel->text(), "&Close");
    dialog.cbCardType->setChecked(true);
    dialog.cbCardType1->setCurrentIndex(1);  // employee cards
    dialog.btnConditions->click();
    EXPECT_EQ(dialog.dbgIssuedCard->rowCount(), 10);
    EXPECT_EQ(dialog.edtSubCardNo->text(), "0");
    db.prompter->Clear();
    dialog.btnAssignAll->click();
    EXPECT_EQ(db.Boxes(), QStringList{"CARD_MSG_0087"});
    EXPECT_EQ(dialog.stbBlacklistCard->PanelText(3), "76");
    EXPECT_EQ(dialog.dbgBlackList->rowCount(), 1);  // the listed emergency cards have no issued card
    // "<<" asks first; No (the default) keeps the list.
    db.prompter->Clear();
    dialog.btnRemoveAll->click();
    EXPECT_EQ(db.Boxes(), QStringList{"DB_MSG_1051"});
    EXPECT_EQ(dialog.stbBlacklistCard->PanelText(3), "76");
    db.prompter->Answer(mbYes);
    dialog.btnRemoveAll->click();
    EXPECT_EQ(dialog.stbBlacklistCard->PanelText(3), "0");
}

// The disabled card dialog disables the card on the reader and lists it.
TEST_P(BlacklistDialog, DisabledCardDialogListsTheCard)
{
    Open(10);
    PickHolder(10);
    ASSERT_EQ(Issue(), TIssueOutcome::Issued);
    TfrmDisabledCard dialog;
    EXPECT_EQ(dialog.lsvDisabledCard->topLevelItemCount(), 0);
    db.prompter->Answer(mbYes);
    db.prompter->Answer(mbYes);
    dialog.btnDisabled->click();
    EXPECT_TRUE(dialog.CardDisabled());
    ASSERT_EQ(dialog.lsvDisabledCard->topLevelItemCount(), 1);
    EXPECT_EQ(dialog.lsvDisabledCard->topLevelItem(0)->text(0), "CARD_TYPE_34");
    EXPECT_EQ(dialog.stbRecDisabled->PanelText(1), "1");
}

// A setting card with a new sector whose desk died after the write: the dialog of the
// next start confirms it, and the card frame opened then writes for the new sector.
TEST_P(BlacklistDialog, PendingCardsDialogConfirmsASettingCard)
{
    Open(0);
    frame->rgCardSector->SetItemIndex(1);
    frame->cbCardNewSector->setCurrentIndex(5);
    SetJournalStop([](TJournalStep at) { return at == TJournalStep::Written; });
    EXPECT_EQ(Issue(), TIssueOutcome::Failed);
    SetJournalStop(nullptr);
    delete frame;
    EXPECT_EQ(Settings().LockSector, 9);
    TfrmPendingCards dialog;
    ASSERT_EQ(dialog.Count(), 1);
    db.prompter->Clear();
    dialog.bbtnConfirm->click();
    EXPECT_EQ(db.Boxes(), QStringList{"CARD_MSG_0150"});
    EXPECT_EQ(dialog.Count(), 0);
    EXPECT_EQ(Settings().LockSector, 21);
    Open(0);
    EXPECT_EQ(frame->edtCardCurrentSector->text(), "5 (block 21)");
    delete frame;
}

ZV_ISSUING_CASES(CardFrame);
// The second fixture name lets the dialog tests run with the virtual cases only, apart from the
// set used for the frame.
ZV_ISSUING_VIRTUAL_CASES(BlacklistDialog);
