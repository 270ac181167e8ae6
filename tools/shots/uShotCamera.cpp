/*
 * Shows a widget, lets its pending events run, grabs its pixels and stores them as a PNG. A
 * picture either raises the written count and is printed, or leaves one entry in the failure list.
 */
#include "tools/shots/uShotCamera.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QPixmap>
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
    const QImage image = window.grab().toImage();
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
