// The timed exam window: its form, the three kinds of paper, loading and
// numbering on the answer card, the end of loading, the clock, showing a
// question, and windows closed while their paper still loads.
#include "NewTalkExamForm.h"

#include "BankDamagedNotice.h"
#include "ChineseDesktop.h"
#include "DataToUiThreadClass.h"
#include "DialogAnswerer.h"
#include "ExamBankSql.h"
#include "ExamSection.h"
#include "FixtureBank.h"
#include "LabelForm.h"
#include "LogCapture.h"
#include "MouseEvents.h"
#include "MainQuestion.h"
#include "MyMessageBox.h"
#include "NewTalkExamCell.h"
#include "QuestionTypeTipDialog.h"
#include "Resources.h"
#include "ScrollAreaCellForm.h"
#include "ShownNotice.h"
#include "SqliteClass.h"
#include "TempWorkDir.h"
#include "WaitingForm.h"

#include <QApplication>
#include <QBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSemaphore>
#include <QTimer>
#include <QtTest>

#include <algorithm>
#include <atomic>
#include <memory>

namespace {

const QString phrase = QString::fromLatin1(FixtureBank::builtinPhrase());
// Ceiling in milliseconds for every wait on the draw worker. HeldDraw's worker also waits at most
// this long to be let go.
const int loadWait = 60000;

using TypeCounts = QList<QPair<int, int>>; // simulated-exam parts: type, count

// A working directory and a bank of exactly the given content, open in the
// store; the store goes before the directory.
struct Session
{
    // Members are destroyed in reverse order, so the bank goes before the directory, both after
    // the destructor body has deleted the store.
    TempWorkDir dir;
    FixtureBank bank;

    bool open(const QString &sql)
    {
        // Schema only, so the bank holds exactly the rows the given SQL adds.
        bank.setSchemaOnly();
        bank.addSql(sql);
        if (!bank.open()) {
            qWarning() << bank.error();
            return false;
        }
        SqliteClass *store = SqliteClass::instance();
        // Both the open (2) and the loading of question types (0) must succeed. The type rows give
        // the parts' titles, as the type-without-record case shows with its empty brackets.
        return store->openDatabase(bank.path(), phrase, 0) == 2 && store->loadQuestionTypes() == 0;
    }
    ~Session() { delete SqliteClass::instance(); }
};

// The caller's parts of a simulated exam, named after their types.
QList<ExamSection *> simulatedParts(const TypeCounts &counts)
{
    QList<ExamSection *> parts;
    for (const auto &entry : counts) {
        auto *part = new ExamSection;
        part->queTypeId = entry.first;
        part->count = entry.second;
        // Each part is named after its type id, so the expected titles such as 第3类 show which
        // parts were kept.
        part->name = QStringLiteral("第%1类").arg(entry.first);
        part->description = QStringLiteral("说明%1").arg(entry.first);
        parts << part;
    }
    return parts;
}

void start(NewTalkExamForm *window, int mode, int paperType, const TypeCounts &counts)
{
    // Mode 0 starts a man-machine paper of paperType; mode 1 starts a simulated exam from counts;
    // any other mode starts prediction paper 1, ignoring both.
    if (mode == 0) {
        window->startManMachineExam(paperType);
    } else if (mode == 1) {
        const QList<ExamSection *> parts = simulatedParts(counts);
        window->startSimulatedExam(parts);
        qDeleteAll(parts); // the caller keeps its records
    } else {
        window->startPredictionPaper(1, 2);
    }
}

WaitingForm *overlay(QWidget *window)
{
    // The WaitingForm that covers the window while it loads; loaded() takes its being hidden as
    // the end of loading.
    return window->findChild<WaitingForm *>();
}

QList<NewTalkExamCell *> sections(QWidget *window)
{
    QList<NewTalkExamCell *> found;
    // The card column is the nested layout under the legend picture.
    auto *card = window->findChild<QWidget *>(QStringLiteral("cardWidget"));
    auto *contents = card ? card->findChild<QWidget *>(QStringLiteral("scrollAreaWidgetContents")) : nullptr;
    QLayout *column = contents && contents->layout() ? contents->layout()->itemAt(1)->layout() : nullptr;
    // qFatal stops the whole run if the card layout changes, instead of every test seeing zero
    // parts.
    if (!column || column->objectName() != QLatin1String("verticalLayout"))
        qFatal("no card column");
    for (int i = 0; column && i < column->count(); ++i) {
        if (auto *section = qobject_cast<NewTalkExamCell *>(column->itemAt(i)->widget()))
            found << section;
    }
    return found;
}

QStringList titles(QWidget *window)
{
    QStringList found;
    for (NewTalkExamCell *section : sections(window))
        found << section->findChild<QLabel *>(QStringLiteral("label_title"))->text();
    return found;
}

QList<LabelForm *> buttons(NewTalkExamCell *section)
{
    // Buttons come from findChildren; the numbering and click checks take this order as the card's
    // order.
    return section->findChildren<LabelForm *>();
}

QStringList numberTexts(NewTalkExamCell *section)
{
    QStringList texts;
    for (LabelForm *button : buttons(section))
        texts << button->text();
    return texts;
}

QList<int> questionCounts(QWidget *window)
{
    QList<int> counts;
    for (NewTalkExamCell *section : sections(window))
        counts << section->questionCount();
    return counts;
}

template<typename T>
T *child(QWidget *window, const char *name)
{
    // A missing child stops the run with its name rather than crashing on a null pointer later.
    T *found = window->findChild<T *>(QString::fromLatin1(name));
    if (!found)
        qFatal("no child %s", name);
    return found;
}

QList<QuestionTypeTipDialog *> paperDialogs()
{
    QList<QuestionTypeTipDialog *> found;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *dialog = qobject_cast<QuestionTypeTipDialog *>(widget)) {
            // Only visible paper dialogs count; cleanup deletes them all between tests.
            if (dialog->isVisible())
                found << dialog;
        }
    }
    return found;
}

