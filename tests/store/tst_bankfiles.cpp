// Checking a bank file and putting a new bank in place of the open one.
#include "BankFileSteps.h"
#include "FileSizeLimit.h"
#include "FixtureBank.h"
#include "LogCapture.h"
#include "SqlRow.h"
#include "SqliteClass.h"
#include "SQLiteCipherDriver.h"
#include "TempWorkDir.h"

#include <QDateTime>
#include <QDir>
#include <QScopeGuard>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QThread>
#include <QtTest>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <functional>

#include <csignal>
#include <memory>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Every connection in this file, including the store's, opens with the fixture's built-in phrase,
// so the fixture files and any copies made of them are readable with it.
const QString phrase = QString::fromLatin1(FixtureBank::builtinPhrase());

// A file that cannot be opened yields the marker text rather than empty bytes, so a missing file
// never compares equal to an empty file or an empty expectation.
QByteArray bytesOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// WriteOnly truncates, so the file ends up holding exactly bytes. A failed check returns from this
// helper only, and the calling test goes on after the failure is recorded.
void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY2(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size(), qPrintable(path));
}

// Runs sql on its own connection to file and returns the value of the
// bank version, or the error.
QString readVersion(const QString &file)
{
    // Stays empty when the connection cannot be opened, and becomes "<failed>" only when it opened
    // but the query gave no row.
    QString result;
    {
        // The handle lives only in the inner block, so no copy of it exists when removeDatabase
        // runs; the driver object is handed to the connection.
        QSqlDatabase db = QSqlDatabase::addDatabase(new SQLiteCipherDriver, QStringLiteral("version-reader"));
        db.setDatabaseName(file);
        db.setPassword(phrase);
        if (db.open()) {
            QSqlQuery query(db);
            // Both exec and next must succeed; a missing bankVersion row reads as "<failed>".
            result = query.exec(QStringLiteral("select value from sysConfig where key = 'bankVersion'")) && query.next()
                ? query.value(0).toString()
                : QStringLiteral("<failed>");
        }
        db.close();
    }
    // The fixed connection name means two calls cannot overlap, and each call removes it before
    // returning.
    QSqlDatabase::removeDatabase(QStringLiteral("version-reader"));
    return result;
}

// A process that dies in the middle of a large write to file, its pages
// already spilled into the file: the journal beside it is hot.
bool crashDuringWrite(const QString &file)
{
    // The child does the dying write so the test process keeps its own state; a failed fork gives
    // -1 and the function returns false.
    const pid_t child = fork();
    if (child == 0) {
        QSqlDatabase db = QSqlDatabase::addDatabase(new SQLiteCipherDriver, QStringLiteral("dying"));
        db.setDatabaseName(file);
        db.setPassword(phrase);
        bool ok = db.open();
        QSqlQuery query(db);
        // A two-page cache forces the pager to spill dirty pages into the file before any commit.
        // The 3000 inserted rows of 400 hex characters each are far more than two pages, so the
        // file itself is changed while the journal holds the old pages.
        ok = ok && query.exec(QStringLiteral("PRAGMA cache_size = 2")) && query.exec(QStringLiteral("BEGIN"))
            && query.exec(QStringLiteral("UPDATE sysConfig SET value = 'torn' WHERE key = 'bankVersion'"))
            && query.exec(QStringLiteral("WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 3000)"
                                         " INSERT INTO sysConfig (key, value) SELECT 'k' || x, hex(randomblob(200)) FROM c"));
        // _exit leaves without COMMIT, destructors or atexit handlers, so the transaction is never
        // ended and the journal stays hot. Status 0 means every statement ran.
        _exit(ok ? 0 : 1);
    }
    int status = 0;
    // True only if the child was reaped, exited normally and reported that every statement had
    // succeeded.
    return child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Log rows of queId and the answer stored in its question row, as one text
// "rows/answer", read from file on a connection of its own.
QString answerState(const QString &file, int queId)
{
    // Stays "<failed>" if the file cannot be opened or the query fails.
    QString result = QStringLiteral("<failed>");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(new SQLiteCipherDriver, QStringLiteral("answer-reader"));
        db.setDatabaseName(file);
        db.setPassword(phrase);
        if (db.open()) {
            QSqlQuery query(db);
            const QString id = QString::number(queId);
            // One scalar row joins the log count and the stored answer with a slash. For example,
            // three log rows and answer C read "3/C", and a null answer reads "3/".
            if (query.exec(QStringLiteral("select (select count(*) from tQueLog where queId = %1) || '/' ||"
                                          " (select ifnull(userAnswer, '') from tQue where queId = %1)").arg(id))
                && query.next())
                result = query.value(0).toString();
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("answer-reader"));
    return result;
}

QStringList entries(const QString &dir)
{
    // Hidden entries count and the list is sorted by name, so a left journal or dotfile shows up
    // when folders are compared.
    return QDir(dir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
}


// One file step of a swap as the store took it.
struct FileStep {
    // Which operation the store was about to take.
    BankFileSteps::Kind kind;
    // Absolute path of the file or folder the step works on.
    QString path;
    // Absolute target of a step that has one, such as a rename; empty otherwise.
    QString to;
};

QString stepName(const FileStep &step)
{
    // Indexed by int(kind), so this order must follow the enumerators of BankFileSteps::Kind.
    static const char *const names[] = {"write", "sync", "link", "rename", "remove", "sync folder"};
    // Folders by role: the bank's own has a temporary name.
    const QString file = QFileInfo(step.path).fileName();
    // A folder sync of the bank's temporary folder is shown as "subject" so data row names stay
    // the same from run to run; the repair's work folder keeps its own name.
    const QString what = step.kind != BankFileSteps::Kind::SyncFolder || file == QLatin1String("DataRecovery")
        ? file
        : QStringLiteral("subject");
    // For example, a rename of …/MedicalDB.db.new to …/MedicalDB.db gives "rename MedicalDB.db.new
    // to MedicalDB.db".
    const QString name = QString::fromLatin1(names[int(step.kind)]) + QLatin1Char(' ') + what;
    return step.to.isEmpty() ? name : name + QStringLiteral(" to ") + QFileInfo(step.to).fileName();
}

// Records every file step; fails the one numbered failAt (from 0), or those
// that rule gives an error for; ends the process before the one numbered exitAt.
class WatchedSteps : public BankFileSteps
{
public:
    // The step is appended before anything else, so taken also holds the step that is failed or
    // cut. index counts from 0, exitAt is tested first, and _exit(0) is the status the forked
    // tests take to mean the cut happened at that step.
    int before(Kind kind, const QString &path, const QString &to) override
    {
        const int index = taken.size();
        // Paths are made absolute, so steps on the relative repair paths still compare equal to
        // absolute(swap.bank) and similar values.
        taken << FileStep{kind, QFileInfo(path).absoluteFilePath(), to.isEmpty() ? QString() : QFileInfo(to).absoluteFilePath()};
        if (index == exitAt)
            _exit(0);
        if (index == failAt)
            return failWith;
        // With no rule every other step goes through; otherwise the rule's value, an errno number
        // such as EIO or EXDEV, is handed back to the store as the step's error.
        return rule ? rule(taken.last()) : 0;
    }

    QList<FileStep> taken;
    // -1 never matches an index, so no step fails unless a test sets this.
    int failAt = -1;
    // failedStepLeavesOldBank looks for strerror(EIO) in the error text, which matches this
    // default.
    int failWith = EIO;
    // -1 means the process never ends at a step.
    int exitAt = -1;
    // Called for steps that neither exitAt nor failAt catch; it may keep its own state, as
    // swapFailureReasons does.
    std::function<int(const FileStep &)> rule;
};

// Installs steps for the time it lives.
class StepsInUse
{
public:
    // Installs steps for every store operation until the destructor runs, including when a check
    // returns early from the test.
    explicit StepsInUse(BankFileSteps *steps) { BankFileSteps::setCurrent(steps); }
    // Resets to no steps, which cleanup repeats for tests that install steps in another way.
    ~StepsInUse() { BankFileSteps::setCurrent(nullptr); }
    // Not copyable, so only one destructor resets the current steps.
    StepsInUse(const StepsInUse &) = delete;
    StepsInUse &operator=(const StepsInUse &) = delete;
};

QString absolute(const QString &path)
{
    // Resolved against the current directory, so relative repair paths match the absolute paths
    // recorded in FileStep.
    return QFileInfo(path).absoluteFilePath();
}

} // namespace

// QtTest runs init before and cleanup after each data row of each test. initTestCase runs once
// before all of them.
class TestBankFiles : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void checkBankFile_data();
    void checkBankFile();
    void replaceOpenBank();
    void replaceWithoutKeepingTheOld();
    void refusedNewFileChangesNothing_data();
    void refusedNewFileChangesNothing();
    void hotJournalGoesWithTheOldFile();
    void realHotJournalStaysUsable();
    void fullDiskDuringTheCopy();
    void copyOpenBank();
    void copiesWhileAnswersAreRecorded();
    void failedCopyLeavesTarget_data();
    void failedCopyLeavesTarget();
    void failedStepLeavesOldBank_data();
    void failedStepLeavesOldBank();
    void swapFailureReasons_data();
    void swapFailureReasons();
    void fullDiskDuringTheSwap_data();
    void fullDiskDuringTheSwap();
    void syncedBeforeRename_data();
    void syncedBeforeRename();
    void cutAtEveryStep_data();
    void cutAtEveryStep();
    void missingBankRecovered_data();
    void missingBankRecovered();
    void leftoverLastGoodCopyKept();
    void restoreKeepsTheBank_data();
    void restoreKeepsTheBank();
    void restoreAfterAKillPastTheCopy();
    void backupSubjectKnownOrNamed_data();
    void backupSubjectKnownOrNamed();

private:
    // The store on the old bank; the new bank a fixture with another version.
    void openOldBank();
    // The files of one swap as install, repair and restore give them, the
    // new content in place and the old bank holding an answer of its own.
    struct Swap {
        // Path of the bank file that the swap replaces.
        QString bank;
        // The file holding the new content; relative for repair.
        QString newFile;
        // Where the old bank is kept; empty for restore, which keeps nothing.
        QString keepOldAs;
        QStringList folders; // whose entries a failed swap leaves as they were
    };
    Swap prepareSwap(const QString &operation);
    // Returns 0 on success and -1 on failure, with the reason in lastErrorText.
    int runSwap(const Swap &swap) { return store->replaceBankFile(swap.bank, swap.newFile, swap.keepOldAs); }
    // The steps of a whole swap of the operation, from a fresh start.
    QList<FileStep> recordedSteps(const QString &operation);
    QMap<QString, QStringList> entriesOf(const QStringList &folders) const;
    // Reads through the store's own connection, so it shows which bank the store is open on.
    QString version() const { return sqlRow(QStringLiteral("select value from sysConfig where key = 'bankVersion'")).value(0); }

    // init takes it from SqliteClass::instance(), and cleanup deletes it and clears the pointer.
    SqliteClass *store = nullptr;
    std::unique_ptr<FixtureBank> oldBank;
    std::unique_ptr<FixtureBank> newBank;
    // Bytes of the two fixture files as first built; init writes them back before every test.
    QByteArray oldContent;
    QByteArray newContent;
    // A bank of another subject (another "sysTypeISN").
    QByteArray otherContent;
    // init empties and recreates it before every test.
    QTemporaryDir scratch;
};

