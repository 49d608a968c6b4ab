// Installing a subject package from the local web service: the staged,
// checked installation in both modes, and every way it can fail leaving the
// user's data as it was.
#include "BankDamagedNotice.h"
#include "FixtureBank.h"
#include "LocalWebService.h"
#include "LogCapture.h"
#include "MyMessageBox.h"
#include "ProgramLock.h"
#include "PublicData.h"
#include "Resources.h"
#include "SafeUnzip.h"
#include "SecondProgram.h"
#include "SelectSubjectCell.h"
#include "SelectSubjectsDialog.h"
#include "ServiceReply.h"
#include "SqlRow.h"
#include "SqliteClass.h"
#include "SubjectPackage.h"
#include "TempWorkDir.h"
#include "TestZip.h"

#include <QCryptographicHash>
#include <QDirIterator>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSqlDatabase>
#include <QTreeWidget>
#include <QtTest>

#include <csignal>
#include <memory>
#include <sys/resource.h>

namespace {

// A download, unpacking and opening of a package: minutes on a busy machine
// under the sanitizers.
const int installWait = 120000;

const QString packagePath = QStringLiteral("/pkg/installnew_blx.zip");
const QString cataloguePath = QStringLiteral("/mobi/verData.php");
// The one message every ordinary failure shows, whatever went wrong; which failure it was is
// checked separately in the captured log through each row's reason.
const QString failureText = QStringLiteral("科目安装失败,请重新下载.");
// Shown instead of the failure text when the package, or what it declares it would unpack to, goes
// over the size limit, as in the bomb and package-limit tests.
const QString tooLargeText = QStringLiteral("科目包过大或磁盘空间不足,无法安装.");
// Stored as the last address before a fault; since port 1 on the loopback is never served, the
// address can only be read back as it was, which shows a failed install does not overwrite the
// setting.
const QString earlierAddress = QStringLiteral("http://127.0.0.1:1/pkg/installnew_earlier.zip");
// The fixture's phrase, passed to the store when a test opens a bank itself before the dialog
// runs.
const QString phrase = QString::fromLatin1(FixtureBank::builtinPhrase());
// The second program of a test: holds a bank file as the program does the
// bank it opens, until its input closes.
const char holdBankArgument[] = "--hold-bank";

// Returns a fixed marker instead of an empty array when the file cannot be opened, so an absent
// file never compares equal to an empty one and the marker shows up in a failed comparison.
QByteArray bytesOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// Creates the parent folders first, so callers can write deep paths such as a subject's images in
// one call; a failing check here records the failure and returns from this helper only.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QVERIFY(QDir().mkpath(QFileInfo(path).path()));
    QFile file(path);
    // A short write counts as a failure too, and the path is printed with it.
    QVERIFY2(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size(), qPrintable(path));
}

// Every entry under dir with a hash of its bytes, sorted.
QStringList hashTree(const QString &dir)
{
    QStringList lines;
    // Hidden and system entries are included so that dot files, links and other special entries
    // also show up when the tree is compared before and after an install.
    QDirIterator it(dir, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info(path);
        QString line = QDir(dir).relativeFilePath(path);
        // A link is recorded by its target rather than hashed, so the hashing never follows a link
        // out of the tree; folders are recorded by name alone.
        if (info.isSymLink())
            line += QLatin1String(" -> ") + info.symLinkTarget();
        else if (!info.isDir())
            line += QLatin1Char(' ')
                + QString::fromLatin1(QCryptographicHash::hash(bytesOf(path), QCryptographicHash::Sha256).toHex());
        lines << line;
    }
    // Sorting makes the list independent of the order the iterator visits entries, so two
    // snapshots of an unchanged tree compare equal.
    lines.sort();
    return lines;
}

// Only the top level of dir, sorted by name; the expected lists in the tests are written in that
// order, for example MedicalDB.db before images. A folder that does not exist gives an empty list.
QStringList entries(const QString &dir)
{
    return QDir(dir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name);
}

// First visible top-level window of type T, or null; hidden windows are skipped so a box closed
// earlier in the test is not mistaken for a new one.
template<typename T>
T *visibleWindow()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *window = qobject_cast<T *>(w); window && window->isVisible())
            return window;
    return nullptr;
}

// Empty when no message box is visible, which makes "shownMessage() is not empty" the polling
// condition for "the dialog has told the user something".
QString shownMessage()
{
    auto *box = visibleWindow<MyMessageBox>();
    return box ? box->findChild<QLabel *>(QStringLiteral("label_message"))->text() : QString();
}

// The zip is written in a temporary folder that is removed when this returns, so its bytes are
// read before that; if writing fails, the warning is logged and whatever bytesOf reads is
// returned, which makes the package fail to unpack.
QByteArray zipBytes(const QList<TestZipEntry> &list)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("p.zip"));
    QString error;
    if (!writeTestZip(path, list, &error))
        qWarning("%s", qPrintable(error));
    return bytesOf(path);
}

} // namespace

// Each private slot is one test; QtTest calls init before and cleanup after each, so every test
// gets a new working folder, web service, log capture and store, while the fixture bank and its
// package are built once in initTestCase.
class TestSubjectInstall : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void installs_data();
    void installs();
    void carriesTheOldBanksRecordsAndReopensTheStore();
    void carryingShowsItsProgress();
    void closingWhileCarrying();
    void bankAnotherProgramHoldsIsLeftAlone_data();
    void bankAnotherProgramHoldsIsLeftAlone();
    void installedSubjectAnotherProgramHoldsIsNotOpened();
    void faults_data();
    void faults();
    void failsAtOnceWithoutAPackageFile_data();
    void failsAtOnceWithoutAPackageFile();
    void clearDownloadFolder();
    void stagingFoldersGoAtTheStart();
    void rewriteOfTheAddress();
    void failedInstallKeepsAnExistingSubject_data();
    void failedInstallKeepsAnExistingSubject();
    void bombIsRefusedBeforeWriting_data();
    void bombIsRefusedBeforeWriting();
    void downloadStopsAtThePackageLimit_data();
    void downloadStopsAtThePackageLimit();
    void unpackingShowsItsProgress();
    void closingWhileUnpacking();

private:
    // Starts the dialog: mode 0 loads the catalogue and presses the row's
    // download button, mode 1 downloads the package directly.
    void start(int mode);
    // Null until the catalogue has been loaded into the tree, so callers poll it with a timeout.
    SelectSubjectCell *row() const;
    // Files under "data" that a failure must leave alone: another subject
    // and, in mode 1, the bank of "data" itself with a journal beside it.
    void userData();
    // The package served: the bank of the fixture and an images.zip of these.
    void serveWithImages(const QList<TestZipEntry> &images);
    // The package's subject installed already, with a long answer log.
    void largeBankInPlace();

    // Recreated by init for each test and released last in cleanup, after everything that might
    // still hold files in it.
    std::unique_ptr<TempWorkDir> workDir;
    // A new local service for each test, so request counts, delays and faults set by one test
    // never reach the next.
    std::unique_ptr<LocalWebService> service;
    // Collects the log lines of one test; the failure tests look in it for their reason.
    std::unique_ptr<LogCapture> log;
    // Kept for the whole run because its bank file and images folder are what an installed subject
    // is compared against byte for byte.
    std::unique_ptr<FixtureBank> source;
    // Holds packageZip for the whole run; each test registers the same file with its own service.
    QTemporaryDir packages;
    QString packageZip;
    // Becomes null by itself when the dialog is deleted, whether on exit, by a test or by cleanup;
    // the checks that the dialog is gone rely on this, and deleting it in cleanup is then a no-op.
    QPointer<SelectSubjectsDialog> dialog;
};

