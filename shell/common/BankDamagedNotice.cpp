#include "BankDamagedNotice.h"

#include "ChineseDesktop.h"
#include "MyMessageBox.h"
#include "SQLiteCipherDriver.h"

#include <QApplication>
#include <QDebug>

namespace {

const QString bankDamagedNoticeName = QStringLiteral("bankDamagedNotice");

MyMessageBox *existingNotice()
{
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (window->objectName() == bankDamagedNoticeName)
            return qobject_cast<MyMessageBox *>(window);
    }
    return nullptr;
}

} // namespace

QString bankDamagedText()
{
    return QStringLiteral("题库数据已损坏,请用“数据备份”还原备份,或用“数据修复”修复题库.");
}

QString bankBusyText()
{
    return QStringLiteral("题库正被其他程序使用,请关闭该程序后重新启动本程序.");
}

QString bankBusyRetryText()
{
    return QStringLiteral("题库正被其他程序使用,请关闭该程序后再试.");
}

QString bankInUseText()
{
    return QStringLiteral("该科目的题库已在另一个程序中打开,请使用已打开的窗口.");
}

bool tellsOfBusy(const QString &why)
{
    return why.contains(QLatin1String("database is locked")) || why.contains(QLatin1String("database table is locked"));
}

bool tellsOfDamage(const QString &why)
{
    return why.contains(QLatin1String("database disk image is malformed"))
        || why.contains(QLatin1String("file is not a database"));
}

bool tellsOfReplaced(const QString &why)
{
    return why.contains(QLatin1String(SQLiteCipherDriver::movedFileText));
}

QString backupQuestion(const QString &state, const QString &subjectName, const QDateTime &backupTime)
{
    const QString whose =
        subjectName.isEmpty() ? QStringLiteral("本科目") : QStringLiteral("科目“%1”").arg(subjectName);
    return QStringLiteral("%1,是否还原%2的备份?\n备份时间:%3").arg(state, whose, ChineseDesktop::textDate(backupTime));
}

MyMessageBox *showBankDamaged(QWidget *page, const QString &skinColor, const QString &why)
{
    qWarning().noquote() << why;
    MyMessageBox *box = existingNotice();
    if (!box) {
        // Without a parent, so that no page's style sheet reaches into it;
        // it goes with the page that made it.
        box = new MyMessageBox;
        box->setObjectName(bankDamagedNoticeName);
        box->setTitle(QStringLiteral("提示"));
        box->setSkinColor(skinColor);
        QObject::connect(page, &QObject::destroyed, box, [box] { delete box; });
    }
    box->setMessage(tellsOfBusy(why) ? bankBusyRetryText() : bankDamagedText());
    box->show();
    // Over the page's window when that is on screen; else (a page built at
    // start-up) in the middle of the screen, where the main window comes up.
    const QWidget *window = page->window();
    if (window->isVisible())
        box->move(window->frameGeometry().center() - box->rect().center());
    box->raise();
    return box;
}
