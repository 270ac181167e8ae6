/*
 * Asks for an operator's code and password and, when they match, records who is logged in. Typing
 * a code looks up the name at once through CodeChanged. Login waits for the throttle, has
 * CheckLogin compare the entries, reports the result to the throttle and fills Globals() before it
 * accepts. Leaving through Exit also sets a flag that the caller can read after the dialog has
 * closed.
 */
#include "operators/ui/ufrmLogin.h"

#include "operators/uLoginThrottle.h"
#include "operators/uOperatorStore.h"
#include "config/ui/uBusyButtons.h"
#include "config/ui/uMakeControls.h"
#include "config/uGlobals.h"
#include "config/uLanguage.h"
#include "config/uPrompter.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {
QLineEdit* MakeEdit(const char* name, QWidget* parent)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    e->setMaxLength(20);
    return e;
}

}  // namespace

// The throttle is shared and not owned, so failed attempts still count when a new login dialog is
// opened.
TfrmLogin::TfrmLogin(QWidget* parent) : TfrmBase(parent), m_throttle(&LoginThrottle())
{
    setObjectName(QStringLiteral("frmLogin"));
    setWindowTitle(QStringLiteral("Operator Login"));
    edtOperCode = MakeEdit("edtOperCode", this);
    edtOperName = MakeEdit("edtOperName", this);
    // The name is display only: it cannot be edited, is greyed out and is passed over by Tab.
    edtOperName->setReadOnly(true);
    edtOperName->setEnabled(false);
    edtOperName->setFocusPolicy(Qt::NoFocus);
    edtOperPwd = MakeEdit("edtOperPwd", this);
    edtOperPwd->setEchoMode(QLineEdit::Password);
    bbtnLogin = new QPushButton(QStringLiteral("&Login"), this);
    bbtnLogin->setObjectName(QStringLiteral("bbtnLogin"));
    // Enter in the code moves on to the password; in the password it logs in.
    bbtnLogin->setDefault(true);
    bbtnExit = new QPushButton(QStringLiteral("&Exit"), this);
    bbtnExit->setObjectName(QStringLiteral("bbtnExit"));
    bbtnExit->setAutoDefault(false);

    auto* grid = new QGridLayout;
    grid->addWidget(MakeLabel("lblOperCode", "Operator Code:", edtOperCode, this), 0, 0);
    grid->addWidget(edtOperCode, 0, 1);
    grid->addWidget(MakeLabel("lblOperName", "Operator Name:", edtOperName, this), 1, 0);
    grid->addWidget(edtOperName, 1, 1);
    grid->addWidget(MakeLabel("lblOperPwd", "Password:", edtOperPwd, this), 2, 0);
    grid->addWidget(edtOperPwd, 2, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(bbtnLogin);
    buttons->addWidget(bbtnExit);
    auto* main = new QVBoxLayout(this);
    main->addLayout(grid);
    main->addLayout(buttons);
    setMinimumWidth(340);

    connect(edtOperCode, &QLineEdit::textChanged, this, &TfrmLogin::CodeChanged);
    connect(bbtnLogin, &QPushButton::clicked, this, &TfrmLogin::Login);
    connect(bbtnExit, &QPushButton::clicked, this, &TfrmLogin::ExitClicked);
    InitForm();
    edtOperCode->setFocus();
}

// Runs at every change of the code, also when Login clears it. The old name goes first, so it
// cannot stand beside another code, and an empty code causes no query.
void TfrmLogin::CodeChanged(const QString& code)
{
    edtOperName->clear();
    TOperatorRow row;
    if (!code.isEmpty() && ShowAnswer(FindOperator(code, &row)) == TFind::Found)
        edtOperName->setText(row.name);
}

void TfrmLogin::Login()
{
    // Both entries are copied before the wait, so the check uses what was there when Login was
    // pressed.
    const QString code = edtOperCode->text();
    const QString password = edtOperPwd->text();
    {
        // Guessing costs time once it fails again and again; nothing can be pressed
        // meanwhile.
        const TBusyButtons busy{bbtnLogin, bbtnExit};
        m_throttle->WaitForTurn();
    }
    TOperatorRow row;
    QString popedom;
    // An unknown code counts as a failed attempt just as a wrong password does; a success is
    // reported separately.
    const TLoginCheck check = ShowAnswer(CheckLogin(code, password, &row, &popedom));
    // A query that failed is no guess: it does not count.
    if (check == TLoginCheck::Ok)
        m_throttle->Succeeded();
    else if (check != TLoginCheck::Failed)
        m_throttle->Failed();
    switch (check) {
    case TLoginCheck::Failed:
        return;
    case TLoginCheck::UnknownCode:
        ShowWarning(LangText(QStringLiteral("SYS_MSG_0033")));
        return;
    case TLoginCheck::WrongPassword:
        // The name is shown while the warning is open. Afterwards all entries are emptied and the
        // operator starts again at the code, whereas an unknown code leaves them as typed.
        edtOperName->setText(row.name);
        ShowWarning(LangText(QStringLiteral("SYS_MSG_0022")));
        edtOperCode->clear();
        edtOperName->clear();
        edtOperPwd->clear();
        edtOperCode->setFocus();
        return;
    case TLoginCheck::Ok:
        break;
    }
    edtOperName->setText(row.name);
    // All four values are set before accept(), so code that continues after exec() finds a
    // complete login. The password is kept because the change dialog compares the current one with
    // it.
    TGlobals& g = Globals();
    g.CurrentOperatorCode = code;
    g.CurrentOperatorName = row.name;
    g.CurrentOperatorPassword = password;
    g.CurrentPopedom = popedom;
    accept();
}

void TfrmLogin::ExitClicked()
{
    // Escape and closing the window reject the dialog too; this flag is what tells Exit apart from
    // them.
    m_exitPressed = true;
    reject();
}
