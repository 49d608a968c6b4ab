#include "Inherit_QLabel.h"

#include <QCoreApplication>
#include <QMouseEvent>

namespace {

// The click on its way to the label's receivers.
QEvent::Type pendingClickEvent()
{
    static const auto type = QEvent::Type(QEvent::registerEventType());
    return type;
}

} // namespace

Inherit_QLabel::Inherit_QLabel(QWidget *parent)
    : QLabel(parent)
{
}

Inherit_QLabel::~Inherit_QLabel() = default;

void Inherit_QLabel::deliverPendingClicks()
{
    QCoreApplication::sendPostedEvents(nullptr, pendingClickEvent());
}

bool Inherit_QLabel::event(QEvent *event)
{
    if (event->type() != pendingClickEvent())
        return QLabel::event(event);
    emit sendclick();
    return true;
}

void Inherit_QLabel::mousePressEvent(QMouseEvent *event)
{
    pressed = true;
    event->ignore();
}

// A receiver may move on to another question and delete the label, while
// Qt still hands the release on to the label's parents: the click reaches
// the receivers once this event is done with. The release goes to the
// pressed label wherever the pointer is; only one inside it clicks.
void Inherit_QLabel::mouseReleaseEvent(QMouseEvent *event)
{
    const bool click = pressed && rect().contains(event->pos());
    pressed = false;
    event->ignore();
    if (click)
        QCoreApplication::postEvent(this, new QEvent(pendingClickEvent()));
}

void Inherit_QLabel::mouseMoveEvent(QMouseEvent *event)
{
    event->ignore();
}

void Inherit_QLabel::leaveEvent(QEvent *)
{
    pressed = false;
}