void TestSubjectInstall::initTestCase()
{
    // Resources are set up before any widget is built by the tests.
    initResources();
    source = std::make_unique<FixtureBank>();
    // The bank of the package is marked with version 'pkg', so after an install a test can tell it
    // apart from an 'old' or 'mine' bank it replaced.
    source->addSql(QStringLiteral("UPDATE sysConfig SET value = 'pkg' WHERE key = 'bankVersion';"));
    QVERIFY2(source->open(), qPrintable(source->error()));
    packageZip = packages.filePath(QStringLiteral("blx.zip"));
    QString error;
    // The package is built once from the fixture's folder; every test serves this same file unless
    // it sets a different body.
    QVERIFY2(makeSubjectPackage(source->path(), packageZip, &error), qPrintable(error));
}

void TestSubjectInstall::init()
{
    // The working folder comes first, so the service, log and any files written later belong to
    // this test's folder.
    workDir = std::make_unique<TempWorkDir>();
    service = std::make_unique<LocalWebService>();
    QVERIFY(service->listen());
    // The dialog finds the service through this environment variable, so it has to be set before
    // any dialog is created.
    qputenv("VELMORA_SERVICE_HOST", service->host().toUtf8());
    // The subject name registered here is the one row() looks for in the catalogue.
    service->addPackage(QStringLiteral("blx"), packageZip, QStringLiteral("病理学"));
    log = std::make_unique<LogCapture>();
}

void TestSubjectInstall::cleanup()
{
    // Limits changed by a test, such as timeouts, rate floors and the unpack maximum, go back to
    // their defaults before the next test.
    ServiceReply::resetLimits();
    SafeUnzip::setMaximumSize(SafeUnzip::defaultMaximumSize);
    // Message boxes and any other windows are closed; the dialog is left out here because it is
    // deleted explicitly on the next line.
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->isVisible() && w != dialog)
            w->close();
    delete dialog;
    // Objects the dialog scheduled for deferred deletion are deleted now, before the store goes,
    // so none of them outlives it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The store is deleted so that no bank is still open when the working folder is removed.
    delete SqliteClass::instance();
    // Released in the reverse order of init, with the working folder last so its files outlive
    // everything that could still hold them.
    log.reset();
    service.reset();
    workDir.reset();
}

void TestSubjectInstall::start(int mode)
{
    dialog = new SelectSubjectsDialog;
    // Mode 1 is given the subject's catalogue link and starts downloading it straight away; mode 0
    // gets an empty address and shows the catalogue.
    dialog->startSelection(mode == 1 ? service->catalogueLink(QStringLiteral("blx")) : QString(), mode);
    dialog->show();
    // In mode 1 the download is already under way, so there is nothing to click.
    if (mode == 1)
        return;
    auto *tree = dialog->findChild<QTreeWidget *>(QStringLiteral("treeWidget"));
    // Waits up to 20 seconds for the catalogue reply to fill the tree.
    QTRY_VERIFY_WITH_TIMEOUT(tree->topLevelItemCount() > 0, 20000);
    // The tree is expanded so the subject's cell becomes visible; its button can only be clicked
    // once the cell is shown.
    tree->expandAll();
    SelectSubjectCell *subject = row();
    QVERIFY(subject);
    QTRY_VERIFY_WITH_TIMEOUT(subject->isVisible(), 20000);
    // Pressing the row's download button starts the same install that mode 1 starts directly.
    QTest::mouseClick(subject->findChild<QPushButton *>(QStringLiteral("pushButton_save")), Qt::LeftButton);
}

SelectSubjectCell *TestSubjectInstall::row() const
{
    // Matched by the subject name registered in init, not by position, so other rows in the
    // catalogue do not matter.
    for (SelectSubjectCell *cell : dialog->findChildren<SelectSubjectCell *>())
        if (cell->SubName == QStringLiteral("病理学"))
            return cell;
    return nullptr;
}

void TestSubjectInstall::userData()
{
    // A separate fixture bank stands in for the user's other subject and for the bank of "data"
    // itself.
    FixtureBank other;
    QVERIFY(other.open());
    writeFile(QStringLiteral("data/installnew_kq/MedicalDB.db"), bytesOf(other.filePath()));
    writeFile(QStringLiteral("data/installnew_kq/images/a.png"), "kq image");
    // The bank of "data" itself: a mode 1 install goes to its own folder and must leave this file
    // as it is.
    writeFile(QStringLiteral("data/MedicalDB.db"), bytesOf(other.filePath()));
    writeFile(QStringLiteral("data/images/img50.png"), "the user's image");
    // The current subject is set to the other one, so a failure has to leave the setting pointing
    // at data/installnew_kq.
    PublicData::setValue(QStringLiteral("Data/DBPath"), QStringLiteral("data/installnew_kq"));
}

void TestSubjectInstall::installs_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("subjectDir");
    QTest::addColumn<bool>("slow");
    // Each row gives the mode, the folder the subject must end up in and whether the package is
    // sent slowly.
    QTest::newRow("catalogue") << 0 << "data/installnew_blx" << false;
    // Into the package's own directory, never "data" itself.
    QTest::newRow("direct download") << 1 << "data/installnew_blx" << false;
    // A package takes as long as it keeps coming.
    QTest::newRow("direct download, slower than a small reply may be") << 1 << "data/installnew_blx" << true;
}

