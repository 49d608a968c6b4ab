#include "DialogKeys.h"

#include <QPushButton>

void setAnswerKeys(QPushButton *defaultAnswer, std::initializer_list<QPushButton *> otherAnswers)
{
    // The close button is no answer: Esc does its work.
    for (QPushButton *button : defaultAnswer->window()->findChildren<QPushButton *>())
        button->setFocusPolicy(Qt::NoFocus);
    defaultAnswer->setFocusPolicy(Qt::StrongFocus);
    defaultAnswer->setDefault(true);
    QWidget *previous = defaultAnswer;
    for (QPushButton *answer : otherAnswers) {
        answer->setFocusPolicy(Qt::StrongFocus);
        QWidget::setTabOrder(previous, answer);
        previous = answer;
    }
    defaultAnswer->setFocus();
}

void showButtonFocus(QWidget *holder)
{
    holder->setStyleSheet(holder->styleSheet() + QStringLiteral("QPushButton:focus{border: 2px solid rgba(0, 0, 0, 110);}"));
}
