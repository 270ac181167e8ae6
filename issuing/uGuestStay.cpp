#include "issuing/uGuestStay.h"

#include "card/layout/uCardEncoder.h"
#include "card/layout/uCardFields.h"
#include "card/layout/uCardImage.h"
#include "card/store/uCardOperations.h"
#include "card/store/uCardStore.h"
#include "card/uCardDevice.h"
#include "cipher/uCipher.h"
#include "config/uGlobals.h"
#include "config/uLanguage.h"
#include "config/uSettings.h"
#include "db/uOperatorLog.h"
#include "db/udmMain.h"
#include "issuing/uCardJobLog.h"
#include "issuing/uCardJournal.h"
#include "issuing/uCardKinds.h"
#include "issuing/uCardOnReader.h"

#include <chrono>
#include <cstring>
#include <thread>

namespace {
constexpr int kGuestNumberFloor = 40000;  // the guest tab's stays start above it
constexpr int kWritePauseMs = 100;
constexpr uint8_t kCheckedOutFill = 13;
const QString kTimeText = QStringLiteral("yyyy-MM-dd HH:mm:ss");

// A refusal shown as a warning, and one shown as information.
TOutcome Warn(const char* key) { return TOutcome::Refused(QLatin1String(key), {}, TMsgKind::Warning); }
TOutcome Inform(const char* key) { return TOutcome::Refused(QLatin1String(key)); }

// The guest card's messages name the card type.
TOutcome GuestRefusal(const char* key) { return TOutcome::Refused(QLatin1String(key), CardMessageArgs(kGuestCardType)); }
TOutcome GuestFailure(const char* key) { return TOutcome::Failed(QLatin1String(key), CardMessageArgs(kGuestCardType)); }
TOutcome GuestIssued() { return TOutcome::Done(QStringLiteral("CARD_MSG_0048"), CardMessageArgs(kGuestCardType)); }

TGuestIssueResult Result(TIssueOutcome outcome, const TGuestCardRequest* request = nullptr)
{
    TGuestIssueResult r;
    r.Outcome = outcome;
    if (request) r.Kind = request->Kind;
    return r;
}

// The result's outcome and reason together.
const TGuestIssueResult& Set(TGuestIssueResult& result, TIssueOutcome outcome, const TOutcome& reason)
{
    result.Outcome = outcome;
    result.Reason = reason;
    return result;
}

TIssueOutcome IssueOutcomeOf(const TOutcome& o)
{
    switch (o.Kind()) {
    case TOutcomeKind::Done: return TIssueOutcome::Issued;
    case TOutcomeKind::Refused: return TIssueOutcome::Refused;
    case TOutcomeKind::Failed: break;
    }
    return TIssueOutcome::Failed;
}

// The guest tab's checks of the room before a card (Issue steps 1 to 4). The
// apartment and common door warnings and the booked room's information may both
// appear, as the tab always asks for the booking too.
TOutcome GuestTabAccepts(const TStayRoom& room, bool groupMode, const TStayDates& dates)
{
    TOutcome door;
    if (room.InnerApartmentRoom()) door = Warn("CARD_MSG_0049");
    else if (room.LockType == 2) door = Warn("CARD_MSG_0050");
    if (!groupMode && room.Status == rsBooked) return Inform("CARD_MSG_1022").Preceded(door);
    if (!door.IsDone()) return door;
    if (room.Status >= rsReserve) return Warn("CARD_MSG_0051");
    if (!dates.EndsAfterCheckIn()) return Warn("CARD_MSG_0076");
    return TOutcome();
}

// The quick dialog's checks (IssueOneGuestCard steps 1 to 4), each ending the card.
TOutcome QuickDialogAccepts(const TStayRoom& room)
{
    if (room.LockType == 2) return Warn("CARD_MSG_0050");
    if (room.Status >= rsReserve) return Warn("CARD_MSG_0051");
    if (room.Status == rsBooked) return Warn("CARD_MSG_1000");
    if (room.InnerApartmentRoom()) return Warn("CARD_MSG_0049");
    return TOutcome();
}

// Why the room's update refused the card: its status as it is now.
TOutcome ExplainRoomRefusal(const TStayRoom& before, TStayRules rules)
{
    TStayRoom now;
    const TFind found = ReadStayRoomByCode(before.RoomCode, &now);
    if (found == TFind::Failed) return StatementFailure();
    if (found == TFind::Missing) return Inform("DB_MSG_0080");
    if (now.Status == rsBooked) return rules == TStayRules::GuestTab ? Inform("CARD_MSG_1022") : Warn("CARD_MSG_1000");
    return Warn("CARD_MSG_0051");
}

// The room of the request, with the rules' checks.
TOutcome RoomOfRequest(const TGuestCardRequest& request, TStayRoom* room)
{
    if (request.Rules == TStayRules::GuestTab) {
        if (!request.RoomPicked || request.RoomCode.trimmed().isEmpty()) return Inform("CARD_MSG_0055");
        const TFind found = ReadStayRoomByCode(request.RoomCode.trimmed(), room);
        if (found == TFind::Failed) return StatementFailure();
        if (found == TFind::Missing) return Inform("CARD_MSG_0055");
        return GuestTabAccepts(*room, request.GroupMode, request.Dates);
    }
    const TFind found = ReadStayRoomByName(request.RoomName, room);
    if (found == TFind::Failed) return StatementFailure();
    if (found == TFind::Found) {
        const TOutcome accepted = QuickDialogAccepts(*room);
        if (!accepted.IsDone()) return accepted;
    }
    if (!request.Dates.EndsAfterCheckIn()) return Warn("CARD_MSG_0076");
    if (found == TFind::Missing) return Inform("DB_MSG_0080");
    return TOutcome();
}

TCardInfo GuestCardInfoOf(const TGuestCardRequest& request, const TStayRoom& room, const TCardNumbers& numbers)
{
    TCardInfo info;
    info.SysCode = CurrentSystemCode();
    info.CardType = kGuestCardType;
    info.CardNo = numbers.CardNo;
    info.SubNo = numbers.SubNo;
    info.CardTime = request.Dates.CheckOut();
    info.RoomCode = room.RoomCode;
    info.LockNo = room.LockNo;
    // Apartment doors go on the card only for a room of lock type 1 whose apartments were chosen;
    // otherwise the defaults of TCardInfo stand.
    if (room.LockType == 1 && request.ApartmentsChosen) {
        info.ApartFirst = request.ApartFirst;
        info.ApartLast = request.ApartLast;
    }
    info.DrinkCount = request.Rules == TStayRules::GuestTab ? request.DrinkCount : 3;
    return info;
}

TEncodedCard EncodeGuest(const TGuestCardRequest& request, const TCardInfo& info)
{
    TCardFrameChoices choices = request.Choices;
    choices.CheckInTime = request.Dates.CheckIn;
    if (request.Rules == TStayRules::GuestTab) return EncodeCardFromStore(info, choices);
    return EncodeGuestCardFromStore(info, choices);
}

TGuestRow GuestRowOf(const TGuestCardRequest& request, const TCardInfo& info)
{
    const bool tab = request.Rules == TStayRules::GuestTab;
    const TGuestDetails& g = request.Guest;
    TGuestRow row;
    row.CardType = kGuestCardType;
    row.CardNo = info.CardNo;
    row.SubNo = info.SubNo;
    row.RoomCode = info.RoomCode;
    row.EmpName = tab ? g.Name : QStringLiteral("  ");
    row.ApartmentStart = QString::number(info.ApartFirst);
    row.ApartmentEnd = QString::number(info.ApartLast);
    row.ExpireTime = info.CardTime.toString(kTimeText);
    // Every card carries the operator who issued it (the quick dialog's too).
    row.OperCode = Globals().CurrentOperatorCode;
    row.OperTime = NowText();
    row.Consumption = g.Consumption;
    row.CheckInTime = tab ? request.Dates.CheckIn.toString(kTimeText) : NowText();
    row.Days = request.Dates.Days;
    row.Sex = g.Sex;
    row.Age = g.Age;
    row.Passport = g.Passport;
    row.Nationality = g.Nationality;
    row.City = g.City;
    row.Address = g.Address;
    row.Memo = g.Memo;
    return row;
}

// A card written whose row could not be confirmed must not open anything: cleared
// with the job's keys, which work when the database has gone.
TOutcome ClearUnconfirmedCard(const TCardReader& reader, const TSystemKeys& keys)
{
    const TCardResult cleared = WriteCard(reader, EncodeClearedCard(0xFF), keys);
    return cleared.Explained(GuestFailure(cleared.Ok() ? "CARD_MSG_0085" : "CARD_MSG_0086"));
}

// The keys of a job, read once at its start.
bool ReadJobKeys(TSystemKeys* keys) { return ReadSystemKeys(*keys) == TCardStoreRead::Read; }

// A stop of the tests at a boundary, as a dead program: the job ends with nothing more done.
bool Stopped(TJournalStep step) { return JournalStopsAt(step); }

void PauseBeforeWrite()
{
    std::this_thread::sleep_for(std::chrono::microseconds(static_cast<int64_t>(kWritePauseMs * 1000 * CardPauseScale())));
}

// The guest state of the room as it is read now (under the numbering lock, as it
// stands for good): another desk may have checked a guest in or out since the card
// was prepared. Numbers the card and checks the stay limit.
// decideKind: the quick dialog's rule, a check-in card when nobody stays, else a
// roommate card; otherwise *kind stands (and a stale one is refused).
// again: the second look, under the lock after the operator confirmed: a guest found
// only now was checked in by another desk meanwhile.
TOutcome CheckAndNumber(const TGuestCardRequest& request, const TStayRoom& room, bool decideKind, bool again,
                        TGuestCardKind* kind, TCardNumbers* next)
{
    TRoomStay stay;
    if (!ReadRoomStay(room.RoomCode, &stay)) return StatementFailure();
    if (decideKind) *kind = stay.Active > 0 ? TGuestCardKind::Roommate : TGuestCardKind::CheckIn;
    if (*kind == TGuestCardKind::CheckIn && stay.Active > 0) return Inform(again ? "CARD_MSG_3001" : "CARD_MSG_3004");
    if (*kind == TGuestCardKind::Roommate && stay.Active == 0) return Inform("CARD_MSG_3002");
    *next = NextGuestCardNumbers(stay, request.Rules, *kind);
    return GuestCardLimitReached(stay, *next) ? GuestRefusal("CARD_MSG_0040") : TOutcome();
}

// The operator log's rows of a check-in or roommate card.
TStoreResult LogGuestCard(const TGuestCardRequest& request, const TStayRoom& room, TGuestCardKind kind, const TCardNumbers& n)
{
    const QString no = QString::number(n.CardNo);
    const QString sub = QString::number(n.SubNo);
    const TStoreResult stay = kind == TGuestCardKind::CheckIn
                          ? WriteOperatorLog(QStringLiteral("LOG_0012"), {room.RoomName, no, request.Guest.Name})
                          : WriteOperatorLog(QStringLiteral("LOG_0013"), {room.RoomName, no, sub, request.Guest.Name});
    return stay && LogCardWritten(kGuestCardType, n.CardNo, n.SubNo, room.RoomName);
}

// Whether the room takes the guest as its status stands now (the status check of
// OccupyRoom, before the card is written).
TOutcome RoomStillTakesGuest(const TStayRoom& before, const TGuestCardRequest& request)
{
    TStayRoom now;
    const TFind found = ReadStayRoomByCode(before.RoomCode, &now);
    if (found == TFind::Failed) return StatementFailure();
    const bool takes = found == TFind::Found
                       && (now.Status == rsClean || now.Status == rsDirty || now.Status == rsOccupied
                           || (request.GroupMode && now.Status == rsBooked));
    return takes ? TOutcome() : ExplainRoomRefusal(before, request.Rules);
}

// The group's rows of the card tried under the lock and taken back at once: a card the
// group refuses (a room cancelled or booked by another desk) is refused before it is
// written. They are written for good when the card is confirmed.
TOutcome TryGroupRows(const TGuestCardRequest& request, const TStayRoom& room)
{
    if (request.GroupStep.isEmpty()) return TOutcome();
    if (!RunSQL(QStringLiteral("savepoint zv_group_trial"))) return StatementFailure();
    const TOutcome tried = RunGroupStep(request.GroupStep, room.RoomCode);
    if (!RunSQL(QStringLiteral("rollback to savepoint zv_group_trial"))) return StatementFailure();
    return tried;
}

// The reservation: under the lock the stay is checked again, the card numbered and
// encoded, its row stored as being written (no guest stays yet, the room unchanged);
// committed at once.
TOutcome ReserveGuestCard(const TGuestCardRequest& request, const TStayRoom& room, TGuestCardKind* kind,
                          TEncodedCard* card, TPendingCard* pending)
{
    TTransaction transaction(TTransactionLock::Write);
    if (!transaction.Active() || !LockCardNumbering(kGuestCardType)) return StatementFailure();
    TCardNumbers next;
    const TOutcome numbered = CheckAndNumber(request, room, false, true, kind, &next);
    if (!numbered.IsDone()) return numbered;
    const TOutcome takes = RoomStillTakesGuest(room, request);
    if (!takes.IsDone()) return takes;
    const TOutcome grouped = TryGroupRows(request, room);
    if (!grouped.IsDone()) return grouped;
    const TCardInfo info = GuestCardInfoOf(request, room, next);
    *card = EncodeGuest(request, info);
    if (!card->Ok) return GuestRefusal("CARD_MSG_0089").Preceded(card->Failure);
    TGuestRow row = GuestRowOf(request, info);
    row.WriteState = wsBeingWritten;
    row.WriteGroup = request.GroupStep;
    if (!InsertGuestRow(row)) return StatementFailure();
    if (const TStoreResult found = ReservedCardIndex(kGuestCardType, next.CardNo, next.SubNo, room.RoomCode, &pending->CardIndex); !found)
        return found;
    if (!transaction.Commit()) return StatementFailure();
    pending->State = wsBeingWritten;
    pending->CardType = kGuestCardType;
    pending->CardNo = next.CardNo;
    pending->SubNo = next.SubNo;
    pending->RoomCode = room.RoomCode;
    pending->RoomName = room.RoomName;
    pending->GroupStep = request.GroupStep;
    return TOutcome();
}

// The confirmation: the stay begins and the room takes the guest, the group's rows
// (a group that no longer takes the card loses them alone: the card is written and
// keeps its row, and the warning is said), the operator log.
TOutcome ConfirmGuestCard(const TGuestCardRequest& request, const TStayRoom& room, TGuestCardKind kind,
                          const TPendingCard& pending, TOutcome* groupWarning)
{
    TTransaction transaction(TTransactionLock::Write);
    if (!transaction.Active()) return StatementFailure();
    const TOutcome confirmed = ConfirmCardRowInTransaction(pending);
    if (!confirmed.IsDone()) return confirmed;
    *groupWarning = confirmed;
    if (!LogGuestCard(request, room, kind, {pending.CardNo, pending.SubNo})) return StatementFailure();
    if (Stopped(TJournalStep::BeforeConfirm)) return JournalStopped();
    return transaction.Commit() ? TOutcome() : StatementFailure();
}

// Reserve, write outside any lock with the job's keys, confirm.
TGuestIssueResult WriteAndStoreGuestCard(const TCardReader& reader, const TGuestCardRequest& request,
                                         const TStayRoom& room, TGuestCardKind kind)
{
    TGuestIssueResult result = Result(TIssueOutcome::Failed, &request);
    result.Kind = kind;
    result.RoomCode = room.RoomCode;
    TSystemKeys keys;
    if (!ReadJobKeys(&keys)) return Set(result, TIssueOutcome::Failed, StatementFailure());
    TEncodedCard card;
    TPendingCard pending;
    const TOutcome reserved = ReserveGuestCard(request, room, &kind, &card, &pending);
    result.Kind = kind;
    if (!reserved.IsDone()) return Set(result, IssueOutcomeOf(reserved), reserved);
    result.CardNo = pending.CardNo;
    result.SubNo = pending.SubNo;
    if (Stopped(TJournalStep::Reserved)) return Set(result, TIssueOutcome::Failed, JournalStopped());
    if (const TCardResult written = WriteCard(reader, card.Image, keys); !written.Ok()) {
        const TOutcome withdrawn = WithdrawReservation(pending);
        return Set(result, TIssueOutcome::NotWritten,
                   written.Explained(withdrawn.IsDone() ? GuestRefusal("CARD_MSG_0047") : withdrawn));
    }
    if (Stopped(TJournalStep::Written)) return Set(result, TIssueOutcome::Failed, JournalStopped());
    TOutcome groupWarning;
    const TOutcome confirmed = ConfirmGuestCard(request, room, kind, pending, &groupWarning);
    if (confirmed.Key() == JournalStopped().Key()) return Set(result, TIssueOutcome::Failed, confirmed);
    if (!confirmed.IsDone()) return Set(result, TIssueOutcome::CommitFailed, ClearUnconfirmedCard(reader, keys));
    return Set(result, TIssueOutcome::Issued, GuestIssued().Preceded(groupWarning));
}

// The blocks of a card read that a relet writes back: 0, 1, 2 and the lift area.
QByteArray KeptBlocks(const TCardImage& read)
{
    QByteArray blocks(reinterpret_cast<const char*>(read.Block(0)), 3 * kBlockSize);
    const int lift = Settings().LiftSector;
    if (ValidLiftSector(lift)) blocks += QByteArray(reinterpret_cast<const char*>(read.Block(lift)), 3 * kBlockSize);
    return blocks;
}

// The image of a relet: the card's blocks as read, the new end in the header (and in
// the lift area's copy of it), checksums recomputed.
TCardImage ReletImage(const QByteArray& blocks, const QDateTime& checkOut)
{
    TCardImage image;
    std::memcpy(image.Block(0), blocks.constData(), 3 * kBlockSize);
    uint8_t* header = image.Block(0);
    const QByteArray oldHeader = blocks.left(kBlockSize);
    PutCardTime(header + 6, checkOut, 5);
    header[15] = CardChecksum(header, 15);
    const int lift = Settings().LiftSector;
    if (blocks.size() < 6 * kBlockSize || !ValidLiftSector(lift)) return image;
    std::memcpy(image.Block(lift), blocks.constData() + 3 * kBlockSize, 3 * kBlockSize);
    if (std::memcmp(image.Block(lift), oldHeader.constData(), kBlockSize) == 0)
        std::memcpy(image.Block(lift), header, kBlockSize);
    return image;
}

TCheckOutResult CheckOutResult(TCheckOutOutcome outcome, int left = 0, const TOutcome& reason = TOutcome())
{
    TCheckOutResult r;
    r.Outcome = outcome;
    r.GuestsLeft = left;
    r.Reason = reason;
    return r;
}

TCheckOutResult CheckOutFailed() { return CheckOutResult(TCheckOutOutcome::Failed, 0, StatementFailure()); }

int ActiveGuestCount(const QString& roomCode)
{
    QList<TGuestRow> rows;
    return ReadActiveGuests(roomCode, &rows) ? int(rows.size()) : 0;
}
}  // namespace

