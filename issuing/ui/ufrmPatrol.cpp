#include "issuing/ui/ufrmPatrol.h"

#include "card/records/uInfoLinesFile.h"
#include "card/store/uRecordOperations.h"
#include "config/uLanguage.h"
#include "config/uPrompter.h"
#include "config/ui/uMakeControls.h"
#include "reports/uReportExport.h"
#include "reports/ui/uListReport.h"
#include "issuing/ui/uQueryCardPage.h"

#include <QHeaderView>
#include <QPushButton>
#include <QSplitter>
#include <QTableWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

TfrmPatrol::TfrmPatrol(QWidget* parent) : TfrmBase(parent)
{
    setObjectName(QStringLiteral("frmPatrol"));
    setWindowTitle(QStringLiteral("Read Card Patrol"));
    resize(760, 520);
    vleCardInfo = new QTableWidget(0, 2, this);
    vleCardInfo->setObjectName(QStringLiteral("vleCardInfo"));
    vleCardInfo->horizontalHeader()->hide();
    vleCardInfo->verticalHeader()->hide();
    vleCardInfo->horizontalHeader()->setStretchLastSection(true);
    vleCardInfo->setColumnWidth(0, 160);
    lvPatrol = new QTreeWidget(this);
    lvPatrol->setObjectName(QStringLiteral("lvPatrol"));
    lvPatrol->setProperty("listView", true);
    lvPatrol->setRootIsDecorated(false);
    lvPatrol->setSelectionBehavior(QAbstractItemView::SelectRows);
    lvPatrol->setHeaderLabels({"No.", "Holder", "Room Name", "Patrol Time", "Card No.", "Sub No.", "Operator",
                               "Oper Time"});
    lvPatrol->setColumnWidth(0, 50);
    lvPatrol->setColumnWidth(3, 130);
    bbtnRead = MakeButton("bbtnRead", "&Read", this);
    bbtnSave = MakeButton("bbtnSave", "&Save", this);
    bbtnPrint = MakeButton("bbtnPrint", "&Print", this);
    bbtnCancel = MakeButton("bbtnCancel", "&Cancel", this);
    auto* split = new QSplitter(Qt::Vertical, this);
    split->addWidget(vleCardInfo);
    split->addWidget(lvPatrol);
    // Index 1 is lvPatrol, so the patrol list takes the larger part of any extra height.
    split->setStretchFactor(1, 2);
    auto* box = new QVBoxLayout(this);
    box->addWidget(split, 1);
    box->addLayout(ButtonRow({bbtnRead, bbtnSave, bbtnPrint, bbtnCancel}));
    connect(bbtnRead, &QPushButton::clicked, this, &TfrmPatrol::ReadCard);
    connect(bbtnSave, &QPushButton::clicked, this, &TfrmPatrol::SaveRecords);
    connect(bbtnPrint, &QPushButton::clicked, this, &TfrmPatrol::PrintRecords);
    connect(bbtnCancel, &QPushButton::clicked, this, &QDialog::reject);
    InitForm();
    TInfoLines lines;
    // If the kept lines cannot be loaded, the table simply stays at its 0 rows.
    if (LoadInfoLines(SecurityCardInfoFile(), lines)) FillInfoList(vleCardInfo, lines);
    FillPatrolList();
}

void TfrmPatrol::ReadCard()
{
    TInfoLines lines;
    const TRecordsResult read = ReadSecurityCardRecords(&lines);
    ShowOutcome(read.Reason);
    if (read.Read != TRecordsRead::Read) return;
    FillInfoList(vleCardInfo, lines);
    FillPatrolList();
}

void TfrmPatrol::SaveRecords()
{
    if (AskQuestion(LangText(QStringLiteral("DB_MSG_1020")), mbYes | mbNo, mbYes) != mbYes) return;
    TRecordSaveCount count;
    if (!ShowOutcome(SaveListedPatrolRecords(&count))) return;
    ShowInfo(SavedRecordsText("DB_MSG_1021", count));
}

void TfrmPatrol::PrintRecords() { PrintListView(lvPatrol, windowTitle(), QStringLiteral("frtempPatrol"), 1, 1); }

void TfrmPatrol::FillPatrolList()
{
    lvPatrol->clear();
    QList<TPatrolRow> rows;
    if (ShowAnswer(ReadPatrols(rows)) != TRecordRead::Read) return;
    for (const TPatrolRow& r : rows)
        new QTreeWidgetItem(lvPatrol, {QString::number(r.PatrolIndex), r.CardHolder, r.RoomName, FourDigitYearTime(r.PatrolTime),
                                       QString::number(r.CardNo), QString::number(r.SubNo), r.OperCode, r.OperTime});
}
