#pragma once
// The logged-in operator changes his password.
#include "config/ui/ufrmBase.h"

class QLineEdit;
class QPushButton;

class TfrmChgPwd : public TfrmBase {
    Q_OBJECT
public:
    explicit TfrmChgPwd(QWidget* parent = nullptr);

private:
    void SaveNewPassword();

    QLineEdit* edtCurrentPass;
    QLineEdit* edtNewPass;
    QLineEdit* edtConfirmPass;
    QPushButton* bbtnOK;
    QPushButton* bbtnCancel;
};
