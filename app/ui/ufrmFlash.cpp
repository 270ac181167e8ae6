#include "app/ui/ufrmFlash.h"

#include "config/uLanguage.h"
#include "config/uSettings.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QPixmap>
#include <QScreen>
#include <QVBoxLayout>

namespace {
const QSize kFlashSize(593, 384);

// A line of text over the picture, where the picture leaves room for it.
QLabel* Overlay(const char* name, const QRect& place, int pixelSize, const char* colour, QWidget* parent)
{
    auto* l = new QLabel(parent);
    l->setObjectName(QLatin1String(name));
    l->setGeometry(place);
    QFont f = l->font();
    f.setPixelSize(pixelSize);
    l->setFont(f);
    l->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(QLatin1String(colour)));
    return l;
}

// The language's text of the key, or the design text when it has none.
QString TextOf(const char* key, const char* design)
{
    const QString k = QLatin1String(key);
    return LangTextDefined(k) ? LangText(k) : QString::fromLatin1(design);
}
}  // namespace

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
    lblSubtitle = Overlay("lblSubtitle", QRect(150, 207, 420, 32), 20, "#e3e7f2", this);
    lblStarting = Overlay("lblStarting", QRect(62, 340, 420, 22), 13, "#a9bdd1", this);
}

void TfrmFlash::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    lblSubtitle->setText(TextOf("SYS_MSG_0080", "Hotel card-lock management"));
    lblStarting->setText(TextOf("SYS_MSG_0081", "Starting, please wait ..."));
    lblSubtitle->raise();
    lblStarting->raise();
    const QString file = Settings().Flash;
    if (!file.isEmpty() && QFileInfo(file).isFile()) {
        const QPixmap picture(file);
        if (!picture.isNull())  // an unreadable file leaves the built-in picture
            imgFlash->setPixmap(picture);
    }
    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}
