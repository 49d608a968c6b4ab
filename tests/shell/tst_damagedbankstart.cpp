// A start on a bank that cannot be opened, with the user's own backup beside
// it: the backup is offered before the subject catalogue, and nothing of the
// folder changes without the user's word.
#include "BankDamagedNotice.h"
#include "BankFileSteps.h"
#include "BankIntegrityCheck.h"
#include "BankLockHolder.h"
#include "ChineseDesktop.h"
#include "ChoiceDialog.h"
#include "ConfigDialog.h"
#include "CRoundProcessBar.h"
#include "DataRecoveryWidget.h"
#include "DataToUiThreadClass.h"
#include "ExamCellForm.h"
#include "ExamQuestionsWidget.h"
#include "FixtureBank.h"
#include "HeldCheck.h"
#include "HomePageWidget.h"
#include "LeftWindows.h"
#include "LocalWebService.h"
#include "LogCapture.h"
#include "MainObject.h"
#include "MainWidget.h"
#include "MyMessageBox.h"
#include "NavigationForm.h"
#include "NoteDialog.h"
#include "ProgramLock.h"
#include "PublicData.h"
#include "QuestionAnswerCellForm.h"
#include "QuestionCellForm.h"
#include "Resources.h"
#include "SQLiteCipherDriver.h"
#include "SecondProgram.h"
#include "SelectSubjectsDialog.h"
#include "ShownNotice.h"
#include "SingleQuestionModelFrom.h"
#include "Skin.h"
#include "SlowDisk.h"
#include "SqlRow.h"
#include "SqliteClass.h"
#include "SqliteData.h"
#include "SubjectPackage.h"
#include "TempWorkDir.h"
#include "WelcomeWidget.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QSemaphore>
#include <QTextEdit>
#include <QThread>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTableWidget>
#include <QTextCodec>
#include <QTimeLine>
#include <QTimer>
#include <QtTest>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>

#include <sched.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

const QString bankPath = QStringLiteral("data/MedicalDB.db");
const QString backupPath = QStringLiteral("data/BKMedicalDB.db");
const QString memo = QStringLiteral("临床执业医师（测试）");
const QString unopened = QStringLiteral("题库无法打开,请重新下载科目.");
const QString busy = QStringLiteral("题库正被其他程序使用,请关闭该程序后重新启动本程序.");
// The second program holds a bank as a program of another folder does.
const char holdBankArgument[] = "--hold-bank";
// The second program takes a program folder's lock as a start does.
const char takeFolderArgument[] = "--take-folder";
// The subject fetched again when its bank cannot be opened, and where it lives.
const QString subjectDir = QStringLiteral("data/installnew_blx");
const QString subjectBank = subjectDir + QStringLiteral("/MedicalDB.db");
const QString packagePath = QStringLiteral("/pkg/installnew_blx.zip");
// The backup's time as the file system keeps it.
const QDateTime backupTime(QDate(2024, 3, 5), QTime(14, 20, 30));

template<typename T>
T *shown()
{
    const QWidgetList widgets = QApplication::topLevelWidgets();
    for (QWidget *widget : widgets)
        if (auto *typed = qobject_cast<T *>(widget))
            if (typed->isVisible())
                return typed;
    return nullptr;
}

template<typename T>
int shownAll()
{
    int count = 0;
    const QWidgetList widgets = QApplication::topLevelWidgets();
    for (QWidget *widget : widgets)
        count += qobject_cast<T *>(widget) && widget->isVisible();
    return count;
}

QByteArray bytesOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool copyInto(const FixtureBank &from, const QString &to)
{
    return QFile::copy(from.filePath(), to);
}

QString answerOf1001()
{
    return sqlRow(QStringLiteral("select userAnswer from tQue where queId = 1001")).value(0);
}

const QString toldBusyWrite = QStringLiteral("记录无法保存(题库正被其他程序使用),请关闭该程序后再试.");

// The first question cell of the practice page of the set 循环练习一, opened
// in window: question 1017, not yet answered, noted or a favourite.
QuestionCellForm *practiceCell(MainWidget *window)
{
    SqliteData set;
    set.text0 = QStringLiteral("121");
    set.text5 = QStringLiteral("2");
    window->receiveSingleQuestionModelFrom(&set, 0, QStringLiteral("循环练习一"));
    QuestionCellForm *first = nullptr;
    (void)QTest::qWaitFor([&] {
        for (QuestionCellForm *cell : window->findChildren<QuestionCellForm *>())
            if (cell->isVisible() && (!first || cell->mapToGlobal(QPoint()).y() < first->mapToGlobal(QPoint()).y()))
                first = cell;
        return first != nullptr;
    }, 20000);
    return first;
}

QPushButton *buttonOf(QWidget *widget, const char *name)
{
    return widget->findChild<QPushButton *>(QLatin1String(name));
}

// Clicks the option in row of a choice cell, as the user does.
void chooseOption(QuestionCellForm *cell, int row)
{
    QList<QuestionAnswerCellForm *> rows = cell->findChildren<QuestionAnswerCellForm *>();
    std::sort(rows.begin(), rows.end(), [](QWidget *a, QWidget *b) {
        return a->mapToGlobal(QPoint()).y() < b->mapToGlobal(QPoint()).y();
    });
    auto *text = rows.value(row)->findChild<QWidget *>(QStringLiteral("label_text"));
    QTest::mouseClick(text, Qt::LeftButton, Qt::NoModifier, QPoint(8, text->height() / 2));
    // The click reaches the cell once the release is done with.
    QCoreApplication::sendPostedEvents();
}

int holdBank(const QString &bankFile)
{
    SecondProgram::report(ProgramLock::holdBank(bankFile) ? QStringLiteral("held") : QStringLiteral("refused"));
    SecondProgram::waitForEnd();
    return 0;
}

int takeFolder(const QString &folder)
{
    ProgramLock lock(folder);
    SecondProgram::report(lock.take() ? QStringLiteral("taken") : QStringLiteral("refused"));
    SecondProgram::waitForEnd();
    return 0;
}

// Waits, on the thread that closes the window, until the whole-bank check
// made a page read more than reads, or closed its files: ended.
void waitForReadOrEnd(int reads)
{
    QDeadlineTimer deadline(20000);
    while (SlowDisk::readOnlyReads() == reads && SlowDisk::readOnlyFilesOpen() > 0 && !deadline.hasExpired())
        QThread::msleep(1);
}

// A second name of the bank file in a folder of its own, as another program
// folder would have it; empty where the file system makes none.
QString hardLinkIn(const QString &folder, const QString &bankFile)
{
    const QString link = folder + QStringLiteral("/MedicalDB.db");
    const bool made = QDir().mkpath(folder)
        && ::link(QFile::encodeName(bankFile).constData(), QFile::encodeName(link).constData()) == 0;
    return made ? link : QString();
}

const char noHardLink[] = "no hard link of the bank can be made here: no second name to reach it by";

// Asks the second program about the file being renamed into the bank's
// place, at that step: what another program is told of it before it has the
// bank's name.
class AskBeforePlacing : public BankFileSteps
{
public:
    int before(Kind kind, const QString &path, const QString &to) override;

    QString said;
};

// Fails the first folder sync after a file was renamed over the bank: the
// swap then puts the old bank back.
class FailSyncAfterPlacing : public BankFileSteps
{
public:
    int before(Kind kind, const QString &, const QString &to) override
    {
        if (kind == Kind::Rename && QFileInfo(to) == QFileInfo(bankPath))
            placed = true;
        if (kind != Kind::SyncFolder || !placed || failed)
            return 0;
        failed = true;
        return EIO;
    }

    bool placed = false;
    bool failed = false;
};

// Fails each step of kind on path (the file a step names first) with error,
// unrun.
class FailStep : public BankFileSteps
{
public:
    FailStep(Kind kind, const QString &path, int error) : kind(kind), path(path), error(error) {}
    int before(Kind step, const QString &on, const QString &) override
    {
        return step == kind && QFileInfo(on) == QFileInfo(path) ? error : 0;
    }

private:
    const Kind kind;
    const QString path;
    const int error;
};

// Asks the second program about the bank at the step after a file was
// renamed into its place: whether another program gets it before the swap
// is over.
class AskAfterPlacing : public BankFileSteps
{
public:
    int before(Kind kind, const QString &path, const QString &to) override;

    bool placed = false;
    QString said;
};

// Whether the two names lead to one file.
bool sameFile(const QString &a, const QString &b)
{
    struct stat first;
    struct stat second;
    return ::stat(QFile::encodeName(a).constData(), &first) == 0 && ::stat(QFile::encodeName(b).constData(), &second) == 0
        && first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

// What the second program says of a bank: "held" when it could hold it.
QString heldBySecond(const QString &bankFile)
{
    SecondProgram second({QLatin1String(holdBankArgument), QFileInfo(bankFile).absoluteFilePath()});
    const QString said = second.nextLine();
    second.end();
    return said;
}

int AskBeforePlacing::before(Kind kind, const QString &path, const QString &to)
{
    if (kind == Kind::Rename && QFileInfo(to) == QFileInfo(bankPath))
        said = heldBySecond(path);
    return 0;
}

int AskAfterPlacing::before(Kind kind, const QString &, const QString &to)
{
    if (placed && said.isEmpty())
        said = heldBySecond(bankPath);
    placed = placed || (kind == Kind::Rename && QFileInfo(to) == QFileInfo(bankPath));
    return 0;
}

// A count on the bank file, read on a connection of its own.
int countIn(const QString &file, const QString &sql)
{
    int count = -1;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(new SQLiteCipherDriver, QStringLiteral("counter"));
        db.setDatabaseName(file);
        db.setPassword(QString::fromLatin1(FixtureBank::builtinPhrase()));
        QSqlQuery query(db);
        if (db.open() && query.exec(sql) && query.next())
            count = query.value(0).toInt();
        query.finish();
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("counter"));
    return count;
}

// Another program takes the bank's lock the moment the start's first
// statement that reads from takeLockBefore begins, after the bank opened.
QString takeLockBefore;
std::unique_ptr<SecondProgram> lateHolder;

int takeLockOnStatement(unsigned, void *, void *statement, void *)
{
    const QString sql = QString::fromUtf8(sqlite3_sql(static_cast<sqlite3_stmt *>(statement)));
    if (lateHolder || takeLockBefore.isEmpty() || !sql.contains(takeLockBefore))
        return 0;
    lateHolder = std::make_unique<SecondProgram>(BankLockHolder::arguments(bankPath));
    if (!lateHolder->waitForLine(QStringLiteral("held")))
        qWarning("the second program took no lock");
    return 0;
}

int watchStatements(sqlite3 *db, const char **, const sqlite3_api_routines *)
{
    sqlite3_trace_v2(db, SQLITE_TRACE_STMT, takeLockOnStatement, nullptr);
    return SQLITE_OK;
}

// The whole-bank check's first statement waits, once, until the test has
// let another program take the bank's lock.
std::atomic<bool> holdCheckStart{false};
std::atomic<bool> checkBegan{false};
QSemaphore lockTaken;

