// The shared-option group and its sub-questions on the fixture bank (group
// 106: questions 1008, answer A, saved A, and 1009, answer B, unanswered),
// chosen through the combo boxes' pop-ups as a user does.
#include "B1CellForm.h"
#include "B1CellOptionForm.h"

#include "CellFixture.h"
#include "LogCapture.h"
#include "MainQuestion.h"
#include "NoteEditors.h"
#include "PressKey.h"
#include "QuestionData.h"
#include "Resources.h"
#include "SqlRow.h"
#include "SqliteClass.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QVBoxLayout>
#include <QtTest>

namespace {

// Colour every page is styled with; as styles shows, setStyle writes this string into the rgb(...)
// of the labels', buttons' and combo box's style sheets.
const QString skin = QStringLiteral("80,153,2,255");
// First item of every answer box; choosing it takes an answer back, which the cell relays as state
// 0 with an empty answer.
const QString placeholder = QStringLiteral("请选择答案");
// A trigger that aborts every update on tQue, so a favourite click has its write refused;
// favouriteWriteFails drops it again by the name refuse.
const char refuseUpdates[] = "create trigger refuse before update on tQue begin select raise(abort, 'refused'); end";

// Searches all descendants by object name and type, so a label nested in a sub-question is found
// from the cell; findChild gives null when nothing matches.
QLabel *label(QWidget *widget, const char *name)
{
    return widget->findChild<QLabel *>(QLatin1String(name));
}

QPushButton *button(QWidget *widget, const char *name)
{
    return widget->findChild<QPushButton *>(QLatin1String(name));
}

// The answer combo box of one sub-question.
QComboBox *box(QWidget *sub)
{
    return sub->findChild<QComboBox *>(QStringLiteral("comboBox_answer"));
}

// The table that lists the group's shared options, one row per option.
QTableWidget *table(B1CellForm *cell)
{
    return cell->findChild<QTableWidget *>(QStringLiteral("tableWidget_questions"));
}

// The sub-questions in layout order.
QList<B1CellOptionForm *> subQuestions(B1CellForm *cell)
{
    // Reads the sub-questions from the layout rather than findChildren, so the list keeps the
    // order they are stacked on screen; a layout item that is not a B1CellOptionForm comes out as
    // null.
    QList<B1CellOptionForm *> subs;
    QLayout *layout = cell->findChild<QLayout *>(QStringLiteral("verticalLayout_questiontile"));
    // Runs zero times for a group with no sub-questions, as groupWithoutQuestions expects.
    for (int i = 0; i < layout->count(); ++i)
        subs << qobject_cast<B1CellOptionForm *>(layout->itemAt(i)->widget());
    return subs;
}

// Each row shows its option as a QLabel cell widget in column 0, not as item text, so the text is
// read from that label.
QStringList tableTexts(B1CellForm *cell)
{
    QStringList texts;
    for (int row = 0; row < table(cell)->rowCount(); ++row)
        texts << qobject_cast<QLabel *>(table(cell)->cellWidget(row, 0))->text();
    return texts;
}

// Uses isHidden rather than isVisible so the answer is right before the window is shown; isVisible
// is false for every widget of an unshown window.
bool panelOpen(QWidget *sub)
{
    return !sub->findChild<QWidget *>(QStringLiteral("widget_answer"))->isHidden();
}

// Opens the pop-up with a click on the box, walks to the item with the arrow
// keys and takes it with Return; false when the pop-up does not open or
// stays open.
bool choose(QWidget *sub, const QString &text)
{
    // The box must be in a shown window, or the click opens no pop-up and the function returns
    // false.
    QComboBox *combo = box(sub);
    QTest::mouseClick(combo, Qt::LeftButton);
    QAbstractItemView *view = combo->view();
    // A disabled box opens no pop-up; examTakesNoChoiceOnceShown relies on this false.
    if (!view->isVisible())
        return false;
    const int target = combo->findText(text);
    // Moves one row per key press from the pop-up's current row. Example: with the placeholder at
    // row 0 current and C at row 3, three Down presses land on C; choosing the placeholder from C
    // takes three Up presses.
    for (int item = view->currentIndex().row(); item != target; item += item < target ? 1 : -1)
        QTest::keyClick(view, item < target ? Qt::Key_Down : Qt::Key_Up);
    QTest::keyClick(view, Qt::Key_Return);
    // Return should close the pop-up; waits up to the qWaitFor default of five seconds for that.
    return QTest::qWaitFor([view] { return !view->isVisible(); });
}

int logRows(int queId)
{
    // Counts the type '001' log rows of one question; the tests read this as the number of answers
    // written for it.
    return sqlCount(QStringLiteral("select count(*) from tQueLog where queId = ? and type = '001'"), {queId});
}

// Group 106 on a bank with the given changes, as the practice page makes
// it: styled, keyword set, filled; shown where a test drives it.
struct Page {
    // Declared first so the bank, with the given SQL already applied, exists before the cell is
    // made.
    CellFixture bank;
    QWidget window;
    B1CellForm *cell;
    // Loaded by fill unless a test set it up first.
    std::unique_ptr<MainQuestion> group;

    // The layout takes the cell as a child of window, so window owns and deletes it. The skin is
    // set before any fill, and a test may call setStyle again before fill to use another colour.
    explicit Page(const QStringList &sql = {}) : bank(sql), cell(new B1CellForm)
    {
        (new QVBoxLayout(&window))->addWidget(cell);
        cell->setStyle(skin);
    }
    // False when the bank did not open.
    bool fill(int fillMode, int sourceKind = -1, const QString &keyword = QString())
    {
        // The bank may fail to open; callers then print bank.error().
        if (!bank.isOpen())
            return false;
        // Tests that trim the group's questions set group themselves before calling fill, and that
        // group is kept.
        if (!group)
            group = CellFixture::group(106);
        // The keyword is set before setData so the fill can paint it.
        cell->setKeyword(keyword);
        // The text "5" becomes label_id's text and the number 5 is the first value of every
        // sendB1State; fillMode 0, 1 and 2 are used as practice, exam and browse.
        cell->setData(sourceKind, QStringLiteral("5"), 5, group.get(), fillMode);
        return true;
    }
    bool show(int width = 700)
    {
        // 900 pixels leaves room for both sub-questions; the width is what optionRowsFitTheirTexts
        // varies.
        window.resize(width, 900);
        window.show();
        // Pop-ups, focus and isVisible checks need the window really exposed, not just shown.
        return QTest::qWaitForWindowExposed(&window);
    }
    bool open(int fillMode, int sourceKind = -1, const QString &keyword = QString())
    {
        // The && keeps a page whose bank failed from being shown.
        return fill(fillMode, sourceKind, keyword) && show();
    }
};

} // namespace

