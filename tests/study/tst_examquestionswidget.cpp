// The question-bank page on the standard fixture: the chapter tree, a
// section's sets, opening a set, refreshing and clearing its row.
#include "ExamQuestionsWidget.h"

#include "BankDamagedNotice.h"
#include "ClearQuestionsRecord.h"
#include "DataToUiThreadClass.h"
#include "ExamCellForm.h"
#include "LogCapture.h"
#include "Resources.h"
#include "ShownNotice.h"
#include "ShownText.h"
#include "SqlRow.h"
#include "SqliteClass.h"
#include "SqliteData.h"
#include "PageDriving.h"
#include "SingleQuestionModelFrom.h"
#include "StudyBank.h"

#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTreeWidget>
#include <QtTest>

#include <memory>

namespace {

using namespace pagedriving;

const QString green = QStringLiteral("80,153,2,255");
const QString pink = QStringLiteral("255,127,167,255");

// Beside 循环练习一 in section 12: a set without questions and a set never answered.
const QString section12Sql = QStringLiteral(
    "INSERT INTO tCate (cateId, cateName, faId, ord) VALUES (122, '空练习', 12, 2), (123, '未做练习', 12, 3);"
    "INSERT INTO tCateList (cateListId, cateId, queTypeId, publicQueText, ord) VALUES (130, 123, 1, '', 1);"
    "INSERT INTO tQue (queId, cateListId, queText, answer, IsDel, ord, userStatus) "
    "VALUES (1030, 130, '未做的题', 'A', '0', 1, '0');");

ExamCellForm *row(ExamQuestionsWidget &page, int index)
{
    return qobject_cast<ExamCellForm *>(table(page)->cellWidget(index, 0));
}

// What a row shows: title, its tooltip, total text, answered, right, last time.
QStringList shown(ExamCellForm *cell)
{
    auto *title = child<QLabel>(cell, "label_title");
    return {title->text(), title->toolTip(), child<QLabel>(cell, "label_total")->text(),
            QString::number(cell->doneCount()), QString::number(cell->rightCount()), cell->lastTimeText()};
}

QStringList expectedRow(int number, const QString &name, int total, int done, int right, const QString &stored)
{
    return {QStringLiteral("%1. %2").arg(number).arg(name), name, QStringLiteral("总题数: %1 题").arg(total),
            QString::number(done), QString::number(right), stored.isEmpty() ? QString() : shownTime(stored)};
}

// Clicks the section as a user does, unfolding its chapter first; the load
// is left running.
void clickSection(ExamQuestionsWidget &page, const QString &name)
{
    QTreeWidgetItem *section = findItem(page, name);
    QVERIFY(section && section->parent());
    if (!section->parent()->isExpanded())
        clickItem(tree(page), section->parent());
    QVERIFY(section->parent()->isExpanded());
    clickItem(tree(page), section);
}

bool loadSection(ExamQuestionsWidget &page, const QString &name)
{
    clickSection(page, name);
    return !QTest::currentTestFailed() && finishLoad(page);
}

// What the bank holds for a set, as its row in that place shows it.
QStringList bankRow(int number, const QString &name, int cateId)
{
    const QString questions = QStringLiteral("from tQue q join tCateList l on l.cateListId = q.cateListId "
                                             "where l.cateId = %1 and q.IsDel != '1'")
                                  .arg(cateId);
    const QString answered = questions + QStringLiteral(" and q.userStatus != '0'");
    const QString last = sqlRow(QStringLiteral("select max(q.userTime) ") + answered).value(0);
    return expectedRow(number, name, sqlCount(QStringLiteral("select count(*) ") + questions),
                       sqlCount(QStringLiteral("select count(*) ") + answered),
                       sqlCount(QStringLiteral("select count(*) ") + questions + QStringLiteral(" and q.userStatus = '1'")),
                       last == QLatin1String("NULL") ? QString() : last);
}

void answer(int queId, const QString &state)
{
    QCOMPARE(SqliteClass::instance()->recordAnswer(queId, QStringLiteral("A"), state, QStringLiteral("001")), 0);
}

// The number of the first question a practice page shows, once loaded.
int firstShownNumber(SingleQuestionModelFrom &practice)
{
    if (!finishLoad(practice))
        return -1;
    QLayoutItem *first = child<QLayout>(&practice, "verticalLayout_add")->itemAt(0);
    auto *number = first && first->widget() ? child<QLabel>(first->widget(), "label_id") : nullptr;
    return number ? number->text().toInt() : -1;
}

// The page on a fixture bank, 855 × 600 on screen.
struct PageOnBank
{
    explicit PageOnBank(const QString &sql = QString()) : bank(sql)
    {
        page.resize(855, 600);
        page.show();
    }

