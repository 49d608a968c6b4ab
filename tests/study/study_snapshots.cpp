// Draws the question-bank page, a set row and the clear-records dialog, the
// quick-memorisation page with its listing window and the exam syllabus
// page on a copy of the demo subject into PNG files, to look at them
// without a screen, in a page area WIDTH pixels wide (855 by default):
//   study_snapshots OUTDIR DEMO_DATA_DIR [WIDTH]
#include "BuiltinPassphrase.h"
#include "ClearQuestionsRecord.h"
#include "CollectionWidget.h"
#include "DataToUiThreadClass.h"
#include "ExamCellForm.h"
#include "ExamOutlineWidget.h"
#include "ExamQuestionsWidget.h"
#include "ErrorQuestionWidget.h"
#include "FindQuestionWidget.h"
#include "QuickBackQuestions.h"
#include "QuickBackQuestionsCell.h"
#include "Resources.h"
#include "Snapshot.h"
#include "SqliteClass.h"
#include "UserTextWidget.h"
#include "ViewReport.h"
#include "DrawCurveForm.h"
#include "MainQuestion.h"
#include "NewKnowWidget.h"
#include "QuestionData.h"
#include "WaitingForm.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QTest>
#include <QVBoxLayout>
#include <cstdio>
#include <memory>

namespace {

// The skin every page and the chart are given, in the "r,g,b,a" form setSkinColor takes.
const QString green = QStringLiteral("80,153,2,255");
// The page area's size: the main window's at its smallest, or as given.
QSize stageSize(855, 600);

// Pumps events in 50 ms slices until done() holds or a minute passes, then once more so events
// posted by the last step are handled. It returns done() afresh, so a condition met only in that
// final pass still counts.
bool waitFor(const std::function<bool()> &done)
{
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < 60000)
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    QApplication::processEvents();
    return done();
}

// The main window's page area: the page on the default skin's ground.
struct Stage
{
    QWidget area;
    ExamQuestionsWidget *page;

    // The ground is a border-image bound to the object name, so the rule styles the stage alone
    // and not the page inside it. WA_StyledBackground is what makes a plain QWidget paint a
    // style-sheet background.
    Stage()
    {
        area.setObjectName(QStringLiteral("stage"));
        area.setAttribute(Qt::WA_StyledBackground);
        area.setStyleSheet(QStringLiteral("#stage{border-image: url(:/Skin/images/Skin/blue_d.jpg);}"));
        auto *layout = new QVBoxLayout(&area);
        layout->setContentsMargins(0, 0, 0, 0);
        page = new ExamQuestionsWidget;
        layout->addWidget(page);
        area.resize(stageSize);
        area.show();
        page->setSkinColor(green);
    }

    // Loading runs on the page's worker. Success means the worker finished within waitFor's
    // minute, not that any rows came back.
    bool visit()
    {
        page->enterPage();
        auto *worker = page->findChild<DataToUiThreadClass *>();
        return waitFor([worker] { return worker->isFinished(); });
    }
};

// Some answers in the first set (right and wrong) and one in the second, an
// hour apart, so the rings and times show.
void study(SqliteClass *store)
{
    QSqlQuery query(QSqlDatabase::database());
    // Selects the undeleted questions of the sets whose parent is the first child (by ord) of the
    // first top-level category (faId 0), ordered by ord at each level.
    query.exec(QStringLiteral("select q.queId from tQue q join tCateList l on l.cateListId = q.cateListId "
                              "join tCate c on c.cateId = l.cateId where q.IsDel != '1' and c.faId = "
                              "(select cateId from tCate where faId = (select cateId from tCate where faId = 0 "
                              "order by ord limit 1) order by ord limit 1) order by c.ord, l.ord, q.ord"));
    QList<int> ids;
    while (query.next())
        ids << query.value(0).toInt();
    // These are positions in that list, not queIds. Position 5 is left out, so one early question
    // stays unanswered. Positions beyond the list are skipped. i % 3 is 0 for 0, 3 and 6, which
    // get status "2"; the rest get "1".
    const int answered[] = {0, 1, 2, 3, 4, 6, 7};
    for (int i : answered) {
        if (i < ids.size())
            store->recordAnswer(ids.at(i), QStringLiteral("A"), i % 3 ? QStringLiteral("1") : QStringLiteral("2"),
                                QStringLiteral("001"));
    }
    // ids.last() is the final question of the last of those sets.
    if (!ids.isEmpty())
        store->recordAnswer(ids.last(), QStringLiteral("A"), QStringLiteral("1"), QStringLiteral("001"));
    // A name longer than its row: the counts and rings must stay in place.
    store->execSql(QStringLiteral("update tCate set cateName = '肺炎与肺结核：社区获得性肺炎、医院获得性肺炎与"
                                  "肺结核的病原学、临床表现、诊断、鉴别诊断及治疗原则' where cateName = '肺炎与肺结核'"));
}

