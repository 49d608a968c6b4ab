// The built program as a user starts it: copied into its own directory,
// talking only to a local web service of the test.
#include "FixtureBank.h"
#include "LocalWebService.h"
#include "TempWorkDir.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QTextCodec>
#include <QtTest>

#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A start-up under the sanitizer build takes its time.
const int startTimeout = 90000;

QByteArray gb2312(const QString &text)
{
    return QTextCodec::codecForName("GB2312")->fromUnicode(text);
}

QString configValue(const QString &dir, const QString &key)
{
    QSettings settings(dir + QStringLiteral("/Config.ini"), QSettings::IniFormat);
    settings.setIniCodec("GB2312");
    return settings.value(key).toString();
}

QStringList logLines(const QString &dir)
{
    QFile file(dir + QStringLiteral("/velmorastarlogs.txt"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
}

int firstRequest(const QList<LocalWebService::Request> &requests, const QString &pathStart)
{
    for (int i = 0; i < requests.size(); ++i)
        if (requests.at(i).path.startsWith(pathStart))
            return i;
    return -1;
}

} // namespace

class TestVelmoraProcess : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void startsOnItsBank();
    void handsOverToTheUpdater();
    void withoutDataWaitsForASubject();
    void secondStartTouchesNothing();
    void secondFolderOnTheSameBankTouchesNothing_data();
    void secondFolderOnTheSameBankTouchesNothing();
    void lockOfAKilledProgramIsTakenOver();
    void startsOverALeftLockFile_data();
    void startsOverALeftLockFile();
    void lockThatIsNotAFileIsRefused_data();
    void lockThatIsNotAFileIsRefused();
    void bankLockNotMadeIsLogged();

private:
    void installProgram(const QString &folder);
    void installBank();
    // The program started from its own folder, talking to the test's service.
    std::unique_ptr<QProcess> startProgram(const QString &folder) const;
    std::unique_ptr<QProcess> startProgram() const { return startProgram(dir->path()); }
    void start();
    // Waits until the started program has done its whole start: bank open,
    // install report, version checks and the offline queue posted.
    void waitForStartDone();
    // What the child wrote to stderr; a sanitizer report shows there.
    QString childErrors() const;
    // The child must still run (a crash would have ended it) and have
    // reported nothing; then it goes.
    void killRunningChild();

    std::unique_ptr<FixtureBank> bank;
    std::unique_ptr<LocalWebService> service;
    std::unique_ptr<TempWorkDir> dir;
    std::unique_ptr<QProcess> child;
};

void TestVelmoraProcess::initTestCase()
{
    QVERIFY2(QFileInfo(QStringLiteral(VELMORA_EXECUTABLE)).isExecutable(), VELMORA_EXECUTABLE);
    bank = std::make_unique<FixtureBank>();
    QVERIFY2(bank->open(), qPrintable(bank->error()));
}

void TestVelmoraProcess::init()
{
    service = std::make_unique<LocalWebService>();
    QVERIFY(service->listen());
    dir = std::make_unique<TempWorkDir>(gb2312(QStringLiteral("[AppModel]\nmodel=1\n")));
    installProgram(dir->path());
}

void TestVelmoraProcess::cleanup()
{
    if (child && child->state() != QProcess::NotRunning) {
        child->kill();
        child->waitForFinished(10000);
    }
    child.reset();
    dir.reset();
    service.reset();
}

void TestVelmoraProcess::installProgram(const QString &folder)
{
    const QString target = QDir(folder).filePath(QStringLiteral("velmora"));
    QVERIFY(QFile::copy(QStringLiteral(VELMORA_EXECUTABLE), target));
    QFile program(target);
    QVERIFY(program.setPermissions(program.permissions() | QFile::ExeOwner));
}

void TestVelmoraProcess::installBank()
{
    QVERIFY(QDir(dir->path()).mkpath(QStringLiteral("data")));
    QVERIFY(QFile::copy(bank->filePath(), dir->filePath(QStringLiteral("data/MedicalDB.db"))));
}

