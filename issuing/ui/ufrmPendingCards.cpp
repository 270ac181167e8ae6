#include "issuing/ui/ufrmPendingCards.h"

#include "config/uLanguage.h"
#include "config/uPrompter.h"
#include "config/ui/uMakeControls.h"
#include "issuing/uCardKinds.h"

#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

TfrmPendingCards::TfrmPendingCards(QWidget* parent) : TfrmBase(parent)
{
    setObjectName(QStringLiteral("frmPendingCards"));
    setWindowTitle(QStringLiteral("Cards Being Written"));
    resize(900, 360);
    lvPending = new QTreeWidget(this);
    lvPending->setObjectName(QStringLiteral("lvPending"));
    lvPending->setProperty("listView", true);
    lvPending->setRootIsDecorated(false);
    lvPending->setSelectionBehavior(QAbstractItemView::SelectRows);
    lvPending->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lvPending->setHeaderLabels({"Index", "State", "Card Type", "Card No", "SubCard No", "Room or Holder", "Oper Code",
                                "Job Time"});
    bbtnConfirm = MakeButton("bbtnConfirm", "&Written", this);
    bbtnBlacklist = MakeButton("bbtnBlacklist", "&Blacklist", this);
    bbtnWithdraw = MakeButton("bbtnWithdraw", "&Not Written", this);
    bbtnClose = MakeButton("bbtnClose", "&Close", this);
    auto* box = new QVBoxLayout(this);
    box->addWidget(lvPending, 1);
    box->addLayout(ButtonRow({bbtnConfirm, bbtnBlacklist, bbtnWithdraw, bbtnClose}));
    connect(bbtnConfirm, &QPushButton::clicked, this, [this] { Answer(TPendingAnswer::Confirm); });
    connect(bbtnBlacklist, &QPushButton::clicked, this, [this] { Answer(TPendingAnswer::Blacklist); });
    connect(bbtnWithdraw, &QPushButton::clicked, this, [this] { Answer(TPendingAnswer::Withdraw); });
    connect(bbtnClose, &QPushButton::clicked, this, &QDialog::accept);
    InitForm();
    Reload();
}

void TfrmPendingCards::ShowWhenPending(QWidget* parent)
{
    QList<TPendingCard> cards;
    if (!ShowOutcome(ReadPendingCards(&cards)) || cards.isEmpty()) return;
    ShowWarning(LangFormat(LangText(QStringLiteral("CARD_MSG_0158")), {QString::number(cards.size())}));
    TfrmPendingCards dialog(parent);
    dialog.exec();
}

void TfrmPendingCards::Reload()
{
    lvPending->clear();
    if (!ShowOutcome(ReadPendingCards(&m_cards))) m_cards.clear();
    for (const TPendingCard& c : m_cards) {
        new QTreeWidgetItem(lvPending, {QString::number(c.CardIndex), LangText(WriteStateKey(c.State)), PendingTypeName(c.CardType),
                                        QString::number(c.CardNo), QString::number(c.SubNo), PendingPlace(c), c.OperCode, PendingJobTime(c)});
    }
    // Each column as wide as its longest text: the state and the job's time matter most.
    for (int column = 0; column < lvPending->columnCount(); ++column) lvPending->resizeColumnToContents(column);
    if (!m_cards.isEmpty()) lvPending->setCurrentItem(lvPending->topLevelItem(0));
    for (QPushButton* b : {bbtnConfirm, bbtnBlacklist, bbtnWithdraw}) b->setEnabled(!m_cards.isEmpty());
}

void TfrmPendingCards::Answer(TPendingAnswer answer)
{
    const int row = lvPending->currentItem() ? lvPending->indexOfTopLevelItem(lvPending->currentItem()) : -1;
    if (row < 0 || row >= m_cards.size()) return;
    ShowOutcome(ResolvePendingCard(m_cards.at(row), answer));
    Reload();
}
