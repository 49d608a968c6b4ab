// Moves under the part rules, entering the next part, submission, grading,
// the calculator and the help of the exam window.
#include "NewTalkExamForm.h"

#include "BankLockHolder.h"
#include "Calculator.h"
#include "CellFixture.h"
#include "ChoiceDialog.h"
#include "DamagedBankOffer.h"
#include "DialogAnswerer.h"
#include "ExamBankSql.h"
#include "ExamSection.h"
#include "FixtureBank.h"
#include "HelpDialog.h"
#include "LabelForm.h"
#include "LearnReportWidget.h"
#include "MouseEvents.h"
#include "MyMessageBox.h"
#include "NewTalkExamCell.h"
#include "PaperDriving.h"
#include "PressKey.h"
#include "QuestionAnswerCellForm.h"
#include "QuestionTypeTipDialog.h"
#include "QuestionTypeTipDialog2.h"
#include "QuestionTypeTipDialog3.h"
#include "QuestionTypeTipDialog4.h"
#include "QuestionTypeTipDialog5.h"
#include "Resources.h"
#include "ScrollAreaCellForm.h"
#include "SecondProgram.h"
#include "SqlRow.h"
#include "SqliteData.h"
#include "SqliteClass.h"
#include "TempWorkDir.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QScrollArea>
#include <QScrollBar>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTableWidget>
#include <QTextEdit>
#include <QtTest>

#include <memory>
#include <signal.h>

namespace {

// The passphrase is passed to every openDatabase call in Session::open, so the store can open the
// fixture bank.
const QString phrase = QString::fromLatin1(FixtureBank::builtinPhrase());
// Milliseconds to wait for a paper to load. It is used for the paper description dialog, which
// appears only after the questions are drawn.
const int loadWait = 60000;

using TypeCounts = QList<QPair<int, int>>;

// Each test builds its own bank in a temporary directory. The destructor body deletes the
// SqliteClass singleton before the members are destroyed, so the store is gone before the bank and
// the directory are removed.
struct Session
{
    // Declared before the bank, so it is destroyed after it: the directory outlives the bank file
    // inside it.
    TempWorkDir dir;
    FixtureBank bank;
    // Damaged in its last pages once written, when named.
    QString damagedTable;

    // Returns true only when the bank was built and then opened and loaded by the shared
    // SqliteClass store. Any failure leaves a warning with the fixture's error and returns false,
    // so a QVERIFY on the result stops the test at once.
    bool open(const QString &sql)
    {
        // The bank starts from its schema alone; the SQL passed in supplies every row a test
        // needs.
        bank.setSchemaOnly();
        bank.addSql(sql);
        // A named table is first filled with enough rows to span pages, so that damaging its last
        // pages hits that table's data.
        if (!damagedTable.isEmpty())
            bank.addSql(FixtureBank::pageFillingSql(damagedTable));
        // Damage is tried only after the bank has opened, and only when a table is named. For an
        // empty damagedTable the second condition short-circuits and nothing is damaged.
        if (!bank.open() || (!damagedTable.isEmpty() && !bank.damageLastPages(damagedTable))) {
            qWarning() << bank.error();
            return false;
        }
        // The code counts success as openDatabase returning 2 and loadQuestionTypes returning 0;
        // any other pair makes open() fail.
        SqliteClass *store = SqliteClass::instance();
        return store->openDatabase(bank.path(), phrase, 0) == 2 && store->loadQuestionTypes() == 0;
    }
    ~Session() { delete SqliteClass::instance(); }
};

// Waits for a notice (the shortcuts click ~100 ms later), then takes it.
QString waitNotice()
{
    (void)QTest::qWaitFor([] { return !visible<QuestionTypeTipDialog5>().isEmpty(); }, 20000);
    // The wait's result is ignored. On a timeout, takeNotice still runs, and the caller's
    // comparison reports whatever it returns.
    return takeNotice();
}

// What a dialog says: its message, and the question under it where it has one.
QString contentOf(QWidget *dialog)
{
    // Every dialog passed here is expected to have a "content" label; it is dereferenced without a
    // check.
    QString text = dialog->findChild<QLabel *>(QStringLiteral("content"))->text();
    // The question label is optional and is appended with no separator. For example, "您有[2, 3,
    // 项]没有选择答案." followed by "确定要提交试卷吗?" forms the single text the submission tests compare.
    if (auto *question = dialog->findChild<QLabel *>(QStringLiteral("question")))
        text += question->text();
    return text;
}

// Confirms the submission; the text of the result box, which stays open.
QString confirmSubmission(QuestionTypeTipDialog3 *ask)
{
    // Failures come back as readable strings instead of stopping the test, so the caller's
    // QCOMPARE prints what went wrong.
    if (!DialogAnswerer::clickButton(ask, QStringLiteral("btn_confirm")))
        return QStringLiteral("no confirm button");
    // Takes the first visible result box, if any. The box is left open for the caller, and cleanup
    // closes it.
    QuestionTypeTipDialog4 *result = visible<QuestionTypeTipDialog4>().value(0);
    return result ? contentOf(result) : QStringLiteral("no result box");
}

// The exam card's sections sorted from top to bottom, so index 0 is the paper's first part and the
// last entry is its final part.
QList<NewTalkExamCell *> sections(QWidget *window)
{
    // findChildren gives no on-screen order; the sort by y below is what makes indexes match part
    // order.
    QList<NewTalkExamCell *> found = window->findChildren<NewTalkExamCell *>();
    std::sort(found.begin(), found.end(), [](NewTalkExamCell *a, NewTalkExamCell *b) { return a->y() < b->y(); });
    return found;
}

// Each number button's state, in findChildren order. In these tests, an answered question that has
// been left reads 2 and the question on screen reads 1. After grading, 2 means right, 1 means
// wrong and 0 means not answered.
QList<int> states(NewTalkExamCell *section)
{
    QList<int> found;
    for (LabelForm *button : section->findChildren<LabelForm *>())
        found << button->state();
    return found;
}

// Declared early because openPaper calls it before its definition below.
NewTalkExamForm *awaitPaper(NewTalkExamForm *window);

// A simulated exam of the given parts (named "第<type>类", described
// "说明<type>"), loaded, with the paper dialog closed.
NewTalkExamForm *openPaper(const TypeCounts &counts)
{
    // The window is shown before the exam starts, so the description dialog and the exposure
    // checks have a visible parent to work with.
    auto *window = new NewTalkExamForm;
    window->show();
    QList<ExamSection *> parts;
    // Each pair becomes one part: the first number is the question type and the second is how many
    // questions to draw. For example, {3, 1} asks for one item of type 3.
    for (const auto &entry : counts) {
        auto *part = new ExamSection;
        part->queTypeId = entry.first;
        part->count = entry.second;
        // The name and description follow the test convention, so entry dialogs can be checked for
        // "说明<type>" and notices for "[第<type>类]".
        part->name = QStringLiteral("第%1类").arg(entry.first);
        part->description = QStringLiteral("说明%1").arg(entry.first);
        parts << part;
    }
    window->startSimulatedExam(parts);
    // The section objects are freed as soon as startSimulatedExam returns.
    qDeleteAll(parts);
    return awaitPaper(window);
}

// The window once its paper has loaded, with the paper dialog closed.
NewTalkExamForm *awaitPaper(NewTalkExamForm *window)
{
    // The paper description dialog is the sign that loading has finished. A timeout only warns, so
    // later checks fail with their own clearer messages.
    if (!QTest::qWaitFor([] { return !visible<QuestionTypeTipDialog>().isEmpty(); }, loadWait))
        qWarning("paper did not load");
    // The description is closed by the test, so the first question becomes the active screen
    // without a key press.
    closeAll<QuestionTypeTipDialog>();
    if (!QTest::qWaitForWindowExposed(window))
        qWarning("window not exposed");
    // Keyboard tests need the exam window to be active. Activation is requested explicitly because
    // the description dialog held focus until a moment before.
    window->activateWindow();
    if (!QTest::qWaitForWindowActive(window))
        qWarning("window not active");
    return window;
}

// Picks the first option row and succeeds only if the question view then reports an answer. Both
// checks are needed: a click that registered no answer counts as a failure.
bool chooseA(NewTalkExamForm *window)
{
    return chooseRow(window, 0)
        && window->findChild<ScrollAreaCellForm *>(QStringLiteral("widget_cellform"))->answerState() != 0;
}

// Clicks the first visible true/false choice of the shown question.
bool chooseJudgement(NewTalkExamForm *window)
{
    // The judgement options are looked for inside the question view, not the whole window, so
    // radio buttons of other widgets are never picked.
    auto *view = window->findChild<ScrollAreaCellForm *>(QStringLiteral("widget_cellform"));
    QRadioButton *option = nullptr;
    (void)QTest::qWaitFor([&] {
        // Each pass keeps the last visible candidate in findChildren order. The poll ends once any
        // visible one exists, or after 20 seconds.
        for (QRadioButton *candidate : view->findChildren<QRadioButton *>(QStringLiteral("radioButton"))) {
            if (candidate->isVisible())
                option = candidate;
        }
        return option != nullptr;
    }, 20000);
    if (!option)
        return false;
    // The click lands 8 pixels in from the left at mid-height, over the start of the button rather
    // than its far edge.
    QTest::mouseClick(option, Qt::LeftButton, Qt::NoModifier, QPoint(8, option->height() / 2));
    return view->answerState() != 0;
}

// The counts line of the report the window built on grading.
QString reportCounts()
{
    // The report is found among top-level widgets by its class name through inherits(). If none is
    // open, the result is an empty string, which fails the caller's comparison.
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (widget->inherits("ViewReport"))
            return widget->findChild<QLabel *>(QStringLiteral("label"))->text();
    }
    return QString();
}

// Every row of a table, in a stable order.
QStringList tableRows(const QString &table)
{
    // Uses the default connection, the one the store opened.
    QSqlQuery query(QSqlDatabase::database());
    // Ordering by the first two columns makes before-and-after snapshots comparable whatever order
    // the rows are stored in.
    if (!query.exec(QStringLiteral("select * from %1 order by 1, 2").arg(table)))
        return {QStringLiteral("failed: ") + table};
    QStringList rows;
    while (query.next()) {
        QStringList row;
        for (int i = 0; i < query.record().count(); ++i)
            row << query.value(i).toString();
        // Columns are joined with '|' into one string per row, so each row compares as a whole.
        rows << row.join(QLatin1Char('|'));
    }
    return rows;
}

// The counts of the exam record saved last: "total/right/unanswered".
// A column of the exam record saved last.
QString lastRecord(const QString &column)
{
    // The column name is spliced into the SQL text; callers pass only fixed column names.
    QSqlQuery query(QSqlDatabase::database());
    // V5 is cast to an integer, so "the last record" means the largest V5 number, not the last in
    // text order. When no row exists, the result is "no record".
    if (!query.exec(QStringLiteral("select %1 from ConfigTable order by cast(V5 as integer) desc limit 1").arg(column))
        || !query.next())
        return QStringLiteral("no record");
    return query.value(0).toString();
}

QString savedCounts()
{
    // V4 holds the counts as "total/right/unanswered". For example, one question answered wrongly
    // reads "1/0/0".
    return lastRecord(QStringLiteral("V4"));
}

// The time as the exam records hold it, whose text sorts as the time does.
QString recordTimeNow()
{
    // A zero-padded, fixed-width format, so comparing two of these strings with < or > gives the
    // same answer as comparing the times.
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}

int examRecords()
{
    QSqlQuery query(QSqlDatabase::database());
    // Returns -1 if the count cannot be read, for instance on a damaged table. gradingOnce checks
    // for -1 before relying on the number.
    if (!query.exec(QStringLiteral("select count(*) from ConfigTable")) || !query.next())
        return -1;
    return query.value(0).toInt();
}

// The line the result box appends when the record could not be written; tests check that the
// result ends with it.
const QString notKeptLine = QStringLiteral("\n考试记录未能保存,可稍后再按“交卷”保存.");
const QString keptNotice = QStringLiteral("考试记录已保存.");

// Answers window's one question and submits it while another program holds
// the bank past the store's wait, so that its record is not kept; the holder
// goes on holding. The text of the result box, which stays open.
QString submitUnderTheLock(NewTalkExamForm *window, const Session &session, std::unique_ptr<SecondProgram> &holder)
{
    // The holder process is handed back through the reference and keeps running after this
    // returns. The caller decides when it ends, through end().
    holder = std::make_unique<SecondProgram>(BankLockHolder::arguments(session.bank.filePath()));
    // The submission happens only after the holder reports "held", so the bank is certain to be
    // locked when the record is written.
    if (!holder->waitForLine(QStringLiteral("held")))
        return QStringLiteral("no lock held");
    // The paper must have its one question answered; otherwise the confirmation would list it and
    // the result's counts would differ.
    if (!chooseA(window))
        return QStringLiteral("not answered");
    QTest::mouseClick(window->findChild<QWidget *>(QStringLiteral("btn_submit")), Qt::LeftButton);
    // With the one question answered, the click raises the plain confirmation, which is taken as
    // the first visible one.
    QuestionTypeTipDialog3 *ask = visible<QuestionTypeTipDialog3>().value(0);
    return ask ? confirmSubmission(ask) : QStringLiteral("no confirmation");
}

// The simulated exams the past exams page lists.
int listedSimulatedExams()
{
    // A fresh page built from the bank as it is now, so the count reflects records saved up to
    // this moment. It is destroyed on return.
    LearnReportWidget page;
    page.setSkinColor(QStringLiteral("80,153,2,255"));
    page.reload();
    // The button switches the page to the simulated-exam list before the table's rows are counted.
    QTest::mouseClick(page.findChild<QPushButton *>(QStringLiteral("pushButton_noni")), Qt::LeftButton);
    return page.findChild<QTableWidget *>(QStringLiteral("tableWidget"))->rowCount();
}

} // namespace

