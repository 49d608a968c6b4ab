// The review page of answered questions on the standard fixture, whose ten
// answered questions get times around a fixed "now": the period lists, the
// legend and chart, the button styles, and reloads while a load runs.
#include "NewKnowWidget.h"

#include "BankDamagedNotice.h"
#include "DataToUiThreadClass.h"
#include "DrawCurveForm.h"
#include "DrawnTexts.h"
#include "LocalZone.h"
#include "MainQuestion.h"
#include "PageDriving.h"
#include "ProgramFont.h"
#include "ReviewRowFeed.h"
#include "ScrollAreaCellForm.h"
#include "ShownNotice.h"
#include "ShownText.h"
#include "SqliteClass.h"
#include "StudyBank.h"

#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabBar>
#include <QTabWidget>
#include <QTextEdit>
#include <QtTest>

#include <memory>

namespace {

using namespace pagedriving;

// Skin colour as the "r,g,b,a" text that setSkinColor takes and that the period styles place
// inside rgb(...).
const QString green = QStringLiteral("80,153,2,255");
// Fixed clock handed to each page through setNow, so the day, week and month bounds never follow
// the real date; noon puts yesterday 23:59:59 and today 00:00 twelve hours away on either side.
const QDateTime now(QDate(2026, 6, 15), QTime(12, 0));

// The fixture's ten answered questions, oldest first: four older than a
// month, one within the month, two more within the week (one yesterday at
// 23:59), three today (the first at 00:00).
const QString tenAnswersSql = QStringLiteral(
    "UPDATE tQue SET userTime = '2025-01-01 10:00:00' WHERE queId = 1001;"
    "UPDATE tQue SET userTime = '2025-06-01 10:00:00' WHERE queId = 1002;"
    "UPDATE tQue SET userTime = '2026-01-01 10:00:00' WHERE queId = 1004;"
    "UPDATE tQue SET userTime = '2026-05-01 10:00:00' WHERE queId = 1005;"
    "UPDATE tQue SET userTime = '2026-05-20 10:00:00' WHERE queId = 1007;"
    "UPDATE tQue SET userTime = '2026-06-10 09:00:00' WHERE queId = 1008;"
    "UPDATE tQue SET userTime = '2026-06-14 23:59:59' WHERE queId = 1010;"
    "UPDATE tQue SET userTime = '2026-06-15 00:00:00' WHERE queId = 1011;"
    "UPDATE tQue SET userTime = '2026-06-15 08:00:00' WHERE queId = 1018;"
    "UPDATE tQue SET userTime = '2026-06-15 11:00:00' WHERE queId = 1020;");

// Question texts in the order the whole list shows them, oldest answer first, so position i is the
// i-th row of the full list; position 8 carries an image reference, which rows written during a
// load drop and the final list keeps.
const QStringList texts = {
    QStringLiteral("慢性阻塞性肺疾病最主要的危险因素是"), QStringLiteral("患者咳铁锈色痰，最可能的病原体是"),
    QStringLiteral("确诊首选的检查是"), QStringLiteral("最可能的诊断是"), QStringLiteral("属于β2受体激动剂的是"),
    QStringLiteral("引起大叶性肺炎最常见的病原体是"), QStringLiteral("气体交换的场所是____。"),
    QStringLiteral("支气管哮喘的典型体征是呼气相哮鸣音。"), QStringLiteral("下列图片中显示房颤的是[img100.png]"),
    QStringLiteral("药物的半衰期与给药剂量无关（一级动力学）。"),
};

// Finds the button by object name; child and table come from the page-driving helpers.
QPushButton *button(NewKnowWidget &page, const char *name)
{
    return child<QPushButton>(&page, name);
}

// The curve chart, shown on the second tab.
DrawCurveForm *chart(NewKnowWidget &page)
{
    return child<DrawCurveForm>(&page, "widget_2");
}

// The question view that shows the chosen row's question.
ScrollAreaCellForm *view(NewKnowWidget &page)
{
    return child<ScrollAreaCellForm>(&page, "widget_cell");
}

// Reads column 0 of every row; a row without an item becomes "(no item)", so a comparison fails
// with a readable list instead of dereferencing null.
QStringList rows(NewKnowWidget &page)
{
    QStringList shown;
    for (int i = 0; i < table(page)->rowCount(); ++i) {
        const QTableWidgetItem *item = table(page)->item(i, 0);
        shown << (item ? item->text() : QStringLiteral("(no item)"));
    }
    return shown;
}

// The list after the load of the texts at these positions (0-based).
QStringList listed(const QList<int> &positions)
{
    // Numbers by place in the result, not by place in texts: listed({7, 8, 9}) gives "  [1]"
    // before texts[7], "  [2]" before texts[8] and "  [3]" before texts[9], each with two leading
    // spaces.
    QStringList expected;
    for (int i = 0; i < positions.size(); ++i)
        expected << QStringLiteral("  [%1]%2").arg(i + 1).arg(texts.at(positions.at(i)));
    return expected;
}

// The three legend buttons in order: total, right and wrong; after a load their texts carry a
// count after the colon, before one they are bare labels.
QStringList legend(NewKnowWidget &page)
{
    return {button(page, "pushButton")->text(), button(page, "pushButton_2")->text(),
            button(page, "pushButton_3")->text()};
}

// legendOf(3, 2, 1) is the fixture's today view: three answered, two right, one wrong.
QStringList legendOf(int total, int right, int wrong)
{
    return {QStringLiteral("已做总题数:%1").arg(total), QStringLiteral("正确题数:%1").arg(right),
            QStringLiteral("错误题数:%1").arg(wrong)};
}

// Whether a label or text box in the question view shows the fragment.
bool viewShows(NewKnowWidget &page, const QString &fragment)
{
    // Searches every label and then every text edit anywhere under the view, since a question part
    // may land in either kind.
    for (const QLabel *label : view(page)->findChildren<QLabel *>())
        if (label->text().contains(fragment))
            return true;
    for (const QTextEdit *edit : view(page)->findChildren<QTextEdit *>())
        if (edit->toPlainText().contains(fragment))
            return true;
    return false;
}

// Position 1 is the left end and 4 the right end, the only ones with rounded corners. The
// multi-argument arg fills %1 with the skin, %2 with the corners and %3 with the colours in one
// pass, so inserted text is not scanned again. A selected button is filled with the skin and has
// white text; the others get skin-coloured text only. Hover always fills.
QString periodStyle(const QString &skin, bool selected, int position)
{
    const QString corners = position == 1   ? QStringLiteral("border-top-left-radius:5px;border-bottom-left-radius:5px;")
                            : position == 4 ? QStringLiteral("border-top-right-radius:5px;border-bottom-right-radius:5px;")
                                            : QString();
    return QStringLiteral("QPushButton{width:70px;height:23px;%2border:1px solid rgb(%1);%3}"
                          "QPushButton:hover{color:rgb(255,255,255);background-color: rgb(%1);}")
        .arg(skin, corners,
             selected ? QStringLiteral("color:rgb(255,255,255);background-color: rgb(%1);").arg(skin)
                      : QStringLiteral("color:rgb(%1);").arg(skin));
}

// Order matches positions 1 to 4 in periodStyle: left end, two middle buttons, right end.
const char *const periodButtons[] = {"pushButton_all", "pushButton_day", "pushButton_week", "pushButton_month"};

QStringList buttonStyles(NewKnowWidget &page)
{
    QStringList styles;
    for (const char *name : periodButtons)
        styles << button(page, name)->styleSheet();
    return styles;
}

// A selected value of 0 matches no position, so expectedStyles(skin, 0) gives four unselected
// styles, the state before any load picks a period.
QStringList expectedStyles(const QString &skin, int selected)
{
    QStringList styles;
    for (int position = 1; position <= 4; ++position)
        styles << periodStyle(skin, position == selected, position);
    return styles;
}

// The page on a fixture bank, visited as the main window does.
struct PageOnBank
{
    // The bank is built from the SQL before the page is made. The clock is set before show, so the
    // first paint and any load count days from the fixed now. The size of 855 by 600 is larger
    // than the page's default of 812 by 500.
    explicit PageOnBank(const QString &sql = tenAnswersSql) : bank(sql)
    {
        page = std::make_unique<NewKnowWidget>();
        page->setNow(now);
        page->resize(855, 600);
        page->setSkinColor(green);
        page->show();
    }
    // Destroys the page before the bank, whatever the member order.
    ~PageOnBank() { page.reset(); }

