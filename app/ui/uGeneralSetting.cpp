#include "app/ui/uGeneralSetting.h"

#include "card/device/uReaderPool.h"
#include "config/ui/ufrmGeneral.h"
#include "db/uOperatorLog.h"

void RunGeneralSetting(QWidget* parent, bool communicationPage)
{
    TfrmGeneral dlg(parent);
    if (communicationPage) dlg.ShowCommunicationPage();
    // The dialog closes with OK only once the settings were written.
    if (dlg.exec() != QDialog::Accepted) return;
    ShowOutcome(WriteOperatorLog(QStringLiteral("LOG_0040")));
    // An encoder kept open under the old reader settings is opened afresh by the next job.
    CloseIdleCardReaders(true);
}
