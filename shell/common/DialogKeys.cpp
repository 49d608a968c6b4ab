/*
 * Gives a dialog keyboard answers. setAnswerKeys lets only the answer buttons take focus and makes
 * one the default. setWindowAnswerKeys adds window-wide Return, Enter and Escape shortcuts on top
 * of that. showButtonFocus makes the focused button visible.
 */
#include "DialogKeys.h"

#include <QApplication>
#include <QPushButton>
#include <QShortcut>

void setAnswerKeys(QPushButton *defaultAnswer, std::initializer_list<QPushButton *> otherAnswers)
{
    // The close button is no answer: Esc does its work.
    for (QPushButton *button : defaultAnswer->window()->findChildren<QPushButton *>())
        button->setFocusPolicy(Qt::NoFocus);
    // Focus was taken from every button of the window first and is given back only to the answers,
    // so Tab moves between them alone.
    defaultAnswer->setFocusPolicy(Qt::StrongFocus);
    defaultAnswer->setDefault(true);
    QWidget *previous = defaultAnswer;
    for (QPushButton *answer : otherAnswers) {
        answer->setFocusPolicy(Qt::StrongFocus);
        // Each answer follows the one before it, starting at the default. For {a, b}, Tab goes
        // from the default to a, then to b.
        QWidget::setTabOrder(previous, answer);
        previous = answer;
    }
    defaultAnswer->setFocus();
}

void setWindowAnswerKeys(QPushButton *defaultAnswer, QPushButton *cancel)
{
    setAnswerKeys(defaultAnswer, {cancel});
    QWidget *window = defaultAnswer->window();
    const auto takeAnswer = [defaultAnswer, cancel] {
        (QApplication::focusWidget() == cancel ? cancel : defaultAnswer)->click();
    };
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter})
        QObject::connect(new QShortcut(key, window), &QShortcut::activated, defaultAnswer, takeAnswer);
    QObject::connect(new QShortcut(Qt::Key_Escape, window), &QShortcut::activated, cancel, &QPushButton::click);
}

QString buttonFocusRule()
{
    return QStringLiteral("QPushButton:focus{border: 2px solid rgba(0, 0, 0, 110);}");
}

void showButtonFocus(QWidget *holder)
{
    // Appends to the holder's own sheet, keeping its rules, and reaches every button beneath it.
    holder->setStyleSheet(holder->styleSheet() + buttonFocusRule());
}
