/*
 * Runs the guest tab from picking a room to check-in, roommate, relet or check-out. A picked or
 * handed room goes through RoomChanged, which fills the hidden fields and loads the room's active
 * guests into m_rows, with m_current as the guest shown. The number of guests decides which stay
 * buttons work. Check-in, roommate and relet set m_mode and open the guest panel for a later
 * Issue, while check-out runs through at once. Handlers of the spins and the check-out date do
 * nothing while m_updating is set. AttachButtons must run before Enter, because loading guests
 * touches the attached buttons.
 */
#include "issuing/ui/uGuestCardPage.h"

#include "card/store/uCardStore.h"
#include "config/uLanguage.h"
#include "config/uPrompter.h"
#include "config/uSettings.h"
#include "config/ui/uControls.h"
#include "config/ui/uKeyFilter.h"
#include "config/ui/uMakeControls.h"
#include "db/ui/uFillRoutines.h"
#include "db/ui/uTreeCombo.h"
#include "setup/uRoomRules.h"
#include "setup/ui/ufrmSelectFloors.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTimeEdit>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
const QString kTimeText = QStringLiteral("yyyy-MM-dd HH:mm:ss");

QFrame* MakePanel(const char* name, QWidget* parent)
{
    auto* f = new QFrame(parent);
    f->setObjectName(QLatin1String(name));
    f->setFrameShape(QFrame::StyledPanel);
    return f;
}

QComboBox* MakeCombo(const char* name, QWidget* parent)
{
    auto* c = new QComboBox(parent);
    c->setObjectName(QLatin1String(name));
    return c;
}

QSpinBox* MakeSpin(const char* name, int low, int high, QWidget* parent)
{
    auto* s = new QSpinBox(parent);
    s->setObjectName(QLatin1String(name));
    s->setRange(low, high);
    return s;
}

// Digits, "-", and the editing keys only.
QLineEdit* NumberEdit(const char* name, int maxLength, QWidget* parent)
{
    QLineEdit* e = MakeEdit(name, maxLength, parent);
    e->setValidator(new TKeyFilter(QStringLiteral("0123456789-"), false, e));
    return e;
}

// The name serves as the caption too. These fields hold the loaded room as text, and the page
// later reads the room code and lock number back from them.
TLabeledEdit* HiddenField(const char* name, QWidget* parent, QVBoxLayout* layout)
{
    auto* e = new TLabeledEdit(QLatin1String(name), QLatin1String(name), parent);
    layout->addWidget(e);
    return e;
}

// The apartment number of a picker caption "name(NNN)".
int ApartmentOf(const QString& caption)
{
    // Searching from the end skips brackets inside the room name: "Suite (A)(012)" gives 12. A
    // caption without a bracket gives 0.
    const int open = caption.lastIndexOf(QLatin1Char('('));
    return open < 0 ? 0 : caption.mid(open + 1, 3).toInt();
}

// Text in another form gives an invalid date-time, not an error.
QDateTime TimeOf(const QString& text) { return QDateTime::fromString(text, kTimeText); }
}  // namespace

TGuestCardPage::TGuestCardPage(QWidget* page, std::function<void()> closeHost)
    : QObject(page), m_closeHost(std::move(closeHost))
{
    // The list is one longer than the number of lifts so that lift numbers index it directly;
    // entry 0 stays unused.
    for (int i = 0; i <= kChosenLifts; ++i) m_liftMasks << QString();  // entry n for lift n
    auto* layout = new QVBoxLayout(page);
    BuildRoomPanel(page);
    BuildHiddenRoomPanel(page);
    BuildGuestPanel(page);
    layout->addWidget(RoomPanel);
    layout->addWidget(pnlGuest, 1);
    layout->addWidget(RoomPanel_Hide);
    RoomPanel_Hide->hide();
    // The panels must be built before this point, since the connections need their widgets. The
    // stay buttons are connected in AttachButtons, when the host has supplied its Issue button.
    connect(bbtnLiftControl8, &QPushButton::clicked, this, &TGuestCardPage::ChooseLiftFloors);
    connect(cbRoomName8, &TTreeCombo::SelectionChanged, this, [this] { RoomChanged(); });
    connect(sptGuestCount, qOverload<int>(&QSpinBox::valueChanged), this, &TGuestCardPage::GuestCountChanged);
    connect(sptStayDays, qOverload<int>(&QSpinBox::valueChanged), this, &TGuestCardPage::StayDaysChanged);
    // The check-in editors and the check-out time have no handler here, so editing them does not
    // by itself move the check-out date or the stay days.
    connect(dtCheckOutDate, &QDateEdit::dateChanged, this, [this] { CheckOutDateChanged(); });
}

