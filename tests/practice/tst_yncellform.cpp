// The true/false cell on the fixture bank, clicked as a user does.
#include "YNCellForm.h"

#include "CellFixture.h"
#include "PlainCellKit.h"
#include "QuestionData.h"
#include "Resources.h"
#include "SqlRow.h"

#include <QRadioButton>
#include <QtTest>

namespace {

// Group 108: question 1011, options A 正确 and B 错误, stored answer A.
constexpr int ynGroup = 108;
// Several SQL strings below write 1011 literally instead of using this constant, so the two must
// stay equal.
constexpr int ynQuestion = 1011;

// Row 0 maps to the button named "radioButton" and any other row to "radioButton_2", so row 1 is
// the second option's button.
QRadioButton *option(YNCellForm *cell, int row)
{
    return cell->findChild<QRadioButton *>(row == 0 ? QStringLiteral("radioButton") : QStringLiteral("radioButton_2"));
}

} // namespace

// Each test rebuilds the bank through a CellFixture built from a list of SQL edits, and QVERIFY2
// on isOpen stops the case with the fixture's error text when those edits cannot be applied.
class TestYNCellForm : public QObject
{
    Q_OBJECT
private slots:
    // QtTest runs initTestCase once, before the first test function.
    void initTestCase() { initResources(); }

    void restore_data();
    void restore();
    void choosing_data();
    void choosing();
    void optionNamesComeFromTheData();
    void storedAnswers_data();
    void storedAnswers();
    void showAnswerButtonOnlyShows();
    void browse();
    void missingOptions_data();
    void missingOptions();
};

// In these rows, saved is written to tQue.userAnswer, checked is the letter expected checked after
// filling, and state is the expected answerState. A value naming neither option, such as "C", ends
// like an empty one: nothing checked, state 0.
void TestYNCellForm::restore_data()
{
    QTest::addColumn<QString>("saved");
    QTest::addColumn<QString>("checked");
    QTest::addColumn<int>("state");
    QTest::newRow("right") << "A" << "A" << 1;
    QTest::newRow("wrong") << "B" << "B" << 2;
    QTest::newRow("nothing saved") << "" << "" << 0;
    QTest::newRow("naming neither option") << "C" << "" << 0;
}

// A saved choice comes back checked and judged; nothing is recorded or reported.
void TestYNCellForm::restore()
{
    QFETCH(QString, saved);
    // The saved text is formatted straight into the statement, so a row value must not contain a
    // single quote.
    CellFixture bank({QStringLiteral("update tQue set userAnswer = '%1' where queId = %2").arg(saved).arg(ynQuestion)});
    QVERIFY2(bank.isOpen(), qPrintable(bank.error()));
    // This snapshot is compared at the end to show that filling the cell writes no user data.
    const QString before = CellFixture::userData();
    auto group = CellFixture::group(ynGroup);
    CellPage<YNCellForm> page;
    // The spy is attached before fill, so any emission during restoring would be counted.
    QSignalSpy spy(page.cell, &YNCellForm::sendAnswerState);
    page.fill(group.get(), Fill::Practice);
    QTEST(checkedOption(page.cell), "checked");
    QTEST(page.cell->answerState(), "state");
    // The object name keeps the form's spelling, and restoring leaves the right-answer label
    // hidden.
    QVERIFY(!shown(page.cell, "label_rigthanswer"));
    QCOMPARE(spy.count(), 0);
    QCOMPARE(CellFixture::userData(), before);
}

