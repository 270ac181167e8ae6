#pragma once
// The cards left being written (a desk or a tool stopped between a card's reservation
// and its confirmation), shown at the desk's start when there are any: the operator
// confirms a card that was written, puts one that may exist onto the blacklist, or
// withdraws one that was not written (its number stays taken).
#include "config/ui/ufrmBase.h"
#include "issuing/uCardJournal.h"

class QPushButton;
class QTreeWidget;

class TfrmPendingCards : public TfrmBase {
    Q_OBJECT
public:
    explicit TfrmPendingCards(QWidget* parent = nullptr);
    // Shows the dialog when rows are left being written (after the count, "CARD_MSG_0158").
    static void ShowWhenPending(QWidget* parent);

    // The selected card's answer; the list is read again afterwards.
    void Answer(TPendingAnswer answer);
    void Reload();
    int Count() const { return int(m_cards.size()); }

    QTreeWidget* lvPending;
    QPushButton* bbtnConfirm;
    QPushButton* bbtnBlacklist;
    QPushButton* bbtnWithdraw;
    QPushButton* bbtnClose;

private:
    QList<TPendingCard> m_cards;
};
