#pragma once
// Enter in an edit or combo box moves the focus to the next control, as Tab does.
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
