// The choice question cell on the fixture bank, clicked and keyed as a user does.
#include "QuestionCellForm.h"

#include "CellFixture.h"
#include "LogCapture.h"
#include "MainQuestion.h"
#include "NoteDialog.h"
#include "NoteEditors.h"
#include "PressKey.h"
#include "QuestionAnswerCellForm.h"
#include "QuestionData.h"
#include "Resources.h"
#include "SqlRow.h"
#include "SqliteClass.h"

#include <QCursor>
#include <QScopeGuard>
#include <QPointer>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTextEdit>
#include <QVBoxLayout>
#include <QtTest>

namespace {

// The skin colour given to every cell before it is filled.
const QString skin = QStringLiteral("80,153,2,255");

// A question made fresh for a test: its stored answer, nothing answered yet, no log rows.
QStringList freshQuestion(int queId, const QString &answer)
{
    // Returns two statements: one resets the question's answer and user columns, the other deletes
    // its log rows. For example, freshQuestion(1001, "B") stores answer 'B' and userStatus '0'.
    return {QStringLiteral("update tQue set answer = '%1', userAnswer = NULL, userStatus = '0', userTime = NULL "
                           "where queId = %2")
                .arg(answer)
                .arg(queId),
            QStringLiteral("delete from tQueLog where queId = %1").arg(queId)};
}

QStringList savedAnswer(int queId, const QString &answer, const QString &saved)
{
    // The first arg call fills %1 and %2 with the stored and saved answers, and the second fills
    // %3 with the id. userStatus '2' marks the question as answered.
    return {QStringLiteral("update tQue set answer = '%1', userAnswer = '%2', userStatus = '2' where queId = %3")
                .arg(answer, saved)
                .arg(queId)};
}

// A trigger that aborts every update to tQue. It makes the favourite and note writes fail, so
// their failure paths run.
const char refuseUpdates[] = "create trigger refuse before update on tQue begin select raise(abort, 'refused'); end";

QTableWidget *table(QuestionCellForm *cell)
{
    return cell->findChild<QTableWidget *>(QStringLiteral("tableWidget_questions"));
}

QuestionAnswerCellForm *optionRow(QuestionCellForm *cell, int row)
{
    // qobject_cast yields nullptr if the table cell holds no option row.
    return qobject_cast<QuestionAnswerCellForm *>(table(cell)->cellWidget(row, 0));
}

QLabel *rowLabel(QuestionCellForm *cell, int row, const char *name)
{
    return optionRow(cell, row)->findChild<QLabel *>(QLatin1String(name));
}

QPushButton *button(QWidget *cell, const char *name)
{
    return cell->findChild<QPushButton *>(QLatin1String(name));
}

QWidget *child(QWidget *cell, const char *name)
{
    return cell->findChild<QWidget *>(QLatin1String(name));
}

QLabel *label(QWidget *cell, const char *name)
{
    return cell->findChild<QLabel *>(QLatin1String(name));
}

// The checked rows as letters.
QString checkedLetters(QuestionCellForm *cell)
{
    // Only isChecked() == 1 counts, so a stored 2 is not listed. Row i maps to letter 'A' + i by
    // displayed position, whatever the option's stored name: row 2 is 'C'.
    QString letters;
    for (int i = 0; i < table(cell)->rowCount(); ++i) {
        if (optionRow(cell, i)->isChecked() == 1)
            letters.append(QChar('A' + i));
    }
    return letters;
}

// One character a row: R right mark, W wrong mark, - none.
QString marks(QuestionCellForm *cell)
{
    // The mark is read from label_right's style sheet by the picture file it names.
    QString shown;
    for (int i = 0; i < table(cell)->rowCount(); ++i) {
        const QString style = rowLabel(cell, i, "label_right")->styleSheet();
        shown.append(style.contains(QLatin1String("right.png"))   ? QLatin1Char('R')
                     : style.contains(QLatin1String("error.png")) ? QLatin1Char('W')
                                                                   : QLatin1Char('-'));
    }
    return shown;
}

bool panelOpen(QuestionCellForm *cell)
{
    // Uses isHidden rather than isVisible, so the check also works on cells that were never shown,
    // as in restore.
    return !child(cell, "widget_answer")->isHidden();
}

// The click reaches the cell once the release is done with.
void clickRow(QuestionCellForm *cell, int row)
{
    // Clicks the centre of the row's text. The row reports the click only after the release has
    // been handled, so posted events are delivered before the caller reads the spies.
    QTest::mouseClick(rowLabel(cell, row, "label_text"), Qt::LeftButton);
    QCoreApplication::sendPostedEvents();
}

QString states(const QSignalSpy &spy)
{
    // Joins argument 1 of each sendState call. For example, a wrong choice followed by a right one
    // gives "2 1".
    QStringList all;
    for (const QList<QVariant> &call : spy)
        all << call.at(1).toString();
    return all.join(QLatin1Char(' '));
}

QString logStates(int queId)
{
    // Lists the userStatus of the question's type '001' log rows in insertion order. ifnull turns
    // no rows into "" instead of NULL.
    return sqlRow(QStringLiteral("select ifnull(group_concat(userStatus, ' '), '') from (select userStatus "
                                           "from tQueLog where queId = ? and type = '001' order by rowid)"),
                            {queId})
        .value(0);
}

// A cell as the practice page makes it: styled, then filled, in a shown page.
struct Page {
    // The group is kept alive by the unique_ptr, because the cell is given raw pointers into it.
    // cell points at the last cell added.
    QWidget window;
    QuestionCellForm *cell = nullptr;
    std::unique_ptr<MainQuestion> group;

    // The layout is made on the first call only, so later calls stack more cells in the same
    // window. Style and show-at-once are set before setQuestion, the order in which the page fills
    // a cell.
    QuestionCellForm *add(std::unique_ptr<MainQuestion> g, int cellMode, bool atOnce = true, int number = 1)
    {
        if (!window.layout())
            new QVBoxLayout(&window);
        cell = new QuestionCellForm;
        cell->setStyle(skin);
        cell->setShowAnswerAtOnce(atOnce);
        window.layout()->addWidget(cell);
        QuestionData *q = g->questions.first();
        cell->setQuestion(number, g.get(), q, q->options, cellMode);
        group = std::move(g);
        return cell;
    }
    // Makes a new layout on each call, so each Page uses it once. sourceKind, number and index go
    // to setExamQuestion in place of a cell mode.
    QuestionCellForm *addExam(std::unique_ptr<MainQuestion> g, int sourceKind, const QString &number, int index)
    {
        new QVBoxLayout(&window);
        cell = new QuestionCellForm;
        cell->setStyle(skin);
        window.layout()->addWidget(cell);
        QuestionData *q = g->questions.first();
        cell->setExamQuestion(sourceKind, number, index, g.get(), q, q->options);
        group = std::move(g);
        return cell;
    }
    bool showActive()
    {
        // The window must be active for letter keys sent to it to reach the cells' shortcuts.
        window.resize(700, 700);
        window.show();
        QApplication::setActiveWindow(&window);
        return QTest::qWaitForWindowActive(&window);
    }
};

} // namespace