int holdTheCheckStart(unsigned, void *, void *statement, void *)
{
    sqlite3 *db = sqlite3_db_handle(static_cast<sqlite3_stmt *>(statement));
    if (sqlite3_db_readonly(db, "main") == 1 && holdCheckStart.exchange(false)) {
        checkBegan = true;
        lockTaken.tryAcquire(1, 20000);
    }
    return 0;
}

int watchCheckStart(sqlite3 *db, const char **, const sqlite3_api_routines *)
{
    sqlite3_trace_v2(db, SQLITE_TRACE_STMT, holdTheCheckStart, nullptr);
    return SQLITE_OK;
}

// Notes whether the bank was open when the welcome screen came up, and
// whether the welcome screen was still up when the first message box came.
class StartWatch : public QObject
{
public:
    std::optional<bool> bankOpenAtWelcome;
    std::optional<bool> welcomeUpAtNotice;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::Show)
            return false;
        if (qobject_cast<WelcomeWidget *>(watched) && !bankOpenAtWelcome)
            bankOpenAtWelcome = QSqlDatabase::database(QLatin1String(QSqlDatabase::defaultConnection), false).isOpen();
        if (qobject_cast<MyMessageBox *>(watched) && !welcomeUpAtNotice)
            welcomeUpAtNotice = shown<WelcomeWidget>() != nullptr;
        return false;
    }
};

// Whether the ring shows a number: text's grey in its centre.
bool ringShowsFigure(QWidget *ring)
{
    QImage image(ring->size(), QImage::Format_ARGB32);
    image.fill(Qt::white);
    ring->render(&image);
    const QRect centre(image.rect().center() - QPoint(8, 8), QSize(17, 17));
    for (int y = centre.top(); y <= centre.bottom(); ++y)
        for (int x = centre.left(); x <= centre.right(); ++x)
            if (qGray(image.pixel(x, y)) < 170)
                return true;
    return false;
}

// The first row of the question-bank page, once the window shows that page.
ExamCellForm *firstSetRow(MainWidget *window)
{
    auto *page = window->findChild<ExamQuestionsWidget *>();
    auto *table = page ? page->findChild<QTableWidget *>(QStringLiteral("tableWidget")) : nullptr;
    return table ? qobject_cast<ExamCellForm *>(table->cellWidget(0, 0)) : nullptr;
}

// Opens the question-bank page as the user does, once the navigation bar
// has slid in, and waits for its first section's sets.
ExamCellForm *openQuestionBank(MainWidget *window)
{
    const QList<QTimeLine *> slides = window->findChild<NavigationForm *>()->findChildren<QTimeLine *>();
    const auto sliding = [&slides] {
        return std::any_of(slides.cbegin(), slides.cend(),
                           [](QTimeLine *slide) { return slide->state() == QTimeLine::Running; });
    };
    if (!QTest::qWaitFor([&sliding] { return !sliding(); }, 20000))
        return nullptr;
    QTest::mouseClick(window->findChild<QPushButton *>(QStringLiteral("pushButton_ExamQuestions")), Qt::LeftButton);
    return QTest::qWaitFor([window] { return firstSetRow(window) != nullptr; }, 20000) ? firstSetRow(window) : nullptr;
}

} // namespace

class TestDamagedBankStart : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void acceptedBackupOpensTheWindowOnIt_data();
    void acceptedBackupOpensTheWindowOnIt();
    void declinedBackupShowsTheCatalogue_data();
    void declinedBackupShowsTheCatalogue();
    void noOfferWithoutASoundBackupOfTheSubject_data();
    void noOfferWithoutASoundBackupOfTheSubject();
    void theProgramRunsOnAfterTheAnswer_data();
    void theProgramRunsOnAfterTheAnswer();
    void theOfferWearsTheSavedSkin();
    void bankHeldByAnotherProgram_data();
    void bankHeldByAnotherProgram();
    void bankTakenWhileTheStartReads_data();
    void bankTakenWhileTheStartReads();
    void damageFoundAfterTheStart_data();
    void damageFoundAfterTheStart();
    void checkLooksAgainAfterABusyBank();
    void saveAndCloseWhileTheCheckReads();
    void closeEndsTheBackupsCheckAtOnce();
    void checkRunsBehindThePages();
    void secondStartOnceTheWindowIsGone_data();
    void secondStartOnceTheWindowIsGone();
    void writeOnADamagedPageToldOnce();
    void writeOnABusyBankToldAsBusy();
    void unkeptWorkToldAfterAKeptWrite_data();
    void unkeptWorkToldAfterAKeptWrite();
    void welcomeUpUntilTheBusyNotice();
    void chapterOnADamagedPageAfterTheOfferDismissed();
    void questionBankUnderTheLockShowsNoOldCounts();
    void unreadableBankFetchedAgainKeepsTheUserWork_data();
    void unreadableBankFetchedAgainKeepsTheUserWork();
    void readFailingOnceIsTriedAgain_data();
    void readFailingOnceIsTriedAgain();
    void bankOpenInAnotherFolderIsRefused_data();
    void bankOpenInAnotherFolderIsRefused();
    void subjectSwitchMovesTheBankLock();
    void bankPutInPlaceIsTheOneHeld_data();
    void bankPutInPlaceIsTheOneHeld();
    void bankPutBackByAFailedRestoreIsHeld();
    void missingBankMadeHeld();
    void missingBankNotMadeWhereItCannotBePlaced_data();
    void missingBankNotMadeWhereItCannotBePlaced();
    void bankGoneUnderTheProgramIsHeldOnceOpenedAgain_data();
    void bankGoneUnderTheProgramIsHeldOnceOpenedAgain();
    void refusedRestoreOpensNothing_data();
    void refusedRestoreOpensNothing();
    void writeAfterTheBankFileWasReplacedToldSo();

private:
    // "data" with its bank damaged as named: "settings" (the page of
    // sysConfig), "types" (the page of the question types), "records" (the
    // last page of the exam records), "questions" (the last page of the
    // questions), "log" (the last page of the answer log), "free pages" (its
    // list of free pages), "empty".
    void installDamagedBank(const QString &damage);
    void installBackup(const FixtureBank &from);
    void start();
    // The window up on the user's bank, the home page's reads over (before
    // another tool comes).
    void startOnASoundBank();
    ChoiceDialog *offer() const;
    // The offer a running window makes, once it found the bank damaged.
    ChoiceDialog *offerInTheWindow() const;
    // The backup dialog of window, its restore chosen and confirmed as the
    // user does; null when it did not show.
    ConfigDialog *restoreInTheBackupDialog(MainWidget *window);
    static QString textOf(QWidget *dialog, const char *name);
    // The catalogue with the notice above it, and no window.
    void catalogueShown();
    // Closes the window, letting the held check go once the close is under
    // way (its pages go after it asked the check to stop) and waiting then
    // until the check either reads a further page or ends; the pages it
    // read after the close, -1 where it was not held till then.
    int readsAfterClosing(HeldCheck &held);

    // The text of the shown message box, empty without one.
    static QString noticeShown();
    // The shown message box whose text matches, or none.
    static MyMessageBox *boxShowing(const QRegularExpression &pattern);
    // Config.ini of a program whose subject is fetched again from the
    // service when its bank cannot be opened.
    void configureRefetchedSubject();
    // The home page's counts of the window on screen.
    static QString studyCounts();

    std::unique_ptr<FixtureBank> userBackup;
    std::unique_ptr<FixtureBank> otherSubject;
    // The package of the subject as the service delivers it: no work of a user.
    std::unique_ptr<FixtureBank> delivered;
    QTemporaryDir packages;
    QString packageZip;
    std::unique_ptr<LocalWebService> service;
    std::unique_ptr<TempWorkDir> workDir;
    std::unique_ptr<LogCapture> log;
    std::unique_ptr<MainObject> object;
};

void TestDamagedBankStart::initTestCase()
{
    QVERIFY(SlowDisk::install());
    initResources();
    userBackup = std::make_unique<FixtureBank>();
    // The user's own answer, not the one of the bank as delivered.
    userBackup->addSql(QStringLiteral("UPDATE tQue SET userAnswer = 'E', userStatus = '2' WHERE queId = 1001;"));
    QVERIFY2(userBackup->open(), qPrintable(userBackup->error()));
    otherSubject = std::make_unique<FixtureBank>();
    otherSubject->addSql(QStringLiteral("UPDATE sysConfig SET value = '2202', memo = '内科学' WHERE key = 'sysTypeISN';"));
    QVERIFY2(otherSubject->open(), qPrintable(otherSubject->error()));
    delivered = std::make_unique<FixtureBank>();
    delivered->addSql(QStringLiteral("UPDATE tQue SET userStatus = '0', userAnswer = NULL, userTime = NULL, userFav = '0',"
                                     " userNote = NULL; DELETE FROM tQueLog; DELETE FROM ConfigTable;"
                                     " UPDATE sysConfig SET value = 'pkg' WHERE key = 'bankVersion';"));
    QVERIFY2(delivered->open(), qPrintable(delivered->error()));
    packageZip = packages.filePath(QStringLiteral("blx.zip"));
    QString error;
    QVERIFY2(makeSubjectPackage(delivered->path(), packageZip, &error), qPrintable(error));
}

void TestDamagedBankStart::init()
{
    service = std::make_unique<LocalWebService>();
    QVERIFY(service->listen());
    qputenv("VELMORA_SERVICE_HOST", service->host().toUtf8());
    workDir = std::make_unique<TempWorkDir>(QTextCodec::codecForName("GB2312")->fromUnicode(
        QStringLiteral("[AppModel]\nmodel=1\n")));
    log = std::make_unique<LogCapture>();
}

void TestDamagedBankStart::cleanup()
{
    SlowDisk::slowDown(0, SlowDisk::Files::All);
    // The home page's load ends before its window goes.
    if (MainWidget *window = shown<MainWidget>()) {
        auto *state = window->findChild<HomePageWidget *>()->findChild<QLabel *>(QStringLiteral("label_studystate"));
        state->clear();
        window->findChild<HomePageWidget *>()->initData();
        QTRY_VERIFY_WITH_TIMEOUT(!state->text().isEmpty(), 20000);
    }
    object.reset();
    closeLeftWindows();
    log.reset();
    // The store goes before its working directory.
    delete SqliteClass::instance();
    workDir.reset();
    service.reset();
}

void TestDamagedBankStart::installDamagedBank(const QString &damage)
{
    QVERIFY(QDir().mkpath(QStringLiteral("data")));
    if (damage == QLatin1String("empty")) {
        QFile empty(bankPath);
        QVERIFY(empty.open(QIODevice::WriteOnly));
        return;
    }
    FixtureBank damaged;
    if (damage == QLatin1String("free pages")) {
        // Noise on the first trunk page of the free list.
        damaged.addSql(FixtureBank::pageFreeingSql());
        QVERIFY2(damaged.open() && !damaged.freePages().isEmpty()
                     && damaged.damagePages({damaged.freePages().first()}),
                 qPrintable(damaged.error()));
    } else {
        const QMap<QString, QString> tables = {{QStringLiteral("settings"), QStringLiteral("sysConfig")},
                                               {QStringLiteral("types"), QStringLiteral("tQueType")},
                                               {QStringLiteral("records"), QStringLiteral("ConfigTable")},
                                               {QStringLiteral("questions"), QStringLiteral("tQue")},
                                               {QStringLiteral("log"), QStringLiteral("tQueLog")}};
        const QString table = tables.value(damage);
        damaged.addSql(FixtureBank::pageFillingSql(table));
        QVERIFY2(damaged.open() && damaged.damageLastPages(table), qPrintable(damaged.error()));
    }
    QVERIFY(copyInto(damaged, bankPath));
}