    StudyBank bank;
    ExamQuestionsWidget page; // reads the tree of the bank opened before it
};

// One opened set as the page sent it.
struct Opened
{
    QStringList texts; // text0 … text7
    bool timeValid = true;
    int lastRow = -1;
    QString sectionName;
};

// Copies each opened set during the emit: the page deletes the record after.
void recordOpened(ExamQuestionsWidget &page, QList<Opened> &opened)
{
    QObject::connect(&page, &ExamQuestionsWidget::sendDataToSingleQuestionForm,
                     [&opened](SqliteData *set, int lastRow, const QString &sectionName) {
                         opened.append({{set->text0, set->text1, set->text2, set->text3, set->text4, set->text5,
                                         set->text6, set->text7},
                                        set->dateTime.isValid(),
                                        lastRow,
                                        sectionName});
                     });
}

// The record the page sends for a row of section 11: texts 2 and 3 empty.
QStringList openedTexts(const QString &id, const QString &name, const QString &stored, int total, int done, int right)
{
    return {id, name, QString(), QString(), shownTime(stored), QString::number(total), QString::number(done),
            QString::number(right)};
}

} // namespace

class TestExamQuestionsWidget : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void tree_();
    void firstVisit();
    void firstVisitWithoutSection_data();
    void firstVisitWithoutSection();
    void sectionRows_data();
    void sectionRows();
    void namesShownAsWritten_data();
    void namesShownAsWritten();
    void chapterClickOnlyFolds();
    void newSectionSupersedesLoad();
    void deletedWithRowsQueued();
    void failedLoadIsLogged();
    void damagedTreeTold();
    void damagedRefreshTold();
    void opening_data();
    void opening();
    void nextSet();
    void refreshOnVisit();
    void chainOfSetsThenBack();
    void openedBeforeRefreshArrives();
    void newRowsTakeSkin();
    void clearFromRow_data();
    void clearFromRow();
    void closingWhileClearingShowsClearedCounts();
    void mainWindowSlots();
};

void TestExamQuestionsWidget::initTestCase()
{
    initResources();
}

void TestExamQuestionsWidget::tree_()
{
    StudyBank bank;
    QVERIFY2(bank.isOpen(), qPrintable(bank.error()));
    ExamQuestionsWidget page;
    QTreeWidget *view = tree(page);
    QVERIFY(view->isHeaderHidden());
    QCOMPARE(view->columnCount(), 2);
    QVERIFY(view->isColumnHidden(1));
    // Chapters by ord; node 80 hangs under a missing parent and is no chapter.
    QStringList chapters;
    for (int i = 0; i < view->topLevelItemCount(); ++i) {
        QTreeWidgetItem *chapter = view->topLevelItem(i);
        chapters << chapter->text(0) + QLatin1Char('/') + chapter->text(1);
        QVERIFY(!chapter->isExpanded());
    }
    QCOMPARE(chapters, (QStringList{"药理学/2", "内科学/1", "空章节/3"}));
    QTreeWidgetItem *internal = view->topLevelItem(1);
    QStringList sections;
    for (int i = 0; i < internal->childCount(); ++i) {
        QTreeWidgetItem *section = internal->child(i);
        sections << section->text(0) + QLatin1Char('/') + section->text(1);
        QCOMPARE(section->toolTip(0), section->text(0));
    }
    QCOMPARE(sections, (QStringList{"循环系统/12", "呼吸系统/11", "空小节/13"}));
    QCOMPARE(view->topLevelItem(2)->childCount(), 0);
    QCOMPARE(page.selectedRow(), -1);
}

