#pragma once
// The splash window shown while the program starts: one picture, borderless,
// centred on the desktop, with the subtitle and the start-up note in the active
// language over it (the picture itself carries no words of any one language).
#include <QWidget>

class QLabel;

class TfrmFlash : public QWidget {
    Q_OBJECT
public:
    explicit TfrmFlash(QWidget* parent = nullptr);

    QLabel* imgFlash = nullptr;
    QLabel* lblSubtitle = nullptr;
    QLabel* lblStarting = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
};
