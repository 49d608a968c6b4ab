#pragma once

#include "QuestionKind.h"

#include <QString>
#include <functional>

class QObject;
class QWidget;

// The one rule from a question type (queTypeId) to the cell that shows it,
// for every page that builds cells. Each caller fills the cell its own way.
class QuestionCellFactory
{
public:
    using Kind = QuestionKind::Kind;
    static Kind kindOf(int queTypeId) { return QuestionKind::of(queTypeId); }

    // (id, state, answer text) or (report kind, queId, question text).
    using Receiver = std::function<void(int, int, QString)>;

    // A new cell of the type, hidden, a child of parent (made there, it is
    // styled once, not again when a layout takes it); null for a type
    // without one. Its answer state goes to onState; the error report of the
    // choice and shared-option cells, the only ones that offer it, to
    // onError. Either may be empty. The connections end when context goes.
    static QWidget *create(int queTypeId, QObject *context, const Receiver &onState, const Receiver &onError,
                           QWidget *parent = nullptr);

    // What every cell takes alike; each does nothing for a null cell.
    static void setStyle(QWidget *cell, const QString &skin);
    static void setKeyword(QWidget *cell, const QString &keyword);
    // The reading area's colour "r,g,b,a" behind the cell.
    static void setReadingColour(QWidget *cell, const QString &colour);
    // 0 none, 1 right, 2 wrong, 3 neither (QuestionCellBase::answerState).
    static int answerState(const QWidget *cell);
    // Reveals the answer: every sub-question of a shared-option group.
    static void showAnswer(QWidget *cell);

    QuestionCellFactory() = delete;
};
