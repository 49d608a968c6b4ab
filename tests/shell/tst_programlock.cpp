// One running program per program folder, with real second processes: the
// test executable started again holds or asks for the lock.
#include "CipherCodec.h"
#include "ProgramLock.h"
#include "SecondProgram.h"
#include "SqliteClass.h"
#include "WithoutOpenFileLocks.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <cstdio>
#include <memory>
#include <csignal>
#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>

namespace {

const char holdArgument[] = "--hold";
// The same, and a program started from it, as the updater is, that runs on.
const char holdAndStartArgument[] = "--hold-and-start";
// Takes the lock as a user without root's rights and says what came of it.
const char takeAsUserArgument[] = "--take-as-user";
// Holds a bank file as the program does for the bank it opens.
const char holdBankArgument[] = "--hold-bank";
// The same as the user with the id given (when the tests run as root).
const char holdBankAsArgument[] = "--hold-bank-as";
// The same where the system has no locks of the open file.
const char holdBankWithoutLocksArgument[] = "--hold-bank-without-locks";
// Writes to an SQLite file without waiting for its locks; says "written" or "busy".
const char writeArgument[] = "--write";

// The users of the tests run as root: one who owns the bank, and another.
const uid_t bankOwner = 65534;
const uid_t otherUser = 65533;

} // namespace

namespace {

// The second program: takes the folder's lock, says whether it got it, and
// keeps it until the test closes its input.
int holdLock(const QString &folder, bool startProgram)
{
    ProgramLock lock(folder);
    const bool taken = lock.take();
    qint64 started = 0;
    if (startProgram && QProcess::startDetached(QStringLiteral("sleep"), {QStringLiteral("120")}, QString(), &started))
        SecondProgram::report(QString::number(started));
    SecondProgram::report(taken ? QStringLiteral("held") : QStringLiteral("refused"));
    SecondProgram::waitForEnd();
    return 0;
}

int holdBank(const QString &bankFile)
{
    SecondProgram::report(ProgramLock::holdBank(bankFile) ? QStringLiteral("held") : QStringLiteral("refused"));
    SecondProgram::waitForEnd();
    return 0;
}

// Root opens any file whatever its mode: the tests run as root drop to
// another user for what a user meets.
bool becomeUser(uid_t user)
{
    if (::geteuid() != 0)
        return true;
    if (::setgroups(0, nullptr) == 0 && ::setgid(user) == 0 && ::setuid(user) == 0)
        return true;
    SecondProgram::report(QStringLiteral("still root"));
    return false;
}

int holdBankAs(uid_t user, const QString &bankFile)
{
    return becomeUser(user) ? holdBank(bankFile) : 1;
}

int holdBankWithoutLocks(const QString &bankFile)
{
    WithoutOpenFileLocks::enable();
    return holdBank(bankFile);
}

int writeTo(const QString &file)
{
    sqlite3 *db = nullptr;
    int result = sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    if (result == SQLITE_OK)
        result = sqlite3_exec(db, "INSERT INTO t VALUES (2)", nullptr, nullptr, nullptr);
    SecondProgram::report(result == SQLITE_OK     ? QStringLiteral("written")
                          : result == SQLITE_BUSY ? QStringLiteral("busy")
                                                  : QString::fromUtf8(sqlite3_errmsg(db)));
    sqlite3_close(db);
    return 0;
}

int takeAsUser(const QString &folder)
{
    const uid_t nobody = 65534;
    if (!becomeUser(nobody))
        return 1;
    ProgramLock lock(folder);
    const bool taken = lock.take();
    SecondProgram::report(taken ? QStringLiteral("taken")
                                : lock.isNotAFile() ? QStringLiteral("not a file") : QStringLiteral("held"));
    SecondProgram::waitForEnd();
    return 0;
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
}

QByteArray bytesOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// How a bank file is held by the other programs: "exclusive", "shared" or
// "free", as a lock of the open file meets the bank lock.
QString heldAs(const QString &bankFile)
{
    const int fd = ::open(QFile::encodeName(bankFile).constData(), O_RDONLY | O_CLOEXEC);
    struct flock farByte = {};
    farByte.l_type = F_WRLCK;
    farByte.l_whence = SEEK_SET;
    farByte.l_start = 0x7fffffff00000000;
    farByte.l_len = 1;
    const bool asked = fd >= 0 && ::fcntl(fd, F_OFD_GETLK, &farByte) == 0;
    if (fd >= 0)
        ::close(fd);
    if (!asked)
        return QStringLiteral("unknown");
    return farByte.l_type == F_WRLCK ? QStringLiteral("exclusive")
                                     : farByte.l_type == F_RDLCK ? QStringLiteral("shared") : QStringLiteral("free");
}

// How many descriptors this process has open on the file, whatever its name.
int descriptorsOn(const QString &path)
{
    struct stat file;
    if (::stat(QFile::encodeName(path).constData(), &file) != 0)
        return -1;
    int count = 0;
    DIR *open = ::opendir("/proc/self/fd");
    if (!open)
        return -1;
    while (const dirent *entry = ::readdir(open)) {
        struct stat found;
        if (::fstatat(::dirfd(open), entry->d_name, &found, 0) == 0 && found.st_dev == file.st_dev
            && found.st_ino == file.st_ino)
            ++count;
    }
    ::closedir(open);
    return count;
}

bool runSql(sqlite3 *db, const char *sql)
{
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

// A database file opened through SQLite's file layer (the codec's, the
// process default) and locked for a read, as SQLite's pager has it; closed
// when it goes, still locked, as SQLite may close a file.
class LockedFile
{
public:
    explicit LockedFile(const QString &path)
        : vfs(sqlite3_vfs_find(nullptr))
        , name(sqlite3_create_filename(QFile::encodeName(path).constData(), "", "", 0, nullptr))
        , file(static_cast<sqlite3_file *>(sqlite3_malloc(vfs->szOsFile)))
    {
        int flags = 0;
        opened = vfs->xOpen(vfs, name, file, SQLITE_OPEN_MAIN_DB | SQLITE_OPEN_READWRITE, &flags) == SQLITE_OK;
        locked = opened && file->pMethods->xLock(file, SQLITE_LOCK_SHARED) == SQLITE_OK;
    }
    ~LockedFile()
    {
        if (opened)
            file->pMethods->xClose(file);
        sqlite3_free(file);
        sqlite3_free_filename(name);
    }
    LockedFile(const LockedFile &) = delete;
    LockedFile &operator=(const LockedFile &) = delete;

    bool isLocked() const { return locked; }

private:
    sqlite3_vfs *const vfs;
    sqlite3_filename const name;
    sqlite3_file *const file;
    bool opened = false;
    bool locked = false;
};

// What QLockFile writes: process id, program name and host name.
QByteArray lockText(qint64 pid, const QString &host)
{
    return QByteArray::number(pid) + "\nvelmora\n" + host.toUtf8() + '\n';
}

// The id of a process that has ended.
qint64 goneProcessId()
{
    QProcess shell;
    shell.start(QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("echo $$")});
    shell.waitForFinished(30000);
    return shell.readAllStandardOutput().trimmed().toLongLong();
}

} // namespace

