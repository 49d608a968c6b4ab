// The question view on the fixture bank: the cell it builds for each type,
// the one cell it holds, its styles, its error reports and its answer panel.
#include "ScrollAreaCellForm.h"

#include "CellFixture.h"
#include "InkContrast.h"
#include "LogCapture.h"
#include "PressKey.h"
#include "QuestionData.h"
#include "Resources.h"
#include "SqlRow.h"
#include "TempWorkDir.h"
#include "ViewKit.h"

#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTextEdit>
#include <QVBoxLayout>
#include <QtTest>

namespace {

// Drives ScrollAreaCellForm through Qt Test against one fixture bank, which is opened once per
// run, and gives each test a fresh working directory and so its own Config.ini. The helpers in the
// anonymous namespace map a type number to the cell class the view should build, fetch a fixture
// group that fits that class and retag its type, and send a Show value to either showQuestion or
// showExamQuestion. The tests then look at the view through viewCell, cellLayout and cellClass.
// They read back layout counts, style sheets, grabbed pixels, captured log lines, recorded error
// reports and stored answers. Most tests call setStyle with the same skin string before showing a
// group.
const QString skin = QStringLiteral("80,153,2,255");

// The order is load-bearing: anySequenceKeepsOneCell casts step % 3 to Show, so 0, 1 and 2 must
// stay Practice, Browse and Exam.
enum class Show { Practice, Browse, Exam };

// The cell class each type is shown in; "none" for a type without a cell.
QString classOfType(int type)
{
    // Types 0, 5, 8, 9, 13, 15 and 17 in the 0 to 17 range, and 99, fall through to default and
    // are expected to produce no cell at all.
    switch (type) {
    case 1:
    case 2:
    case 3:
    case 4:
    case 6:
        return QStringLiteral("QuestionCellForm");
    case 7:
        return QStringLiteral("B1CellForm");
    case 10:
        return QStringLiteral("BLANKCellForm");
    case 11:
        return QStringLiteral("YNCellForm");
    case 12:
    case 14:
    case 16:
        return QStringLiteral("SIMPLE_CASE_EXPLAINECellForm");
    default:
        return QStringLiteral("none");
    }
}

// A fixture group fit for the type's cell, carrying the type given.
std::unique_ptr<MainQuestion> recordOfType(int type)
{
    const QString cls = classOfType(type);
    // The group is picked by the expected class, not the type: type 14 maps to
    // SIMPLE_CASE_EXPLAINECellForm and so to group 109. Cell-less types also get 101, so the view
    // still receives a real group and must build nothing from it.
    const int cateListId = cls == QLatin1String("B1CellForm")                     ? 106
                           : cls == QLatin1String("BLANKCellForm")                ? 107
                           : cls == QLatin1String("YNCellForm")                   ? 108
                           : cls == QLatin1String("SIMPLE_CASE_EXPLAINECellForm") ? 109
                                                                                  : 101;
    // A missing fixture id yields null, and the guard lets the caller's QVERIFY report it instead
    // of crashing here.
    auto group = CellFixture::group(cateListId);
    // Overwriting queTypeId makes the view choose its cell from the type under test rather than
    // from the group's own type.
    if (group)
        group->queTypeId = type;
    return group;
}

// answerNow only reaches the exam path, which always uses index 0 and number "1". Practice passes
// 0 and browse passes 1 as showQuestion's third argument.
void show(ScrollAreaCellForm &view, MainQuestion *group, Show how, bool answerNow = false)
{
    if (how == Show::Exam)
        view.showExamQuestion(group, 0, QStringLiteral("1"), answerNow);
    else
        view.showQuestion(group, 0, how == Show::Browse ? 1 : 0);
}

QList<int> allTypes()
{
    QList<int> types;
    // This gives nineteen entries with 99; 99 lies outside every mapped type.
    for (int type = 0; type <= 17; ++type)
        types << type;
    return types << 99;
}

QString storedText(int queId)
{
    // Reads the text back from the tQue table, so errorReport checks a report against what the
    // bank holds rather than against the in-memory record.
    return sqlRow(QStringLiteral("select queText from tQue where queId = ?"), {queId}).value(0);
}

} // namespace

// Registering Show lets the data tables carry it through addColumn and QFETCH.
Q_DECLARE_METATYPE(Show)

