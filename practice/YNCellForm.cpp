#include "YNCellForm.h"
#include "ui_YNCellForm.h"

#include "ChoiceAnswer.h"
#include "OptionData.h"
#include "QuestionData.h"

namespace {

// The option's name, its label on the button; a missing option hides its button.
QString takeOption(QRadioButton *button, int row, const OptionData *option)
{
    if (!option) {
        button->hide();
        return QString();
    }
    button->setText(YNCellForm::optionLabel(row, *option));
    return option->optName;
}

} // namespace

YNCellForm::YNCellForm(QWidget *parent) : PlainCellBase(StemLine::StemOnly, parent), ui(new Ui::YNCellForm)
{
    ui->setupUi(this);
    PlainWidgets widgets = formWidgets(ui);
    widgets.inputs = {ui->radioButton, ui->radioButton_2};
    widgets.choices = {ui->radioButton, ui->radioButton_2};
    widgets.greyTexts = {ui->textEdit_questiontypename, ui->textEdit_title};
    attachPlainWidgets(widgets);
    // Only the practice page asks for the answer at once.
    setShowAnswerAtOnce(false);
}

YNCellForm::~YNCellForm()
{
    delete ui;
}

// A saved answer is the chosen option's name, as this cell records it; one
// naming neither option checks none and counts as not answered.
void YNCellForm::takeAnswers(const QuestionData &question)
{
    ui->label_rigthanswer->setText(QStringLiteral("正确答案: %1").arg(answer.toHtmlEscaped()));
    const QList<OptionData *> shown = question.options.mid(0, 2);
    optionNames = QStringList{takeOption(ui->radioButton, 0, shown.value(0)),
                              takeOption(ui->radioButton_2, 1, shown.value(1))};
    optionLetters = ChoiceAnswer::optionLetters(shown);
    rightLetters = ChoiceAnswer::trueFalseLetters(answer, shown);
    userAnswer = question.userAnswer;
    const int saved = chosenRow(userAnswer, question.options);
    QRadioButton *buttons[] = {ui->radioButton, ui->radioButton_2};
    if (saved >= 0)
        buttons[saved]->setChecked(true);
    userStatus = saved < 0 ? 0 : stateOf(saved);
}

QString YNCellForm::optionLabel(int row, const OptionData &option)
{
    return QString(QLatin1Char(char('A' + row))) + QLatin1Char('.') + option.optText;
}

int YNCellForm::chosenRow(const QString &saved, const QList<OptionData *> &options)
{
    for (int row = 0; row < 2 && row < options.size() && !saved.isEmpty(); ++row) {
        if (options.at(row)->optName == saved)
            return row;
    }
    return -1;
}

QString YNCellForm::choiceLine(const QString &saved, const QList<OptionData *> &options)
{
    const int row = chosenRow(saved, options);
    return row < 0 ? QString() : optionLabel(row, *options.at(row));
}

int YNCellForm::stateOf(int option) const
{
    return judgedState(ChoiceAnswer::isRight(QString(optionLetters.at(option)), rightLetters));
}

void YNCellForm::on_radioButton_clicked(bool)
{
    choose(0);
}

void YNCellForm::on_radioButton_2_clicked(bool)
{
    choose(1);
}

// Every click counts, also one on the option already chosen.
void YNCellForm::choose(int option)
{
    if (!takesAnswers() || option >= optionLetters.size())
        return;
    userAnswer = optionNames.at(option);
    const int state = stateOf(option);
    if (mode == PracticeMode && showAnswerAtOnce)
        showAnswer();
    recordAnswer(userAnswer, state);
    reportAnswer(state, userAnswer);
}

void YNCellForm::on_pushButton_showanswer_clicked()
{
    showAnswer();
}