void TestDamagedBankStart::installBackup(const FixtureBank &from)
{
    QVERIFY(copyInto(from, backupPath));
    QFile backup(backupPath);
    QVERIFY(backup.open(QIODevice::ReadWrite));
    QVERIFY(backup.setFileTime(backupTime, QFileDevice::FileModificationTime));
}

void TestDamagedBankStart::start()
{
    object = std::make_unique<MainObject>();
    QCOMPARE(object->start(0), 0);
}

void TestDamagedBankStart::startOnASoundBank()
{
    QVERIFY(QDir().mkpath(QStringLiteral("data")));
    QVERIFY(copyInto(*userBackup, bankPath));
    start();
    QTRY_VERIFY_WITH_TIMEOUT(shown<MainWidget>(), 20000);
    auto *state = shown<MainWidget>()->findChild<HomePageWidget *>()->findChild<QLabel *>(QStringLiteral("label_studystate"));
    QTRY_VERIFY_WITH_TIMEOUT(!state->text().isEmpty(), 20000);
}

ChoiceDialog *TestDamagedBankStart::offer() const
{
    return shown<ChoiceDialog>();
}

ChoiceDialog *TestDamagedBankStart::offerInTheWindow() const
{
    ChoiceDialog *dialog = offer();
    return dialog && dialog->objectName() == QLatin1String("damagedBankOffer") ? dialog : nullptr;
}

ConfigDialog *TestDamagedBankStart::restoreInTheBackupDialog(MainWidget *window)
{
    auto *dialog = QMetaObject::invokeMethod(window, "receiveBkData") ? shown<ConfigDialog>() : nullptr;
    if (!dialog)
        return nullptr;
    QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("pushButton_Reduction")), Qt::LeftButton);
    if (!offer())
        return nullptr;
    QTest::mouseClick(offer()->findChild<QPushButton *>(QStringLiteral("pushButton_save")), Qt::LeftButton);
    return dialog;
}

int TestDamagedBankStart::readsAfterClosing(HeldCheck &held)
{
    const int readsAtClose = SlowDisk::readOnlyReads();
    connect(shown<MainWidget>()->findChild<HomePageWidget *>(), &QObject::destroyed, [&held, readsAtClose] {
        held.letGo();
        waitForReadOrEnd(readsAtClose);
    });
    object.reset();
    return held.heldUntilLetGo() ? SlowDisk::readOnlyReads() - readsAtClose : -1;
}

QString TestDamagedBankStart::textOf(QWidget *dialog, const char *name)
{
    if (auto *label = dialog->findChild<QLabel *>(QLatin1String(name)))
        return label->text();
    return dialog->findChild<QPushButton *>(QLatin1String(name))->text();
}

void TestDamagedBankStart::catalogueShown()
{
    QVERIFY(!offer());
    QVERIFY(!shown<MainWidget>());
    QVERIFY(shown<SelectSubjectsDialog>());
    auto *notice = shown<MyMessageBox>();
    QVERIFY(notice);
    QCOMPARE(notice->findChild<QLabel *>(QStringLiteral("label_message"))->text(), unopened);
}

void TestDamagedBankStart::acceptedBackupOpensTheWindowOnIt_data()
{
    QTest::addColumn<QString>("damage");
    QTest::addColumn<QString>("backup");  // user, other (subject)
    QTest::addColumn<QString>("named");   // the subject the offer names, empty for the bank's own
    QTest::addColumn<bool>("keptAside"); // the bank it replaces
    // The bank's own code still reads.
    QTest::newRow("settings damaged") << "settings" << "user" << "" << true;
    QTest::newRow("question types damaged") << "types" << "user" << "" << true;
    // Nothing of the bank is left, nothing beside it tells the subject: the
    // offer names the backup's.
    QTest::newRow("emptied") << "empty" << "user" << memo << false;
    QTest::newRow("emptied, another subject's backup") << "empty" << "other" << "内科学" << false;
}

void TestDamagedBankStart::acceptedBackupOpensTheWindowOnIt()
{
    QFETCH(QString, damage);
    QFETCH(QString, backup);
    QFETCH(QString, named);
    QFETCH(bool, keptAside);
    const bool users = backup == QLatin1String("user");
    installDamagedBank(damage);
    installBackup(users ? *userBackup : *otherSubject);
    const QByteArray damagedBytes = bytesOf(bankPath);
    const QByteArray backupBytes = bytesOf(backupPath);

    start();
    ChoiceDialog *question = offer();
    QVERIFY(question);
    // Asked first: no window and no catalogue behind it yet.
    QVERIFY(!shown<MainWidget>());
    QVERIFY(!shown<SelectSubjectsDialog>());
    const QString time = ChineseDesktop::textDate(backupTime);
    QCOMPARE(question->findChild<QLabel *>(QStringLiteral("label_message"))->text(),
             named.isEmpty() ? QStringLiteral("题库无法打开,是否还原本科目的备份?\n备份时间:%1").arg(time)
                             : QStringLiteral("题库无法打开,是否还原科目“%1”的备份?\n备份时间:%2").arg(named, time));
    QTest::mouseClick(question->findChild<QPushButton *>(QStringLiteral("pushButton_save")), Qt::LeftButton);

    QTRY_VERIFY_WITH_TIMEOUT(shown<MainWidget>(), 20000);
    QCOMPARE(shown<MainWidget>()->findChild<QLabel *>(QStringLiteral("label_title"))->text(),
             users ? memo : QStringLiteral("内科学"));
    QVERIFY(!offer());
    QVERIFY(!shown<SelectSubjectsDialog>());
    QVERIFY(!shown<MyMessageBox>());
    // The backup's records are in the bank in place; the backup stays as it was.
    QVERIFY(QSqlDatabase::database().databaseName().endsWith(bankPath));
    if (users)
        QCOMPARE(answerOf1001(), QStringLiteral("E"));
    QCOMPARE(bytesOf(backupPath), backupBytes);
    const QStringList aside = QDir(QStringLiteral("data")).entryList({QStringLiteral("MedicalDB.db.*.bak")});
    QCOMPARE(aside.size(), keptAside ? 1 : 0);
    if (keptAside)
        QCOMPARE(bytesOf(QStringLiteral("data/") + aside.first()), damagedBytes);
}

void TestDamagedBankStart::declinedBackupShowsTheCatalogue_data()
{
    QTest::addColumn<QString>("button");
    QTest::newRow("cancel") << "pushButton_save_2";
    QTest::newRow("close") << "pushButton_exit";
}

