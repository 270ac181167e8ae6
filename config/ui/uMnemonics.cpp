/*
 * Finds Alt letters that more than one visible control claims. MnemonicOf reads the letter out of
 * each caption, MnemonicClashes groups the owners by that letter and reports the groups of two or
 * more. Visibility is tested at the time of the call, so a window not yet shown yields no buttons
 * or labels.
 */
#include "config/ui/uMnemonics.h"

#include <QAbstractButton>
#include <QAction>
#include <QLabel>
#include <QMainWindow>
#include <QMap>
#include <QMenuBar>
#include <QToolButton>

namespace {
// The letter after the first single "&" of a caption; a null character when none.
QChar MnemonicOf(const QString& text)
{
    for (int i = 0; i + 1 < text.size(); ++i) {
        if (text.at(i) != QLatin1Char('&'))
            continue;
        // A doubled "&" is a literal ampersand, so both characters are skipped: "Save && &Close"
        // gives C.
        if (text.at(i + 1) == QLatin1Char('&')) {
            ++i;
            continue;
        }
        // Upper case makes "&c" and "&C" the same key, as they are on the keyboard.
        return text.at(i + 1).toUpper();
    }
    return {};
}
}  // namespace

QStringList MnemonicClashes(const QWidget& window)
{
    QMap<QChar, QStringList> users;
    const auto add = [&users](const QString& text, const QString& who) {
        const QChar letter = MnemonicOf(text);
        if (!letter.isNull())
            users[letter] << who;
    };
    // A tool button shows its action's text without the letter.
    for (const QAbstractButton* b : window.findChildren<QAbstractButton*>())
        if (b->isVisible() && !qobject_cast<const QToolButton*>(b))
            add(b->text(), b->objectName());
    // A label's letter leads somewhere only through its buddy, so labels without one cannot clash.
    for (const QLabel* l : window.findChildren<QLabel*>())
        if (l->isVisible() && l->buddy())
            add(l->text(), l->objectName());
    if (const auto* main = qobject_cast<const QMainWindow*>(&window); main && main->menuBar())
        for (const QAction* a : main->menuBar()->actions())
            add(a->text(), a->objectName().isEmpty() ? a->text() : a->objectName());
    QStringList clashes;
    // The map is sorted by key, which puts the lines in order of letter.
    for (auto it = users.cbegin(); it != users.cend(); ++it)
        if (it.value().size() > 1)
            clashes << QStringLiteral("Alt+%1: %2").arg(it.key()).arg(it.value().join(QStringLiteral(", ")));
    return clashes;
}