class TestProgramLock : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void secondStartOnAHeldFolder_data();
    void secondStartOnAHeldFolder();
    void leftLockFileIsTakenOver_data();
    void leftLockFileIsTakenOver();
    void heldLockKeepsTheNextOneOut();
    void foldersAreSeparate();
    void onlyARegularFileIsTaken_data();
    void onlyARegularFileIsTaken();
    void bankHeldHoweverItIsReached_data();
    void bankHeldHoweverItIsReached();
    void nothingBesideTheBankLetsASecondProgramIn_data();
    void nothingBesideTheBankLetsASecondProgramIn();
    void bankLockMovesWithTheBank();
    void bankGuardedWhileANewOneIsPut();
    void newBankPutInPlaceIsNeverFree_data();
    void newBankPutInPlaceIsNeverFree();
    void lockKindFollowsWhatTheProgramWillDo_data();
    void lockKindFollowsWhatTheProgramWillDo();
    void readOnABankKeepsItsLocks_data();
    void readOnABankKeepsItsLocks();
    void lockNotMadeIsLogged_data();
    void lockNotMadeIsLogged();

private:
    std::unique_ptr<SecondProgram> startHolder(const QString &folder, const char *argument = holdArgument);
    // The second program holding the bank as user (as root: the tests' own user else).
    std::unique_ptr<SecondProgram> startHolderAs(uid_t user, const QString &bank);
    // What another program says when it writes to the SQLite file: "written" or "busy".
    QString writerSays(const QString &file);
    // What another program says when it tries to hold the bank: "held" or "refused".
    QString othersSay(const QString &bank);
    std::unique_ptr<QTemporaryDir> folder;
};

void TestProgramLock::initTestCase()
{
    // The program's connections go through the codec's file layer, as this
    // test's do then; the store tells the lock what SQLite's locks do there.
    QCOMPARE(cipherRegisterVfs(), SQLITE_OK);
    SqliteClass::instance();
}

void TestProgramLock::cleanupTestCase()
{
    delete SqliteClass::instance();
}

void TestProgramLock::init()
{
    folder = std::make_unique<QTemporaryDir>();
    QVERIFY(folder->isValid());
}

void TestProgramLock::cleanup()
{
    folder.reset();
}