class TestQuestionCellForm : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { initResources(); }

    void judging_data();
    void judging();
    void restore_data();
    void restore();
    void init();
    void fillShowsTheQuestion();
    void stemKeepsClearOfWhatIsAbove();
    void typeRecordMissing_data();
    void typeRecordMissing();
    void examErrorButton_data();
    void examErrorButton();
    void examChoicesAreReportedNotRecorded();
    void examTakesNoAnswerOnceShown();
    void examSavedAnswerComesBackWithoutMarks();
    void forwardedClicks();
    void receiverDeletesTheCellOnAClick();
    void rowHeights_data();
    void rowHeights();
    void buttonStyles();
    void favourite();
    void favouriteWriteFails();
    void noteRoundTrip();
    void lastOfTwoEditorsDecides();
    void noteSaveFails();
    void noteEditorOutlivesItsCell();
    void noteEditorStaysOnScreen_data();
    void noteEditorStaysOnScreen();
    void noteEditorOpenedFromTheKeyboard();
    void letterKeyOneCell();
    void letterKeysOfTwoCellsAreAmbiguous();
    void fourteenOptionsBindThirteenKeys();
    void pressAndRelease_data();
    void pressAndRelease();
    void optionsOutOfLetterOrder_data();
    void optionsOutOfLetterOrder();

private:
    // The rows of the two big tables share one standard bank; each row
    // resets the question it uses.
    bool sharedBank(const QStringList &reset);

    // Created lazily by sharedBank and kept across the data rows of judging and restore; init
    // drops it for every other test.
    std::unique_ptr<CellFixture> shared;
};

// Returns false when the bank cannot be opened or any reset statement returns non-zero. The
// statements run in order and stop at the first failure.
bool TestQuestionCellForm::sharedBank(const QStringList &reset)
{
    if (!shared)
        shared = std::make_unique<CellFixture>();
    if (!shared->isOpen())
        return false;
    for (const QString &sql : reset) {
        if (SqliteClass::instance()->execSql(sql) != 0)
            return false;
    }
    return true;
}

// Only one bank can be open: the tables' rows keep theirs, others make their own.
void TestQuestionCellForm::init()
{
    // Runs before each test function and each data row. Any test other than the two table-driven
    // ones closes the shared bank, so it can open its own.
    const QByteArray test = QTest::currentTestFunction();
    if (test != "judging" && test != "restore")
        shared.reset();
}

void TestQuestionCellForm::judging_data()
{
    // Per row: the group, the stored answer, show-at-once, the cell mode, the letters clicked in
    // order, the states reported per click, the letters left checked, the marks, whether the panel
    // is open, the logged states, and the user columns as "status|answer".
    QTest::addColumn<int>("group");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("atOnce");
    QTest::addColumn<int>("cellMode");
    QTest::addColumn<QString>("clicks");
    QTest::addColumn<QString>("states");
    QTest::addColumn<QString>("letters");
    QTest::addColumn<QString>("marks");
    QTest::addColumn<bool>("panel");
    QTest::addColumn<QString>("logged");
    QTest::addColumn<QString>("user");

    // group 101: question 1001, one option of five; group 105: question 1007, check boxes.
    QTest::newRow("one, right") << 101 << "B" << true << 0 << "B" << "1" << "B" << "-R---" << true << "1" << "1|B";
    // Trace: the stored answer is B and A is clicked. State 2 is reported, and because answers
    // show at once A gets W and B gets R.
    QTest::newRow("one, wrong") << 101 << "B" << true << 0 << "A" << "2" << "A" << "WR---" << true << "2" << "2|A";
    // With show-at-once off, the same wrong choice is judged and recorded but shows no marks and
    // no panel.
    QTest::newRow("one, not shown at once") << 101 << "B" << false << 0 << "A" << "2" << "A" << "-----" << false << "2" << "2|A";
    // Choosing again judges again and logs both states; only the latest choice stays checked.
    QTest::newRow("one, chosen again") << 101 << "B" << true << 0 << "AB" << "2 1" << "B" << "-R---" << true << "2 1" << "1|B";
    // This and the rows up to the full-width one show that leading or trailing blanks, lower case
    // and a full-width Ｂ in the stored answer all still judge B as right.
    QTest::newRow("one, blank before the letter") << 101 << " B" << true << 0 << "B" << "1" << "B" << "-R---" << true << "1" << "1|B";
    QTest::newRow("one, empty answer") << 101 << "" << true << 0 << "A" << "2" << "A" << "W----" << true << "2" << "2|A";
    QTest::newRow("one, lower-case answer") << 101 << "b" << true << 0 << "B" << "1" << "B" << "-R---" << true << "1" << "1|B";
    QTest::newRow("one, blank after the letter") << 101 << "B " << true << 0 << "B" << "1" << "B" << "-R---" << true << "1" << "1|B";
    QTest::newRow("one, full-width letter") << 101 << "Ｂ" << true << 0 << "B" << "1" << "B" << "-R---" << true << "1" << "1|B";
    QTest::newRow("one, wrong against a blank after the letter") << 101 << "B " << true << 0 << "C" << "2" << "C" << "-RW--" << true << "2" << "2|C";
    // A stored letter past the last row cannot be marked, so only the chosen row's W shows.
    QTest::newRow("one, answer past the last row") << 101 << "F" << true << 0 << "A" << "2" << "A" << "W----" << true << "2" << "2|A";
    // The chosen row is ticked exactly when it is judged right.
    QTest::newRow("one, two letters stored, A") << 101 << "AB" << true << 0 << "A" << "2" << "A" << "WR---" << true << "2" << "2|A";
    QTest::newRow("one, two letters stored, B") << 101 << "A, B" << true << 0 << "B" << "2" << "B" << "RW---" << true << "2" << "2|B";
    QTest::newRow("one, two letters stored, C") << 101 << "ab" << true << 0 << "C" << "2" << "C" << "RRW--" << true << "2" << "2|C";
    // Check-box questions never show marks or the panel in this table. Each click judges the whole
    // selection: B alone gives 2, and then AB against ABD gives 2 again.
    QTest::newRow("boxes, B then A") << 105 << "ABD" << true << 0 << "BA" << "2 2" << "AB" << "-----" << false << "2 2" << "2|AB";
    QTest::newRow("boxes, three letters") << 105 << "ABD" << true << 0 << "ABD" << "2 2 1" << "ABD" << "-----" << false << "2 2 1" << "1|ABD";
    // Clicking A twice unchecks it. State 0 is reported and stored with an empty answer.
    QTest::newRow("boxes, last one unchecked") << 105 << "ABD" << true << 0 << "AA" << "2 0" << "" << "-----" << false << "2 0" << "0|";
    QTest::newRow("boxes, answer with blanks") << 105 << "A C" << true << 0 << "AC" << "2 1" << "AC" << "-----" << false << "2 1" << "1|AC";
    QTest::newRow("boxes, answer with a comma") << 105 << "A, C" << true << 0 << "CA" << "2 1" << "AC" << "-----" << false << "2 1" << "1|AC";
    // Full-width commas, the 、 separator, lower case and any order in the stored answer still
    // match ABD.
    QTest::newRow("boxes, answer out of order in lower case") << 105 << "d，b、a" << true << 0 << "ABD" << "2 2 1" << "ABD" << "-----" << false << "2 2 1" << "1|ABD";
    QTest::newRow("boxes, answer with a comma, one letter short") << 105 << "A, C" << true << 0 << "C" << "2" << "C" << "-----" << false << "2" << "2|C";
    QTest::newRow("boxes, empty answer") << 105 << "" << true << 0 << "AA" << "2 0" << "" << "-----" << false << "2 0" << "0|";
    // Cell mode 1 judges and marks as usual, but writes no log rows and leaves the user columns at
    // "0|NULL".
    QTest::newRow("browse, one") << 101 << "B" << true << 1 << "A" << "2" << "A" << "WR---" << true << "" << "0|NULL";
    QTest::newRow("browse, boxes") << 105 << "ABD" << true << 1 << "AB" << "2 2" << "AB" << "-----" << false << "" << "0|NULL";
}

