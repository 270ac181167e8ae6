/*
 * Shows a local help file inside the program: its path on top, where it can be selected for
 * copying, the text below it and a Close button at the bottom. The constructor does the whole job,
 * and the caller then runs the window.
 */
#include "app/ui/ufrmHelp.h"

#include "config/uLanguage.h"
#include "config/ui/uMakeControls.h"

#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

TfrmHelp::TfrmHelp(const QString& path, QWidget* parent) : TfrmBase(parent)
{
    setObjectName(QStringLiteral("frmHelp"));
    setWindowTitle(QStringLiteral("Help"));
    setWindowFlags(windowFlags() | Qt::WindowMinMaxButtonsHint);
    lblHelpFile = new QLabel(this);
    lblHelpFile->setObjectName(QStringLiteral("lblHelpFile"));
    lblHelpFile->setWordWrap(true);
    lblHelpFile->setTextInteractionFlags(Qt::TextSelectableByMouse);
    lblHelpFile->setText(LangFormat(LangText(QStringLiteral("SYS_MSG_0114")), {QDir::toNativeSeparators(path)}));
    tbHelp = new QTextBrowser(this);
    tbHelp->setObjectName(QStringLiteral("tbHelp"));
    // Links that lead outside are not handed to the desktop, which may be the very thing that
    // could not open the file.
    tbHelp->setOpenExternalLinks(false);
    tbHelp->setSource(QUrl::fromLocalFile(path));
    bbtnClose = MakeButton("bbtnClose", "&Close", this);
    connect(bbtnClose, &QPushButton::clicked, this, &QDialog::accept);
    auto* box = new QVBoxLayout(this);
    box->addWidget(lblHelpFile);
    box->addWidget(tbHelp, 1);
    box->addLayout(ButtonRow({bbtnClose}));
    resize(760, 560);
    InitForm();
}