void TestSubjectInstall::installs()
{
    QFETCH(int, mode);
    QFETCH(QString, subjectDir);
    QFETCH(bool, slow);
    if (slow) {
        // With the small-reply limit at 1 ms and the package trickled, the row can only pass if
        // that limit is not what governs the package transfer, while the rate floor still applies.
        ServiceReply::setSmallReplyTimeLimitMs(1);
        ServiceReply::setPackageRateFloor(5000, 1);
        service->setTrickle(packagePath, 10, 32 * 1024);
    }
    // The text file must survive the install while the zip must be cleared; the checks after the
    // install show both.
    writeFile(QStringLiteral("IniFilePath/notes.txt"), "kept");
    writeFile(QStringLiteral("IniFilePath/old.zip"), "cleared");
    start(mode);
    // The spy is created after start, since in both modes the install finishes asynchronously and
    // the signal can only come after the test has begun waiting.
    QSignalSpy installed(dialog.data(), &SelectSubjectsDialog::sendCurrentDBPath);
    QVERIFY(installed.wait(installWait));
    // Exactly one hand-over of the subject, with the folder the row expects.
    QCOMPARE(installed.count(), 1);
    QCOMPARE(installed.at(0).at(0).toString(), subjectDir);

    // The installed bank is byte for byte the fixture's bank, so the package's bank is placed as
    // it came.
    QCOMPARE(bytesOf(subjectDir + QStringLiteral("/MedicalDB.db")), bytesOf(source->filePath()));
    QStringList images = entries(source->imagesDir());
    QVERIFY(!images.isEmpty());
    // Every image of the fixture must arrive with the same bytes; the check above makes sure the
    // loop is not empty.
    for (const QString &image : images)
        QCOMPARE(bytesOf(subjectDir + QStringLiteral("/images/") + image), bytesOf(source->imagesDir() + "/" + image));
    // Nothing else is left in the subject's folder: no staged bank, no images.zip and no work
    // files.
    QCOMPARE(entries(subjectDir), (QStringList{QStringLiteral("MedicalDB.db"), QStringLiteral("images")}));
    QCOMPARE(PublicData::value(QStringLiteral("Data/DBPath")), subjectDir);
    // The package address is stored only after a successful install; the failure tests check the
    // opposite.
    QCOMPARE(PublicData::value(QStringLiteral("DownLoadUrl/Url")), service->packageUrl(QStringLiteral("blx")));
    // The package is requested once, with identity encoding asked for, so the bytes received are
    // the zip itself.
    QCOMPARE(service->requests(packagePath).size(), 1);
    QCOMPARE(service->requests(packagePath).first().header("Accept-Encoding"), QByteArray("identity"));
    // The bar ends at 100 once the install is done.
    QCOMPARE(dialog->findChild<QProgressBar *>()->value(), 100);
    // The package is gone, notes stay.
    QCOMPARE(entries(QStringLiteral("IniFilePath")), QStringList{QStringLiteral("notes.txt")});
    QVERIFY(shownMessage().isEmpty());
    // No longer busy: leaving asks nothing.
    QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("pushButton_exit")), Qt::LeftButton);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!dialog);
}

// The package replaces a bank of its subject: the user's records in it go
// into the new bank, which the store has open afterwards; the old bank is
// kept aside. The subject is handed over once the user has read so.
void TestSubjectInstall::carriesTheOldBanksRecordsAndReopensTheStore()
{
    const QString subjectDir = QStringLiteral("data/installnew_blx");
    FixtureBank old;
    // The old bank has every question reset to status '0' and exactly two, 1001 and 1002, answered
    // 'E' with status '2'; these two are what must be carried into the new bank.
    old.addSql(QStringLiteral("UPDATE sysConfig SET value = 'old' WHERE key = 'bankVersion';"
                              " UPDATE tQue SET userStatus = '0';"
                              " UPDATE tQue SET userStatus = '2', userAnswer = 'E' WHERE queId IN (1001, 1002);"));
    QVERIFY(old.open());
    // The old bank is put where the package will go, so the install has to replace it.
    writeFile(subjectDir + QStringLiteral("/MedicalDB.db"), bytesOf(old.filePath()));
    // Its bytes are kept to compare with the backup the install leaves beside the new bank.
    const QByteArray oldBytes = bytesOf(subjectDir + QStringLiteral("/MedicalDB.db"));
    // The store opens the old bank first, so the install runs while a bank of the subject is open;
    // the query below confirms it is the 'old' one.
    QCOMPARE(SqliteClass::instance()->openDatabase(subjectDir, phrase, 0), 2);
    QCOMPARE(sqlRow(QStringLiteral("select value from sysConfig where key = 'bankVersion'")).value(0), QStringLiteral("old"));

    start(1);
    QSignalSpy installed(dialog.data(), &SelectSubjectsDialog::sendCurrentDBPath);
    // The subject is not handed over yet: the install waits on a message first.
    QVERIFY(QTest::qWaitFor([] { return !shownMessage().isEmpty(); }, installWait));
    // The count in the message comes from the old bank: two questions, 1001 and 1002, were given a
    // status other than '0', so it reads 2.
    QCOMPARE(shownMessage(), QStringLiteral("科目已重新下载,原题库中的记录已全部转入(已做题2道)."));
    QCOMPARE(installed.count(), 0);
    // Only confirming the box hands the subject over, which the counts before and after this click
    // show.
    QTest::mouseClick(visibleWindow<MyMessageBox>()->findChild<QPushButton *>(QStringLiteral("pushButton_save")),
                      Qt::LeftButton);
    QCOMPARE(installed.count(), 1);
    QCOMPARE(installed.at(0).at(0).toString(), subjectDir);
    // Exactly one backup, named MedicalDB.db followed by a date of 8 digits and a time of 6 digits
    // and .bak, and holding the old bank unchanged.
    const QStringList kept = QDir(subjectDir).entryList({QStringLiteral("MedicalDB.db.*.bak")});
    QCOMPARE(kept.size(), 1);
    QVERIFY2(QRegularExpression(QStringLiteral("^MedicalDB\\.db\\.\\d{8}-\\d{6}\\.bak$")).match(kept.first()).hasMatch(),
             qPrintable(kept.first()));
    QCOMPARE(bytesOf(subjectDir + QLatin1Char('/') + kept.first()), oldBytes);
    // A mode 1 install goes into the package's own folder, so no bank appears in "data" itself.
    QVERIFY(!QFileInfo::exists(QStringLiteral("data/MedicalDB.db")));
    // The store is open again, now on the new bank: version 'pkg', with the old answer 'E' for
    // 1001 and the same 2 answered questions.
    QVERIFY(QSqlDatabase::database().isOpen());
    QCOMPARE(sqlRow(QStringLiteral("select value from sysConfig where key = 'bankVersion'")).value(0), QStringLiteral("pkg"));
    QCOMPARE(sqlRow(QStringLiteral("select userAnswer from tQue where queId = 1001")).value(0), QStringLiteral("E"));
    QCOMPARE(sqlRow(QStringLiteral("select count(*) from tQue where userStatus != '0'")).value(0), QStringLiteral("2"));
    QCOMPARE(PublicData::value(QStringLiteral("Data/DBPath")), subjectDir);
    // The download folder is empty after a successful carry as well.
    QCOMPARE(entries(QStringLiteral("IniFilePath")), QStringList());
}

void TestSubjectInstall::largeBankInPlace()
{
    FixtureBank old;
    // The answer log is filled with many pages, so carrying its records takes long enough for
    // progress to be seen and for the dialog to be closed during it.
    old.addSql(FixtureBank::pageFillingSql(QStringLiteral("tQueLog")));
    QVERIFY(old.open());
    writeFile(QStringLiteral("data/installnew_blx/MedicalDB.db"), bytesOf(old.filePath()));
}

