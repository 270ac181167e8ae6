/*
 * Decides which filter conditions a data page accepts and prepares their values for the query.
 * OperatorsFor is the one list of what a column kind allows, and CheckCondition relies on it;
 * ParseOperator reads back the texts of OperatorText. LikePattern and PrefixRange are two ways to
 * express "starts with": an escaped pattern and a pair of bounds.
 */
#include "reports/uDataFilter.h"

#include <QRegularExpression>

QVector<TFilterOp> OperatorsFor(TColumnKind kind)
{
    using O = TFilterOp;
    switch (kind) {
    case TColumnKind::Text:
        return {O::Equal, O::Like};
    case TColumnKind::Number:
        return {O::Equal, O::Greater, O::Less, O::GreaterEqual, O::LessEqual};
    case TColumnKind::Time:
        return {O::Greater, O::Less, O::GreaterEqual, O::LessEqual};
    }
    return {};
}

QString OperatorText(TFilterOp op)
{
    switch (op) {
    case TFilterOp::Equal: return QStringLiteral("=");
    case TFilterOp::Greater: return QStringLiteral(">");
    case TFilterOp::Less: return QStringLiteral("<");
    case TFilterOp::GreaterEqual: return QStringLiteral(">=");
    case TFilterOp::LessEqual: return QStringLiteral("<=");
    case TFilterOp::Like: return QStringLiteral("like");
    }
    return QString();
}

bool ParseOperator(const QString& text, TFilterOp* op)
{
    // Spaces around the text and its case are ignored, so " LIKE " is accepted. A new operator has
    // to be added to this list too, or it cannot be parsed.
    for (TFilterOp o : {TFilterOp::Equal, TFilterOp::Greater, TFilterOp::Less, TFilterOp::GreaterEqual,
                        TFilterOp::LessEqual, TFilterOp::Like})
        if (OperatorText(o).compare(text.trimmed(), Qt::CaseInsensitive) == 0) {
            *op = o;
            return true;
        }
    return false;
}

int MaxValueLength(TColumnKind kind) { return kind == TColumnKind::Number ? 8 : 40; }

TConditionCheck CheckCondition(const TDataPageInfo& page, const TFilterCondition& condition)
{
    // Must come first, as the position is used as an index below.
    if (condition.column < 0 || condition.column >= page.columns.size())
        return TConditionCheck::UnknownColumn;
    const TColumnKind kind = page.columns.at(condition.column).kind;
    if (!OperatorsFor(kind).contains(condition.op))
        return TConditionCheck::OperatorNotAllowed;
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,18}$"));
    // An empty number fails here, while an empty text or time passes. Nine digits fit the pattern
    // but exceed the length limit of 8 below.
    if (kind == TColumnKind::Number && !digits.match(condition.value).hasMatch())
        return TConditionCheck::BadValue;
    if (condition.value.size() > MaxValueLength(kind))
        return TConditionCheck::BadValue;
    return TConditionCheck::Ok;
}

QString LikePattern(const QString& value)
{
    QString escaped;
    for (const QChar c : value) {
        // The backslash is escaped too, since it is the escape character itself: "5%_a" becomes
        // "5\%\_a%". An empty value gives just "%".
        if (c == QLatin1Char('\\') || c == QLatin1Char('%') || c == QLatin1Char('_'))
            escaped += QLatin1Char('\\');
        escaped += c;
    }
    return escaped + QLatin1Char('%');
}

TPrefixRange PrefixRange(const QString& prefix)
{
    TPrefixRange range;
    if (prefix.isEmpty())
        return range;
    range.bounded = true;
    range.from = prefix;
    // Works on whole code points, not UTF-16 halves. "ab" gives from "ab" and below "ac".
    QList<uint> points = prefix.toUcs4();
    // Raise the last character that can be raised; a text starting with the prefix
    // sorts below the raised one whatever follows it.
    while (!points.isEmpty()) {
        uint next = points.last() + 1;
        // Surrogates are not characters, so U+D7FF is followed by U+E000.
        if (next >= 0xD800 && next <= 0xDFFF)
            next = 0xE000;
        if (next <= 0x10FFFF) {
            points.last() = next;
            range.below = QString::fromUcs4(reinterpret_cast<const char32_t*>(points.constData()), points.size());
            return range;
        }
        // U+10FFFF cannot be raised, so it is dropped and the character before it raised instead.
        // If none is left, below stays empty and only from limits the range.
        points.removeLast();
    }
    return range;
}
