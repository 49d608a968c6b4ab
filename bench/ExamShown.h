#pragma once

#include "NewTalkExamForm.h"
#include "QuestionCellBase.h"
#include "WaitingForm.h"

#include <algorithm>

// The exam window has its first question on screen: loading is over (the
// overlay gone) and a question's cell is on show.
inline bool firstQuestionShown(const NewTalkExamForm *window)
{
    const auto *overlay = window->findChild<WaitingForm *>();
    if (!overlay || overlay->isVisible())
        return false;
    const QList<QuestionCellBase *> cells = window->findChildren<QuestionCellBase *>();
    return std::any_of(cells.cbegin(), cells.cend(), [](const QuestionCellBase *cell) { return cell->isVisible(); });
}