class TestExamMoves : public QObject
{
    Q_OBJECT

private slots:
    // Resources are loaded once for all test functions, since the windows use images and styles
    // from them.
    void initTestCase() { initResources(); }
    // Runs after every test function and every data row, so dialogs a failed check left open do
    // not leak into the next run.
    void cleanup();

    void forwardOnlyFirstPart();
    void forwardOnlyLaterPart();
    void partEntryRefused();
    void partEntryConfirmed();
    void partEntryByKeys_data();
    void partEntryByKeys();
    void paperDescriptionByKeys();
    void submitListsUnanswered();
    void submitQuestionInView_data();
    void submitQuestionInView();
    void gradingOnce();
    void gradedAnswer();
    void multipleChoiceRule();
    void trueFalsePartCanBeLeft();
    void predictionAnswersStayInPaper();
    void grading_data();
    void grading();
    void resultBoxTellsARecordNotKept_data();
    void resultBoxTellsARecordNotKept();
    void unsavedRecordSavedLater_data();
    void unsavedRecordSavedLater();
    void closeWithAnUnsavedRecordAsks_data();
    void closeWithAnUnsavedRecordAsks();
    void handGradedPaper_data();
    void handGradedPaper();
    void clickRightBeforeAMove_data();
    void clickRightBeforeAMove();
    void unanswerableQuestionsLeftOut_data();
    void unanswerableQuestionsLeftOut();
    void partHoldsTheCountAsked_data();
    void partHoldsTheCountAsked();
    void optionsOutOfLetterOrder();
    void predictionFillInOfSeveralBlanks_data();
    void predictionFillInOfSeveralBlanks();
    void staleEntryConfirmation();
    void repeatedEntryConfirmation();
    void wholePaperSubmitted_data();
    void wholePaperSubmitted();
    void demoPredictionPaper();
    void limitAfterSubmission();
    void help();
    void calculator();
    void noCalculator_data();
    void noCalculator();
    void wheelOverSharedOptionBoxScrolls();
    void tabReachesTheSharedOptionBox();
    void closeOfAnAnsweredPaperAsks_data();
    void closeOfAnAnsweredPaperAsks();
    void cellsShowTheirNumberInThePaper();
};

// Closes every kind of tip dialog a test can leave behind: notices, result boxes, submission and
// entry confirmations, and paper descriptions.
void TestExamMoves::cleanup()
{
    closeAll<QuestionTypeTipDialog5>();
    closeAll<QuestionTypeTipDialog4>();
    closeAll<QuestionTypeTipDialog3>();
    closeAll<QuestionTypeTipDialog2>();
    closeAll<QuestionTypeTipDialog>();
    // An empty override ends the fake program that calculator() installs, so later rows do not
    // start the script.
    Calculator::setProgramOverride(QString());
}

void TestExamMoves::forwardOnlyFirstPart()
{
    Session session;
    // One group of three type-3 questions, so the single part holds three numbers on the card.
    QVERIFY(session.open(ExamBankSql().groups(3, {3}).text()));
    QPointer<NewTalkExamForm> window = openPaper({{3, 1}});
    NewTalkExamCell *section = sections(window).first();
    // The one group asked for expands to its three questions.
    QCOMPARE(section->questionCount(), 3);

    // Next on an unanswered question is refused and nothing moves. (The
    // case text box keeps the arrow keys for itself: the buttons are clicked.)
    QTest::mouseClick(window->findChild<QWidget *>(QStringLiteral("btn_next")), Qt::LeftButton);
    // The next button is refused on the unanswered first question, and the position does not
    // change.
    QCOMPARE(waitNotice(), QStringLiteral("当前题型为不可回退，此题还未答，不能进入下一题"));
    QCOMPARE(states(section), QList<int>({1, 0, 0}));

    // In the paper's first part the card is not held; the previous button is.
    section->clickNumber(2);
    // Within the paper's first part, the card may jump ahead; the click to the third number is
    // allowed, with no notice.
    QCOMPARE(takeNotice(), QString());
    QCOMPARE(states(section), QList<int>({0, 0, 1}));
    QTest::mouseClick(window->findChild<QWidget *>(QStringLiteral("btn_last")), Qt::LeftButton);
    // The previous button stays refused even though the card jump was allowed.
    QCOMPARE(waitNotice(), QStringLiteral("当前题型为不可回退，不能返回上一题"));
    QCOMPARE(states(section), QList<int>({0, 0, 1}));
    delete window;
}

void TestExamMoves::forwardOnlyLaterPart()
{
    Session session;
    // One type-1 question opens the paper, so the type-4 group of four becomes a later part, where
    // the card is held as well.
    QVERIFY(session.open(ExamBankSql().singles(1, 1).groups(4, {4}).text()));
    QPointer<NewTalkExamForm> window = openPaper({{1, 1}, {4, 1}});
    const QList<NewTalkExamCell *> card = sections(window);
    QCOMPARE(card.size(), 2);
    QVERIFY(chooseA(window));
    // The next button at the end of the first part opens an entry confirmation rather than moving
    // on at once.
    window->on_btn_next_clicked();
    QList<QuestionTypeTipDialog2 *> asks = visible<QuestionTypeTipDialog2>();
    QCOMPARE(asks.size(), 1);
    QVERIFY(DialogAnswerer::clickButton(asks.first(), QStringLiteral("btn_confirm")));
    NewTalkExamCell *part = card.at(1);
    // After confirming, the first of part 2's four questions is current.
    QCOMPARE(states(part), QList<int>({1, 0, 0, 0}));

    QVERIFY(chooseA(window));
    window->on_btn_next_clicked();
    // Answering and moving on marks the first question answered (2) and makes the second current
    // (1).
    QCOMPARE(states(part), QList<int>({2, 1, 0, 0}));

    // Away from the part's first question the card is held too.
    part->clickNumber(2);
    // From the part's second question, the card refuses even an unanswered number further on.
    QCOMPARE(takeNotice(), QStringLiteral("当前题型为不可回退,不能进入该题。"));
    window->on_btn_last_clicked();
    QCOMPARE(takeNotice(), QStringLiteral("当前题型为不可回退，不能返回上一题"));
    QVERIFY(chooseA(window));
    part->clickNumber(3);
    // The third number is refused because the question before it, the second, is not yet answered.
    QCOMPARE(takeNotice(), QStringLiteral("前面还有未答的题，不能进入该题!"));
    QCOMPARE(states(part), QList<int>({2, 1, 0, 0}));
    part->clickNumber(2);
    // Once the current question is answered, the card may step to the next number, and the state
    // moves from {2, 1, 0, 0} to {2, 2, 1, 0}.
    QCOMPARE(takeNotice(), QString());
    QCOMPARE(states(part), QList<int>({2, 2, 1, 0}));
    delete window;
}

void TestExamMoves::partEntryRefused()
{
    Session session;
    // Two parts of two questions each: types 1 and 2.
    QVERIFY(session.open(ExamBankSql().singles(1, 2).singles(2, 2).text()));
    QPointer<NewTalkExamForm> window = openPaper({{1, 2}, {2, 2}});
    const QList<NewTalkExamCell *> card = sections(window);
    QCOMPARE(card.size(), 2);
    // The expected notice names the current and the next part, using the "第<type>类" names
    // openPaper gives.
    const QString notice = QStringLiteral("当前题型[第1类]还有未答完的题，不能进入[第2类]！");

    // A card click on the next part and the next button at the part's end.
    card.at(1)->clickNumber(0);
    QCOMPARE(takeNotice(), notice);
    QCOMPARE(states(card.at(1)), QList<int>({0, 0}));
    QVERIFY(chooseA(window));
    window->on_btn_next_clicked();
    // The first question is answered; the second is now current.
    QCOMPARE(states(card.at(0)), QList<int>({2, 1}));
    // At the part's last, unanswered question, the next button gives the same notice and opens no
    // entry confirmation.
    window->on_btn_next_clicked();
    QCOMPARE(takeNotice(), notice);
    QVERIFY(visible<QuestionTypeTipDialog2>().isEmpty());
    delete window;
}

void TestExamMoves::partEntryConfirmed()
{
    Session session;
    QVERIFY(session.open(ExamBankSql().singles(1, 2).singles(2, 2).text()));
    QPointer<NewTalkExamForm> window = openPaper({{1, 2}, {2, 2}});
    const QList<NewTalkExamCell *> card = sections(window);
    // Both of part 1's questions are answered before the next button is used at its end.
    QVERIFY(chooseA(window));
    window->on_btn_next_clicked();
    QVERIFY(chooseA(window));
    window->on_btn_next_clicked();
    // A complete part raises no notice; the entry confirmation appears instead.
    QCOMPARE(takeNotice(), QString());

    // Cancel stays on the last question of the part.
    QList<QuestionTypeTipDialog2 *> asks = visible<QuestionTypeTipDialog2>();
    QCOMPARE(asks.size(), 1);
    // The confirmation carries the next part's description, "说明2".
    QVERIFY(contentOf(asks.first()).contains(QStringLiteral("说明2")));
    QVERIFY(DialogAnswerer::clickButton(asks.first(), QStringLiteral("btn_cancel")));
    QCOMPARE(states(card.at(0)), QList<int>({2, 1}));
    QCOMPARE(states(card.at(1)), QList<int>({0, 0}));

    // A second press of next at the end of the part asks again.
    window->on_btn_next_clicked();
    asks = visible<QuestionTypeTipDialog2>();
    QCOMPARE(asks.size(), 1);
    QVERIFY(DialogAnswerer::clickButton(asks.first(), QStringLiteral("btn_confirm")));
    // Both questions of part 1 are answered; part 2's first question is current.
    QCOMPARE(states(card.at(0)), QList<int>({2, 2}));
    QCOMPARE(states(card.at(1)), QList<int>({1, 0}));

    // The earlier part is closed, by the card and by the previous button.
    card.at(0)->clickNumber(0);
    QCOMPARE(takeNotice(), QStringLiteral("不可返回上一题型。"));
    window->on_btn_last_clicked();
    QCOMPARE(takeNotice(), QStringLiteral("不可返回上一题型。"));
    QCOMPARE(states(card.at(1)), QList<int>({1, 0}));
    // Moving forward inside the new part is still allowed.
    window->on_btn_next_clicked();
    QCOMPARE(states(card.at(1)), QList<int>({0, 1}));
    delete window;
}

// Each row lists the keys pressed in the entry confirmation and whether they should enter the next
// part.
void TestExamMoves::partEntryByKeys_data()
{
    QTest::addColumn<QList<int>>("keys");
    QTest::addColumn<bool>("entered");
    QTest::newRow("Enter") << QList<int>{Qt::Key_Return} << true;
    QTest::newRow("Space") << QList<int>{Qt::Key_Space} << true;
    // After Tab, Enter or Space must not enter the part. Esc must not enter it either.
    QTest::newRow("Tab, Enter") << QList<int>{Qt::Key_Tab, Qt::Key_Return} << false;
    QTest::newRow("Tab, Space") << QList<int>{Qt::Key_Tab, Qt::Key_Space} << false;
    QTest::newRow("Esc") << QList<int>{Qt::Key_Escape} << false;
}

// The keyboard alone goes past the first part: → asks, the keys answer; a
// cancelled question comes back with the next →.
void TestExamMoves::partEntryByKeys()
{
    QFETCH(QList<int>, keys);
    QFETCH(bool, entered);
    Session session;
    QVERIFY(session.open(ExamBankSql().singles(1, 1).singles(2, 2).text()));
    QPointer<NewTalkExamForm> window = openPaper({{1, 1}, {2, 2}});
    const QList<NewTalkExamCell *> card = sections(window);
    QVERIFY(chooseA(window));
    // At most two confirmations: the first answered with the row's keys, the second always with
    // Return.
    for (int ask = 0; ask < 2; ++ask) {
        pressKey(window, Qt::Key_Right);
        // The confirmation is awaited for up to 20 seconds and must be active before keys are sent
        // to it.
        QuestionTypeTipDialog2 *dialog = shownWindow<QuestionTypeTipDialog2>(20000);
        QVERIFY(dialog);
        QVERIFY(QTest::qWaitForWindowActive(dialog));
        // The first round uses the row's keys; the second uses Return, which the "Enter" row shows
        // enters the part.
        for (const int key : ask == 0 ? keys : QList<int>{Qt::Key_Return})
            pressKey(dialog, Qt::Key(key));
        QVERIFY(visible<QuestionTypeTipDialog2>().isEmpty());
        QCOMPARE(takeNotice(), QString());
        // After the first round, the rows that do not enter expect part 2 untouched, {0, 0}. Every
        // other case expects its first question current.
        QCOMPARE(states(card.at(1)), ask == 0 && !entered ? QList<int>({0, 0}) : QList<int>({1, 0}));
        // Stops once part 2 has been entered, so rows that enter on the first round never press →
        // again.
        if (states(card.at(1)).first() == 1)
            break;
        // The confirmation took focus, so the window is activated again before the next → press.
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window));
    }
    // Whatever the keys, the first part's one question ends up answered and left.
    QCOMPARE(states(card.at(0)), QList<int>({2}));
    delete window;
}

// The paper's description, the first thing the exam shows, answers Enter.
void TestExamMoves::paperDescriptionByKeys()
{
    Session session;
    QVERIFY(session.open(ExamBankSql().singles(1, 2).text()));
    // Built by hand instead of through openPaper, because openPaper would close the description
    // dialog that this test presses keys in.
    QPointer<NewTalkExamForm> window = new NewTalkExamForm;
    window->show();
    auto *part = new ExamSection;
    part->queTypeId = 1;
    part->count = 2;
    part->name = QStringLiteral("第1类");
    // The part is passed inline and freed just after the call.
    window->startSimulatedExam({part});
    delete part;
    QuestionTypeTipDialog *paper = shownWindow<QuestionTypeTipDialog>(loadWait);
    QVERIFY(paper);
    QVERIFY(QTest::qWaitForWindowActive(paper));
    // The first Return leaves the dialog visible; only the second one closes it.
    pressKey(paper, Qt::Key_Return);
    QVERIFY(paper->isVisible());
    pressKey(paper, Qt::Key_Return);
    QVERIFY(visible<QuestionTypeTipDialog>().isEmpty());
    // No modal dialog may remain once the description is gone; otherwise the exam window would not
    // get input.
    QVERIFY(!QApplication::activeModalWidget());
    delete window;
}