// Data-driven slots come in pairs: Qt Test runs each _data function first and calls the test once
// per row it adds.
class TestB1CellForm : public QObject
{
    Q_OBJECT
private slots:
    // Loads the resources the style sheets refer to, such as the combo box's arrow image.
    void initTestCase() { initResources(); }

    void practiceFill();
    void reopenRestoresWithoutWriting_data();
    void reopenRestoresWithoutWriting();
    void restore_data();
    void restore();
    void choosing_data();
    void choosing();
    void storedAnswerReadAsLetters_data();
    void storedAnswerReadAsLetters();
    void takenBackAnswerIsGone();
    void buttons_data();
    void buttons();
    void texts_data();
    void texts();
    void keywordPainting_data();
    void keywordPainting();
    void examAnswersAreNotRecorded();
    void examTakesNoChoiceOnceShown();
    void showAnswerButtonInBrowseMode();
    void styles();
    void favourite();
    void favouriteWriteFails();
    void noteRoundTrip();
    void optionRowsFitTheirTexts_data();
    void optionRowsFitTheirTexts();
    void groupWithoutQuestions();
    void tabReachesTheAnswerBoxes_data();
    void tabReachesTheAnswerBoxes();
    void firstQuestionWithoutOptions();
};

void TestB1CellForm::practiceFill()
{
    Page page;
    // Fill mode 0 is practice; the page is not shown yet, so only texts and hidden states are
    // checked first.
    QVERIFY2(page.fill(0), qPrintable(page.bank.error()));
    B1CellForm *cell = page.cell;
    QCOMPARE(label(cell, "label_id")->text(), QStringLiteral("5"));
    QCOMPARE(label(cell, "label_typename")->text(), QStringLiteral("[B1型题]"));
    QCOMPARE(label(cell, "textEdit_questiontypename")->text(),
             QStringLiteral("A．肺炎链球菌 B．金黄色葡萄球菌 C．肺炎克雷伯杆菌 D．铜绿假单胞菌 E．军团菌"));
    // The table writes each option as letter, ASCII full stop and text, while the stem above uses
    // its own separator.
    QCOMPARE(tableTexts(cell), (QStringList{QStringLiteral("A. 肺炎链球菌"), QStringLiteral("B. 金黄色葡萄球菌"),
                                            QStringLiteral("C. 肺炎克雷伯杆菌"), QStringLiteral("D. 铜绿假单胞菌"),
                                            QStringLiteral("E. 军团菌")}));
    const QList<B1CellOptionForm *> subs = subQuestions(cell);
    QCOMPARE(subs.size(), 2);
    // Both sub-questions get the same six items: the placeholder, then one letter per option row.
    for (B1CellOptionForm *sub : subs) {
        QStringList items;
        for (int i = 0; i < box(sub)->count(); ++i)
            items << box(sub)->itemText(i);
        QCOMPARE(items, (QStringList{placeholder, "A", "B", "C", "D", "E"}));
    }
    QCOMPARE(label(subs[1], "label_rigthanswer")->text(), QStringLiteral("正确答案: B"));
    // 1009 is unanswered, so its answer panel starts closed and its box on the placeholder.
    QVERIFY(!panelOpen(subs[1]));
    QCOMPARE(box(subs[1])->currentIndex(), 0);

    // 1009 unanswered: B is right, C wrong; each choice is written and relayed.
    QVERIFY(page.show());
    // Made after fill, so the report from restoring 1008's saved A is not counted here.
    QSignalSpy relayed(cell, &B1CellForm::sendB1State);
    QVERIFY(choose(subs[1], QStringLiteral("B")));
    QCOMPARE(relayed.count(), 1);
    // Group number 5, state 1 for a right answer, and the chosen letter.
    QCOMPARE(relayed.at(0), (QList<QVariant>{5, 1, QStringLiteral("B")}));
    QCOMPARE(cell->answerState(), 1);
    QVERIFY(panelOpen(subs[1]));
    // Each practice choice adds one log row and rewrites the status and answer columns, read as
    // "status|answer".
    QCOMPARE(logRows(1009), 1);
    QCOMPARE(CellFixture::userColumns(1009), QStringLiteral("1|B"));
    QVERIFY(choose(subs[1], QStringLiteral("C")));
    QCOMPARE(relayed.count(), 2);
    QCOMPARE(relayed.at(1), (QList<QVariant>{5, 2, QStringLiteral("C")}));
    QCOMPARE(cell->answerState(), 2);
    QCOMPARE(subs[1]->answerState(), 2);
    QCOMPARE(logRows(1009), 2);
    QCOMPARE(CellFixture::userColumns(1009), QStringLiteral("2|C"));
    // Choosing on 1009 leaves 1008's log untouched.
    QCOMPARE(logRows(1008), 0);
}

void TestB1CellForm::reopenRestoresWithoutWriting_data()
{
    QTest::addColumn<QString>("prompt");
    QTest::addColumn<bool>("analysisShown");
    // An empty analysis keeps the prompt label hidden; a non-empty one shows it.
    QTest::newRow("no analysis") << "" << false;
    QTest::newRow("with analysis") << "大叶性肺炎多由肺炎链球菌引起。" << true;
}

