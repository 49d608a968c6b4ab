/*
 * A help dialog that shows a given text, stays on top, and closes when its confirm button is
 * clicked.
 */
#include "HelpDialog.h"
#include "ui_HelpDialog.h"

#include "DialogKeys.h"
#include "ExamDialogSetup.h"

HelpDialog::HelpDialog(QWidget *parent)
    : QDialog(parent), ui(new Ui::HelpDialog)
{
    ui->setupUi(this);
    setUpExamDialog(this, Qt::WindowStaysOnTopHint);
    setExamDialogIcon(this);
    setAnswerKeys(ui->btn_confirm);
}

HelpDialog::~HelpDialog()
{
    delete ui;
}

void HelpDialog::setText(const QString &text)
{
    ui->label_text->setText(text);
}

void HelpDialog::on_btn_confirm_clicked()
{
    close();
}
