#include "MainObject.h"

#include "BankDamagedNotice.h"
#include "MainWidget.h"
#include "MyMessageBox.h"
#include "NewTalkExamForm.h"
#include "ProgramLock.h"
#include "PublicData.h"

#include <QCoreApplication>
#include <QDebug>

MainObject::MainObject(QObject *parent)
    : QObject(parent)
    , mainWidget(new MainWidget)
{
    connect(mainWidget, &MainWidget::sendMainWidget, this, &MainObject::receiveMainWidget);
}

MainObject::~MainObject()
{
    delete mainWidget;
}

int MainObject::start(int flag)
{
    if (flag != 0)
        return 0;
    mainWidget->initMenu();
    return mainWidget->start();
}

void MainObject::end(ProgramLock &folderLock)
{
    delete mainWidget;
    mainWidget = nullptr;
    ProgramLock::letBankGo();
    folderLock.release();
}

void MainObject::tellAlreadyRunning()
{
    tellStartRefused("velmora is already running in this folder", QStringLiteral("程序已在运行,请使用已打开的窗口."));
}

void MainObject::tellLockNotAFile()
{
    tellStartRefused("velmora.lock in this folder is not a regular file",
                     QStringLiteral("程序文件夹中的velmora.lock不是普通文件,请删除它后重新启动."));
}

void MainObject::tellBankInUse()
{
    tellStartRefused("velmora's bank is open in another program", bankInUseText());
}

void MainObject::tellStartRefused(const char *terminalLine, const QString &message)
{
    // The log may belong to a running program: this line goes to the terminal.
    qWarning("%s", terminalLine);
    MyMessageBox box;
    box.setSkinColor(PublicData::value(QStringLiteral("QuestionCell/SkinColor")));
    box.setTitle(QStringLiteral("提示"));
    box.setMessage(message);
    box.exec();
}

void MainObject::receiveMainWidget()
{
    // The exam windows drew their papers from the bank that changed: they go
    // first, as by their close button, with a record not yet kept tried once
    // more on the bank still open and a question where answers or a record
    // would be lost. One the user keeps holds the new window back until it
    // goes.
    if (NewTalkExamForm *kept = NewTalkExamForm::closeAll()) {
        connect(kept, &QObject::destroyed, this, &MainObject::receiveMainWidget,
                Qt::ConnectionType(Qt::QueuedConnection | Qt::UniqueConnection));
        return;
    }
    // The old window may still be inside its emission: hide it now, delete it
    // once control is back in the event loop, and hear nothing more from it.
    MainWidget *old = mainWidget;
    disconnect(old, &MainWidget::sendMainWidget, this, &MainObject::receiveMainWidget);
    old->hide();
    old->deleteLater();

    mainWidget = new MainWidget;
    mainWidget->initMenu();
    connect(mainWidget, &MainWidget::sendMainWidget, this, &MainObject::receiveMainWidget);
    // A hidden window beside a running updater would leave a process the
    // user cannot end.
    if (mainWidget->start() == -1)
        QCoreApplication::quit();
}
