// The data repair against the local web service: a user's bank merged with a
// changed package and swapped in, the request it sends, and every way it can
// fail leaving the user's files byte-identical and the store on the live bank.
#include "FixtureBank.h"
#include "DataRecoveryWidget.h"
#include "LocalWebService.h"
#include "LogCapture.h"
#include "Resources.h"
#include "ServiceReply.h"
#include "Skin.h"
#include "SqlRow.h"
#include "SqliteClass.h"
#include "SubjectPackage.h"
#include "TempWorkDir.h"
#include "TestZip.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSemaphore>
#include <QtTest>

#include <csignal>
#include <functional>
#include <memory>
#include <sys/resource.h>

namespace {

// Tests the data-repair dialog by running it against a LocalWebService that serves subject
// packages built from FixtureBank databases. For each test, init makes a fresh work folder, copies
// the user's bank into data, opens the SqliteClass store on that copy and starts the service;
// cleanup tears these down again. A test clicks the start button, then waits on the button's text
// or on sendDataRecovery. It then checks the status label, the requests the service saw, and the
// files and rows left behind. Fault rows set up the service, the file system or a process limit
// before the click, and afterwards require the user's bank, backup and images unchanged and the
// store still writable on the live bank.
const QString addressPath = QStringLiteral("/mobi/verDb.php");
const QString packagePath = QStringLiteral("/pkg/installnew_blx.zip");
// The phrase every openDatabase call here is given, taken from FixtureBank so the store and the
// fixture banks use the same one.
const QString phrase = QString::fromLatin1(FixtureBank::builtinPhrase());
// Relative paths: each test reaches the user's bank and backup through them, inside the data
// folder that init copies the user's bank into.
const QString bankFile = QStringLiteral("data/MedicalDB.db");
const QString backupFile = QStringLiteral("data/BKMedicalDB.db");

// A package's bank holds none of anybody's work.
const QString noUserWork = QStringLiteral(
    "UPDATE tQue SET userStatus = '0', userAnswer = NULL, userTime = NULL, userFav = '0', userNote = NULL;"
    "DELETE FROM tQueLog;"
    "DELETE FROM ConfigTable;");

// The package's bank: one question gone, one new, one text changed, a new
// image.
const QString newBankChanges = QStringLiteral(
    "DELETE FROM tQue WHERE queId = 1009;"
    "INSERT INTO tQue (queId, cateListId, queText, answer, prompt, IsDel, ord, queCode, modTime, userStatus)"
    " VALUES (1030, 101, '新增的题目', 'C', NULL, '0', 2, 'T1030', '2024-01-01 00:00:00', '0');"
    "UPDATE tQue SET queText = '慢性阻塞性肺疾病最主要的危险因素是（新版）' WHERE queId = 1001;"
    "UPDATE sysConfig SET value = 'pkg' WHERE key = 'bankVersion';") + noUserWork;

// A thousand questions more, 800 of them answered, some with a note or a
// favourite.
const QString manyAnswers = QStringLiteral(
    "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1000) "
    "INSERT INTO tQue (queId, cateListId, queText, answer, IsDel, ord, userStatus, userAnswer, userTime, userFav,"
    " userNote) "
    "SELECT 20000 + i, 101, '第' || i || '题' || hex(zeroblob(60)), 'A', '0', 100 + i,"
    " CASE WHEN i <= 800 THEN '1' ELSE '0' END, CASE WHEN i <= 800 THEN 'A' END,"
    " CASE WHEN i <= 800 THEN printf('2024-01-01 %02d:%02d:00', i / 60, i % 60) END,"
    " CASE WHEN i % 7 = 0 THEN '1' ELSE '0' END, CASE WHEN i % 9 = 0 THEN '笔记' || i END FROM n;");

// The second subject, with the user's work.
const QString otherSubject = QStringLiteral(
    "UPDATE sysConfig SET value = '2202', memo = '内科学' WHERE key = 'sysTypeISN';");

// The user's bank: the fixture's answers, favourites, notes, exam date and
// exam records, a note of the user's own, and a table that makes it larger
// than the package (for the full disk during the work copy).
const QString userWork = QStringLiteral(
    "UPDATE tQue SET userNote = '我的笔记', userFav = '1' WHERE queId = 1002;"
    "CREATE TABLE userPadding (b BLOB);"
    "INSERT INTO userPadding VALUES (randomblob(800000));");

// Damages the middle leaf of the table's rows.
std::function<bool(FixtureBank &)> middlePageOf(const QString &table)
{
    // Only the table name is captured; the bank is handed in when the damage runs, and
    // damageMiddlePage's result becomes the caller's success flag.
    return [table](FixtureBank &bank) { return bank.damageMiddlePage(table); };
}

QByteArray bytesOf(const QString &path)
{
    QFile file(path);
    // A missing or unreadable file reads as the marker "<absent>", so two absent files compare
    // equal while an absent file and a present one differ; repairs relies on this when there is no
    // backup.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<absent>");
}

bool copyTree(const QString &from, const QString &to)
{
    // mkpath also succeeds when the folder already exists, so copying into an existing folder is
    // allowed.
    if (!QDir().mkpath(to))
        return false;
    for (const QFileInfo &entry : QDir(from).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot)) {
        const QString target = to + QLatin1Char('/') + entry.fileName();
        // Recurses into folders and stops at the first failure, leaving whatever was copied so
        // far; QFile::copy does not overwrite, so an existing target file also counts as a
        // failure.
        if (entry.isDir() ? !copyTree(entry.filePath(), target) : !QFile::copy(entry.filePath(), target))
            return false;
    }
    return true;
}

QByteArray zipBytes(const QList<TestZipEntry> &list)
{
    // The temporary folder and the zip inside it are removed when the function returns, so the
    // bytes are read while they still exist.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("p.zip"));
    QString error;
    // A failed write is only warned about; the caller then gets whatever bytesOf finds at the
    // path.
    if (!writeTestZip(path, list, &error))
        qWarning("%s", qPrintable(error));
    return bytesOf(path);
}

QByteArray packageOf(FixtureBank &bank)
{
    // The bank is built when it is opened; on failure an empty array is returned, which a fault
    // row would then serve as an empty body.
    if (!bank.open()) {
        qWarning("%s", qPrintable(bank.error()));
        return QByteArray();
    }
    QTemporaryDir dir;
    QString error;
    // Same lifetime rule as zipBytes: the zip is read before the temporary folder goes.
    if (!makeSubjectPackage(bank.path(), dir.filePath(QStringLiteral("p.zip")), &error))
        qWarning("%s", qPrintable(error));
    return bytesOf(dir.filePath(QStringLiteral("p.zip")));
}

// Every text label_text shows once the event that set it has been handled.
class StatusRecorder : public QObject
{
public:
    StatusRecorder(QLabel *label, QProgressBar *bar)
        : label(label), bar(bar)
    {
        // Installed on the application, eventFilter runs for every event any object receives, so a
        // change of the label or the bar is noticed at the next event after it.
        qApp->installEventFilter(this);
    }
    // Destruction also removes the filter, for paths that leave without calling stop.
    ~StatusRecorder() override { stop(); }
    // Before the widgets go: a filter would see them half destroyed.
    void stop() { qApp->removeEventFilter(this); }

    // Distinct label texts in the order seen; a text is appended only when it differs from the
    // previous one, so repeats fold but a text that comes back after another is listed again.
    QStringList texts;
    // The bar's values, folded the same way as texts.
    QList<int> values;

protected:
    bool eventFilter(QObject *, QEvent *) override
    {
        if (texts.isEmpty() || texts.last() != label->text())
            texts << label->text();
        if (values.isEmpty() || values.last() != bar->value())
            values << bar->value();
        // Returning false lets every event through: the recorder only watches.
        return false;
    }

private:
    // Not owned; both widgets belong to the dialog, which is why stop has to run before the dialog
    // is destroyed.
    QLabel *label;
    QProgressBar *bar;
};

} // namespace

