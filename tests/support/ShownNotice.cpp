/*
 * Finds a visible top-level window by object name and reads its child QLabel "label_message". A
 * missing window or label gives null or an empty string.
 */
#include "ShownNotice.h"

#include <QApplication>
#include <QLabel>

QWidget *shownNoticeBox(const QString &name)
{
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (window->isVisible() && window->objectName() == name)
            return window;
    }
    return nullptr;
}

QString shownNotice(const QString &name)
{
    const QWidget *box = shownNoticeBox(name);
    const auto *message = box ? box->findChild<QLabel *>(QStringLiteral("label_message")) : nullptr;
    return message ? message->text() : QString();
}