void TestQuestionCellForm::judging()
{
    QFETCH(int, group);
    QFETCH(QString, stored);
    QFETCH(bool, atOnce);
    QFETCH(int, cellMode);
    QFETCH(QString, clicks);
    // Group 101 holds question 1001 and group 105 holds question 1007.
    const int queId = group == 101 ? 1001 : 1007;
    QVERIFY(sharedBank(freshQuestion(queId, stored)));
    Page page;
    QuestionCellForm *cell = page.add(CellFixture::group(group), cellMode, atOnce, 4);
    QVERIFY(page.showActive());
    QSignalSpy spy(cell, &QuestionCellForm::sendState);
    // Each letter becomes a row index: 'B' - 'A' = 1.
    for (QChar letter : clicks)
        clickRow(cell, letter.unicode() - 'A');

    QTEST(states(spy), "states");
    QTEST(spy.last().at(2).toString(), "letters");
    // The cell was filled with number 4 and reports 3, so the index it sends is zero-based.
    QCOMPARE(spy.last().at(0).toInt(), 3);   // number 4
    QTEST(checkedLetters(cell), "letters");
    QTEST(marks(cell), "marks");
    QTEST(panelOpen(cell), "panel");
    QFETCH(QString, states);
    // The cell's own answer state must equal the last state it reported.
    QCOMPARE(QString::number(cell->answerState()), states.section(QLatin1Char(' '), -1));
    QTEST(logStates(queId), "logged");
    QTEST(CellFixture::userColumns(queId), "user");
}

void TestQuestionCellForm::restore_data()
{
    // result is the value setQuestion returns: 1 when a saved answer is restored and 0 when
    // nothing was saved.
    QTest::addColumn<int>("group");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("saved");
    QTest::addColumn<int>("result");
    QTest::addColumn<QString>("checked");
    QTest::addColumn<QString>("marks");
    QTest::addColumn<bool>("panel");
    QTest::addColumn<int>("state");
    QTest::newRow("right") << 101 << "B" << "B" << 1 << "B" << "-R---" << true << 1;
    // A restored wrong answer marks only the chosen row W. Unlike a live click, the right row gets
    // no R.
    QTest::newRow("wrong") << 101 << "B" << "A" << 1 << "A" << "W----" << true << 2;
    QTest::newRow("blanks in the stored answer") << 105 << "A C" << "AC" << 1 << "AC" << "-----" << true << 1;
    QTest::newRow("blanks in the saved answer") << 105 << "AC" << "A C" << 1 << "AC" << "-----" << true << 1;
    QTest::newRow("nothing saved") << 101 << "B" << "" << 0 << "" << "-----" << false << 0;
    // A saved letter that names no row checks nothing, yet the state is 2.
    QTest::newRow("a letter naming no row") << 101 << "B" << "Z" << 1 << "" << "-----" << true << 2;
    QTest::newRow("a lower-case letter") << 101 << "B" << "b" << 1 << "B" << "-R---" << true << 1;
    QTest::newRow("a comma in the stored answer") << 105 << "A, C" << "AC" << 1 << "AC" << "-----" << true << 1;
    QTest::newRow("saved out of letter order") << 105 << "AC" << "C,a" << 1 << "AC" << "-----" << true << 1;
    QTest::newRow("boxes, one letter naming no row") << 105 << "ABD" << "AZ" << 1 << "A" << "-----" << true << 2;
}

// Marks of a restored answer show even when answers are not shown at once;
// nothing is recorded or reported.
void TestQuestionCellForm::restore()
{
    QFETCH(int, group);
    QFETCH(QString, stored);
    QFETCH(QString, saved);
    const int queId = group == 101 ? 1001 : 1007;
    QVERIFY(sharedBank(savedAnswer(queId, stored, saved)));
    // A snapshot of the user data, compared at the end to show that restoring writes nothing.
    const QString before = CellFixture::userData();
    auto g = CellFixture::group(group);
    // The cell is never shown; all checks read widget state directly.
    QuestionCellForm cell;
    QSignalSpy spy(&cell, &QuestionCellForm::sendState);
    cell.setStyle(skin);
    cell.setShowAnswerAtOnce(false);
    QuestionData *q = g->questions.first();
    QTEST(cell.setQuestion(1, g.get(), q, q->options, 0), "result");
    QTEST(checkedLetters(&cell), "checked");
    QTEST(marks(&cell), "marks");
    QTEST(panelOpen(&cell), "panel");
    QTEST(cell.answerState(), "state");
    QCOMPARE(spy.count(), 0);
    QCOMPARE(CellFixture::userData(), before);
}

void TestQuestionCellForm::fillShowsTheQuestion()
{
    CellFixture bank;
    QVERIFY2(bank.isOpen(), qPrintable(bank.error()));
    auto g = bank.group(103);   // type 3: a stem with a 101-pixel picture, 1004 answered "C"
    QuestionCellForm cell;
    cell.setStyle(skin);
    QuestionData *q = g->questions.first();
    QCOMPARE(q->queId, 1004);
    // Question 1004 has a saved answer, so setQuestion returns 1 and row C comes back checked.
    QCOMPARE(cell.setQuestion(7, g.get(), q, q->options, 0), 1);
    QCOMPARE(label(&cell, "label_id")->text(), QStringLiteral("7"));
    QCOMPARE(label(&cell, "label_typename")->text(), QStringLiteral("[A3型题]"));
    QVERIFY(label(&cell, "textEdit_questiontypename")->text().contains(QStringLiteral("images/img101.png")));
    QCOMPARE(label(&cell, "textEdit_title")->text(), QStringLiteral("确诊首选的检查是"));
    QCOMPARE(label(&cell, "label_rigthanswer")->text(), QStringLiteral("正确答案: A"));
    QCOMPARE(label(&cell, "textEdit_prompt")->text(), QStringLiteral("题目解析:肺功能检查是判断气流受限的主要客观指标。"));
    QCOMPARE(table(&cell)->rowCount(), 5);
    QVERIFY(rowLabel(&cell, 2, "label_text")->text().startsWith(QStringLiteral("C.血气分析")));
    QVERIFY(rowLabel(&cell, 0, "label_icon")->styleSheet().contains(QLatin1String("checkbox.png")));
    QVERIFY(rowLabel(&cell, 2, "label_icon")->styleSheet().contains(QLatin1String("checkboxon.png")));
    QCOMPARE(checkedLetters(&cell), QStringLiteral("C"));
    // The up and down buttons are hidden, and the error button is visible.
    QVERIFY(button(&cell, "pushButton_upquestion")->isHidden());
    QVERIFY(button(&cell, "pushButton_downquestion")->isHidden());
    QVERIFY(!button(&cell, "pushButton_error")->isHidden());
}

