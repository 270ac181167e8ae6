#pragma once
// Enter in an edit or combo box moves the focus to the next control, as Tab does; in
// the window's last entry (the next control is no edit, combo or spin box) it presses
// the window's default button, when it has one.
#include <QObject>

class QWidget;

class TEnterMovesFocus : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    // Installs the filter on every edit and combo box below the widget.
    static void InstallOn(QWidget* root);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};
