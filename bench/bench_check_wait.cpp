#include "BenchSize.h"
#include "BuiltinPassphrase.h"
#include "CheckedReporter.h"
#include "DamagedBankOffer.h"
#include "FixtureBank.h"
#include "ProcessTuning.h"
#include "SlowDisk.h"
#include "SqliteClass.h"
#include "SqliteData.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QThread>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

// The user's saves and the window's close while the whole-bank check reads
// a large answer log on a slow disk: the fixture bank with fifty answer log
// rows per question of the large bank (a million), every page read waiting
// 0.5 ms first. Each iteration starts the check as the main window does
// (DamagedBankOffer::checkBank) and, once it reads the log, times one of:
// "answer" an answer saved, "exam_record" an exam record saved, "close" the
// window's close (the offer goes with it). A save that is not kept, or a
// check that does not read, is an error.

namespace {

const int slowReadMicroseconds = 500;
// Page reads of the check past the fixture's other tables: it reads the log.
const int readsIntoTheLog = 200;
const int checkReadsWithinMs = 60000;

// Waits, handling events, until the check has made count more page reads;
// false when it did not within the time.
bool checkReads(int count)
{
    const int until = SlowDisk::readOnlyReads() + count;
    QElapsedTimer waited;
    waited.start();
    while (SlowDisk::readOnlyReads() < until) {
        if (waited.elapsed() > checkReadsWithinMs)
            return false;
        QCoreApplication::processEvents();
        QThread::msleep(5);
    }
    return true;
}

// Does what the case names to the offer; false when a save was not kept.
bool act(const std::string &action, std::unique_ptr<DamagedBankOffer> &offer)
{
    SqliteClass *store = SqliteClass::instance();
    if (action == "answer")
        return store->recordAnswer(1001, QStringLiteral("A"), QStringLiteral("1"), QStringLiteral("001")) == 0;
    if (action == "exam_record") {
        SqliteData record;
        record.text2 = QStringLiteral("1");
        record.text3 = QStringLiteral("<p>report</p>");
        record.text4 = QStringLiteral("10/5/2");
        return store->InsertExamTable(&record) == 0;
    }
    offer.reset();
    return true;
}

void BM_WhileTheCheckReads(benchmark::State &state, const std::string &action)
{
    for (auto _ : state) {
        auto offer = std::make_unique<DamagedBankOffer>();
        offer->checkBank();
        if (!checkReads(readsIntoTheLog)) {
            state.SkipWithError("the check did not read the bank");
            return;
        }
        QElapsedTimer timer;
        timer.start();
        const bool kept = act(action, offer);
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
        if (!kept) {
            state.SkipWithError(qPrintable(SqliteClass::instance()->lastErrorText()));
            return;
        }
    }
}

// The fixture bank with rows more in the answer log; false, with the reason
// on stderr, when it cannot be written or opened.
bool openBankWithLog(FixtureBank &bank, int rows)
{
    bank.addSql(FixtureBank::answerLogSql(rows));
    if (!bank.open()) {
        std::fprintf(stderr, "%s\n", qPrintable(bank.error()));
        return false;
    }
    SqliteClass *store = SqliteClass::instance();
    if (store->openDatabase(bank.path(), QString::fromLatin1(builtinPassphrase, builtinPassphraseLength), 0) != 2) {
        std::fprintf(stderr, "%s\n", qPrintable(store->lastErrorText()));
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    ProcessTuning::apply(); // as main() does
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Under the codec, before the first bank is opened.
    if (!SlowDisk::install())
        return EXIT_FAILURE;
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    FixtureBank bank;
    if (!openBankWithLog(bank, 50 * benchsize::questions()))
        return EXIT_FAILURE;
    SlowDisk::slowDown(slowReadMicroseconds, SlowDisk::Files::All);
    for (const char *action : {"answer", "exam_record", "close"}) {
        benchmark::RegisterBenchmark((std::string("WhileTheCheckReads/") + action).c_str(), BM_WhileTheCheckReads,
                                     std::string(action))
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond)
            ->Iterations(benchsize::iterations(5));
    }
    CheckedReporter reporter;
    const bool measured = reporter.run();
    benchmark::Shutdown();
    return measured ? EXIT_SUCCESS : EXIT_FAILURE;
}