// A group whose type the bank lacks shows "[]"; its own type code picks the marks.
void TestQuestionCellForm::stemKeepsClearOfWhatIsAbove()
{
    CellFixture bank;
    QVERIFY2(bank.isOpen(), qPrintable(bank.error()));
    auto g = bank.group(103); // a stem with a picture, taller than the number beside it
    QuestionCellForm cell;
    cell.setStyle(skin);
    QuestionData *q = g->questions.first();
    QCOMPARE(cell.setQuestion(1, g.get(), q, q->options, 0), 1);
    cell.resize(700, 600);
    cell.show();
    QVERIFY(QTest::qWaitForWindowExposed(&cell));
    const QLabel *stem = label(&cell, "textEdit_questiontypename");
    // Precondition: the stem must be taller than the number label, otherwise the margin check
    // below proves nothing.
    QVERIFY(stem->heightForWidth(stem->width()) > label(&cell, "label_id")->sizeHint().height());
    // A stem taller than the number keeps a layout margin from what lies above the cell.
    const int top = stem->mapTo(&cell, QPoint()).y();
    // The 9-pixel floor is the margin expected above the stem; on failure the actual offset is
    // printed.
    QVERIFY2(top >= 9, qPrintable(QString::number(top)));
}

void TestQuestionCellForm::typeRecordMissing_data()
{
    QTest::addColumn<int>("group");
    QTest::addColumn<QString>("mark");
    QTest::newRow("type 9, radio marks") << 112 << "radio";
    QTest::newRow("type 6 without its record, check boxes") << 105 << "checkbox";
}

void TestQuestionCellForm::typeRecordMissing()
{
    QFETCH(int, group);
    QFETCH(QString, mark);
    // The type-6 record is deleted before the bank opens. Group 105 is then left without a type
    // record, like group 112.
    CellFixture bank({QStringLiteral("delete from tQueType where queTypeId = 6")});
    QVERIFY2(bank.isOpen(), qPrintable(bank.error()));
    auto g = bank.group(group);
    QCOMPARE(g->queType, nullptr);
    QuestionCellForm cell;
    cell.setStyle(skin);
    QuestionData *q = g->questions.first();
    cell.setQuestion(1, g.get(), q, q->options, 0);
    // A group without a type record shows "[]".
    QCOMPARE(label(&cell, "label_typename")->text(), QStringLiteral("[]"));
    // The type code alone decides radio or check-box pictures.
    QVERIFY(rowLabel(&cell, 0, "label_icon")->styleSheet().contains(mark));
}

void TestQuestionCellForm::examErrorButton_data()
{
    // Only sourceKind 2 offers the error button.
    QTest::addColumn<int>("sourceKind");
    QTest::addColumn<bool>("offered");
    QTest::newRow("prediction paper") << 2 << true;
    QTest::newRow("other exam") << 0 << false;
}

void TestQuestionCellForm::examErrorButton()
{
    QFETCH(int, sourceKind);
    QFETCH(bool, offered);
    CellFixture bank;
    QVERIFY2(bank.isOpen(), qPrintable(bank.error()));
    Page page;
    QuestionCellForm *cell = page.addExam(bank.group(114), sourceKind, QStringLiteral("12"), 11);
    QVERIFY(page.showActive());
    // An exam cell hides the number, favourite, note, show-answer, right-answer and paging
    // controls.
    for (const char *hidden : {"label_id", "pushButton_mark", "pushButton_note", "pushButton_showanswer",
                               "label_rigthanswer", "pushButton_upquestion", "pushButton_downquestion"})
        QVERIFY2(child(cell, hidden)->isHidden(), hidden);
    // The exam number is put before the title in parentheses.
    QCOMPARE(label(cell, "textEdit_title")->text().left(4), QStringLiteral("(12)"));
    QCOMPARE(button(cell, "pushButton_error")->isHidden(), !offered);
    if (!offered)
        return;
    QSignalSpy spy(cell, &QuestionCellForm::sendChangeError);
    QTest::mouseClick(button(cell, "pushButton_error"), Qt::LeftButton);
    // sendChangeError carries 1, the question id 1018, and the raw title with its picture tag
    // still unexpanded.
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).toInt(), 1);
    QCOMPARE(spy.at(0).at(1).toInt(), 1018);
    QCOMPARE(spy.at(0).at(2).toString(), QStringLiteral("下列图片中显示房颤的是[img100.png]"));
}

void TestQuestionCellForm::examChoicesAreReportedNotRecorded()
{
    // Both questions are reset in one bank, so the loop can fill a cell from each group in turn.
    CellFixture bank(freshQuestion(1007, QStringLiteral("ABD")) + freshQuestion(1001, QStringLiteral("B")));
    QVERIFY2(bank.isOpen(), qPrintable(bank.error()));
    const QString before = CellFixture::userData();
    // Each pass makes a new Page, so addExam builds a fresh layout every time.
    for (int group : {101, 105}) {
        Page page;
        QuestionCellForm *cell = page.addExam(bank.group(group), 2, QStringLiteral("3"), 7);
        QVERIFY(page.showActive());
        QSignalSpy spy(cell, &QuestionCellForm::sendState);
        clickRow(cell, 1);
        clickRow(cell, 0);
        QCOMPARE(spy.count(), 2);
        // First click on B: the radio question judges it right (1), and the check-box question
        // judges B alone against ABD as 2. The reported index is 7, the index given to addExam.
        QCOMPARE(spy.at(0), (QList<QVariant>{7, group == 101 ? 1 : 2, QStringLiteral("B")}));
        // Second click on A: the radio question replaces B with A, which is wrong, while the boxes
        // add A and report AB.
        QCOMPARE(spy.at(1), (QList<QVariant>{7, 2, group == 101 ? QStringLiteral("A") : QStringLiteral("AB")}));
        // In an exam the choices are reported but show no marks and no panel.
        QCOMPARE(marks(cell), QStringLiteral("-----"));
        QVERIFY(!panelOpen(cell));
    }
    // Unchanged user data shows that exam choices are not written to the bank.
    QCOMPARE(CellFixture::userData(), before);
}

void TestQuestionCellForm::examTakesNoAnswerOnceShown()
{
    CellFixture bank(freshQuestion(1001, QStringLiteral("B")));
    QVERIFY2(bank.isOpen(), qPrintable(bank.error()));
    Page page;
    QuestionCellForm *cell = page.addExam(bank.group(101), 0, QStringLiteral("1"), 0);
    QVERIFY(page.showActive());
    clickRow(cell, 2);
    // Once the answer is shown, clicks, letter keys and chooseOption are all ignored: no states
    // are reported and C stays checked.
    cell->showAnswer();
    QVERIFY(panelOpen(cell));
    QCOMPARE(label(cell, "label_rigthanswer")->text(), QStringLiteral("正确答案: B"));
    QSignalSpy spy(cell, &QuestionCellForm::sendState);
    clickRow(cell, 1);
    QTest::keyClick(&page.window, Qt::Key_B);
    cell->chooseOption(3);
    QCOMPARE(spy.count(), 0);
    QCOMPARE(checkedLetters(cell), QStringLiteral("C"));
}

void TestQuestionCellForm::examSavedAnswerComesBackWithoutMarks()
{
    CellFixture bank;
    QVERIFY2(bank.isOpen(), qPrintable(bank.error()));
    auto g = bank.group(102);   // 1002 answered "A", right answer "C"
    QuestionCellForm cell;
    cell.setStyle(skin);
    cell.showAnswer();   // the exam shows answers: called before the fill
    QuestionData *q = g->questions.first();
    cell.setExamQuestion(0, QStringLiteral("2"), 1, g.get(), q, q->options);
    // The saved A comes back checked, without marks, and judged 2 against the right answer C.
    QCOMPARE(checkedLetters(&cell), QStringLiteral("A"));
    QCOMPARE(marks(&cell), QStringLiteral("-----"));
    QCOMPARE(cell.answerState(), 2);
    QCOMPARE(label(&cell, "label_rigthanswer")->text(), QStringLiteral("正确答案: C"));
}

