// The data query, filter and print preview dialogs on both kinds of database: every
// page in both languages, sorting by a heading, the filter driven as a user drives
// it (and kept while the dialog is open), printing to the preview and to PDF.
#include "config/uLanguage.h"
#include "db/udmMain.h"
#include "db/ui/uRowListModel.h"
#include "reports/ui/uListReport.h"
#include "reports/ui/ufrmData.h"
#include "reports/ui/ufrmFilter.h"
#include "reports/ui/ufrmPrintForm.h"
#include "tests/common/uBackend.h"
#include "tests/common/uScriptedPrompter.h"
#include "tests/common/uTestHome.h"
#include "tests/reports/uPdfText.h"
#include "tests/reports/uReportRows.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPrintPreviewWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <algorithm>
#include <functional>

namespace {

// Fixture for the dialogs over a freshly filled database, run once for each backend. A test opens
// TfrmData itself and reads its lists through the models with the static helpers. Modal dialogs
// are driven by WhenOpen, while prompter supplies file names and collects the message boxes, so a
// test that expects no trouble ends by checking that prompter.boxes is empty.
class DataDialogTest : public TBackendTest {
protected:
    void SetUp() override
    {
        TBackendTest::SetUp();
        // A skip in the base SetUp returns only from that function, so it has to be asked for here
        // too; without it the database would be opened for a backend that was skipped.
        if (IsSkipped())
            return;
        // Several tests compare with English captions such as "Room", "Status" and "Print
        // Preview", so the language is fixed before any dialog is built.
        home.UseLanguage(QStringLiteral("English.ini"));
        ASSERT_TRUE(database.Open(dm, home.File("hotel.db")));
        ASSERT_TRUE(InsertEveryKindOfRow());
    }
    // Reads the rows the model holds now, in the model's present order. On a page longer than a
    // part that is only what has been read so far.
    static QStringList Column(QTreeView* list, int column)
    {
        QStringList out;
        for (int i = 0; i < list->model()->rowCount(); ++i)
            out << Cell(list, i, column);
        return out;
    }
    static QString Cell(QTreeView* list, int row, int column)
    {
        return list->model()->index(row, column).data().toString();
    }
    // Rows loaded so far, which can be fewer than the table has: a long room page starts with
    // TRowListModel::kPartRows.
    static int RowCount(QTreeView* list) { return list->model()->rowCount(); }
    // Runs what the next modal dialog of type T should do while it is open.
    template <class T>
    static void WhenOpen(std::function<void(T&)> act)
    {
        // Call this before the click that opens the dialog. The click does not return while the
        // dialog is open; the zero timer waits in the queue and fires inside the dialog's own
        // event loop.
        QTimer::singleShot(0, [act] {
            // The cast gives null when another kind of dialog is on top, so act never runs on the
            // wrong form.
            T* dlg = qobject_cast<T*>(QApplication::activeModalWidget());
            ASSERT_NE(dlg, nullptr);
            act(*dlg);
            // An act that only looks at the dialog leaves it open; closing it here lets the
            // blocked click return. After OK, Cancel or Exit the dialog is already hidden and its
            // result is left alone.
            if (dlg->isVisible())
                dlg->reject();
        });
    }
    // Sets a filter row as a user would: the tick comes first, because the field box of an
    // unticked row is disabled.
    static void ChooseField(TfrmFilter& f, int row, int field)
    {
        f.cbSelect[row]->setChecked(true);
        f.cbCond[row]->setCurrentIndex(field);
        // QComboBox sends activated only for a choice made by the user, not for setCurrentIndex,
        // so it is emitted by hand to make the row fit its comparisons to the field.
        emit f.cbCond[row]->activated(field);
    }

