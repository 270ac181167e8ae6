/*
 * Ties the data module's busy hook to Qt's override cursors, which stack, so each busy call needs
 * its matching idle call.
 */
#include "db/ui/uWaitCursor.h"

#include "db/udmMain.h"

#include <QCursor>
#include <QGuiApplication>

namespace {
void ShowWaitCursor(bool busy)
{
    // Without a GUI application there is no cursor to change.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return;
    if (busy) QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    else QGuiApplication::restoreOverrideCursor();
}
}  // namespace

void InstallWaitCursor() { SetBusyHook(ShowWaitCursor); }
