#include "CheckedReporter.h"
#include "LargeBankStore.h"
#include "ProcessTuning.h"
#include "SqliteClass.h"
#include "ViewReport.h"
#include "WaitUntil.h"
#include "WaitingForm.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QLabel>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlQuery>

#include <cstdio>
#include <cstdlib>

// The report viewer listing the largest chapter of a 20,000-question bank:
// after each group the whole text is turned into HTML, its pictures placed
// and set again, so the work grows with what is listed already. A listing
// whose count line does not name every question of the chapter is an error.
// The bank is the one in $VELMORA_LARGE_BANK when set, else one written by
// banktool from the same build into a temporary directory.

namespace {

struct Chapter
{
    int id = -1;
    int questions = 0;
};
Chapter largestChapter;

SqliteClass *store()
{
    return SqliteClass::instance();
}

// The chapter with the most undeleted questions.
Chapter findLargestChapter()
{
    QSqlQuery query(QSqlDatabase::database());
    const bool found = query.exec(QStringLiteral(
                           "select b.cateId, count(*) from tQue a, tCateList b where a.cateListId = b.cateListId "
                           "and a.IsDel != '1' group by b.cateId order by count(*) desc limit 1"))
        && query.next();
    return found ? Chapter{query.value(0).toInt(), query.value(1).toInt()} : Chapter();
}

// The question count the viewer's count line names; -1 without one.
int listedCount(const ViewReport &viewer)
{
    const QString line = viewer.findChild<QLabel *>(QStringLiteral("label"))->text();
    const QRegularExpressionMatch count = QRegularExpression(QStringLiteral("总题：(\\d+)题")).match(line);
    return count.hasMatch() ? count.captured(1).toInt() : -1;
}

void BM_ListLargestChapter(benchmark::State &state)
{
    ViewReport viewer;
    for (auto _ : state) {
        viewer.showChapterQuestions(largestChapter.id);
        auto *busy = viewer.findChild<WaitingForm *>();
        if (!waitUntil([busy] { return busy->isHidden(); }) || listedCount(viewer) != largestChapter.questions) {
            state.SkipWithError("the listing did not name every question of the chapter");
            return;
        }
    }
    state.counters["questions"] = largestChapter.questions;
}
BENCHMARK(BM_ListLargestChapter)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    ProcessTuning::apply(); // as main() does
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);

    QTemporaryDir scratch;
    if (!openLargeBank(scratch))
        return EXIT_FAILURE;
    largestChapter = findLargestChapter();
    if (largestChapter.id < 0) {
        std::fprintf(stderr, "no chapter with questions\n");
        return EXIT_FAILURE;
    }

    CheckedReporter reporter;
    const bool measured = reporter.run();
    store()->closeDatabase();
    benchmark::Shutdown();
    return measured ? EXIT_SUCCESS : EXIT_FAILURE;
}