void TestExamQuestionsWidget::firstVisit()
{
    StudyBank bank;
    QVERIFY2(bank.isOpen(), qPrintable(bank.error()));
    ExamQuestionsWidget page;
    page.enterPage();
    QTreeWidgetItem *first = tree(page)->topLevelItem(0);
    QVERIFY(first->isExpanded());
    QVERIFY(!tree(page)->topLevelItem(1)->isExpanded());
    QCOMPARE(tree(page)->currentItem(), first->child(0));
    QVERIFY(finishLoad(page));
    QCOMPARE(table(page)->rowCount(), 1);
    QCOMPARE(shown(row(page, 0)), expectedRow(1, "药代练习一", 2, 1, 1, "2015-10-09 16:00:00"));

    // Later visits keep the rows, only their counts are read again.
    ExamCellForm *listed = row(page, 0);
    page.enterPage();
    QVERIFY(finishLoad(page));
    QCOMPARE(table(page)->rowCount(), 1);
    QCOMPARE(row(page, 0), listed);
    QCOMPARE(shown(listed), expectedRow(1, "药代练习一", 2, 1, 1, "2015-10-09 16:00:00"));
}

void TestExamQuestionsWidget::firstVisitWithoutSection_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<bool>("firstExpanded");
    QTest::newRow("no chapter") << QStringLiteral("DELETE FROM tCate WHERE faId = 0;") << false;
    QTest::newRow("first chapter without section") << QStringLiteral("UPDATE tCate SET ord = 0 WHERE cateId = 3;")
                                                    << true;
}

void TestExamQuestionsWidget::firstVisitWithoutSection()
{
    QFETCH(QString, sql);
    QFETCH(bool, firstExpanded);
    StudyBank bank(sql);
    QVERIFY2(bank.isOpen(), qPrintable(bank.error()));
    ExamQuestionsWidget page;
    page.enterPage();
    QTreeWidgetItem *first = tree(page)->topLevelItem(0);
    QCOMPARE(first && first->isExpanded(), firstExpanded);
    QVERIFY(!tree(page)->currentItem());
    QVERIFY(!worker(page)->isRunning() && !worker(page)->isFinished());
    // The first visit is over: the next one does not try again.
    page.enterPage();
    QVERIFY(!worker(page)->isRunning() && !worker(page)->isFinished());
    QCOMPARE(table(page)->rowCount(), 0);
}

void TestExamQuestionsWidget::sectionRows_data()
{
    QTest::addColumn<QString>("section");
    QTest::addColumn<QList<QStringList>>("rows");
    // The fixture's counts leave out the deleted questions 1006 and 1016.
    QTest::newRow("呼吸系统") << QStringLiteral("呼吸系统")
                          << QList<QStringList>{expectedRow(1, "呼吸练习二", 6, 2, 0, "2015-10-07 14:00:00"),
                                                expectedRow(2, "呼吸练习一", 8, 6, 4, "2015-10-05 12:00:00")};
    QTest::newRow("循环系统, a set without questions, a set never answered")
        << QStringLiteral("循环系统")
        << QList<QStringList>{expectedRow(1, "循环练习一", 2, 1, 1, "2015-10-08 15:00:00"),
                              expectedRow(2, "空练习", 0, 0, 0, QString()),
                              expectedRow(3, "未做练习", 1, 0, 0, QString())};
    QTest::newRow("空小节 without sets") << QStringLiteral("空小节") << QList<QStringList>{};
}

