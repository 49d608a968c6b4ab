#include "WindowPlacement.h"

#include <QApplication>
#include <QScreen>
#include <QWidget>

namespace {

bool hasWindowManagerFrame(const QWidget *window)
{
    if (window->windowFlags() & (Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint))
        return false;
    switch (window->windowType()) {
    case Qt::Popup:
    case Qt::ToolTip:
    case Qt::SplashScreen:
    case Qt::Desktop:
        return false;
    default:
        return true;
    }
}

// A side less than nothing is the rounding of a scaled window's frame that is
// not there yet, not a frame.
QMargins shownFrameMargins(const QWidget *window)
{
    const QRect frame = window->frameGeometry();
    const QRect inner = window->geometry();
    return QMargins(qMax(inner.left() - frame.left(), 0), qMax(inner.top() - frame.top(), 0),
                    qMax(frame.right() - inner.right(), 0), qMax(frame.bottom() - inner.bottom(), 0));
}

// The frame a window has or will get: none without one; that of its last
// showing, else that of another framed window of the program, else what Qt
// itself assumes for a frame it has not seen. The window manager draws it
// only once the window is mapped.
QMargins frameMarginsOf(const QWidget *window)
{
    if (!hasWindowManagerFrame(window))
        return {};
    const QMargins own = shownFrameMargins(window);
    if (!own.isNull())
        return own;
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (const QWidget *other : windows) {
        if (other->isVisible() && hasWindowManagerFrame(other)) {
            const QMargins seen = shownFrameMargins(other);
            if (!seen.isNull())
                return seen;
        }
    }
    return QMargins(10, 40, 10, 10);
}

QSize minimumSizeOf(const QWidget *window)
{
    return window->minimumSizeHint().expandedTo(window->minimumSize());
}

QScreen *screenOf(const QWidget *window)
{
    if (QScreen *screen = QGuiApplication::screenAt(window->frameGeometry().center()))
        return screen;
    return window->screen();
}

// What becomes of a window larger than the screen's area.
enum class Larger { Maximised, Shrunk };

// A window the window manager frames is maximised rather than shrunk, unless
// asked otherwise: only the window manager knows how much room its frame takes.
void placeWithin(QWidget *window, const QScreen *screen, const QRect &inner, Larger larger)
{
    if (window->isVisible() || !screen)
        return;
    const QRect area = screen->availableGeometry();
    const QMargins margins = frameMarginsOf(window);
    const std::optional<QRect> fit = WindowPlacement::fitted(inner, minimumSizeOf(window), margins, area);
    if (fit && (fit->size() == inner.size() || larger == Larger::Shrunk || !hasWindowManagerFrame(window))) {
        window->setGeometry(*fit);
        return;
    }
    window->setGeometry(QRect(area.topLeft() + QPoint(margins.left(), margins.top()), window->size()));
    window->setWindowState(window->windowState() | Qt::WindowMaximized);
}

// Centred on anchor, or on the primary screen when it is null.
void placeCentred(QWidget *window, const QWidget *anchor, Larger larger)
{
    const QScreen *screen = anchor ? screenOf(anchor) : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    // A window just maximised fills the area before the window manager says so.
    const bool anchorPlaced = anchor && anchor->isVisible() && !anchor->isMinimized() && !anchor->isMaximized();
    QRect inner(QPoint(), window->size());
    inner.moveCenter(anchorPlaced ? anchor->frameGeometry().center() : screen->availableGeometry().center());
    placeWithin(window, screen, inner, larger);
}

} // namespace

void WindowPlacement::centreOn(QWidget *window, const QWidget *anchor)
{
    placeCentred(window, anchor, Larger::Maximised);
}

void WindowPlacement::centreOnScreen(QWidget *window)
{
    placeCentred(window, nullptr, Larger::Maximised);
}

void WindowPlacement::fitOn(QWidget *window, const QWidget *anchor)
{
    placeCentred(window, anchor, Larger::Shrunk);
}

void WindowPlacement::moveInside(QWidget *window, const QPoint &topLeft)
{
    const QMargins margins = frameMarginsOf(window);
    const QRect inner(topLeft + QPoint(margins.left(), margins.top()), window->size());
    const QScreen *screen = QGuiApplication::screenAt(inner.center());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    const std::optional<QRect> fit = fitted(inner, window->size(), margins, area);
    window->move(fit ? fit->topLeft() - QPoint(margins.left(), margins.top()) : area.topLeft());
}

std::optional<QRect> WindowPlacement::fitted(const QRect &inner, const QSize &minimum, const QMargins &margins,
                                             const QRect &area)
{
    const QRect room = area.marginsRemoved(margins);
    if (minimum.width() > room.width() || minimum.height() > room.height())
        return std::nullopt;
    QRect placed(QPoint(), inner.size().boundedTo(room.size()).expandedTo(minimum));
    placed.moveCenter(inner.center());
    placed.moveLeft(qBound(room.left(), placed.left(), room.right() - placed.width() + 1));
    placed.moveTop(qBound(room.top(), placed.top(), room.bottom() - placed.height() + 1));
    return placed;
}