std::unique_ptr<SecondProgram> TestProgramLock::startHolder(const QString &path, const char *argument)
{
    return std::make_unique<SecondProgram>(QStringList{QLatin1String(argument), path});
}

std::unique_ptr<SecondProgram> TestProgramLock::startHolderAs(uid_t user, const QString &bank)
{
    return std::make_unique<SecondProgram>(
        QStringList{QLatin1String(holdBankAsArgument), QString::number(user), bank});
}

QString TestProgramLock::writerSays(const QString &file)
{
    SecondProgram writer({QLatin1String(writeArgument), file});
    const QString said = writer.nextLine();
    writer.end();
    return said;
}

QString TestProgramLock::othersSay(const QString &bank)
{
    const std::unique_ptr<SecondProgram> other = startHolder(bank, holdBankArgument);
    const QString said = other->nextLine();
    other->end();
    return said;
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
    // The program it handed over to (the updater) does not hold the folder.
    QTest::newRow("ended, its started program runs on") << "started" << true;
}

void TestProgramLock::secondStartOnAHeldFolder()
{
    QFETCH(QString, holder);
    QFETCH(bool, taken);
    const bool starts = holder == QLatin1String("started");
    const std::unique_ptr<SecondProgram> first =
        startHolder(folder->path(), starts ? holdAndStartArgument : holdArgument);
    qint64 started = 0;
    if (starts) {
        started = first->nextLine().toLongLong();
        QVERIFY(started > 0);
    }
    const auto endStarted = qScopeGuard([started] {
        if (started > 0)
            ::kill(pid_t(started), SIGKILL);
    });
    QVERIFY(first->waitForLine(QStringLiteral("held")));
    const QString lockFile = folder->filePath(QLatin1String(ProgramLock::fileName));
    QVERIFY(QFileInfo::exists(lockFile));
    if (holder == QLatin1String("old")) {
        const time_t hourAgo = time(nullptr) - 3600;
        const utimbuf times{hourAgo, hourAgo};
        QCOMPARE(utime(QFile::encodeName(lockFile).constData(), &times), 0);
    } else if (holder == QLatin1String("ended") || starts) {
        QCOMPARE(first->end(), 0);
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

void TestProgramLock::leftLockFileIsTakenOver_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("empty") << QByteArray();
    // The folder on a USB stick or a network share, or copied while the
    // program ran there.
    QTest::newRow("written on another machine") << lockText(QCoreApplication::applicationPid(),
                                                            QStringLiteral("another-machine"));
    QTest::newRow("of a program gone on this machine") << lockText(goneProcessId(), QSysInfo::machineHostName());
    QTest::newRow("naming a running program") << lockText(QCoreApplication::applicationPid(),
                                                          QSysInfo::machineHostName());
    QTest::newRow("garbage") << QByteArray("\xff\xfe\0\nnot a lock", 14);
}

// Only a running holder keeps the folder, whatever the file says.
void TestProgramLock::leftLockFileIsTakenOver()
{
    QFETCH(QByteArray, content);
    QFile file(folder->filePath(QLatin1String(ProgramLock::fileName)));
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(content), qint64(content.size()));
    file.close();

    std::unique_ptr<SecondProgram> start = startHolder(folder->path());
    QCOMPARE(start->nextLine(), QStringLiteral("held"));
    // And it is held now: the next one stays out.
    ProgramLock next(folder->path());
    QVERIFY(!next.take());
    QCOMPARE(start->end(), 0);
    QVERIFY(next.take());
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

void TestProgramLock::onlyARegularFileIsTaken_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("said");
    // The user may not write it: it is opened for reading, which blocks on
    // a pipe until a writer comes.
    QTest::newRow("pipe the user cannot write") << "pipe 0444" << "not a file";
    QTest::newRow("pipe") << "pipe 0666" << "not a file";
    QTest::newRow("link to nothing outside the folder") << "dangling link" << "not a file";
    QTest::newRow("link to a file outside the folder") << "link" << "not a file";
    QTest::newRow("folder") << "folder" << "not a file";
    QTest::newRow("file the user cannot write") << "file 0444" << "taken";
}