void TGuestCardPage::AttachButtons(QHBoxLayout* buttons, QPushButton* issue)
{
    bbtnIssue = issue;
    QWidget* owner = issue->parentWidget();
    bbtnCheckIn = MakeButton("bbtnCheckIn", "&Check-In", owner);
    bbtnRoommate = MakeButton("bbtnRoommate", "&Roommate", owner);
    bbtnRelet = MakeButton("bbtnRelet", "&Relet", owner);
    bbtnCheckout = MakeButton("bbtnCheckout", "&Check-Out", owner);
    // The stay buttons go directly before Issue, or at the end when Issue is not an item of this
    // layout.
    const int at = buttons->indexOf(issue) < 0 ? buttons->count() : buttons->indexOf(issue);
    int i = at;
    // Raising the position after each insert keeps the four in the order listed and pushes Issue
    // to the right.
    for (QPushButton* b : {bbtnCheckIn, bbtnRoommate, bbtnRelet, bbtnCheckout}) buttons->insertWidget(i++, b);
    SetShown(false);

    connect(bbtnCheckIn, &QPushButton::clicked, this, &TGuestCardPage::CheckIn);
    connect(bbtnRoommate, &QPushButton::clicked, this, &TGuestCardPage::Roommate);
    connect(bbtnRelet, &QPushButton::clicked, this, &TGuestCardPage::Relet);
    connect(bbtnCheckout, &QPushButton::clicked, this, &TGuestCardPage::CheckOut);
}

void TGuestCardPage::BuildRoomPanel(QWidget* page)
{
    RoomPanel = MakePanel("RoomPanel", page);
    auto* grid = new QGridLayout(RoomPanel);
    cbRoomName8 = new TTreeCombo(QStringLiteral("cbRoomName8"), RoomPanel);
    cbStartAp = MakeCombo("cbStartAp", RoomPanel);
    cbEndAp = MakeCombo("cbEndAp", RoomPanel);
    lblApartmentNo8 = MakeLabel("lblApartmentNo8", "Apartment:", cbStartAp, RoomPanel);
    blAP = MakeLabel("blAP", "--", cbEndAp, RoomPanel);
    edtConsumption = NumberEdit("edtConsumption", 7, RoomPanel);
    // The range stays 0 to 0 until UpdateGuestState knows how many guests the room has.
    sptGuestCount = MakeSpin("sptGuestCount", 0, 0, RoomPanel);
    labGuestCount = MakeLabel("labGuestCount", "Guest Sum:", sptGuestCount, RoomPanel);
    grid->addWidget(MakeLabel("lblRoomName8", "Room Name:", cbRoomName8, RoomPanel), 0, 0);
    grid->addWidget(cbRoomName8, 0, 1, 1, 3);
    grid->addWidget(labGuestCount, 0, 4);
    grid->addWidget(sptGuestCount, 0, 5);
    grid->addWidget(lblApartmentNo8, 1, 0);
    grid->addWidget(cbStartAp, 1, 1);
    grid->addWidget(blAP, 1, 2);
    grid->addWidget(cbEndAp, 1, 3);
    grid->addWidget(MakeLabel("lblConsumption", "Consumption:", edtConsumption, RoomPanel), 1, 4);
    grid->addWidget(edtConsumption, 1, 5);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
}

void TGuestCardPage::BuildHiddenRoomPanel(QWidget* page)
{
    RoomPanel_Hide = MakePanel("RoomPanel_Hide", page);
    auto* layout = new QVBoxLayout(RoomPanel_Hide);
    ledtLockNo = HiddenField("ledtLockNo", RoomPanel_Hide, layout);
    ledtBlockName = HiddenField("ledtBlockName", RoomPanel_Hide, layout);
    ledtRoomCode = HiddenField("ledtRoomCode", RoomPanel_Hide, layout);
    ledtRoomStatus = HiddenField("ledtRoomStatus", RoomPanel_Hide, layout);
    cbRoomType8 = MakeCombo("cbRoomType8", RoomPanel_Hide);
    // The order is the lock type: 0 general, 1 apartment, 2 common. ShowRoomDetails sets the index
    // from the lock type, and Request tests it for 1.
    cbRoomType8->addItems({QStringLiteral("General Door"), QStringLiteral("Apartment Door"), QStringLiteral("Common Door")});
    layout->addWidget(cbRoomType8);
    ledtSuiteNo = HiddenField("ledtSuiteNo", RoomPanel_Hide, layout);
    ledtLockRange = HiddenField("ledtLockRange", RoomPanel_Hide, layout);
    ledtCard_Index = HiddenField("ledtCard_Index", RoomPanel_Hide, layout);
}