void TestDamagedBankStart::declinedBackupShowsTheCatalogue()
{
    QFETCH(QString, button);
    installDamagedBank(QStringLiteral("settings"));
    installBackup(*userBackup);
    const QByteArray damagedBytes = bytesOf(bankPath);
    const QByteArray backupBytes = bytesOf(backupPath);
    const QStringList files = QDir(QStringLiteral("data")).entryList(QDir::Files);

    start();
    QVERIFY(offer());
    QTest::mouseClick(offer()->findChild<QPushButton *>(button), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(shown<SelectSubjectsDialog>(), 20000);
    catalogueShown();
    QCOMPARE(bytesOf(bankPath), damagedBytes);
    QCOMPARE(bytesOf(backupPath), backupBytes);
    QCOMPARE(QDir(QStringLiteral("data")).entryList(QDir::Files), files);
}

void TestDamagedBankStart::noOfferWithoutASoundBackupOfTheSubject_data()
{
    QTest::addColumn<QString>("damage");
    QTest::addColumn<QString>("backup");
    // The bank's own code still reads.
    QTest::newRow("another subject's, beside a bank whose types are damaged") << "types" << "other";
    // Its code lost, the folder tells: a copy kept there holds the bank's subject.
    QTest::newRow("another subject's, beside a copy kept of the bank") << "settings" << "other kept";
    QTest::newRow("garbage") << "settings" << "garbage";
    QTest::newRow("damaged") << "settings" << "damaged";
    QTest::newRow("none") << "settings" << "none";
}

void TestDamagedBankStart::noOfferWithoutASoundBackupOfTheSubject()
{
    QFETCH(QString, damage);
    QFETCH(QString, backup);
    installDamagedBank(damage);
    if (backup.startsWith(QLatin1String("other"))) {
        installBackup(*otherSubject);
    } else if (backup == QLatin1String("garbage")) {
        QFile garbage(backupPath);
        QVERIFY(garbage.open(QIODevice::WriteOnly) && garbage.write(QByteArray(8192, 'x')) == 8192);
    } else if (backup == QLatin1String("damaged")) {
        FixtureBank damaged;
        damaged.addSql(FixtureBank::pageFillingSql(QStringLiteral("tQue")));
        QVERIFY2(damaged.open() && damaged.damageLastPages(QStringLiteral("tQue")), qPrintable(damaged.error()));
        installBackup(damaged);
    }
    if (backup == QLatin1String("other kept"))
        QVERIFY(copyInto(*userBackup, QStringLiteral("data/MedicalDB.db.20240101-000000.bak")));
    const QByteArray damagedBytes = bytesOf(bankPath);
    const QStringList files = QDir(QStringLiteral("data")).entryList(QDir::Files);

    start();
    catalogueShown();
    QCOMPARE(bytesOf(bankPath), damagedBytes);
    QCOMPARE(QDir(QStringLiteral("data")).entryList(QDir::Files), files);
}

void TestDamagedBankStart::theProgramRunsOnAfterTheAnswer_data()
{
    QTest::addColumn<QString>("button");
    QTest::newRow("accepted") << "pushButton_save";
    QTest::newRow("declined") << "pushButton_save_2";
}

// As in the running program: the offer is the only window on screen, and it
// closes inside QCoreApplication::exec(), where the last visible window
// closing would end the program.
void TestDamagedBankStart::theProgramRunsOnAfterTheAnswer()
{
    QFETCH(QString, button);
    installDamagedBank(QStringLiteral("settings"));
    installBackup(*userBackup);
    start();
    QVERIFY(offer());
    const bool accepted = button == QLatin1String("pushButton_save");
    QTimer::singleShot(0, offer(), [button] {
        QTest::mouseClick(shown<ChoiceDialog>()->findChild<QPushButton *>(button), Qt::LeftButton);
    });
    QTimer watch;
    connect(&watch, &QTimer::timeout, [accepted] {
        if (accepted ? shown<MainWidget>() != nullptr : shown<SelectSubjectsDialog>() != nullptr)
            QCoreApplication::exit(7);
    });
    watch.start(20);
    QTimer failSafe;
    failSafe.setSingleShot(true);
    connect(&failSafe, &QTimer::timeout, [] { QCoreApplication::exit(1); });
    failSafe.start(60000);
    QCOMPARE(QCoreApplication::exec(), 7);
}

void TestDamagedBankStart::theOfferWearsTheSavedSkin()
{
    const QString blue = QStringLiteral("40,90,200,255");
    workDir->writeConfig(QTextCodec::codecForName("GB2312")->fromUnicode(
        QStringLiteral("[AppModel]\nmodel=1\n[QuestionCell]\nSkinColor=%1\n").arg(blue)));
    installDamagedBank(QStringLiteral("types"));
    installBackup(*userBackup);
    start();
    QVERIFY(offer());
    for (const char *button : {"pushButton_save", "pushButton_save_2"})
        QCOMPARE(offer()->findChild<QPushButton *>(QLatin1String(button))->styleSheet(), skinButtonStyle(blue));
}

void TestDamagedBankStart::bankHeldByAnotherProgram_data()
{
    QTest::addColumn<int>("holdMs"); // negative: until the test lets go
    // Shorter than the wait for a busy bank.
    QTest::newRow("held for a moment") << 1000;
    QTest::newRow("held on") << -1;
}

// Another tool holds the bank's lock while the program starts; a sound
// backup lies beside it. A busy bank is no damaged bank.
void TestDamagedBankStart::bankHeldByAnotherProgram()
{
    QFETCH(int, holdMs);
    QVERIFY(QDir().mkpath(QStringLiteral("data")));
    QVERIFY(copyInto(*userBackup, bankPath));
    installBackup(*userBackup);
    const QByteArray bankBytes = bytesOf(bankPath);
    const QStringList files = QDir(QStringLiteral("data")).entryList(QDir::Files);
    SecondProgram holder(BankLockHolder::arguments(bankPath, holdMs));
    QVERIFY(holder.waitForLine(QStringLiteral("held")));

    start();
    QVERIFY(!offer());
    QVERIFY(!shown<SelectSubjectsDialog>());
    if (holdMs >= 0) {
        // Waited for, then opened as ever.
        QVERIFY(shown<MainWidget>());
        QCOMPARE(answerOf1001(), QStringLiteral("E"));
        QCOMPARE(holder.end(), 0);
        return;
    }
    QVERIFY(!shown<MainWidget>());
    auto *notice = shown<MyMessageBox>();
    QVERIFY(notice);
    QCOMPARE(notice->findChild<QLabel *>(QStringLiteral("label_message"))->text(), busy);
    QCOMPARE(holder.end(), 0);
    // Nothing of the folder changed.
    QCOMPARE(bytesOf(bankPath), bankBytes);
    QCOMPARE(QDir(QStringLiteral("data")).entryList(QDir::Files), files);
}

void TestDamagedBankStart::bankTakenWhileTheStartReads_data()
{
    QTest::addColumn<QString>("read"); // the table read when the lock is taken
    QTest::newRow("question types") << "tQueType";
    QTest::newRow("settings") << "sysConfig";
}

// The bank opened, then another tool takes its lock while the start reads
// it: that is a busy bank, not one that cannot be opened.
void TestDamagedBankStart::bankTakenWhileTheStartReads()
{
    QFETCH(QString, read);
    QVERIFY(QDir().mkpath(QStringLiteral("data")));
    QVERIFY(copyInto(*userBackup, bankPath));
    installBackup(*userBackup);
    const QByteArray bankBytes = bytesOf(bankPath);
    const QStringList files = QDir(QStringLiteral("data")).entryList(QDir::Files);
    takeLockBefore = QStringLiteral("from ") + read;
    sqlite3_auto_extension(reinterpret_cast<void (*)()>(watchStatements));
    const auto stopWatching = qScopeGuard([] {
        sqlite3_reset_auto_extension();
        takeLockBefore.clear();
        lateHolder.reset();
    });

    start();
    QVERIFY(lateHolder);
    QVERIFY(!offer());
    QVERIFY(!shown<MainWidget>());
    QVERIFY(!shown<SelectSubjectsDialog>());
    auto *notice = shown<MyMessageBox>();
    QVERIFY(notice);
    QCOMPARE(notice->findChild<QLabel *>(QStringLiteral("label_message"))->text(), busy);
    QCOMPARE(lateHolder->end(), 0);
    QCOMPARE(bytesOf(bankPath), bankBytes);
    QCOMPARE(QDir(QStringLiteral("data")).entryList(QDir::Files), files);
}

void TestDamagedBankStart::damageFoundAfterTheStart_data()
{
    QTest::addColumn<QString>("damage");
    QTest::addColumn<QString>("named");  // in the log
    QTest::addColumn<bool>("withBackup");
    QTest::addColumn<QString>("choice"); // the button clicked
    QTest::newRow("backup restored") << "records" << "ConfigTable" << true << "pushButton_save";
    QTest::newRow("repair chosen beside a backup") << "records" << "ConfigTable" << true << "pushButton_save_2";
    QTest::newRow("repair chosen without a backup") << "records" << "ConfigTable" << false << "pushButton_save";
    QTest::newRow("repair declined") << "records" << "ConfigTable" << false << "pushButton_save_2";
    // Found before a save that needs a new page fails on it.
    QTest::newRow("free pages, backup restored") << "free pages" << "freelist" << true << "pushButton_save";
    QTest::newRow("free pages, repair chosen") << "free pages" << "freelist" << false << "pushButton_save";
}

// The start reads no page of the exam records nor the free ones: the window
// opens as ever, and the check after it finds the damage and names the ways out.
void TestDamagedBankStart::damageFoundAfterTheStart()
{
    QFETCH(QString, damage);
    QFETCH(QString, named);
    QFETCH(bool, withBackup);
    QFETCH(QString, choice);
    installDamagedBank(damage);
    if (withBackup)
        installBackup(*userBackup);

    start();
    QTRY_VERIFY_WITH_TIMEOUT(shown<MainWidget>(), 20000);
    QTRY_VERIFY_WITH_TIMEOUT(offerInTheWindow(), 20000);
    ChoiceDialog *question = offerInTheWindow();
    QVERIFY(log->contains(named));
    if (withBackup) {
        QCOMPARE(textOf(question, "label_message"),
                 QStringLiteral("题库数据已损坏,是否还原本科目的备份?\n备份时间:%1")
                     .arg(ChineseDesktop::textDate(backupTime)));
        QCOMPARE(textOf(question, "pushButton_save"), QStringLiteral("还原备份"));
        QCOMPARE(textOf(question, "pushButton_save_2"), QStringLiteral("数据修复"));
    } else {
        QCOMPARE(textOf(question, "label_message"), QStringLiteral("题库数据已损坏,是否用“数据修复”修复题库?"));
        QCOMPARE(textOf(question, "pushButton_save"), QStringLiteral("数据修复"));
        QCOMPARE(textOf(question, "pushButton_save_2"), QStringLiteral("取消"));
    }
    MainWidget *firstWindow = shown<MainWidget>();
    QTest::mouseClick(question->findChild<QPushButton *>(choice), Qt::LeftButton);
    QVERIFY(!offer());

    const bool restore = withBackup && choice == QLatin1String("pushButton_save");
    const bool repair = withBackup != restore || choice == QLatin1String("pushButton_save");
    if (restore) {
        // A new window on the user's backup; the damaged bank kept aside.
        QTRY_VERIFY_WITH_TIMEOUT(shown<MainWidget>() && shown<MainWidget>() != firstWindow, 20000);
        QCOMPARE(answerOf1001(), QStringLiteral("E"));
        const QStringList aside = QDir(QStringLiteral("data")).entryList({QStringLiteral("MedicalDB.db.*.bak")});
        QCOMPARE(aside.size(), 1);
        QString findings;
        QCOMPARE(BankIntegrityCheck(QStringLiteral("data/") + aside.first()).run(findings),
                 BankIntegrityCheck::Damaged);
        return;
    }
    QCOMPARE(shown<DataRecoveryWidget>() != nullptr, repair);
    QCOMPARE(shown<MainWidget>(), firstWindow);
    // Nothing put in place or aside without the user's word.
    QVERIFY(QDir(QStringLiteral("data")).entryList({QStringLiteral("MedicalDB.db.*.bak")}).isEmpty());
}

// Another program holds the bank when the check begins: it cannot look then,
// and looks again later, while the window runs on, and finds the damage.
void TestDamagedBankStart::checkLooksAgainAfterABusyBank()
{
    installDamagedBank(QStringLiteral("log"));
    checkBegan = false;
    lockTaken.acquire(lockTaken.available());
    holdCheckStart = true;
    sqlite3_auto_extension(reinterpret_cast<void (*)()>(watchCheckStart));
    const auto stopWatching = qScopeGuard([] {
        sqlite3_reset_auto_extension();
        holdCheckStart = false;
        lockTaken.release();
    });

    start();
    QTRY_VERIFY_WITH_TIMEOUT(shown<MainWidget>(), 20000);
    QTRY_VERIFY_WITH_TIMEOUT(checkBegan, 20000);
    SecondProgram holder(BankLockHolder::arguments(bankPath));
    QVERIFY(holder.waitForLine(QStringLiteral("held")));
    lockTaken.release();
    QTRY_VERIFY_WITH_TIMEOUT(log->contains(QStringLiteral("题库检查未完成")), 20000);
    QVERIFY(!offerInTheWindow());
    QCOMPARE(holder.end(), 0);

    QTRY_VERIFY_WITH_TIMEOUT(offerInTheWindow(), 20000);
    QVERIFY(log->contains(QStringLiteral("tQueLog")));
}

// On a slow disk the check reads a large answer log for long: an answer and
// an exam record saved meanwhile are kept at once, and closing the window
// stops the check at once: it reads no further page.
void TestDamagedBankStart::saveAndCloseWhileTheCheckReads()
{
    QVERIFY(QDir().mkpath(QStringLiteral("data")));
    FixtureBank bank;
    bank.addSql(FixtureBank::answerLogSql(30000));
    QVERIFY2(bank.open(), qPrintable(bank.error()));
    QVERIFY(copyInto(bank, bankPath));
    // Past the pages of every other table: inside the log, whatever the order.
    HeldCheck held(120);

    start();
    QTRY_VERIFY_WITH_TIMEOUT(shown<MainWidget>(), 20000);
    QTRY_VERIFY_WITH_TIMEOUT(held.isHeld(), 20000);
    SqliteClass *store = SqliteClass::instance();
    QCOMPARE(store->recordAnswer(1001, QStringLiteral("A"), QStringLiteral("1"), QStringLiteral("001")), 0);
    SqliteData record;
    record.text2 = QStringLiteral("1");
    record.text3 = QStringLiteral("<p>report</p>");
    record.text4 = QStringLiteral("10/5/2");
    QCOMPARE(store->InsertExamTable(&record), 0);
    QVERIFY(held.heldUntilLetGo());

    // Held till the close is under way, the check can read nothing however
    // the threads are scheduled; let go then, it reads on slowly, so a stop
    // that came only after the pages would come too late, every time.
    SlowDisk::slowDown(20000, SlowDisk::Files::ReadOnly);
    QCOMPARE(readsAfterClosing(held), 0);
}

// A damaged bank with a large backup beside it: the check goes on to read
// the backup. Closing the window stops that read at once as well: held
// inside a page of the backup until the close is under way, the check reads
// no page after it.
void TestDamagedBankStart::closeEndsTheBackupsCheckAtOnce()
{
    installDamagedBank(QStringLiteral("records"));
    FixtureBank backup;
    backup.addSql(FixtureBank::answerLogSql(30000));
    QVERIFY2(backup.open(), qPrintable(backup.error()));
    installBackup(backup);
    // Inside the backup's pages, the bank's check over.
    HeldCheck held(20, QFile::encodeName(QFileInfo(backupPath).fileName()));

    start();
    QTRY_VERIFY_WITH_TIMEOUT(held.isHeld(), 20000);
    QCOMPARE(readsAfterClosing(held), 0);
}

// The check runs behind the pages, yet not in the idle class, which a
// machine whose every core is busy never lets run: there it must still end,
// and notice a stop.
void TestDamagedBankStart::checkRunsBehindThePages()
{
    installDamagedBank(QStringLiteral("log"));
    std::atomic<int> policy{-1};
    std::atomic<int> nice{0};
    SlowDisk::watchReadOnly([&policy, &nice](const char *) {
        if (policy >= 0)
            return;
        errno = 0;
        nice = ::getpriority(PRIO_PROCESS, id_t(::syscall(SYS_gettid)));
        policy = errno == 0 ? ::sched_getscheduler(0) : -2;
    });
    const auto stopWatching = qScopeGuard([] { SlowDisk::watchReadOnly({}); });

    start();
    QTRY_VERIFY_WITH_TIMEOUT(policy != -1, 20000);
    QCOMPARE(policy.load(), SCHED_OTHER);
    QCOMPARE(nice.load(), qMin(::getpriority(PRIO_PROCESS, id_t(::syscall(SYS_gettid))) + 10, 19));
}

void TestDamagedBankStart::secondStartOnceTheWindowIsGone_data()
{
    QTest::addColumn<bool>("checkingBackup"); // closed while the check reads the backup
    QTest::newRow("the window on a sound bank") << false;
    QTest::newRow("closed while the check reads a large backup") << true;
}

// Once its window is gone the program has a while more to end (the
// application object, the store, the heap): a start meanwhile is not
// refused, neither the folder nor the bank.
void TestDamagedBankStart::secondStartOnceTheWindowIsGone()
{
    QFETCH(bool, checkingBackup);
    ProgramLock folderLock(QDir::currentPath());
    QVERIFY(folderLock.take());
    std::unique_ptr<HeldCheck> held;
    if (checkingBackup) {
        installDamagedBank(QStringLiteral("records"));
        FixtureBank backup;
        backup.addSql(FixtureBank::answerLogSql(30000));
        QVERIFY2(backup.open(), qPrintable(backup.error()));
        installBackup(backup);
        held = std::make_unique<HeldCheck>(20, QFile::encodeName(QFileInfo(backupPath).fileName()));
        start();
        QTRY_VERIFY_WITH_TIMEOUT(held->isHeld(), 20000);
        connect(shown<MainWidget>()->findChild<HomePageWidget *>(), &QObject::destroyed, [&held] { held->letGo(); });
    } else {
        startOnASoundBank();
    }

    object->end(folderLock);
    QVERIFY(!shown<MainWidget>());
    SecondProgram second({QLatin1String(takeFolderArgument), QDir::currentPath()});
    QCOMPARE(second.nextLine(), QStringLiteral("taken"));
    QCOMPARE(heldBySecond(bankPath), QStringLiteral("held"));
    QCOMPARE(second.end(), 0);
}

// A note on a damaged page of the questions: the user hears that it was not
// kept, with the ways out, once; later writes that fail say nothing more.
void TestDamagedBankStart::writeOnADamagedPageToldOnce()
{
    installDamagedBank(QStringLiteral("questions"));
    installBackup(*userBackup);
    start();
    QTRY_VERIFY_WITH_TIMEOUT(shown<MainWidget>(), 20000);
    // The check after the start finds it first.
    QTRY_VERIFY_WITH_TIMEOUT(offerInTheWindow(), 20000);
    QTest::mouseClick(offerInTheWindow()->findChild<QPushButton *>(QStringLiteral("pushButton_exit")), Qt::LeftButton);
    QVERIFY(!offer());

    SqliteClass *store = SqliteClass::instance();
    QCOMPARE(store->saveNote(20600, QStringLiteral("笔记")), -1);
    QTRY_VERIFY_WITH_TIMEOUT(offerInTheWindow(), 20000);
    QCOMPARE(textOf(offerInTheWindow(), "label_message"),
             QStringLiteral("记录未能保存.题库数据已损坏,是否还原本科目的备份?\n备份时间:%1")
                 .arg(ChineseDesktop::textDate(backupTime)));
    QTest::mouseClick(offerInTheWindow()->findChild<QPushButton *>(QStringLiteral("pushButton_exit")), Qt::LeftButton);

    // (The home page may have told of the damage it read.)
    const int boxes = shownAll<MyMessageBox>();
    QCOMPARE(store->setFavourite(20600, 1), -1);
    QCOMPARE(store->recordAnswer(20600, QStringLiteral("A"), QStringLiteral("1"), QStringLiteral("001")), -1);
    QCoreApplication::processEvents();
    QVERIFY(!offer());
    QCOMPARE(shownAll<MyMessageBox>(), boxes);
}

// Another tool holds the lock past the store's wait while the user writes:
// the notice tells why, also after damage was told.
void TestDamagedBankStart::writeOnABusyBankToldAsBusy()
{
    startOnASoundBank();
    const int boxes = shownAll<MyMessageBox>();

    SqliteClass *store = SqliteClass::instance();
    SecondProgram holder(BankLockHolder::arguments(bankPath));
    QVERIFY(holder.waitForLine(QStringLiteral("held")));
    QCOMPARE(store->saveNote(1001, QStringLiteral("笔记")), -1);
    QCOMPARE(holder.end(), 0);
    QTRY_COMPARE(shownAll<MyMessageBox>(), boxes + 1);
    bool toldBusy = false;
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (qobject_cast<MyMessageBox *>(widget) && widget->isVisible())
            toldBusy = toldBusy || textOf(widget, "label_message") == toldBusyWrite;
    QVERIFY(toldBusy);
    // Kept once the other tool let go.
    QCOMPARE(store->saveNote(1001, QStringLiteral("笔记")), 0);
}

QString TestDamagedBankStart::noticeShown()
{
    auto *box = shown<MyMessageBox>();
    return box ? box->findChild<QLabel *>(QStringLiteral("label_message"))->text() : QString();
}

MyMessageBox *TestDamagedBankStart::boxShowing(const QRegularExpression &pattern)
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        auto *box = qobject_cast<MyMessageBox *>(widget);
        if (box && box->isVisible() && pattern.match(textOf(box, "label_message")).hasMatch())
            return box;
    }
    return nullptr;
}