// QTEST_MAIN runs this object's private slots as the test functions: initTestCase builds the
// fixture banks and package zips once, and init and cleanup give each test a fresh work folder,
// store, service and log capture.
class TestDataRecoveryWidget : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void form();
    void skin_data();
    void skin();
    void repairs_data();
    void repairs();
    void addressQuery_data();
    void addressQuery();
    void faults_data();
    void faults();
    void secondClickWhileTheRequestIsOut();
    void noClosingDuringTheMerge();
    void retryClearsTheWorkFolderFirst();
    void damagedBankGivesTheReadableWorkBack();
    void damagedAnswerLogToldUncounted();
    void damagedQuestionTreeGivesEveryAnswerBack();
    void earlierRepairsBankKeptWhileTheBankIsDamaged_data();
    void earlierRepairsBankKeptWhileTheBankIsDamaged();
    void anotherSubjectGetsNothingOfTheRepair_data();
    void anotherSubjectGetsNothingOfTheRepair();
    void statusWithoutADotGetsThePercentage();

private:
    void openDialog();
    void click();
    QPushButton *startButton() const;
    QString status() const;
    QProgressBar *bar() const;
    // Waits until the run has ended in failure.
    bool waitForFailure();
    // Waits until the run has ended either way.
    bool waitForEnd();
    // Puts the user's bank with moreSql, written with pages of pageSize
    // bytes (0: the engine's) and then damaged, in place of the open one, and
    // serves the package of the same questions without anybody's work. The
    // damaged bank's bytes, empty on failure.
    QByteArray putDamagedBank(const QString &moreSql, const std::function<bool(FixtureBank &)> &damage,
                              int pageSize = 0);
    // Runs the repair to its end and closes the dialog, which asks for the
    // rebuild then: false when a step of it went otherwise.
    bool repairTelling(const QString &told);

    // Recreated by init and released last in cleanup, after the store and the service that use its
    // files are gone.
    std::unique_ptr<TempWorkDir> workDir;
    // Listens afresh for each test; init puts its host into the environment, where the dialog
    // looks for the service.
    std::unique_ptr<LocalWebService> service;
    // Recreated per test, so log checks see only the lines of the current test.
    std::unique_ptr<LogCapture> log;
    // Built once: the fixture plus userWork. Its folder is copied into data before each test.
    std::unique_ptr<FixtureBank> user;
    // The package's bank: the fixture with newBankChanges and an extra image, zipped into
    // packageZip.
    std::unique_ptr<FixtureBank> fresh;
    // A second subject with the user's work and its package, served as "nkx".
    std::unique_ptr<FixtureBank> other;
    // Holds both package zips for the whole run.
    QTemporaryDir packages;
    QString packageZip;
    QString otherZip;
    // The user's bank exactly as init copied it in. Fault tests compare against it for
    // "unchanged", and a successful repair must keep it as OldMedicalDB.db.
    QByteArray userBytes;
    // A QPointer because the dialog deletes itself on close; it turns null once the deferred
    // delete has run, which tests check with !dialog.
    QPointer<DataRecoveryWidget> dialog;
};

void TestDataRecoveryWidget::initTestCase()
{
    initResources();
    user = std::make_unique<FixtureBank>();
    user->addSql(userWork);
    QVERIFY2(user->open(), qPrintable(user->error()));
    fresh = std::make_unique<FixtureBank>();
    fresh->addSql(newBankChanges).addImage(QStringLiteral("new.png"), 60);
    QVERIFY2(fresh->open(), qPrintable(fresh->error()));
    packageZip = packages.filePath(QStringLiteral("blx.zip"));
    QString error;
    QVERIFY2(makeSubjectPackage(fresh->path(), packageZip, &error), qPrintable(error));
    // The full-disk row sets a file-size limit of (package + bank) / 2, which lies between the two
    // sizes only if the bank is much larger; with a margin above 200000 bytes the limit is over
    // 100000 bytes above the package and below the bank. userWork's 800000 random bytes provide
    // that margin.
    QVERIFY(QFileInfo(user->filePath()).size() > QFileInfo(packageZip).size() + 200000);
    other = std::make_unique<FixtureBank>();
    // The same user work under subject 2202, so its package belongs to a different subject than
    // the blx package served for 1101.
    other->addSql(userWork).addSql(otherSubject);
    QVERIFY2(other->open(), qPrintable(other->error()));
    otherZip = packages.filePath(QStringLiteral("nkx.zip"));
    QVERIFY2(makeSubjectPackage(other->path(), otherZip, &error), qPrintable(error));
}

void TestDataRecoveryWidget::init()
{
    // An ini text that sets DBPath to data, the folder the user's bank is copied to next.
    workDir = std::make_unique<TempWorkDir>("[Data]\nDBPath=data\n");
    QVERIFY(copyTree(user->path(), QStringLiteral("data")));
    // Read right after the copy, so it is exactly what a failed repair must leave behind.
    userBytes = bytesOf(bankFile);
    // 2 is the result expected for a usable bank, here and in putDamagedBank.
    QCOMPARE(SqliteClass::instance()->openDatabase(QStringLiteral("data"), phrase, 0), 2);
    service = std::make_unique<LocalWebService>();
    QVERIFY(service->listen());
    // Set after listen has chosen the host; the dialog reads the service address from this
    // environment variable.
    qputenv("VELMORA_SERVICE_HOST", service->host().toUtf8());
    // The keys of the fixture bank (sysTypeGoods "A", sysTypeISN "1101").
    service->addPackage(QStringLiteral("blx"), packageZip, QStringLiteral("病理学"), QStringLiteral("A"),
                        QStringLiteral("10"));
    // Created last, so it captures only what the test itself logs.
    log = std::make_unique<LogCapture>();
}

void TestDataRecoveryWidget::cleanup()
{
    // The limits are static in ServiceReply, so any timeout or rate a fault row tightened is
    // undone before the next test.
    ServiceReply::resetLimits();
    // Deleting a null QPointer does nothing, so tests that already closed the dialog also pass
    // through here.
    delete dialog;
    // Runs pending deleteLater calls, such as one from a dialog that closed itself, before the
    // store is deleted.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Deleting the singleton closes the bank, so the next init opens a new store on the new copy;
    // it also ends the connections tests made to its signals.
    delete SqliteClass::instance();
    log.reset();
    service.reset();
    workDir.reset();
}

void TestDataRecoveryWidget::openDialog()
{
    // Has no parent: it is freed by WA_DeleteOnClose when it closes, or by cleanup.
    dialog = new DataRecoveryWidget;
    // A skin text is four comma-separated components, like the pink row of skin_data.
    dialog->setSkinColor(QStringLiteral("80,153,2,255"));
    dialog->show();
}

void TestDataRecoveryWidget::click()
{
    QTest::mouseClick(startButton(), Qt::LeftButton);
}

QPushButton *TestDataRecoveryWidget::startButton() const
{
    // Looked up by object name on every call, so the helpers always act on the current dialog.
    return dialog->findChild<QPushButton *>(QStringLiteral("pushButton_startdatarecovery"));
}

QString TestDataRecoveryWidget::status() const
{
    return dialog->findChild<QLabel *>(QStringLiteral("label_text"))->text();
}

QProgressBar *TestDataRecoveryWidget::bar() const
{
    return dialog->findChild<QProgressBar *>(QStringLiteral("progressBar"));
}

bool TestDataRecoveryWidget::waitForFailure()
{
    // A failed run turns the start button's text into 重新尝试; 30 s bounds the wait.
    return QTest::qWaitFor([this] { return startButton()->text() == QStringLiteral("重新尝试"); }, 30000);
}

