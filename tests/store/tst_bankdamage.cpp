// Damage where no start-up read goes (the exam records, the answer log, a
// late page of the questions, the free pages) is found by the whole-bank
// check, which never holds up a save; and a write of the user's work that
// the bank does not keep is never taken for done: the store says so, with
// the engine's reason.
#include "BankIntegrityCheck.h"
#include "FixtureBank.h"
#include "HeldCheck.h"
#include "SlowDisk.h"
#include "SqliteClass.h"
#include "SqliteData.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

const QString phrase = QString::fromLatin1(FixtureBank::builtinPhrase());

SqliteClass *store()
{
    return SqliteClass::instance();
}

// The first trunk page of the written bank's free list lists a leaf of the
// questions, in use, as its first free page (its numbers from 8).
bool listPageInUseAsFree(FixtureBank &bank)
{
    const QList<int> free = bank.freePages();
    const QList<int> inUse = bank.btreePages(QStringLiteral("tQue"), FixtureBank::PageKind::Leaf);
    QByteArray trunk;
    if (free.size() < 2 || inUse.isEmpty() || !bank.readPage(free.first(), trunk))
        return false;
    qToBigEndian(quint32(inUse.first()), trunk.data() + 8);
    return bank.writePage(free.first(), trunk);
}

// A written fixture bank, damaged as named: "" whole, else "<table> last"
// (the table's last page and those of its indexes) or "<table> middle"; or
// with free pages: "free" whole, "free noise" or "free in use" (the free
// list names a page in use).
std::unique_ptr<FixtureBank> damagedBank(const QString &damage)
{
    auto bank = std::make_unique<FixtureBank>();
    const QStringList parts = damage.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    const bool free = parts.value(0) == QLatin1String("free");
    if (!parts.isEmpty())
        bank->addSql(free ? FixtureBank::pageFreeingSql() : FixtureBank::pageFillingSql(parts.first()));
    if (!bank->open())
        return nullptr;
    if (parts.size() < 2)
        return bank;
    bool damaged;
    if (free)
        damaged = parts.last() == QLatin1String("noise") ? bank->damagePages({bank->freePages().value(0)})
                                                          : listPageInUseAsFree(*bank);
    else
        damaged = parts.last() == QLatin1String("last") ? bank->damageLastPages(parts.first())
                                                         : bank->damageMiddlePage(parts.first());
    return damaged ? std::move(bank) : nullptr;
}

// Each write of the user's work, as the pages call it.
int write(const QString &name)
{
    if (name == QLatin1String("answer"))
        return store()->recordAnswer(1001, QStringLiteral("A"), QStringLiteral("1"), QStringLiteral("001"));
    if (name == QLatin1String("note"))
        return store()->saveNote(1001, QStringLiteral("笔记"));
    if (name == QLatin1String("favourite"))
        return store()->setFavourite(1001, 1);
    if (name == QLatin1String("exam record")) {
        SqliteData record;
        record.text2 = QStringLiteral("1");
        record.text3 = QStringLiteral("<p>report</p>");
        record.text4 = QStringLiteral("10/5/2");
        return store()->InsertExamTable(&record);
    }
    if (name == QLatin1String("clearing"))
        return store()->clearChapterRecords(QStringLiteral("1,1,1"), 9999);
    return 1;
}

// A check of file on a thread of its own.
struct CheckOnThread
{
    explicit CheckOnThread(const QString &file)
        : check(file)
        , thread(QThread::create([this] { outcome = check.run(findings); }))
    {
        thread->start();
    }
    ~CheckOnThread()
    {
        check.stop();
        thread->wait();
    }

    BankIntegrityCheck check;
    BankIntegrityCheck::Outcome outcome = BankIntegrityCheck::Unknown;
    QString findings;
    std::unique_ptr<QThread> thread;
};

} // namespace

class TestBankDamage : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void wholeBankCheck_data();
    void wholeBankCheck();
    void checkThatCannotLookTellsNoDamage();
    void stoppedCheckTellsNoDamage();
    void stoppedCheckEndsAtOnce_data();
    void stoppedCheckEndsAtOnce();
    void unkeptWriteIsSignalled_data();
    void unkeptWriteIsSignalled();
    void saveIsNotHeldByTheCheck_data();
    void saveIsNotHeldByTheCheck();
    void damageSeenWhileASaveWroteIsNotTold();
};

void TestBankDamage::initTestCase()
{
    QVERIFY(SlowDisk::install());
}

void TestBankDamage::cleanup()
{
    store()->execSql(QStringLiteral("PRAGMA query_only = 0"));
    store()->closeDatabase();
}