bool loaded(QWidget *window)
{
    return overlay(window) && overlay(window)->isHidden();
}

QString clockText(const QString &limit, const QString &elapsed)
{
    // Limit and elapsed time in the label's layout; for example, clockText("02:00:00", "00:00:01")
    // is the text after one tick of a two-hour paper.
    return QStringLiteral("考试时间：%1      已用时间：%2").arg(limit, elapsed);
}

// The window's exam clock, held still: its ticks reach the window only when
// the test sends them, however long the paper takes to load.
QTimer *heldClock(NewTalkExamForm *window)
{
    auto *clock = child<QTimer>(window, "clock");
    // Blocked signals keep the timer running, so isActive checks still hold, while its timeouts
    // never reach the window. The tests call receiveTimeOut themselves.
    clock->blockSignals(true);
    return clock;
}

QList<int> repeat(int n, int value)
{
    // Group sizes for ExamBankSql: repeat(10, 3) is ten groups of three questions.
    return QVector<int>(n, value).toList();
}

// Holds the exam draw on its worker after each list it sends, until the
// test lets it go on: the window is used in the middle of loading.
class HeldDraw
{
public:
    HeldDraw()
    {
        // A direct connection runs the lambda on the worker thread that emits sendTalkQuesion. It
        // signals the test and then blocks that thread until goOn releases it.
        QObject::connect(SqliteClass::instance(), &SqliteClass::sendTalkQuesion, &context,
                         [this](int, QList<MainQuestion *>) {
                             sent.release();
                             // If the test never lets go, the worker resumes after loadWait on its
                             // own instead of hanging.
                             go.tryAcquire(1, loadWait);
                         },
                         Qt::DirectConnection);
    }
    // The next list has reached the window's queue and the draw halts.
    bool nextList() { return sent.tryAcquire(1, loadWait); }
    // A large count, such as goOn(1000), lets the rest of the draw run without further halts.
    void goOn(int lists = 1) { go.release(lists); }

private:
    QSemaphore sent;
    QSemaphore go;
    // Receiver for the connection, so it is cut when the HeldDraw goes.
    QObject context;
};

} // namespace

// Lets QFETCH and addColumn carry the simulated-exam type counts.
Q_DECLARE_METATYPE(TypeCounts)

class TestNewTalkExamForm : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { initResources(); }
    void cleanup();

    void form();
    void skinColour();
    void manMachineParts_data();
    void manMachineParts();
    void predictionOrder_data();
    void predictionOrder();
    void predictionNumbering();
    void twoWindowsTakeOnlyTheirOwnLists();
    void simulatedParts_data();
    void simulatedParts();
    void startReturnsBeforeLoading();
    void shortcutsWaitForLoading_data();
    void shortcutsWaitForLoading();
    void cardWaitsForLoading();
    void failedDrawTold();
    void clock_data();
    void clock();
    void clockStopsAtLimit();
    void noQuestion_data();
    void noQuestion();
    void closedWhileLoading();
    void deletedWithListsQueued();
    void leavingQuestionMarksIt_data();
    void leavingQuestionMarksIt();
    void overlayFollowsResize();
    void lastCardNumberReachable();
};

void TestNewTalkExamForm::cleanup()
{
    // Paper dialogs have no parent and outlive their windows.
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (qobject_cast<QDialog *>(widget))
            delete widget;
    }
    // Flushes deferred deletes, so windows that close themselves are gone before the next test
    // opens its Session.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void TestNewTalkExamForm::form()
{
    Session session;
    QVERIFY(session.open(ExamBankSql().text()));
    SqliteClass *store = SqliteClass::instance();
    QVERIFY(!store->isExamWindowOpen());
    QPointer<NewTalkExamForm> window = new NewTalkExamForm;
    // Constructing the window marks an exam window open in the store, before any start call.
    QVERIFY(store->isExamWindowOpen());
    QVERIFY(window->testAttribute(Qt::WA_DeleteOnClose));
    QCOMPARE(window->windowTitle(), QStringLiteral("人机对话"));
    QCOMPARE(window->size(), QSize(1024, 700));
    QCOMPARE(child<QLabel>(window, "label_3")->text(), QStringLiteral("座位号：1"));
    QCOMPARE(child<QLabel>(window, "label_2")->text(),
             QStringLiteral("当前试室：第一试室\t当前场次：第00场\n姓名：测试考生\t性别：男\t准考证号：1001\t报考专业：测试专业"));
    QCOMPARE(child<QLabel>(window, "label_time")->text(), QStringLiteral("考试时间：2：00:00      已用时间：2:03:04"));
    // Before any exam starts, the labels keep their form texts, placeholders included.
    QCOMPARE(child<QLabel>(window, "label_question_count")->text(), QStringLiteral("试题总数：%1题      已答：%2题"));
    QCOMPARE(child<QProgressBar>(window, "progress_time")->value(), 0);
    QVERIFY(child<ScrollAreaCellForm>(window, "widget_cellform"));

    const QList<QPair<QString, QString>> shortcuts{{"btn_last", "Left"}, {"btn_next", "Right"},
                                                   {"pushButton", "2"}, {"pushButton_2", "3"}, {"btn_submit", "4"}};
    for (const auto &entry : shortcuts) {
        auto *button = child<QPushButton>(window, entry.first.toLatin1().constData());
        QCOMPARE(button->shortcut(), QKeySequence(entry.second));
        QCOMPARE(button->focusPolicy(), Qt::NoFocus);
        QVERIFY(button->text().isEmpty());
        // Every shortcut button has a fixed size, no focus and no text.
        QCOMPARE(button->minimumSize(), button->maximumSize());
    }
    QCOMPARE(child<QPushButton>(window, "btn_last")->minimumSize(), QSize(114, 45));
    QCOMPARE(child<QPushButton>(window, "btn_next")->minimumSize(), QSize(110, 45));

    for (const QSize size : {QSize(1024, 700), QSize(1280, 800)}) {
        window->resize(size);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        // The layout settles after show, so the fixed card width is polled at both window sizes.
        QTRY_COMPARE_WITH_TIMEOUT(child<QWidget>(window, "cardWidget")->width(), 280, 20000);
        QCOMPARE(child<QWidget>(window, "widget_3")->height(), 70);
        QCOMPARE(child<QWidget>(window, "progressWidget")->height(), 70);
        QVERIFY(child<QWidget>(window, "widget_2")->height() <= 100);
        auto *seat = child<QLabel>(window, "label_3");
        QVERIFY(seat->fontMetrics().horizontalAdvance(seat->text()) <= seat->width());
    }
    window->close();
    // Closing clears the open flag at once; deletion comes later through WA_DeleteOnClose.
    QVERIFY(!store->isExamWindowOpen());
    QTRY_VERIFY_WITH_TIMEOUT(window.isNull(), 20000);
}