void TestDamagedBankStart::configureRefetchedSubject()
{
    service->addPackage(QStringLiteral("blx"), packageZip, QStringLiteral("病理学"));
    workDir->writeConfig(QTextCodec::codecForName("GB2312")->fromUnicode(
        QStringLiteral("[AppModel]\nmodel=1\n[Data]\nDBPath=%1\n[DownLoadUrl]\nUrl=%2\n")
            .arg(subjectDir, service->packageUrl(QStringLiteral("blx")))));
}

QString TestDamagedBankStart::studyCounts()
{
    MainWidget *window = shown<MainWidget>();
    auto *home = window ? window->findChild<HomePageWidget *>() : nullptr;
    return home ? home->findChild<QLabel *>(QStringLiteral("label_text"))->text() : QString();
}

void TestDamagedBankStart::unreadableBankFetchedAgainKeepsTheUserWork_data()
{
    QTest::addColumn<QString>("damage");
    QTest::addColumn<bool>("backupDeclined");
    QTest::addColumn<QString>("told"); // a pattern; KEPT stands for the name the old bank was kept under
    QTest::addColumn<int>("answered"); // what the window counts then
    QTest::newRow("settings damaged") << "settings" << false
                                      << "^科目已重新下载,原题库中的记录已全部转入\\(已做题5道\\)\\.$" << 5;
    QTest::newRow("settings damaged, the backup declined")
        << "settings" << true << "^科目已重新下载,原题库中的记录已全部转入\\(已做题5道\\)\\.$" << 5;
    QTest::newRow("settings and a page of the exam records damaged")
        << "settings and records" << false
        << "^科目已重新下载,原题库中有(\\d+)条记录无法读取,其余已转入\\.原题库已另存在科目文件夹中\\.$" << 5;
    QTest::newRow("nothing readable") << "garbage" << false << "^科目已重新下载\\.原题库无法读取,已另存为“KEPT”\\.$" << 0;
}

