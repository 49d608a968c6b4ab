#pragma once

#include <initializer_list>

class QPushButton;
class QString;
class QWidget;

// The keys of a dialog that asks or tells something, given its answer
// buttons: the focus starts on the default answer, Tab goes from answer to
// answer and no other button takes the focus, and Enter or Space take the
// answer with the focus. Esc is the dialog's own: it closes without an
// answer, as the close button does.
void setAnswerKeys(QPushButton *defaultAnswer, std::initializer_list<QPushButton *> otherAnswers = {});
// The same keys for a window that is no dialog: Enter takes the answer with
// the focus, or the default one while the focus is elsewhere (on a choice
// of the window), and Esc is the cancel answer.
void setWindowAnswerKeys(QPushButton *defaultAnswer, QPushButton *cancel);
// Buttons drawn by their style sheets show no focus of their own: of the
// buttons in holder (a dialog, a page), the one with the focus gets a dark
// rim, so that Tab is seen.
void showButtonFocus(QWidget *holder);
// The rule that draws that rim, for buttons whose own style sheet would
// otherwise keep their holder's from them.
QString buttonFocusRule();