    // Members are destroyed in reverse order: dm goes first and home, which gives the paths of the
    // database and the saved files, goes last of the three.
    TTestHome home{true};
    TScriptedPrompter prompter;
    TdmMain dm;
};

TEST_P(DataDialogTest, EveryPageShowsItsRowsInBothLanguages)
{
    // What a page must show: its number of rows, and the text of one cell in row 0 at the given
    // column.
    struct TPage {
        TDataPage page;
        int rows;
        int column;
        const char* first;
    };
    // The counts and texts follow from the rows added by InsertEveryKindOfRow and from each page's
    // own order; a new row there changes the numbers here.
    const TPage pages[] = {{TDataPage::Room, 3, 3, "Lobby"},       {TDataPage::Card, 6, 3, "Odd 100%_x"},
                           {TDataPage::Guest, 3, 0, "Ana Relet"},   {TDataPage::Entry, 3, 7, "Nobody"},
                           {TDataPage::Relet, 1, 0, "Ana Relet"},   {TDataPage::Log, 2, 1, "Guest card issued"},
                           {TDataPage::Patrol, 1, 1, "Guard Lee"}};
    for (const char* language : {"English.ini", "Chinese.ini"}) {
        SCOPED_TRACE(language);
        home.UseLanguage(QString::fromLatin1(language));
        // Built anew for each language, after the switch, so that its captions are made in that
        // language.
        TfrmData dlg;
        dlg.show();
        // The card page is read as the dialog opens.
        EXPECT_EQ(dlg.CurrentPage(), TDataPage::Card);
        EXPECT_EQ(RowCount(dlg.List(TDataPage::Card)), 6);
        for (const TPage& p : pages) {
            // The value of the page enum is also the index of its tab, so both must keep the same
            // order.
            const int index = static_cast<int>(p.page);
            EXPECT_TRUE(dlg.pgcData->isTabVisible(index));
            dlg.pgcData->setCurrentIndex(index);
            QTreeView* list = dlg.List(p.page);
            // Fatal, because the next check reads row 0.
            ASSERT_EQ(RowCount(list), p.rows);
            EXPECT_EQ(Cell(list, 0, p.column), QString::fromUtf8(p.first));
            EXPECT_EQ(dlg.pgcData->tabText(index), DataPageTitle(p.page));
            EXPECT_EQ(list->model()->headerData(1, Qt::Horizontal).toString(), DataColumnCaptions(p.page).at(1));
        }
        EXPECT_EQ(Cell(dlg.List(TDataPage::Entry), 0, 8), LangText("CARD_MSG_0036"));
        // The locks' two-digit years read with their century, as every time of the desk.
        EXPECT_EQ(Cell(dlg.List(TDataPage::Entry), 0, 3), QStringLiteral("2024-03-03 01:00:00"));
        EXPECT_EQ(Cell(dlg.List(TDataPage::Patrol), 0, 3), QStringLiteral("2024-03-01 22:00:00"));
        // The guest page hides its city and memo columns.
        EXPECT_TRUE(dlg.List(TDataPage::Guest)->isColumnHidden(9));
        EXPECT_FALSE(dlg.List(TDataPage::Guest)->isColumnHidden(8));
    }
    // The loop ends with Chinese active. The checks inside it take their expected captions from
    // the same functions in the current language, so this literal proves that the language really
    // changed.
    EXPECT_EQ(TfrmData().pgcData->tabText(3), QStringLiteral("开门记录"));
    EXPECT_TRUE(prompter.boxes.isEmpty());
}

// A click of the mouse on a heading, as a clerk does it.
void ClickHeading(QTreeView* list, int column)
{
    // Aims at the middle of the section, since a press near its edge would start a resize instead
    // of a sort. The click goes to the viewport, the widget that receives a header's mouse events.
    QHeaderView* header = list->header();
    const QPoint at(header->sectionViewportPosition(column) + header->sectionSize(column) / 2, header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
}

TEST_P(DataDialogTest, AClickOnAHeadingSortsEveryPage)
{
    TfrmData dlg;
    dlg.show();
    QTreeView* cards = dlg.List(TDataPage::Card);
    ClickHeading(cards, 1);
    // The first click sorts upwards. Card number 1 occurs twice, and both rows must stay in the
    // list.
    EXPECT_EQ(Column(cards, 1), (QStringList{"1", "1", "2", "3", "5", "9"}));
    ClickHeading(cards, 1);
    EXPECT_EQ(Column(cards, 1), (QStringList{"9", "5", "3", "2", "1", "1"}));
    EXPECT_EQ(cards->header()->sortIndicatorSection(), 1);
    EXPECT_EQ(cards->header()->sortIndicatorOrder(), Qt::DescendingOrder);
    // Another heading starts upwards again, although the last sort ran downwards: "Ana" comes
    // before "Ana Relet".
    ClickHeading(cards, 3);
    EXPECT_EQ(Column(cards, 3).first(), QStringLiteral("Ana"));
    // Every page sorts by its first heading, the way back by the second click.
    for (const TDataPageInfo& info : DataPages()) {
        SCOPED_TRACE(info.commandName.toStdString());
        dlg.ShowPage(info.page);
        QTreeView* list = dlg.List(info.page);
        ClickHeading(list, 0);
        const QStringList up = Column(list, 0);
        // The expected order is the shown column sorted again, so this part checks the order of
        // the rows and not their content.
        QStringList expected = up;
        // Numbers are compared by value: as text "10" would come before "9". Other columns follow
        // the rules of the locale.
        if (info.columns.at(0).kind == TColumnKind::Number)
            std::sort(expected.begin(), expected.end(),
                      [](const QString& a, const QString& b) { return a.toInt() < b.toInt(); });
        else
            std::sort(expected.begin(), expected.end(),
                      [](const QString& a, const QString& b) { return a.localeAwareCompare(b) < 0; });
        EXPECT_EQ(up, expected);
        ClickHeading(list, 0);
        // Reversing is enough even with duplicates, because equal cells in one column read the
        // same either way round.
        std::reverse(expected.begin(), expected.end());
        EXPECT_EQ(Column(list, 0), expected);
    }
}

// The columns fill the window: the last one stretches, a text wider than its design
// width widens its column, and the card page names each card's room and state.
TEST_P(DataDialogTest, ColumnsFitTheWindowAndTheCardsShowRoomAndState)
{
    const QString longText =
        QStringLiteral("Guest card issued to room 101 for Ana Relet, two nights, breakfast, late check-out");
    // The three updates take three of the six cards out of "In use". Two of them write the same
    // card_status = 1, but only this one sets disabled_time as well; the list must tell them apart
    // as "Disabled" and "Cleared".
    ASSERT_TRUE(
        RunSQL("update zqCard set card_status = 1, disabled_time = '2024-02-01 10:00:00' where card_type = 28"));
    ASSERT_TRUE(RunSQL("update zqCard set guest_checkout = 1 where card_type = 14"));
    ASSERT_TRUE(RunSQL("update zqCard set card_status = 1 where card_type = 27 and card_no = 1"));
    TfrmData dlg;
    dlg.show();
    QTreeView* log = dlg.List(TDataPage::Log);
    dlg.ShowPage(TDataPage::Log);
    QHeaderView* header = log->header();
    // Column 3 is the last one, so its left edge plus its width must meet the right edge of the
    // viewport exactly.
    EXPECT_EQ(header->sectionViewportPosition(3) + header->sectionSize(3), header->viewport()->width());
    // The design width, kept while the texts in the column are short enough for it.
    EXPECT_EQ(log->columnWidth(1), 200);
    ASSERT_TRUE(
        RunSQL("insert into zqLog(log_time,log_description,log_operator,log_computer) values(?,?,?,?)",
               {QStringLiteral("2024-03-02 09:00:00"), longText, QStringLiteral("Mia"), QStringLiteral("desk1")}));
    // Showing the page that is already open reads it again, which brings in the row just inserted.
    // Its time is the latest, so it stands in row 0.
    dlg.ShowPage(TDataPage::Log);
    ASSERT_EQ(Cell(log, 0, 1), longText);
    EXPECT_GE(log->columnWidth(1), log->fontMetrics().horizontalAdvance(longText));

    dlg.ShowPage(TDataPage::Card);
    QTreeView* cards = dlg.List(TDataPage::Card);
    EXPECT_EQ(cards->model()->headerData(7, Qt::Horizontal).toString(), QStringLiteral("Room"));
    EXPECT_EQ(cards->model()->headerData(8, Qt::Horizontal).toString(), QStringLiteral("Status"));
    QStringList states;
    // One text for each card, as holder|room|state. The room stays empty for a card without one,
    // as in "Guard Lee||In use".
    for (int r = 0; r < RowCount(cards); ++r)
        states << Cell(cards, r, 3) + '|' + Cell(cards, r, 7) + '|' + Cell(cards, r, 8);
    EXPECT_EQ(states,
              (QStringList{"Odd 100%_x||In use", "Guard Lee||In use", "Gaffer Tom||Disabled", "Ana Relet|102-1|In use",
                           "Ana|102-1|Checked out", QString::fromUtf8(kHostileGuest) + "|101|Cleared"}));
    EXPECT_TRUE(prompter.boxes.isEmpty());
}

TEST_P(DataDialogTest, TheFilterNarrowsThePageAndKeepsItsConditions)
{
    TfrmData dlg;
    dlg.show();
    // Two complete conditions and one without a value are entered. The field index is also the
    // column of the list: 3 is the holder in both.
    WhenOpen<TfrmFilter>([](TfrmFilter& f) {
        EXPECT_FALSE(f.cbCond[0]->isEnabled());
        EXPECT_EQ(f.cbCond[0]->count(), 9);
        ChooseField(f, 0, 3);  // the holder: text
        EXPECT_TRUE(f.cbCompare[0]->isEnabled());
        // The number of comparisons depends on the kind of field: two for text, five for a number
        // and four for field 4.
        EXPECT_EQ(f.cbCompare[0]->count(), 2);
        f.cbCompare[0]->setCurrentIndex(1);  // like
        f.edtCond[0]->setText(QStringLiteral("ana"));
        ChooseField(f, 1, 1);  // the card number: digits only
        EXPECT_EQ(f.cbCompare[1]->count(), 5);
        // Typed key by key, because setText would pass by the check of the input. Of "1x;2" only
        // the digits stay.
        QTest::keyClicks(f.edtCond[1], QStringLiteral("1x;2"));
        EXPECT_EQ(f.edtCond[1]->text(), QStringLiteral("12"));
        f.edtCond[1]->clear();
        QTest::keyClicks(f.edtCond[1], QStringLiteral("1"));
        f.cbCompare[1]->setCurrentIndex(f.cbCompare[1]->findText(QStringLiteral(">=")));
        ChooseField(f, 2, 4);  // a ticked row without value is left out
        EXPECT_EQ(f.cbCompare[2]->count(), 4);
        f.bbtnOK->click();
    });
    dlg.bbtnQuery->click();
    // "like" ignores case, so "ana" finds both holders. Every card number is at least 1, so the
    // second condition removes nothing and the narrowing comes from the first.
    EXPECT_EQ(Column(dlg.List(TDataPage::Card), 3), (QStringList{"Ana Relet", "Ana"}));
    // Two and not three: the ticked row without a value was dropped.
    ASSERT_EQ(dlg.Conditions(TDataPage::Card).size(), 2);

    // The page read again keeps the filter; the filter shows its conditions again,
    // and Cancel leaves the page as it is.
    dlg.pgcData->setCurrentIndex(static_cast<int>(TDataPage::Room));
    dlg.pgcData->setCurrentIndex(static_cast<int>(TDataPage::Card));
    EXPECT_EQ(RowCount(dlg.List(TDataPage::Card)), 2);
    WhenOpen<TfrmFilter>([](TfrmFilter& f) {
        EXPECT_TRUE(f.cbSelect[0]->isChecked());
        EXPECT_EQ(f.cbCond[0]->currentIndex(), 3);
        EXPECT_EQ(f.cbCompare[0]->currentText(), QStringLiteral("like"));
        EXPECT_EQ(f.edtCond[0]->text(), QStringLiteral("ana"));
        EXPECT_EQ(f.cbCompare[1]->currentText(), QStringLiteral(">="));
        // A change followed by Cancel: neither the list nor the stored conditions may take over
        // the missing tick.
        f.cbSelect[0]->setChecked(false);
        f.bbtnCancel->click();
    });
    dlg.bbtnQuery->click();
    EXPECT_EQ(RowCount(dlg.List(TDataPage::Card)), 2);
    EXPECT_EQ(dlg.Conditions(TDataPage::Card).size(), 2);

    // A hostile value is found exactly; OK without a complete condition shows all rows.
    WhenOpen<TfrmFilter>([](TfrmFilter& f) {
        f.cbSelect[1]->setChecked(false);
        // Index 0 compares the whole holder. "O'Brien;" is only a part of the name, so nothing is
        // found, and the quote must not break the query or bring up a box.
        f.cbCompare[0]->setCurrentIndex(0);
        f.edtCond[0]->setText(QStringLiteral("O'Brien;"));
        f.bbtnOK->click();
    });
    dlg.bbtnQuery->click();
    EXPECT_EQ(Column(dlg.List(TDataPage::Card), 3), QStringList{});
    // Only the comparison changes here. The text "O'Brien;" is still in the editor from the last
    // filter, which was kept although it found no rows.
    WhenOpen<TfrmFilter>([](TfrmFilter& f) {
        f.cbCompare[0]->setCurrentIndex(1);
        f.bbtnOK->click();
    });
    dlg.bbtnQuery->click();
    EXPECT_EQ(Column(dlg.List(TDataPage::Card), 3), QStringList{QString::fromUtf8(kHostileGuest)});
    WhenOpen<TfrmFilter>([](TfrmFilter& f) {
        // The full name with "=" finds the same single card as the part of it did with "like".
        f.cbCompare[0]->setCurrentIndex(0);
        f.edtCond[0]->setText(QString::fromUtf8(kHostileGuest));
        f.bbtnOK->click();
    });
    dlg.bbtnQuery->click();
    EXPECT_EQ(Column(dlg.List(TDataPage::Card), 3), QStringList{QString::fromUtf8(kHostileGuest)});
    WhenOpen<TfrmFilter>([](TfrmFilter& f) {
        // Row 0 was the last one ticked, so OK now hands over no condition and all six cards
        // return.
        f.cbSelect[0]->setChecked(false);
        f.bbtnOK->click();
    });
    dlg.bbtnQuery->click();
    EXPECT_EQ(RowCount(dlg.List(TDataPage::Card)), 6);
    EXPECT_TRUE(prompter.boxes.isEmpty());
}

// The room page has no cap: a page longer than a part shows its first part at once;
// printing and sorting take every row, and the rest is read when the dialog idles.
TEST_P(DataDialogTest, APageLongerThanAPartPrintsAndSortsEveryRow)
{
    // Five rows more than a part holds, so that one part can never be the whole page.
    const int added = TRowListModel::kPartRows + 5;
    {
        // One transaction for all rows, which spares a commit for each insert.
        TTransaction t;
        // The codes count up in six digits, so i = 7 gives "002009000007" and lock number 30007.
        // Code and lock number therefore rise together.
        for (int i = 0; i < added; ++i)
            ASSERT_TRUE(RunSQL("insert into zqRoom(block_no,floor_no,room_code,room_name,lock_no,lock_type) values(?,?,?,?,?,0)",
                            {2, 9, QString("002009%1").arg(i, 6, 10, QChar('0')), QString("R%1").arg(i), 30000 + i}));
        ASSERT_TRUE(t.Commit());
    }
    // The three rooms of the fixture come on top of the added ones.
    const int total = added + 3;
    TfrmData dlg;
    dlg.show();
    dlg.ShowPage(TDataPage::Room);
    QTreeView* list = dlg.List(TDataPage::Room);
    EXPECT_EQ(RowCount(list), TRowListModel::kPartRows);
    EXPECT_EQ(Cell(list, 0, 2), "002009" + QString("%1").arg(added - 1, 6, 10, QChar('0')));  // newest code first

    // The report is made from the list while it holds only its first part, and still has to
    // contain every row. The oldest code, room 101, comes last.
    const TReportData report = ReportDataOfList(list, DataPageTitle(TDataPage::Room));
    ASSERT_EQ(report.rows.size(), total);
    EXPECT_EQ(report.rows.last().at(3), "101");
    EXPECT_EQ(report.columns.at(1).alignment, Qt::AlignRight);  // the floor is a number

    // The report needed all rows, so the page is shown anew before the sort is tried.
    dlg.ShowPage(TDataPage::Room);
    // The signal is sent directly; the dialog sorts on it. All rows must be loaded first, or the
    // highest lock number could be missing from the end of the list.
    emit list->header()->sectionClicked(4);  // the lock number, by value
    ASSERT_EQ(RowCount(list), total);
    EXPECT_EQ(Cell(list, total - 1, 4), QString::number(30000 + added - 1));
    emit list->header()->sectionClicked(4);
    EXPECT_EQ(Cell(list, 0, 4), QString::number(30000 + added - 1));

    dlg.ShowPage(TDataPage::Room);
    // Each pass lets the dialog read on while idle. The limit of 20 passes turns a stalled read
    // into a failed check instead of an endless loop.
    for (int i = 0; i < 20 && RowCount(list) < total; ++i)
        QApplication::processEvents();
    EXPECT_EQ(RowCount(list), total);
    EXPECT_TRUE(prompter.boxes.isEmpty());
}

TEST_P(DataDialogTest, AFailingPageShowsItsBoxAndKeepsTheList)
{
    TfrmData dlg;
    dlg.show();
    dlg.pgcData->setCurrentIndex(static_cast<int>(TDataPage::Log));
    ASSERT_EQ(RowCount(dlg.List(TDataPage::Log)), 2);
    // With the table gone the next read must fail on either backend, while the two rows already
    // shown stay in the list.
    ASSERT_TRUE(RunSQL("drop table zqLog"));
    EXPECT_FALSE(dlg.RefreshPage());
    ASSERT_EQ(prompter.boxes.size(), 1);
    // Only the start is compared, so the rest of the message may differ.
    EXPECT_TRUE(prompter.boxes.first().text.startsWith(LangText("DB_MSG_0002")));
    EXPECT_EQ(RowCount(dlg.List(TDataPage::Log)), 2);
}

TEST_P(DataDialogTest, PrintShowsThePreviewAndSavesThePdf)
{
    TfrmData dlg;
    dlg.show();
    const QString pdf = home.File("cards.pdf");
    // The answers are used in the order they are given: the first file dialog belongs to SavePdf,
    // the second to ExportCsv. Both must be ready before the preview opens.
    prompter.AnswerFile(pdf);
    prompter.AnswerFile(home.File("cards.csv"));
    WhenOpen<TfrmPrintForm>([](TfrmPrintForm& form) {
        EXPECT_EQ(form.PageCount(), 1);
        EXPECT_EQ(form.lblPages->text(), QStringLiteral("Pages: 1"));
        EXPECT_EQ(form.windowTitle(), QStringLiteral("Print Preview"));
        EXPECT_TRUE(form.SavePdf());
        EXPECT_TRUE(form.ExportCsv());
        form.btnExit->click();
    });
    dlg.bbtnPrint->click();
    const QString text = PdfText(pdf);
    // Samples from each part of the report: the title, two headings, some cells and the page
    // number.
    for (const char* s : {"Card Info", "Card Type", "Holder", "Guard Lee", "Odd 100%_x", "2025-01-01 00:00:00", "Page 1"})
        EXPECT_TRUE(text.contains(QLatin1String(s))) << s << text.toStdString();
    EXPECT_TRUE(QFileInfo(home.File("cards.csv")).size() > 0);
    // The card list prints in portrait, the room list in landscape.
    EXPECT_EQ(prompter.fileDialogs.size(), 2);
    // Starts as the opposite of what the card list should give, so the check also fails if the
    // preview never opens. The room list then has to turn it back to true.
    bool landscape = true;
    WhenOpen<TfrmPrintForm>([&landscape](TfrmPrintForm& form) {
        landscape = form.pvReport->orientation() == QPageLayout::Landscape;
    });
    dlg.bbtnPrint->click();
    EXPECT_FALSE(landscape);
    dlg.pgcData->setCurrentIndex(static_cast<int>(TDataPage::Room));
    WhenOpen<TfrmPrintForm>([&landscape](TfrmPrintForm& form) {
        landscape = form.pvReport->orientation() == QPageLayout::Landscape;
    });
    dlg.bbtnPrint->click();
    EXPECT_TRUE(landscape);
}

ZV_BOTH_BACKENDS(DataDialogTest);
}  // namespace
