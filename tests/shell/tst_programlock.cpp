// One running program per program folder, with real second processes: the
// test executable started again holds or asks for the lock.
#include "ProgramLock.h"
#include "SecondProgram.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>
#include <utime.h>

namespace {

const char holdArgument[] = "--hold";

// The second program: takes the folder's lock, says whether it got it, and
// keeps it until the test closes its input.
int holdLock(const QString &folder)
{
    ProgramLock lock(folder);
    SecondProgram::report(lock.take() ? QStringLiteral("held") : QStringLiteral("refused"));
    SecondProgram::waitForEnd();
    return 0;
}

} // namespace

class TestProgramLock : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void secondStartOnAHeldFolder_data();
    void secondStartOnAHeldFolder();
    void heldLockKeepsTheNextOneOut();
    void foldersAreSeparate();

private:
    std::unique_ptr<SecondProgram> startHolder(const QString &folder);
    std::unique_ptr<QTemporaryDir> folder;
};

void TestProgramLock::init()
{
    folder = std::make_unique<QTemporaryDir>();
    QVERIFY(folder->isValid());
}

void TestProgramLock::cleanup()
{
    folder.reset();
}

std::unique_ptr<SecondProgram> TestProgramLock::startHolder(const QString &path)
{
    return std::make_unique<SecondProgram>(QStringList{QLatin1String(holdArgument), path});
}

void TestProgramLock::secondStartOnAHeldFolder_data()
{
    QTest::addColumn<QString>("holder"); // what became of the first program
    QTest::addColumn<bool>("taken");
    QTest::newRow("still running") << "running" << false;
    // Its lock file has not changed for an hour: it still runs all the same.
    QTest::newRow("running for long") << "old" << false;
    QTest::newRow("ended") << "ended" << true;
    // Killed or crashed: its lock file stays behind, stale.
    QTest::newRow("killed") << "killed" << true;
}

void TestProgramLock::secondStartOnAHeldFolder()
{
    QFETCH(QString, holder);
    QFETCH(bool, taken);
    const std::unique_ptr<SecondProgram> first = startHolder(folder->path());
    QVERIFY(first->waitForLine(QStringLiteral("held")));
    const QString lockFile = folder->filePath(QLatin1String(ProgramLock::fileName));
    QVERIFY(QFileInfo::exists(lockFile));
    if (holder == QLatin1String("old")) {
        const time_t hourAgo = time(nullptr) - 3600;
        const utimbuf times{hourAgo, hourAgo};
        QCOMPARE(utime(QFile::encodeName(lockFile).constData(), &times), 0);
    } else if (holder == QLatin1String("ended")) {
        QCOMPARE(first->end(), 0);
        QVERIFY(!QFileInfo::exists(lockFile));
    } else if (holder == QLatin1String("killed")) {
        first->kill();
        QVERIFY(QFileInfo::exists(lockFile));
    }

    ProgramLock second(folder->path());
    QCOMPARE(second.take(), taken);
    QCOMPARE(second.filePath(), lockFile);
    if (!taken)
        QCOMPARE(first->end(), 0);
}

void TestProgramLock::heldLockKeepsTheNextOneOut()
{
    auto lock = std::make_unique<ProgramLock>(folder->path());
    QVERIFY(lock->take());
    std::unique_ptr<SecondProgram> second = startHolder(folder->path());
    QCOMPARE(second->nextLine(), QStringLiteral("refused"));
    QCOMPARE(second->end(), 0);
    // The refused start left the holder's lock alone.
    lock.reset();
    second = startHolder(folder->path());
    QCOMPARE(second->nextLine(), QStringLiteral("held"));
    QCOMPARE(second->end(), 0);
}

void TestProgramLock::foldersAreSeparate()
{
    const std::unique_ptr<SecondProgram> first = startHolder(folder->path());
    QVERIFY(first->waitForLine(QStringLiteral("held")));
    QTemporaryDir other;
    ProgramLock elsewhere(other.path());
    QVERIFY(elsewhere.take());
    QCOMPARE(first->end(), 0);
}

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.value(1) == QLatin1String(holdArgument))
        return holdLock(arguments.value(2));
    TestProgramLock test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_programlock.moc"
