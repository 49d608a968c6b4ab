#include "CheckedReporter.h"
#include "MainWindowRun.h"

#include "ProcessTuning.h"
#include "Resources.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <utility>

// Page switching in the main window: for each of the twelve navigation
// targets, from the click on its button (the syllabus: the more-functions
// panel's entry) to its first rows painted, worker jobs included. Counters:
// first_ms the first visit (pages 11 and 12 are built then), filled_ms until
// the page's loads have ended and every row is in, stall_ms the longest time
// the GUI thread was held during click and fill (a 5 ms timer's lateness;
// the benchmark's own painting of the whole window left out),
// rows those of its list once filled (-1: a page without one; the answered
// page then shows today's answers). Each
// iteration comes from the question-bank page (from home for page 1), each
// click once the navigation bar is at rest. A visit that does not show the
// page named, or on the large bank shows its list empty, is an error.
// "large" is the 20,000-question bank, "demo" the demo subject, the
// baseline: on the large bank the program first runs itself with "--demo"
// in a process of its own and shows the demo's figures beside each page's
// (demo_first_ms, demo_filled_ms, demo_stall_ms), and at the end the longest
// stall of any page and the answered page's filled_ms of both.

namespace {

const char *const pageNames[] = {"0home", "1bank", "2wrong", "3favourite", "4notes", "5simulated", "6talk",
                                 "7search", "8answered", "9memorise", "10report", "11papers", "12syllabus"};
const int answeredPage = 8;

// A page's figures, for the summary.
struct PageFigures
{
    double filledMs = -1;
    double stallMs = -1;
};

struct Run
{
    std::unique_ptr<MainObject> object;
    MainWidget *window = nullptr;
    bool demo = false;
    QHash<QString, QJsonObject> baseline;
    PageFigures pages[13];
};

Run &run()
{
    static Run current;
    return current;
}

// What is wrong with a visit; null when it measured its page. On the demo
// subject a list may be empty.
std::string visitError(const mainwindowrun::Visit &visit, int id)
{
    const char *error = run().demo ? visit.error : mainwindowrun::visitErrorOnLargeBank(visit);
    return error ? std::string(pageNames[id]) + ": " + error : std::string();
}

void BM_PageSwitch(benchmark::State &state, int id, const QString &name)
{
    MainWidget *window = run().window;
    if (!window) {
        state.SkipWithError("the main window did not open");
        return;
    }
    double first = -1;
    double filled = 0;
    double stall = 0;
    int visits = 0;
    int rows = -1;
    for (auto _ : state) {
        state.PauseTiming();
        const int awayId = id == 1 ? 0 : 1;
        const std::string awayError = visitError(mainwindowrun::visitPage(window, awayId), awayId);
        state.ResumeTiming();
        const mainwindowrun::Visit visit = mainwindowrun::visitPage(window, id);
        const std::string error = awayError.empty() ? visitError(visit, id) : awayError;
        if (!error.empty()) {
            state.SkipWithError(error.c_str());
            return;
        }
        state.SetIterationTime(visit.firstRowsMs / 1e3);
        if (first < 0)
            first = visit.firstRowsMs;
        filled += visit.filledMs;
        stall = std::max(stall, visit.worstStallMs);
        rows = visit.rows;
        ++visits;
    }
    state.counters["first_ms"] = first;
    state.counters["filled_ms"] = filled / visits;
    state.counters["stall_ms"] = stall;
    state.counters["rows"] = rows;
    run().pages[id] = {filled / visits, stall};
    const QJsonObject demo = run().baseline.value(name);
    for (const char *figure : {"first_ms", "filled_ms", "stall_ms"}) {
        if (demo.contains(QLatin1String(figure)))
            state.counters[std::string("demo_") + figure] = demo.value(QLatin1String(figure)).toDouble();
    }
}

// The page with the longest stall of all (its number, -1 when none ran) and
// that stall.
std::pair<int, double> longestStall(const std::function<double(int)> &stallOf)
{
    std::pair<int, double> longest(-1, -1);
    for (int id = 0; id <= 12; ++id) {
        if (stallOf(id) > longest.second)
            longest = {id, stallOf(id)};
    }
    return longest;
}

// The two figures the speed targets name, the large bank's beside the demo
// subject's.
void printSummary()
{
    const auto demoFigure = [](int id, const char *figure) {
        const QString name = QStringLiteral("PageSwitch/large/%1").arg(pageNames[id]);
        return run().baseline.value(name).value(QLatin1String(figure)).toDouble(-1);
    };
    const std::pair<int, double> large = longestStall([](int id) { return run().pages[id].stallMs; });
    const std::pair<int, double> demo = longestStall([&](int id) { return demoFigure(id, "stall_ms"); });
    if (large.first < 0 || demo.first < 0)
        return;
    std::printf("\nlongest stall of any page: %.1f ms (%s); demo subject %.1f ms (%s)\n", large.second,
                pageNames[large.first], demo.second, pageNames[demo.first]);
    std::printf("answered page filled: %.1f ms; demo subject %.1f ms\n", run().pages[answeredPage].filledMs,
                demoFigure(answeredPage, "filled_ms"));
}

} // namespace

int main(int argc, char **argv)
{
    ProcessTuning::apply(); // as main() does
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    initResources();
    // "--demo" runs on the demo subject, the baseline.
    QTemporaryDir scratch;
    const QString subject = mainwindowrun::chosenBankDir(argc, argv, scratch);
    if (subject.isEmpty())
        return EXIT_FAILURE;
    run().demo = subject == mainwindowrun::demoBankDir();
    if (!run().demo) {
        run().baseline = mainwindowrun::demoBaseline(argc, argv);
        if (run().baseline.isEmpty())
            return EXIT_FAILURE;
    }
    benchmark::Initialize(&argc, argv);
    mainwindowrun::ProgramDir program(subject);
    if (!program.isReady()) {
        std::fprintf(stderr, "no subject in %s\n", qPrintable(subject));
        return EXIT_FAILURE;
    }
    run().object = mainwindowrun::startMainWindow();
    run().window = run().object ? mainwindowrun::shownMainWindow() : nullptr;

    for (int id = 0; id <= 12; ++id) {
        const QString name = QStringLiteral("PageSwitch/%1/%2").arg(run().demo ? "demo" : "large", pageNames[id]);
        benchmark::RegisterBenchmark(qPrintable(name), BM_PageSwitch, id, name)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond)
            ->Iterations(benchsize::iterations(5));
    }
    CheckedReporter reporter;
    const bool measured = reporter.run();
    if (measured && !run().demo)
        printSummary();
    mainwindowrun::endMainWindow(run().object);
    benchmark::Shutdown();
    return measured ? EXIT_SUCCESS : EXIT_FAILURE;
}