void TestExamQuestionsWidget::sectionRows()
{
    QFETCH(QString, section);
    QFETCH(QList<QStringList>, rows);
    PageOnBank onBank(section12Sql);
    QVERIFY2(onBank.bank.isOpen(), qPrintable(onBank.bank.error()));
    ExamQuestionsWidget &page = onBank.page;
    QVERIFY(loadSection(page, section));
    QCOMPARE(table(page)->rowCount(), rows.size());
    for (int i = 0; i < rows.size(); ++i) {
        QCOMPARE(shown(row(page, i)), rows.at(i));
        QCOMPARE(table(page)->rowHeight(i), 54);
    }
    QCOMPARE(page.selectedRow(), -1);
    page.grab(); // the rings of a set without questions paint too
}

void TestExamQuestionsWidget::namesShownAsWritten_data()
{
    addMarkupNameRows();
}

// A section's and a set's names as the user sees them: in the tree and its
// tooltip, on the set's row and in the row's tooltip.
void TestExamQuestionsWidget::namesShownAsWritten()
{
    QFETCH(QString, name);
    PageOnBank onBank(QStringLiteral("UPDATE tCate SET cateName = '%1' WHERE cateId IN (11, 111);").arg(name));
    QVERIFY2(onBank.bank.isOpen(), qPrintable(onBank.bank.error()));
    ExamQuestionsWidget &page = onBank.page;
    QTreeWidgetItem *section = findItem(page, name);
    QVERIFY(section);
    QCOMPARE(shownToolTip(section->toolTip(0)).text, name);
    QVERIFY(loadSection(page, name));
    auto *title = child<QLabel>(row(page, 1), "label_title");
    QCOMPARE(shownLabel(title).text, QStringLiteral("2. ") + name);
    QCOMPARE(shownToolTip(title->toolTip()).text, name);
}

void TestExamQuestionsWidget::chapterClickOnlyFolds()
{
    PageOnBank onBank;
    QVERIFY2(onBank.bank.isOpen(), qPrintable(onBank.bank.error()));
    ExamQuestionsWidget &page = onBank.page;
    QVERIFY(loadSection(page, "呼吸系统"));
    ExamCellForm *listed = row(page, 0);
    QTreeWidgetItem *chapter = findItem(page, "药理学");
    clickItem(tree(page), chapter);
    QVERIFY(chapter->isExpanded());
    clickItem(tree(page), chapter);
    QVERIFY(!chapter->isExpanded());
    QCoreApplication::processEvents();
    QCOMPARE(table(page)->rowCount(), 2);
    QCOMPARE(row(page, 0), listed);
}

// The rows of a load that a later click superseded are still queued when
// the new one starts: they must never be listed.
void TestExamQuestionsWidget::newSectionSupersedesLoad()
{
    QList<Opened> opened;
    PageOnBank onBank(section12Sql);
    QVERIFY2(onBank.bank.isOpen(), qPrintable(onBank.bank.error()));
    ExamQuestionsWidget &page = onBank.page;
    clickItem(tree(page), findItem(page, "内科学"));
    recordOpened(page, opened);

    clickSection(page, "呼吸系统");
    worker(page)->wait(); // its rows now wait in the event queue
    clickSection(page, "循环系统");
    QVERIFY(finishLoad(page));
    QCOMPARE(table(page)->rowCount(), 3);
    QCOMPARE(shown(row(page, 0)), expectedRow(1, "循环练习一", 2, 1, 1, "2015-10-08 15:00:00"));
    QCOMPARE(shown(row(page, 1)), expectedRow(2, "空练习", 0, 0, 0, QString()));
    QCOMPARE(shown(row(page, 2)), expectedRow(3, "未做练习", 1, 0, 0, QString()));

    QTest::mouseClick(child<QPushButton>(row(page, 0), "pushButton_learn"), Qt::LeftButton);
    QCOMPARE(opened.size(), 1);
    QCOMPARE(opened.first().texts.first(), QStringLiteral("121"));
    QCOMPARE(opened.first().sectionName, QStringLiteral("循环系统"));
}

