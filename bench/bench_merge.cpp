#include "BenchSize.h"
#include "BuiltinPassphrase.h"
#include "CheckedReporter.h"
#include "FixtureBank.h"
#include "ProcessTuning.h"
#include "SQLiteCipherDriver.h"
#include "SqliteClass.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

// A data repair of the 20,000-question large bank: the user's copy (3,000
// questions answered) merged into a new version of the same bank (same
// questions, regenerated texts, nothing answered), from banktool of the same
// build. A merge after which the bank does not hold the user's answers is an
// error.
//
// The salvage of a damaged bank before such a merge: the fixture bank with
// fifty answer log rows per question of the large bank (a million), every
// 40th leaf page of the log damaged, and then one of the pages above the
// leaves. A salvage that does not carry over every row of the leaves that
// are whole is an error.

namespace {

QString userBank;
QString newBank;
QString target;

// The number that sql counts in a keyed bank file; -1 when it cannot be read.
int countIn(const QString &file, const QString &sql)
{
    const QString name = QStringLiteral("bench-merge-count");
    int count = -1;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(new SQLiteCipherDriver, name);
        db.setDatabaseName(file);
        db.setPassword(QString::fromLatin1(builtinPassphrase, builtinPassphraseLength));
        QSqlQuery query(db);
        if (db.open() && query.exec(sql) && query.next())
            count = query.value(0).toInt();
        query.finish();
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return count;
}

// The answered questions in a keyed bank file; -1 when it cannot be read.
int answeredIn(const QString &file)
{
    return countIn(file, QStringLiteral("select count(*) from tQue where userStatus != '0'"));
}

// The rows of the answer log that can be read one by one; -1 when the bank
// cannot be opened.
int readableLogRows(const QString &file, int rowids)
{
    const QString name = QStringLiteral("bench-merge-log");
    int readable = -1;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(new SQLiteCipherDriver, name);
        db.setDatabaseName(file);
        db.setPassword(QString::fromLatin1(builtinPassphrase, builtinPassphraseLength));
        if (db.open()) {
            QSqlQuery query(db);
            query.setForwardOnly(true);
            query.prepare(QStringLiteral("select 1 from tQueLog where rowid = ?"));
            readable = 0;
            for (int rowid = 1; rowid <= rowids; ++rowid) {
                query.bindValue(0, rowid);
                readable += query.exec() && query.next();
                query.finish();
            }
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return readable;
}

void BM_MergeLargeBank(benchmark::State &state)
{
    SqliteClass *store = SqliteClass::instance();
    const int answered = answeredIn(userBank);
    for (auto _ : state) {
        state.PauseTiming();
        QFile::remove(target);
        if (!QFile::copy(userBank, target)) {
            state.SkipWithError("cannot copy the user's bank");
            return;
        }
        state.ResumeTiming();
        if (store->mergeDatabase(target, newBank) != 0) {
            state.SkipWithError(qPrintable(store->lastErrorText()));
            return;
        }
        state.PauseTiming();
        const bool carried = answered > 0 && answeredIn(target) == answered;
        state.ResumeTiming();
        if (!carried) {
            state.SkipWithError("the merged bank does not hold the user's answers");
            return;
        }
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * benchsize::questions());
    state.counters["answered"] = answered;
}
BENCHMARK(BM_MergeLargeBank)->Unit(benchmark::kMillisecond)->Iterations(benchsize::iterations(3));

QString damagedBank;
QString salvagedBank;
int readableLog = 0;

void BM_SalvageDamagedLog(benchmark::State &state)
{
    SqliteClass *store = SqliteClass::instance();
    for (auto _ : state) {
        int unread = 0;
        if (store->salvageDatabase(damagedBank, salvagedBank, unread) != 0) {
            state.SkipWithError(qPrintable(store->lastErrorText()));
            return;
        }
        state.PauseTiming();
        const bool carried = countIn(salvagedBank, QStringLiteral("select count(*) from tQueLog")) == readableLog;
        state.ResumeTiming();
        if (!carried) {
            state.SkipWithError("the salvaged bank lacks rows of the answer log's whole leaves");
            return;
        }
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * readableLog);
    state.counters["readable"] = readableLog;
}
BENCHMARK(BM_SalvageDamagedLog)->Unit(benchmark::kMillisecond)->Iterations(benchsize::iterations(3));

// The fixture bank with log rows after its five, every 40th leaf page of
// the log damaged; false, with the reason on stderr, when it cannot be
// written.
bool writeDamagedLog(FixtureBank &bank, int rows)
{
    bank.addSql(FixtureBank::answerLogSql(rows));
    if (bank.open() && bank.damageLeaves(QStringLiteral("tQueLog"), [](int leaf, int) { return leaf % 40 == 20; }))
        return true;
    std::fprintf(stderr, "%s\n", qPrintable(bank.error()));
    return false;
}

// Damages the middle one of the log's pages above its leaves: the leaves
// under it can no longer be reached from the log's first page.
bool damageLogInterior(FixtureBank &bank)
{
    const QList<int> interior = bank.btreePages(QStringLiteral("tQueLog"), FixtureBank::PageKind::Interior);
    if (interior.size() > 2 && bank.damagePages({interior.at(interior.size() / 2)}))
        return true;
    std::fprintf(stderr, "no page above the log's leaves to damage: %s\n", qPrintable(bank.error()));
    return false;
}

} // namespace

int main(int argc, char **argv)
{
    ProcessTuning::apply(); // as main() does
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    QTemporaryDir dir;
    userBank = dir.filePath(QStringLiteral("user/MedicalDB.db"));
    newBank = dir.filePath(QStringLiteral("new/MedicalDB.db"));
    target = dir.filePath(QStringLiteral("user/BKMedicalDB.db"));
    if (!benchsize::writeLargeBank(dir.filePath(QStringLiteral("user")), 3000)
        || !benchsize::writeLargeBank(dir.filePath(QStringLiteral("new")), 0))
        return EXIT_FAILURE;
    FixtureBank damaged;
    const int logRows = 50 * benchsize::questions();
    if (!writeDamagedLog(damaged, logRows))
        return EXIT_FAILURE;
    damagedBank = damaged.filePath();
    salvagedBank = dir.filePath(QStringLiteral("salvaged.db"));
    // While the pages above the leaves are whole, the engine reads every
    // row of the leaves that are.
    readableLog = readableLogRows(damagedBank, logRows + 5);
    if (!damageLogInterior(damaged))
        return EXIT_FAILURE;
    CheckedReporter reporter;
    const bool measured = reporter.run();
    benchmark::Shutdown();
    return measured ? EXIT_SUCCESS : EXIT_FAILURE;
}
