#include "DamagedBankOffer.h"

#include "BankDamagedNotice.h"
#include "BankIntegrityCheck.h"
#include "ChoiceDialog.h"
#include "MyMessageBox.h"
#include "ProcessTuning.h"
#include "SqliteClass.h"

#include <QDebug>
#include <QFileInfo>
#include <QThread>
#include <QTimer>

namespace {

// Damage, with its ways out, is told once per start of the program,
// whatever window is up then: it does not pass by itself.
bool damageTold = false;

const QString notKeptOpening = QStringLiteral("记录未能保存.");

// What the user is told of a write that was not kept for a cause that may
// pass: it names the cause and the way out, and claims nothing of later
// writes, which are kept once the cause is gone.
QString notKeptText(const QString &reason)
{
    if (tellsOfBusy(reason))
        return QStringLiteral("记录无法保存(题库正被其他程序使用),请关闭该程序后再试.");
    // Writes go nowhere until the bank is opened anew.
    if (tellsOfReplaced(reason))
        return QStringLiteral("记录无法保存(题库文件已被其他程序替换或删除),请重新启动本程序.");
    return QStringLiteral("记录无法保存(磁盘已满或题库只读),请腾出磁盘空间或取消题库的只读后再试.");
}

// The check waits for the window's first page to settle: the start reads
// the bank meanwhile.
const int settleMs = 3000;
// A check that could not look looks again later, at growing intervals.
const int firstRetryMs = 10000;
const int longestRetryMs = 600000;
// How often a stop is asked again while the check ends.
const unsigned long stopPollMs = 50;

QString openBankFile()
{
    return SqliteClass::instance()->databaseDir() + SqliteClass::bankFileName();
}

} // namespace

struct DamagedBankOffer::Look
{
    Look(const QString &bankFile, bool knownDamaged)
        : bankFile(bankFile)
        , knownDamaged(knownDamaged)
        , check(bankFile)
    {
    }

    const QString bankFile;
    const bool knownDamaged;
    BankIntegrityCheck check;
    BankIntegrityCheck::Outcome outcome = BankIntegrityCheck::Unknown;
    QString findings;
    bool backupSound = false;
    // Empty when the backup is known to be of the bank's subject.
    QString backupSubject;
    QString backupWhy;
    QDateTime backupTime;

    void run()
    {
        outcome = knownDamaged ? BankIntegrityCheck::Damaged : check.run(findings);
        if (outcome != BankIntegrityCheck::Damaged)
            return;
        // A large backup takes its time to check as well: under the same stop.
        QString subjectName;
        const int subject = check.checkBackup(subjectName);
        backupSound = subject == 0 || subject == 2;
        if (subject == 2)
            backupSubject = subjectName;
        if (backupSound)
            backupTime = QFileInfo(SqliteClass::backupFile(bankFile)).lastModified();
        else
            backupWhy = SqliteClass::threadLastErrorText();
    }
};

DamagedBankOffer::DamagedBankOffer(QObject *parent)
    : QObject(parent)
    , lookLater(new QTimer(this))
{
    lookLater->setSingleShot(true);
    connect(lookLater, &QTimer::timeout, this, [this] { startLook(false); });
}

DamagedBankOffer::~DamagedBankOffer()
{
    if (looking) {
        do
            look->check.stop();
        while (!looking->wait(stopPollMs));
    }
    delete choice;
}

void DamagedBankOffer::stopCheck()
{
    if (looking)
        look->check.stop();
}

void DamagedBankOffer::setSkinColor(const QString &color)
{
    skinColor = color;
}

void DamagedBankOffer::checkBank()
{
    retryMs = firstRetryMs;
    lookLater->start(settleMs);
}

void DamagedBankOffer::receiveNotKept(QString reason)
{
    qWarning().noquote() << reason;
    if (!tellsOfDamage(reason)) {
        tellNotKept(notKeptText(reason));
        return;
    }
    if (damageTold)
        return;
    damageTold = true;
    notKeptDamage = true;
    if (!looking)
        startLook(true);
}

