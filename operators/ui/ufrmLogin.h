#pragma once
// The operator login: at start-up and for "Relogin".
#include "config/ui/ufrmBase.h"

class QLabel;
class TLoginThrottle;
class QLineEdit;
class QPushButton;

class TfrmLogin : public TfrmBase {
    Q_OBJECT
public:
    explicit TfrmLogin(QWidget* parent = nullptr);
    // True when the dialog was left with Exit: the application is to end.
    bool ExitPressed() const { return m_exitPressed; }
    // The count of failed attempts the dialog waits by (the process's one by default).
    void SetThrottle(TLoginThrottle* throttle) { m_throttle = throttle; }

private:
    void CodeChanged(const QString& code);
    void Login();
    void ExitClicked();

    QLineEdit* edtOperCode;
    QLineEdit* edtOperName;
    QLineEdit* edtOperPwd;
    QPushButton* bbtnLogin;
    QPushButton* bbtnExit;
    bool m_exitPressed = false;
    TLoginThrottle* m_throttle;
};