void TestBankFiles::initTestCase()
{
    // Built once; each test starts from their first content.
    oldBank = std::make_unique<FixtureBank>();
    // The SQL runs when the fixture opens. The values 'old' and 'new' are what version() and
    // readVersion compare against.
    oldBank->addSql(QStringLiteral("UPDATE sysConfig SET value = 'old' WHERE key = 'bankVersion';"));
    QVERIFY2(oldBank->open(), qPrintable(oldBank->error()));
    newBank = std::make_unique<FixtureBank>();
    newBank->addSql(QStringLiteral("UPDATE sysConfig SET value = 'new' WHERE key = 'bankVersion';"));
    QVERIFY2(newBank->open(), qPrintable(newBank->error()));
    oldContent = bytesOf(oldBank->filePath());
    newContent = bytesOf(newBank->filePath());
    // A local fixture: only its bytes outlive this function, in otherContent.
    FixtureBank otherSubject;
    // The memo given here is the subject name that backupSubjectKnownOrNamed expects for the other
    // subject.
    otherSubject.addSql(QStringLiteral("UPDATE sysConfig SET value = 'other' WHERE key = 'bankVersion';"
                                       "UPDATE sysConfig SET value = '2202', memo = '内科学' WHERE key = 'sysTypeISN';"));
    QVERIFY2(otherSubject.open(), qPrintable(otherSubject.error()));
    otherContent = bytesOf(otherSubject.filePath());
}

void TestBankFiles::init()
{
    // Taken fresh per test and deleted again in cleanup.
    store = SqliteClass::instance();
    // For both fixtures, every entry except the images folder is removed, such as journals and
    // .bak, .new or kept copies a previous test left, and then the main file is rewritten from its
    // first bytes.
    for (const auto &[bank, bytes] : {std::make_pair(oldBank.get(), oldContent), std::make_pair(newBank.get(), newContent)}) {
        for (const QString &entry : entries(bank->path())) {
            if (entry != QLatin1String("images"))
                QVERIFY(QFile::remove(bank->path() + QLatin1Char('/') + entry));
        }
        writeBytes(bank->filePath(), bytes);
    }
    // removeRecursively also removes the scratch folder itself, so mkpath recreates it before
    // tests write into it.
    QDir(scratch.path()).removeRecursively();
    QVERIFY(QDir().mkpath(scratch.path()));
}

void TestBankFiles::cleanup()
{
    // Clears any steps still installed before the store is deleted.
    BankFileSteps::setCurrent(nullptr);
    delete store;
    store = nullptr;
}

void TestBankFiles::openOldBank()
{
    // 2 is the result these tests take as the bank opened; missingBankRecovered also sees 1 when
    // no bank can be had.
    QCOMPARE(store->openDatabase(oldBank->path(), phrase, 0), 2);
    QCOMPARE(version(), QStringLiteral("old"));
}

void TestBankFiles::checkBankFile_data()
{
    // Which kind of file to check.
    QTest::addColumn<QString>("form");
    // 0 for a usable bank, -1 for anything refused.
    QTest::addColumn<int>("result");
    QTest::newRow("good") << "good" << 0;
    QTest::newRow("plain SQLite") << "plain" << -1;
    QTest::newRow("other phrase") << "phrase" << -1;
    QTest::newRow("zero bytes") << "zero" << -1;
    QTest::newRow("directory") << "directory" << -1;
    QTest::newRow("truncated") << "truncated" << -1;
    QTest::newRow("garbage") << "garbage" << -1;
    QTest::newRow("missing") << "missing" << -1;
}

void TestBankFiles::checkBankFile()
{
    QFETCH(QString, form);
    QFETCH(int, result);
    std::unique_ptr<FixtureBank> bank;
    QString file;
    // These three come from FixtureBank forms: an unencrypted SQLite file, an empty file, and a
    // directory in the file's place.
    if (form == QLatin1String("plain") || form == QLatin1String("zero") || form == QLatin1String("directory")) {
        const FixtureBank::Form kind = form == QLatin1String("plain") ? FixtureBank::Form::Plain
            : form == QLatin1String("zero")                           ? FixtureBank::Form::ZeroBytes
                                                                      : FixtureBank::Form::Directory;
        bank = std::make_unique<FixtureBank>(kind);
        QVERIFY(bank->open());
        file = bank->filePath();
    } else if (form == QLatin1String("phrase")) {
        bank = std::make_unique<FixtureBank>();
        // A bank built with a different phrase, which the built-in phrase cannot read.
        bank->setPhrase("another phrase");
        QVERIFY(bank->open());
        file = bank->filePath();
    } else if (form == QLatin1String("truncated")) {
        // The first half of a good bank: its header is intact but pages are missing.
        const QByteArray whole = bytesOf(newBank->filePath());
        file = scratch.filePath(QStringLiteral("truncated.db"));
        writeBytes(file, whole.left(whole.size() / 2));
    } else if (form == QLatin1String("garbage")) {
        file = scratch.filePath(QStringLiteral("garbage.db"));
        // 8192 bytes of 'x', with no database header at all.
        writeBytes(file, QByteArray(8192, 'x'));
    } else if (form == QLatin1String("missing")) {
        // Never created, and the check must not create it either.
        file = scratch.filePath(QStringLiteral("missing.db"));
    } else {
        // "good" falls through to the untouched new fixture.
        file = newBank->filePath();
    }
    // Directories and missing paths snapshot as empty bytes, matching the same test below.
    const QByteArray before = QFileInfo(file).isFile() ? bytesOf(file) : QByteArray();

    // The store works on its own bank meanwhile and is not disturbed.
    openOldBank();
    // The check must leave the store's open connection alone.
    QCOMPARE(store->checkBankFile(file), result);
    // The message must hold more than the bare "[Error:]" prefix, that is, an actual reason.
    if (result != 0)
        QVERIFY(store->lastErrorText().size() > QStringLiteral("[Error:]").size());
    // The default connection still names the old bank, so the check used a connection of its own.
    QCOMPARE(QSqlDatabase::database().databaseName(), oldBank->filePath());
    QCOMPARE(version(), QStringLiteral("old"));
    // Read only: nothing was created or changed.
    QCOMPARE(QFileInfo(file).isFile() ? bytesOf(file) : QByteArray(), before);
    // Only the missing row may not exist afterwards.
    QCOMPARE(QFileInfo::exists(file), form != QLatin1String("missing"));
}