// The saved A of 1008 comes back: one report, its panel open, nothing written.
void TestB1CellForm::reopenRestoresWithoutWriting()
{
    QFETCH(QString, prompt);
    QFETCH(bool, analysisShown);
    // Only the analysis of 1008 changes; its saved A stays as the fixture has it.
    Page page({QStringLiteral("update tQue set prompt = '%1' where queId = 1008").arg(prompt)});
    const QString before = CellFixture::userData();
    // Made before fill so the restore report is caught.
    QSignalSpy relayed(page.cell, &B1CellForm::sendB1State);
    QVERIFY2(page.fill(0), qPrintable(page.bank.error()));
    // Exactly one report: 1008 has a saved answer, 1009 has none.
    QCOMPARE(relayed.count(), 1);
    QCOMPARE(relayed.at(0), (QList<QVariant>{5, 1, QStringLiteral("A")}));
    QCOMPARE(page.cell->answerState(), 1);
    B1CellOptionForm *restored = subQuestions(page.cell).first();
    QCOMPARE(box(restored)->currentText(), QStringLiteral("A"));
    QVERIFY(panelOpen(restored));
    QVERIFY(!label(restored, "label_rigthanswer")->isHidden());
    QCOMPARE(!label(restored, "textEdit_prompt")->isHidden(), analysisShown);
    // The prefix is set even when the analysis is empty; only the label's visibility differs.
    QCOMPARE(label(restored, "textEdit_prompt")->text(), QStringLiteral("解析:") + prompt);
    // Restoring on reopen must not write anything back to the bank.
    QCOMPARE(CellFixture::userData(), before);
}

void TestB1CellForm::restore_data()
{
    QTest::addColumn<QString>("saved");
    QTest::addColumn<int>("fillMode");
    QTest::addColumn<int>("reports");
    QTest::addColumn<int>("state");
    QTest::addColumn<int>("item");
    QTest::addColumn<bool>("panel");
    // C is wrong for 1009, so state 2; item 3 counts the placeholder at 0, then A, B, C.
    QTest::newRow("wrong letter") << "C" << 0 << 1 << 2 << 3 << true;
    // In exam and browse modes the restored answer is judged but its panel stays closed.
    QTest::newRow("right letter, exam") << "B" << 1 << 1 << 1 << 2 << false;
    QTest::newRow("right letter, browse") << "B" << 2 << 1 << 1 << 2 << false;
    // Case and blanks around the saved letter are ignored when it is matched to a box item.
    QTest::newRow("lower-case letter") << "b" << 0 << 1 << 1 << 2 << true;
    QTest::newRow("letter with a blank") << "B " << 0 << 1 << 1 << 2 << true;
    // A text that names no letter restores nothing: no report, state 0, the placeholder.
    QTest::newRow("no such letter") << "Z" << 0 << 0 << 0 << 0 << false;
    QTest::newRow("the placeholder text") << "请选择答案" << 0 << 0 << 0 << 0 << false;
}

void TestB1CellForm::restore()
{
    QFETCH(QString, saved);
    QFETCH(int, fillMode);
    // userStatus is set to '2' in every row, yet the right rows expect state 1: the state comes
    // from judging the letter, not from the stored status.
    Page page({QStringLiteral("update tQue set userAnswer = '%1', userStatus = '2' where queId = 1009").arg(saved)});
    QVERIFY2(page.bank.isOpen(), qPrintable(page.bank.error()));
    const QString before = CellFixture::userData();
    page.group = CellFixture::group(106);
    // The group's list holds raw pointers, so the taken question is deleted here; with 1008 gone,
    // its saved A cannot add a report.
    delete page.group->questions.takeFirst();   // 1009 alone
    QSignalSpy relayed(page.cell, &B1CellForm::sendB1State);
    QVERIFY(page.fill(fillMode));
    B1CellOptionForm *sub = subQuestions(page.cell).first();
    // The cast keeps both sides int, as the data column is int.
    QTEST(int(relayed.count()), "reports");
    QTEST(sub->answerState(), "state");
    QTEST(box(sub)->currentIndex(), "item");
    QTEST(panelOpen(sub), "panel");
    QCOMPARE(CellFixture::userData(), before);
}

void TestB1CellForm::choosing_data()
{
    QTest::addColumn<int>("fillMode");
    QTest::addColumn<QStringList>("choices");
    QTest::addColumn<QString>("states");
    QTest::addColumn<QString>("answers");
    QTest::addColumn<int>("written");
    QTest::addColumn<QString>("user");
    QTest::addColumn<bool>("panel");
    const QStringList letterThenPlaceholder{QStringLiteral("C"), placeholder};
    // 1009: answer B, nothing saved.
    QTest::newRow("practice, letter then placeholder") << 0 << letterThenPlaceholder << "2 0" << "C," << 2 << "0|" << true;
    // Exam and browse relay each choice but leave the bank as it was.
    QTest::newRow("exam, letter then placeholder") << 1 << letterThenPlaceholder << "2 0" << "C," << 0 << "0|NULL" << false;
    QTest::newRow("browse, letter then placeholder") << 2 << letterThenPlaceholder << "2 0" << "C," << 0 << "0|NULL" << false;
    // Taking an answer back and giving it again relays all three and writes all three.
    QTest::newRow("practice, placeholder between letters")
        << 0 << QStringList{"B", placeholder, "B"} << "1 0 1" << "B,,B" << 3 << "1|B" << true;
    // Browse judges each choice, right then wrong, without writing.
    QTest::newRow("browse, right then wrong") << 2 << QStringList{"B", "E"} << "1 2" << "B,E" << 0 << "0|NULL" << false;
}