bool TestDataRecoveryWidget::waitForEnd()
{
    return QTest::qWaitFor(
        [this] {
            // 关闭 is shown after a run that ended well, so either text means the run is over;
            // damaged banks get 60 s.
            return startButton()->text() == QStringLiteral("重新尝试") || startButton()->text() == QStringLiteral("关闭");
        },
        60000);
}

void TestDataRecoveryWidget::form()
{
    openDialog();
    QCOMPARE(dialog->size(), QSize(477, 324));
    QCOMPARE(dialog->windowTitle(), QStringLiteral("数据修复"));
    // Masking off the window-type bits compares only the hint flags, whatever window type the
    // dialog has.
    QCOMPARE(dialog->windowFlags() & ~Qt::WindowType_Mask,
             Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint);
    QVERIFY(dialog->isModal());
    QVERIFY(dialog->testAttribute(Qt::WA_TranslucentBackground));
    QVERIFY(dialog->testAttribute(Qt::WA_DeleteOnClose));
    QCOMPARE(startButton()->text(), QStringLiteral("开始修复"));
    QCOMPARE(status(), QStringLiteral("数据修复后程序会自动重启,刷新数据."));
    QCOMPARE(dialog->findChild<QLabel *>(QStringLiteral("label_tip"))->text(),
             QStringLiteral("提示：数据修复中,请不要关闭程序,请等待..."));
    QCOMPARE(bar()->value(), 0);
    QVERIFY(!bar()->isTextVisible());
    // Opening asks nothing of the service.
    QVERIFY(service->requests().isEmpty());
    // The plain pushButton closes the dialog; because of WA_DeleteOnClose the object is gone once
    // deferred deletes are processed, which nulls the QPointer.
    QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("pushButton")), Qt::LeftButton);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!dialog);
}

void TestDataRecoveryWidget::skin_data()
{
    QTest::addColumn<QString>("skin");
    QTest::newRow("none") << QString();
    QTest::newRow("pink") << QStringLiteral("255,127,167,255");
}

void TestDataRecoveryWidget::skin()
{
    QFETCH(QString, skin);
    // Created without showing and without a skin, so the style sheets read next are the ones the
    // form starts with.
    dialog = new DataRecoveryWidget;
    const QString buttonForm = startButton()->styleSheet();
    const QString barForm = bar()->styleSheet();
    dialog->setSkinColor(skin);
    // An empty skin must leave both style sheets as they were; the default button style carries
    // rgb 95, 183, 3.
    if (skin.isEmpty()) {
        QCOMPARE(startButton()->styleSheet(), buttonForm);
        QCOMPARE(bar()->styleSheet(), barForm);
        QVERIFY(buttonForm.contains(QStringLiteral("95, 183, 3")));
        return;
    }
    QCOMPARE(startButton()->styleSheet(), skinButtonStyle(skin));
    // The skin text goes into rgb() as it stands, all four numbers included.
    QCOMPARE(bar()->styleSheet(),
             QStringLiteral("QProgressBar{ border:none; background-color: rgb(230, 230, 230); text-align:center;}"
                            " QProgressBar::chunk { background-color: rgb(255,127,167,255);}"));
}

void TestDataRecoveryWidget::repairs_data()
{
    QTest::addColumn<bool>("withBackup");
    QTest::newRow("with the user's backup") << true;
    QTest::newRow("without a backup") << false;
}

void TestDataRecoveryWidget::repairs()
{
    QFETCH(bool, withBackup);
    if (withBackup) {
        // A second fixture bank that differs only in bankVersion takes the backup's place, to show
        // the repair leaves an existing backup alone.
        FixtureBank older;
        older.addSql(QStringLiteral("UPDATE sysConfig SET value = 'backup' WHERE key = 'bankVersion';"));
        QVERIFY(older.open());
        QVERIFY(QFile::copy(older.filePath(), backupFile));
    }
    // Read after the optional copy. Without a backup it is "<absent>", so the later byte
    // comparison also holds in that case.
    const QByteArray backupBytes = bytesOf(backupFile);
    QStringList mergeTexts;
    // Collects each merge step's text as it is emitted, for the order check on the status texts.
    connect(SqliteClass::instance(), &SqliteClass::sendCopyTable, this,
            [&mergeTexts](int, int, const QString &text) { mergeTexts << text; });

    openDialog();
    // Installed before the click, so every status and bar change of the run is seen.
    StatusRecorder recorder(dialog->findChild<QLabel *>(QStringLiteral("label_text")), bar());
    QSignalSpy repaired(dialog.data(), &DataRecoveryWidget::sendDataRecovery);
    click();
    QVERIFY(repaired.wait(30000));
    // The filter goes while the label and bar still exist.
    recorder.stop();
    QCOMPARE(repaired.count(), 1);
    QCOMPARE(startButton()->text(), QStringLiteral("关闭"));
    QCOMPARE(status(), QStringLiteral("数据修复完成."));

    const QList<LocalWebService::Request> asked = service->requests(addressPath);
    QCOMPARE(asked.size(), 1);
    // Built from the fixture's sysTypeGoods A and sysTypeISN 1101: dir1 is the goods key, and dir2
    // is 10, the ISN without its first and last characters.
    QCOMPARE(asked.first().rawQuery, QByteArray("dir1=A&dir2=10"));
    QCOMPARE(service->requests(packagePath).size(), 1);

    // The texts in order.
    QStringList steps;
    for (const QString &text : recorder.texts) {
        // Each text is cut at its first '.', so one step shown with several percentages counts
        // once; e.g. "正在下载db数据包.45%" and "正在下载db数据包.80%" both give "正在下载db数据包".
        const QString step = text.section(QLatin1Char('.'), 0, 0);
        if (steps.isEmpty() || steps.last() != step)
            steps << step;
    }
    const QStringList wanted{QStringLiteral("正在下载db数据包"), mergeTexts.first().section(QLatin1Char('.'), 0, 0),
                             mergeTexts.last().section(QLatin1Char('.'), 0, 0)};
    // Each wanted step is searched from just after the previous match, which checks order and not
    // only presence: download first, then the first merge step, then the last.
    int at = -1;
    for (const QString &step : wanted) {
        const int found = steps.indexOf(step, at + 1);
        QVERIFY2(found > at, qPrintable(step + QStringLiteral(" in ") + steps.join(QLatin1Char('|'))));
        at = found;
    }
    // The bar went to the package's size with the download, then moved with the merge.
    const int downloaded = recorder.values.indexOf(int(QFileInfo(packageZip).size()));
    QVERIFY(downloaded >= 0);
    QVERIFY(recorder.values.size() > downloaded + 2);

    // The merged bank, with the store open on it.
    QVERIFY(QSqlDatabase::database().isOpen());
    QCOMPARE(sqlRow(QStringLiteral("select value from sysConfig where key = 'bankVersion'")),
             QStringList{QStringLiteral("pkg")});
    // Question 1001 takes the package's new text and keeps every user column from the user's bank.
    QCOMPARE(sqlRow(QStringLiteral("select queText, userStatus, userAnswer, userFav, userNote, userTime"
                                   " from tQue where queId = 1001")),
             (QStringList{QStringLiteral("慢性阻塞性肺疾病最主要的危险因素是（新版）"), QStringLiteral("1"),
                          QStringLiteral("B"), QStringLiteral("1"), QStringLiteral("It's 100% sure_1"),
                          QStringLiteral("2015-09-30 23:59:59")}));
    QCOMPARE(sqlRow(QStringLiteral("select userStatus, userAnswer, userFav, userNote from tQue where queId = 1002")),
             (QStringList{QStringLiteral("2"), QStringLiteral("A"), QStringLiteral("1"), QStringLiteral("我的笔记")}));
    // Question 1009, which the package dropped, stays in the merged bank marked deleted instead of
    // being removed.
    QCOMPARE(sqlRow(QStringLiteral("select IsDel from tQue where queId = 1009")), QStringList{QStringLiteral("1")});
    QCOMPARE(sqlRow(QStringLiteral("select queText from tQue where queId = 1030")),
             QStringList{QStringLiteral("新增的题目")});
    // The exam date, the exam report and the five answer-log rows can only come from the user's
    // bank, since noUserWork emptied them in the package.
    QCOMPARE(sqlRow(QStringLiteral("select V1 from ConfigTable where Key = 'ExamTime'")),
             QStringList{QStringLiteral("2016-09-10")});
    QCOMPARE(sqlRow(QStringLiteral("select V3 from ConfigTable where Key = '2'")),
             QStringList{QStringLiteral("<p>机考报告</p>")});
    QCOMPARE(sqlCount(QStringLiteral("select count(*) from tQueLog")), 5);
    // The package's new image is added and the user's existing image is kept.
    QCOMPARE(bytesOf(QStringLiteral("data/images/new.png")), bytesOf(fresh->imagesDir() + QStringLiteral("/new.png")));
    QCOMPARE(bytesOf(QStringLiteral("data/images/img50.png")), bytesOf(user->imagesDir() + QStringLiteral("/img50.png")));

    // The user's backup untouched, the bank as it was kept beside the bank.
    QCOMPARE(bytesOf(backupFile), backupBytes);
    // Without a backup, the repair must not create one.
    QCOMPARE(QFileInfo::exists(backupFile), withBackup);
    // The bank from before the repair is kept beside the bank in data, not in the DataRecovery
    // work folder.
    QCOMPARE(bytesOf(QStringLiteral("data/OldMedicalDB.db")), userBytes);
    QVERIFY(!QFileInfo::exists(QStringLiteral("DataRecovery/OldMedicalDB.db")));
    QVERIFY(log->contains(QStringLiteral("开始备份数据")));

    // A write goes to the merged bank.
    QCOMPARE(SqliteClass::instance()->saveNote(1030, QStringLiteral("新题笔记")), 0);
    QCOMPARE(sqlRow(QStringLiteral("select userNote from tQue where queId = 1030")),
             QStringList{QStringLiteral("新题笔记")});

    // "关闭" closes.
    click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!dialog);
}

