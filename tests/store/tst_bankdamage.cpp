// Damage where no start-up read goes (the exam records, the answer log, a
// late page of the questions) is found by the whole-bank check; and a write of the user's
// work that the bank does not keep is never taken for done: the store says
// so, with the engine's reason.
#include "BankIntegrityCheck.h"
#include "FixtureBank.h"
#include "SqliteClass.h"
#include "SqliteData.h"

#include <QDir>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <functional>
#include <memory>

#include <sqlite3.h>

namespace {

const QString phrase = QString::fromLatin1(FixtureBank::builtinPhrase());

SqliteClass *store()
{
    return SqliteClass::instance();
}

// A written fixture bank, damaged as named: "" whole, else "<table> last"
// (the table's last page and those of its indexes) or "<table> middle".
std::unique_ptr<FixtureBank> damagedBank(const QString &damage)
{
    auto bank = std::make_unique<FixtureBank>();
    const QStringList parts = damage.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (!parts.isEmpty())
        bank->addSql(FixtureBank::pageFillingSql(parts.first()));
    if (!bank->open())
        return nullptr;
    if (parts.size() == 2
        && !(parts.last() == QLatin1String("last") ? bank->damageLastPages(parts.first())
                                                    : bank->damageMiddlePage(parts.first())))
        return nullptr;
    return bank;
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

// A check held on its first table's result, its read lock still taken,
// until the write under test returned or longer than the store waits
// for another program's lock.
QSemaphore checkHeld;
QSemaphore writeReturned;
QAtomicInt holdings;

int holdTheCheck(unsigned, void *db, void *, void *)
{
    if (sqlite3_db_readonly(static_cast<sqlite3 *>(db), "main") == 1 && holdings.fetchAndAddRelaxed(1) == 0) {
        checkHeld.release();
        writeReturned.tryAcquire(1, 8000);
    }
    return 0;
}

int watchChecks(sqlite3 *db, const char **, const sqlite3_api_routines *)
{
    sqlite3_trace_v2(db, SQLITE_TRACE_ROW, holdTheCheck, db);
    return SQLITE_OK;
}

} // namespace

class TestBankDamage : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();

    void wholeBankCheck_data();
    void wholeBankCheck();
    void checkThatCannotLookTellsNoDamage();
    void stoppedCheckTellsNoDamage();
    void unkeptWriteIsSignalled_data();
    void unkeptWriteIsSignalled();
    void writeWaitsForTheCheck_data();
    void writeWaitsForTheCheck();
};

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
    const int found = BankIntegrityCheck::check(bank->filePath(), findings);
    QVERIFY2(found == outcome, qPrintable(findings));
    QVERIFY2(findings.contains(named), qPrintable(findings));
    QCOMPARE(findings.isEmpty(), outcome == BankIntegrityCheck::Sound);
}

void TestBankDamage::checkThatCannotLookTellsNoDamage()
{
    QTemporaryDir dir;
    QString findings;
    QCOMPARE(BankIntegrityCheck::check(dir.filePath(QStringLiteral("MedicalDB.db")), findings),
             BankIntegrityCheck::Unknown);
    QVERIFY(!findings.isEmpty());
    QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("MedicalDB.db"))));
}

void TestBankDamage::stoppedCheckTellsNoDamage()
{
    const std::unique_ptr<FixtureBank> bank = damagedBank(QStringLiteral("ConfigTable last"));
    QVERIFY(bank);
    QString findings;
    QCOMPARE(BankIntegrityCheck::check(bank->filePath(), findings, [] { return true; }),
             BankIntegrityCheck::Unknown);
    QVERIFY(findings.isEmpty());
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

void TestBankDamage::writeWaitsForTheCheck_data()
{
    QTest::addColumn<QString>("writing");
    // A statement on its own, and a transaction's commit.
    for (const char *writing : {"note", "exam record"})
        QTest::newRow(writing) << writing;
}

// On a slow disk one table's check outlasts the store's wait for a lock: a
// write meanwhile waits for the program's own check and is kept.
void TestBankDamage::writeWaitsForTheCheck()
{
    QFETCH(QString, writing);
    const std::unique_ptr<FixtureBank> bank = damagedBank(QString());
    QVERIFY(bank);
    QCOMPARE(store()->openDatabase(bank->path(), phrase, 0), 2);
    holdings = 0;
    checkHeld.acquire(checkHeld.available());
    writeReturned.acquire(writeReturned.available());
    sqlite3_auto_extension(reinterpret_cast<void (*)()>(watchChecks));
    const auto stopWatching = qScopeGuard([] { sqlite3_reset_auto_extension(); });
    BankIntegrityCheck::Outcome outcome = BankIntegrityCheck::Unknown;
    QString findings;
    std::unique_ptr<QThread> checking(
        QThread::create([&] { outcome = BankIntegrityCheck::check(bank->filePath(), findings); }));
    checking->start();
    QVERIFY(checkHeld.tryAcquire(1, 20000));

    QSignalSpy notKept(store(), &SqliteClass::sendNotKept);
    const int result = write(writing);
    writeReturned.release();
    QVERIFY(checking->wait(20000));
    QVERIFY2(result == 0, qPrintable(store()->lastErrorText()));
    QCOMPARE(notKept.size(), 0);
    QCOMPARE(outcome, BankIntegrityCheck::Sound);
    if (writing == QLatin1String("note")) {
        QString note;
        QCOMPARE(store()->readNote(1001, note), 0);
        QCOMPARE(note, QStringLiteral("笔记"));
    }
}

QTEST_GUILESS_MAIN(TestBankDamage)
#include "tst_bankdamage.moc"
