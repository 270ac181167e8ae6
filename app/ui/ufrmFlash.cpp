#include "app/ui/ufrmFlash.h"

#include "config/uSettings.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QPixmap>
#include <QScreen>
#include <QVBoxLayout>

namespace {
const QSize kFlashSize(593, 384);
}

// The pictures built into the program live in a static library: register them
// before the first use.
static void InitAppResources() { Q_INIT_RESOURCE(app); }

TfrmFlash::TfrmFlash(QWidget* parent) : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint)
{
    InitAppResources();
    setObjectName(QStringLiteral("frmFlash"));
    setFixedSize(kFlashSize);
    imgFlash = new QLabel(this);
    imgFlash->setObjectName(QStringLiteral("imgFlash"));
    imgFlash->setScaledContents(true);
    imgFlash->setPixmap(QPixmap(QStringLiteral(":/app/Setup.jpg")));  // the built-in picture
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(imgFlash);
}

void TfrmFlash::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    const QString file = Settings().Flash;
    if (!file.isEmpty() && QFileInfo(file).isFile()) {
        const QPixmap picture(file);
        if (!picture.isNull())  // an unreadable file leaves the built-in picture
            imgFlash->setPixmap(picture);
    }
    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}
