#pragma once

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QWidget>

// Closes the windows a test left open that go when closed (exam windows,
// dialogs, messages) and lets them go now, before the store they read does.
inline void closeLeftWindows()
{
    const QWidgetList left = QApplication::topLevelWidgets();
    for (QWidget *widget : left) {
        if (widget->testAttribute(Qt::WA_DeleteOnClose))
            widget->close();
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
