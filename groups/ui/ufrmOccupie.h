#pragma once
// "Group Check-in": a group checks in from its reservation (the booked cards of each
// ticked room) or as a normal group (a number of persons per ticked room). Each card
// is issued in the guest card page, opened once per card with the group's name and
// days filled in; the group tables are written with the card, in its transaction.
// The reservation page also cancels booked rooms, changes their card counts and adds
// rooms to the reservation.
#include "config/ui/ufrmBase.h"
#include "groups/uGroupCheckIn.h"
#include "issuing/ui/uGuestCardPage.h"

#include <QList>
#include <functional>

class QComboBox;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTreeWidget;
class QWidget;
class TfrmIssueCardCount;
class TfrmPreSelect;
class TRadioGroup;

class TfrmOccupie : public TfrmBase {
    Q_OBJECT
public:
    explicit TfrmOccupie(QWidget* parent = nullptr);

    // Opens the guest card page for CurrentRoom() (the frame host with Tag 21) in the
    // group mode it is given and returns when it has closed. Without it no card is issued.
    std::function<void(const TGuestGroupMode& group)> OpenGuestCard;
    // How "Select Room" and "Issue Card Count" run: modally by default (true: OK).
    std::function<bool(TfrmPreSelect& dialog)> RunPreSelect;
    std::function<bool(TfrmIssueCardCount& dialog)> RunCardCount;

    // rgpCheckinOptions: 0 "Book Group", 1 "Normal Group".
    void OptionChanged(int option);
    void FillReservations();
    // A click in the reservation list: its booked rooms with cards to issue, all ticked.
    void ReservationClicked();
    void FillBookedRooms();
    void FillNormalRooms();
    void CheckIn();
    void Countermand();
    void ModifyCardCount();
    void IncBook();

    TRadioGroup* rgpCheckinOptions;
    QTabWidget* pgcCheckinpage;
    QWidget* tshBookGroup;
    QWidget* tshNormalGroup;
    QTreeWidget* lsvPreGroup;
    QTreeWidget* lsvPreRoom;
    QTreeWidget* lsvRoom;
    QLineEdit* edtCheckinNo;
    QComboBox* cmbSelectPersons;
    QLineEdit* edtGroupName;
    QLineEdit* edtReservedDays;
    QLineEdit* edtContactPerson;
    QLineEdit* edtContactTelephone;
    QLineEdit* edtCertificateSort;
    QLineEdit* edtCertificateNo;
    QPushButton* btnModify;
    QPushButton* btnIncBook;
    QPushButton* btnCountermand;
    QPushButton* btnCheckin;
    QPushButton* btnCancel;

protected:
    void showEvent(QShowEvent* event) override;

private:
    // "CARD_MSG_1027": the room is to get its cards.
    static bool OfferRoom(const QString& roomName);
    void BuildReservationPage();
    void BuildNormalPage();
    void ShowPage(QWidget* page);
    void Renumber();
    // The one selected reservation's number; "CARD_MSG_1010" unless exactly one is.
    bool SelectedReservation(int* preNo) const;
    QList<TBookedRoom> TickedBookedRooms() const;
    QList<TListedRoom> TickedNormalRooms() const;
    void CheckInReservation();
    void CheckInNormalGroup();
    void IssueCard(const TGroupCard& card);
    void ClearBookedRooms();

    QList<TBookedRoom> m_bookedRooms;
    QList<TListedRoom> m_normalRooms;
};
