#include "ConfigDialog.h"
#include "ui_ConfigDialog.h"

#include "BuiltinPassphrase.h"
#include "ChineseDesktop.h"
#include "ChoiceDialog.h"
#include "SqliteClass.h"

#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFileInfo>

namespace {

const QString backupName = SqliteClass::backupFileName();

// The open subject's directory, read anew for every step: a data repair or a
// subject switch may have moved the store meanwhile. Empty when the store has
// no subject directory, so nothing lands in the current or root directory.
QString subjectFile(const QString &name)
{
    const QString dir = SqliteClass::instance()->databaseDir();
    return dir.isEmpty() ? QString() : dir + name;
}

// The store's results this dialog tells apart: of SqliteClass::restoreBackup
// and of SqliteClass::openDatabase.
enum RestoreResult { Restored = 0, BackupOfAnotherSubject = 1 };
enum OpenResult { BankOpened = 2, BankHeldElsewhere = 3 };

// What a restore that did not happen tells, by what came of opening the
// subject's bank again after it: without it open, the program can go no
// further, and the user hears why.
QString refusedText(int restoreResult, int openResult)
{
    if (openResult == BankHeldElsewhere)
        return QStringLiteral("还原失败,题库已在另一个程序中打开.");
    if (openResult != BankOpened)
        return QStringLiteral("还原失败,题库无法打开,请重新启动本程序.");
    return restoreResult == BackupOfAnotherSubject ? QStringLiteral("备份属于其他科目,不能还原.")
                                                   : QStringLiteral("还原失败");
}

} // namespace

ConfigDialog::ConfigDialog(QWidget *parent)
    : FramelessDialog(parent), ui(new Ui::ConfigDialog)
{
    ui->setupUi(this);
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlags(Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint);
    setModal(true);

    const QString backup = subjectFile(backupName);
    const QFileInfo info(backup);
    if (!backup.isEmpty() && info.exists())
        ui->label_text->setText(ChineseDesktop::textDate(info.lastModified()));
    else
        ui->label_text->setText(QStringLiteral("您还未备份数据库"));
}

ConfigDialog::~ConfigDialog()
{
    delete ui;
}

void ConfigDialog::setSkinColor(const QString &color)
{
    skinColor = color;
}

void ConfigDialog::on_pushButton_databk_clicked()
{
    const QString backup = subjectFile(backupName);
    // The old backup goes only when a complete, checked copy takes its place.
    if (backup.isEmpty() || SqliteClass::instance()->copyBankFile(backup) != 0) {
        qWarning().noquote() << QStringLiteral("备份失败:%1")
                                    .arg(backup.isEmpty() ? QStringLiteral("没有打开的科目")
                                                          : SqliteClass::instance()->lastErrorText());
        ui->label_text->setText(QStringLiteral("备份失败!"));
        return;
    }
    const QFileInfo info(backup);
    // Many Linux file systems report no birth time.
    const QDateTime born = info.birthTime().isValid() ? info.birthTime() : info.lastModified();
    ui->label_text->setText(QStringLiteral("%1 %2").arg(QStringLiteral("您已备份成功!"), ChineseDesktop::textDate(born)));
}

void ConfigDialog::on_pushButton_Reduction_clicked()
{
    const QString backup = subjectFile(backupName);
    const QFileInfo info(backup);
    if (backup.isEmpty() || !info.exists()) {
        ui->label_text->setText(QStringLiteral("您还没有备份文件"));
        return;
    }
    backupTime = ChineseDesktop::textDate(info.lastModified());

    confirmation = new ChoiceDialog;
    confirmation->setSkinColor(skinColor);
    connect(confirmation, &ChoiceDialog::sendOk, this, &ConfigDialog::receiveChoiceDialog);
    confirmation->setTitle(QStringLiteral("提示"));
    confirmation->setMessage(QStringLiteral("您确定要把备份还原吗？"));
    confirmation->show();
}

void ConfigDialog::receiveChoiceDialog()
{
    SqliteClass *store = SqliteClass::instance();
    const QString dir = store->databaseDir();
    if (dir.isEmpty()) {
        qWarning().noquote() << QStringLiteral("还原失败:没有打开的科目");
        ui->label_text->setText(QStringLiteral("还原失败"));
        return;
    }
    // Only a backup of the same subject, checked and swapped in under the
    // store lock; on any failure the live bank stays untouched. The backup
    // itself stays.
    const int restoreResult = store->restoreBackup(dir + SqliteClass::bankFileName(), false);
    const bool restored = restoreResult == Restored;
    if (!restored)
        qWarning().noquote() << QStringLiteral("还原失败:%1").arg(store->lastErrorText());
    // The subject's bank open again, whatever the connection was on before.
    const int openResult = store->openDatabase(QDir::cleanPath(dir), QString::fromLatin1(builtinPassphrase), 0);
    if (openResult != BankOpened)
        qWarning().noquote() << QStringLiteral("打开数据库失败:%1").arg(store->lastErrorText());
    if (!restored) {
        ui->label_text->setText(refusedText(restoreResult, openResult));
        return;
    }
    ui->label_text->setText(QStringLiteral("还原:%1文件成功.").arg(backupTime));
    emit sendRestored();
    // The windows rebuilt on the restored bank open above this one.
    raise();
    activateWindow();
}

void ConfigDialog::on_pushButton_clicked()
{
    close();
}
