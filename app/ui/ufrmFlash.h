#pragma once
// The splash window shown while the program starts: one picture, borderless,
// centred on the desktop.
#include <QWidget>

class QLabel;

class TfrmFlash : public QWidget {
    Q_OBJECT
public:
    explicit TfrmFlash(QWidget* parent = nullptr);

    QLabel* imgFlash = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
};