// A page deleted while a section's rows wait in the event queue frees
// them: the sanitizer build's leak check fails otherwise.
void TestExamQuestionsWidget::deletedWithRowsQueued()
{
    StudyBank bank(section12Sql);
    QVERIFY2(bank.isOpen(), qPrintable(bank.error()));
    auto page = std::make_unique<ExamQuestionsWidget>();
    page->show();
    clickItem(tree(*page), findItem(*page, "内科学"));
    clickSection(*page, "循环系统");
    QVERIFY(worker(*page)->wait(generousWait));
    QCOMPARE(table(*page)->rowCount(), 0); // every row is still queued
    page.reset();
    QCoreApplication::processEvents();
}

void TestExamQuestionsWidget::failedLoadIsLogged()
{
    PageOnBank onBank(QStringLiteral("DROP TABLE tCateList;"));
    QVERIFY2(onBank.bank.isOpen(), qPrintable(onBank.bank.error()));
    ExamQuestionsWidget &page = onBank.page;
    LogCapture log;
    QVERIFY(loadSection(page, "呼吸系统"));
    QCOMPARE(table(page)->rowCount(), 0);
    bool logged = false;
    for (const QString &line : log.lines())
        logged = logged || (line.startsWith(QLatin1String("[Error:]")) && line.contains(QLatin1String("tCateList")));
    QVERIFY2(logged, qPrintable(log.lines().join(QLatin1Char('\n'))));
}

// A damaged page late in the chapters: the tree shows none of them.
void TestExamQuestionsWidget::damagedTreeTold()
{
    PageOnBank onBank(FixtureBank::pageFillingSql(QStringLiteral("tCate")));
    QVERIFY2(onBank.bank.isOpen(), qPrintable(onBank.bank.error()));
    QVERIFY2(onBank.bank.damageLastPages(QStringLiteral("tCate")), qPrintable(onBank.bank.error()));
    ExamQuestionsWidget page;
    page.show();
    QCOMPARE(tree(page)->topLevelItemCount(), 0);
    QCOMPARE(shownNotice(), bankDamagedText());
}

// Damaged after a section was listed: the refresh of a visit takes its rows
// away rather than keeping counts it could not read.
void TestExamQuestionsWidget::damagedRefreshTold()
{
    PageOnBank onBank(FixtureBank::pageFillingSql(QStringLiteral("tCate")));
    QVERIFY2(onBank.bank.isOpen(), qPrintable(onBank.bank.error()));
    ExamQuestionsWidget &page = onBank.page;
    QVERIFY(loadSection(page, "呼吸系统"));
    QCOMPARE(table(page)->rowCount(), 2);
    QVERIFY2(onBank.bank.damageLastPages(QStringLiteral("tCate")), qPrintable(onBank.bank.error()));
    page.enterPage();
    QVERIFY(finishLoad(page));
    QCOMPARE(table(page)->rowCount(), 0);
    QCOMPARE(shownNotice(), bankDamagedText());
}

void TestExamQuestionsWidget::opening_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<bool>("doubleClick");
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<int>("lastRow");
    QTest::newRow("first row, learn button")
        << 0 << false << openedTexts("112", "呼吸练习二", "2015-10-07 14:00:00", 6, 2, 0) << 0;
    QTest::newRow("last row, double click")
        << 1 << true << openedTexts("111", "呼吸练习一", "2015-10-05 12:00:00", 8, 6, 4) << 1;
}

