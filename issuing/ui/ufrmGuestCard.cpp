#include "issuing/ui/ufrmGuestCard.h"

#include "config/uLanguage.h"
#include "config/uPrompter.h"
#include "config/ui/uKeyFilter.h"
#include "config/ui/uMakeControls.h"

#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
const QString kShownTime = QStringLiteral("yyyy-MM-dd HH:mm:ss");
constexpr int kMaxIssueCards = 255;

// Starts at "1" and filters the keys to digits. The field can still be empty while the user types,
// so its readers handle that case.
QLineEdit* DigitsEdit(const char* name, int maxLength, QWidget* parent)
{
    QLineEdit* e = MakeEdit(name, maxLength, parent);
    e->setValidator(new TKeyFilter(QStringLiteral("0123456789"), false, e));
    e->setText(QStringLiteral("1"));
    return e;
}

QString StatusText(int status)
{
    // The status is the index into this table, so the order of the keys is fixed: status 3 gives
    // ROOM_OCCUPIED. Numbers outside 0 to 5 give an empty text.
    static const char* const keys[] = {"ROOM_CLEAN", "ROOM_DIRTY", "ROOM_BOOKED", "ROOM_OCCUPIED", "ROOM_RESERVE", "ROOM_DISABLED"};
    return status >= 0 && status <= 5 ? LangText(QLatin1String(keys[status])) : QString();
}
}  // namespace

TfrmGuestCard::TfrmGuestCard(QWidget* parent) : TfrmBase(parent)
{
    setObjectName(QStringLiteral("frmGuestCard"));
    setWindowTitle(QStringLiteral("Guest Card"));
    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFrameShape(QFrame::StyledPanel);
    edtRoomName = MakeEdit("edtRoomName", 20, Panel1);
    lblRoomStatus = new QLabel(Panel1);
    lblRoomStatus->setObjectName(QStringLiteral("lblRoomStatus"));
    edtStayDays = DigitsEdit("edtStayDays", 4, Panel1);
    edtIssueCards = DigitsEdit("edtIssueCards", 3, Panel1);
    edtCheckinTime = MakeEdit("edtCheckinTime", 19, Panel1);
    edtCheckoutTime = MakeEdit("edtCheckoutTime", 19, Panel1);
    for (QLineEdit* e : {edtCheckinTime, edtCheckoutTime}) e->setReadOnly(true);
    auto* grid = new QGridLayout(Panel1);
    grid->addWidget(MakeLabel("lblRoomName", "Room Name:", edtRoomName, Panel1), 0, 0);
    grid->addWidget(edtRoomName, 0, 1);
    grid->addWidget(lblRoomStatus, 0, 2);
    grid->addWidget(MakeLabel("lblStayDays", "Stay Days:", edtStayDays, Panel1), 1, 0);
    grid->addWidget(edtStayDays, 1, 1);
    grid->addWidget(MakeLabel("lblIssueCards", "Issue Cards:", edtIssueCards, Panel1), 2, 0);
    grid->addWidget(edtIssueCards, 2, 1);
    grid->addWidget(MakeLabel("lblCheckinTime", "Check-in Time:", edtCheckinTime, Panel1), 3, 0);
    grid->addWidget(edtCheckinTime, 3, 1, 1, 2);
    grid->addWidget(MakeLabel("lblCheckoutTime", "Check-Out Time:", edtCheckoutTime, Panel1), 4, 0);
    grid->addWidget(edtCheckoutTime, 4, 1, 1, 2);
    grid->setColumnStretch(2, 1);
    bbtnIssue = MakeButton("bbtnIssue", "&Issue", this);
    bbtnExit = MakeButton("bbtnExit", "&Exit", this);
    auto* box = new QVBoxLayout(this);
    box->addWidget(Panel1);
    box->addLayout(ButtonRow({bbtnIssue, bbtnExit}));

    // Connected after the fields got their first "1", so no slot runs while the time fields are
    // still missing.
    connect(edtRoomName, &QLineEdit::textChanged, this, &TfrmGuestCard::RoomNameChanged);
    connect(edtRoomName, &QLineEdit::editingFinished, this, &TfrmGuestCard::RoomNameLeft);
    connect(edtStayDays, &QLineEdit::textChanged, this, &TfrmGuestCard::StayDaysChanged);
    connect(edtStayDays, &QLineEdit::editingFinished, this, &TfrmGuestCard::StayDaysLeft);
    connect(edtIssueCards, &QLineEdit::editingFinished, this, &TfrmGuestCard::IssueCardsLeft);
    connect(bbtnIssue, &QPushButton::clicked, this, &TfrmGuestCard::Issue);
    connect(bbtnExit, &QPushButton::clicked, this, &QDialog::reject);
    InitForm();
    m_dates = StayFrom(QDateTime::currentDateTime(), 1);
    bbtnIssue->setEnabled(false);
    ShowTimes();
}

