#pragma once
// The check card dialog ("Check Card"): reads the card on the reader and explains it
// row by row (issuing/uCardCheck.h); a guest card of a current stay offers Relet and
// Check-Out, handed to the guest tab of the frame host; most cards offer CancelCard,
// the disabled step.
#include "config/ui/ufrmBase.h"
#include "issuing/uCardCheck.h"

#include <functional>

class QPushButton;
class QTabWidget;
class QTableWidget;

class TfrmChkCard : public TfrmBase {
    Q_OBJECT
public:
    explicit TfrmChkCard(QWidget* parent = nullptr);

    // Opens the guest tab for the room in the frame host: 1 relet, 2 check-out (the
    // host's TfrmFrameHost::ShowGuestPage; set by whoever opens the dialog).
    std::function<void(int mode)> ShowGuestPage;
    // Called after the guest tab closed (the main window refreshes its room list).
    std::function<void()> RoomsChanged;

    void Read();
    void CancelCard();
    void Relet() { HandOver(1); }
    void CheckOut() { HandOver(2); }
    const TCardCheck& Check() const { return m_check; }

    QTabWidget* pgcCheckCard;
    QWidget* tsCheckCard;
    QTableWidget* vleCardInfo;
    QPushButton* bbtnRead;
    QPushButton* bbtnRelet;
    QPushButton* bbtnCheckout;
    QPushButton* bbtnCancelCard;
    QPushButton* bbtnExit;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void ShowRows();
    void HandOver(int mode);

    TCardCheck m_check;
    TCardCheck m_kept;  // the last guest card of a current stay read
};
