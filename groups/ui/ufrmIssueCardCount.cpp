/*
 * Asks for one number and closes with OK only once the text has been parsed into a usable count.
 * The key filter limits typing to digits, Accept does the parsing against the group card limit,
 * and the caller reads the result through Count after the dialog has closed.
 */
#include "groups/ui/ufrmIssueCardCount.h"

#include "config/uLanguage.h"
#include "config/uPrompter.h"
#include "config/ui/uKeyFilter.h"
#include "config/ui/uMakeControls.h"
#include "groups/uGroupRules.h"

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TfrmIssueCardCount::TfrmIssueCardCount(QWidget* parent) : TfrmBase(parent)
{
    setObjectName(QStringLiteral("frmIssueCardCount"));
    setWindowTitle(QStringLiteral("Issue Card Count"));
    edtIssueCards = MakeEdit("edtIssueCards", 2, this);
    edtIssueCards->setText(QStringLiteral("1"));
    edtIssueCards->setValidator(new TKeyFilter(QStringLiteral("0123456789"), false, edtIssueCards));
    btnOK = MakeButton("btnOK", "&OK", this);
    btnCancel = MakeButton("btnCancel", "&Cancel", this);
    btnOK->setDefault(true);  // Enter in the count confirms it
    auto* form = new QFormLayout;
    form->addRow(MakeLabel("lblIssueCards", "Issue Card Count:", edtIssueCards, this), edtIssueCards);
    auto* box = new QVBoxLayout(this);
    box->addLayout(form);
    box->addLayout(ButtonRow({btnOK, btnCancel}));
    connect(btnOK, &QPushButton::clicked, this, &TfrmIssueCardCount::Accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    InitForm();
}

// ParseCardCount writes the count into m_count. On Empty the return comes before accept(), so the
// dialog stays open with the focus back in the field.
void TfrmIssueCardCount::Accept()
{
    const int limit = GroupCardLimit();
    if (ParseCardCount(edtIssueCards->text(), limit, &m_count) == TCardCount::Empty) {
        ShowInfo(LangFormat(LangText(QStringLiteral("GRP_MSG_3002")), {QString::number(limit)}));
        edtIssueCards->setFocus();
        return;
    }
    // Shows the count actually taken, which can be lower than the one typed.
    edtIssueCards->setText(QString::number(m_count));
    accept();
}