void TfrmGuestCard::showEvent(QShowEvent* event)
{
    TfrmBase::showEvent(event);
    // The stay starts when the dialog is shown, not when it was built; the days already entered
    // are kept.
    m_dates = StayFrom(QDateTime::currentDateTime(), StayDays());
    ShowTimes();
    edtRoomName->setFocus();
}

int TfrmGuestCard::StayDays() const
{
    bool ok = false;
    const int days = edtStayDays->text().toInt(&ok);
    // An empty field counts as 1 day, and a number above kMaxQuickStayDays is cut to it.
    return ok ? qMin(days, kMaxQuickStayDays) : 1;
}

void TfrmGuestCard::ShowTimes()
{
    edtCheckinTime->setText(m_dates.CheckIn.toString(kShownTime));
    edtCheckoutTime->setText(m_dates.CheckOut().toString(kShownTime));
}

void TfrmGuestCard::RoomNameChanged()
{
    // Runs on each change of the name: another room starts again with one card and a check-in time
    // of now, but keeps the days.
    edtIssueCards->setText(QStringLiteral("1"));
    m_dates = StayFrom(QDateTime::currentDateTime(), StayDays());
    ShowTimes();
    RoomNameLeft();
}

void TfrmGuestCard::RoomNameLeft()
{
    bbtnIssue->setEnabled(false);
    TStayRoom room;
    if (edtRoomName->text().trimmed().isEmpty() || ShowAnswer(ReadStayRoomByName(edtRoomName->text(), &room)) != TFind::Found) {
        lblRoomStatus->clear();
        return;
    }
    lblRoomStatus->setText(StatusText(room.Status));
    bbtnIssue->setEnabled(room.Status < rsOccupied);
}

void TfrmGuestCard::StayDaysChanged()
{
    bool ok = false;
    const int days = edtStayDays->text().toInt(&ok);
    // An emptied field leaves the dates at the last number typed.
    if (!ok) return;
    SetStayDays(m_dates, days);
    ShowTimes();
}

void TfrmGuestCard::StayDaysLeft()
{
    // Setting the text also runs StayDaysChanged; the call at the end covers a text that was
    // already in range.
    if (edtStayDays->text().isEmpty()) edtStayDays->setText(QStringLiteral("1"));
    if (edtStayDays->text().toInt() > kMaxQuickStayDays) edtStayDays->setText(QString::number(kMaxQuickStayDays));
    SetStayDays(m_dates, StayDays());
    ShowTimes();
}

void TfrmGuestCard::IssueCardsLeft()
{
    // Three digits allow 999, so the limit is checked here: 255 stays, while 256 goes back to 1
    // and not to 255.
    if (edtIssueCards->text().isEmpty() || edtIssueCards->text().toInt() > kMaxIssueCards)
        edtIssueCards->setText(QStringLiteral("1"));
}

void TfrmGuestCard::Issue()
{
    IssueCardsLeft();
    StayDaysLeft();
    const int cards = edtIssueCards->text().toInt();
    m_results.clear();
    QList<QByteArray> written;
    for (int k = 0; k < cards; ++k) {
        TGuestCardRequest request;
        request.Rules = TStayRules::QuickDialog;
        request.RoomName = edtRoomName->text();
        request.Dates = m_dates;
        request.CardsWritten = written;
        m_results << IssueOneCard(request);
        ShowOutcome(m_results.last().Reason);
        if (!m_results.last().Serial.isEmpty()) written << m_results.last().Serial;
        m_dates.CheckIn = QDateTime::currentDateTime();
        ShowTimes();
    }
    if (RoomsChanged) RoomsChanged();
    edtRoomName->clear();
}

bool TfrmGuestCard::AskIssue() { return AskQuestion(IssueQuestion(kGuestCardType), mbOK | mbCancel, mbOK) == mbOK; }

TGuestIssueResult TfrmGuestCard::IssueOneCard(TGuestCardRequest request)
{
    constexpr int kAskedAgain = 3;  // a prompter that answers by itself would otherwise ask for ever
    TGuestIssueResult checked = CheckGuestCard(request);
    if (checked.Outcome != TIssueOutcome::Issued) return checked;
    request.Kind = checked.Kind;
    request.KindChecked = true;
    checked.Outcome = TIssueOutcome::Cancelled;
    if (!AskIssue()) return checked;
    // A card of this run still on the reader: the next one is asked for.
    for (int asked = 0; SameCardAgain(DeskCardReader(), request); ++asked) {
        ShowOutcome(TOutcome::Refused(QStringLiteral("CARD_MSG_3103"), {}, TMsgKind::Warning));
        if (asked == kAskedAgain || !AskIssue()) return checked;
    }
    return IssueGuestCard(DeskCardReader(), request);
}
