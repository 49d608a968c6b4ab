// Two programs on one bank at the same time, with real processes: the test
// executable started again is the second program.
#include "FixtureBank.h"
#include "SQLiteCipherDriver.h"
#include "SecondProgram.h"
#include "SqlRow.h"
#include "SqliteClass.h"
#include "SqliteData.h"
#include "WithoutOpenFileLocks.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <atomic>
#include <memory>
#include <thread>

namespace {

const QString phrase = QString::fromLatin1(FixtureBank::builtinPhrase());
const char saveExamsArgument[] = "--save-exams";
const char writeAnswersArgument[] = "--write-answers";
const int examsEach = 200;
const int backups = 400;

int saveExams(SqliteClass *store, int count)
{
    // Quicker commits: more of the time goes between reading the number and
    // inserting the record, where the other program may save its own.
    store->execSql(QStringLiteral("PRAGMA synchronous = OFF"));
    int failures = 0;
    for (int i = 0; i < count; ++i) {
        SqliteData record;
        record.text2 = QStringLiteral("1");
        record.text3 = QStringLiteral("<p>报告 %1</p>").arg(i);
        record.text4 = QStringLiteral("20,18,2");
        failures += store->InsertExamTable(&record) != 0;
    }
    return failures;
}

// The second program of the exam records: opens the bank of the folder,
// says "ready", saves its records and reports how many failed. On a system
// without locks of the open file, where the bank lock that keeps a second
// program off the bank cannot be made and the program runs on.
int secondSavesExams(const QString &folder)
{
    WithoutOpenFileLocks::enable();
    SqliteClass *store = SqliteClass::instance();
    if (store->openDatabase(folder, phrase, 0) != 2) {
        SecondProgram::report(store->lastErrorText());
        return 1;
    }
    SecondProgram::report(QStringLiteral("ready"));
    SecondProgram::report(QStringLiteral("failed %1").arg(saveExams(store, examsEach)));
    SecondProgram::waitForEnd();
    return 0;
}

// The second program of the backups: records answers to question 1001 on
// the bank file, each answer's log row and question row in one committed
// transaction, the answer text counting up from 1. Says "writing" after the
// first, and at the end (its input closed) how many failed.
int secondWritesAnswers(const QString &file)
{
    int failures = 0;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(new SQLiteCipherDriver, QStringLiteral("writer"));
        db.setDatabaseName(file);
        db.setPassword(phrase);
        if (!db.open()) {
            SecondProgram::report(db.lastError().text());
            return 1;
        }
        std::atomic<bool> stop{false};
        std::thread input([&stop] {
            SecondProgram::waitForEnd();
            stop = true;
        });
        QSqlQuery query(db);
        // Quicker commits: more of the time goes to writing pages.
        query.exec(QStringLiteral("PRAGMA synchronous = OFF"));
        for (int n = 1; !stop; ++n) {
            const QString time = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
            const bool written = query.exec(QStringLiteral("BEGIN IMMEDIATE"))
                && query.exec(QStringLiteral("insert into tQueLog (queId, type, userStatus, userAnswer, userTime)"
                                             " values ('1001', '001', '1', '%1', '%2')").arg(n).arg(time))
                && query.exec(QStringLiteral("update tQue set userAnswer = '%1', userTime = '%2' where queId = '1001'")
                                  .arg(n).arg(time))
                && query.exec(QStringLiteral("COMMIT"));
            if (!written) {
                ++failures;
                query.exec(QStringLiteral("ROLLBACK"));
            } else if (n == 1) {
                SecondProgram::report(QStringLiteral("writing"));
            }
            // A user answers far slower; without a pause no reader would
            // ever find the bank between two commits.
            QThread::msleep(2);
        }
        input.join();
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("writer"));
    SecondProgram::report(QStringLiteral("failed %1").arg(failures));
    return 0;
}

