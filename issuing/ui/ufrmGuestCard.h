#pragma once
// The quick guest card dialog ("Guest Card", the Guest Check-in action): a room name,
// stay days and a number of cards; Issue writes that many cards of one stay (the
// first a check-in card, the further ones roommate cards) through the stay code of
// issuing/uGuestStay.h with the quick dialog's rules.
#include "config/ui/ufrmBase.h"
#include "issuing/uGuestStay.h"

#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;
class QFrame;

class TfrmGuestCard : public TfrmBase {
    Q_OBJECT
public:
    explicit TfrmGuestCard(QWidget* parent = nullptr);

    // Issue: the number of cards of edtIssueCards, whatever each outcome; then
    // RoomsChanged; the room name is emptied at the end.
    void Issue();
    // Called after an Issue (the main window refreshes its room list).
    std::function<void()> RoomsChanged;
    // The outcomes of the last Issue, one per card.
    const QList<TGuestIssueResult>& LastResults() const { return m_results; }
    TStayDates Dates() const { return m_dates; }

    QFrame* Panel1;
    QLineEdit* edtRoomName;
    QLabel* lblRoomStatus;
    QLineEdit* edtStayDays;
    QLineEdit* edtIssueCards;
    QLineEdit* edtCheckinTime;
    QLineEdit* edtCheckoutTime;
    QPushButton* bbtnIssue;
    QPushButton* bbtnExit;

protected:
    void showEvent(QShowEvent* event) override;

private:
    // One card of the run: checked, asked ("CARD_MSG_0043"; again while a card of this
    // run lies on the reader, "CARD_MSG_3103"), issued.
    TGuestIssueResult IssueOneCard(TGuestCardRequest request);
    static bool AskIssue();
    void RoomNameChanged();
    void RoomNameLeft();
    void StayDaysChanged();
    void StayDaysLeft();
    void IssueCardsLeft();
    void ShowTimes();
    int StayDays() const;

    TStayDates m_dates;
    QList<TGuestIssueResult> m_results;
};