void TestNewTalkExamForm::skinColour()
{
    Session session;
    QVERIFY(session.open(ExamBankSql().text()));
    NewTalkExamForm window;
    window.setSkinColor(QStringLiteral("98,166,34,255"));
    // The question view stays white whatever the skin colour.
    QCOMPARE(child<ScrollAreaCellForm>(&window, "widget_cellform")->styleSheet(),
             QStringLiteral("background-color:rgb(255,255,255,255)"));
}

void TestNewTalkExamForm::manMachineParts_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<int>("paperType");
    QTest::addColumn<QStringList>("titles");
    QTest::addColumn<QList<int>>("counts");
    QTest::addColumn<QString>("limit");
    QTest::addColumn<int>("seconds");

    const QList<int> tenGroupsOfThree = repeat(10, 3);
    // Each paper draws from this bank: seventy type-1 and thirty type-6 questions, plus groups of
    // types 3, 4 and 7.
    const QString plenty = ExamBankSql()
                               .singles(1, 70)
                               .singles(6, 30)
                               .groups(3, repeat(10, 2))
                               .groups(4, tenGroupsOfThree)
                               .groups(7, repeat(12, 2))
                               .text();
    QTest::newRow("paper 0") << plenty << 0 << QStringList{"多选题(X型题)", "案例分析题(A4型题)"}
                             << QList<int>{25, 24} << "02:00:00" << 7200;
    // Parts take whole groups. Paper 1's case part is seven groups of three = 21 questions, and
    // paper 0's is eight groups of three = 24.
    QTest::newRow("paper 1") << plenty << 1
                             << QStringList{"单项选择题(A1型题)", "多选题(X型题)", "案例分析题(A4型题)"}
                             << QList<int>{25, 15, 21} << "02:00:00" << 7200;
    // Paper 2 runs for 1:30:00 = 5400 s; its matching part is ten groups of two = 20 questions.
    QTest::newRow("paper 2") << plenty << 2
                             << QStringList{"单项选择题(A1型题)", "配伍题(B1型题)", "案例分析题(A4型题)"}
                             << QList<int>{60, 20, 24} << "01:30:00" << 5400;
    // A short bank gives up everything it has; with no type-4 group, the type-3 groups (3 + 1 = 4
    // questions) form the case part.
    QTest::newRow("fewer, no A4 group") << ExamBankSql().singles(1, 5).singles(6, 3).groups(3, {3, 1}).text() << 1
                                        << QStringList{"单项选择题(A1型题)", "多选题(X型题)", "案例分析题(A3型题)"}
                                        << QList<int>{5, 3, 4} << "02:00:00" << 7200;
    // No type-6 questions, so the X part is left out rather than shown empty.
    QTest::newRow("empty part dropped") << ExamBankSql().singles(1, 30).groups(4, {2, 2}).text() << 1
                                        << QStringList{"单项选择题(A1型题)", "案例分析题(A4型题)"}
                                        << QList<int>{25, 4} << "02:00:00" << 7200;
    QTest::newRow("type without record")
        << ExamBankSql().singles(6, 2).groups(4, {2}).raw("DELETE FROM tQueType WHERE queTypeId = 6;").text() << 0
        << QStringList{"多选题()", "案例分析题(A4型题)"} << QList<int>{2, 2} << "02:00:00" << 7200;
}

void TestNewTalkExamForm::manMachineParts()
{
    QFETCH(QString, sql);
    QFETCH(int, paperType);
    QFETCH(QStringList, titles);
    QFETCH(QList<int>, counts);
    QFETCH(QString, limit);
    QFETCH(int, seconds);

    Session session;
    QVERIFY(session.open(sql));
    QPointer<NewTalkExamForm> window = new NewTalkExamForm;
    // With the clock held, the elapsed time stays at 00:00:00 for the label check.
    heldClock(window);
    window->show();
    window->startManMachineExam(paperType);
    QTRY_VERIFY_WITH_TIMEOUT(loaded(window), loadWait);

    QCOMPARE(window->windowTitle(), QStringLiteral("人机对话"));
    QCOMPARE(::titles(window), titles);
    QCOMPARE(questionCounts(window), counts);
    int total = 0;
    for (int count : counts)
        total += count;
    QCOMPARE(child<QLabel>(window, "label_question_count")->text(),
             QStringLiteral("试题总数：%1题      已答：0题").arg(total));
    // The answered-count bar runs up to the paper's total question count.
    QCOMPARE(child<QProgressBar>(window, "progress_question_count")->maximum(), total);
    QCOMPARE(child<QLabel>(window, "label_time")->text(), clockText(limit, "00:00:00"));
    QCOMPARE(child<QProgressBar>(window, "progress_time")->maximum(), seconds);

    // The paper dialog names the kept parts; the first question is shown.
    const QList<QuestionTypeTipDialog *> dialogs = paperDialogs();
    QCOMPARE(dialogs.size(), 1);
    QStringList lines;
    for (int i = 0; i < titles.size(); ++i)
        lines << QStringLiteral("第%1部分：%2").arg(i + 1).arg(titles.at(i));
    // One line per kept part, numbered from 1 and joined with CRLF.
    QCOMPARE(dialogs.first()->findChild<QLabel *>(QStringLiteral("content"))->text(), lines.join("\r\n"));
    // State 1 marks the question on show, as leavingQuestionMarksIt also checks.
    QCOMPARE(buttons(sections(window).first()).first()->state(), 1);
    delete window;
}

