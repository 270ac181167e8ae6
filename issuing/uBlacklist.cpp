/*
 * Keeps zqBlackList and lists the issued cards that can go into it. A card is identified
 * throughout by type, number and sub-number together. Both listings build their statement and hand
 * it to ReadCards, which fills the same five columns. Adding runs from AssignToBlacklist through
 * AddBlacklistRow to InsertRow, one write transaction per card, with the log entry inside it;
 * removing and clearing are single logged statements.
 */
#include "issuing/uBlacklist.h"

#include "config/uLanguage.h"
#include "db/uOperatorLog.h"
#include "db/udmMain.h"
#include "db/uStoreQueries.h"
#include "issuing/uCardKinds.h"
#include "issuing/uCardNumbering.h"

#include <QSqlQuery>

namespace {
// Caps both listings; the limit on the blacklist itself is kMaxBlacklistRows.
constexpr int kListedCards = 1000;
// The condition on the types a blacklist may hold (numbers of the type table, no input).
QString TypesOfList()
{
    // The condition uses the alias "a", so a statement that takes it must name zqCard as a. Types
    // 3 and 5, for example, would give "a.card_type in (3, 5)".
    QStringList numbers;
    for (const int type : BlacklistCardTypes()) numbers << QString::number(type);
    return QStringLiteral("a.card_type in (%1)").arg(numbers.join(QStringLiteral(", ")));
}

// The type names are put in here, not into the statement.
TBlacklistRead ReadCards(const QString& sql, const QVariantList& params, QList<TBlacklistCard>* cards)
{
    // Emptied first, so a failed statement leaves no rows of an earlier search. The values are
    // taken by position: a statement passed in must select type, number, sub-number, holder and
    // expiry in that order.
    cards->clear();
    QSqlQuery q = ForwardQuery();
    if (!OpenSQL(q, sql, params)) return TBlacklistRead::Failed;
    while (q.next()) {
        TBlacklistCard c;
        c.CardType = q.value(0).toInt();
        c.CardNo = q.value(1).toInt();
        c.SubNo = q.value(2).toInt();
        c.EmpName = q.value(3).toString();
        c.ExpireTime = q.value(4).toString();
        c.TypeName = IsBlacklistCardType(c.CardType) ? CardTypeName(c.CardType) : CardTypeName(43);
        cards->append(c);
    }
    return TBlacklistRead::Read;
}

// A number condition: blank counts as 0; false when it is not a number.
bool ConditionNumber(const QString& text, int* value)
{
    // A checked but blank box searches for the number 0 instead of dropping the condition. " 12 "
    // gives 12, and "12a" gives false.
    if (text.trimmed().isEmpty()) {
        *value = 0;
        return true;
    }
    bool ok = false;
    *value = text.trimmed().toInt(&ok);
    return ok;
}

// Needs the caller's write transaction, because the count, the duplicate look-up and the insert
// must see the same table. The count comes first, so with 76 rows even a card already on the list
// is answered Full, not Listed.
TBlacklistAdd InsertRow(const TBlacklistRow& card)
{
    int count = 0;
    if (!CountBlacklist(&count)) return TBlacklistAdd::Failed;
    if (count >= kMaxBlacklistRows) return TBlacklistAdd::Full;
    QSqlQuery q = ForwardQuery();
    if (!OpenSQL(q, QStringLiteral("select card_type from zqBlackList where card_type = ? and card_no = ? and subcard_no = ?"),
                 {card.CardType, card.CardNo, card.SubNo}))
        return TBlacklistAdd::Failed;
    if (q.next()) return TBlacklistAdd::Listed;
    // Releases the look-up's result before the insert changes the same table.
    q.finish();
    if (!RunSQL(QStringLiteral("insert into zqBlackList(card_type, card_no, subcard_no) values(?,?,?)"),
                {card.CardType, card.CardNo, card.SubNo}))
        return TBlacklistAdd::Failed;
    return TBlacklistAdd::Added;
}
}  // namespace

TStoreAnswer<TBlacklistRead> ReadIssuedCards(const TIssuedCardConditions& c, QList<TBlacklistCard>* cards)
{
    // Cleared here as well as in ReadCards, because a BadNumber return never gets that far.
    cards->clear();
    QString where;
    QVariantList params;
    // Each condition adds one "?" to the text and one value to params, so both must grow in the
    // same order. The pieces can begin with "and" because the type condition always stands before
    // them.
    if (c.ByHolder) {
        where += QStringLiteral(" and a.emp_name = ?");
        params << SqlText(c.Holder);
    }
    if (c.ByType) {
        where += QStringLiteral(" and a.card_type = ?");
        // An index outside the list falls back to the first blacklist type, so the condition still
        // names a type.
        params << BlacklistCardTypes().value(c.TypeIndex, BlacklistCardTypes().first());
    }
    int number = 0;
    if (c.ByCardNo) {
        if (!ConditionNumber(c.CardNoText, &number)) return TBlacklistRead::BadNumber;
        where += QStringLiteral(" and a.card_no = ?");
        params << number;
    }
    if (c.BySubNo) {
        if (!ConditionNumber(c.SubNoText, &number)) return TBlacklistRead::BadNumber;
        where += QStringLiteral(" and a.subcard_no = ?");
        params << number;
    }
    // The two texts go in with one arg() call and the limit with a second. The holder and the
    // numbers stay bound values; the descending card_index makes the limit cut off the oldest
    // cards.
    return ReadCards(QStringLiteral("select a.card_type, a.card_no, a.subcard_no, a.emp_name, a.expire_time"
                                    " from zqCard a where %1%2 order by a.card_index desc limit %3")
                         .arg(TypesOfList(), where)
                         .arg(kListedCards),
                     params, cards);
}

