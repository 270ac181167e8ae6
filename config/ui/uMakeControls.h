#pragma once
// The controls every dialog and frame builds alike, named by objectName: captions
// tied to their editor, buttons that never take Enter, edits, the row of buttons
// under a page, the lists of rows with one row selected at a time, hidden pages.
#include <QStringList>

#include <initializer_list>

class QAbstractItemModel;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTableView;
class QWidget;

// A caption tied to the editor it names.
QLabel* MakeLabel(const char* name, const char* text, QWidget* buddy, QWidget* parent);
// Not a default button: Enter in an edit moves the focus and must not press it.
QPushButton* MakeButton(const char* name, const char* text, QWidget* parent);
// An edit of at most maxLength characters whose text a double click selects whole.
QLineEdit* MakeEdit(const char* name, int maxLength, QWidget* parent);

// The buttons at the right, in this order.
QHBoxLayout* ButtonRow(std::initializer_list<QPushButton*> buttons);

// An editor with its label (objectName and design caption) for LabeledGrid.
struct TLabeledField {
    const char* label;
    const char* text;
    QWidget* editor;
};
// The fields as label-editor pairs, two pairs to a row, in the order given.
QGridLayout* LabeledGrid(std::initializer_list<TLabeledField> fields, QWidget* parent);

// Column titles of a row list: the field name stays in the user role for the
// language's column titles; a column without a title shows its field name.
void SetColumnTitles(QAbstractItemModel* model, const QStringList& fields, const QStringList& titles);
// Whole rows, one at a time, never edited in place, striped, the last column
// filling the rest of the width.
void SetUpRowGrid(QTableView* view);

// Widens every shown column of the lists and grids under root whose caption would
// be clipped, so that each caption is read whole; wider columns stay as they are.
void FitColumnsToCaptions(QWidget* root);

// A frame shows only the page it was opened for; InitFrame makes that one visible.
// The tab widget asks for the room of the page shown only, not of its largest page:
// a window of many pages then fits a small screen whenever its page does.
void SizeToShownPage(QTabWidget* pages);
void HideAllPages(QTabWidget* pages);
