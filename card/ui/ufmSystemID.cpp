#include "card/ui/ufmSystemID.h"

#include "card/store/uSystemIdentity.h"
#include "config/ui/uKeyFilter.h"
#include "config/ui/uMakeControls.h"
#include "config/uGlobals.h"
#include "config/uLanguage.h"
#include "config/uPrompter.h"
#include "config/uSettings.h"
#include "config/ui/uControls.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {
QCheckBox* MakeCheck(const char* name, const char* text, QWidget* parent)
{
    auto* c = new QCheckBox(QString::fromLatin1(text), parent);
    c->setObjectName(QLatin1String(name));
    return c;
}

// The 8 matches the 8-digit system password that SectorKey begins with.
QLineEdit* MakePasswordEdit(const char* name, QWidget* parent)
{
    QLineEdit* e = MakeEdit(name, 8, parent);
    e->setEchoMode(QLineEdit::Password);
    AcceptHexDigits(e);
    return e;
}
}  // namespace

TfmSystemID::TfmSystemID(QWidget* host) : TfmBase(host)
{
    setObjectName(QStringLiteral("fmSystemID"));
    pgcSystemID = new QTabWidget(this);
    pgcSystemID->setObjectName(QStringLiteral("pgcSystemID"));
    auto* tsSystemID = new QWidget(pgcSystemID);
    tsSystemID->setObjectName(QStringLiteral("tsSystemID"));
    pgcSystemID->addTab(tsSystemID, QStringLiteral("System Setting"));

    edtSysName = MakeEdit("edtSysName", 40, tsSystemID);
    edtSysID = MakeEdit("edtSysID", 8, tsSystemID);
    rgSysPass = new TRadioGroup(QStringLiteral("rgSysPass"), tsSystemID);
    rgSysPass->setTitle(QStringLiteral("System Password"));
    rgSysPass->SetItems({QStringLiteral("Changeless"), QStringLiteral("Change")});
    edtSysPass = MakePasswordEdit("edtSysPass", tsSystemID);
    edtConPass = MakePasswordEdit("edtConPass", tsSystemID);
    cbDefaultPassword = MakeCheck("cbDefaultPassword", "Chain default password", tsSystemID);
    cbResume = MakeCheck("cbResume", "Reset System ID and Password(need to restart)", tsSystemID);
    lblInfo = new QLabel(tsSystemID);
    lblInfo->setObjectName(QStringLiteral("lblInfo"));
    lblInfo->setWordWrap(true);
    lblInfo->setStyleSheet(QStringLiteral("color: red;"));
    bbtnOK = new QPushButton(QStringLiteral("&OK"), tsSystemID);
    bbtnOK->setObjectName(QStringLiteral("bbtnOK"));
    // In a dialog, Enter typed in one of the edits could otherwise press OK.
    bbtnOK->setAutoDefault(false);

    auto* grid = new QGridLayout(tsSystemID);
    grid->addWidget(MakeLabel("lblSysName", "System Name:", edtSysName, tsSystemID), 0, 0);
    grid->addWidget(edtSysName, 0, 1);
    grid->addWidget(MakeLabel("lblSysID", "System ID:", edtSysID, tsSystemID), 1, 0);
    grid->addWidget(edtSysID, 1, 1);
    grid->addWidget(rgSysPass, 2, 0, 1, 2);
    grid->addWidget(MakeLabel("lblSysPass", "Password:", edtSysPass, tsSystemID), 3, 0);
    grid->addWidget(edtSysPass, 3, 1);
    grid->addWidget(MakeLabel("lblConPass", "Confirm Password:", edtConPass, tsSystemID), 4, 0);
    grid->addWidget(edtConPass, 4, 1);
    grid->addWidget(cbDefaultPassword, 5, 0, 1, 2);
    grid->addWidget(cbResume, 6, 0, 1, 2);
    grid->addWidget(lblInfo, 7, 0, 1, 2);
    // The empty row 8 takes the spare height, which keeps the fields together at the top and OK at
    // the bottom.
    grid->setRowStretch(8, 1);
    grid->addWidget(bbtnOK, 9, 1, Qt::AlignRight);
    grid->setColumnStretch(1, 1);
    auto* main = new QVBoxLayout(this);
    main->setContentsMargins(4, 4, 4, 4);
    main->addWidget(pgcSystemID);

    connect(rgSysPass, &TRadioGroup::ItemIndexChanged, this, &TfmSystemID::PasswordChoiceChanged);
    connect(cbResume, &QCheckBox::toggled, this, &TfmSystemID::ResetToggled);
    connect(cbDefaultPassword, &QCheckBox::toggled, this, &TfmSystemID::DefaultPasswordToggled);
    connect(bbtnOK, &QPushButton::clicked, this, &TfmSystemID::Save);

    // Comes after all controls are made, because ShowSystem writes to most of them.
    ShowSystem();
    InitLanguage();
}