void TestExamMoves::submitListsUnanswered()
{
    Session session;
    QVERIFY(session.open(ExamBankSql().singles(1, 3).text()));
    QPointer<NewTalkExamForm> window = openPaper({{1, 3}});
    NewTalkExamCell *section = sections(window).first();
    QVERIFY(chooseA(window));
    // From the answered first question, the card jumps to the third, leaving the second unanswered
    // behind.
    section->clickNumber(2);

    // The unanswered current question is listed too; cancel changes nothing.
    QTest::keyClick(window, Qt::Key_4);
    QTRY_COMPARE_WITH_TIMEOUT(visible<QuestionTypeTipDialog3>().size(), 1, 20000);
    QuestionTypeTipDialog3 *ask = visible<QuestionTypeTipDialog3>().first();
    // Every number is followed by ", ", so two unanswered questions read "[2, 3, 项]". The current
    // question, 3, is listed as well.
    QCOMPARE(contentOf(ask), QStringLiteral("您有[2, 3, 项]没有选择答案.确定要提交试卷吗?"));
    QCOMPARE(states(section), QList<int>({2, 0, 1}));
    QVERIFY(DialogAnswerer::clickButton(ask, QStringLiteral("btn_cancel")));
    // Cancelling changes no states and produces no result box.
    QCOMPARE(states(section), QList<int>({2, 0, 1}));
    QVERIFY(visible<QuestionTypeTipDialog4>().isEmpty());
    delete window;
}

void TestExamMoves::submitQuestionInView_data()
{
    QTest::addColumn<bool>("atLimit");
    QTest::newRow("submitted at once") << false;
    QTest::newRow("time limit") << true;
}

void TestExamMoves::submitQuestionInView()
{
    QFETCH(bool, atLimit);
    // A fresh man-machine paper 2 lists every one of its 104 numbers.
    Session session;
    // 60 single questions, ten groups of two and eight groups of three make 60 + 20 + 24 = 104
    // numbers.
    QVERIFY(session.open(ExamBankSql()
                             .singles(1, 60)
                             .groups(7, QVector<int>(10, 2).toList())
                             .groups(4, QVector<int>(8, 3).toList())
                             .text()));
    auto *created = new NewTalkExamForm;
    created->show();
    created->startManMachineExam(2);
    QPointer<NewTalkExamForm> window = awaitPaper(created);
    // The time-limit row drives the window's timer slot by hand, 5400 times, instead of waiting in
    // real time.
    if (atLimit) {
        for (int i = 0; i < 5400; ++i)
            window->receiveTimeOut();
    } else {
        QTest::keyClick(window, Qt::Key_4);
    }
    QTRY_COMPARE_WITH_TIMEOUT(visible<QuestionTypeTipDialog3>().size(), 1, 20000);
    QuestionTypeTipDialog3 *ask = visible<QuestionTypeTipDialog3>().first();
    QVERIFY(QTest::qWaitForWindowExposed(ask));
    // Numbers count groups as well: 60 singles and 10 pairs reach 70, and the eighth triple is
    // group 78, so its last question reads "78.3".
    const QString last = sections(window).last()->lastNumberText();
    QCOMPARE(last, QStringLiteral("78.3"));
    QVERIFY(contentOf(ask).startsWith(QStringLiteral("您有[1, 2, 3, ")));
    QVERIFY(contentOf(ask).endsWith(last + QStringLiteral(", 项]没有选择答案.确定要提交试卷吗?")));

    // The question lies whole inside the dialog, under nothing.
    auto *question = ask->findChild<QLabel *>(QStringLiteral("question"));
    QVERIFY(question);
    QCOMPARE(question->text(), QStringLiteral("确定要提交试卷吗?"));
    QVERIFY(question->isVisible());
    // The question label's rectangle in dialog coordinates, for the containment and overlap checks
    // below.
    const QRect questionArea(question->mapTo(ask, QPoint(0, 0)), question->size());
    QVERIFY(ask->rect().contains(questionArea));
    // The label must be at least as tall as its wrapped text needs, so no line is cut off.
    QVERIFY(question->height() >= question->heightForWidth(question->width()));
    auto *list = ask->findChild<QScrollArea *>();
    QVERIFY(list);
    // Neither the number list nor either button may cover the question.
    for (QWidget *other : QList<QWidget *>{list, ask->findChild<QWidget *>(QStringLiteral("btn_confirm")),
                                           ask->findChild<QWidget *>(QStringLiteral("btn_cancel"))}) {
        const QRect otherArea(other->mapTo(ask, QPoint(0, 0)), other->size());
        QVERIFY2(!otherArea.intersects(questionArea), qPrintable(other->objectName()));
    }

    // The numbers scroll down to the last one.
    auto *content = ask->findChild<QLabel *>(QStringLiteral("content"));
    // The content label must also be tall enough for its wrapped text, or the list would end
    // before the last number.
    QVERIFY(content->height() >= content->heightForWidth(content->width()));
    QScrollBar *bar = list->verticalScrollBar();
    QVERIFY(bar->isVisible());
    QVERIFY(bar->maximum() > 0);
    // End on the scroll bar moves it to its maximum.
    QTest::keyClick(bar, Qt::Key_End);
    QCOMPARE(bar->value(), bar->maximum());
    // The bottom of the content label, in viewport coordinates; it must lie inside the viewport
    // once scrolled to the end.
    const QPoint end = content->mapTo(list->viewport(), QPoint(0, content->height()));
    QVERIFY(end.y() <= list->viewport()->height());
    delete window;
}

void TestExamMoves::gradingOnce()
{
    Session session;
    QVERIFY(session.open(ExamBankSql().singles(1, 2).text()));
    QPointer<NewTalkExamForm> window = openPaper({{1, 2}});
    // The record count is read before the exam, so the test can check that grading adds exactly
    // one.
    const int before = examRecords();
    QVERIFY(before >= 0);
    QVERIFY(chooseA(window));
    // One of two questions answered shows as "已答：1题" in the header.
    QCOMPARE(window->findChild<QLabel *>(QStringLiteral("label_question_count"))->text(),
             QStringLiteral("试题总数：2题      已答：1题"));
    window->on_btn_next_clicked();
    QVERIFY(chooseA(window));

    // The last question's next button submits; the limit's confirmation
    // may be open beside the user's.
    window->on_btn_next_clicked();
    window->on_btn_submit_clicked();
    const QList<QuestionTypeTipDialog3 *> asks = visible<QuestionTypeTipDialog3>();
    // Two confirmations are expected, and the first one has the plain text because every question
    // is answered.
    QCOMPARE(asks.size(), 2);
    QCOMPARE(contentOf(asks.first()), QStringLiteral("您确定要提交试卷吗?"));
    // Both are confirmed, but grading happens only once: one result box and one new record.
    for (QuestionTypeTipDialog3 *ask : asks)
        QVERIFY(DialogAnswerer::clickButton(ask, QStringLiteral("btn_confirm")));

    const QList<QuestionTypeTipDialog4 *> results = visible<QuestionTypeTipDialog4>();
    QCOMPARE(results.size(), 1);
    QCOMPARE(contentOf(results.first()), QStringLiteral("本次共[2]题\n正确: 2题  错误: 0题  未答: 0题"));
    QCOMPARE(examRecords(), before + 1);
    // After grading, the legend beside the card switches to the image set here.
    auto *legend = window->findChild<QWidget *>(QStringLiteral("cardWidget"))->findChild<QLabel *>(QStringLiteral("label"));
    QCOMPARE(legend->styleSheet(), QStringLiteral("border-image: url(:/machine/images/machine/ic_card_status2.png);"));
    // Both questions are right, so both buttons read 2.
    QCOMPARE(states(sections(window).first()), QList<int>({2, 2}));

    // A second submission only says so. The answerer starts watching only
    // now: a slow activation must not use up its time.
    closeAll<QuestionTypeTipDialog4>();
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window));
    QString aboutText;
    // The answerer is created only after the window is active again, so a slow activation does not
    // use up its waiting time.
    DialogAnswerer answerer([&](QWidget *dialog) {
        auto *box = qobject_cast<QMessageBox *>(dialog);
        QVERIFY(box);
        // Title and text are joined with '|', so both are checked in one comparison.
        aboutText = box->windowTitle() + QLatin1Char('|') + box->text();
        box->accept();
    });
    // A second submission by key 4 shows only the "already submitted" message; no new record is
    // written.
    QTest::keyClick(window, Qt::Key_4);
    QVERIFY(answerer.wait());
    QCOMPARE(aboutText, QStringLiteral("提示|您已经提交过了。"));
    QCOMPARE(examRecords(), before + 1);

    // After submission moves are free.
    window->on_btn_last_clicked();
    // Once submitted, the previous button is no longer held by the part rules.
    QCOMPARE(takeNotice(), QString());
    delete window;
}

void TestExamMoves::gradedAnswer()
{
    Session session;
    // Three type-1 questions and one type-2 question make four numbers, and only the first gets an
    // answer.
    QVERIFY(session.open(ExamBankSql().singles(1, 3).singles(2, 1).text()));
    QPointer<NewTalkExamForm> window = openPaper({{1, 3}, {2, 1}});
    QVERIFY(chooseA(window));
    window->on_btn_submit_clicked();
    QuestionTypeTipDialog3 *ask = visible<QuestionTypeTipDialog3>().value(0);
    QVERIFY(ask);
    // The unanswered questions across both parts are listed, part 2's question included.
    QCOMPARE(contentOf(ask), QStringLiteral("您有[2, 3, 4, 项]没有选择答案.确定要提交试卷吗?"));
    const QString result = confirmSubmission(ask);
    QCOMPARE(result, QStringLiteral("本次共[4]题\n正确: 1题  错误: 0题  未答: 3题"));
    const QList<NewTalkExamCell *> card = sections(window);
    // Right reads 2 and unanswered reads 0. The later part's question stays 0.
    QCOMPARE(states(card.at(0)), QList<int>({2, 0, 0}));
    QCOMPARE(states(card.at(1)), QList<int>({0}));
    // A submitted paper enters any part without asking.
    card.at(1)->clickNumber(0);
    QCOMPARE(takeNotice(), QString());
    QVERIFY(visible<QuestionTypeTipDialog2>().isEmpty());
    delete window;
}

void TestExamMoves::multipleChoiceRule()
{
    Session session;
    // Type 6 is the multiple-choice type here; exactly one option chosen blocks every move.
    QVERIFY(session.open(ExamBankSql().singles(6, 3).text()));
    QPointer<NewTalkExamForm> window = openPaper({{6, 3}});
    NewTalkExamCell *section = sections(window).first();
    const QString forward = QStringLiteral("当前题型为多选题，必须选择两个及以上或者不选才能进入下一题。");

    // None chosen: every move passes.
    window->on_btn_next_clicked();
    QCOMPARE(takeNotice(), QString());
    QCOMPARE(states(section), QList<int>({0, 1, 0}));

    // One chosen: next, previous and a card click are refused.
    QVERIFY(chooseRow(window, 0));
    window->on_btn_next_clicked();
    QCOMPARE(takeNotice(), forward);
    window->on_btn_last_clicked();
    QCOMPARE(takeNotice(), QStringLiteral("当前题型为多选题，必须选择两个及以上或者不选才能进入上一题。"));
    // A card click is refused with the next-question notice.
    section->clickNumber(0);
    QCOMPARE(takeNotice(), forward);
    QCOMPARE(states(section), QList<int>({0, 1, 0}));

    // Two chosen: it may be left.
    QVERIFY(chooseRow(window, 1));
    window->on_btn_last_clicked();
    QCOMPARE(takeNotice(), QString());
    QCOMPARE(states(section), QList<int>({1, 2, 0}));
    delete window;
}

void TestExamMoves::trueFalsePartCanBeLeft()
{
    // A true/false answer counts: its part can be left and it is graded.
    Session session;
    // Two type-11 true/false questions followed by one choice question make two parts.
    QVERIFY(session.open(ExamBankSql().singles(11, 2).singles(1, 1).text()));
    QPointer<NewTalkExamForm> window = openPaper({{11, 2}, {1, 1}});
    const QList<NewTalkExamCell *> card = sections(window);
    // Each judgement must register as an answer; otherwise the part could not be left.
    QVERIFY(chooseJudgement(window));
    window->on_btn_next_clicked();
    QVERIFY(chooseJudgement(window));
    window->on_btn_next_clicked();
    QCOMPARE(takeNotice(), QString());
    const QList<QuestionTypeTipDialog2 *> asks = visible<QuestionTypeTipDialog2>();
    QCOMPARE(asks.size(), 1);
    QVERIFY(DialogAnswerer::clickButton(asks.first(), QStringLiteral("btn_confirm")));
    // Part 2's question is current once the entry is confirmed.
    QCOMPARE(states(card.at(1)), QList<int>({1}));

    window->on_btn_submit_clicked();
    QuestionTypeTipDialog3 *ask = visible<QuestionTypeTipDialog3>().value(0);
    QVERIFY(ask);
    // Both judgements are graded right or wrong; the last question is not answered.
    const QString text = confirmSubmission(ask);
    QVERIFY2(text.endsWith(QStringLiteral("未答: 1题")), qPrintable(text));
    // Each true/false question is graded right (2) or wrong (1), never unanswered (0).
    for (int state : states(card.at(0)))
        QVERIFY(state == 1 || state == 2);
    delete window;
}