void TestNewTalkExamForm::predictionOrder_data()
{
    QTest::addColumn<QList<int>>("types");
    QTest::addColumn<QStringList>("titles");

    QTest::newRow("1,3,4,7") << QList<int>{1, 3, 4, 7} << QStringList{"A1型题", "B1型题", "A3型题", "A4型题"};
    QTest::newRow("3,6,7") << QList<int>{3, 6, 7} << QStringList{"B1型题", "X型题", "A3型题"};
    QTest::newRow("3,4") << QList<int>{3, 4} << QStringList{"A4型题", "A3型题"};
    QTest::newRow("1,3,4") << QList<int>{1, 3, 4} << QStringList{"A1型题", "A4型题", "A3型题"};
    QTest::newRow("1,2,6") << QList<int>{1, 2, 6} << QStringList{"A1型题", "A2型题", "X型题"};
}

void TestNewTalkExamForm::predictionOrder()
{
    QFETCH(QList<int>, types);
    QFETCH(QStringList, titles);

    ExamBankSql sql;
    sql.paper(1);
    for (int type : types)
        sql.paperGroups(1, type, {1});
    Session session;
    QVERIFY(session.open(sql.text()));
    QPointer<NewTalkExamForm> window = new NewTalkExamForm;
    window->show();
    window->startPredictionPaper(1, 2);
    QCOMPARE(window->windowTitle(), QStringLiteral("押题版"));
    // The titles are right at start and again after loading, so the parts are laid out in their
    // final order before any list arrives.
    QCOMPARE(::titles(window), titles);
    QTRY_VERIFY_WITH_TIMEOUT(loaded(window), loadWait);
    QCOMPARE(::titles(window), titles);
    delete window;
}

void TestNewTalkExamForm::predictionNumbering()
{
    Session session;
    // Three single-question groups of type 1 and type-7 groups of 2, 1 and 10 questions.
    QVERIFY(session.open(ExamBankSql().paper(1).paperGroups(1, 1, {1, 1, 1}).paperGroups(1, 7, {2, 1, 10}).text()));
    QPointer<NewTalkExamForm> window = new NewTalkExamForm;
    window->show();
    window->startPredictionPaper(1, 2);
    QTRY_VERIFY_WITH_TIMEOUT(loaded(window), loadWait);

    const QList<NewTalkExamCell *> parts = sections(window);
    QCOMPARE(parts.size(), 2);
    QCOMPARE(numberTexts(parts.at(0)), (QStringList{"1", "2", "3"}));
    // Each group takes the next number with sub-numbers for its questions: groups 4, 5 and 6 give
    // 4.1 and 4.2, then 5.1, then 6.1 to 6.10.
    QStringList expected{"4.1", "4.2", "5.1"};
    for (int k = 1; k <= 10; ++k)
        expected << QStringLiteral("6.%1").arg(k);
    QCOMPARE(numberTexts(parts.at(1)), expected);

    // The ids start at 0 again in the second part; a click sends the part index.
    QSignalSpy clicks(parts.at(1), &NewTalkExamCell::sendNewTalkExam);
    const QList<LabelForm *> second = buttons(parts.at(1));
    for (LabelForm *button : second)
        button->click();
    QCOMPARE(clicks.size(), expected.size());
    for (int k = 0; k < clicks.size(); ++k) {
        // The first argument is the part index, 1 for the second part.
        QCOMPARE(clicks.at(k).at(0).toInt(), 1);
        // The second argument is the button's index within its own part.
        QCOMPARE(clicks.at(k).at(1).toInt(), k);
    }
    delete window;
}

void TestNewTalkExamForm::twoWindowsTakeOnlyTheirOwnLists()
{
    Session session;
    QVERIFY(session.open(ExamBankSql().paper(1).paperGroups(1, 1, {1, 1, 1}).paper(2).paperGroups(2, 1, {1, 1}).text()));
    // As after a close: the old window still lives while the next one loads.
    QPointer<NewTalkExamForm> first = new NewTalkExamForm;
    QPointer<NewTalkExamForm> second = new NewTalkExamForm;
    first->startPredictionPaper(1, 2);
    second->startPredictionPaper(2, 2);
    // Both windows load from the same store signal, yet each ends with its own paper's count,
    // three and two.
    QTRY_VERIFY_WITH_TIMEOUT(loaded(first) && loaded(second), loadWait);
    QCOMPARE(numberTexts(sections(first).value(0)), (QStringList{"1", "2", "3"}));
    QCOMPARE(numberTexts(sections(second).value(0)), (QStringList{"1", "2"}));
    delete first;
    delete second;
}

