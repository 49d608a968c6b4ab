#include "ShownNotice.h"

#include <QApplication>
#include <QLabel>

QString shownNotice(const QString &name)
{
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (!window->isVisible() || window->objectName() != name)
            continue;
        const auto *message = window->findChild<QLabel *>(QStringLiteral("label_message"));
        return message ? message->text() : QString();
    }
    return QString();
}
