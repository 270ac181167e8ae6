#include "issuing/uDisabledCard.h"

#include "card/layout/uCardDecode.h"
#include "card/layout/uCardEncoder.h"
#include "card/layout/uCardFields.h"
#include "card/layout/uCardImage.h"
#include "card/store/uCardOperations.h"
#include "card/store/uCardStore.h"
#include "card/types/uCardTypes.h"
#include "card/uCardDevice.h"
#include "config/uGlobals.h"
#include "config/uLanguage.h"
#include "db/uOperatorLog.h"
#include "db/udmMain.h"
#include "db/uStoreQueries.h"
#include "issuing/uCardJobLog.h"
#include "issuing/uCardJournal.h"
#include "issuing/uCardKinds.h"
#include "issuing/uIssuingLookups.h"

#include <QSqlQuery>

#include <chrono>
#include <thread>

namespace {
constexpr int kClearedType = 13;       // the type byte of a checked-out (cleared) guest card
constexpr int kReletType = 14;
constexpr uint8_t kCancelledFill = 0xFF;
constexpr uint8_t kClearedFill = 13;
constexpr int kWritePauseMs = 100;

// The zqCard rows of the card read, as the statement that finds and marks them says.
struct TMatchedRows {
    QString Where;  // after "where"
    QVariantList Params;
    int CardIndex = 0;  // the row found
};

TMatchedRows RowsOf(int type, int no, int sub) { return {QStringLiteral("card_type = ? and card_no = ? and subcard_no = ?"), {type, no, sub}, 0}; }

// Finds the card's newest written row (a card still being written is settled first);
// its holder's name into holder when given.
TFind FindRow(TMatchedRows* rows, QString* holder = nullptr)
{
    QSqlQuery q = ForwardQuery();
    if (!OpenSQL(q, QStringLiteral("select emp_name, card_index from zqCard where ") + rows->Where +
                        QStringLiteral(" and write_state = 0 order by card_index desc"),
                 rows->Params))
        return TFind::Failed;
    if (!q.next())
        return TFind::Missing;
    if (holder)
        *holder = q.value(0).toString().trimmed();
    rows->CardIndex = q.value(1).toInt();
    return TFind::Found;
}

// The question that names the card found before it is overwritten.
QString DisablingQuestion(const TDisabledResult& r, const QString& holder)
{
    QString name = DisabledListTypeName(r.CardType);
    if (name.isEmpty())
        name = CardTypeName(r.CardType);
    const QStringList args = {name, QString::number(r.CardNo), QString::number(r.SubNo), holder};
    return LangFormat(LangText(holder.isEmpty() ? QStringLiteral("CARD_MSG_3112") : QStringLiteral("CARD_MSG_3111")),
                      holder.isEmpty() ? args.mid(0, 3) : args);
}

bool ShowsNoRecordMessage(int type)
{
    const TCardTypeInfo* info = CardTypeInfo(type);
    return info && info->MissingRowNoted;
}

// The answer and its message (shown as information): the success's, the refusal's, or
// the failed statement's.
TDisabledResult Outcome(TDisabledResult r, TDisabledOutcome outcome, const char* key = nullptr)
{
    r.Outcome = outcome;
    if (outcome == TDisabledOutcome::Failed) r.Reason = StatementFailure();
    else if (!key) r.Reason = TOutcome();
    else if (outcome == TDisabledOutcome::Disabled) r.Reason = TOutcome::Done(QLatin1String(key));
    else if (outcome == TDisabledOutcome::CommitFailed)
        r.Reason = TOutcome::Failed(QLatin1String(key)).InBox(TMsgKind::Information);
    else r.Reason = TOutcome::Refused(QLatin1String(key));
    return r;
}

// The guest card's rows: type 27 of the room of its lock, or the relet type 14.
TFind FindGuestRows(const TCardHeader& h, int lockNo, TMatchedRows* rows, QString* holder)
{
    TIssuingRoom room;
    const TFind found = FindRoomByLockNo(lockNo, &room);
    if (found == TFind::Failed) return TFind::Failed;
    const QString roomCode = found == TFind::Found ? room.RoomCode : QString();
    for (const int type : {TypeNo(TCardType::Guest), kReletType}) {
        *rows = {QStringLiteral("card_type = ? and card_no = ? and subcard_no = ? and room_code = ?"),
                 {type, h.CardNo, h.SubNo, SqlText(roomCode)}, 0};
        const TFind find = FindRow(rows, holder);
        if (find != TFind::Missing) return find;
    }
    return TFind::Missing;
}

// A job stopped by a test at a boundary, as a dead program.
TDisabledResult Stopped(TDisabledResult r)
{
    r.Outcome = TDisabledOutcome::Failed;
    r.Reason = JournalStopped();
    return r;
}

// Marks the row being cleared, writes the cleared block outside any lock with the
// job's keys, then records the card disabled; a card not cleared changes nothing.
TDisabledResult ClearAndMark(const TCardReader& reader, const TSystemKeys& keys, TDisabledResult r, int cardIndex,
                             uint8_t fill)
{
    TPendingCard pending;
    pending.CardIndex = cardIndex;
    pending.State = wsDisabling;
    pending.CardType = r.CardType;
    pending.CardNo = r.CardNo;
    pending.SubNo = r.SubNo;
    const int marked = MarkCardRow(cardIndex, wsDisabling);
    if (marked < 0) return Outcome(r, TDisabledOutcome::Failed);
    if (marked == 0) {
        r.Outcome = TDisabledOutcome::NoRecord;
        r.Reason = TOutcome::Refused(QStringLiteral("CARD_MSG_0155"));
        return r;
    }
    if (JournalStopsAt(TJournalStep::Reserved)) return Stopped(r);
    std::this_thread::sleep_for(std::chrono::microseconds(static_cast<int64_t>(kWritePauseMs * 1000 * CardPauseScale())));
    if (const TCardResult written = WriteCard(reader, EncodeClearedCard(fill), keys); !written.Ok()) {  // header and lifts
        const TOutcome withdrawn = WithdrawReservation(pending);
        r = Outcome(r, TDisabledOutcome::NotWritten, "CARD_MSG_0079");
        r.Reason = written.Explained(withdrawn.IsDone() ? r.Reason : withdrawn);
        return r;
    }
    if (JournalStopsAt(TJournalStep::Written)) return Stopped(r);
    {
        TTransaction transaction(TTransactionLock::Write);
        if (!transaction.Active()) return Outcome(r, TDisabledOutcome::CommitFailed, "CARD_MSG_0091");
        if (!ConfirmCardRowInTransaction(pending).IsDone() || !LogCardJob(pending))
            return Outcome(r, TDisabledOutcome::CommitFailed, "CARD_MSG_0091");
        if (JournalStopsAt(TJournalStep::BeforeConfirm)) return Stopped(r);
        if (!transaction.Commit()) return Outcome(r, TDisabledOutcome::CommitFailed, "CARD_MSG_0091");
    }
    return Outcome(r, TDisabledOutcome::Disabled, "CARD_MSG_0080");
}
}  // namespace

