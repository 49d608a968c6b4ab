// On a screen smaller than the windows' design size of 1024 x 700 but wide
// enough for the main window's widest page (901 pixels), every window of a
// user's round, from the start to the three kinds of exam and the
// memorisation listing, lies with its whole frame inside the screen's
// available area. The test platform's screen is 800 x 600; scaled by 0.875
// it is 914 x 686 (shorter and narrower), by 0.8 1000 x 750 (narrower).
#include "MainWidget.h"

#include "ChineseDesktop.h"
#include "ChoiceDialog.h"
#include "FixtureBank.h"
#include "LeftWindows.h"
#include "LocalWebService.h"
#include "NavigationForm.h"
#include "NewTalkExamForm.h"
#include "PaperDriving.h"
#include "PageDriving.h"
#include "QuestionTypeTipDialog.h"
#include "QuestionTypeTipDialog3.h"
#include "QuestionTypeTipDialog4.h"
#include "QuickBackQuestions.h"
#include "QuickBackQuestionsCell.h"
#include "RadioExamForm.h"
#include "Resources.h"
#include "SimulatedExaminatinWidget.h"
#include "SqliteClass.h"
#include "TalkLoginDialog.h"
#include "TalkWelcomeDialog.h"
#include "TalkWidget.h"
#include "TempWorkDir.h"
#include "ViewReport.h"
#include "WaitingForm.h"
#include "WelcomeWidget.h"
#include "YaTiCell.h"
#include "YaTiWidget.h"
#include "YtRadioExamForm.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QtTest>

#include <memory>

namespace {

// Longest wait, in milliseconds, for a window to show through shown() and for the simulated exam's
// waiting form to hide.
const int loadWait = 60000;

// Formats a rectangle as position then size, e.g. QRect(10, 20, 800, 600) gives "10,20 800x600".
QString describe(const QRect &rect)
{
    return QStringLiteral("%1,%2 %3x%4").arg(rect.x()).arg(rect.y()).arg(rect.width()).arg(rect.height());
}

// The shown windows whose frame reaches past the available area (a window
// maximised on showing takes the area a moment later). A device
// pixel may count as one more logical one at a scale that does not divide it.
QString outside()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    // At ratio 1 there is no slack; at 0.875, 800 device pixels make about 914.3 logical ones, so
    // the area reads 914 wide while a window on its edge may reach 915.
    const int rounding = screen->devicePixelRatio() == 1.0 ? 0 : 1;
    const QRect area = screen->availableGeometry().adjusted(0, 0, rounding, rounding);
    QStringList found;
    // Every visible top-level window is checked, dialogs and exam forms as well as the main
    // window; hidden ones are skipped.
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (window->isVisible() && !area.contains(window->frameGeometry()))
            found << QStringLiteral("%1 at %2").arg(QString::fromLatin1(window->metaObject()->className()),
                                                   describe(window->frameGeometry()));
    }
    // Empty means all fit; callers retry until it is empty and print the list when the wait runs
    // out.
    return found.join(QStringLiteral("; "));
}

template<typename T>
bool anyShown()
{
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (qobject_cast<T *>(window) && window->isVisible())
            return true;
    }
    return false;
}

template<typename T>
T *shown()
{
    return shownWindow<T>(loadWait);
}

void click(QWidget *parent, const char *name)
{
    // A failed QVERIFY2 records the button's name, but it returns only from this helper, so the
    // calling test carries on.
    QVERIFY2(clickButton(parent, name), name);
}

// The exam window once its paper has loaded and its description shows.
NewTalkExamForm *loadedExam()
{
    // Needs both the exam form and its description dialog; each wait may take up to loadWait, and
    // null comes back if either is missing.
    NewTalkExamForm *exam = shown<NewTalkExamForm>();
    if (!exam || !shown<QuestionTypeTipDialog>())
        return nullptr;
    return exam;
}

} // namespace

// Each test gets a fresh local service, working folder with a copy of the fixture bank, and
// MainWidget from init, all torn down in cleanup; the bank fixture is opened once for the whole
// run.
class TestSmallScreen : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void start();
    void memorisationListing();
    void simulatedExam();
    void predictionPaper();
    void computerBasedExam();

private:
    // Switches the main window's page by the id receiveButtonSlot takes and returns its first
    // child of type T, or null if there is none.
    template<typename T>
    T *showPage(int id);

    std::unique_ptr<FixtureBank> bank;
    std::unique_ptr<LocalWebService> service;
    std::unique_ptr<TempWorkDir> workDir;
    std::unique_ptr<MainWidget> window;
};