void TestQuestionCellForm::forwardedClicks()
{
    CellFixture bank(freshQuestion(1001, QStringLiteral("B")));
    QVERIFY2(bank.isOpen(), qPrintable(bank.error()));
    Page page;
    QuestionCellForm *cell = page.add(bank.group(101), 0, true, 6);
    // With click forwarding on, rows and keys only report sendClicked; nothing is chosen, judged
    // or logged.
    cell->setForwardClicks(1);
    QVERIFY(page.showActive());
    QSignalSpy clicked(cell, &QuestionCellForm::sendClicked);
    QSignalSpy state(cell, &QuestionCellForm::sendState);
    clickRow(cell, 2);
    QTest::keyClick(&page.window, Qt::Key_C);
    // The mouse click and the C key both report (5, 2): number 6 as the zero-based 5, and row 2.
    QCOMPARE(clicked.count(), 2);
    for (const QList<QVariant> &call : clicked)
        QCOMPARE(call, (QList<QVariant>{5, 2}));
    QCOMPARE(state.count(), 0);
    QCOMPARE(checkedLetters(cell), QString());
    QCOMPARE(logStates(1001), QString());

    // chooseOption still chooses directly: C is checked, judged, reported once and logged as 2.
    cell->chooseOption(2);
    QCOMPARE(checkedLetters(cell), QStringLiteral("C"));
    QCOMPARE(state.count(), 1);
    QCOMPARE(logStates(1001), QStringLiteral("2"));
}

// Every object a mouse release reaches, and the clicks, in order.
struct ReleaseLog : QObject {
    QStringList entries;
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::MouseButtonRelease)
            entries << QString::fromLatin1(watched->metaObject()->className());
        return false;
    }
};

// A receiver of the option row's click may delete the whole cell: the click
// arrives once the release has travelled through the label and its parents,
// so nothing of the cell is touched afterwards (the sanitizer build tells).
void TestQuestionCellForm::receiverDeletesTheCellOnAClick()
{
    CellFixture bank(freshQuestion(1001, QStringLiteral("B")));
    QVERIFY2(bank.isOpen(), qPrintable(bank.error()));
    Page page;
    // A QPointer, because the click receiver deletes the cell.
    QPointer<QuestionCellForm> cell = page.add(bank.group(101), 0);
    QVERIFY(page.showActive());
    QSignalSpy state(cell.data(), &QuestionCellForm::sendState);
    ReleaseLog log;
    // The receiver logs the click and deletes the whole cell at once.
    connect(optionRow(cell, 1), &QuestionAnswerCellForm::sendclick, this, [&] {
        log.entries << QStringLiteral("click");
        delete cell.data();
    });
    // An application-wide filter sees every object that the release reaches.
    qApp->installEventFilter(&log);
    clickRow(cell, 1);
    qApp->removeEventFilter(&log);
    QVERIFY(cell.isNull());
    // Order check: the release reaches the label first and then the option row, and the click
    // comes last, exactly once.
    QCOMPARE(log.entries.first(), QStringLiteral("Inherit_QLabel"));
    QVERIFY(log.entries.contains(QStringLiteral("QuestionAnswerCellForm")));
    QCOMPARE(log.entries.last(), QStringLiteral("click"));
    QCOMPARE(log.entries.count(QStringLiteral("click")), 1);
    // The choice is judged and logged before the receiver runs: B is right, so the state is 1 and
    // "1" is logged.
    QCOMPARE(state.count(), 1);
    QCOMPARE(logStates(1001), QStringLiteral("1"));
}

void TestQuestionCellForm::rowHeights_data()
{
    // Each row gives a group, whether it is filled as an exam, the table row measured, and that
    // row's expected height.
    QTest::addColumn<int>("group");
    QTest::addColumn<bool>("exam");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("height");
    // 1018: pictures of 50, 100, 101 and 150 pixels, then a missing one.
    QTest::newRow("picture 150") << 114 << false << 3 << 250;
    QTest::newRow("picture 150, exam") << 114 << true << 3 << 250;
    QTest::newRow("picture 101") << 114 << false << 2 << 201;
    QTest::newRow("picture 50") << 114 << false << 0 << 60;
    QTest::newRow("picture 100") << 114 << false << 1 << 110;
    QTest::newRow("missing picture") << 114 << false << 4 << 60;
    QTest::newRow("text only") << 101 << false << 1 << 60;
    // Thirty characters keep the practice height of 60 but raise an exam row to 100; twenty-nine
    // stay at 60 in an exam.
    QTest::newRow("30 characters") << 101 << false << 0 << 60;
    QTest::newRow("30 characters, exam") << 101 << true << 0 << 100;
    QTest::newRow("29 characters, exam") << 101 << true << 2 << 60;
}

void TestQuestionCellForm::rowHeights()
{
    QFETCH(int, group);
    QFETCH(bool, exam);
    QFETCH(int, row);
    // "A." and 28 characters make 30; "C." and 27 make 29.
    CellFixture bank({QStringLiteral("update tQueOpt set optText = '%1' where queId = 1001 and optName = 'A'")
                          .arg(QString(28, QChar(0x80ba))),
                      QStringLiteral("update tQueOpt set optText = '%1' where queId = 1001 and optName = 'C'")
                          .arg(QString(27, QChar(0x80ba)))});
    QVERIFY2(bank.isOpen(), qPrintable(bank.error()));
    auto g = bank.group(group);
    QuestionCellForm cell;
    cell.setStyle(skin);
    QuestionData *q = g->questions.first();
    if (exam)
        cell.setExamQuestion(0, QStringLiteral("1"), 0, g.get(), q, q->options);
    else
        cell.setQuestion(1, g.get(), q, q->options, 0);
    // QTEST compares the measured row height with the "height" column.
    QTEST(table(&cell)->rowHeight(row), "height");
}

void TestQuestionCellForm::buttonStyles()
{
    CellFixture bank;
    QVERIFY2(bank.isOpen(), qPrintable(bank.error()));
    auto g = bank.group(101);   // 1001: a favourite with a note
    QuestionCellForm cell;
    cell.setStyle(QStringLiteral("255,127,167,255"));
    QuestionData *q = g->questions.first();
    cell.setQuestion(1, g.get(), q, q->options, 0);
    // outlined is expected on buttons that are off or have no state. filled is expected for a set
    // favourite or an existing note, and its hover swaps the colours back.
    const QString outlined = QStringLiteral(
        "QPushButton{border-radius:5px;min-height:25px;min-width:90px;max-height:25px;max-width:90px;font: 75 11pt "
        "\"微软雅黑\";border:1px solid  rgb(120, 120, 120);color: rgb(120, 120, 120);}QPushButton:hover{color: rgb(255, "
        "255, 255);background-color: rgb(255,127,167,255);border:1px solid  rgb(255,127,167,255); }");
    const QString filled = QStringLiteral(
        "QPushButton{border-radius:5px;min-height:25px;min-width:90px;max-height:25px;max-width:90px;font: 75 11pt "
        "\"微软雅黑\";color: rgb(255, 255, 255);background-color: rgb(255,127,167,255);border:1px solid  "
        "rgb(255,127,167,255);}QPushButton:hover{border:1px solid  rgb(120, 120, 120);background-color:rgb(255,255,255);"
        "color: rgb(120, 120, 120);}");
    QCOMPARE(button(&cell, "pushButton_showanswer")->styleSheet(), outlined);
    QCOMPARE(button(&cell, "pushButton_error")->styleSheet(), outlined);
    QCOMPARE(button(&cell, "pushButton_mark")->text(), QStringLiteral("已收藏"));
    QCOMPARE(button(&cell, "pushButton_mark")->styleSheet(), filled);
    QCOMPARE(button(&cell, "pushButton_note")->text(), QStringLiteral("已有笔记"));
    QCOMPARE(button(&cell, "pushButton_note")->styleSheet(), filled);
    // The number and type-name labels take the skin as their text colour.
    QCOMPARE(label(&cell, "label_id")->styleSheet(), QStringLiteral("font: 75 28pt \"微软雅黑\";color: rgb(255,127,167,255);"));
    QCOMPARE(label(&cell, "label_typename")->styleSheet(),
             QStringLiteral("font: 75 14pt \"微软雅黑\";color: rgb(255,127,167,255);"));
}

