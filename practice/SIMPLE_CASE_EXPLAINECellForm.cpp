/*
 * An explanation-question cell built on PlainCellBase: the description and stem are shown, the
 * type name and title are greyed, and a single text box takes the answer. setStyle adds a
 * skin-coloured border to that box. takeAnswers fills the right-answer label and puts back text
 * typed earlier. showAnswer stores what was typed when the cell is in practice mode.
 */
#include "SIMPLE_CASE_EXPLAINECellForm.h"
#include "ui_SIMPLE_CASE_EXPLAINECellForm.h"

SIMPLE_CASE_EXPLAINECellForm::SIMPLE_CASE_EXPLAINECellForm(QWidget *parent)
    : PlainCellBase(StemLine::DescriptionAndStem, parent), ui(new Ui::SIMPLE_CASE_EXPLAINECellForm)
{
    ui->setupUi(this);
    PlainWidgets widgets = formWidgets(ui);
    widgets.inputs = {ui->textEdit_answer};
    widgets.answerBox = ui->textEdit_answer;
    widgets.greyTexts = {ui->textEdit_questiontypename, ui->textEdit_title};
    attachPlainWidgets(widgets);
}

SIMPLE_CASE_EXPLAINECellForm::~SIMPLE_CASE_EXPLAINECellForm()
{
    delete ui;
}

void SIMPLE_CASE_EXPLAINECellForm::setStyle(const QString &skin)
{
    PlainCellBase::setStyle(skin);
    ui->textEdit_answer->setStyleSheet(QStringLiteral("border:1px solid rgb(%1);").arg(skin));
}

void SIMPLE_CASE_EXPLAINECellForm::takeAnswers(const QuestionData &question)
{
    // The label shows the stored answer as HTML, and only then is the user's earlier typing put
    // back into the box.
    ui->label_rigthanswer->setText(QStringLiteral("正确答案: %1").arg(textHtml(answer)));
    restoreTypedAnswer(question);
}

// The typed text goes to the store only; receivers learn just the state.
void SIMPLE_CASE_EXPLAINECellForm::showAnswer()
{
    PlainCellBase::showAnswer();
    // Every mode other than practice stops after the base class has revealed the answer, so
    // nothing is recorded there.
    if (!hasQuestion() || mode != PracticeMode)
        return;
    const QString text = typedAnswer();
    // An empty box records nothing and reports nothing, so a question left blank stays unanswered.
    if (text.isEmpty())
        return;
    const int state = typedAnswerState(text);
    recordAnswer(text, state);
    reportAnswer(state, QString());
}

void SIMPLE_CASE_EXPLAINECellForm::on_pushButton_showanswer_clicked()
{
    showAnswer();
}