// In these rows, clicks lists the buttons clicked in order and atOnce is CellPage's second
// argument. signals joins one "first|state|name" entry per emission with ";". logged joins
// "state:name" entries from answerLog with spaces, and user is the final "state|name" from
// userColumns.
void TestYNCellForm::choosing_data()
{
    QTest::addColumn<QString>("clicks");
    QTest::addColumn<bool>("atOnce");
    QTest::addColumn<QString>("prompt");
    QTest::addColumn<QString>("signals");
    QTest::addColumn<QString>("logged");
    QTest::addColumn<QString>("user");
    QTest::addColumn<bool>("answerShown");
    QTest::addColumn<bool>("promptShown");
    // With the stored answer A, clicking the already checked A again still emits and logs a second
    // time. In "B then A" the log keeps both choices, while the user columns keep only the last
    // one.
    QTest::newRow("A twice") << "AA" << false << "" << "3|1|A;3|1|A" << "1:A 1:A" << "1|A" << false << false;
    QTest::newRow("B") << "B" << false << "" << "3|2|B" << "2:B" << "2|B" << false << false;
    QTest::newRow("B then A") << "BA" << false << "解析" << "3|2|B;3|1|A" << "2:B 1:A" << "1|A" << false << false;
    // With atOnce set, the answer label opens after a click, and the prompt opens only when
    // tQue.prompt is non-empty ("解析" against "").
    QTest::newRow("at once, with analysis") << "B" << true << "解析" << "3|2|B" << "2:B" << "2|B" << true << true;
    QTest::newRow("at once, without analysis") << "A" << true << "" << "3|1|A" << "1:A" << "1|A" << true << false;
}

void TestYNCellForm::choosing()
{
    QFETCH(QString, clicks);
    QFETCH(bool, atOnce);
    QFETCH(QString, prompt);
    // The prompt update is appended to freshAnswer's list, so both edits go into the same fixture.
    CellFixture bank(freshAnswer(ynQuestion, QStringLiteral("A"))
                     << QStringLiteral("update tQue set prompt = '%1' where queId = %2").arg(prompt).arg(ynQuestion));
    QVERIFY2(bank.isOpen(), qPrintable(bank.error()));
    auto group = CellFixture::group(ynGroup);
    CellPage<YNCellForm> page(QString(), atOnce);
    // Filling with 4 makes every emission's first field 3. Browse fills with 2 and reads 1, and
    // fills without a number read 0.
    page.fill(group.get(), Fill::Practice, 4);
    QVERIFY(page.showActive());
    // The spy is created after fill, so only emissions caused by clicks are counted.
    QSignalSpy spy(page.cell, &YNCellForm::sendAnswerState);
    for (QChar letter : clicks)
        clickOption(page.cell, letter);
    QTEST(signalCalls(spy), "signals");
    // The last letter clicked decides which button stays checked, e.g. "BA" leaves A.
    QCOMPARE(checkedOption(page.cell), clicks.right(1));
    // The second argument of the last emission must equal the state the cell reports afterwards.
    QCOMPARE(page.cell->answerState(), spy.last().at(1).toInt());
    QTEST(answerLog(ynQuestion), "logged");
    QTEST(userColumns(ynQuestion), "user");
    QTEST(shown(page.cell, "label_rigthanswer"), "answerShown");
    QTEST(shown(page.cell, "textEdit_prompt"), "promptShown");
}

// The right option is named by the data, not by its place or its text.
void TestYNCellForm::optionNamesComeFromTheData()
{
    // The options are renamed T and F with texts 对 and 错, and the stored answer is F, so the right
    // option is the second button.
    CellFixture bank(freshAnswer(ynQuestion, QStringLiteral("F"))
                     << QStringLiteral("update tQueOpt set optName = 'T', optText = '对' where queId = 1011 and optName = 'A'")
                     << QStringLiteral("update tQueOpt set optName = 'F', optText = '错' where queId = 1011 and optName = 'B'"));
    QVERIFY2(bank.isOpen(), qPrintable(bank.error()));
    auto group = CellFixture::group(ynGroup);
    CellPage<YNCellForm> page;
    page.fill(group.get(), Fill::Practice);
    QVERIFY(page.showActive());
    // The button labels take their letter from the button's position and their text from optText,
    // not from optName.
    QCOMPARE(option(page.cell, 0)->text(), QStringLiteral("A.对"));
    QCOMPARE(option(page.cell, 1)->text(), QStringLiteral("B.错"));
    QSignalSpy spy(page.cell, &YNCellForm::sendAnswerState);
    clickOption(page.cell, QLatin1Char('B'));
    clickOption(page.cell, QLatin1Char('A'));
    // B (named F) matches the stored F and gives state 1. A (named T) gives state 2. Each emission
    // carries the option's name rather than its letter.
    QCOMPARE(signalCalls(spy), QStringLiteral("0|1|F;0|2|T"));
    QCOMPARE(userColumns(ynQuestion), QStringLiteral("2|T"));
    page.cell->showAnswer();
    // showAnswer displays the stored answer as stored, F, not the button letter B.
    QCOMPARE(label(page.cell, "label_rigthanswer")->text(), QStringLiteral("正确答案: F"));
}

