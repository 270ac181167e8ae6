/*
 * Lets the logged-in operator replace his password, either at will or because RequireOwnPassword
 * demands it. SaveNewPassword checks the three entries, asks for confirmation, writes to the store
 * and then updates the password held in Globals(). That copy is what the current password is
 * compared with, so it has to follow each successful change. RequireOwnPassword reads it again
 * after the dialog to decide whether the operator may go on.
 */
#include "operators/ui/ufrmChgPwd.h"

#include "operators/uOperatorStore.h"
#include "config/uGlobals.h"
#include "config/uLanguage.h"
#include "config/uPrompter.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {
// The limit of 20 equals that of the password entry in the login dialog. If it were raised here
// alone, a longer password could be set but not typed at the login.
QLineEdit* MakePasswordEdit(const char* name, QWidget* parent)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    e->setMaxLength(20);
    e->setEchoMode(QLineEdit::Password);
    return e;
}
}  // namespace

TfrmChgPwd::TfrmChgPwd(QWidget* parent) : TfrmBase(parent)
{
    setObjectName(QStringLiteral("frmChgPwd"));
    setWindowTitle(QStringLiteral("Change Password"));
    edtCurrentPass = MakePasswordEdit("edtCurrentPass", this);
    edtNewPass = MakePasswordEdit("edtNewPass", this);
    edtConfirmPass = MakePasswordEdit("edtConfirmPass", this);
    bbtnOK = new QPushButton(QStringLiteral("&OK"), this);
    bbtnOK->setObjectName(QStringLiteral("bbtnOK"));
    bbtnOK->setAutoDefault(false);
    bbtnOK->setDefault(true);  // Enter in the last entry changes the password
    bbtnCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    bbtnCancel->setObjectName(QStringLiteral("bbtnCancel"));
    // An auto-default button becomes the default while it has the focus. Switching this off keeps
    // OK the default button throughout.
    bbtnCancel->setAutoDefault(false);

    auto* grid = new QGridLayout;
    const struct {
        const char* name;
        const char* text;
        QLineEdit* edit;
    } rows[] = {{"lblCurrentPass", "Current Password:", edtCurrentPass},
                {"lblNewPass", "New Password:", edtNewPass},
                {"lblConfirmPass", "Confirm Password:", edtConfirmPass}};
    // The row number advances with the second addWidget, so a label and its entry share a row.
    int r = 0;
    for (const auto& row : rows) {
        auto* l = new QLabel(QString::fromLatin1(row.text), this);
        l->setObjectName(QLatin1String(row.name));
        l->setBuddy(row.edit);
        grid->addWidget(l, r, 0);
        grid->addWidget(row.edit, r++, 1);
    }
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(bbtnOK);
    buttons->addWidget(bbtnCancel);
    auto* main = new QVBoxLayout(this);
    main->addLayout(grid);
    main->addLayout(buttons);
    setMinimumWidth(340);

    connect(bbtnOK, &QPushButton::clicked, this, &TfrmChgPwd::SaveNewPassword);
    connect(bbtnCancel, &QPushButton::clicked, this, &QDialog::reject);
    InitForm();
}

// Each refusal returns with the dialog still open and the entries kept, so the operator can
// correct one of them. Nothing is stored before all checks have passed and the question is
// answered with yes.
void TfrmChgPwd::SaveNewPassword()
{
    // The entries are checked first: the question is asked of a change that can be made.
    TGlobals& g = Globals();
    // Compared with the password kept from the login or the last change; the store is not asked.
    if (edtCurrentPass->text() != g.CurrentOperatorPassword) {
        ShowWarning(LangText(QStringLiteral("SYS_MSG_0022")));
        edtCurrentPass->setFocus();
        return;
    }
    // An empty password would let anyone log in with the operator's code alone.
    if (edtNewPass->text().isEmpty()) {
        ShowWarning(LangText(QStringLiteral("SYS_MSG_0071")));
        edtNewPass->setFocus();
        return;
    }
    // The code is the first password every operator is given: it is no password of one's own.
    if (edtNewPass->text() == g.CurrentOperatorCode) {
        ShowWarning(LangText(QStringLiteral("SYS_MSG_0113")));
        edtNewPass->setFocus();
        return;
    }
    if (edtNewPass->text() != edtConfirmPass->text()) {
        ShowWarning(LangText(QStringLiteral("SYS_MSG_0023")));
        edtNewPass->setFocus();
        return;
    }
    if (!AskYesNo(LangText(QStringLiteral("SYS_MSG_0021"))))
        return;
    // The success message only follows an update that took place.
    if (!ShowOutcome(ChangePassword(g.CurrentOperatorCode, edtNewPass->text())))
        return;
    // Updated only after the store accepted the change. If this were skipped, the next change
    // would still demand the old password and RequireOwnPassword would report failure.
    g.CurrentOperatorPassword = edtNewPass->text();
    ShowInfo(LangText(QStringLiteral("SYS_MSG_0024")));
    accept();
}

// Spares the operator typing the same password twice in a row; the focus moves on to the first
// entry still empty.
void TfrmChgPwd::FillCurrentPassword(const QString& password)
{
    edtCurrentPass->setText(password);
    edtNewPass->setFocus();
}

bool RequireOwnPassword(QWidget* parent)
{
    // A reference, not a copy: SaveNewPassword changes the same object, so the comparison after
    // exec() sees the new password. With code A1 and password A1 the dialog opens; with any other
    // password the function returns true at once.
    const TGlobals& g = Globals();
    if (g.CurrentOperatorPassword != g.CurrentOperatorCode)
        return true;
    ShowInfo(LangText(QStringLiteral("SYS_MSG_0112")));
    TfrmChgPwd dlg(parent);
    dlg.FillCurrentPassword(g.CurrentOperatorPassword);
    return dlg.exec() == QDialog::Accepted && g.CurrentOperatorPassword != g.CurrentOperatorCode;
}
