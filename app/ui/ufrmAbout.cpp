/*
 * Builds the About box in code and then serves its links. The constructor makes the labels, lays
 * them out, runs InitForm and rewrites the version line, so that the number comes from VersionText
 * whatever the caption held. The link labels pass through MakeLink, which marks them as web or
 * mail and puts the box's event filter on them; the filter recolours them under the mouse and
 * opens their text on a left click. Each showing centres the box on its owner's window.
 */
#include "app/ui/ufrmAbout.h"

#include <QApplication>
#include <QDesktopServices>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QRegularExpression>
#include <QUrl>
#include <QVBoxLayout>

#ifndef ZV_VERSION
// VersionText puts this macro inside QStringLiteral, so a build that sets it has to pass a quoted
// string, not bare digits.
#define ZV_VERSION ""
#endif

namespace {
const QColor kLinkColour(91, 117, 173);
const QColor kHotColour(Qt::blue);

// Changes a copy of the label's palette and sets it back, so the other colours stay as they were.
// Without a colour group given, the colour holds for the active, inactive and disabled states
// alike.
void SetTextColour(QLabel* label, const QColor& colour)
{
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, colour);
    label->setPalette(p);
}

// The parent owns the label. The object name is set here so that every label of the box can be
// found by name.
QLabel* MakeLabel(const char* name, const QString& text, QWidget* parent)
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(QLatin1String(name));
    return l;
}
}  // namespace

// The build's own number comes first; the application version set at run time is used when that is
// empty.
QString TfrmAbout::VersionText()
{
    const QString v = QStringLiteral(ZV_VERSION);
    return v.isEmpty() ? QCoreApplication::applicationVersion() : v;
}

// The pictures built into the program live in a static library: register them
// before the first use.
static void InitAppResources() { Q_INIT_RESOURCE(app); }

// The order matters towards the end: the labels must exist before InitForm, the version line is
// rewritten after it, and the size is fixed last, when the texts are final.
TfrmAbout::TfrmAbout(QWidget* parent) : TfrmBase(parent)
{
    InitAppResources();
    setObjectName(QStringLiteral("frmAbout"));
    setWindowTitle(QStringLiteral("About"));
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::white);
    setPalette(p);

    imgAbout = MakeLabel("imgAbout", QString(), this);
    imgAbout->setPixmap(QPixmap(QStringLiteral(":/app/About.png")));
    imgAbout->setAlignment(Qt::AlignTop | Qt::AlignHCenter);

    lblProductName = MakeLabel("lblProductName", QStringLiteral("zuVuri"), this);
    QFont big = lblProductName->font();
    big.setPointSize(big.pointSize() + 8);
    big.setBold(true);
    lblProductName->setFont(big);
    lblVersion = MakeLabel("lblVersion", QStringLiteral("Version ") + VersionText(), this);
    auto* lblDescription = MakeLabel("lblDescription", QStringLiteral("Card lock management for hotels"), this);
    lblCompany = MakeLabel("lblCompany", QStringLiteral("zuVuri developers"), this);
    auto* lblCopyright = MakeLabel("lblCopyright", QStringLiteral("Copyright (C) zuVuri developers"), this);
    auto* lblWebCaption = MakeLabel("lblWebCaption", QStringLiteral("Web:"), this);
    auto* lblMailCaption = MakeLabel("lblMailCaption", QStringLiteral("Mail:"), this);
    lblWeb1 = MakeLink("lblWeb1", QStringLiteral("https://zuvuri.example.org"), false);
    lblWeb2 = MakeLink("lblWeb2", QStringLiteral("https://zuvuri.example.org/support"), false);
    lblMail1 = MakeLink("lblMail1", QStringLiteral("support@zuvuri.example.org"), true);
    lblMail2 = MakeLink("lblMail2", QStringLiteral("sales@zuvuri.example.org"), true);

    bbtnOK = new QPushButton(QStringLiteral("&OK"), this);
    bbtnOK->setObjectName(QStringLiteral("bbtnOK"));
    bbtnOK->setDefault(true);
    connect(bbtnOK, &QPushButton::clicked, this, &QDialog::accept);

    auto* text = new QGridLayout;
    text->setVerticalSpacing(4);
    int row = 0;
    text->addWidget(lblProductName, row++, 0, 1, 2);
    text->addWidget(lblVersion, row++, 0, 1, 2);
    text->addWidget(lblDescription, row++, 0, 1, 2);
    text->addItem(new QSpacerItem(1, 8), row++, 0);
    text->addWidget(lblCompany, row++, 0, 1, 2);
    text->addWidget(lblCopyright, row++, 0, 1, 2);
    // The row is not advanced here, so the caption shares it with the first link; the second link
    // then stands alone in column 1 below.
    text->addWidget(lblWebCaption, row, 0);
    text->addWidget(lblWeb1, row++, 1);
    text->addWidget(lblWeb2, row++, 1);
    text->addWidget(lblMailCaption, row, 0);
    text->addWidget(lblMail1, row++, 1);
    text->addWidget(lblMail2, row++, 1);
    text->setColumnStretch(1, 1);

    auto* top = new QHBoxLayout;
    top->addWidget(imgAbout);
    top->addSpacing(12);
    top->addLayout(text, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(bbtnOK);
    auto* all = new QVBoxLayout(this);
    all->setContentsMargins(16, 16, 16, 12);
    all->addLayout(top);
    all->addSpacing(8);
    all->addLayout(buttons);
    InitForm();
    // The language file words the version line; the number is always this build's.
    QString caption = lblVersion->text();
    // Cuts just the number at the end, with the spaces around it: "Version 1.2" becomes "Version",
    // and a digit earlier in the caption stays. The next line adds a space and the number again.
    caption.remove(QRegularExpression(QStringLiteral("\\s*[0-9][0-9.]*\\s*$")));
    lblVersion->setText(caption + QLatin1Char(' ') + VersionText());
    // The hint is taken with the finished version line in place. The width is at least 460, the
    // height is whatever the layout asks for.
    setFixedSize(sizeHint().expandedTo(QSize(460, 0)));
}

