/*
 * Grows or shrinks a wrapped message label to the height its text needs at its width, but never
 * below its form height, and shifts the widgets below it and the window by the same amount.
 */
#include "MessageFit.h"

#include <QLabel>
#include <QVariant>

namespace {

const char formHeightKey[] = "messageFormHeight";

} // namespace

void fitMessage(QLabel *message)
{
    // The height is recorded at the first call only, so a later, shorter text shrinks the label
    // back to the form height. For example, with form 40 and text 70, growth is 30; a later text
    // needing 20 gives wanted 40 and growth -30.
    if (!message->property(formHeightKey).isValid())
        message->setProperty(formHeightKey, message->height());
    // The label's font comes from its style sheet.
    message->ensurePolished();
    const int wanted = qMax(message->property(formHeightKey).toInt(), message->heightForWidth(message->width()));
    const int growth = wanted - message->height();
    if (growth == 0)
        return;
    const int below = message->y() + message->height();
    const QList<QWidget *> siblings =
        message->parentWidget()->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly);
    for (QWidget *sibling : siblings) {
        // Only direct siblings at or below the label's old bottom move.
        if (sibling->y() >= below)
            sibling->move(sibling->x(), sibling->y() + growth);
    }
    message->resize(message->width(), wanted);
    QWidget *window = message->window();
    window->resize(window->width(), window->height() + growth);
}
