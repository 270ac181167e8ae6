#include "issuing/uCardNumbering.h"

#include "config/uSettings.h"
#include "db/udmMain.h"
#include "db/uStoreQueries.h"
#include "issuing/uCardKinds.h"

#include <QSqlQuery>

namespace {
// The first key of the advisory locks of card numbering; the second is the type.
constexpr int kNumberingLockClass = 0x7A71;  // "zq"
constexpr int kGuestRelet = 14;
constexpr int kGuestNumberFloor = 40000;

int IntOrZero(const QVariant& value) { return value.isNull() ? 0 : value.toInt(); }
}  // namespace

TStoreAnswer<TNumberRead> GetMaxCardNumbers(int cardType, const QString& key, TCardNumbers* max)
{
    *max = TCardNumbers();
    QString rows = QStringLiteral("card_type = ?");
    QVariantList params{cardType};
    const TCardTypeInfo* type = CardTypeInfo(cardType);
    const TCardNumberingKind numbering = type ? type->Numbering : TCardNumberingKind::NewNumber;
    if (cardType == TypeNo(TCardType::Guest)) {
        rows = QStringLiteral("(card_type = ? or card_type = ?) and room_code = ?");
        params = {cardType, kGuestRelet, SqlText(key)};
    } else if (numbering == TCardNumberingKind::PerFloor && !key.trimmed().isEmpty()) {
        rows = QStringLiteral("card_type = ? and floor_no = ?");
        params = {cardType, key.trimmed().toInt()};
    }
    // Both numbers in one statement that reads one index entry (ix_zqCard_card, or
    // ix_zqCard_floor per floor). The local file walks the index backwards, where a
    // missing sub-number sorts last as max() would skip it; the server does the same
    // with two seeks, since its descending order puts missing values first.
    QString sql;
    QSqlQuery q = ForwardQuery();
    bool opened = false;
    if (dmMain() && dmMain()->IsServer()) {
        sql = QStringLiteral("select m.top_no, (select max(subcard_no) from zqCard where %1 and card_no = m.top_no)"
                             " from (select max(card_no) as top_no from zqCard where %1) m")
                  .arg(rows);
        opened = OpenSQL(q, sql, params + params);
    } else {
        sql = QStringLiteral("select card_no, subcard_no from zqCard where %1 and card_no is not null"
                             " order by card_no desc, subcard_no desc limit 1")
                  .arg(rows);
        opened = OpenSQL(q, sql, params);
    }
    if (!opened) return TNumberRead::Failed;
    if (q.next()) {
        max->CardNo = IntOrZero(q.value(0));
        max->SubNo = IntOrZero(q.value(1));
    }
    if (cardType == TypeNo(TCardType::Guest) && max->CardNo <= kGuestNumberFloor) max->CardNo = kGuestNumberFloor + 1;
    return TNumberRead::Read;
}

bool CardNumbersFit(const TCardNumbers& n)
{
    return n.CardNo >= 0 && n.CardNo <= kMaxCardNo && n.SubNo >= 0 && n.SubNo <= kMaxSubNo;
}

namespace {
// The next of a stored number: one past the card's range (or -1 below it) stays out
// of range without overflowing.
int NextOf(int stored, int limit)
{
    if (stored < 0) return -1;
    return stored >= limit ? limit + 1 : stored + 1;
}
int Kept(int stored, int limit) { return stored > limit ? limit + 1 : stored; }
}  // namespace

TCardNumbers NextCardNumbers(const TCardNumbers& max, bool newNumber)
{
    if (newNumber) return {NextOf(max.CardNo, kMaxCardNo), 0};
    return {Kept(max.CardNo, kMaxCardNo), NextOf(max.SubNo, kMaxSubNo)};
}

bool CardLimitReached(int cardType, const TCardNumbers& numbers)
{
    return !CardNumbersFit(numbers) || SubCardLimitReached(cardType, numbers.SubNo);
}

int SubCardLimit(int cardType)
{
    const TSettings& s = Settings();
    switch (static_cast<TCardType>(cardType)) {
    case TCardType::Emergency: return s.EmergencyCard;
    case TCardType::Guest: return s.GuestCard;
    case TCardType::Gaffer: return s.GafferCard;
    case TCardType::Floor: return s.FloorCard;
    default: return -1;
    }
}

bool SubCardLimitReached(int cardType, int subNo)
{
    const int limit = SubCardLimit(cardType);
    return limit >= 0 && subNo >= limit;
}

TStoreResult LockCardNumbering(int cardType)
{
    TdmMain* dm = dmMain();
    if (!dm || !dm->IsServer()) return true;  // the local file's transaction holds the write lock
    const int lockType = cardType == kGuestRelet ? TypeNo(TCardType::Guest) : cardType;
    QSqlQuery q = ForwardQuery();
    return OpenSQL(q, QStringLiteral("select pg_advisory_xact_lock(?, ?)"), {kNumberingLockClass, lockType});
}
