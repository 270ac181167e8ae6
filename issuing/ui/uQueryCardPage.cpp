/*
 * Gives the query card page its behaviour over controls handed to it by the card frame. Show fills
 * both lists from what is already stored, while Read first fetches parts A, B and C and then
 * refreshes the same lists: the information lines come from that read, the opening rows through
 * FillEntries. Save and Print belong to the opening records and are offered only on their
 * sub-page. A step that does not succeed ends the work that depends on it.
 */
#include "issuing/ui/uQueryCardPage.h"

#include "card/records/uInfoLinesFile.h"
#include "card/records/uQueryCardRecords.h"
#include "card/store/uRecordOperations.h"
#include "config/uLanguage.h"
#include "config/uPrompter.h"
#include "reports/uReportExport.h"
#include "reports/ui/uListReport.h"

#include <QHeaderView>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTreeWidget>

// Replaces the whole content, one row per line in the order given; an empty list leaves no rows.
// Both cells lose the editable flag, so the table only displays, and the table owns the items set
// into it.
void FillInfoList(QTableWidget* list, const TInfoLines& lines)
{
    list->clearContents();
    list->setRowCount(int(lines.size()));
    for (int r = 0; r < lines.size(); ++r) {
        auto* key = new QTableWidgetItem(lines[r].Key);
        auto* value = new QTableWidgetItem(lines[r].Value);
        key->setFlags(key->flags() & ~Qt::ItemIsEditable);
        value->setFlags(value->flags() & ~Qt::ItemIsEditable);
        list->setItem(r, 0, key);
        list->setItem(r, 1, value);
    }
}

TQueryCardPage::TQueryCardPage(QTabWidget* pgcEntry, QTableWidget* vleCardInfo, QTreeWidget* lvEntry,
                               QPushButton* bbtnSave, QPushButton* bbtnPrint, QObject* parent)
    : QObject(parent), m_pages(pgcEntry), m_info(vleCardInfo), m_entries(lvEntry), m_save(bbtnSave), m_print(bbtnPrint)
{
    // Nine titles, in the same order as the texts FillEntries puts into each row; change both
    // together. They replace the headings the list was built with.
    m_entries->setHeaderLabels({"No.", "Open Time", "Card Type", "Card No.", "Sub No.", "Holder", "Open Flag",
                                "Operator", "Oper Time"});
    m_entries->setColumnWidth(0, 50);
    m_entries->setColumnWidth(1, 130);
    // A list of key=value rows: the rows say what they are, no titles needed.
    m_info->horizontalHeader()->hide();
    m_info->verticalHeader()->hide();
    m_info->horizontalHeader()->setStretchLastSection(true);
    m_info->setColumnWidth(0, 160);
    connect(m_pages, &QTabWidget::currentChanged, this, &TQueryCardPage::ShowButtons);
    connect(m_save, &QPushButton::clicked, this, &TQueryCardPage::Save);
    connect(m_print, &QPushButton::clicked, this, &TQueryCardPage::Print);
}

void TQueryCardPage::Show()
{
    TInfoLines lines;
    // When the file cannot be loaded the list keeps what it showed before.
    if (LoadInfoLines(LockInfoFile(), lines)) FillInfo(lines);
    FillEntries();
    ShowButtons();
}

void TQueryCardPage::ShowButtons()
{
    // The sub-page is known by its object name, so the order of the tabs does not matter.
    const bool entries = m_pages->currentWidget() && m_pages->currentWidget()->objectName() == QLatin1String("tsEntry");
    m_save->setEnabled(true);
    m_print->setEnabled(true);
    m_save->setVisible(entries);
    m_print->setVisible(entries);
}

void TQueryCardPage::Read()
{
    TInfoLines lines;
    const auto askPart = [](char part) { return AskQuestion(QueryCardPartQuestion(part), mbOK | mbCancel, mbOK) == mbOK; };
    const TRecordsResult read = ReadQueryCardRecords({'A', 'B', 'C'}, askPart, &lines);
    ShowOutcome(read.Reason);
    // Anything but a completed read leaves both lists as they were.
    if (read.Read != TRecordsRead::Read) return;
    FillInfo(lines);
    FillEntries();
    // The records just read are what the clerk came for.
    if (QWidget* entries = m_pages->findChild<QWidget*>(QStringLiteral("tsEntry"))) m_pages->setCurrentWidget(entries);
}

void TQueryCardPage::Save()
{
    // Saving is what the operator came for: Yes is the default, and the answer says
    // what was kept.
    if (AskQuestion(LangText(QStringLiteral("DB_MSG_1010")), mbYes | mbNo, mbYes) != mbYes) return;
    TRecordSaveCount count;
    if (!ShowOutcome(SaveListedOpenRecords(&count))) return;
    ShowInfo(SavedRecordsText("DB_MSG_1011", count));
}

void TQueryCardPage::Print()
{
    if (!m_pages->currentWidget() || m_pages->currentWidget()->objectName() != QLatin1String("tsEntry")) return;
    PrintListView(m_entries, m_pages->tabText(m_pages->currentIndex()), QStringLiteral("frOpenRecord"), 1, 1);
}

void TQueryCardPage::FillInfo(const TInfoLines& lines) { FillInfoList(m_info, lines); }

void TQueryCardPage::FillEntries()
{
    // Cleared before the read, so a failure leaves an empty list and not rows that are out of
    // date.
    m_entries->clear();
    QList<TEntryRow> rows;
    if (ShowAnswer(ReadEntries(rows)) != TRecordRead::Read) return;
    QList<QTreeWidgetItem*> items;
    items.reserve(rows.size());
    for (const TEntryRow& r : rows)
        // A slot no lock has filled yet is no record: it is neither listed nor printed.
        if (!IsUnfilledEntry(r))
            items << new QTreeWidgetItem({QString::number(r.OpenIndex), FourDigitYearTime(r.OpenTime), ListedTypeName(r.CardType),
                                      QString::number(r.CardNo), QString::number(r.SubNo), r.CardHolder,
                                      OpenFlagText(r.OpenFlag), r.OperName, r.OperTime});
    m_entries->addTopLevelItems(items);
}