std::unique_ptr<QProcess> TestVelmoraProcess::startProgram(const QString &folder) const
{
    auto program = std::make_unique<QProcess>();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("VELMORA_SERVICE_HOST"), service->host());
    program->setProcessEnvironment(environment);
    // Not the program's directory: it must find its files there by itself.
    program->setWorkingDirectory(QDir::tempPath());
    program->setProcessChannelMode(QProcess::SeparateChannels);
    program->start(QDir(folder).filePath(QStringLiteral("velmora")), QStringList());
    return program;
}

void TestVelmoraProcess::start()
{
    child = startProgram();
    QVERIFY2(child->waitForStarted(30000), qPrintable(child->errorString()));
}

void TestVelmoraProcess::waitForStartDone()
{
    QTRY_VERIFY_WITH_TIMEOUT(firstRequest(service->requests(), QStringLiteral("/client/verDll")) >= 0,
                             startTimeout);
    QTRY_COMPARE_WITH_TIMEOUT(service->requests(QStringLiteral("/other/feedback.php")).size(), 1, startTimeout);
    QTRY_COMPARE_WITH_TIMEOUT(service->requests(QStringLiteral("/other/conError.php")).size(), 1, startTimeout);
}

QString TestVelmoraProcess::childErrors() const
{
    return QString::fromLocal8Bit(child->readAllStandardError());
}

void TestVelmoraProcess::killRunningChild()
{
    const QString errors = childErrors();
    QVERIFY2(child->state() == QProcess::Running, qPrintable(errors));
    QVERIFY2(!errors.contains(QLatin1String("Sanitizer")) && !errors.contains(QLatin1String("runtime error")),
             qPrintable(errors));
    child->kill();
    QVERIFY(child->waitForFinished(10000));
}

void TestVelmoraProcess::startsOnItsBank()
{
    installBank();
    start();

    const QString path = dir->path();
    const QRegularExpression openLine(QStringLiteral(
        R"(^Debug: File:\(.*\) Line:\(\d+\) filePath:\./data/MedicalDB\.db \(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d .+\)$)"));
    QTRY_VERIFY_WITH_TIMEOUT(!logLines(path).filter(openLine).isEmpty(), startTimeout);
    QTRY_COMPARE_WITH_TIMEOUT(configValue(path, QStringLiteral("AppModel/model")), QStringLiteral("0"),
                              startTimeout);
    QTRY_COMPARE_WITH_TIMEOUT(configValue(path, QStringLiteral("Logo/IsUseType")), QStringLiteral("1"),
                              startTimeout);
    waitForStartDone();

    const QList<LocalWebService::Request> requests = service->requests();
    const int install = firstRequest(requests, QStringLiteral("/client/clientInstallStats.php"));
    const int program = firstRequest(requests, QStringLiteral("/client/verProgram"));
    const int database = firstRequest(requests, QStringLiteral("/client/verDll"));
    QVERIFY(install >= 0);
    QVERIFY(install < program);
    QVERIFY(program < database);

    const QStringList critical = logLines(path).filter(QRegularExpression(QStringLiteral("^Critical:")));
    QVERIFY2(critical.isEmpty(), qPrintable(critical.join(QLatin1Char('\n'))));
    killRunningChild();
}

void TestVelmoraProcess::handsOverToTheUpdater()
{
    dir->writeConfig(QByteArray());
    installBank();
    QFile script(dir->filePath(QStringLiteral("UpdateVelmora.exe")));
    QVERIFY(script.open(QIODevice::WriteOnly));
    script.write("#!/bin/sh\ntouch \"$(dirname \"$0\")/ran.txt\"\n");
    script.close();
    QVERIFY(script.setPermissions(script.permissions() | QFile::ExeOwner));

    start();
    QVERIFY(QTest::qWaitFor([this] { return child->state() == QProcess::NotRunning; }, startTimeout));
    QVERIFY2(child->exitStatus() == QProcess::NormalExit && child->exitCode() == 0, qPrintable(childErrors()));
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(dir->filePath(QStringLiteral("ran.txt"))), 20000);
    const QStringList lines = logLines(dir->path());
    QVERIFY(!lines.filter(QStringLiteral("启动UpdateVelmora.exe成功")).isEmpty());
    // The bank was never opened behind the updater's back.
    QVERIFY(lines.filter(QStringLiteral("filePath:")).isEmpty());
}