QString DisabledListTypeName(int cardType)
{
    if (cardType == kReletType) return CardTypeName(TypeNo(TCardType::Guest));
    const TCardTypeInfo* type = CardTypeInfo(cardType);
    return type ? CardTypeName(type->ListedType()) : QString();
}

TStoreResult ReadDisabledCards(QList<TDisabledCardRow>* rows)
{
    rows->clear();
    QSqlQuery q = ForwardQuery();
    if (!OpenSQL(q, QStringLiteral("select a.card_type, a.card_no, a.subcard_no, b.room_name, a.emp_name, a.expire_time,"
                                   " a.oper_code, a.oper_time, a.disabler_id, a.disabled_time"
                                   " from zqCard a left join zqRoom b on (a.room_code = b.room_code)"
                                   " where a.card_status = ? order by a.disabled_time desc, a.card_index desc"),
                 {1}))
        return false;
    while (q.next()) {
        TDisabledCardRow r;
        r.CardType = q.value(0).toInt();
        r.TypeName = DisabledListTypeName(r.CardType);
        r.CardNo = q.value(1).toInt();
        r.SubNo = q.value(2).toInt();
        r.RoomName = q.value(3).toString();
        r.EmpName = q.value(4).toString();
        r.ExpireTime = q.value(5).toString();
        r.OperCode = q.value(6).toString();
        r.OperTime = q.value(7).toString();
        r.DisablerId = q.value(8).toString();
        r.DisabledTime = q.value(9).toString();
        rows->append(r);
    }
    return true;
}