// In these rows, names and texts are "first|second" pairs written to optName and optText of
// options A and B, and stored is passed to freshAnswer. State 1 means the click hit the option the
// stored answer names, 2 that it missed, and 3 that nothing is stored.
void TestYNCellForm::storedAnswers_data()
{
    QTest::addColumn<QString>("names");    // the option names of A and B
    QTest::addColumn<QString>("texts");    // and their texts
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QChar>("click");
    QTest::addColumn<int>("state");
    const QString letters = QStringLiteral("A|B");
    const QString rightWrong = QStringLiteral("正确|错误");
    QTest::newRow("A") << letters << rightWrong << "A" << QChar('A') << 1;
    QTest::newRow("A, B clicked") << letters << rightWrong << "A" << QChar('B') << 2;
    // Case and surrounding blanks are ignored, so "a" reads as A and " b" as B; full-width letters
    // read like their ASCII forms.
    QTest::newRow("lower case") << letters << rightWrong << "a" << QChar('A') << 1;
    QTest::newRow("lower case, B clicked") << letters << rightWrong << "a" << QChar('B') << 2;
    QTest::newRow("blank after") << letters << rightWrong << "A " << QChar('A') << 1;
    QTest::newRow("blank before B") << letters << rightWrong << " b" << QChar('B') << 1;
    QTest::newRow("full-width") << letters << rightWrong << "Ａ" << QChar('A') << 1;
    QTest::newRow("full-width B, A clicked") << letters << rightWrong << "Ｂ" << QChar('A') << 2;
    // A stored answer equal to an option's text names that option, e.g. 错误 names B.
    QTest::newRow("the text of A") << letters << rightWrong << "正确" << QChar('A') << 1;
    QTest::newRow("the text of A, B clicked") << letters << rightWrong << "正确" << QChar('B') << 2;
    QTest::newRow("the text of B") << letters << rightWrong << "错误" << QChar('B') << 1;
    // Single-character words for true and false name the option whose text means the same, even
    // when the texts differ (对 against 正确).
    QTest::newRow("true in one word") << letters << rightWrong << "对" << QChar('A') << 1;
    QTest::newRow("false in one word") << letters << rightWrong << "错" << QChar('B') << 1;
    QTest::newRow("tick") << letters << rightWrong << "√" << QChar('A') << 1;
    QTest::newRow("cross") << letters << rightWrong << "×" << QChar('B') << 1;
    QTest::newRow("cross, A clicked") << letters << rightWrong << "×" << QChar('A') << 2;
    QTest::newRow("options 对 and 错, stored 对") << letters << "对|错" << "对" << QChar('A') << 1;
    QTest::newRow("options 对 and 错, stored 正确") << letters << "对|错" << "正确" << QChar('A') << 1;
    // With options 对 and 错, stored 错误 still names B, so clicking A is wrong.
    QTest::newRow("options 对 and 错, stored 错误") << letters << "对|错" << "错误" << QChar('A') << 2;
    QTest::newRow("options √ and ×, stored ×") << letters << "√|×" << "×" << QChar('B') << 1;
    // Texts that mean neither true nor false can only be named by an exact text.
    QTest::newRow("options of other texts, stored as a text") << letters << "有|无" << "无" << QChar('B') << 1;
    QTest::newRow("options named 对 and 错, stored 对") << "对|错" << "是的|不是" << "对" << QChar('A') << 1;
    QTest::newRow("options named 对 and 错, stored 对, B clicked") << "对|错" << "是的|不是" << "对" << QChar('B') << 2;
    // Letters, words and signs that mean true or false name the option that reads so.
    const QStringList meaningTrue = {"T", "True", "Y", "✓", "✔", "是", "true", "Ｔ",
                                     "Yes", "YES", "正确。", "对！", "✔\uFE0F", "✓\uFE0F", "True.", "✅", "√√"};
    for (const QString &word : meaningTrue) {
        QTest::addRow("%s", qPrintable(word)) << letters << rightWrong << word << QChar('A') << 1;
        QTest::addRow("%s, B clicked", qPrintable(word)) << letters << rightWrong << word << QChar('B') << 2;
    }
    // Negated words such as 不正确 and 不对 read as false, not as a match for 正确.
    const QStringList meaningFalse = {"F", "False", "N", "X", "✗", "✘", "✕", "✖", "否", "x",
                                      "No", "no", "错误。", "错！", "✖\uFE0F", "❌", "××", "不正确", "不对", "不正确。"};
    for (const QString &word : meaningFalse) {
        QTest::addRow("%s", qPrintable(word)) << letters << rightWrong << word << QChar('B') << 1;
        QTest::addRow("%s, A clicked", qPrintable(word)) << letters << rightWrong << word << QChar('A') << 2;
    }
    QTest::newRow("options 是 and 否, stored F") << letters << "是|否" << "F" << QChar('B') << 1;
    QTest::newRow("options 对 and 错, stored 不正确") << letters << "对|错" << "不正确" << QChar('B') << 1;
    // When an option's text is exactly 不正确, stored 不正确 names that option.
    QTest::newRow("options 正确 and 不正确, stored 不正确") << letters << "正确|不正确" << "不正确" << QChar('B') << 1;
    QTest::newRow("options of other texts, stored as a text with a full stop")
        << letters << "有|无" << "无。" << QChar('B') << 1;
    // Trailing full stops on the option texts do not stop a match with a stored answer that has
    // none.
    QTest::newRow("options with full stops, stored without") << letters << "正确。|错误。" << "错误" << QChar('B') << 1;
    QTest::newRow("options with full stops, stored Yes") << letters << "正确。|错误。" << "Yes" << QChar('A') << 1;
    QTest::newRow("options named T and F, stored True") << "T|F" << "对|错" << "True" << QChar('A') << 1;
    // T names no option when neither text reads as true, so clicking A is wrong rather than right.
    QTest::newRow("options of other texts, stored T") << letters << "有|无" << "T" << QChar('A') << 2;
    // A stored answer naming both letters makes every click wrong.
    QTest::newRow("both letters") << letters << rightWrong << "AB" << QChar('A') << 2;
    QTest::newRow("both letters, B clicked") << letters << rightWrong << "AB" << QChar('B') << 2;
    // Here C gives state 2 after a click, where restoring a saved C gives 0.
    QTest::newRow("a letter naming no option, B clicked") << letters << rightWrong << "C" << QChar('B') << 2;
    QTest::newRow("a letter naming no option") << letters << rightWrong << "C" << QChar('A') << 2;
    // Without a stored answer no choice is right or wrong.
    QTest::newRow("empty") << letters << rightWrong << "" << QChar('A') << 3;
    QTest::newRow("empty, B clicked") << letters << rightWrong << "" << QChar('B') << 3;
    // Blanks include the ideographic space U+3000, so this counts as empty and gives 3.
    QTest::newRow("blanks") << letters << rightWrong << " \u3000" << QChar('A') << 3;
    // A lone full stop is not empty but names nothing, so a click is wrong.
    QTest::newRow("a full stop alone") << letters << rightWrong << "。" << QChar('A') << 2;
    QTest::newRow("a text naming no option") << letters << rightWrong << "不确定" << QChar('A') << 2;
    QTest::newRow("a tick and a cross") << letters << rightWrong << "√×" << QChar('A') << 2;
    QTest::newRow("a tick and a cross, B clicked") << letters << rightWrong << "√×" << QChar('B') << 2;
}