ExamCellForm *firstRow(ExamQuestionsWidget *page)
{
    // Assumes the page has a table with a widget at (0, 0); qobject_cast gives null if that widget
    // is of another type.
    return qobject_cast<ExamCellForm *>(page->findChild<QTableWidget *>()->cellWidget(0, 0));
}

ClearQuestionsRecord *openClearDialog(ExamQuestionsWidget *page)
{
    // After the click, returns the first ClearQuestionsRecord among the top-level windows, visible
    // or not.
    firstRow(page)->findChild<QPushButton *>(QStringLiteral("pushButton_clear"))->click();
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (auto *dialog = qobject_cast<ClearQuestionsRecord *>(window))
            return dialog;
    }
    return nullptr;
}

// The dialog in each of its looks; the last one fails for real.
void drawDialog(ExamQuestionsWidget *page, const QDir &out)
{
    ClearQuestionsRecord *dialog = openClearDialog(page);
    saveSnapshot(dialog, out, QStringLiteral("clear_asking"));

    // The bar is set to half (2 of 4) and shown by hand, to draw the in-progress look without
    // running a clear. It is hidden again so the next shots start from the asking look.
    auto *bar = dialog->findChild<QProgressBar *>(QStringLiteral("progressBar"));
    bar->setRange(0, 4);
    bar->setValue(2);
    bar->show();
    saveSnapshot(dialog, out, QStringLiteral("clear_clearing"));
    bar->hide();

    auto *question = dialog->findChild<QAbstractButton *>(QStringLiteral("checkBox_question"));
    auto *confirm = dialog->findChild<QPushButton *>(QStringLiteral("pushButton_save"));
    // The first click toggles the question box before confirming, and the second click toggles it
    // back.
    question->click();
    confirm->click();
    saveSnapshot(dialog, out, QStringLiteral("clear_nothing_chosen"));
    question->click();

    // The temporary trigger aborts any update of tQue, so the clear really fails in the database
    // and the dialog shows its error. waitFor watches for the "[Error:]" prefix.
    SqliteClass::instance()->execSql(QStringLiteral(
        "CREATE TEMP TRIGGER refuse BEFORE UPDATE ON tQue BEGIN SELECT RAISE(ABORT, 'refused'); END;"));
    auto *status = dialog->findChild<QLabel *>(QStringLiteral("label_tishi"));
    confirm->click();
    waitFor([status] { return status->text().startsWith(QLatin1String("[Error:]")); });
    saveSnapshot(dialog, out, QStringLiteral("clear_failed"));
    // With the trigger dropped, the dialog is shown again and a last confirm clears for real.
    // Waiting until it hides makes page1_after_clearing show the cleared rows.
    SqliteClass::instance()->execSql(QStringLiteral("DROP TRIGGER refuse"));
    dialog->show();
    confirm->click();
    waitFor([dialog] { return !dialog->isVisible(); });
}

// The page in the main window's page area, on the default skin's ground.
QWidget *pageArea(QWidget *page)
{
    // Builds the same ground as Stage. The caller owns the returned widget, and deleting it
    // deletes the page inside; each drawing function holds it in a unique_ptr for that.
    auto *area = new QWidget;
    area->setObjectName(QStringLiteral("stage"));
    area->setAttribute(Qt::WA_StyledBackground);
    area->setStyleSheet(QStringLiteral("#stage{border-image: url(:/Skin/images/Skin/blue_d.jpg);}"));
    auto *layout = new QVBoxLayout(area);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(page);
    area->resize(stageSize);
    area->show();
    return area;
}

// Sends a real press at the centre of the item's rect after scrolling it into view, as a user
// click would, instead of setting the current item.
void clickItem(QTreeWidget *view, QTreeWidgetItem *item)
{
    view->scrollToItem(item);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualItemRect(item).center());
}

