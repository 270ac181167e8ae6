#include "issuing/uCardJobLog.h"

#include "db/uOperatorLog.h"
#include "issuing/uCardKinds.h"
#include "issuing/uDisabledCard.h"
#include "issuing/uGuestStayStore.h"

#include <algorithm>

namespace {
QString No(const TPendingCard& c) { return QString::number(c.CardNo); }
QString Sub(const TPendingCard& c) { return QString::number(c.SubNo); }

TStoreResult LogGuestCardWritten(const TPendingCard& c)
{
    return LogCardWritten(kGuestCardType, c.CardNo, c.SubNo, c.RoomName);
}

TStoreResult LogNewCard(const TPendingCard& c)
{
    if (!IsGuestCardType(c.CardType)) return LogCardWritten(c.CardType, c.CardNo, c.SubNo, !c.EmpName.isEmpty() ? c.EmpName : c.RoomCode);
    // A card that turned up after the room had a newer one begins no stay: only its
    // writing is logged, not a check-in that did not happen.
    bool stays = false;
    if (const TStoreResult read = CardBeginsStay(c, &stays); !read) return read;
    if (!stays) return LogGuestCardWritten(c);
    const TStoreResult stay = c.SubNo == 0 ? WriteOperatorLog(QStringLiteral("LOG_0012"), {c.RoomName, No(c), c.EmpName})
                                           : WriteOperatorLog(QStringLiteral("LOG_0013"), {c.RoomName, No(c), Sub(c), c.EmpName});
    return stay && LogGuestCardWritten(c);
}

// The guests the confirmation checks out: the card's own guest while still checked in,
// with the whole room the room's other guests too; nobody when the stay was checked
// out meanwhile (a room let again keeps its new guests), and then no check-out is logged.
TStoreResult LogCheckOut(const TPendingCard& c)
{
    QList<TGuestRow> rows;
    if (!ReadActiveGuests(c.RoomCode, &rows)) return false;
    const bool ownStays = std::any_of(rows.cbegin(), rows.cend(), [&c](const TGuestRow& r) { return r.CardIndex == c.CardIndex; });
    const int out = !ownStays ? 0 : c.Detail == 1 ? int(rows.size()) : 1;
    if (out == 0) return true;
    return WriteOperatorLog(QStringLiteral("LOG_0015"), {c.RoomName, QString::number(out)});
}

TStoreResult LogDisabling(const TPendingCard& c)
{
    const QString typeName = DisabledListTypeName(c.CardType);
    return WriteOperatorLog(QStringLiteral("LOG_0011"), {typeName.isEmpty() ? QString::number(c.CardType) : typeName, No(c), Sub(c)});
}
}  // namespace

TStoreResult LogCardJob(const TPendingCard& card)
{
    switch (card.State) {
    case wsBeingWritten:
    case wsNeverWritten: return LogNewCard(card);
    case wsReletting:
        return WriteOperatorLog(QStringLiteral("LOG_0014"), {card.RoomName, No(card), Sub(card), card.WriteExpire.left(19)})
               && LogGuestCardWritten(card);
    case wsClearing: return LogCheckOut(card);
    case wsDisabling: return LogDisabling(card);
    default: return true;
    }
}
