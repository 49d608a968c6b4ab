/*
 * Builds three SQLite files of identical question rows in one temporary directory, each under its
 * own named connection (the encrypted driver keyed, the same driver unkeyed, and QSQLITE), then
 * times a full read of each. openConnections must run before the benchmarks, because scan only
 * looks connections up by name. RatioReporter records one real time per benchmark function while
 * forwarding output, and main divides both driver times by the QSQLITE time before closing every
 * connection.
 */
#include "BenchSize.h"
#include "CheckedReporter.h"
#include "PlainHeader.h"
#include "ProcessTuning.h"
#include "SQLiteCipherDriver.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>

// A full scan of a 20,000-question table through QSqlQuery: the program's
// encrypted driver against Qt's own QSQLITE on the same plain content. The
// driver on an unkeyed copy splits driver cost from decryption cost. A scan
// that does not read every row, or a keyed file that is not encrypted, is an
// error.

namespace {

// Each scan checks its row count against this value, so it must be fixed before anything is
// filled.
const int questionCount = benchsize::questions();
const char cipherConnection[] = "bench-cipher";
const char plainConnection[] = "bench-plain";
const char unkeyedConnection[] = "bench-unkeyed";

// Gives exactly length QString units: the row number and a space, then the phrase repeated until
// long enough, then cut. filler(7, 120) is "7 " plus phrase copies, cut to 120 units.
QString filler(int n, int length)
{
    static const QString words = QStringLiteral("患者男性，四十五岁，反复上腹痛三年，进食后加重，伴反酸嗳气。");
    QString text = QString::number(n) + QLatin1Char(' ');
    while (text.size() < length)
        text += words;
    return text.left(length);
}

void fillQuestions(QSqlDatabase db)
{
    QSqlQuery q(db);
    q.exec(QStringLiteral("CREATE TABLE tQuestion(id INTEGER PRIMARY KEY, chapter INTEGER, "
                          "type INTEGER, title TEXT, options TEXT, answer TEXT, analysis TEXT, "
                          "difficulty REAL)"));
    // One transaction around all inserts, so the rows are committed once rather than once per
    // statement.
    db.transaction();
    q.prepare(QStringLiteral("INSERT INTO tQuestion VALUES(?, ?, ?, ?, ?, ?, ?, ?)"));
    for (int n = 0; n < questionCount; ++n) {
        // Values are bound in column order and derived from n. For n = 12 this gives id 13,
        // chapter 12, type 5, answer "C" and difficulty 0.2.
        q.addBindValue(n + 1);
        q.addBindValue(n % 300);
        q.addBindValue(n % 7);
        q.addBindValue(filler(n, 120));
        q.addBindValue(filler(n, 200));
        q.addBindValue(QStringLiteral("ABCDE").mid(n % 5, 1));
        q.addBindValue(filler(n, 300));
        q.addBindValue((n % 10) / 10.0);
        q.exec();
    }
    db.commit();
}

// Opens and fills the file; it must be encrypted exactly when keyed.
void openFilled(QSqlDatabase db, const QTemporaryDir &dir, const QString &file)
{
    db.setDatabaseName(dir.filePath(file));
    if (!db.open()) {
        std::fprintf(stderr, "cannot open %s\n", qPrintable(file));
        std::exit(1);
    }
    fillQuestions(db);
    // plainSqliteFile is true for a plain file, and an empty password means the file should be
    // plain. Equality therefore marks a mismatch: a keyed file that reads as plain, or an unkeyed
    // one that does not.
    if (plainSqliteFile(dir.filePath(file).toStdString()) == !db.password().isEmpty()) {
        std::fprintf(stderr, "%s is %s\n", qPrintable(file), db.password().isEmpty() ? "not plain" : "not encrypted");
        std::exit(1);
    }
}

void openConnections(const QTemporaryDir &dir)
{
    // Only this connection gets a password. The unkeyed one uses the same driver class without a
    // key, which separates driver cost from decryption cost.
    QSqlDatabase cipher = QSqlDatabase::addDatabase(new SQLiteCipherDriver, QLatin1String(cipherConnection));
    cipher.setPassword(QStringLiteral("keyed"));
    openFilled(cipher, dir, QStringLiteral("cipher.db"));
    openFilled(QSqlDatabase::addDatabase(new SQLiteCipherDriver, QLatin1String(unkeyedConnection)),
               dir, QStringLiteral("unkeyed.db"));
    openFilled(QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QLatin1String(plainConnection)),
               dir, QStringLiteral("plain.db"));
}

void scan(benchmark::State &state, const char *connection)
{
    const QSqlDatabase db = QSqlDatabase::database(QLatin1String(connection));
    for (auto _ : state) {
        // A new query each iteration, so every pass reads all rows again from the start.
        QSqlQuery q(db);
        q.exec(QStringLiteral("SELECT * FROM tQuestion"));
        int rows = 0;
        while (q.next()) {
            // All eight columns are fetched, and DoNotOptimize keeps each value read.
            for (int c = 0; c < 8; ++c)
                benchmark::DoNotOptimize(q.value(c));
            ++rows;
        }
        if (rows != questionCount) {
            state.SkipWithError("the scan did not read every row");
            return;
        }
    }
    // Items are rows, so the reported rate is rows per second across all iterations.
    state.SetItemsProcessed(int64_t(state.iterations()) * questionCount);
}

void BM_CipherDriverScan(benchmark::State &state)
{
    scan(state, cipherConnection);
}
BENCHMARK(BM_CipherDriverScan)->Unit(benchmark::kMillisecond);

void BM_CipherDriverUnkeyedScan(benchmark::State &state)
{
    scan(state, unkeyedConnection);
}
BENCHMARK(BM_CipherDriverUnkeyedScan)->Unit(benchmark::kMillisecond);

void BM_QSqliteScan(benchmark::State &state)
{
    scan(state, plainConnection);
}
BENCHMARK(BM_QSqliteScan)->Unit(benchmark::kMillisecond);

// Console output as usual, and the real time of each benchmark kept for the ratio.
class RatioReporter : public CheckedReporter
{
public:
    // Runs are keyed by function name, so a later run of the same benchmark replaces an earlier
    // one. Only plain runs and the "mean" aggregate are stored, and every run still goes to
    // CheckedReporter.
    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs) {
            // Of repeated runs the mean counts.
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name != "mean")
                continue;
            times[run.run_name.function_name] = run.GetAdjustedRealTime();
        }
        CheckedReporter::ReportRuns(runs);
    }
    std::map<std::string, double> times;
};

} // namespace

int main(int argc, char **argv)
{
    ProcessTuning::apply(); // as main() does
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    auto dir = std::make_unique<QTemporaryDir>();
    openConnections(*dir);

    RatioReporter reporter;
    const bool measured = reporter.run();
    const double plain = reporter.times["BM_QSqliteScan"];
    // operator[] gives 0 for a benchmark that did not report, and the positive check keeps the
    // division away from zero.
    if (measured && plain > 0) {
        std::printf("cipher driver / QSQLITE full scan of %d rows: %.2f (unkeyed file: %.2f)\n",
                    questionCount, reporter.times["BM_CipherDriverScan"] / plain,
                    reporter.times["BM_CipherDriverUnkeyedScan"] / plain);
    }

    for (const char *name : {cipherConnection, unkeyedConnection, plainConnection})
        QSqlDatabase::database(QLatin1String(name)).close();
    benchmark::Shutdown();
    return measured ? EXIT_SUCCESS : EXIT_FAILURE;
}
