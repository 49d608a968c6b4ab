/*
 * Page that starts a man-machine exam through a chain of windows. The button first checks that no
 * exam window is open, then shows the welcome dialog. The welcome dialog's signal opens the login
 * dialog, and the login dialog's sendExam opens the exam window with the chosen index. Both
 * dialogs are made once and reused, and relogin goes back to the welcome dialog.
 */
#include "TalkWidget.h"

#include "MyMessageBox.h"
#include "NewTalkExamForm.h"
#include "ProductCodes.h"
#include "Skin.h"
#include "SqliteClass.h"
#include "TalkLoginDialog.h"
#include "TalkWelcomeDialog.h"
#include "WindowPlacement.h"
#include "ui_TalkWidget.h"

TalkWidget::TalkWidget(QWidget *parent)
    : QWidget(parent)
    , ui(new Ui::TalkWidget)
{
    ui->setupUi(this);
    QString code;
    QString memo;
    SqliteClass::instance()->readSysConfig(QStringLiteral("sysTypeGoods"), code, memo);
    // The label shows only for products whose code is in the note list.
    ui->label_dbtype->setVisible(ProductCodes::noteCodes().contains(code));
}

TalkWidget::~TalkWidget()
{
    // The box and both dialogs have no parent, so the page deletes them.
    delete messageBox;
    delete welcomeDialog;
    delete loginDialog;
    delete ui;
}

void TalkWidget::on_btn_machine_clicked()
{
    if (SqliteClass::instance()->isExamWindowOpen()) {
        showMessage(QStringLiteral("不能同时打开两个考试窗口."));
        return;
    }
    receiveWelcome();
}

void TalkWidget::receiveWelcome()
{
    if (!welcomeDialog) {
        welcomeDialog = new TalkWelcomeDialog;
        // Connected only when the dialog is created, so showing it again adds no duplicate
        // connections.
        connect(welcomeDialog, &TalkWelcomeDialog::sendTalkLogin, this, &TalkWidget::receiveTalkLogin);
    }
    WindowPlacement::fitOn(welcomeDialog, window());
    welcomeDialog->show();
}

void TalkWidget::receiveTalkLogin()
{
    if (!loginDialog) {
        loginDialog = new TalkLoginDialog;
        connect(loginDialog, &TalkLoginDialog::sendExam, this, &TalkWidget::receiveExam);
        connect(loginDialog, &TalkLoginDialog::sendTalkWelcome, this, &TalkWidget::receiveWelcome);
    }
    WindowPlacement::fitOn(loginDialog, window());
    loginDialog->show();
}

void TalkWidget::receiveExam(int index)
{
    if (loginDialog)
        loginDialog->close();
    // Checked again, because an exam window may have opened while the welcome and login dialogs
    // were showing.
    if (SqliteClass::instance()->isExamWindowOpen()) {
        showMessage(QStringLiteral("不能同时打开两个考试窗口."));
        return;
    }
    examWindow = new NewTalkExamForm;
    WindowPlacement::centreOn(examWindow, window());
    examWindow->show();
    examWindow->setSkinColor(skinColor);
    examWindow->startManMachineExam(index);
}

void TalkWidget::showMessage(const QString &text)
{
    if (!messageBox)
        messageBox = new MyMessageBox;
    messageBox->setSkinColor(skinColor);
    messageBox->setMessage(text);
    WindowPlacement::centreOn(messageBox, window());
    messageBox->show();
}

void TalkWidget::setSkinColor(const QString &color)
{
    skinColor = color;
    ui->btn_machine->setStyleSheet(
        QStringLiteral("QPushButton{background-color: rgb(%1);border-radius:5px;color: rgb(255, 255, 255);"
                       "font: 16pt \"微软雅黑\";}QPushButton:hover{background-color: rgb(%2)}")
            .arg(color, skinHoverColor(color)));
}