// Every choice is judged and relayed with the group's number; only practice
// writes, the placeholder as an empty answer of state 0.
void TestB1CellForm::choosing()
{
    QFETCH(int, fillMode);
    QFETCH(QStringList, choices);
    Page page;
    QVERIFY2(page.open(fillMode), qPrintable(page.bank.error()));
    B1CellForm *cell = page.cell;
    // Index 1 is 1009, the unanswered question.
    B1CellOptionForm *sub = subQuestions(cell).at(1);
    // The sub-question's own signal, to check the cell relays each one once.
    QSignalSpy own(sub, &B1CellOptionForm::sendAnswerState);
    QSignalSpy relayed(cell, &B1CellForm::sendB1State);
    for (const QString &choice : qAsConst(choices))
        QVERIFY(choose(sub, choice));

    QStringList states, answers;
    for (const QList<QVariant> &call : qAsConst(relayed)) {
        // Every relay carries the group number given to setData.
        QCOMPARE(call.at(0).toInt(), 5);
        states << call.at(1).toString();
        answers << call.at(2).toString();
    }
    QCOMPARE(own.count(), relayed.count());
    QTEST(states.join(QLatin1Char(' ')), "states");
    QTEST(answers.join(QLatin1Char(',')), "answers");
    // The cell's state and the sub-question's both follow the last choice.
    QCOMPARE(QString::number(cell->answerState()), states.last());
    QCOMPARE(QString::number(sub->answerState()), states.last());
    QTEST(logRows(1009), "written");
    QTEST(CellFixture::userColumns(1009), "user");
    QTEST(panelOpen(sub), "panel");
}

void TestB1CellForm::storedAnswerReadAsLetters_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("user");
    QTest::newRow("blank after the letter") << "B " << "B" << "1|B";
    // Blanks, case, a full-width letter and a trailing comma around the stored letter are all read
    // as B.
    QTest::newRow("blank before the letter") << " B" << "B" << "1|B";
    QTest::newRow("lower case") << "b" << "B" << "1|B";
    QTest::newRow("full-width letter") << "Ｂ" << "B" << "1|B";
    QTest::newRow("comma after the letter") << "B," << "B" << "1|B";
    // With the same stored form, choosing C is judged wrong, so state 2 is written.
    QTest::newRow("another letter") << "B " << "C" << "2|C";
}

// The stored letter is read as the choice cells read theirs.
void TestB1CellForm::storedAnswerReadAsLetters()
{
    QFETCH(QString, stored);
    QFETCH(QString, chosen);
    Page page({QStringLiteral("update tQue set answer = '%1' where queId = 1009").arg(stored)});
    QVERIFY2(page.open(0), qPrintable(page.bank.error()));
    QVERIFY(choose(subQuestions(page.cell).at(1), chosen));
    // The written answer is the chosen letter, not the stored form.
    QTEST(CellFixture::userColumns(1009), "user");
}

// An answer taken back with the placeholder is gone from the bank: the set
// counts as before the choice and the reopened question is unanswered.
void TestB1CellForm::takenBackAnswerIsGone()
{
    Page page;
    QVERIFY2(page.open(0), qPrintable(page.bank.error()));
    // Counts over the whole table, so any trace left by the taken-back answer shows up.
    const QString answeredCount = QStringLiteral("select count(*) from tQue where userStatus != '0'");
    const QString rightCount = QStringLiteral("select count(*) from tQue where userStatus = '1'");
    const QString wrongCount = QStringLiteral("select count(*) from tQue where userStatus = '2'");
    const QList<int> before{sqlCount(answeredCount), sqlCount(rightCount), sqlCount(wrongCount)};
    B1CellOptionForm *sub = subQuestions(page.cell).at(1);
    QVERIFY(choose(sub, QStringLiteral("C")));
    QVERIFY(choose(sub, placeholder));
    // Choosing C then the placeholder leaves all three counts as they were before C.
    QCOMPARE(QList<int>({sqlCount(answeredCount), sqlCount(rightCount), sqlCount(wrongCount)}), before);

    // A second cell, never shown, filled from a group loaded afresh, so what it shows can only
    // come from what the bank holds now.
    B1CellForm reopened;
    reopened.setStyle(skin);
    std::unique_ptr<MainQuestion> group = CellFixture::group(106);
    reopened.setData(-1, QStringLiteral("5"), 5, group.get(), 0);
    B1CellOptionForm *again = subQuestions(&reopened).at(1);
    QCOMPARE(box(again)->currentText(), placeholder);
    QCOMPARE(again->answerState(), 0);
    QVERIFY(!panelOpen(again));
}

void TestB1CellForm::buttons_data()
{
    QTest::addColumn<int>("sourceKind");
    QTest::addColumn<int>("fillMode");
    QTest::addColumn<bool>("others");
    QTest::addColumn<bool>("error");
    // Nine rows, every source kind with every fill mode. Example: "source 2, fill 1" expects the
    // three buttons hidden, as in the exam, and the error button shown.
    for (int source : {-1, 0, 2}) {
        for (int fill : {0, 1, 2}) {
            QTest::addRow("source %d, fill %d", source, fill) << source << fill << (fill != 1) << (source == 2);
        }
    }
}

// Show answer, favourite and note go in the exam; only source kind 2 offers
// the error report, which leaves the group with the stored question text.
void TestB1CellForm::buttons()
{
    QFETCH(int, sourceKind);
    QFETCH(int, fillMode);
    QFETCH(bool, others);
    QFETCH(bool, error);
    // Puts a CR LF pair into 1009's text to check the error report passes the stored text on
    // unchanged.
    Page page({QStringLiteral("update tQue set queText = '易形成肺脓肿、' || char(13, 10) || '脓胸的病原体是' "
                                     "where queId = 1009")});
    QVERIFY2(page.open(fillMode, sourceKind), qPrintable(page.bank.error()));
    B1CellForm *cell = page.cell;
    for (B1CellOptionForm *sub : subQuestions(cell)) {
        for (const char *name : {"pushButton_showanswer", "pushButton_mark", "pushButton_note"})
            QVERIFY2(button(sub, name)->isVisible() == others, name);
        QCOMPARE(button(sub, "pushButton_error")->isVisible(), error);
    }
    if (!error)
        return;
    QSignalSpy spy(cell, &B1CellForm::sendChangeError);
    QTest::mouseClick(button(subQuestions(cell).at(1), "pushButton_error"), Qt::LeftButton);
    QCOMPARE(spy.count(), 1);
    // The report carries 1 and 1009 and keeps the line break, unlike the title label, which texts
    // shows without it.
    QCOMPARE(spy.at(0), (QList<QVariant>{1, 1009, QStringLiteral("易形成肺脓肿、\r\n脓胸的病原体是")}));
}