void TestBankFiles::replaceOpenBank()
{
    openOldBank();
    const QByteArray oldBytes = bytesOf(oldBank->filePath());
    const QByteArray newBytes = bytesOf(newBank->filePath());
    // The kept copy lies in the bank's own folder, which then must list exactly three entries.
    const QString kept = oldBank->path() + QStringLiteral("/MedicalDB.db.bak");

    // Replaces the file of the bank the store has open.
    QCOMPARE(store->replaceBankFile(oldBank->filePath(), newBank->filePath(), kept), 0);
    // The old bytes move to the kept name, the bank gets the new bytes, and the source file stays
    // as it was.
    QCOMPARE(bytesOf(kept), oldBytes);
    QCOMPARE(bytesOf(oldBank->filePath()), newBytes);
    QCOMPARE(bytesOf(newBank->filePath()), newBytes);
    // Reopened on the new content.
    QVERIFY(QSqlDatabase::database().isOpen());
    QCOMPARE(version(), QStringLiteral("new"));
    // No staged file, journal or other leftover stays beside the bank.
    QCOMPARE(entries(oldBank->path()),
             (QStringList{QStringLiteral("MedicalDB.db"), QStringLiteral("MedicalDB.db.bak"), QStringLiteral("images")}));
    // The store still points at the same bank folder after reopening.
    QCOMPARE(store->databaseDir(), oldBank->databaseDir());
}

void TestBankFiles::replaceWithoutKeepingTheOld()
{
    // The store on another bank stays there.
    QCOMPARE(store->openDatabase(newBank->path(), phrase, 0), 2);
    // An empty keep name drops the old content: no copy of it remains.
    QCOMPARE(store->replaceBankFile(oldBank->filePath(), newBank->filePath(), QString()), 0);
    QCOMPARE(bytesOf(oldBank->filePath()), bytesOf(newBank->filePath()));
    QCOMPARE(entries(oldBank->path()), (QStringList{QStringLiteral("MedicalDB.db"), QStringLiteral("images")}));
    // The store's connection is not moved to the replaced bank.
    QCOMPARE(QSqlDatabase::database().databaseName(), newBank->filePath());
    QCOMPARE(version(), QStringLiteral("new"));

    // Into a place with no bank yet, the store closed.
    store->closeDatabase();
    // A folder with no bank file yet, so there is nothing to keep or to reopen.
    const QString fresh = scratch.filePath(QStringLiteral("fresh/MedicalDB.db"));
    QVERIFY(QDir().mkpath(QFileInfo(fresh).path()));
    QCOMPARE(store->replaceBankFile(fresh, newBank->filePath(), QString()), 0);
    QCOMPARE(bytesOf(fresh), bytesOf(newBank->filePath()));
    QCOMPARE(entries(QFileInfo(fresh).path()), QStringList{QStringLiteral("MedicalDB.db")});
    // Passing false looks up the default connection without opening it, so this shows the store
    // stayed closed.
    QVERIFY(!QSqlDatabase::database(QLatin1String(QSqlDatabase::defaultConnection), false).isOpen());
}

void TestBankFiles::refusedNewFileChangesNothing_data()
{
    // The form of the file offered as the new bank.
    QTest::addColumn<QString>("newForm");
    // Whether the keep name is already taken by another file.
    QTest::addColumn<bool>("keepExists");
    QTest::newRow("plain bank") << "plain" << false;
    QTest::newRow("zero bytes") << "zero" << false;
    QTest::newRow("missing") << "missing" << false;
    // A good new file, refused only because it would overwrite an earlier backup.
    QTest::newRow("kept name taken") << "good" << true;
}

void TestBankFiles::refusedNewFileChangesNothing()
{
    QFETCH(QString, newForm);
    QFETCH(bool, keepExists);
    std::unique_ptr<FixtureBank> other;
    QString newFile = newBank->filePath();
    // A plain or empty file made by the fixture; "good" keeps the new fixture, and "missing"
    // points at a file never made.
    if (newForm == QLatin1String("plain") || newForm == QLatin1String("zero")) {
        other = std::make_unique<FixtureBank>(newForm == QLatin1String("plain") ? FixtureBank::Form::Plain
                                                                                : FixtureBank::Form::ZeroBytes);
        QVERIFY(other->open());
        newFile = other->filePath();
    } else if (newForm == QLatin1String("missing")) {
        newFile = scratch.filePath(QStringLiteral("none.db"));
    }
    const QString kept = oldBank->path() + QStringLiteral("/MedicalDB.db.bak");
    // Occupies the keep name before the store opens.
    if (keepExists)
        writeBytes(kept, "an earlier backup");
    openOldBank();
    const QByteArray oldBytes = bytesOf(oldBank->filePath());
    const QStringList before = entries(oldBank->path());

    // The refusal comes before any change: the bank, its folder listing, the earlier backup and
    // the open connection all stay the same.
    QCOMPARE(store->replaceBankFile(oldBank->filePath(), newFile, kept), -1);
    QVERIFY(store->lastErrorText().size() > QStringLiteral("[Error:]").size());
    QCOMPARE(bytesOf(oldBank->filePath()), oldBytes);
    QCOMPARE(entries(oldBank->path()), before);
    if (keepExists)
        QCOMPARE(bytesOf(kept), QByteArray("an earlier backup"));
    QCOMPARE(QSqlDatabase::database().databaseName(), oldBank->filePath());
    QCOMPARE(version(), QStringLiteral("old"));
}

void TestBankFiles::hotJournalGoesWithTheOldFile()
{
    // A journal left by a write that never ended: it holds pages of the old
    // file and must never meet the new one.
    const QString journal = oldBank->filePath() + QStringLiteral("-journal");
    const QByteArray journalBytes = bytesOf(oldBank->filePath()).left(4096);
    writeBytes(journal, journalBytes);
    const QString kept = scratch.filePath(QStringLiteral("kept.db"));

    // Called with the store closed.
    QCOMPARE(store->replaceBankFile(oldBank->filePath(), newBank->filePath(), kept), 0);
    // The journal must not stay beside the bank, where SQLite would apply old pages to the new
    // file.
    QVERIFY(!QFileInfo::exists(journal));
    // It moves with the kept file, under the kept name plus "-journal".
    QCOMPARE(bytesOf(kept + QStringLiteral("-journal")), journalBytes);
    // The new bank passes the check with no journal beside it.
    QCOMPARE(store->checkBankFile(oldBank->filePath()), 0);
    QCOMPARE(store->openDatabase(oldBank->path(), phrase, 0), 2);
    QCOMPARE(version(), QStringLiteral("new"));
    // quick_check returns one row "ok" for a sound file.
    QCOMPARE(sqlRow(QStringLiteral("PRAGMA quick_check")), QStringList{QStringLiteral("ok")});
    // Opening did not roll anything back into the new file.
    QCOMPARE(bytesOf(oldBank->filePath()), bytesOf(newBank->filePath()));
}