// The stored answer names the right option as the choice cells read
// letters, or by the option's name or text; the saved choice comes back
// judged alike in practice and in the exam.
void TestYNCellForm::storedAnswers()
{
    QFETCH(QString, names);
    QFETCH(QString, texts);
    QFETCH(QString, stored);
    QFETCH(QChar, click);
    QFETCH(int, state);
    // The stored answer is set first, then two updates rename options A and B.
    QStringList sql = freshAnswer(ynQuestion, stored);
    // For each option index, %1 and %2 take that section of names and texts, and the last arg
    // selects the row by its original letter. For example, names "T|F" and texts "对|错" at index 1
    // set optName F and optText 错 where optName = 'B'.
    for (const int option : {0, 1})
        sql << QStringLiteral("update tQueOpt set optName = '%1', optText = '%2' where queId = 1011 and optName = '%3'")
                   .arg(names.section(QLatin1Char('|'), option, option), texts.section(QLatin1Char('|'), option, option))
                   .arg(QChar('A' + option));
    CellFixture bank(sql);
    QVERIFY2(bank.isOpen(), qPrintable(bank.error()));
    auto group = CellFixture::group(ynGroup);
    CellPage<YNCellForm> page;
    page.fill(group.get(), Fill::Practice);
    QVERIFY(page.showActive());
    QSignalSpy spy(page.cell, &YNCellForm::sendAnswerState);
    clickOption(page.cell, click);
    // The choice is recorded by the option's name.
    const int clicked = click.unicode() - 'A';
    const QString name = names.section(QLatin1Char('|'), clicked, clicked);
    // The first field is 0 because this page was filled without a number.
    QCOMPARE(signalCalls(spy), QStringLiteral("0|%1|%2").arg(state).arg(name));
    QCOMPARE(userColumns(ynQuestion), QStringLiteral("%1|%2").arg(state).arg(name));

    // The group is read again after the click, so the new pages restore what the click saved.
    auto saved = CellFixture::group(ynGroup);
    // Practice and exam fills must both check the clicked button and reproduce the same state.
    for (const Fill how : {Fill::Practice, Fill::Exam}) {
        CellPage<YNCellForm> again;
        again.fill(saved.get(), how);
        QCOMPARE(checkedOption(again.cell), QString(click));
        QCOMPARE(again.cell->answerState(), state);
    }
}

