/*
 * Sets up the confirmation dialog from its form and wires its three buttons. Each button closes
 * the dialog, which then deletes itself and its form. A signal is sent only from the two answer
 * buttons.
 */
#include "ChoiceDialog.h"
#include "ui_ChoiceDialog.h"

#include "MessageFit.h"
#include "Skin.h"

ChoiceDialog::ChoiceDialog(QWidget *parent)
    : FramelessDialog(parent), ui(new Ui::ChoiceDialog)
{
    // Closing deletes the dialog, so any pointer kept to it goes stale after a button is pressed.
    // A holder needs a guard such as QPointer.
    setAttribute(Qt::WA_DeleteOnClose);
    ui->setupUi(this);
    ui->label_message->setWordWrap(true);
}

ChoiceDialog::~ChoiceDialog()
{
    delete ui;
}

void ChoiceDialog::setTitle(const QString &title)
{
    ui->label_title->setText(title);
}

void ChoiceDialog::setMessage(const QString &message)
{
    ui->label_message->setText(message);
    fitMessage(ui->label_message);
}

void ChoiceDialog::setSkinColor(const QString &color)
{
    if (color.isEmpty())
        return;
    const QString style = skinButtonStyle(color);
    ui->pushButton_save->setStyleSheet(style);
    ui->pushButton_save_2->setStyleSheet(style);
}

void ChoiceDialog::setButtonTexts(const QString &ok, const QString &cancel)
{
    ui->pushButton_save->setText(ok);
    ui->pushButton_save_2->setText(cancel);
}

void ChoiceDialog::on_pushButton_save_clicked()
{
    // The signal comes before close, so its receivers run while the dialog still exists. Only
    // afterwards does close delete it.
    emit sendOk();
    close();
}

void ChoiceDialog::on_pushButton_exit_clicked()
{
    close();
}

void ChoiceDialog::on_pushButton_save_2_clicked()
{
    emit sendCancel();
    close();
}
