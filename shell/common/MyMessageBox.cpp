/*
 * Message box on a designer form. The setters fill the title and the message, and a long message
 * resizes the window through fitMessage. setSkinColor restyles the OK button, and both buttons
 * only close the box.
 */
#include "MyMessageBox.h"
#include "ui_MyMessageBox.h"

#include "MessageFit.h"
#include "Skin.h"

MyMessageBox::MyMessageBox(QWidget *parent)
    : FramelessDialog(parent), ui(new Ui::MyMessageBox)
{
    ui->setupUi(this);
    ui->label_message->setWordWrap(true);
}

MyMessageBox::~MyMessageBox()
{
    delete ui;
}

void MyMessageBox::setTitle(const QString &title)
{
    ui->label_title->setText(title);
}

void MyMessageBox::setMessage(const QString &message)
{
    ui->label_message->setText(message);
    // The fit must follow the text, and it relies on the word wrap set in the constructor.
    fitMessage(ui->label_message);
}

void MyMessageBox::setSkinColor(const QString &color)
{
    // "rgb()" would leave a white caption on no background at all.
    if (color.isEmpty())
        return;
    ui->pushButton_save->setStyleSheet(skinButtonStyle(color));
}

void MyMessageBox::on_pushButton_save_clicked()
{
    close();
}

void MyMessageBox::on_pushButton_exit_clicked()
{
    close();
}

// The box lives only as long as the returned pointer: dropping it deletes the window.
std::unique_ptr<MyMessageBox> MyMessageBox::showNotice(const QString &skinColor, const QString &message)
{
    auto box = std::make_unique<MyMessageBox>();
    box->setSkinColor(skinColor);
    box->setTitle(QStringLiteral("提示"));
    box->setMessage(message);
    box->show();
    // Raising it puts the new box above the program's other windows.
    box->raise();
    return box;
}
