#include "reports/uDataQuery.h"

#include "card/types/uCardTypes.h"
#include "config/uLanguage.h"
#include "db/uDialect.h"
#include "db/uFillStore.h"
#include "db/uStoreQueries.h"
#include "db/udmMain.h"

#include <QSqlQuery>
#include <QSqlRecord>

namespace {

// One column of a page's select list: its expression (with '?' for language texts)
// and the texts bound there.
struct TColumnSql {
    QString expr;
    QVariantList params;
};

struct TPageSql {
    QVector<TColumnSql> columns;  // in the page's column order
    QString from;                 // from and joins
    QString where;                // the page's own condition (no values), may be empty
    QString orderKey;             // newest first: this, descending (the row's number)
    // The time columns of the first table that lead an index with the row's number
    // after them. A page filtered on one of them is read along that index, newest
    // first by that time: ordered by the number alone, both planners would walk the
    // whole table from its newest row looking for the period.
    QStringList indexedTimes;
};

TColumnSql Plain(const char* expr) { return {QString::fromLatin1(expr), {}}; }

QString T(const char* key) { return SqlText(LangText(QString::fromLatin1(key))); }

// CASE subject WHEN n THEN text ... [ELSE text] END.
TColumnSql CaseOf(const QString& subject, const QVector<QPair<int, QString>>& whens, const QString* otherwise)
{
    // The numbers are written into the SQL and only the texts are bound. Two whens and an else
    // give "case x when 0 then ? when 1 then ? else ? end" with three values in that order.
    TColumnSql c;
    c.expr = QStringLiteral("case ") + subject;
    for (const auto& w : whens) {
        c.expr += QStringLiteral(" when %1 then ?").arg(w.first);
        c.params << w.second;
    }
    // Without an else an unlisted code gives NULL, which the readers below turn into an empty
    // text. With one, a NULL subject gets the else text too, since a simple case matches no when
    // against NULL.
    if (otherwise) {
        c.expr += QStringLiteral(" else ?");
        c.params << *otherwise;
    }
    c.expr += QStringLiteral(" end");
    return c;
}

// Every card type by its text, 14 (relet) as a guest card, any other type as
// "CARD_TYPE_43".
TColumnSql CardType(const char* subject, bool reletAsGuest)
{
    QVector<QPair<int, QString>> whens;
    for (const TCardTypeInfo& type : CardTypeInfos())
        whens.append({type.CardType(), SqlText(LangText(QStringLiteral("CARD_TYPE_%1").arg(type.CardType())))});
    if (reletAsGuest)
        whens.append({14, T("CARD_TYPE_27")});
    const QString other = T("CARD_TYPE_43");
    return CaseOf(QString::fromLatin1(subject), whens, &other);
}

TColumnSql GuestSex() { return CaseOf(QStringLiteral("a.guest_sex"), {{0, T("DB_MSG_0071")}, {1, T("DB_MSG_0072")}}, nullptr); }

TPageSql RoomSql()
{
    const QString general = T("ROOM_GENERAL");
    const QString no = T("DB_MSG_0042");
    const QString empty = QStringLiteral("");
    TColumnSql apartment{QStringLiteral("case a.lock_type when 1 then substr(a.room_code,10,3) else '' end"), {}};
    return {{Plain("b.block_name"), Plain("a.floor_no"), Plain("a.room_code"), Plain("a.room_name"),
             Plain("a.lock_no"),
             CaseOf(QStringLiteral("a.lock_type"),
                    {{0, general}, {1, T("ROOM_APARTMENT")}, {2, T("ROOM_COMMON")}}, &general),
             Plain("a.lock_range"), apartment,
             CaseOf(QStringLiteral("a.passage"), {{170, T("DB_MSG_0041")}}, &no)},
            QStringLiteral("zqRoom a left join zqBlock b on a.block_no = b.block_no"),
            QStringLiteral("a.room_code <> ''"), QStringLiteral("a.room_code"), {}};
}

QStringList CardTimes()
{
    return {QStringLiteral("a.oper_time"), QStringLiteral("a.guest_checkintime"), QStringLiteral("a.expire_time")};
}

// Where a card stands: disabled at the desk (with its time), cleared at check-out,
// a guest card checked out, else in use.
TColumnSql CardStatus()
{
    return {QStringLiteral("case when a.card_status = 1 and coalesce(a.disabled_time, '') <> '' then ?"
                           " when a.card_status = 1 then ?"
                           " when a.card_type in (27, 14) and a.guest_checkout = 0 then ? else ? end"),
            {T("RPT_MSG_0013"), T("RPT_MSG_0012"), T("RPT_MSG_0011"), T("RPT_MSG_0010")}};
}

TPageSql CardSql()
{
    return {{CardType("a.card_type", true), Plain("a.card_no"), Plain("a.subcard_no"), Plain("a.emp_name"),
             Plain("a.expire_time"), Plain("b.oper_name"), Plain("a.oper_time"), Plain("c.room_name"), CardStatus()},
            QStringLiteral("zqCard a left join zqOperator b on a.oper_code = b.oper_code"
                           " left join zqRoom c on a.room_code = c.room_code"),
            QString(),
            QStringLiteral("a.card_index"),
            CardTimes()};
}

// Shared by the guest and relet pages, so a change here needs the same change in the column lists
// of both. The from part of each must provide the aliases a (zqCard) and b (zqRoom).
QVector<TColumnSql> GuestColumns()
{
    return {Plain("a.emp_name"), Plain("a.card_no"), Plain("a.subcard_no"), Plain("b.room_name"),
            Plain("a.guest_checkintime"), Plain("a.expire_time"), GuestSex(), Plain("a.guest_passport"),
            Plain("a.guest_nationality"), Plain("a.guest_city"), Plain("a.guest_address"), Plain("a.guest_memo")};
}

TPageSql GuestSql()
{
    QVector<TColumnSql> columns = GuestColumns();
    columns << Plain("c.oper_name") << Plain("a.oper_time");
    return {columns,
            QStringLiteral("zqCard a left join zqRoom b on a.room_code = b.room_code"
                           " left join zqOperator c on a.oper_code = c.oper_code"),
            QStringLiteral("+a.card_type in (27, 14)"), QStringLiteral("a.card_index"), CardTimes()};
}

TPageSql EntrySql()
{
    const QString notOpened = T("CARD_MSG_0036");
    return {{Plain("a.open_index"), Plain("d.room_name"), Plain("d.lock_no"), Plain("a.open_time"),
             CardType("a.card_type", false), Plain("a.card_no"), Plain("a.subcard_no"), Plain("a.card_holder"),
             CaseOf(QStringLiteral("a.open_flag"), {{170, T("CARD_MSG_0035")}}, &notOpened), Plain("c.oper_name"),
             Plain("coalesce(b.oper_time, e.oper_time)")},
            // A record belongs to the issued card of its numbers and type; guest,
            // relet and floor cards (b) also by their room, the others (e) not. Two
            // joins, so that each is one look-up in ix_zqCard_card_room.
            QStringLiteral("zqOpenRecord a"
                           " left join zqCard b on a.card_type in (27, 14, 29) and b.card_type = a.card_type"
                           " and b.card_no = a.card_no and b.subcard_no = a.subcard_no and b.room_code = a.room_code"
                           " left join zqCard e on e.card_type = case when a.card_type in (27, 14, 29) then -1"
                           " else a.card_type end"
                           " and e.card_no = a.card_no and e.subcard_no = a.subcard_no"
                           " left join zqOperator c on c.oper_code = coalesce(b.oper_code, e.oper_code)"
                           " left join zqRoom d on a.room_code = d.room_code"),
            QString(), QStringLiteral("a.open_index"), {QStringLiteral("a.open_time")}};
}

TPageSql ReletSql()
{
    return {GuestColumns(), QStringLiteral("zqCard a left join zqRoom b on a.room_code = b.room_code"),
            QStringLiteral("a.card_type = 14"), QStringLiteral("a.card_index"), CardTimes()};
}

TPageSql LogSql()
{
    return {{Plain("log_time"), Plain("log_description"), Plain("log_operator"), Plain("log_computer")},
            QStringLiteral("zqLog"), QString(), QStringLiteral("log_index"), {QStringLiteral("log_time")}};
}

TPageSql PatrolSql()
{
    return {{Plain("a.patrol_index"), Plain("a.card_holder"), Plain("a.room_code"), Plain("a.patrol_time"),
             Plain("a.card_no"), Plain("a.subcard_no"), Plain("b.oper_code"), Plain("b.oper_time")},
            QStringLiteral("zqpatrolrecords a left join zqCard b on a.card_type = b.card_type"
                           " and a.card_no = b.card_no and a.subcard_no = b.subcard_no"),
            QStringLiteral("a.card_type = 32"), QStringLiteral("a.patrol_index"), {QStringLiteral("a.patrol_time")}};
}

TPageSql PageSql(TDataPage page)
{
    switch (page) {
    case TDataPage::Room: return RoomSql();
    case TDataPage::Card: return CardSql();
    case TDataPage::Guest: return GuestSql();
    case TDataPage::Entry: return EntrySql();
    case TDataPage::Relet: return ReletSql();
    case TDataPage::Log: return LogSql();
    case TDataPage::Patrol: return PatrolSql();
    }
    return {};
}

// column op ?, with the value bound as the column's kind wants it.
TSqlPart ConditionSql(const TColumnSql& column, TColumnKind kind, const TFilterCondition& c)
{
    TSqlPart part;
    part.params = column.params;
    if (c.op == TFilterOp::Like) {
        // A prefix match without regard to case, the same on both kinds. A plain
        // column is also bounded by the range of its prefix, which the index on its
        // lower case serves (neither planner reads an index for a bound like).
        const QString lower = QStringLiteral("lower(%1)").arg(column.expr);
        part.sql = lower + QStringLiteral(" like ? escape '\\'");
        part.params << LikePattern(c.value.toLower());
        const TPrefixRange range = PrefixRange(c.value.toLower());
        if (column.params.isEmpty() && range.bounded) {
            const bool server = ServerDialect();
            part.sql += QStringLiteral(" and %1 %2 ?").arg(lower, server ? QStringLiteral("~>=~") : QStringLiteral(">="));
            part.params << range.from;
            if (!range.below.isEmpty()) {
                part.sql += QStringLiteral(" and %1 %2 ?").arg(lower, server ? QStringLiteral("~<~") : QStringLiteral("<"));
                part.params << range.below;
            }
        }
    } else {
        part.sql = QStringLiteral("%1 %2 ?").arg(column.expr, OperatorText(c.op));
        if (kind == TColumnKind::Number)
            part.params << c.value.toLongLong();
        else
            part.params << SqlText(c.value);
    }
    return part;
}
// The page's own order, or newest first by the first indexed time it is filtered on
// (the row's number after it, as in the index, for rows of the same second). A name
// prefix is found in its index and its rows sorted: the number is written so that
// no planner walks the whole table along it instead ("+", as SQLite's guide says).
QString OrderBy(const TPageSql& sql, const TFilterConditions& conditions)
{
    const QString key = sql.orderKey + QStringLiteral(" desc");
    bool prefix = false;
    for (const TFilterCondition& c : conditions) {
        const TColumnSql& column = sql.columns.at(c.column);
        if (sql.indexedTimes.contains(column.expr))
            return column.expr + QStringLiteral(" desc, ") + key;
        prefix = prefix || (c.op == TFilterOp::Like && column.params.isEmpty() && !c.value.isEmpty());
    }
    return prefix ? QStringLiteral("+") + key : key;
}
}  // namespace