void TestSmallScreen::initTestCase()
{
    initResources();
    ChineseDesktop::apply();
    // Set before any widget exists, so every window lays out with this font.
    QApplication::setFont(QFont(QStringLiteral("微软雅黑"), 10));
    bank = std::make_unique<FixtureBank>();
    QVERIFY2(bank->open(), qPrintable(bank->error()));
    // Guards that the run proves something: the area must be smaller than 1024 x 700 in at least
    // one direction yet 901 or more wide, so the unscaled 800 x 600 fails while a scale such as
    // 0.875 (914 x 686) or 0.8 (1000 x 750) passes.
    const QSize screen = QGuiApplication::primaryScreen()->availableSize();
    QVERIFY(screen.width() < 1024 || screen.height() < 700);
    QVERIFY(screen.width() >= 901);
}

void TestSmallScreen::init()
{
    service = std::make_unique<LocalWebService>();
    QVERIFY(service->listen());
    qputenv("VELMORA_SERVICE_HOST", service->host().toUtf8());
    workDir = std::make_unique<TempWorkDir>(QByteArray("[AppModel]\nmodel=1\n"));
    QVERIFY(QDir().mkpath(QStringLiteral("data")));
    QVERIFY(QFile::copy(bank->filePath(), QStringLiteral("data/MedicalDB.db")));
    window = std::make_unique<MainWidget>();
    QCOMPARE(window->start(), 0);
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    // The navigation bar slides in, and the page area narrows, at the start.
    const auto *bar = window->findChild<NavigationForm *>();
    QVERIFY(bar);
    // Measurements wait, up to 20 s, until the bar rests at x -2, so no window is judged while the
    // bar is still moving.
    QTRY_COMPARE_WITH_TIMEOUT(bar->x(), -2, 20000);
}

void TestSmallScreen::cleanup()
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        // Exam forms are top-level windows of their own, so they are closed explicitly before the
        // main window goes.
        if (qobject_cast<NewTalkExamForm *>(widget))
            widget->close();
    }
    // Runs pending deleteLater requests now, while the main window still exists, rather than on
    // some later pass of the event loop.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    window.reset();
    closeLeftWindows();
    // The database singleton is deleted before the working folder that holds its bank copy is
    // removed.
    delete SqliteClass::instance();
    workDir.reset();
    service.reset();
}

template<typename T>
T *TestSmallScreen::showPage(int id)
{
    window->receiveButtonSlot(id);
    return window->findChild<T *>();
}

void TestSmallScreen::start()
{
    QTRY_VERIFY_WITH_TIMEOUT(!anyShown<WelcomeWidget>(), 20000);
    QTRY_VERIFY2_WITH_TIMEOUT(outside().isEmpty(), qPrintable(outside()), 20000);
}

void TestSmallScreen::memorisationListing()
{
    // Page ids used here: 9 the listing, 5 the simulated exam, 11 the prediction papers, 6 the
    // computer-based exam.
    auto *page = showPage<QuickBackQuestions>(9);
    QVERIFY(page);
    QTreeWidgetItem *section = pagedriving::findItem(*page, QStringLiteral("呼吸系统"));
    QVERIFY(section);
    pagedriving::clickItem(pagedriving::tree(*page), section);
    QVERIFY(pagedriving::finishLoad(*page));
    // The first row of the listing's table holds a cell widget whose pushButton opens the
    // ViewReport window checked next.
    auto *row = qobject_cast<QuickBackQuestionsCell *>(pagedriving::table(*page)->cellWidget(0, 0));
    QVERIFY(row);
    click(row, "pushButton");
    QVERIFY(shown<ViewReport>());
    QTRY_VERIFY2_WITH_TIMEOUT(outside().isEmpty(), qPrintable(outside()), 20000);
}

