#pragma once
// Striped data grids: cells that are not selected are filled with the settings'
// Grid.Color EvenLine on rows whose record number (counted from 1) is odd and with
// OddLine on the others; selected cells keep the view's own drawing.
#include <QColor>
#include <QPalette>
#include <QStyledItemDelegate>

class QTableView;

// A colour as stored in the settings (0x00BBGGRR; negative values name a system
// colour by its index in the low byte, e.g. -16777192 the tooltip background).
// Colours without a counterpart give an invalid QColor.
QColor TColorToQColor(int color, const QPalette& palette);
QColor TColorToQColor(int color);

// The stripe colour of a row given by its 0-based position in the grid.
QColor StripeColor(int row, const QPalette& palette);

class TGridStripes : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;
};

// Gives the grid the striped cell drawing (the delegate is owned by the grid).
void DrawGridStripes(QTableView* grid);
