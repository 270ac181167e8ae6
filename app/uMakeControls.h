#pragma once
// The few controls every dialog and frame builds the same way, named by objectName.
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

// A caption tied to the editor it names.
QLabel* MakeLabel(const char* name, const char* text, QWidget* buddy, QWidget* parent);
// Not a default button: Enter in an edit moves the focus and must not press it.
QPushButton* MakeButton(const char* name, const char* text, QWidget* parent);
// An edit of at most maxLength characters whose text a double click selects whole.
QLineEdit* MakeEdit(const char* name, int maxLength, QWidget* parent);
