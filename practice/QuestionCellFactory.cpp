/*
 * Builds the widget cell for a question type and gives callers one set of calls that work on any
 * cell. create maps the type id through kindOf and connects the cell's state signal, and the
 * error-report signal for choice and shared-option cells, to the caller's receivers. The other
 * helpers find the cell's class with qobject_cast and forward to it, so a null or unmatched cell
 * is left alone.
 */
#include "QuestionCellFactory.h"

#include "B1CellForm.h"
#include "BLANKCellForm.h"
#include "QuestionCellForm.h"
#include "SIMPLE_CASE_EXPLAINECellForm.h"
#include "YNCellForm.h"

namespace {

// An empty receiver makes no connection, so a caller can pass {} for a signal it ignores. Because
// context is the receiving object, Qt drops the connection when either context or the cell is
// destroyed.
template <class Cell, class Signal>
void link(Cell *cell, Signal signal, QObject *context, const QuestionCellFactory::Receiver &receiver)
{
    if (receiver)
        QObject::connect(cell, signal, context, receiver);
}

template <class Cell>
Cell *plainCell(QWidget *parent, QObject *context, const QuestionCellFactory::Receiver &onState)
{
    auto *cell = new Cell(parent);
    // Fill-in, true/false and case-analysis cells report their state only through this
    // PlainCellBase signal and get no error receiver.
    link(cell, &PlainCellBase::sendAnswerState, context, onState);
    return cell;
}

} // namespace

QWidget *QuestionCellFactory::create(int queTypeId, QObject *context, const Receiver &onState,
                                     const Receiver &onError, QWidget *parent)
{
    switch (kindOf(queTypeId)) {
    case Kind::Choice: {
        auto *cell = new QuestionCellForm(parent);
        link(cell, &QuestionCellForm::sendState, context, onState);
        link(cell, &QuestionCellBase::sendChangeError, context, onError);
        return cell;
    }
    case Kind::SharedOption: {
        auto *cell = new B1CellForm(parent);
        link(cell, &B1CellForm::sendB1State, context, onState);
        link(cell, &B1CellForm::sendChangeError, context, onError);
        return cell;
    }
    case Kind::FillIn:
        return plainCell<BLANKCellForm>(parent, context, onState);
    case Kind::TrueFalse:
        return plainCell<YNCellForm>(parent, context, onState);
    case Kind::CaseAnalysis:
        return plainCell<SIMPLE_CASE_EXPLAINECellForm>(parent, context, onState);
    // A type with no cell falls through to the null return, so callers must check the result.
    case Kind::None:
        break;
    }
    return nullptr;
}

void QuestionCellFactory::setStyle(QWidget *cell, const QString &skin)
{
    if (auto *question = qobject_cast<QuestionCellBase *>(cell))
        question->setStyle(skin);
    else if (auto *group = qobject_cast<B1CellForm *>(cell))
        group->setStyle(skin);
}

void QuestionCellFactory::setKeyword(QWidget *cell, const QString &keyword)
{
    if (auto *question = qobject_cast<QuestionCellBase *>(cell))
        question->setKeyword(keyword);
    else if (auto *group = qobject_cast<B1CellForm *>(cell))
        group->setKeyword(keyword);
}

void QuestionCellFactory::setReadingColour(QWidget *cell, const QString &colour)
{
    if (auto *question = qobject_cast<QuestionCellBase *>(cell))
        question->setReadingColour(colour);
    else if (auto *group = qobject_cast<B1CellForm *>(cell))
        group->setReadingColour(colour);
}

int QuestionCellFactory::answerState(const QWidget *cell)
{
    if (auto *question = qobject_cast<const QuestionCellBase *>(cell))
        return question->answerState();
    if (auto *group = qobject_cast<const B1CellForm *>(cell))
        return group->answerState();
    // A null cell, or one of neither class, reads as 0, the same as unanswered.
    return 0;
}

void QuestionCellFactory::showAnswer(QWidget *cell)
{
    // The shared-option group has no single answer, so it reveals all of its sub-questions at
    // once.
    if (auto *choice = qobject_cast<QuestionCellForm *>(cell))
        choice->showAnswer();
    else if (auto *plain = qobject_cast<PlainCellBase *>(cell))
        plain->showAnswer();
    else if (auto *group = qobject_cast<B1CellForm *>(cell))
        group->showAllAnswers();
}

void QuestionCellFactory::focusAnswerBox(QWidget *cell)
{
    if (auto *plain = qobject_cast<PlainCellBase *>(cell))
        plain->focusAnswerBox();
}
