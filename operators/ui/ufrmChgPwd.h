#pragma once
// The logged-in operator changes his password.
#include "config/ui/ufrmBase.h"

class QLineEdit;
class QPushButton;

class TfrmChgPwd : public TfrmBase {
    Q_OBJECT
public:
    explicit TfrmChgPwd(QWidget* parent = nullptr);
    // The current password as the operator has just typed it at the login.
    void FillCurrentPassword(const QString& password);

private:
    void SaveNewPassword();

    QLineEdit* edtCurrentPass;
    QLineEdit* edtNewPass;
    QLineEdit* edtConfirmPass;
    QPushButton* bbtnOK;
    QPushButton* bbtnCancel;
};

// A new operator's first password is his code. Before the desk opens it is changed:
// true when the operator has a password of his own (already, or changed now), false
// when he cancelled the change.
bool RequireOwnPassword(QWidget* parent);