void TestProgramLock::onlyARegularFileIsTaken()
{
    QFETCH(QString, kind);
    QFETCH(QString, said);
    QTemporaryDir outside;
    QVERIFY(outside.isValid());
    const auto everyone = QFile::ReadOther | QFile::WriteOther | QFile::ExeOther | QFile::ReadOwner
                          | QFile::WriteOwner | QFile::ExeOwner;
    QVERIFY(QFile::setPermissions(folder->path(), everyone));
    QVERIFY(QFile::setPermissions(outside.path(), everyone));
    const QString lockFile = folder->filePath(QLatin1String(ProgramLock::fileName));
    const QByteArray lockName = QFile::encodeName(lockFile);
    const QString target = outside.filePath(QStringLiteral("target"));
    const QByteArray targetText("not the program's");
    if (kind.startsWith(QLatin1String("pipe"))) {
        QCOMPARE(::mkfifo(lockName.constData(), 0600), 0);
        // Past the umask.
        QCOMPARE(::chmod(lockName.constData(), kind.endsWith(QLatin1String("0444")) ? 0444 : 0666), 0);
    } else if (kind.endsWith(QLatin1String("link"))) {
        if (kind == QLatin1String("link")) {
            QFile file(target);
            QVERIFY(file.open(QIODevice::WriteOnly));
            QCOMPARE(file.write(targetText), qint64(targetText.size()));
        }
        QVERIFY(QFile::link(target, lockFile));
    } else if (kind == QLatin1String("folder")) {
        QVERIFY(QDir(folder->path()).mkdir(QLatin1String(ProgramLock::fileName)));
    } else {
        QFile file(lockFile);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY(file.setPermissions(QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    }

    // In a second program: a start that blocks fails here instead of
    // hanging the tests.
    const std::unique_ptr<SecondProgram> start = startHolder(folder->path(), takeAsUserArgument);
    QCOMPARE(start->nextLine(20000), said);
    QCOMPARE(start->end(), 0);
    // Nothing was made or written outside the folder.
    if (kind == QLatin1String("dangling link"))
        QVERIFY(!QFileInfo::exists(target));
    if (kind == QLatin1String("link")) {
        QFile file(target);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), targetText);
    }
}

void TestProgramLock::bankHeldHoweverItIsReached_data()
{
    QTest::addColumn<QString>("way"); // how the second program names the first one's bank
    QTest::addColumn<bool>("bankThere");
    QTest::newRow("the same path") << "same" << true;
    QTest::newRow("its data folder linked into another program folder") << "linked folder" << true;
    QTest::newRow("a path through other folders") << "dots" << true;
    QTest::newRow("a link to the bank file") << "linked file" << true;
    // Another program folder whose bank is a second name of the same file.
    QTest::newRow("a hard link of the bank file") << "hard link" << true;
    // A bank the first program is about to make there (a download).
    QTest::newRow("no bank yet") << "linked folder" << false;
    // The engine makes a missing bank where the link points.
    QTest::newRow("no bank yet, a link to where it is to be") << "linked file" << false;
}

// Two program folders reaching one bank: the second program is refused
// whichever way its path leads to the first one's bank.
void TestProgramLock::bankHeldHoweverItIsReached()
{
    QFETCH(QString, way);
    QFETCH(bool, bankThere);
    const QDir root(folder->path());
    QVERIFY(root.mkpath(QStringLiteral("first/data")) && root.mkpath(QStringLiteral("second")));
    const QString bank = root.filePath(QStringLiteral("first/data/MedicalDB.db"));
    if (bankThere) {
        QFile file(bank);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write("bank") == 4);
    }
    QString reached = bank;
    if (way == QLatin1String("linked folder")) {
        QVERIFY(QFile::link(root.filePath(QStringLiteral("first/data")), root.filePath(QStringLiteral("second/data"))));
        reached = root.filePath(QStringLiteral("second/data/MedicalDB.db"));
    } else if (way == QLatin1String("dots")) {
        reached = root.filePath(QStringLiteral("second/../first/./data/MedicalDB.db"));
    } else if (way == QLatin1String("linked file")) {
        QVERIFY(QFile::link(bank, root.filePath(QStringLiteral("second/MedicalDB.db"))));
        reached = root.filePath(QStringLiteral("second/MedicalDB.db"));
    } else if (way == QLatin1String("hard link")) {
        reached = root.filePath(QStringLiteral("second/MedicalDB.db"));
        QCOMPARE(::link(QFile::encodeName(bank).constData(), QFile::encodeName(reached).constData()), 0);
    }

    const std::unique_ptr<SecondProgram> first = startHolder(bank, holdBankArgument);
    QCOMPARE(first->nextLine(), QStringLiteral("held"));
    QVERIFY(!ProgramLock::holdBank(reached));
    const std::unique_ptr<SecondProgram> second = startHolder(reached, holdBankArgument);
    QCOMPARE(second->nextLine(), QStringLiteral("refused"));
    QCOMPARE(second->end(), 0);
    // The file itself is locked: nothing is made beside it or beside another name of it.
    const auto files = QDir::Files | QDir::Hidden | QDir::System;
    QCOMPARE(QDir(root.filePath(QStringLiteral("first/data"))).entryList(files),
             bankThere ? QStringList{QStringLiteral("MedicalDB.db")} : QStringList());
    QCOMPARE(QDir(root.filePath(QStringLiteral("second"))).entryList(files),
             way == QLatin1String("linked file") || way == QLatin1String("hard link")
                 ? QStringList{QStringLiteral("MedicalDB.db")}
                 : QStringList());
    // Free again once the first program has ended.
    QCOMPARE(first->end(), 0);
    QVERIFY(ProgramLock::holdBank(reached));
}

