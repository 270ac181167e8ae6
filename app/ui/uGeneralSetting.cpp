#include "app/ui/uGeneralSetting.h"

#include "config/ui/ufrmGeneral.h"
#include "db/uOperatorLog.h"

void RunGeneralSetting(QWidget* parent, bool communicationPage)
{
    TfrmGeneral dlg(parent);
    if (communicationPage) dlg.ShowCommunicationPage();
    // The dialog closes with OK only once the settings were written.
    if (dlg.exec() == QDialog::Accepted) WriteOperatorLog(QStringLiteral("LOG_0040"));
}
