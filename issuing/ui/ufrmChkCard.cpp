#include "issuing/ui/ufrmChkCard.h"

#include "issuing/uRoomData.h"
#include "card/layout/uCardImage.h"
#include "card/store/uCardOperations.h"
#include "config/uGlobals.h"
#include "config/uLanguage.h"
#include "config/uPrompter.h"
#include "config/uSettings.h"
#include "config/ui/uMakeControls.h"
#include "issuing/uGuestStayStore.h"
#include "issuing/ui/ufrmDisabledCard.h"

#include <QHeaderView>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

TfrmChkCard::TfrmChkCard(QWidget* parent) : TfrmBase(parent)
{
    setObjectName(QStringLiteral("frmChkCard"));
    setWindowTitle(QStringLiteral("Check Card"));
    resize(520, 480);
    pgcCheckCard = new QTabWidget(this);
    pgcCheckCard->setObjectName(QStringLiteral("pgcCheckCard"));
    tsCheckCard = new QWidget;
    tsCheckCard->setObjectName(QStringLiteral("tsCheckCard"));
    pgcCheckCard->addTab(tsCheckCard, QStringLiteral("Card Info"));
    vleCardInfo = new QTableWidget(0, 2, tsCheckCard);
    vleCardInfo->setObjectName(QStringLiteral("vleCardInfo"));
    vleCardInfo->horizontalHeader()->hide();
    vleCardInfo->verticalHeader()->hide();
    vleCardInfo->horizontalHeader()->setStretchLastSection(true);
    vleCardInfo->setColumnWidth(0, 170);
    vleCardInfo->setEditTriggers(QAbstractItemView::NoEditTriggers);
    vleCardInfo->setSelectionBehavior(QAbstractItemView::SelectRows);
    (new QVBoxLayout(tsCheckCard))->addWidget(vleCardInfo);
    bbtnRead = MakeButton("bbtnRead", "&Read", this);
    bbtnRelet = MakeButton("bbtnRelet", "Re&let", this);
    bbtnCheckout = MakeButton("bbtnCheckout", "Check-&Out", this);
    bbtnCancelCard = MakeButton("bbtnCancelCard", "&CancelCard", this);
    bbtnExit = MakeButton("bbtnExit", "&Exit", this);
    auto* box = new QVBoxLayout(this);
    box->addWidget(pgcCheckCard, 1);
    box->addLayout(ButtonRow({bbtnRead, bbtnRelet, bbtnCheckout, bbtnCancelCard, bbtnExit}));
    connect(bbtnRead, &QPushButton::clicked, this, &TfrmChkCard::Read);
    connect(bbtnRelet, &QPushButton::clicked, this, &TfrmChkCard::Relet);
    connect(bbtnCheckout, &QPushButton::clicked, this, &TfrmChkCard::CheckOut);
    connect(bbtnCancelCard, &QPushButton::clicked, this, &TfrmChkCard::CancelCard);
    connect(bbtnExit, &QPushButton::clicked, this, &QDialog::reject);
    InitForm();
    for (QPushButton* b : {bbtnRelet, bbtnCheckout, bbtnCancelCard}) b->setEnabled(false);
}

void TfrmChkCard::showEvent(QShowEvent* event)
{
    TfrmBase::showEvent(event);
    bbtnRead->setFocus();
}

void TfrmChkCard::Read()
{
    const int type = Settings().ReaderType;
    if (type != 0 && type != 1) {
        ShowInfo(LangText(QStringLiteral("SYS_MSG_0010")));
        return;
    }
    m_check = TCardCheck();
    vleCardInfo->setRowCount(0);
    for (QPushButton* b : {bbtnRelet, bbtnCheckout, bbtnCancelCard}) b->setEnabled(false);
    repaint();
    if (const TCardResult read = ReadCardWithStoredKeys(DeskCardReader(), kReadOrdinary, true, LastReadCard()); !read.Ok()) {
        ShowOutcome(read.Warnings());
        return;
    }
    ShowOutcome(SettleAndExplainCard(ReadImage(), &m_check));
    ShowRows();
    bbtnCancelCard->setEnabled(m_check.CancelCardEnabled);
    bbtnRelet->setEnabled(m_check.StayActive);
    bbtnCheckout->setEnabled(m_check.StayActive);
    if (m_check.StayActive) m_kept = m_check;
}

void TfrmChkCard::ShowRows()
{
    // The rows must exist before setItem, which does not accept an index outside the table: 3
    // entries give rows 0 to 2. The table owns the items.
    vleCardInfo->setRowCount(int(m_check.Rows.size()));
    for (int i = 0; i < m_check.Rows.size(); ++i) {
        vleCardInfo->setItem(i, 0, new QTableWidgetItem(m_check.Rows.at(i).Key));
        vleCardInfo->setItem(i, 1, new QTableWidgetItem(m_check.Rows.at(i).Value));
    }
}

void TfrmChkCard::CancelCard()
{
    if (!HasPermission(Globals().CurrentPopedom, TActionTag::DisabledCard)) {
        ShowInfo(LangText(QStringLiteral("SYS_MSG_0025")));
        return;
    }
    // The buttons go off only when the call reports success; otherwise they keep the state the
    // last read gave them.
    if (TfrmDisabledCard::DisableCardAtHand(this))
        for (QPushButton* b : {bbtnCancelCard, bbtnRelet, bbtnCheckout}) b->setEnabled(false);
}

void TfrmChkCard::HandOver(int mode)
{
    // The guest tab relets and checks out: the operator needs its permission too.
    if (!HasPermission(Globals().CurrentPopedom, TActionTag::GuestCard)) {
        ShowInfo(LangText(QStringLiteral("SYS_MSG_0025")));
        return;
    }
    TStayRoom room;
    const TFind found = ShowAnswer(ReadStayRoomByLockNo(m_kept.GuestLockNo, &room));
    if (found == TFind::Failed) return;
    if (found == TFind::Missing) {
        ShowInfo(LangText(QStringLiteral("CARD_MSG_1018")).replace(QLatin1String("%d"), QString::number(m_kept.GuestLockNo)));
        return;
    }
    TCurrentRoom& current = CurrentRoom();
    current.Set(RoomDataOf(room));
    current.Selected = true;
    // The tab starts on the guest whose card was read, not on the room's last guest.
    current.GuestCardNo = m_kept.GuestCardNo;
    current.GuestSubNo = m_kept.GuestSubNo;
    if (ShowGuestPage) ShowGuestPage(mode);
    current.Selected = false;
    current.GuestCardNo = current.GuestSubNo = -1;
    if (RoomsChanged) RoomsChanged();
}
