#include "BLANKCellForm.h"
#include "ui_BLANKCellForm.h"

#include "TypedAnswer.h"

BLANKCellForm::BLANKCellForm(QWidget *parent)
    : PlainCellBase(StemLine::DescriptionAndStem, parent), ui(new Ui::BLANKCellForm)
{
    ui->setupUi(this);
    PlainWidgets widgets = formWidgets(ui);
    widgets.inputs = {ui->label, ui->textEdit_answer};
    widgets.answerBox = ui->textEdit_answer;
    widgets.greyTexts = {ui->textEdit_questiontypename};
    attachPlainWidgets(widgets);
    answerBoxStyle = ui->textEdit_answer->styleSheet();
}

BLANKCellForm::~BLANKCellForm()
{
    delete ui;
}

// The box stays white: its text must not take the light text of a dark ground.
void BLANKCellForm::applyGround()
{
    PlainCellBase::applyGround();
    ui->textEdit_answer->setStyleSheet(readingGround().isDark() ? answerBoxStyle + QStringLiteral("color: rgb(0, 0, 0);")
                                                                : answerBoxStyle);
}

QString BLANKCellForm::answerLine(const QString &stored)
{
    return TypedAnswer::blanks(stored).join(QLatin1Char(','));
}

void BLANKCellForm::takeAnswers(const QuestionData &question)
{
    ui->label_rigthanswer->setText(QStringLiteral("正确答案: %1").arg(answerLine(answer).toHtmlEscaped()));
    restoreTypedAnswer(question);
}

// Every press records the text, also when browsing a search hit; an empty
// box counts as a wrong answer where there is a stored answer.
void BLANKCellForm::on_pushButton_showanswer_clicked()
{
    if (!hasQuestion())
        return;
    showAnswer();
    const QString text = typedAnswer();
    const int state = judgedState(TypedAnswer::isRight(text, answer));
    recordAnswer(text, state, Recording::PracticeAndBrowse);
    reportAnswer(state, text);
}
