/*
 * Supplies what dialogs share: InitForm loads the language list before translating the finished
 * controls, and SetTag needs its :: to reach the free function instead of calling itself.
 */
#include "config/ui/ufrmBase.h"

#include "config/uLanguage.h"
#include "config/ui/uApplyLanguage.h"
#include "config/ui/uControls.h"
#include "config/ui/uEnterMovesFocus.h"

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