    // Empties the lists and then loads, as the main window does, and returns finishLoad's verdict
    // on whether the load ran to its end.
    bool visit()
    {
        page->clearLists();
        page->loadList();
        return finishLoad(*page);
    }

    StudyBank bank;
    std::unique_ptr<NewKnowWidget> page;
};

} // namespace

class TestNewKnowWidget : public QObject
{
    Q_OBJECT

private slots:
    void form();
    void daysSince_data();
    void daysSince();
    void filing_data();
    void filing();
    void tenAnswers();
    void rowsDuringLoad();
    void periodButtonStyles_data();
    void periodButtonStyles();
    void rowClickShowsQuestion();
    void emptyPeriod();
    void laterVisit_data();
    void laterVisit();
    void reloadWithRowsQueued();
    void reloadMidJobOnLargeBank();
    void leftWithLoadRunning();
    void monthIsOneCalendarMonth_data();
    void monthIsOneCalendarMonth();
    void periodChosenWhileLoading_data();
    void periodChosenWhileLoading();
    void buttonsTakeTheSkin();
    void manyRowsOverBatches();
    void answerInSpringForwardGap();
    void everyMonthLabelledAtDefaultWidth();
};

// Built without show or resize, so every size checked here is the page's own default.
void TestNewKnowWidget::form()
{
    StudyBank bank;
    NewKnowWidget page;
    QCOMPARE(page.size(), QSize(812, 500));
    QStringList buttons;
    for (const char *name : periodButtons)
        buttons << button(page, name)->text();
    QCOMPARE(buttons, (QStringList{"全部", "今日", "一周内", "一月内"}));
    auto *tabs = child<QTabWidget>(&page, "tabWidget");
    QCOMPARE(tabs->tabText(0), QStringLiteral("温故已做题"));
    QCOMPARE(tabs->tabText(1), QStringLiteral("温故曲线图"));
    QCOMPARE(tabs->currentIndex(), 0);
    QVERIFY(tabs->styleSheet().contains(QStringLiteral("border-left:1px sliod rgb(131,131,131,125);")));
    QCOMPARE(chart(page)->size(), QSize(618, 236));
    QCOMPARE(table(page)->focusPolicy(), Qt::NoFocus);
    QCOMPARE(table(page)->editTriggers(), QAbstractItemView::NoEditTriggers);
    QVERIFY(!table(page)->showGrid());
    QCOMPARE(button(page, "pushButton_2")->iconSize(), QSize(16, 16));
    // The legend icons are sampled at their centre: the right-answer icon is green and the
    // wrong-answer icon is red.
    QCOMPARE(button(page, "pushButton_2")->icon().pixmap(16, 16).toImage().pixelColor(8, 8), QColor(119, 183, 51));
    QCOMPARE(button(page, "pushButton_3")->icon().pixmap(16, 16).toImage().pixelColor(8, 8), QColor(255, 0, 0));
}

