#include "pms/uPmsKeys.h"

#include "config/uLanguage.h"
#include "config/uSettings.h"
#include "db/udmMain.h"
#include "issuing/uCardOnReader.h"

#include <QDateTime>

namespace {
constexpr int kGuestNameLength = 20;  // as the guest panel takes it
const QString kTimeText = QStringLiteral("yyyy-MM-dd HH:mm:ss");

TKeyOutcome Refused(const TOutcome& why) { return KeyOutcome(TKeyStatus::Refused, why); }
TKeyOutcome Refused(const char* key) { return Refused(TOutcome::Refused(QLatin1String(key))); }
TKeyOutcome UnknownRoom()
{
    return KeyOutcome(TKeyStatus::UnknownRoom, TOutcome::Refused(QStringLiteral("PMS_MSG_3005")));
}

// The check-in of a stay that begins today (or began earlier) is now; a later one
// begins on its day at Gust.CheckInTime.
QDateTime CheckInOf(const TKeyRequest& r)
{
    // One reading of the clock serves both the comparison and the result, so a call around
    // midnight cannot mix two days.
    const QDateTime now = QDateTime::currentDateTime();
    if (r.Arrival <= now.date()) return now;
    const QTime at = QTime::fromString(Settings().CheckInTime, QStringLiteral("HH:mm:ss"));
    // A setting that does not read as HH:mm:ss falls back to midnight of the arrival day, so the
    // check-in stays a valid time.
    return QDateTime(r.Arrival, at.isValid() ? at : QTime(0, 0));
}

// ReadKeyRequest leaves DepartureTime invalid when the record has no DT; the check-out setting
// then fills in.
QTime DepartureTimeOf(const TKeyRequest& r) { return r.DepartureTime.isValid() ? r.DepartureTime : CheckOutTimeSetting(); }

// The end of the room's current stay: the latest check-out of its active guest cards.
bool CurrentStayEnd(const QString& roomCode, QDateTime* end)
{
    // The caller passes an invalid *end, and it stays invalid when no active row has a readable
    // expiry. That still returns true: false means only that the rows could not be read. Expiries
    // on the 3rd and the 5th give the 5th.
    QList<TGuestRow> rows;
    if (!ReadActiveGuests(roomCode, &rows)) return false;
    for (const TGuestRow& row : rows) {
        const QDateTime e = QDateTime::fromString(row.ExpireTime, kTimeText);
        if (e.isValid() && (!end->isValid() || e > *end)) *end = e;
    }
    return true;
}

// The room of a key record by its name: Ok, UR for an unknown room, NG when the
// query failed.
TKeyOutcome RoomNamed(const QString& name, TStayRoom* room)
{
    const TStoreAnswer<TFind> found = ReadStayRoomByName(name, room);
    switch (found) {
    case TFind::Found: return KeyOutcome(TKeyStatus::Ok);
    case TFind::Missing: return UnknownRoom();
    case TFind::Failed: break;
    }
    return Refused(found.Outcome());
}

// The answer of a guest card issued, checked or relet: Busy when the card was not
// written (the encoder or the card), NG with the stay code's reason otherwise.
TKeyOutcome IssueAnswer(const TGuestIssueResult& result)
{
    switch (result.Outcome) {
    case TIssueOutcome::Issued: return KeyOutcome(TKeyStatus::Ok);
    case TIssueOutcome::NotWritten: return KeyOutcome(TKeyStatus::Busy, result.Reason);
    default: break;
    }
    return Refused(result.Reason);
}

// The guest tab's card of the step: the room, the stay dates, the guest.
bool GuestRequestOf(const TKeyStep& step, const TStayRoom& room, TGuestCardRequest* out)
{
    const TKeyRequest& r = step.Request;
    TGuestCardRequest g;
    g.Rules = TStayRules::GuestTab;
    g.Kind = r.KeyType == TKeyType::New && step.Written == 0 ? TGuestCardKind::CheckIn : TGuestCardKind::Roommate;
    g.RoomPicked = true;
    g.RoomCode = room.RoomCode;
    g.Dates = StayFrom(CheckInOf(r));
    QDateTime end;
    if (r.Departure.isValid()) end = QDateTime(r.Departure, DepartureTimeOf(r));
    else if (!CurrentStayEnd(room.RoomCode, &end)) return false;
    // A duplicate of a room nobody stays in has no end: the stay code refuses it.
    if (end.isValid()) SetCheckOut(g.Dates, end);
    g.Guest.Name = r.GuestName.left(kGuestNameLength);
    g.Guest.Memo = r.Guest.Memo.isEmpty() ? r.Reservation : r.Guest.Memo;
    g.Guest.Sex = r.Guest.Sex;
    g.Guest.Age = r.Guest.Age;
    g.Guest.Consumption = r.Guest.Consumption;
    g.Guest.Passport = r.Guest.Passport;
    g.Guest.Nationality = r.Guest.Nationality;
    g.Guest.City = r.Guest.City;
    g.Guest.Address = r.Guest.Address;
    *out = g;
    return true;
}

TKeyOutcome StepRequest(const TKeyStep& step, TGuestCardRequest* request)
{
    TStayRoom room;
    const TKeyOutcome found = RoomNamed(step.Request.Room, &room);
    if (found.Status != TKeyStatus::Ok) return found;
    if (!GuestRequestOf(step, room, request)) return Refused(StatementFailure());
    return found;
}
}  // namespace