void TGuestCardPage::BuildGuestPanel(QWidget* page)
{
    pnlGuest = MakePanel("pnlGuest", page);
    auto* grid = new QGridLayout(pnlGuest);
    edtGuestName = MakeEdit("edtGuestName", 20, pnlGuest);
    // Zero must stay in the range: a check-out date set back to the check-in date gives 0 days
    // when the arrival is not early, and the spin would otherwise show a number that does not
    // match.
    sptStayDays = MakeSpin("sptStayDays", 0, kMaxStayDays, pnlGuest);
    edtDrinkCount = NumberEdit("edtDrinkCount", 3, pnlGuest);
    // This start value is set once; neither entering the page nor showing another guest resets it.
    edtDrinkCount->setText(QStringLiteral("3"));
    dtCheckInDate = new QDateEdit(pnlGuest);
    dtCheckInDate->setObjectName(QStringLiteral("dtCheckInDate"));
    dtCheckInTime = new QTimeEdit(pnlGuest);
    dtCheckInTime->setObjectName(QStringLiteral("dtCheckInTime"));
    dtCheckOutDate = new QDateEdit(pnlGuest);
    dtCheckOutDate->setObjectName(QStringLiteral("dtCheckOutDate"));
    dtCheckOutTime = new QTimeEdit(pnlGuest);
    dtCheckOutTime->setObjectName(QStringLiteral("dtCheckOutTime"));
    for (QDateEdit* d : {dtCheckInDate, dtCheckOutDate}) {
        d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        d->setCalendarPopup(true);
    }
    for (QTimeEdit* t : {dtCheckInTime, dtCheckOutTime}) t->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    rgSex = new TRadioGroup(QStringLiteral("rgSex"), pnlGuest);
    // The order matters: index 1 stands for a stored sex other than 0, and Request sends 1 for it.
    rgSex->SetItems({QStringLiteral("Male"), QStringLiteral("Female")});
    rgSex->SetItemIndex(0);
    edtOld = NumberEdit("edtOld", 3, pnlGuest);
    edtPassport = MakeEdit("edtPassport", 20, pnlGuest);
    edtNationality = MakeEdit("edtNationality", 20, pnlGuest);
    edtCity = MakeEdit("edtCity", 20, pnlGuest);
    edtAddress = MakeEdit("edtAddress", 40, pnlGuest);
    edtMemo = MakeEdit("edtMemo", 40, pnlGuest);
    bbtnLiftControl8 = MakeButton("bbtnLiftControl8", "&Lifts Control", pnlGuest);

    int row = 0;
    // The lambda holds row by reference, so each ++row below moves the pairs that follow. The
    // editor goes in the column right of its label.
    const auto pair = [&](const char* name, const char* text, QWidget* editor, int column) {
        grid->addWidget(MakeLabel(name, text, editor, pnlGuest), row, column);
        grid->addWidget(editor, row, column + 1);
    };
    pair("lblGuestName", "Guest Name:", edtGuestName, 0);
    pair("lblStayDays", "Stay Days:", sptStayDays, 2);
    ++row;
    pair("lblCheckInDate", "Check-in:", dtCheckInDate, 0);
    grid->addWidget(dtCheckInTime, row, 2, 1, 2);
    ++row;
    pair("lblCheckOutDate", "Check-Out:", dtCheckOutDate, 0);
    grid->addWidget(dtCheckOutTime, row, 2, 1, 2);
    ++row;
    grid->addWidget(rgSex, row, 0, 1, 2);
    pair("lblOld", "Age:", edtOld, 2);
    ++row;
    pair("lblPassport", "Passport:", edtPassport, 0);
    pair("lblNationality", "Nationality:", edtNationality, 2);
    ++row;
    pair("lblCity", "City:", edtCity, 0);
    pair("lblDrinkCount", "Drink Count:", edtDrinkCount, 2);
    ++row;
    pair("lblAddress", "Address:", edtAddress, 0);
    ++row;
    pair("lblMemo", "Memo:", edtMemo, 0);
    grid->addWidget(bbtnLiftControl8, row, 2, 1, 2);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    grid->setRowStretch(row + 1, 1);
}

