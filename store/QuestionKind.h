#pragma once

class MainQuestion;
class QuestionData;

// The one rule from a question type (queTypeId) to the kind of cell that
// shows it, and whether that cell can take an answer for a group: the pages
// build their cells by it, the exam draws take only what it can answer.
class QuestionKind
{
public:
    enum class Kind {
        None,           // 0, 5, 8, 9, 13, 15, above 16
        Choice,         // 1, 2, 3, 4, 6: QuestionCellForm
        SharedOption,   // 7: B1CellForm
        FillIn,         // 10: BLANKCellForm
        TrueFalse,      // 11: YNCellForm
        CaseAnalysis,   // 12, 14, 16: SIMPLE_CASE_EXPLAINECellForm
    };
    static Kind of(int queTypeId);
    // A type with a cell, a question with a stored answer, and options where
    // the cell chooses among them; the group's own queTypeId decides.
    static bool canAnswer(const MainQuestion &group);
    // Whether the question's stored answer holds more than blanks: without
    // one no answer can be judged right or wrong.
    static bool hasAnswerKey(const QuestionData &question);

    QuestionKind() = delete;
};