void TestSmallScreen::simulatedExam()
{
    auto *page = showPage<SimulatedExaminatinWidget>(5);
    QVERIFY(page);
    QVERIFY(QTest::qWaitFor([page] { return page->findChild<WaitingForm *>()->isHidden(); }, loadWait));
    QTableWidget *counts = pagedriving::table(*page);
    // One question for each row of the counts table.
    for (int row = 0; row < counts->rowCount(); ++row)
        qobject_cast<QLineEdit *>(counts->cellWidget(row, 1))->setText(QStringLiteral("1"));
    click(page, "pushButton_startExam");
    NewTalkExamForm *exam = loadedExam();
    QVERIFY(exam);
    QTRY_VERIFY2_WITH_TIMEOUT(outside().isEmpty(), qPrintable(outside()), 20000);
    // The window's own row of buttons and its clock inside too.
    const QRect inside = exam->rect();
    for (const char *name : {"btn_submit", "label_time", "progress_question_count"}) {
        const auto *part = exam->findChild<QWidget *>(QLatin1String(name));
        QVERIFY2(inside.contains(QRect(part->mapTo(exam, QPoint()), part->size())), name);
    }
    QuestionTypeTipDialog *paper = shown<QuestionTypeTipDialog>();
    click(paper, "btn_confirm");
    click(paper, "btn_confirm");
    click(exam, "btn_submit");
    // Submitting opens a confirmation, and confirming it opens the result dialog; both are checked
    // for fit.
    QuestionTypeTipDialog3 *submit = shown<QuestionTypeTipDialog3>();
    QVERIFY(submit);
    QTRY_VERIFY2_WITH_TIMEOUT(outside().isEmpty(), qPrintable(outside()), 20000);
    click(submit, "btn_confirm");
    QVERIFY(shown<QuestionTypeTipDialog4>());
    QTRY_VERIFY2_WITH_TIMEOUT(outside().isEmpty(), qPrintable(outside()), 20000);
}

void TestSmallScreen::predictionPaper()
{
    // The product with two variants of the papers asks which first.
    QCOMPARE(SqliteClass::instance()->updateSysConfig(QStringLiteral("sysTypeGoods"), QStringLiteral("A")), 0);
    auto *page = showPage<YaTiWidget>(11);
    QVERIFY(page);
    // With sysTypeGoods set to A, opening the page brings up the variant chooser without any
    // further click.
    YtRadioExamForm *variant = shown<YtRadioExamForm>();
    QVERIFY(variant);
    QTRY_VERIFY2_WITH_TIMEOUT(outside().isEmpty(), qPrintable(outside()), 20000);
    QTest::mouseClick(variant->findChild<QRadioButton *>(QStringLiteral("radioButton_1")), Qt::LeftButton);
    click(variant, "pushButton_ok");
    ChoiceDialog *confirmation = shown<ChoiceDialog>();
    QVERIFY(confirmation);
    QTRY_VERIFY2_WITH_TIMEOUT(outside().isEmpty(), qPrintable(outside()), 20000);
    confirmation->close();
    // Every paper, for a product without variants.
    QCOMPARE(SqliteClass::instance()->updateSysConfig(QStringLiteral("sysTypeGoods"), QStringLiteral("Z")), 0);
    // The page is rebuilt by hand so it reads the changed setting.
    page->initPage();
    auto *row = qobject_cast<YaTiCell *>(pagedriving::table(*page)->cellWidget(0, 0));
    QVERIFY(row);
    click(row, "pushButton_startquestion");
    QVERIFY(loadedExam());
    QTRY_VERIFY2_WITH_TIMEOUT(outside().isEmpty(), qPrintable(outside()), 20000);
}

void TestSmallScreen::computerBasedExam()
{
    QCOMPARE(SqliteClass::instance()->updateSysConfig(QStringLiteral("sysTypeGoods"), QStringLiteral("A")), 0);
    auto *page = showPage<TalkWidget>(6);
    QVERIFY(page);
    // The path runs welcome, login, then level choice before the exam, each window checked for fit
    // as it shows.
    click(page, "btn_machine");
    TalkWelcomeDialog *welcome = shown<TalkWelcomeDialog>();
    QVERIFY(welcome);
    QTRY_VERIFY2_WITH_TIMEOUT(outside().isEmpty(), qPrintable(outside()), 20000);
    click(welcome, "btn_login");
    TalkLoginDialog *login = shown<TalkLoginDialog>();
    QVERIFY(login);
    QTRY_VERIFY2_WITH_TIMEOUT(outside().isEmpty(), qPrintable(outside()), 20000);
    click(login, "btn_beginmachine");
    RadioExamForm *level = shown<RadioExamForm>();
    QVERIFY(level);
    QTRY_VERIFY2_WITH_TIMEOUT(outside().isEmpty(), qPrintable(outside()), 20000);
    click(level, "pushButton_ok");
    QVERIFY(loadedExam());
    QTRY_VERIFY2_WITH_TIMEOUT(outside().isEmpty(), qPrintable(outside()), 20000);
}

QTEST_MAIN(TestSmallScreen)
#include "tst_smallscreen.moc"