void TestDataRecoveryWidget::addressQuery_data()
{
    QTest::addColumn<QString>("goods");
    QTest::addColumn<QString>("isn");
    QTest::addColumn<QString>("dir1");
    QTest::addColumn<QString>("dir2");
    // Each row pairs sysTypeGoods and sysTypeISN with the expected query. dir1 is the goods key as
    // it is; dir2 is the ISN with its first and last characters dropped, so 1101 gives 10 and 123
    // gives 2, while 12 or an empty ISN give an empty dir2.
    QTest::newRow("empty") << "A" << "" << "A" << "";
    QTest::newRow("two characters") << "A" << "12" << "A" << "";
    QTest::newRow("three characters") << "A" << "123" << "A" << "2";
    QTest::newRow("four characters") << "A" << "1101" << "A" << "10";
    // Space, + and non-ASCII text in the goods, and &, = and # in the ISN, must come back as
    // values of the two names, never as extra names or a fragment.
    QTest::newRow("query characters stay values") << "甲 乙+丙" << "x&y=z#" << "甲 乙+丙" << "&y=z";
}

void TestDataRecoveryWidget::addressQuery()
{
    QFETCH(QString, goods);
    QFETCH(QString, isn);
    QFETCH(QString, dir1);
    QFETCH(QString, dir2);
    SqliteClass *store = SqliteClass::instance();
    // Written to the live bank before the dialog is opened.
    QCOMPARE(store->updateSysConfig(QStringLiteral("sysTypeGoods"), goods), 0);
    QCOMPARE(store->updateSysConfig(QStringLiteral("sysTypeISN"), isn), 0);
    // An empty address reply ends the run at its first request, so only the address query is
    // exercised.
    service->setBody(addressPath, QByteArray());
    openDialog();
    click();
    QTRY_COMPARE_WITH_TIMEOUT(status(), QStringLiteral("没有获取到Json文件信息."), 20000);
    const QList<LocalWebService::Request> asked = service->requests(addressPath);
    QCOMPARE(asked.size(), 1);
    // Checks the names in order and that no other names appeared.
    QCOMPARE(asked.first().queryNames(), (QStringList{QStringLiteral("dir1"), QStringLiteral("dir2")}));
    QCOMPARE(asked.first().queryValue(QStringLiteral("dir1")), dir1);
    QCOMPARE(asked.first().queryValue(QStringLiteral("dir2")), dir2);
}

