#include "issuing/ui/ufrmSelectCard.h"

#include "config/uLanguage.h"
#include "config/uPrompter.h"
#include "config/ui/uControls.h"
#include "config/ui/uKeyFilter.h"
#include "config/ui/uMakeControls.h"
#include "issuing/uCardKinds.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {
// Both grids share these five columns, in the order in which ShowCards writes its cells. Single
// selection makes the current row stand for one card. Sorting is not turned on here: a sorted grid
// would no longer match the list index that Assign and Remove rely on.
QTableWidget* MakeCardGrid(const char* name, QWidget* parent)
{
    auto* g = new QTableWidget(0, 5, parent);
    g->setObjectName(QLatin1String(name));
    g->setProperty("listView", true);
    g->setHorizontalHeaderLabels({"Employee Name", "Card Type", "Card No.", "SubCard No.", "Expire Time"});
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->verticalHeader()->hide();
    g->horizontalHeader()->setStretchLastSection(true);
    return g;
}

QCheckBox* MakeCheck(const char* name, const char* text, QWidget* parent)
{
    auto* c = new QCheckBox(QLatin1String(text), parent);
    c->setObjectName(QLatin1String(name));
    return c;
}

// Keeps the order, one row for each card.
QList<TBlacklistRow> RowsOf(const QList<TBlacklistCard>& cards)
{
    QList<TBlacklistRow> rows;
    for (const TBlacklistCard& c : cards) rows.append(c.Row());
    return rows;
}
}  // namespace

TfrmSelectCard::TfrmSelectCard(QWidget* parent) : TfrmBase(parent)
{
    setObjectName(QStringLiteral("frmSelectCard"));
    setWindowTitle(QStringLiteral("Terminating Card"));
    resize(820, 460);
    pgcIssued = new QTabWidget(this);
    pgcIssued->setObjectName(QStringLiteral("pgcIssued"));
    auto* issued = new QWidget;
    issued->setObjectName(QStringLiteral("tsIssuedCard"));
    dbgIssuedCard = MakeCardGrid("dbgIssuedCard", issued);
    (new QVBoxLayout(issued))->addWidget(dbgIssuedCard);
    pgcIssued->addTab(issued, QStringLiteral("Issued Card"));
    pgcBlack = new QTabWidget(this);
    pgcBlack->setObjectName(QStringLiteral("pgcBlack"));
    auto* black = new QWidget;
    black->setObjectName(QStringLiteral("tsBlackList"));
    dbgBlackList = MakeCardGrid("dbgBlackList", black);
    (new QVBoxLayout(black))->addWidget(dbgBlackList);
    pgcBlack->addTab(black, QStringLiteral("BlackList"));

    btnAssign = MakeButton("btnAssign", ">", this);
    btnAssignAll = MakeButton("btnAssignAll", ">>", this);
    btnRemove = MakeButton("btnRemove", "<", this);
    btnRemoveAll = MakeButton("btnRemoveAll", "<<", this);
    auto* middle = new QVBoxLayout;
    middle->addStretch();
    for (QPushButton* b : {btnAssign, btnAssignAll, btnRemove, btnRemoveAll}) middle->addWidget(b);
    middle->addStretch();
    auto* lists = new QHBoxLayout;
    lists->addWidget(pgcIssued, 1);
    lists->addLayout(middle);
    lists->addWidget(pgcBlack, 1);

    cbCardHolder = MakeCheck("cbCardHolder", "Card Holder", this);
    edtCardHolder = MakeEdit("edtCardHolder", 40, this);
    cbCardType = MakeCheck("cbCardType", "Card Type", this);
    cbCardType1 = new QComboBox(this);
    cbCardType1->setObjectName(QStringLiteral("cbCardType1"));
    for (const int type : BlacklistCardTypes()) cbCardType1->addItem(CardTypeName(type));
    cbCardType1->setCurrentIndex(0);
    cbCardNo = MakeCheck("cbCardNo", "Card No.", this);
    edtCardNo = MakeEdit("edtCardNo", 6, this);
    edtCardNo->setValidator(new TKeyFilter(QStringLiteral("0123456789"), false, edtCardNo));
    cbSubCardNo = MakeCheck("cbSubCardNo", "SubCardNo", this);
    edtSubCardNo = MakeEdit("edtSubCardNo", 6, this);
    btnConditions = MakeButton("btnConditions", "&Set Conditions...", this);
    // Each move is stored at once, so the button that ends the dialog closes it
    // (it undoes nothing).
    btnCancel = MakeButton("btnCancel", "&Close", this);
    auto* conditions = new QGridLayout;
    conditions->addWidget(cbCardHolder, 0, 0);
    conditions->addWidget(edtCardHolder, 0, 1);
    conditions->addWidget(cbCardType, 0, 2);
    conditions->addWidget(cbCardType1, 0, 3);
    conditions->addWidget(cbCardNo, 1, 0);
    conditions->addWidget(edtCardNo, 1, 1);
    conditions->addWidget(cbSubCardNo, 1, 2);
    conditions->addWidget(edtSubCardNo, 1, 3);

    stbBlacklistCard = new TStatusBar(QStringLiteral("stbBlacklistCard"), this);
    stbBlacklistCard->AddPanel(QStringLiteral("Max blacklist can assigned"), 180);
    stbBlacklistCard->AddPanel(QString::number(kMaxBlacklistRows), 50);
    stbBlacklistCard->AddPanel(QStringLiteral("Total assigned blacklist"), 160);
    stbBlacklistCard->AddPanel(QString(), 50);
    stbBlacklistCard->AddPanel(QString(), 0);

    auto* box = new QVBoxLayout(this);
    box->addLayout(lists, 1);
    box->addLayout(conditions);
    box->addLayout(ButtonRow({btnConditions, btnCancel}));
    box->addWidget(stbBlacklistCard);

    connect(btnConditions, &QPushButton::clicked, this, &TfrmSelectCard::SetConditions);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnAssign, &QPushButton::clicked, this, &TfrmSelectCard::Assign);
    connect(btnAssignAll, &QPushButton::clicked, this, &TfrmSelectCard::AssignAll);
    connect(btnRemove, &QPushButton::clicked, this, &TfrmSelectCard::Remove);
    connect(btnRemoveAll, &QPushButton::clicked, this, &TfrmSelectCard::RemoveAll);
    InitForm();
    LoadBlacklist();
    ListIssuedCards();
}