// The start cannot open the bank; the subject's package is fetched again,
// and what can be read of the user's work goes into it, as a repair would
// carry it. The user reads what was carried before the window opens on it.
void TestDamagedBankStart::unreadableBankFetchedAgainKeepsTheUserWork()
{
    QFETCH(QString, damage);
    QFETCH(bool, backupDeclined);
    QFETCH(QString, told);
    QFETCH(int, answered);
    configureRefetchedSubject();
    QVERIFY(QDir().mkpath(subjectDir));
    int records = 0;
    if (damage == QLatin1String("garbage")) {
        QFile garbage(subjectBank);
        QVERIFY(garbage.open(QIODevice::WriteOnly) && garbage.write(QByteArray(16384, 'g')) == 16384);
    } else {
        // Five questions answered; the first one as no delivered bank has it.
        FixtureBank users;
        users.addSql(QStringLiteral("UPDATE tQue SET userStatus = '0';"
                                    " UPDATE tQue SET userStatus = '2', userAnswer = 'E' WHERE queId IN (1001, 1002, 1003, 1004, 1005);"));
        users.addSql(FixtureBank::pageFillingSql(QStringLiteral("sysConfig")));
        users.addSql(FixtureBank::pageFillingSql(QStringLiteral("ConfigTable")));
        QVERIFY2(users.open(), qPrintable(users.error()));
        records = countIn(users.filePath(), QStringLiteral("select count(*) from ConfigTable"));
        QVERIFY2(users.damageLastPages(QStringLiteral("sysConfig")), qPrintable(users.error()));
        if (damage == QLatin1String("settings and records"))
            QVERIFY2(users.damageMiddlePage(QStringLiteral("ConfigTable")), qPrintable(users.error()));
        QVERIFY(copyInto(users, subjectBank));
    }
    if (backupDeclined)
        QVERIFY(copyInto(*userBackup, subjectDir + QStringLiteral("/BKMedicalDB.db")));
    const QByteArray userBytes = bytesOf(subjectBank);

    start();
    if (backupDeclined) {
        QVERIFY(offer());
        QTest::mouseClick(offer()->findChild<QPushButton *>(QStringLiteral("pushButton_save_2")), Qt::LeftButton);
    }
    // Fetched, carried, put in place; then the user is told.
    const QRegularExpression pattern(QString(told).replace(
        QStringLiteral("KEPT"), QStringLiteral("MedicalDB\\.db\\.\\d{8}-\\d{6}(?:-\\d+)?\\.bak")));
    QTRY_VERIFY_WITH_TIMEOUT(boxShowing(pattern), 60000);
    MyMessageBox *report = boxShowing(pattern);
    const QString reportText = textOf(report, "label_message");
    QCOMPARE(service->requests(packagePath).size(), 1);
    QVERIFY(!shown<MainWidget>());
    // The old bank kept aside as it was, and named when the message names one.
    const QStringList aside = QDir(subjectDir).entryList({QStringLiteral("MedicalDB.db.*.bak")});
    QCOMPARE(aside.size(), 1);
    QCOMPARE(bytesOf(subjectDir + QLatin1Char('/') + aside.first()), userBytes);
    if (told.contains(QLatin1String("KEPT")))
        QVERIFY(reportText.contains(QStringLiteral("“%1”").arg(aside.first())));
    const QRegularExpressionMatch lost = pattern.match(reportText);

    QTest::mouseClick(report->findChild<QPushButton *>(QStringLiteral("pushButton_save")), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(shown<MainWidget>(), 20000);
    QTRY_VERIFY2_WITH_TIMEOUT(studyCounts().contains(QStringLiteral("已做题数: %1\t").arg(answered)),
                              qPrintable(studyCounts()), 20000);
    QCOMPARE(sqlRow(QStringLiteral("select value from sysConfig where key = 'bankVersion'")).value(0),
             QStringLiteral("pkg"));
    if (answered > 0)
        QCOMPARE(answerOf1001(), QStringLiteral("E"));
    if (lost.lastCapturedIndex() == 1) {
        // Every record carried but those told as lost.
        const int carried = sqlRow(QStringLiteral("select count(*) from ConfigTable")).value(0).toInt();
        QVERIFY(lost.captured(1).toInt() > 0);
        QCOMPARE(carried + lost.captured(1).toInt(), records);
    }
}

void TestDamagedBankStart::readFailingOnceIsTriedAgain_data()
{
    QTest::addColumn<int>("read"); // the start's read of the bank that fails
    QTest::addColumn<QString>("failure");
    // The engine reads the file's header as it opens it.
    QTest::newRow("on opening") << 1 << "打开[data/installnew_blx]数据库失败.";
    QTest::newRow("its first statement") << 2 << "[data/installnew_blx/MedicalDB.db]读取失败:disk I/O error";
}

// A read of the bank fails once at the start, as on a flaky disk or network
// share: tried again, the bank opens as ever; nothing is offered, fetched or
// put aside.
void TestDamagedBankStart::readFailingOnceIsTriedAgain()
{
    QFETCH(int, read);
    QFETCH(QString, failure);
    configureRefetchedSubject();
    QVERIFY(QDir().mkpath(subjectDir));
    QVERIFY(copyInto(*userBackup, subjectBank));
    const int failedBefore = SlowDisk::failedReads();
    SlowDisk::failRead(subjectBank.toUtf8(), read);

    start();
    QCOMPARE(SlowDisk::failedReads(), failedBefore + 1);
    QVERIFY2(shown<MainWidget>(), qPrintable(log->lines().join('\n')));
    QVERIFY(!offer());
    QVERIFY(!shown<SelectSubjectsDialog>());
    QVERIFY(log->contains(QStringLiteral("读取题库失败,再试一次:[Error:]") + failure));
    QCOMPARE(answerOf1001(), QStringLiteral("E"));
    QVERIFY(service->requests(packagePath).isEmpty());
    QCOMPARE(QDir(subjectDir).entryList(QDir::Files), QStringList{QStringLiteral("MedicalDB.db")});
}

void TestDamagedBankStart::bankOpenInAnotherFolderIsRefused_data()
{
    QTest::addColumn<bool>("linked"); // else Data/DBPath names the other folder's bank
    QTest::newRow("data folder linked to the other program's") << true;
    QTest::newRow("Data/DBPath naming the other program's") << false;
}

// The bank is open in the program of another folder: this start is refused
// and touches nothing of it.
void TestDamagedBankStart::bankOpenInAnotherFolderIsRefused()
{
    QFETCH(bool, linked);
    QTemporaryDir otherFolder;
    QVERIFY(QDir(otherFolder.path()).mkpath(QStringLiteral("data")));
    const QString bankFolder = otherFolder.filePath(QStringLiteral("data"));
    QVERIFY(copyInto(*userBackup, bankFolder + QStringLiteral("/MedicalDB.db")));
    if (linked) {
        QVERIFY(QFile::link(bankFolder, QStringLiteral("data")));
    } else {
        // Its own data folder is there as well.
        QVERIFY(QDir().mkpath(QStringLiteral("data")));
        workDir->writeConfig(QStringLiteral("[AppModel]\nmodel=1\n[Data]\nDBPath=%1\n").arg(bankFolder).toUtf8());
    }
    SecondProgram other({QLatin1String(holdBankArgument), bankFolder + QStringLiteral("/MedicalDB.db")});
    QVERIFY(other.waitForLine(QStringLiteral("held")));
    const QByteArray bankBytes = bytesOf(bankFolder + QStringLiteral("/MedicalDB.db"));
    const QStringList files = QDir(bankFolder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);

    start();
    QCOMPARE(noticeShown(), QStringLiteral("该科目的题库已在另一个程序中打开,请使用已打开的窗口."));
    QVERIFY(!shown<MainWidget>());
    QVERIFY(!offer());
    QVERIFY(!shown<SelectSubjectsDialog>());
    QVERIFY(!QSqlDatabase::database(QLatin1String(QSqlDatabase::defaultConnection), false).isOpen());
    QCOMPARE(bytesOf(bankFolder + QStringLiteral("/MedicalDB.db")), bankBytes);
    QCOMPARE(QDir(bankFolder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), files);
    QCOMPARE(other.end(), 0);
}

// Another subject chosen in the running program: the new bank is held from
// then on, the old one let go; a bank that another folder's program has
// open is refused.
void TestDamagedBankStart::subjectSwitchMovesTheBankLock()
{
    QVERIFY(QDir().mkpath(QStringLiteral("data")));
    QVERIFY(copyInto(*userBackup, bankPath));
    QVERIFY(QDir().mkpath(subjectDir));
    QVERIFY(copyInto(*otherSubject, subjectBank));
    start();
    QVERIFY(shown<MainWidget>());
    QCOMPARE(heldBySecond(bankPath), QStringLiteral("refused"));

    PublicData::setValue(QStringLiteral("Data/DBPath"), subjectDir);
    QVERIFY(QMetaObject::invokeMethod(shown<MainWidget>(), "receiveCurrentDBPath", Q_ARG(QString, subjectDir)));
    QTRY_COMPARE_WITH_TIMEOUT(shown<MainWidget>()->findChild<QLabel *>(QStringLiteral("label_title"))->text(),
                              QStringLiteral("内科学"), 20000);
    QCOMPARE(heldBySecond(subjectBank), QStringLiteral("refused"));
    QCOMPARE(heldBySecond(bankPath), QStringLiteral("held"));

    // Back to the first bank while another folder's program has it open.
    SecondProgram other({QLatin1String(holdBankArgument), QFileInfo(bankPath).absoluteFilePath()});
    QVERIFY(other.waitForLine(QStringLiteral("held")));
    const QByteArray bankBytes = bytesOf(bankPath);
    PublicData::setValue(QStringLiteral("Data/DBPath"), QStringLiteral("data"));
    QVERIFY(QMetaObject::invokeMethod(shown<MainWidget>(), "receiveCurrentDBPath", Q_ARG(QString, QStringLiteral("data"))));
    QTRY_COMPARE_WITH_TIMEOUT(noticeShown(), QStringLiteral("该科目的题库已在另一个程序中打开,请使用已打开的窗口."), 20000);
    QVERIFY(!shown<MainWidget>());
    QCOMPARE(bytesOf(bankPath), bankBytes);
    QCOMPARE(other.end(), 0);
    // The bank still held is the one it had.
    QCOMPARE(heldBySecond(subjectBank), QStringLiteral("refused"));
}

void TestDamagedBankStart::bankPutInPlaceIsTheOneHeld_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("backup restored when the start cannot open the bank") << "restore offered";
    QTest::newRow("backup restored from the backup dialog") << "restore";
    QTest::newRow("data repair") << "repair";
    QTest::newRow("unreadable bank's subject fetched again") << "fetched again";
    QTest::newRow("missing bank put back from a copy kept beside it") << "recovered";
    QTest::newRow("another subject chosen") << "switch";
}

// The program puts a new bank file in its bank's place, or moves to another
// bank: the file it works on then is held whatever name reaches it, and the
// file it left is free.
void TestDamagedBankStart::bankPutInPlaceIsTheOneHeld()
{
    QFETCH(QString, how);
    QVERIFY(QDir().mkpath(QStringLiteral("data")));
    QString bank = bankPath;
    QPointer<MainWidget> before;
    if (how == QLatin1String("restore offered")) {
        installDamagedBank(QStringLiteral("settings"));
        installBackup(*userBackup);
    } else if (how == QLatin1String("fetched again")) {
        configureRefetchedSubject();
        bank = subjectBank;
        QVERIFY(QDir().mkpath(subjectDir));
        QFile garbage(bank);
        QVERIFY(garbage.open(QIODevice::WriteOnly) && garbage.write(QByteArray(16384, 'g')) == 16384);
    } else if (how == QLatin1String("recovered")) {
        QVERIFY(copyInto(*userBackup, QStringLiteral("data/MedicalDB.db.20240101-000000.bak")));
    } else {
        if (how == QLatin1String("repair"))
            service->addPackage(QStringLiteral("blx"), packageZip, QStringLiteral("病理学"), QStringLiteral("A"),
                                QStringLiteral("10"));
        if (how == QLatin1String("switch")) {
            QVERIFY(QDir().mkpath(subjectDir));
            QVERIFY(copyInto(*otherSubject, subjectBank));
        }
        startOnASoundBank();
        before = shown<MainWidget>();
    }
    // The file the program leaves, by a name of its own.
    const QString left = QFileInfo::exists(bank) ? hardLinkIn(QStringLiteral("left"), bank) : QString();
    if (QFileInfo::exists(bank) && left.isEmpty())
        QSKIP(noHardLink);

    if (how == QLatin1String("restore offered")) {
        start();
        QVERIFY(offer());
        QTest::mouseClick(offer()->findChild<QPushButton *>(QStringLiteral("pushButton_save")), Qt::LeftButton);
    } else if (how == QLatin1String("restore")) {
        installBackup(*userBackup);
        QVERIFY(restoreInTheBackupDialog(before));
    } else if (how == QLatin1String("repair")) {
        QVERIFY(QMetaObject::invokeMethod(before, "receiveDataRecoveryWidget"));
        QTest::mouseClick(shown<DataRecoveryWidget>()->findChild<QPushButton *>(
                              QStringLiteral("pushButton_startdatarecovery")),
                          Qt::LeftButton);
    } else if (how == QLatin1String("fetched again")) {
        start();
        const QRegularExpression told(QStringLiteral("^科目已重新下载"));
        QTRY_VERIFY_WITH_TIMEOUT(boxShowing(told), 60000);
        // Put in place, the new bank is held before the window opens on it.
        const QString early = hardLinkIn(QStringLiteral("early"), bank);
        if (early.isEmpty())
            QSKIP(noHardLink);
        QCOMPARE(heldBySecond(early), QStringLiteral("refused"));
        QTest::mouseClick(boxShowing(told)->findChild<QPushButton *>(QStringLiteral("pushButton_save")), Qt::LeftButton);
    } else if (how == QLatin1String("recovered")) {
        start();
    } else {
        bank = subjectBank;
        PublicData::setValue(QStringLiteral("Data/DBPath"), subjectDir);
        QVERIFY(QMetaObject::invokeMethod(before, "receiveCurrentDBPath", Q_ARG(QString, subjectDir)));
    }
    // The window rebuilt on the bank put in place.
    QTRY_VERIFY_WITH_TIMEOUT(!before && shown<MainWidget>(), 60000);
    QVERIFY(QSqlDatabase::database().databaseName().endsWith(bank));
    if (!left.isEmpty())
        QVERIFY(!sameFile(left, bank));

    QCOMPARE(heldBySecond(bank), QStringLiteral("refused"));
    const QString elsewhere = hardLinkIn(QStringLiteral("elsewhere"), bank);
    if (elsewhere.isEmpty())
        QSKIP(noHardLink);
    QCOMPARE(heldBySecond(elsewhere), QStringLiteral("refused"));
    if (!left.isEmpty())
        QCOMPARE(heldBySecond(left), QStringLiteral("held"));
}