TCardNumbers NextGuestCardNumbers(const TRoomStay& stay, TStayRules rules, TGuestCardKind kind)
{
    if (kind == TGuestCardKind::Roommate) return NextCardNumbers(stay.Max, false);
    TCardNumbers top = stay.Max;
    if (rules == TStayRules::GuestTab && top.CardNo <= kGuestNumberFloor) top.CardNo = kGuestNumberFloor + 1;
    return NextCardNumbers(top, true);
}

TStoreAnswer<TNumberRead> NextGuestCardNumbers(const QString& roomCode, TStayRules rules, TGuestCardKind kind, TCardNumbers* next)
{
    TRoomStay stay;
    if (!ReadRoomStay(roomCode, &stay)) return TNumberRead::Failed;
    *next = NextGuestCardNumbers(stay, rules, kind);
    return TNumberRead::Read;
}

bool GuestCardLimitReached(const TRoomStay& stay, const TCardNumbers& next)
{
    const int count = next.CardNo == stay.Max.CardNo ? stay.ActiveAtTop : 0;
    const int limit = Settings().GuestCard;
    return !CardNumbersFit(next) || (count > 0 && (count >= limit || next.SubNo >= limit));
}

namespace {
// IssueGuestCard up to the confirmation: the room's checks, the stay and its limit,
// the encoding. Issued when the card may be written.
TGuestIssueResult CheckBeforeWrite(const TGuestCardRequest& request, TStayRoom* room)
{
    TGuestIssueResult result = Result(TIssueOutcome::Refused, &request);
    const TOutcome accepted = RoomOfRequest(request, room);
    if (!accepted.IsDone()) return Set(result, IssueOutcomeOf(accepted), accepted);
    // As the rows stand now: a card refused by the stay or its limit is refused before
    // the operator puts a card on the reader. The quick dialog's kind is decided here
    // and kept under the lock.
    TGuestCardKind kind = request.Kind;
    result.RoomCode = room->RoomCode;
    TCardNumbers next;
    const bool decideKind = request.Rules == TStayRules::QuickDialog && !request.KindChecked;
    const TOutcome numbered = CheckAndNumber(request, *room, decideKind, request.KindChecked, &kind, &next);
    result.Kind = kind;
    Set(result, IssueOutcomeOf(numbered), numbered);
    if (!numbered.IsDone()) return result;
    result.CardNo = next.CardNo;
    result.SubNo = next.SubNo;
    if (const TEncodedCard card = EncodeGuest(request, GuestCardInfoOf(request, *room, next)); !card.Ok)
        Set(result, TIssueOutcome::Refused, GuestRefusal("CARD_MSG_0089").Preceded(card.Failure));
    return result;
}
}  // namespace

