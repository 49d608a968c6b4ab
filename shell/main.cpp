#include "ChineseDesktop.h"
#include "ErrorReportOpener.h"
#include "LoginBaseClass.h"
#include "MainObject.h"
#include "MainWidget.h"
#include "MessageHandler.h"
#include "ProcessTuning.h"
#include "ProgramLock.h"
#include "Resources.h"
#include "SelectSubjectsDialog.h"
#include "SqliteClass.h"

#include <QApplication>
#include <QDir>
#include <QFont>
#include <QTranslator>

int main(int argc, char *argv[])
{
    ProcessTuning::apply();
    QApplication app(argc, argv);
    initResources();
    ChineseDesktop::apply();
    QFont font(QStringLiteral("微软雅黑"), 10);
    font.setWeight(QFont::Normal);
    QApplication::setFont(font);
    QDir::setCurrent(QCoreApplication::applicationDirPath());
    // Before anything of the folder is touched: its log, its bank and its
    // offline queue belong to the program that holds it.
    ProgramLock lock(QDir::currentPath());
    if (!lock.take()) {
        if (lock.isNotAFile())
            MainObject::tellLockNotAFile();
        else
            MainObject::tellAlreadyRunning();
        return 0;
    }
    // And before anything of its bank: a bank that a program of another
    // folder has open (its data folder linked here, or named in Data/DBPath)
    // is that program's.
    if (!ProgramLock::holdBank(MainWidget::configuredBankFile())) {
        MainObject::tellBankInUse();
        return 0;
    }
    qInstallMessageHandler(messageHandler);

    QTranslator translator;
    if (!translator.load(QStringLiteral(":/qm/images/qm/qt_zh_CN.qm")))
        qWarning("Qt's Chinese translation did not load");
    // Installed either way: an empty translator changes nothing.
    app.installTranslator(&translator);

    installErrorReportOpener();
    SelectSubjectsDialog::removeStagingFolders();
    SqliteClass::instance()->setLoginClient(new LoginBaseClass);

    MainObject mainObject;
    // -1: the updater took over.
    const int result = mainObject.start(0) == -1 ? 0 : app.exec();
    // The window is off the screen: what is left of this process must not
    // keep a new start out.
    mainObject.end(lock);
    return result;
}
