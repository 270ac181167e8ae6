#pragma once
// The controls the setup frames build alike: captions tied to their editor, buttons
// that never take Enter, name edits, the row of buttons under a page and the lists
// of rows with one row selected at a time.
#include "app/uMakeControls.h"

#include <QStringList>

#include <initializer_list>

class QAbstractItemModel;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTableView;
class QWidget;

// The buttons at the right, in this order.
QHBoxLayout* ButtonRow(std::initializer_list<QPushButton*> buttons);

// Column titles of a row list: the field name stays in the user role for the
// language's column titles; a column without a title shows its field name.
void SetColumnTitles(QAbstractItemModel* model, const QStringList& fields, const QStringList& titles);
// Whole rows, one at a time, never edited in place, striped, the last column
// filling the rest of the width.
void SetUpRowGrid(QTableView* view);

// A frame shows only the page it was opened for; InitFrame makes that one visible.
void HideAllPages(QTabWidget* pages);