bool BuildDataPageSQL(TDataPage page, const TFilterConditions& conditions, TSqlPart* statement)
{
    const TDataPageInfo& info = DataPageInfo(page);
    for (const TFilterCondition& c : conditions)
        if (CheckCondition(info, c) != TConditionCheck::Ok)
            return false;
    const TPageSql sql = PageSql(page);
    TSqlPart out;
    QStringList select;
    for (int i = 0; i < sql.columns.size(); ++i) {
        select << sql.columns.at(i).expr + QStringLiteral(" as ") + info.columns.at(i).field;
        out.params << sql.columns.at(i).params;
    }
    QStringList where;
    if (!sql.where.isEmpty())
        where << sql.where;
    for (const TFilterCondition& c : conditions) {
        const TSqlPart part = ConditionSql(sql.columns.at(c.column), info.columns.at(c.column).kind, c);
        where << QLatin1Char('(') + part.sql + QLatin1Char(')');
        out.params << part.params;
    }
    out.sql = QStringLiteral("select ") + select.join(QStringLiteral(", ")) + QStringLiteral(" from ") + sql.from;
    if (!where.isEmpty())
        out.sql += QStringLiteral(" where ") + where.join(QStringLiteral(" and "));
    out.sql += QStringLiteral(" order by ") + OrderBy(sql, conditions);
    if (info.capped)
        out.sql += QStringLiteral(" limit %1").arg(kDataPageRowCap);
    *statement = out;
    return true;
}

