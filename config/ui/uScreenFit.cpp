#include "config/ui/uScreenFit.h"

#include <QGuiApplication>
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
    window->move(Clamped(centred.x(), area.left(), outer.width(), area.width()),
                 Clamped(centred.y(), area.top(), outer.height(), area.height()));
}
