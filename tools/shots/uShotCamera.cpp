#include "tools/shots/uShotCamera.h"

#include "config/ui/uMnemonics.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QPixmap>
#include <QGuiApplication>
#include <QScreen>
#include <QThread>
#include <QWidget>

#include <cstdio>

namespace {
bool OneColour(const QImage& image)
{
    // Needs an image with at least one pixel, which is why Take tests isNull() before calling
    // here.
    const QRgb first = image.pixel(0, 0);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != first)
                return false;
    return true;
}
}  // namespace

void TShotCamera::Take(QWidget& window, const QString& name)
{
    window.show();
    // Layouts and the deferred work of showing (first fills, tab pages) settle.
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
    if (QGuiApplication::platformName() != QLatin1String("offscreen")) {
        // On a desktop the window manager places and frames the window first.
        window.raise();
        window.activateWindow();
        for (int i = 0; i < 12; ++i) {
            QApplication::processEvents();
            QThread::msleep(50);
        }
    }
    // Every window lies inside the screen, its buttons within reach.
    if (const QScreen* screen = window.screen(); screen && !screen->availableGeometry().contains(window.frameGeometry())) {
        const QRect f = window.frameGeometry();
        const QRect a = screen->availableGeometry();
        m_failures << QStringLiteral("%1_%2: the window (%3,%4 %5x%6) does not fit the screen (%7x%8)")
                          .arg(name, m_language)
                          .arg(f.x()).arg(f.y()).arg(f.width()).arg(f.height())
                          .arg(a.width()).arg(a.height());
    }
    for (const QString& clash : MnemonicClashes(window))
        m_failures << QStringLiteral("%1_%2: %3").arg(name, m_language, clash);
    QImage image;
    if (QGuiApplication::platformName() == QLatin1String("offscreen")) {
        image = window.grab().toImage();
    } else {
        // The picture is of the whole screen, as the window manager framed it.
        if (window.screen())
            image = window.screen()->grabWindow(0).toImage();
    }
    const QString file = QDir(m_outDir).filePath(name + QLatin1Char('_') + m_language + QStringLiteral(".png"));
    if (image.isNull() || OneColour(image)) {
        m_failures << file + QStringLiteral(": blank picture");
        return;
    }
    if (!image.save(file, "PNG")) {
        m_failures << file + QStringLiteral(": cannot be written");
        return;
    }
    ++m_written;
    std::printf("%s\n", qPrintable(file));
    std::fflush(stdout);
}