// The records of a large bank are carried on a worker: the dialog shows
// how far it is while the carrying runs.
void TestSubjectInstall::carryingShowsItsProgress()
{
    largeBankInPlace();
    start(1);
    auto *bar = dialog->findChild<QProgressBar *>();
    auto *title = dialog->findChild<QLabel *>(QStringLiteral("label_title"));
    int shownWhileCarrying = 0;
    // Counts each bar change made while the title shows the carrying text; requiring more than one
    // means the carrying reports steps, not a single jump.
    connect(bar, &QProgressBar::valueChanged, this, [&] {
        shownWhileCarrying += title->text() == QStringLiteral("正在转入原题库中的记录...");
    });
    QVERIFY(QTest::qWaitFor([] { return !shownMessage().isEmpty(); }, installWait));
    QVERIFY(shownMessage().startsWith(QStringLiteral("科目已重新下载,原题库中的记录已全部转入")));
    QVERIFY2(shownWhileCarrying > 1, qPrintable(QString::number(shownWhileCarrying)));
    // Once done, the bar is at 100.
    QCOMPARE(bar->value(), 100);
}

// Closed while the records are carried: nothing of the subject changes, and
// the work files go.
void TestSubjectInstall::closingWhileCarrying()
{
    largeBankInPlace();
    // The snapshot is taken after the large bank is in place, so "unchanged" means the old bank
    // stays exactly as it was.
    const QStringList before = hashTree(QStringLiteral("data"));
    start(1);
    bool closed = false;
    // The store's copy signal fires during carrying; the first one deletes the dialog, and the
    // exchange keeps any later signal from deleting it again.
    const QMetaObject::Connection closing = connect(SqliteClass::instance(), &SqliteClass::sendCopyTable, this, [&] {
        if (!std::exchange(closed, true))
            delete dialog;
    });
    const bool carrying = QTest::qWaitFor([&] { return closed; }, installWait);
    // Disconnected before the checks, so no later signal reaches the lambda once its captured
    // variables are no longer waited on.
    disconnect(closing);
    QVERIFY(carrying);
    QVERIFY(!dialog);
    // Closing mid-carry leaves the subject's folder identical and the download folder empty, with
    // no message shown.
    QCOMPARE(hashTree(QStringLiteral("data")), before);
    QCOMPARE(entries(QStringLiteral("IniFilePath")), QStringList());
    QVERIFY(shownMessage().isEmpty());
}

void TestSubjectInstall::faults_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("reason");
    // A good bank is used in the rows meant to fail for another reason, so the bank check cannot
    // be what stops them.
    const QByteArray bank = bytesOf(source->filePath());
    // A valid images archive for the rows whose fault lies elsewhere.
    const QByteArray images = zipBytes({{QStringLiteral("images/"), QByteArray()}, {QStringLiteral("images/x.png"), "x"}});
    // Every fault is run in both modes; the row name starts with the mode, and the last column is
    // the reason expected in the log.
    for (int mode : {0, 1}) {
        const char *m = mode == 0 ? "catalogue: " : "direct: ";
        QTest::newRow(qPrintable(m + QString("404"))) << mode << "404" << QByteArray() << "科目包下载失败";
        QTest::newRow(qPrintable(m + QString("drop mid-body"))) << mode << "drop" << QByteArray() << "科目包下载失败";
        // A 200 reply whose body is an HTML page must fail at unpacking rather than at the
        // download.
        QTest::newRow(qPrintable(m + QString("200 with an HTML body")))
            << mode << "body" << QByteArray("<html><body>维护中</body></html>") << "科目包无法解压";
        QTest::newRow(qPrintable(m + QString("302"))) << mode << "302" << QByteArray() << "科目包下载失败";
        QTest::newRow(qPrintable(m + QString("never answers"))) << mode << "silent" << QByteArray() << "科目包下载失败";
        QTest::newRow(qPrintable(m + QString("trickles"))) << mode << "trickle" << QByteArray() << "科目包下载失败";
        QTest::newRow(qPrintable(m + QString("no MedicalDB.db")))
            << mode << "body" << zipBytes({{QStringLiteral("images.zip"), images}}) << "题库不可用";
        // 16384 bytes of 'g' have the size of a small bank file but are not one, so unpacking
        // succeeds and the bank check refuses it.
        QTest::newRow(qPrintable(m + QString("garbage bank")))
            << mode << "body"
            << zipBytes({{QStringLiteral("MedicalDB.db"), QByteArray(16384, 'g')}, {QStringLiteral("images.zip"), images}})
            << "题库不可用";
        // Built in faults: a package made from the fixture's plain form, which the bank check must
        // refuse.
        QTest::newRow(qPrintable(m + QString("plain bank"))) << mode << "plain" << QByteArray() << "题库不可用";
        // These four rows each put an entry in the package whose path would leave the target
        // folder, or a link pointing out of it; all must be refused at unpacking.
        QTest::newRow(qPrintable(m + QString("../evil.txt")))
            << mode << "body" << zipBytes({{QStringLiteral("MedicalDB.db"), bank}, {QStringLiteral("../evil.txt"), "evil"}}) << "科目包无法解压";
        QTest::newRow(qPrintable(m + QString("/abs/evil.txt")))
            << mode << "body" << zipBytes({{QStringLiteral("MedicalDB.db"), bank}, {QStringLiteral("/abs/evil.txt"), "evil"}}) << "科目包无法解压";
        QTest::newRow(qPrintable(m + QString("a\\b.txt")))
            << mode << "body" << zipBytes({{QStringLiteral("MedicalDB.db"), bank}, {QStringLiteral("a\\b.txt"), "evil"}}) << "科目包无法解压";
        QTest::newRow(qPrintable(m + QString("symbolic link")))
            << mode << "body"
            << zipBytes({{QStringLiteral("images"), "../../data", true}, {QStringLiteral("MedicalDB.db"), bank}}) << "科目包无法解压";
        // The outer package is valid, but the images archive inside it has an escaping entry, so
        // the reason is the images archive.
        QTest::newRow(qPrintable(m + QString("bad images.zip")))
            << mode << "body"
            << zipBytes({{QStringLiteral("MedicalDB.db"), bank},
                         {QStringLiteral("images.zip"), zipBytes({{QStringLiteral("../images/evil.png"), "evil"}})}})
            << "图片包无法解压";
        QTest::newRow(qPrintable(m + QString("images.zip no zip")))
            << mode << "body" << zipBytes({{QStringLiteral("MedicalDB.db"), bank}, {QStringLiteral("images.zip"), "no zip"}}) << "图片包无法解压";
        // The download cannot be written in full: faults sets a file size limit of half the
        // package.
        QTest::newRow(qPrintable(m + QString("full disk"))) << mode << "full" << QByteArray() << "科目包写入失败";
    }
}