// Reloads the controls from the system in force but keeps the radio choice. A choice of Change
// therefore ends with cleared boxes, not with the current password.
void TfmSystemID::ShowSystem()
{
    const TGlobals& g = Globals();
    // The tick set below only reports that the current password is the chain default. Unblocked,
    // it would run DefaultPasswordToggled, which can write into the password boxes.
    const QSignalBlocker block(cbDefaultPassword);
    cbDefaultPassword->setChecked(false);
    edtSysName->setText(g.SystemName);
    edtSysID->setText(g.SystemID);
    // An empty password is not compared further down, or an empty chain password would tick the
    // default box.
    const QString shown = DisplayPassword(g.SectorKey);
    edtSysPass->setText(shown);
    edtConPass->setText(shown);
    // The chain default is kept in the shown form.
    if (!shown.isEmpty() && shown.compare(Settings().ChainPassword, Qt::CaseInsensitive) == 0)
        cbDefaultPassword->setChecked(true);
    // A negative index means nothing is chosen yet and becomes the first item, Changeless.
    const int choice = rgSysPass->ItemIndex() < 0 ? 0 : rgSysPass->ItemIndex();
    rgSysPass->SetItemIndex(choice);
    // Called directly, so the boxes and their enabled states are set even when the index stays the
    // same and no change is signalled.
    PasswordChoiceChanged(choice);
}

// With Change the boxes are emptied for typing and the reset is locked; otherwise they show the
// current password, locked, and the default tick is locked instead.
void TfmSystemID::PasswordChoiceChanged(int index)
{
    const bool change = index == int(TPasswordChoice::Change);
    for (QLineEdit* e : {edtSysPass, edtConPass}) {
        if (change) {
            e->clear();
        } else {
            e->setText(DisplayPassword(Globals().SectorKey));
        }
        e->setEnabled(change);
    }
    cbResume->setEnabled(!change);
    cbDefaultPassword->setEnabled(change);
    // Must follow the loop, which has just emptied both boxes; a default ticked earlier fills them
    // again.
    if (change && cbDefaultPassword->isChecked())
        FillChainPassword();
}

// Ticking the reset takes the choice back to Changeless; unticking it leaves the choice alone.
void TfmSystemID::ResetToggled(bool on)
{
    if (on)
        rgSysPass->SetItemIndex(int(TPasswordChoice::Changeless));
}

// Without Change the boxes show the current password and must keep it. Unticking leaves the filled
// text in place.
void TfmSystemID::DefaultPasswordToggled(bool on)
{
    if (on && rgSysPass->ItemIndex() == int(TPasswordChoice::Change))
        FillChainPassword();
}

// Both boxes get the same text, so the confirmation matches without typing.
void TfmSystemID::FillChainPassword()
{
    edtSysPass->setText(Settings().ChainPassword.toUpper());
    edtConPass->setText(Settings().ChainPassword.toUpper());
}

void TfmSystemID::Save()
{
    if (!AskYesNo(LangText(QStringLiteral("SYS_MSG_0002"))))
        return;
    const bool change = rgSysPass->ItemIndex() == int(TPasswordChoice::Change);
    if (change && cbDefaultPassword->isChecked())
        FillChainPassword();

    TSystemChange c;
    c.name = edtSysName->text();
    c.id = edtSysID->text();
    c.choice = change ? TPasswordChoice::Change : TPasswordChoice::Changeless;
    c.password = edtSysPass->text();
    c.confirm = edtConPass->text();
    c.reset = cbResume->isChecked();
    switch (ShowAnswer(SaveSystemChange(c))) {
    case TSystemSave::Pending:
        ShowInfo(LangText(QStringLiteral("SYS_MSG_0014")));
        return;
    case TSystemSave::BadPassword:
        ShowInfo(LangText(QStringLiteral("SYS_MSG_0003")));
        return;
    case TSystemSave::NoKey:
        ShowWarning(LangText(QStringLiteral("SYS_MSG_0006")));
        return;
    case TSystemSave::Failed:
        return;
    case TSystemSave::Saved:
        break;
    }
    ShowInfo(LangText(QStringLiteral("SYS_MSG_0004")));
    {
        const QSignalBlocker block(cbResume);
        cbResume->setChecked(false);
    }
    rgSysPass->SetItemIndex(int(TPasswordChoice::Changeless));
    ShowSystem();
}