void TestExamQuestionsWidget::opening()
{
    QFETCH(int, index);
    QFETCH(bool, doubleClick);
    QFETCH(QStringList, texts);
    QFETCH(int, lastRow);
    QList<Opened> opened;
    PageOnBank onBank;
    QVERIFY2(onBank.bank.isOpen(), qPrintable(onBank.bank.error()));
    ExamQuestionsWidget &page = onBank.page;
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    recordOpened(page, opened);
    QVERIFY(loadSection(page, "呼吸系统"));
    ExamCellForm *cell = row(page, index);
    if (doubleClick) // through the window, as the mouse's presses come
        QTest::mouseDClick(page.windowHandle(), Qt::LeftButton, {}, cell->mapTo(&page, QPoint(cell->width() / 2, 4)));
    else
        QTest::mouseClick(child<QPushButton>(cell, "pushButton_learn"), Qt::LeftButton);
    QCOMPARE(opened.size(), 1);
    QCOMPARE(opened.first().texts, texts);
    QVERIFY(!opened.first().timeValid);
    QCOMPARE(opened.first().lastRow, lastRow);
    QCOMPARE(opened.first().sectionName, QStringLiteral("呼吸系统"));
    QCOMPARE(page.selectedRow(), index);
}

void TestExamQuestionsWidget::nextSet()
{
    QList<Opened> opened;
    PageOnBank onBank;
    QVERIFY2(onBank.bank.isOpen(), qPrintable(onBank.bank.error()));
    ExamQuestionsWidget &page = onBank.page;
    recordOpened(page, opened);
    QVERIFY(loadSection(page, "呼吸系统"));
    QTest::mouseClick(child<QPushButton>(row(page, 0), "pushButton_learn"), Qt::LeftButton);
    // What the main window does when the practice page asks for the next set.
    page.receiveSingle(page.selectedRow() + 1);
    QCOMPARE(opened.size(), 2);
    QCOMPARE(opened.at(1).texts.mid(0, 2), (QStringList{"111", "呼吸练习一"}));
    QCOMPARE(opened.at(1).lastRow, 1);
    QCOMPARE(opened.at(1).sectionName, QStringLiteral("呼吸系统"));
    QCOMPARE(page.selectedRow(), 1);
    // Past the last row, and before the first, nothing happens.
    page.receiveSingle(page.selectedRow() + 1);
    page.receiveSingle(-1);
    QCOMPARE(opened.size(), 2);
    QCOMPARE(page.selectedRow(), 1);
}

// Answers reach the sets from elsewhere too (the review pages, the home
// page): a visit shows every row as the bank has it, in the same rows.
void TestExamQuestionsWidget::refreshOnVisit()
{
    PageOnBank onBank;
    QVERIFY2(onBank.bank.isOpen(), qPrintable(onBank.bank.error()));
    ExamQuestionsWidget &page = onBank.page;
    QVERIFY(loadSection(page, "呼吸系统"));
    QTest::mouseClick(child<QPushButton>(row(page, 1), "pushButton_learn"), Qt::LeftButton);
    answer(1003, QStringLiteral("1"));
    answer(1012, QStringLiteral("2"));
    ExamCellForm *first = row(page, 0);
    ExamCellForm *second = row(page, 1);

    page.enterPage();
    QVERIFY(finishLoad(page));
    QCOMPARE(table(page)->rowCount(), 2);
    QCOMPARE(row(page, 0), first);
    QCOMPARE(row(page, 1), second);
    QCOMPARE(shown(first), bankRow(1, "呼吸练习二", 112));
    QCOMPARE(shown(second), bankRow(2, "呼吸练习一", 111));
    QCOMPARE(shown(first).at(3), QStringLiteral("3"));
    QCOMPARE(shown(second).at(3), QStringLiteral("7"));
    QCOMPARE(page.selectedRow(), 1);
}

