/*
 * Turns a key request into the stay operations of the guest tab and folds what comes back into a
 * TKeyOutcome. CheckNextKey and WriteNextKey share StepRequest, which looks up the room and builds
 * the guest card request anew for every key; ModifyKey and DeleteKeys work on the stay that is
 * already there. Every entry point clears the prompter first, so the text a refusal carries comes
 * from a box of that same call. The encoder must already be selected by the caller, since the card
 * operations take no encoder argument.
 */
#include "pms/uPmsKeys.h"

#include "config/uLanguage.h"
#include "config/uSettings.h"
#include "issuing/uCardOnReader.h"

#include <QDateTime>

namespace {
constexpr int kGuestNameLength = 20;  // as the guest panel takes it
const QString kTimeText = QStringLiteral("yyyy-MM-dd HH:mm:ss");

TKeyOutcome Outcome(TKeyStatus status, const QString& reason = QString())
{
    TKeyOutcome o;
    o.Status = status;
    o.Reason = reason;
    return o;
}

TKeyOutcome UnknownRoom() { return Outcome(TKeyStatus::UnknownRoom, LangText(QStringLiteral("PMS_MSG_3005"))); }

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

// Unknown and Failed are kept apart because they are answered differently: the first becomes UR,
// the second NG with the text of the last box.
enum class TRoomFind { Found, Unknown, Failed };

TRoomFind RoomNamed(const QString& name, TStayRoom* room)
{
    switch (ReadStayRoomByName(name, room)) {
    case TLookup::Found: return TRoomFind::Found;
    case TLookup::Missing: return TRoomFind::Unknown;
    case TLookup::Failed: break;
    }
    return TRoomFind::Failed;
}

// Must be called before another box or a Clear replaces the text. The reason is empty when no box
// came up.
TKeyOutcome Refused(TPmsPrompter& prompter) { return Outcome(TKeyStatus::Refused, prompter.LastText()); }

// The guest tab's card of the step: the room, the stay dates, the guest.
bool GuestRequestOf(const TKeyStep& step, const TStayRoom& room, TGuestCardRequest* out)
{
    const TKeyRequest& r = step.Request;
    TGuestCardRequest g;
    g.Rules = TStayRules::GuestTab;
    // Only the first key of a new stay checks the guest in. KT N with K# 3 gives CheckIn at
    // Written 0, then Roommate at 1 and 2; with KT D every key is a roommate card.
    g.Kind = r.KeyType == TKeyType::New && step.Written == 0 ? TGuestCardKind::CheckIn : TGuestCardKind::Roommate;
    g.RoomPicked = true;
    g.RoomCode = room.RoomCode;
    g.Dates = StayFrom(CheckInOf(r));
    QDateTime end;
    // A given GD wins, also for a duplicate. Without one the card ends with the room's current
    // stay; a new stay has its GD here, because ReadKeyRequest refuses it otherwise.
    if (r.Departure.isValid()) end = QDateTime(r.Departure, DepartureTimeOf(r));
    else if (!CurrentStayEnd(room.RoomCode, &end)) return false;
    // A duplicate of a room nobody stays in has no end: the stay code refuses it.
    if (end.isValid()) SetCheckOut(g.Dates, end);
    g.Guest.Name = r.GuestName.left(kGuestNameLength);
    g.Guest.Memo = r.Reservation;
    *out = g;
    return true;
}

// *request is filled only when the status is Ok. As the write builds it again instead of reusing
// the one from the check, it sees the room as it is when the card is finally put on.
TKeyOutcome StepRequest(const TKeyStep& step, TPmsPrompter& prompter, TGuestCardRequest* request)
{
    prompter.Clear();
    TStayRoom room;
    switch (RoomNamed(step.Request.Room, &room)) {
    case TRoomFind::Found: break;
    case TRoomFind::Unknown: return UnknownRoom();
    case TRoomFind::Failed: return Refused(prompter);
    }
    if (!GuestRequestOf(step, room, request)) return Refused(prompter);
    return Outcome(TKeyStatus::Ok);
}
}  // namespace

// The current prompter is taken in the initializer list, before SetPrompter replaces it; the other
// way round the destructor would restore this object.
TPmsPrompter::TPmsPrompter(std::function<void(const QString&)> log) : m_log(std::move(log)), m_previous(&Prompter())
{
    SetPrompter(this);
}

TPmsPrompter::~TPmsPrompter() { SetPrompter(m_previous); }

int TPmsPrompter::Message(const TMessageRequest& request)
{
    if (m_log) m_log(request.text);
    // A question is logged but leaves m_last alone, so it neither becomes a refusal's reason nor
    // wipes one kept before it.
    if (request.kind != TMsgKind::Question) {
        m_last = request.text;
        return mbOK;
    }
    return (request.buttons & mbYes) ? mbYes : mbOK;
}