// Runs the checks of an issue with their boxes, but asks for no confirmation, stores nothing and
// writes no card; the numbers in the result are not reserved.
TGuestIssueResult CheckGuestCard(const TGuestCardRequest& request)
{
    TStayRoom room;
    return CheckBeforeWrite(request, &room);
}

bool SameCardAgain(const TCardReader& reader, const TGuestCardRequest& request)
{
    if (request.CardsWritten.isEmpty()) return false;
    const QByteArray serial = SerialOnReader(reader);
    return !serial.isEmpty() && request.CardsWritten.contains(serial);
}

TGuestIssueResult IssueGuestCard(const TCardReader& reader, const TGuestCardRequest& request)
{
    TStayRoom room;
    TGuestIssueResult result = CheckBeforeWrite(request, &room);
    if (result.Outcome != TIssueOutcome::Issued) return result;
    if (SameCardAgain(reader, request)) return Set(result, TIssueOutcome::Refused, Warn("CARD_MSG_3103"));
    result = WriteAndStoreGuestCard(reader, request, room, result.Kind);
    if (result.Outcome == TIssueOutcome::Issued && request.Rules == TStayRules::QuickDialog) result.Serial = SerialOnReader(reader);
    return result;
}

TPresentedCard ReadPresentedGuestCard(const TCardReader& reader, const TStayRoom& room, bool checkOut,
                                      TPresentedGuestCard* card, TOutcome* why)
{
    const auto refused = [why](TPresentedCard presented, const TOutcome& reason) {
        *why = reason;
        return presented;
    };
    *why = TOutcome();
    TCardImage read;
    if (const TCardResult r = ReadCardWithStoredKeys(reader, kReadOrdinary, true, read); !r.Ok())
        return refused(TPresentedCard::ReadFailed, r.Explained(Warn("CARD_MSG_0070")));
    const uint8_t* header = read.Block(0);
    // A damaged header is no guest card: a relet must not make it valid again.
    if (header[2] != kGuestCardType || CardChecksum(header, 15) != header[15])
        return refused(TPresentedCard::NotGuestCard, Warn("CARD_MSG_0084"));
    card->CardNo = ReadBE16(header + 3);
    card->SubNo = header[5];
    card->LockNo = ReadBE16(header + 11);
    if (card->LockNo != room.LockNo)
        return refused(TPresentedCard::OtherRoom, Warn(checkOut ? "CARD_MSG_0077" : "CARD_MSG_0075"));
    card->Blocks = KeptBlocks(read);
    // A job on this card left by a program that died is settled by the card first, as
    // the card check would: its row would otherwise refuse the job as if the guest had gone.
    if (const TOutcome settled = SettleReadCard(header); settled.Kind() == TOutcomeKind::Failed)
        return refused(TPresentedCard::Failed, settled);
    QList<TGuestRow> rows;
    if (!ReadActiveGuests(room.RoomCode, &rows)) return refused(TPresentedCard::Failed, StatementFailure());
    for (const TGuestRow& row : rows)
        if (row.CardNo == card->CardNo && row.SubNo == card->SubNo) {
            card->Row = row;
            return TPresentedCard::Found;
        }
    return refused(TPresentedCard::NoStay, Inform("CARD_MSG_3003"));
}