// Page 9: the first section's sets, then the listing window on its first set.
bool drawQuickBack(const QDir &out)
{
    auto *page = new QuickBackQuestions;
    const std::unique_ptr<QWidget> area(pageArea(page));
    page->setSkinColor(green);
    auto *tree = page->findChild<QTreeWidget *>();
    QTreeWidgetItem *chapter = tree->topLevelItem(0);
    // The first chapter must have at least one section to click.
    if (!chapter || !chapter->child(0))
        return false;
    // Clicking the section starts the worker that lists its sets; the snapshot waits until it
    // finishes.
    clickItem(tree, chapter->child(0));
    auto *worker = page->findChild<DataToUiThreadClass *>();
    if (!waitFor([worker] { return worker->isFinished(); }))
        return false;
    saveSnapshot(area.get(), out, QStringLiteral("page9_section_listed"));

    auto *table = page->findChild<QTableWidget *>();
    auto *row = qobject_cast<QuickBackQuestionsCell *>(table->cellWidget(0, 0));
    if (!row)
        return false;
    auto *open = row->findChild<QPushButton *>();
    // The mouse over the row's first button draws its hover look. The factor-2 shot is of the row
    // alone.
    QTest::mouseMove(open);
    saveSnapshot(area.get(), out, QStringLiteral("page9_button_under_mouse"));
    saveSnapshot(row, out, QStringLiteral("page9_row_zoomed"), 2);
    row->show();
    QTest::mouseClick(open, Qt::LeftButton);
    ViewReport *listing = nullptr;
    // The ternary keeps the first ViewReport found among the top-level windows.
    for (QWidget *window : QApplication::topLevelWidgets())
        listing = listing ? listing : qobject_cast<ViewReport *>(window);
    if (!listing)
        return false;
    auto *busy = listing->findChild<WaitingForm *>();
    // Without a WaitingForm the condition never holds, so waitFor runs its full minute and the
    // function fails.
    if (!waitFor([busy] { return busy && busy->isHidden(); }))
        return false;
    saveSnapshot(listing, out, QStringLiteral("page9_listing"));
    return true;
}

// Page 12: the first unit unfolded down to its third level, a node's text shown.
bool drawOutline(const QDir &out)
{
    auto *page = new ExamOutlineWidget;
    const std::unique_ptr<QWidget> area(pageArea(page));
    page->setSkinColor(green);
    page->loadTree();
    // Events are processed once so the loaded tree is laid out before the first shot.
    QCoreApplication::processEvents();
    saveSnapshot(area.get(), out, QStringLiteral("page12_first_visit"));
    auto *tree = page->findChild<QTreeWidget *>();
    QTreeWidgetItem *unit = tree->topLevelItem(0);
    if (!unit || !unit->child(0) || !unit->child(0)->child(0))
        return false;
    // The child is also expanded explicitly, so its own child is visible and has a rect to click.
    clickItem(tree, unit);
    clickItem(tree, unit->child(0));
    unit->child(0)->setExpanded(true);
    clickItem(tree, unit->child(0)->child(0));
    saveSnapshot(area.get(), out, QStringLiteral("page12_node_text"));
    // The second unit's node whose text names a picture.
    const QList<QTreeWidgetItem *> pictured =
        tree->findItems(QStringLiteral("心律失常"), Qt::MatchStartsWith | Qt::MatchRecursive);
    if (pictured.isEmpty() || !pictured.first()->parent())
        return false;
    clickItem(tree, pictured.first()->parent());
    clickItem(tree, pictured.first());
    saveSnapshot(area.get(), out, QStringLiteral("page12_node_picture"));
    return true;
}

} // namespace

// ---- Page 8: the review page and its chart ---------------------------------