void TestVelmoraProcess::withoutDataWaitsForASubject()
{
    start();
    // The subject dialog asks for the catalogue.
    QTRY_VERIFY_WITH_TIMEOUT(!service->requests(QStringLiteral("/mobi/verData.php")).isEmpty(), startTimeout);
    // It stays up with nothing to choose until the user acts.
    QVERIFY(!QTest::qWaitFor([this] { return child->state() == QProcess::NotRunning; }, 2000));
    QVERIFY(!QFileInfo::exists(dir->filePath(QStringLiteral("data"))));
    killRunningChild();
}

void TestVelmoraProcess::secondStartTouchesNothing()
{
    installBank();
    start();
    waitForStartDone();
    const QString path = dir->path();
    const int requestsBefore = service->requests().size();
    const QByteArray config = dir->readConfig();

    const std::unique_ptr<QProcess> second = startProgram();
    QVERIFY2(second->waitForStarted(30000), qPrintable(second->errorString()));
    QString said;
    QTRY_VERIFY_WITH_TIMEOUT((said += QString::fromLocal8Bit(second->readAllStandardError()))
                                 .contains(QLatin1String("already running")),
                             startTimeout);
    // It waits for the user to read its message; it opened nothing.
    QCOMPARE(second->state(), QProcess::Running);
    // No log line, no request (install report, versions, offline queue), no setting.
    QCOMPARE(logLines(path).filter(QStringLiteral("filePath:")).size(), 1);
    QCOMPARE(service->requests().size(), requestsBefore);
    QCOMPARE(dir->readConfig(), config);
    second->kill();
    QVERIFY(second->waitForFinished(10000));
    killRunningChild();
}

void TestVelmoraProcess::secondFolderOnTheSameBankTouchesNothing_data()
{
    QTest::addColumn<QString>("way"); // how the second folder reaches the first one's bank
    QTest::newRow("its data folder a link to the first one's") << "linked folder";
    QTest::newRow("its Data/DBPath naming the first one's") << "DBPath";
    QTest::newRow("its bank a hard link of the first one's") << "hard link";
}

// A second program folder that reaches the first one's bank: its program is
// refused as a second start in the first folder is, before it does anything.
void TestVelmoraProcess::secondFolderOnTheSameBankTouchesNothing()
{
    QFETCH(QString, way);
    installBank();
    start();
    waitForStartDone();
    const QString bankFolder = dir->filePath(QStringLiteral("data"));
    const int requestsBefore = service->requests().size();

    QTemporaryDir secondFolder;
    installProgram(secondFolder.path());
    QString config = QStringLiteral("[AppModel]\nmodel=1\n");
    if (way == QLatin1String("linked folder")) {
        QVERIFY(QFile::link(bankFolder, secondFolder.filePath(QStringLiteral("data"))));
    } else if (way == QLatin1String("DBPath")) {
        config += QStringLiteral("[Data]\nDBPath=%1\n").arg(bankFolder);
    } else {
        QVERIFY(QDir(secondFolder.path()).mkdir(QStringLiteral("data")));
        QCOMPARE(::link(QFile::encodeName(bankFolder + QStringLiteral("/MedicalDB.db")).constData(),
                        QFile::encodeName(secondFolder.filePath(QStringLiteral("data/MedicalDB.db"))).constData()),
                 0);
    }
    QFile configFile(secondFolder.filePath(QStringLiteral("Config.ini")));
    QVERIFY(configFile.open(QIODevice::WriteOnly));
    configFile.write(gb2312(config));
    configFile.close();

    const std::unique_ptr<QProcess> second = startProgram(secondFolder.path());
    QVERIFY2(second->waitForStarted(30000), qPrintable(second->errorString()));
    QString said;
    QTRY_VERIFY_WITH_TIMEOUT((said += QString::fromLocal8Bit(second->readAllStandardError()))
                                 .contains(QLatin1String("bank is open in another program")),
                             startTimeout);
    // It waits for the user to read its message; it opened nothing: no log
    // line (the bank's is its first), no request, no setting.
    QCOMPARE(second->state(), QProcess::Running);
    QVERIFY(logLines(secondFolder.path()).isEmpty());
    QCOMPARE(service->requests().size(), requestsBefore);
    QCOMPARE(configValue(secondFolder.path(), QStringLiteral("AppModel/model")), QStringLiteral("1"));
    second->kill();
    QVERIFY(second->waitForFinished(10000));
    killRunningChild();
}