void TestBankFiles::realHotJournalStaysUsable()
{
    // Leaves the old bank with a hot journal made by SQLite itself.
    QVERIFY(crashDuringWrite(oldBank->filePath()));
    const QString journal = oldBank->filePath() + QStringLiteral("-journal");
    // A non-empty journal shows the crash happened mid-transaction.
    QVERIFY(QFileInfo(journal).size() > 0);
    const QByteArray journalBytes = bytesOf(journal);
    const QString kept = scratch.filePath(QStringLiteral("kept-after-crash.db"));

    QCOMPARE(store->replaceBankFile(oldBank->filePath(), newBank->filePath(), kept), 0);
    QVERIFY(!QFileInfo::exists(journal));
    // The kept journal is byte for byte the one the crash left.
    QCOMPARE(bytesOf(kept + QStringLiteral("-journal")), journalBytes);
    // The new bank opens clean, and the old one, with its journal, rolls
    // back to what it was before the write.
    QCOMPARE(store->openDatabase(oldBank->path(), phrase, 0), 2);
    QCOMPARE(version(), QStringLiteral("new"));
    QCOMPARE(sqlRow(QStringLiteral("PRAGMA quick_check")), QStringList{QStringLiteral("ok")});
    // Closed before the bytes are compared, so the store holds no connection on the file.
    store->closeDatabase();
    QCOMPARE(bytesOf(oldBank->filePath()), bytesOf(newBank->filePath()));
    // Opening the kept file finds its journal under the kept name and rolls back the update to
    // 'torn', so the version read is 'old'.
    QCOMPARE(readVersion(kept), QStringLiteral("old"));
}

void TestBankFiles::fullDiskDuringTheCopy()
{
    openOldBank();
    const QByteArray oldBytes = bytesOf(oldBank->filePath());
    const QStringList before = entries(oldBank->path());
    const QString kept = oldBank->path() + QStringLiteral("/MedicalDB.db.bak");
    int result;
    {
        // The limit holds for this block only, at half the new bank's size, so the copy of the new
        // content cannot finish and its write fails with EFBIG.
        const FileSizeLimit limit(rlim_t(QFileInfo(newBank->filePath()).size() / 2));
        result = store->replaceBankFile(oldBank->filePath(), newBank->filePath(), kept);
    }
    QCOMPARE(result, -1);
    // The reason from the failing write reaches the error text.
    QVERIFY2(store->lastErrorText().contains(QString::fromLocal8Bit(strerror(EFBIG))), qPrintable(store->lastErrorText()));
    // The failed copy changes nothing: the bank, its folder and the store's connection stay as
    // they were.
    QCOMPARE(bytesOf(oldBank->filePath()), oldBytes);
    QCOMPARE(entries(oldBank->path()), before);
    QCOMPARE(QSqlDatabase::database().databaseName(), oldBank->filePath());
    QVERIFY(QSqlDatabase::database().isOpen());
    QCOMPARE(version(), QStringLiteral("old"));
}

void TestBankFiles::copyOpenBank()
{
    openOldBank();
    // Stores answer C for question 1001 in the open bank, so the copy must carry data the store
    // itself wrote.
    QCOMPARE(store->recordAnswer(1001, QStringLiteral("C"), QStringLiteral("2"), QStringLiteral("001")), 0);
    const QString target = scratch.filePath(QStringLiteral("copies/BKMedicalDB.db"));
    QVERIFY(QDir().mkpath(QFileInfo(target).path()));
    // The target already exists and must be overwritten.
    writeBytes(target, "an earlier copy");

    QCOMPARE(store->copyBankFile(target), 0);
    // The copy equals the bank file byte for byte and is itself a usable bank.
    QCOMPARE(bytesOf(target), bytesOf(oldBank->filePath()));
    QCOMPARE(store->checkBankFile(target), 0);
    QCOMPARE(readVersion(target), QStringLiteral("old"));
    // answerState reads both files on its own connection, so this compares what each file holds.
    QCOMPARE(answerState(target, 1001), answerState(oldBank->filePath(), 1001));
    // Only the copy is left in its folder; the store stays on its bank.
    QCOMPARE(entries(QFileInfo(target).path()), QStringList{QStringLiteral("BKMedicalDB.db")});
    QCOMPARE(QSqlDatabase::database().databaseName(), oldBank->filePath());
    // The copy is a snapshot taken at the time of the call: a later answer in the bank does not
    // reach it.
    const QString untouched = answerState(target, 1002);
    QCOMPARE(store->recordAnswer(1002, QStringLiteral("ZZ"), QStringLiteral("1"), QStringLiteral("001")), 0);
    QCOMPARE(answerState(target, 1002), untouched);

    // A second copy replaces the first.
    QCOMPARE(store->copyBankFile(target), 0);
    QCOMPARE(answerState(target, 1002), answerState(oldBank->filePath(), 1002));
    // The second copy carries answer ZZ for question 1002.
    QVERIFY(answerState(target, 1002).endsWith(QStringLiteral("/ZZ")));
    QCOMPARE(entries(QFileInfo(target).path()), QStringList{QStringLiteral("BKMedicalDB.db")});
}

void TestBankFiles::copiesWhileAnswersAreRecorded()
{
    openOldBank();
    // Each answer's text is its number, so a copy taken between the log row
    // and the question row would show a count that differs from the text.
    std::atomic<bool> stop{false};
    // The number of the last answer the writer finished.
    std::atomic<int> recorded{0};
    std::atomic<int> failures{0};
    // The writer records answers 1, 2, 3 and so on into question 1001 through the store, while the
    // main thread copies the bank.
    std::unique_ptr<QThread> writer(QThread::create([&] {
        for (int n = 1; !stop; ++n) {
            // A nonzero result counts as one failure; all must succeed while copies run.
            failures += store->recordAnswer(1001, QString::number(n), QStringLiteral("1"), QStringLiteral("001")) != 0;
            recorded = n;
        }
    }));
    writer->start();
    const QString target = scratch.filePath(QStringLiteral("busy.db"));
    QStringList seen;
    // Twenty copies, each taken only after at least 3·i+1 answers are recorded, so the writer
    // moves on between copies.
    for (int i = 0; i < 20; ++i) {
        QVERIFY(QTest::qWaitFor([&] { return recorded > i * 3; }));
        // Copied through the same store the writer uses.
        QCOMPARE(store->copyBankFile(target), 0);
        QCOMPARE(store->checkBankFile(target), 0);
        const QString state = answerState(target, 1001);
        const QStringList parts = state.split(QLatin1Char('/'));
        QCOMPARE(parts.size(), 2);
        // The fixture may hold log rows of its own for the question.
        seen << state;
        // The count of log rows must be at least the answer number, and some answer must be
        // stored.
        QVERIFY2(parts[0].toInt() >= parts[1].toInt() && parts[1].toInt() > 0, qPrintable(state));
    }
    stop = true;
    QVERIFY(writer->wait());
    QCOMPARE(failures.load(), 0);
    // The offset between log rows and answer numbers is the same in every copy.
    QSet<int> offsets;
    for (const QString &state : qAsConst(seen))
        offsets.insert(state.section(QLatin1Char('/'), 0, 0).toInt() - state.section(QLatin1Char('/'), 1, 1).toInt());
    QCOMPARE(offsets.size(), 1);
}

void TestBankFiles::failedCopyLeavesTarget_data()
{
    // Why the copy fails.
    QTest::addColumn<QString>("where");
    QTest::newRow("full disk") << "full";
    QTest::newRow("missing folder") << "missing";
    QTest::newRow("folder is a file") << "file";
    QTest::newRow("read-only folder") << "readonly";
    QTest::newRow("transaction open") << "transaction";
    QTest::newRow("the open bank itself") << "self";
}