namespace review {

// Answers spread over today's hours, the week, the month and last year, on
// questions the other pages leave alone (the bank's last ones).
void spreadAnswers(SqliteClass *store, const QDateTime &now)
{
    QSqlQuery query(QSqlDatabase::database());
    // Takes the 90 highest queIds, so these answers land on the bank's last questions.
    query.exec(QStringLiteral("select queId from tQue where IsDel != '1' order by queId desc limit 90"));
    QList<int> ids;
    while (query.next())
        ids << query.value(0).toInt();
    QList<QDateTime> times;
    // For today, each hour from 6 up to the current hour gets hour % 4 + 1 answers, ten minutes
    // apart. With now at 20:30, hour 7 gets four answers, at :05, :15, :25 and :35, and hour 20
    // gets one.
    for (int hour = 6; hour <= now.time().hour(); ++hour)
        for (int n = 0; n <= hour % 4; ++n)
            times << QDateTime(now.date(), QTime(hour, 5 + n * 10));
    // Each of the last seven days gets 1 + day % 3 answers, an hour apart: 2, 3, 1, 2, 3, 1 and 2.
    for (int day = 1; day <= 7; ++day)
        for (int n = 0; n < 1 + day % 3; ++n)
            times << now.addDays(-day).addSecs(-n * 3600);
    // One answer every third day from 9 to 30 days back, eight in all.
    for (int day = 9; day <= 30; day += 3)
        times << now.addDays(-day);
    // Six answers on the 12th of last year's even months, at 9:00. With now at 20:30, the four
    // groups give 38 + 14 + 8 + 6 = 66 times, fewer than 90 ids, so every time is used.
    for (int month = 2; month <= 12; month += 2)
        times << QDateTime(QDate(now.date().year() - 1, month, 12), QTime(9, 0));
    // execSql writes userTime directly, which recordAnswer's arguments do not take. As in study(),
    // every third answer from the first gets status 2.
    for (int i = 0; i < times.size() && i < ids.size(); ++i)
        store->execSql(QStringLiteral("update tQue set userStatus = '%1', userAnswer = 'A', userTime = '%2' "
                                      "where queId = %3")
                           .arg(i % 3 ? 1 : 2)
                           .arg(times.at(i).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")))
                           .arg(ids.at(i)));
}

// Records for the chart alone: a busy month.
QList<MainQuestion *> monthRecords(const QDateTime &now)
{
    QList<MainQuestion *> records;
    for (int day = 0; day < 31; ++day) {
        // Each day gets (day * 37) % 90 + 5 records, between 5 and 94: day 0 gives 5, day 1 gives
        // 42 and day 3 gives 26. Each record holds one question.
        for (int n = 0; n < (day * 37) % 90 + 5; ++n) {
            auto *record = new MainQuestion;
            auto *question = new QuestionData;
            question->userTime = now.addDays(-day);
            question->userStatus = n % 3 ? 1 : 2;
            record->questions << question;
            records << record;
        }
    }
    return records;
}

bool draw(SqliteClass *store, const QDir &out)
{
    // Late in the day, so that today has answers at many hours.
    const QDateTime now(QDate::currentDate(), QTime(20, 30));
    spreadAnswers(store, now);
    auto *page = new NewKnowWidget;
    // The page is given the same fixed now, so its today and week match the spread answers.
    page->setNow(now);
    const std::unique_ptr<QWidget> area(pageArea(page));
    page->setSkinColor(green);
    page->loadList();
    auto *worker = page->findChild<DataToUiThreadClass *>();
    if (!waitFor([worker] { return worker->isFinished(); }))
        return false;
    auto *tabs = page->findChild<QTabWidget *>(QStringLiteral("tabWidget"));
    const struct {
        const char *button;
        const char *name;
    } periods[] = {{"pushButton_day", "today"}, {"pushButton_week", "week"},
                   {"pushButton_month", "month"}, {"pushButton_all", "all"}};
    // Each period is shot on both tabs, list then chart.
    for (const auto &period : periods) {
        QTest::mouseClick(page->findChild<QPushButton *>(QLatin1String(period.button)), Qt::LeftButton);
        tabs->setCurrentIndex(0);
        saveSnapshot(area.get(), out, QStringLiteral("page8_%1_list").arg(QLatin1String(period.name)));
        tabs->setCurrentIndex(1);
        saveSnapshot(area.get(), out, QStringLiteral("page8_%1_chart").arg(QLatin1String(period.name)));
    }
    // Leaves the page on the list tab.
    tabs->setCurrentIndex(0);

    const QList<MainQuestion *> records = monthRecords(now);
    DrawCurveForm chart;
    chart.setCurveColors(QColor(107, 107, 107), QColor(119, 183, 51), QColor(255, 0, 0));
    chart.setSkinColor(green);
    // The same records are drawn as a month at two sizes, then as today, where only day 0's five
    // records fall.
    chart.setQuestions(ReviewMonth, records);
    chart.resize(618, 236);
    saveSnapshot(&chart, out, QStringLiteral("chart_month_618x236"));
    chart.resize(1100, 480);
    saveSnapshot(&chart, out, QStringLiteral("chart_month_large"));
    chart.setQuestions(ReviewToday, records);
    chart.resize(618, 236);
    saveSnapshot(&chart, out, QStringLiteral("chart_today_618x236"));
    // Frees the records; the chart itself is destroyed at the end of the scope.
    qDeleteAll(records);
    return true;
}

} // namespace review

// ---- Pages 2, 3, 4 (wrong questions, favourites, notes) and 7 (search) -----

namespace {

// A review page in the page area after its load, as the main window shows it.
template <class Page>
bool drawReviewPage(const QDir &out, const QString &name)
{
    auto *page = new Page;
    const std::unique_ptr<QWidget> area(pageArea(page));
    page->setSkinColor(green);
    page->loadList();
    // The template keyword is required because page has a dependent type.
    auto *worker = page->template findChild<DataToUiThreadClass *>();
    if (!waitFor([worker] { return worker->isFinished(); }))
        return false;
    saveSnapshot(area.get(), out, name);
    return true;
}

// Wrong answers, favourites and notes on the demo subject's first questions,
// written as the question view writes them.
void reviewRecords(SqliteClass *store)
{
    QSqlQuery query(QSqlDatabase::database());
    // Up to 12 questions of types 1 and 2, lowest queId first. Each gets an answer different from
    // its stored one, A or B, with status "2".
    query.exec(QStringLiteral("select q.queId, q.answer from tQue q join tCateList l on l.cateListId = q.cateListId "
                              "where q.IsDel != '1' and l.queTypeId in (1, 2) order by q.queId limit 12"));
    int i = 0;
    while (query.next()) {
        const int queId = query.value(0).toInt();
        const QString answer = query.value(1).toString();
        store->recordAnswer(queId, answer == QLatin1String("A") ? QStringLiteral("B") : QStringLiteral("A"),
                            QStringLiteral("2"), QStringLiteral("001"));
        // Positions 0, 3, 6 and 9 become favourites and positions 1, 5 and 9 get a note, so
        // position 9 has both.
        if (i % 3 == 0)
            store->setFavourite(queId, 1);
        if (i % 4 == 1)
            store->saveNote(queId, QStringLiteral("注意区分典型表现与鉴别要点。"));
        ++i;
    }
}

// Searches the keyword and waits for its hits; false without any.
bool searchFor(FindQuestionWidget *page, const QString &keyword)
{
    page->findChild<QLineEdit *>(QStringLiteral("lineEdit"))->setText(keyword);
    QTest::mouseClick(page->findChild<QPushButton *>(QStringLiteral("btnSearch")), Qt::LeftButton);
    auto *worker = page->findChild<DataToUiThreadClass *>();
    if (!waitFor([worker] { return worker->isFinished(); }))
        return false;
    QApplication::processEvents();
    // A finished search with an empty table counts as no hits.
    return page->findChild<QTableWidget *>(QStringLiteral("tableWidget"))->rowCount() > 0;
}

bool drawSearch(const QDir &out)
{
    auto *page = new FindQuestionWidget;
    const std::unique_ptr<QWidget> area(pageArea(page));
    page->setSkinColor(green);
    saveSnapshot(area.get(), out, QStringLiteral("page7_first_visit"));
    if (!searchFor(page, QStringLiteral("肺")))
        return false;
    saveSnapshot(area.get(), out, QStringLiteral("page7_hits"));
    // Shows the first hit in the question view, as a click on its row would.
    page->receiveClicked(0);
    QApplication::processEvents();
    saveSnapshot(area.get(), out, QStringLiteral("page7_hit_shown"));
    // A keyword wider than the list, then a short one and its hit.
    searchFor(page, QStringLiteral("慢性阻塞性肺疾病").repeated(8));
    saveSnapshot(area.get(), out, QStringLiteral("page7_long_keyword"));
    if (!searchFor(page, QStringLiteral("哮喘")))
        return false;
    page->receiveClicked(0);
    QApplication::processEvents();
    saveSnapshot(area.get(), out, QStringLiteral("page7_hit_after_long_keyword"));
    return true;
}

} // namespace

// The review pages empty, then with records, and the search page; the
// bank's user records are cleared first.
static bool drawReviewAndSearchPages(SqliteClass *store, const QDir &out)
{
    // As at start-up: the cells name the question types.
    store->loadQuestionTypes();
    // Clearing every user column first means the empty shots show no records, even though study()
    // and review::draw wrote some.
    store->execSql(QStringLiteral("UPDATE tQue SET userStatus = '0', userAnswer = NULL, userTime = NULL, "
                                  "userFav = '0', userNote = NULL"));
    // A new user's first visit of page 8, nothing answered yet.
    {
        auto *page = new NewKnowWidget;
        const std::unique_ptr<QWidget> area(pageArea(page));
        page->setSkinColor(green);
        page->loadList();
        auto *worker = page->findChild<DataToUiThreadClass *>();
        if (!waitFor([worker] { return worker->isFinished(); }))
            return false;
        saveSnapshot(area.get(), out, QStringLiteral("page8_nothing_answered"));
    }
    // The first page that fails to load stops the rest.
    if (!drawReviewPage<ErrorQuestionWidget>(out, QStringLiteral("page2_empty"))
        || !drawReviewPage<CollectionWidget>(out, QStringLiteral("page3_empty"))
        || !drawReviewPage<UserTextWidget>(out, QStringLiteral("page4_empty")))
        return false;
    reviewRecords(store);
    return drawReviewPage<ErrorQuestionWidget>(out, QStringLiteral("page2_listed"))
           && drawReviewPage<CollectionWidget>(out, QStringLiteral("page3_listed"))
           && drawReviewPage<UserTextWidget>(out, QStringLiteral("page4_listed")) && drawSearch(out);
}

int main(int argc, char *argv[])
{
    // Set before QApplication is built, so the offscreen platform is the one it loads and no
    // screen is needed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc != 3 && argc != 4) {
        std::fprintf(stderr, "usage: study_snapshots OUTDIR DEMO_DATA_DIR [WIDTH]\n");
        return 2;
    }
    if (argc == 4)
        stageSize.setWidth(QString::fromLocal8Bit(argv[3]).toInt());
    initResources();
    QApplication::setFont(QFont(QStringLiteral("微软雅黑"), 10));
    // Absolute: the working directory changes below.
    const QDir out(QDir::current().absoluteFilePath(QString::fromLocal8Bit(argv[1])));
    const QDir demo(QDir::current().absoluteFilePath(QString::fromLocal8Bit(argv[2])));

