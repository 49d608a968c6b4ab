#include "BenchSize.h"
#include "BuiltinPassphrase.h"
#include "CheckedReporter.h"
#include "ProcessTuning.h"
#include "SQLiteCipherDriver.h"
#include "SqliteClass.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <cstdlib>

// A data repair of the 20,000-question large bank: the user's copy (3,000
// questions answered) merged into a new version of the same bank (same
// questions, regenerated texts, nothing answered), from banktool of the same
// build. A merge after which the bank does not hold the user's answers is an
// error.

namespace {

QString userBank;
QString newBank;
QString target;

// The answered questions in a keyed bank file; -1 when it cannot be read.
int answeredIn(const QString &file)
{
    const QString name = QStringLiteral("bench-merge-count");
    int answered = -1;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(new SQLiteCipherDriver, name);
        db.setDatabaseName(file);
        db.setPassword(QString::fromLatin1(builtinPassphrase, builtinPassphraseLength));
        QSqlQuery query(db);
        if (db.open() && query.exec(QStringLiteral("select count(*) from tQue where userStatus != '0'"))
            && query.next())
            answered = query.value(0).toInt();
        query.finish();
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return answered;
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
    CheckedReporter reporter;
    const bool measured = reporter.run();
    benchmark::Shutdown();
    return measured ? EXIT_SUCCESS : EXIT_FAILURE;
}