void TestNewTalkExamForm::simulatedParts_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<TypeCounts>("chosen");
    QTest::addColumn<QStringList>("titles");
    QTest::addColumn<QList<int>>("counts");
    QTest::addColumn<QStringList>("numbers");

    const QString bank = ExamBankSql().singles(1, 10).groups(3, {2, 3}).singles(6, 4, 2).singles(11, 3).text();
    // A chosen count of 2 for type 3 takes both groups, 2 + 3 = 5 questions; the first part's
    // buttons read 1 to 3.
    QTest::newRow("types in order") << bank << TypeCounts{{1, 3}, {3, 2}} << QStringList{"第1类", "第3类"}
                                    << QList<int>{3, 5} << QStringList{"1", "2", "3"};
    // Type 7 has no questions and type 1 asks for none, so only type 11's part remains.
    QTest::newRow("absent type and zero count left out")
        << bank << TypeCounts{{7, 2}, {1, 0}, {11, 2}} << QStringList{"第11类"} << QList<int>{2}
        << QStringList{"1", "2"};
    QTest::newRow("unticked chapter part dropped at the end")
        << bank << TypeCounts{{6, 2}, {1, 2}} << QStringList{"第1类"} << QList<int>{2} << QStringList{"1", "2"};
}

void TestNewTalkExamForm::simulatedParts()
{
    QFETCH(QString, sql);
    QFETCH(TypeCounts, chosen);
    QFETCH(QStringList, titles);
    QFETCH(QList<int>, counts);
    QFETCH(QStringList, numbers);

    Session session;
    QVERIFY(session.open(sql));
    QPointer<NewTalkExamForm> window = new NewTalkExamForm;
    heldClock(window);
    window->show();
    start(window, 1, 0, chosen);
    // The title is set at start, before any list arrives.
    QCOMPARE(window->windowTitle(), QStringLiteral("模拟考场"));
    QTRY_VERIFY_WITH_TIMEOUT(loaded(window), loadWait);
    QCOMPARE(::titles(window), titles);
    QCOMPARE(questionCounts(window), counts);
    QCOMPARE(numberTexts(sections(window).first()), numbers);
    QCOMPARE(child<QLabel>(window, "label_time")->text(), clockText("02:00:00", "00:00:00"));
    delete window;
}

void TestNewTalkExamForm::startReturnsBeforeLoading()
{
    Session session;
    QVERIFY(session.open(ExamBankSql().singles(1, 70).singles(6, 20).groups(4, repeat(9, 2)).text()));
    QPointer<NewTalkExamForm> window = new NewTalkExamForm;
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    window->startManMachineExam(1);
    // The overlay is up, covering the whole window, as soon as start returns.
    QVERIFY(overlay(window)->isVisible());
    QCOMPARE(overlay(window)->geometry(), window->rect());
    // The parts are laid out with no questions yet, and no paper dialog shows before loading ends.
    QCOMPARE(questionCounts(window), (QList<int>{0, 0, 0}));
    QVERIFY(paperDialogs().isEmpty());
    QTRY_VERIFY_WITH_TIMEOUT(loaded(window), loadWait);
    // Nine groups of two allow seven, 14 questions, for the case part.
    QCOMPARE(questionCounts(window), (QList<int>{25, 15, 14}));
    delete window;
}

void TestNewTalkExamForm::shortcutsWaitForLoading_data()
{
    QTest::addColumn<int>("key");
    QTest::newRow("Left") << int(Qt::Key_Left);
    QTest::newRow("Right") << int(Qt::Key_Right);
    QTest::newRow("2") << int(Qt::Key_2);
    QTest::newRow("3") << int(Qt::Key_3);
    QTest::newRow("4") << int(Qt::Key_4);
}

void TestNewTalkExamForm::shortcutsWaitForLoading()
{
    QFETCH(int, key);
    Session session;
    QVERIFY(session.open(ExamBankSql().singles(1, 70).singles(6, 20).groups(4, repeat(9, 2)).text()));
    // Made before start, so the first list halts the worker.
    HeldDraw draw;
    QPointer<NewTalkExamForm> window = new NewTalkExamForm;
    window->show();
    QVERIFY(QTest::qWaitForWindowActive(window));
    // Windows visible before the key press, so any dialog it opens can be told apart.
    const QSet<QWidget *> before = DialogAnswerer::visibleWindows();
    window->startManMachineExam(1);
    QVERIFY(draw.nextList());
    // Before loading ends there is no part to move in, submit or describe.
    QTest::keyClick(window, Qt::Key(key));
    // A shortcut clicks its button once the press has shown, a moment later.
    const QList<QPushButton *> all = window->findChildren<QPushButton *>();
    const auto pressed = std::find_if(all.cbegin(), all.cend(),
                                      [key](QPushButton *button) { return button->shortcut() == QKeySequence(key); });
    QVERIFY(pressed != all.cend());
    QTRY_VERIFY_WITH_TIMEOUT(!(*pressed)->isDown(), 20000);
    QVERIFY(DialogAnswerer::newWindow(before) == nullptr);
    // The key also starts no child process.
    QVERIFY(window->findChild<QProcess *>() == nullptr);
    // Lets the rest of the draw run.
    draw.goOn(1000);
    QTRY_VERIFY_WITH_TIMEOUT(loaded(window), loadWait);
    delete window;
}

