/*
 * Looks card types up in the CardTypeInfos() table and builds the texts that name them.
 * CardKinds() keeps the entries with a command name, and both CardKindOf lookups search only
 * those, while CardTypeOfPage searches the whole table.
 */
#include "issuing/uCardKinds.h"

#include "config/uLanguage.h"
#include "config/uSettings.h"
#include "db/uOperatorLog.h"

#include <algorithm>

const QList<TCardKind>& CardKinds()
{
    // The setting, secret and lock number cards are issued in the Debug Lock steps only.
    static const QList<TCardKind> kinds = [] {
        QList<TCardKind> issued;
        // Tests the first character, so an empty Command leaves the type out; Command must not be
        // null.
        for (const TCardTypeInfo& type : CardTypeInfos())
            if (*type.Command) issued << type;
        return issued;
    }();
    return kinds;
}

const TCardKind* CardKindOfType(int cardType)
{
    // The list is static and never changes, so the pointer returned stays valid.
    for (const TCardKind& kind : CardKinds())
        if (kind.CardType() == cardType) return &kind;
    return nullptr;
}

const TCardKind* CardKindOfCommand(const QString& command)
{
    for (const TCardKind& kind : CardKinds())
        if (command == QLatin1String(kind.Command)) return &kind;
    return nullptr;
}

int CardTypeOfPage(int page, int multiOption)
{
    // Separates an unknown page, which becomes page 0, from a known page whose option matches
    // nothing.
    const bool known = std::any_of(CardTypeInfos().begin(), CardTypeInfos().end(),
                                   [page](const TCardTypeInfo& type) { return type.Page == page; });
    if (!known) page = 0;
    // A negative MultiOption accepts every option; the first match in table order wins.
    for (const TCardTypeInfo& type : CardTypeInfos())
        if (type.Page == page && (type.MultiOption < 0 || type.MultiOption == multiOption)) return type.CardType();
    // Ends only while the table has a page 4 entry with MultiOption 0 or negative.
    return CardTypeOfPage(4, 0);  // an unknown option of the multi-function page
}

int PageOfCardType(int cardType)
{
    const TCardTypeInfo* type = CardTypeInfo(cardType);
    return type ? type->Page : -1;
}

QString CardTypeName(int cardType) { return LangText(QStringLiteral("CARD_TYPE_%1").arg(cardType)); }

QString CardMessage(const QString& key, int cardType)
{
    const QString text = LangText(key);
    if (!text.contains(QLatin1String("%s"))) return text;
    return QString(text).replace(QLatin1String("%s"), CardTypeName(cardType));
}

QStringList CardMessageArgs(int cardType)
{
    constexpr int kMostPlaceholders = 4;  // no card message names its type more often
    return QStringList(kMostPlaceholders, CardTypeName(cardType));
}

// With ONE_YEAR 1, a card issued at 15:00 expires at the coming midnight, not 24 hours later.
QDateTime DefaultExpiry() { return QDateTime(QDate::currentDate().addDays(Settings().ONE_YEAR), QTime(0, 0)); }

TStoreResult LogCardWritten(int cardType, int cardNo, int subNo, const QString& where)
{
    return WriteOperatorLog(QStringLiteral("LOG_0010"),
                            {CardTypeName(cardType), QString::number(cardNo), QString::number(subNo), where});
}
