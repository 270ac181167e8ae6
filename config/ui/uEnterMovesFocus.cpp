/*
 * An event filter that turns Enter in an edit or combo box into a focus step, or into a click on
 * the window's default button when the control that would come next takes no entry. InstallOn
 * keeps one filter object under the root and attaches it to the edits and combo boxes that exist
 * at that moment, so it has to run after they are built. From then on eventFilter decides on each
 * key press, asking DefaultButton and IsEntry which of the two applies.
 */
#include "config/ui/uEnterMovesFocus.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QKeyEvent>
#include <QAbstractSpinBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextEdit>
#include <QWidget>

namespace {
// A control the operator types or picks into (the ones Enter moves on from).
bool IsEntry(const QWidget* w)
{
    return qobject_cast<const QLineEdit*>(w) || qobject_cast<const QComboBox*>(w) ||
           qobject_cast<const QAbstractSpinBox*>(w) || qobject_cast<const QPlainTextEdit*>(w) ||
           qobject_cast<const QTextEdit*>(w);
}

// The window's default button when it can be pressed.
QPushButton* DefaultButton(QWidget* window)
{
    for (QPushButton* b : window->findChildren<QPushButton*>())
        if (b->isDefault() && b->isEnabled() && b->isVisible())
            return b;
    return nullptr;
}
}  // namespace

void TEnterMovesFocus::InstallOn(QWidget* root)
{
    // A second call finds the filter again and picks up controls added since; Qt keeps one entry
    // per filter object, so Enter is not handled twice.
    auto* filter = root->findChild<TEnterMovesFocus*>(QString(), Qt::FindDirectChildrenOnly);
    if (!filter)
        filter = new TEnterMovesFocus(root);
    for (QLineEdit* e : root->findChildren<QLineEdit*>())
        e->installEventFilter(filter);
    for (QComboBox* c : root->findChildren<QComboBox*>())
        c->installEventFilter(filter);
}

bool TEnterMovesFocus::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && key->modifiers() == Qt::NoModifier) {
            auto* w = qobject_cast<QWidget*>(watched);
            // A combo box popup takes Enter for itself.
            if (auto* combo = qobject_cast<QComboBox*>(w); combo && combo->view() && combo->view()->isVisible())
                return false;
            if (w && w->window()) {
                QWidget* next = w->nextInFocusChain();
                // Skips what Tab would skip. The focus chain is a ring, so coming back to w has to
                // end the walk.
                while (next && next != w && (!(next->focusPolicy() & Qt::TabFocus) || !next->isEnabled() || !next->isVisible()))
                    next = next->nextInFocusChain();
                // After the last entry of the window, Enter presses its default button.
                if (QPushButton* button = DefaultButton(w->window()); button && !IsEntry(next)) {
                    button->click();
                    return true;
                }
                if (next && next != w)
                    next->setFocus(Qt::TabFocusReason);
            }
            // Enter is consumed even when the focus stays put; otherwise the edit or its dialog
            // would act on it too.
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}
