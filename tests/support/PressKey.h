#pragma once

#include <QPointer>
#include <QTest>
#include <QWidget>
#include <QWindow>

// Presses a key as the keyboard does: into the window that holds widget,
// where the shortcuts see it first and then the window's focus widget takes
// it (a key for a modal dialog's window goes to the dialog alone).
inline void pressKey(QWidget *widget, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QPointer<QWindow> window = widget->window()->windowHandle();
    QTest::keyPress(window, key, modifiers);
    // A key that closes its window may have deleted it by now.
    if (window)
        QTest::keyRelease(window, key, modifiers);
}
