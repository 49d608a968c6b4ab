// The separate windows the pages open (the exam windows of the three entries,
// the computer-based exam's screens and choices, the memorisation listing)
// open centred on the main window; the exam window's dialogs centred on the
// exam window, wherever the user moved it.
#include "ChoiceDialog.h"
#include "DialogAnswerer.h"
#include "FixtureBank.h"
#include "HelpDialog.h"
#include "NewTalkExamForm.h"
#include "PageDriving.h"
#include "PaperDriving.h"
#include "QuestionTypeTipDialog.h"
#include "QuestionTypeTipDialog2.h"
#include "QuestionTypeTipDialog3.h"
#include "QuestionTypeTipDialog4.h"
#include "QuestionTypeTipDialog5.h"
#include "QuickBackQuestions.h"
#include "QuickBackQuestionsCell.h"
#include "RadioExamForm.h"
#include "SimulatedExaminatinWidget.h"
#include "SqliteClass.h"
#include "TalkLoginDialog.h"
#include "TalkWelcomeDialog.h"
#include "TalkWidget.h"
#include "TempWorkDir.h"
#include "ViewReport.h"
#include "WaitingForm.h"
#include "YaTiCell.h"
#include "YaTiWidget.h"
#include "YtRadioExamForm.h"

#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QtTest>

#include <memory>

namespace {

const QString phrase = QString::fromLatin1(FixtureBank::builtinPhrase());
const QString skin = QStringLiteral("80,153,2,255");
const int loadWait = 60000;

SqliteClass *store()
{
    return SqliteClass::instance();
}

QString describe(const QRect &rect)
{
    return QStringLiteral("%1,%2 %3x%4").arg(rect.x()).arg(rect.y()).arg(rect.width()).arg(rect.height());
}

// Centred on the other window's frame. At this scale a device pixel is two
// logical ones, so a centre may be off by one.
bool centredOn(const QWidget *window, const QWidget *on)
{
    const QPoint a = window->geometry().center();
    const QPoint b = on->frameGeometry().center();
    if (qAbs(a.x() - b.x()) <= 1 && qAbs(a.y() - b.y()) <= 1)
        return true;
    qWarning().noquote() << window->metaObject()->className() << describe(window->geometry()) << "over"
                         << on->metaObject()->className() << describe(on->frameGeometry());
    return false;
}

template<typename T>
T *shownOne()
{
    return shownWindow<T>(loadWait);
}

void click(QWidget *parent, const char *name)
{
    QVERIFY2(clickButton(parent, name), name);
}

bool loaded(NewTalkExamForm *window)
{
    return QTest::qWaitFor([window] {
        const auto *overlay = window->findChild<WaitingForm *>();
        return overlay && overlay->isHidden() && !visible<QuestionTypeTipDialog>().isEmpty();
    }, loadWait);
}

// The main window as the user has it, away from the screen's corner, with
// the page in its page area.
struct MainWindow
{
    QWidget window;
    explicit MainWindow(QWidget *page)
    {
        window.setWindowFlags(Qt::FramelessWindowHint);
        window.setGeometry(300, 150, 1024, 700);
        page->setParent(&window);
        page->setGeometry(230, 53, 784, 610);
        window.show();
    }
};

} // namespace

class TestPageWindows : public QObject
{
    Q_OBJECT

public:
    // Twice the test platform's screen in logical pixels (1600 x 1200): room
    // for a main window at (300, 150) and the windows centred on it.
    static void initMain() { qputenv("QT_SCALE_FACTOR", "0.5"); }

private slots:
    void init();
    void cleanup();

    void examWindowOverTheMainWindow_data();
    void examWindowOverTheMainWindow();
    void examDialogsOverTheExamWindow();
    void choicesOverTheWindowAsking();
    void listingOverTheMainWindow();

private:
    // Opens the exam window of the entry, checking the screens on the way.
    NewTalkExamForm *openExam(const QString &entry, MainWindow *&mainWindow);
    NewTalkExamForm *startSimulatedExam(MainWindow *&mainWindow);

    std::unique_ptr<TempWorkDir> workDir;
    std::unique_ptr<FixtureBank> bank;
    std::unique_ptr<QWidget> page;
    std::unique_ptr<MainWindow> host;
};

void TestPageWindows::init()
{
    workDir = std::make_unique<TempWorkDir>();
    bank = std::make_unique<FixtureBank>();
    QVERIFY2(bank->open(), qPrintable(bank->error()));
    QCOMPARE(store()->openDatabase(bank->path(), phrase, 0), 2);
    QCOMPARE(store()->loadQuestionTypes(), 0);
    store()->setExamWindowOpen(false);
}