// Clicking the show-answer button opens the label with the stored answer. It leaves the prompt
// hidden, emits nothing, writes no user data, and answerState stays 0.
void TestYNCellForm::showAnswerButtonOnlyShows()
{
    CellFixture bank(freshAnswer(ynQuestion, QStringLiteral("A")));
    QVERIFY2(bank.isOpen(), qPrintable(bank.error()));
    const QString before = CellFixture::userData();
    auto group = CellFixture::group(ynGroup);
    CellPage<YNCellForm> page;
    page.fill(group.get(), Fill::Practice);
    QVERIFY(page.showActive());
    QSignalSpy spy(page.cell, &YNCellForm::sendAnswerState);
    QTest::mouseClick(button(page.cell, "pushButton_showanswer"), Qt::LeftButton);
    QVERIFY(shown(page.cell, "label_rigthanswer"));
    QCOMPARE(label(page.cell, "label_rigthanswer")->text(), QStringLiteral("正确答案: A"));
    QVERIFY(!shown(page.cell, "textEdit_prompt"));
    QCOMPARE(spy.count(), 0);
    QCOMPARE(CellFixture::userData(), before);
    QCOMPARE(page.cell->answerState(), 0);
}

// A search hit is judged and reported, never recorded, and the answer stays
// closed; the keyword is red in the question text only.
void TestYNCellForm::browse()
{
    // The group's public text is set to contain the keyword, and the page is built with keyword 哮喘
    // and atOnce set.
    CellFixture bank(freshAnswer(ynQuestion, QStringLiteral("A"))
                     << QStringLiteral("update tCateList set publicQueText = '哮喘患者' where cateListId = 108"));
    QVERIFY2(bank.isOpen(), qPrintable(bank.error()));
    const QString before = CellFixture::userData();
    auto group = CellFixture::group(ynGroup);
    CellPage<YNCellForm> page(QStringLiteral("哮喘"), true);
    page.fill(group.get(), Fill::Browse, 2);
    QVERIFY(page.showActive());
    // Each occurrence of the keyword in the title is wrapped in this red font tag.
    const QString red = QStringLiteral("<font color=\"#FF0000\">哮喘</font>");
    QCOMPARE(label(page.cell, "textEdit_title")->text(), QStringLiteral("支气管%1的典型体征是呼气相哮鸣音。").arg(red));
    // The public text also contains the keyword but is shown without markup.
    QCOMPARE(label(page.cell, "textEdit_questiontypename")->text(), QStringLiteral("哮喘患者"));
    QSignalSpy spy(page.cell, &YNCellForm::sendAnswerState);
    clickOption(page.cell, QLatin1Char('B'));
    // Filling with 2 gives a first field of 1. B misses the stored A, so the state is 2.
    QCOMPARE(signalCalls(spy), QStringLiteral("1|2|B"));
    QCOMPARE(page.cell->answerState(), 2);
    // Even with atOnce set, browsing keeps the answer label closed after a click.
    QVERIFY(!shown(page.cell, "label_rigthanswer"));
    QCOMPARE(CellFixture::userData(), before);
}