void TestExamMoves::predictionAnswersStayInPaper()
{
    // A practice question shares its id with the paper's true/false question.
    Session session;
    // A prediction paper of a true/false group and a choice group, plus a practice question 100000
    // of type 11 in the practice tables.
    QVERIFY(session.open(ExamBankSql()
                             .paper(1)
                             .paperGroups(1, 11, {1})
                             .paperGroups(1, 1, {1})
                             .raw(QStringLiteral(
                                 "INSERT INTO tCateList (cateListId, cateId, queTypeId, publicQueText, ord) "
                                 "VALUES (5000, 1, 11, '', 5000);\n"
                                 "INSERT INTO tQue (queId, cateListId, queText, answer, prompt, IsDel, ord) "
                                 "VALUES (100000, 5000, '同号', 'A', '', '0', 1);"))
                             .text()));
    // Snapshots of the practice tables, the paper's table and the answer log; the paper must leave
    // all three as they were.
    const QStringList tables = {QStringLiteral("tQue"), QStringLiteral("ytQue"), QStringLiteral("tQueLog")};
    QList<QStringList> before;
    for (const QString &table : tables)
        before << tableRows(table);
    const int records = examRecords();

    auto *created = new NewTalkExamForm;
    created->show();
    // Starts prediction paper 1; the test does not rely on the meaning of the second argument.
    created->startPredictionPaper(1, 2);
    QPointer<NewTalkExamForm> window = awaitPaper(created);
    QCOMPARE(sections(window).size(), 2);
    // The paper orders its parts itself: answer whichever kind is shown.
    const auto answerShown = [&] {
        auto *view = window->findChild<ScrollAreaCellForm *>(QStringLiteral("widget_cellform"));
        bool choice = false;
        for (QuestionAnswerCellForm *row : view->findChildren<QuestionAnswerCellForm *>())
            choice = choice || row->isVisible();
        return choice ? chooseA(window) : chooseJudgement(window);
    };
    QVERIFY(answerShown());
    // The first part is finished, so the next button asks to enter the second.
    window->on_btn_next_clicked();
    QList<QuestionTypeTipDialog2 *> asks = visible<QuestionTypeTipDialog2>();
    QCOMPARE(asks.size(), 1);
    QVERIFY(DialogAnswerer::clickButton(asks.first(), QStringLiteral("btn_confirm")));
    QVERIFY(answerShown());
    // The last question is answered, so the next button asks to submit, with the plain text.
    window->on_btn_next_clicked();
    QuestionTypeTipDialog3 *ask = visible<QuestionTypeTipDialog3>().value(0);
    QVERIFY(ask);
    QCOMPARE(contentOf(ask), QStringLiteral("您确定要提交试卷吗?"));
    const QString result = confirmSubmission(ask);
    QVERIFY2(result.endsWith(QStringLiteral("未答: 0题")), qPrintable(result));

    // Every snapshot is compared row by row; a change in any table fails here.
    for (int i = 0; i < tables.size(); ++i)
        QCOMPARE(tableRows(tables.at(i)), before.at(i));
    // A prediction paper adds no exam record.
    QCOMPARE(examRecords(), records);
    delete window;
}

void TestExamMoves::grading_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("answer");
    // Each step is a string the step() helper performs: a row click, a combo index, a judgement,
    // typed text or erased characters.
    QTest::addColumn<QStringList>("steps"); // user steps, in order (see step())
    QTest::addColumn<int>("graded");        // 1 right, 2 wrong, 0 not answered
    // rows({1}) clicks the second option, B, which matches the stored answer B.
    QTest::newRow("1 right") << 1 << "B" << rows({1}) << 1;
    QTest::newRow("1 wrong") << 1 << "B" << rows({0}) << 2;
    QTest::newRow("1 none") << 1 << "B" << rows({}) << 0;
    QTest::newRow("2 right") << 2 << "C" << rows({2}) << 1;
    QTest::newRow("2 wrong") << 2 << "C" << rows({3}) << 2;
    QTest::newRow("2 none") << 2 << "C" << rows({}) << 0;
    QTest::newRow("3 right") << 3 << "D" << rows({3}) << 1;
    QTest::newRow("3 wrong") << 3 << "D" << rows({0}) << 2;
    QTest::newRow("4 right") << 4 << "E" << rows({4}) << 1;
    QTest::newRow("4 wrong") << 4 << "E" << rows({1}) << 2;
    // The order of clicks does not matter: D, A, B reads as the stored ABD.
    QTest::newRow("6 DAB right") << 6 << "ABD" << rows({3, 0, 1}) << 1;
    QTest::newRow("6 AB wrong") << 6 << "ABD" << rows({0, 1}) << 2;
    QTest::newRow("6 ABDE wrong") << 6 << "ABD" << rows({0, 1, 3, 4}) << 2;
    // Clicking A twice leaves nothing chosen, so the question counts as unanswered.
    QTest::newRow("6 A twice none") << 6 << "ABD" << rows({0, 0}) << 0;
    QTest::newRow("6 spaced right") << 6 << "A B D" << rows({0, 1, 3}) << 1;
    // Options of type 7 come from a combo box whose index 0 is the placeholder, so index 3 is C.
    QTest::newRow("7 right") << 7 << "C" << QStringList{"combo:3"} << 1;
    QTest::newRow("7 wrong") << 7 << "C" << QStringList{"combo:1"} << 2;
    // Going back to index 0 clears the answer.
    QTest::newRow("7 back to the placeholder") << 7 << "C" << QStringList{"combo:3", "combo:0"} << 0;
    // Stored letters read as letters only, in upper case and letter order.
    QTest::newRow("1 stored in lower case") << 1 << "b" << rows({1}) << 1;
    QTest::newRow("6 stored with a comma") << 6 << "A, D" << rows({3, 0}) << 1;
    // "d,b a" read as letters, upper-cased and sorted, is ABD, which the clicks on A, B and D
    // match.
    QTest::newRow("6 stored out of order") << 6 << "d,b a" << rows({0, 1, 3}) << 1;
    QTest::newRow("7 stored with a blank") << 7 << "C " << QStringList{"combo:3"} << 1;
    QTest::newRow("7 stored in lower case") << 7 << "c" << QStringList{"combo:3"} << 1;
    // judge:1 picks the second option, which the stored B names.
    QTest::newRow("11 right") << 11 << "B" << QStringList{"judge:1"} << 1;
    QTest::newRow("11 wrong") << 11 << "B" << QStringList{"judge:0"} << 2;
    QTest::newRow("11 changed to right") << 11 << "B" << QStringList{"judge:0", "judge:1"} << 1;
    QTest::newRow("11 none") << 11 << "B" << QStringList() << 0;
    // A true/false answer read as letters are, or by its option's text.
    QTest::newRow("11 stored in lower case") << 11 << "b" << QStringList{"judge:1"} << 1;
    QTest::newRow("11 stored in lower case, other chosen") << 11 << "b" << QStringList{"judge:0"} << 2;
    QTest::newRow("11 stored full-width") << 11 << "Ｂ" << QStringList{"judge:1"} << 1;
    QTest::newRow("11 stored with a blank") << 11 << "B " << QStringList{"judge:1"} << 1;
    // "项B" is the text grading() gives option B, so a stored option text grades like its letter.
    QTest::newRow("11 stored as its option's text") << 11 << "项B" << QStringList{"judge:1"} << 1;
    // Free text is right when it reads as the stored answer.
    QTest::newRow("10 stored answer typed") << 10 << "abc" << QStringList{"type:abc"} << 1;
    QTest::newRow("10 with blanks and capitals") << 10 << "a bc" << QStringList{"type:  A   BC "} << 1;
    QTest::newRow("10 one letter changed") << 10 << "abc" << QStringList{"type:abd"} << 2;
    QTest::newRow("10 empty") << 10 << "abc" << QStringList() << 0;
    QTest::newRow("10 typed and erased") << 10 << "abc" << QStringList{"type:ab", "erase:2"} << 0;
    // Several blanks, typed in order with any separator a user types.
    const QStringList separators = {",", "，", "、", ";", "；", " ", "\u3000"};
    for (const QString &separator : separators)
        QTest::newRow(qPrintable(QStringLiteral("10 two blanks, \"%1\"").arg(separator)))
            << 10 << "ab||cd" << QStringList{QStringLiteral("type:ab%1cd").arg(separator)} << 1;
    QTest::newRow("10 two blanks stored with a full-width blank") << 10 << "ab\u3000cd" << QStringList{"type:ab,cd"} << 1;
    // Mixed separators in one answer still split into the three stored blanks.
    QTest::newRow("10 three blanks") << 10 << "ab||cd||ef" << QStringList{"type:ab, cd；ef"} << 1;
    QTest::newRow("10 a part missing") << 10 << "ab||cd" << QStringList{"type:ab"} << 2;
    QTest::newRow("10 parts swapped") << 10 << "ab||cd" << QStringList{"type:cd,ab"} << 2;
    // Blanks, commas and a final full stop as written or not; not a point.
    QTest::newRow("10 blank left out") << 10 << "维生素 B12" << QStringList{"type:维生素B12"} << 1;
    QTest::newRow("10 comma left out") << 10 << "10,000" << QStringList{"type:10000"} << 1;
    QTest::newRow("10 final full stop left out") << 10 << "呼气。" << QStringList{"type:呼气"} << 1;
    // A comma inside a decimal is not read as a point, so "0,70" is wrong for "0.70".
    QTest::newRow("10 decimal comma") << 10 << "0.70" << QStringList{"type:0,70"} << 2;
    QTest::newRow("10 ions swapped") << 10 << "Na+, K+-ATP酶" << QStringList{"type:K+,Na+-ATP酶"} << 2;
    // Same value, sign and term written another way; numbers kept apart.
    QTest::newRow("10 Roman numeral in letters") << 10 << "Ⅳ" << QStringList{"type:IV"} << 1;
    QTest::newRow("10 decimal by value") << 10 << "0.70" << QStringList{"type:0.7"} << 1;
    QTest::newRow("10 subscript on the line") << 10 << "PaCO₂" << QStringList{"type:PaCO2"} << 1;
    QTest::newRow("10 degrees in two signs") << 10 << "37℃" << QStringList{"type:37°C"} << 1;
    QTest::newRow("10 ratio sign as a colon") << 10 << "2∶1" << QStringList{"type:2:1"} << 1;
    QTest::newRow("10 range sign") << 10 << "60~100" << QStringList{"type:60-100"} << 1;
    QTest::newRow("10 digits of a name parted") << 10 << "维生素B12" << QStringList{"type:维生素B1、2"} << 2;
    QTest::newRow("10 two numbers run together") << 10 << "2,3-DPG" << QStringList{"type:23-DPG"} << 2;
    // A full-width blank between two numbers parts two blanks; typing them run together as "410"
    // is wrong.
    QTest::newRow("10 numbered blanks run together") << 10 << "4\u300010" << QStringList{"type:410"} << 2;
    QTest::newRow("12 typed") << 12 << "abc" << QStringList{"type:other"} << 2;
    QTest::newRow("12 empty") << 12 << "abc" << QStringList() << 0;
    QTest::newRow("12 stored answer typed") << 12 << "abc" << QStringList{"type:abc"} << 1;
    QTest::newRow("14 stored answer typed") << 14 << "abc" << QStringList{"type:abc"} << 1;
    // The last typed text counts: "abx", with one character erased and "c" added, gives "abc".
    QTest::newRow("16 stored answer retyped") << 16 << "abc" << QStringList{"type:abx", "erase:1", "type:c"} << 1;
    QTest::newRow("14 empty") << 14 << "abc" << QStringList() << 0;
    QTest::newRow("16 typed") << 16 << "abc" << QStringList{"type:x"} << 2;
    QTest::newRow("16 empty") << 16 << "abc" << QStringList() << 0;
}

void TestExamMoves::grading()
{
    QFETCH(int, type);
    QFETCH(QString, answer);
    QFETCH(QStringList, steps);
    QFETCH(int, graded);

    // Types 10, 12, 14 and 16 are given names here. Each row's one question has the given type and
    // stored answer.
    QString sql = QStringLiteral("INSERT INTO tQueType (queTypeId, queTypeName, memo) VALUES "
                                 "(10, '填空题', ''), (12, '简答题', ''), (14, '病例分析题', ''), (16, '论述题', '');\n"
                                 "INSERT INTO tCateList (cateListId, cateId, queTypeId, publicQueText, ord) "
                                 "VALUES (7000, 1, %1, '', 7000);\n"
                                 "INSERT INTO tQue (queId, cateListId, queText, answer, prompt, IsDel, ord) "
                                 "VALUES (700000, 7000, '五选', '%2', '', '0', 1);\n")
                      .arg(type)
                      .arg(answer);
    // Five options, A to E, each with the text "项<letter>", which the option-text row relies on.
    for (const char letter : {'A', 'B', 'C', 'D', 'E'})
        sql += QStringLiteral("INSERT INTO tQueOpt (optName, optText, queId) VALUES ('%1', '项%1', 700000);\n")
                   .arg(QLatin1Char(letter));
    Session session;
    QVERIFY(session.open(ExamBankSql().raw(sql).text()));
    // A failed check leaves no paper (nor its report) behind for the next row.
    const std::unique_ptr<NewTalkExamForm> window(openPaper({{type, 1}}));
    for (const QString &action : steps)
        QVERIFY2(step(window.get(), action), qPrintable(action));
    window->on_btn_submit_clicked();
    QuestionTypeTipDialog3 *ask = visible<QuestionTypeTipDialog3>().value(0);
    QVERIFY(ask);
    const QString number = sections(window.get()).first()->firstNumberText();
    // An unanswered question is listed by its own number; an answered one gives the plain
    // confirmation.
    QCOMPARE(contentOf(ask), graded == 0 ? QStringLiteral("您有[%1, 项]没有选择答案.确定要提交试卷吗?").arg(number)
                                         : QStringLiteral("您确定要提交试卷吗?"));
    const QString result = confirmSubmission(ask);
    // Exactly one of right, wrong and none is 1, so each count line holds two zeros and a single
    // 1.
    const int right = graded == 1;
    const int wrong = graded == 2;
    const int none = graded == 0;
    QCOMPARE(result, QStringLiteral("本次共[1]题\n正确: %1题  错误: %2题  未答: %3题")
                                    .arg(right).arg(wrong).arg(none));
    QCOMPARE(reportCounts(), QStringLiteral("\t总题：1题  正确：%1题  错误：<font color=\"#FF0000\">%2</font>题 "
                                            "未做:<font color=\"#FF0000\">%3</font>题  ")
                                 .arg(right).arg(wrong).arg(none));
    // The index is the graded value. For example, "1 wrong" has graded 2, so card[2] = 1, the
    // wrong state.
    const int card[] = {0, 2, 1}; // graded state → button state
    QCOMPARE(states(sections(window.get()).first()), QList<int>({card[graded]}));
    // Total 1, then right, then unanswered. A wrong answer gives "1/0/0".
    QCOMPARE(savedCounts(), QStringLiteral("1/%1/%2").arg(right).arg(none));
}

