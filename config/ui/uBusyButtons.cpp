#include "config/ui/uBusyButtons.h"

#include <QAbstractButton>
#include <QCoreApplication>

TBusyButtons::TBusyButtons(std::initializer_list<QAbstractButton*> buttons)
{
    for (QAbstractButton* b : buttons) {
        // A button disabled already (for its own reasons, or by an operation that
        // runs this one) is left as it is.
        if (!b || !b->isEnabled())
            continue;
        b->setEnabled(false);
        m_buttons << b;
    }
}

TBusyButtons::~TBusyButtons()
{
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    for (const QPointer<QAbstractButton>& b : m_buttons)
        if (b)
            b->setEnabled(true);
}
