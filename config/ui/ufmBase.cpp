/*
 * Gives hosted frames two set-up steps: InitLanguage works on the finished controls and drops one
 * level of wait cursor; InitFrame tags the parent, if any, with the mode.
 */
#include "config/ui/ufmBase.h"

#include "config/ui/uApplyLanguage.h"
#include "config/ui/uControls.h"
#include "config/ui/uEnterMovesFocus.h"

#include <QApplication>

TfmBase::TfmBase(QWidget* host) : QFrame(host) {}

void TfmBase::InitFrame(int mode, int data)
{
    if (parentWidget())
        SetTag(parentWidget(), mode);
}

void TfmBase::InitLanguage()
{
    ApplyLanguage(this);
    TEnterMovesFocus::InstallOn(this);
    // ShowFrame shows the hourglass while the frame is built.
    if (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
}
