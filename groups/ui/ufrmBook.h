#pragma once
// "Group Reservation": the group's details, the rooms chosen in "Select Room" with
// the cards each is to get, and Book, which stores the reservation with all its rooms
// or nothing (a room another desk has taken meanwhile is named and nothing is saved).
#include "config/ui/ufrmBase.h"

#include <QStringList>
#include <functional>

class QDateEdit;
class QLineEdit;
class QPushButton;
class QTimeEdit;
class QTreeWidget;
class TfrmPreSelect;

class TfrmBook : public TfrmBase {
    Q_OBJECT
public:
    explicit TfrmBook(QWidget* parent = nullptr);

    // How "Select Room" runs: modally by default (true: closed with OK).
    std::function<bool(TfrmPreSelect& dialog)> RunPreSelect;

    // btnSelect: "CARD_MSG_1006" when no room may be booked, else "Select Room" and,
    // after OK, the booking list replaced by the ticked rooms with 1 card each.
    void SelectRooms();
    // The booking list: one row per room code (each with 1 card).
    void FillBookingList(const QStringList& roomCodes);
    // btnModify: the card count of every ticked row becomes edtIssueCards.
    void ModifyCardCount();
    // btnBook.
    void Book();
    // The card count editor after a change: empty or 0 is 1, above the limit the limit.
    void CardCountEdited();

    QLineEdit* edtBookNo;
    QLineEdit* edtGroupName;
    QLineEdit* edtReservedDays;
    QDateEdit* dtpArrivalDate;
    QTimeEdit* dtpArrivalTime;
    QLineEdit* edtContactPerson;
    QLineEdit* edtContactTelephone;
    QLineEdit* edtTotalPerson;
    QLineEdit* edtCertificateSort;
    QLineEdit* edtCertificateNo;
    QTreeWidget* lvSelectRoom;
    QLineEdit* edtIssueCards;
    QPushButton* btnSelect;
    QPushButton* btnModify;
    QPushButton* btnBook;
    QPushButton* btnCancel;
};
