/*
 * Login step of the man-machine exam. Begin reads the product code from the store. For codes in
 * the senior-title list, it asks for a level in a RadioExamForm and passes that level on through
 * sendExam; otherwise it emits sendExam(2) at once. Relogin closes this dialog and asks for the
 * welcome screen again.
 */
#include "TalkLoginDialog.h"

#include "ProductCodes.h"
#include "RadioExamForm.h"
#include "SqliteClass.h"
#include "WindowPlacement.h"
#include "ui_TalkLoginDialog.h"

TalkLoginDialog::TalkLoginDialog(QWidget *parent)
    : QDialog(parent)
    , ui(new Ui::TalkLoginDialog)
{
    ui->setupUi(this);
    setWindowTitle(QStringLiteral("人机对话登录"));
    // Neither button takes the focus: Enter begins, as it logs in on the
    // screen before.
    ui->btn_beginmachine->setShortcut(Qt::Key_Return);
}

TalkLoginDialog::~TalkLoginDialog()
{
    delete ui;
}

void TalkLoginDialog::on_btn_beginmachine_clicked()
{
    QString code;
    QString memo;
    SqliteClass::instance()->readSysConfig(QStringLiteral("sysTypeGoods"), code, memo);
    if (ProductCodes::seniorTitleCodes().contains(code)) {
        // A new form is created on every click, and it deletes itself when closed.
        radioExamForm = new RadioExamForm;
        connect(radioExamForm, &RadioExamForm::sendRadioExam, this, &TalkLoginDialog::receiveRadioExam);
        WindowPlacement::centreOn(radioExamForm, this);
        radioExamForm->show();
        return;
    }
    emit sendExam(2);
}

void TalkLoginDialog::on_btn_relogin_clicked()
{
    close();
    emit sendTalkWelcome();
}

void TalkLoginDialog::receiveRadioExam(int buttontype, int index)
{
    // 0 means OK with the chosen level and 1 means cancel; both close this dialog.
    if (buttontype == 0) {
        emit sendExam(index);
        close();
    } else if (buttontype == 1) {
        close();
    }
}

void TalkLoginDialog::closeEvent(QCloseEvent *event)
{
    QDialog::closeEvent(event);
}