// Each row must fail with -1, leave the target and its folder as they were, and leave the store
// usable.
void TestBankFiles::failedCopyLeavesTarget()
{
    QFETCH(QString, where);
    openOldBank();
    const QByteArray bankBytes = bytesOf(oldBank->filePath());
    const QString folder = scratch.filePath(QStringLiteral("failing"));
    QVERIFY(QDir().mkpath(folder));
    // An earlier copy at the target, which a failed copy must leave intact.
    QString target = folder + QStringLiteral("/BKMedicalDB.db");
    writeBytes(target, "the earlier copy");
    QByteArray targetBytes = "the earlier copy";
    if (where == QLatin1String("missing")) {
        // The target's folder does not exist.
        target = scratch.filePath(QStringLiteral("nowhere/BKMedicalDB.db"));
    } else if (where == QLatin1String("file")) {
        // The target's folder is the earlier copy, a regular file.
        target += QStringLiteral("/BKMedicalDB.db");
    } else if (where == QLatin1String("readonly")) {
        if (geteuid() == 0)
            QSKIP("file modes do not bind the superuser");
        // Read and search only, so no file can be made in the folder.
        QVERIFY(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    } else if (where == QLatin1String("self")) {
        // Copying onto the open bank itself must be refused and leave its bytes as they were.
        target = oldBank->filePath();
        targetBytes = bankBytes;
    }
    const QStringList before = entries(folder);

    int result;
    if (where == QLatin1String("full")) {
        // A file size cap of half the bank for this block only.
        const FileSizeLimit limit(rlim_t(bankBytes.size() / 2));
        result = store->copyBankFile(target);
    } else if (where == QLatin1String("transaction")) {
        // An uncommitted change is pending on the store's connection while the copy is asked for,
        // and the copy must be refused.
        QCOMPARE(store->execSql(QStringLiteral("BEGIN")), 0);
        QCOMPARE(store->execSql(QStringLiteral("UPDATE sysConfig SET value = 'half' WHERE key = 'bankVersion'")), 0);
        result = store->copyBankFile(target);
        QCOMPARE(store->execSql(QStringLiteral("ROLLBACK")), 0);
    } else {
        result = store->copyBankFile(target);
    }
    // Write access is restored for every row, so init can clear the scratch folder next time.
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    QCOMPARE(result, -1);
    QVERIFY(store->lastErrorText().size() > QStringLiteral("[Error:]").size());
    if (where == QLatin1String("full"))
        QVERIFY2(store->lastErrorText().contains(QString::fromLocal8Bit(strerror(EFBIG))), qPrintable(store->lastErrorText()));
    // For these two the target path cannot exist at all.
    if (where == QLatin1String("missing") || where == QLatin1String("file"))
        QVERIFY(!QFileInfo::exists(target));
    else
        QCOMPARE(bytesOf(target), targetBytes);
    // No partial copy is left behind.
    QCOMPARE(entries(folder), before);
    QCOMPARE(bytesOf(oldBank->filePath()), bankBytes);
    QCOMPARE(version(), QStringLiteral("old"));
    // The store can still write after the failure.
    QCOMPARE(store->recordAnswer(1001, QStringLiteral("B"), QStringLiteral("2"), QStringLiteral("001")), 0);
}

TestBankFiles::Swap TestBankFiles::prepareSwap(const QString &operation)
{
    // Opens the store on the old bank before the answer is recorded.
    openOldBank();
    // A lambda because QCOMPARE returns from the function it is in, and this function must return
    // a Swap.
    [&] { QCOMPARE(store->recordAnswer(1001, QStringLiteral("C"), QStringLiteral("2"), QStringLiteral("001")), 0); }();
    Swap swap;
    swap.bank = oldBank->filePath();
    swap.folders << oldBank->path();
    // Install: the new file lies in a package folder under scratch, and the old bank is kept under
    // a stamped name beside it.
    if (operation == QLatin1String("install")) {
        swap.newFile = scratch.filePath(QStringLiteral("install-1/package/MedicalDB.db"));
        swap.keepOldAs = swap.bank + QStringLiteral(".20260101-000000.bak");
    } else if (operation == QLatin1String("repair")) {
        // The repair's work folder lies in the working directory.
        swap.newFile = QStringLiteral("DataRecovery/MergedMedicalDB.db");
        swap.keepOldAs = QStringLiteral("DataRecovery/OldMedicalDB.db");
        swap.folders << QDir::current().filePath(QStringLiteral("DataRecovery"));
    } else {
        // Restore: the new file is the backup beside the bank, and nothing is kept.
        swap.newFile = oldBank->path() + QStringLiteral("/BKMedicalDB.db");
    }
    // Makes the new file's folder and writes the new content there.
    QDir().mkpath(QFileInfo(swap.newFile).path());
    writeBytes(swap.newFile, newContent);
    return swap;
}

QList<FileStep> TestBankFiles::recordedSteps(const QString &operation)
{
    // Repeats the per-test set-up around one uninterrupted swap, because QtTest calls no init or
    // cleanup for _data functions.
    init();
    const TempWorkDir work;
    WatchedSteps watched;
    const Swap swap = prepareSwap(operation);
    {
        const StepsInUse use(&watched);
        // A lambda again, because QCOMPARE returns and this function returns a list.
        [&] { QCOMPARE(runSwap(swap), 0); }();
    }
    cleanup();
    // One entry per step the store took, in order; the data rows below index into this list.
    return watched.taken;
}

QMap<QString, QStringList> TestBankFiles::entriesOf(const QStringList &folders) const
{
    // Maps each folder to its sorted entries, for comparison before and after a swap.
    QMap<QString, QStringList> all;
    for (const QString &folder : folders)
        all[folder] = entries(folder);
    return all;
}

void TestBankFiles::failedStepLeavesOldBank_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<int>("step");
    QTest::addColumn<bool>("committed");
    // One full swap per operation is recorded first, so each row fails exactly one of its real
    // steps.
    for (const char *operation : {"install", "repair", "restore"}) {
        const QList<FileStep> steps = recordedSteps(QLatin1String(operation));
        QVERIFY(!steps.isEmpty());
        // After the folder sync that follows the rename over the bank the
        // new bank stands; only the old copy's clean-up is left.
        int committedFrom = steps.size();
        for (int i = 0; i < steps.size(); ++i) {
            // The rename onto the bank and the step after it, the folder sync, must still fail
            // cleanly. From the next step on the new bank stands. For example, with the rename at
            // step 7, steps 9 and later are committed.
            if (steps[i].kind == BankFileSteps::Kind::Rename && steps[i].to == oldBank->filePath()) {
                committedFrom = i + 2;
                break;
            }
        }
        // A restore's swap must go on past that folder sync, so it has rows on both sides.
        QVERIFY(committedFrom < steps.size() || QLatin1String(operation) != QLatin1String("restore"));
        for (int i = 0; i < steps.size(); ++i)
            QTest::addRow("%s %d %s", operation, i, qPrintable(stepName(steps[i]))) << QString::fromLatin1(operation) << i << (i >= committedFrom);
    }
}

void TestBankFiles::failedStepLeavesOldBank()
{
    QFETCH(QString, operation);
    QFETCH(int, step);
    QFETCH(bool, committed);
    const TempWorkDir work;
    const Swap swap = prepareSwap(operation);
    const QByteArray before = bytesOf(swap.bank);
    const QMap<QString, QStringList> folders = entriesOf(swap.folders);
    WatchedSteps watched;
    // Only that step fails, with EIO; every other step goes through.
    watched.failAt = step;
    int result;
    {
        const StepsInUse use(&watched);
        // The steps are installed for the swap only.
        result = runSwap(swap);
    }
    // The swap got as far as the failed step.
    QVERIFY(watched.taken.size() > step);
    if (committed) {
        // The new bank is in place; a kept copy that could not go is no failure.
        QCOMPARE(result, 0);
        QCOMPARE(bytesOf(swap.bank), newContent);
        QCOMPARE(version(), QStringLiteral("new"));
        return;
    }
    // Before the commit point the swap fails, and every file, folder listing and the store's
    // connection is as before, with answer C still in the old bank.
    QCOMPARE(result, -1);
    QVERIFY2(store->lastErrorText().contains(QString::fromLocal8Bit(strerror(EIO))), qPrintable(store->lastErrorText()));
    QCOMPARE(bytesOf(swap.bank), before);
    QCOMPARE(entriesOf(swap.folders), folders);
    QCOMPARE(bytesOf(swap.newFile), newContent);
    QVERIFY(QSqlDatabase::database().isOpen());
    QCOMPARE(QSqlDatabase::database().databaseName(), swap.bank);
    QCOMPARE(version(), QStringLiteral("old"));
    QVERIFY(answerState(swap.bank, 1001).endsWith(QStringLiteral("/C")));
}

void TestBankFiles::swapFailureReasons_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("failure");
    QTest::addColumn<int>("error");
    for (const char *operation : {"install", "repair", "restore"}) {
        // Each operation fails in five ways, each named by its reason and the errno value expected
        // in the error text.
        QTest::addRow("%s: rename over the bank, other file system", operation) << operation << "rename" << EXDEV;
        QTest::addRow("%s: rename over the bank, I/O error", operation) << operation << "rename" << EIO;
        QTest::addRow("%s: disk full writing the new file", operation) << operation << "write new" << ENOSPC;
        // Linking is refused so the kept copy must be written, and that write fails.
        QTest::addRow("%s: no hard links, disk full for the kept copy", operation) << operation << "copy kept" << ENOSPC;
        QTest::addRow("%s: folder sync after the rename", operation) << operation << "sync folder" << EIO;
    }
}