TKeyOutcome KeyOutcome(TKeyStatus status, const TOutcome& why)
{
    TKeyOutcome o;
    o.Status = status;
    // A refusal always says why: one whose outcome has no words of its own (a card the
    // encoder did not take without a warning of its own) says that no key was made.
    const bool unsaid = status != TKeyStatus::Ok && why.Text().trimmed().isEmpty();
    const TOutcome said = unsaid ? TOutcome::Failed(QStringLiteral("PMS_MSG_3009")) : why;
    o.Reason = said.Text();
    o.ReasonKey = said.Key();
    return o;
}

TPmsPrompter::TPmsPrompter(std::function<void(TMsgKind, const QString&)> log)
    : m_log(std::move(log)),
      m_previous(&Prompter())
{
    SetPrompter(this);
}

TPmsPrompter::~TPmsPrompter() { SetPrompter(m_previous); }

int TPmsPrompter::Message(const TMessageRequest& request)
{
    // The desk's questions and notes ("Put the card on the reader ...") are no news here.
    const bool problem = request.kind == TMsgKind::Error || request.kind == TMsgKind::Warning;
    if (m_log && problem)
        m_log(request.kind, request.text);
    if (request.kind != TMsgKind::Question) return mbOK;
    return (request.buttons & mbYes) ? mbYes : mbOK;
}

QString TPmsPrompter::FileName(const TFileRequest&) { return QString(); }

TKeyOutcome CheckNextKey(const TKeyStep& step)
{
    TGuestCardRequest request;
    const TKeyOutcome o = StepRequest(step, &request);
    if (o.Status != TKeyStatus::Ok) return o;
    return IssueAnswer(CheckGuestCard(request));
}

TKeyOutcome WriteNextKey(const TCardReader& reader, const TKeyStep& step)
{
    TGuestCardRequest request;
    const TKeyOutcome o = StepRequest(step, &request);
    if (o.Status != TKeyStatus::Ok) return o;
    const TGuestIssueResult issued = IssueGuestCard(reader, request);
    TKeyOutcome written = IssueAnswer(issued);
    if (written.Status != TKeyStatus::Ok) return written;
    written.Keys = 1;
    written.Made << TKeyMade{issued.CardNo, issued.SubNo, request.Dates.CheckOut()};
    written.LastSerial = SerialOnReader(reader);
    return written;
}

TKeyOutcome ModifyKey(const TCardReader& reader, const TKeyRequest& r)
{
    TStayRoom room;
    if (!r.Room.isEmpty()) {
        const TKeyOutcome found = RoomNamed(r.Room, &room);
        if (found.Status != TKeyStatus::Ok) return found;
    } else {
        const TStoreAnswer<TFind> found = RoomOfCardOnReader(reader, &room);
        if (found == TFind::Failed) return Refused(found.Outcome());
        if (found == TFind::Missing) return Refused("PMS_MSG_3006");
    }
    TPresentedGuestCard card;
    TOutcome why;
    switch (ReadPresentedGuestCard(reader, room, false, &card, &why)) {
    case TPresentedCard::Found: break;
    case TPresentedCard::ReadFailed: return KeyOutcome(TKeyStatus::Busy, why);
    default: return Refused(why);
    }
    // The days count from the stay's own check-in, as the guest tab shows it.
    const QDateTime checkIn = QDateTime::fromString(card.Row.CheckInTime, kTimeText);
    TStayDates dates = StayFrom(checkIn.isValid() ? checkIn : QDateTime::currentDateTime());
    SetCheckOut(dates, QDateTime(r.Departure, DepartureTimeOf(r)));
    const TGuestIssueResult relet = ReletGuestCard(reader, card, dates, false);
    if (relet.Outcome != TIssueOutcome::Issued) return Refused(relet.Reason);
    TKeyOutcome o = KeyOutcome(TKeyStatus::Ok);
    o.Keys = 1;
    o.Made << TKeyMade{card.CardNo, card.SubNo, dates.CheckOut()};
    o.LastSerial = SerialOnReader(reader);
    return o;
}

TKeyOutcome DeleteKeys(const TCardReader& reader, const TKeyRequest& r)
{
    TStayRoom room;
    const TKeyOutcome found = RoomNamed(r.Room, &room);
    if (found.Status != TKeyStatus::Ok) return found;
    QList<TGuestRow> guests;
    if (!ReadActiveGuests(room.RoomCode, &guests)) return Refused(StatementFailure());
    if (guests.isEmpty()) return Refused("CARD_MSG_3002");
    // Only a guest card of this room on the encoder is cleared; without one the room is
    // checked out all the same.
    TStayRoom cardRoom;
    const bool clear = r.ClearCard < 0 ? Settings().ClearCard : r.ClearCard == 1;
    const bool cardHere =
        clear && RoomOfCardOnReader(reader, &cardRoom) == TFind::Found && cardRoom.RoomCode == room.RoomCode;
    const TCheckOutResult out = CheckOutGuest(reader, room, -1, cardHere, true);
    if (out.Outcome != TCheckOutOutcome::CheckedOut) {
        if (out.Outcome == TCheckOutOutcome::NotCleared)
            return KeyOutcome(TKeyStatus::Busy, out.Reason);
        return Refused(out.Reason);
    }
    TKeyOutcome o = KeyOutcome(TKeyStatus::Ok);
    o.Keys = int(guests.size());
    return o;
}
