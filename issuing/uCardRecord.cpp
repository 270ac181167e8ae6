/*
 * Turns an issued card into its zqCard row in two steps: the request and the card data are first
 * merged into a plain record, which is then bound to a single insert. Fields that do not apply to
 * the card's type keep the record's defaults, so the insert can use one column list for every
 * type. Between the two steps a caller can still change the record, such as its write state, which
 * the merge leaves at 0.
 */
#include "issuing/uCardRecord.h"

#include "card/types/uCardTypes.h"
#include "config/uGlobals.h"
#include "db/udmMain.h"

namespace {
// An invalid time gives an empty text.
QString TimeText(const QDateTime& time) { return time.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")); }
}  // namespace

TCardRecord CardRecordOf(const TCardRequest& request, const TCardInfo& info)
{
    using T = TCardType;
    const int type = info.CardType;
    const auto is = [type](TCardType t) { return type == TypeNo(t); };
    const TCardTypeInfo* kind = CardTypeInfo(type);
    TCardRecord r;
    r.CardType = type;
    r.CardNo = info.CardNo;
    r.SubNo = info.SubNo;
    // A type without a descriptor does not count as a system card, so a picked holder is still
    // stored for it.
    const bool system = kind && !kind->Holder;  // the setting, secret, lock number and time cards
    if (!system && request.HolderPicked) {
        r.EmpNo = request.HolderNo.trimmed().isEmpty() ? QStringLiteral("0") : request.HolderNo.trimmed();
        r.EmpName = request.HolderName;
    }
    if (is(T::LockNo) || is(T::Floor)) r.RoomCode = request.RoomCode;
    // The lock number holds the floor above its low byte: lock 1283 gives floor 5 (5 * 256 + 3).
    if (is(T::Floor)) r.FloorNo = info.LockNo / 256;
    if (is(T::Locking)) {
        r.CommonDoorStart = info.DoorFirst;
        r.CommonDoorEnd = info.DoorLast;
    }
    if (is(T::Gaffer)) {
        r.TimeSection = info.TimeSection;
        r.RoomSection = info.RoomSection;
    }
    r.ExpireTime = TimeText(info.CardTime);
    // Here passage is a yes/no choice from the request; the Locking type below stores the number
    // from the card data instead.
    if (is(T::LockNo) || is(T::Emergency)) r.Passage = request.Passage ? 1 : 0;
    if (is(T::Locking)) r.Passage = info.Passage;
    if (is(T::Clear)) {
        r.Temporary = info.TempClear;
        r.Clear = info.ClearMask;
    }
    r.OperCode = Globals().CurrentOperatorCode;
    r.OperTime = NowText();
    return r;
}

TStoreResult InsertCardRecord(const TCardRecord& r)
{
    // Read once, so check-in time and write time agree within the row.
    const QString now = NowText();
    // The values must follow the order of the question marks, skipping columns with literals such
    // as card_status. A non-numeric EmpNo is stored as 0, and write_time stays null while
    // WriteState is 0.
    return RunSQL(QStringLiteral(
                      "insert into zqCard(card_type, card_no, subcard_no, emp_no, emp_name, room_code, floor_no,"
                      " commondoor_start, commondoor_end, apartment_start, apartment_end, time_section, room_section,"
                      " expire_time, card_status, card_passage, card_temporary, card_clear, oper_code, oper_time,"
                      " guest_consumption, guest_checkintime, guest_checkout, guest_days, guest_sex, guest_old,"
                      " guest_passport, guest_nationality, guest_city, guest_address, guest_memo, write_state, write_detail,"
                      " write_time)"
                      " values(?,?,?,?,?,?,?,?,?,?,?,?,?,?,0,?,?,?,?,?,0,?,0,0,0,0,'','','','','',?,?,?)"),
                  {r.CardType, r.CardNo, r.SubNo, r.EmpNo.toInt(), SqlText(r.EmpName), SqlText(r.RoomCode), r.FloorNo,
                   r.CommonDoorStart, r.CommonDoorEnd, SqlText(r.ApartmentStart), SqlText(r.ApartmentEnd),
                   r.TimeSection, r.RoomSection, SqlText(r.ExpireTime), r.Passage, r.Temporary, r.Clear,
                   SqlText(r.OperCode), SqlText(r.OperTime), now, r.WriteState, r.WriteDetail,
                   r.WriteState == 0 ? QVariant() : QVariant(now)});
}