void TestQuestionCellForm::favourite()
{
    CellFixture bank;
    QVERIFY2(bank.isOpen(), qPrintable(bank.error()));
    Page page;
    QuestionCellForm *cell = page.add(bank.group(102), 0);   // 1002: no favourite
    QVERIFY(page.showActive());
    QPushButton *mark = button(cell, "pushButton_mark");
    QCOMPARE(mark->text(), QStringLiteral("未收藏"));
    const QString outlined = mark->styleSheet();
    QTest::mouseClick(mark, Qt::LeftButton);
    QCOMPARE(mark->text(), QStringLiteral("已收藏"));
    // Setting a favourite switches the button to the filled style and checks it.
    QVERIFY(mark->styleSheet() != outlined);
    QVERIFY(mark->isChecked());
    // userFav is written at the click, not later.
    QCOMPARE(sqlRow(QStringLiteral("select userFav from tQue where queId = 1002")).value(0), QStringLiteral("1"));
    QTest::mouseClick(mark, Qt::LeftButton);
    QCOMPARE(mark->text(), QStringLiteral("未收藏"));
    QCOMPARE(mark->styleSheet(), outlined);
    QVERIFY(!mark->isChecked());
    QCOMPARE(sqlRow(QStringLiteral("select userFav from tQue where queId = 1002")).value(0), QStringLiteral("0"));
}

// The button never claims a favourite the bank does not hold.
void TestQuestionCellForm::favouriteWriteFails()
{
    CellFixture bank({QString::fromLatin1(refuseUpdates)});
    QVERIFY2(bank.isOpen(), qPrintable(bank.error()));
    Page page;
    QuestionCellForm *cell = page.add(bank.group(102), 0);
    QVERIFY(page.showActive());
    QPushButton *mark = button(cell, "pushButton_mark");
    const QString style = mark->styleSheet();
    // The log capture starts before the click, so the error logged by the failing write is caught.
    LogCapture log;
    QTest::mouseClick(mark, Qt::LeftButton);
    QVERIFY(log.contains(QStringLiteral("[Error:]")));
    // After the failed write, the text, style and checked state all stay as before and userFav
    // stays 0.
    QCOMPARE(mark->text(), QStringLiteral("未收藏"));
    QCOMPARE(mark->styleSheet(), style);
    QVERIFY(!mark->isChecked());
    QCOMPARE(sqlRow(QStringLiteral("select userFav from tQue where queId = 1002")).value(0), QStringLiteral("0"));
}

void TestQuestionCellForm::noteRoundTrip()
{
    CellFixture bank;
    QVERIFY2(bank.isOpen(), qPrintable(bank.error()));
    Page page;
    QuestionCellForm *cell = page.add(bank.group(102), 0);   // 1002 has a note
    QVERIFY(page.showActive());
    QPushButton *noteButton = button(cell, "pushButton_note");
    // click() emits without a mouse. Each call opens an editor with the note read from the bank.
    noteButton->click();
    QCOMPARE(noteEditors().size(), 1);
    NoteDialog *editor = noteEditors().first();
    QCOMPARE(editorText(editor), QStringLiteral("50%的人选错_注意"));
    const QString note = QStringLiteral("it's \"双引号\"");
    // Saving closes the editor. A note with quotes and an apostrophe must be stored unchanged.
    saveInEditor(editor, note);
    QCOMPARE(noteEditors().size(), 0);
    QCOMPARE(sqlRow(QStringLiteral("select userNote from tQue where queId = 1002")).value(0), note);
    QCOMPARE(noteButton->text(), QStringLiteral("已有笔记"));

    noteButton->click();   // read again from the bank
    QCOMPARE(editorText(noteEditors().first()), note);
    // Saving an empty note stores an empty string and sets the button text back to 添加笔记.
    saveInEditor(noteEditors().first(), QString());
    QCOMPARE(noteButton->text(), QStringLiteral("添加笔记"));
    QCOMPARE(sqlRow(QStringLiteral("select userNote from tQue where queId = 1002")).value(0), QString());
}

void TestQuestionCellForm::lastOfTwoEditorsDecides()
{
    CellFixture bank;
    QVERIFY2(bank.isOpen(), qPrintable(bank.error()));
    Page page;
    QuestionCellForm *cell = page.add(bank.group(102), 0);
    QPushButton *noteButton = button(cell, "pushButton_note");
    noteButton->click();
    // A second click opens a second editor while the first is still open.
    noteButton->click();
    const QList<NoteDialog *> editors = noteEditors();
    QCOMPARE(editors.size(), 2);
    // Saves apply in the order they happen, so the later empty save wins over the earlier text.
    saveInEditor(editors.at(1), QStringLiteral("第二个"));
    saveInEditor(editors.at(0), QString());
    QCOMPARE(noteButton->text(), QStringLiteral("添加笔记"));
    QCOMPARE(sqlRow(QStringLiteral("select userNote from tQue where queId = 1002")).value(0), QString());
}

