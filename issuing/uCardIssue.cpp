#include "issuing/uCardIssue.h"

#include "card/device/uCardGeometry.h"
#include "card/layout/uCardEncoder.h"
#include "card/layout/uCardFields.h"
#include "card/layout/uCardImage.h"
#include "card/store/uCardOperations.h"
#include "card/store/uCardStore.h"
#include "config/uGlobals.h"
#include "config/uLanguage.h"
#include "config/uSettings.h"
#include "db/uDialect.h"
#include "db/udmMain.h"
#include "db/uStoreQueries.h"
#include "issuing/uCardJobLog.h"
#include "issuing/uCardJournal.h"
#include "issuing/uCardKinds.h"
#include "issuing/uCardNumbering.h"
#include "issuing/uCardRecord.h"
#include "issuing/uSettingCardSector.h"
#include "setup/uRoomRules.h"

#include <QSqlQuery>

namespace {

// Why a request was refused, and the input it is about.
struct TRefusal {
    TOutcome Reason;
    TRequestField Field = TRequestField::None;
};

bool Refuse(const TOutcome& why, TRequestField field, TRefusal* refusal)
{
    refusal->Reason = why;
    refusal->Field = field;
    return false;
}

bool RefuseKey(const char* key, TRequestField field, TRefusal* refusal)
{
    return Refuse(TOutcome::Refused(QLatin1String(key)), field, refusal);
}

// The card type's messages name it.
TOutcome TypeRefusal(const char* key, int cardType) { return TOutcome::Refused(QLatin1String(key), CardMessageArgs(cardType)); }

// The time of issue of a time card: the server's clock on the server kind.
bool TimeCardStart(QDateTime* start)
{
    *start = QDateTime::currentDateTime();
    // Without a server dialect the local clock stands. With one, only a failed query makes this
    // false; no row, or text that does not parse in this exact format, also leaves the local time
    // in place.
    if (!ServerDialect()) return true;
    QSqlQuery q = ForwardQuery();
    if (!OpenSQL(q, ServerTimeSQL(true))) return false;
    if (q.next()) {
        const QDateTime server = QDateTime::fromString(q.value(0).toString(), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        if (server.isValid()) *start = server;
    }
    return true;
}

QDateTime ChosenExpiry(const TCardRequest& request, TCardExpiry expiry)
{
    // An expiry that is not valid falls back to DefaultExpiry for each kind. ChosenDate drops the
    // time of day: 10 March 18:30 becomes 10 March 00:00.
    const QDateTime chosen = request.Expiry.isValid() ? request.Expiry : DefaultExpiry();
    switch (expiry) {
    case TCardExpiry::Default: return request.Expiry.isValid() ? request.Expiry : DefaultExpiry();
    case TCardExpiry::ChosenDate: return QDateTime(chosen.date(), QTime(0, 0));
    default: return chosen;
    }
}

// The numbering key of a floor card: its floor (lock number div 256), when a lock
// number is known.
QString NumberingKey(const TCardRequest& request)
{
    if (request.CardType != TypeNo(TCardType::Floor) || request.LockNoText.trimmed().isEmpty()) return QString();
    return QString::number(request.LockNoText.trimmed().toInt() / 256);
}

// CardNo and SubNo of the card as the stored rows stand; failed when the numbers
// cannot be read (nothing is to be numbered then), refused by the sub-number limit.
TOutcome NumberCard(const TCardRequest& request, TCardInfo& info)
{
    TCardNumbers max;
    if (GetMaxCardNumbers(request.CardType, NumberingKey(request), &max) != TNumberRead::Read) return StatementFailure();
    const TCardKind* kind = CardKindOfType(request.CardType);
    const bool choice = kind && kind->Numbering != TCardNumberingKind::NewNumber;
    const TCardNumbers next = NextCardNumbers(max, choice ? request.NewNumber : true);
    info.CardNo = next.CardNo;
    info.SubNo = next.SubNo;
    return CardLimitReached(request.CardType, next) ? TypeRefusal("CARD_MSG_0040", request.CardType) : TOutcome();
}

// DoorFirst and DoorLast of a lock number card from the common door's lock range.
void SetCommonDoor(const QString& range, TCardInfo& info)
{
    // Zeroed first because the record outlives a card: a range that does not parse must not leave
    // the doors of the card before.
    info.DoorFirst = 0;
    info.DoorLast = 0;
    QString first, last;
    if (ParseLockRange(range, &first, &last)) {
        info.DoorFirst = first.toInt();
        info.DoorLast = last.toInt();
    }
}

// The checks and fields of each type (step 2 of PrepareCard).
bool PrepareType(const TCardRequest& r, TCardInfo& info, TRefusal* refusal)
{
    const TCardKind* kind = CardKindOfType(r.CardType);
    if (!kind) return RefuseKey("CARD_MSG_0089", TRequestField::None, refusal);
    const auto holder = [&] {
        return r.HolderPicked ? true : RefuseKey("CARD_MSG_0057", TRequestField::Holder, refusal);
    };
    switch (kind->Type) {
    case TCardType::Setting: {
        TSettings& s = Settings();
        info.LockSectorNew = s.LockSector;
        if (!LoadSettingCardSections(info)) return Refuse(TypeRefusal("CARD_MSG_0089", r.CardType), TRequestField::None, refusal);
        const int motor = r.MotorEdit * 2 + (r.SetMotor ? 1 : 0);
        const int pressure = r.PressureEdit * 2 + (r.SetPressure ? 1 : 0);
        s.Motor = motor;
        s.Pressure = pressure;
        if (motor < pressure) return RefuseKey("CARD_MSG_0082", TRequestField::Motor, refusal);
        if (r.Choices.ChangeCardSector && !ValidNewLockSector(r.Choices.NewSector))
            return RefuseKey("CARD_MSG_0088", TRequestField::NewSector, refusal);
        return true;
    }
    case TCardType::Secret:
        info.SysKey = Globals().SectorKey;
        return true;
    case TCardType::LockNo:
        if (!r.RoomPicked) return RefuseKey("CARD_MSG_0055", TRequestField::Room, refusal);
        if (!r.LockNoText.trimmed().isEmpty()) info.LockNo = r.LockNoText.trimmed().toInt();
        info.RoomCode = r.RoomCode;
        info.ApartNo = r.ApartmentText.trimmed().toInt();
        SetCommonDoor(r.CommonDoorText, info);
        info.Passage = r.Passage ? 1 : 0;
        return true;
    case TCardType::Time: {
        QDateTime start;
        if (!TimeCardStart(&start)) return Refuse(StatementFailure(), TRequestField::None, refusal);
        bool number = false;
        const int minutes = r.DelayText.trimmed().toInt(&number);
        if (!number) return RefuseKey("CARD_MSG_0056", TRequestField::Delay, refusal);
        info.CardTime = start.addSecs(qint64(minutes) * 60);
        return true;
    }
    case TCardType::Gaffer:
        if (r.RoomSection < 0) return RefuseKey("CARD_MSG_0060", TRequestField::RoomSection, refusal);
        if (r.TimeSection < 0) return RefuseKey("CARD_MSG_0059", TRequestField::TimeSection, refusal);
        if (!holder()) return false;
        info.RoomSection = r.RoomSection;
        info.TimeSection = r.TimeSection;
        break;
    case TCardType::Floor:
        if (!r.RoomPicked && r.LockNoText.trimmed().isEmpty())
            return RefuseKey("CARD_MSG_0058", TRequestField::Floor, refusal);
        if (!holder()) return false;
        info.RoomCode = r.RoomCode;
        info.LockNo = r.LockNoText.trimmed().toInt();
        break;
    case TCardType::Clear:
        if (!holder()) return false;
        info.ClearMask = r.ClearMask;
        info.TempClear = r.TempClear;
        break;
    default:
        if (!holder()) return false;
        break;
    }
    // The holder types: passage, expiry and drinks where the type carries them.
    if (kind->Has(THeaderField::Passage)) info.Passage = r.Passage ? 1 : 0;
    if (kind->Expiry != TCardExpiry::IssueTime) info.CardTime = ChosenExpiry(r, kind->Expiry);
    if (kind->Drinks) info.DrinkCount = r.DrinkCount;
    return true;
}

// The write mode of a secret card: 2 with the original password, 1 while a system
// change of the password waits to reach the locks, else 0.
bool SecretCardMode(const TCardRequest& request, int* mode)
{
    *mode = amMoveToCurrent;
    if (request.CardType != TypeNo(TCardType::Secret)) return true;
    if (request.Original) {
        *mode = amToFactory;
        return true;
    }
    QSqlQuery q = ForwardQuery();
    if (!OpenSQL(q, QStringLiteral("select sys_no from zqSysdata where pwd_ctrl = ? order by sys_no desc"), {1}))
        return false;
    if (q.next()) *mode = amToPrevious;
    return true;
}

// The card written whose row could not be confirmed: it must not open anything. The
// job's keys, read before the card was written, clear it when the database has gone.
TOutcome ClearUnconfirmedCard(const TCardReader& reader, const TSystemKeys& keys, int cardType)
{
    const TCardResult cleared = WriteCard(reader, EncodeClearedCard(0xFF), keys);
    return cleared.Explained(
        TOutcome::Failed(QLatin1String(cleared.Ok() ? "CARD_MSG_0085" : "CARD_MSG_0086"), CardMessageArgs(cardType)));
}

// A setting card written: the card frame offers its light choice again (in memory, a
// choice of this desk's frame only), and with "Change Card Sector" later cards use the
// new lock sector, as a card confirmed later does. The card's own message, then the
// settings file's failure if it could not be saved.
TOutcome KeepSettingCardChoices(const TCardRequest& request, const TPendingCard& pending, const TOutcome& issued)
{
    if (request.CardType == TypeNo(TCardType::Setting)) Settings().Light = SettingCardLight(request.Choices);
    return AfterCardConfirmed(pending, issued);
}

// What the row keeps for the confirmation: the secret card's original password (1),
// the setting card's new lock sector.
int WriteDetailOf(const TCardRequest& request)
{
    if (request.CardType == TypeNo(TCardType::Secret)) return request.Original ? 1 : 0;
    if (request.CardType == TypeNo(TCardType::Setting)) return NewLockSectorOfChoices(request.Choices);
    return 0;
}

TIssueResult Result(TIssueOutcome outcome, const TCardInfo& info, const TOutcome& reason = TOutcome())
{
    TIssueResult r;
    r.Reason = reason;
    r.Outcome = outcome;
    r.CardType = info.CardType;
    r.CardNo = info.CardNo;
    r.SubNo = info.SubNo;
    r.CardTime = info.CardTime;
    return r;
}

// What the operator log names with a card: its holder, else its room.
QString HolderOrRoom(const TCardRecord& record)
{
    if (!record.EmpName.trimmed().isEmpty()) return record.EmpName.trimmed();
    return record.RoomCode;
}

// Step 3, the reservation: numbered under the lock, encoded with the rows as they
// are, its row stored as being written and committed at once.
TIssueResult Reserve(const TCardRequest& request, TCardInfo& info, TEncodedCard* card, int* mode, TPendingCard* pending)
{
    const int type = request.CardType;
    TTransaction transaction(TTransactionLock::Write);
    if (!transaction.Active() || !LockCardNumbering(type)) return Result(TIssueOutcome::Failed, info, StatementFailure());
    const TOutcome numbered = NumberCard(request, info);
    if (!numbered.IsDone())
        return Result(numbered.Kind() == TOutcomeKind::Failed ? TIssueOutcome::Failed : TIssueOutcome::Refused, info, numbered);
    *card = EncodeCardFromStore(info, request.Choices);
    if (!card->Ok) return Result(TIssueOutcome::Refused, info, TypeRefusal("CARD_MSG_0089", type).Preceded(card->Failure));
    TCardRecord record = CardRecordOf(request, info);
    record.WriteState = wsBeingWritten;
    record.WriteDetail = WriteDetailOf(request);
    if (!SecretCardMode(request, mode) || !InsertCardRecord(record)) return Result(TIssueOutcome::Failed, info, StatementFailure());
    if (const TStoreResult found = ReservedCardIndex(type, info.CardNo, info.SubNo, QString(), &pending->CardIndex); !found)
        return Result(TIssueOutcome::Failed, info, found);
    if (!transaction.Commit()) return Result(TIssueOutcome::Failed, info, StatementFailure());
    pending->State = wsBeingWritten;
    pending->CardType = type;
    pending->CardNo = info.CardNo;
    pending->SubNo = info.SubNo;
    pending->Detail = record.WriteDetail;
    pending->EmpName = HolderOrRoom(record);
    return Result(TIssueOutcome::Issued, info);
}

// Step 5, the confirmation: the row written, the system markers of a secret card, the
// operator log.
TOutcome Confirm(const TPendingCard& pending)
{
    TTransaction transaction(TTransactionLock::Write);
    if (!transaction.Active()) return StatementFailure();
    const TOutcome confirmed = ConfirmCardRowInTransaction(pending);
    if (!confirmed.IsDone()) return confirmed;
    if (const TStoreResult logged = LogCardJob(pending); !logged) return logged;
    if (JournalStopsAt(TJournalStep::BeforeConfirm)) return JournalStopped();
    return transaction.Commit() ? TOutcome() : StatementFailure();
}

// Steps 3 to 5: reserve, write outside any lock, confirm.
TIssueResult ReserveWriteConfirm(const TCardReader& reader, const TCardRequest& request, TCardInfo& info)
{
    const int type = request.CardType;
    // The keys of the whole job, so the card can still be cleared when the database goes.
    TSystemKeys keys;
    if (const auto read = ReadSystemKeys(keys); read != TCardStoreRead::Read)
        return Result(TIssueOutcome::Failed, info, read.Outcome());
    TEncodedCard card;
    int mode = amMoveToCurrent;
    TPendingCard pending;
    const TIssueResult reserved = Reserve(request, info, &card, &mode, &pending);
    if (reserved.Outcome != TIssueOutcome::Issued) return reserved;
    if (JournalStopsAt(TJournalStep::Reserved)) return Result(TIssueOutcome::Failed, info, JournalStopped());
    if (const TCardResult written = WriteCard(reader, card.Image, keys, mode); !written.Ok()) {
        const TOutcome withdrawn = WithdrawReservation(pending);
        return Result(TIssueOutcome::NotWritten, info,
                      written.Explained(withdrawn.IsDone() ? TypeRefusal("CARD_MSG_0047", type) : withdrawn));
    }
    if (JournalStopsAt(TJournalStep::Written)) return Result(TIssueOutcome::Failed, info, JournalStopped());
    const TOutcome confirmed = Confirm(pending);
    if (!confirmed.IsDone()) {
        if (confirmed.Key() == JournalStopped().Key()) return Result(TIssueOutcome::Failed, info, confirmed);
        return Result(TIssueOutcome::CommitFailed, info, ClearUnconfirmedCard(reader, keys, type));
    }
    const TOutcome issued = TOutcome::Done(QStringLiteral("CARD_MSG_0048"), CardMessageArgs(type));
    return Result(TIssueOutcome::Issued, info, KeepSettingCardChoices(request, pending, issued));
}
}  // namespace

TOutcome PrepareCard(const TCardRequest& request, TCardInfo& info, TRequestField* focus)
{
    if (focus) *focus = TRequestField::None;
    info.SysCode = CurrentSystemCode();
    info.CardType = request.CardType;
    info.CardNo = 0;
    info.SubNo = 0;
    info.CardTime = QDateTime::currentDateTime();
    info.DrinkCount = 0;
    TRefusal refusal;
    if (!PrepareType(request, info, &refusal)) {
        if (focus) *focus = refusal.Field;
        return refusal.Reason;
    }
    const TOutcome numbered = NumberCard(request, info);
    if (!numbered.IsDone()) return numbered;
    if (const TEncodedCard card = EncodeCardFromStore(info, request.Choices); !card.Ok)
        return TypeRefusal("CARD_MSG_0089", request.CardType).Preceded(card.Failure);
    return TOutcome();
}

QString IssueQuestion(int cardType) { return CardMessage(QStringLiteral("CARD_MSG_0043"), cardType); }

TIssueResult PreparedResult(const TCardRequest& request, TCardInfo& info)
{
    TRequestField focus = TRequestField::None;
    const TOutcome prepared = PrepareCard(request, info, &focus);
    TIssueResult r = Result(prepared.IsDone() ? TIssueOutcome::Issued : TIssueOutcome::Refused, info, prepared);
    r.CardType = request.CardType;
    r.Focus = focus;
    return r;
}

TIssueResult IssueCard(const TCardReader& reader, const TCardRequest& request, TCardInfo& info)
{
    const TIssueResult prepared = PreparedResult(request, info);
    if (prepared.Outcome != TIssueOutcome::Issued) return prepared;
    return ReserveWriteConfirm(reader, request, info);
}