// removed is appended as the delete's condition: "optName = 'B'" drops only B, while "1" is always
// true and drops both options. aShown says whether A's button stays visible.
void TestYNCellForm::missingOptions_data()
{
    QTest::addColumn<QString>("removed");
    QTest::addColumn<bool>("aShown");
    QTest::newRow("one option") << "optName = 'B'" << true;
    QTest::newRow("no options") << "1" << false;
}

// Broken data: the missing option's button goes, and a saved answer naming
// it checks nothing.
void TestYNCellForm::missingOptions()
{
    QFETCH(QString, removed);
    // After the delete, userAnswer is set to B, so the saved choice names an option that no longer
    // exists.
    CellFixture bank(freshAnswer(ynQuestion, QStringLiteral("A"))
                     << QStringLiteral("delete from tQueOpt where queId = 1011 and %1").arg(removed)
                     << QStringLiteral("update tQue set userAnswer = 'B' where queId = 1011"));
    QVERIFY2(bank.isOpen(), qPrintable(bank.error()));
    auto group = CellFixture::group(ynGroup);
    CellPage<YNCellForm> page;
    page.fill(group.get(), Fill::Practice);
    QVERIFY(page.showActive());
    QTEST(shown(page.cell, "radioButton"), "aShown");
    QVERIFY(!shown(page.cell, "radioButton_2"));
    QCOMPARE(checkedOption(page.cell), QString());
    QCOMPARE(page.cell->answerState(), 0);
    // With no options there is no button to click, so the case ends here.
    if (!shown(page.cell, "radioButton"))
        return;
    QSignalSpy spy(page.cell, &YNCellForm::sendAnswerState);
    clickOption(page.cell, QLatin1Char('A'));
    // A still matches the stored A, so a click on the remaining button is judged right.
    QCOMPARE(signalCalls(spy), QStringLiteral("0|1|A"));
}

QTEST_MAIN(TestYNCellForm)
#include "tst_yncellform.moc"
