#pragma once
// The permission tree of the operator frame as plain data: which actions fall into
// which group, and the 60-character permission string the ticks stand for.
#include <QList>
#include <QString>
#include <QStringList>
#include <QVector>

constexpr int kPopedomLength = 60;

// One action as the tree needs it, in action-list order.
struct TPopedomAction {
    QString name;
    int tag = 0;
    QString caption;
};

struct TPopedomGroup {
    QString caption;
    QVector<TPopedomAction> children;
};

// Tags of group k (counted from 1): 0..19 for the first, 10k..10k+9 for the others.
int PopedomGroupFirstTag(int group);
int PopedomGroupLastTag(int group);

// Groups from the captions of the main menu's top-level entries (all of them: the
// last two, Help and Language, are left out here) and the action list.
QVector<TPopedomGroup> BuildPopedomGroups(const QStringList& menuCaptions, const QVector<TPopedomAction>& actions);

// 60 characters "0" with "1" at each ticked Tag; Tags outside 0..59 are ignored.
QString PopedomFromTags(const QList<int>& tickedTags);

// A menu or action caption without its accelerator mark ("&Base Setting" shows as
// "Base Setting", "设置(&S)" as "设置"; "&&" stands for one "&").
QString WithoutMnemonic(const QString& caption);