class TestScrollAreaCellForm : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void form();
    void embeddingFormRestyles();
    void typeTable_data();
    void typeTable();
    void anySequenceKeepsOneCell();
    void nothingToShow_data();
    void nothingToShow();
    void setStyle_data();
    void setStyle();
    void readingColourShows_data();
    void readingColourShows();
    void questionReadsOnTheReadingColour_data();
    void questionReadsOnTheReadingColour();
    void errorReport_data();
    void errorReport();
    void errorReportWithoutOpener();
    void answerShownFlag();
    void answerNowShowsEveryType_data();
    void answerNowShowsEveryType();
    void cellSpansTheWidth();
    void answerBoxTakesTheKeyboard_data();
    void answerBoxTakesTheKeyboard();
    void clickBeforeTheNextQuestion();

private:
    // Built in init and dropped in cleanup, so no test sees another's Config.ini.
    std::unique_ptr<TempWorkDir> work;
    // Lives from initTestCase to cleanupTestCase and is shared by every test.
    std::unique_ptr<CellFixture> bank;
};

// One bank for all: no test depends on another's answers.
void TestScrollAreaCellForm::initTestCase()
{
    initResources();
    bank = std::make_unique<CellFixture>();
    // A failure here aborts the whole run and prints the bank's own error text.
    QVERIFY2(bank->isOpen(), qPrintable(bank->error()));
}

void TestScrollAreaCellForm::cleanupTestCase()
{
    bank.reset();
}

// A Config.ini of its own for each test.
void TestScrollAreaCellForm::init()
{
    // Tests that write no config find no Config.ini here; the "no Config.ini" setStyle row depends
    // on this.
    work = std::make_unique<TempWorkDir>();
}

void TestScrollAreaCellForm::cleanup()
{
    work.reset();
}

void TestScrollAreaCellForm::form()
{
    QWidget page;
    // The page owns the view through the parent, so it is destroyed with the page.
    auto *view = new ScrollAreaCellForm(&page);
    QCOMPARE(view->parentWidget(), &page);
    QCOMPARE(view->objectName(), QStringLiteral("ScrollAreaCellForm"));
    QCOMPARE(view->size(), QSize(678, 458));
    auto *area = view->findChild<QScrollArea *>(QStringLiteral("scrollArea"));
    QVERIFY(area);
    // Room for the search page's hit list beside it at the window's opening size.
    QCOMPARE(area->minimumWidth(), 400);
    QCOMPARE(area->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    QVERIFY(area->widgetResizable());
    QCOMPARE(area->widget()->objectName(), QStringLiteral("scrollAreaWidgetContents"));
    QCOMPARE(cellLayout(*view)->parentWidget(), area->widget());
    QCOMPARE(view->layout()->spacing(), 0);
    QCOMPARE(view->layout()->contentsMargins(), QMargins());
    // The constructor's own sheet carries this grey; embeddingFormRestyles checks that a later
    // sheet replaces it wholesale.
    QVERIFY(view->styleSheet().contains(QLatin1String("rgb(195, 195, 195)")));
}

// A form that promotes the view names and styles it after construction.
void TestScrollAreaCellForm::embeddingFormRestyles()
{
    QWidget page;
    auto *view = new ScrollAreaCellForm(&page);
    view->setObjectName(QStringLiteral("widget_cell"));
    view->setStyleSheet(QStringLiteral("#widget_cell{border-right:1px solid rgb(131, 131, 131, 100);}"));
    QCOMPARE(view->objectName(), QStringLiteral("widget_cell"));
    // setStyleSheet replaces the sheet rather than merging, so the grey must be gone. The
    // following lines confirm the renamed view still builds a cell.
    QVERIFY(!view->styleSheet().contains(QLatin1String("rgb(195, 195, 195)")));
    auto group = CellFixture::group(101);
    view->showQuestion(group.get(), 0, 0);
    QCOMPARE(cellClass(viewCell(*view)), QStringLiteral("QuestionCellForm"));
}

void TestScrollAreaCellForm::typeTable_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<Show>("how");
    for (int type : allTypes()) {
        QTest::addRow("%d practice", type) << type << Show::Practice;
        QTest::addRow("%d browse", type) << type << Show::Browse;
        QTest::addRow("%d exam", type) << type << Show::Exam;
    }
}

