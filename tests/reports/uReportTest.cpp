// Reports without windows: the generated layout, a layout file in Report/ and its
// fall-back, the pages as PDF (read back with pdftotext), CSV and text exports.
#include "config/uLanguage.h"
#include "reports/uReportExport.h"
#include "reports/uReportLayout.h"
#include "reports/uReportRender.h"
#include "tests/common/uTestHome.h"
#include "tests/reports/uPdfText.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <cmath>

namespace {

// Follows report data built in memory through generated layouts, layout files, PDF pages and the
// CSV and text exports. TwoColumns numbers its rows R0001, R0002 and so on, at a fixed width, so a
// text search can tell which rows a page holds. A layout carries placeholders such as [Row1No.]
// and not the rows, so the tests pass the data again when Pdf writes the file. PdfText and
// PdfPages then read that file back, which checks what a reader of the PDF would find.
TReportData TwoColumns(int rows, const QString& title = QStringLiteral("Room Info"))
{
    TReportData data;
    data.title = title;
    data.lineHeight = 17;
    data.columns = {{QStringLiteral("Name"), 100, Qt::AlignLeft}, {QStringLiteral("No."), 70, Qt::AlignRight}};
    for (int i = 1; i <= rows; ++i)
        data.rows << QStringList{QStringLiteral("R%1").arg(i, 4, 10, QLatin1Char('0')), QString::number(i)};
    return data;
}

// Sets English before each test, since texts such as "Printed:" and "Page" are compared as
// literals. A test that needs another language switches in its own body.
class ReportTest : public ::testing::Test {
protected:
    void SetUp() override { home.UseLanguage(QStringLiteral("English.ini")); }
    QString Pdf(const TReportLayout& layout, const TReportData& data, bool landscape = false)
    {
        // The counter gives each PDF of a test its own name, so a second call does not overwrite
        // the first file.
        const QString path = home.File(QStringLiteral("report%1.pdf").arg(++m_files));
        QString error;
        // A failed write is recorded but does not stop the test. The path is returned all the
        // same, and the checks on its content then fail too.
        EXPECT_TRUE(WriteReportPdf(path, layout, data, landscape, &error)) << error.toStdString();
        return path;
    }
    TTestHome home{true};

private:
    int m_files = 0;
};

// Gives null when the layout has no memo of that name, which the tests also use to show that a
// memo is absent.
const TReportMemo* Memo(TReportLayout& layout, const char* name) { return layout.Memo(QString::fromLatin1(name)); }

// Pins the generated geometry to exact units, because memos of a layout file are later moved to
// these same places.
TEST_F(ReportTest, GeneratedLayoutPlacesColumnsTitleAndPageNumbers)
{
    TReportData data = TwoColumns(1);
    TReportLayout layout = GenerateLayout(data, QStringLiteral("2024-03-15 10:30"));
    EXPECT_TRUE(layout.generated);
    const TReportMemo* name0 = Memo(layout, "Row0Name");
    const TReportMemo* no0 = Memo(layout, "Row0No.");
    const TReportMemo* no1 = Memo(layout, "Row1No.");
    // The pointers are used right below, so a missing memo has to end the test here.
    ASSERT_TRUE(name0 && no0 && no1);
    // Columns start at 20, and each is one unit wider than asked: 100 gives 101, so the next
    // column begins at 20 + 101 = 121, and its 70 becomes 71.
    EXPECT_EQ(name0->left, 20);
    EXPECT_EQ(name0->width, 101);
    EXPECT_EQ(no0->left, 121);
    EXPECT_EQ(no0->width, 71);
    EXPECT_EQ(no1->left, 121);
    // Row0 names the heading memo and Row1 the detail memo. The detail text is a placeholder that
    // is filled for each printed row.
    EXPECT_EQ(no1->text, QStringLiteral("[Row1No.]"));
    EXPECT_TRUE(no0->alignment & Qt::AlignRight);
    EXPECT_TRUE(name0->frame && no1->frame);
    // Title band 50..110, header 50 below, detail 50 below that, footer 50 below.
    EXPECT_EQ(layout.Band(TBandKind::ReportTitle)->top, 50);
    EXPECT_EQ(layout.Band(TBandKind::ReportTitle)->height, 60);
    // The title ends at 50 + 60 = 110, and a gap of 50 gives 160. The heading and detail bands are
    // one line of 17 high, so the next tops are 160 + 17 + 50 = 227 and 227 + 17 + 50 = 294.
    EXPECT_EQ(layout.Band(TBandKind::PageHeader)->top, 160);
    EXPECT_EQ(layout.Band(TBandKind::Detail)->top, 227);
    EXPECT_EQ(layout.Band(TBandKind::PageFooter)->top, 294);
    EXPECT_EQ(layout.Band(TBandKind::ReportSummary)->name, QStringLiteral("BandReportSummay"));
    ASSERT_TRUE(Memo(layout, "TiTtle1"));
    EXPECT_EQ(Memo(layout, "TiTtle1")->fontSize, 22);
    EXPECT_EQ(Memo(layout, "printdate1")->text, QStringLiteral("Printed: 2024-03-15 10:30"));
    EXPECT_EQ(Memo(layout, "Page1")->text, QStringLiteral("Page [Page#]"));

    // A title of blanks counts as none. The print date disappears with it, even though a date is
    // passed.
    data.title = QStringLiteral("  ");
    TReportLayout untitled = GenerateLayout(data, QStringLiteral("2024-03-15 10:30"));
    EXPECT_FALSE(Memo(untitled, "TiTtle1"));
    EXPECT_FALSE(Memo(untitled, "printdate1"));
}

TEST_F(ReportTest, APdfHoldsTitleHeadingsRowsAndPageNumbers)
{
    TReportData data = TwoColumns(3);
    // A column of width 0 stays in the data but must not reach the page. Its cells are added to
    // each row so that rows and columns keep the same length.
    data.columns << TReportColumn{QStringLiteral("Hidden"), 0, Qt::AlignLeft};
    for (QStringList& row : data.rows)
        row << QStringLiteral("never printed");
    const QString text = PdfText(Pdf(GenerateLayout(data, QStringLiteral("2024-03-15 10:30")), data));
    // Has to be fatal: on an empty text the checks for absent words below would pass without
    // proving anything.
    ASSERT_FALSE(text.isEmpty()) << "pdftotext (poppler-utils) is needed";
    for (const char* s : {"Room Info", "Printed: 2024-03-15 10:30", "Name", "No.", "R0001", "R0003", "Page 1"})
        EXPECT_TRUE(text.contains(QLatin1String(s))) << s;
    EXPECT_FALSE(text.contains(QLatin1String("never printed")));
    // A leftover bracket would mean that a placeholder was printed instead of its value.
    EXPECT_FALSE(text.contains(QLatin1String("[Row1")));
    // An empty list prints its headings only.
    const QString empty = PdfText(Pdf(GenerateLayout(TwoColumns(0), QString()), TwoColumns(0)));
    EXPECT_TRUE(empty.contains(QLatin1String("Name")));
    EXPECT_FALSE(empty.contains(QLatin1String("R0001")));
}

TEST_F(ReportTest, ChineseTextsPrint)
{
    home.UseLanguage(QStringLiteral("Chinese.ini"));
    TReportData data = TwoColumns(2, QStringLiteral("房间信息"));
    data.rows[0][0] = QStringLiteral("客房");
    // Characters whose glyphs the Noto CJK faces share with Kangxi and supplementary
    // radicals (人 U+2F08, 入 U+2F0A, 女 U+2F25, 日 U+2F47, 页 U+2EDA): a search of the
    // PDF must find the characters themselves.
    data.rows[1][0] = QStringLiteral("入住客人女日志至片");
    const QString text = PdfText(Pdf(GenerateLayout(data, QStringLiteral("2024-03-15 10:30")), data));
    // The last word, 页, is not in the data; it has to come from the Chinese page number line.
    for (const QString& word : {QStringLiteral("房间信息"), QStringLiteral("客房"), QStringLiteral("入住"),
                                QStringLiteral("客人"), QStringLiteral("女日志至片"), QStringLiteral("页")})
        EXPECT_TRUE(text.contains(word)) << word.toStdString() << " in " << text.toStdString();
    // Looks at each character of the extracted text, so radicals in the title, headings or footer
    // are caught as well as those in the rows. The two ranges are the CJK Radicals Supplement and
    // the Kangxi Radicals.
    for (const QChar c : text)
        EXPECT_FALSE((c.unicode() >= 0x2E80 && c.unicode() <= 0x2EFF) || (c.unicode() >= 0x2F00 && c.unicode() <= 0x2FDF))
            << "radical U+" << QString::number(c.unicode(), 16).toStdString();
}

// Works out the page breaks from the paper size, independently of the renderer, then looks for the
// rows on either side of the first break.
TEST_F(ReportTest, TwoThousandRowsSpanTheirPages)
{
    // A4 in layout units (1/96 inch), margins of 20 mm, a 17-unit line, a 60-unit
    // title on the first page, a 17-unit heading and a 20-unit footer on every page.
    struct TCase {
        bool landscape;
        // Turning A4 to landscape leaves 210 mm of height. The width plays no part, as two narrow
        // columns fit either way.
        double paperHeightMm;
    };
    for (const TCase c : {TCase{false, 297}, TCase{true, 210}}) {
        const TReportData data = TwoColumns(2000);
        const double unit = 96 / 25.4;
        // Portrait: 257 mm are about 971.3 units, and less 17 and 20 that leaves 934.3. Landscape:
        // 170 mm are about 642.5 units, leaving 605.5.
        const double usable = (c.paperHeightMm - 40) * unit - 17 - 20;
        // Rounded down because a row is not split. The title takes 60 units here, so portrait
        // holds 874.3 / 17, or 51 rows, and landscape 32.
        const int first = int(std::floor((usable - 60) / 17));
        const int later = int(std::floor(usable / 17));
        // Portrait has 54 rows on each later page, so 1949 remaining rows need 37 more pages, 38
        // in all. Landscape has 35, so 1968 rows need 57 more, 58 in all.
        const int pages = 1 + int(std::ceil((2000.0 - first) / later));
        const QString path = Pdf(GenerateLayout(data, QString()), data, c.landscape);
        EXPECT_EQ(PdfPages(path), pages);
        const QString second = PdfText(path, 2, 2);
        // In portrait the second page must start with R0052, and R0051 must have stayed on the
        // first.
        EXPECT_TRUE(second.contains(QStringLiteral("R%1").arg(first + 1, 4, 10, QLatin1Char('0'))));
        EXPECT_FALSE(second.contains(QStringLiteral("R%1").arg(first, 4, 10, QLatin1Char('0'))));
        EXPECT_TRUE(second.contains(QLatin1String("Name")));  // headings on every page
        const QString last = PdfText(path, pages, pages);
        EXPECT_TRUE(last.contains(QLatin1String("R2000")));
        EXPECT_TRUE(last.contains(QStringLiteral("Page %1").arg(pages)));
    }
}

TEST_F(ReportTest, ALayoutFileReplacesTheGeneratedLayout)
{
    // The file name is the report's name followed by Pictrue.Rep, in the Report folder. The
    // content mixes a comment line, quoted and bare values and escaped quotes, so that the reader
    // meets each form.
    home.WriteFile("Report/frTestPictrue.Rep",
                   "zuVuri report layout 1\n"
                   "# the desk's own heading\n"
                   "band BandReportTitle top=0 height=40\n"
                   "band BandPageHeader top=40 height=30\n"
                   "band BandDetail top=70 height=20\n"
                   "band BandPageFooter top=90 height=20\n"
                   "memo Banner band=BandReportTitle left=20 top=0 width=400 height=30 size=16 bold text=\"Hotel \\\"Zora\\\" [Title]\"\n"
                   "memo \"Row0Name\" band=BandPageHeader left=500 top=40 width=10 height=10 size=14 fill=#ffff00 text=old\n"
                   "memo Foot band=BandPageFooter left=20 top=90 width=300 height=20 text=\"[Page#] / [TotalPages#]\"\n");
    const TReportData data = TwoColumns(2);
    QString why;
    TReportLayout layout = LayoutForReport(QStringLiteral("frTest"), data, QString(), &why);
    EXPECT_TRUE(why.isEmpty()) << why.toStdString();
    EXPECT_FALSE(layout.generated);
    // The file brings its own banner, and the generated title must not be added beside it.
    EXPECT_FALSE(Memo(layout, "TiTtle1"));
    // The heading memo of the file takes over the generated place and text, keeps its look.
    const TReportMemo* heading = Memo(layout, "Row0Name");
    ASSERT_TRUE(heading);
    // The file says left=500, width=10 and text "old", but place and text follow the data's
    // columns, so a heading cannot drift from the cells below it. Font size and fill come from the
    // file.
    EXPECT_EQ(heading->left, 20);
    EXPECT_EQ(heading->width, 101);
    EXPECT_EQ(heading->height, 17);
    EXPECT_EQ(heading->text, QStringLiteral("Name"));
    EXPECT_EQ(heading->fontSize, 14);
    EXPECT_EQ(heading->fill, QColor(Qt::yellow));
    // Two columns need a heading and a detail memo each. The file has only Row0Name, so Row0No.,
    // Row1Name and Row1No. are added.
    EXPECT_EQ(layout.memos.size(), 6);  // Banner, Row0Name, Foot and three new column memos
    const QString text = PdfText(Pdf(layout, data));
    EXPECT_TRUE(text.contains(QLatin1String("Hotel \"Zora\" Room Info")));
    // Blanks are removed first, because pdftotext may space the parts of "1 / 1" differently.
    EXPECT_TRUE(text.simplified().remove(QLatin1Char(' ')).contains(QLatin1String("1/1"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QLatin1String("R0002")));
}

TEST_F(ReportTest, ADamagedLayoutFileFallsBackToTheGeneratedOne)
{
    // A valid start with both a heading and a detail band, so each case built on it fails for the
    // one line it adds.
    const char* const head = "zuVuri report layout 1\nband BandPageHeader top=0 height=20\nband BandDetail top=20 height=20\n";
    // The added lines bring an unknown keyword, an unknown band, a number that is not one, an open
    // quote, an unknown attribute and a band given twice. Another case lacks the detail band. The
    // last needs its explicit length, since a QByteArray made from a plain C string would end at
    // the first zero byte.
    const QByteArray damaged[] = {
        "a FastReport file\n",
        QByteArray(head) + "frame x\n",
        QByteArray(head) + "memo M band=BandSideways left=1 top=1 width=1 height=1\n",
        QByteArray(head) + "memo M band=BandDetail left=one top=1 width=1 height=1\n",
        QByteArray(head) + "memo M band=BandDetail left=1 top=1 width=1 height=1 text=\"open\n",
        QByteArray(head) + "memo M band=BandDetail left=1 top=1 width=1 height=1 shadow=2\n",
        QByteArray(head) + "band BandDetail top=1 height=1\n",
        "zuVuri report layout 1\nband BandPageHeader top=0 height=20\n",
        QByteArray("\x00\x01\x02", 3),
    };
    for (const QByteArray& content : damaged) {
        SCOPED_TRACE(content.toStdString());
        // The same file is overwritten for each case, so the layout has to be read afresh on every
        // call.
        home.WriteFile("Report/frBadPictrue.Rep", content);
        QString why;
        const TReportLayout layout = LayoutForReport(QStringLiteral("frBad"), TwoColumns(1), QString(), &why);
        EXPECT_TRUE(layout.generated);
        EXPECT_FALSE(why.isEmpty());
        // The summary band appears in none of the damaged files, so finding it shows that the
        // complete generated layout was returned and not a half-read one.
        EXPECT_TRUE(layout.BandNamed(QStringLiteral("BandReportSummay")));
    }
    // Without a file the layout is generated, silently.
    QString why;
    // A missing file is the normal case and gives no reason, so a filled why always points to a
    // file that was found but not usable.
    EXPECT_TRUE(LayoutForReport(QStringLiteral("frNone"), TwoColumns(1), QString(), &why).generated);
    EXPECT_TRUE(why.isEmpty());
}

TEST_F(ReportTest, AGeneratedLayoutWrittenAsAFileReadsBackTheSame)
{
    const TReportData data = TwoColumns(1);
    const TReportLayout generated = GenerateLayout(data, QStringLiteral("2024-03-15 10:30"));
    home.WriteFile("Report/frRoundPictrue.Rep", LayoutFileText(generated).toUtf8());
    TReportLayout read;
    QString error;
    ASSERT_TRUE(ReadLayoutFile(LayoutFilePath(QStringLiteral("frRound")), &read, &error)) << error.toStdString();
    // The loop indexes both lists with one counter, so the sizes must agree first.
    ASSERT_EQ(read.memos.size(), generated.memos.size());
    // Memos are compared by position, which requires the file to keep their order too.
    for (int i = 0; i < read.memos.size(); ++i) {
        const TReportMemo& a = read.memos.at(i);
        const TReportMemo& b = generated.memos.at(i);
        EXPECT_EQ(a.name, b.name);
        EXPECT_EQ(a.text, b.text);
        EXPECT_EQ(a.left, b.left);
        EXPECT_EQ(a.top, b.top);
        EXPECT_EQ(a.alignment, b.alignment);
        EXPECT_EQ(a.place, b.place);
        EXPECT_EQ(a.bold, b.bold);
    }
    // Found by its kind, since the name read back differs from the BandReportSummay of the
    // generated layout.
    EXPECT_EQ(read.Band(TBandKind::ReportSummary)->name, QStringLiteral("BandReportSummary"));
}

TEST_F(ReportTest, CsvAndTextExports)
{
    TReportData data;
    data.title = QStringLiteral("Guests");
    // The Memo column has width 0: the CSV export includes it, while the plain text leaves it out.
    data.columns = {{QStringLiteral("Guest"), 70, Qt::AlignLeft}, {QStringLiteral("No."), 40, Qt::AlignRight},
                    {QStringLiteral("Memo"), 0, Qt::AlignLeft}};
    data.rows = {{QStringLiteral("O'Brien; Jr"), QStringLiteral("7"), QStringLiteral("says \"hi\"")},
                 {QStringLiteral("Ana"), QStringLiteral("12"), QStringLiteral("two\nlines")},
                 {QString(), QString(), QString()}};
    // A field is quoted when it holds the separator, a quote or a line break, and quotes inside it
    // are doubled. Lines end with CR and LF, but a break inside a field stays as it was. An empty
    // row keeps its two separators.
    EXPECT_EQ(CsvText(data), QStringLiteral("Guest;No.;Memo\r\n\"O'Brien; Jr\";7;\"says \"\"hi\"\"\"\r\n"
                                            "Ana;12;\"two\nlines\"\r\n;;\r\n"));
    // Each column is as wide as its longest cell, with two blanks between columns. "O'Brien; Jr"
    // has 11 characters, so "No." starts after 13. Blanks at the end of a line are dropped, which
    // leaves the empty row as an empty line.
    EXPECT_EQ(PlainText(data), QStringLiteral("Guests\n\nGuest        No.\nO'Brien; Jr    7\nAna           12\n\n"));
    const QString csv = home.File("out.csv");
    QString error;
    ASSERT_TRUE(WriteCsvFile(csv, data, &error));
    QFile f(csv);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(f.readAll()), CsvText(data));
    // A file that cannot be written is a failure, and nothing is left behind.
    EXPECT_FALSE(WriteCsvFile(home.File("no/such/folder/out.csv"), data, &error));
    EXPECT_FALSE(error.isEmpty());
    // With the byte order mark the same text follows the three bytes.
    ASSERT_TRUE(WriteCsvFile(csv, data, &error, true));
    QFile withMark(csv);
    ASSERT_TRUE(withMark.open(QIODevice::ReadOnly));
    // Compared as bytes, so that the mark itself is part of the check and cannot be lost in
    // decoding.
    EXPECT_EQ(withMark.readAll(), QByteArray("\xEF\xBB\xBF") + CsvText(data).toUtf8());
}

// Names reach the lists from the desk and from property management systems: none may
// become a formula in the spreadsheet that opens the export (the common guidance on
// CSV injection: = + - @ tab and carriage return lead a formula).
TEST_F(ReportTest, CsvCellsNeverBecomeFormulas)
{
    struct TCase {
        const char* value;
        const char* csv;
    };
    // An apostrophe goes in front of a value that starts like a formula, and quoting follows, so
    // the apostrophe ends up inside the quotes. Plain numbers such as -5 and +3.5 stay as they
    // are, while -2+3 is not a number and gets the mark. Only the start counts, so a=b is left
    // alone.
    const TCase cases[] = {
        {"=HYPERLINK(\"http://x\",\"y\")", "\"'=HYPERLINK(\"\"http://x\"\",\"\"y\"\")\""},
        {"+cmd|' /C calc'!A0", "'+cmd|' /C calc'!A0"},
        {"-2+3", "'-2+3"},
        {"@SUM(A1:A9)", "'@SUM(A1:A9)"},
        {"\t=1+1", "'\t=1+1"},
        {"\r=1+1", "\"'\r=1+1\""},
        {"-5", "-5"},
        {"+3.5", "+3.5"},
        {"O'Brien", "O'Brien"},
        {"a=b", "a=b"},
        {"", ""},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(CsvField(QString::fromUtf8(c.value)), QString::fromUtf8(c.csv)) << c.value;
}

// Lock records carry two-digit years; every other time of the desk has four. A column
// of times leaves both exports with four-digit years; a column that only looks like
// a time in one row is left alone.
TEST_F(ReportTest, ExportsWriteFourDigitYearsAndAlignWideCharacters)
{
    TReportData data;
    data.columns = {{QStringLiteral("Time"), 100, Qt::AlignLeft},
                    {QStringLiteral("Guest"), 100, Qt::AlignLeft},
                    {QStringLiteral("No."), 40, Qt::AlignRight}};
    // The first column holds times and one empty cell, which does not stop it from counting as a
    // time column. The second has the same text as a time in its last row but names above it, so
    // that text must stay unchanged.
    data.rows = {{QStringLiteral("24-03-02 23:15:09"), QStringLiteral("张伟"), QStringLiteral("7")},
                 {QStringLiteral("2024-02-20 08:00:00"), QStringLiteral("Ann"), QStringLiteral("12")},
                 {QString(), QStringLiteral("24-03-02 23:15:09"), QString()}};
    // Years are widened before the text columns are measured: the first column is 19 cells wide,
    // not 17. Without a title the plain text begins directly with the headings.
    EXPECT_EQ(CsvText(data), QStringLiteral("Time;Guest;No.\r\n2024-03-02 23:15:09;张伟;7\r\n"
                                            "2024-02-20 08:00:00;Ann;12\r\n;24-03-02 23:15:09;\r\n"));
    // 张伟 takes four cells, as wide as "Guest" less one.
    EXPECT_EQ(PlainText(data), QStringLiteral("Time                 Guest              No.\n"
                                              "2024-03-02 23:15:09  张伟                 7\n"
                                              "2024-02-20 08:00:00  Ann                 12\n"
                                              "                     24-03-02 23:15:09\n"));
    struct TCells {
        const char* text;
        int cells;
    };
    // Chinese characters and full-width letters take two cells, half-width katakana one, and a
    // combining accent none beyond its letter. "客房 101" is therefore 4 + 1 + 3 = 8.
    for (const TCells& c : {TCells{"abc", 3}, TCells{"入住", 4}, TCells{"ｱ", 1}, TCells{"Ａ", 2},
                            TCells{"e\u0301", 1}, TCells{"客房 101", 8}})
        EXPECT_EQ(DisplayCells(QString::fromUtf8(c.text)), c.cells) << c.text;
}

}  // namespace