void TestProgramLock::nothingBesideTheBankLetsASecondProgramIn_data()
{
    QTest::addColumn<QString>("kind"); // what lies where earlier versions kept the bank's lock
    QTest::newRow("folder") << "folder";
    QTest::newRow("pipe") << "pipe";
    QTest::newRow("link to a file elsewhere") << "link";
    QTest::newRow("link to nothing") << "dangling link";
    // Removed while the first program holds the bank.
    QTest::newRow("lock file removed") << "removed";
}

// Whatever lies beside the bank, under whatever name, the second program on
// it is refused and touches nothing there.
void TestProgramLock::nothingBesideTheBankLetsASecondProgramIn()
{
    QFETCH(QString, kind);
    const QString bank = folder->filePath(QStringLiteral("MedicalDB.db"));
    const QByteArray bankText("bank");
    writeFile(bank, bankText);
    const QString oldLock = folder->filePath(QStringLiteral(".MedicalDB.db.lock"));
    const QByteArray oldLockName = QFile::encodeName(oldLock);
    QTemporaryDir outside;
    const QString target = outside.filePath(QStringLiteral("target"));
    const QByteArray targetText("not the program's");
    if (kind == QLatin1String("folder")) {
        QVERIFY(QDir(folder->path()).mkdir(QFileInfo(oldLock).fileName()));
    } else if (kind == QLatin1String("pipe")) {
        QCOMPARE(::mkfifo(oldLockName.constData(), 0666), 0);
    } else if (kind.endsWith(QLatin1String("link"))) {
        if (kind == QLatin1String("link"))
            writeFile(target, targetText);
        QVERIFY(QFile::link(target, oldLock));
    }

    const std::unique_ptr<SecondProgram> first = startHolder(bank, holdBankArgument);
    QCOMPARE(first->nextLine(), QStringLiteral("held"));
    if (kind == QLatin1String("removed"))
        ::unlink(oldLockName.constData());
    const QStringList entries = QDir(folder->path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System);
    const std::unique_ptr<SecondProgram> second = startHolder(bank, holdBankArgument);
    QCOMPARE(second->nextLine(20000), QStringLiteral("refused"));
    QCOMPARE(second->end(), 0);

    QCOMPARE(QDir(folder->path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System), entries);
    QCOMPARE(bytesOf(bank), bankText);
    if (kind == QLatin1String("link"))
        QCOMPARE(bytesOf(target), targetText);
    if (kind == QLatin1String("dangling link"))
        QVERIFY(!QFileInfo::exists(target));
    QCOMPARE(first->end(), 0);
}

// The program moves to another bank (a subject switch) and back: each is
// held while it is in use, and only then; the bank in use is kept when it is
// opened again (a restore, a repair).
void TestProgramLock::bankLockMovesWithTheBank()
{
    const QString first = folder->filePath(QStringLiteral("MedicalDB.db"));
    QTemporaryDir otherFolder;
    const QString second = otherFolder.filePath(QStringLiteral("MedicalDB.db"));
    QVERIFY(ProgramLock::holdBank(first));
    QVERIFY(ProgramLock::holdBank(first));
    QCOMPARE(othersSay(first), QStringLiteral("refused"));
    QVERIFY(ProgramLock::holdBank(second));
    QCOMPARE(othersSay(first), QStringLiteral("held"));
    QCOMPARE(othersSay(second), QStringLiteral("refused"));

    // Refused a bank that another holds, the program keeps the one it has.
    const std::unique_ptr<SecondProgram> holder = startHolder(first, holdBankArgument);
    QCOMPARE(holder->nextLine(), QStringLiteral("held"));
    QVERIFY(!ProgramLock::holdBank(first));
    QCOMPARE(othersSay(second), QStringLiteral("refused"));
    QCOMPARE(holder->end(), 0);
}