void TestNewTalkExamForm::cardWaitsForLoading()
{
    // Paper 2: the matching part arrives one group at a time. The draw is
    // held after each list, so that the card can be used in the middle.
    Session session;
    QVERIFY(session.open(ExamBankSql().singles(1, 60).groups(7, repeat(10, 2)).groups(4, repeat(8, 3)).text()));
    HeldDraw draw;
    QPointer<NewTalkExamForm> window = new NewTalkExamForm;
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    window->startManMachineExam(2);
    // List by list up to the first matching group; each list reaches the
    // window's queue before the worker halts.
    for (;;) {
        QVERIFY(draw.nextList());
        QCoreApplication::processEvents();
        if (questionCounts(window).value(1) > 0)
            break;
        draw.goOn();
    }
    // Sixty single questions and the first matching group of two have arrived; the case part is
    // still empty.
    QCOMPARE(questionCounts(window), (QList<int>{60, 2, 0}));

    // The overlay keeps the mouse away; the keyboard reaches a card button.
    auto *press = buttons(sections(window).first()).at(4)->findChild<QPushButton *>();
    press->setFocus();
    QTest::keyClick(press, Qt::Key_Space);
    QApplication::processEvents();
    // No button becomes current while loading.
    for (NewTalkExamCell *section : sections(window)) {
        for (LabelForm *button : buttons(section))
            QCOMPARE(button->state(), 0);
    }

    draw.goOn(1000);
    QTRY_VERIFY_WITH_TIMEOUT(loaded(window), loadWait);
    // The matching part ends with ten groups of two and the case part with eight groups of three.
    QCOMPARE(questionCounts(window), (QList<int>{60, 20, 24}));
    // Every button asks for its own question of its own part.
    const QList<NewTalkExamCell *> parts = sections(window);
    for (int i = 0; i < parts.size(); ++i) {
        QSignalSpy clicks(parts.at(i), &NewTalkExamCell::sendNewTalkExam);
        const QList<LabelForm *> card = buttons(parts.at(i));
        for (LabelForm *button : card)
            button->click();
        QCOMPARE(clicks.size(), card.size());
        for (int k = 0; k < clicks.size(); ++k) {
            QCOMPARE(clicks.at(k).at(0).toInt(), i);
            QCOMPARE(clicks.at(k).at(1).toInt(), k);
        }
    }
    delete window;
}

// The draw of a later part fails after the first part came: the user
// hears why, no part of the paper runs as if it were all of it, and the
// window goes once the notice is read.
void TestNewTalkExamForm::failedDrawTold()
{
    // Options of the type-1 questions cannot be read: that draw fails and
    // ends the job after the X part arrived.
    const QString poison = QStringLiteral(
        "ALTER TABLE tQueOpt RENAME TO tQueOptRows;\n"
        "CREATE VIEW tQueOpt AS SELECT optId, optName, optText, queId FROM tQueOptRows WHERE "
        "abs(CASE WHEN queId IN (SELECT q.queId FROM tQue q JOIN tCateList l ON q.cateListId = l.cateListId "
        "WHERE l.queTypeId = 1) THEN -9223372036854775808 ELSE 0 END) >= 0;");
    Session session;
    // abs() of the smallest 64-bit integer raises an integer overflow in SQLite. Any option row of
    // a type-1 question therefore fails the view, while other rows pass the >= 0 test.
    QVERIFY(session.open(ExamBankSql().singles(6, 2).singles(1, 3).raw(poison).text()));
    // Captures log output, so the store's SQLite error text can be checked.
    LogCapture log;
    QPointer<NewTalkExamForm> window = new NewTalkExamForm;
    // The worker sets its error text after it has sent the result: hold it
    // there a moment, so that a window reading the text too early misses it.
    QObject context;
    std::atomic_bool held{false};
    connect(SqliteClass::instance(), &SqliteClass::sendTalkQuesion, &context,
            [&held](int, QList<MainQuestion *>) {
                // The lambda runs on the worker. held makes only the first list add the delay, so
                // later lists are not slowed.
                auto *worker = qobject_cast<DataToUiThreadClass *>(QThread::currentThread());
                if (worker && !held.exchange(true))
                    connect(worker, &DataToUiThreadClass::sendTalkError, worker, [](int) { QThread::msleep(300); },
                            Qt::DirectConnection);
            },
            Qt::DirectConnection);
    window->show();
    // Type 6 is drawn first and arrives; the type-1 draw then fails.
    start(window, 1, 0, {{6, 5}, {1, 2}});
    QTRY_COMPARE_WITH_TIMEOUT(shownNotice(), bankDamagedText(), loadWait);
    QVERIFY2(log.contains(QStringLiteral("integer overflow")), qPrintable(log.lines().join('\n')));
    // No empty paper and no clock behind it.
    QVERIFY(window->isHidden());
    QVERIFY(paperDialogs().isEmpty());
    // The clock never started, although one part had come.
    QVERIFY(!child<QTimer>(window, "clock")->isActive());
    // Confirming the notice lets the window go.
    QTest::mouseClick(shownNoticeBox()->findChild<QPushButton *>(QStringLiteral("pushButton_save")), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(window.isNull(), loadWait);
    QVERIFY(!SqliteClass::instance()->isExamWindowOpen());
}

void TestNewTalkExamForm::clock_data()
{
    QTest::addColumn<int>("paperType");
    QTest::addColumn<int>("ticks");
    QTest::addColumn<QString>("text");

    QTest::newRow("1") << 1 << 1 << clockText("02:00:00", "00:00:01");
    QTest::newRow("59") << 1 << 59 << clockText("02:00:00", "00:00:59");
    QTest::newRow("60") << 1 << 60 << clockText("02:00:00", "00:01:00");
    QTest::newRow("3599") << 1 << 3599 << clockText("02:00:00", "00:59:59");
    QTest::newRow("3600") << 1 << 3600 << clockText("02:00:00", "01:00:00");
    QTest::newRow("paper 2, 61") << 2 << 61 << clockText("01:30:00", "00:01:01");
    // 3661 ticks are 1 h 1 min 1 s, shown as 01:01:01 against the 1:30:00 limit.
    QTest::newRow("paper 2, 3661") << 2 << 3661 << clockText("01:30:00", "01:01:01");
}

void TestNewTalkExamForm::clock()
{
    QFETCH(int, paperType);
    QFETCH(int, ticks);
    QFETCH(QString, text);

    Session session;
    QVERIFY(session.open(ExamBankSql().singles(1, 3).text()));
    QPointer<NewTalkExamForm> window = new NewTalkExamForm;
    QTimer *clock = heldClock(window);
    window->show();
    window->startManMachineExam(paperType);
    QTRY_VERIFY_WITH_TIMEOUT(loaded(window), loadWait);
    // The clock runs from the end of loading, a tick a second.
    QVERIFY(clock->isActive());
    QCOMPARE(clock->interval(), 1000);
    auto *bar = child<QProgressBar>(window, "progress_time");
    QCOMPARE(bar->maximum(), paperType == 2 ? 5400 : 7200);
    for (int i = 0; i < ticks; ++i)
        window->receiveTimeOut();
    auto *label = child<QLabel>(window, "label_time");
    QCOMPARE(label->text(), text);
    QCOMPARE(bar->value(), ticks);
    // The label keeps its fixed geometry: the clock must fit it whole.
    QVERIFY(label->fontMetrics().horizontalAdvance(text) <= label->width());
    delete window;
}

void TestNewTalkExamForm::clockStopsAtLimit()
{
    Session session;
    QVERIFY(session.open(ExamBankSql().singles(1, 3).text()));
    QPointer<NewTalkExamForm> window = new NewTalkExamForm;
    window->show();
    window->startManMachineExam(2);
    QTRY_VERIFY_WITH_TIMEOUT(loaded(window), loadWait);
    auto *label = child<QLabel>(window, "label_time");
    auto *bar = child<QProgressBar>(window, "progress_time");
    // The clock's own ticks move it; the rest up to the limit are the test's.
    QTRY_VERIFY_WITH_TIMEOUT(bar->value() > 0, 20000);
    QTimer *clock = heldClock(window);
    for (int i = bar->value(); i < 5400; ++i)
        window->receiveTimeOut();
    QCOMPARE(label->text(), clockText("01:30:00", "01:30:00"));
    QCOMPARE(bar->value(), 5400);
    // The limit ends the clock for good.
    QVERIFY(!clock->isActive());
    // Ticks after the limit change neither the label nor the bar.
    window->receiveTimeOut();
    window->receiveTimeOut();
    QCOMPARE(label->text(), clockText("01:30:00", "01:30:00"));
    QCOMPARE(bar->value(), 5400);
    delete window;
}

void TestNewTalkExamForm::noQuestion_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<int>("mode");
    QTest::addColumn<TypeCounts>("chosen");

    QTest::newRow("man-machine, empty bank") << ExamBankSql().text() << 0 << TypeCounts{};
    // Every type-1 question sits in chapters that are not ticked, so the draw finds nothing.
    QTest::newRow("simulated, unticked chapters") << ExamBankSql().singles(1, 5, 2).text() << 1
                                                  << TypeCounts{{1, 3}};
    QTest::newRow("simulated, nothing chosen") << ExamBankSql().singles(1, 5).text() << 1 << TypeCounts{{1, 0}};
    QTest::newRow("prediction paper without questions") << ExamBankSql().paper(1).text() << 2 << TypeCounts{};
}