void TestB1CellForm::texts_data()
{
    QTest::addColumn<int>("fillMode");
    QTest::addColumn<bool>("headShown");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    // Practice shows the title without the group number; exam and browse prefix it with "(5) ".
    QTest::newRow("practice") << 0 << true << "引起大叶性肺炎最常见的病原体是" << "易形成肺脓肿、脓胸的病原体是";
    // The exam hides the number and the stem, and the stem label's text is left empty.
    QTest::newRow("exam") << 1 << false << "(5) 引起大叶性肺炎最常见的病原体是" << "(5) 易形成肺脓肿、脓胸的病原体是";
    QTest::newRow("browse") << 2 << true << "(5) 引起大叶性肺炎最常见的病原体是" << "(5) 易形成肺脓肿、脓胸的病原体是";
}

// Sub-question texts come without line breaks; the exam hides number and stem.
void TestB1CellForm::texts()
{
    QFETCH(int, fillMode);
    QFETCH(bool, headShown);
    Page page({QStringLiteral("update tQue set queText = '易形成肺脓肿、' || char(13, 10) || '脓胸的病原体是' "
                                     "where queId = 1009")});
    QVERIFY2(page.open(fillMode), qPrintable(page.bank.error()));
    B1CellForm *cell = page.cell;
    // isVisible here needs the shown window from open.
    QCOMPARE(label(cell, "label_id")->isVisible(), headShown);
    QCOMPARE(label(cell, "textEdit_questiontypename")->isVisible(), headShown);
    QCOMPARE(label(cell, "label_typename")->text(), QStringLiteral("[B1型题]"));
    QCOMPARE(label(cell, "textEdit_questiontypename")->text().isEmpty(), !headShown);
    QTEST(label(subQuestions(cell).at(0), "label_title")->text(), "first");
    QTEST(label(subQuestions(cell).at(1), "label_title")->text(), "second");
}

void TestB1CellForm::keywordPainting_data()
{
    QTest::addColumn<QString>("keyword");
    QTest::addColumn<int>("fillMode");
    QTest::addColumn<bool>("stem");
    QTest::addColumn<bool>("first");
    QTest::addColumn<bool>("second");
    // Browse paints the keyword wherever it occurs: the first text contains it, the second does
    // not.
    QTest::newRow("browse") << "肺炎" << 2 << true << true << false;
    // The keyword is trimmed before it is painted, so the blanks do not stop the match in either
    // sub-question.
    QTest::newRow("browse, blanks around the keyword") << " 病原体 " << 2 << false << true << true;
    // Practice and exam paint nothing even where the keyword occurs.
    QTest::newRow("practice paints nothing") << "肺炎" << 0 << false << false << false;
    QTest::newRow("exam paints nothing") << "病原体" << 1 << false << false << false;
}

// The keyword is painted red in the stem and the sub-question texts of a
// search hit, never in the option table.
void TestB1CellForm::keywordPainting()
{
    QFETCH(QString, keyword);
    QFETCH(int, fillMode);
    Page page;
    // fill without show: the label texts are already set by the fill.
    QVERIFY2(page.fill(fillMode, -1, keyword), qPrintable(page.bank.error()));
    B1CellForm *cell = page.cell;
    // The expected markup, built from the trimmed keyword.
    const QString painted = QStringLiteral("<font color=\"#FF0000\">%1</font>").arg(keyword.simplified());
    QTEST(label(cell, "textEdit_questiontypename")->text().contains(painted), "stem");
    QTEST(label(subQuestions(cell).at(0), "label_title")->text().contains(painted), "first");
    QTEST(label(subQuestions(cell).at(1), "label_title")->text().contains(painted), "second");
    // The option rows never get the font markup, whatever the mode.
    for (const QString &row : tableTexts(cell))
        QVERIFY2(!row.contains(QLatin1String("<font")), qPrintable(row));
}

// Exam choices are reported and followed by answerState; the bank stays as it was.
void TestB1CellForm::examAnswersAreNotRecorded()
{
    Page page;
    QVERIFY2(page.bank.isOpen(), qPrintable(page.bank.error()));
    const QString before = CellFixture::userData();
    // Mode 1 is the exam, with source kind 2.
    QVERIFY(page.open(1, 2));
    B1CellForm *cell = page.cell;
    const QList<B1CellOptionForm *> subs = subQuestions(cell);
    QCOMPARE(cell->answerState(), 1);   // the saved A of 1008, restored without its panel
    QVERIFY(!panelOpen(subs[0]));
    QSignalSpy relayed(cell, &B1CellForm::sendB1State);
    // D is wrong for 1009, so state 2; the right B then gives 1.
    QVERIFY(choose(subs[1], QStringLiteral("D")));
    QCOMPARE(cell->answerState(), 2);
    QVERIFY(choose(subs[1], QStringLiteral("B")));
    QCOMPARE(cell->answerState(), 1);
    // The cell's state is the last relayed one, here 2 from 1008, although 1009 stays right.
    QVERIFY(choose(subs[0], QStringLiteral("C")));
    QCOMPARE(cell->answerState(), 2);
    QCOMPARE(subs[1]->answerState(), 1);
    // Three choices, three relays; the restore report came before the spy.
    QCOMPARE(relayed.count(), 3);
    QCOMPARE(relayed.last(), (QList<QVariant>{5, 2, QStringLiteral("C")}));
    // No choice opens a panel in the exam.
    for (B1CellOptionForm *sub : subs)
        QVERIFY(!panelOpen(sub));
    QCOMPARE(CellFixture::userData(), before);
}

