#include "issuing/uCardJobLog.h"

#include "db/uOperatorLog.h"
#include "issuing/uCardKinds.h"
#include "issuing/uDisabledCard.h"
#include "issuing/uGuestStayStore.h"

namespace {
bool IsGuestType(int cardType) { return cardType == kGuestCardType || cardType == kReletCardType; }

QString No(const TPendingCard& c) { return QString::number(c.CardNo); }
QString Sub(const TPendingCard& c) { return QString::number(c.SubNo); }

TStoreResult LogGuestCardWritten(const TPendingCard& c)
{
    return LogCardWritten(kGuestCardType, c.CardNo, c.SubNo, c.RoomName);
}

TStoreResult LogNewCard(const TPendingCard& c)
{
    if (!IsGuestType(c.CardType)) return LogCardWritten(c.CardType, c.CardNo, c.SubNo, !c.EmpName.isEmpty() ? c.EmpName : c.RoomCode);
    const TStoreResult stay = c.SubNo == 0 ? WriteOperatorLog(QStringLiteral("LOG_0012"), {c.RoomName, No(c), c.EmpName})
                                           : WriteOperatorLog(QStringLiteral("LOG_0013"), {c.RoomName, No(c), Sub(c), c.EmpName});
    return stay && LogGuestCardWritten(c);
}

TStoreResult LogCheckOut(const TPendingCard& c)
{
    int out = 1;
    if (c.Detail == 1) {
        QList<TGuestRow> rows;
        if (!ReadActiveGuests(c.RoomCode, &rows)) return false;
        out = int(rows.size());
    }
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
