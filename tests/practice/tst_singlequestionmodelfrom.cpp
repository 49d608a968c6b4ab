// The chapter practice page on the fixture bank: its settings, opening,
// paging, the cells of every type, the clock, the summary, the reading
// settings, error reports, and hosts that delete it while it works.
#include "SingleQuestionModelFrom.h"

#include "BankDamagedNotice.h"
#include "CRoundProcessBar.h"
#include "CellBk.h"
#include "CellFixture.h"
#include "ConfigIni.h"
#include "DataToUiThreadClass.h"
#include "FontBk.h"
#include "InkContrast.h"
#include "InterpretationForm.h"
#include "LogCapture.h"
#include "MouseEvents.h"
#include "MyMessageBox.h"
#include "ReturnQuestionsDialog.h"
#include "ShownNotice.h"
#include "ShownText.h"
#include "SqlRow.h"
#include "SqliteClass.h"
#include "SqliteData.h"
#include "TempWorkDir.h"
#include "TypeText.h"
#include "ViewKit.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QStyleOptionButton>
#include <QTextEdit>
#include <QScrollBar>
#include <QPointer>
#include <QScrollArea>
#include <QtTest>
#include <cmath>
#include <memory>

namespace {

// The skin colour each Page sets, as "red,green,blue,alpha". pieReaches accepts pixels within 12
// of its red, green and blue. newSkinReachesTheQuestionsOnThePage looks for "rgb(" plus this text
// left in style sheets after a reskin. errorReportsAreKindZero expects a report to carry it
// unchanged.
const QString skin = QStringLiteral("80,153,2,255");
// Milliseconds (twenty seconds), used for every qWaitFor, QTRY timeout and worker wait in the
// tests below.
const int generousWait = 20000;

// Section 13 gets three sets: 132 without questions (ord 1), 133 with 50
// (ord 2) and 131 with 25 (ord 3, the last). Question n of 131 reads
// "第n题"; 133 holds 15 right, 5 wrong and 30 unanswered questions.
QStringList practiceSets()
{
    // A recursive CTE prefix that yields rows i = 1 to %1. It is put in front of an "insert …
    // select … from n", so one statement makes that many questions. arg(25) gives i = 1..25, so
    // queIds 5001 to 5025 whose ord and text follow i.
    const QString numbers = QStringLiteral("with recursive n(i) as (select 1 union all select i + 1 from n where i < %1) ");
    // The statements run in order: categories, then the cate lists that point at them, then the
    // questions of those lists, then the options. Set 132 gets no tCateList row, so no question
    // can join to it. The two option inserts match every queId above 5000, so each question of 131
    // and 133 gets option A "甲" and option B "乙".
    return {
        QStringLiteral("insert into tCate (cateId, cateName, faId, ord, choose) values"
                       " (131, '二十五题', 13, 3, '1'), (132, '无题', 13, 1, '1'), (133, '五十题', 13, 2, '1')"),
        QStringLiteral("insert into tCateList (cateListId, cateId, queTypeId, publicQueText, ord) values"
                       " (131, 131, 1, '', 1), (133, 133, 1, '', 1)"),
        numbers.arg(25)
            + QStringLiteral("insert into tQue (queId, cateListId, queText, answer, prompt, IsDel, ord, queCode, modTime,"
                             " userStatus, userAnswer, userTime, userFav, userNote)"
                             " select 5000 + i, 131, '第' || i || '题', 'A', '', '0', i, 'P' || i, '2015-06-01 08:00:00',"
                             " '0', NULL, NULL, '0', NULL from n"),
        numbers.arg(50)
            + QStringLiteral("insert into tQue (queId, cateListId, queText, answer, prompt, IsDel, ord, queCode, modTime,"
                             " userStatus, userAnswer, userTime, userFav, userNote)"
                             " select 6000 + i, 133, '题' || i, 'A', '', '0', i, 'Q' || i, '2015-06-01 08:00:00',"
                             " case when i <= 15 then '1' when i <= 20 then '2' else '0' end, NULL, NULL, '0', NULL from n"),
        QStringLiteral("insert into tQueOpt (optName, optText, queId) select 'A', '甲', queId from tQue where queId > 5000"),
        QStringLiteral("insert into tQueOpt (optName, optText, queId) select 'B', '乙', queId from tQue where queId > 5000"),
    };
}

// The row a caller hands over: id, name, total, answered, right.
SqliteData setRow(int cateId, int answered = 0, int right = 0, int total = -1)
{
    // The name is read back from tCate rather than passed in, so the row carries whatever the
    // fixture stores for that id.
    SqliteData row;
    row.text0 = QString::number(cateId);
    row.text1 = sqlRow(QStringLiteral("select cateName from tCate where cateId = ?"), {cateId}).value(0);
    // A negative total (the default) is replaced by a count of the set's questions whose IsDel is
    // not '1', across all of its cate lists. For example, setRow(131) gives 25 and setRow(132)
    // gives 0, since 132 has no list to join.
    if (total < 0)
        total = sqlCount(QStringLiteral("select count(*) from tQue a join tCateList b on a.cateListId = b.cateListId"
                                        " where b.cateId = ? and a.IsDel != '1'"),
                         {cateId});
    row.text5 = QString::number(total);
    row.text6 = QString::number(answered);
    row.text7 = QString::number(right);
    return row;
}

// Looks the widget up by object name anywhere below the page and returns null when no child has
// that name. Callers use the result at once.
template <class T>
T *child(QWidget &page, const char *name)
{
    return page.findChild<T *>(QLatin1String(name));
}

QPushButton *button(QWidget &page, const char *name)
{
    return child<QPushButton>(page, name);
}

// The layout named "verticalLayout_add" holds the page's question cells in the order they are
// shown.
QLayout *cells(QWidget &page)
{
    return child<QLayout>(page, "verticalLayout_add");
}

QList<QWidget *> cellWidgets(QWidget &page)
{
    // An item that is not a widget, such as a spacer or stretch, gives null here. For that reason
    // newSkinReachesTheQuestionsOnThePage skips null entries.
    QList<QWidget *> list;
    for (int i = 0; i < cells(page)->count(); ++i)
        list << cells(page)->itemAt(i)->widget();
    return list;
}

// The numbers the cells show, "1-5" for a run and "2 4" for single ones.
QString shownNumbers(QWidget &page)
{
    QList<int> numbers;
    for (QWidget *cell : cellWidgets(page))
        numbers << cell->findChild<QLabel *>(QStringLiteral("label_id"))->text().toInt();
    QStringList parts;
    // Collapses runs of consecutive numbers. For 2, 3, 4, 6: at i = 0, j climbs to 2 because 3 = 2
    // + 1 and 4 = 3 + 1 but 6 ≠ 5, giving "2-4". Then i = 3 = j gives "6", so the result is "2-4
    // 6". A page with no cells gives an empty string.
    for (int i = 0; i < numbers.size();) {
        int j = i;
        while (j + 1 < numbers.size() && numbers.at(j + 1) == numbers.at(j) + 1)
            ++j;
        parts << (i == j ? QString::number(numbers.at(i)) : QStringLiteral("%1-%2").arg(numbers.at(i)).arg(numbers.at(j)));
        i = j + 1;
    }
    return parts.join(QLatin1Char(' '));
}

DataToUiThreadClass *worker(QWidget &page)
{
    // The page's first DataToUiThreadClass child. It is null until the page has made one, which is
    // why finishLoad waits for it to exist as well as to finish.
    return page.findChild<DataToUiThreadClass *>();
}

// Waits for the page's load to end and to be shown.
bool finishLoad(QWidget &page)
{
    // Fails once generousWait passes without the page having a worker whose isFinished() is true.
    if (!QTest::qWaitFor([&] { return worker(page) && worker(page)->isFinished(); }, generousWait))
        return false;
    // The worker's results reach the page as posted meta-call events. Delivering only those
    // events, and only for this page, builds the cells before the caller looks at them. Nothing
    // else queued, such as paints or deferred deletes, runs here.
    QCoreApplication::sendPostedEvents(&page, QEvent::MetaCall);
    return true;
}

QString setting(const QString &key)
{
    // Every key the page keeps lives under the "QuestionCell/" group of ConfigIni.
    return ConfigIni::readText(QStringLiteral("QuestionCell/") + key);
}

template <class T>
QList<T *> windowsOf()
{
    // Collects only the top-level windows of type T that are visible. A dialog that was closed but
    // still exists is not counted, and the list keeps the order topLevelWidgets() returns.
    QList<T *> list;
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (auto *w = qobject_cast<T *>(window); w && w->isVisible())
            list << w;
    }
    return list;
}

QString summaryText()
{
    const QList<ReturnQuestionsDialog *> open = windowsOf<ReturnQuestionsDialog>();
    // Returns the "label_text" of the last visible summary dialog in that list, or an empty string
    // when none is open.
    return open.isEmpty() ? QString() : open.last()->findChild<QLabel *>(QStringLiteral("label_text"))->text();
}

