/*
 * Moves the focus on Enter through an event filter that is a child of the root widget, so it lives
 * as long as the root. InstallOn attaches it to the edits and combo boxes that exist at that
 * moment, so it belongs after the controls are built; a repeated call reuses the same filter.
 */
#include "config/ui/uEnterMovesFocus.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QWidget>

void TEnterMovesFocus::InstallOn(QWidget* root)
{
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
                // The focus chain is a ring: coming back to the start means that no other control
                // can take the focus.
                while (next && next != w && (!(next->focusPolicy() & Qt::TabFocus) || !next->isEnabled() || !next->isVisible()))
                    next = next->nextInFocusChain();
                if (next && next != w)
                    next->setFocus(Qt::TabFocusReason);
            }
            // Enter is consumed even when the focus stays, so it never reaches a dialog's default
            // button.
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}