void TestBankDamage::wholeBankCheck_data()
{
    QTest::addColumn<QString>("damage");
    QTest::addColumn<int>("outcome");
    QTest::addColumn<QString>("named"); // in the findings
    QTest::newRow("whole") << "" << int(BankIntegrityCheck::Sound) << "";
    QTest::newRow("whole, many exam records") << "ConfigTable" << int(BankIntegrityCheck::Sound) << "";
    QTest::newRow("exam records") << "ConfigTable last" << int(BankIntegrityCheck::Damaged) << "ConfigTable";
    QTest::newRow("exam records' own rows") << "ConfigTable middle" << int(BankIntegrityCheck::Damaged)
                                            << "ConfigTable";
    QTest::newRow("answer log") << "tQueLog last" << int(BankIntegrityCheck::Damaged) << "tQueLog";
    QTest::newRow("answer log's own rows") << "tQueLog middle" << int(BankIntegrityCheck::Damaged) << "tQueLog";
    QTest::newRow("questions") << "tQue middle" << int(BankIntegrityCheck::Damaged) << "tQue";
    QTest::newRow("syllabus") << "examOutline last" << int(BankIntegrityCheck::Damaged) << "examOutline";
    QTest::newRow("whole, with free pages") << "free" << int(BankIntegrityCheck::Sound) << "";
    // A save that needs a new page takes the first free one.
    QTest::newRow("free pages") << "free noise" << int(BankIntegrityCheck::Damaged) << "freelist";
    QTest::newRow("free page in use") << "free in use" << int(BankIntegrityCheck::Damaged) << "2nd reference";
}

void TestBankDamage::wholeBankCheck()
{
    QFETCH(QString, damage);
    QFETCH(int, outcome);
    QFETCH(QString, named);
    const std::unique_ptr<FixtureBank> bank = damagedBank(damage);
    QVERIFY(bank);
    // The bank opens as ever: the start reads none of these pages.
    QCOMPARE(store()->openDatabase(bank->path(), phrase, 0), 2);
    QString findings;
    const int found = BankIntegrityCheck(bank->filePath()).run(findings);
    QVERIFY2(found == outcome, qPrintable(findings));
    QVERIFY2(findings.contains(named), qPrintable(findings));
    QCOMPARE(findings.isEmpty(), outcome == BankIntegrityCheck::Sound);
}

void TestBankDamage::checkThatCannotLookTellsNoDamage()
{
    QTemporaryDir dir;
    QString findings;
    QCOMPARE(BankIntegrityCheck(dir.filePath(QStringLiteral("MedicalDB.db"))).run(findings),
             BankIntegrityCheck::Unknown);
    QVERIFY(!findings.isEmpty());
    QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("MedicalDB.db"))));
}

void TestBankDamage::stoppedCheckTellsNoDamage()
{
    const std::unique_ptr<FixtureBank> bank = damagedBank(QStringLiteral("ConfigTable last"));
    QVERIFY(bank);
    QString findings;
    BankIntegrityCheck check(bank->filePath());
    check.stop();
    QCOMPARE(check.run(findings), BankIntegrityCheck::Unknown);
    QVERIFY(findings.isEmpty());
}

void TestBankDamage::stoppedCheckEndsAtOnce_data()
{
    QTest::addColumn<bool>("backup"); // the check of the backup beside the bank, else of the bank
    QTest::addColumn<int>("stopAt");  // the page read of that file the stop comes at, 0 before the first
    QTest::newRow("the bank, inside a table") << false << 20;
    // A large backup, as the check goes on to when the bank is damaged.
    QTest::newRow("the backup, inside a table") << true << 20;
    QTest::newRow("the backup, before it is read") << true << 0;
}

// Stopped in the middle of a table, the check reads no further page of the
// file; stopped before the backup's check, it reads nothing of the backup.
void TestBankDamage::stoppedCheckEndsAtOnce()
{
    QFETCH(bool, backup);
    QFETCH(int, stopAt);
    const std::unique_ptr<FixtureBank> bank = damagedBank(QStringLiteral("tQueLog last"));
    QVERIFY(bank);
    FixtureBank large;
    large.addSql(FixtureBank::answerLogSql(30000));
    QVERIFY2(large.open(), qPrintable(large.error()));
    const QString backupFile = SqliteClass::backupFile(bank->filePath());
    QVERIFY(QFile::copy(large.filePath(), backupFile));
    BankIntegrityCheck check(bank->filePath());
    const QByteArray fileEnd = '/' + QFile::encodeName(QFileInfo(backup ? backupFile : bank->filePath()).fileName());
    int reads = 0;
    SlowDisk::watchReadOnly([&](const char *file) {
        if (QByteArray(file).endsWith(fileEnd) && ++reads == stopAt)
            check.stop();
    });
    const auto stopWatching = qScopeGuard([] { SlowDisk::watchReadOnly({}); });
    if (stopAt == 0)
        check.stop();
    if (backup) {
        QString subject;
        QCOMPARE(check.checkBackup(subject), -1);
    } else {
        QString findings;
        QCOMPARE(check.run(findings), BankIntegrityCheck::Unknown);
        QVERIFY(findings.isEmpty());
    }
    QCOMPARE(reads, stopAt);
}

