#include "config/ui/uScreenFit.h"

#include <QGuiApplication>
#include <QPointer>
#include <QTimer>
#include <QRect>
#include <QScreen>
#include <QWidget>

namespace {
// The window manager's frame round a window not yet shown is not known: room for a
// title bar and thin borders is kept.
constexpr int kUnknownFrameWidth = 8;
constexpr int kUnknownFrameHeight = 32;

QSize FrameExtra(const QWidget* window)
{
    const QSize known = window->frameGeometry().size() - window->geometry().size();
    if (window->isVisible() && (known.width() > 0 || known.height() > 0))
        return known;
    return {kUnknownFrameWidth, kUnknownFrameHeight};
}

const QScreen* ScreenOf(const QWidget* window, const QWidget* owner)
{
    if (owner && owner->screen())
        return owner->screen();
    if (window->screen())
        return window->screen();
    return QGuiApplication::primaryScreen();
}

int Clamped(int at, int low, int length, int room)
{
    if (length >= room)
        return low;
    return qBound(low, at, low + room - length);
}
}  // namespace

namespace {
// Once the window manager has framed the window: inside the area. A window whose size
// changed since it was placed (its layout settled, or it grew to its minimum size)
// keeps the centre it was placed at.
void KeepOnScreen(QWidget* window, const QPoint& placedCentre, const QSize& placedSize)
{
    const QScreen* screen = window->screen();
    if (!screen || !window->isVisible())
        return;
    const QRect area = screen->availableGeometry();
    const QSize extra = window->frameGeometry().size() - window->geometry().size();
    window->resize(window->size().boundedTo(area.size() - extra).expandedTo(window->minimumSize()));
    if (window->size() != placedSize) {
        const QSize outer = window->size() + extra;
        window->move(placedCentre - QPoint(outer.width() / 2, outer.height() / 2));
    }
    const QRect frame = window->frameGeometry();
    if (area.contains(frame))
        return;
    window->move(Clamped(frame.x(), area.left(), frame.width(), area.width()),
                 Clamped(frame.y(), area.top(), frame.height(), area.height()));
}
}  // namespace

void FitOnScreen(QWidget* window)
{
    if (!window)
        return;
    const QWidget* owner = window->parentWidget() ? window->parentWidget()->window() : nullptr;
    const QScreen* screen = ScreenOf(window, owner);
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    const QSize extra = FrameExtra(window);
    const QSize room = area.size() - extra;
    window->resize(window->size().boundedTo(room).expandedTo(window->minimumSize()));
    const QSize outer = window->size() + extra;
    const QRect anchor = owner && owner->isVisible() ? owner->frameGeometry() : area;
    const QPoint centred = anchor.center() - QPoint(outer.width() / 2, outer.height() / 2);
    const QPoint at(Clamped(centred.x(), area.left(), outer.width(), area.width()),
                    Clamped(centred.y(), area.top(), outer.height(), area.height()));
    window->move(at);
    // The frame a window manager puts round it is known only once it is shown.
    QPointer<QWidget> shown(window);
    const QPoint placedCentre = QRect(at, outer).center();
    const QSize placedSize = window->size();
    QTimer::singleShot(kFramedAfterMs, window, [shown, placedCentre, placedSize] {
        if (shown)
            KeepOnScreen(shown, placedCentre, placedSize);
    });
}