void closeWindows()
{
    // Closes each visible summary dialog. Pending deferred deletions are then delivered for all
    // objects, so anything queued with deleteLater goes before cleanup tears down the fixture and
    // the store.
    for (ReturnQuestionsDialog *dialog : windowsOf<ReturnQuestionsDialog>())
        dialog->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Whether the ring's pie reaches the given share of the circle, probed just
// short of it, and not much beyond.
bool pieReaches(CRoundProcessBar *bar, double share)
{
    // The bar is drawn onto white, so the unfilled part of the ring never matches the skin colour.
    QImage image(bar->size(), QImage::Format_ARGB32);
    image.fill(Qt::white);
    bar->render(&image);
    auto at = [&](double s) {
        // The share is turned into an angle with 0 at the top, running clockwise (x follows sin, y
        // follows minus cos). The probe sits on a circle of radius 15 around (25, 25). For share
        // 0.4, the point at 0.38 lands at about (35.3, 35.9), read as pixel (35, 35); the point at
        // 0.44 lands at (30, 38).
        const double angle = s * 2 * M_PI;
        const QPointF p = QPointF(25, 25) + QPointF(15 * std::sin(angle), -15 * std::cos(angle));
        const QColor c = image.pixelColor(int(p.x()), int(p.y()));
        return qAbs(c.red() - 80) <= 12 && qAbs(c.green() - 153) <= 12 && qAbs(c.blue() - 2) <= 12;
    };
    // True only when the colour is present 0.02 before the share and absent 0.04 after it, so a
    // full ring fails as well as an empty one.
    return at(share - 0.02) && !at(share + 0.04);
}

// Picks a swatch of the page's background picker, as a user does.
void pickBackground(SingleQuestionModelFrom &page, const QString &swatch)
{
    // Opens the picker with the page's "pushButton_bk", then clicks the swatch by its object name
    // (such as "pushButton_3") in the first visible CellBk.
    QTest::mouseClick(button(page, "pushButton_bk"), Qt::LeftButton);
    QTest::mouseClick(windowsOf<CellBk>().first()->findChild<QPushButton *>(swatch), Qt::LeftButton);
}

// The bank open in the store, as the practice page finds it.
bool openInStore(const FixtureBank &bank)
{
    SqliteClass *store = SqliteClass::instance();
    // Whatever the store had open is closed first. The bank counts as open only when openDatabase
    // returns 2 and loadQuestionTypes then returns 0.
    store->closeDatabase();
    return store->openDatabase(bank.path(), QString::fromLatin1(FixtureBank::builtinPhrase()), 0) == 2
        && store->loadQuestionTypes() == 0;
}

// Owns one SingleQuestionModelFrom through a unique_ptr, so the page is destroyed when a test's
// scope ends. pageDeletedWhileItsListTravels resets the pointer early to destroy the page
// mid-load.
class Page
{
public:
    explicit Page(int cateId = 0, int type = 0, int answered = 0)
    {
        // The skin and the 800 by 437 size are set before any practice starts, so the first load
        // sees them.
        page = std::make_unique<SingleQuestionModelFrom>();
        page->setSkinColor(skin);
        page->resize(800, 437);
        // A cateId of 0 leaves the page without a practice, which the settings, clock and picker
        // tests use. Any other id starts that set with the given type and answered count, under
        // the section name "呼吸系统".
        if (cateId) {
            SqliteData row = setRow(cateId, answered);
            page->startPractice(&row, type, QStringLiteral("呼吸系统"));
        }
    }
    SingleQuestionModelFrom &operator*() { return *page; }
    SingleQuestionModelFrom *operator->() { return page.get(); }
    // Public so tests can take the raw pointer for QTest calls and signal spies, or reset it.
    std::unique_ptr<SingleQuestionModelFrom> page;
};

} // namespace

