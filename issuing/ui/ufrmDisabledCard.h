#pragma once
// The disabled card dialog: every disabled card, newest first, and the Disabled step
// on the card on the reader.
#include "config/ui/ufrmBase.h"
#include "issuing/uDisabledCard.h"

class QLabel;
class QPushButton;
class QTreeWidget;
class TStatusBar;

class TfrmDisabledCard : public TfrmBase {
    Q_OBJECT
public:
    explicit TfrmDisabledCard(QWidget* parent = nullptr);

    // For the check-card dialog: the Disabled step with the dialog hidden; true when
    // the card was disabled.
    static bool DisableCardAtHand(QWidget* parent = nullptr);

    // "&Refresh" (and on show): the list of disabled cards.
    void RefreshList();
    // "D&isabled": the step, then the list again.
    void DisableCard();
    bool CardDisabled() const { return m_disabled; }

    QLabel* lblDisabledCardList;
    QTreeWidget* lsvDisabledCard;
    QPushButton* btnDisabled;
    QPushButton* btnRefresh;
    QPushButton* btnPrint;
    QPushButton* btnCancel;
    TStatusBar* stbRecDisabled;

private:
    bool m_disabled = false;
};
