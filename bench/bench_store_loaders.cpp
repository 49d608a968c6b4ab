#include "BuiltinPassphrase.h"
#include "CheckedReporter.h"
#include "CipherPath.h"
#include "LargeBankStore.h"
#include "MainQuestion.h"
#include "ProcessTuning.h"
#include "SqliteClass.h"
#include "SqliteData.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlQuery>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <vector>

// Chapter practice, the keyword search and the answered-questions list on a
// 20,000-question bank (15,000 answered). The bank is the one in
// $VELMORA_LARGE_BANK when set, else one written by banktool from the same
// build into a temporary directory. Practice and search run with the cipher
// on its portable code ("hw:0") and on the processor's AES and SHA
// instructions ("hw:1"), the list on the latter. The search and the list
// also run, iteration by iteration, on an unkeyed copy of the bank (made by
// bankctl), their baseline: unkeyed_ms beside and keyed_per_unkeyed, the
// cipher's share.

namespace {

// A question set of the large bank (chapter 1, section 1, set 1) and a page
// from its middle (20 to 29 of its 50 questions).
const int practiceSet = 10101;
const int pageSize = 10;

SqliteClass *store()
{
    return SqliteClass::instance();
}

// The questions of the practice set.
int practiceSetSize()
{
    QSqlQuery query(QSqlDatabase::database());
    query.prepare(QStringLiteral("select count(*) from tQue a, tCateList b where a.cateListId = b.cateListId "
                                 "and b.cateId = ? and a.IsDel != '1'"));
    query.addBindValue(practiceSet);
    return query.exec() && query.next() ? query.value(0).toInt() : 0;
}

void BM_ChapterPage(benchmark::State &state)
{
    const CipherPath code(state, state.range(0) != 0);
    if (!code.usable)
        return;
    const int setSize = practiceSetSize();
    const int offset = std::max(0, (setSize - pageSize) / 2);
    const int expected = std::min(pageSize, setSize - offset);
    int records = 0;
    QObject receiver;
    QObject::connect(store(), &SqliteClass::sendQuestionBycateIdBycount, &receiver,
                     [&records](const QList<MainQuestion *> &page, int, int) {
                         records = page.size();
                         qDeleteAll(page);
                     });
    for (auto _ : state) {
        records = 0;
        if (store()->loadChapterPage(practiceSet, offset, pageSize) != 0) {
            state.SkipWithError(qPrintable(store()->lastErrorText()));
            return;
        }
        if (expected <= 0 || records != expected) {
            state.SkipWithError("the page did not bring the set's questions");
            return;
        }
    }
    state.counters["records"] = records;
}
// With repetitions, "min" is the run least disturbed by other work.
double fastest(const std::vector<double> &v)
{
    return *std::min_element(v.begin(), v.end());
}

BENCHMARK(BM_ChapterPage)->ArgName("hw")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->ComputeStatistics("min", fastest);

// The large bank and its unkeyed copy.
struct Banks
{
    QString keyedDir;
    QString plainDir;
};

Banks &banks()
{
    static Banks current;
    return current;
}

bool reopen(const QString &dir, const QString &phrase)
{
    store()->closeDatabase();
    return store()->openDatabase(dir, phrase, 0) == 2 && store()->loadQuestionTypes() == 0;
}

// The time in ns of run() on the bank open now, after one untimed run that
// fills the page cache as the program's earlier reads would; -1 when it
// failed. run gives the number of rows it read, or -1.
qint64 warmTime(const std::function<int()> &run, int &rows)
{
    QElapsedTimer clock;
    for (int pass = 0; pass < 2; ++pass) {
        clock.start();
        rows = run();
        const qint64 elapsed = clock.nsecsElapsed();
        if (rows < 0)
            return -1;
        if (pass == 1)
            return elapsed;
    }
    return -1;
}

// run() timed on the large bank, and each iteration also on its unkeyed
// copy, the baseline: rows, unkeyed_ms and keyed_per_unkeyed beside.
void besideUnkeyed(benchmark::State &state, const std::function<int()> &run)
{
    const CipherPath code(state, state.range(0) != 0);
    if (!code.usable)
        return;
    const QString phrase = QString::fromLatin1(builtinPassphrase, builtinPassphraseLength);
    int rows = 0;
    int plainRows = 0;
    double keyedNs = 0;
    double plainNs = 0;
    for (auto _ : state) {
        if (!reopen(banks().keyedDir, phrase)) {
            state.SkipWithError(qPrintable(store()->lastErrorText()));
            break;
        }
        const qint64 keyed = warmTime(run, rows);
        if (!reopen(banks().plainDir, QString())) {
            state.SkipWithError(qPrintable(store()->lastErrorText()));
            break;
        }
        const qint64 plain = warmTime(run, plainRows);
        if (keyed < 0 || plain < 0 || rows <= 0 || rows != plainRows) {
            state.SkipWithError("the read failed, found no row or found other rows on the unkeyed copy");
            break;
        }
        state.SetIterationTime(double(keyed) / 1e9);
        keyedNs += keyed;
        plainNs += plain;
    }
    state.counters["rows"] = rows;
    state.counters["unkeyed_ms"] = state.iterations() ? plainNs / 1e6 / state.iterations() : 0;
    state.counters["keyed_per_unkeyed"] = plainNs > 0 ? keyedNs / plainNs : 0;
    reopen(banks().keyedDir, phrase);
}

void BM_SearchTwoCharacters(benchmark::State &state)
{
    besideUnkeyed(state, [] {
        QList<SqliteData *> found;
        const int result = store()->searchQuestions(QStringLiteral("咳嗽"), found);
        const int hits = found.size();
        qDeleteAll(found);
        return result == 0 ? hits : -1;
    });
}
BENCHMARK(BM_SearchTwoCharacters)
    ->ArgName("hw")
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Iterations(benchsize::iterations(10))
    ->Unit(benchmark::kMillisecond);

// The answered-questions page's list (its worker's job), every answered
// question by answer time, taken as the page takes it.
void BM_AnsweredList(benchmark::State &state)
{
    int rows = 0;
    QObject receiver;
    QObject::connect(store(), &SqliteClass::sendNewKnowQuestion, &receiver, [&rows](int, MainQuestion *record) {
        ++rows;
        delete record;
    });
    besideUnkeyed(state, [&rows] {
        rows = 0;
        return store()->loadDoneList() == 0 ? rows : -1;
    });
}
BENCHMARK(BM_AnsweredList)
    ->ArgName("hw")
    ->Arg(1)
    ->UseManualTime()
    ->Iterations(benchsize::iterations(10))
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    ProcessTuning::apply(); // as main() does
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);

    QTemporaryDir scratch;
    QTemporaryDir plain;
    if (!openLargeBank(scratch))
        return EXIT_FAILURE;
    banks().keyedDir = store()->databaseDir();
    banks().plainDir = plain.path();
    if (!writeUnkeyedCopy(plain.path()))
        return EXIT_FAILURE;

    CheckedReporter reporter;
    const bool measured = reporter.run();
    store()->closeDatabase();
    benchmark::Shutdown();
    return measured ? EXIT_SUCCESS : EXIT_FAILURE;
}
