/*
 * Lets the user pick one of two radio levels in a stay-on-top dialog window. It reports the result
 * through sendRadioExam: first argument 0 plus the level on OK, or 1 plus 0 on cancel.
 */
#include "RadioExamForm.h"

#include "ui_RadioExamForm.h"

#include "DialogKeys.h"

RadioExamForm::RadioExamForm(QWidget *parent)
    : QWidget(parent)
    , ui(new Ui::RadioExamForm)
{
    ui->setupUi(this);
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlags(Qt::Dialog | Qt::WindowStaysOnTopHint);
    setWindowAnswerKeys(ui->pushButton_ok, ui->pushButton_cancel);
}

RadioExamForm::~RadioExamForm()
{
    delete ui;
}

void RadioExamForm::on_pushButton_ok_clicked()
{
    // The level stays 0 when neither button is checked.
    int level = 0;
    if (ui->radioButton_1->isChecked())
        level = 0;
    else if (ui->radioButton_2->isChecked())
        level = 1;
    emit sendRadioExam(0, level);
    close();
}

void RadioExamForm::on_pushButton_cancel_clicked()
{
    emit sendRadioExam(1, 0);
    close();
}