void TestNewKnowWidget::daysSince_data()
{
    QTest::addColumn<QDateTime>("time");
    QTest::addColumn<int>("days");
    // Days count calendar dates, not 24-hour spans. 00:01 today gives 0, 23:59 yesterday gives 1
    // although it is only about twelve hours back, a future date is negative, and 2025-12-31 gives
    // 166: 151 days from Dec 31 to May 31, plus 15.
    QTest::newRow("00:01 today") << QDateTime(QDate(2026, 6, 15), QTime(0, 1)) << 0;
    QTest::newRow("23:59 yesterday") << QDateTime(QDate(2026, 6, 14), QTime(23, 59)) << 1;
    QTest::newRow("tomorrow") << QDateTime(QDate(2026, 6, 16), QTime(0, 0)) << -1;
    QTest::newRow("across a year") << QDateTime(QDate(2025, 12, 31), QTime(12, 0)) << 166;
}

void TestNewKnowWidget::daysSince()
{
    QFETCH(QDateTime, time);
    QFETCH(int, days);
    QCOMPARE(NewKnowWidget::daysSince(time, now), days);
}

void TestNewKnowWidget::filing_data()
{
    QTest::addColumn<QString>("stored");
    // Rows in today, week, month and all after the load.
    QTest::addColumn<QList<int>>("counts");
    // Whether the chart and legend count it (a time is needed for a slot).
    QTest::addColumn<bool>("charted");
    // Read across the rows: today takes day 0 only. The week reaches 7 days back and also takes
    // future times that today refuses. The month starts the day after the same date last month, so
    // with now on 06-15, 05-16 is in and 05-15 is out. NULL and unparsable times appear only in
    // the all list and are never charted.
    QTest::newRow("yesterday 23:59") << "'2026-06-14 23:59:59'" << QList<int>{0, 1, 1, 1} << true;
    QTest::newRow("00:00 today") << "'2026-06-15 00:00:00'" << QList<int>{1, 1, 1, 1} << true;
    QTest::newRow("later today") << "'2026-06-15 23:59:59'" << QList<int>{1, 1, 1, 1} << true;
    QTest::newRow("in the future") << "'2026-06-20 10:00:00'" << QList<int>{0, 1, 1, 1} << true;
    QTest::newRow("7 days ago") << "'2026-06-08 00:00:00'" << QList<int>{0, 1, 1, 1} << true;
    QTest::newRow("8 days ago") << "'2026-06-07 23:59:59'" << QList<int>{0, 0, 1, 1} << true;
    QTest::newRow("30 days ago") << "'2026-05-16 08:00:00'" << QList<int>{0, 0, 1, 1} << true;
    QTest::newRow("31 days ago") << "'2026-05-15 12:00:00'" << QList<int>{0, 0, 0, 1} << true;
    QTest::newRow("no time") << "NULL" << QList<int>{0, 0, 0, 1} << false;
    QTest::newRow("not a time") << "'昨天'" << QList<int>{0, 0, 0, 1} << false;
}

void TestNewKnowWidget::filing()
{
    QFETCH(QString, stored);
    QFETCH(QList<int>, counts);
    QFETCH(bool, charted);
    // Leaves only question 1001 answered and splices the stored value in raw, so NULL and the
    // quoted texts reach the column exactly as written.
    PageOnBank onBank(QStringLiteral("UPDATE tQue SET userStatus = '0' WHERE queId != 1001;"
                                     "UPDATE tQue SET userTime = %1 WHERE queId = 1001;")
                          .arg(stored));
    QVERIFY2(onBank.bank.isOpen(), qPrintable(onBank.bank.error()));
    NewKnowWidget &page = *onBank.page;
    QVERIFY(onBank.visit());
    QList<int> seen;
    // The legend total follows the rows shown only for a charted time; otherwise it stays 0 even
    // while the row is listed.
    for (const char *name : {"pushButton_day", "pushButton_week", "pushButton_month", "pushButton_all"}) {
        QTest::mouseClick(button(page, name), Qt::LeftButton);
        seen << table(page)->rowCount();
        QCOMPARE(legend(page).first(), QStringLiteral("已做总题数:%1").arg(charted ? seen.last() : 0));
    }
    QCOMPARE(seen, counts);
}