TOutcome CheckRelet(const TPresentedGuestCard& card, const TStayDates& dates, bool groupMode)
{
    TStayRoom room;
    const TFind found = ReadStayRoomByCode(card.Row.RoomCode, &room);
    if (found == TFind::Failed) return StatementFailure();
    if (found == TFind::Missing) return Inform("CARD_MSG_0055");
    return GuestTabAccepts(room, groupMode, dates);
}

TGuestIssueResult ReletGuestCard(const TCardReader& reader, const TPresentedGuestCard& card, const TStayDates& dates,
                                 bool groupMode)
{
    TGuestIssueResult result;
    result.CardNo = card.CardNo;
    result.SubNo = card.SubNo;
    result.RoomCode = card.Row.RoomCode;
    result.Kind = TGuestCardKind::Roommate;
    const TOutcome accepted = CheckRelet(card, dates, groupMode);
    if (!accepted.IsDone()) return Set(result, IssueOutcomeOf(accepted), accepted);
    TStayRoom room;
    if (ReadStayRoomByCode(card.Row.RoomCode, &room) != TFind::Found) return Set(result, TIssueOutcome::Failed, StatementFailure());
    TSystemKeys keys;
    if (!ReadJobKeys(&keys)) return Set(result, TIssueOutcome::Failed, StatementFailure());
    const QString end = dates.CheckOut().toString(kTimeText);
    TPendingCard pending;
    pending.CardIndex = card.Row.CardIndex;
    pending.State = wsReletting;
    pending.CardType = card.Row.CardType;
    pending.CardNo = card.CardNo;
    pending.SubNo = card.SubNo;
    pending.RoomCode = room.RoomCode;
    pending.Detail = dates.Days;
    pending.WriteExpire = end;
    {
        TTransaction transaction(TTransactionLock::Write);
        if (!transaction.Active() || !LockCardNumbering(kGuestCardType)) return Set(result, TIssueOutcome::Failed, StatementFailure());
        const int marked = MarkCardRow(card.Row.CardIndex, wsReletting, dates.Days, end, true);
        if (marked < 0) return Set(result, TIssueOutcome::Failed, StatementFailure());
        if (marked == 0) return Set(result, TIssueOutcome::Refused, Inform("CARD_MSG_3003"));
        if (!transaction.Commit()) return Set(result, TIssueOutcome::Failed, StatementFailure());
    }
    if (Stopped(TJournalStep::Reserved)) return Set(result, TIssueOutcome::Failed, JournalStopped());
    if (const TCardResult written = WriteCard(reader, ReletImage(card.Blocks, dates.CheckOut()), keys); !written.Ok()) {
        const TOutcome withdrawn = WithdrawReservation(pending);
        return Set(result, TIssueOutcome::NotWritten,
                   written.Explained(withdrawn.IsDone() ? GuestRefusal("CARD_MSG_0047") : withdrawn));
    }
    if (Stopped(TJournalStep::Written)) return Set(result, TIssueOutcome::Failed, JournalStopped());
    TOutcome confirmed;
    {
        TTransaction transaction(TTransactionLock::Write);
        confirmed = transaction.Active() ? ConfirmCardRowInTransaction(pending) : StatementFailure();
        if (confirmed.IsDone()
            && (!WriteOperatorLog(QStringLiteral("LOG_0014"), {room.RoomName, QString::number(card.CardNo), QString::number(card.SubNo), end})
                || !LogCardWritten(kGuestCardType, card.CardNo, card.SubNo, room.RoomName)))
            confirmed = StatementFailure();
        if (confirmed.IsDone() && Stopped(TJournalStep::BeforeConfirm)) return Set(result, TIssueOutcome::Failed, JournalStopped());
        if (confirmed.IsDone() && !transaction.Commit()) confirmed = StatementFailure();
    }
    if (!confirmed.IsDone()) {
        // The card carries the new end but its row does not: put the old end back.
        const QDateTime oldEnd = CardTimeOf(reinterpret_cast<const uint8_t*>(card.Blocks.constData()) + 6, 5);
        const TCardResult restored = WriteCard(reader, ReletImage(card.Blocks, oldEnd), keys);
        return Set(result, TIssueOutcome::CommitFailed,
                   restored.Explained(GuestFailure(restored.Ok() ? "CARD_MSG_0085" : "CARD_MSG_0086")));
    }
    return Set(result, TIssueOutcome::Issued, GuestIssued());
}