QString DisabledStepQuestion() { return LangText(QStringLiteral("CARD_MSG_0078")); }

TDisablePlan PlanDisabling(const TCardReader& reader)
{
    TDisablePlan plan;
    TDisabledResult& r = plan.Result;
    plan.Keys = std::make_shared<TSystemKeys>();
    if (ReadSystemKeys(*plan.Keys) != TCardStoreRead::Read) {
        r = Outcome(r, TDisabledOutcome::Failed);
        return plan;
    }
    TCardImage read;
    if (const TCardResult readCard = ReadCard(reader, kReadOrdinary, true, *plan.Keys, read); !readCard.Ok()) {
        r = Outcome(r, TDisabledOutcome::ReadFailed);
        r.Reason = readCard.Warnings();  // the reader's own words; a read that failed without any has nothing to add
        return plan;
    }
    const uint8_t* block = read.Block(0);
    // A job on this card left by a program that died is settled by the card first, as the
    // card check would: its row would otherwise refuse the disabling as another desk's job.
    if (const TOutcome settled = SettleReadCard(block); settled.Kind() == TOutcomeKind::Failed) {
        r.Outcome = TDisabledOutcome::Failed;
        r.Reason = settled;
        return plan;
    }
    const TCardHeader h = DecodeCardHeader(block);
    r.CardType = h.CardType;
    const TCardTypeInfo* type = CardTypeInfo(r.CardType);
    const TCheckLookup rowsBy = type ? type->Lookup : TCheckLookup::None;
    r.CardNo = h.CardNo;
    r.SubNo = h.SubNo;
    TMatchedRows rows;
    TFind find = TFind::Missing;
    QString holder;
    plan.Fill = kClearedFill;
    if (rowsBy == TCheckLookup::GuestStay) {
        find = FindGuestRows(h, ReadField(block, *type, THeaderField::LockNo), &rows, &holder);
    } else if (rowsBy == TCheckLookup::FloorHolder) {
        rows = {QStringLiteral("card_type = ? and card_no = ? and subcard_no = ? and floor_no = ?"),
                {r.CardType, h.CardNo, h.SubNo, ReadField(block, *type, THeaderField::FloorNo)}, 0};
        find = FindRow(&rows, &holder);
    } else {
        rows = RowsOf(r.CardType, h.CardNo, h.SubNo);
        find = FindRow(&rows, &holder);
        plan.Fill = kCancelledFill;
        if (find == TFind::Missing) {
            // A card the desk has disabled carries a header of 0xFF bytes.
            if (r.CardType == kClearedType || IsCancelledHeader(block)) {
                r = Outcome(r, TDisabledOutcome::AlreadyCleared, "CARD_MSG_0081");
                return plan;
            }
            // A blank card's header is the scramble of zeros with its serial: now and then
            // that passes the checksum, but it names no type of card either.
            if (h.Validity != THeaderValidity::Valid) {
                r = Outcome(r, TDisabledOutcome::BadChecksum, "CARD_MSG_0095");
                return plan;
            }
            r = Outcome(r, TDisabledOutcome::NoRecord, ShowsNoRecordMessage(r.CardType) ? "CARD_MSG_0083" : nullptr);
            return plan;
        }
    }
    if (find == TFind::Failed) {
        r = Outcome(r, TDisabledOutcome::Failed);
        return plan;
    }
    if (find == TFind::Missing) {
        r = Outcome(r, TDisabledOutcome::NoRecord, "CARD_MSG_0083");
        return plan;
    }
    plan.CardIndex = rows.CardIndex;
    plan.Question = DisablingQuestion(r, holder);
    plan.Ready = true;
    return plan;
}

TDisabledResult CarryOutDisabling(const TCardReader& reader, const TDisablePlan& plan)
{
    if (!plan.Ready) return plan.Result;
    return ClearAndMark(reader, *plan.Keys, plan.Result, plan.CardIndex, plan.Fill);
}

TDisabledResult RunDisabledStep(const TCardReader& reader) { return CarryOutDisabling(reader, PlanDisabling(reader)); }