void TestQuestionCellForm::noteSaveFails()
{
    CellFixture bank({QString::fromLatin1(refuseUpdates)});
    QVERIFY2(bank.isOpen(), qPrintable(bank.error()));
    Page page;
    QuestionCellForm *cell = page.add(bank.group(102), 0);
    QPushButton *noteButton = button(cell, "pushButton_note");
    const QString style = noteButton->styleSheet();
    noteButton->click();
    // The log capture starts just before the save, the step whose write the trigger refuses.
    LogCapture log;
    saveInEditor(noteEditors().first(), QStringLiteral("新的笔记"));
    QVERIFY(log.contains(QStringLiteral("[Error:]")));
    QCOMPARE(noteButton->text(), QStringLiteral("已有笔记"));
    QCOMPARE(noteButton->styleSheet(), style);
    // The text stays in its editor, to be saved again.
    QCOMPARE(noteEditors().size(), 1);
    QCOMPARE(editorText(noteEditors().first()), QStringLiteral("新的笔记"));
    // The editor is closed and its deferred deletion delivered, so it does not remain among
    // noteEditors in later tests.
    noteEditors().first()->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The window is rebuilt under an open editor (the bank restored or
// repaired from the offer that its failed save brought up): the note is
// still saved from it, for its question.
void TestQuestionCellForm::noteEditorOutlivesItsCell()
{
    CellFixture bank;
    QVERIFY2(bank.isOpen(), qPrintable(bank.error()));
    // Held in a unique_ptr so the window and its cell can be destroyed while the editor is open.
    auto page = std::make_unique<Page>();
    QuestionCellForm *cell = page->add(bank.group(102), 0);
    button(cell, "pushButton_note")->click();
    QCOMPARE(noteEditors().size(), 1);
    NoteDialog *editor = noteEditors().first();
    // Destroys the page, and the cell with it, under the open editor.
    page.reset();
    saveInEditor(editor, QStringLiteral("新的笔记"));
    QCOMPARE(noteEditors().size(), 0);
    QCOMPARE(sqlRow(QStringLiteral("select userNote from tQue where queId = 1002")).value(0), QStringLiteral("新的笔记"));
}

void TestQuestionCellForm::noteEditorStaysOnScreen_data()
{
    // cursor is the screen point where the note button should lie; asPlaced says whether the
    // editor may keep its default place there.
    QTest::addColumn<QPoint>("cursor");
    QTest::addColumn<bool>("asPlaced");
    QTest::newRow("room above the pointer") << QPoint(700, 500) << true;
    QTest::newRow("pointer near the top left") << QPoint(100, 40) << false;
}

void TestQuestionCellForm::noteEditorStaysOnScreen()
{
    QFETCH(QPoint, cursor);
    QFETCH(bool, asPlaced);
    CellFixture bank;
    QVERIFY2(bank.isOpen(), qPrintable(bank.error()));
    Page page;
    QuestionCellForm *cell = page.add(bank.group(102), 0);
    QVERIFY(page.showActive());
    // The window goes where its note button lies under the pointer, about there.
    QPushButton *noteButton = button(cell, "pushButton_note");
    // Moves the window so that the note button's centre lands at the requested screen point.
    page.window.setGeometry(QRect(cursor - noteButton->mapTo(&page.window, noteButton->rect().center()),
                                  page.window.size()));
    const QPoint pointer = noteButton->mapToGlobal(noteButton->rect().center());
    // The window manager may shift the window slightly, so the check allows 10 pixels of Manhattan
    // distance.
    QVERIFY((pointer - cursor).manhattanLength() <= 10);
    QCursor::setPos(pointer);
    // The test only makes sense if the platform really moved the pointer.
    QCOMPARE(QCursor::pos(), pointer);
    QTest::mouseClick(noteButton, Qt::LeftButton);
    NoteDialog *editor = noteEditors().first();
    // The default place has the editor's bottom-right corner 10 pixels above the pointer. For
    // example, a pointer at (700, 500) and a 300×200 editor give (400, 290).
    const QPoint placed(pointer.x() - editor->width(), pointer.y() - editor->height() - 10);
    // Near the top left, the default place would leave the screen, so the editor must be placed
    // somewhere else.
    QCOMPARE(editor->pos() == placed, asPlaced);
    // In either case the whole editor lies within the primary screen's available area.
    QVERIFY(QGuiApplication::primaryScreen()->availableGeometry().contains(editor->geometry()));
    editor->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Opened with Space on its button, whatever the pointer: over the window
// the user works in, with the keyboard in the editor.
void TestQuestionCellForm::noteEditorOpenedFromTheKeyboard()
{
    CellFixture bank;
    QVERIFY2(bank.isOpen(), qPrintable(bank.error()));
    Page page;
    QuestionCellForm *cell = page.add(bank.group(102), 0);
    page.window.setGeometry(50, 20, 700, 560);
    page.window.show();
    QApplication::setActiveWindow(&page.window);
    QVERIFY(QTest::qWaitForWindowActive(&page.window));
    // The pointer is moved outside the window, so the editor's place cannot depend on it.
    QCursor::setPos(QPoint(0, 0));   // at the screen's top left, outside the window
    QPushButton *noteButton = button(cell, "pushButton_note");
    noteButton->setFocus(Qt::TabFocusReason);
    pressKey(&page.window, Qt::Key_Space);
    NoteDialog *editor = noteEditors().value(0);
    QVERIFY(editor);
    // An editor opened from the keyboard is centred on the window the user works in.
    QCOMPARE(editor->geometry().center(), page.window.geometry().center());
    // The guard closes the editor even if a later check fails.
    auto closeEditor = qScopeGuard([editor] {
        editor->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    });
    QVERIFY(QTest::qWaitForWindowActive(editor));
    auto *text = editor->findChild<QTextEdit *>(QStringLiteral("textEdit"));
    const QString stored = text->toPlainText();
    // Typing goes into the editor's text. "a" + stored shows that the cursor starts at the
    // beginning.
    pressKey(editor, Qt::Key_A);
    QCOMPARE(text->toPlainText(), QStringLiteral("a") + stored);
}

void TestQuestionCellForm::letterKeyOneCell()
{
    CellFixture bank(freshQuestion(1001, QStringLiteral("B")));
    QVERIFY2(bank.isOpen(), qPrintable(bank.error()));
    Page page;
    QuestionCellForm *cell = page.add(bank.group(101), 0);
    QVERIFY(page.showActive());
    QSignalSpy spy(cell, &QuestionCellForm::sendState);
    // One cell on the page, so the B key alone chooses row B.
    QTest::keyClick(&page.window, Qt::Key_B);
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(2).toString(), QStringLiteral("B"));
    QCOMPARE(checkedLetters(cell), QStringLiteral("B"));
}

// Each letter is bound once per cell: with two cells a key is ambiguous.
void TestQuestionCellForm::letterKeysOfTwoCellsAreAmbiguous()
{
    CellFixture bank(freshQuestion(1001, QStringLiteral("B")) + freshQuestion(1019, QStringLiteral("A")));
    QVERIFY2(bank.isOpen(), qPrintable(bank.error()));
    Page page;
    QuestionCellForm *first = page.add(bank.group(101), 0);   // its records go: the cell copied them
    QuestionCellForm *second = page.add(bank.group(115), 0, true, 2);
    QVERIFY(page.showActive());
    QSignalSpy firstSpy(first, &QuestionCellForm::sendState);
    QSignalSpy secondSpy(second, &QuestionCellForm::sendState);
    // Both cells bind A, so the key is ambiguous and neither cell reacts.
    QTest::keyClick(&page.window, Qt::Key_A);
    QCOMPARE(firstSpy.count() + secondSpy.count(), 0);
    QCOMPARE(checkedLetters(first) + checkedLetters(second), QString());
}

void TestQuestionCellForm::fourteenOptionsBindThirteenKeys()
{
    QStringList extra = freshQuestion(1001, QStringLiteral("M"));
    // Adds options F to N, making fourteen options, A to N.
    for (char name = 'F'; name <= 'N'; ++name)
        extra << QStringLiteral("insert into tQueOpt (optName, optText, queId) values ('%1', '选项%1', 1001)").arg(QChar(name));
    CellFixture bank(extra);
    QVERIFY2(bank.isOpen(), qPrintable(bank.error()));
    Page page;
    QuestionCellForm *cell = page.add(bank.group(101), 0);
    QCOMPARE(table(cell)->rowCount(), 14);
    QVERIFY(page.showActive());
    QSignalSpy spy(cell, &QuestionCellForm::sendState);
    // N, the fourteenth letter, has no key; M, the thirteenth, still does.
    QTest::keyClick(&page.window, Qt::Key_N);
    QCOMPARE(spy.count(), 0);
    QTest::keyClick(&page.window, Qt::Key_M);
    QCOMPARE(spy.count(), 1);
    // The stored answer is M, so choosing M by key is judged right (1).
    QCOMPARE(spy.at(0).at(1).toInt(), 1);
    QCOMPARE(checkedLetters(cell), QStringLiteral("M"));
    clickRow(cell, 13);   // the last row still answers by mouse
    QCOMPARE(checkedLetters(cell), QStringLiteral("N"));
}

void TestQuestionCellForm::pressAndRelease_data()
{
    QTest::addColumn<int>("pressRow");
    QTest::addColumn<QString>("pressOn");
    // releaseOn names the label in the release row; it is empty when the release lands on the
    // question text.
    QTest::addColumn<int>("releaseRow");   // -1: on the question text
    QTest::addColumn<QString>("releaseOn");
    QTest::addColumn<QString>("user");
    QTest::newRow("on A") << 0 << "label_text" << 0 << "label_text" << "2|A";
    QTest::newRow("on the mark of A") << 0 << "label_icon" << 0 << "label_icon" << "2|A";
    // A release over a different option, or over the question, answers nothing and leaves the user
    // columns at "0|NULL".
    QTest::newRow("pressed on A, released over C") << 0 << "label_text" << 2 << "label_text" << "0|NULL";
    QTest::newRow("pressed on the mark of A, released over C") << 0 << "label_icon" << 2 << "label_icon" << "0|NULL";
    QTest::newRow("pressed on A, released over the question") << 0 << "label_text" << -1 << "" << "0|NULL";
}

// As with a push button, only a release inside the pressed option clicks
// it. The window hands the release to the pressed label, wherever it lies.
void TestQuestionCellForm::pressAndRelease()
{
    QFETCH(int, pressRow);
    QFETCH(QString, pressOn);
    QFETCH(int, releaseRow);
    QFETCH(QString, releaseOn);
    CellFixture bank(freshQuestion(1001, QStringLiteral("B")));
    QVERIFY2(bank.isOpen(), qPrintable(bank.error()));
    Page page;
    QuestionCellForm *cell = page.add(bank.group(101), 0);
    QVERIFY(page.showActive());
    // Converts a widget's centre into window coordinates, which the QWindow mouse functions
    // expect.
    const auto at = [&](QWidget *target) { return target->mapTo(&page.window, target->rect().center()); };
    QWidget *pressed = rowLabel(cell, pressRow, qPrintable(pressOn));
    QWidget *over = releaseRow < 0 ? label(cell, "textEdit_title") : rowLabel(cell, releaseRow, qPrintable(releaseOn));
    QWindow *window = page.window.windowHandle();
    // Sending through the QWindow makes Qt route the events as real input, so the pressed label
    // receives the release wherever the pointer is.
    QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, at(pressed));
    QTest::mouseMove(window, at(over));
    QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, at(over));
    QCoreApplication::sendPostedEvents();
    QTEST(CellFixture::userColumns(1001), "user");
}