// Every write not kept is told, also after kept ones: the user may have let
// the cause pass and it come again. One box tells of the writes of one step,
// once the step is over: the dialogs it opened (an editor kept open, an
// exam's result) are modal too, and only the last one shown takes the
// input, so the box must not lie over them unclickable.
void DamagedBankOffer::tellNotKept(const QString &message)
{
    if (noticeDue || (notice && notice->isVisible()))
        return;
    noticeDue = true;
    QTimer::singleShot(0, this, [this, message] {
        noticeDue = false;
        showNotice(message);
    });
}

void DamagedBankOffer::startLook(bool knownDamaged)
{
    if (looking)
        return;
    look = std::make_unique<Look>(openBankFile(), knownDamaged);
    looking.reset(QThread::create([this] {
        // Behind the program's other threads, its disk reads too where the
        // system ranks them so: the pages come first. Never starved, though:
        // on a busy machine it must still end, and end at once when stopped.
        ProcessTuning::putThreadBehind();
        look->run();
    }));
    connect(looking.get(), &QThread::finished, this, &DamagedBankOffer::lookEnded);
    looking->start();
}

void DamagedBankOffer::lookEnded()
{
    // finished comes just before the thread's own end.
    looking->wait();
    looking.reset();
    const std::unique_ptr<Look> ended = std::move(look);
    if (ended->outcome == BankIntegrityCheck::Unknown && !ended->findings.isEmpty()) {
        qWarning().noquote() << QStringLiteral("题库检查未完成:%1").arg(ended->findings);
        // Another program held the bank, or a save wrote to it while damage showed.
        lookLater->start(retryMs);
        retryMs = qMin(2 * retryMs, longestRetryMs);
    }
    if (ended->outcome != BankIntegrityCheck::Damaged) {
        // A write failed on damage while the check found none (a page it
        // passed before the damage): look again, knowing.
        if (notKeptDamage)
            startLook(true);
        return;
    }
    if (!ended->findings.isEmpty())
        qWarning().noquote() << ended->findings;
    if (!ended->backupSound)
        qInfo().noquote() << QStringLiteral("没有可还原的备份:%1").arg(ended->backupWhy);
    lookLater->stop();
    offer(notKeptDamage ? notKeptOpening : QString(), ended->backupSound, ended->backupSubject, ended->backupTime);
    notKeptDamage = false;
}

void DamagedBankOffer::offer(const QString &opening, bool withBackup, const QString &backupSubject,
                             const QDateTime &backupTime)
{
    delete choice;
    choice = new ChoiceDialog;
    choice->setObjectName(QStringLiteral("damagedBankOffer"));
    choice->setSkinColor(skinColor);
    choice->setTitle(QStringLiteral("提示"));
    if (withBackup) {
        choice->setMessage(opening + backupQuestion(QStringLiteral("题库数据已损坏"), backupSubject, backupTime));
        choice->setButtonTexts(QStringLiteral("还原备份"), QStringLiteral("数据修复"));
        connect(choice, &ChoiceDialog::sendOk, this, &DamagedBankOffer::restoreBackup);
        connect(choice, &ChoiceDialog::sendCancel, this, &DamagedBankOffer::sendRepairChosen);
    } else {
        choice->setMessage(opening + QStringLiteral("题库数据已损坏,是否用“数据修复”修复题库?"));
        choice->setButtonTexts(QStringLiteral("数据修复"), QStringLiteral("取消"));
        connect(choice, &ChoiceDialog::sendOk, this, &DamagedBankOffer::sendRepairChosen);
    }
    choice->show();
    choice->raise();
}

void DamagedBankOffer::restoreBackup()
{
    SqliteClass *store = SqliteClass::instance();
    // The damaged bank is kept aside, never deleted.
    if (store->restoreBackup(openBankFile(), true) != 0) {
        qWarning().noquote() << QStringLiteral("还原失败:%1").arg(store->lastErrorText());
        showNotice(QStringLiteral("备份无法还原,请用“数据修复”修复题库."));
        return;
    }
    emit sendRestored();
}

void DamagedBankOffer::showNotice(const QString &message)
{
    notice = MyMessageBox::showNotice(skinColor, message);
}
