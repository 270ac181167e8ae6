#pragma once
// The system identity frame: the system name, the system ID and the system password
// from which the card sector key is made. Each save adds a new zqSysdata generation.
#include "config/ui/ufmBase.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class TRadioGroup;

class TfmSystemID : public TfmBase {
    Q_OBJECT
public:
    explicit TfmSystemID(QWidget* host);

    // Asks, checks and saves; the boxes of each refusal are shown here.
    void Save();

private:
    void ShowSystem();
    void PasswordChoiceChanged(int index);
    void ResetToggled(bool on);
    void DefaultPasswordToggled(bool on);
    void FillChainPassword();

    QTabWidget* pgcSystemID;
    QLineEdit* edtSysName;
    QLineEdit* edtSysID;
    TRadioGroup* rgSysPass;
    QLineEdit* edtSysPass;
    QLineEdit* edtConPass;
    QCheckBox* cbDefaultPassword;
    QCheckBox* cbResume;
    QLabel* lblInfo;
    QPushButton* bbtnOK;
};