// Changes visibility only. Whether a button can be pressed is set apart from this, in
// UpdateGuestState and SetStayButtons.
void TGuestCardPage::SetShown(bool shown)
{
    for (QPushButton* b : {bbtnCheckIn, bbtnRoommate, bbtnRelet, bbtnCheckout}) b->setVisible(shown);
}

// ---------------------------------------------------------------- page entry, room

void TGuestCardPage::Enter(const TRoomData* room, int cardNo, int subNo)
{
    // Without a handed room both numbers become -1, whatever was passed, so a guest from an
    // earlier entry is not looked for again.
    m_handedCardNo = room ? cardNo : -1;
    m_handedSubNo = room ? subNo : -1;
    ShowDates(StayFrom(QDateTime::currentDateTime()));
    FillRoomCombo(cbRoomName8);
    cbRoomType8->setCurrentIndex(0);
    for (QString& mask : m_liftMasks) mask.clear();
    // The flag and the room must be in place before the combo's text is set below, because
    // RoomChanged takes the code from them and not from the combo. The room is copied, so the
    // caller's pointer is not needed after Enter.
    m_roomHanded = room != nullptr;
    if (room) m_handedRoom = *room;
    cbRoomName8->setEnabled(!m_roomHanded);
    if (m_roomHanded) {
        cbRoomName8->SetText(RoomCaption(room->RoomName, room->LockNo));
        if (!cbRoomName8->SelectedItem()) RoomChanged();  // shown as text only: load it all the same
    } else {
        LoadGuests(QString());
    }
}

void TGuestCardPage::RoomChanged()
{
    // A handed room wins over the combo. Otherwise the selected item counts as a room only when it
    // has a parent and a grandparent; a higher item leaves the code empty.
    QString code;
    if (m_roomHanded) {
        code = m_handedRoom.RoomCode;
    } else if (const QTreeWidgetItem* item = cbRoomName8->SelectedItem();
               item && item->parent() && item->parent()->parent()) {
        code = cbRoomName8->SecondString();
    }
    // Details are read for a full 12-character code only, but the guests are reloaded in either
    // case, so the former room's guests do not stay on show.
    if (code.size() == 12) ShowRoomDetails(code);
    LoadGuests(code);
}

void TGuestCardPage::ShowRoomDetails(const QString& roomCode)
{
    TStayRoom room;
    if (ShowAnswer(ReadStayRoomByCode(roomCode, &room)) != TFind::Found) return;
    ledtLockNo->SetText(QString::number(room.LockNo));
    ledtBlockName->SetText(QString::number(room.BlockNo));
    ledtRoomCode->SetText(room.RoomCode);
    ledtRoomStatus->SetText(QString::number(room.Status));
    // A lock type outside 0 to 2 is shown as a general door.
    cbRoomType8->setCurrentIndex(room.LockType >= 0 && room.LockType <= 2 ? room.LockType : 0);
    ledtSuiteNo->SetText(room.LockType == 1 ? room.ApartmentPart() : QStringLiteral("000"));
    ledtLockRange->SetText(room.LockRange);
    LoadApartments(room);
}

void TGuestCardPage::LoadApartments(const TStayRoom& room)
{
    // The apartment range is shown for apartment doors alone. The casts give the list a single
    // element type, since it mixes combos and labels.
    for (QWidget* w : {static_cast<QWidget*>(cbStartAp), static_cast<QWidget*>(cbEndAp),
                       static_cast<QWidget*>(lblApartmentNo8), static_cast<QWidget*>(blAP)})
        w->setVisible(room.LockType == 1);
    if (room.LockType != 1) return;
    QList<TStayRoom> rooms;
    if (!ShowOutcome(ReadApartmentRooms(room.LockNo, &rooms)) || rooms.isEmpty()) return;
    cbStartAp->clear();
    cbEndAp->clear();
    QString own;
    for (const TStayRoom& r : rooms) {
        // ApartmentOf takes the number back out of this form, so both must change together: room
        // "Suite" with part "005" reads "Suite(005)" and gives 5.
        const QString caption = r.RoomName + QLatin1Char('(') + r.ApartmentPart() + QLatin1Char(')');
        cbStartAp->addItem(caption);
        cbEndAp->addItem(caption);
        if (r.RoomCode == room.RoomCode) own = caption;
    }
    // Both ends start on the room itself, so the range covers one apartment until the user widens
    // it.
    cbStartAp->setCurrentText(own);
    cbEndAp->setCurrentText(own);
}

