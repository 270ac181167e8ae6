#include "config/ui/uGridStripes.h"

#include "config/uSettings.h"

#include <QApplication>
#include <QTableView>

namespace {

// The system colours by their index (the low byte of a negative colour value) and
// the palette roles that stand for them.
struct TSystemColour {
    int index;
    QPalette::ColorRole role;
};

const TSystemColour kSystemColours[] = {
    {0, QPalette::Button},            // scroll bar
    {1, QPalette::Dark},              // desktop
    {2, QPalette::Highlight},         // active caption
    {3, QPalette::Mid},               // inactive caption
    {4, QPalette::Window},            // menu
    {5, QPalette::Base},              // window background (clWindow)
    {6, QPalette::Shadow},            // window frame
    {7, QPalette::WindowText},        // menu text
    {8, QPalette::Text},              // window text
    {9, QPalette::HighlightedText},   // caption text
    {10, QPalette::Button},           // active border
    {11, QPalette::Button},           // inactive border
    {12, QPalette::Dark},             // application workspace
    {13, QPalette::Highlight},        // highlight
    {14, QPalette::HighlightedText},  // highlighted text
    {15, QPalette::Button},           // button face (clBtnFace)
    {16, QPalette::Mid},              // button shadow
    {17, QPalette::PlaceholderText},  // grey text
    {18, QPalette::ButtonText},       // button text
    {19, QPalette::WindowText},       // inactive caption text
    {20, QPalette::Light},            // button highlight
    {21, QPalette::Shadow},           // dark 3D shadow
    {22, QPalette::Midlight},         // 3D light
    {23, QPalette::ToolTipText},      // info text
    {24, QPalette::ToolTipBase},      // info background (clInfoBk)
    {26, QPalette::Link},             // hot light
    {27, QPalette::Highlight},        // gradient active caption
    {28, QPalette::Mid},              // gradient inactive caption
    {29, QPalette::Highlight},        // menu highlight
    {30, QPalette::Window},           // menu bar
};

}  // namespace

QColor TColorToQColor(int color, const QPalette& palette)
{
    if (color >= 0) {
        // clNone (0x1FFFFFFF), clDefault (0x20000000) and anything above 24 bits
        // are no colour of their own.
        if (color > 0xFFFFFF)
            return QColor();
        return QColor(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF);
    }
    const int index = color & 0xFF;
    for (const TSystemColour& s : kSystemColours)
        if (s.index == index)
            return palette.color(QPalette::Active, s.role);
    return QColor();
}

QColor TColorToQColor(int color) { return TColorToQColor(color, QApplication::palette()); }

QColor StripeColor(int row, const QPalette& palette)
{
    // Record number row + 1 is odd exactly when row is even.
    const bool oddRecord = row % 2 == 0;
    return TColorToQColor(oddRecord ? Settings().EvenLine : Settings().OddLine, palette);
}

void TGridStripes::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    if (option->state & QStyle::State_Selected)
        return;
    const QColor stripe = StripeColor(index.row(), option->palette);
    if (stripe.isValid())
        option->backgroundBrush = stripe;
}

void DrawGridStripes(QTableView* grid)
{
    if (grid)
        grid->setItemDelegate(new TGridStripes(grid));
}