// Once the exam shows its answers the boxes take no further choice.
void TestB1CellForm::examTakesNoChoiceOnceShown()
{
    Page page;
    QVERIFY2(page.open(1, 2), qPrintable(page.bank.error()));
    B1CellForm *cell = page.cell;
    B1CellOptionForm *sub = subQuestions(cell).at(1);
    // The choice is made before the answers are shown, so C stays the last relayed answer.
    QVERIFY(choose(sub, QStringLiteral("C")));
    // Opens every panel and disables every box.
    cell->showAllAnswers();
    for (B1CellOptionForm *each : subQuestions(cell)) {
        QVERIFY(panelOpen(each));
        QVERIFY(!box(each)->isEnabled());
    }
    QCOMPARE(label(sub, "label_rigthanswer")->text(), QStringLiteral("正确答案: B"));
    QSignalSpy relayed(cell, &B1CellForm::sendB1State);
    // A disabled box opens no pop-up, so choose returns false.
    QVERIFY(!choose(sub, QStringLiteral("B")));
    // Index 2 is B, yet the box still shows C after this call.
    box(sub)->setCurrentIndex(2);   // not even from code
    QCOMPARE(box(sub)->currentText(), QStringLiteral("C"));
    QCOMPARE(relayed.count(), 0);
    QCOMPARE(cell->answerState(), 2);
    QCOMPARE(sub->answerState(), 2);
}

void TestB1CellForm::showAnswerButtonInBrowseMode()
{
    // A non-empty analysis for 1009 so the prompt label has something to show.
    Page page({QStringLiteral("update tQue set prompt = '脓胸' where queId = 1009")});
    QVERIFY2(page.open(2), qPrintable(page.bank.error()));
    B1CellForm *cell = page.cell;
    B1CellOptionForm *sub = subQuestions(cell).at(1);
    // Browse judges A but leaves the panel closed.
    QVERIFY(choose(sub, QStringLiteral("A")));
    QVERIFY(!panelOpen(sub));
    // The show-answer button opens the panel with the analysis.
    QTest::mouseClick(button(sub, "pushButton_showanswer"), Qt::LeftButton);
    QVERIFY(panelOpen(sub));
    QVERIFY(label(sub, "textEdit_prompt")->isVisible());
    QCOMPARE(label(sub, "textEdit_prompt")->text(), QStringLiteral("解析:脓胸"));
    // Unlike showAllAnswers in the exam, the button leaves the box enabled, and later choices are
    // still judged.
    QVERIFY(box(sub)->isEnabled());
    QVERIFY(choose(sub, QStringLiteral("B")));
    QCOMPARE(sub->answerState(), 1);
}

void TestB1CellForm::styles()
{
    // 1008 starts as a favourite and 1009 not, so both mark button looks are checked.
    Page page({QStringLiteral("update tQue set userFav = '1' where queId = 1008")});
    // A second setStyle before fill replaces the skin; the colour must then appear in every sheet
    // below.
    page.cell->setStyle(QStringLiteral("255,127,167,255"));
    QVERIFY2(page.fill(0), qPrintable(page.bank.error()));
    B1CellForm *cell = page.cell;
    QCOMPARE(label(cell, "label_id")->styleSheet(), QStringLiteral("font: 75 28pt \"微软雅黑\";color: rgb(255,127,167,255);"));
    QCOMPARE(label(cell, "label_typename")->styleSheet(),
             QStringLiteral("font: 75 14pt \"微软雅黑\";color: rgb(255,127,167,255);"));
    // The favourite look: white text on the style colour, turning outlined on hover.
    const QString filled = QStringLiteral(
        "QPushButton{border-radius:5px;min-height:25px;min-width:90px;max-height:25px;max-width:90px;font: 75 11pt "
        "\"微软雅黑\";color: rgb(255, 255, 255);background-color: rgb(255,127,167,255);border:1px solid  "
        "rgb(255,127,167,255);}QPushButton:hover{background-color:rgb(255,255,255);border:1px solid  rgb(120, 120, "
        "120);color: rgb(120, 120, 120);}");
    // The look of every other button: grey outline, filled with the style colour on hover.
    const QString outlined = QStringLiteral(
        "QPushButton{border-radius:5px;min-height:25px;min-width:90px;max-height:25px;max-width:90px;font: 75 11pt "
        "\"微软雅黑\";border:1px solid  rgb(120, 120, 120);color: rgb(120, 120, 120);}QPushButton:hover{color: "
        "rgb(255, 255, 255);background-color: rgb(255,127,167,255);border:1px solid  rgb(255,127,167,255); }");
    const QList<B1CellOptionForm *> subs = subQuestions(cell);
    QCOMPARE(button(subs[0], "pushButton_mark")->text(), QStringLiteral("已收藏"));
    QCOMPARE(button(subs[0], "pushButton_mark")->styleSheet(), filled);
    QCOMPARE(button(subs[1], "pushButton_mark")->text(), QStringLiteral("未收藏"));
    QCOMPARE(button(subs[1], "pushButton_mark")->styleSheet(), outlined);
    QCOMPARE(button(subs[1], "pushButton_note")->text(), QStringLiteral("添加笔记"));
    for (const char *name : {"pushButton_showanswer", "pushButton_note", "pushButton_error"})
        QCOMPARE(button(subs[0], name)->styleSheet(), outlined);
    QCOMPARE(box(subs[0])->styleSheet(),
             QStringLiteral(
                 "QComboBox {border: 1px solid gray; border-radius: 3px; padding: 1px 18px 1px 3px; font: 75 12pt "
                 "\"微软雅黑\";}QComboBox:editable {background: white;} QComboBox::drop-down { subcontrol-origin: "
                 "padding; subcontrol-position: top right; width: 15px; border-left-width: 1px;  border-left-color: "
                 "darkgray; border-left-style: solid; /* just a single line */ border-top-right-radius: 3px; /* same "
                 "radius as the QComboBox */  border-bottom-right-radius: 3px;background-color: "
                 "rgb(255,127,167,255);}QComboBox::down-arrow {  image: url(:/icon/images/icon/sewlectoff.png);}  "
                 "QComboBox QAbstractItemView { border: 1px solid darkgray;selection-background-color: lightgray;}"));
    // The combo box's arrow image must load from the resources.
    QVERIFY(!QPixmap(QStringLiteral(":/icon/images/icon/sewlectoff.png")).isNull());
}