TCheckOutResult CheckOutGuest(const TCardReader& reader, const TStayRoom& room, int currentIndex)
{
    return CheckOutGuest(reader, room, currentIndex, Settings().ClearCard, Settings().CheckOutAll);
}

TCheckOutPlan PlanCheckOut(const TCardReader& reader, const TStayRoom& room, int currentIndex, bool clearCard,
                           bool checkOutAll)
{
    TCheckOutPlan plan;
    plan.Room = room;
    plan.ClearCard = clearCard;
    plan.CheckOutAll = checkOutAll;
    const auto ends = [&plan](TCheckOutOutcome outcome, const TOutcome& why = TOutcome()) {
        plan.Result = CheckOutResult(outcome, int(plan.Rows.size()), why);
        return plan;
    };
    if (!ReadActiveGuests(room.RoomCode, &plan.Rows)) return ends(TCheckOutOutcome::Failed, StatementFailure());
    if (plan.Rows.isEmpty()) return ends(TCheckOutOutcome::NoGuests);
    plan.Current = currentIndex >= 0 && currentIndex < plan.Rows.size() ? plan.Rows.at(currentIndex) : plan.Rows.last();
    if (clearCard) {
        // The card is read first, so that the question names the guest it belongs to.
        TOutcome why;
        const TPresentedCard presented = ReadPresentedGuestCard(reader, room, true, &plan.Card, &why);
        if (presented != TPresentedCard::Found)
            return ends(presented == TPresentedCard::Failed ? TCheckOutOutcome::Failed : TCheckOutOutcome::CardRefused, why);
        plan.Current = plan.Card.Row;
    }
    plan.Question = checkOutAll ? LangFormat(LangText(QStringLiteral("CARD_MSG_3102")), {room.RoomName, QString::number(plan.Rows.size())})
                                : LangFormat(LangText(QStringLiteral("CARD_MSG_3101")),
                                             {plan.Current.EmpName.trimmed(), QString::number(plan.Current.CardNo),
                                              QString::number(plan.Current.SubNo), room.RoomName});
    plan.Ready = true;
    return plan;
}

