/*
 * Maps question type codes to cell kinds and decides whether a group can be answered: canAnswer
 * takes the group's kind, then requires its first question's stored answer and, for choosing
 * kinds, at least one option.
 */
#include "QuestionKind.h"

#include "MainQuestion.h"
#include "QuestionData.h"

QuestionKind::Kind QuestionKind::of(int queTypeId)
{
    switch (queTypeId) {
    case 1:
    case 2:
    case 3:
    case 4:
    case 6:
        return Kind::Choice;
    case 7:
        return Kind::SharedOption;
    case 10:
        return Kind::FillIn;
    case 11:
        return Kind::TrueFalse;
    case 12:
    case 14:
    case 16:
        return Kind::CaseAnalysis;
    default:
        return Kind::None;
    }
}

bool QuestionKind::canAnswer(const MainQuestion &group)
{
    const Kind kind = of(group.queTypeId);
    if (kind == Kind::None || group.questions.isEmpty())
        return false;
    // Only the first question is checked; the group's later questions never affect the result.
    const QuestionData &question = *group.questions.first();
    // Without a stored answer no answer could be graded.
    if (!hasAnswerKey(question))
        return false;
    const bool chooses = kind == Kind::Choice || kind == Kind::SharedOption || kind == Kind::TrueFalse;
    // FillIn and CaseAnalysis need no options.
    return !chooses || !question.options.isEmpty();
}

bool QuestionKind::hasAnswerKey(const QuestionData &question)
{
    return !question.answer.trimmed().isEmpty();
}
