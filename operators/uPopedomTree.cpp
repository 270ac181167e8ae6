/*
 * Sorts tagged actions into permission groups under the menu captions and turns ticked tags into
 * the permission string. The tag links the two: it picks an action's group and is also the index
 * of its character in the string.
 */
#include "operators/uPopedomTree.h"

int PopedomGroupFirstTag(int group) { return group <= 1 ? 0 : 10 * group; }

int PopedomGroupLastTag(int group) { return group <= 1 ? 19 : 10 * group + 9; }

QVector<TPopedomGroup> BuildPopedomGroups(const QStringList& menuCaptions, const QVector<TPopedomAction>& actions)
{
    QVector<TPopedomGroup> groups;
    // Seven captions give five groups, the last ending at tag 59. With two captions or fewer the
    // loop does not run and the result is empty.
    const int count = menuCaptions.size() - 2;
    for (int k = 1; k <= count; ++k) {
        TPopedomGroup group;
        group.caption = menuCaptions.at(k - 1);
        for (const TPopedomAction& a : actions)
            if (a.tag >= PopedomGroupFirstTag(k) && a.tag <= PopedomGroupLastTag(k))
                group.children << a;
        groups << group;
    }
    return groups;
}

QString PopedomFromTags(const QList<int>& tickedTags)
{
    QString popedom(kPopedomLength, QLatin1Char('0'));
    for (int tag : tickedTags)
        if (tag >= 0 && tag < kPopedomLength)
            popedom[tag] = QLatin1Char('1');
    return popedom;
}

QString WithoutMnemonic(const QString& caption)
{
    QString plain;
    for (int i = 0; i < caption.size(); ++i) {
        // "设置(&S)": the bracketed key goes with the mark.
        if (caption.at(i) == QLatin1Char('(') && i + 3 < caption.size() && caption.at(i + 1) == QLatin1Char('&')
            && caption.at(i + 2) != QLatin1Char('&') && caption.at(i + 3) == QLatin1Char(')')) {
            i += 3;
            continue;
        }
        // A lone mark is dropped, even as the last character. Of a pair the second is kept and
        // stepped over, so it can't start another mark.
        if (caption.at(i) == QLatin1Char('&')) {
            if (i + 1 < caption.size() && caption.at(i + 1) == QLatin1Char('&'))
                plain += caption.at(++i);
            continue;
        }
        plain += caption.at(i);
    }
    return plain;
}