TStoreAnswer<TBlacklistRead> ReadBlacklistCards(QList<TBlacklistCard>* cards)
{
    // Rows of zqBlackList without a matching zqCard row drop out of this join, so the list can be
    // shorter than the number CountBlacklist gives.
    return ReadCards(QStringLiteral("select a.card_type, a.card_no, a.subcard_no, a.emp_name, a.expire_time"
                                    " from zqCard a, zqBlackList b where %1 and a.card_type = b.card_type"
                                    " and a.card_no = b.card_no and a.subcard_no = b.subcard_no"
                                    " order by a.card_type, a.card_no, a.subcard_no limit %2")
                         .arg(TypesOfList())
                         .arg(kListedCards),
                     {}, cards);
}

TStoreResult CountBlacklist(int* count)
{
    QSqlQuery q = ForwardQuery();
    // Counts the rows of the table itself, including those the joined listing leaves out, and the
    // limit is measured against this number. On failure *count is left as it was.
    if (!OpenSQL(q, QStringLiteral("select count(*) from zqBlackList"))) return false;
    *count = q.next() ? q.value(0).toInt() : 0;
    return true;
}

TStoreAnswer<TFind> CheckIssuedCard(const TBlacklistRow& card)
{
    // A type that the blacklist cannot hold is answered Missing without a query, even if such a
    // card was issued.
    if (!IsBlacklistCardType(card.CardType)) return TFind::Missing;
    QSqlQuery q = ForwardQuery();
    if (!OpenSQL(q, QStringLiteral("select card_index from zqCard where card_type = ? and card_no = ? and subcard_no = ?"),
                 {card.CardType, card.CardNo, card.SubNo}))
        return TFind::Failed;
    return q.next() ? TFind::Found : TFind::Missing;
}

namespace {
// A blacklist card as the operator log names it.
QStringList CardWords(const TBlacklistRow& card)
{
    // Adding and removing share this order of words (type name, number, sub-number), so the log
    // texts LOG_0016 and LOG_0017 both depend on it.
    return {CardTypeName(card.CardType), QString::number(card.CardNo), QString::number(card.SubNo)};
}
}  // namespace

TOutcome BlacklistNumberRefused() { return TOutcome::Refused(QStringLiteral("CARD_MSG_0157")); }

TStoreAnswer<TBlacklistAdd> AddBlacklistRow(const TBlacklistRow& card)
{
    // Tested before the transaction starts: a card number of 70000 is beyond 65535 and is refused
    // without touching the database.
    if (!CardNumbersFit({card.CardNo, card.SubNo})) return TBlacklistAdd::BadNumber;
    // The count and the insert in one transaction, so the limit holds.
    TTransaction transaction(TTransactionLock::Write);
    if (!transaction.Active()) return TBlacklistAdd::Failed;
    const TBlacklistAdd added = InsertRow(card);
    // Commit is reached only when the row was inserted and its log entry written. Listed and Full
    // return without a commit, as they have changed nothing.
    if (added == TBlacklistAdd::Added
        && (!WriteOperatorLog(QStringLiteral("LOG_0016"), CardWords(card)) || !transaction.Commit()))
        return TBlacklistAdd::Failed;
    return added;
}

TStoreResult RemoveBlacklistRow(const TBlacklistRow& card)
{
    // All three numbers must match, so cards with the same number and another sub-number stay on
    // the list.
    return RunSQLLogged(QStringLiteral("delete from zqBlackList where card_type = ? and card_no = ? and subcard_no = ?"),
                        {card.CardType, card.CardNo, card.SubNo}, QStringLiteral("LOG_0017"), CardWords(card));
}

TStoreResult ClearBlacklistRows() { return RunSQLLogged(QStringLiteral("delete from zqBlackList"), {}, QStringLiteral("LOG_0018")); }

TBlacklistAssign AssignToBlacklist(const QList<TBlacklistRow>& cards)
{
    // Each card has its own transaction, so those added before a stop remain. With 75 rows and
    // three new cards the first is added, the second is answered Full and the third is not tried:
    // Added is 1. A card already listed is passed over without a reason.
    TBlacklistAssign assigned;
    for (const TBlacklistRow& card : cards) {
        const TStoreAnswer<TBlacklistAdd> result = AddBlacklistRow(card);
        if (result == TBlacklistAdd::Added) ++assigned.Added;
        if (result == TBlacklistAdd::Full) {
            assigned.Reason = BlacklistFull();
            break;
        }
        // A bad number does not stop the run. The refusal is noted once, while no other reason
        // stands; a later Full or Failed replaces it.
        if (result == TBlacklistAdd::BadNumber && assigned.Reason.IsDone()) assigned.Reason = BlacklistNumberRefused();
        if (result == TBlacklistAdd::Failed) {
            assigned.Reason = result.Outcome();
            break;
        }
    }
    return assigned;
}

TOutcome BlacklistFull() { return TOutcome::Refused(QStringLiteral("CARD_MSG_0087")); }

QString RemoveFromBlacklistQuestion() { return LangText(QStringLiteral("DB_MSG_1050")); }

QString ClearBlacklistQuestion() { return LangText(QStringLiteral("DB_MSG_1051")); }