void TestB1CellForm::favourite()
{
    Page page;
    QVERIFY2(page.open(0), qPrintable(page.bank.error()));
    B1CellForm *cell = page.cell;
    QPushButton *mark = button(subQuestions(cell).at(1), "pushButton_mark");
    // 1009 starts as no favourite, so this is the outlined sheet.
    const QString outlined = mark->styleSheet();
    QTest::mouseClick(mark, Qt::LeftButton);
    QCOMPARE(mark->text(), QStringLiteral("已收藏"));
    QVERIFY(mark->styleSheet() != outlined);
    // Only the clicked question's userFav changes.
    QCOMPARE(sqlRow(QStringLiteral("select userFav from tQue where queId = 1009")).value(0), QStringLiteral("1"));
    QCOMPARE(sqlRow(QStringLiteral("select userFav from tQue where queId = 1008")).value(0), QStringLiteral("0"));
    QTest::mouseClick(mark, Qt::LeftButton);
    QCOMPARE(mark->text(), QStringLiteral("未收藏"));
    // A second click restores the exact first sheet and clears the flag.
    QCOMPARE(mark->styleSheet(), outlined);
    QCOMPARE(sqlRow(QStringLiteral("select userFav from tQue where queId = 1009")).value(0), QStringLiteral("0"));
}

// A refused write leaves text, style and flag as they were: the next click
// asks for the favourite again.
void TestB1CellForm::favouriteWriteFails()
{
    Page page;
    QVERIFY2(page.open(0), qPrintable(page.bank.error()));
    B1CellForm *cell = page.cell;
    QPushButton *mark = button(subQuestions(cell).at(1), "pushButton_mark");
    const QString style = mark->styleSheet();
    // execSql returns 0 on success here; from now on every tQue update aborts.
    QCOMPARE(SqliteClass::instance()->execSql(QString::fromLatin1(refuseUpdates)), 0);
    // Catches the error message the failed write logs.
    LogCapture log;
    QTest::mouseClick(mark, Qt::LeftButton);
    QVERIFY(log.contains(QStringLiteral("[Error:]")));
    QCOMPARE(mark->text(), QStringLiteral("未收藏"));
    QCOMPARE(mark->styleSheet(), style);
    // The button is not left checked, so the next click asks for the favourite again.
    QVERIFY(!mark->isChecked());
    // With the trigger gone, the same click now writes.
    QCOMPARE(SqliteClass::instance()->execSql(QStringLiteral("drop trigger refuse")), 0);
    QTest::mouseClick(mark, Qt::LeftButton);
    QCOMPARE(mark->text(), QStringLiteral("已收藏"));
    QCOMPARE(sqlRow(QStringLiteral("select userFav from tQue where queId = 1009")).value(0), QStringLiteral("1"));
}

void TestB1CellForm::noteRoundTrip()
{
    // 1009 starts with a note, so its button shows the note-exists text.
    Page page({QStringLiteral("update tQue set userNote = '金葡菌' where queId = 1009")});
    QVERIFY2(page.open(0), qPrintable(page.bank.error()));
    B1CellForm *cell = page.cell;
    QPushButton *noteButton = button(subQuestions(cell).at(1), "pushButton_note");
    QCOMPARE(noteButton->text(), QStringLiteral("已有笔记"));
    QTest::mouseClick(noteButton, Qt::LeftButton);
    // The click opens one note editor holding the stored note.
    QCOMPARE(noteEditors().size(), 1);
    QCOMPARE(editorText(noteEditors().first()), QStringLiteral("金葡菌"));
    // The apostrophe checks the quote reaches the bank intact; saving closes the editor.
    saveInEditor(noteEditors().first(), QStringLiteral("易致脓胸's"));
    QCOMPARE(noteEditors().size(), 0);
    QCOMPARE(sqlRow(QStringLiteral("select userNote from tQue where queId = 1009")).value(0), QStringLiteral("易致脓胸's"));
    // 1008's note stays NULL: only the clicked question is written.
    QCOMPARE(sqlRow(QStringLiteral("select ifnull(userNote, 'NULL') from tQue where queId = 1008")).value(0),
             QStringLiteral("NULL"));

    QTest::mouseClick(noteButton, Qt::LeftButton);
    QCOMPARE(editorText(noteEditors().first()), QStringLiteral("易致脓胸's"));
    // Saving an empty note turns the button back to its add-note text.
    saveInEditor(noteEditors().first(), QString());
    QCOMPARE(noteButton->text(), QStringLiteral("添加笔记"));
    QCOMPARE(sqlRow(QStringLiteral("select userNote from tQue where queId = 1009")).value(0), QString());
}

void TestB1CellForm::optionRowsFitTheirTexts_data()
{
    QTest::addColumn<int>("width");
    // Each width is a window width; the last row opens at 780 and then narrows.
    QTest::newRow("587") << 587;
    QTest::newRow("780") << 780;
    QTest::newRow("narrowed to 420") << 420;
}

