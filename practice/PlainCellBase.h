#pragma once

#include "QuestionCellBase.h"

#include <QList>
#include <QStringList>

class MainQuestion;
class QAbstractButton;
class QTextEdit;

// What the true/false, fill-in and case-analysis cells share: a number, a
// stem line, the question text, an answer line and an analysis under the
// question, four buttons, the fills, and the exam, in which nothing is
// written and every change of the answer is reported with sendAnswerState.
//
// Answer states: true/false 0, 1, 2 from the choice; a typed answer 1 when it
// reads as the stored answer (typedAnswerIsRight), else 2 once given, and 0
// while the exam's text box is empty. A question whose stored answer is
// blank judges no answer: one given is kept, in state 3.
class PlainCellBase : public QuestionCellBase
{
    Q_OBJECT
public:
    // Practice (cellMode other than 1) or browse (cellMode 1: the keyword
    // painted in the question text; only a typed fill-in answer is
    // recorded). A group without questions leaves an inert cell.
    void setData(int number, MainQuestion *group, int cellMode);
    // The timed exam: nothing recorded, no buttons; the answer kept in the
    // exam's record comes back, and every change is reported. The cell shows
    // the question's number in the paper.
    void setExamData(int number, const QString &numberText, MainQuestion *group);
    // Shows the answer line and the analysis; in the exam the answer is
    // closed from then on. Asked before the fill, the fill shows them.
    virtual void showAnswer();
    // What a page that rebuilds its cells keeps of the box: the question
    // shown (0 without one) and the text as it stands, given back quietly.
    int questionId() const { return filledQuestion ? queId : 0; }
    bool hasAnswerBox() const { return plain.answerBox != nullptr; }
    QString typedAnswer() const;
    void putTypedAnswer(const QString &text);
    // Opens or closes the answer: its inputs and "显示答案", which records.
    void setInputOpen(bool open);
    // The keyboard into the answer box, where there is one open to answers.
    void focusAnswerBox();

    // Whether a typed answer reads as the stored one, in order. Blanks (of
    // any width), commas, semicolons, the enumeration comma and a final full
    // stop do not count: "维生素B12" is "维生素 B12", "呼气" is "呼气。",
    // "46XY" is "46,XY"; but a separator between two digits does ("1,5" is
    // not 15, "2,3-DPG" not "23-DPG"), unless it is a comma before three
    // digits, which reads as the stored answer has it there ("10000" is
    // "10,000", "180,110" is "180、110"). A '.' inside a number counts ("0,70"
    // is not "0.70"; the input method's "0。70" is), a decimal by its value
    // ("0.7" is "0.70"). Compatibility forms read as what they stand for
    // ("PaCO2" is "PaCO₂", "37°C" "37℃", "2:1" "2∶1", "1/2" "½"), a Roman
    // numeral standing alone as its number ("2型" is "Ⅱ型" and "II型"), also
    // before a stage's or a subtype's letter ("IIIB期" is "ⅢB期", "因子IXa"
    // "因子Ⅸa"; the letter X alone is a letter: "10线" is not "X线", "46,20"
    // not "46,XX"; the sign Ⅹ is both), an ion's charge on the line ("HCO3-"
    // is "HCO3⁻"; an exponent is not: "10-3" is not "10⁻³", but "10 ^ 9" is
    // "10⁹"), the range signs ~ ～ - – — as one, but for a tilde opening the
    // answer ("about"), Latin letters without case, "*" between numbers as
    // the times sign, "->" as the arrow; quotes and title marks do not count
    // ("执业医师法" is "《执业医师法》"). A plus before a number may be left
    // out ("3" is "+3"; not "Na+", "3 +4" or the "+21" of "47,XX,+21"), so
    // may a unit's or a factor's first writing in a range ("50~70%" is
    // "50%～70%", "4~10×10^9/L" "4×10⁹～10×10⁹/L"), brackets around a range
    // before a factor ("4~10×10^9/L" is "(4～10)×10⁹/L") and around an
    // exponent ("10^(-3)" is "10⁻³").
    // The blanks of the stored answer are its parts (answerParts) and want a
    // separator between them: for "a||b" "a,b", "a、b" or "a b", not "ab".
    // An empty answer is never right.
    static bool typedAnswerIsRight(const QString &typed, const QString &stored);
    // The blanks of a stored answer, as the fill-in cell's answer line shows
    // them and the judge takes them: parted at "||", or, where it holds none,
    // at each ideographic space; empty parts kept.
    static QStringList answerParts(const QString &stored);

    using QuestionCellBase::buttonStyle;
    // The outlined and the filled button style of these cells; %1 of each
    // is the skin colour.
    static QString buttonStyle(bool filled, const QString &skin)
    {
        return buttonStyle(filled, skin, FilledHover::Plain);
    }

signals:
    // id: number - 1; answer: the chosen option's name or the typed text.
    void sendAnswerState(int id, int state, QString answer);

protected:
    struct PlainWidgets {
        QLabel *number = nullptr;
        QLabel *stem = nullptr;
        QLabel *title = nullptr;
        QLabel *rightAnswer = nullptr;
        QLabel *prompt = nullptr;
        QPushButton *showAnswer = nullptr;
        QPushButton *mark = nullptr;
        QPushButton *note = nullptr;
        QPushButton *error = nullptr;
        // Every widget that takes or asks for the answer.
        QList<QWidget *> inputs;
        // The options to choose from, or the text box a typed answer goes into.
        QList<QAbstractButton *> choices;
        QTextEdit *answerBox = nullptr;
        // The labels the form draws rgb(91, 91, 91).
        QList<QLabel *> greyTexts;
    };
    // The widgets every one of these forms names alike.
    template <class Form>
    static PlainWidgets formWidgets(Form *form)
    {
        PlainWidgets widgets;
        widgets.number = form->label_id;
        widgets.stem = form->textEdit_questiontypename;
        widgets.title = form->textEdit_title;
        widgets.rightAnswer = form->label_rigthanswer;
        widgets.prompt = form->textEdit_prompt;
        widgets.showAnswer = form->pushButton_showanswer;
        widgets.mark = form->pushButton_mark;
        widgets.note = form->pushButton_note;
        widgets.error = form->pushButton_error;
        return widgets;
    }
    // What the line beside the number shows.
    enum class StemLine { StemOnly, DescriptionAndStem };

    PlainCellBase(StemLine line, QWidget *parent);
    void attachPlainWidgets(const PlainWidgets &widgets);
    void applyGround() override;

    // The end of a fill: the answer line and the user's answer of the
    // question shown.
    virtual void takeAnswers(const QuestionData &question) = 0;
    bool hasQuestion() const { return filledQuestion; }

    // The saved text back in the box, exactly as typed; no signal.
    void restoreTypedAnswer(const QuestionData &question);
    // 0 for an empty text, else judgedState against the stored answer.
    int typedAnswerState(const QString &text) const;
    // 1 right or 2 wrong; 3, neither, where the question has no stored
    // answer to judge by.
    int judgedState(bool right) const;
    void reportAnswer(int state, const QString &text);

private slots:
    void receiveTypedChange();

private:
    void fill(int number, const MainQuestion *group, WorkMode workMode);
    QString stemText(const MainQuestion &group) const;

    StemLine stemLine;
    PlainWidgets plain;
    QString choiceStyle;   // the form's style of the options to choose from
    bool filledQuestion = false;
    bool keyed = false;   // the question has a stored answer to judge by
};
