#include "MainObject.h"

#include "MainWidget.h"
#include "MyMessageBox.h"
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

void MainObject::tellAlreadyRunning()
{
    // The log belongs to the running program: this line goes to the terminal.
    qWarning("velmora is already running in this folder");
    MyMessageBox box;
    box.setSkinColor(PublicData::value(QStringLiteral("QuestionCell/SkinColor")));
    box.setTitle(QStringLiteral("提示"));
    box.setMessage(QStringLiteral("程序已在运行,请使用已打开的窗口."));
    box.exec();
}

void MainObject::receiveMainWidget()
{
    // The old window is still inside its emission: hide it now, delete it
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