void TestScrollAreaCellForm::typeTable()
{
    QFETCH(int, type);
    QFETCH(Show, how);
    ScrollAreaCellForm view;
    view.setStyle(skin, 0);
    // Something shown before, which the new show replaces.
    auto before = CellFixture::group(108);
    // A true/false group at index 3 is shown first, so every row also checks that the new show
    // replaces an existing cell.
    view.showQuestion(before.get(), 3, 0);
    auto group = recordOfType(type);
    QVERIFY(group);
    show(view, group.get(), how);
    const QString expected = classOfType(type);
    QCOMPARE(cellClass(viewCell(view)), expected);
    // The count is only ever 0 or 1: the view holds at most one cell.
    const int cells = expected == QLatin1String("none") ? 0 : 1;
    QCOMPARE(cellLayout(view)->count(), cells);
    // With no cell, answerState must fall back to 0.
    if (!cells)
        QCOMPARE(view.answerState(), 0);
    // The records are the caller's: the cell copied what it needs.
    group.reset();
    before.reset();
    // Two rounds check that calling showAnswer on an already opened panel neither adds nor drops a
    // cell.
    for (int round = 0; round < 2; ++round) {
        view.showAnswer();
        view.answerState();
        QCOMPARE(cellLayout(view)->count(), cells);
    }
    // The panel can only be checked when a cell exists.
    if (cells)
        QVERIFY(answersShown(viewCell(view)));
}

void TestScrollAreaCellForm::anySequenceKeepsOneCell()
{
    ScrollAreaCellForm view;
    view.setStyle(skin, 0);
    const QList<int> types = allTypes();
    // Because 7 and 19 share no factor, index 7·step mod 19 visits every type once per 19 steps.
    // Over 57 steps each type comes up three times, at steps k, k+19 and k+38, whose step % 3
    // values differ, so each type is shown in all three modes.
    for (int step = 0; step < 3 * types.size(); ++step) {
        const int type = types[(step * 7) % types.size()];
        auto group = recordOfType(type);
        QVERIFY(group);
        // step % 5 == 0 asks for answerNow, which only the exam path uses.
        show(view, group.get(), Show(step % 3), step % 5 == 0);
        // Odd steps answer before answerState, and steps with step % 4 == 3 answer again after it.
        // Step 3, for example, calls showAnswer twice.
        if (step % 2)
            view.showAnswer();
        view.answerState();
        if (step % 4 == 3)
            view.showAnswer();
        const int cells = classOfType(type) == QLatin1String("none") ? 0 : 1;
        QVERIFY2(cellLayout(view)->count() == cells, qPrintable(QStringLiteral("step %1 type %2").arg(step).arg(type)));
    }
    // clearCells must empty the layout and reset answerState to 0.
    view.clearCells();
    QCOMPARE(cellLayout(view)->count(), 0);
    QCOMPARE(view.answerState(), 0);
}

void TestScrollAreaCellForm::nothingToShow_data()
{
    QTest::addColumn<int>("cateListId");
    QTest::addColumn<Show>("how");
    // Each group id is run both in practice and in exam mode.
    for (int id : {101, 103, 106}) {
        QTest::addRow("%d practice", id) << id << Show::Practice;
        QTest::addRow("%d exam", id) << id << Show::Exam;
    }
}

// Choice and shared-option groups without questions, and no group at all.
void TestScrollAreaCellForm::nothingToShow()
{
    QFETCH(int, cateListId);
    QFETCH(Show, how);
    ScrollAreaCellForm view;
    view.setStyle(skin, 0);
    // On a fresh view, answerState is 0 and showAnswer must not create a cell.
    QCOMPARE(view.answerState(), 0);
    view.showAnswer();
    QCOMPARE(cellLayout(view)->count(), 0);

    auto group = CellFixture::group(cateListId);
    QVERIFY(group);
    // The questions are freed before the list is cleared, leaving a valid group with nothing in
    // it.
    qDeleteAll(group->questions);
    group->questions.clear();
    show(view, group.get(), how);
    QCOMPARE(cellLayout(view)->count(), 0);
    QCOMPARE(view.answerState(), 0);
    // A null group must be accepted and must leave the layout empty.
    show(view, nullptr, how);
    QCOMPARE(cellLayout(view)->count(), 0);

    // The early showAnswer opened no later panel.
    auto choice = CellFixture::group(102);
    // answerNow is false, so only a flag latched by the earlier showAnswer could open the panel.
    view.showExamQuestion(choice.get(), 0, QStringLiteral("1"), false);
    QVERIFY(!answersShown(viewCell(view)));
}

