#include "issuing/uCardIssue.h"

#include "card/device/uCardGeometry.h"
#include "card/layout/uCardEncoder.h"
#include "card/layout/uCardFields.h"
#include "card/layout/uCardImage.h"
#include "card/store/uCardOperations.h"
#include "config/uGlobals.h"
#include "config/uLanguage.h"
#include "config/uPrompter.h"
#include "config/uSettings.h"
#include "db/uDialect.h"
#include "db/uOperatorLog.h"
#include "db/udmMain.h"
#include "db/uStoreQueries.h"
#include "issuing/uCardKinds.h"
#include "issuing/uCardNumbering.h"
#include "issuing/uCardRecord.h"
#include "setup/uRoomRules.h"

#include <QSqlQuery>

namespace {
constexpr int kCardSectors = 16;  // the sectors "Change Card Sector" offers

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
    return SubCardLimitReached(request.CardType, info.SubNo) ? TypeRefusal("CARD_MSG_0040", request.CardType) : TOutcome();
}

// DoorFirst and DoorLast of a lock number card from the common door's lock range.
void SetCommonDoor(const QString& range, TCardInfo& info)
{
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

// The secret card has carried the system change to the locks.
bool ResetSystemMarkers(const TCardRequest& request)
{
    if (request.CardType != TypeNo(TCardType::Secret)) return true;
    if (request.Original) return RunSQL(QStringLiteral("update zqSysdata set sys_ctrl = 0 where sys_no >= 0"));
    return RunSQL(QStringLiteral("update zqSysdata set sys_ctrl = 0, pwd_ctrl = 0 where sys_no >= 0"));
}

// A card written whose row could not be kept: it must not open anything.
TOutcome ClearUnrecordedCard(const TCardReader& reader, int cardType)
{
    const bool cleared = WriteCardWithStoredKeys(reader, EncodeClearedCard(0xFF)) == 0;
    return TOutcome::Failed(QLatin1String(cleared ? "CARD_MSG_0085" : "CARD_MSG_0086"), CardMessageArgs(cardType));
}

// A setting card written: the card frame offers its light choice again, and with
// "Change Card Sector" later cards use the new lock sector. The card's own message,
// then the settings file's failure if it could not be saved.
TOutcome KeepSettingCardChoices(const TCardRequest& request, const TOutcome& issued)
{
    if (request.CardType != TypeNo(TCardType::Setting)) return issued;
    Settings().Light = SettingCardLight(request.Choices);
    if (!request.Choices.ChangeCardSector) return issued;
    Settings().LockSector = request.Choices.NewSector * 4 + 1;
    if (!SaveSettings()) return TOutcome::Failed(QString(), {}, SettingsWriteErrorText()).Preceded(issued);
    WriteOperatorLog(QStringLiteral("LOG_0040"));
    return issued;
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

// Steps 3 to 5: number under the lock, store, write, commit.
TIssueResult WriteAndStore(const TCardReader& reader, const TCardRequest& request, TCardInfo& info)
{
    const int type = request.CardType;
    int mode = amMoveToCurrent;
    {
        TTransaction transaction(TTransactionLock::Write);
        if (!transaction.Active() || !LockCardNumbering(type)) return Result(TIssueOutcome::Failed, info, StatementFailure());
        const TOutcome numbered = NumberCard(request, info);
        if (!numbered.IsDone())
            return Result(numbered.Kind() == TOutcomeKind::Failed ? TIssueOutcome::Failed : TIssueOutcome::Refused, info, numbered);
        const TEncodedCard card = EncodeCardFromStore(info, request.Choices);
        if (!card.Ok) {
            transaction.Rollback();
            return Result(TIssueOutcome::Refused, info, TypeRefusal("CARD_MSG_0089", type));
        }
        const TCardRecord record = CardRecordOf(request, info);
        if (!SecretCardMode(request, &mode) || !InsertCardRecord(record) || !ResetSystemMarkers(request)
            || !LogCardWritten(type, info.CardNo, info.SubNo, HolderOrRoom(record)))
            return Result(TIssueOutcome::Failed, info, StatementFailure());
        if (WriteCardWithStoredKeys(reader, card.Image, mode) != 0) {
            transaction.Rollback();
            return Result(TIssueOutcome::NotWritten, info, TypeRefusal("CARD_MSG_0047", type));
        }
        if (!transaction.Commit()) return Result(TIssueOutcome::CommitFailed, info, ClearUnrecordedCard(reader, type));
    }
    const TOutcome issued = TOutcome::Done(QStringLiteral("CARD_MSG_0048"), CardMessageArgs(type));
    return Result(TIssueOutcome::Issued, info, KeepSettingCardChoices(request, issued));
}
}  // namespace

bool ValidNewLockSector(int sector)
{
    if (sector < 1 || sector >= kCardSectors) return false;
    const int lockSector = sector * 4 + 1;
    return ValidHeaderSector(lockSector) && SectorOfBlock(Settings().LiftSector) != sector;
}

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
    if (!EncodeCardFromStore(info, request.Choices).Ok) return TypeRefusal("CARD_MSG_0089", request.CardType);
    return TOutcome();
}

TIssueResult IssueCard(const TCardReader& reader, const TCardRequest& request, TCardInfo& info)
{
    TRequestField focus = TRequestField::None;
    const TOutcome prepared = PrepareCard(request, info, &focus);
    if (!prepared.IsDone()) {
        TIssueResult r = Result(TIssueOutcome::Refused, info, prepared);
        r.CardType = request.CardType;
        r.Focus = focus;
        return r;
    }
    if (AskQuestion(CardMessage(QStringLiteral("CARD_MSG_0043"), request.CardType), mbOK | mbCancel, mbOK) != mbOK)
        return Result(TIssueOutcome::Cancelled, info);
    return WriteAndStore(reader, request, info);
}