void TGuestCardPage::LoadGuests(const QString& roomCode)
{
    m_rows.clear();
    if (!roomCode.isEmpty()) ShowOutcome(ReadActiveGuests(roomCode, &m_rows));
    // The last guest read is shown by default, and an empty list gives -1. The loop below replaces
    // this with the guest handed over with the room, if both card and sub number match a row.
    m_current = int(m_rows.size()) - 1;
    for (int i = 0; i < m_rows.size(); ++i)
        if (m_rows.at(i).CardNo == m_handedCardNo && m_rows.at(i).SubNo == m_handedSubNo) m_current = i;
    // The spin is set up first, so that its range and value match m_current before the guest's
    // details appear.
    UpdateGuestState();
    ShowGuestDetails();
}

void TGuestCardPage::UpdateGuestState()
{
    const int n = int(m_rows.size());
    // A new range can push the spin's value and so raise valueChanged; without the flag
    // GuestCountChanged would move m_current.
    m_updating = true;
    // With guests present the spin cannot go below 1. For three guests with the second shown
    // (m_current 1) the range is 1 to 3 and the value 2.
    sptGuestCount->setRange(n > 0 ? 1 : 0, n);
    // The spin counts up to the guest shown.
    const int shown = n > 0 && m_current >= 0 && m_current < n ? m_current + 1 : n;
    sptGuestCount->setValue(shown);
    m_shownGuestCount = shown;
    m_updating = false;
    sptGuestCount->setEnabled(n >= 2);
    pnlGuest->setEnabled(false);
    // An empty room allows check-in alone; an occupied one allows roommate, relet and check-out.
    bbtnCheckIn->setEnabled(n == 0);
    bbtnRoommate->setEnabled(n > 0);
    bbtnRelet->setEnabled(n > 0);
    bbtnCheckout->setEnabled(n > 0);
    // Issue and the guest panel stay off until a stay button has chosen a mode.
    bbtnIssue->setEnabled(false);
}

void TGuestCardPage::ShowGuestDetails()
{
    // Setting the stay days below would otherwise run StayDaysChanged, which would work out a
    // check-out from the dates of the guest shown before.
    m_updating = true;
    // An index outside the list, such as -1 for a room without guests, gives the blank form: one
    // day from now.
    if (m_current < 0 || m_current >= m_rows.size()) {
        edtGuestName->clear();
        edtConsumption->setText(QStringLiteral("0"));
        sptStayDays->setValue(1);
        rgSex->SetItemIndex(0);
        edtOld->setText(QStringLiteral("0"));
        for (QLineEdit* e : {edtPassport, edtNationality, edtCity, edtAddress, edtMemo}) e->clear();
        m_updating = false;
        ShowDates(StayFrom(QDateTime::currentDateTime(), 1));
        return;
    }
    const TGuestRow& r = m_rows.at(m_current);
    edtGuestName->setText(r.EmpName);
    edtConsumption->setText(QString::number(r.Consumption));
    sptStayDays->setValue(r.Days);
    rgSex->SetItemIndex(r.Sex != 0 ? 1 : 0);
    edtOld->setText(QString::number(r.Age));
    edtPassport->setText(r.Passport);
    edtNationality->setText(r.Nationality);
    edtCity->setText(r.City);
    edtAddress->setText(r.Address);
    edtMemo->setText(r.Memo);
    m_updating = false;
    TStayDates stay;
    // The stored times are shown as they are, and the days come from the row too. Nothing is
    // recalculated here, so showing a guest does not alter the stay.
    stay.CheckIn = TimeOf(r.CheckInTime);
    const QDateTime end = TimeOf(r.ExpireTime);
    stay.CheckOutDate = end.date();
    stay.CheckOutTime = end.time();
    stay.Days = r.Days;
    ShowDates(stay);
}

void TGuestCardPage::GuestCountChanged(int value)
{
    if (m_updating) return;
    // Moves by the difference, not to the value: with 3 shown and index 2, a step down to 2 gives
    // index 1. m_shownGuestCount must follow each time, or the next step would start from the
    // wrong place.
    m_current += value - m_shownGuestCount;
    m_shownGuestCount = value;
    ShowGuestDetails();
}

// ---------------------------------------------------------------- stay dates

TStayDates TGuestCardPage::Dates() const
{
    TStayDates stay;
    stay.CheckIn = QDateTime(dtCheckInDate->date(), dtCheckInTime->time());
    stay.CheckOutDate = dtCheckOutDate->date();
    stay.CheckOutTime = dtCheckOutTime->time();
    stay.Days = sptStayDays->value();
    return stay;
}