void TestExamMoves::resultBoxTellsARecordNotKept_data()
{
    QTest::addColumn<QString>("damagedTable");
    QTest::addColumn<bool>("kept");
    // An empty name builds an intact bank; "ConfigTable" damages the exam records table.
    QTest::newRow("record kept") << "" << true;
    QTest::newRow("exam records damaged") << "ConfigTable" << false;
}

void TestExamMoves::resultBoxTellsARecordNotKept()
{
    QFETCH(QString, damagedTable);
    QFETCH(bool, kept);
    Session session;
    session.damagedTable = damagedTable;
    QVERIFY(session.open(ExamBankSql().singles(1, 1).text()));
    // The count is read only for the intact bank; the damaged row never compares it.
    const int recordsBefore = kept ? examRecords() : -1;
    // The spy must be attached before submission, on the store instance Session opened.
    QSignalSpy notKept(SqliteClass::instance(), &SqliteClass::sendNotKept);
    QPointer<NewTalkExamForm> window = openPaper({{1, 1}});
    QVERIFY(chooseA(window));
    window->on_btn_submit_clicked();
    QuestionTypeTipDialog3 *ask = visible<QuestionTypeTipDialog3>().value(0);
    QVERIFY(ask);
    const QString result = confirmSubmission(ask);
    QVERIFY2(result.startsWith(QStringLiteral("本次共[1]题\n正确: ")), qPrintable(result));
    // The box says what became of the record; the main window offers the ways out.
    QCOMPARE(result.endsWith(notKeptLine), !kept);
    QCOMPARE(notKept.size(), kept ? 0 : 1);
    if (kept)
        QCOMPARE(examRecords(), recordsBefore + 1);
    else
        QVERIFY2(notKept.first().first().toString().contains(QStringLiteral("malformed")),
                 qPrintable(notKept.first().first().toString()));
    delete window;
}

void TestExamMoves::unsavedRecordSavedLater_data()
{
    QTest::addColumn<bool>("byClosing"); // else by 交卷 again
    QTest::newRow("交卷 again") << false;
    QTest::newRow("closing the window") << true;
}

// The record the bank did not take at the submission stays with the window
// and is saved once the other program let go, for the past exams to list;
// the user hears that it is kept.
void TestExamMoves::unsavedRecordSavedLater()
{
    QFETCH(bool, byClosing);
    Session session;
    QVERIFY(session.open(ExamBankSql().singles(1, 1).text()));
    // The main window's notice of a write not kept.
    DamagedBankOffer offer;
    // The offer stands in for the main window's handling of a write that was not kept.
    connect(SqliteClass::instance(), &SqliteClass::sendNotKept, &offer, &DamagedBankOffer::receiveNotKept);
    QPointer<NewTalkExamForm> window = openPaper({{1, 1}});
    std::unique_ptr<SecondProgram> holder;
    const QString result = submitUnderTheLock(window, session, holder);
    QVERIFY2(result.endsWith(notKeptLine), qPrintable(result));
    const QString submitted = recordTimeNow();
    // It comes over the result box and takes the input: a box on top that
    // cannot be clicked would leave the user stuck.
    QTRY_VERIFY(qobject_cast<MyMessageBox *>(QApplication::activeModalWidget()));
    QWidget *notice = QApplication::activeModalWidget();
    QCOMPARE(notice->findChild<QLabel *>(QStringLiteral("label_message"))->text(),
             QStringLiteral("记录无法保存(题库正被其他程序使用),请关闭该程序后再试."));
    // pushButton_save closes the notice; input returns to the result box below it.
    QVERIFY(DialogAnswerer::clickButton(notice, QStringLiteral("pushButton_save")));
    QCOMPARE(QApplication::activeModalWidget(), visible<QuestionTypeTipDialog4>().value(0));
    closeAll<QuestionTypeTipDialog4>();
    // Ending the holder releases the bank; its exit code must be 0.
    QCOMPARE(holder->end(), 0);
    // Nothing is listed yet: the record has only been held by the window.
    QCOMPARE(listedSimulatedExams(), 0);
    // Saved in a later second, the record still tells when the exam was sat.
    QTRY_VERIFY(recordTimeNow() > submitted);
    if (byClosing) {
        window->close();
        QCOMPARE(waitNotice(), keptNotice);
        QVERIFY(visible<ChoiceDialog>().isEmpty());
        // Running the posted deferred deletes lets the closed window's deleteLater take effect, so
        // the QPointer goes null.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(window.isNull());
    } else {
        // "您已经提交过了。" in its own event loop would hold the test: closed.
        DialogAnswerer alreadySubmitted([](QWidget *box) {
            if (qobject_cast<QMessageBox *>(box))
                box->close();
        });
        QTest::mouseClick(window->findChild<QWidget *>(QStringLiteral("btn_submit")), Qt::LeftButton);
        QCOMPARE(waitNotice(), keptNotice);
        delete window;
    }
    QCOMPARE(listedSimulatedExams(), 1);
    QCOMPARE(savedCounts(), QStringLiteral("1/1/0"));
    // V1 holds the record's time, which must not be later than the submission second, proving the
    // record keeps when the exam was sat.
    QVERIFY2(lastRecord(QStringLiteral("V1")) <= submitted, qPrintable(lastRecord(QStringLiteral("V1"))));
}

void TestExamMoves::closeWithAnUnsavedRecordAsks_data()
{
    QTest::addColumn<bool>("closeAnyway");
    QTest::newRow("kept open, saved by 交卷") << false;
    QTest::newRow("closed anyway") << true;
}

// Closing the window while the bank still cannot take the record asks
// first: the record goes only on the user's word.
void TestExamMoves::closeWithAnUnsavedRecordAsks()
{
    QFETCH(bool, closeAnyway);
    Session session;
    QVERIFY(session.open(ExamBankSql().singles(1, 1).text()));
    QPointer<NewTalkExamForm> window = openPaper({{1, 1}});
    std::unique_ptr<SecondProgram> holder;
    // The holder still has the bank locked after this returns.
    const QString result = submitUnderTheLock(window, session, holder);
    QVERIFY2(result.endsWith(notKeptLine), qPrintable(result));
    closeAll<QuestionTypeTipDialog4>();
    window->close();
    // Closing asks through a ChoiceDialog, awaited for up to 5 seconds, instead of closing at
    // once.
    ChoiceDialog *question = shownWindow<ChoiceDialog>(5000);
    QVERIFY(question);
    QCOMPARE(question->findChild<QLabel *>(QStringLiteral("label_message"))->text(),
             QStringLiteral("考试记录未能保存,关闭后将丢失。\n确定要关闭吗？"));
    // Asking replaces any notice; no tip notice may be open beside it.
    QVERIFY(visible<QuestionTypeTipDialog5>().isEmpty());
    if (closeAnyway) {
        // pushButton_save closes anyway: the window is deleted, the record is lost and nothing is
        // listed.
        QVERIFY(DialogAnswerer::clickButton(question, QStringLiteral("pushButton_save")));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(window.isNull());
        QCOMPARE(holder->end(), 0);
        QCOMPARE(listedSimulatedExams(), 0);
        return;
    }
    // pushButton_save_2 keeps the window open, with its record still unsaved.
    QVERIFY(DialogAnswerer::clickButton(question, QStringLiteral("pushButton_save_2")));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(window && window->isVisible());
    // 交卷 while the other program still holds the bank says so.
    QTest::mouseClick(window->findChild<QWidget *>(QStringLiteral("btn_submit")), Qt::LeftButton);
    // The holder still has the bank locked, so 交卷 says the record is still not saved.
    QCOMPARE(waitNotice(), QStringLiteral("考试记录仍未能保存,可稍后再按“交卷”保存."));
    QCOMPARE(holder->end(), 0);
    QTest::mouseClick(window->findChild<QWidget *>(QStringLiteral("btn_submit")), Qt::LeftButton);
    QCOMPARE(waitNotice(), keptNotice);
    QCOMPARE(listedSimulatedExams(), 1);
    // Nothing left to lose: the window closes without a question.
    window->close();
    QVERIFY(visible<ChoiceDialog>().isEmpty());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(window.isNull());
}

void TestExamMoves::handGradedPaper_data()
{
    // The true/false question's options are 正确 (A) and 错误 (B); judge "0" picks A.
    QTest::addColumn<QString>("judged");   // the true/false question's stored answer (options 正确, 错误)
    QTest::addColumn<QString>("judge");    // the option chosen
    QTest::addColumn<QString>("filled");   // the fill-in question's stored answer
    QTest::addColumn<QString>("typed");
    // Each row is either both right (2) or both wrong (0), so the card check in handGradedPaper
    // holds one state for both.
    QTest::addColumn<int>("right");        // by hand
    QTest::newRow("lower case, blank left out") << "a" << "0" << "维生素 B12" << "维生素B12" << 2;
    QTest::newRow("full-width, final full stop left out") << "Ａ " << "0" << "呼气。" << "呼气" << 2;
    QTest::newRow("option's text, comma left out") << "正确" << "0" << "10,000" << "10000" << 2;
    QTest::newRow("cross, formula without its blank") << "×" << "1" << "1,25-(OH) 2D3" << "1,25-(OH)2D3" << 2;
    // Stored "a" with option 1 (B) chosen is wrong, and so is the decimal comma, giving 0.
    QTest::newRow("other option, decimal comma") << "a" << "1" << "0.70" << "0,70" << 0;
    QTest::newRow("T, Roman numeral in letters") << "T" << "0" << "Ⅳ" << "IV" << 2;
    QTest::newRow("False, decimal by value") << "False" << "1" << "0.70" << "0.7" << 2;
    QTest::newRow("否, range sign") << "否" << "1" << "60~100" << "60-100" << 2;
    QTest::newRow("tick, other option, numbers run together") << "✓" << "1" << "2,3-DPG" << "23-DPG" << 0;
    QTest::newRow("Yes, a charge on the line") << "Yes" << "0" << "HCO3⁻" << "HCO3-" << 2;
    QTest::newRow("No, a charge of two on the line") << "No" << "1" << "SO4²⁻" << "SO42-" << 2;
    QTest::newRow("full stop after the word, a marker's charge raised") << "正确。" << "0" << "CD4+T细胞" << "CD4⁺T细胞"
                                                                         << 2;
    QTest::newRow("emoji tick, half for a slash") << "✔\uFE0F" << "0" << "1/2" << "½" << 2;
    QTest::newRow("emoji cross, type number in Arabic") << "✖\uFE0F" << "1" << "Ⅱ型糖尿病" << "2型糖尿病" << 2;
    QTest::newRow("no, grade number in Arabic") << "no" << "1" << "Ⅳ级" << "4级" << 2;
    QTest::newRow("错误。, plus of a number left out") << "错误。" << "1" << "-3～+3mmol/L" << "-3~3mmol/L" << 2;
    QTest::newRow("Yes, unit once after a range") << "Yes" << "0" << "50%～70%" << "50~70%" << 2;
    QTest::newRow("Yes, range before a factor without brackets") << "Yes" << "0" << "(4～10)×10⁹/L" << "4~10×10^9/L"
                                                                 << 2;
    QTest::newRow("Yes, comma as the key parts two numbers") << "Yes" << "0" << "180、110" << "180,110" << 2;
    QTest::newRow("Yes, full stop of the input method in a decimal") << "Yes" << "0" << "0.70" << "0。70" << 2;
    QTest::newRow("Yes, other option, tilde for about") << "Yes" << "1" << "-2.5" << "~2.5" << 0;
    QTest::newRow("No, other option, exponent on the line") << "No" << "0" << "10⁻³" << "10-3" << 0;
    QTest::newRow("No, other option, ten for the X of X-rays") << "No" << "0" << "X线" << "10线" << 0;
    QTest::newRow("emoji tick, karyotype without its comma") << "✅" << "0" << "46,XX" << "46XX" << 2;
    QTest::newRow("No, other option, plus of a trisomy left out") << "No" << "0" << "47,XX,+21" << "47,XX,21" << 0;
    QTest::newRow("ticks, asterisk for times") << "√√" << "0" << "4×10⁹/L" << "4*10^9/L" << 2;
    QTest::newRow("Yes, law without its title marks") << "Yes" << "0" << "《执业医师法》" << "执业医师法" << 2;
    QTest::newRow("正确, stage in letters") << "正确" << "0" << "ⅢB期" << "IIIB期" << 2;
    QTest::newRow("Y, exponent with blanks around the caret") << "Y" << "0" << "10⁹/L" << "10 ^ 9/L" << 2;
    QTest::newRow("N, other option, another stage letter") << "N" << "0" << "ⅡA期" << "IIB期" << 0;
    QTest::newRow("不正确, numeral in letters after a word") << "不正确" << "1" << "MHCⅡ类分子" << "MHCII类分子" << 2;
    QTest::newRow("不对, factor thirteen in Arabic") << "不对" << "1" << "因子ⅩⅢ" << "因子13" << 2;
    QTest::newRow("不对, other option, allele pair in capitals") << "不对" << "0" << "Aa" << "AA" << 0;
    QTest::newRow("Yes, name without its hyphen") << "Yes" << "0" << "β-内酰胺酶" << "β内酰胺酶" << 2;
    QTest::newRow("No, other option, a number for the letters of a word") << "No" << "0" << "IVC" << "4C" << 0;
    QTest::newRow("Yes, exponents of a range with a blank") << "Yes" << "0" << "10⁹-10¹⁰" << "10^9- 10^10" << 2;
    QTest::newRow("Yes, abbreviation with points") << "Yes" << "0" << "bid" << "b.i.d." << 2;
    QTest::newRow("Yes, vitamin K factors in letters") << "Yes" << "0" << "Ⅱ、Ⅶ、Ⅸ、Ⅹ" << "II、VII、IX、X" << 2;
    QTest::newRow("正确, eponym in small letters") << "正确" << "0" << "Apgar评分" << "apgar评分" << 2;
    QTest::newRow("Yes, unit with a formula at both ends") << "Yes" << "0" << "5～12cmH₂O" << "5cmH2O～12cmH2O" << 2;
    QTest::newRow("No, other option, Gram stain's raised minus left out") << "No" << "0" << "G⁻杆菌" << "G杆菌" << 0;
}