void TestSubjectInstall::faults()
{
    QFETCH(int, mode);
    QFETCH(QString, fault);
    QFETCH(QByteArray, body);
    QFETCH(QString, reason);
    userData();
    // The earlier address is stored before the install, to see it survive the failure.
    PublicData::setValue(QStringLiteral("DownLoadUrl/Url"), earlierAddress);
    // The current subject and a snapshot of "data" are taken before any fault is set up, as the
    // state a failure must leave.
    const QString dbPath = PublicData::value(QStringLiteral("Data/DBPath"));
    const QStringList before = hashTree(QStringLiteral("data"));
    // The package size sets where the drop cuts the transfer and the size limit of the full-disk
    // row, both at half.
    const qint64 packageSize = QFileInfo(packageZip).size();
    if (fault == QLatin1String("404"))
        service->setStatus(packagePath, 404);
    else if (fault == QLatin1String("drop"))
        service->setCloseAfter(packagePath, packageSize / 2);
    else if (fault == QLatin1String("302"))
        service->setRedirect(packagePath, service->baseUrl() + QStringLiteral("/pkg/elsewhere.zip"));
    else if (fault == QLatin1String("silent")) {
        // The transfer timeout is cut to one second so a reply that never comes fails quickly.
        ServiceReply::setTransferTimeoutMs(1000);
        service->setNoReply(packagePath);
    } else if (fault == QLatin1String("trickle")) {
        // A rate floor is set so the trickled package counts as too slow and is given up.
        ServiceReply::setPackageRateFloor(1000, 4096);
        service->setTrickle(packagePath, 100);
    }
    else if (fault == QLatin1String("body"))
        service->setBody(packagePath, body);
    // The plain package is built here rather than in faults_data, and served as the body.
    if (fault == QLatin1String("plain")) {
        FixtureBank plain(FixtureBank::Form::Plain);
        QVERIFY(plain.open());
        QTemporaryDir dir;
        QString error;
        QVERIFY2(makeSubjectPackage(plain.path(), dir.filePath(QStringLiteral("p.zip")), &error), qPrintable(error));
        service->setBody(packagePath, bytesOf(dir.filePath(QStringLiteral("p.zip"))));
    }

    // The file size limit is saved and SIGXFSZ ignored for every row; a write beyond the limit
    // then fails with an error instead of the signal ending the test process.
    rlimit previous{};
    getrlimit(RLIMIT_FSIZE, &previous);
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    if (fault == QLatin1String("full")) {
        rlimit limit = previous;
        // Half the package size: for example, a 40000-byte package may be written only up to 20000
        // bytes, so saving the download fails partway.
        limit.rlim_cur = rlim_t(packageSize / 2);
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    start(mode);
    QSignalSpy installed(dialog.data(), &SelectSubjectsDialog::sendCurrentDBPath);
    const bool told = QTest::qWaitFor([] { return !shownMessage().isEmpty(); }, installWait);
    // The limit and the handler are restored right after the wait, before any check can return
    // from the test and leave them in place.
    setrlimit(RLIMIT_FSIZE, &previous);
    std::signal(SIGXFSZ, oldHandler);
    QVERIFY(told);
    QCOMPARE(shownMessage(), failureText);

    // Any failure leaves "data", the current subject and the stored address exactly as they were,
    // hands nothing over and empties the download folder.
    QCOMPARE(hashTree(QStringLiteral("data")), before);
    QCOMPARE(PublicData::value(QStringLiteral("Data/DBPath")), dbPath);
    // Only an address that installed is fetched again at the next start.
    QCOMPARE(PublicData::value(QStringLiteral("DownLoadUrl/Url")), earlierAddress);
    QCOMPARE(installed.count(), 0);
    QCOMPARE(entries(QStringLiteral("IniFilePath")), QStringList());
    // A failed direct download leads to the catalogue.
    QVERIFY(dialog->findChild<QWidget *>(QStringLiteral("widget_4"))->isVisible());
    QCOMPARE(dialog->windowTitle(), QStringLiteral("选择科目"));
    QCOMPARE(dialog->size(), QSize(820, 572));
    QVERIFY(dialog->findChild<QLabel *>(QStringLiteral("label_title"))->text().contains(QStringLiteral("下载/选择科目")));
    // The catalogue is fetched exactly once and the subject's row shows up again.
    QTRY_COMPARE_WITH_TIMEOUT(service->requests(cataloguePath).size(), 1, 20000);
    QTRY_VERIFY_WITH_TIMEOUT(row(), 20000);
    // No file named evil exists anywhere under the working folder, and nothing was written at the
    // absolute path either.
    QCOMPARE(hashTree(workDir->path()).filter(QStringLiteral("evil")), QStringList());
    QVERIFY(!QFileInfo::exists(QStringLiteral("/abs/evil.txt")));
    // In mode 1 the bar goes on with the catalogue's transfer.
    if (mode == 0)
        QCOMPARE(dialog->findChild<QProgressBar *>()->value(), 0);
    // In mode 0 the row's button offers the download again.
    if (mode == 0)
        QCOMPARE(row()->findChild<QPushButton *>(QStringLiteral("pushButton_save"))->text(), QStringLiteral("下载"));
    // The reason goes to the log.
    QVERIFY2(log->contains(reason), qPrintable(log->lines().join(QLatin1Char('\n'))));
    // Not busy any more: leaving asks nothing.
    QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("pushButton_exit")), Qt::LeftButton);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!dialog);
}

void TestSubjectInstall::failsAtOnceWithoutAPackageFile_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("blockFile");
    // The rows cover an address with no file name, a name that is only an extension, and a
    // download file that cannot be opened.
    QTest::newRow("address ends in /") << "<base>/pkg/" << false;
    QTest::newRow("no name before the dot") << "<base>/pkg/.zip" << false;
    QTest::newRow("file cannot be opened") << "<base>/pkg/install_blx.zip" << true;
}

void TestSubjectInstall::failsAtOnceWithoutAPackageFile()
{
    QFETCH(QString, url);
    QFETCH(bool, blockFile);
    userData();
    const QStringList before = hashTree(QStringLiteral("data"));
    if (blockFile) {
        // A folder the clearing cannot remove.
        writeFile(QStringLiteral("IniFilePath/installnew_blx.zip/locked"), "x");
        QVERIFY(QFile::setPermissions(QStringLiteral("IniFilePath/installnew_blx.zip/locked"), {}));
    }
    dialog = new SelectSubjectsDialog;
    // The spy is created before startSelection, since this failure is meant to happen at once: the
    // message is checked right after show, without waiting.
    QSignalSpy installed(dialog.data(), &SelectSubjectsDialog::sendCurrentDBPath);
    // The placeholder in the row's address is replaced by the service's base address.
    dialog->startSelection(url.replace(QStringLiteral("<base>"), service->baseUrl()), 1);
    dialog->show();
    QCOMPARE(shownMessage(), failureText);
    QCOMPARE(installed.count(), 0);
    QCOMPARE(hashTree(QStringLiteral("data")), before);
    QCOMPARE(PublicData::value(QStringLiteral("Data/DBPath")), QStringLiteral("data/installnew_kq"));
    // The address setting stays empty, since nothing was installed.
    QVERIFY(PublicData::value(QStringLiteral("DownLoadUrl/Url")).isEmpty());
    // The catalogue instead, no package.
    QTRY_COMPARE_WITH_TIMEOUT(service->requests(cataloguePath).size(), 1, 20000);
    // The catalogue is the only request made: the package itself is never asked for.
    QCOMPARE(service->requests().size(), 1);
    QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("pushButton_exit")), Qt::LeftButton);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!dialog);
}