QString TPmsPrompter::FileName(const TFileRequest&) { return QString(); }

TKeyOutcome CheckNextKey(const TKeyStep& step, TPmsPrompter& prompter)
{
    TGuestCardRequest request;
    TKeyOutcome o = StepRequest(step, prompter, &request);
    if (o.Status != TKeyStatus::Ok) return o;
    if (CheckGuestCard(request).Outcome != TIssueOutcome::Issued) return Refused(prompter);
    return o;
}

TKeyOutcome WriteNextKey(const TKeyStep& step, TPmsPrompter& prompter)
{
    TGuestCardRequest request;
    TKeyOutcome o = StepRequest(step, prompter, &request);
    if (o.Status != TKeyStatus::Ok) return o;
    // A card that could not be written is BY, any other failure NG. Keys is 1 for this key alone;
    // the running count is TKeyStep::Written.
    switch (IssueGuestCard(request).Outcome) {
    case TIssueOutcome::Issued:
        o.Keys = 1;
        o.LastSerial = SerialOnReader();
        return o;
    case TIssueOutcome::NotWritten: return Outcome(TKeyStatus::Busy, prompter.LastText());
    default: break;
    }
    return Refused(prompter);
}

TKeyOutcome ModifyKey(const TKeyRequest& r, TPmsPrompter& prompter)
{
    prompter.Clear();
    TStayRoom room;
    if (!r.Room.isEmpty()) {
        switch (RoomNamed(r.Room, &room)) {
        case TRoomFind::Found: break;
        case TRoomFind::Unknown: return UnknownRoom();
        case TRoomFind::Failed: return Refused(prompter);
        }
    } else {
        // A KM may come without RN: the room is then the one the card on the encoder belongs to.
        const TLookup found = RoomOfCardOnReader(&room);
        if (found == TLookup::Failed) return Refused(prompter);
        if (found == TLookup::Missing) return Outcome(TKeyStatus::Refused, LangText(QStringLiteral("PMS_MSG_3006")));
    }
    TPresentedGuestCard card;
    switch (ReadPresentedGuestCard(room, false, &card)) {
    case TPresentedCard::Found: break;
    case TPresentedCard::ReadFailed: return Outcome(TKeyStatus::Busy, prompter.LastText());
    default: return Refused(prompter);
    }
    // The days count from the stay's own check-in, as the guest tab shows it.
    const QDateTime checkIn = QDateTime::fromString(card.Row.CheckInTime, kTimeText);
    TStayDates dates = StayFrom(checkIn.isValid() ? checkIn : QDateTime::currentDateTime());
    // Departure is valid here, because ReadKeyRequest refuses a KM without GD.
    SetCheckOut(dates, QDateTime(r.Departure, DepartureTimeOf(r)));
    if (ReletGuestCard(card, dates, false).Outcome != TIssueOutcome::Issued) return Refused(prompter);
    TKeyOutcome o = Outcome(TKeyStatus::Ok);
    o.Keys = 1;
    o.LastSerial = SerialOnReader();
    return o;
}

TKeyOutcome DeleteKeys(const TKeyRequest& r, TPmsPrompter& prompter)
{
    prompter.Clear();
    TStayRoom room;
    switch (RoomNamed(r.Room, &room)) {
    case TRoomFind::Found: break;
    case TRoomFind::Unknown: return UnknownRoom();
    case TRoomFind::Failed: return Refused(prompter);
    }
    // The rows are read before the check-out, since their number becomes K# and the check-out ends
    // these stays.
    QList<TGuestRow> guests;
    if (!ReadActiveGuests(room.RoomCode, &guests)) return Refused(prompter);
    if (guests.isEmpty()) return Outcome(TKeyStatus::Refused, LangText(QStringLiteral("CARD_MSG_3002")));
    // Only a guest card of this room on the encoder is cleared; without one the room is
    // checked out all the same.
    TStayRoom cardRoom;
    // With ClearCard off the reader is not asked at all. A card of another room leaves cardHere
    // false, so it is not cleared.
    const bool cardHere = Settings().ClearCard && RoomOfCardOnReader(&cardRoom) == TLookup::Found
                          && cardRoom.RoomCode == room.RoomCode;
    const TCheckOutResult out = CheckOutGuest(room, -1, cardHere, true);
    if (out.Outcome != TCheckOutOutcome::CheckedOut) {
        if (out.Outcome == TCheckOutOutcome::NotCleared) return Outcome(TKeyStatus::Busy, prompter.LastText());
        return Refused(prompter);
    }
    TKeyOutcome o = Outcome(TKeyStatus::Ok);
    o.Keys = int(guests.size());
    return o;
}