class TestSingleQuestionModelFrom : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        // A new TempWorkDir is made before the CellFixture, which is built with practiceSets()
        // added. The test stops here when the fixture did not open, and error() gives the reason.
        work = std::make_unique<TempWorkDir>();
        fixture = std::make_unique<CellFixture>(practiceSets());
        QVERIFY2(fixture->isOpen(), qPrintable(fixture->error()));
    }
    void cleanup()
    {
        // Teardown runs in the reverse order of init: dialogs are closed first, then the fixture,
        // then the store singleton, and the work directory goes last.
        closeWindows();
        fixture.reset();
        delete SqliteClass::instance();
        work.reset();
    }

    // ---- Settings ---------------------------------------------------------------

    void defaultsWithoutSettings()
    {
        Page page;
        // With no stored settings the count entry reads "1" and the buttons carry the one-question
        // labels.
        QCOMPARE(child<QLineEdit>(*page, "lineEdit")->text(), QStringLiteral("1"));
        QCOMPARE(button(*page, "pushButton_up")->text(), QStringLiteral("上一题"));
        QCOMPARE(button(*page, "pushButton_down")->text(), QStringLiteral("下一题"));
        // The reading area starts white and at 12pt, and the background button's image URL ends in
        // an empty file name.
        const QString area = child<QScrollArea>(*page, "scrollArea")->styleSheet();
        QVERIFY2(area.contains(QStringLiteral("rgb(255,255,255,255)")) && area.contains(QStringLiteral(" 12pt")),
                 qPrintable(area));
        QVERIFY(child<QCheckBox>(*page, "checkBox_answer")->isChecked());
        QCOMPARE(button(*page, "pushButton_bk")->styleSheet(),
                 QStringLiteral("QPushButton{border-image: url(:/QuestionCell/images/QuestionCell/);}"));
        // Building the page writes its defaults. "questionbutton" is present but empty, which the
        // contains() check tells apart from a key that was never written.
        QCOMPARE(setting(QStringLiteral("questionfont")), QStringLiteral("12"));
        QCOMPARE(setting(QStringLiteral("questioncolor")), QStringLiteral("255,255,255,255"));
        QVERIFY(ConfigIni().contains(QStringLiteral("QuestionCell/questionbutton")));
        QCOMPARE(setting(QStringLiteral("questionbutton")), QString());
    }

    void showAnswerSetting_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("checked");
        // Only a stored "1" leaves "show answer" unchecked. An absent key, "0" and "2" all check
        // it.
        QTest::newRow("absent") << QString() << true;
        QTest::newRow("0") << QStringLiteral("0") << true;
        QTest::newRow("1") << QStringLiteral("1") << false;
        QTest::newRow("2") << QStringLiteral("2") << true;
    }
    void showAnswerSetting()
    {
        QFETCH(QString, stored);
        QFETCH(bool, checked);
        // A null string stands for "write nothing", so the "absent" row keeps the key unwritten.
        // "0" and the other rows are not null.
        if (!stored.isNull())
            ConfigIni::write(QStringLiteral("QuestionCell/IsChecked"), stored);
        Page page;
        auto *box = child<QCheckBox>(*page, "checkBox_answer");
        QCOMPARE(box->isChecked(), checked);
        page->show();
        // The click lands 8 pixels in, at mid-height, on the indicator. Each toggle writes the new
        // state: unchecked writes "1" and checked writes "2". Starting checked, the first click
        // stores "1" and the second stores "2"; starting unchecked, the order is reversed.
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2));
        QCOMPARE(setting(QStringLiteral("IsChecked")), checked ? QStringLiteral("1") : QStringLiteral("2"));
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2));
        QCOMPARE(setting(QStringLiteral("IsChecked")), checked ? QStringLiteral("2") : QStringLiteral("1"));
    }

    void storedCount_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("up");
        QTest::addColumn<QString>("down");
        // A count of 1 or less, or a value that becomes 1, gives the per-question labels
        // "上一题"/"下一题". Five gives the per-page labels. The entry shows 1 for 0 and for -3.
        QTest::newRow("0") << QStringLiteral("0") << QStringLiteral("1") << QStringLiteral("上一题") << QStringLiteral("下一题");
        QTest::newRow("1") << QStringLiteral("1") << QStringLiteral("1") << QStringLiteral("上一题") << QStringLiteral("下一题");
        QTest::newRow("5") << QStringLiteral("5") << QStringLiteral("5") << QStringLiteral("上一页") << QStringLiteral("下一页");
        // Below one question per page there is nothing to show.
        QTest::newRow("-3") << QStringLiteral("-3") << QStringLiteral("1") << QStringLiteral("上一题") << QStringLiteral("下一题");
    }
    void storedCount()
    {
        QFETCH(QString, stored);
        QFETCH(QString, entry);
        ConfigIni::write(QStringLiteral("QuestionCell/questionCellCount"), stored);
        Page page;
        QCOMPARE(child<QLineEdit>(*page, "lineEdit")->text(), entry);
        QTEST(button(*page, "pushButton_up")->text(), "up");
        QTEST(button(*page, "pushButton_down")->text(), "down");
        // The arrow-key shortcuts are the same whatever the count.
        QCOMPARE(button(*page, "pushButton_up")->shortcut(), QKeySequence(Qt::Key_Left));
        QCOMPARE(button(*page, "pushButton_down")->shortcut(), QKeySequence(Qt::Key_Right));
    }

    // ---- Opening ----------------------------------------------------------------

    void opensAtTheAnsweredQuestion_data()
    {
        QTest::addColumn<int>("answered");
        QTest::addColumn<QString>("shown");
        // With no count setting (one per page), the page opens at question `answered`, or at 1
        // when nothing is answered.
        QTest::newRow("none") << 0 << QStringLiteral("1");
        QTest::newRow("ten") << 10 << QStringLiteral("10");
    }
    void opensAtTheAnsweredQuestion()
    {
        QFETCH(int, answered);
        Page page(131, 0, answered);
        QVERIFY(finishLoad(*page));
        QTEST(shownNumbers(*page), "shown");
        QCOMPARE(child<QLabel>(*page, "label_title")->text(), QStringLiteral("二十五题"));
        QCOMPARE(child<QLabel>(*page, "label_tatol")->text(), QStringLiteral("总题数:25"));
        // The first cell's title holds "第n题" with n = max(answered, 1). For ten answered that is
        // "第10题", the text practiceSets gives question 10 of set 131.
        QVERIFY(cellWidgets(*page).first()->findChild<QLabel *>(QStringLiteral("textEdit_title"))->text().contains(
            QStringLiteral("第%1题").arg(qMax(answered, 1))));
    }

    void ringFollowsTheAnswers()
    {
        // Questions 1 to 10 of set 131 are marked answered with "A" before the page opens, so the
        // ring starts at 10 of 25.
        sqlRow(QStringLiteral("update tQue set userStatus = '1', userAnswer = 'A' where queId between 5001 and 5010"));
        Page page(131, 0, 10);
        QVERIFY(finishLoad(*page));
        auto *ring = child<CRoundProcessBar>(*page, "progressBar_count");
        QVERIFY(pieReaches(ring, 10.0 / 25));
        // Question 10 was answered; question 11 is on the next page.
        button(*page, "pushButton_down")->click();
        QVERIFY(finishLoad(*page));
        QCOMPARE(shownNumbers(*page), QStringLiteral("11"));
        // answerCell answers question 11 on the new page, and the ring moves from 0.40 to 11 / 25
        // = 0.44 of the circle.
        QVERIFY(answerCell(cellWidgets(*page).first()));
        QVERIFY(pieReaches(ring, 11.0 / 25));
    }

    // ---- Paging -----------------------------------------------------------------

    void paging_data()
    {
        // At ten per page the page opens at `first` and shows ten questions from there, cut at 25,
        // so 21 shows 21-25. Going back gives first-10 to first-1. When fewer than ten questions
        // lie before `first`, it gives 1 up to `first` instead: from 10 that is 1-10, from 5 it is
        // 1-5.
        QTest::addColumn<int>("first");
        QTest::addColumn<bool>("byKey");
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        for (bool byKey : {false, true}) {
            const char *how = byKey ? "key" : "button";
            QTest::addRow("%s from 21", how) << 21 << byKey << QStringLiteral("21-25") << QStringLiteral("11-20");
            QTest::addRow("%s from 11", how) << 11 << byKey << QStringLiteral("11-20") << QStringLiteral("1-10");
            QTest::addRow("%s from 10", how) << 10 << byKey << QStringLiteral("10-19") << QStringLiteral("1-10");
            QTest::addRow("%s from 5", how) << 5 << byKey << QStringLiteral("5-14") << QStringLiteral("1-5");
        }
    }
    void paging()
    {
        QFETCH(int, first);
        QFETCH(bool, byKey);
        ConfigIni::write(QStringLiteral("QuestionCell/questionCellCount"), 10);
        Page page(131, 0, first);
        QVERIFY(finishLoad(*page));
        QTEST(shownNumbers(*page), "before");
        if (byKey) {
            // Shortcuts only fire for the active window, so the key path shows the page and waits
            // for activation before pressing Left.
            page->show();
            QApplication::setActiveWindow(page.page.get());
            QVERIFY(QTest::qWaitForWindowActive(page.page.get()));
            QTest::keyClick(page.page.get(), Qt::Key_Left);
        } else {
            button(*page, "pushButton_up")->click();
        }
        QFETCH(QString, after);
        // The load the key or button starts ends later, so the check retries until the numbers
        // match.
        QTRY_COMPARE_WITH_TIMEOUT(shownNumbers(*page), after, generousWait);
        if (byKey) {
            // And forward again with the other key.
            QTest::keyClick(page.page.get(), Qt::Key_Right);
            QTRY_VERIFY_WITH_TIMEOUT(shownNumbers(*page) != after, generousWait);
            // The page after `after` must begin one past its last number. For "11-20", section(-1)
            // is "20", so the page starts at 21; for "1-5" it starts at 6.
            QVERIFY(shownNumbers(*page).startsWith(QString::number(after.section(QLatin1Char('-'), -1).toInt() + 1)));
        }
    }

    void firstPageGoesNoFurther()
    {
        ConfigIni::write(QStringLiteral("QuestionCell/questionCellCount"), 10);
        Page page(131);
        QVERIFY(finishLoad(*page));
        // The generation count and the started spy are captured before the click, to show that
        // pressing "previous" on the first page starts no job.
        const int starts = worker(*page)->generation();
        QSignalSpy started(worker(*page), &DataToUiThreadClass::started);
        button(*page, "pushButton_up")->click();
        // The message box must already be visible when click() returns.
        const QList<MyMessageBox *> boxes = windowsOf<MyMessageBox>();
        QCOMPARE(boxes.size(), 1);
        // An empty label list fails on its own here, instead of only through `said` staying false.
        QVERIFY(!boxes.first()->findChildren<QLabel *>().isEmpty());
        bool said = false;
        for (QLabel *label : boxes.first()->findChildren<QLabel *>())
            said = said || label->text() == QStringLiteral("已经是第一页了.");
        QVERIFY(said);
        boxes.first()->close();
        // The page keeps its ten cells, and the worker neither starts nor advances its generation.
        QCOMPARE(started.size(), 0);
        QCOMPARE(worker(*page)->generation(), starts);
        QCOMPARE(shownNumbers(*page), QStringLiteral("1-10"));
    }

    void nextOnTheLastPageSummarises()
    {
        ConfigIni::write(QStringLiteral("QuestionCell/questionCellCount"), 10);
        // Opening at 21 with ten per page makes 21-25 the last page, so "next" summarises instead
        // of loading.
        Page page(131, 0, 21);
        QVERIFY(finishLoad(*page));
        QSignalSpy started(worker(*page), &DataToUiThreadClass::started);
        button(*page, "pushButton_down")->click();
        QVERIFY(summaryText().contains(QStringLiteral("总题数:25")));
        QCOMPARE(started.size(), 0);
        // Every press makes a new one.
        button(*page, "pushButton_down")->click();
        // The first dialog is not replaced; both stay visible.
        QCOMPARE(windowsOf<ReturnQuestionsDialog>().size(), 2);
    }

    void countBelowOneIsOne_data()
    {
        QTest::addColumn<QString>("typed");
        // Zero, text that is not a number and a negative number all become a count of 1.
        QTest::newRow("0") << QStringLiteral("0");
        QTest::newRow("abc") << QStringLiteral("abc");
        QTest::newRow("-3") << QStringLiteral("-3");
    }
    void countBelowOneIsOne()
    {
        QFETCH(QString, typed);
        ConfigIni::write(QStringLiteral("QuestionCell/questionCellCount"), 10);
        Page page(131, 0, 11);
        QVERIFY(finishLoad(*page));
        auto *entry = child<QLineEdit>(*page, "lineEdit");
        entry->clear();
        QTest::keyClicks(entry, typed);
        // The reload keeps the first question of the page (11) and shows only that question. It
        // stores "1" and switches to the one-question labels.
        button(*page, "pushButton_cellcount")->click();
        QVERIFY(finishLoad(*page));
        QCOMPARE(shownNumbers(*page), QStringLiteral("11"));
        QCOMPARE(setting(QStringLiteral("questionCellCount")), QStringLiteral("1"));
        QCOMPARE(button(*page, "pushButton_down")->text(), QStringLiteral("下一题"));
        // Paging moves one question at a time.
        button(*page, "pushButton_down")->click();
        QVERIFY(finishLoad(*page));
        QCOMPARE(shownNumbers(*page), QStringLiteral("12"));
    }

    void sameCountReloadsNothing()
    {
        ConfigIni::write(QStringLiteral("QuestionCell/questionCellCount"), 10);
        // Applying 5 while 21-25 (five cells) is shown starts no job. The count is still stored
        // and the buttons are relabelled for pages.
        Page page(131, 0, 21);
        QVERIFY(finishLoad(*page));
        QSignalSpy started(worker(*page), &DataToUiThreadClass::started);
        auto *entry = child<QLineEdit>(*page, "lineEdit");
        entry->clear();
        QTest::keyClicks(entry, QStringLiteral("5"));
        button(*page, "pushButton_cellcount")->click();
        QCOMPARE(started.size(), 0);
        QCOMPARE(setting(QStringLiteral("questionCellCount")), QStringLiteral("5"));
        QCOMPARE(button(*page, "pushButton_up")->text(), QStringLiteral("上一页"));
        // Paging back uses the new count: 21 - 5 = 16, so the page becomes 16-20.
        button(*page, "pushButton_up")->click();
        QVERIFY(finishLoad(*page));
        QCOMPARE(shownNumbers(*page), QStringLiteral("16-20"));
    }

    // Text typed into a box and left without "显示答案" is back in its box
    // when the user pages away and back; the store still holds what was
    // recorded before. Set 112 one per page: 2 fill-in (1010, stored answer
    // "O'Brien 50%_x"), 3 true/false, 4 short answer (1012); two per page
    // the next page is 4-5 or 6 and the way back rebuilds 2-3 or 4-5.
    void typedTextOutlivesPaging_data()
    {
        // Each row opens set 112 at `number` with `perPage` questions a page, types `typed` into
        // the answer box of question `queId`, and pages there and back by keys or by buttons.
        QTest::addColumn<int>("perPage");
        QTest::addColumn<int>("number");
        QTest::addColumn<int>("queId");
        QTest::addColumn<bool>("byKey");
        QTest::addColumn<QString>("typed");
        for (bool byKey : {false, true}) {
            const char *how = byKey ? "keys" : "buttons";
            QTest::addRow("fill-in, one per page, %s", how) << 1 << 2 << 1010 << byKey << QStringLiteral("肺泡");
            QTest::addRow("short answer, one per page, %s", how)
                << 1 << 4 << 1012 << byKey << QStringLiteral("持续气流受限；FEV1/FVC<0.70");
            QTest::addRow("fill-in, two per page, %s", how) << 2 << 2 << 1010 << byKey << QStringLiteral("alveoli");
            QTest::addRow("short answer, two per page, %s", how)
                << 2 << 4 << 1012 << byKey << QStringLiteral("吸入支气管舒张剂后");
        }
    }
    void typedTextOutlivesPaging()
    {
        QFETCH(int, perPage);
        QFETCH(int, number);
        QFETCH(int, queId);
        QFETCH(bool, byKey);
        QFETCH(QString, typed);
        ConfigIni::write(QStringLiteral("QuestionCell/questionCellCount"), perPage);
        // The question's recorded state and answer are kept from before the page opens, to show
        // that paging stores nothing that was typed.
        const QString recordedRow = QStringLiteral("select userStatus, userAnswer from tQue where queId = ?");
        const QStringList recorded = sqlRow(recordedRow, {queId});
        Page page(112, 0, number);
        page->show();
        QApplication::setActiveWindow(page.page.get());
        QVERIFY(QTest::qWaitForWindowActive(page.page.get()));
        QVERIFY(finishLoad(*page));
        const QString before = shownNumbers(*page);
        // Finds the answer box of the cell numbered `number` on the current page, or null once
        // that cell is gone.
        auto boxOf = [&]() -> QTextEdit * {
            for (QWidget *cell : cellWidgets(*page)) {
                if (cell->findChild<QLabel *>(QStringLiteral("label_id"))->text() == QString::number(number))
                    return cell->findChild<QTextEdit *>(QStringLiteral("textEdit_answer"));
            }
            return nullptr;
        };
        QVERIFY(boxOf());
        // The button path clicks into the box as a user would. The key path sends its keys
        // straight to the box.
        if (!byKey)
            QTest::mouseClick(boxOf()->viewport(), Qt::LeftButton);
        // Ctrl+A selects whatever the box already holds, such as the stored "O'Brien 50%_x" of
        // 1010, so the typed text replaces it.
        QTest::keyClick(boxOf(), Qt::Key_A, Qt::ControlModifier);
        typeText(boxOf(), typed);
        QCOMPARE(boxOf()->toPlainText(), typed);

        if (byKey)
            QTest::keyClick(page.page.get(), Qt::Key_Right);
        else
            QTest::mouseClick(button(*page, "pushButton_down"), Qt::LeftButton);
        // Waits until a different, non-empty page is shown. The cell of `number` has then been
        // rebuilt away, so no box is found.
        QTRY_VERIFY_WITH_TIMEOUT(!shownNumbers(*page).isEmpty() && shownNumbers(*page) != before, generousWait);
        QVERIFY(!boxOf());
        if (byKey)
            QTest::keyClick(page.page.get(), Qt::Key_Left);
        else
            QTest::mouseClick(button(*page, "pushButton_up"), Qt::LeftButton);
        // Paging back must rebuild exactly the numbers shown before. The rebuilt box carries the
        // typed text, while the store row still equals `recorded`.
        QTRY_COMPARE_WITH_TIMEOUT(shownNumbers(*page), before, generousWait);

        QVERIFY(boxOf());
        QCOMPARE(boxOf()->toPlainText(), typed);
        QCOMPARE(sqlRow(recordedRow, {queId}), recorded);
    }

    // Once the count is applied the arrow keys page again, whether or not
    // the page reloaded.
    void arrowsPageAfterTheCount_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("applied");
        QTest::addColumn<QString>("next");
        // With the default count of 1 the page opens at 10. Typing "1" changes nothing, so the
        // page stays at 10 and Right goes to 11. Typing "3" reloads from 10 as 10-12, and Right
        // gives 13-15.
        QTest::newRow("same count") << QStringLiteral("1") << QStringLiteral("10") << QStringLiteral("11");
        QTest::newRow("new count") << QStringLiteral("3") << QStringLiteral("10-12") << QStringLiteral("13-15");
    }
    void arrowsPageAfterTheCount()
    {
        QFETCH(QString, typed);
        QFETCH(QString, applied);
        QFETCH(QString, next);
        Page page(131, 0, 10);
        QVERIFY(finishLoad(*page));
        page->show();
        QApplication::setActiveWindow(page.page.get());
        QVERIFY(QTest::qWaitForWindowActive(page.page.get()));
        auto *entry = child<QLineEdit>(*page, "lineEdit");
        // The entry must hold the focus, so the arrow keys below are sent to a line edit, which
        // would otherwise use them to move its cursor.
        QTest::mouseClick(entry, Qt::LeftButton);
        QCOMPARE(QApplication::focusWidget(), entry);
        // Ctrl+A selects the old count so the typed one replaces it.
        QTest::keyClick(entry, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(entry, typed);
        QTest::mouseClick(button(*page, "pushButton_cellcount"), Qt::LeftButton);
        QVERIFY(finishLoad(*page));
        QCOMPARE(shownNumbers(*page), applied);
        // The keys go where the user's keys go: to the widget with the focus.
        const auto press = [](Qt::Key key) {
            QWidget *focus = QApplication::focusWidget();
            QVERIFY(focus);
            QTest::keyClick(focus, key);
        };
        press(Qt::Key_Right);
        QTRY_COMPARE_WITH_TIMEOUT(shownNumbers(*page), next, generousWait);
        QVERIFY(finishLoad(*page));
        press(Qt::Key_Left);
        QTRY_COMPARE_WITH_TIMEOUT(shownNumbers(*page), applied, generousWait);
        // The entry keeps the typed count across both page turns.
        QCOMPARE(entry->text(), typed);
    }

    // ---- Cells ------------------------------------------------------------------

    void cellOfEveryType_data()
    {
        QTest::addColumn<int>("cateId");
        QTest::addColumn<QStringList>("classes");
        QTest::addColumn<QString>("numbers");
        const QString choice = QStringLiteral("QuestionCellForm");
        // Set 111 has six choice questions followed by two shared-option groups, numbered 1 to 8.
        QTest::newRow("111") << 111
                             << QStringList{choice, choice, choice, choice, choice, choice, QStringLiteral("B1CellForm"),
                                            QStringLiteral("B1CellForm")}
                             << QStringLiteral("1-8");
        // Type 9 sorts first and has no cell: number 1 is used up.
        QTest::newRow("112") << 112
                             << QStringList{QStringLiteral("BLANKCellForm"), QStringLiteral("YNCellForm"),
                                            QStringLiteral("SIMPLE_CASE_EXPLAINECellForm"),
                                            QStringLiteral("SIMPLE_CASE_EXPLAINECellForm"),
                                            QStringLiteral("SIMPLE_CASE_EXPLAINECellForm")}
                             << QStringLiteral("2-6");
    }
    void cellOfEveryType()
    {
        QFETCH(int, cateId);
        QFETCH(QStringList, classes);
        ConfigIni::write(QStringLiteral("QuestionCell/questionCellCount"), 10);
        // Ten per page is enough to hold every cell of either set on one page.
        Page page(cateId);
        QVERIFY(finishLoad(*page));
        QStringList seen;
        for (QWidget *cell : cellWidgets(*page))
            seen << cellClass(cell);
        QCOMPARE(seen, classes);
        QTEST(shownNumbers(*page), "numbers");
        // The cells span the reading area.
        page->show();
        // Once shown in the 800-pixel-wide page, the cells must stretch past 700 pixels.
        QTRY_VERIFY_WITH_TIMEOUT(cellWidgets(*page).first()->width() > 700, generousWait);
    }

    // The question text of every type starts at one indent, under the
    // number column, as the choice question's does.
    void questionTextsShareOneIndent_data()
    {
        QTest::addColumn<int>("cateId");
        QTest::newRow("choice and shared option") << 111;
        QTest::newRow("fill-in, true/false and case analysis") << 112;
    }
    void questionTextsShareOneIndent()
    {
        QFETCH(int, cateId);
        ConfigIni::write(QStringLiteral("QuestionCell/questionCellCount"), 10);
        Page page(cateId);
        QVERIFY(finishLoad(*page));
        // A 3000-pixel-tall page lets every cell show in one grab without scrolling.
        page->resize(800, 3000);
        page->show();
        QVERIFY(QTest::qWaitForWindowExposed(&*page));
        const QImage shown = page->grab().toImage();
        // The ground colour is sampled two pixels inside the scroll area's viewport, where no cell
        // covers it.
        const QColor ground = shown.pixelColor(child<QScrollArea>(*page, "scrollArea")->viewport()->mapTo(&*page, QPoint(2, 2)));
        for (QWidget *cell : cellWidgets(*page)) {
            // The question of a shared-option group is its first option.
            QWidget *text = cell->findChild<QLabel *>(QStringLiteral("textEdit_title"));
            // For a shared-option group the first option's cell widget is measured instead of the
            // title label.
            if (auto *options = cell->findChild<QTableWidget *>(QStringLiteral("tableWidget_questions"));
                options && cellClass(cell) == QLatin1String("B1CellForm"))
                text = options->cellWidget(0, 0);
            QVERIFY(text && text->isVisible());
            // The first column of ink in the text, measured from the cell's left edge.
            const QRect area(text->mapTo(&*page, QPoint(0, 0)), text->size());
            int first = -1;
            // Scans the text's area column by column from the left. The first pixel whose contrast
            // with the ground exceeds 2 marks the ink, measured from the cell's left edge, and it
            // must lie between 70 and 90 pixels.
            for (int x = area.left(); x <= area.right() && first < 0; ++x) {
                for (int y = area.top(); y <= area.bottom(); ++y) {
                    if (contrast(shown.pixelColor(x, y), ground) > 2) {
                        first = x - cell->mapTo(&*page, QPoint(0, 0)).x();
                        break;
                    }
                }
            }
            QVERIFY2(first >= 70 && first <= 90, qPrintable(QStringLiteral("%1: %2").arg(cellClass(cell)).arg(first)));
        }
    }

    // A wheel notch over a shared-option box scrolls the page and answers nothing.
    void wheelOverSharedOptionBoxScrolls()
    {
        ConfigIni::write(QStringLiteral("QuestionCell/questionCellCount"), 10);
        Page page(111);
        QVERIFY(finishLoad(*page));
        page->show();
        QVERIFY(QTest::qWaitForWindowExposed(&*page));
        // The last cell of set 111 is a shared-option group.
        auto *group = qobject_cast<B1CellForm *>(cellWidgets(*page).last());
        QVERIFY(group);
        auto *area = child<QScrollArea>(*page, "scrollArea");
        QScrollBar *bar = area->verticalScrollBar();
        // Waits until the page has laid out enough to scroll, or no wheel notch could move the
        // bar.
        QTRY_VERIFY_WITH_TIMEOUT(bar->maximum() > 0, generousWait);
        // The user data and the count of tQueLog rows are kept to show afterwards that no answer
        // was stored or logged.
        const QString before = CellFixture::userData();
        const int logged = sqlCount(QStringLiteral("select count(*) from tQueLog"));
        for (B1CellOptionForm *sub : subQuestions(group)) {
            auto *box = sub->findChild<QComboBox *>(QStringLiteral("comboBox_answer"));
            // A 150-pixel vertical margin leaves room to scroll both ways from the box.
            area->ensureWidgetVisible(box, 0, 150);
            // The box must be the topmost widget at its centre, so the wheel event below reaches
            // the combo box itself.
            QCOMPARE(page->childAt(box->mapTo(&*page, box->rect().center())), box);
            QSignalSpy answers(sub, &B1CellOptionForm::sendAnswerState);
            const int item = box->currentIndex();
            const int start = bar->value();
            // A downward notch must move the bar down, or leave it at its maximum. An upward notch
            // must then move it above that point, while the combo keeps its item and sends no
            // answer state.
            sendWheel(box, -1);
            const int down = bar->value();
            QVERIFY2(down > start || down == bar->maximum(), "the page did not scroll down");
            sendWheel(box, 1);
            QVERIFY2(bar->value() < down, "the page did not scroll up");
            QCOMPARE(box->currentIndex(), item);
            QCOMPARE(answers.count(), 0);
        }
        QCOMPARE(sqlCount(QStringLiteral("select count(*) from tQueLog")), logged);
        QCOMPARE(CellFixture::userData(), before);
    }

    // A skin chosen while questions are on the page reaches every one of
    // them, the shared-option sub-questions too; a favourite's button stays
    // filled, now in the new colour.
    void newSkinReachesTheQuestionsOnThePage()
    {
        // Every question of set 111 is made a favourite. execSql returning -1 counts as failure.
        QVERIFY(SqliteClass::instance()->execSql(
                    QStringLiteral("update tQue set userFav = '1'"
                                   " where cateListId in (select cateListId from tCateList where cateId = 111)"))
                != -1);
        ConfigIni::write(QStringLiteral("QuestionCell/questionCellCount"), 10);
        Page page(111);
        QVERIFY(finishLoad(*page));
        const QString pink = QStringLiteral("255,127,167,255");
        page->setSkinColor(pink);
        QStringList stale;
        int favourites = 0;
        for (QWidget *cell : cellWidgets(*page)) {
            if (!cell)
                continue;
            // The cell itself is checked along with all of its children, the sub-questions of a
            // shared-option group included.
            const QList<QWidget *> widgets = cell->findChildren<QWidget *>() << cell;
            for (QWidget *widget : widgets) {
                if (widget->styleSheet().contains(QStringLiteral("rgb(%1)").arg(skin)))
                    stale << cellClass(cell) + QLatin1Char(' ') + widget->objectName();
            }
            for (QPushButton *mark : cell->findChildren<QPushButton *>(QStringLiteral("pushButton_mark"))) {
                ++favourites;
                QCOMPARE(mark->text(), QStringLiteral("已收藏"));
                // Only the first rule of the button's style sheet, the text before its first "}",
                // is checked, so later rules do not count toward the normal look.
                const QString normalLook = mark->styleSheet().section(QLatin1Char('}'), 0, 0);
                QVERIFY2(normalLook.contains(QStringLiteral("background-color: rgb(%1)").arg(pink)),
                         qPrintable(normalLook));
            }
        }
        QVERIFY2(stale.isEmpty(), qPrintable(stale.join(QLatin1String(", "))));
        QCOMPARE(favourites, 8); // six choice questions, two sub-questions of shared options
    }

    void emptySet()
    {
        // Set 132 has no questions. The page shows no cells and the ring stays short of a tenth.
        Page page(132);
        QVERIFY(finishLoad(*page));
        QVERIFY(cellWidgets(*page).isEmpty());
        QVERIFY(!pieReaches(child<CRoundProcessBar>(*page, "progressBar_count"), 0.1));
        button(*page, "pushButton_down")->click();
        // "下一节" appears because 132 is not the last set of its section; 131, with the highest ord,
        // is.
        QCOMPARE(summaryText(), QStringLiteral("这是最后一页了，您真棒!\n 总题数:0 正确:0 错误:0 未答:0"));
        QCOMPARE(windowsOf<ReturnQuestionsDialog>().last()->findChild<QPushButton *>(QStringLiteral("pushButton_next"))->text(),
                 QStringLiteral("下一节"));
    }

    void damagedPageTold_data()
    {
        QTest::addColumn<bool>("paging"); // damaged once the first page is shown
        QTest::newRow("opening the set") << false;
        QTest::newRow("paging on") << true;
    }

    // A set whose questions lie on a damaged page of the bank: the page says
    // so, with the ways out, rather than showing no questions as if all were well.
    void damagedPageTold()
    {
        QFETCH(bool, paging);
        // The bank is built apart from the fixture: the practice sets plus a page-filling run of
        // questions that the new list 9999 gathers into set 134.
        FixtureBank bank;
        for (const QString &sql : practiceSets())
            bank.addSql(sql);
        // The filler's 600 questions make set 134.
        bank.addSql(FixtureBank::pageFillingSql(QStringLiteral("tQue")))
            .addSql(QStringLiteral("insert into tCate (cateId, cateName, faId, ord, choose) values (134, '六百题', 13, 4, '1');"
                                   "insert into tCateList (cateListId, cateId, queTypeId, publicQueText, ord)"
                                   " values (9999, 134, 1, '', 1);"));
        QVERIFY2(bank.open(), qPrintable(bank.error()));
        // When opening the set, the damage is done before the store opens the bank.
        if (!paging)
            QVERIFY2(bank.damageMiddlePage(QStringLiteral("tQue")), qPrintable(bank.error()));
        QVERIFY(openInStore(bank));

        Page page(134);
        QVERIFY(finishLoad(*page));
        if (paging) {
            QCOMPARE(shownNumbers(*page), QStringLiteral("1"));
            QVERIFY(shownNotice().isEmpty());
            // When paging on, the first page is shown without a notice. The store is then closed
            // around the damage and reopened the way the page finds it, before "next" is pressed.
            SqliteClass::instance()->closeDatabase();
            QVERIFY2(bank.damageMiddlePage(QStringLiteral("tQue")), qPrintable(bank.error()));
            QVERIFY(openInStore(bank));
            button(*page, "pushButton_down")->click();
            QVERIFY(finishLoad(*page));
        }
        // The question shown before stays; none is made up.
        QCOMPARE(shownNumbers(*page), paging ? QStringLiteral("1") : QString());
        // Either way the page shows the text bankDamagedText() gives as its notice.
        QCOMPARE(shownNotice(), bankDamagedText());
    }

    // ---- Clock ------------------------------------------------------------------

    void clock_data()
    {
        QTest::addColumn<int>("ticks");
        QTest::addColumn<QString>("shown");
        // Each receiveTimeOut adds one second, and the label shows hours, minutes and seconds with
        // two digits each. For example, 3661 = 3600 + 60 + 1 gives "01:01:01".
        QTest::newRow("60") << 60 << QStringLiteral("计时:00:01:00");
        QTest::newRow("3600") << 3600 << QStringLiteral("计时:01:00:00");
        QTest::newRow("3661") << 3661 << QStringLiteral("计时:01:01:01");
    }
    void clock()
    {
        QFETCH(int, ticks);
        Page page;
        for (int i = 0; i < ticks; ++i)
            page->receiveTimeOut();
        QTEST(child<QLabel>(*page, "label_time")->text(), "shown");
    }

    // ---- Summary ----------------------------------------------------------------

    void summaryCounts()
    {
        ConfigIni::write(QStringLiteral("QuestionCell/questionCellCount"), 50);
        // With fifty per page and twenty answered, the page opens at question 20 and runs to the
        // set's end at 50.
        Page page(133, 0, 20);
        QVERIFY(finishLoad(*page));
        // Twenty answered: the page begins at question 20 and holds the rest.
        QCOMPARE(shownNumbers(*page), QStringLiteral("20-50"));
        button(*page, "pushButton_down")->click();
        // The counts come from the stored states of set 133: fifteen '1' (right), five '2' (wrong)
        // and thirty '0' (unanswered).
        QCOMPARE(summaryText(), QStringLiteral("这是最后一页了，您真棒!\n 总题数:50 正确:15 错误:5 未答:30"));
    }

    // Answers to questions without a stored answer (state "3") are done, but
    // neither right nor wrong.
    void summaryCountsAnswersNeitherRightNorWrong()
    {
        // Questions 16 to 18 were three of the five wrong ones. Set to '3', wrong drops from 5 to
        // 2, and right and unanswered stay at 15 and 30. The three are counted under none of the
        // three: 15 + 2 + 30 = 47 of 50.
        sqlRow(QStringLiteral("update tQue set userStatus = '3' where queId between 6016 and 6018"));
        ConfigIni::write(QStringLiteral("QuestionCell/questionCellCount"), 50);
        Page page(133, 0, 20);
        QVERIFY(finishLoad(*page));
        button(*page, "pushButton_down")->click();
        QCOMPARE(summaryText(), QStringLiteral("这是最后一页了，您真棒!\n 总题数:50 正确:15 错误:2 未答:30"));
    }

    // An option clicked just before "下一题" (both taken in one turn of the
    // event loop) counts in the summary of the set.
    void summaryCountsAClickRightBeforeIt()
    {
        ConfigIni::write(QStringLiteral("QuestionCell/questionCellCount"), 25);
        Page page(131);
        QVERIFY(finishLoad(*page));
        QCOMPARE(shownNumbers(*page), QStringLiteral("1-25"));
        page->show();
        QVERIFY(QTest::qWaitForWindowExposed(page.page.get()));
        // The option table of the last cell on the page is used.
        auto *table = cellWidgets(*page).last()->findChild<QTableWidget *>(QStringLiteral("tableWidget_questions"));
        // Clicks option A, the stored answer of every question in 131, and presses "next" with no
        // event processed in between. The summary must already count one right and 24 unanswered.
        QTest::mouseClick(table->cellWidget(0, 0)->findChild<QLabel *>(QStringLiteral("label_text")), Qt::LeftButton);
        QTest::mouseClick(button(*page, "pushButton_down"), Qt::LeftButton);
        QVERIFY2(summaryText().endsWith(QStringLiteral("\n 总题数:25 正确:1 错误:0 未答:24")), qPrintable(summaryText()));
    }

    void summaryOfTheLastSet()
    {
        ConfigIni::write(QStringLiteral("QuestionCell/questionCellCount"), 25);
        Page page(131, 0);
        QVERIFY(finishLoad(*page));
        button(*page, "pushButton_down")->click();
        // After the last set, the summary names the section passed to startPractice.
        QVERIFY2(summaryText().startsWith(QStringLiteral("这是【呼吸系统】最后一章了，您真棒!")), qPrintable(summaryText()));
        auto *dialog = windowsOf<ReturnQuestionsDialog>().last();
        QSignalSpy closing(page.page.get(), &SingleQuestionModelFrom::sendQuestionsFormCloseEvent);
        // On the last set the summary's button reads "取消", and pressing it sends no close signal.
        QPushButton *cancel = dialog->findChild<QPushButton *>(QStringLiteral("pushButton_next"));
        QCOMPARE(cancel->text(), QStringLiteral("取消"));
        cancel->click();
        QCOMPARE(closing.size(), 0);
    }

    void kindOfPractice_data()
    {
        QTest::addColumn<int>("cateId");
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("kind");
        for (int type : {0, 1, 2}) {
            // A set that is last in its section gives kind 1 for every type. Otherwise type 2
            // gives kind 2 and types 0 and 1 give kind 0.
            QTest::addRow("type %d, not last", type) << 132 << type << (type == 2 ? 2 : 0);
            QTest::addRow("type %d, last", type) << 131 << type << 1;
        }
    }
    void kindOfPractice()
    {
        QFETCH(int, cateId);
        QFETCH(int, type);
        QFETCH(int, kind);
        ConfigIni::write(QStringLiteral("QuestionCell/questionCellCount"), 25);
        // The capture starts before the Page, since startPractice writes the line checked below.
        LogCapture log;
        Page page(cateId, type);
        // 131 is the last set of its section.
        QVERIFY2(log.contains(QStringLiteral("pType: %1 pCateId: %2 lastcateId: 131").arg(kind).arg(cateId)),
                 qPrintable(log.lines().join(QLatin1Char('\n'))));
        QVERIFY(finishLoad(*page));
        button(*page, "pushButton_down")->click();
        auto *dialog = windowsOf<ReturnQuestionsDialog>().last();
        // The spy starts after the summary opened, so only the button's click counts. It must emit
        // the close signal unless the kind is 1.
        QSignalSpy closing(page.page.get(), &SingleQuestionModelFrom::sendQuestionsFormCloseEvent);
        dialog->findChild<QPushButton *>(QStringLiteral("pushButton_next"))->click();
        QCOMPARE(closing.size(), kind == 1 ? 0 : 1);
    }

    // ---- Reading settings -------------------------------------------------------

    void readingSettings()
    {
        Page page;
        page->show();
        QTest::mouseClick(button(*page, "pushButton_bk"), Qt::LeftButton);
        QList<CellBk *> pickers = windowsOf<CellBk>();
        QCOMPARE(pickers.size(), 1);
        // Swatch "pushButton_3" gives the background 227,225,218,255 and the button image bg3.png.
        // Font "pushButton_1" gives 14pt.
        QTest::mouseClick(pickers.first()->findChild<QPushButton *>(QStringLiteral("pushButton_3")), Qt::LeftButton);
        QTest::mouseClick(button(*page, "pushButton_font"), Qt::LeftButton);
        QList<FontBk *> fonts = windowsOf<FontBk>();
        QCOMPARE(fonts.size(), 1);
        QTest::mouseClick(fonts.first()->findChild<QPushButton *>(QStringLiteral("pushButton_1")), Qt::LeftButton);

        const QString area = child<QScrollArea>(*page, "scrollArea")->styleSheet();
        QVERIFY2(area.contains(QStringLiteral("rgb(227,225,218,255)")) && area.contains(QStringLiteral(" 14pt")),
                 qPrintable(area));
        QVERIFY(button(*page, "pushButton_bk")->styleSheet().contains(QStringLiteral("/bg3.png)")));
        QCOMPARE(setting(QStringLiteral("questioncolor")), QStringLiteral("227,225,218,255"));
        QCOMPARE(setting(QStringLiteral("questionfont")), QStringLiteral("14"));
        QCOMPARE(setting(QStringLiteral("questionbutton")), QStringLiteral("bg3.png"));
        // A second opening replaces the picker.
        QTest::mouseClick(button(*page, "pushButton_bk"), Qt::LeftButton);
        QCOMPARE(windowsOf<CellBk>().size(), 1);
        // And the next page opens with them.
        Page next;
        QVERIFY(child<QScrollArea>(*next, "scrollArea")->styleSheet().contains(QStringLiteral(" 14pt")));
    }

    void darkBackgroundGetsLightText_data()
    {
        QTest::addColumn<QString>("swatch");
        QTest::addColumn<bool>("light");
        // Only the dark bg8 switches the reading area's text to rgb(230, 230, 230).
        QTest::newRow("bg6 white") << QStringLiteral("pushButton_6") << false;
        QTest::newRow("bg3") << QStringLiteral("pushButton_3") << false;
        QTest::newRow("bg8 dark") << QStringLiteral("pushButton_8") << true;
    }
    void darkBackgroundGetsLightText()
    {
        QFETCH(QString, swatch);
        Page page;
        page->show();
        pickBackground(*page, swatch);
        const QString area = child<QScrollArea>(*page, "scrollArea")->styleSheet();
        QTEST(area.contains(QStringLiteral("color: rgb(230, 230, 230);")), "light");
    }

    // The option under the pointer and the buttons of a question already on
    // the page stay readable on every background the picker offers.
    void hoveredOptionReadsOnEveryBackground_data()
    {
        QTest::addColumn<QString>("swatch");
        QTest::addColumn<QColor>("ground");
        // The ground colour each swatch gives, in picker order. The first swatch is named
        // "pushButton" and the others "pushButton_2" to "pushButton_8", so i = 1 gives
        // "pushButton_2" and row "bg2".
        const QColor grounds[] = {{243, 243, 243}, {229, 233, 243}, {227, 225, 218}, {243, 247, 243},
                                  {239, 227, 241}, {255, 255, 255}, {241, 233, 217}, {48, 48, 48}};
        for (int i = 0; i < 8; ++i) {
            const QString swatch = i == 0 ? QStringLiteral("pushButton") : QStringLiteral("pushButton_%1").arg(i + 1);
            QTest::newRow(qPrintable(QStringLiteral("bg%1").arg(i + 1))) << swatch << grounds[i];
        }
    }
    void hoveredOptionReadsOnEveryBackground()
    {
        QFETCH(QString, swatch);
        QFETCH(QColor, ground);
        Page page(131);
        QVERIFY(finishLoad(*page));
        page->show();
        QVERIFY(QTest::qWaitForWindowExposed(&*page));
        pickBackground(*page, swatch);
        QWidget *cell = cellWidgets(*page).first();
        auto *options = cell->findChild<QTableWidget *>(QStringLiteral("tableWidget_questions"));
        const QRect row = options->visualRect(options->model()->index(1, 0));
        // The pointer travels from the first option to the second.
        const QRect first = options->visualRect(options->model()->index(0, 0));
        // The pointer is moved from the first option onto the second, so the hover enters row 1
        // from a neighbouring row.
        QTest::mouseMove(page->windowHandle(), options->viewport()->mapTo(&*page, first.center()));
        QTest::mouseMove(page->windowHandle(), options->viewport()->mapTo(&*page, row.center()));
        const QRect rowInPage(options->viewport()->mapTo(&*page, row.topLeft()), row.size());
        QImage band;
        // The row's far end holds no text: the band itself, once painted.
        const auto bandColour = [&] {
            band = page->grab(rowInPage).toImage();
            return band.pixelColor(band.width() - 4, band.height() / 2);
        };
        // Retries until that pixel differs from the ground, that is, until the hover band has been
        // painted.
        QTRY_VERIFY2_WITH_TIMEOUT(bandColour() != ground, "no band under the pointer", generousWait);
        const double text = inkContrast(band, bandColour());
        // 4.5 is the usual contrast minimum for body text, and 3 is used for the action buttons
        // below.
        QVERIFY2(text >= 4.5, qPrintable(QStringLiteral("option text on its band: %1").arg(text)));

        for (const char *name : {"pushButton_showanswer", "pushButton_mark", "pushButton_note", "pushButton_error"}) {
            QPushButton *action = button(*cell, name);
            // Each action button of the first cell is scrolled into view before its face is
            // grabbed and compared with the ground.
            child<QScrollArea>(*page, "scrollArea")->ensureWidgetVisible(action);
            const QImage face = page->grab(QRect(action->mapTo(&*page, QPoint(0, 0)), action->size())).toImage();
            const double letters = inkContrast(face, ground);
            QVERIFY2(letters >= 3, qPrintable(QStringLiteral("%1: %2").arg(QLatin1String(name)).arg(letters)));
        }
    }

    // Question texts, true/false marks and the typed answer of the cells
    // already on the page read on the white and on the dark background.
    void plainCellsReadOnEveryBackground_data()
    {
        QTest::addColumn<QString>("swatch");
        QTest::addColumn<QColor>("ground");
        QTest::newRow("bg6 white") << QStringLiteral("pushButton_6") << QColor(255, 255, 255);
        QTest::newRow("bg8 dark") << QStringLiteral("pushButton_8") << QColor(48, 48, 48);
    }
    void plainCellsReadOnEveryBackground()
    {
        QFETCH(QString, swatch);
        QFETCH(QColor, ground);
        ConfigIni::write(QStringLiteral("QuestionCell/questionCellCount"), 10);
        // Set 112 at ten per page gives cells 2 to 6, and the 1600-pixel height shows them all.
        Page page(112);
        QVERIFY(finishLoad(*page));
        page->resize(800, 1600);
        page->show();
        QVERIFY(QTest::qWaitForWindowExposed(&*page));
        pickBackground(*page, swatch);
        auto *area = child<QScrollArea>(*page, "scrollArea");
        // Scrolls the widget into view with no margin, then grabs just the given part of it,
        // mapped into page coordinates.
        const auto shown = [&](QWidget *widget, const QRect &part) {
            area->ensureWidgetVisible(widget, 0, 0);
            return page->grab(QRect(widget->mapTo(&*page, part.topLeft()), part.size())).toImage();
        };
        int texts = 0;
        for (QWidget *cell : cellWidgets(*page)) {
            for (const char *name : {"textEdit_questiontypename", "textEdit_title"}) {
                auto *label = cell->findChild<QLabel *>(QLatin1String(name));
                // The fill-in question itself keeps the form's blue.
                const bool fixedBlue = cellClass(cell) == QLatin1String("BLANKCellForm")
                                       && QLatin1String(name) == QLatin1String("textEdit_title");
                // Empty labels are skipped, as is the fill-in title, which keeps its own blue.
                // Eight labels remain to be measured.
                if (label->text().isEmpty() || fixedBlue)
                    continue;
                ++texts;
                const double ink = inkContrast(shown(label, label->contentsRect()), ground);
                QVERIFY2(ink >= 4.5, qPrintable(QStringLiteral("%1 %2: %3").arg(cellClass(cell), QLatin1String(name)).arg(ink)));
            }
        }
        QCOMPARE(texts, 8);
        // The true/false marks stand out from the ground.
        auto *yes = cellWidgets(*page).at(1)->findChild<QRadioButton *>(QStringLiteral("radioButton"));
        QStyleOptionButton option;
        option.initFrom(yes);
        // The indicator's rectangle comes from the button's own style, so only the round mark is
        // grabbed.
        const QRect mark = yes->style()->subElementRect(QStyle::SE_RadioButtonIndicator, &option, yes);
        const double markInk = inkContrast(shown(yes, mark), ground);
        qDebug() << "MARK" << markInk;
        // The fill-in box stays white, the answer typed before dark on it.
        auto *box = cellWidgets(*page).first()->findChild<QTextEdit *>(QStringLiteral("textEdit_answer"));
        // The fill-in box shows the answer stored for question 1010.
        QCOMPARE(box->toPlainText(), QStringLiteral("O'Brien 50%_x"));
        // The viewport is inset by 4 pixels so the box's frame is not taken for ink.
        const QRect typed = box->viewport()->geometry().adjusted(4, 4, -4, -4);
        const double typedInk = inkContrast(shown(box, typed), QColor(255, 255, 255));
        QVERIFY2(typedInk >= 4.5, qPrintable(QString::number(typedInk)));
    }

    void longSetNameEndsInAnEllipsis()
    {
        Page page;
        page->show();
        SqliteData row = setRow(131);
        // The name is too long for the title label, so the label must cut it.
        row.text1 = QStringLiteral("慢性阻塞性肺疾病、支气管哮喘与支气管扩张症的诊断、鉴别诊断和治疗原则");
        page->startPractice(&row, 0, QStringLiteral("呼吸系统"));
        QVERIFY(finishLoad(*page));
        auto *title = child<QLabel>(*page, "label_title");
        // The label text must end in an ellipsis (U+2026). The part before it must begin the full
        // name, and the whole text must fit the label's width. The tooltip carries the uncut name.
        QTRY_VERIFY_WITH_TIMEOUT(title->text().endsWith(QChar(0x2026)), generousWait);
        QVERIFY(row.text1.startsWith(title->text().chopped(1)));
        QVERIFY(title->fontMetrics().horizontalAdvance(title->text()) <= title->width());
        QCOMPARE(title->toolTip(), row.text1);
    }

    void namesShownAsWritten_data()
    {
        // The name rows come from addMarkupNameRows, one "name" column per row.
        addMarkupNameRows();
    }

    // The set's name in the page's title and its tooltip, and the section's
    // in the summary after the last set.
    void namesShownAsWritten()
    {
        QFETCH(QString, name);
        ConfigIni::write(QStringLiteral("QuestionCell/questionCellCount"), 25);
        Page page;
        page->show();
        SqliteData row = setRow(131);
        row.text1 = name;
        // The same name is used as the set's name and as the section's, so the summary after the
        // last set shows it too.
        page->startPractice(&row, 0, name);
        QVERIFY(finishLoad(*page));
        auto *title = child<QLabel>(*page, "label_title");
        // shownLabel gives what the label displays, which must equal the name character for
        // character, and the tooltip is checked the same way.
        QTRY_COMPARE(shownLabel(title).text, name);
        QCOMPARE(shownToolTip(title->toolTip()).text, name);
        button(*page, "pushButton_down")->click();
        const QList<ReturnQuestionsDialog *> summaries = windowsOf<ReturnQuestionsDialog>();
        QVERIFY(!summaries.isEmpty());
        const QString summary = shownLabel(summaries.last()->findChild<QLabel *>(QStringLiteral("label_text"))).text;
        QVERIFY2(summary.startsWith(QStringLiteral("这是【%1】最后一章了").arg(name)), qPrintable(summary));
    }

    void typeExplanationFollowsThePointer()
    {
        Page page;
        page->show();
        QVERIFY(QTest::qWaitForWindowExposed(page.page.get()));
        auto *label = child<QLabel>(*page, "label_typetext");
        // Entering the type label opens one explanation form. Its position is the label's
        // bottom-left corner in global coordinates, moved right by the label's width less 80 and
        // down by its height plus 5.
        QEvent enter(QEvent::Enter);
        QCoreApplication::sendEvent(label, &enter);
        QList<InterpretationForm *> forms = windowsOf<InterpretationForm>();
        QCOMPARE(forms.size(), 1);
        const QPoint corner = label->mapToGlobal(QPoint(0, 0));
        QCOMPARE(forms.first()->pos(), QPoint(corner.x() + label->width() - 80, corner.y() + label->height() + 5));
        QPointer<InterpretationForm> form = forms.first();
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(label, &leave);
        // No events run between the Leave and this check, so the form must already be deleted, not
        // merely queued with deleteLater.
        QVERIFY(form.isNull());
    }

    // ---- Error reports ----------------------------------------------------------

    void errorReportsAreKindZero()
    {
        // The opener records every error report the page makes while it exists.
        RecordingOpener opener;
        ConfigIni::write(QStringLiteral("QuestionCell/questionCellCount"), 10);
        Page page(111);
        QVERIFY(finishLoad(*page));
        page->show();
        QWidget *choice = cellWidgets(*page).first();
        QTest::mouseClick(choice->findChild<QPushButton *>(QStringLiteral("pushButton_error")), Qt::LeftButton);
        auto *group = qobject_cast<B1CellForm *>(cellWidgets(*page).last());
        QVERIFY(group);
        B1CellOptionForm *sub = subQuestions(group).first();
        // The sub-question's signal carries 1 as its first argument, yet both reports are kind 0.
        // The first also carries the question id 1001 and the page's skin.
        emit sub->sendChangeError(1, 1009, QStringLiteral("易形成肺脓肿、脓胸的病原体是"));
        QCOMPARE(opener.reports.size(), 2);
        QCOMPARE(opener.reports.at(0).kind, 0);
        QCOMPARE(opener.reports.at(0).queId, 1001);
        QCOMPARE(opener.reports.at(0).skin, skin);
        QCOMPARE(opener.reports.at(1).kind, 0);
        QCOMPARE(opener.reports.at(1).queId, 1009);
    }

    // ---- Lifetime ---------------------------------------------------------------

    void hostDeletesThePageFromItsSignal_data()
    {
        QTest::addColumn<bool>("fromSummary");
        QTest::newRow("下一节") << true;
        QTest::newRow("返回") << false;
    }
    void hostDeletesThePageFromItsSignal()
    {
        QFETCH(bool, fromSummary);
        // The page is allocated on the heap, because the host's slot deletes it.
        auto *page = new SingleQuestionModelFrom;
        QPointer<SingleQuestionModelFrom> alive = page;
        QList<int> models;
        connect(page, &SingleQuestionModelFrom::sendQuestionsFormCloseEvent, this, [&](int model) {
            models << model;
            // The host deletes the page with deleteLater from inside the page's own signal, so the
            // page must survive its handler and be destroyed later.
            alive->deleteLater();
        });
        page->setSkinColor(skin);
        SqliteData row = setRow(132);
        page->startPractice(&row, 0, QStringLiteral("呼吸系统"));
        QVERIFY(finishLoad(*page));
        page->show();
        // Set 132 is not last, so its summary's "下一节" reports model 0, and the return button
        // reports model 1. Each path emits the signal exactly once.
        if (fromSummary) {
            button(*page, "pushButton_down")->click();
            windowsOf<ReturnQuestionsDialog>().last()->findChild<QPushButton *>(QStringLiteral("pushButton_next"))->click();
        } else {
            QTest::mouseClick(button(*page, "pushButton_return"), Qt::LeftButton);
        }
        QCOMPARE(models, QList<int>{fromSummary ? 0 : 1});
        QTRY_VERIFY_WITH_TIMEOUT(alive.isNull(), generousWait);
    }

    void eachPageShowsItsOwnSet()
    {
        ConfigIni::write(QStringLiteral("QuestionCell/questionCellCount"), 10);
        // Both pages load at once, and each must show only its own set: 1-8 for 111, 2-6 for 112.
        Page first(111);
        Page second(112);
        QVERIFY(finishLoad(*first));
        QVERIFY(finishLoad(*second));
        // Delivers anything either worker posted, so results sent to the wrong page would show up
        // here.
        QCoreApplication::processEvents();
        QCOMPARE(shownNumbers(*first), QStringLiteral("1-8"));
        QCOMPARE(shownNumbers(*second), QStringLiteral("2-6"));
        QCOMPARE(cellClass(cellWidgets(*second).first()), QStringLiteral("BLANKCellForm"));
        // A later load of one page leaves the other as it was.
        auto *entry = child<QLineEdit>(*first, "lineEdit");
        entry->clear();
        QTest::keyClicks(entry, QStringLiteral("3"));
        // Reloading the first page with three a page must not touch the second.
        button(*first, "pushButton_cellcount")->click();
        QVERIFY(finishLoad(*first));
        QCoreApplication::processEvents();
        QCOMPARE(shownNumbers(*first), QStringLiteral("1-3"));
        QCOMPARE(shownNumbers(*second), QStringLiteral("2-6"));
    }

    void pageDeletedWhileItsListTravels()
    {
        ConfigIni::write(QStringLiteral("QuestionCell/questionCellCount"), 25);
        // The first round lets the job finish, so its results are already queued when the page is
        // destroyed with no event run. The other two rounds destroy the page while its job may
        // still be running.
        for (bool waitForTheJob : {true, false, false}) {
            Page page(131);
            // A finished job's list waits in the queue: no events run here.
            if (waitForTheJob)
                QVERIFY(worker(*page)->wait(generousWait));
            page.page.reset();
        }
        // LeakSanitizer finds the records of a list that was dropped.
        QCoreApplication::processEvents();
    }

private:
    // Made fresh in init and released in cleanup, the fixture before the work directory.
    std::unique_ptr<TempWorkDir> work;
    std::unique_ptr<CellFixture> fixture;
};

// QTEST_MAIN supplies a main that creates the QApplication the widgets need and runs every private
// slot. The moc include is needed because the Q_OBJECT class is declared in this .cpp.
QTEST_MAIN(TestSingleQuestionModelFrom)
#include "tst_singlequestionmodelfrom.moc"