void TestScrollAreaCellForm::setStyle_data()
{
    QTest::addColumn<QByteArray>("config");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("expected");
    // The rows use CRLF line ends and the [QuestionCell] section, and they set both a font size
    // and a colour.
    const QByteArray set = "[QuestionCell]\r\nquestionfont=14\r\nquestioncolor=227,225,218,255\r\n";
    // Mode 1 ignores the colour and keeps only the font size. With "set", this gives 14pt on a
    // transparent ground.
    const QString transparent14 = QStringLiteral("border:0px;background-color: transparent;font: 75 14pt \"微软雅黑\";");
    // With no config, mode 0 falls back to opaque white and 12pt.
    QTest::newRow("mode 0, no Config.ini") << QByteArray() << 0
                                           << QStringLiteral(
                                                  "background-color: rgb(255,255,255,255);font: 75 12pt \"微软雅黑\";");
    QTest::newRow("mode 0, set") << set << 0
                                 << QStringLiteral("background-color: rgb(227,225,218,255);font: 75 14pt \"微软雅黑\";");
    QTest::newRow("mode 1, set") << set << 1 << transparent14;
    // A quoted colour with no font still yields 12pt, so a missing questionfont keeps the default
    // size.
    QTest::newRow("mode 1, colour only")
        << QByteArray("[QuestionCell]\r\nquestioncolor=\"0,0,0,255\"\r\n") << 1
        << QStringLiteral("border:0px;background-color: transparent;font: 75 12pt \"微软雅黑\";");
    // Modes other than 0 and 1 must leave the area's earlier sheet in place.
    QTest::newRow("mode 2 changes nothing") << set << 2 << QStringLiteral("unchanged");
    QTest::newRow("mode -1 changes nothing") << set << -1 << QStringLiteral("unchanged");
}

void TestScrollAreaCellForm::setStyle()
{
    QFETCH(QByteArray, config);
    QFETCH(int, mode);
    QFETCH(QString, expected);
    ScrollAreaCellForm view;
    auto *area = view.findChild<QScrollArea *>(QStringLiteral("scrollArea"));
    // This sentinel sheet is how the "unchanged" rows detect that setStyle did not touch the area.
    const QString earlier = QStringLiteral("background-color: rgb(1,2,3,255);");
    area->setStyleSheet(earlier);
    // An empty config column means no Config.ini is written for that row.
    if (!config.isEmpty())
        work->writeConfig(config);
    view.setStyle(skin, mode);
    QCOMPARE(area->styleSheet(), expected == QLatin1String("unchanged") ? earlier : expected);
}

void TestScrollAreaCellForm::readingColourShows_data()
{
    QTest::addColumn<int>("cateListId");
    QTest::newRow("empty") << 0;
    QTest::newRow("choice") << 101;
    QTest::newRow("shared option") << 106;
}

// The configured colour is what the user sees around the cell and between
// its options, not the window's grey.
void TestScrollAreaCellForm::readingColourShows()
{
    QFETCH(int, cateListId);
    work->writeConfig("[QuestionCell]\r\nquestioncolor=227,225,218,255\r\n");
    ScrollAreaCellForm view;
    view.setStyle(skin, 0);
    // Id 0 stands for no group, so showQuestion receives a null pointer.
    auto group = cateListId ? CellFixture::group(cateListId) : nullptr;
    view.showQuestion(group.get(), 0, 0);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    // Grabbing renders the widget into an image, so the pixel checks read what the view paints.
    const QImage image = view.grab().toImage();
    // The content's left margin, half-way down.
    QCOMPARE(QColor(image.pixel(3, view.height() / 2)), QColor(227, 225, 218));
    if (auto *choice = viewCell(view)) {
        auto *table = choice->findChild<QTableWidget *>(QStringLiteral("tableWidget_questions"));
        // The point sits 4 pixels in from the table's right edge and 2 pixels down, mapped into
        // view coordinates. It should fall on ground between options rather than on an option.
        const QPoint corner = table->mapTo(&view, QPoint(table->width() - 4, 2));
        QCOMPARE(QColor(image.pixel(corner)), QColor(227, 225, 218));
    }
}