// A long option wraps and a picture option keeps its picture: every row is
// as high as its text, without a gap, and the table as high as its rows.
void TestB1CellForm::optionRowsFitTheirTexts()
{
    QFETCH(int, width);
    // Appends a run of 60 characters to option C so its row must wrap, and an image tag to option
    // E so that row shows a picture.
    Page page({QStringLiteral("update tQueOpt set optText = optText || '%1' where queId = 1008 and optName = 'C'")
                   .arg(QString(60, QChar(0x75c5))),
               QStringLiteral("update tQueOpt set optText = optText || '[img100.png]' where queId = 1008 and "
                              "optName = 'E'")});
    QVERIFY2(page.fill(0), qPrintable(page.bank.error()));
    // The narrowed row is first shown wide, so rows must shrink on resize, not just be laid out
    // once.
    QVERIFY(page.show(width == 420 ? 780 : width));
    if (width == 420)
        page.window.resize(width, 900);
    QTableWidget *options = table(page.cell);
    // True when every row is at least as high as its label needs at the viewport's width, the
    // label itself as high, the row no taller than the greater of the default section size and the
    // need plus 10 pixels, and the viewport tall enough for all rows.
    const auto fits = [options] {
        int rows = 0;
        for (int row = 0; row < options->rowCount(); ++row) {
            const int needed = options->cellWidget(row, 0)->heightForWidth(options->viewport()->width());
            const int least = options->verticalHeader()->defaultSectionSize();
            if (options->rowHeight(row) < needed || options->cellWidget(row, 0)->height() < needed
                || options->rowHeight(row) > qMax(least, needed + 10))
                return false;
            rows += options->rowHeight(row);
        }
        return options->viewport()->height() >= rows;
    };
    // Row heights settle over several layout passes after a resize, so the check is retried for up
    // to 20 seconds.
    QTRY_VERIFY_WITH_TIMEOUT(fits(), 20000);
    // Row 4 is option E, the one with the picture.
    const QWidget *picture = options->cellWidget(4, 0);
    QVERIFY(picture->height() >= 100);
    // Wrapped option C needs more height than the one-line option A.
    QVERIFY(options->rowHeight(2) > options->rowHeight(0));
}

void TestB1CellForm::tabReachesTheAnswerBoxes_data()
{
    QTest::addColumn<int>("fillMode");
    QTest::newRow("practice") << 0;
    QTest::newRow("exam") << 1;
}

// Tab reaches the boxes in the sub-questions' order; an arrow key then
// answers the one with the focus.
void TestB1CellForm::tabReachesTheAnswerBoxes()
{
    QFETCH(int, fillMode);
    Page page;
    QVERIFY2(page.open(fillMode), qPrintable(page.bank.error()));
    // Focus and Tab only reach widgets in the active window.
    QApplication::setActiveWindow(&page.window);
    QVERIFY(QTest::qWaitForWindowActive(&page.window));
    QList<QWidget *> boxes;
    for (B1CellOptionForm *sub : subQuestions(page.cell))
        boxes << box(sub);
    QList<QWidget *> reached;
    // At most 30 Tab presses; the loop collects each combo box the focus lands on, once, in order,
    // and stops when all are reached.
    for (int press = 0; press < 30; ++press) {
        QWidget *focus = QApplication::focusWidget();
        if (qobject_cast<QComboBox *>(focus) && !reached.contains(focus))
            reached << focus;
        if (reached.size() == boxes.size())
            break;
        pressKey(&page.window, Qt::Key_Tab);
    }
    // The boxes must be reached in the order the sub-questions are stacked.
    QCOMPARE(reached, boxes);
    B1CellOptionForm *last = subQuestions(page.cell).last();
    QSignalSpy answers(last, &B1CellOptionForm::sendAnswerState);
    // With the last box focused and its pop-up closed, Down moves it from the placeholder to A and
    // answers it once.
    pressKey(&page.window, Qt::Key_Down);
    QCOMPARE(box(last)->currentText(), QStringLiteral("A"));
    QCOMPARE(answers.count(), 1);
}

void TestB1CellForm::groupWithoutQuestions()
{
    Page page;
    QVERIFY2(page.bank.isOpen(), qPrintable(page.bank.error()));
    // The group is loaded and emptied before fill, so fill keeps this group.
    page.group = CellFixture::group(106);
    // The list owns its raw pointers, so they are deleted before it is cleared.
    qDeleteAll(page.group->questions);
    page.group->questions.clear();
    QVERIFY(page.open(0));
    B1CellForm *cell = page.cell;
    QCOMPARE(label(cell, "label_id")->text(), QStringLiteral("5"));
    // The stem still comes from the group without any sub-question.
    QVERIFY(label(cell, "textEdit_questiontypename")->text().startsWith(QStringLiteral("A．肺炎链球菌")));
    QVERIFY(!table(cell)->isVisible());
    QCOMPARE(subQuestions(cell).size(), 0);
    // showAllAnswers must cope with no sub-questions; the state stays 0.
    cell->showAllAnswers();
    QCOMPARE(cell->answerState(), 0);
}

// Without options the boxes offer the placeholder only; 1008's saved A
// names no letter and comes back as nothing.
void TestB1CellForm::firstQuestionWithoutOptions()
{
    // Only 1008's option rows are deleted; 1009 keeps its own.
    Page page({QStringLiteral("delete from tQueOpt where queId = 1008")});
    QVERIFY2(page.open(0), qPrintable(page.bank.error()));
    B1CellForm *cell = page.cell;
    QVERIFY(!table(cell)->isVisible());
    // The table is empty and hidden, and the box items below, 1009's too, follow the table rather
    // than each question's own rows.
    QCOMPARE(table(cell)->rowCount(), 0);
    const QList<B1CellOptionForm *> subs = subQuestions(cell);
    QCOMPARE(subs.size(), 2);
    for (B1CellOptionForm *sub : subs) {
        QCOMPARE(box(sub)->count(), 1);
        QCOMPARE(box(sub)->itemText(0), placeholder);
        // 1008's saved A matches no box item, so nothing is restored.
        QCOMPARE(sub->answerState(), 0);
        QVERIFY(!panelOpen(sub));
    }
    QCOMPARE(cell->answerState(), 0);
}

// QTEST_MAIN makes the application object the widget tests need; the moc include is needed because
// the Q_OBJECT class is declared in this file.
QTEST_MAIN(TestB1CellForm)
#include "tst_b1cellform.moc"
