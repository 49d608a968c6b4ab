/*
 * Sets up the frameless, translucent, on-top modal dialog. Every mouse press, move and release on
 * the dialog itself goes to its WindowDrag member, which moves the window.
 */
#include "FramelessDialog.h"

#include "SkinMarks.h"
#include "Translucency.h"

FramelessDialog::FramelessDialog(QWidget *parent)
    : QDialog(parent)
{
    setWindowFlags(Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    Translucency::apply(this);
    setModal(true);
}

FramelessDialog::~FramelessDialog() = default;

void FramelessDialog::showEvent(QShowEvent *event)
{
    // The marks are painted at every showing, so a skin applied since the last showing is taken.
    SkinMarks::paint(this);
    QDialog::showEvent(event);
}

void FramelessDialog::mousePressEvent(QMouseEvent *event)
{
    drag.press(this, event);
}

void FramelessDialog::mouseReleaseEvent(QMouseEvent *event)
{
    drag.release(event);
}

void FramelessDialog::mouseMoveEvent(QMouseEvent *event)
{
    drag.move(this, event);
}
