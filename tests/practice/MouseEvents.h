#pragma once

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>
#include <QtTest/qtestspontaneevent.h>

// Sends one mouse event to `target` as the window system would: local
// position mapped from the screen position it carries. Unaccepted events
// travel up to the parents, so a press on a label reaches its dialog.
inline void sendMouse(QWidget *target, QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons buttons,
                      const QPoint &screenPos)
{
    const QPointF local = target->mapFromGlobal(screenPos);
    QMouseEvent event(type, local, local, QPointF(screenPos), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

// Turns the wheel by `notches` (positive away from the user, that is up)
// with the pointer over the middle of `target`, as the window system does:
// the widget under the pointer takes it, and its parents where it leaves it.
inline void sendWheel(QWidget *target, int notches)
{
    const QPoint middle(target->width() / 2, target->height() / 2);
    QWidget *under = target->childAt(middle) ? target->childAt(middle) : target;
    const QPoint at = under->mapFrom(target, middle);
    QWheelEvent event(QPointF(at), QPointF(under->mapToGlobal(at)), QPoint(), QPoint(0, 120 * notches), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    // Only a wheel event from the window system travels on to the parents.
    QSpontaneKeyEvent::setSpontaneous(&event);
    QApplication::instance()->notify(under, &event);
}