// The log rows of question 1001 and the answer in its question row, read
// from file on a connection of its own: "rows/answer", or the error.
QString answerState(const QString &file)
{
    QString result;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(new SQLiteCipherDriver, QStringLiteral("reader"));
        db.setDatabaseName(file);
        db.setPassword(phrase);
        QSqlQuery query(db);
        if (!db.open())
            result = db.lastError().text();
        else if (!query.exec(QStringLiteral("select (select count(*) from tQueLog where queId = 1001) || '/' ||"
                                            " (select userAnswer from tQue where queId = 1001)"))
                 || !query.next())
            result = query.lastError().text();
        else
            result = query.value(0).toString();
        query.finish();
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("reader"));
    return result;
}

} // namespace

class TestTwoPrograms : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void examsSavedAtOnceGetTheirOwnNumbers();
    void backupsWhileAnotherProgramWrites();

private:
    std::unique_ptr<FixtureBank> bank;
    SqliteClass *store = nullptr;
};

void TestTwoPrograms::init()
{
    bank = std::make_unique<FixtureBank>();
    QVERIFY2(bank->open(), qPrintable(bank->error()));
    store = SqliteClass::instance();
    QCOMPARE(store->openDatabase(bank->path(), phrase, 0), 2);
}

void TestTwoPrograms::cleanup()
{
    delete store;
    store = nullptr;
    bank.reset();
}

void TestTwoPrograms::examsSavedAtOnceGetTheirOwnNumbers()
{
    const int before = sqlCount(QStringLiteral("select count(*) from ConfigTable where V5 > '0'"));
    SecondProgram second({QLatin1String(saveExamsArgument), bank->path()});
    QVERIFY(second.waitForLine(QStringLiteral("ready")));
    QCOMPARE(saveExams(store, examsEach), 0);
    QCOMPARE(second.nextLine(), QStringLiteral("failed 0"));
    QCOMPARE(second.end(), 0);

    QCOMPARE(sqlCount(QStringLiteral("select count(*) from ConfigTable where V5 > '0'")), before + 2 * examsEach);
    QCOMPARE(sqlCount(QStringLiteral("select count(distinct V5) from ConfigTable where V5 > '0'")),
             before + 2 * examsEach);
    // Each record is found under its own number and deleted alone.
    QCOMPARE(sqlCount(QStringLiteral("select count(*) from ConfigTable where V5 > '0' and Key <> V5")), 0);
}

void TestTwoPrograms::backupsWhileAnotherProgramWrites()
{
    const QStringList start = answerState(bank->filePath()).split(QLatin1Char('/'));
    QCOMPARE(start.size(), 2);
    // Every committed state has this many more log rows than its answer's number.
    const int offset = start.at(0).toInt();
    SecondProgram writer({QLatin1String(writeAnswersArgument), bank->filePath()});
    QVERIFY(writer.waitForLine(QStringLiteral("writing")));

    const QTemporaryDir copies;
    const QString target = copies.filePath(QStringLiteral("BKMedicalDB.db"));
    QList<int> answers;
    for (int i = 0; i < backups; ++i) {
        QVERIFY2(store->copyBankFile(target) == 0,
                 qPrintable(QStringLiteral("backup %1: %2").arg(i).arg(store->lastErrorText())));
        const QString state = answerState(target);
        const QStringList parts = state.split(QLatin1Char('/'));
        QVERIFY2(parts.size() == 2 && parts.at(1).toInt() > 0 && parts.at(0).toInt() - parts.at(1).toInt() == offset,
                 qPrintable(QStringLiteral("backup %1: %2").arg(i).arg(state)));
        answers << parts.at(1).toInt();
    }
    QCOMPARE(writer.end(), 0);
    QCOMPARE(writer.nextLine(), QStringLiteral("failed 0"));
    // The other program kept writing while the backups were taken.
    QVERIFY2(answers.first() < answers.last(),
             qPrintable(QStringLiteral("%1 %2").arg(answers.first()).arg(answers.last())));
}

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.value(1) == QLatin1String(saveExamsArgument))
        return secondSavesExams(arguments.value(2));
    if (arguments.value(1) == QLatin1String(writeAnswersArgument))
        return secondWritesAnswers(arguments.value(2));
    TestTwoPrograms test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_twoprograms.moc"