void TestSubjectInstall::clearDownloadFolder()
{
    for (const char *name : {"a.zip", "b.txt", "notes.txt.bak", ".hidden", "c"})
        writeFile(QStringLiteral("IniFilePath/") + name, "x");
    // A link to the plain file c, to see how the clearing treats links.
    QVERIFY(QFile::link(QStringLiteral("c"), QStringLiteral("IniFilePath/link")));
    // Returns 0 when everything it goes for is removed; only b.txt and notes.txt.bak remain, while
    // the zip, the dot file, c and the link are gone.
    QCOMPARE(SelectSubjectsDialog::clearDownloadFolder(QStringLiteral("IniFilePath")), 0);
    QCOMPARE(entries(QStringLiteral("IniFilePath")), (QStringList{QStringLiteral("b.txt"), QStringLiteral("notes.txt.bak")}));

    // Folders go with their content; an entry that cannot be removed does
    // not stop the clearing.
    QVERIFY(QDir().mkpath(QStringLiteral("IniFilePath/install-Ab12Cd/package/images")));
    writeFile(QStringLiteral("IniFilePath/install-Ab12Cd/package/images/a.png"), "x");
    writeFile(QStringLiteral("IniFilePath/stuck/locked"), "x");
    QVERIFY(QFile::setPermissions(QStringLiteral("IniFilePath/stuck/locked"), {}));
    for (const char *name : {"d.zip", "e.zip", "f.zip"})
        writeFile(QStringLiteral("IniFilePath/") + name, "x");
    // Returns -1 when something could not be removed, yet the zips and the staging folder are gone
    // all the same; only the stuck folder is left beside the two kept files.
    QCOMPARE(SelectSubjectsDialog::clearDownloadFolder(QStringLiteral("IniFilePath")), -1);
    QCOMPARE(entries(QStringLiteral("IniFilePath")),
             (QStringList{QStringLiteral("b.txt"), QStringLiteral("notes.txt.bak"), QStringLiteral("stuck")}));
    // A folder that does not exist counts as cleared.
    QCOMPARE(SelectSubjectsDialog::clearDownloadFolder(QStringLiteral("no such folder")), 0);

    // Every start clears the folder.
    QVERIFY(QDir(QStringLiteral("IniFilePath/stuck")).removeRecursively());
    writeFile(QStringLiteral("IniFilePath/d.zip"), "x");
    dialog = new SelectSubjectsDialog;
    // The package is delayed by a minute, so the download is still pending when the checks run.
    service->setDelay(packagePath, 60000);
    dialog->startSelection(service->catalogueLink(QStringLiteral("blx")), 1);
    // Checked right after startSelection returns: the clearing happens as the selection starts,
    // before any reply arrives.
    QVERIFY(!QFileInfo::exists(QStringLiteral("IniFilePath/d.zip")));
    QVERIFY(QFileInfo::exists(QStringLiteral("IniFilePath/b.txt")));
}

void TestSubjectInstall::rewriteOfTheAddress()
{
    // Already "installnew_": fetched as it is, and a.b.zip goes to "data/a".
    service->addPackage(QStringLiteral("a.b"), packageZip, QStringLiteral("甲"));
    dialog = new SelectSubjectsDialog;
    QSignalSpy installed(dialog.data(), &SelectSubjectsDialog::sendCurrentDBPath);
    dialog->startSelection(QString(), 0);
    QTRY_VERIFY_WITH_TIMEOUT(dialog->findChild<QTreeWidget *>()->topLevelItemCount() > 0, 20000);
    // The same call the tests use to ask for a package as a row would, here with the package's own
    // address.
    QVERIFY(QMetaObject::invokeMethod(dialog, "downloadFile", Q_ARG(QString, service->packageUrl(QStringLiteral("a.b"))),
                                      Q_ARG(int, 3)));
    QVERIFY(installed.wait(installWait));
    // The folder takes the name up to the first dot: a.b gives data/installnew_a.
    QCOMPARE(installed.at(0).at(0).toString(), QStringLiteral("data/installnew_a"));
    QCOMPARE(PublicData::value(QStringLiteral("DownLoadUrl/Url")), service->packageUrl(QStringLiteral("a.b")));
    QCOMPARE(bytesOf(QStringLiteral("data/installnew_a/MedicalDB.db")), bytesOf(source->filePath()));
    // The address already starts with installnew_, so it is requested as it is.
    QCOMPARE(service->requests(QStringLiteral("/pkg/installnew_a.b.zip")).size(), 1);
}

void TestSubjectInstall::stagingFoldersGoAtTheStart()
{
    // Left by an installation that the end of the program cut off.
    writeFile(QStringLiteral("IniFilePath/install-Xy12Zq/package/MedicalDB.db"), "x");
    writeFile(QStringLiteral("IniFilePath/install-Xy12Zq/images/images/a.png"), "x");
    writeFile(QStringLiteral("IniFilePath/installnew_blx.zip"), "x");
    writeFile(QStringLiteral("IniFilePath/notes.txt"), "x");
    // Only staging folders are removed; a zip and a text file in the same folder stay, which
    // clearDownloadFolder would treat differently.
    SelectSubjectsDialog::removeStagingFolders();
    QCOMPARE(entries(QStringLiteral("IniFilePath")),
             (QStringList{QStringLiteral("installnew_blx.zip"), QStringLiteral("notes.txt")}));
}

void TestSubjectInstall::bankAnotherProgramHoldsIsLeftAlone_data()
{
    QTest::addColumn<bool>("direct");
    QTest::newRow("direct download") << true;
    QTest::newRow("installed subject fetched again") << false;
}