void TestNewTalkExamForm::noQuestion()
{
    QFETCH(QString, sql);
    QFETCH(int, mode);
    QFETCH(TypeCounts, chosen);

    Session session;
    QVERIFY(session.open(sql));
    QPointer<NewTalkExamForm> window = new NewTalkExamForm;
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    // Made once the window is up, so that the box is the one new window.
    QString message;
    DialogAnswerer answerer([&](QWidget *dialog) {
        if (auto *label = dialog->findChild<QLabel *>(QStringLiteral("label_message")))
            message = label->text();
        QVERIFY(qobject_cast<MyMessageBox *>(dialog));
        // Answers the message box with its confirm button, noting the message first.
        DialogAnswerer::clickButton(dialog, QStringLiteral("pushButton_save"));
    }, loadWait);
    // Only the man-machine mode uses the paper type 1 given here.
    start(window, mode, 1, chosen);
    QVERIFY(answerer.wait(loadWait));
    QCOMPARE(message, QStringLiteral("没有您想要的题,请到模拟考场重新勾选."));
    // After the message the window deletes itself and frees the exam-window flag.
    QTRY_VERIFY_WITH_TIMEOUT(window.isNull(), 20000);
    QVERIFY(!SqliteClass::instance()->isExamWindowOpen());
    // The paper dialog belongs to papers with questions only.
    QVERIFY(paperDialogs().isEmpty());
}

void TestNewTalkExamForm::closedWhileLoading()
{
    Session session;
    QVERIFY(session.open(ExamBankSql().singles(1, 70).singles(6, 20).groups(4, repeat(9, 2)).text()));
    QPointer<NewTalkExamForm> window = new NewTalkExamForm;
    window->show();
    window->startManMachineExam(1);
    // Closed while the draw still runs.
    window->close();
    QVERIFY(!SqliteClass::instance()->isExamWindowOpen());
    // The window is deleted while its worker may still be sending lists.
    QTRY_VERIFY_WITH_TIMEOUT(window.isNull(), 20000);

    // A new exam opens at once and loads its whole paper.
    QPointer<NewTalkExamForm> next = new NewTalkExamForm;
    QVERIFY(SqliteClass::instance()->isExamWindowOpen());
    next->show();
    next->startManMachineExam(1);
    QTRY_VERIFY_WITH_TIMEOUT(loaded(next), loadWait);
    QCOMPARE(questionCounts(next), (QList<int>{25, 15, 14}));
    delete next;
    QVERIFY(!SqliteClass::instance()->isExamWindowOpen());
}

void TestNewTalkExamForm::deletedWithListsQueued()
{
    // Lists already queued to a window when it goes are freed with it (the
    // sanitizer build reports them otherwise).
    Session session;
    QVERIFY(session.open(ExamBankSql().singles(1, 70).singles(6, 20).groups(4, repeat(9, 2)).text()));
    QSemaphore emitted;
    QObject context;
    connect(SqliteClass::instance(), &SqliteClass::sendTalkQuesion, &context,
            [&emitted](int, QList<MainQuestion *>) { emitted.release(); }, Qt::DirectConnection);
    auto *window = new NewTalkExamForm;
    window->startManMachineExam(1);
    // The main thread is blocked here, so these ten lists are still queued, undelivered, when the
    // window is deleted.
    QVERIFY(emitted.tryAcquire(10, loadWait));
    delete window;
    QVERIFY(!SqliteClass::instance()->isExamWindowOpen());
}