void TestQuestionCellForm::optionsOutOfLetterOrder_data()
{
    QTest::addColumn<int>("group");
    QTest::addColumn<QString>("names");      // the options' names, in the order stored
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QStringList>("actions"); // "click:X" on the row named X, "row:N" on row N, "key:X" the letter key
    QTest::addColumn<QString>("logged");
    QTest::addColumn<QString>("user");
    // marks lists the rows in displayed order, not in letter order.
    QTest::addColumn<QString>("marks");       // rows in the order shown
    // group 101: question 1001, one option; group 105: question 1007, check boxes.
    QTest::newRow("one, the row named A") << 101 << "BACDE" << "A" << QStringList{"click:A"} << "1" << "1|A"
                                          << "-R---";
    // The stored names are "BACDE" and the answer is A, so clicking the row named B (row 0) is
    // wrong. A on row 1 gets R, which gives "WR---".
    QTest::newRow("one, the row named B") << 101 << "BACDE" << "A" << QStringList{"click:B"} << "2" << "2|B"
                                          << "WR---";
    QTest::newRow("one, the key A") << 101 << "BACDE" << "A" << QStringList{"key:A"} << "1" << "1|A" << "-R---";
    // With the names reversed, key B chooses row 3, marked W, and A on row 4 gets R, which gives
    // "---WR".
    QTest::newRow("one, the key B") << 101 << "EDCBA" << "A" << QStringList{"key:B"} << "2" << "2|B" << "---WR";
    QTest::newRow("one, lower-case names") << 101 << "bacde" << "A" << QStringList{"click:a"} << "1" << "1|A"
                                           << "-R---";
    // Names without a letter: clicking 乙, the second row, is judged and recorded as B.
    QTest::newRow("one, names without a letter") << 101 << "甲乙丙丁戊" << "B" << QStringList{"click:乙"} << "1" << "1|B"
                                                 << "-R---";
    // When two rows are named A, both get the right mark, and choosing either one is right.
    QTest::newRow("one, the second of two rows named A") << 101 << "AACDE" << "A" << QStringList{"row:1"} << "1"
                                                         << "1|A" << "RR---";
    QTest::newRow("one, C beside two rows named A") << 101 << "AACDE" << "A" << QStringList{"row:2"} << "2" << "2|C"
                                                    << "RRW--";
    QTest::newRow("boxes, B then A") << 105 << "CABDE" << "AB" << QStringList{"click:B", "click:A"} << "2 1" << "1|AB"
                                     << "-----";
    // The keys D and C choose the rows named D and C in "EDCBA". The second key completes the
    // answer CD, so the states are "2 1".
    QTest::newRow("boxes, the keys D and C") << 105 << "EDCBA" << "CD" << QStringList{"key:D", "key:C"} << "2 1"
                                             << "1|CD" << "-----";
}

// Options stored out of letter order: each row is chosen, judged, marked
// and recorded by the letter it shows.
void TestQuestionCellForm::optionsOutOfLetterOrder()
{
    QFETCH(int, group);
    QFETCH(QString, names);
    QFETCH(QString, stored);
    QFETCH(QStringList, actions);
    const int queId = group == 101 ? 1001 : 1007;
    QStringList sql = freshQuestion(queId, stored);
    // The question's options are deleted and inserted again, so they are stored in the order given
    // by names.
    sql << QStringLiteral("delete from tQueOpt where queId = %1").arg(queId);
    for (const QChar name : names)
        sql << QStringLiteral("insert into tQueOpt (optName, optText, queId) values ('%1', '选项%1', %2)").arg(name).arg(queId);
    CellFixture bank(sql);
    QVERIFY2(bank.isOpen(), qPrintable(bank.error()));
    Page page;
    QuestionCellForm *cell = page.add(bank.group(group), 0);
    QVERIFY(page.showActive());
    for (const QString &action : qAsConst(actions)) {
        const QString name = action.section(QLatin1Char(':'), 1);
        if (action.startsWith(QLatin1String("key:"))) {
            // keyClick takes the letter as a char.
            QTest::keyClick(&page.window, name.at(0).toLatin1());
        } else if (action.startsWith(QLatin1String("row:"))) {
            clickRow(cell, name.toInt());
        } else {
            QVERIFY(names.contains(name));
            // indexOf finds the first row with that name; rows with duplicate names are clicked
            // with "row:" instead.
            clickRow(cell, names.indexOf(name));
        }
    }
    QTEST(logStates(queId), "logged");
    QTEST(CellFixture::userColumns(queId), "user");
    QTEST(marks(cell), "marks");
}

// QTEST_MAIN runs all the slots above inside one QApplication.
QTEST_MAIN(TestQuestionCellForm)
#include "tst_questioncellform.moc"
