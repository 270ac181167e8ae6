// Striped grids and the stored colour values.
#include "config/ui/uGridStripes.h"

#include "config/uSettings.h"
#include "tests/common/uTestHome.h"

#include <QApplication>
#include <QStandardItemModel>
#include <QTableView>
#include <gtest/gtest.h>

namespace {

// A palette whose roles all differ, so each system colour shows which role it took.
QPalette MarkedPalette()
{
    // Role number n gets the colour (n, 2n, 3n): Base is (1, 2, 3), Button (2, 4, 6), and so on to
    // ToolTipText with (8, 16, 24). Just the active colour group is set, so the test reads the
    // expected colour from that group too.
    QPalette p;
    int n = 1;
    for (QPalette::ColorRole role : {QPalette::Base, QPalette::Button, QPalette::ToolTipBase, QPalette::Highlight,
                                     QPalette::Text, QPalette::Window, QPalette::ButtonText, QPalette::ToolTipText})
        p.setColor(QPalette::Active, role, QColor(n, n * 2, n * 3)), ++n;
    return p;
}

struct TColorCase {
    const char* name;
    int value;
    QColor rgb;                 // the colour of a plain value (invalid: no colour)
    int role = -1;              // or the palette role of a system colour
};

class TColorTest : public ::testing::TestWithParam<TColorCase> {};

TEST_P(TColorTest, ConvertsStoredValues)
{
    const TColorCase& c = GetParam();
    const QPalette palette = MarkedPalette();
    // A role of 0 or more wins over rgb, which is why the system colour cases leave rgb invalid.
    const QColor expected =
        c.role < 0 ? c.rgb : palette.color(QPalette::Active, static_cast<QPalette::ColorRole>(c.role));
    EXPECT_EQ(TColorToQColor(c.value, palette), expected) << c.name;
}

// Plain values hold blue, green and red from the high byte down: 15780518 is 0xF0CAA6, giving red
// 166, green 202, blue 240. System colours are negative and keep their index in the low byte:
// -16777192 is 0xFF000018, index 24, and 0x80000018 must give the same role. Index 255 has no role
// and gives an invalid colour.
INSTANTIATE_TEST_SUITE_P(
    Values, TColorTest,
    ::testing::Values(
        TColorCase{"EvenLineDefault", 15780518, QColor(166, 202, 240)},
        TColorCase{"Black", 0, QColor(0, 0, 0)},
        TColorCase{"RedIsTheLowByte", 0x0000FF, QColor(255, 0, 0)},
        TColorCase{"BlueIsTheHighByte", 0xFF0000, QColor(0, 0, 255)},
        TColorCase{"clInfoBk", -16777192, QColor(), QPalette::ToolTipBase},
        TColorCase{"clWindow", -16777211, QColor(), QPalette::Base},
        TColorCase{"clBtnFace", -16777201, QColor(), QPalette::Button},
        TColorCase{"clHighlight", -16777203, QColor(), QPalette::Highlight},
        TColorCase{"clInfoBkOldForm", static_cast<int>(0x80000018u), QColor(), QPalette::ToolTipBase},
        TColorCase{"clNone", 0x1FFFFFFF, QColor()},
        TColorCase{"UnknownSystemColour", -16776961, QColor()}),
    [](const ::testing::TestParamInfo<TColorCase>& info) { return std::string(info.param.name); });

class GridStripesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The low byte is red, so 0x0000FF is pure red and 0xFF0000 pure blue.
        Settings().EvenLine = 0x0000FF;  // red
        Settings().OddLine = 0xFF0000;   // blue
        model.setRowCount(4);
        model.setColumnCount(2);
        grid.setModel(&model);
        grid.setSelectionBehavior(QAbstractItemView::SelectRows);
        DrawGridStripes(&grid);
        grid.resize(300, 200);
    }
    // visualRect() counts from the viewport, while the picture covers the whole grid with its
    // headers, so the point is mapped first. The model's cells hold no text, so the centre shows
    // the background.
    QColor CellColour(const QImage& shot, int row) const
    {
        const QRect cell = grid.visualRect(model.index(row, 1));
        return shot.pixelColor(grid.viewport()->mapTo(&grid, cell.center()));
    }
    TTestHome home;
    // The model is declared before the grid so that it is destroyed after it.
    QStandardItemModel model;
    QTableView grid;
};

TEST_F(GridStripesTest, OddRecordsTakeEvenLineAndSelectedRowsKeepTheirDrawing)
{
    // Row 2 is record 3 and would be red without the selection.
    grid.selectRow(2);
    const QImage shot = grid.grab().toImage();
    EXPECT_EQ(CellColour(shot, 0), QColor(255, 0, 0));  // record 1
    EXPECT_EQ(CellColour(shot, 1), QColor(0, 0, 255));  // record 2
    EXPECT_EQ(CellColour(shot, 3), QColor(0, 0, 255));  // record 4
    const QColor selected = CellColour(shot, 2);
    EXPECT_NE(selected, QColor(255, 0, 0));
    EXPECT_NE(selected, QColor(0, 0, 255));
}

TEST_F(GridStripesTest, DefaultOddLineIsTheTooltipBackground)
{
    // The stripes were set up with red and blue before this. The picture below must show the new
    // values, so the colours are looked up when the grid paints.
    Settings() = TSettings();
    // The stripe number is the row counted from 0: row 1 takes OddLine and row 0 takes EvenLine.
    EXPECT_EQ(StripeColor(1, grid.palette()), grid.palette().color(QPalette::Active, QPalette::ToolTipBase));
    EXPECT_EQ(StripeColor(0, grid.palette()), QColor(166, 202, 240));
    const QImage shot = grid.grab().toImage();
    EXPECT_EQ(CellColour(shot, 1), grid.palette().color(QPalette::Active, QPalette::ToolTipBase));
}

}  // namespace
