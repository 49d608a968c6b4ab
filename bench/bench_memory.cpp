#include "CheckedReporter.h"
#include "ExamShown.h"
#include "MainWindowRun.h"

#include "ProcessTuning.h"
#include "Resources.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QPushButton>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <string>

// Peak resident memory (VmHWM) of one process that starts the main window,
// visits every page (each filled before the next, each click once the
// navigation bar is at rest) and opens a simulated exam from the
// simulated-exam page up to its first question, as a user would. A page
// that does not show (or on the large bank shows its list empty), or an
// exam without its first question, is an error. One iteration: the peak is
// the process's. Counters in MB: peak_mb, and rss_start_mb / rss_pages_mb /
// rss_exam_mb, the resident size after start, after the pages, with the
// exam open. On the 20,000-question bank it first runs itself with "--demo"
// (the demo subject), the baseline, in a process of its own that measures
// its own peak: demo_peak_mb beside peak_mb, their ratio peak_per_demo, and
// at the end the two peaks and their ratio on one line.

namespace {

QString subjectDir;
bool demo = false;
// The demo subject's run, for the large bank's.
QHash<QString, QJsonObject> baseline;
// The large bank's peak and the demo's, for the closing line.
double peakMb = 0;
double demoPeakMb = 0;

NewTalkExamForm *shownExam()
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *exam = qobject_cast<NewTalkExamForm *>(widget); exam && exam->isVisible())
            return exam;
    }
    return nullptr;
}

// Every page once, home last; what went wrong, empty when each showed.
std::string visitEveryPage(MainWidget *window)
{
    for (const int id : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 0}) {
        const mainwindowrun::Visit visit = mainwindowrun::visitPage(window, id);
        const char *error = demo ? visit.error : mainwindowrun::visitErrorOnLargeBank(visit);
        if (error)
            return std::string(mainwindowrun::pageClasses[id]) + ": " + error;
    }
    return std::string();
}

// From the simulated-exam page, with the counts it offers, up to the
// exam's first question on screen; what went wrong, empty when it showed.
std::string openExam(MainWidget *window)
{
    if (const char *error = mainwindowrun::visitPage(window, 5).error)
        return std::string("simulated-exam page: ") + error;
    auto *start = mainwindowrun::shownPage(window)->findChild<QPushButton *>(QStringLiteral("pushButton_startExam"));
    if (!start || !start->isVisible())
        return "no exam start button on show";
    QTest::mouseClick(start, Qt::LeftButton);
    if (!waitUntil([] {
            NewTalkExamForm *exam = shownExam();
            return exam && firstQuestionShown(exam);
        }))
        return "the exam's first question did not show";
    drainEvents();
    return std::string();
}

void BM_PeakMemory(benchmark::State &state, const QString &name)
{
    mainwindowrun::ProgramDir program(subjectDir);
    if (!program.isReady()) {
        state.SkipWithError("no subject");
        return;
    }
    for (auto _ : state) {
        std::unique_ptr<MainObject> object = mainwindowrun::startMainWindow();
        if (!object) {
            state.SkipWithError("the main window did not open");
            return;
        }
        MainWidget *window = mainwindowrun::shownMainWindow();
        state.counters["rss_start_mb"] = mainwindowrun::statusMb("VmRSS:");
        std::string error = visitEveryPage(window);
        state.counters["rss_pages_mb"] = mainwindowrun::statusMb("VmRSS:");
        if (error.empty())
            error = openExam(window);
        if (!error.empty()) {
            state.SkipWithError(error.c_str());
            return;
        }
        state.counters["rss_exam_mb"] = mainwindowrun::statusMb("VmRSS:");
        peakMb = mainwindowrun::statusMb("VmHWM:");
        state.counters["peak_mb"] = peakMb;
        mainwindowrun::endMainWindow(object);
    }
    demoPeakMb = baseline.value(name).value(QStringLiteral("peak_mb")).toDouble();
    if (demoPeakMb > 0) {
        state.counters["demo_peak_mb"] = demoPeakMb;
        state.counters["peak_per_demo"] = peakMb / demoPeakMb;
    }
}

} // namespace

int main(int argc, char **argv)
{
    ProcessTuning::apply(); // as main() does
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    initResources();
    QTemporaryDir scratch;
    subjectDir = mainwindowrun::chosenBankDir(argc, argv, scratch);
    if (subjectDir.isEmpty())
        return EXIT_FAILURE;
    demo = subjectDir == mainwindowrun::demoBankDir();
    if (!demo) {
        baseline = mainwindowrun::demoBaseline(argc, argv);
        if (baseline.isEmpty())
            return EXIT_FAILURE;
    }
    benchmark::Initialize(&argc, argv);
    const QString name = demo ? QStringLiteral("PeakMemory/demo") : QStringLiteral("PeakMemory/large");
    benchmark::RegisterBenchmark(qPrintable(name), BM_PeakMemory, name)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1);
    CheckedReporter reporter;
    const bool measured = reporter.run();
    if (measured && demoPeakMb > 0)
        std::printf("\npeak memory large/demo: %.2f (%.1f MB / %.1f MB)\n", peakMb / demoPeakMb, peakMb, demoPeakMb);
    benchmark::Shutdown();
    return measured ? EXIT_SUCCESS : EXIT_FAILURE;
}