// A new bank put in the place of one (a subject fetched again): no other
// program starts on it meanwhile, and the program's own bank stays its own.
void TestProgramLock::bankGuardedWhileANewOneIsPut()
{
    const QString mine = folder->filePath(QStringLiteral("MedicalDB.db"));
    QTemporaryDir otherFolder;
    const QString other = otherFolder.filePath(QStringLiteral("MedicalDB.db"));
    QVERIFY(ProgramLock::holdBank(mine));
    {
        const std::unique_ptr<ProgramLock> ownBank = ProgramLock::guardBank(mine);
        const std::unique_ptr<ProgramLock> otherBank = ProgramLock::guardBank(other);
        QVERIFY(ownBank && otherBank);
        QCOMPARE(othersSay(mine), QStringLiteral("refused"));
        QCOMPARE(othersSay(other), QStringLiteral("refused"));
    }
    // The guard gone, the program's own bank is still held.
    QCOMPARE(othersSay(mine), QStringLiteral("refused"));
    QCOMPARE(othersSay(other), QStringLiteral("held"));

    const std::unique_ptr<SecondProgram> holder = startHolder(other, holdBankArgument);
    QCOMPARE(holder->nextLine(), QStringLiteral("held"));
    QVERIFY(!ProgramLock::guardBank(other));
    QCOMPARE(holder->end(), 0);
}

void TestProgramLock::newBankPutInPlaceIsNeverFree_data()
{
    QTest::addColumn<QString>("before"); // whose lock has the bank's place
    QTest::addColumn<bool>("bankThere");
    QTest::addColumn<int>("result");
    QTest::addColumn<QString>("after"); // what another program is told of the new bank then
    QTest::newRow("the bank this program holds") << "held" << true << 0 << "refused";
    QTest::newRow("no bank yet in the folder this program holds") << "held" << false << 0 << "refused";
    QTest::newRow("a bank this program guards") << "guard" << true << 0 << "refused";
    QTest::newRow("a bank no program holds") << "none" << true << 0 << "held";
    QTest::newRow("a bank another program holds") << "other" << true << EBUSY << "refused";
    QTest::newRow("no bank yet in a folder another program holds") << "other" << false << EBUSY << "refused";
}

// A new bank file renamed over a bank (a restore, a repair): locked before
// it is there, and held afterwards by whichever lock of this program had the
// bank; the file it replaced is let go.
void TestProgramLock::newBankPutInPlaceIsNeverFree()
{
    QFETCH(QString, before);
    QFETCH(bool, bankThere);
    QFETCH(int, result);
    QFETCH(QString, after);
    const QString bank = folder->filePath(QStringLiteral("MedicalDB.db"));
    const QString staged = folder->filePath(QStringLiteral("MedicalDB.db.new"));
    const QString replaced = folder->filePath(QStringLiteral("MedicalDB.db.old"));
    if (bankThere) {
        writeFile(bank, "old");
        QCOMPARE(::link(QFile::encodeName(bank).constData(), QFile::encodeName(replaced).constData()), 0);
    }
    writeFile(staged, "new");
    std::unique_ptr<ProgramLock> guard;
    std::unique_ptr<SecondProgram> other;
    if (before == QLatin1String("held")) {
        QVERIFY(ProgramLock::holdBank(bank));
    } else if (before == QLatin1String("guard")) {
        guard = ProgramLock::guardBank(bank);
        QVERIFY(guard);
    } else if (before == QLatin1String("other")) {
        other = startHolder(bank, holdBankArgument);
        QCOMPARE(other->nextLine(), QStringLiteral("held"));
    }

    QString stagedSaid;
    const int placed = ProgramLock::placeBank(staged, bank, [&] {
        stagedSaid = othersSay(staged);
        return std::rename(QFile::encodeName(staged).constData(), QFile::encodeName(bank).constData()) == 0 ? 0 : errno;
    });
    QCOMPARE(placed, result);
    if (other) {
        // Nothing renamed.
        QVERIFY(stagedSaid.isEmpty());
        QCOMPARE(bytesOf(staged), QByteArray("new"));
        QCOMPARE(other->end(), 0);
        return;
    }
    QCOMPARE(stagedSaid, QStringLiteral("refused"));
    QCOMPARE(bytesOf(bank), QByteArray("new"));
    QCOMPARE(othersSay(bank), after);
    if (bankThere)
        QCOMPARE(othersSay(replaced), QStringLiteral("held"));
    if (guard) {
        guard.reset();
        QCOMPARE(othersSay(bank), QStringLiteral("held"));
    }
}

void TestProgramLock::lockKindFollowsWhatTheProgramWillDo_data()
{
    QTest::addColumn<bool>("owned"); // by the user of the program, else by another
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("held"); // how the program holds it
    QTest::addColumn<QString>("readerSays"); // a second program of a user who may only read it
    // The start makes it writable (the welcome page) and writes it: a writer
    // from the first instant.
    QTest::newRow("the user's own bank, read-only") << true << 0444 << "exclusive" << "refused";
    QTest::newRow("the user's own bank") << true << 0644 << "exclusive" << "refused";
    QTest::newRow("another user's bank the user may write") << false << 0666 << "exclusive" << "refused";
    // Neither writable nor to be made so: readers may share it.
    QTest::newRow("another user's bank") << false << 0644 << "shared" << "held";
    QTest::newRow("another user's read-only bank") << false << 0444 << "shared" << "held";
}