void TestVelmoraProcess::lockOfAKilledProgramIsTakenOver()
{
    installBank();
    start();
    QTRY_COMPARE_WITH_TIMEOUT(logLines(dir->path()).filter(QStringLiteral("filePath:")).size(), 1, startTimeout);
    child->kill();
    QVERIFY(child->waitForFinished(10000));
    QVERIFY(QFileInfo::exists(dir->filePath(QStringLiteral("velmora.lock"))));

    start();
    QTRY_COMPARE_WITH_TIMEOUT(logLines(dir->path()).filter(QStringLiteral("filePath:")).size(), 2, startTimeout);
    killRunningChild();
}

void TestVelmoraProcess::startsOverALeftLockFile_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("empty") << QByteArray();
    // As QLockFile writes it, on the machine the folder was copied from.
    QTest::newRow("written on another machine") << QByteArray("4242\nvelmora\nanother-machine\n");
}

void TestVelmoraProcess::startsOverALeftLockFile()
{
    QFETCH(QByteArray, content);
    installBank();
    QFile lock(dir->filePath(QStringLiteral("velmora.lock")));
    QVERIFY(lock.open(QIODevice::WriteOnly));
    QCOMPARE(lock.write(content), qint64(content.size()));
    lock.close();

    start();
    waitForStartDone();
    QCOMPARE(logLines(dir->path()).filter(QStringLiteral("filePath:")).size(), 1);
    killRunningChild();
}

void TestVelmoraProcess::lockThatIsNotAFileIsRefused_data()
{
    QTest::addColumn<bool>("pipe"); // else a link to nothing outside the folder
    QTest::newRow("pipe") << true;
    QTest::newRow("link to nothing outside the folder") << false;
}

void TestVelmoraProcess::lockThatIsNotAFileIsRefused()
{
    QFETCH(bool, pipe);
    installBank();
    const QString lockFile = dir->filePath(QStringLiteral("velmora.lock"));
    QTemporaryDir outside;
    const QString target = outside.filePath(QStringLiteral("velmora.lock"));
    if (pipe)
        QCOMPARE(::mkfifo(QFile::encodeName(lockFile).constData(), 0666), 0);
    else
        QVERIFY(QFile::link(target, lockFile));

    start();
    QString said;
    QTRY_VERIFY_WITH_TIMEOUT((said += childErrors()).contains(QLatin1String("not a regular file")), startTimeout);
    // It waits for the user to read its message; it opened nothing.
    QCOMPARE(child->state(), QProcess::Running);
    QVERIFY(logLines(dir->path()).isEmpty());
    QVERIFY(service->requests().isEmpty());
    QVERIFY(!QFileInfo::exists(target));
    killRunningChild();
}

// The bank's lock cannot be made (here: a folder where the bank should be):
// the program runs on, as before there was a lock, and its log says so.
void TestVelmoraProcess::bankLockNotMadeIsLogged()
{
    QVERIFY(QDir(dir->path()).mkpath(QStringLiteral("data/MedicalDB.db")));
    start();
    const QString told = QStringLiteral("[./data/MedicalDB.db]无法加锁:");
    QTRY_VERIFY_WITH_TIMEOUT(!logLines(dir->path()).filter(told).isEmpty(), startTimeout);
    QCOMPARE(child->state(), QProcess::Running);
    killRunningChild();
}

QTEST_GUILESS_MAIN(TestVelmoraProcess)
#include "tst_velmoraprocess.moc"
