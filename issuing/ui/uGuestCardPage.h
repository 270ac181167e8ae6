#pragma once
// The guest tab of the card frame (tsGuestCard): the room picker with the room's
// active guest cards, the guest panel with the stay dates and details, and the stay
// buttons Check-In, Roommate, Relet and Check-Out on the frame's button panel (shown
// only while this tab is shown). Issue runs the stay code of issuing/uGuestStay.h;
// every card written and every check-out asks the host to close.
#include "issuing/uRoomData.h"
#include "issuing/uGuestStay.h"

#include <QObject>
#include <QStringList>
#include <functional>

class QComboBox;
class QDateEdit;
class QFrame;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTimeEdit;
class QWidget;
class TLabeledEdit;
class TRadioGroup;
class TTreeCombo;

// Group check-in opens the guest tab in group mode (TfmCard::SetGroupMode): the
// group's name and days fill the guest details and a booked room is accepted.
struct TGuestGroupMode {
    bool On = false;
    QString GroupName;
    int Days = 1;
    // The group's rows of each card, recorded with the card (TGuestCardRequest::GroupStep).
    QString GroupStep;
};

enum class TGuestMode { None = 0, CheckIn = 1, Roommate = 2, CheckOut = 3, Relet = 4 };

class TGuestCardPage : public QObject {
    Q_OBJECT
public:
    // page: the tab to build into; closeHost: asks the host to close.
    TGuestCardPage(QWidget* page, std::function<void()> closeHost);
    // The frame's button row takes the stay buttons before its Issue button, which
    // issues the guest card while this tab shows.
    void AttachButtons(QHBoxLayout* buttons, QPushButton* issue);

    // The page entry: the dates of a fresh stay, the room picker filled, the room
    // handed over (read-only) or none. A guest card handed over with the room (card
    // and sub-number) makes its guest the one shown, else the room's last guest is.
    void Enter(const TRoomData* room, int cardNo = -1, int subNo = -1);
    // Shows or hides the stay buttons with the tab.
    void SetShown(bool shown);
    // The group whose card this tab issues (group check-in); none by default.
    void SetGroupMode(const TGuestGroupMode& group) { m_group = group; }

    void CheckIn();
    void Roommate();
    void Relet();
    void CheckOut();
    // Issue (the frame's bbtnIssue while this tab shows).
    void Issue();
    void ChooseLiftFloors();

    TGuestMode Mode() const { return m_mode; }
    const QList<TGuestRow>& Guests() const { return m_rows; }
    const TGuestIssueResult& LastResult() const { return m_lastResult; }
    // The stay dates as the pickers say.
    TStayDates Dates() const;

    QFrame* RoomPanel;
    TTreeCombo* cbRoomName8;
    QLabel* lblApartmentNo8;
    QComboBox* cbStartAp;
    QLabel* blAP;
    QComboBox* cbEndAp;
    QLineEdit* edtConsumption;
    QLabel* labGuestCount;
    QSpinBox* sptGuestCount;
    QFrame* RoomPanel_Hide;
    TLabeledEdit* ledtLockNo;
    TLabeledEdit* ledtBlockName;
    TLabeledEdit* ledtRoomCode;
    TLabeledEdit* ledtRoomStatus;
    QComboBox* cbRoomType8;
    TLabeledEdit* ledtSuiteNo;
    TLabeledEdit* ledtLockRange;
    TLabeledEdit* ledtCard_Index;
    QFrame* pnlGuest;
    QLineEdit* edtGuestName;
    QSpinBox* sptStayDays;
    QLineEdit* edtDrinkCount;
    QDateEdit* dtCheckInDate;
    QTimeEdit* dtCheckInTime;
    QDateEdit* dtCheckOutDate;
    QTimeEdit* dtCheckOutTime;
    TRadioGroup* rgSex;
    QLineEdit* edtOld;
    QLineEdit* edtPassport;
    QLineEdit* edtNationality;
    QLineEdit* edtCity;
    QLineEdit* edtAddress;
    QLineEdit* edtMemo;
    QPushButton* bbtnLiftControl8;
    QPushButton* bbtnCheckIn;
    QPushButton* bbtnRoommate;
    QPushButton* bbtnRelet;
    QPushButton* bbtnCheckout;
    QPushButton* bbtnIssue = nullptr;

private:
    // The questions the steps leave to the desk: present the card, issue it.
    bool AskPresentCard() const;
    bool AskIssue() const;
    void BuildRoomPanel(QWidget* page);
    void BuildHiddenRoomPanel(QWidget* page);
    void BuildGuestPanel(QWidget* page);
    void RoomChanged();
    void ShowRoomDetails(const QString& roomCode);
    void LoadApartments(const TStayRoom& room);
    void LoadGuests(const QString& roomCode);
    void UpdateGuestState();
    void ShowGuestDetails();
    void GuestCountChanged(int value);
    // datesFromDays: the check-out follows the stay days shown (else the dates stand).
    void StartIssuing(TGuestMode mode, bool datesFromDays = true);
    void SetStayButtons(bool enabled);
    void ShowDates(const TStayDates& stay);
    void StayDaysChanged(int days);
    void CheckOutDateChanged();
    bool CurrentRoom(TStayRoom* room) const;
    TGuestCardRequest Request() const;

    std::function<void()> m_closeHost;
    TGuestMode m_mode = TGuestMode::None;
    TGuestGroupMode m_group;
    bool m_roomHanded = false;
    TRoomData m_handedRoom;
    int m_handedCardNo = -1;
    int m_handedSubNo = -1;
    QList<TGuestRow> m_rows;
    int m_current = -1;
    int m_shownGuestCount = 0;
    TPresentedGuestCard m_relet;
    TGuestIssueResult m_lastResult;
    QStringList m_liftMasks;
    bool m_liftConfirmed = false;
    bool m_updating = false;  // the pickers are being set by the program
};