namespace {
// The rows of the check-out and the room's count (inside the caller's transaction);
// checkedOut: the guests it checks out, as they stand now, whatever another desk
// changed since the plan was read.
TCheckOutResult CheckOutRows(const TCheckOutPlan& plan, int* checkedOut)
{
    const QString roomCode = plan.Room.RoomCode;
    *checkedOut = 1;
    if (plan.CheckOutAll) {
        QList<TGuestRow> staying;
        if (!ReadActiveGuests(roomCode, &staying) || !CheckOutRoomRows(roomCode)) return CheckOutFailed();
        *checkedOut = int(staying.size());
    } else {
        const TStayUpdate out = CheckOutGuestRow(plan.Current.CardIndex);
        if (out == TStayUpdate::Failed) return CheckOutFailed();
        if (out == TStayUpdate::Refused) return CheckOutResult(TCheckOutOutcome::NoGuests, 0, Inform("CARD_MSG_3003"));
    }
    if (!RecountRoomGuests(roomCode)) return CheckOutFailed();
    return CheckOutResult(TCheckOutOutcome::CheckedOut);
}

TStoreResult LogCheckOut(const TCheckOutPlan& plan, int checkedOut)
{
    return WriteOperatorLog(QStringLiteral("LOG_0015"), {plan.Room.RoomName, QString::number(checkedOut)});
}

// With the card cleared: the card's row is marked being cleared first, the card cleared
// outside any lock, then the check-out carried out; a card not cleared changes nothing.
TCheckOutResult ClearAndCheckOut(const TCardReader& reader, const TCheckOutPlan& plan)
{
    const int left = int(plan.Rows.size());
    TSystemKeys keys;
    if (!ReadJobKeys(&keys)) return CheckOutFailed();
    TPendingCard pending;
    pending.CardIndex = plan.Card.Row.CardIndex;
    pending.State = wsClearing;
    pending.CardType = plan.Card.Row.CardType;
    pending.CardNo = plan.Card.CardNo;
    pending.SubNo = plan.Card.SubNo;
    pending.RoomCode = plan.Room.RoomCode;
    pending.RoomName = plan.Room.RoomName;
    pending.Detail = plan.CheckOutAll ? 1 : 0;
    {
        TTransaction transaction(TTransactionLock::Write);
        if (!transaction.Active() || !LockCardNumbering(kGuestCardType)) return CheckOutFailed();
        const int marked = MarkCardRow(pending.CardIndex, wsClearing, pending.Detail, QString(), true);
        if (marked < 0) return CheckOutFailed();
        if (marked == 0) return CheckOutResult(TCheckOutOutcome::NoGuests, 0, Inform("CARD_MSG_3003"));
        if (!transaction.Commit()) return CheckOutFailed();
    }
    if (Stopped(TJournalStep::Reserved)) return CheckOutResult(TCheckOutOutcome::Failed, left, JournalStopped());
    PauseBeforeWrite();
    if (const TCardResult cleared = WriteCard(reader, EncodeClearedCard(kCheckedOutFill), keys); !cleared.Ok()) {
        const TOutcome withdrawn = WithdrawReservation(pending);
        return CheckOutResult(TCheckOutOutcome::NotCleared, left,
                              cleared.Explained(withdrawn.IsDone() ? Inform("CARD_MSG_0054") : withdrawn));
    }
    if (Stopped(TJournalStep::Written)) return CheckOutResult(TCheckOutOutcome::Failed, left, JournalStopped());
    TTransaction transaction(TTransactionLock::Write);
    if (!transaction.Active()) return CheckOutFailed();
    // Logged as a confirmation after a dead program is: the guests checked out now,
    // whatever another desk changed since the plan was read.
    if (!LogCardJob(pending)) return CheckOutFailed();
    const TOutcome confirmed = ConfirmCardRowInTransaction(pending);
    if (!confirmed.IsDone()) return CheckOutResult(TCheckOutOutcome::Failed, left, confirmed);
    if (Stopped(TJournalStep::BeforeConfirm)) return CheckOutResult(TCheckOutOutcome::Failed, left, JournalStopped());
    if (!transaction.Commit()) return CheckOutFailed();
    return CheckOutResult(TCheckOutOutcome::CheckedOut);
}
}  // namespace

TCheckOutResult CarryOutCheckOut(const TCardReader& reader, const TCheckOutPlan& plan)
{
    if (!plan.Ready) return plan.Result;
    TCheckOutResult result;
    if (plan.ClearCard) {
        result = ClearAndCheckOut(reader, plan);
    } else {
        TTransaction transaction(TTransactionLock::Write);
        if (!transaction.Active() || !LockCardNumbering(kGuestCardType)) return CheckOutFailed();
        int checkedOut = 0;
        result = CheckOutRows(plan, &checkedOut);
        if (result.Outcome != TCheckOutOutcome::CheckedOut) return result;
        if (!LogCheckOut(plan, checkedOut) || !transaction.Commit()) return CheckOutFailed();
    }
    if (result.Outcome == TCheckOutOutcome::CheckedOut) result.GuestsLeft = ActiveGuestCount(plan.Room.RoomCode);
    return result;
}

TCheckOutResult CheckOutGuest(const TCardReader& reader, const TStayRoom& room, int currentIndex, bool clearCard,
                              bool checkOutAll)
{
    return CarryOutCheckOut(reader, PlanCheckOut(reader, room, currentIndex, clearCard, checkOutAll));
}