void TestScrollAreaCellForm::questionReadsOnTheReadingColour_data()
{
    QTest::addColumn<int>("cateListId");
    QTest::addColumn<QColor>("ground");
    // One light and one dark ground, so contrast is checked in both directions for each of the
    // three cell kinds.
    for (const QColor &ground : {QColor(227, 225, 218), QColor(48, 48, 48)}) {
        const QString name = ground.name();
        QTest::newRow(qPrintable(QStringLiteral("choice on ") + name)) << 101 << ground;
        QTest::newRow(qPrintable(QStringLiteral("true/false on ") + name)) << 108 << ground;
        QTest::newRow(qPrintable(QStringLiteral("case analysis on ") + name)) << 109 << ground;
    }
}

// The exam window paints its question view in the reading colour: the
// question stays readable on a dark one.
void TestScrollAreaCellForm::questionReadsOnTheReadingColour()
{
    QFETCH(int, cateListId);
    QFETCH(QColor, ground);
    // The colour is written with a fixed alpha of 255 from the row's RGB values.
    work->writeConfig(QStringLiteral("[QuestionCell]\r\nquestioncolor=%1,%2,%3,255\r\n")
                          .arg(ground.red())
                          .arg(ground.green())
                          .arg(ground.blue())
                          .toLatin1());
    ScrollAreaCellForm view;
    // The larger size gives the title room to lay out before it is grabbed.
    view.resize(800, 600);
    view.setStyle(skin, 0);
    auto group = CellFixture::group(cateListId);
    view.showExamQuestion(group.get(), 0, QStringLiteral("1"), false);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    auto *title = view.findChild<QLabel *>(QStringLiteral("textEdit_title"));
    QVERIFY(!title->text().isEmpty());
    // Only the title's rectangle, mapped into view coordinates, is grabbed, so the check measures
    // the question text alone.
    const QImage text = view.grab(QRect(title->mapTo(&view, QPoint(0, 0)), title->size())).toImage();
    const double ink = inkContrast(text, ground);
    // The row passes when inkContrast reports at least 4.5; otherwise the measured value is
    // printed.
    QVERIFY2(ink >= 4.5, qPrintable(QString::number(ink)));
}

void TestScrollAreaCellForm::errorReport_data()
{
    QTest::addColumn<int>("sourceKind");
    QTest::addColumn<int>("cateListId");
    QTest::addColumn<bool>("exam");
    QTest::addColumn<int>("expectedKind");
    // In both study and exam mode, source kind 0 must report kind 0 and source kind 2 must report
    // kind 1, for choice and shared-option groups alike.
    for (bool exam : {false, true}) {
        const char *where = exam ? "exam" : "study";
        QTest::addRow("choice, source 0, %s", where) << 0 << 102 << exam << 0;
        QTest::addRow("choice, source 2, %s", where) << 2 << 102 << exam << 1;
        QTest::addRow("shared option, source 0, %s", where) << 0 << 106 << exam << 0;
        QTest::addRow("shared option, source 2, %s", where) << 2 << 106 << exam << 1;
    }
}

void TestScrollAreaCellForm::errorReport()
{
    QFETCH(int, sourceKind);
    QFETCH(int, cateListId);
    QFETCH(bool, exam);
    QFETCH(int, expectedKind);
    // Collects the reports for this test; errorReportWithoutOpener expects no opener to remain
    // afterwards.
    RecordingOpener opener;
    QWidget window;
    auto *view = new ScrollAreaCellForm(&window);
    // Exam rows use style mode 0 and study rows use mode 1.
    view->setStyle(skin, exam ? 0 : 1);
    // The source kind is set before the show, so the cell built next carries it.
    view->setSourceKind(sourceKind);
    auto group = CellFixture::group(cateListId);
    QVERIFY(group);
    if (exam)
        view->showExamQuestion(group.get(), 0, QStringLiteral("3"), false);
    else
        view->showQuestion(group.get(), 0, 0);
    window.show();
    QWidget *cell = viewCell(*view);
    // For a shared-option group this is the first answering sub-cell.
    QuestionCellBase *reporter = answeringCells(cell).value(0);
    QVERIFY(reporter);
    auto *button = reporter->findChild<QPushButton *>(QStringLiteral("pushButton_error"));
    // The button can be hidden for some combinations, so a click is only attempted when the window
    // would show it.
    if (button->isVisibleTo(&window)) {
        QTest::mouseClick(button, Qt::LeftButton);
    } else {
        // The cell offers no button here; what it would report, whatever
        // its own kind, is still re-kinded by the view.
        QVERIFY(sourceKind != 2 || !exam);
        // The cell is made to send the opposite kind, 1 − expectedKind, so a correct kind in the
        // report proves the view re-kinds it. For example, an expected 1 is sent as 0.
        QMetaObject::invokeMethod(reporter, "sendChangeError", Q_ARG(int, 1 - expectedKind),
                                  Q_ARG(int, group->questions.first()->queId),
                                  Q_ARG(QString, group->questions.first()->queText));
    }
    QCOMPARE(opener.reports.size(), 1);
    const RecordingOpener::Report &report = opener.reports.first();
    QCOMPARE(report.kind, expectedKind);
    QCOMPARE(report.skin, skin);
    QCOMPARE(report.queId, group->questions.first()->queId);
    // The text must match what the bank stores for that id, not what the fixture record holds.
    QCOMPARE(report.text, storedText(report.queId));
    QVERIFY(!report.text.isEmpty());
}