void TfrmSelectCard::ListIssuedCards()
{
    // The newest issued cards show at once; the conditions narrow them.
    if (ReadIssuedCards(TIssuedCardConditions(), &m_issued) != TBlacklistRead::Read)
        m_issued.clear();
    ShowCards(dbgIssuedCard, m_issued);
}

void TfrmSelectCard::ShowCards(QTableWidget* grid, const QList<TBlacklistCard>& cards)
{
    // Going through 0 rows drops the old cells and the old current row before the new size is set.
    grid->setRowCount(0);
    grid->setRowCount(cards.size());
    for (int r = 0; r < cards.size(); ++r) {
        const TBlacklistCard& c = cards[r];
        // The order must match the header labels of MakeCardGrid.
        const QStringList cells = {c.EmpName, c.TypeName, QString::number(c.CardNo), QString::number(c.SubNo), c.ExpireTime};
        for (int col = 0; col < cells.size(); ++col) grid->setItem(r, col, new QTableWidgetItem(cells[col]));
    }
    // Selecting the first row also makes it current, so Assign or Remove can be pressed again at
    // once. After a removal the choice is therefore back at the top row.
    if (!cards.isEmpty()) grid->selectRow(0);
}

void TfrmSelectCard::LoadBlacklist()
{
    ShowAnswer(ReadBlacklistCards(&m_listed));
    ShowCards(dbgBlackList, m_listed);
    int count = 0;
    const bool counted = ShowOutcome(CountBlacklist(&count));
    stbBlacklistCard->SetPanelText(3, counted ? QString::number(count) : QString());
}

void TfrmSelectCard::SetConditions()
{
    if (edtCardNo->text().trimmed().isEmpty()) edtCardNo->setText(QStringLiteral("0"));
    if (edtSubCardNo->text().trimmed().isEmpty()) edtSubCardNo->setText(QStringLiteral("0"));
    TIssuedCardConditions c;
    c.ByHolder = cbCardHolder->isChecked();
    c.Holder = edtCardHolder->text();
    c.ByType = cbCardType->isChecked();
    c.TypeIndex = cbCardType1->currentIndex();
    c.ByCardNo = cbCardNo->isChecked();
    c.CardNoText = edtCardNo->text();
    c.BySubNo = cbSubCardNo->isChecked();
    c.SubNoText = edtSubCardNo->text();
    if (ShowAnswer(ReadIssuedCards(c, &m_issued)) == TBlacklistRead::BadNumber) {
        ShowInfo(LangText(QStringLiteral("CARD_MSG_0090")));
        edtSubCardNo->setFocus();
    }
    ShowCards(dbgIssuedCard, m_issued);
}

void TfrmSelectCard::Assign()
{
    const int row = dbgIssuedCard->currentRow();
    if (row < 0 || row >= m_issued.size()) return;
    ShowOutcome(AssignToBlacklist({m_issued[row].Row()}).Reason);
    LoadBlacklist();
}

void TfrmSelectCard::AssignAll()
{
    if (m_issued.isEmpty()) return;
    ShowOutcome(AssignToBlacklist(RowsOf(m_issued)).Reason);
    LoadBlacklist();
}

void TfrmSelectCard::Remove()
{
    const int row = dbgBlackList->currentRow();
    if (row < 0 || row >= m_listed.size()) return;
    if (!AskYesNo(RemoveFromBlacklistQuestion())) return;
    ShowOutcome(RemoveBlacklistRow(m_listed[row].Row()));
    LoadBlacklist();
}

void TfrmSelectCard::RemoveAll()
{
    if (m_listed.isEmpty()) return;
    if (!AskYesNo(ClearBlacklistQuestion())) return;
    ShowOutcome(ClearBlacklistRows());
    LoadBlacklist();
}