void TestNewTalkExamForm::leavingQuestionMarksIt_data()
{
    QTest::addColumn<bool>("answer");
    QTest::addColumn<int>("leftState");
    QTest::newRow("answered") << true << 2;
    QTest::newRow("not answered") << false << 0;
}

void TestNewTalkExamForm::leavingQuestionMarksIt()
{
    QFETCH(bool, answer);
    QFETCH(int, leftState);

    Session session;
    QVERIFY(session.open(ExamBankSql().singles(11, 3).text()));
    QPointer<NewTalkExamForm> window = new NewTalkExamForm;
    window->show();
    start(window, 1, 0, {{11, 3}});
    QTRY_VERIFY_WITH_TIMEOUT(loaded(window), loadWait);
    // The paper dialogs are closed, so the window takes the clicks.
    for (QuestionTypeTipDialog *dialog : paperDialogs())
        dialog->close();
    QVERIFY(QTest::qWaitForWindowExposed(window));

    auto *view = child<ScrollAreaCellForm>(window, "widget_cellform");
    if (answer) {
        QRadioButton *option = nullptr;
        const auto findOption = [&] {
            // Picks the last visible option button in the question view.
            for (QRadioButton *candidate : view->findChildren<QRadioButton *>(QStringLiteral("radioButton"))) {
                if (candidate->isVisible())
                    option = candidate;
            }
            return option != nullptr;
        };
        QTRY_VERIFY_WITH_TIMEOUT(findOption(), loadWait);
        // Clicks at x = 8, on the button's indicator.
        QTest::mouseClick(option, Qt::LeftButton, Qt::NoModifier, QPoint(8, option->height() / 2));
        QVERIFY(view->answerState() != 0);
    }
    const QList<LabelForm *> card = buttons(sections(window).first());
    QCOMPARE(card.at(0)->state(), 1);
    card.at(2)->click();
    // Leaving question 0 marks it 2 when it was answered, and 0 otherwise.
    QCOMPARE(card.at(0)->state(), leftState);
    QCOMPARE(card.at(2)->state(), 1);
    card.at(1)->click();
    // Question 2 is left unanswered and so returns to 0.
    QCOMPARE(card.at(2)->state(), 0);
    QCOMPARE(card.at(1)->state(), 1);
    delete window;
}

void TestNewTalkExamForm::overlayFollowsResize()
{
    Session session;
    QVERIFY(session.open(ExamBankSql().singles(1, 70).singles(6, 20).groups(4, repeat(9, 2)).text()));
    QPointer<NewTalkExamForm> window = new NewTalkExamForm;
    window->show();
    window->startManMachineExam(1);
    window->resize(1280, 800);
    // The overlay follows a resize while it is up.
    QCOMPARE(overlay(window)->geometry(), QRect(0, 0, 1280, 800));
    QTRY_VERIFY_WITH_TIMEOUT(loaded(window), loadWait);
    window->resize(1100, 720);
    // After loading, the hidden overlay still takes the new size.
    QCOMPARE(overlay(window)->geometry(), QRect(0, 0, 1100, 720));
    delete window;
}

// On a small screen (1366 x 768 at 125 %, where the window manager gives the
// window 1093 x 587) the card's last number shows, or a turn of the wheel
// over the card brings it into view. Run at the scales 1 and 1.25.
void TestNewTalkExamForm::lastCardNumberReachable()
{
    // The program's own faces, which decide the heights of the card's headers.
    ChineseDesktop::apply();
    // The application font is set before any widget is made, so the card headers take their
    // heights from it.
    QApplication::setFont(QFont(QStringLiteral("微软雅黑"), 10));
    Session session;
    QVERIFY(session.open(ExamBankSql()
                             .singles(1, 20)
                             .singles(2, 10)
                             .groups(4, repeat(2, 3))
                             .singles(6, 5)
                             .groups(7, repeat(3, 3))
                             .groups(3, repeat(2, 3))
                             .text()));
    // Gone before the store, whatever the outcome.
    const std::unique_ptr<NewTalkExamForm> window(new NewTalkExamForm);
    // Off, because unique_ptr owns the window and must be the only one to delete it.
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    heldClock(window.get());
    window->resize(1093, 587);
    window->show();
    // Numbers count singles and groups: 20 + 10 + 2 groups + 5 + 3 groups + 2 groups = 42. The
    // last group's third question therefore reads 42.3.
    start(window.get(), 1, 0, {{1, 20}, {2, 10}, {4, 2}, {6, 5}, {7, 3}, {3, 2}});
    QTRY_VERIFY_WITH_TIMEOUT(loaded(window.get()), loadWait);
    for (QuestionTypeTipDialog *dialog : paperDialogs())
        dialog->close();
    QApplication::processEvents();
    LabelForm *last = buttons(sections(window.get()).last()).last();
    QCOMPARE(last->text(), QStringLiteral("42.3"));
    QWidget *view = child<QWidget>(window.get(), "cardWidget")->findChild<QScrollArea *>()->viewport();
    const auto shown = [&] { return view->rect().contains(QRect(last->mapTo(view, QPoint(0, 0)), last->size())); };
    // Up to 40 wheel notches down over the card, stopping as soon as the button lies wholly inside
    // the viewport.
    for (int notch = 0; notch < 40 && !shown(); ++notch)
        sendWheel(view, -1);
    // A failure reports the button's y position against the card's height.
    QVERIFY2(shown(), qPrintable(QStringLiteral("%1 at %2 in a card %3 high")
                                     .arg(last->text())
                                     .arg(last->mapTo(view, QPoint(0, 0)).y())
                                     .arg(view->height())));
}

QTEST_MAIN(TestNewTalkExamForm)
#include "tst_newtalkexamform.moc"
