#pragma once
// The small progress window of long card transfers: a label above a progress bar,
// borderless, on top, centred on the main window.
#include "card/protocol/uCardProgress.h"

#include <QWidget>

class QLabel;
class QProgressBar;

class TfrmInfo : public QWidget, public ICardProgress {
    Q_OBJECT
public:
    explicit TfrmInfo(QWidget* parent = nullptr);

    void Show(const QString& label, int minimum, int maximum) override;
    void SetPosition(int position) override;
    void ProcessEvents() override;
    void Close() override;

    QLabel* Label() const { return lblInfo; }
    QProgressBar* Bar() const { return pbInfo; }

    // Makes the card protocol show this window during its record-area transfers.
    static void Install();

private:
    QLabel* lblInfo;
    QProgressBar* pbInfo;
};
