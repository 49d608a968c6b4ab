/*
 * Shows a message set by setText with a single confirm button that closes the dialog, which then
 * deletes itself; it reports nothing back.
 */
#include "QuestionTypeTipDialog5.h"
#include "ui_QuestionTypeTipDialog5.h"

#include "DialogKeys.h"
#include "ExamDialogSetup.h"

QuestionTypeTipDialog5::QuestionTypeTipDialog5(QWidget *parent)
    : QDialog(parent), ui(new Ui::QuestionTypeTipDialog5)
{
    ui->setupUi(this);
    // Takes the system menu hint rather than the stay-on-top hint used by the first tip dialog.
    setUpExamDialog(this, Qt::WindowSystemMenuHint);
    setAttribute(Qt::WA_DeleteOnClose);
    connect(ui->btn_confirm, SIGNAL(clicked()), this, SLOT(clickConfirm()));
    setAnswerKeys(ui->btn_confirm);
}

QuestionTypeTipDialog5::~QuestionTypeTipDialog5()
{
    delete ui;
}

void QuestionTypeTipDialog5::setText(const QString &text)
{
    ui->content->setText(text);
}

void QuestionTypeTipDialog5::clickConfirm()
{
    close();
}