void TestBankDamage::unkeptWriteIsSignalled_data()
{
    QTest::addColumn<QString>("damage");
    QTest::addColumn<QString>("setUp");
    QTest::addColumn<QString>("writing");
    QTest::addColumn<QString>("reason"); // empty: kept
    const QString readOnly = QStringLiteral("PRAGMA query_only = 1");
    for (const char *writing : {"answer", "note", "favourite", "exam record", "clearing"}) {
        QTest::addRow("%s kept", writing) << "tCateList" << "" << writing << "";
        QTest::addRow("%s on a read-only bank", writing) << "tCateList" << readOnly << writing << "readonly";
    }
    const QString malformed = QStringLiteral("malformed");
    QTest::newRow("exam record on damaged records") << "ConfigTable last" << "" << "exam record" << malformed;
    QTest::newRow("clearing with damaged groups") << "tCateList last" << "" << "clearing" << malformed;
}

void TestBankDamage::unkeptWriteIsSignalled()
{
    QFETCH(QString, damage);
    QFETCH(QString, setUp);
    QFETCH(QString, writing);
    QFETCH(QString, reason);
    const std::unique_ptr<FixtureBank> bank = damagedBank(damage);
    QVERIFY(bank);
    QCOMPARE(store()->openDatabase(bank->path(), phrase, 0), 2);
    if (!setUp.isEmpty())
        QCOMPARE(store()->execSql(setUp), 0);
    QSignalSpy notKept(store(), &SqliteClass::sendNotKept);
    QCOMPARE(write(writing), reason.isEmpty() ? 0 : -1);
    QCOMPARE(notKept.size(), reason.isEmpty() ? 0 : 1);
    if (!reason.isEmpty())
        QVERIFY2(notKept.first().first().toString().contains(reason), qPrintable(notKept.first().first().toString()));
}

void TestBankDamage::saveIsNotHeldByTheCheck_data()
{
    QTest::addColumn<QString>("writing");
    // A statement on its own, and a transaction's commit.
    for (const char *writing : {"note", "exam record"})
        QTest::newRow(writing) << writing;
}

// However long the check reads (a slow disk, a large answer log), a save
// meanwhile is kept without waiting for it, and the check goes on.
void TestBankDamage::saveIsNotHeldByTheCheck()
{
    QFETCH(QString, writing);
    const std::unique_ptr<FixtureBank> bank = damagedBank(QStringLiteral("tQueLog"));
    QVERIFY(bank);
    QCOMPARE(store()->openDatabase(bank->path(), phrase, 0), 2);
    HeldCheck held(20);
    CheckOnThread checking(bank->filePath());
    QVERIFY(held.waitUntilHeld());

    QSignalSpy notKept(store(), &SqliteClass::sendNotKept);
    const int result = write(writing);
    held.letGo();
    QVERIFY2(result == 0, qPrintable(store()->lastErrorText()));
    QVERIFY(checking.thread->wait(20000));
    QVERIFY(held.heldUntilLetGo());
    QCOMPARE(notKept.size(), 0);
    QCOMPARE(checking.outcome, BankIntegrityCheck::Sound);
    if (writing == QLatin1String("note")) {
        QString note;
        QCOMPARE(store()->readNote(1001, note), 0);
        QCOMPARE(note, QStringLiteral("笔记"));
    }
}

// The check reads without the lock: damage it saw while a save wrote may be
// the save's pages in passing. It is not told; the check can look again.
void TestBankDamage::damageSeenWhileASaveWroteIsNotTold()
{
    const std::unique_ptr<FixtureBank> bank = damagedBank(QStringLiteral("tQueLog last"));
    QVERIFY(bank);
    QCOMPARE(store()->openDatabase(bank->path(), phrase, 0), 2);
    HeldCheck held(5);
    CheckOnThread checking(bank->filePath());
    QVERIFY(held.waitUntilHeld());
    QCOMPARE(write(QStringLiteral("note")), 0);
    held.letGo();
    QVERIFY(checking.thread->wait(20000));
    QCOMPARE(checking.outcome, BankIntegrityCheck::Unknown);
    QVERIFY2(checking.findings.contains(QStringLiteral("tQueLog")), qPrintable(checking.findings));
}

QTEST_GUILESS_MAIN(TestBankDamage)
#include "tst_bankdamage.moc"