void TGuestCardPage::ShowDates(const TStayDates& stay)
{
    // The flag is not counted: it is down again when this returns, even if a caller had raised it.
    // A caller that needs it afterwards must raise it anew.
    m_updating = true;
    dtCheckInDate->setDate(stay.CheckIn.date());
    dtCheckInTime->setTime(stay.CheckIn.time());
    dtCheckOutDate->setDate(stay.CheckOutDate);
    dtCheckOutTime->setTime(stay.CheckOutTime);
    sptStayDays->setValue(stay.Days);
    m_updating = false;
}

void TGuestCardPage::StayDaysChanged(int days)
{
    if (m_updating) return;
    // The check-in and the check-out time are taken from the editors and kept; only the check-out
    // date follows. An arrival on the 10th that is not early, with 3 days, leaves on the 13th.
    TStayDates stay = Dates();
    SetStayDays(stay, days);
    ShowDates(stay);
}

void TGuestCardPage::CheckOutDateChanged()
{
    if (m_updating) return;
    TStayDates stay = Dates();
    SetCheckOutDate(stay, dtCheckOutDate->date());
    // Shows the corrected stay: a date before the check-in comes back as the check-in date, and
    // the days spin follows it.
    ShowDates(stay);
}

// ---------------------------------------------------------------- stay buttons

void TGuestCardPage::SetStayButtons(bool enabled)
{
    for (QPushButton* b : {bbtnCheckIn, bbtnRoommate, bbtnRelet, bbtnCheckout}) b->setEnabled(enabled);
}

void TGuestCardPage::StartIssuing(TGuestMode mode, bool datesFromDays)
{
    m_mode = mode;
    pnlGuest->setEnabled(true);
    // With the stay buttons off, the mode cannot be switched while the guest's data are entered.
    // UpdateGuestState turns them on again at the next load.
    SetStayButtons(false);
    bbtnIssue->setEnabled(true);
    // An earlier relet may have locked these two editors.
    dtCheckInDate->setEnabled(true);
    dtCheckInTime->setEnabled(true);
    // A group's name and stay days replace what the form shows, for a roommate as well as for a
    // check-in.
    if (m_group.On) {
        edtGuestName->setText(m_group.GroupName);
        sptStayDays->setValue(m_group.Days);
    }
    // Called directly because the spin sends no signal when its value stays the same, and the
    // check-out date must still be worked out from the check-in now shown.
    if (datesFromDays) StayDaysChanged(sptStayDays->value());
    edtGuestName->setFocus();
}

// Opens the form only; the card is written when Issue is pressed.
void TGuestCardPage::CheckIn() { StartIssuing(TGuestMode::CheckIn); }

void TGuestCardPage::Roommate()
{
    // The roommate arrives now and leaves with the stay's guest shown: the card must
    // not expire before the stay ends. A stay already past its end gives one day.
    TStayDates stay = Dates();
    const QDateTime ends = stay.CheckOut();
    stay.CheckIn = QDateTime::currentDateTime();
    // With a 12:00 check-in setting, an arrival on the 10th at 15:00 beside a guest who leaves on
    // the 12th at 12:00 gets the same end and 2 days.
    if (ends > stay.CheckIn) SetCheckOut(stay, ends);
    else stay = StayFrom(stay.CheckIn, 1);
    ShowDates(stay);
    // The guest's own details start empty; the room's (consumption, memo) stay.
    edtGuestName->clear();
    edtOld->setText(QStringLiteral("0"));
    rgSex->SetItemIndex(0);
    for (QLineEdit* e : {edtPassport, edtNationality, edtCity, edtAddress}) e->clear();
    // With false, the check-out set above is not worked out again from the days spin.
    StartIssuing(TGuestMode::Roommate, false);
}

// Reads the room again by its code, so relet and check-out work with its present row and not with
// the text kept in the hidden fields. Inside the class this name hides the free CurrentRoom()
// function, which takes no argument.
bool TGuestCardPage::CurrentRoom(TStayRoom* room) const
{
    return !ledtRoomCode->Text().isEmpty() && ShowAnswer(ReadStayRoomByCode(ledtRoomCode->Text(), room)) == TFind::Found;
}