void TestBankFiles::swapFailureReasons()
{
    QFETCH(QString, operation);
    QFETCH(QString, failure);
    QFETCH(int, error);
    const TempWorkDir work;
    const Swap swap = prepareSwap(operation);
    // Recorded steps hold absolute paths, so the bank and staged names are made absolute too.
    const QString bank = absolute(swap.bank);
    // The staged copy of the new content beside the bank.
    const QString staged = bank + QStringLiteral(".new");
    const QByteArray before = bytesOf(swap.bank);
    const QMap<QString, QStringList> folders = entriesOf(swap.folders);
    WatchedSteps watched;
    bool renamed = false;
    bool failed = false;
    // Decides for every step, in order, which error it gets.
    watched.rule = [&](const FileStep &step) {
        using Kind = BankFileSteps::Kind;
        // The one rename onto the bank fails with the row's error.
        if (failure == QLatin1String("rename") && step.kind == Kind::Rename && step.to == bank)
            return error;
        // Only the write of the staged file fails.
        if (failure == QLatin1String("write new") && step.kind == Kind::Write && step.path == staged)
            return error;
        // Every link fails with EXDEV, then every write to a file other than the staged one fails.
        if (failure == QLatin1String("copy kept") && step.kind == Kind::Link)
            return EXDEV;
        if (failure == QLatin1String("copy kept") && step.kind == Kind::Write && step.path != staged)
            return error;
        // Set when the rename onto the bank passes.
        if (step.kind == Kind::Rename && step.to == bank)
            renamed = true;
        // Only the first folder sync after that rename fails; later syncs, such as those made
        // while undoing, go through.
        if (failure == QLatin1String("sync folder") && step.kind == Kind::SyncFolder && renamed && !failed) {
            failed = true;
            return error;
        }
        return 0;
    };
    int result;
    {
        const StepsInUse use(&watched);
        result = runSwap(swap);
    }
    // Every row, including a failure after the rename, ends with -1 and the old bank's bytes back
    // in place.
    QCOMPARE(result, -1);
    QVERIFY2(store->lastErrorText().contains(QString::fromLocal8Bit(strerror(error))), qPrintable(store->lastErrorText()));
    QCOMPARE(bytesOf(swap.bank), before);
    QCOMPARE(entriesOf(swap.folders), folders);
    // The bank's own name is only ever the target of a rename: nothing is
    // written to it or removed from it.
    for (const FileStep &step : qAsConst(watched.taken)) {
        QVERIFY2(step.path != bank || step.kind == BankFileSteps::Kind::Link, qPrintable(stepName(step)));
        QVERIFY2(step.to != bank || step.kind == BankFileSteps::Kind::Rename, qPrintable(stepName(step)));
    }
    QCOMPARE(version(), QStringLiteral("old"));
    // The store can still record answers on the old bank.
    QCOMPARE(store->recordAnswer(1002, QStringLiteral("A"), QStringLiteral("1"), QStringLiteral("001")), 0);
}

void TestBankFiles::fullDiskDuringTheSwap_data()
{
    // True puts the bank on the small file system, false puts only the kept copy there.
    QTest::addColumn<bool>("bankOnSmallDisk");
    QTest::newRow("no room for the new bank beside the old") << true;
    QTest::newRow("kept copy on another file system, full") << false;
}

void TestBankFiles::fullDiskDuringTheSwap()
{
    QFETCH(bool, bankOnSmallDisk);
    // A real full disk: a small file system of its own, where one can be mounted.
    QTemporaryDir mountPoint;
    // Room for the bank and half a new one, or for half a kept copy.
    const qint64 room = bankOnSmallDisk ? oldContent.size() + newContent.size() / 2 : oldContent.size() / 2;
    // A tmpfs of exactly that size over the temporary folder, with its errors silenced.
    const QByteArray command = "mount -t tmpfs -o size=" + QByteArray::number(room) + " tmpfs '"
        + QFile::encodeName(mountPoint.path()) + "' 2>/dev/null";
    // Needs root and a successful mount; otherwise the test is skipped.
    if (geteuid() != 0 || std::system(command.constData()) != 0)
        QSKIP("no small file system can be mounted here");
    // Closes the store first so its bank file is not open on the file system when it is unmounted.
    const auto unmount = qScopeGuard([&] {
        store->closeDatabase();
        std::system(("umount '" + QFile::encodeName(mountPoint.path()) + "'").constData());
    });
    // The bank lives in a "subject" folder on the mount, or in the old fixture's folder.
    const QString subject = bankOnSmallDisk ? mountPoint.filePath(QStringLiteral("subject")) : oldBank->path();
    const QString keepOldAs = bankOnSmallDisk ? subject + QStringLiteral("/MedicalDB.db.20260101-000000.bak")
                                              : mountPoint.filePath(QStringLiteral("OldMedicalDB.db"));
    QVERIFY(QDir().mkpath(subject));
    const QString bank = subject + QStringLiteral("/MedicalDB.db");
    writeBytes(bank, oldContent);
    QCOMPARE(store->openDatabase(subject, phrase, 0), 2);
    QCOMPARE(store->recordAnswer(1001, QStringLiteral("C"), QStringLiteral("2"), QStringLiteral("001")), 0);
    const QByteArray before = bytesOf(bank);
    // Entries of both places in one list, compared after each try.
    const QStringList folders = entries(subject) + entries(mountPoint.path());

    // The first try keeps the old bank and the second keeps nothing. The second runs only when the
    // bank itself lies on the small disk.
    for (const QString &kept : {keepOldAs, QString()}) {
        if (!bankOnSmallDisk && kept.isEmpty())
            break;
        // Both tries fail with ENOSPC and change no file, listing or open bank.
        QCOMPARE(store->replaceBankFile(bank, newBank->filePath(), kept), -1);
        QVERIFY2(store->lastErrorText().contains(QString::fromLocal8Bit(strerror(ENOSPC))), qPrintable(store->lastErrorText()));
        QCOMPARE(bytesOf(bank), before);
        QCOMPARE(entries(subject) + entries(mountPoint.path()), folders);
        QCOMPARE(version(), QStringLiteral("old"));
        QVERIFY(answerState(bank, 1001).endsWith(QStringLiteral("/C")));
    }
}

void TestBankFiles::syncedBeforeRename_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<bool>("hardLinks");
    // Each operation runs with hard links and without them, where every link fails with EPERM.
    for (const char *operation : {"install", "repair", "restore", "backup"}) {
        QTest::addRow("%s", operation) << operation << true;
        QTest::addRow("%s, no hard links", operation) << operation << false;
    }
}

void TestBankFiles::syncedBeforeRename()
{
    QFETCH(QString, operation);
    QFETCH(bool, hardLinks);
    const TempWorkDir work;
    WatchedSteps watched;
    if (!hardLinks)
        watched.rule = [](const FileStep &step) { return step.kind == BankFileSteps::Kind::Link ? EPERM : 0; };
    if (operation == QLatin1String("backup")) {
        // A backup copies the open bank beside itself; the steps are installed inside this block
        // only.
        openOldBank();
        const QString target = oldBank->path() + QStringLiteral("/BKMedicalDB.db");
        const StepsInUse use(&watched);
        QCOMPARE(store->copyBankFile(target), 0);
    } else {
        // The swap is set up before the steps are installed, so only the swap's own steps are
        // recorded.
        const Swap swap = prepareSwap(operation);
        const StepsInUse use(&watched);
        QCOMPARE(runSwap(swap), 0);
        QCOMPARE(version(), QStringLiteral("new"));
    }
    const QList<FileStep> &steps = watched.taken;
    // Index of the first step in [from, to) of that kind on that path, or -1.
    const auto find = [&](int from, int to, BankFileSteps::Kind kind, const QString &path) {
        for (int i = from; i < to; ++i)
            if (steps[i].kind == kind && steps[i].path == path)
                return i;
        return -1;
    };
    int renames = 0;
    for (int i = 0; i < steps.size(); ++i) {
        if (steps[i].kind == BankFileSteps::Kind::Write) {
            // Every file written is synced after its last write, and its
            // folder after that, before any rename puts something in place.
            int last = i;
            // The last write to the same file; syncs before it do not count.
            for (int j = i + 1; j < steps.size(); ++j)
                if (steps[j].kind == BankFileSteps::Kind::Write && steps[j].path == steps[i].path)
                    last = j;
            // The rename of that file after its last write, or else the first rename of anything
            // after it.
            int rename = find(last, steps.size(), BankFileSteps::Kind::Rename, steps[i].path);
            for (int j = last; rename < 0 && j < steps.size(); ++j)
                if (steps[j].kind == BankFileSteps::Kind::Rename)
                    rename = j;
            // find starts at last, which is a write, so a found sync is always after it; -1 fails
            // the check.
            const int synced = find(last, steps.size(), BankFileSteps::Kind::SyncFile, steps[i].path);
            QVERIFY2(synced > last && (rename < 0 || synced < rename), qPrintable(stepName(steps[i])));
            // The file's folder must be synced after the file itself.
            const int folderSynced = find(synced, steps.size(), BankFileSteps::Kind::SyncFolder, QFileInfo(steps[i].path).absolutePath());
            QVERIFY2(folderSynced > synced, qPrintable(stepName(steps[i])));
        }
        if (steps[i].kind == BankFileSteps::Kind::Rename) {
            // Each rename must be followed by a sync of the folder it renamed into.
            ++renames;
            // The new name is on disk before the operation ends.
            QVERIFY2(find(i + 1, steps.size(), BankFileSteps::Kind::SyncFolder, QFileInfo(steps[i].to).absolutePath()) > i,
                     qPrintable(stepName(steps[i])));
        }
    }
    // Exactly one rename per operation, backup included.
    QCOMPARE(renames, 1);
}

