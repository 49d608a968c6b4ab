#pragma once

#include <QMargins>
#include <QRect>

#include <optional>

class QPoint;
class QSize;
class QWidget;

// Where the program's windows open. A window that belongs to another opens
// centred on it, on that window's screen; the first windows open centred on
// the screen. Either way its whole frame, title bar included, lies inside
// the screen's available area; a window larger than that area is shrunk to
// fit where its minimum size allows, and opens maximised where it does not
// (or where it has a frame the window manager draws, whose size only the
// window manager knows). Placed before it is shown, a window maps where it
// stays; one already on screen stays where the user has it.
class WindowPlacement
{
public:
    // Centred on anchor; on its screen's area when anchor is hidden,
    // minimised or maximised, on the primary screen when it is null.
    static void centreOn(QWidget *window, const QWidget *anchor);
    // Centred on the primary screen.
    static void centreOnScreen(QWidget *window);
    // As centreOn, for a window that centres its content in whatever size it
    // gets: one larger than the area is shrunk into it, frame and all, as
    // far as its minimum allows, even where the window manager frames it.
    static void fitOn(QWidget *window, const QWidget *anchor);
    // At a point the caller chose (below a button, beside the pointer), moved
    // only as far as it takes to lie inside the screen there.
    static void moveInside(QWidget *window, const QPoint &topLeft);

    // The rectangle of a window's inside wanted where inner is, once it and
    // the frame margins around it fit into area: shrunk about its centre,
    // never below minimum, then moved the least distance inside. None when
    // even the minimum size does not fit.
    static std::optional<QRect> fitted(const QRect &inner, const QSize &minimum, const QMargins &margins,
                                       const QRect &area);
};