// The subject's bank is open in another program (a second program folder
// whose data folder is a link to this one's): the package is not put over
// it, nor are its records carried while that program writes them.
void TestSubjectInstall::bankAnotherProgramHoldsIsLeftAlone()
{
    QFETCH(bool, direct);
    const QString bank = QStringLiteral("data/installnew_blx/MedicalDB.db");
    FixtureBank theirs;
    QVERIFY(theirs.open());
    writeFile(bank, bytesOf(theirs.filePath()));
    // Runs this test program again with the hold argument; main then holds the given bank and
    // reports on its output.
    SecondProgram holder({QLatin1String(holdBankArgument), QFileInfo(bank).absoluteFilePath()});
    // The test waits for "held", so the bank is held before the dialog starts.
    QCOMPARE(holder.nextLine(), QStringLiteral("held"));
    const QStringList before = hashTree(QStringLiteral("data"));
    // Either a direct download, or the catalogue followed by the same request an installed
    // subject's row makes.
    if (direct) {
        start(1);
    } else {
        dialog = new SelectSubjectsDialog;
        dialog->startSelection(QString(), 0);
        QTRY_VERIFY_WITH_TIMEOUT(row(), 20000);
        QVERIFY(QMetaObject::invokeMethod(dialog, "downloadFile",
                                          Q_ARG(QString, service->catalogueLink(QStringLiteral("blx"))), Q_ARG(int, 3)));
    }
    QSignalSpy installed(dialog.data(), &SelectSubjectsDialog::sendCurrentDBPath);
    QVERIFY(QTest::qWaitFor([] { return !shownMessage().isEmpty(); }, installWait));
    QCOMPARE(shownMessage(), bankInUseText());
    QCOMPARE(installed.count(), 0);
    // The held bank and everything else in "data" are left as they were, and the download folder
    // is empty.
    QCOMPARE(hashTree(QStringLiteral("data")), before);
    QCOMPARE(entries(QStringLiteral("IniFilePath")), QStringList());
    // The second program ends with status 0 once the test closes its input.
    QCOMPARE(holder.end(), 0);
}

// An installed subject chosen whose bank another program has open: the
// program stays on the subject it has, and its setting is left alone, so
// that its next start is not refused on that bank.
void TestSubjectInstall::installedSubjectAnotherProgramHoldsIsNotOpened()
{
    FixtureBank theirs;
    QVERIFY(theirs.open());
    const QString subjectDir = QStringLiteral("data/installnew_blx");
    writeFile(subjectDir + QStringLiteral("/MedicalDB.db"), bytesOf(theirs.filePath()));
    // The current subject is "data", so a refused open must leave it there.
    PublicData::setValue(QStringLiteral("Data/DBPath"), QStringLiteral("data"));
    // A second program holds the installed subject's bank before the dialog is opened.
    SecondProgram holder({QLatin1String(holdBankArgument), QFileInfo(subjectDir + QStringLiteral("/MedicalDB.db")).absoluteFilePath()});
    QCOMPARE(holder.nextLine(), QStringLiteral("held"));

    dialog = new SelectSubjectsDialog;
    dialog->startSelection(QString(), 0);
    dialog->show();
    QSignalSpy opened(dialog.data(), &SelectSubjectsDialog::sendCurrentDBPath);
    auto *tree = dialog->findChild<QTreeWidget *>(QStringLiteral("treeWidget"));
    QTRY_VERIFY_WITH_TIMEOUT(tree->topLevelItemCount() > 0, 20000);
    tree->expandAll();
    QTRY_VERIFY_WITH_TIMEOUT(row() && row()->isVisible(), 20000);
    // The row shows the subject as installed, so pressing its button opens the subject instead of
    // downloading it.
    QVERIFY(row()->isInstalled());
    QTest::mouseClick(row()->findChild<QPushButton *>(QStringLiteral("pushButton_save")), Qt::LeftButton);
    // The bank is in use: the user is told so, nothing is handed over, the setting stays "data"
    // and the row stays installed.
    QTRY_COMPARE_WITH_TIMEOUT(shownMessage(), bankInUseText(), 20000);
    QCOMPARE(opened.count(), 0);
    QCOMPARE(PublicData::value(QStringLiteral("Data/DBPath")), QStringLiteral("data"));
    QVERIFY(row()->isInstalled());
    // The holder is ended here, which lets go of the bank for the second attempt.
    QCOMPARE(holder.end(), 0);

    // Once that program has ended, the subject opens.
    for (QWidget *w : QApplication::topLevelWidgets())
        if (qobject_cast<MyMessageBox *>(w))
            w->close();
    // Pressed again once the box is closed: now the subject opens and becomes the current one.
    QTest::mouseClick(row()->findChild<QPushButton *>(QStringLiteral("pushButton_save")), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(opened.count(), 1, 20000);
    QCOMPARE(opened.at(0).at(0).toString(), subjectDir);
    QCOMPARE(PublicData::value(QStringLiteral("Data/DBPath")), subjectDir);
}

void TestSubjectInstall::serveWithImages(const QList<TestZipEntry> &images)
{
    // The package is the fixture's bank plus an images.zip built from the given entries.
    service->setBody(packagePath, zipBytes({{QStringLiteral("MedicalDB.db"), bytesOf(source->filePath())},
                                            {QStringLiteral("images.zip"), zipBytes(images)}}));
}

void TestSubjectInstall::failedInstallKeepsAnExistingSubject_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("reason");
    // Each row gives the step that must fail and the reason expected in the log.
    QTest::newRow("bank fails its check") << "bank" << "题库不可用";
    QTest::newRow("images cannot be put in") << "images" << "复制图片失败";
    QTest::newRow("bank cannot be put in") << "swap" << "题库无法放入科目目录";
}

void TestSubjectInstall::failedInstallKeepsAnExistingSubject()
{
    QFETCH(QString, fault);
    QFETCH(QString, reason);
    // The subject is there already, with the user's bank and images.
    FixtureBank mine;
    mine.addSql(QStringLiteral("UPDATE sysConfig SET value = 'mine' WHERE key = 'bankVersion';"));
    QVERIFY(mine.open());
    writeFile(QStringLiteral("data/installnew_blx/MedicalDB.db"), bytesOf(mine.filePath()));
    writeFile(QStringLiteral("data/installnew_blx/images/mine.png"), "the user's image");
    // An image the package also carries: the user's version must still be there after the failure.
    writeFile(QStringLiteral("data/installnew_blx/images/shared.png"), "the user's version");
    const QList<TestZipEntry> images{{QStringLiteral("images/"), QByteArray()},
                                     {QStringLiteral("images/shared.png"), "the package's version"},
                                     {QStringLiteral("images/new.png"), "new"}};
    if (fault == QLatin1String("bank")) {
        // The bank is 16384 bytes of 'g', which the bank check refuses before anything is put in.
        service->setBody(packagePath, zipBytes({{QStringLiteral("MedicalDB.db"), QByteArray(16384, 'g')},
                                                {QStringLiteral("images.zip"), zipBytes(images)}}));
    } else {
        serveWithImages(images);
        // A folder where a file of the package's goes, or where the new bank is staged.
        writeFile(fault == QLatin1String("images") ? QStringLiteral("data/installnew_blx/images/new.png/x")
                                                   : QStringLiteral("data/installnew_blx/MedicalDB.db.new/x"),
                  "x");
    }
    // The snapshot is taken after the obstacle is in place, so it is part of the state the failure
    // must leave.
    const QStringList before = hashTree(QStringLiteral("data"));
    // Its row offers "学习": the package is asked for as a download would.
    dialog = new SelectSubjectsDialog;
    dialog->startSelection(QString(), 0);
    QTRY_VERIFY_WITH_TIMEOUT(row(), 20000);
    QVERIFY(row()->isInstalled());
    // The installed row's request, made through the same call the row uses.
    QVERIFY(QMetaObject::invokeMethod(dialog, "downloadFile", Q_ARG(QString, service->catalogueLink(QStringLiteral("blx"))),
                                      Q_ARG(int, 3)));
    QVERIFY(QTest::qWaitFor([] { return !shownMessage().isEmpty(); }, installWait));
    QCOMPARE(shownMessage(), failureText);
    QVERIFY2(log->contains(reason), qPrintable(log->lines().join(QLatin1Char('\n'))));
    QCOMPARE(hashTree(QStringLiteral("data")), before);
    QCOMPARE(entries(QStringLiteral("IniFilePath")), QStringList());
}