// A paper of one true/false and one fill-in question, each answered as a
// teacher would grade it: the window, the report and the saved record agree.
void TestExamMoves::handGradedPaper()
{
    QFETCH(QString, judged);
    QFETCH(QString, judge);
    QFETCH(QString, filled);
    QFETCH(QString, typed);
    QFETCH(int, right);
    Session session;
    // Type 10 gets a name; one true/false question and one fill-in question follow, in that order.
    QVERIFY(session.open(ExamBankSql()
                             .raw(QStringLiteral("INSERT INTO tQueType (queTypeId, queTypeName, memo) VALUES (10, '填空题', '');"))
                             .singles(11, 1)
                             .singles(10, 1)
                             .raw(QStringLiteral("UPDATE tQue SET answer = '%1' WHERE queId = 100000;\n"
                                                 "UPDATE tQueOpt SET optText = '正确' WHERE queId = 100000 AND optName = 'A';\n"
                                                 "UPDATE tQueOpt SET optText = '错误' WHERE queId = 100000 AND optName = 'B';\n"
                                                 "UPDATE tQue SET answer = '%2' WHERE queId = 100001;")
                                      .arg(judged, filled))
                             .text()));
    // A failed check leaves no paper behind for the next row.
    const std::unique_ptr<NewTalkExamForm> window(openPaper({{11, 1}, {10, 1}}));
    // The judgement is the first part's only question; the fill-in is reached through the entry
    // confirmation.
    QVERIFY(step(window.get(), QStringLiteral("judge:") + judge));
    window->on_btn_next_clicked();
    QuestionTypeTipDialog2 *enter = visible<QuestionTypeTipDialog2>().value(0);
    QVERIFY(enter);
    QVERIFY(DialogAnswerer::clickButton(enter, QStringLiteral("btn_confirm")));
    QVERIFY(step(window.get(), QStringLiteral("type:") + typed));
    window->on_btn_submit_clicked();
    QuestionTypeTipDialog3 *ask = visible<QuestionTypeTipDialog3>().value(0);
    QVERIFY(ask);
    // Both results agree with the hand grading: right plus wrong is always 2, and nothing is
    // unanswered.
    QCOMPARE(confirmSubmission(ask), QStringLiteral("本次共[2]题\n正确: %1题  错误: %2题  未答: 0题").arg(right).arg(2 - right));
    QCOMPARE(reportCounts(), QStringLiteral("\t总题：2题  正确：%1题  错误：<font color=\"#FF0000\">%2</font>题 "
                                            "未做:<font color=\"#FF0000\">0</font>题  ")
                                 .arg(right).arg(2 - right));
    // Both right gives 2 on each button; both wrong gives 1.
    const int card = right == 2 ? 2 : 1;   // both right or both wrong: the card's state of either
    const QList<NewTalkExamCell *> parts = sections(window.get());
    // The two parts' states are joined, so one comparison covers both buttons.
    QCOMPARE(states(parts.at(0)) + states(parts.at(1)), QList<int>({card, card}));
    // The saved record reads "2/<right>/0", matching the result box.
    QCOMPARE(savedCounts(), QStringLiteral("2/%1/0").arg(right));
}

void TestExamMoves::clickRightBeforeAMove_data()
{
    QTest::addColumn<QString>("move");
    QTest::newRow("next button") << "next";
    QTest::newRow("card button") << "card";
    QTest::newRow("arrow key") << "key";
}

// An option clicked just before a move, both taken in one turn of the event
// loop (the program was busy for a moment), answers the question it was
// clicked on: counted, graded and recorded.
void TestExamMoves::clickRightBeforeAMove()
{
    QFETCH(QString, move);
    Session session;
    QVERIFY(session.open(ExamBankSql().singles(1, 2).text()));
    QPointer<NewTalkExamForm> window = openPaper({{1, 2}});
    NewTalkExamCell *section = sections(window).first();
    // The option's text widget is clicked, not its row, at 8 pixels in from the left and
    // mid-height.
    QWidget *option = optionText(window, 0);
    QVERIFY(option);
    QTest::mouseClick(option, Qt::LeftButton, Qt::NoModifier, QPoint(8, option->height() / 2));
    // The move follows the click with no wait between them, so both are handled in one pass of the
    // event loop.
    if (move == QLatin1String("next")) {
        QTest::mouseClick(window->findChild<QWidget *>(QStringLiteral("btn_next")), Qt::LeftButton);
    } else if (move == QLatin1String("card")) {
        // The second number button's inner push button is clicked, as a mouse on the card would.
        LabelForm *second = section->findChildren<LabelForm *>().at(1);
        QTest::mouseClick(second->findChild<QWidget *>(QStringLiteral("pushButton")), Qt::LeftButton);
    } else {
        QTest::keyClick(window, Qt::Key_Right);
    }
    // The first question must end up answered and left, the second current, within 20 seconds.
    QTRY_COMPARE_WITH_TIMEOUT(states(section), QList<int>({2, 1}), 20000);
    QCOMPARE(window->findChild<QLabel *>(QStringLiteral("label_question_count"))->text(),
             QStringLiteral("试题总数：2题      已答：1题"));
    window->on_btn_submit_clicked();
    QuestionTypeTipDialog3 *ask = visible<QuestionTypeTipDialog3>().value(0);
    QVERIFY(ask);
    QCOMPARE(confirmSubmission(ask), QStringLiteral("本次共[2]题\n正确: 1题  错误: 0题  未答: 1题"));
    // The record saved counts 2 questions, 1 right and 1 unanswered, the same as the result box.
    QCOMPARE(savedCounts(), QStringLiteral("2/1/1"));
    delete window;
}

void TestExamMoves::unanswerableQuestionsLeftOut_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QList<int>>("parts");   // simulated exam: one of each type, in order; empty: prediction paper 1
    QTest::addColumn<int>("total");
    // Removes the options of question 100000, the first question each row's SQL creates.
    const QString noOptions = QStringLiteral("DELETE FROM tQueOpt WHERE queId = 100000;");
    // Two type-1 questions, one without options, plus one type-2 question: 1 + 1 = 2 questions
    // remain.
    QTest::newRow("choice without options")
        << ExamBankSql().singles(1, 2).singles(2, 1).raw(noOptions).text() << QList<int>{1, 2} << 2;
    QTest::newRow("shared-option question without options")
        << ExamBankSql().groups(7, {2}).singles(1, 1).raw(noOptions).text() << QList<int>{7, 1} << 2;
    // One of two true/false questions loses its options; with the one choice question, the total
    // is 2.
    QTest::newRow("true/false without options")
        << ExamBankSql().singles(11, 2).singles(1, 1).raw(noOptions).text() << QList<int>{11, 1} << 2;
    QTest::newRow("paper: choice without options")
        << ExamBankSql().paper(1).paperGroups(1, 1, {1, 1}).paperGroups(1, 2, {1})
               .raw(QStringLiteral("DELETE FROM ytQueOpt WHERE queId = 100000;")).text()
        << QList<int>() << 2;
    // Type 9 sits between two answerable types; only types 1 and 11 remain, one question each.
    QTest::newRow("paper: a type without a cell between two")
        << ExamBankSql().paper(1).paperGroups(1, 1, {1}).paperGroups(1, 9, {1}).paperGroups(1, 11, {1}).text()
        << QList<int>() << 2;
}

// A question no cell can take an answer for is left out of the paper: it
// holds no later part, and every question of the paper can be answered.
void TestExamMoves::unanswerableQuestionsLeftOut()
{
    QFETCH(QString, sql);
    QFETCH(QList<int>, parts);
    QFETCH(int, total);
    Session session;
    QVERIFY(session.open(sql));
    QPointer<NewTalkExamForm> window;
    // An empty part list means prediction paper 1; otherwise a simulated exam asking for 2 of each
    // type.
    if (parts.isEmpty()) {
        auto *created = new NewTalkExamForm;
        created->show();
        created->startPredictionPaper(1, 2);
        window = awaitPaper(created);
    } else {
        TypeCounts counts;
        for (int type : parts)
            counts << qMakePair(type, 2);
        window = openPaper(counts);
    }
    QVERIFY(window);
    QCOMPARE(window->findChild<QLabel *>(QStringLiteral("label_question_count"))->text(),
             QStringLiteral("试题总数：%1题      已答：0题").arg(total));
    // The returned confirmation must be the plain one: every question left in the paper could be
    // answered.
    QuestionTypeTipDialog3 *ask = answerWholePaper(window);
    QVERIFY(ask);
    QCOMPARE(contentOf(ask), QStringLiteral("您确定要提交试卷吗?"));
    const QString result = confirmSubmission(ask);
    // The total counts only answerable questions, and none is left unanswered.
    QVERIFY2(result.startsWith(QStringLiteral("本次共[%1]题").arg(total)) && result.endsWith(QStringLiteral("未答: 0题")),
             qPrintable(result));
    delete window;
}

void TestExamMoves::partHoldsTheCountAsked_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<int>("type"); // 0: the computer-based exam's paper 2
    QTest::addColumn<int>("count");
    // Sixty questions without options beside the answerable ones: a draw
    // limited before leaving them out keeps all answerable ones about once
    // in forty thousand. A simulated exam has a first part of one A2
    // question, so that a paper always loads.
    const auto simulated = [](int type) {
        // One type-2 question (100000), three answerable ones (100001 to 100003), and sixty more
        // from 100004 whose options are deleted.
        return ExamBankSql().singles(2, 1).singles(type, 3).singles(type, 60)
            .raw(QStringLiteral("DELETE FROM tQueOpt WHERE queId >= 100004;")).text();
    };
    // For three draws from 63, all three answerable ones come up with chance 3/63 × 2/62 × 1/61 =
    // 1/39711, about once in forty thousand.
    QTest::newRow("single choice") << simulated(1) << 1 << 3;
    QTest::newRow("shared-option groups") << simulated(7) << 7 << 3;
    QTest::newRow("true/false") << simulated(11) << 11 << 3;
    // Eighty type-1 questions, of which options remain only below 100060, leaving 60 answerable
    // ones.
    QTest::newRow("computer-based exam")
        << ExamBankSql().singles(1, 60).singles(1, 20).raw(QStringLiteral("DELETE FROM tQueOpt WHERE queId >= 100060;")).text()
        << 0 << 60;
}

// A part holds the count asked whenever the bank has that many answerable
// questions, however many it has that no cell can answer.
void TestExamMoves::partHoldsTheCountAsked()
{
    QFETCH(QString, sql);
    QFETCH(int, type);
    QFETCH(int, count);
    Session session;
    QVERIFY(session.open(sql));
    QPointer<NewTalkExamForm> window;
    if (type == 0) {
        auto *created = new NewTalkExamForm;
        created->show();
        created->startManMachineExam(2);
        window = awaitPaper(created);
    } else {
        window = openPaper({{2, 1}, {type, count}});
    }
    QVERIFY(window);
    // The guard deletes the window on every exit from the test, including a failed check.
    const auto closeWindow = qScopeGuard([&window] { delete window; });
    // A simulated exam adds its one type-2 question. For example, a count of 3 shows "试题总数：4题".
    const int total = type == 0 ? count : 1 + count;
    QCOMPARE(window->findChild<QLabel *>(QStringLiteral("label_question_count"))->text(),
             QStringLiteral("试题总数：%1题      已答：0题").arg(total));
    // Paper 2 of the computer-based exam is only counted, not answered through.
    if (type != 0) {
        QuestionTypeTipDialog3 *ask = answerWholePaper(window);
        QVERIFY(ask);
        QCOMPARE(contentOf(ask), QStringLiteral("您确定要提交试卷吗?"));
    }
}

// Options stored out of letter order: the row showing "A" is the answer A.
void TestExamMoves::optionsOutOfLetterOrder()
{
    Session session;
    // Options are stored B, A, C, so the second row in stored order holds A.
    QVERIFY(session.open(ExamBankSql()
                             .singles(1, 1)
                             .raw(QStringLiteral("DELETE FROM tQueOpt WHERE queId = 100000;\n"
                                                 "INSERT INTO tQueOpt (optName, optText, queId) VALUES "
                                                 "('B', '乙', 100000), ('A', '甲', 100000), ('C', '丙', 100000);"))
                             .text()));
    QPointer<NewTalkExamForm> window = openPaper({{1, 1}});
    // Row 1, the second row, is clicked, and the result must count it right.
    QVERIFY(chooseRow(window, 1));
    window->on_btn_submit_clicked();
    QuestionTypeTipDialog3 *ask = visible<QuestionTypeTipDialog3>().value(0);
    QVERIFY(ask);
    QCOMPARE(confirmSubmission(ask), QStringLiteral("本次共[1]题\n正确: 1题  错误: 0题  未答: 0题"));
    delete window;
}

