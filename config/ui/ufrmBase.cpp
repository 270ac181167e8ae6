/*
 * Sets dialogs up in two steps: InitForm translates and wires the controls that the derived
 * constructor has built, and the first show places the window.
 */
#include "config/ui/ufrmBase.h"

#include "config/uLanguage.h"
#include "config/ui/uApplyLanguage.h"
#include "config/ui/uControls.h"
#include "config/ui/uEnterMovesFocus.h"
#include "config/ui/uScreenFit.h"

#include <QShowEvent>

TfrmBase::TfrmBase(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmBase"));
}

int TfrmBase::Tag() const { return TagOf(this); }
void TfrmBase::SetTag(int tag) { ::SetTag(this, tag); }

void TfrmBase::InitForm()
{
    LoadLanguageList();
    ApplyLanguage(this);
    TEnterMovesFocus::InstallOn(this);
}

void TfrmBase::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (m_placed || event->spontaneous())
        return;
    // Later shows leave the window where the operator moved it.
    m_placed = true;
    FitOnScreen(this);
}