QLabel* TfrmAbout::MakeLink(const char* name, const QString& text, bool mail)
{
    QLabel* l = MakeLabel(name, text, this);
    // The click handler reads this property to choose between a mailto address and a web address.
    l->setProperty("mailLink", mail);
    l->setCursor(Qt::PointingHandCursor);
    l->setAttribute(Qt::WA_Hover);
    SetTextColour(l, kLinkColour);
    l->installEventFilter(this);
    return l;
}

// Handles the four link labels and passes everything else on to the base class. Enter and Leave
// also go on to the base after the recolouring; a left click ends here.
bool TfrmAbout::eventFilter(QObject* watched, QEvent* event)
{
    auto* label = qobject_cast<QLabel*>(watched);
    // The test for a null label comes first because the members start as null: another kind of
    // object would otherwise match a link that is not made yet.
    if (label && (label == lblWeb1 || label == lblWeb2 || label == lblMail1 || label == lblMail2)) {
        switch (event->type()) {
        case QEvent::Enter:
            SetTextColour(label, kHotColour);
            break;
        case QEvent::Leave:
            SetTextColour(label, kLinkColour);
            break;
        case QEvent::MouseButtonRelease:
            if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
                // The visible text is itself the target, so a changed caption changes what is
                // opened.
                const QString target = label->text().trimmed();
                QDesktopServices::openUrl(label->property("mailLink").toBool()
                                              ? QUrl(QStringLiteral("mailto:") + target)
                                              : QUrl::fromUserInput(target));
                return true;
            }
            break;
        default:
            break;
        }
    }
    return TfrmBase::eventFilter(watched, event);
}

void TfrmAbout::showEvent(QShowEvent* event)
{
    // The base class handles the event first; the move then has the last word on the position.
    // With no parent the box stays where it was put.
    TfrmBase::showEvent(event);
    // Centred on the window that opened it.
    if (QWidget* owner = parentWidget() ? parentWidget()->window() : nullptr)
        move(owner->frameGeometry().center() - rect().center());
}
