// The case-analysis cell on the fixture bank, typed into as a user does.
#include "SIMPLE_CASE_EXPLAINECellForm.h"

#include "CellFixture.h"
#include "PlainCellKit.h"
#include "QuestionData.h"
#include "Resources.h"

#include <QtTest>

namespace {

// Group 109: question 1012 (type 12), nothing saved.
constexpr int caseGroup = 109;
constexpr int caseQuestion = 1012;

} // namespace

class TestCaseExplainCellForm : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { initResources(); }

    void showAnswer_data();
    void showAnswer();
    void answerLine_data();
    void answerLine();
    void savedTextComesBack();
    void textBoxTakesTheSkin();
};

// Each row types into the answer box and presses the show-answer button once per entry of typing,
// then compares the state signals sent, the answer-log rows for the question and the state the
// cell keeps; stored, when not empty, first replaces the bank's answer for the question.
void TestCaseExplainCellForm::showAnswer_data()
{
    QTest::addColumn<int>("cellMode");
    QTest::addColumn<QStringList>("typing");   // keys typed before each press
    QTest::addColumn<QString>("signals");
    QTest::addColumn<QString>("logged");
    QTest::addColumn<int>("state");
    QTest::addColumn<QString>("stored");   // empty: the bank's own answer
    // With nothing typed the press sends no signal, logs nothing and leaves state 0.
    QTest::newRow("empty box") << 0 << QStringList{QString()} << "" << "" << 0 << "";
    QTest::newRow("typed") << 0 << QStringList{"ab"} << "2|2|" << "2:ab" << 2 << "";
    QTest::newRow("pressed twice") << 0 << QStringList{"ab", "c"} << "2|2|;2|2|" << "2:ab 2:abc" << 2 << "";
    // The second press follows the keys "<<" and is expected to add neither a signal nor a log
    // row, so the first press's record stands.
    QTest::newRow("emptied again") << 0 << QStringList{"ab", "<<"} << "2|2|" << "2:ab" << 2 << "";
    QTest::newRow("browse") << 1 << QStringList{"ab"} << "" << "" << 0 << "";
    // Stored "aB" and typed "Ab" are expected to give state 1, so the rows expect the comparison
    // to ignore letter case.
    QTest::newRow("stored answer") << 0 << QStringList{"Ab"} << "2|1|" << "1:Ab" << 1 << "aB";
    // The first press matches the stored "ab" and gives 1; the second, with "abc", no longer
    // matches and gives 2, and both presses are logged.
    QTest::newRow("stored answer, then more") << 0 << QStringList{"ab", "c"} << "2|1|;2|2|" << "1:ab 2:abc" << 2
                                              << "ab";
    QTest::newRow("browse, stored answer") << 1 << QStringList{"ab"} << "" << "" << 0 << "ab";
    // Without a stored answer to judge by the text is neither right nor wrong.
    QTest::newRow("a stored answer of blanks") << 0 << QStringList{"ab"} << "2|3|" << "3:ab" << 3 << " ";
}

// The answer always shows; practice records a typed text, judged against
// the stored answer, and reports only its state.
void TestCaseExplainCellForm::showAnswer()
{
    QFETCH(int, cellMode);
    QFETCH(QStringList, typing);
    QFETCH(QString, stored);
    // An empty list leaves the fixture bank as it is, so the question keeps its own answer.
    CellFixture bank(stored.isEmpty() ? QStringList() : freshAnswer(caseQuestion, stored));
    QVERIFY2(bank.isOpen(), qPrintable(bank.error()));
    auto group = CellFixture::group(caseGroup);
    CellPage<SIMPLE_CASE_EXPLAINECellForm> page;
    // Browse rows expect no signal, no log row and state 0 even though text is typed and the
    // answer is shown.
    page.fill(group.get(), cellMode == 1 ? Fill::Browse : Fill::Practice, 3);
    QVERIFY(page.showActive());
    // The spy is made after fill, so only signals from the presses below are counted.
    QSignalSpy spy(page.cell, &SIMPLE_CASE_EXPLAINECellForm::sendAnswerState);
    for (const QString &keys : typing) {
        typeInto(page.cell, keys);
        QTest::mouseClick(button(page.cell, "pushButton_showanswer"), Qt::LeftButton);
        QVERIFY(shown(page.cell, "label_rigthanswer"));
    }
    QTEST(signalCalls(spy), "signals");
    QTEST(answerLog(caseQuestion), "logged");
    QTEST(page.cell->answerState(), "state");
    QVERIFY(!shown(page.cell, "textEdit_prompt"));
}