    // All work happens on a copy in this directory, which is removed when main returns, so the
    // demo bank is never changed.
    QTemporaryDir work;
    QDir::setCurrent(work.path());
    QDir().mkdir(QStringLiteral("data"));
    // QFile::copy also fails if the target already exists.
    if (!QFile::copy(demo.filePath(QStringLiteral("MedicalDB.db")), QStringLiteral("data/MedicalDB.db"))) {
        std::fprintf(stderr, "no MedicalDB.db in %s\n", argv[2]);
        return 1;
    }
    // The pictures the texts name (the syllabus shows one).
    QDir().mkdir(QStringLiteral("data/images"));
    const QDir images(demo.filePath(QStringLiteral("images")));
    // A picture that fails to copy is skipped silently.
    for (const QString &name : images.entryList(QDir::Files))
        QFile::copy(images.filePath(name), QStringLiteral("data/images/") + name);
    SqliteClass *store = SqliteClass::instance();
    // The store is given the data directory and must return 2.
    if (store->openDatabase(QStringLiteral("data"), QString::fromLatin1(builtinPassphrase), 0) != 2) {
        std::fprintf(stderr, "cannot open the demo bank\n");
        return 1;
    }
    study(store);

    // The stage is shown in its constructor, before visit() loads the sets.
    Stage stage;
    if (!stage.visit()) {
        std::fprintf(stderr, "the sets did not load\n");
        return 1;
    }
    saveSnapshot(&stage.area, out, QStringLiteral("page1_first_visit"));

