/*
 * Shows a message, with an optional question line, over the dialog's background picture. Confirm
 * emits sendSignal with the member value and closes. Cancel only closes, and closing deletes the
 * dialog.
 */
#include "QuestionTypeTipDialog3.h"
#include "ui_QuestionTypeTipDialog3.h"

#include "DialogKeys.h"
#include "ExamDialogSetup.h"

QuestionTypeTipDialog3::QuestionTypeTipDialog3(QWidget *parent)
    : QDialog(parent), ui(new Ui::QuestionTypeTipDialog3)
{
    ui->setupUi(this);
    setUpExamDialog(this, Qt::WindowSystemMenuHint);
    setAttribute(Qt::WA_DeleteOnClose);
    // The dialog's picture shows through the message area.
    ui->scrollArea->viewport()->setAutoFillBackground(false);
    ui->scrollAreaWidgetContents->setAutoFillBackground(false);
    // Stays hidden until setQuestion gives it text, so a dialog with no question shows no empty
    // line.
    ui->question->hide();
    connect(ui->btn_confirm, SIGNAL(clicked()), this, SLOT(clickConfirm()));
    connect(ui->btn_cancel, SIGNAL(clicked()), this, SLOT(clickCancel()));
    setAnswerKeys(ui->btn_confirm, {ui->btn_cancel});
}

QuestionTypeTipDialog3::~QuestionTypeTipDialog3()
{
    delete ui;
}

void QuestionTypeTipDialog3::setText(const QString &text)
{
    ui->content->setText(text);
}

void QuestionTypeTipDialog3::setQuestion(const QString &question)
{
    ui->question->setText(question);
    // An empty string hides the line again.
    ui->question->setVisible(!question.isEmpty());
}

void QuestionTypeTipDialog3::clickConfirm()
{
    emit sendSignal(value);
    close();
}

void QuestionTypeTipDialog3::clickCancel()
{
    close();
}