void TestDataRecoveryWidget::faults_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("text"); // "^" starts a pattern
    QTest::addColumn<QString>("logged");

    // The package's real bank, reused inside hand-built zips.
    const QByteArray bank = bytesOf(fresh->filePath());
    // A valid images.zip holding one folder entry and one file, for rows that must fail on
    // something else.
    const QByteArray images = zipBytes({{QStringLiteral("images/"), QByteArray()}, {QStringLiteral("images/x.png"), "x"}});
    // Expected for address replies that are not empty but unusable: an array, a number for
    // downlink, or HTML.
    const QString noFile = QStringLiteral("[Error]open:[DataRecovery/] fail.");
    // An empty reply gets a different status from an unusable one.
    QTest::newRow("empty reply") << "body" << addressPath << QByteArray() << "没有获取到Json文件信息." << "";
    QTest::newRow("a JSON array") << "body" << addressPath << QByteArray("[1]") << noFile << "";
    QTest::newRow("a number for downlink") << "body" << addressPath << QByteArray("{\"downlink\":5}") << noFile << "";
    QTest::newRow("no JSON") << "body" << addressPath << QByteArray("<html>维护中</html>") << noFile << "";
    // A silent service or an endless reply ends as a failed request.
    QTest::newRow("address never answered") << "silent" << addressPath << QByteArray() << "没有获取到Json文件信息." << "";
    QTest::newRow("address reply never ends") << "endless" << addressPath << QByteArray() << "没有获取到Json文件信息."
                                              << "";
    QTest::newRow("address trickles") << "trickle" << addressPath << QByteArray() << "没有获取到Json文件信息." << "";
    // A package request that times out is told 网络连接错误:5 and a 404 is told :203; a connection cut
    // halfway is matched by a pattern that accepts any code.
    QTest::newRow("package never answered") << "silent" << packagePath << QByteArray() << "网络连接错误:5" << "";
    QTest::newRow("package trickles") << "trickle" << packagePath << QByteArray() << "网络连接错误:5" << "";
    QTest::newRow("404") << "status" << packagePath << QByteArray() << "网络连接错误:203" << "";
    QTest::newRow("drop mid-body") << "drop" << packagePath << QByteArray() << "^网络连接错误:\\d+$" << "";
    // The remaining body rows serve a package that must fail while being unpacked, checked or
    // merged, with the last column's text in the log.
    QTest::newRow("HTML body") << "body" << packagePath << QByteArray("<html><body>维护中</body></html>")
                               << "解压zip包失败." << "no zip archive";
    // Entry names that leave their folder are refused at either zip level; the checks afterwards
    // also look for a stray x.
    QTest::newRow("../x in the package")
        << "body" << packagePath
        << zipBytes({{QStringLiteral("MedicalDB.db"), bank}, {QStringLiteral("../x"), "evil"}})
        << "解压zip包失败." << "leaves its folder";
    QTest::newRow("../x in images.zip")
        << "body" << packagePath
        << zipBytes({{QStringLiteral("MedicalDB.db"), bank},
                     {QStringLiteral("images.zip"), zipBytes({{QStringLiteral("../images/x.png"), "evil"}})}})
        << "解压zip包失败." << "leaves its folder";
    // A few kilobytes that say they unpack to 3 GiB: refused before writing.
    QTest::newRow("a bomb in images.zip")
        << "body" << packagePath
        << zipBytes({{QStringLiteral("MedicalDB.db"), bank},
                     {QStringLiteral("images.zip"),
                      zipBytes({{QStringLiteral("images/x.png"), QByteArray(4000, 'b'), false, qint64(3) << 30}})}})
        << "科目包过大或磁盘空间不足,无法修复." << "上限";
    QTest::newRow("no bank in the package")
        << "body" << packagePath << zipBytes({{QStringLiteral("images.zip"), images}}) << "解压zip包失败."
        << "缺少";
    // 16384 bytes of one letter are no database file, so the package's bank fails quick_check.
    QTest::newRow("package bank fails the check")
        << "body" << packagePath
        << zipBytes({{QStringLiteral("MedicalDB.db"), QByteArray(16384, 'g')}, {QStringLiteral("images.zip"), images}})
        << "解压zip包失败." << "quick_check";
    FixtureBank otherSubject;
    otherSubject.addSql(QStringLiteral("UPDATE sysConfig SET value = '2202' WHERE key = 'sysTypeISN';"));
    // A package of subject 2202, while the user's bank is 1101.
    QTest::newRow("package of another subject") << "body" << packagePath << packageOf(otherSubject)
                                                << "科目包不属于当前科目,不能修复." << "属于科目[2202]";
    FixtureBank noSettings;
    noSettings.addSql(QStringLiteral("DROP TABLE sysConfig;"));
    // A package with no sysConfig at all is also refused as not the current subject.
    QTest::newRow("package without a subject") << "body" << packagePath << packageOf(noSettings)
                                               << "科目包不属于当前科目,不能修复." << "sysConfig";
    // A column the user's file cannot take: ALTER TABLE refuses a default
    // that is no constant.
    FixtureBank unmergeable;
    unmergeable.addSql(QStringLiteral("DROP TABLE tQueOpt;"
                                      "CREATE TABLE tQueOpt (optId, optName, optText, queId,"
                                      " stamp TEXT DEFAULT CURRENT_TIMESTAMP);"));
    QTest::newRow("merge fails") << "body" << packagePath << packageOf(unmergeable) << "数据合并失败."
                                 << "数据合并失败:";
    // Tables whose names, pasted into the merge's statements, would name the
    // user's exam records and answer log: refused, and those stay.
    FixtureBank misfit;
    // The two tables' names differ from the user's only by a trailing space.
    misfit.addSql(newBankChanges
                  + QStringLiteral("CREATE TABLE \"ConfigTable \" (Key VARCHAR(50), V1 TEXT, V2 TEXT, V3 TEXT, V4 TEXT,"
                                   " V5 TEXT);"
                                   "CREATE TABLE \"tQueLog \" (queId INTEGER, type VARCHAR(3));"));
    QTest::newRow("package tables named like the user's")
        << "body" << packagePath << packageOf(misfit) << "数据合并失败." << "数据包与题库的结构不符";
    // A declared type goes into the merge's statement as it stands: this
    // one would refuse every answer from 2025 on.
    FixtureBank checked;
    checked.addSql(newBankChanges
                   + QStringLiteral("ALTER TABLE tQue ADD COLUMN zz"
                                    " \"TEXT CHECK(userTime IS NULL OR userTime < '2025-01-01')\";"));
    QTest::newRow("package column with a check")
        << "body" << packagePath << packageOf(checked) << "数据合并失败." << "的字段[zz]的类型[TEXT CHECK(";
    // Merged, it would mark every question of the user's deleted.
    FixtureBank noQuestions;
    noQuestions.addSql(QStringLiteral("DELETE FROM tQue;"));
    QTest::newRow("package without questions")
        << "body" << packagePath << packageOf(noQuestions) << "数据合并失败." << "表[tQue]中没有题目";
    // For this row, faults puts a plain file where data/images was.
    QTest::newRow("images cannot be copied") << "images" << QString() << QByteArray() << "拷贝覆盖图片失败."
                                             << "不是图片文件夹";
    // Something in the way of the old bank's place beside the bank.
    QTest::newRow("merged bank cannot be put in") << "swap" << QString() << QByteArray() << "替换数据库失败."
                                                  << "OldMedicalDB.db";
    // The file-size limit set in faults lets the package through but not a copy of the user's bank
    // written as MergedMedicalDB.db.
    QTest::newRow("full disk during the work copy") << "full" << QString() << QByteArray() << "备份数据库失败."
                                                    << "MergedMedicalDB.db";
}