void TestCaseExplainCellForm::answerLine_data()
{
    QTest::addColumn<int>("group");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("shown");
    QTest::newRow("picture") << 111 << "去除诱因，改善症状。[img150.png]" << "<img";
    QTest::newRow("line feed") << 109 << "第一点\n第二点" << "第一点<br>第二点";
}

void TestCaseExplainCellForm::answerLine()
{
    QFETCH(int, group);
    QFETCH(QString, stored);
    QFETCH(QString, shown);
    // Every question of the group gets the stored text as its answer before the bank is opened.
    CellFixture bank({QStringLiteral("update tQue set answer = '%1' where cateListId = %2").arg(stored).arg(group)});
    QVERIFY2(bank.isOpen(), qPrintable(bank.error()));
    auto g = CellFixture::group(group);
    CellPage<SIMPLE_CASE_EXPLAINECellForm> page;
    page.fill(g.get(), Fill::Practice);
    page.cell->showAnswer();
    const QString line = label(page.cell, "label_rigthanswer")->text();
    // The label must start with the fixed prefix; a "[img…]" mark in the answer is expected to
    // become an img tag and a line feed a br tag.
    QVERIFY2(line.startsWith(QStringLiteral("正确答案: ")) && line.contains(shown), qPrintable(line));
}

void TestCaseExplainCellForm::savedTextComesBack()
{
    const QString saved = QStringLiteral("稳定型心绞痛\n<b>依据</b>");
    // Question 1013 gets a saved answer and status 2 before the group is read, as if answered
    // earlier.
    CellFixture bank({QStringLiteral("update tQue set userAnswer = '%1', userStatus = '2' where queId = 1013").arg(saved)});
    QVERIFY2(bank.isOpen(), qPrintable(bank.error()));
    auto group = CellFixture::group(110);
    CellPage<SIMPLE_CASE_EXPLAINECellForm> page;
    // The spy is attached before fill, so any signal sent while the saved answer is restored would
    // be counted.
    QSignalSpy spy(page.cell, &SIMPLE_CASE_EXPLAINECellForm::sendAnswerState);
    page.fill(group.get(), Fill::Practice);
    // The saved text, markup included, must come back unchanged as plain text rather than be
    // rendered.
    QCOMPARE(answerBox(page.cell)->toPlainText(), saved);
    QCOMPARE(page.cell->answerState(), 2);
    QCOMPARE(label(page.cell, "textEdit_questiontypename")->text(),
             QStringLiteral("请阅读病例，回答下列问题。<br>男，58岁，活动后胸痛3个月。"));
    // Restoring a saved answer sends no state signal.
    QCOMPARE(spy.count(), 0);
}

void TestCaseExplainCellForm::textBoxTakesTheSkin()
{
    SIMPLE_CASE_EXPLAINECellForm cell;
    // The colour string "255,127,167,255" is passed to rgb() unchanged in both style sheets
    // compared below.
    cell.setStyle(QStringLiteral("255,127,167,255"));
    QCOMPARE(answerBox(&cell)->styleSheet(), QStringLiteral("border:1px solid rgb(255,127,167,255);"));
    QCOMPARE(label(&cell, "label_id")->styleSheet(), QStringLiteral("font: 75 28pt \"微软雅黑\";color: rgb(255,127,167,255);"));
}

QTEST_MAIN(TestCaseExplainCellForm)
#include "tst_caseexplaincellform.moc"