TStoreAnswer<TDataRead> ReadDataPage(TDataPage page, const TFilterConditions& conditions, QVector<QStringList>* rows)
{
    rows->clear();
    TSqlPart statement;
    if (!BuildDataPageSQL(page, conditions, &statement))
        return TDataRead::BadCondition;
    QSqlQuery q = ForwardQuery();
    if (!OpenSQL(q, statement.sql, statement.params, true))
        return TDataRead::Failed;
    *rows = ReadListRows(q);
    return TDataRead::Ok;
}

TStoreAnswer<TDataRead> TDataPageCursor::Open(TDataPage page, const TFilterConditions& conditions)
{
    m_open = false;
    TSqlPart statement;
    if (!BuildDataPageSQL(page, conditions, &statement))
        return TDataRead::BadCondition;
    m_query = CursorQuery();
    if (!OpenSQL(m_query, statement.sql, statement.params, true))
        return TDataRead::Failed;
    m_fields = m_query.record().count();
    m_open = true;
    return TDataRead::Ok;
}

// A false can come together with rows just appended, so the caller must take them before it stops.
// With 250 at a time, 900 rows end in the fourth call, which adds 150 and returns false; 1000 rows
// need a fifth call, which adds none. A max of 0 returns true without reading a row.
bool TDataPageCursor::Read(int max, QVector<QStringList>* rows)
{
    if (!m_open)
        return false;
    for (int n = 0; n < max; ++n) {
        if (!m_query.next()) {
            // Later calls now return false without touching the query, and finish lets the driver
            // release the result while the cursor object lives on.
            m_open = false;
            m_query.finish();
            return false;
        }
        QStringList texts;
        texts.reserve(m_fields);
        // isNull is asked first because a typed null QVariant can convert to a text such as 0.
        for (int i = 0; i < m_fields; ++i)
            texts << (m_query.isNull(i) ? QString() : m_query.value(i).toString());
        rows->append(std::move(texts));
    }
    return true;
}