void TestSubjectInstall::bombIsRefusedBeforeWriting_data()
{
    QTest::addColumn<int>("mode");
    QTest::newRow("catalogue") << 0;
    QTest::newRow("direct download") << 1;
}

void TestSubjectInstall::bombIsRefusedBeforeWriting()
{
    QFETCH(int, mode);
    userData();
    // A few kilobytes that say they unpack to 3 GiB.
    serveWithImages({{QStringLiteral("images/"), QByteArray()},
                     {QStringLiteral("images/bomb.png"), QByteArray(4000, 'b'), false, qint64(3) << 30}});
    const QStringList before = hashTree(QStringLiteral("data"));
    start(mode);
    QSignalSpy installed(dialog.data(), &SelectSubjectsDialog::sendCurrentDBPath);
    QVERIFY(QTest::qWaitFor([] { return !shownMessage().isEmpty(); }, installWait));
    QCOMPARE(shownMessage(), tooLargeText);
    // The log has to say the limit was hit, and no bomb.png may exist anywhere under the working
    // folder.
    QVERIFY2(log->contains(QStringLiteral("上限")), qPrintable(log->lines().join(QLatin1Char('\n'))));
    QCOMPARE(installed.count(), 0);
    QCOMPARE(hashTree(QStringLiteral("data")), before);
    QCOMPARE(hashTree(workDir->path()).filter(QStringLiteral("bomb")), QStringList());
    QCOMPARE(entries(QStringLiteral("IniFilePath")), QStringList());
}

void TestSubjectInstall::downloadStopsAtThePackageLimit_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("endless");
    for (int mode : {0, 1}) {
        const char *m = mode == 0 ? "catalogue" : "direct download";
        // Each mode is run with a package larger than the limit and with a body that never ends.
        QTest::addRow("%s, package beyond the limit", m) << mode << false;
        QTest::addRow("%s, package that never ends", m) << mode << true;
    }
}

void TestSubjectInstall::downloadStopsAtThePackageLimit()
{
    QFETCH(int, mode);
    QFETCH(bool, endless);
    userData();
    const qint64 packageSize = QFileInfo(packageZip).size();
    // No larger package would be unpacked: none is waited for or kept.
    SafeUnzip::setMaximumSize(endless ? 2 * packageSize : packageSize / 2);
    if (endless)
        service->setEndlessBody(packagePath);
    const QStringList before = hashTree(QStringLiteral("data"));
    start(mode);
    QSignalSpy installed(dialog.data(), &SelectSubjectsDialog::sendCurrentDBPath);
    QVERIFY(QTest::qWaitFor([] { return !shownMessage().isEmpty(); }, installWait));
    QCOMPARE(shownMessage(), tooLargeText);
    // The log names the package as over the limit; "data" and the download folder are left as they
    // were.
    QVERIFY2(log->contains(QStringLiteral("科目包超过")), qPrintable(log->lines().join(QLatin1Char('\n'))));
    QCOMPARE(installed.count(), 0);
    QCOMPARE(hashTree(QStringLiteral("data")), before);
    QCOMPARE(entries(QStringLiteral("IniFilePath")), QStringList());
}

void TestSubjectInstall::unpackingShowsItsProgress()
{
    QList<TestZipEntry> images{{QStringLiteral("images/"), QByteArray()}};
    // Eight images of 1 MiB each, each filled with its own letter from 'a' onward; big7 is
    // therefore all 'h'.
    for (int i = 0; i < 8; ++i)
        images.append({QStringLiteral("images/big%1.png").arg(i), QByteArray(1 << 20, char('a' + i))});
    serveWithImages(images);
    start(1);
    auto *bar = dialog->findChild<QProgressBar *>();
    QList<int> shown;
    connect(bar, &QProgressBar::valueChanged, this, [&](int value) {
        // Only values taken while the bar is on a 0 to 100 scale are recorded.
        if (bar->maximum() == 100)
            shown << value;
    });
    QSignalSpy installed(dialog.data(), &SelectSubjectsDialog::sendCurrentDBPath);
    QVERIFY(installed.wait(installWait));
    // Steps of the unpacking between the fixed marks: the window was live.
    const auto between = std::count_if(shown.begin(), shown.end(),
                                       [](int value) { return value > 50 && value < 80; });
    QVERIFY2(between > 0, qPrintable(QStringLiteral("%1").arg(shown.size())));
    // The percentage never goes back while the install runs.
    QVERIFY(std::is_sorted(shown.begin(), shown.end()));
    QCOMPARE(bytesOf(QStringLiteral("data/installnew_blx/images/big7.png")), QByteArray(1 << 20, 'h'));
}

void TestSubjectInstall::closingWhileUnpacking()
{
    userData();
    QList<TestZipEntry> images{{QStringLiteral("images/"), QByteArray()}};
    // Forty images of 1 MiB, letters repeating every 26, so unpacking lasts long enough to close
    // the dialog midway.
    for (int i = 0; i < 40; ++i)
        images.append({QStringLiteral("images/big%1.png").arg(i), QByteArray(1 << 20, char('a' + i % 26))});
    serveWithImages(images);
    const QStringList before = hashTree(QStringLiteral("data"));
    start(1);
    auto *bar = dialog->findChild<QProgressBar *>();
    // The bar must be on the 0 to 100 scale and past 10 before the dialog is deleted.
    QVERIFY(QTest::qWaitFor([&] { return bar->maximum() == 100 && bar->value() > 10; }, installWait));
    delete dialog;
    QCOMPARE(hashTree(QStringLiteral("data")), before);
    // Deleting the dialog mid-unpack leaves "data" as it was and no staging folder behind.
    QCOMPARE(entries(QStringLiteral("IniFilePath")).filter(QStringLiteral("install-")), QStringList());
}

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    // Sizing is fixed at 96 DPI, on which the dialog size compared in faults relies.
    app.setAttribute(Qt::AA_Use96Dpi, true);
    // Started as the second program: hold the named bank, report "held" or "refused", wait for the
    // test to end it, and return 0 without running any test.
    if (QCoreApplication::arguments().value(1) == QLatin1String(holdBankArgument)) {
        SecondProgram::report(ProgramLock::holdBank(QCoreApplication::arguments().value(2)) ? QStringLiteral("held")
                                                                                             : QStringLiteral("refused"));
        SecondProgram::waitForEnd();
        return 0;
    }
    // Otherwise the tests run as usual.
    TestSubjectInstall test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_subjectinstall.moc"