void TestBankFiles::cutAtEveryStep_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<int>("step");
    for (const char *operation : {"install", "repair", "restore"}) {
        // Recorded from one full run, so each row cuts the process before one real step.
        const QList<FileStep> steps = recordedSteps(QLatin1String(operation));
        for (int i = 0; i < steps.size(); ++i)
            QTest::addRow("%s before %d %s", operation, i, qPrintable(stepName(steps[i]))) << QString::fromLatin1(operation) << i;
    }
}

void TestBankFiles::cutAtEveryStep()
{
    QFETCH(QString, operation);
    QFETCH(int, step);
    const TempWorkDir work;
    const Swap swap = prepareSwap(operation);
    // Closed so only the child has the bank open during the swap.
    store->closeDatabase();
    const QByteArray before = bytesOf(swap.bank);
    const QString oldAnswers = answerState(swap.bank, 1001);
    const QString newAnswers = answerState(swap.newFile, 1001);
    // Answer C is only in the old bank, so the answer state shows which bank is in place.
    QVERIFY(oldAnswers != newAnswers);

    // The process ends at that step as a kill would end it.
    const pid_t child = fork();
    if (child == 0) {
        // The cut process installs its steps directly; it ends with _exit(0) before the numbered
        // step.
        WatchedSteps cut;
        cut.exitAt = step;
        BankFileSteps::setCurrent(&cut);
        // Opening in the child runs its own steps through the cut steps too.
        const bool opened = store->openDatabase(oldBank->path(), phrase, 0) == 2;
        runSwap(swap);
        // Exits with 3 or 4 only if the numbered step was never reached, which fails the status
        // check.
        _exit(opened ? 3 : 4);
    }
    int status = 0;
    QCOMPARE(waitpid(child, &status, 0), child);
    QVERIFY(WIFEXITED(status));
    QCOMPARE(WEXITSTATUS(status), 0);

    // The next start opens the old bank or the new one, whole.
    const QByteArray inPlace = bytesOf(swap.bank);
    // Only the whole old file or the whole new content is acceptable; the message gives the size
    // found.
    QVERIFY2(inPlace == before || inPlace == newContent, qPrintable(QString::number(inPlace.size())));
    // The next start opens without error and the file is sound.
    QCOMPARE(store->openDatabase(oldBank->path(), phrase, 0), 2);
    QCOMPARE(sqlRow(QStringLiteral("PRAGMA quick_check")), QStringList{QStringLiteral("ok")});
    QCOMPARE(version(), inPlace == before ? QStringLiteral("old") : QStringLiteral("new"));
    store->closeDatabase();
    // The answers match the bank found in place.
    QCOMPARE(answerState(swap.bank, 1001), inPlace == before ? oldAnswers : newAnswers);
}

void TestBankFiles::missingBankRecovered_data()
{
    QTest::addColumn<QString>("bankForm");
    QTest::addColumn<QStringList>("copies");  // name=content: old, new, other (subject), bad
    QTest::addColumn<QString>("expected");   // old, new, other, or empty
    // Each row gives the bank's state, the copies placed around it, and which bank must be open
    // afterwards.
    QTest::newRow("missing, new beside") << "missing" << QStringList{"MedicalDB.db.new=new"} << "new";
    QTest::newRow("empty, old beside") << "empty" << QStringList{"MedicalDB.db.old=old"} << "old";
    QTest::newRow("missing, install's kept copy") << "missing" << QStringList{"MedicalDB.db.20260101-000000.bak=old"} << "old";
    QTest::newRow("missing, repair's copy beside") << "missing" << QStringList{"OldMedicalDB.db=old"} << "old";
    // Every subject's repair once left its copy there.
    QTest::newRow("missing, a repair's copy in the shared work folder")
        << "missing" << QStringList{"DataRecovery/OldMedicalDB.db=other"} << "";
    // Copies of two different subjects: none is chosen, and no bank opens.
    QTest::newRow("copies of two subjects") << "missing"
                                            << QStringList{"MedicalDB.db.old=old", "MedicalDB.db.20260101-000000.bak=other"}
                                            << "";
    QTest::newRow("newest sound copy wins") << "missing" << QStringList{"MedicalDB.db.old=old", "MedicalDB.db.new=new"} << "new";
    QTest::newRow("damaged newer copy passed over") << "empty" << QStringList{"MedicalDB.db.old=old", "MedicalDB.db.new=bad"} << "old";
    QTest::newRow("no sound copy") << "missing" << QStringList{"MedicalDB.db.new=bad"} << "";
    // A present bank is opened as it is, whatever lies beside it.
    QTest::newRow("bank in place stays") << "present" << QStringList{"MedicalDB.db.new=new"} << "old";
}

void TestBankFiles::missingBankRecovered()
{
    QFETCH(QString, bankForm);
    QFETCH(QStringList, copies);
    QFETCH(QString, expected);
    const TempWorkDir work;
    const QString bank = oldBank->filePath();
    if (bankForm == QLatin1String("missing"))
        QVERIFY(QFile::remove(bank));
    else if (bankForm == QLatin1String("empty"))
        writeBytes(bank, QByteArray());
    // Starts 100 seconds back, and each copy gets 10 seconds more. For example, two copies get −90
    // s and −80 s, so the later one in the list is the newer.
    QDateTime stamp = QDateTime::currentDateTime().addSecs(-100);
    QMap<QString, QByteArray> written;
    for (const QString &copy : copies) {
        const QString name = copy.section(QLatin1Char('='), 0, 0);
        const QString form = copy.section(QLatin1Char('='), 1);
        // Names under DataRecovery are relative to the working directory; all others lie in the
        // bank's folder.
        const QString path = name.startsWith(QLatin1String("DataRecovery")) ? name : oldBank->path() + QLatin1Char('/') + name;
        QDir().mkpath(QFileInfo(path).path());
        // "bad" is the first half of the old bank.
        const QByteArray bytes = form == QLatin1String("old") ? oldContent
            : form == QLatin1String("new")                     ? newContent
            : form == QLatin1String("other")                   ? otherContent
                                                               : oldContent.left(oldContent.size() / 2);
        writeBytes(path, bytes);
        // Later copies in the list are newer.
        QFile file(path);
        // The file must be open to set its time; the stamp moves on before it is set.
        QVERIFY(file.open(QIODevice::ReadWrite) && file.setFileTime(stamp = stamp.addSecs(10), QFileDevice::FileModificationTime));
        written[path] = bytes;
    }
    // Captures the log written while the bank is opened.
    LogCapture log;
    const int result = store->openDatabase(oldBank->path(), phrase, 0);
    if (expected.isEmpty()) {
        // 1 when no bank could be had, and the log must not hold the text that would report one
        // recovered.
        QCOMPARE(result, 1);
        QVERIFY(!log.contains(QStringLiteral("已由")));
    } else {
        QCOMPARE(result, 2);
        QCOMPARE(version(), expected);
        // The recovery text appears only when the bank was taken from a copy.
        QCOMPARE(log.contains(QStringLiteral("恢复")), bankForm != QLatin1String("present"));
    }
    // Every copy stays as it was.
    for (auto it = written.cbegin(); it != written.cend(); ++it)
        QCOMPARE(bytesOf(it.key()), it.value());
}