void TestExamMoves::predictionFillInOfSeveralBlanks_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("result");
    QTest::newRow("as the answer line shows it") << "ab,cd" << "本次共[1]题\n正确: 1题  错误: 0题  未答: 0题";
    QTest::newRow("with a Chinese comma") << "ab，cd" << "本次共[1]题\n正确: 1题  错误: 0题  未答: 0题";
    QTest::newRow("parts swapped") << "cd,ab" << "本次共[1]题\n正确: 0题  错误: 1题  未答: 0题";
}

// A prediction paper grades a fill-in of two blanks as the practice page does.
void TestExamMoves::predictionFillInOfSeveralBlanks()
{
    QFETCH(QString, typed);
    Session session;
    // Type 10 is named; prediction paper 1 holds one fill-in question whose answer has two blanks,
    // "ab" and "cd".
    QVERIFY(session.open(ExamBankSql()
                             .raw(QStringLiteral("INSERT INTO tQueType (queTypeId, queTypeName, memo) VALUES (10, '填空题', '');"))
                             .paper(1)
                             .paperGroups(1, 10, {1})
                             .raw(QStringLiteral("UPDATE ytQue SET answer = 'ab||cd';"))
                             .text()));
    auto *created = new NewTalkExamForm;
    created->show();
    created->startPredictionPaper(1, 2);
    QPointer<NewTalkExamForm> window = awaitPaper(created);
    QVERIFY(step(window, QStringLiteral("type:") + typed));
    window->on_btn_submit_clicked();
    QuestionTypeTipDialog3 *ask = visible<QuestionTypeTipDialog3>().value(0);
    QVERIFY(ask);
    // QTEST compares against the row's "result" column.
    QTEST(confirmSubmission(ask), "result");
    delete window;
}

void TestExamMoves::staleEntryConfirmation()
{
    // Two confirmations of one part entry: the second, confirmed late, must
    // neither skip a part nor reopen the one behind.
    Session session;
    // Four parts: types 1, 2, 6 and 11.
    QVERIFY(session.open(ExamBankSql().singles(1, 1).singles(2, 2).singles(6, 1).singles(11, 1).text()));
    QPointer<NewTalkExamForm> window = openPaper({{1, 1}, {2, 2}, {6, 1}, {11, 1}});
    const QList<NewTalkExamCell *> card = sections(window);
    QCOMPARE(card.size(), 4);
    QVERIFY(chooseA(window));
    window->on_btn_next_clicked();
    // Two next presses on the finished first part open two confirmations of the same entry.
    window->on_btn_next_clicked();
    const QList<QuestionTypeTipDialog2 *> asks = visible<QuestionTypeTipDialog2>();
    QCOMPARE(asks.size(), 2);
    // The first confirmation enters part 2; the second stays open and is now stale.
    QVERIFY(DialogAnswerer::clickButton(asks.at(0), QStringLiteral("btn_confirm")));
    QCOMPARE(states(card.at(1)), QList<int>({1, 0}));

    QVERIFY(chooseA(window));
    window->on_btn_next_clicked();
    QVERIFY(chooseA(window));
    window->on_btn_next_clicked();
    QuestionTypeTipDialog2 *third = nullptr;
    // The new confirmation, for entering part 3, is whichever visible one is not the stale second.
    for (QuestionTypeTipDialog2 *ask : visible<QuestionTypeTipDialog2>()) {
        if (ask != asks.at(1))
            third = ask;
    }
    QVERIFY(third);
    QVERIFY(DialogAnswerer::clickButton(third, QStringLiteral("btn_confirm")));
    QCOMPARE(states(card.at(2)), QList<int>({1}));

    // The stale confirmation, confirmed late, leaves part 3 current and shows no notice.
    QVERIFY(DialogAnswerer::clickButton(asks.at(1), QStringLiteral("btn_confirm")));
    QCOMPARE(takeNotice(), QString());
    QCOMPARE(states(card.at(2)), QList<int>({1}));
    // Part 2 is still closed after the stale confirmation.
    card.at(1)->clickNumber(0);
    QCOMPARE(takeNotice(), QStringLiteral("不可返回上一题型。"));
    QCOMPARE(states(card.at(2)), QList<int>({1}));
    delete window;
}

void TestExamMoves::repeatedEntryConfirmation()
{
    // Two confirmations of entering part 2; the second, confirmed once the
    // user has moved on in that part, changes nothing.
    Session session;
    // One type-1 question, then four of type 2.
    QVERIFY(session.open(ExamBankSql().singles(1, 1).singles(2, 4).text()));
    QPointer<NewTalkExamForm> window = openPaper({{1, 1}, {2, 4}});
    const QList<NewTalkExamCell *> card = sections(window);
    QCOMPARE(card.size(), 2);
    QVERIFY(chooseA(window));
    window->on_btn_next_clicked();
    // Both presses of next ask to enter part 2; only the first is confirmed for now.
    window->on_btn_next_clicked();
    const QList<QuestionTypeTipDialog2 *> asks = visible<QuestionTypeTipDialog2>();
    QCOMPARE(asks.size(), 2);
    QVERIFY(DialogAnswerer::clickButton(asks.at(0), QStringLiteral("btn_confirm")));
    QCOMPARE(states(card.at(1)), QList<int>({1, 0, 0, 0}));
    QVERIFY(chooseA(window));
    window->on_btn_next_clicked();
    QVERIFY(chooseA(window));
    window->on_btn_next_clicked();
    // Two questions of part 2 are answered and left; the third is current.
    QCOMPARE(states(card.at(1)), QList<int>({2, 2, 1, 0}));

    // The late confirmation must not send the user back to part 2's first question.
    QVERIFY(DialogAnswerer::clickButton(asks.at(1), QStringLiteral("btn_confirm")));
    QCOMPARE(takeNotice(), QString());
    QCOMPARE(states(card.at(1)), QList<int>({2, 2, 1, 0}));
    // Still in part 2, on its third question, with part 1 closed.
    card.at(0)->clickNumber(0);
    QCOMPARE(takeNotice(), QStringLiteral("不可返回上一题型。"));
    // Moving on still works: the fourth question becomes current.
    window->on_btn_next_clicked();
    QCOMPARE(takeNotice(), QString());
    QCOMPARE(states(card.at(1)), QList<int>({2, 2, 0, 1}));
    delete window;
}

void TestExamMoves::wholePaperSubmitted_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("newRecords");
    // A man-machine or simulated exam adds one record; a prediction paper adds none.
    QTest::newRow("man-machine") << 0 << 1;
    QTest::newRow("simulated") << 1 << 1;
    QTest::newRow("prediction paper of every type") << 2 << 0;
}

void TestExamMoves::wholePaperSubmitted()
{
    QFETCH(int, mode);
    QFETCH(int, newRecords);

    // The bank's questions, a prediction paper holding every type, and a
    // practice question sharing its id with the paper's true/false question.
    ExamBankSql bank;
    // Types 10 to 16 are named; practice questions of types 1, 6 and 4 support the exam modes.
    bank.raw(QStringLiteral("INSERT INTO tQueType (queTypeId, queTypeName, memo) VALUES "
                            "(10, '填空题', ''), (12, '简答题', ''), (14, '病例分析题', ''), (16, '论述题', '');"))
        .singles(1, 3)
        .singles(6, 2)
        .groups(4, {2})
        .paper(1);
    // Types 3, 4 and 7 get a group of two; every other type gets a group of one.
    for (const int type : {1, 2, 3, 4, 6, 7, 10, 11, 12, 14, 16})
        bank.paperGroups(1, type, type == 3 || type == 4 || type == 7 ? QList<int>{2} : QList<int>{1});
    // For each type-11 paper question, a practice question with the same id is inserted.
    bank.raw(QStringLiteral("INSERT INTO tCateList (cateListId, cateId, queTypeId, publicQueText, ord) "
                            "VALUES (5000, 1, 11, '', 5000);\n"
                            "INSERT INTO tQue (queId, cateListId, queText, answer, prompt, IsDel, ord) "
                            "SELECT queId, 5000, '同号', 'A', '', '0', 1 FROM ytQue "
                            "WHERE cateListId IN (SELECT cateListId FROM ytCateList WHERE queTypeId = 11);"));
    Session session;
    QVERIFY(session.open(bank.text()));
    // Exactly one practice question is expected, since type 11 has one paper group of one
    // question.
    QCOMPARE(sqlCount(QStringLiteral("select count(*) from tQue where cateListId = 5000")), 1);
    const QStringList tables = {QStringLiteral("tQue"), QStringLiteral("ytQue"), QStringLiteral("tQueLog")};
    QList<QStringList> before;
    for (const QString &table : tables)
        before << tableRows(table);
    const int records = examRecords();

    auto *created = new NewTalkExamForm;
    created->show();
    if (mode == 0) {
        // Paper 1 of the man-machine exam.
        created->startManMachineExam(1);
    } else if (mode == 1) {
        QList<ExamSection *> parts;
        // Two of type 1 (the bank has three) and two of type 6 (the bank has two).
        for (const int type : {1, 6}) {
            auto *part = new ExamSection;
            part->queTypeId = type;
            part->count = 2;
            part->name = QStringLiteral("第%1类").arg(type);
            parts << part;
        }
        created->startSimulatedExam(parts);
        qDeleteAll(parts);
    } else {
        created->startPredictionPaper(1, 2);
    }
    QPointer<NewTalkExamForm> window = awaitPaper(created);
    // The confirmation must be the plain one: the helper answered every question whatever the
    // mode.
    QuestionTypeTipDialog3 *ask = answerWholePaper(window);
    QVERIFY(ask);
    QCOMPARE(contentOf(ask), QStringLiteral("您确定要提交试卷吗?"));
    const QString result = confirmSubmission(ask);
    QVERIFY2(result.endsWith(QStringLiteral("未答: 0题")), qPrintable(result));

    // Neither practice nor paper tables nor the answer log may change, in any mode.
    for (int i = 0; i < tables.size(); ++i)
        QCOMPARE(tableRows(tables.at(i)), before.at(i));
    QCOMPARE(examRecords(), records + newRecords);
    delete window;
}

void TestExamMoves::demoPredictionPaper()
{
    // The demo's first paper has a true/false part: answered through, every
    // part is left and every question graded.
    TempWorkDir work;
    // The demo bank is copied into the work directory and opened there, so the demo data itself is
    // never changed.
    QVERIFY(CellFixture::openCopy(QStringLiteral(DEMO_DIR "/data"), work.filePath(QStringLiteral("data"))));
    QList<SqliteData *> papers;
    // The first paper's text0 is read as its id; the returned objects are freed right after.
    SqliteClass::instance()->paperChapters(papers, 0, 0);
    QVERIFY(!papers.isEmpty());
    const int paper = papers.first()->text0.toInt();
    qDeleteAll(papers);
    // The chosen paper must contain a true/false group, or the test would not cover that part.
    QCOMPARE(sqlCount(QStringLiteral("select count(*) from ytCateList where cateId = ? and queTypeId = 11"), {paper}) > 0,
             true);

    auto *created = new NewTalkExamForm;
    created->show();
    created->startPredictionPaper(paper, 2);
    QPointer<NewTalkExamForm> window = awaitPaper(created);
    QuestionTypeTipDialog3 *ask = answerWholePaper(window);
    QVERIFY(ask);
    const QString result = confirmSubmission(ask);
    QVERIFY2(result.endsWith(QStringLiteral("未答: 0题")), qPrintable(result));
    for (NewTalkExamCell *section : sections(window)) {
        for (int state : states(section))
            QVERIFY(state == 1 || state == 2);
    }
    delete window;
    // No Session owns this store, so it is deleted by hand.
    delete SqliteClass::instance();
}

void TestExamMoves::limitAfterSubmission()
{
    Session session;
    QVERIFY(session.open(ExamBankSql().singles(1, 2).text()));
    QPointer<NewTalkExamForm> window = openPaper({{1, 2}});
    const int before = examRecords();
    // Submitted with nothing answered, then confirmed; the result box is closed.
    window->on_btn_submit_clicked();
    QuestionTypeTipDialog3 *ask = visible<QuestionTypeTipDialog3>().value(0);
    QVERIFY(ask);
    QVERIFY(DialogAnswerer::clickButton(ask, QStringLiteral("btn_confirm")));
    closeAll<QuestionTypeTipDialog4>();

    // The limit of a submitted paper only says it was submitted.
    QString aboutText;
    DialogAnswerer answerer([&](QWidget *dialog) {
        if (auto *box = qobject_cast<QMessageBox *>(dialog)) {
            aboutText = box->text();
            box->accept();
        }
    });
    // 7200 timer ticks are fed by hand to pass the limit on a paper already submitted.
    for (int i = 0; i < 7200; ++i)
        window->receiveTimeOut();
    QVERIFY(answerer.wait());
    QCOMPARE(aboutText, QStringLiteral("您已经提交过了。"));
    // Passing the limit opens no new confirmation and writes no second record.
    QVERIFY(visible<QuestionTypeTipDialog3>().isEmpty());
    QCOMPARE(examRecords(), before + 1);
    delete window;
}

