#pragma once
// The general settings dialog: the settings an operator may change (start-up and
// check-out options, default guest times, the card reader and its port). It always
// starts from the values in Setup.ini and writes the whole saved set back on OK.
#include "config/ui/ufrmBase.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QTabWidget;
class QTimeEdit;
class QWidget;
struct TSettings;

class TfrmGeneral : public TfrmBase {
    Q_OBJECT
public:
    explicit TfrmGeneral(QWidget* parent = nullptr);

    // Reloads Setup.ini and sets every control from it (run each time the dialog shows).
    void FormShow();
    // Opens on the Communication page (the tool bar's Connection button) instead of
    // the General page.
    void ShowCommunicationPage();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void BuildGeneralPage();
    void BuildCommPage();
    QWidget* BuildButtonPanel();
    void FillControls(const TSettings& s);
    void TakeValues(TSettings& s) const;
    void OkClick();

    QTabWidget* pcCOM = nullptr;
    QWidget* tsGeneral = nullptr;
    QWidget* tsComm = nullptr;

    QCheckBox* cbLoginPrompt = nullptr;
    QCheckBox* cbCloseQuery = nullptr;
    QCheckBox* cbClearCard = nullptr;
    QCheckBox* cbGuest = nullptr;
    QLabel* lblCheckIn = nullptr;
    QTimeEdit* dtpCheckIn = nullptr;
    QLabel* lblCheckOut = nullptr;
    QTimeEdit* dtpCheckOut = nullptr;
    QCheckBox* cbTerminatingCard = nullptr;
    QCheckBox* cbLargeIcon = nullptr;

    QGroupBox* gbDevice = nullptr;
    QLabel* lblReaderModel = nullptr;
    QComboBox* cbReaderModel = nullptr;
    QLabel* lblPort = nullptr;
    QComboBox* cbPort = nullptr;
    QPushButton* btnConnect = nullptr;

    QPushButton* bbtnOK = nullptr;
    QPushButton* bbtnCancel = nullptr;
};
