#include "issuing/uCardJournal.h"

#include "card/layout/uCardFields.h"
#include "card/types/uCardTypes.h"
#include "cipher/uCipher.h"
#include "config/uGlobals.h"
#include "config/uLanguage.h"
#include "config/uSettings.h"
#include "db/uOperatorLog.h"
#include "db/uStoreQueries.h"
#include "db/udmMain.h"
#include "issuing/uBlacklist.h"
#include "issuing/uCardJobLog.h"
#include "issuing/uCardKinds.h"
#include "issuing/uCardNumbering.h"
#include "issuing/uGuestStayStore.h"
#include "issuing/uSettingCardSector.h"

#include <QDateTime>
#include <QSqlQuery>

namespace {
TJournalStop g_stop;
TGroupStepRunner g_groupSteps;

const char* const kPendingColumns =
    "select a.card_index, a.write_state, a.card_type, a.card_no, a.subcard_no, a.room_code, b.room_name, a.emp_name,"
    " a.oper_code, a.oper_time, a.expire_time, a.write_detail, a.write_expire, a.write_group, a.write_time"
    " from zqCard a left join zqRoom b on (a.room_code = b.room_code)";

int IntOrZero(const QVariant& value) { return value.isNull() ? 0 : value.toInt(); }

// A job that began less than [Card] PendingAfter seconds ago (by this desk's clock,
// either way: desks' clocks differ a little) is a desk writing its card right now.
bool JobStillRunning(const QString& writeTime)
{
    const int grace = Settings().PendingAfter;
    if (grace <= 0 || writeTime.isEmpty()) return false;
    const QDateTime began = QDateTime::fromString(writeTime.left(19), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    return began.isValid() && qAbs(began.secsTo(QDateTime::currentDateTime())) < grace;
}

TPendingCard PendingOf(const QSqlQuery& q)
{
    TPendingCard c;
    c.CardIndex = q.value(0).toInt();
    c.State = IntOrZero(q.value(1));
    c.CardType = IntOrZero(q.value(2));
    c.CardNo = IntOrZero(q.value(3));
    c.SubNo = IntOrZero(q.value(4));
    c.RoomCode = q.value(5).toString().trimmed();
    c.RoomName = q.value(6).toString().trimmed();
    c.EmpName = q.value(7).toString().trimmed();
    c.OperCode = q.value(8).toString().trimmed();
    c.OperTime = q.value(9).toString();
    c.ExpireTime = q.value(10).toString();
    c.Detail = IntOrZero(q.value(11));
    c.WriteExpire = q.value(12).toString();
    c.GroupStep = q.value(13).toString();
    c.WriteTime = q.value(14).toString();
    c.InProgress = JobStillRunning(c.WriteTime);
    return c;
}

QStringList CardArgs(const TPendingCard& c) { return {QString::number(c.CardNo), QString::number(c.SubNo)}; }

// The card's numbers and its room's name (its code when the room has gone).
QStringList CardAndRoomArgs(const TPendingCard& c) { return CardArgs(c) << (c.RoomName.isEmpty() ? c.RoomCode : c.RoomName); }

// Done, with a message said before whatever the caller says of the card.
TOutcome DoneWith(const TOutcome& said) { return TOutcome().Preceded(said); }

TOutcome NoLongerPending(const TPendingCard& c) { return TOutcome::Refused(QStringLiteral("CARD_MSG_0151"), CardArgs(c)); }

// The rows an update of the job touched: none means another desk settled it first.
TOutcome Touched(int count, const TPendingCard& c)
{
    if (count < 0) return StatementFailure();
    return count == 0 ? NoLongerPending(c) : TOutcome();
}

// The secret card has carried the system change to the locks (detail 1: the card
// moved them to the factory key).
bool ResetSystemMarkers(const TPendingCard& c)
{
    if (c.CardType != TypeNo(TCardType::Secret)) return true;
    if (c.Detail == 1) return RunSQL(QStringLiteral("update zqSysdata set sys_ctrl = 0 where sys_no >= 0"));
    return RunSQL(QStringLiteral("update zqSysdata set sys_ctrl = 0, pwd_ctrl = 0 where sys_no >= 0"));
}

// The group's rows of a group card, in a savepoint: a group that no longer takes the
// card (another desk changed its booking meanwhile) loses only them, and the card,
// written and opening its room, keeps its row with the warning said.
TOutcome RecordGroupRows(const TPendingCard& c)
{
    if (c.GroupStep.isEmpty()) return TOutcome();
    if (!RunSQL(QStringLiteral("savepoint zv_group_rows"))) return StatementFailure();
    const TOutcome recorded = RunGroupStep(c.GroupStep, c.RoomCode);
    if (recorded.Kind() == TOutcomeKind::Failed) return recorded;
    if (recorded.IsDone()) return TOutcome();
    if (!RunSQL(QStringLiteral("rollback to savepoint zv_group_rows"))) return StatementFailure();
    return DoneWith(TOutcome::Refused(QStringLiteral("CARD_MSG_0171"), CardAndRoomArgs(c), TMsgKind::Warning));
}

// The guest cards reserved for the room after this one, leaving out those never
// written; -1 when the statement failed.
int LaterGuestCards(const TPendingCard& c)
{
    QSqlQuery q = ForwardQuery();
    if (!OpenSQL(q, QStringLiteral("select count(*) from zqCard where (card_type = 27 or card_type = 14) and room_code = ?"
                                   " and card_index > ? and write_state <> 2"),
                 {SqlText(c.RoomCode), c.CardIndex}))
        return -1;
    return q.next() ? q.value(0).toInt() : 0;
}

// A guest card turned up that begins no stay is written and says why (CARD_MSG_0172).
TOutcome StayOfCardTurnedUp(const TPendingCard& c, bool* stays)
{
    if (const TStoreResult read = CardBeginsStay(c, stays); !read) return read;
    if (*stays || !IsGuestCardType(c.CardType)) return TOutcome();
    return DoneWith(TOutcome::Refused(QStringLiteral("CARD_MSG_0172"), CardAndRoomArgs(c)));
}

TOutcome ConfirmNewCard(const TPendingCard& c)
{
    // A group card takes the guest cards' lock first, as its reservation did: no other
    // card, and no other new group number, is recorded until this one is.
    if (!c.GroupStep.isEmpty() && !LockCardNumbering(kGuestCardType)) return StatementFailure();
    bool stays = false;
    const TOutcome stay = StayOfCardTurnedUp(c, &stays);
    if (!stay.IsDone()) return stay;
    // A row withdrawn by another desk while this card was still written is written after all.
    const QString sql = stays ? QStringLiteral("update zqCard set write_state = 0, write_group = null, guest_checkout = 1"
                                               " where card_index = ? and write_state in (1, 2)")
                              : QStringLiteral("update zqCard set write_state = 0, write_group = null"
                                               " where card_index = ? and write_state in (1, 2)");
    const TOutcome touched = Touched(RunSQLCount(sql, {c.CardIndex}), c);
    if (!touched.IsDone()) return touched;
    if (!ResetSystemMarkers(c)) return StatementFailure();
    if (!stays) return stay;
    // The card opens the room: the room takes its guest whatever another desk made of
    // its status meanwhile (then only its count changes).
    const TStayUpdate occupied = OccupyRoom(c.RoomCode, true);
    if (occupied == TStayUpdate::Failed) return StatementFailure();
    if (occupied == TStayUpdate::Refused && !RecountRoomGuests(c.RoomCode)) return StatementFailure();
    return RecordGroupRows(c);
}

TOutcome ConfirmRelet(const TPendingCard& c)
{
    return Touched(RunSQLCount(QStringLiteral("update zqCard set guest_days = write_detail, expire_time = write_expire,"
                                              " card_type = 14, write_state = 0, write_detail = 0, write_expire = null"
                                              " where card_index = ? and write_state = 3"),
                               {c.CardIndex}),
                   c);
}

TOutcome ConfirmCheckOut(const TPendingCard& c)
{
    const TOutcome touched = Touched(RunSQLCount(QStringLiteral("update zqCard set card_status = 1, write_state = 0,"
                                                                " write_detail = 0 where card_index = ? and write_state = 4"),
                                                 {c.CardIndex}),
                                     c);
    if (!touched.IsDone()) return touched;
    // The card's guest leaves, and with the whole room the room's other guests, but only
    // while the card's guest was still checked in: a stay checked out meanwhile without
    // the card, in a room let again since, is not this card's stay.
    const TStayUpdate own = CheckOutGuestRow(c.CardIndex);
    if (own == TStayUpdate::Failed) return StatementFailure();
    if (c.Detail == 1 && own == TStayUpdate::Updated && !CheckOutRoomRows(c.RoomCode)) return StatementFailure();
    return RecountRoomGuests(c.RoomCode) ? TOutcome() : StatementFailure();
}

// The row recorded as a disabled card, by the current operator now, while it is still
// in the state the job left it in (5 disabling, 1 a card blacklisted that may exist).
TOutcome MarkDisabled(const TPendingCard& c, int fromState)
{
    return Touched(RunSQLCount(QStringLiteral("update zqCard set card_status = 1, disabled_time = ?, disabler_id = ?,"
                                              " write_state = 0 where card_index = ? and write_state = ?"),
                               {NowText(), SqlText(Globals().CurrentOperatorCode), c.CardIndex, fromState}),
                   c);
}

TOutcome ConfirmDisabling(const TPendingCard& c) { return MarkDisabled(c, wsDisabling); }

// The card goes onto the blacklist (in the blacklist's own transaction), while its row
// is still being written: a row another desk settled meanwhile lists nothing.
TOutcome ListOnBlacklist(const TPendingCard& c)
{
    if (c.State != wsBeingWritten || !BlacklistCardTypes().contains(c.CardType))
        return TOutcome::Refused(QStringLiteral("CARD_MSG_0154"));
    TPendingCard now;
    const TFind found = ReadPendingCard(c.CardIndex, &now);
    if (found == TFind::Failed) return StatementFailure();
    if (found == TFind::Missing || now.State != c.State) return NoLongerPending(c);
    switch (AddBlacklistRow({c.CardType, c.CardNo, c.SubNo})) {
    case TBlacklistAdd::Failed: return StatementFailure();
    case TBlacklistAdd::Full: return BlacklistFull();
    case TBlacklistAdd::BadNumber: return BlacklistNumberRefused();
    case TBlacklistAdd::Added:
    case TBlacklistAdd::Listed: break;
    }
    return TOutcome();
}

// The row of a blacklisted card stays, as a card that may exist and is disabled.
TOutcome MarkBlacklisted(const TPendingCard& c) { return MarkDisabled(c, wsBeingWritten); }

// A card confirmed by the operator or the card check leaves the log rows of its job,
// as the live job does.
TOutcome ConfirmWithItsLog(const TPendingCard& c)
{
    const TStoreResult logged = LogCardJob(c);
    return logged ? ConfirmCardRowInTransaction(c) : TOutcome(logged);
}

// The rows a withdrawal changed (none when another desk settled the row first), -1
// when the statement failed.
int WithdrawnRows(const TPendingCard& card)
{
    if (card.State == wsBeingWritten)
        return RunSQLCount(QStringLiteral("update zqCard set write_state = 2 where card_index = ? and write_state = 1"),
                           {card.CardIndex});
    return RunSQLCount(QStringLiteral("update zqCard set write_state = 0, write_detail = 0, write_expire = null"
                                      " where card_index = ? and write_state = ?"),
                       {card.CardIndex, card.State});
}

// A relet, clearing or disabling withdrawn leaves a card that exists and keeps its
// record: it is not "never written".
bool JobOnAWrittenCard(const TPendingCard& c) { return c.State >= wsReletting && c.State <= wsDisabling; }

const char* ResolvedKey(TPendingAnswer answer, const TPendingCard& c)
{
    switch (answer) {
    case TPendingAnswer::Confirm: return "CARD_MSG_0150";
    case TPendingAnswer::Withdraw: return JobOnAWrittenCard(c) ? "CARD_MSG_0173" : "CARD_MSG_0152";
    case TPendingAnswer::Blacklist: break;
    }
    return "CARD_MSG_0153";
}

const char* AnswerLogWord(TPendingAnswer answer, const TPendingCard& c)
{
    switch (answer) {
    case TPendingAnswer::Confirm: return "CARD_WRITE_0";
    case TPendingAnswer::Withdraw: return JobOnAWrittenCard(c) ? "CARD_WRITE_8" : "CARD_WRITE_2";
    case TPendingAnswer::Blacklist: break;
    }
    return "CARD_WRITE_9";
}
}  // namespace

TStoreResult CardBeginsStay(const TPendingCard& c, bool* begins)
{
    *begins = IsGuestCardType(c.CardType);
    if (!*begins || c.State != wsNeverWritten) return true;
    const int later = LaterGuestCards(c);
    if (later < 0) return false;
    *begins = later == 0;
    return true;
}

bool WriteStatePending(int state) { return state == wsBeingWritten || (state >= wsReletting && state <= wsDisabling); }

QString WriteStateKey(int state)
{
    if (state == wsWritten || state < 0 || state > wsDisabling) return QString();
    return QStringLiteral("CARD_WRITE_%1").arg(state);
}

TStoreResult ReadPendingCards(QList<TPendingCard>* cards)
{
    cards->clear();
    QSqlQuery q = ForwardQuery();
    if (!OpenSQL(q, QLatin1String(kPendingColumns) + QStringLiteral(" where a.write_state in (1, 3, 4, 5) order by a.card_index")))
        return false;
    while (q.next()) {
        const TPendingCard card = PendingOf(q);
        if (!card.InProgress) cards->append(card);
    }
    return true;
}

TStoreAnswer<TFind> ReadPendingCard(int cardIndex, TPendingCard* card)
{
    QSqlQuery q = ForwardQuery();
    if (!OpenSQL(q, QLatin1String(kPendingColumns) + QStringLiteral(" where a.card_index = ? and a.write_state in (1, 3, 4, 5)"),
                 {cardIndex}))
        return TFind::Failed;
    if (!q.next()) return TFind::Missing;
    *card = PendingOf(q);
    return TFind::Found;
}

TFind FindPendingCard(int cardType, int cardNo, int subNo, int place, TPendingCard* card)
{
    QSqlQuery q = ForwardQuery();
    QString rows = QStringLiteral(" where a.card_type = ? and");
    QVariantList params{cardType};
    if (IsGuestCardType(cardType)) {
        rows = QStringLiteral(" where (a.card_type = 27 or a.card_type = 14) and b.lock_no = ? and");
        params = {place};
    } else if (cardType == TypeNo(TCardType::Floor)) {
        // Floor cards are numbered per floor: another floor's card may carry the same numbers.
        rows = QStringLiteral(" where a.card_type = ? and a.floor_no = ? and");
        params << place;
    }
    if (!OpenSQL(q, QLatin1String(kPendingColumns) + rows +
                        QStringLiteral(" a.card_no = ? and a.subcard_no = ? and a.write_state in (1, 2, 3, 4, 5)"
                                       " order by a.card_index desc"),
                 params << cardNo << subNo))
        return TFind::Failed;
    if (!q.next()) return TFind::Missing;
    *card = PendingOf(q);
    return TFind::Found;
}

TOutcome SettleReadCard(const uint8_t* header)
{
    if (CardChecksum(header, 15) != header[15]) return TOutcome();
    const int type = ReadFieldAt(header, CommonField(THeaderField::Type));
    const TCardTypeInfo* info = CardTypeInfo(type);
    if (!info) return TOutcome();
    TPendingCard card;
    const THeaderField place = IsGuestCardType(type) ? THeaderField::LockNo : THeaderField::FloorNo;
    const TFind found = FindPendingCard(type, ReadField(header, *info, THeaderField::CardNo),
                                        ReadField(header, *info, THeaderField::SubNo), ReadField(header, *info, place), &card);
    if (found == TFind::Failed) return StatementFailure();
    if (found == TFind::Missing) return TOutcome();
    bool written = card.State == wsBeingWritten || card.State == wsNeverWritten;
    // A setting card moves the locks to the sector it carries, whatever its row says:
    // the desk follows the locks.
    if (written && type == TypeNo(TCardType::Setting)) card.Detail = NewLockSectorOnCard(header);
    if (card.State == wsReletting) {
        const QDateTime end = CardTimeOf(header + 6, 5);
        written = end.isValid() && end.toString(QStringLiteral("yyyy-MM-dd HH:mm")) == card.WriteExpire.left(16);
    }
    return ResolvePendingCard(card, written ? TPendingAnswer::Confirm : TPendingAnswer::Withdraw);
}

TStoreResult ReservedCardIndex(int cardType, int cardNo, int subNo, const QString& roomCode, int* cardIndex)
{
    QSqlQuery q = ForwardQuery();
    const bool guest = IsGuestCardType(cardType);
    const QString sql = QStringLiteral("select card_index from zqCard where card_type = ? and card_no = ? and subcard_no = ?") +
                        (guest ? QStringLiteral(" and room_code = ?") : QString()) +
                        QStringLiteral(" and write_state = 1 order by card_index desc");
    QVariantList params{cardType, cardNo, subNo};
    if (guest) params << SqlText(roomCode);
    if (!OpenSQL(q, sql, params)) return false;
    if (!q.next()) return TOutcome::Failed(QStringLiteral("CARD_MSG_0161"), {QString::number(cardNo), QString::number(subNo)});
    *cardIndex = q.value(0).toInt();
    return true;
}

int MarkCardRow(int cardIndex, int state, int detail, const QString& writeExpire, bool activeGuest)
{
    return RunSQLCount(QStringLiteral("update zqCard set write_state = ?, write_detail = ?, write_expire = ?, write_time = ?"
                                      " where card_index = ? and write_state = 0") +
                           (activeGuest ? QStringLiteral(" and guest_checkout = 1 and (card_type = 27 or card_type = 14)") : QString()),
                       {state, detail, writeExpire.isEmpty() ? QVariant() : QVariant(SqlText(writeExpire)), NowText(), cardIndex});
}

TOutcome ConfirmCardRowInTransaction(const TPendingCard& card)
{
    switch (card.State) {
    case wsBeingWritten:
    case wsNeverWritten: return ConfirmNewCard(card);
    case wsReletting: return ConfirmRelet(card);
    case wsClearing: return ConfirmCheckOut(card);
    case wsDisabling: return ConfirmDisabling(card);
    default: return NoLongerPending(card);
    }
}

bool WithdrawCardRowInTransaction(const TPendingCard& card) { return WithdrawnRows(card) >= 0; }

TOutcome ResolvePendingCard(const TPendingCard& card, TPendingAnswer answer)
{
    if (answer == TPendingAnswer::Blacklist) {
        const TOutcome listed = ListOnBlacklist(card);
        if (!listed.IsDone()) return listed;
    }
    TTransaction transaction(TTransactionLock::Write);
    if (!transaction.Active()) return StatementFailure();
    TOutcome done;
    switch (answer) {
    case TPendingAnswer::Confirm: done = ConfirmWithItsLog(card); break;
    case TPendingAnswer::Withdraw: done = Touched(WithdrawnRows(card), card); break;
    case TPendingAnswer::Blacklist: done = MarkBlacklisted(card); break;
    }
    if (!done.IsDone()) return done;
    if (!WriteOperatorLog(QStringLiteral("LOG_0070"), {PendingTypeName(card.CardType), CardArgs(card).join(QLatin1Char('-')),
                                                       LangText(QLatin1String(AnswerLogWord(answer, card)))})
        || !transaction.Commit())
        return StatementFailure();
    TOutcome resolved = TOutcome::Done(QLatin1String(ResolvedKey(answer, card)), CardArgs(card));
    resolved.Preceded(done);  // what the confirmation said: a group that did not take its card, a stay not begun
    return answer == TPendingAnswer::Confirm ? AfterCardConfirmed(card, resolved) : resolved;
}

TOutcome AfterCardConfirmed(const TPendingCard& card, const TOutcome& done)
{
    const bool newCard = card.State == wsBeingWritten || card.State == wsNeverWritten;
    if (!newCard || card.CardType != TypeNo(TCardType::Setting)) return done;
    return MoveToNewLockSector(card.Detail, done);
}

TOutcome WithdrawReservation(const TPendingCard& card)
{
    TTransaction transaction(TTransactionLock::Write);
    if (!transaction.Active() || !WithdrawCardRowInTransaction(card) || !transaction.Commit()) return StatementFailure();
    return TOutcome();
}

QString PendingTypeName(int cardType) { return CardTypeName(cardType == kReletCardType ? kGuestCardType : cardType); }

QString PendingPlace(const TPendingCard& c)
{
    return !c.RoomName.isEmpty() ? c.RoomName : !c.EmpName.isEmpty() ? c.EmpName : c.RoomCode;
}

QString PendingCardLine(const TPendingCard& c)
{
    return QStringLiteral("%1\t%2\t%3 %4-%5\t%6\t%7 %8")
        .arg(c.CardIndex)
        .arg(LangText(WriteStateKey(c.State)), PendingTypeName(c.CardType))
        .arg(c.CardNo)
        .arg(c.SubNo)
        .arg(PendingPlace(c), c.OperCode, PendingJobTime(c));
}

QString PendingJobTime(const TPendingCard& c) { return c.WriteTime.isEmpty() ? c.OperTime : c.WriteTime; }

void SetGroupStepRunner(TGroupStepRunner runner) { g_groupSteps = std::move(runner); }

TOutcome RunGroupStep(const QString& step, const QString& roomCode)
{
    if (!g_groupSteps) return TOutcome::Failed(QStringLiteral("CARD_MSG_0170"));
    return g_groupSteps(step, roomCode);
}

void SetJournalStop(TJournalStop stop) { g_stop = std::move(stop); }

bool JournalStopsAt(TJournalStep step) { return g_stop && g_stop(step); }

TOutcome JournalStopped() { return TOutcome::Failed(QStringLiteral("CARD_MSG_0156")); }