void TestNewKnowWidget::tenAnswers()
{
    PageOnBank onBank;
    QVERIFY2(onBank.bank.isOpen(), qPrintable(onBank.bank.error()));
    NewKnowWidget &page = *onBank.page;
    QVERIFY(onBank.visit());

    // The load ends on today's list with its button selected.
    QCOMPARE(rows(page), listed({7, 8, 9}));
    // Position 2 in the styles is the today button.
    QCOMPARE(buttonStyles(page), expectedStyles(green, 2));
    QCOMPARE(legend(page), legendOf(3, 2, 1));
    QVERIFY(view(page)->isVisibleTo(&page));
    QVERIFY(table(page)->horizontalHeader()->isHidden());

    QTest::mouseClick(button(page, "pushButton_week"), Qt::LeftButton);
    QCOMPARE(rows(page), listed({5, 6, 7, 8, 9}));
    QCOMPARE(legend(page), legendOf(5, 3, 2));
    QTest::mouseClick(button(page, "pushButton_month"), Qt::LeftButton);
    QCOMPARE(rows(page), listed({4, 5, 6, 7, 8, 9}));
    QCOMPARE(legend(page), legendOf(6, 4, 2));
    QTest::mouseClick(button(page, "pushButton_all"), Qt::LeftButton);
    QCOMPARE(rows(page), listed({0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
    QCOMPARE(legend(page), legendOf(10, 6, 4));
    // The chart counts the whole list by month.
    int june = -1;
    for (const CurveBucket &bucket : chart(page)->bucketList())
        if (bucket.slotLabel == QLatin1String("06"))
            june = bucket.totalCount;
    // 6 is 2025-06-01, 2026-06-10, 2026-06-14 and today's three, pooled into one "06" slot.
    QCOMPARE(june, 6); // June of both years
    // Row 8 of the full list is texts[8]; its tooltip text equals the row text, image reference
    // included.
    QCOMPARE(shownToolTip(table(page)->item(8, 0)->toolTip()).text, rows(page).at(8));
}

// Rows arrive one by one, numbered by arrival without image references;
// the end replaces them by today's.
void TestNewKnowWidget::rowsDuringLoad()
{
    PageOnBank onBank;
    QVERIFY2(onBank.bank.isOpen(), qPrintable(onBank.bank.error()));
    NewKnowWidget &page = *onBank.page;
    QStringList written;
    QStringList tips;
    // Only the first index of each change is read; each write appends the cell text and its
    // tooltip, so the lists record arrival order, including rows the end of the load replaces.
    connect(table(page)->model(), &QAbstractItemModel::dataChanged, this,
            [&](const QModelIndex &index) {
                written << index.data().toString();
                tips << index.data(Qt::ToolTipRole).toString();
            });
    QVERIFY(onBank.visit());
    QStringList expected;
    // Rows written during the load have no leading spaces and no image references; after the ten
    // come today's three in their final form.
    for (int i = 0; i < texts.size(); ++i)
        expected << QStringLiteral("[%1]%2").arg(i + 1).arg(SqliteClass::stripImageRefs(texts.at(i)));
    // Pins stripImageRefs's own output, so a change in it shows up here rather than on both sides
    // of the comparison.
    QCOMPARE(expected.at(8), QStringLiteral("[9]下列图片中显示房颤的是"));
    expected << listed({7, 8, 9});
    QCOMPARE(written, expected);
    // During the load the tooltip keeps the image reference that the row text drops.
    QCOMPARE(shownToolTip(tips.at(8)).text, QStringLiteral("[9]") + texts.at(8));
}

void TestNewKnowWidget::periodButtonStyles_data()
{
    QTest::addColumn<QByteArray>("clicked");
    QTest::addColumn<int>("position");
    QTest::newRow("全部") << QByteArray("pushButton_all") << 1;
    QTest::newRow("今日") << QByteArray("pushButton_day") << 2;
    QTest::newRow("一周内") << QByteArray("pushButton_week") << 3;
    QTest::newRow("一月内") << QByteArray("pushButton_month") << 4;
}

void TestNewKnowWidget::periodButtonStyles()
{
    QFETCH(QByteArray, clicked);
    QFETCH(int, position);
    // Before any record: the styles change, nothing else.
    StudyBank bank;
    NewKnowWidget page;
    const QString pink = QStringLiteral("255,127,167,255");
    page.setSkinColor(pink);
    QTest::mouseClick(button(page, clicked.constData()), Qt::LeftButton);
    QCOMPARE(buttonStyles(page), expectedStyles(pink, position));
    QCOMPARE(table(page)->rowCount(), 0);
    // Bare labels with no counts, since nothing was ever loaded.
    QCOMPARE(legend(page), (QStringList{"已做总题数", "正确题数", "错误题数"}));
    // The left end's texts as they stand.
    const QString left = position == 1
        ? QStringLiteral("QPushButton{width:70px;height:23px;border-top-left-radius:5px;border-bottom-left-radius:5px;"
                         "border:1px solid rgb(255,127,167,255);color:rgb(255,255,255);background-color: "
                         "rgb(255,127,167,255);}QPushButton:hover{color:rgb(255,255,255);background-color: "
                         "rgb(255,127,167,255);}")
        : QStringLiteral("QPushButton{width:70px;height:23px;border-top-left-radius:5px;border-bottom-left-radius:5px;"
                         "border:1px solid rgb(255,127,167,255);color:rgb(255,127,167,255);}QPushButton:hover{"
                         "color:rgb(255,255,255);background-color: rgb(255,127,167,255);}");
    QCOMPARE(buttonStyles(page).first(), left);
}

void TestNewKnowWidget::rowClickShowsQuestion()
{
    PageOnBank onBank;
    QVERIFY2(onBank.bank.isOpen(), qPrintable(onBank.bank.error()));
    NewKnowWidget &page = *onBank.page;
    QVERIFY(onBank.visit());
    // After the load, the view shows the first row of today, texts[7].
    QVERIFY(viewShows(page, texts.at(7)));
    QTest::mouseClick(button(page, "pushButton_all"), Qt::LeftButton);
    QVERIFY(viewShows(page, texts.at(0)));
    QTableWidget *list = table(page);
    // Clicks the centre of row 1's rect inside the viewport, the widget that takes the table's
    // mouse input.
    const QRect second = list->visualItemRect(list->item(1, 0));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, second.center());
    QVERIFY(viewShows(page, texts.at(1)));
    // Its options were loaded: the choices show.
    QVERIFY(viewShows(page, QStringLiteral("流感嗜血杆菌")));
}

void TestNewKnowWidget::emptyPeriod()
{
    // Nothing today.
    PageOnBank onBank(tenAnswersSql + QStringLiteral("UPDATE tQue SET userTime = '2026-06-12 08:00:00' "
                                                     "WHERE userTime >= '2026-06-15';"));
    QVERIFY2(onBank.bank.isOpen(), qPrintable(onBank.bank.error()));
    NewKnowWidget &page = *onBank.page;
    QVERIFY(onBank.visit());
    QCOMPARE(table(page)->rowCount(), 0);
    // An empty list hides the question view, and a period that has rows shows it again.
    QVERIFY(view(page)->isHidden());
    QCOMPARE(legend(page), legendOf(0, 0, 0));
    QTest::mouseClick(button(page, "pushButton_week"), Qt::LeftButton);
    QCOMPARE(table(page)->rowCount(), 5);
    QVERIFY(!view(page)->isHidden());
}

void TestNewKnowWidget::laterVisit_data()
{
    QTest::addColumn<QString>("sql");      // run between the two visits
    QTest::addColumn<QStringList>("shown"); // the legend after the second
    QTest::addColumn<bool>("told");        // the page says it could not read
    // Zeros and a flat chart, not the last load's totals.
    QTest::newRow("nothing answered") << "UPDATE tQue SET userStatus = '0'" << legendOf(0, 0, 0) << false;
    // No list and no made-up zeros: the totals keep what they last read.
    QTest::newRow("unreadable") << "ALTER TABLE tCateList RENAME TO gone" << legendOf(10, 6, 4) << true;
}

// A visit after a load with answers that finds none, or cannot read them.
void TestNewKnowWidget::laterVisit()
{
    QFETCH(QString, sql);
    QFETCH(QStringList, shown);
    QFETCH(bool, told);
    PageOnBank onBank;
    QVERIFY2(onBank.bank.isOpen(), qPrintable(onBank.bank.error()));
    NewKnowWidget &page = *onBank.page;
    QVERIFY(onBank.visit());
    QTest::mouseClick(button(page, "pushButton_all"), Qt::LeftButton);
    QCOMPARE(legend(page), legendOf(10, 6, 4));
    // Here a return of 0 from execSql is taken to mean the statement ran.
    QCOMPARE(SqliteClass::instance()->execSql(sql), 0);
    QVERIFY(onBank.visit());
    QCOMPARE(table(page)->rowCount(), 0);
    QVERIFY(view(page)->isHidden());
    QCOMPARE(legend(page), shown);
    QCOMPARE(shownNotice(), told ? bankDamagedText() : QString());
    int chartTotal = 0;
    for (const CurveBucket &bucket : chart(page)->bucketList())
        chartTotal += bucket.totalCount;
    // The chart is flat exactly when nothing was answered; after a failed read it keeps the
    // earlier counts.
    QCOMPARE(chartTotal == 0, !told);
}

// A visit while the last load's rows still wait in the event queue: they
// are dropped and freed, and the fresh load lists everything once.
void TestNewKnowWidget::reloadWithRowsQueued()
{
    PageOnBank onBank;
    QVERIFY2(onBank.bank.isOpen(), qPrintable(onBank.bank.error()));
    NewKnowWidget &page = *onBank.page;
    page.clearLists();
    page.loadList();
    // Waiting on the worker thread without processing events leaves every record it sent queued,
    // so the table is still empty.
    QVERIFY(worker(page)->wait(generousWait));
    QCOMPARE(table(page)->rowCount(), 0); // every row is still queued
    page.clearLists();
    page.loadList();
    // If the stale queued records were kept, the full list would hold more than ten rows or repeat
    // numbers.
    QVERIFY(finishLoad(page));
    QCOMPARE(rows(page), listed({7, 8, 9}));
    QTest::mouseClick(button(page, "pushButton_all"), Qt::LeftButton);
    QCOMPARE(rows(page), listed({0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
    QCOMPARE(legend(page), legendOf(10, 6, 4));

    // Also when the list is not emptied first.
    page.loadList();
    QVERIFY(worker(page)->wait(generousWait));
    page.loadList();
    QVERIFY(finishLoad(page));
    QTest::mouseClick(button(page, "pushButton_all"), Qt::LeftButton);
    QCOMPARE(rows(page), listed({0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
}

void TestNewKnowWidget::reloadMidJobOnLargeBank()
{
    // 3000 extra answers dated 2024, older than all ten fixture answers, make the job long enough
    // to still be running when the first row lands.
    const int extra = 3000;
    PageOnBank onBank(tenAnswersSql
                      + QStringLiteral("INSERT INTO tQue (queId, cateListId, queText, answer, IsDel, ord, userStatus, "
                                       "userTime) WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c "
                                       "WHERE x < %1) SELECT 20000 + x, 113, '批量题' || x, 'A', '0', 10 + x, "
                                       "'1', '2024-01-01 08:00:00' FROM c;")
                            .arg(extra));
    QVERIFY2(onBank.bank.isOpen(), qPrintable(onBank.bank.error()));
    NewKnowWidget &page = *onBank.page;
    page.clearLists();
    page.loadList();
    // Processes events until the first rows arrive and then reloads at once; stoppedMidJob records
    // whether the worker was still running at that moment.
    QTRY_VERIFY_WITH_TIMEOUT(table(page)->rowCount() > 0, generousWait);
    const bool stoppedMidJob = worker(page)->isRunning();
    page.loadList();
    QVERIFY(finishLoad(page));
    QTest::mouseClick(button(page, "pushButton_all"), Qt::LeftButton);
    const QStringList all = rows(page);
    QCOMPARE(all.size(), extra + 10);
    // The extra answers come first because 2024 is before 2025-01-01; numbering runs from 1 to
    // 3010, with texts[9] last.
    QCOMPARE(all.first(), QStringLiteral("  [1]批量题1"));
    QCOMPARE(all.last(), QStringLiteral("  [%1]").arg(extra + 10) + texts.at(9));
    QCOMPARE(legend(page).first(), QStringLiteral("已做总题数:%1").arg(extra + 10));
    // A warning rather than a failure, since whether the reload meets a running job depends on
    // thread timing.
    if (!stoppedMidJob)
        qWarning("the first load ended before the reload; the stop was not exercised");
}

// Leaving the page (the main window empties it) or deleting it while a load
// runs frees every record: the sanitizer build's leak check fails otherwise.
void TestNewKnowWidget::leftWithLoadRunning()
{
    PageOnBank onBank;
    QVERIFY2(onBank.bank.isOpen(), qPrintable(onBank.bank.error()));
    NewKnowWidget &page = *onBank.page;
    page.clearLists();
    page.loadList();
    QVERIFY(worker(page)->wait(generousWait));
    page.clearLists();
    // Delivers the records queued before the page was emptied; none of them may land as rows or
    // counts.
    QCoreApplication::processEvents();
    QCOMPARE(table(page)->rowCount(), 0);
    QCOMPARE(legend(page), (QStringList{"已做总题数", "正确题数", "错误题数"}));

    page.loadList();
    QVERIFY(worker(page)->wait(generousWait));
    // Deletes the page while its records are still queued; the events processed next must have
    // nothing left to reach it.
    onBank.page.reset();
    QCoreApplication::processEvents();
}

void TestNewKnowWidget::monthIsOneCalendarMonth_data()
{
    QTest::addColumn<QDate>("today");
    QTest::addColumn<QDate>("firstListed");
    // firstListed is today one calendar month back plus one day, with QDate::addMonths clamping to
    // the month's end. So 05-31 goes to 04-30 and then 05-01, 2026-03-30 goes to 02-28 and then
    // 03-01, and 2028-03-15 goes to 02-15 and then 02-16.
    QTest::newRow("after a 30-day month") << QDate(2026, 7, 15) << QDate(2026, 6, 16);
    QTest::newRow("after a 31-day month") << QDate(2026, 6, 15) << QDate(2026, 5, 16);
    QTest::newRow("31st after a 30-day month") << QDate(2026, 5, 31) << QDate(2026, 5, 1);
    QTest::newRow("mid-March, common year") << QDate(2026, 3, 15) << QDate(2026, 2, 16);
    QTest::newRow("mid-March, leap year") << QDate(2028, 3, 15) << QDate(2028, 2, 16);
    QTest::newRow("30 March, common year") << QDate(2026, 3, 30) << QDate(2026, 3, 1);
    QTest::newRow("31 March, leap year") << QDate(2028, 3, 31) << QDate(2028, 3, 1);
    QTest::newRow("across the year") << QDate(2027, 1, 10) << QDate(2026, 12, 11);
}

// One answer a day for the 45 days up to today: the month view lists the
// days since the same date last month, each in a day slot of its own.
void TestNewKnowWidget::monthIsOneCalendarMonth()
{
    QFETCH(QDate, today);
    QFETCH(QDate, firstListed);
    // SQLite date() expression for today minus i days, used as both the question text and the day
    // of its answer time, so each row names its own day.
    const QString day = QStringLiteral("date('%1', '-' || i || ' days')").arg(today.toString(Qt::ISODate));
    // Clears the fixture's answers, then inserts 45 answers at noon for i from 0 to 44, all with
    // status '1' and with ord falling as i rises.
    PageOnBank onBank(QStringLiteral("UPDATE tQue SET userStatus = '0';"
                                     "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 44) "
                                     "INSERT INTO tQue (queId, cateListId, queText, answer, IsDel, ord, userStatus, "
                                     "userTime) SELECT 30000 + i, 113, %1, 'A', '0', 100 - i, '1', "
                                     "%1 || ' 12:00:00' FROM n;")
                          .arg(day));
    QVERIFY2(onBank.bank.isOpen(), qPrintable(onBank.bank.error()));
    NewKnowWidget &page = *onBank.page;
    // 20:00 keeps today's noon answer before now.
    page.setNow(QDateTime(today, QTime(20, 0)));
    QVERIFY(onBank.visit());
    QTest::mouseClick(button(page, "pushButton_month"), Qt::LeftButton);

    QStringList expected;
    // For today 2026-06-15 this runs from 05-16 to 06-15, which is 31 rows.
    for (QDate date = firstListed; date <= today; date = date.addDays(1))
        expected << QStringLiteral("  [%1]").arg(expected.size() + 1) + date.toString(Qt::ISODate);
    QCOMPARE(rows(page), expected);
    QCOMPARE(legend(page), legendOf(expected.size(), expected.size(), 0));
    int charted = 0;
    for (const CurveBucket &bucket : chart(page)->bucketList()) {
        // A slot holding two days fails, and the message names the slot.
        QVERIFY2(bucket.totalCount <= 1, qPrintable(bucket.slotLabel));
        charted += bucket.totalCount;
    }
    QCOMPARE(charted, expected.size());
}

void TestNewKnowWidget::periodChosenWhileLoading_data()
{
    QTest::addColumn<QByteArray>("clicked");
    QTest::addColumn<QList<int>>("positions");
    QTest::newRow("今日") << QByteArray("pushButton_day") << QList<int>{7, 8, 9};
    QTest::newRow("一周内") << QByteArray("pushButton_week") << QList<int>{5, 6, 7, 8, 9};
    QTest::newRow("全部") << QByteArray("pushButton_all") << QList<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
}

// A period button pressed after the second record, while the rest are still
// on their way: each later record joins the list on show if it belongs
// there (the sanitizer build fails on a row item left without a table).
void TestNewKnowWidget::periodChosenWhileLoading()
{
    QFETCH(QByteArray, clicked);
    QFETCH(QList<int>, positions);
    PageOnBank onBank;
    QVERIFY2(onBank.bank.isOpen(), qPrintable(onBank.bank.error()));
    NewKnowWidget &page = *onBank.page;
    // Runs on the GUI thread right after the page has taken record i.
    QStringList lastRecordTaken;
    bool firstListedShown = false;
    // The hook is the connection's context and the target of the queued calls. Being declared
    // after the captured locals, it is destroyed before them, which drops any call still queued
    // before the locals it reads go away.
    QObject hook;
    // A direct connection runs in whatever thread emits the signal, possibly the worker, so the
    // lambda only posts the real work to the hook's thread, the GUI thread.
    connect(SqliteClass::instance(), &SqliteClass::sendNewKnowQuestion, &hook,
            [&](int index, MainQuestion *) {
                QMetaObject::invokeMethod(
                    &hook,
                    [&, index] {
                        // Index 1 is the second record, so the click lands while the others are
                        // still on their way.
                        if (index == 1)
                            QTest::mouseClick(button(page, clicked.constData()), Qt::LeftButton);
                        // On the last record, takes a snapshot of the list and whether the
                        // period's first question is shown.
                        if (index == texts.size() - 1) {
                            lastRecordTaken = rows(page);
                            firstListedShown = viewShows(page, texts.at(positions.first()));
                        }
                    },
                    Qt::QueuedConnection);
            },
            Qt::DirectConnection);
    page.clearLists();
    page.loadList();
    QVERIFY(finishLoad(page));
    // The snapshot comes before finishLoad's own ending, so records that arrive after the click
    // must already have been filed by period.
    QCOMPARE(lastRecordTaken, listed(positions));
    QVERIFY(firstListedShown);
}

// From the first visit on, before any load has selected a period, the
// buttons are outlined in the skin colour, not left to paint black; a later
// skin keeps the period selected.
void TestNewKnowWidget::buttonsTakeTheSkin()
{
    PageOnBank onBank;
    QVERIFY2(onBank.bank.isOpen(), qPrintable(onBank.bank.error()));
    NewKnowWidget &page = *onBank.page;
    // Waits until the window is painted, so pixel reads reflect the style sheets.
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    // No period is selected before any load.
    QCOMPARE(buttonStyles(page), expectedStyles(green, 0));
    QPushButton *day = button(page, "pushButton_day");
    // x = 0 at mid-height lies on the border, which must be painted in the skin colour.
    QCOMPARE(paintedColor(day, QPoint(0, day->height() / 2)), skinColour(green));
    QVERIFY(paintedColor(day, QPoint(day->width() / 2, 2)) != QColor(Qt::black));

    QVERIFY(onBank.visit());
    const QString pink = QStringLiteral("255,127,167,255");
    page.setSkinColor(pink);
    // After a visit has selected today, a new skin keeps position 2 selected.
    QCOMPARE(buttonStyles(page), expectedStyles(pink, 2));
}

// More rows than a batch, most of one answer time: all arrive, in the
// list's order, counted by the legend, and a click on a row of a later
// batch opens that row's question.
void TestNewKnowWidget::manyRowsOverBatches()
{
    // Two full batches plus 88, so the rows run into a third batch.
    const int extra = 2 * ReviewRowFeed::batchRows + 88;
    // Every fifth extra answer gets a 2023 time and the others get 2024, all before the fixture's
    // ten.
    PageOnBank onBank(tenAnswersSql
                      + QStringLiteral("INSERT INTO tQue (queId, cateListId, queText, answer, IsDel, ord, userStatus, "
                                       "userTime) WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c "
                                       "WHERE x < %1) SELECT 20000 + x, 113, '批量题' || x || '号', 'A', '0', 10 + x, "
                                       "'1', CASE WHEN x % 5 = 0 THEN '2023-05-01 08:00:00' ELSE "
                                       "'2024-01-01 08:00:00' END FROM c;")
                            .arg(extra));
    QVERIFY2(onBank.bank.isOpen(), qPrintable(onBank.bank.error()));
    NewKnowWidget &page = *onBank.page;
    QVERIFY(onBank.visit());
    QTest::mouseClick(button(page, "pushButton_all"), Qt::LeftButton);
    // By answer time, those of one time in table order; the fixture's ten last.
    QStringList ordered;
    for (int x = 5; x <= extra; x += 5)
        ordered << QStringLiteral("批量题%1号").arg(x);
    for (int x = 1; x <= extra; ++x) {
        if (x % 5 != 0)
            ordered << QStringLiteral("批量题%1号").arg(x);
    }
    ordered << texts;
    QStringList expected;
    for (int i = 0; i < ordered.size(); ++i)
        expected << QStringLiteral("  [%1]").arg(i + 1) + ordered.at(i);
    QCOMPARE(rows(page), expected);
    QCOMPARE(legend(page).first(), QStringLiteral("已做总题数:%1").arg(extra + 10));
    // Row batchRows + 3 lies in the second batch.
    const int late = ReviewRowFeed::batchRows + 3;
    QTableWidget *list = table(page);
    // Scrolls first, since an off-screen row's rect lies outside the viewport and the click would
    // miss it.
    list->scrollToItem(list->item(late, 0));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(late, 0)).center());
    QVERIFY(viewShows(page, ordered.at(late)));
}

// Berlin skipped 02:00 to 03:00 that day: an answer stored at 02:30 (under
// another zone) is an answer of that day like any other.
void TestNewKnowWidget::answerInSpringForwardGap()
{
    const LocalZone berlin("Europe/Berlin");
    // Moves 1018 to 01:30 and 1020 to 02:30 on 2026-03-29, the second time falling inside the
    // skipped hour.
    PageOnBank onBank(tenAnswersSql
                      + QStringLiteral("UPDATE tQue SET userTime = '2026-03-29 01:30:00' WHERE queId = 1018;"
                                       "UPDATE tQue SET userTime = '2026-03-29 02:30:00' WHERE queId = 1020;"));
    QVERIFY2(onBank.bank.isOpen(), qPrintable(onBank.bank.error()));
    NewKnowWidget &page = *onBank.page;
    page.setNow(QDateTime(QDate(2026, 3, 29), QTime(12, 0)));
    QVERIFY(onBank.visit());
    // Today's list holds exactly those two, texts[8] and texts[9], and the March slot counts the
    // same two.
    QCOMPARE(rows(page), listed({8, 9}));
    QCOMPARE(legend(page).first(), QStringLiteral("已做总题数:2"));
    QTest::mouseClick(button(page, "pushButton_all"), Qt::LeftButton);
    QCOMPARE(legend(page).first(), QStringLiteral("已做总题数:10"));
    int march = -1;
    for (const CurveBucket &bucket : chart(page)->bucketList())
        if (bucket.slotLabel == QLatin1String("03"))
            march = bucket.totalCount;
    QCOMPARE(march, 2);
}

// The "全部" chart, on the page at its default size in the program's face,
// names all twelve months.
void TestNewKnowWidget::everyMonthLabelledAtDefaultWidth()
{
    if (!chineseFaceInstalled())
        QSKIP("no Chinese face installed");
    PageOnBank onBank;
    QVERIFY2(onBank.bank.isOpen(), qPrintable(onBank.bank.error()));
    NewKnowWidget &page = *onBank.page;
    page.setFont(programFont());
    QVERIFY(onBank.visit());
    QTest::mouseClick(button(page, "pushButton_all"), Qt::LeftButton);
    auto *tabs = child<QTabWidget>(&page, "tabWidget");
    // Clicks the curve tab, so the chart is shown and drawn before its texts are read.
    QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(1).center());
    QCOMPARE(tabs->currentIndex(), 1);
    QStringList months;
    // Only texts of exactly two digits count as month labels.
    const QRegularExpression month(QStringLiteral("^\\d\\d$"));
    for (const DrawnTexts::Text &text : DrawnTexts(*chart(page)).texts())
        if (month.match(text.text).hasMatch())
            months << text.text;
    QStringList all;
    // "01" to "12" in order, padded by rightJustified; a missing or repeated label fails.
    for (int m = 1; m <= 12; ++m)
        all << QString::number(m).rightJustified(2, QLatin1Char('0'));
    QCOMPARE(months, all);
}

QTEST_MAIN(TestNewKnowWidget)
#include "tst_newknowwidget.moc"