void TestPageWindows::cleanup()
{
    // The exam windows, their dialogs and the choices go when closed; the
    // pages' own screens go with the pages.
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (widget->testAttribute(Qt::WA_DeleteOnClose))
            widget->close();
    }
    page.reset();
    host.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    store()->closeDatabase();
    bank.reset();
    workDir.reset();
}

NewTalkExamForm *TestPageWindows::startSimulatedExam(MainWindow *&mainWindow)
{
    auto *simulated = new SimulatedExaminatinWidget;
    page.reset(simulated);
    simulated->setSkinColor(skin);
    host = std::make_unique<MainWindow>(simulated);
    mainWindow = host.get();
    if (!QTest::qWaitFor([simulated] { return simulated->findChild<WaitingForm *>()->isHidden(); }, loadWait))
        return nullptr;
    // One question of each type: a paper of several short parts.
    QTableWidget *counts = pagedriving::table(*simulated);
    for (int row = 0; row < counts->rowCount(); ++row)
        qobject_cast<QLineEdit *>(counts->cellWidget(row, 1))->setText(QStringLiteral("1"));
    QTest::mouseClick(simulated->findChild<QPushButton *>(QStringLiteral("pushButton_startExam")), Qt::LeftButton);
    return visible<NewTalkExamForm>().value(0);
}

NewTalkExamForm *TestPageWindows::openExam(const QString &entry, MainWindow *&mainWindow)
{
    if (entry == QLatin1String("simulated exam"))
        return startSimulatedExam(mainWindow);
    // A product without title levels or paper variants.
    if (store()->updateSysConfig(QStringLiteral("sysTypeGoods"), QStringLiteral("Z")) != 0)
        return nullptr;
    if (entry == QLatin1String("prediction paper")) {
        auto *prediction = new YaTiWidget;
        page.reset(prediction);
        prediction->setSkinColor(skin);
        host = std::make_unique<MainWindow>(prediction);
        mainWindow = host.get();
        prediction->initPage();
        auto *row = qobject_cast<YaTiCell *>(pagedriving::table(*prediction)->cellWidget(0, 0));
        if (!row)
            return nullptr;
        click(row, "pushButton_startquestion");
        return visible<NewTalkExamForm>().value(0);
    }
    auto *talk = new TalkWidget;
    page.reset(talk);
    talk->setSkinColor(skin);
    host = std::make_unique<MainWindow>(talk);
    mainWindow = host.get();
    click(talk, "btn_machine");
    TalkWelcomeDialog *welcome = shownOne<TalkWelcomeDialog>();
    if (!welcome || !centredOn(welcome, &mainWindow->window))
        return nullptr;
    click(welcome, "btn_login");
    TalkLoginDialog *login = shownOne<TalkLoginDialog>();
    if (!login || !centredOn(login, &mainWindow->window))
        return nullptr;
    click(login, "btn_beginmachine");
    return visible<NewTalkExamForm>().value(0);
}

void TestPageWindows::examWindowOverTheMainWindow_data()
{
    QTest::addColumn<QString>("entry");
    QTest::newRow("simulated exam") << "simulated exam";
    QTest::newRow("prediction paper") << "prediction paper";
    QTest::newRow("computer-based exam") << "computer-based exam";
}

void TestPageWindows::examWindowOverTheMainWindow()
{
    QFETCH(QString, entry);
    MainWindow *mainWindow = nullptr;
    NewTalkExamForm *exam = openExam(entry, mainWindow);
    QVERIFY(exam);
    QVERIFY(centredOn(exam, &mainWindow->window));
    // The paper description, at the end of the loading, over the exam window.
    QVERIFY(loaded(exam));
    QVERIFY(centredOn(visible<QuestionTypeTipDialog>().first(), exam));
}