// The bank is held as the program will use it: exclusively by a program
// that writes it or makes it writable, so that no second program gets in
// beside it whatever the timing; shared by one that can do neither.
void TestProgramLock::lockKindFollowsWhatTheProgramWillDo()
{
    QFETCH(bool, owned);
    QFETCH(int, mode);
    QFETCH(QString, held);
    QFETCH(QString, readerSays);
    const bool root = ::geteuid() == 0;
    if (!owned && !root)
        QSKIP("only root can give the bank to another user");
    const auto everyone = QFile::ReadOther | QFile::WriteOther | QFile::ExeOther | QFile::ReadOwner
                          | QFile::WriteOwner | QFile::ExeOwner;
    QVERIFY(QFile::setPermissions(folder->path(), everyone));
    const QString bank = folder->filePath(QStringLiteral("MedicalDB.db"));
    writeFile(bank, "bank");
    const QByteArray name = QFile::encodeName(bank);
    if (root)
        QCOMPARE(::chown(name.constData(), owned ? bankOwner : 0, owned ? bankOwner : 0), 0);
    QCOMPARE(::chmod(name.constData(), mode_t(mode)), 0);

    const std::unique_ptr<SecondProgram> first = startHolderAs(bankOwner, bank);
    QCOMPARE(first->nextLine(), QStringLiteral("held"));
    QCOMPARE(heldAs(bank), held);
    // The lock leaves the mode alone: the start changes it, and says so.
    struct stat status;
    QCOMPARE(::stat(name.constData(), &status), 0);
    QCOMPARE(int(status.st_mode & 07777), mode);
    // Without root the reader is the same user, a writer by its rights.
    if (root || held == QLatin1String("exclusive")) {
        const std::unique_ptr<SecondProgram> reader = startHolderAs(otherUser, bank);
        QCOMPARE(reader->nextLine(), readerSays);
        QCOMPARE(reader->end(), 0);
    }
    QCOMPARE(first->end(), 0);
}

void TestProgramLock::readOnABankKeepsItsLocks_data()
{
    QTest::addColumn<QString>("how"); // how the program lets the bank it reads go
    QTest::addColumn<QString>("end"); // how the read ends
    QTest::newRow("its hold moved to another bank") << "moved" << "transaction";
    QTest::newRow("a guard of it let go") << "guarded" << "transaction";
    QTest::newRow("refused it while another program held it") << "refused" << "transaction";
    QTest::newRow("a new bank put in its place") << "replaced" << "transaction";
    QTest::newRow("its hold moved, the connection closed") << "moved" << "connection";
    QTest::newRow("a new bank put in its place, the connection closed") << "replaced" << "connection";
    // SQLite may close a file that it still holds a lock on: the close lets
    // the lock go, with no unlock before.
    QTest::newRow("its hold moved, the file closed locked") << "moved" << "file";
    QTest::newRow("a new bank put in its place, the file closed locked") << "replaced" << "file";
}

