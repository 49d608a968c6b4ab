#pragma once

class QLabel;

// The message dialogs place their widgets at fixed positions. A message
// taller than its label's form height grows the label, moves the widgets
// below it down and makes the window as much taller, so that every line
// shows whole; a shorter one gives the form's height back.
void fitMessage(QLabel *message);