// A set practised, the next one opened from the practice page and practised
// too, then back on the page: every row equals the bank, and the first set
// reopens where its answers have got to.
void TestExamQuestionsWidget::chainOfSetsThenBack()
{
    PageOnBank onBank;
    QVERIFY2(onBank.bank.isOpen(), qPrintable(onBank.bank.error()));
    ExamQuestionsWidget &page = onBank.page;
    std::unique_ptr<SingleQuestionModelFrom> practice;
    // As the main window starts the practice page.
    QObject::connect(&page, &ExamQuestionsWidget::sendDataToSingleQuestionForm,
                     [&practice](SqliteData *set, int lastRow, const QString &sectionName) {
                         practice = std::make_unique<SingleQuestionModelFrom>();
                         practice->startPractice(set, lastRow, sectionName);
                     });
    QVERIFY(loadSection(page, "呼吸系统"));

    QTest::mouseClick(child<QPushButton>(row(page, 0), "pushButton_learn"), Qt::LeftButton);
    answer(1012, QStringLiteral("1"));
    answer(1013, QStringLiteral("2"));
    page.receiveSingle(page.selectedRow() + 1); // the practice page's "next set"
    QCOMPARE(page.selectedRow(), 1);
    answer(1003, QStringLiteral("1"));

    page.enterPage();
    QVERIFY(finishLoad(page));
    QCOMPARE(shown(row(page, 0)), bankRow(1, "呼吸练习二", 112));
    QCOMPARE(shown(row(page, 1)), bankRow(2, "呼吸练习一", 111));

    QTest::mouseClick(child<QPushButton>(row(page, 0), "pushButton_learn"), Qt::LeftButton);
    QVERIFY(practice);
    // Four of the set's six answered: the practice page opens at question 4.
    QCOMPARE(firstShownNumber(*practice), 4);
}

// Opened at once after a visit, before the refresh has reached the rows:
// the set still goes out with the bank's counts.
void TestExamQuestionsWidget::openedBeforeRefreshArrives()
{
    QList<Opened> opened;
    PageOnBank onBank;
    QVERIFY2(onBank.bank.isOpen(), qPrintable(onBank.bank.error()));
    ExamQuestionsWidget &page = onBank.page;
    recordOpened(page, opened);
    QVERIFY(loadSection(page, "呼吸系统"));
    answer(1012, QStringLiteral("1"));
    page.enterPage();
    QTest::mouseClick(child<QPushButton>(row(page, 0), "pushButton_learn"), Qt::LeftButton);
    QCOMPARE(opened.size(), 1);
    QCOMPARE(opened.first().texts.mid(5), (QStringList{"6", "3", "1"}));
    QVERIFY(finishLoad(page));
    QCOMPARE(shown(row(page, 0)), bankRow(1, "呼吸练习二", 112));
}

void TestExamQuestionsWidget::newRowsTakeSkin()
{
    PageOnBank onBank;
    QVERIFY2(onBank.bank.isOpen(), qPrintable(onBank.bank.error()));
    ExamQuestionsWidget &page = onBank.page;
    page.setSkinColor(pink);
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    QVERIFY(loadSection(page, "呼吸系统"));
    auto *learn = child<QPushButton>(row(page, 0), "pushButton_learn");
    QCOMPARE(paintedColor(learn, QPoint(4, learn->height() / 2), true), skinColour(pink));
}

void TestExamQuestionsWidget::clearFromRow_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("setId");
    QTest::addColumn<QString>("total");
    QTest::newRow("first row") << 0 << 112 << QStringLiteral("6");
    QTest::newRow("second row") << 1 << 111 << QStringLiteral("8");
}