void TGuestCardPage::Relet()
{
    TStayRoom room;
    if (!CurrentRoom(&room)) return;
    if (!AskPresentCard()) return;
    TOutcome why;
    // The card is read before the form opens. If no fitting guest card is found, the reason is
    // shown and the page keeps its mode and buttons.
    if (ReadPresentedGuestCard(DeskCardReader(), room, false, &m_relet, &why) != TPresentedCard::Found) {
        ShowOutcome(why);
        return;
    }
    // The presented card decides whose stay is relet, not the guest the spin was on. The card
    // index links the card to its row.
    for (int i = 0; i < m_rows.size(); ++i)
        if (m_rows.at(i).CardIndex == m_relet.Row.CardIndex) m_current = i;
    ShowGuestDetails();
    m_mode = TGuestMode::Relet;
    pnlGuest->setEnabled(true);
    SetStayButtons(false);
    bbtnIssue->setEnabled(true);
    // A relet keeps the stay's check-in and changes its end, so these editors are locked.
    // StartIssuing unlocks them for the other modes.
    dtCheckInDate->setEnabled(false);
    dtCheckInTime->setEnabled(false);
    // Issue works from m_relet, filled by the card read above, and not from this field.
    ledtCard_Index->SetText(QString::number(m_relet.Row.CardIndex));
    edtGuestName->setFocus();
}

void TGuestCardPage::CheckOut()
{
    // Issue returns at once in this mode, so a check-out cannot go on to write a guest card.
    m_mode = TGuestMode::CheckOut;
    TStayRoom room;
    if (m_rows.isEmpty() || !CurrentRoom(&room)) return;
    const bool clearCard = Settings().ClearCard;
    // The card is asked for only when the ClearCard setting is on; a Cancel here ends the
    // check-out before anything is planned.
    if (clearCard && !AskPresentCard()) return;
    const TCheckOutPlan plan = PlanCheckOut(DeskCardReader(), room, m_current, clearCard, Settings().CheckOutAll);
    // A plan that is not ready already carries its result and reason. Only a ready plan is put to
    // the user, and CarryOutCheckOut runs only after a yes.
    TCheckOutResult result = plan.Result;
    if (plan.Ready) {
        if (AskYesNo(plan.Question)) result = CarryOutCheckOut(DeskCardReader(), plan);
        else result.Outcome = TCheckOutOutcome::Declined;
    }
    ShowOutcome(result.Reason);
    // Declining closes the host just as a finished check-out does. Other outcomes keep the page
    // open and reload the guests, which sets the buttons anew.
    if (result.Outcome == TCheckOutOutcome::Declined || result.Outcome == TCheckOutOutcome::CheckedOut) {
        // Nothing of the page is used after this call, since the host may be closing it.
        if (m_closeHost) m_closeHost();
        return;
    }
    LoadGuests(room.RoomCode);
}

TGuestCardRequest TGuestCardPage::Request() const
{
    TGuestCardRequest r;
    r.Rules = TStayRules::GuestTab;
    // Issue sends a relet down its own path, so just two kinds are needed here.
    r.Kind = m_mode == TGuestMode::Roommate ? TGuestCardKind::Roommate : TGuestCardKind::CheckIn;
    const QTreeWidgetItem* item = cbRoomName8->SelectedItem();
    // The room counts as picked when the selected item's first column, or the combo's text if
    // nothing is selected, contains "|".
    r.RoomPicked = (item ? item->text(0) : cbRoomName8->Text()).contains(QLatin1Char('|'));
    r.RoomCode = ledtRoomCode->Text();
    r.GroupMode = m_group.On;
    if (r.GroupMode) r.GroupStep = m_group.GroupStep;
    r.Dates = Dates();
    r.Guest.Name = edtGuestName->text();
    // Number fields that are empty or hold just "-" give 0.
    r.Guest.Consumption = edtConsumption->text().toInt();
    r.Guest.Sex = rgSex->ItemIndex() == 1 ? 1 : 0;
    r.Guest.Age = edtOld->text().toInt();
    r.Guest.Passport = edtPassport->text();
    r.Guest.Nationality = edtNationality->text();
    r.Guest.City = edtCity->text();
    r.Guest.Address = edtAddress->text();
    r.Guest.Memo = edtMemo->text();
    r.DrinkCount = edtDrinkCount->text().toInt();
    // The type is tested as well as the texts, because the two combos keep their entries when a
    // room that is no apartment door is loaded after an apartment.
    r.ApartmentsChosen = cbRoomType8->currentIndex() == 1 && !cbStartAp->currentText().isEmpty() &&
                         !cbEndAp->currentText().isEmpty();
    if (r.ApartmentsChosen) {
        r.ApartFirst = ApartmentOf(cbStartAp->currentText());
        r.ApartLast = ApartmentOf(cbEndAp->currentText());
    }
    r.Choices.LiftChoiceConfirmed = m_liftConfirmed;
    // Lift n sits at entry n here but at n - 1 in the request. value() gives an empty mask where
    // the list has no such entry.
    for (int n = 1; n <= kChosenLifts; ++n) r.Choices.LiftMasks[n - 1] = m_liftMasks.value(n);
    return r;
}