void TestScrollAreaCellForm::errorReportWithoutOpener()
{
    // The test depends on no opener being registered at this point.
    QVERIFY(!ErrorReport::hasOpener());
    QWidget window;
    auto *view = new ScrollAreaCellForm(&window);
    view->setStyle(skin, 0);
    auto group = CellFixture::group(102);
    view->showQuestion(group.get(), 0, 0);
    window.show();
    LogCapture log;
    QTest::mouseClick(viewCell(*view)->findChild<QPushButton *>(QStringLiteral("pushButton_error")), Qt::LeftButton);
    // With no opener, the click must produce exactly one log line, and that line mentions 1002.
    QCOMPARE(log.lines().size(), 1);
    QVERIFY(log.lines().first().contains(QLatin1String("1002")));
}

// After the first showAnswer every choice question of the exam opens its
// panel at once; before it none does.
void TestScrollAreaCellForm::answerShownFlag()
{
    ScrollAreaCellForm view;
    view.setStyle(skin, 0);
    auto first = CellFixture::group(101);
    auto second = CellFixture::group(102);
    view.showExamQuestion(first.get(), 0, QStringLiteral("1"), false);
    QVERIFY(!answersShown(viewCell(view)));
    // A second group at index 1 without showAnswer still leaves the panel closed.
    view.showExamQuestion(second.get(), 1, QStringLiteral("2"), false);
    QVERIFY(!answersShown(viewCell(view)));
    view.showAnswer();
    QVERIFY(answersShown(viewCell(view)));
    view.showExamQuestion(first.get(), 0, QStringLiteral("1"), false);
    QVERIFY(answersShown(viewCell(view)));
    // Besides answersShown, the answer widget itself must not be hidden.
    QVERIFY(!viewCell(view)->findChild<QWidget *>(QStringLiteral("widget_answer"))->isHidden());
}

void TestScrollAreaCellForm::answerNowShowsEveryType_data()
{
    QTest::addColumn<int>("cateListId");
    for (int id : {101, 102, 103, 104, 105, 106, 107, 108, 109, 110, 111})
        QTest::addRow("%d", id) << id;
}

void TestScrollAreaCellForm::answerNowShowsEveryType()
{
    QFETCH(int, cateListId);
    // This snapshot checks that showing with answerNow writes nothing to the user's data.
    const QString before = CellFixture::userData();
    ScrollAreaCellForm view;
    view.setStyle(skin, 0);
    auto group = CellFixture::group(cateListId);
    QVERIFY(group);
    view.showExamQuestion(group.get(), 0, QStringLiteral("1"), true);
    QVERIFY(viewCell(view));
    QVERIFY(answersShown(viewCell(view)));
    for (QuestionCellBase *cell : answeringCells(viewCell(view)))
        QCOMPARE(cell->workMode(), int(QuestionCellBase::ExamMode));
    QCOMPARE(CellFixture::userData(), before);
}

// The cell takes the scroll area's width; no horizontal scrolling.
void TestScrollAreaCellForm::cellSpansTheWidth()
{
    for (int id : {101, 103, 106, 107, 108, 109, 110}) {
        ScrollAreaCellForm view;
        view.setStyle(skin, 0);
        auto group = CellFixture::group(id);
        view.showQuestion(group.get(), 0, 0);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        auto *area = view.findChild<QScrollArea *>(QStringLiteral("scrollArea"));
        QWidget *cell = viewCell(view);
        // The slack is the viewport width minus the cell width, and it must stay between 0 and 30
        // pixels.
        const int free = area->viewport()->width() - cell->width();
        QVERIFY2(free >= 0 && free <= 30, qPrintable(QStringLiteral("group %1: %2").arg(id).arg(free)));
        QVERIFY2(!area->horizontalScrollBar()->isVisible(), qPrintable(QString::number(id)));
    }
}