// A restore that fails once the backup is in place puts the bank back by
// another rename: that file is the one held again.
void TestDamagedBankStart::bankPutBackByAFailedRestoreIsHeld()
{
    startOnASoundBank();
    installBackup(*userBackup);
    FailSyncAfterPlacing steps;
    BankFileSteps::setCurrent(&steps);
    const int restored = SqliteClass::instance()->restoreBackup(bankPath, false);
    BankFileSteps::setCurrent(nullptr);
    QCOMPARE(restored, -1);
    QVERIFY(steps.failed);
    QVERIFY(QSqlDatabase::database().isOpen());
    QCOMPARE(heldBySecond(bankPath), QStringLiteral("refused"));
    const QString elsewhere = hardLinkIn(QStringLiteral("elsewhere"), bankPath);
    if (elsewhere.isEmpty())
        QSKIP(noHardLink);
    QCOMPARE(heldBySecond(elsewhere), QStringLiteral("refused"));
}

// A start without its bank: the empty bank made in its place is held from
// before it has the bank's name, whatever name another program reaches it by.
void TestDamagedBankStart::missingBankMadeHeld()
{
    QVERIFY(QDir().mkpath(QStringLiteral("data")));
    AskBeforePlacing steps;
    BankFileSteps::setCurrent(&steps);
    start();
    BankFileSteps::setCurrent(nullptr);
    QTRY_VERIFY_WITH_TIMEOUT(shown<SelectSubjectsDialog>(), 20000);
    QVERIFY(QFileInfo(bankPath).isFile());
    QCOMPARE(heldBySecond(bankPath), QStringLiteral("refused"));
    QVERIFY(QFile::link(QFileInfo(QStringLiteral("data")).absoluteFilePath(), QStringLiteral("linked")));
    QCOMPARE(heldBySecond(QStringLiteral("linked/MedicalDB.db")), QStringLiteral("refused"));
    QCOMPARE(steps.said, QStringLiteral("refused"));
    const QString elsewhere = hardLinkIn(QStringLiteral("elsewhere"), bankPath);
    if (elsewhere.isEmpty())
        QSKIP(noHardLink);
    QCOMPARE(heldBySecond(elsewhere), QStringLiteral("refused"));
}

void TestDamagedBankStart::missingBankNotMadeWhereItCannotBePlaced_data()
{
    QTest::addColumn<QString>("obstacle");
    QTest::addColumn<bool>("running"); // else at the start: the bank deleted, the backup dialog's restore refused
    QTest::newRow("a folder under the name the empty bank is made by") << "folder" << false;
    QTest::newRow("a file left under that name that cannot be removed") << "unremovable" << false;
    QTest::newRow("the empty bank's rename into place fails") << "rename" << false;
    QTest::newRow("a folder under that name, the backup dialog's reopen") << "folder" << true;
}

// The bank is missing and the empty bank for it cannot be made and put in
// place: nothing is made in its stead, not by the engine either, the user
// hears that the bank cannot be opened, and the folder stays held, so that a
// second program by a linked folder makes nothing there either.
void TestDamagedBankStart::missingBankNotMadeWhereItCannotBePlaced()
{
    QFETCH(QString, obstacle);
    QFETCH(bool, running);
    QPointer<MainWidget> window;
    if (running) {
        startOnASoundBank();
        window = shown<MainWidget>();
        // Its subject not known without the bank: the restore is refused.
        installBackup(*userBackup);
        QVERIFY(QFile::remove(bankPath));
    }
    QVERIFY(QDir().mkpath(QStringLiteral("data")));
    const QString staged = bankPath + QStringLiteral(".part");
    std::unique_ptr<FailStep> steps;
    if (obstacle == QLatin1String("folder")) {
        QVERIFY(QDir().mkpath(staged + QStringLiteral("/inside")));
    } else if (obstacle == QLatin1String("unremovable")) {
        QFile left(staged);
        QVERIFY(left.open(QIODevice::WriteOnly));
        steps = std::make_unique<FailStep>(BankFileSteps::Kind::Remove, staged, EPERM);
    } else {
        steps = std::make_unique<FailStep>(BankFileSteps::Kind::Rename, staged, EIO);
    }
    BankFileSteps::setCurrent(steps.get());
    if (running) {
        ConfigDialog *dialog = restoreInTheBackupDialog(window);
        QVERIFY(dialog);
        QCOMPARE(textOf(dialog, "label_text"), QStringLiteral("还原失败,题库无法打开,请重新启动本程序."));
    } else {
        start();
    }
    BankFileSteps::setCurrent(nullptr);
    if (!running) {
        QTRY_VERIFY_WITH_TIMEOUT(shown<SelectSubjectsDialog>(), 20000);
        catalogueShown();
    }
    QVERIFY(!QFileInfo::exists(bankPath));
    QVERIFY(!QSqlDatabase::database(QLatin1String(QSqlDatabase::defaultConnection), false).isOpen());
    QVERIFY(QFile::link(QFileInfo(QStringLiteral("data")).absoluteFilePath(), QStringLiteral("linked")));
    QCOMPARE(heldBySecond(QStringLiteral("linked/MedicalDB.db")), QStringLiteral("refused"));
    QVERIFY(!QFileInfo::exists(bankPath));
}

void TestDamagedBankStart::bankGoneUnderTheProgramIsHeldOnceOpenedAgain_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("gone"); // what became of the bank under the running program
    QTest::addColumn<bool>("restored"); // else the restore is refused, the subject not known
    QTest::newRow("start's offered restore, the bank deleted meanwhile") << "restore offered" << "deleted" << true;
    QTest::newRow("start's offered restore, the bank moved meanwhile") << "restore offered" << "moved" << true;
    // The reopen after it makes an empty bank in the bank's place.
    QTest::newRow("backup dialog's restore, the bank deleted") << "restore" << "deleted" << false;
    QTest::newRow("backup dialog's restore, the bank moved") << "restore" << "moved" << false;
    // A copy kept beside the bank tells its subject.
    QTest::newRow("backup dialog's restore, the bank deleted, a copy beside") << "restore" << "deleted" << true;
}

// The bank goes away under the running program (moved or deleted by the
// user or a tool): the bank a restore puts in its place, or the empty one
// the reopen after a refused restore makes there, is held from the moment it
// has the bank's name; the file that went is let go.
void TestDamagedBankStart::bankGoneUnderTheProgramIsHeldOnceOpenedAgain()
{
    QFETCH(QString, how);
    QFETCH(QString, gone);
    QFETCH(bool, restored);
    QPointer<MainWidget> before;
    if (how == QLatin1String("restore offered")) {
        installDamagedBank(QStringLiteral("settings"));
        installBackup(*userBackup);
        start();
        QVERIFY(offer());
    } else {
        startOnASoundBank();
        before = shown<MainWidget>();
        installBackup(*userBackup);
        if (restored)
            QVERIFY(copyInto(*userBackup, QStringLiteral("data/MedicalDB.db.20240101-000000.bak")));
    }
    const QString moved = QStringLiteral("elsewhere/MedicalDB.db");
    if (gone == QLatin1String("moved"))
        QVERIFY(QDir().mkpath(QStringLiteral("elsewhere")) && QFile::rename(bankPath, moved));
    else
        QVERIFY(QFile::remove(bankPath));

    AskAfterPlacing steps;
    BankFileSteps::setCurrent(&steps);
    if (how == QLatin1String("restore offered")) {
        QTest::mouseClick(offer()->findChild<QPushButton *>(QStringLiteral("pushButton_save")), Qt::LeftButton);
    } else {
        ConfigDialog *dialog = restoreInTheBackupDialog(before);
        QVERIFY(dialog);
        // The empty bank made in its place holds nothing of the subject.
        if (!restored)
            QCOMPARE(textOf(dialog, "label_text"), QStringLiteral("还原失败,题库无法打开,请重新启动本程序."));
    }
    BankFileSteps::setCurrent(nullptr);
    if (restored) {
        QCOMPARE(steps.said, QStringLiteral("refused"));
        QTRY_VERIFY_WITH_TIMEOUT(!before && shown<MainWidget>(), 60000);
        QCOMPARE(answerOf1001(), QStringLiteral("E"));
    }
    QVERIFY(QSqlDatabase::database().isOpen());
    QVERIFY(QSqlDatabase::database().databaseName().endsWith(bankPath));

    QCOMPARE(heldBySecond(bankPath), QStringLiteral("refused"));
    QVERIFY(QFile::link(QFileInfo(QStringLiteral("data")).absoluteFilePath(), QStringLiteral("linked")));
    QCOMPARE(heldBySecond(QStringLiteral("linked/MedicalDB.db")), QStringLiteral("refused"));
    if (gone == QLatin1String("moved"))
        QCOMPARE(heldBySecond(moved), QStringLiteral("held"));
}

void TestDamagedBankStart::refusedRestoreOpensNothing_data()
{
    QTest::addColumn<bool>("fromDialog"); // else the store's restore itself
    QTest::newRow("restore") << false;
    QTest::newRow("restore from the backup dialog") << true;
}

// Another program has put a bank of its own in this one's place and holds
// it: a restore here is refused, and the store opens nothing of that bank,
// neither on the swap's way back nor by the dialog after it.
void TestDamagedBankStart::refusedRestoreOpensNothing()
{
    QFETCH(bool, fromDialog);
    startOnASoundBank();
    MainWidget *window = shown<MainWidget>();
    installBackup(*userBackup);
    QVERIFY(copyInto(*delivered, QStringLiteral("data/theirs.db")));
    QCOMPARE(std::rename("data/theirs.db", "data/MedicalDB.db"), 0);
    SecondProgram other({QLatin1String(holdBankArgument), QFileInfo(bankPath).absoluteFilePath()});
    QVERIFY(other.waitForLine(QStringLiteral("held")));
    const QByteArray theirs = bytesOf(bankPath);

    if (fromDialog) {
        ConfigDialog *dialog = restoreInTheBackupDialog(window);
        QVERIFY(dialog);
        QCOMPARE(textOf(dialog, "label_text"), QStringLiteral("还原失败,题库已在另一个程序中打开."));
    } else {
        QCOMPARE(SqliteClass::instance()->restoreBackup(bankPath, false), -1);
    }
    QVERIFY(SqliteClass::instance()->lastErrorText().contains(QStringLiteral("已在另一个程序中打开")));
    QVERIFY(!QSqlDatabase::database(QLatin1String(QSqlDatabase::defaultConnection), false).isOpen());
    QCOMPARE(bytesOf(bankPath), theirs);
    QCOMPARE(other.end(), 0);
}