void TGuestCardPage::Issue()
{
    // Leaves without touching the buttons when no issuing mode was chosen, as after a check-out.
    if (m_mode != TGuestMode::CheckIn && m_mode != TGuestMode::Roommate && m_mode != TGuestMode::Relet) return;
    // Off during the questions and the card work, so a second press cannot start another card.
    bbtnIssue->setEnabled(false);
    if (m_mode == TGuestMode::Relet) {
        m_lastResult = TGuestIssueResult();
        m_lastResult.Reason = CheckRelet(m_relet, Dates(), m_group.On);
        // The checks come before the question, so a refused relet is never put to the user. Issued
        // here means no more than that the user agreed; the real result replaces it below.
        m_lastResult.Outcome = !m_lastResult.Reason.IsDone() ? TIssueOutcome::Refused
                               : AskIssue()                 ? TIssueOutcome::Issued
                                                            : TIssueOutcome::Cancelled;
        if (m_lastResult.Outcome == TIssueOutcome::Issued)
            m_lastResult = ReletGuestCard(DeskCardReader(), m_relet, Dates(), m_group.On);
        ShowOutcome(m_lastResult.Reason);
    } else {
        TGuestCardRequest request = Request();
        // At this stage Issued means that the checks passed, not that a card exists. The user is
        // asked next, and only then does IssueGuestCard write the card and give the final result.
        m_lastResult = CheckGuestCard(request);
        // Set after CheckGuestCard, so the check itself runs without it and only IssueGuestCard
        // sees it.
        request.KindChecked = true;
        if (m_lastResult.Outcome == TIssueOutcome::Issued && !AskIssue()) m_lastResult.Outcome = TIssueOutcome::Cancelled;
        if (m_lastResult.Outcome == TIssueOutcome::Issued) m_lastResult = IssueGuestCard(DeskCardReader(), request);
        ShowOutcome(m_lastResult.Reason);
        if (m_lastResult.Outcome == TIssueOutcome::Issued) {
            // The new guest is in the database now, so the rows are read again and the last one
            // becomes current. The spin and the stay buttons are left as they are.
            m_rows.clear();
            ShowOutcome(ReadActiveGuests(ledtRoomCode->Text(), &m_rows));
            m_current = int(m_rows.size()) - 1;
        }
    }
    // On again after a refusal or a cancel too, so the user can correct the data and retry.
    bbtnIssue->setEnabled(true);
    // The host is closed last, after the page's own widgets have been used. Other outcomes leave
    // the form open with its data.
    if (m_lastResult.Outcome == TIssueOutcome::Issued && m_closeHost) m_closeHost();
}

void TGuestCardPage::ChooseLiftFloors()
{
    // Each opening drops the masks chosen before and starts from those stored for the lock.
    for (QString& mask : m_liftMasks) mask.clear();
    if (!ledtLockNo->Text().isEmpty()) {
        TLiftMasks stored;
        // If no masks are read, the dialog starts with empty ones.
        if (ShowAnswer(ReadCardLiftMasks(ledtLockNo->Text().toInt(), kChosenLifts, stored)) == TCardStoreRead::Read)
            for (int n = 1; n <= kChosenLifts; ++n) m_liftMasks[n] = stored.Masks[n - 1];
    }
    // The dialog gets the list itself to work on. Its answer is kept apart and goes into the
    // request as LiftChoiceConfirmed, next to the masks.
    m_liftConfirmed = TfrmSelectFloors::Execute(&m_liftMasks, pnlGuest->window());
}

bool TGuestCardPage::AskPresentCard() const
{
    // Any answer other than OK counts as no, and the callers then stop before the reader is used.
    return AskQuestion(LangText(QStringLiteral("CARD_MSG_0042")), mbOK | mbCancel, mbOK) == mbOK;
}

bool TGuestCardPage::AskIssue() const { return AskQuestion(IssueQuestion(kGuestCardType), mbOK | mbCancel, mbOK) == mbOK; }