void TestBankFiles::leftoverLastGoodCopyKept()
{
    // A swap cut off left a sound new bank beside one that was damaged since:
    // the next swap keeps that copy under a name of its own.
    writeBytes(oldBank->filePath(), oldContent.left(oldContent.size() / 2));
    // The sound new bank that a cut swap left staged beside it.
    writeBytes(oldBank->filePath() + QStringLiteral(".new"), newContent);
    const QString backup = scratch.filePath(QStringLiteral("BKMedicalDB.db"));
    writeBytes(backup, oldContent);

    // Any copy of the old bank is dropped; only the leftover staged file may be kept.
    QCOMPARE(store->replaceBankFile(oldBank->filePath(), backup, QString()), 0);
    QCOMPARE(bytesOf(oldBank->filePath()), oldContent);
    // Exactly one stamped .bak holding the leftover new content.
    const QStringList kept = QDir(oldBank->path()).entryList({QStringLiteral("MedicalDB.db.*.bak")}, QDir::Files);
    QCOMPARE(kept.size(), 1);
    QCOMPARE(bytesOf(oldBank->path() + QLatin1Char('/') + kept.first()), newContent);
}

void TestBankFiles::restoreKeepsTheBank_data()
{
    QTest::addColumn<QString>("bankForm"); // sound, garbage
    // Passed on to restoreBackup as its second argument.
    QTest::addColumn<bool>("offeredForUnusableBank");
    // 0 when restored; 2 for an unreadable bank when the backup dialog did not name the subject.
    QTest::addColumn<int>("result");
    // Whether the bank's bytes are kept under a stamped .bak name.
    QTest::addColumn<bool>("keptAside");
    // Busy at the start, free again when the user takes the offer.
    QTest::newRow("sound, at start") << "sound" << true << 0 << true;
    QTest::newRow("unreadable, at start") << "garbage" << true << 0 << true;
    // The backup dialog asked before it replaces an open bank.
    QTest::newRow("sound, from the backup dialog") << "sound" << false << 0 << false;
    // Nothing there tells the backup's subject, and the dialog did not name it.
    QTest::newRow("unreadable, from the backup dialog") << "garbage" << false << 2 << false;
}

void TestBankFiles::restoreKeepsTheBank()
{
    QFETCH(QString, bankForm);
    QFETCH(bool, offeredForUnusableBank);
    QFETCH(int, result);
    QFETCH(bool, keptAside);
    const QString bank = oldBank->filePath();
    // The backup's path comes from the store, for the given bank.
    const QString backup = SqliteClass::backupFile(bank);
    if (bankForm == QLatin1String("garbage"))
        writeBytes(bank, QByteArray(8192, 'x'));
    writeBytes(backup, newContent);
    const QByteArray before = bytesOf(bank);

    QCOMPARE(store->restoreBackup(bank, offeredForUnusableBank), result);
    // The bank takes the backup's content only on success, and the backup file itself stays as it
    // was.
    QCOMPARE(bytesOf(bank), result == 0 ? newContent : before);
    QCOMPARE(bytesOf(backup), newContent);
    // Bytes kept aside are the bank as it was before the restore.
    const QStringList aside = QDir(oldBank->path()).entryList({QStringLiteral("MedicalDB.db.*.bak")}, QDir::Files);
    QCOMPARE(aside.size(), keptAside ? 1 : 0);
    if (keptAside)
        QCOMPARE(bytesOf(oldBank->path() + QLatin1Char('/') + aside.first()), before);
}

void TestBankFiles::restoreAfterAKillPastTheCopy()
{
    const QString bank = oldBank->filePath();
    const QByteArray damaged(8192, 'x');
    writeBytes(bank, damaged);
    // A damaged bank and a good backup beside it.
    writeBytes(SqliteClass::backupFile(bank), newContent);

    // The start's restore ends once its copy is synced, before the bank is kept aside.
    const pid_t child = fork();
    if (child == 0) {
        WatchedSteps cut;
        // The first link step, where the bank would be kept aside, ends the child with status 0.
        cut.rule = [](const FileStep &step) {
            if (step.kind == BankFileSteps::Kind::Link)
                _exit(0);
            return 0;
        };
        BankFileSteps::setCurrent(&cut);
        store->restoreBackup(bank, true);
        // Status 1 means no link step was reached.
        _exit(1);
    }
    int status = 0;
    QCOMPARE(waitpid(child, &status, 0), child);
    QVERIFY(WIFEXITED(status));
    QCOMPARE(WEXITSTATUS(status), 0);
    // The cut left the backup's content staged under the bank's name plus ".new".
    QCOMPARE(bytesOf(bank + QStringLiteral(".new")), newContent);

    // The next start's restore, within the same second as likely as not.
    QVERIFY2(store->restoreBackup(bank, true) == 0, qPrintable(store->lastErrorText()));
    QCOMPARE(bytesOf(bank), newContent);
    QVERIFY(!QFileInfo::exists(bank + QStringLiteral(".new")));
    QList<QByteArray> kept;
    for (const QString &name : QDir(oldBank->path()).entryList({QStringLiteral("MedicalDB.db.*.bak")}, QDir::Files))
        kept << bytesOf(oldBank->path() + QLatin1Char('/') + name);
    // The damaged bytes survive under some stamped .bak name, whatever else is kept.
    QVERIFY(kept.contains(damaged));
}

void TestBankFiles::backupSubjectKnownOrNamed_data()
{
    QTest::addColumn<QString>("bankForm");     // old (subject 1101), garbage
    QTest::addColumn<QString>("backupForm");   // new (1101), other (2202)
    QTest::addColumn<QStringList>("copies");   // name=content beside the bank
    // The result of checkBackup.
    QTest::addColumn<int>("expected");
    // The name checkBackup gives back through its second argument.
    QTest::addColumn<QString>("subjectName");
    // The subject name expected for the fixture's own subject.
    const QString own = QStringLiteral("临床执业医师（测试）");
    QTest::newRow("bank readable, same subject") << "old" << "new" << QStringList() << 0 << own;
    // A backup of another subject gives 1 and that subject's name.
    QTest::newRow("bank readable, another subject") << "old" << "other" << QStringList() << 1 << "内科学";
    QTest::newRow("bank unreadable, nothing beside it") << "garbage" << "new" << QStringList() << 2 << own;
    QTest::newRow("bank unreadable, another subject's backup") << "garbage" << "other" << QStringList() << 2 << "内科学";
    QTest::newRow("bank unreadable, a kept copy of the subject")
        << "garbage" << "new" << QStringList{"MedicalDB.db.20240101-000000.bak=old"} << 0 << own;
    QTest::newRow("bank unreadable, a kept copy of another subject")
        << "garbage" << "other" << QStringList{"MedicalDB.db.20240101-000000.bak=old"} << 1 << "内科学";
    // A restore cut off left the backup's own copy: no word on the bank.
    QTest::newRow("bank unreadable, only the staged copy")
        << "garbage" << "other" << QStringList{"MedicalDB.db.new=other"} << 2 << "内科学";
}

void TestBankFiles::backupSubjectKnownOrNamed()
{
    QFETCH(QString, bankForm);
    QFETCH(QString, backupForm);
    QFETCH(QStringList, copies);
    QFETCH(int, expected);
    QFETCH(QString, subjectName);
    const QString bank = oldBank->filePath();
    // Any form other than old or new gives the other subject's bytes.
    const auto content = [this](const QString &form) {
        return form == QLatin1String("old") ? oldContent : form == QLatin1String("new") ? newContent : otherContent;
    };
    if (bankForm == QLatin1String("garbage"))
        writeBytes(bank, QByteArray(8192, 'x'));
    // The backup lies at the store's own backup path for the bank.
    writeBytes(SqliteClass::backupFile(bank), content(backupForm));
    // Copies lie in the bank's folder under the names given in the row.
    for (const QString &copy : copies)
        writeBytes(oldBank->path() + QLatin1Char('/') + copy.section(QLatin1Char('='), 0, 0),
                   content(copy.section(QLatin1Char('='), 1)));

    QString name;
    // checkBackup fills name as well as returning a result.
    QCOMPARE(store->checkBackup(bank, name), expected);
    QCOMPARE(name, subjectName);
}

// A QCoreApplication main that runs every private slot of the class.
QTEST_GUILESS_MAIN(TestBankFiles)
#include "tst_bankfiles.moc"