// Another program puts a file in the open bank's place (a restore of its
// own): the program's writes go nowhere, and the user hears why.
void TestDamagedBankStart::writeAfterTheBankFileWasReplacedToldSo()
{
    // The home page's reads are over before the file goes.
    startOnASoundBank();
    QVERIFY(copyInto(*userBackup, QStringLiteral("data/restored.db")));
    QCOMPARE(std::rename("data/restored.db", "data/MedicalDB.db"), 0);
    SqliteClass *store = SqliteClass::instance();
    QCOMPARE(store->saveNote(1001, QStringLiteral("笔记")), -1);
    const QString told = QStringLiteral("记录无法保存(题库文件已被其他程序替换或删除),请重新启动本程序.");
    QTRY_VERIFY_WITH_TIMEOUT(boxShowing(QRegularExpression(QRegularExpression::anchoredPattern(QRegularExpression::escape(told)))), 20000);
    // Not a passing cause: later writes fail as well.
    QCOMPARE(store->setFavourite(1001, 0), -1);
}

void TestDamagedBankStart::unkeptWorkToldAfterAKeptWrite_data()
{
    QTest::addColumn<QString>("work");
    QTest::addColumn<QString>("column"); // where question 1017 keeps it
    QTest::newRow("note") << "note" << "userNote";
    QTest::newRow("favourite") << "favourite" << "userFav";
    QTest::newRow("answer") << "answer" << "userAnswer";
}

// Another tool holds the bank while the user works on a question, lets go,
// and holds it again: each time the work is not kept the user hears it,
// also after work that was kept; a note stays in its editor meanwhile.
void TestDamagedBankStart::unkeptWorkToldAfterAKeptWrite()
{
    QFETCH(QString, work);
    QFETCH(QString, column);
    startOnASoundBank();
    QuestionCellForm *cell = practiceCell(shown<MainWidget>());
    QVERIFY(cell);
    const auto stored = [&column] {
        return sqlRow(QStringLiteral("select %1 from tQue where queId = 1017").arg(column)).value(0);
    };

    for (const bool second : {false, true}) {
        const QString wanted = second ? QStringLiteral("第二次") : QStringLiteral("第一次");
        const QString before = stored();
        // What the user does twice: under the lock, then once it is gone.
        std::function<void()> act;
        if (work == QLatin1String("note")) {
            buttonOf(cell, "pushButton_note")->click();
            NoteDialog *editor = shown<NoteDialog>();
            QVERIFY(editor);
            editor->findChild<QTextEdit *>(QStringLiteral("textEdit"))->setPlainText(wanted);
            act = [editor] { QTest::mouseClick(buttonOf(editor, "pushButton_save"), Qt::LeftButton); };
        } else if (work == QLatin1String("favourite")) {
            act = [cell] { QTest::mouseClick(buttonOf(cell, "pushButton_mark"), Qt::LeftButton); };
        } else {
            act = [cell, second] { chooseOption(cell, second ? 2 : 0); };
        }

        SecondProgram holder(BankLockHolder::arguments(bankPath));
        QVERIFY(holder.waitForLine(QStringLiteral("held")));
        act();
        QTRY_VERIFY2_WITH_TIMEOUT(shown<MyMessageBox>(), qPrintable(wanted), 20000);
        MyMessageBox *notice = shown<MyMessageBox>();
        QCOMPARE(textOf(notice, "label_message"), toldBusyWrite);
        QTest::mouseClick(buttonOf(notice, "pushButton_save"), Qt::LeftButton);
        QCOMPARE(holder.end(), 0);
        QCOMPARE(stored(), before);
        if (work == QLatin1String("note")) {
            // Not lost with its editor: saved again from it.
            NoteDialog *editor = shown<NoteDialog>();
            QVERIFY(editor);
            QCOMPARE(editor->findChild<QTextEdit *>(QStringLiteral("textEdit"))->toPlainText(), wanted);
            QCOMPARE(textOf(cell, "pushButton_note"), second ? QStringLiteral("已有笔记") : QStringLiteral("添加笔记"));
        }

        act();
        QCoreApplication::processEvents();
        QVERIFY(!shown<MyMessageBox>());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!shown<NoteDialog>());
        if (work == QLatin1String("note"))
            QCOMPARE(stored(), wanted);
        else if (work == QLatin1String("favourite"))
            QCOMPARE(stored(), second ? QStringLiteral("0") : QStringLiteral("1"));
        else
            QCOMPARE(stored(), second ? QStringLiteral("C") : QStringLiteral("A"));
    }
}

// Another tool holds the bank's lock through the start: the welcome screen
// is up all the while the start waits for it, and goes once the notice is up,
// so that nothing hides the notice.
void TestDamagedBankStart::welcomeUpUntilTheBusyNotice()
{
    QVERIFY(QDir().mkpath(QStringLiteral("data")));
    QVERIFY(copyInto(*userBackup, bankPath));
    SecondProgram holder(BankLockHolder::arguments(bankPath));
    QVERIFY(holder.waitForLine(QStringLiteral("held")));
    StartWatch watch;
    qApp->installEventFilter(&watch);

    start();
    qApp->removeEventFilter(&watch);
    // Up before the open began to wait for the lock, and still up when the notice came.
    QCOMPARE(watch.bankOpenAtWelcome, std::optional<bool>(false));
    QCOMPARE(watch.welcomeUpAtNotice, std::optional<bool>(true));
    auto *notice = shown<MyMessageBox>();
    QVERIFY(notice);
    QCOMPARE(notice->findChild<QLabel *>(QStringLiteral("label_message"))->text(), busy);
    QVERIFY(!shown<WelcomeWidget>());
    QVERIFY(!shown<MainWidget>());
    QCOMPARE(holder.end(), 0);
}

// The whole-bank check's offer was closed; then the user opens a set whose
// questions lie on a damaged page: the practice page says so, with the ways
// out, rather than showing the set's total over no questions.
void TestDamagedBankStart::chapterOnADamagedPageAfterTheOfferDismissed()
{
    QVERIFY(QDir().mkpath(QStringLiteral("data")));
    FixtureBank damaged;
    // The filler's questions join 药代练习一, the first set the page lists.
    damaged.addSql(FixtureBank::pageFillingSql(QStringLiteral("tQue")))
        .addSql(QStringLiteral("INSERT INTO tCateList (cateListId, cateId, queTypeId, publicQueText, ord) "
                               "VALUES (9999, 211, 1, '', 3);"));
    QVERIFY2(damaged.open() && damaged.damageMiddlePage(QStringLiteral("tQue")), qPrintable(damaged.error()));
    QVERIFY(copyInto(damaged, bankPath));
    installBackup(*userBackup);

    start();
    QTRY_VERIFY_WITH_TIMEOUT(shown<MainWidget>(), 20000);
    QTRY_VERIFY_WITH_TIMEOUT(offerInTheWindow(), 20000);
    QTest::mouseClick(offerInTheWindow()->findChild<QPushButton *>(QStringLiteral("pushButton_exit")), Qt::LeftButton);
    MainWidget *window = shown<MainWidget>();
    ExamCellForm *set = openQuestionBank(window);
    QVERIFY(set);
    QCOMPARE(set->title(), QStringLiteral("药代练习一"));
    // The set's counts read: only its questions' own page is damaged.
    QCOMPARE(set->totalText(), QStringLiteral("602"));
    QVERIFY(shownNotice().isEmpty());

    QTest::mouseClick(set->findChild<QPushButton *>(QStringLiteral("pushButton_learn")), Qt::LeftButton);
    auto *practice = window->findChild<SingleQuestionModelFrom *>();
    QVERIFY(practice);
    QTRY_COMPARE_WITH_TIMEOUT(shownNotice(), bankDamagedText(), 20000);
    QCOMPARE(practice->findChild<QLayout *>(QStringLiteral("verticalLayout_add"))->count(), 0);
}

// Back from practising a set while another tool holds the bank: the set's
// row shows no counts from before the practice, the page tells of the busy
// bank, and reads the counts again once the tool has let go.
void TestDamagedBankStart::questionBankUnderTheLockShowsNoOldCounts()
{
    startOnASoundBank();
    MainWidget *window = shown<MainWidget>();
    ExamCellForm *set = openQuestionBank(window);
    QVERIFY(set);
    QCOMPARE(set->title(), QStringLiteral("药代练习一"));
    QCOMPARE(set->doneCount(), 1);
    QCOMPARE(set->rightCount(), 1);

    QTest::mouseClick(set->findChild<QPushButton *>(QStringLiteral("pushButton_learn")), Qt::LeftButton);
    auto *practice = window->findChild<SingleQuestionModelFrom *>();
    QVERIFY(practice);
    QTRY_VERIFY_WITH_TIMEOUT(practice->findChild<DataToUiThreadClass *>()->isFinished(), 20000);
    // Practised: the other question of the set answered wrongly.
    QCOMPARE(SqliteClass::instance()->recordAnswer(1019, QStringLiteral("B"), QStringLiteral("2"), QStringLiteral("001")), 0);
    SecondProgram holder(BankLockHolder::arguments(bankPath));
    QVERIFY(holder.waitForLine(QStringLiteral("held")));
    QTest::mouseClick(practice->findChild<QPushButton *>(QStringLiteral("pushButton_return")), Qt::LeftButton);

    // While the page waits for the bank, and once it gave up.
    set = firstSetRow(window);
    QVERIFY(set);
    for (const char *ring : {"progressBar_learn_2", "progressBar_true_2"})
        QVERIFY2(!ringShowsFigure(set->findChild<CRoundProcessBar *>(QLatin1String(ring))), ring);
    QVERIFY(set->lastTimeText().isEmpty());
    QTRY_COMPARE_WITH_TIMEOUT(shownNotice(), bankBusyRetryText(), 20000);
    set = firstSetRow(window);
    QVERIFY(!set || !ringShowsFigure(set->findChild<CRoundProcessBar *>(QStringLiteral("progressBar_learn_2"))));

    QCOMPARE(holder.end(), 0);
    shownNoticeBox()->close();
    set = openQuestionBank(window);
    QVERIFY(set);
    QTRY_COMPARE_WITH_TIMEOUT(set->doneCount(), 2, 20000);
    QCOMPARE(set->rightCount(), 1);
}

int main(int argc, char *argv[])
{
    if (argc > 2 && qstrcmp(argv[1], holdBankArgument) == 0) {
        QCoreApplication app(argc, argv);
        return holdBank(QString::fromLocal8Bit(argv[2]));
    }
    if (argc > 2 && qstrcmp(argv[1], takeFolderArgument) == 0) {
        QCoreApplication app(argc, argv);
        return takeFolder(QString::fromLocal8Bit(argv[2]));
    }
    if (BankLockHolder::isHolder(argc, argv))
        return BankLockHolder::run(argc, argv);
    QTEST_MAIN_IMPL(TestDamagedBankStart)
}
#include "tst_damagedbankstart.moc"