void TestScrollAreaCellForm::answerBoxTakesTheKeyboard_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<Show>("how");
    QTest::addColumn<bool>("answerNow");
    QTest::addColumn<bool>("typedIn");
    QTest::newRow("fill-in, practice") << 10 << Show::Practice << false << true;
    QTest::newRow("fill-in, exam") << 10 << Show::Exam << false << true;
    QTest::newRow("case, browse") << 12 << Show::Browse << false << true;
    QTest::newRow("case, exam") << 16 << Show::Exam << false << true;
    QTest::newRow("fill-in, exam with the answer shown") << 10 << Show::Exam << true << false;
}

// The question the view shows alone has the keyboard in its answer box, where
// the box takes answers; Tab goes on out of it.
void TestScrollAreaCellForm::answerBoxTakesTheKeyboard()
{
    QFETCH(int, type);
    QFETCH(Show, how);
    QFETCH(bool, answerNow);
    QFETCH(bool, typedIn);
    QWidget page;
    auto *view = new ScrollAreaCellForm(&page);
    (new QVBoxLayout(&page))->addWidget(view);
    view->setStyle(skin, 0);
    page.show();
    // The page must be the active window before keys are sent, or the focus widget receives
    // nothing.
    QApplication::setActiveWindow(&page);
    QVERIFY(QTest::qWaitForWindowActive(&page));
    auto group = recordOfType(type);
    show(*view, group.get(), how, answerNow);
    auto *box = viewCell(*view)->findChild<QTextEdit *>(QStringLiteral("textEdit_answer"));
    QVERIFY(box);
    // The box may already hold text; the typed letters are expected in front of it, because the
    // cursor starts at the beginning.
    const QString before = box->toPlainText();
    pressKey(&page, Qt::Key_A);
    pressKey(&page, Qt::Key_B);
    // In the row where the answer is already shown, the keys must leave the box unchanged.
    QCOMPARE(box->toPlainText(), typedIn ? QStringLiteral("ab") + before : before);
    if (!typedIn)
        return;
    // Tab must move focus out of the box rather than insert a tab, and the text stays "ab" plus
    // the earlier content.
    pressKey(&page, Qt::Key_Tab);
    QVERIFY(QApplication::focusWidget() != box);
    QCOMPARE(box->toPlainText(), QStringLiteral("ab") + before);
}

// An option clicked just before the view moves on (both taken in one turn
// of the event loop) still answers the question it was clicked on.
void TestScrollAreaCellForm::clickBeforeTheNextQuestion()
{
    QWidget page;
    auto *view = new ScrollAreaCellForm(&page);
    (new QVBoxLayout(&page))->addWidget(view);
    view->setStyle(skin, 0);
    auto first = CellFixture::group(115);   // question 1019, answer A, unanswered
    auto next = CellFixture::group(101);
    QVERIFY(first && next);
    view->showQuestion(first.get(), 0, 0);
    page.resize(700, 600);
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    auto *table = viewCell(*view)->findChild<QTableWidget *>(QStringLiteral("tableWidget_questions"));
    // This clicks the label inside the first option's cell widget, at row 0 and column 0.
    QTest::mouseClick(table->cellWidget(0, 0)->findChild<QLabel *>(QStringLiteral("label_text")), Qt::LeftButton);
    // The next group is shown before the event loop runs, so the click's posted work is still
    // pending.
    view->showQuestion(next.get(), 1, 0);
    // Delivering the posted events now runs that pending work after the view has already moved on.
    QCoreApplication::sendPostedEvents();
    // The stored user columns for question 1019 must read "1|A", the answer to the question that
    // was clicked.
    QCOMPARE(CellFixture::userColumns(1019), QStringLiteral("1|A"));
}

// Runs initTestCase, then each slot with its data rows between init and cleanup, then
// cleanupTestCase.
QTEST_MAIN(TestScrollAreaCellForm)
#include "tst_scrollareacellform.moc"