void TestDataRecoveryWidget::faults()
{
    QFETCH(QString, fault);
    QFETCH(QString, path);
    QFETCH(QByteArray, body);
    QFETCH(QString, text);
    QFETCH(QString, logged);
    FixtureBank older;
    QVERIFY(older.open());
    QVERIFY(QFile::copy(older.filePath(), backupFile));
    const QByteArray backupBytes = bytesOf(backupFile);
    // One fault per row; rows with an empty path set theirs on the file system or the process
    // further down.
    if (fault == QLatin1String("body"))
        service->setBody(path, body);
    else if (fault == QLatin1String("status"))
        service->setStatus(path, 404);
    else if (fault == QLatin1String("drop"))
        service->setCloseAfter(path, QFileInfo(packageZip).size() / 2);
    else if (fault == QLatin1String("silent")) {
        // The wait for a reply that never comes is cut to one second; cleanup resets it.
        ServiceReply::setTransferTimeoutMs(1000);
        service->setNoReply(path);
    } else if (fault == QLatin1String("endless"))
        service->setEndlessBody(path);
    else if (fault == QLatin1String("trickle")) {
        // Tightens ServiceReply's limits so the 100-byte trickle ends the run in failure; cleanup
        // resets them.
        ServiceReply::setSmallReplyTimeLimitMs(1000);
        ServiceReply::setPackageRateFloor(1000, 4096);
        service->setTrickle(path, 100);
    }
    else if (fault == QLatin1String("images")) {
        // A file where the images folder goes.
        QVERIFY(QDir(QStringLiteral("data/images")).removeRecursively());
        // Opening for writing creates the empty file.
        QFile file(QStringLiteral("data/images"));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    // At every merge step a folder is made at data/OldMedicalDB.db, so the old bank cannot go
    // there at the swap; DirectConnection makes this happen in the emitting thread before the
    // merge goes on.
    if (fault == QLatin1String("swap"))
        connect(SqliteClass::instance(), &SqliteClass::sendCopyTable, this,
                [] { QDir().mkpath(QStringLiteral("data/OldMedicalDB.db/x")); }, Qt::DirectConnection);
    // Taken after the fault is in place, so the images row compares against a file standing in the
    // folder's place.
    const QStringList imagesBefore = QDir(QStringLiteral("data/images")).entryList(QDir::Files);
    const QByteArray imageBefore = bytesOf(QStringLiteral("data/images/img50.png"));

    rlimit previous{};
    // The current limit is saved so it can be put back whatever the row did.
    getrlimit(RLIMIT_FSIZE, &previous);
    // Ignoring SIGXFSZ makes a write past the limit fail instead of ending the test process; this
    // is done for every row and undone after the wait.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    if (fault == QLatin1String("full")) {
        // Room for the package and what it holds, not for a copy of the bank.
        rlimit limit = previous;
        // E.g. with a 300000-byte zip and a 1100000-byte bank the limit is 700000: the package
        // fits, a copy of the bank does not.
        limit.rlim_cur = rlim_t((QFileInfo(packageZip).size() + userBytes.size()) / 2);
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    openDialog();
    QSignalSpy repaired(dialog.data(), &DataRecoveryWidget::sendDataRecovery);
    click();
    const bool failed = waitForFailure();
    // Restored before any check can return early, so later rows and tests write without the limit
    // or the ignored signal.
    setrlimit(RLIMIT_FSIZE, &previous);
    std::signal(SIGXFSZ, oldHandler);
    QVERIFY2(failed, qPrintable(status()));

    // The "^" rows are matched as a regular expression, the others compared exactly.
    if (text.startsWith(QLatin1Char('^'))) {
        QVERIFY2(QRegularExpression(text).match(status()).hasMatch(), qPrintable(status()));
    } else {
        QCOMPARE(status(), text);
    }
    if (!logged.isEmpty())
        QVERIFY2(log->contains(logged), qPrintable(log->lines().join(QLatin1Char('\n'))));
    // A failed run never asks for the rebuild.
    QCOMPARE(repaired.count(), 0);
    // Byte equality, not just readability, for both the live bank and the backup.
    QCOMPARE(bytesOf(bankFile), userBytes);
    QCOMPARE(bytesOf(backupFile), backupBytes);
    // The images as they were, only the user's.
    QCOMPARE(QDir(QStringLiteral("data/images")).entryList(QDir::Files), imagesBefore);
    QCOMPARE(bytesOf(QStringLiteral("data/images/img50.png")), imageBefore);
    // Nothing named images.* is left in data, such as an unpacked zip or a moved folder.
    QCOMPARE(QDir(QStringLiteral("data")).entryList({QStringLiteral("images.*")}, QDir::AllEntries), QStringList());
    // The ../x entries would have landed at x in the current folder or in DataRecovery.
    QVERIFY(!QFileInfo::exists(QStringLiteral("x")));
    QVERIFY(!QFileInfo::exists(QStringLiteral("DataRecovery/x")));

    // The store still works on the live bank.
    QCOMPARE(sqlRow(QStringLiteral("select value from sysConfig where key = 'bankVersion'")),
             QStringList{QStringLiteral("20150930")});
    QCOMPARE(SqliteClass::instance()->saveNote(1003, QStringLiteral("修复失败之后")), 0);
    QCOMPARE(sqlRow(QStringLiteral("select userNote from tQue where queId = 1003")),
             QStringList{QStringLiteral("修复失败之后")});

    // State 0: the next click asks for the address again.
    const int asked = service->requests(addressPath).size();
    QCOMPARE(asked, 1);
    // The long delay keeps the second request unanswered, so the test only sees it arrive.
    service->setDelay(addressPath, 60000);
    click();
    QTRY_COMPARE_WITH_TIMEOUT(service->requests(addressPath).size(), 2, 20000);
    QVERIFY(dialog->isVisible());
}

void TestDataRecoveryWidget::secondClickWhileTheRequestIsOut()
{
    // The 400 ms delay keeps the first request out while the extra clicks land.
    service->setDelay(addressPath, 400);
    service->setBody(addressPath, QByteArray());
    openDialog();
    click();
    QTRY_COMPARE_WITH_TIMEOUT(service->requests(addressPath).size(), 1, 20000);
    click();
    click();
    QTRY_COMPARE_WITH_TIMEOUT(status(), QStringLiteral("没有获取到Json文件信息."), 20000);
    // Still one request: clicks while a request is out start nothing new.
    QCOMPARE(service->requests(addressPath).size(), 1);
    QVERIFY(dialog->isVisible());
}

void TestDataRecoveryWidget::noClosingDuringTheMerge()
{
    // The merge waits at its first step until the dialog has been tried.
    QSemaphore entered;
    // entered tells the test that the merge has reached its first step; go lets the merge
    // continue.
    QSemaphore go;
    // Context of the connection: it is destroyed at the end of this function, which ends the
    // connection, so the lambda cannot be called later with its references to these locals.
    QObject gate;
    bool first = true;
    // The lambda blocks in whichever thread emits, while the GUI thread keeps running qWaitFor and
    // the close attempts; if it ran on the GUI thread, go.acquire would block the loop that later
    // releases go.
    connect(SqliteClass::instance(), &SqliteClass::sendCopyTable, &gate,
            [&](int, int, const QString &) {
                // Only the first step waits; the later steps pass straight through.
                if (!first)
                    return;
                first = false;
                entered.release();
                go.acquire();
            },
            Qt::DirectConnection);
    openDialog();
    QSignalSpy repaired(dialog.data(), &DataRecoveryWidget::sendDataRecovery);
    click();
    QVERIFY(QTest::qWaitFor([&entered] { return entered.tryAcquire(); }, 30000));
    // While the merge runs, the start button reads 放弃修复.
    QCOMPARE(startButton()->text(), QStringLiteral("放弃修复"));

    // Four ways of closing are tried: the close button, the start button, Escape and close(). None
    // may delete or hide the dialog while the merge is held.
    QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("pushButton")), Qt::LeftButton);
    click();
    QTest::keyClick(dialog.data(), Qt::Key_Escape);
    dialog->close();
    // Flushes deferred deletes, so a close that got through would show as a null pointer.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(dialog);
    QVERIFY(dialog->isVisible());

    // Lets the held merge continue to its end.
    go.release();
    QVERIFY(repaired.wait(30000));
    QCOMPARE(status(), QStringLiteral("数据修复完成."));
    // Closing works again.
    QTest::keyClick(dialog.data(), Qt::Key_Escape);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!dialog);
}

void TestDataRecoveryWidget::retryClearsTheWorkFolderFirst()
{
    // The 404 stops the run after the work folder exists; writing the marker next succeeds only
    // because of that folder.
    service->setStatus(packagePath, 404);
    openDialog();
    QSignalSpy repaired(dialog.data(), &DataRecoveryWidget::sendDataRecovery);
    click();
    QVERIFY(waitForFailure());
    QCOMPARE(status(), QStringLiteral("网络连接错误:203"));
    QFile marker(QStringLiteral("DataRecovery/left.txt"));
    QVERIFY(marker.open(QIODevice::WriteOnly));
    marker.close();

    // Clears the 404 and the recorded requests, so the retry's address request counts as the
    // first.
    service->reset();
    bool markerAtDownload = true;
    bool folderAtDownload = false;
    // Sampled when the package request arrives: after the retry has begun, before anything is
    // downloaded.
    connect(service.get(), &LocalWebService::requestReceived, this, [&](const QString &path) {
        if (path != packagePath)
            return;
        markerAtDownload = QFileInfo::exists(QStringLiteral("DataRecovery/left.txt"));
        folderAtDownload = QFileInfo(QStringLiteral("DataRecovery")).isDir();
    });
    click();
    QVERIFY(repaired.wait(30000));
    QCOMPARE(service->requests(addressPath).size(), 1);
    QVERIFY(!markerAtDownload);
    QVERIFY(folderAtDownload);
    QVERIFY(!QFileInfo::exists(QStringLiteral("DataRecovery/left.txt")));
}

