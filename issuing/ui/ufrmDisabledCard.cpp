#include "issuing/ui/ufrmDisabledCard.h"

#include "config/ui/uControls.h"
#include "config/ui/uMakeControls.h"

#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

TfrmDisabledCard::TfrmDisabledCard(QWidget* parent) : TfrmBase(parent)
{
    setObjectName(QStringLiteral("frmDisabledCard"));
    setWindowTitle(QStringLiteral("Disabled Card"));
    resize(760, 420);
    lsvDisabledCard = new QTreeWidget(this);
    lsvDisabledCard->setObjectName(QStringLiteral("lsvDisabledCard"));
    lsvDisabledCard->setProperty("listView", true);
    lsvDisabledCard->setRootIsDecorated(false);
    lsvDisabledCard->setSelectionBehavior(QAbstractItemView::SelectRows);
    lsvDisabledCard->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lsvDisabledCard->setHeaderLabels({"Card Type", "Card No", "SubCard No", "Room Name", "Emp Name", "Expire Time",
                                      "Oper Code", "Oper Time", "Disabler ID", "Disabled Time"});
    lblDisabledCardList = MakeLabel("lblDisabledCardList", "Disabled Card List:", lsvDisabledCard, this);
    btnDisabled = MakeButton("btnDisabled", "D&isabled", this);
    btnRefresh = MakeButton("btnRefresh", "&Refresh", this);
    btnPrint = MakeButton("btnPrint", "&Print", this);
    btnCancel = MakeButton("btnCancel", "&Cancel", this);
    // Printing goes through the report printing of the lists.
    btnPrint->setEnabled(false);
    stbRecDisabled = new TStatusBar(QStringLiteral("stbRecDisabled"), this);
    stbRecDisabled->AddPanel(QStringLiteral("Total records"), 120);
    stbRecDisabled->AddPanel(QString(), 80);
    stbRecDisabled->AddPanel(QString(), 0);
    auto* box = new QVBoxLayout(this);
    box->addWidget(lblDisabledCardList);
    box->addWidget(lsvDisabledCard, 1);
    box->addLayout(ButtonRow({btnDisabled, btnRefresh, btnPrint, btnCancel}));
    box->addWidget(stbRecDisabled);
    connect(btnDisabled, &QPushButton::clicked, this, &TfrmDisabledCard::DisableCard);
    connect(btnRefresh, &QPushButton::clicked, this, &TfrmDisabledCard::RefreshList);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    InitForm();
    // Needs the tree and the status bar, so it comes last. The list is thus filled before the
    // dialog is shown.
    RefreshList();
}

bool TfrmDisabledCard::DisableCardAtHand(QWidget* parent)
{
    // Lives only for this call: it is built, used for one step without being shown, and destroyed
    // on return.
    TfrmDisabledCard dialog(parent);
    dialog.DisableCard();
    return dialog.CardDisabled();
}

void TfrmDisabledCard::RefreshList()
{
    stbRecDisabled->SetPanelText(1, QString());
    lsvDisabledCard->clear();
    QList<TDisabledCardRow> rows;
    ShowOutcome(ReadDisabledCards(&rows));
    for (const TDisabledCardRow& r : rows)
        new QTreeWidgetItem(lsvDisabledCard, {r.TypeName, QString::number(r.CardNo), QString::number(r.SubNo), r.RoomName,
                                              r.EmpName, r.ExpireTime, r.OperCode, r.OperTime, r.DisablerId, r.DisabledTime});
    stbRecDisabled->SetPanelText(1, QString::number(rows.size()));
}

void TfrmDisabledCard::DisableCard()
{
    if (!AskYesNo(DisabledStepQuestion())) return;
    const TDisablePlan plan = PlanDisabling(DeskCardReader());
    if (plan.Ready && !AskYesNo(plan.Question)) return;
    const TDisabledResult result = CarryOutDisabling(DeskCardReader(), plan);
    ShowOutcome(result.Reason);
    if (result.Outcome == TDisabledOutcome::Disabled) m_disabled = true;
    RefreshList();
}