void TestExamQuestionsWidget::clearFromRow()
{
    QFETCH(int, index);
    QFETCH(int, setId);
    QFETCH(QString, total);
    PageOnBank onBank;
    QVERIFY2(onBank.bank.isOpen(), qPrintable(onBank.bank.error()));
    ExamQuestionsWidget &page = onBank.page;
    page.setSkinColor(pink);
    QVERIFY(loadSection(page, "呼吸系统"));
    const int other = 1 - index;
    const QStringList otherRow = shown(row(page, other));

    QTest::mouseClick(child<QPushButton>(row(page, index), "pushButton_clear"), Qt::LeftButton);
    QPointer<ClearQuestionsRecord> dialog = shownClearDialog();
    QVERIFY(dialog);
    QVERIFY(dialog->isModal());
    QVERIFY(QTest::qWaitForWindowExposed(dialog));
    QCOMPARE(page.selectedRow(), index);
    auto *confirm = child<QPushButton>(dialog, "pushButton_save");
    QCOMPARE(paintedColor(confirm, QPoint(10, confirm->height() / 2)), skinColour(pink));
    QTest::mouseClick(confirm, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!dialog, generousWait);

    QCOMPARE(sqlCount(QStringLiteral("select count(*) from tQue q join tCateList l on l.cateListId = q.cateListId "
                                     "where l.cateId = %1 and q.userStatus != '0'")
                          .arg(setId)),
             0);
    QCOMPARE(shown(row(page, index)).mid(2),
             (QStringList{QStringLiteral("总题数: %1 题").arg(total), "0", "0", QString()}));
    QCOMPARE(shown(row(page, other)), otherRow);
}

// Closing the dialog while the clearing runs: the row is refreshed after
// the clearing has ended, so it shows the cleared counts.
void TestExamQuestionsWidget::closingWhileClearingShowsClearedCounts()
{
    // Each cleared question costs a million-row loop, so the clearing is
    // still under way when the dialog is closed (it passes either way).
    PageOnBank onBank(QStringLiteral(
        "CREATE TABLE pad AS WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 1000) "
        "SELECT x FROM c;"
        "CREATE TRIGGER slow AFTER UPDATE ON tQue BEGIN SELECT count(*) FROM pad a, pad b; END;"));
    QVERIFY2(onBank.bank.isOpen(), qPrintable(onBank.bank.error()));
    ExamQuestionsWidget &page = onBank.page;
    QVERIFY(loadSection(page, "呼吸系统"));
    QTest::mouseClick(child<QPushButton>(row(page, 1), "pushButton_clear"), Qt::LeftButton);
    QPointer<ClearQuestionsRecord> dialog = shownClearDialog();
    QVERIFY(dialog);
    QSignalSpy closed(dialog.data(), &ClearQuestionsRecord::sendUpdateClear);
    QTest::mouseClick(child<QPushButton>(dialog, "pushButton_save"), Qt::LeftButton);
    QTest::mouseClick(child<QPushButton>(dialog, "pushButton_save_2"), Qt::LeftButton);

    QCOMPARE(closed.count(), 1);
    QCOMPARE(shown(row(page, 1)).mid(2), (QStringList{"总题数: 8 题", "0", "0", QString()}));
    QTRY_VERIFY_WITH_TIMEOUT(!dialog, generousWait);
    QCOMPARE(closed.count(), 1);
}

// The main window connects these; they must exist and change nothing.
void TestExamQuestionsWidget::mainWindowSlots()
{
    StudyBank bank;
    QVERIFY2(bank.isOpen(), qPrintable(bank.error()));
    ExamQuestionsWidget page;
    QVERIFY(QMetaObject::invokeMethod(&page, "receivePressValue", Q_ARG(int, 3)));
    QVERIFY(QMetaObject::invokeMethod(&page, "receiveQuestionsFormCloseEvent"));
    QVERIFY(page.metaObject()->indexOfSignal("sendShowType(int)") != -1);
    QVERIFY(page.metaObject()->indexOfSignal("sendDataToQuestionForm(SqliteData*)") != -1);
    QCOMPARE(page.selectedRow(), -1);
    QCOMPARE(table(page)->rowCount(), 0);
}

QTEST_MAIN(TestExamQuestionsWidget)
#include "tst_examquestionswidget.moc"