QByteArray TestDataRecoveryWidget::putDamagedBank(const QString &moreSql,
                                                  const std::function<bool(FixtureBank &)> &damage, int pageSize)
{
    FixtureBank damaged;
    // The user's work plus moreSql; the package gets moreSql without anybody's work, so both hold
    // the same questions.
    damaged.setPageSize(pageSize).addSql(userWork).addSql(moreSql);
    FixtureBank questions;
    questions.addSql(moreSql).addSql(noUserWork);
    SqliteClass *store = SqliteClass::instance();
    // Closed before the file is swapped, and reopened on the damaged copy in the chain below.
    store->closeDatabase();
    // The steps short-circuit: the first that fails skips the rest, and the helper returns an
    // empty array. The damage is done to the fixture's own file before it is copied in.
    if (!damaged.open() || !damage(damaged) || !QFile::remove(bankFile)
        || !QFile::copy(damaged.filePath(), bankFile) || store->openDatabase(QStringLiteral("data"), phrase, 0) != 2) {
        qWarning("%s", qPrintable(damaged.error()));
        return QByteArray();
    }
    // Replaces the body served for the package for the next click.
    service->setBody(packagePath, packageOf(questions));
    // Read after the store has reopened; the repair must keep exactly these bytes as
    // OldMedicalDB.db.
    return bytesOf(bankFile);
}

bool TestDataRecoveryWidget::repairTelling(const QString &told)
{
    openDialog();
    QSignalSpy repaired(dialog.data(), &DataRecoveryWidget::sendDataRecovery);
    click();
    // The run must end with the expected text and the button on 关闭.
    if (!waitForEnd() || status() != told || startButton()->text() != QStringLiteral("关闭")) {
        qWarning("%s", qPrintable(status()));
        return false;
    }
    // The main window is rebuilt once the user has read it.
    if (!repaired.isEmpty())
        return false;
    // The close click then emits it exactly once, and the dialog deletes itself.
    click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return repaired.count() == 1 && !dialog;
}

// A bank with a damaged page of questions: every answer that can be read
// comes back, the questions of that page come from the package, and the
// user is told how many could not be read before the main window goes.
void TestDataRecoveryWidget::damagedBankGivesTheReadableWorkBack()
{
    // Taken from the live fixture bank before it is replaced, since the damaged bank may no longer
    // list all its ids; group_concat gives one comma-separated string.
    const QStringList fixtureIds = sqlRow(QStringLiteral("select group_concat(queId) from tQue")).value(0).split(',');
    const int fixtureShown = sqlCount(QStringLiteral("select count(*) from tQue where IsDel <> '1'"));
    const QByteArray damagedBytes = putDamagedBank(manyAnswers, middlePageOf(QStringLiteral("tQue")));
    QVERIFY(!damagedBytes.isEmpty());

    // What the bank gives before the repair, question by question.
    QList<int> ids;
    for (const QString &id : fixtureIds)
        ids << id.toInt();
    // Ids 20001 to 21000, the questions manyAnswers adds.
    for (int i = 1; i <= 1000; ++i)
        ids << 20000 + i;
    const QString workSql =
        QStringLiteral("select userStatus, userAnswer, userTime, userFav, userNote from tQue where queId = ?");
    QMap<int, QStringList> work;
    QList<int> lost;
    int answered = 0;
    // A question whose row comes back empty counts as lost; every other question is stored with
    // its work, and answered counts those whose userStatus is not 0.
    for (int id : qAsConst(ids)) {
        const QStringList row = sqlRow(workSql, {id});
        if (row.isEmpty()) {
            lost << id;
            continue;
        }
        work.insert(id, row);
        answered += row.first() != QLatin1String("0");
    }
    // At least one question is lost, so the page really is damaged, and at least 750 of the 800
    // answered ones are readable.
    QVERIFY(!lost.isEmpty());
    QVERIFY(answered >= 750);

    // The told number is the count of lost questions; e.g. with 37 lost the text reads
    // 数据修复完成,有37条记录无法读取.
    QVERIFY(repairTelling(QStringLiteral("数据修复完成,有%1条记录无法读取.").arg(lost.size())));

    // The repaired bank passes the store's file check with 0.
    QCOMPARE(SqliteClass::instance()->checkBankFile(bankFile), 0);
    for (auto row = work.cbegin(); row != work.cend(); ++row)
        QCOMPARE(sqlRow(workSql, {row.key()}), row.value());
    // A lost question comes from the package: unanswered, with an answer sqlRow shows as NULL, and
    // not deleted.
    for (int id : qAsConst(lost))
        QCOMPARE(sqlRow(QStringLiteral("select userStatus, userAnswer, IsDel from tQue where queId = ?"), {id}),
                 (QStringList{QStringLiteral("0"), QStringLiteral("NULL"), QStringLiteral("0")}));
    // All fixture questions still shown plus all 1000 added, lost ones included, since the package
    // supplies those.
    QCOMPARE(sqlCount(QStringLiteral("select count(*) from tQue where IsDel <> '1'")), fixtureShown + 1000);
    QCOMPARE(sqlCount(QStringLiteral("select count(*) from tQueLog")), 5);
    QCOMPARE(sqlRow(QStringLiteral("select V3 from ConfigTable where Key = '2'")),
             QStringList{QStringLiteral("<p>机考报告</p>")});
    // The damaged bank stays beside the repaired one.
    QCOMPARE(bytesOf(QStringLiteral("data/OldMedicalDB.db")), damagedBytes);
}

// The answer log has no index to count its rows by: the user is told that
// some could not be read, and every row that could is back.
void TestDataRecoveryWidget::damagedAnswerLogToldUncounted()
{
    // 1500 log rows on top of the fixture's 5, so rowids 1 to 1505 are scanned.
    const QString logRows = QStringLiteral(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1500) "
        "INSERT INTO tQueLog (queId, type, userStatus, userAnswer, userTime) "
        "SELECT 1001, '001', '1', 'A', printf('2024-01-01 %02d:%02d:00', i / 60, i % 60) FROM n;");
    QVERIFY(!putDamagedBank(logRows, middlePageOf(QStringLiteral("tQueLog"))).isEmpty());
    const QString rowSql = QStringLiteral("select queId, type, userTime from tQueLog where rowid = ?");
    QMap<int, QStringList> readable;
    // Looked up one rowid at a time, so every row that can still be read is found.
    for (int rowid = 1; rowid <= 1505; ++rowid) {
        const QStringList row = sqlRow(rowSql, {rowid});
        if (!row.isEmpty())
            readable.insert(rowid, row);
    }
    // The damaged leaf loses some rows, but far from all.
    QVERIFY(readable.size() < 1505 && readable.size() > 1000);

    // No number in the text, since the lost rows cannot be counted.
    QVERIFY(repairTelling(QStringLiteral("数据修复完成,部分记录无法读取.")));
    // Exactly the readable rows come back, each under the same rowid with the same values.
    QCOMPARE(sqlCount(QStringLiteral("select count(*) from tQueLog")), readable.size());
    for (auto row = readable.cbegin(); row != readable.cend(); ++row)
        QCOMPARE(sqlRow(rowSql, {row.key()}), row.value());
}

// A damaged page above the questions' leaves: the leaves are read apart
// from it, every answer comes back and nothing is told lost.
void TestDataRecoveryWidget::damagedQuestionTreeGivesEveryAnswerBack()
{
    const auto interiorPage = [](FixtureBank &bank) {
        const QList<int> interior = bank.btreePages(QStringLiteral("tQue"), FixtureBank::PageKind::Interior);
        // Needs more than two interior pages of tQue and damages the middle one; with fewer it
        // reports failure.
        return interior.size() > 2 && bank.damagePages({interior.at(interior.size() / 2)});
    };
    // 1024-byte pages split tQue into more pages, giving it several interior ones.
    QVERIFY(!putDamagedBank(manyAnswers, interiorPage, 1024).isEmpty());
    const QString answeredSql = QStringLiteral("select count(*) from tQue where queId > 20000 and userStatus = '1'");
    // -1 here: before the repair the count fails on the damaged tree.
    QCOMPARE(sqlCount(answeredSql), -1);

    openDialog();
    QSignalSpy repaired(dialog.data(), &DataRecoveryWidget::sendDataRecovery);
    click();
    QVERIFY(repaired.wait(30000));
    QCOMPARE(status(), QStringLiteral("数据修复完成."));
    QCOMPARE(sqlCount(answeredSql), 800);
    const QString notesSql = QStringLiteral("select count(*) from tQue where queId > 20000 and userNote like '笔记%'");
    // Notes were written where i % 9 = 0 for i from 1 to 1000: 9, 18 … 999, that is 111.
    QCOMPARE(sqlCount(notesSql), 111);
    QCOMPARE(sqlRow(QStringLiteral("select userNote from tQue where queId = 1002")),
             QStringList{QStringLiteral("我的笔记")});
}

