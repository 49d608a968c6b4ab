/*
 * Shows a summary text with two answer buttons, reports the user's choice through
 * sendReturnQuestions, and then closes. The dialog deletes itself when closed, so whoever opens it
 * must not delete it. A new mode set through setMode relabels the next button, and that mode
 * decides whether the button reports anything at all.
 */
#include "ReturnQuestionsDialog.h"
#include "ui_ReturnQuestionsDialog.h"

#include "DialogKeys.h"
#include "Skin.h"

ReturnQuestionsDialog::ReturnQuestionsDialog(QWidget *parent)
    : FramelessDialog(parent), ui(new Ui::ReturnQuestionsDialog)
{
    ui->setupUi(this);
    setAttribute(Qt::WA_DeleteOnClose);
    // The chapter's name in the summary as written, whatever it looks like.
    ui->label_text->setTextFormat(Qt::PlainText);
    setAnswerKeys(ui->pushButton_next, {ui->pushButton_returnquestions});
}

ReturnQuestionsDialog::~ReturnQuestionsDialog()
{
    delete ui;
}

void ReturnQuestionsDialog::setMode(const QString &text, int newMode)
{
    ui->label_text->setText(text);
    mode = newMode;
    // Mode 1 turns the next button into a cancel button; modes 0 and 2 keep the next-chapter
    // label.
    ui->pushButton_next->setText(mode == 1 ? QStringLiteral("取消") : QStringLiteral("下一节"));
}

void ReturnQuestionsDialog::setSkinColor(const QString &color)
{
    const QString style = skinButtonStyle(color) + buttonFocusRule();
    ui->pushButton_next->setStyleSheet(style);
    ui->pushButton_returnquestions->setStyleSheet(style);
}

void ReturnQuestionsDialog::on_pushButton_next_clicked()
{
    // In mode 1 the button only closes the dialog, so nothing is reported; any other mode except 0
    // and 2 behaves the same way.
    if (mode == 0 || mode == 2)
        emit sendReturnQuestions(0);
    close();
}

void ReturnQuestionsDialog::on_pushButton_returnquestions_clicked()
{
    emit sendReturnQuestions(1);
    close();
}

void ReturnQuestionsDialog::on_pushButton_exit_clicked()
{
    close();
}