    QTest::mouseMove(firstRow(stage.page)->findChild<QPushButton *>(QStringLiteral("pushButton_learn")));
    saveSnapshot(&stage.area, out, QStringLiteral("page1_row_under_mouse"));
    // The row alone, enlarged: the rings must fit its 54 pixels.
    saveSnapshot(firstRow(stage.page), out, QStringLiteral("row_zoomed"), 3);
    firstRow(stage.page)->show();
    // Moves the mouse to an empty spot so the later shots show no hover.
    QTest::mouseMove(&stage.area, QPoint(600, 500));

    // Clearing ends with a real clear, so the next shot shows page 1 after it.
    drawDialog(stage.page, out);
    saveSnapshot(&stage.area, out, QStringLiteral("page1_after_clearing"));

    // The first failure ends the program with status 1, and the later pages are not drawn.
    if (!drawQuickBack(out)) {
        std::fprintf(stderr, "the quick-memorisation page did not list the demo sets\n");
        return 1;
    }
    if (!drawOutline(out)) {
        std::fprintf(stderr, "the demo syllabus has no third level\n");
        return 1;
    }
    if (!review::draw(store, out)) {
        std::fprintf(stderr, "the review page did not load\n");
        return 1;
    }
    if (!drawReviewAndSearchPages(store, out)) {
        std::fprintf(stderr, "the review or search pages did not list the demo questions\n");
        return 1;
    }
    return 0;
}
