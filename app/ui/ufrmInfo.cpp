/*
 * Shows the progress of card transfers in a small window driven entirely by its caller: Show sets
 * text, range and place, SetPosition moves the bar, ProcessEvents lets it repaint, and Close only
 * hides it.
 */
#include "app/ui/ufrmInfo.h"

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QScreen>
#include <QVBoxLayout>

TfrmInfo::TfrmInfo(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      lblInfo(new QLabel(QStringLiteral("Issuing card, please wait ..."), this)),
      pbInfo(new QProgressBar(this))
{
    setObjectName(QStringLiteral("frmInfo"));
    lblInfo->setObjectName(QStringLiteral("lblInfo"));
    pbInfo->setObjectName(QStringLiteral("pbInfo"));
    setFixedSize(378, 51);
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(6, 4, 6, 4);
    l->setSpacing(2);
    l->addWidget(lblInfo);
    l->addWidget(pbInfo);
    setAutoFillBackground(true);
}

void TfrmInfo::Show(const QString& label, int minimum, int maximum)
{
    lblInfo->setText(label);
    pbInfo->setRange(minimum, maximum);
    pbInfo->setValue(minimum);
    // Centred on the main window (the active window), else on the screen.
    QWidget* over = QApplication::activeWindow();
    const QRect area = over ? over->frameGeometry()
                            : (QApplication::primaryScreen() ? QApplication::primaryScreen()->availableGeometry() : QRect());
    // With neither an active window nor a screen the rectangle is null, and the window stays where
    // it is.
    if (area.isValid())
        move(area.center() - rect().center());
    show();
    raise();
    ProcessEvents();
}

void TfrmInfo::SetPosition(int position) { pbInfo->setValue(position); }

// User input stays queued, so a click or key press cannot start another action in the middle of a
// transfer.
void TfrmInfo::ProcessEvents() { QApplication::processEvents(QEventLoop::ExcludeUserInputEvents); }

void TfrmInfo::Close() { hide(); }

void TfrmInfo::Install()
{
    // Each call makes a new window without a parent, owned by whoever holds the returned pointer.
    SetCardProgressFactory([]() -> std::unique_ptr<ICardProgress> { return std::make_unique<TfrmInfo>(); });
}