void TestExamMoves::help()
{
    Session session;
    QVERIFY(session.open(ExamBankSql().singles(1, 2).text()));
    QPointer<NewTalkExamForm> window = openPaper({{1, 2}});
    // Key 3 opens the help, which shows the current part's description, "说明1".
    QTest::keyClick(window, Qt::Key_3);
    QTRY_COMPARE_WITH_TIMEOUT(visible<HelpDialog>().size(), 1, 20000);
    QPointer<HelpDialog> first = visible<HelpDialog>().first();
    QCOMPARE(first->findChild<QLabel *>(QStringLiteral("label_text"))->text(), QStringLiteral("说明1"));
    // The help is modal: its button closes it before the next press.
    QVERIFY(DialogAnswerer::clickButton(first, QStringLiteral("btn_confirm")));
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window));
    QTest::keyClick(window, Qt::Key_3);
    // A second press replaces the closed dialog: the guarded pointer to the first goes null.
    QTRY_VERIFY_WITH_TIMEOUT(first.isNull(), 20000);
    QCOMPARE(visible<HelpDialog>().size(), 1);
    delete window;
    // Deleting the window also removes its help dialog.
    QCOMPARE(visible<HelpDialog>().size(), 0);
}

void TestExamMoves::calculator()
{
    Session session;
    QVERIFY(session.open(ExamBankSql().singles(1, 2).text()));
    const QString pids = session.dir.path() + QStringLiteral("/pids");
    const QString script = session.dir.path() + QStringLiteral("/fakecalc.sh");
    QFile file(script);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The script appends its pid to the list, then exec replaces the shell with sleep under the
    // same pid, so that pid is the one still running.
    file.write(QStringLiteral("#!/bin/sh\necho $$ >> '%1'\nexec sleep 300\n").arg(pids).toUtf8());
    file.close();
    // Only the owner may run it, which is enough for this process to start it.
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    Calculator::setProgramOverride(script);

    // The pids written so far, in start order; an unreadable file counts as none started.
    const auto started = [&] {
        QFile list(pids);
        if (!list.open(QIODevice::ReadOnly))
            return QList<int>();
        QList<int> found;
        for (const QByteArray &line : list.readAll().split('\n')) {
            if (!line.trimmed().isEmpty())
                found << line.trimmed().toInt();
        }
        return found;
    };
    // Signal 0 only checks that the process exists; kill returns 0 while it does.
    const auto running = [](int pid) { return ::kill(pid, 0) == 0; };

    QPointer<NewTalkExamForm> window = openPaper({{1, 2}});
    QTest::keyClick(window, Qt::Key_2);
    // Each key 2 press starts the program once.
    QTRY_COMPARE_WITH_TIMEOUT(started().size(), 1, 20000);
    QTest::keyClick(window, Qt::Key_2);
    QTRY_COMPARE_WITH_TIMEOUT(started().size(), 2, 20000);
    // The second start has stopped the first; only the newest runs.
    QVERIFY(!running(started().at(0)));
    QVERIFY(running(started().at(1)));
    const int last = started().at(1);
    delete window;
    // Deleting the window stops the last started program within 20 seconds.
    QTRY_VERIFY_WITH_TIMEOUT(!running(last), 20000);
}

// On a desktop without any calculator the user is told so, and the exam goes on.
void TestExamMoves::noCalculator_data()
{
    QTest::addColumn<bool>("byKey");
    QTest::newRow("button") << false;
    QTest::newRow("key 2") << true;
}

void TestExamMoves::noCalculator()
{
    QFETCH(bool, byKey);
    Session session;
    QVERIFY(session.open(ExamBankSql().singles(1, 2).text()));
    // A search path with no programs in it.
    const QByteArray path = qgetenv("PATH");
    const auto restore = qScopeGuard([&] { qputenv("PATH", path); });
    // A search path of only the empty temporary directory, where no calculator can be found.
    qputenv("PATH", QFile::encodeName(session.dir.path()));

    QPointer<NewTalkExamForm> window = openPaper({{1, 2}});
    if (byKey)
        QTest::keyClick(window, Qt::Key_2);
    else
        QTest::mouseClick(window->findChild<QWidget *>(QStringLiteral("pushButton")), Qt::LeftButton);
    QCOMPARE(waitNotice(), QStringLiteral("没有找到计算器程序。"));

    // The notice took focus, so the window is activated again before the keyboard is used.
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window));
    NewTalkExamCell *section = sections(window).first();
    QVERIFY(chooseA(window));
    QTest::keyClick(window, Qt::Key_Right);
    // The exam goes on: the → key moves from the answered first question to the second.
    QTRY_COMPARE_WITH_TIMEOUT(states(section), QList<int>({2, 1}), 20000);
    QVERIFY(window->isVisible());
    delete window;
}

// A wheel notch over a shared-option box scrolls the question and answers nothing.
void TestExamMoves::wheelOverSharedOptionBoxScrolls()
{
    Session session;
    // A question text long enough to scroll.
    QVERIFY(session.open(ExamBankSql()
                             .groups(7, {2})
                             .raw(QStringLiteral("update tQue set queText = replace(hex(zeroblob(400)), '00', '很长的题干文字');"))
                             .text()));
    QPointer<NewTalkExamForm> window = openPaper({{7, 1}});
    auto *view = window->findChild<ScrollAreaCellForm *>(QStringLiteral("widget_cellform"));
    QScrollBar *bar = view->findChild<QScrollArea *>(QStringLiteral("scrollArea"))->verticalScrollBar();
    // Waits until the question's scroll area actually has room to scroll.
    QTRY_VERIFY_WITH_TIMEOUT(bar->maximum() > 0, 20000);
    const QList<QComboBox *> boxes = view->findChildren<QComboBox *>(QStringLiteral("comboBox_answer"));
    QCOMPARE(boxes.size(), 1);
    auto *count = window->findChild<QLabel *>(QStringLiteral("label_question_count"));
    const QString counted = count->text();
    const QStringList log = tableRows(QStringLiteral("tQueLog"));
    QComboBox *box = boxes.first();
    // Brings the box into view with a 150-pixel vertical margin, so there is room to scroll both
    // ways around it.
    view->findChild<QScrollArea *>(QStringLiteral("scrollArea"))->ensureWidgetVisible(box, 0, 150);
    // The box must be the widget at its own centre, so the wheel reaches it and not something on
    // top.
    QCOMPARE(window->childAt(box->mapTo(window, box->rect().center())), box);
    const int start = bar->value();
    sendWheel(box, -1);
    const int down = bar->value();
    // Scrolling counts as done if the bar moved down, or was already at its bottom.
    QVERIFY2(down > start || down == bar->maximum(), "the question did not scroll down");
    sendWheel(box, 1);
    QVERIFY2(bar->value() < down, "the question did not scroll up");
    // The box stays at its placeholder and the question is unanswered.
    QCOMPARE(box->currentIndex(), 0);
    QCOMPARE(view->answerState(), 0);
    QCOMPARE(count->text(), counted);
    // The answer log is unchanged: the wheel wrote no answer.
    QCOMPARE(tableRows(QStringLiteral("tQueLog")), log);
    delete window;
}

// The keyboard reaches the shared-option box with Tab; an arrow key then
// answers.
void TestExamMoves::tabReachesTheSharedOptionBox()
{
    Session session;
    QVERIFY(session.open(ExamBankSql().groups(7, {2}).text()));
    QPointer<NewTalkExamForm> window = openPaper({{7, 1}});
    auto *view = window->findChild<ScrollAreaCellForm *>(QStringLiteral("widget_cellform"));
    QTRY_COMPARE_WITH_TIMEOUT(view->findChildren<QComboBox *>(QStringLiteral("comboBox_answer")).size(), 1, 20000);
    QComboBox *box = view->findChild<QComboBox *>(QStringLiteral("comboBox_answer"));
    // Up to 20 Tab presses, stopping as soon as the box has focus.
    for (int press = 0; press < 20 && QApplication::focusWidget() != box; ++press)
        pressKey(window, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), box);
    pressKey(window, Qt::Key_Down);
    // Down moves from the placeholder to index 1, which counts as an answer.
    QCOMPARE(box->currentIndex(), 1);
    QVERIFY(view->answerState() != 0);
    delete window;
}

void TestExamMoves::closeOfAnAnsweredPaperAsks_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<bool>("submit");
    QTest::addColumn<bool>("asks");

    // Nothing answered, or answered and submitted, closes without asking; any unsubmitted answer
    // asks.
    QTest::newRow("nothing answered") << 1 << QStringList() << false << false;
    QTest::newRow("a choice answered") << 1 << QStringList{QStringLiteral("row:0")} << false << true;
    QTest::newRow("a true/false answered") << 11 << QStringList{QStringLiteral("judge:0")} << false << true;
    QTest::newRow("a fill-in typed") << 10 << QStringList{QStringLiteral("type:呼气")} << false << true;
    QTest::newRow("answered and submitted") << 1 << QStringList{QStringLiteral("row:0")} << true << false;
}

// The frame's close button (or Alt+F4) on a paper with answers not yet
// submitted asks first; cancelling keeps the paper, its answers and its clock.
void TestExamMoves::closeOfAnAnsweredPaperAsks()
{
    QFETCH(int, type);
    QFETCH(QStringList, steps);
    QFETCH(bool, submit);
    QFETCH(bool, asks);

    Session session;
    QVERIFY(session.open(ExamBankSql()
                             .raw(QStringLiteral("INSERT INTO tQueType (queTypeId, queTypeName, memo) VALUES (10, '填空题', '');"))
                             .singles(type, 2)
                             .text()));
    QPointer<NewTalkExamForm> window = openPaper({{type, 2}});
    // Each step must succeed, or the row stops here naming the failed step.
    for (const QString &action : steps)
        QVERIFY2(step(window, action), qPrintable(action));
    if (submit) {
        window->on_btn_submit_clicked();
        QuestionTypeTipDialog3 *ask = visible<QuestionTypeTipDialog3>().value(0);
        QVERIFY(ask);
        // Submission is confirmed and its result box closed before the close is tried.
        confirmSubmission(ask);
        closeAll<QuestionTypeTipDialog4>();
    }
    const int records = examRecords();

    window->close();
    if (!asks) {
        QVERIFY(visible<ChoiceDialog>().isEmpty());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(window.isNull());
        // A closed window must also leave the store's open-window flag cleared.
        QVERIFY(!SqliteClass::instance()->isExamWindowOpen());
        return;
    }

    ChoiceDialog *question = shownWindow<ChoiceDialog>(5000);
    QVERIFY(question);
    QCOMPARE(question->findChild<QLabel *>(QStringLiteral("label_message"))->text(),
             QStringLiteral("试卷还没有提交,关闭后已答的答案将全部丢失。确定要关闭吗？"));
    // A second close while it asks asks no second time.
    window->close();
    QCOMPARE(visible<ChoiceDialog>().size(), 1);

    auto *count = window->findChild<QLabel *>(QStringLiteral("label_question_count"));
    auto *clock = window->findChild<QLabel *>(QStringLiteral("label_time"));
    const QString counted = count->text();
    // pushButton_save_2 keeps the paper open.
    QVERIFY(DialogAnswerer::clickButton(question, QStringLiteral("pushButton_save_2")));
    QTRY_VERIFY(visible<ChoiceDialog>().isEmpty());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(window && window->isVisible());
    QVERIFY(SqliteClass::instance()->isExamWindowOpen());
    QCOMPARE(count->text(), counted);
    const QString time = clock->text();
    // The clock label must change again within 20 seconds: the exam's time is still running.
    QTRY_VERIFY_WITH_TIMEOUT(clock->text() != time, 20000);

    window->close();
    question = shownWindow<ChoiceDialog>(5000);
    QVERIFY(question);
    // pushButton_save closes anyway: the window is deleted and no record is added.
    QVERIFY(DialogAnswerer::clickButton(question, QStringLiteral("pushButton_save")));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(window.isNull());
    QVERIFY(!SqliteClass::instance()->isExamWindowOpen());
    QCOMPARE(examRecords(), records);
}

// Every kind of cell shows the number the card gives its question.
void TestExamMoves::cellsShowTheirNumberInThePaper()
{
    Session session;
    QVERIFY(session.open(ExamBankSql()
                             .raw(QStringLiteral("INSERT INTO tQueType (queTypeId, queTypeName, memo) VALUES "
                                                 "(10, '填空题', ''), (12, '简答题', '');"))
                             .singles(1, 2)
                             .singles(11, 1)
                             .singles(10, 1)
                             .singles(12, 1)
                             .text()));
    // Part 1 holds two questions, so parts 1 to 3 start at numbers 3, 4 and 5, that is part index
    // + 2.
    QPointer<NewTalkExamForm> window = openPaper({{1, 2}, {11, 1}, {10, 1}, {12, 1}});
    QuestionTypeTipDialog3 *ask = answerWholePaper(window);
    QVERIFY(ask);
    confirmSubmission(ask);
    closeAll<QuestionTypeTipDialog4>();

    const QList<NewTalkExamCell *> card = sections(window);
    QCOMPARE(card.size(), 4);
    auto *view = window->findChild<ScrollAreaCellForm *>(QStringLiteral("widget_cellform"));
    // The first part is skipped; each later part's first question is opened from the card after
    // submission.
    for (int part = 1; part < card.size(); ++part) {
        card.at(part)->clickNumber(0);
        const QString number = card.at(part)->firstNumberText();
        QCOMPARE(number, QString::number(part + 2));
        // The number shown is the text of the visible label_id, searched afresh on each try.
        const auto shownNumber = [view] {
            for (QLabel *label : view->findChildren<QLabel *>(QStringLiteral("label_id")))
                if (label->isVisible())
                    return label->text();
            return QString();
        };
        // Retries until the shown cell's number matches the card's.
        QTRY_COMPARE(shownNumber(), number);
    }
    delete window;
}

int main(int argc, char *argv[])
{
    // When BankLockHolder recognises its arguments, the process runs the holder and returns its
    // result instead of running the tests.
    if (BankLockHolder::isHolder(argc, argv))
        return BankLockHolder::run(argc, argv);
    QTEST_MAIN_IMPL(TestExamMoves)
}
#include "tst_exammoves.moc"