void TestDataRecoveryWidget::earlierRepairsBankKeptWhileTheBankIsDamaged_data()
{
    QTest::addColumn<QString>("leftover");
    QTest::addColumn<bool>("ofThisSubject");
    QTest::addColumn<bool>("kept");
    // Each row gives where the earlier repair's bank lies, whose subject it is, and whether it
    // must be kept.
    QTest::newRow("beside the bank") << "data/OldMedicalDB.db" << true << true;
    // Where earlier versions left it, for whichever subject was repaired.
    QTest::newRow("in the work folder, this subject's") << "DataRecovery/OldMedicalDB.db" << true << true;
    QTest::newRow("in the work folder, another subject's") << "DataRecovery/OldMedicalDB.db" << false << false;
}

void TestDataRecoveryWidget::earlierRepairsBankKeptWhileTheBankIsDamaged()
{
    QFETCH(QString, leftover);
    QFETCH(bool, ofThisSubject);
    QFETCH(bool, kept);
    // A sound bank left by an earlier repair, and a damaged bank in place.
    QVERIFY(QDir().mkpath(QFileInfo(leftover).path()));
    // This subject's leftover is a copy of the user's sound bank; the other subject's is the bank
    // of subject 2202.
    QVERIFY(QFile::copy(ofThisSubject ? bankFile : other->filePath(), leftover));
    const QByteArray leftoverBytes = bytesOf(leftover);
    {
        QFile bank(bankFile);
        QVERIFY(bank.open(QIODevice::ReadWrite));
        // Overwrites the bank's second half with 'x' in place, e.g. a 1000000-byte bank from byte
        // 500000 on.
        QVERIFY(bank.seek(bank.size() / 2));
        QVERIFY(bank.write(QByteArray(int(bank.size() / 2), 'x')) > 0);
    }
    openDialog();
    click();
    QVERIFY(waitForEnd());
    // Only this subject's leftover is kept, as one MedicalDB.db.*.bak in data with its bytes
    // unchanged.
    const QStringList copies = QDir(QStringLiteral("data")).entryList({QStringLiteral("MedicalDB.db.*.bak")});
    QCOMPARE(copies.size(), kept ? 1 : 0);
    if (kept)
        QCOMPARE(bytesOf(QStringLiteral("data/") + copies.first()), leftoverBytes);
}

void TestDataRecoveryWidget::anotherSubjectGetsNothingOfTheRepair_data()
{
    QTest::addColumn<bool>("damaged"); // else emptied
    QTest::newRow("its bank emptied") << false;
    QTest::newRow("nothing of its bank readable, then repaired") << true;
}

void TestDataRecoveryWidget::anotherSubjectGetsNothingOfTheRepair()
{
    QFETCH(bool, damaged);
    // The second subject's folder inside data, whose package is served as nkx with dir2 20.
    const QString otherDir = QStringLiteral("data/installnew_nkx");
    const QString otherBank = otherDir + QStringLiteral("/MedicalDB.db");
    QVERIFY(copyTree(other->path(), otherDir));
    service->addPackage(QStringLiteral("nkx"), otherZip, QStringLiteral("内科学"), QStringLiteral("A"),
                        QStringLiteral("20"));
    // The first subject repaired.
    openDialog();
    QSignalSpy repaired(dialog.data(), &DataRecoveryWidget::sendDataRecovery);
    click();
    QVERIFY(repaired.wait(30000));
    // The first subject's repair is complete before the second subject is touched.
    delete dialog;

    SqliteClass *store = SqliteClass::instance();
    if (!damaged) {
        // Emptied to zero bytes: opening gives 1, the file must stay at zero bytes, and the log
        // must have no line containing 已由.
        QVERIFY(QFile(otherBank).resize(0));
        QCOMPARE(store->openDatabase(otherDir, phrase, 0), 1);
        QCOMPARE(QFileInfo(otherBank).size(), 0);
        QVERIFY(!log->contains(QStringLiteral("已由")));
    } else {
        FixtureBank unreadable;
        unreadable.addSql(userWork).addSql(otherSubject);
        QVERIFY(unreadable.open());
        // Every page of these four tables is damaged, so none of the user's work can be read.
        for (const char *table : {"tQue", "ytQue", "ConfigTable", "tQueLog"})
            QVERIFY2(unreadable.damageAllPages(QLatin1String(table)), qPrintable(unreadable.error()));
        QVERIFY(QFile::remove(otherBank) && QFile::copy(unreadable.filePath(), otherBank));
        QCOMPARE(store->openDatabase(otherDir, phrase, 0), 2);
        const QByteArray damagedBytes = bytesOf(otherBank);
        openDialog();
        click();
        QVERIFY(waitForFailure());
        // Its own package came; nothing of the user's could be read for the merge.
        QCOMPARE(status(), QStringLiteral("备份数据库失败."));
        // dir2 20 shows that this subject's own package was asked for.
        QCOMPARE(service->requests(addressPath).last().rawQuery, QByteArray("dir1=A&dir2=20"));
        QCOMPARE(bytesOf(otherBank), damagedBytes);
    }
    // In both cases the second subject's folder holds only its bank, nothing from the first
    // subject's repair.
    QCOMPARE(QDir(otherDir).entryList(QDir::Files),
             QStringList{QStringLiteral("MedicalDB.db")});
    // The first subject's bank from before its repair stays with it.
    QCOMPARE(bytesOf(QStringLiteral("data/OldMedicalDB.db")), userBytes);
}

void TestDataRecoveryWidget::statusWithoutADotGetsThePercentage()
{
    // A request that hangs keeps "正在获取json." while its progress comes in;
    // a text without "." gets one before the percentage.
    service->setDelay(addressPath, 60000);
    openDialog();
    click();
    // The request is out but never answered, so the status stays on the text set before it.
    QTRY_COMPARE_WITH_TIMEOUT(service->requests(addressPath).size(), 1, 20000);
    QCOMPARE(status(), QStringLiteral("正在获取json."));
    auto *label = dialog->findChild<QLabel *>(QStringLiteral("label_text"));
    // Called by name on the dialog: 45 of 100 is appended as 45% after the text, which already
    // ends in a dot.
    QVERIFY(QMetaObject::invokeMethod(dialog, "receiveUpdateDataProgress", Q_ARG(qlonglong, 45),
                                      Q_ARG(qlonglong, 100)));
    QCOMPARE(status(), QStringLiteral("正在获取json.45%"));
    // A text with no dot, to show the dot being added.
    label->setText(QStringLiteral("没有句点"));
    // 1 of 4 gives 25%, while the bar takes the raw numbers, 4 as its maximum and 1 as its value.
    QVERIFY(QMetaObject::invokeMethod(dialog, "receiveUpdateDataProgress", Q_ARG(qlonglong, 1),
                                      Q_ARG(qlonglong, 4)));
    QCOMPARE(status(), QStringLiteral("没有句点.25%"));
    QCOMPARE(bar()->maximum(), 4);
    QCOMPARE(bar()->value(), 1);
}

// Creates the application object the widgets need and runs the private slots as tests.
QTEST_MAIN(TestDataRecoveryWidget)
#include "tst_datarecoverywidget.moc"
