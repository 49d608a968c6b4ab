/*
 * Builds the self-deleting, always-on-top note editor and runs its two buttons: save hands the
 * plain text to sendSaveNote's receivers, and exit only closes.
 */
#include "NoteDialog.h"
#include "ui_NoteDialog.h"

#include "Skin.h"

NoteDialog::NoteDialog(QWidget *parent)
    : FramelessDialog(parent), ui(new Ui::NoteDialog)
{
    ui->setupUi(this);
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlags(Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint);
}

NoteDialog::~NoteDialog()
{
    delete ui;
}

void NoteDialog::setSkinColor(const QString &skin)
{
    ui->pushButton_save->setStyleSheet(skinButtonStyle(skin));
}

void NoteDialog::setText(const QString &note)
{
    ui->textEdit->setPlainText(note);
}

void NoteDialog::saveFailed()
{
    notSaved = true;
}

void NoteDialog::on_pushButton_save_clicked()
{
    // Cleared before the emit: a receiver that fails calls saveFailed during the emit, and the
    // dialog then stays open with the text.
    notSaved = false;
    emit sendSaveNote(ui->textEdit->toPlainText());
    if (!notSaved)
        close();
}

void NoteDialog::on_pushButton_exit_clicked()
{
    close();
}