void TestPageWindows::examDialogsOverTheExamWindow()
{
    MainWindow *mainWindow = nullptr;
    NewTalkExamForm *exam = startSimulatedExam(mainWindow);
    QVERIFY(exam);
    // Moved by the user while its paper loads: its dialogs follow it.
    exam->move(120, 80);
    QVERIFY(loaded(exam));
    QuestionTypeTipDialog *paper = visible<QuestionTypeTipDialog>().first();
    QVERIFY(centredOn(paper, exam));
    click(paper, "btn_confirm");
    click(paper, "btn_confirm");
    QTRY_VERIFY_WITH_TIMEOUT(visible<QuestionTypeTipDialog>().isEmpty(), 20000);

    // The first part's one question left unanswered: the notice.
    click(exam, "btn_next");
    QuestionTypeTipDialog5 *notice = shownOne<QuestionTypeTipDialog5>();
    QVERIFY(notice);
    QVERIFY(centredOn(notice, exam));
    click(notice, "btn_confirm");

    // Answered: the confirmation of the next part.
    QVERIFY(answerShown(exam));
    click(exam, "btn_next");
    QuestionTypeTipDialog2 *nextPart = shownOne<QuestionTypeTipDialog2>();
    QVERIFY(nextPart);
    QVERIFY(centredOn(nextPart, exam));
    click(nextPart, "btn_cancel");

    click(exam, "pushButton_2");
    HelpDialog *help = shownOne<HelpDialog>();
    QVERIFY(help);
    QVERIFY(centredOn(help, exam));
    click(help, "btn_confirm");

    click(exam, "btn_submit");
    QuestionTypeTipDialog3 *submit = shownOne<QuestionTypeTipDialog3>();
    QVERIFY(submit);
    QVERIFY(centredOn(submit, exam));
    click(submit, "btn_confirm");
    QuestionTypeTipDialog4 *result = shownOne<QuestionTypeTipDialog4>();
    QVERIFY(result);
    QVERIFY(centredOn(result, exam));
    click(result, "btn_confirm");

    // The platform's box saying it was handed in already, made to its text's
    // size as it shows: near the exam window's centre.
    QRect box;
    DialogAnswerer answerer([&box](QWidget *dialog) {
        box = dialog->geometry();
        dialog->close();
    });
    click(exam, "btn_submit");
    QVERIFY(answerer.wait());
    QCOMPARE(answerer.dialogClass(), QStringLiteral("QMessageBox"));
    const QPoint offCentre = box.center() - exam->frameGeometry().center();
    QVERIFY2(offCentre.manhattanLength() <= 24, qPrintable(describe(box)));
}

void TestPageWindows::choicesOverTheWindowAsking()
{
    // The product with title levels and paper variants.
    QCOMPARE(store()->updateSysConfig(QStringLiteral("sysTypeGoods"), QStringLiteral("A")), 0);
    auto *prediction = new YaTiWidget;
    page.reset(prediction);
    prediction->setSkinColor(skin);
    host = std::make_unique<MainWindow>(prediction);
    prediction->initPage();
    YtRadioExamForm *variant = shownOne<YtRadioExamForm>();
    QVERIFY(variant);
    QVERIFY(centredOn(variant, &host->window));
    QTest::mouseClick(variant->findChild<QRadioButton *>(QStringLiteral("radioButton_1")), Qt::LeftButton);
    click(variant, "pushButton_ok");
    ChoiceDialog *confirmation = shownOne<ChoiceDialog>();
    QVERIFY(confirmation);
    QVERIFY(centredOn(confirmation, &host->window));
    confirmation->close();

    auto *talk = new TalkWidget;
    talk->setSkinColor(skin);
    talk->setParent(&host->window);
    talk->setGeometry(230, 53, 784, 610);
    talk->show();
    const std::unique_ptr<TalkWidget> keepTalk(talk);
    click(talk, "btn_machine");
    TalkWelcomeDialog *welcome = shownOne<TalkWelcomeDialog>();
    QVERIFY(welcome);
    click(welcome, "btn_login");
    TalkLoginDialog *login = shownOne<TalkLoginDialog>();
    QVERIFY(login);
    // The login screen moved: the title choice comes over it.
    login->hide();
    login->move(40, 60);
    login->show();
    click(login, "btn_beginmachine");
    RadioExamForm *level = shownOne<RadioExamForm>();
    QVERIFY(level);
    QVERIFY(centredOn(level, login));
}

void TestPageWindows::listingOverTheMainWindow()
{
    auto *quick = new QuickBackQuestions;
    page.reset(quick);
    quick->setSkinColor(skin);
    host = std::make_unique<MainWindow>(quick);
    QTreeWidgetItem *section = pagedriving::findItem(*quick, QStringLiteral("呼吸系统"));
    QVERIFY(section);
    pagedriving::clickItem(pagedriving::tree(*quick), section);
    QVERIFY(pagedriving::finishLoad(*quick));
    auto *row = qobject_cast<QuickBackQuestionsCell *>(pagedriving::table(*quick)->cellWidget(0, 0));
    QVERIFY(row);
    click(row, "pushButton");
    ViewReport *listing = shownOne<ViewReport>();
    QVERIFY(listing);
    QVERIFY(centredOn(listing, &host->window));
    QVERIFY(QGuiApplication::primaryScreen()->availableGeometry().contains(listing->frameGeometry()));
}

QTEST_MAIN(TestPageWindows)
#include "tst_pagewindows.moc"