// Closing any descriptor of a file drops every record lock the process has
// on it: a read the program has going on a bank keeps SQLite's lock when
// the bank lock lets that file go, and no other program writes it meanwhile;
// the bank lock's descriptor of that file is closed as soon as the read
// ends, with nothing else of the program's happening after.
void TestProgramLock::readOnABankKeepsItsLocks()
{
    QFETCH(QString, how);
    QFETCH(QString, end);
    const QString bank = folder->filePath(QStringLiteral("MedicalDB.db"));
    // The file read, whatever comes to the bank's name.
    const QString read = folder->filePath(QStringLiteral("read.db"));
    sqlite3 *db = nullptr;
    const auto closeDb = qScopeGuard([&db] { sqlite3_close(db); });
    QCOMPARE(sqlite3_open(QFile::encodeName(bank).constData(), &db), SQLITE_OK);
    QVERIFY(runSql(db, "CREATE TABLE t (x); INSERT INTO t VALUES (1)"));
    QCOMPARE(::link(QFile::encodeName(bank).constData(), QFile::encodeName(read).constData()), 0);
    // The file as SQLite's file layer has it: opened and locked for a read.
    std::unique_ptr<LockedFile> locked;
    if (end == QLatin1String("file")) {
        QCOMPARE(sqlite3_close(db), SQLITE_OK);
        db = nullptr;
    }
    std::unique_ptr<ProgramLock> guard;
    std::unique_ptr<SecondProgram> holder;
    if (how == QLatin1String("guarded")) {
        guard = ProgramLock::guardBank(bank);
        QVERIFY(guard);
    } else if (how == QLatin1String("refused")) {
        holder = startHolder(bank, holdBankArgument);
        QCOMPARE(holder->nextLine(), QStringLiteral("held"));
    } else {
        QVERIFY(ProgramLock::holdBank(bank));
    }

    if (end == QLatin1String("file")) {
        locked = std::make_unique<LockedFile>(read);
        QVERIFY(locked->isLocked());
    } else {
        QVERIFY(runSql(db, "BEGIN; SELECT count(*) FROM t"));
    }
    if (how == QLatin1String("moved")) {
        QTemporaryDir otherFolder;
        QVERIFY(ProgramLock::holdBank(otherFolder.filePath(QStringLiteral("MedicalDB.db"))));
    } else if (how == QLatin1String("guarded")) {
        guard.reset();
    } else if (how == QLatin1String("refused")) {
        QVERIFY(!ProgramLock::holdBank(bank));
        QCOMPARE(holder->end(), 0);
    } else {
        const QString staged = folder->filePath(QStringLiteral("MedicalDB.db.new"));
        writeFile(staged, "new");
        QCOMPARE(ProgramLock::placeBank(staged, bank, [&] {
                     return std::rename(QFile::encodeName(staged).constData(), QFile::encodeName(bank).constData())
                         ? errno
                         : 0;
                 }),
                 0);
    }
    QCOMPARE(writerSays(read), QStringLiteral("busy"));
    QCOMPARE(descriptorsOn(read), 2);
    if (end == QLatin1String("file")) {
        locked.reset();
    } else if (end == QLatin1String("connection")) {
        QCOMPARE(sqlite3_close(db), SQLITE_OK);
        db = nullptr;
    } else {
        QVERIFY(runSql(db, "COMMIT"));
    }
    QCOMPARE(descriptorsOn(read), end == QLatin1String("transaction") ? 1 : 0);
    QCOMPARE(writerSays(read), QStringLiteral("written"));
}

void TestProgramLock::lockNotMadeIsLogged_data()
{
    QTest::addColumn<QString>("why");
    QTest::addColumn<bool>("logged");
    QTest::newRow("a system without locks of the open file") << "no locks" << true;
    QTest::newRow("a bank the user may not read") << "unreadable" << true;
    // A start before any subject is installed: there is nothing to lock.
    QTest::newRow("no bank folder yet") << "no folder" << false;
}

// A bank lock that cannot be made for another cause than a second program
// lets the program run as before there was one, and the log says so.
void TestProgramLock::lockNotMadeIsLogged()
{
    QFETCH(QString, why);
    QFETCH(bool, logged);
    QString bank = folder->filePath(QStringLiteral("MedicalDB.db"));
    std::unique_ptr<SecondProgram> start;
    if (why == QLatin1String("no locks")) {
        writeFile(bank, "bank");
        start = std::make_unique<SecondProgram>(QStringList{QLatin1String(holdBankWithoutLocksArgument), bank});
    } else if (why == QLatin1String("unreadable")) {
        writeFile(bank, "bank");
        QVERIFY(QFile::setPermissions(folder->path(), QFile::ReadOther | QFile::ExeOther | QFile::ReadOwner
                                                          | QFile::WriteOwner | QFile::ExeOwner));
        // Root's own file, not for others; else one its owner may not read.
        QCOMPARE(::chmod(QFile::encodeName(bank).constData(), ::geteuid() == 0 ? 0600 : 0), 0);
        start = startHolderAs(bankOwner, bank);
    } else {
        bank = folder->filePath(QStringLiteral("data/MedicalDB.db"));
        start = startHolder(bank, holdBankArgument);
    }
    QCOMPARE(start->nextLine(), QStringLiteral("held"));
    QCOMPARE(start->end(), 0);
    const QString said = start->errors();
    QCOMPARE(said.contains(QStringLiteral("[%1]无法加锁:").arg(bank)), logged);
    QCOMPARE(said.contains(QStringLiteral("题库未加锁")), logged);
}

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.value(1) == QLatin1String(holdBankArgument))
        return holdBank(arguments.value(2));
    if (arguments.value(1) == QLatin1String(holdBankAsArgument))
        return holdBankAs(arguments.value(2).toUInt(), arguments.value(3));
    if (arguments.value(1) == QLatin1String(holdBankWithoutLocksArgument))
        return holdBankWithoutLocks(arguments.value(2));
    if (arguments.value(1) == QLatin1String(writeArgument))
        return writeTo(arguments.value(2));
    if (arguments.value(1) == QLatin1String(holdArgument) || arguments.value(1) == QLatin1String(holdAndStartArgument))
        return holdLock(arguments.value(2), arguments.value(1) == QLatin1String(holdAndStartArgument));
    if (arguments.value(1) == QLatin1String(takeAsUserArgument))
        return takeAsUser(arguments.value(2));
    TestProgramLock test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_programlock.moc"
