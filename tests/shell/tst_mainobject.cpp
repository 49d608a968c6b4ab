// The application object: its start flag, the first start-up, the rebuild
// of the main window when the bank changes, and the quit and the rebuild with
// an exam window open.
#include "MainObject.h"

#include "BankLockHolder.h"
#include "ChoiceDialog.h"
#include "ConfigDialog.h"
#include "DataRecoveryWidget.h"
#include "DialogAnswerer.h"
#include "ExamCellForm.h"
#include "ExamQuestionsWidget.h"
#include "FixtureBank.h"
#include "HomePageWidget.h"
#include "LeftWindows.h"
#include "LocalWebService.h"
#include "LogCapture.h"
#include "MainWidget.h"
#include "MoveFunctionsForm.h"
#include "MyMessageBox.h"
#include "NavigationForm.h"
#include "NewTalkExamForm.h"
#include "PageDriving.h"
#include "PaperDriving.h"
#include "PublicData.h"
#include "QuestionTypeTipDialog.h"
#include "QuestionTypeTipDialog3.h"
#include "QuestionTypeTipDialog4.h"
#include "Resources.h"
#include "SecondProgram.h"
#include "SelectSubjectsDialog.h"
#include "SimulatedExaminatinWidget.h"
#include "SqlRow.h"
#include "SqliteClass.h"
#include "SubjectPackage.h"
#include "TempWorkDir.h"
#include "WaitingForm.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTextCodec>
#include <QTimer>
#include <QtTest>

#include <memory>

namespace {

const QString memo = QStringLiteral("临床执业医师（测试）");
const QString secondMemo = QStringLiteral("临床助理医师（第二）");
const QString modelOne = QStringLiteral("[AppModel]\nmodel=1\n");

QByteArray gb2312(const QString &text)
{
    return QTextCodec::codecForName("GB2312")->fromUnicode(text);
}

template<typename T>
T *shownTopLevel()
{
    const QWidgetList widgets = QApplication::topLevelWidgets();
    for (QWidget *widget : widgets)
        if (auto *typed = qobject_cast<T *>(widget))
            if (typed->isVisible())
                return typed;
    return nullptr;
}

// The figures line of the window's home page.
QString homeFigures(const MainWidget *window)
{
    return window->findChild<HomePageWidget *>()->findChild<QLabel *>(QStringLiteral("label_text"))->text();
}

// The user's path to a dialog of the more-functions panel: the bar's button,
// then the panel's entry.
void openMoreFunction(MainWidget *window, const char *entry)
{
    auto *bar = window->findChild<NavigationForm *>();
    QVERIFY(bar);
    // The bar slides in at the start; a press while it slides is ignored.
    QTRY_COMPARE_WITH_TIMEOUT(bar->x(), -2, 20000);
    QTest::mouseClick(bar->findChild<QPushButton *>(QStringLiteral("pushButton_movefuntions")), Qt::LeftButton);
    MoveFunctionsForm *panel = shownTopLevel<MoveFunctionsForm>();
    QVERIFY(panel);
    QTest::mouseClick(panel->findChild<QPushButton *>(QLatin1String(entry)), Qt::LeftButton);
}

// The questions the question bank page lists: the totals of the sets of
// every section of its chapter tree, each section clicked as a user does.
int treeFigure()
{
    using namespace pagedriving;
    ExamQuestionsWidget page;
    page.resize(855, 600);
    page.show();
    int total = 0;
    for (int i = 0; i < tree(page)->topLevelItemCount(); ++i) {
        QTreeWidgetItem *chapter = tree(page)->topLevelItem(i);
        for (int j = 0; j < chapter->childCount(); ++j) {
            if (!chapter->isExpanded())
                clickItem(tree(page), chapter);
            clickItem(tree(page), chapter->child(j));
            if (!finishLoad(page))
                return -1;
            for (int row = 0; row < table(page)->rowCount(); ++row) {
                if (auto *set = qobject_cast<ExamCellForm *>(table(page)->cellWidget(row, 0)))
                    total += set->totalText().toInt();
            }
        }
    }
    return total;
}

QString title(const MainWidget *window)
{
    return window->findChild<QLabel *>(QStringLiteral("label_title"))->text();
}

const QString answersQuestion = QStringLiteral("试卷还没有提交,关闭后已答的答案将全部丢失。确定要关闭吗？");
const QString recordQuestion = QStringLiteral("考试记录未能保存,关闭后将丢失。\n确定要关闭吗？");

int examRecords()
{
    return sqlCount(QStringLiteral("SELECT count(*) FROM ConfigTable"));
}

QString messageOf(QWidget *dialog)
{
    return dialog->findChild<QLabel *>(QStringLiteral("label_message"))->text();
}

// An exam window opened from the simulated exam page of window on one A1
// question, its paper loaded and the paper's dialog closed; null on failure.
NewTalkExamForm *openExam(MainWidget *window)
{
    window->receiveButtonSlot(5);
    auto *page = window->findChild<SimulatedExaminatinWidget *>();
    auto *overlay = page ? page->findChild<WaitingForm *>() : nullptr;
    if (!overlay || !QTest::qWaitFor([overlay] { return overlay->isHidden(); }, 20000))
        return nullptr;
    auto *counts = page->findChild<QTableWidget *>(QStringLiteral("tableWidget"));
    for (int row = 0; row < counts->rowCount(); ++row) {
        auto *field = qobject_cast<QLineEdit *>(counts->cellWidget(row, 1));
        const bool a1 = counts->item(row, 0)->text() == QStringLiteral("单项选择题(A1型题)");
        field->selectAll();
        QTest::keyClicks(field, a1 ? QStringLiteral("1") : QStringLiteral("0"));
    }
    QTest::mouseClick(page->findChild<QPushButton *>(QStringLiteral("pushButton_startExam")), Qt::LeftButton);
    if (!shownWindow<QuestionTypeTipDialog>(60000))
        return nullptr;
    closeAll<QuestionTypeTipDialog>();
    return visible<NewTalkExamForm>().value(0);
}

// Brings the paper of exam to the state named: "unanswered" as loaded,
// "answered", "saved" (submitted, its record kept) or "unsaved" (submitted
// while the holder started here holds the bank, as it goes on doing).
bool preparePaper(NewTalkExamForm *exam, const QString &paper, std::unique_ptr<SecondProgram> &holder)
{
    if (paper == QLatin1String("unanswered"))
        return true;
    const bool unsaved = paper == QLatin1String("unsaved");
    if (unsaved) {
        holder = std::make_unique<SecondProgram>(
            BankLockHolder::arguments(QFileInfo(QStringLiteral("data/MedicalDB.db")).absoluteFilePath()));
        if (!holder->waitForLine(QStringLiteral("held")))
            return false;
    }
    if (!chooseRow(exam, 0))
        return false;
    if (paper == QLatin1String("answered"))
        return true;
    QTest::mouseClick(exam->findChild<QWidget *>(QStringLiteral("btn_submit")), Qt::LeftButton);
    QuestionTypeTipDialog3 *ask = visible<QuestionTypeTipDialog3>().value(0);
    if (!ask || !DialogAnswerer::clickButton(ask, QStringLiteral("btn_confirm")))
        return false;
    QuestionTypeTipDialog4 *result = visible<QuestionTypeTipDialog4>().value(0);
    if (!result || result->findChild<QLabel *>(QStringLiteral("content"))->text().contains(
                       QStringLiteral("考试记录未能保存")) != unsaved)
        return false;
    if (unsaved) {
        // The main window's notice of the record not kept, over the result.
        if (!QTest::qWaitFor([] { return qobject_cast<MyMessageBox *>(QApplication::activeModalWidget()); }, 20000))
            return false;
        DialogAnswerer::clickButton(QApplication::activeModalWidget(), QStringLiteral("pushButton_save"));
    }
    result->close();
    return true;
}

} // namespace

class TestMainObject : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void nonZeroFlagDoesNothing();
    void startOnData();
    void startHandsOverToUpdater();
    void rebuildReplacesTheWindow();
    void rebuildToUpdaterEndsTheEventLoop();
    void rebuildInsideTheEventLoopKeepsRunning_data();
    void rebuildInsideTheEventLoopKeepsRunning();
    void refusedStartIsTold_data();
    void refusedStartIsTold();
    void restoreRebuildsTheWindow();
    void repairKeepsTheFigures();
    void quitWithAnExamWindowOpen_data();
    void quitWithAnExamWindowOpen();
    void rebuildWithAnExamWindowOpen_data();
    void rebuildWithAnExamWindowOpen();

private:
    MainWidget *current() const { return object ? object->mainWidget : nullptr; }
    void installBank(const FixtureBank &from, const QString &dir);
    void writeUpdater();
    // Lets the home page's load of the window end before the window goes.
    void settle(MainWidget *window);

    std::unique_ptr<FixtureBank> bank;
    std::unique_ptr<FixtureBank> secondBank;
    std::unique_ptr<LocalWebService> service;
    std::unique_ptr<TempWorkDir> workDir;
    std::unique_ptr<LogCapture> log;
    std::unique_ptr<MainObject> object;
};

void TestMainObject::initTestCase()
{
    initResources();
    bank = std::make_unique<FixtureBank>();
    QVERIFY2(bank->open(), qPrintable(bank->error()));
    secondBank = std::make_unique<FixtureBank>();
    secondBank->addSql(QStringLiteral("UPDATE sysConfig SET memo = '%1' WHERE key = 'sysTypeISN';").arg(secondMemo));
    QVERIFY2(secondBank->open(), qPrintable(secondBank->error()));
}

void TestMainObject::init()
{
    service = std::make_unique<LocalWebService>();
    QVERIFY(service->listen());
    qputenv("VELMORA_SERVICE_HOST", service->host().toUtf8());
    workDir = std::make_unique<TempWorkDir>(gb2312(modelOne));
    log = std::make_unique<LogCapture>();
}

void TestMainObject::settle(MainWidget *window)
{
    if (!window)
        return;
    if (auto *home = window->findChild<HomePageWidget *>()) {
        auto *state = home->findChild<QLabel *>(QStringLiteral("label_studystate"));
        state->clear();
        home->initData();
        if (!QTest::qWaitFor([state] { return !state->text().isEmpty(); }, 20000))
            qWarning("the home page's load did not end");
    }
    QCoreApplication::processEvents();
}

void TestMainObject::cleanup()
{
    settle(current());
    object.reset();
    closeLeftWindows();
    log.reset();
    // The store goes before its working directory.
    delete SqliteClass::instance();
    workDir.reset();
    service.reset();
}

void TestMainObject::installBank(const FixtureBank &from, const QString &dir)
{
    QVERIFY(QDir().mkpath(dir));
    QVERIFY(QFile::copy(from.filePath(), dir + QStringLiteral("/MedicalDB.db")));
}

void TestMainObject::writeUpdater()
{
    QFile script(QStringLiteral("UpdateVelmora.exe"));
    QVERIFY(script.open(QIODevice::WriteOnly));
    script.write("#!/bin/sh\ntouch \"$(dirname \"$0\")/ran.txt\"\n");
    script.close();
    QVERIFY(script.setPermissions(script.permissions() | QFile::ExeOwner));
}

void TestMainObject::nonZeroFlagDoesNothing()
{
    installBank(*bank, QStringLiteral("data"));
    object = std::make_unique<MainObject>();
    QVERIFY(current());
    QCOMPARE(object->start(1), 0);
    QVERIFY(!current()->isVisible());
    QVERIFY(!shownTopLevel<SelectSubjectsDialog>());
    QCOMPARE(title(current()), QString());
    QVERIFY(!current()->findChild<QPushButton *>(QStringLiteral("pushButton_config"))->menu());
    QCOMPARE(PublicData::value(QStringLiteral("AppModel/model")), QStringLiteral("1"));
}

void TestMainObject::startOnData()
{
    installBank(*bank, QStringLiteral("data"));
    object = std::make_unique<MainObject>();
    QCOMPARE(object->start(0), 0);
    QVERIFY(current()->isVisible());
    QCOMPARE(title(current()), memo);
    QCOMPARE(PublicData::value(QStringLiteral("AppModel/model")), QStringLiteral("0"));
    auto *button = current()->findChild<QPushButton *>(QStringLiteral("pushButton_config"));
    QVERIFY(button->isHidden());
    QMenu *menu = button->menu();
    QVERIFY(menu);
    const QList<QAction *> actions = menu->actions();
    QStringList texts;
    for (int i = 0; i < actions.size(); ++i) {
        texts << actions.at(i)->text();
        QCOMPARE(actions.at(i)->data().toInt(), i);
    }
    QCOMPARE(texts, (QStringList{QStringLiteral("在线下载科目"), QStringLiteral("在线课程"), QStringLiteral("意见反馈"),
                                 QStringLiteral("关于软件")}));
}

void TestMainObject::startHandsOverToUpdater()
{
    workDir->writeConfig(QByteArray());
    installBank(*bank, QStringLiteral("data"));
    writeUpdater();
    object = std::make_unique<MainObject>();
    QCOMPARE(object->start(0), -1);
    QVERIFY(!current()->isVisible());
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(workDir->filePath(QStringLiteral("ran.txt"))), 20000);
}

void TestMainObject::rebuildReplacesTheWindow()
{
    installBank(*bank, QStringLiteral("data"));
    installBank(*secondBank, QStringLiteral("data/second"));
    object = std::make_unique<MainObject>();
    QCOMPARE(object->start(0), 0);
    QPointer<MainWidget> first = current();
    settle(first);

    PublicData::setValue(QStringLiteral("Data/DBPath"), QStringLiteral("data/second"));
    first->receiveCurrentDBPath(QStringLiteral("data/second"));
    // Hidden at once, deleted only once the event loop runs again.
    QVERIFY(first);
    QVERIFY(!first->isVisible());
    QPointer<MainWidget> second = current();
    QVERIFY(second && second != first);
    QVERIFY(second->isVisible());
    QCOMPARE(title(second), secondMemo);
    QVERIFY(second->findChild<QPushButton *>(QStringLiteral("pushButton_config"))->menu());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(first.isNull());

    // The new window is heard as well.
    settle(second);
    PublicData::setValue(QStringLiteral("Data/DBPath"), QStringLiteral("data"));
    second->receiveCurrentDBPath(QStringLiteral("data"));
    QVERIFY(!second.isNull());
    QVERIFY(!second->isVisible());
    QVERIFY(current() != second);
    QVERIFY(current()->isVisible());
    QCOMPARE(title(current()), memo);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(second.isNull());
}

void TestMainObject::rebuildToUpdaterEndsTheEventLoop()
{
    installBank(*bank, QStringLiteral("data"));
    object = std::make_unique<MainObject>();
    QCOMPARE(object->start(0), 0);
    QPointer<MainWidget> first = current();
    settle(first);
    // The start left model 0: the rebuilt window runs the updater.
    writeUpdater();

    QTimer::singleShot(0, first, [first] { first->receiveCurrentDBPath(QStringLiteral("./data")); });
    QTimer failSafe;
    failSafe.setSingleShot(true);
    connect(&failSafe, &QTimer::timeout, [] { QCoreApplication::exit(1); });
    failSafe.start(20000);
    QCOMPARE(QCoreApplication::exec(), 0);
    QVERIFY(failSafe.isActive());
    QVERIFY(!current()->isVisible());
    QVERIFY(log->contains(QStringLiteral("启动UpdateVelmora.exe成功")));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(first.isNull());
}

void TestMainObject::rebuildInsideTheEventLoopKeepsRunning_data()
{
    QTest::addColumn<QString>("cause");
    QTest::newRow("subject switch") << QStringLiteral("switch");
    QTest::newRow("finished repair") << QStringLiteral("repair");
    QTest::newRow("first subject installed") << QStringLiteral("first");
}

// As in the running program: the old window and the dialog that asked for
// the new one close inside QCoreApplication::exec(), where the last visible
// window closing may end the program.
void TestMainObject::rebuildInsideTheEventLoopKeepsRunning()
{
    QFETCH(QString, cause);
    if (cause != QLatin1String("first"))
        installBank(*bank, QStringLiteral("data"));
    installBank(*secondBank, QStringLiteral("spare"));
    object = std::make_unique<MainObject>();
    QCOMPARE(object->start(0), 0);
    QPointer<MainWidget> first = current();
    settle(first);

    auto rebuild = [this, cause, first] {
        if (cause == QLatin1String("switch")) {
            PublicData::setValue(QStringLiteral("Data/DBPath"), QStringLiteral("spare"));
            first->receiveCurrentDBPath(QStringLiteral("spare"));
        } else if (cause == QLatin1String("repair")) {
            first->receiveDataRecovery();
        } else {
            // The subject dialog is the only window on screen; it closes
            // once the subject is in place.
            SelectSubjectsDialog *dialog = shownTopLevel<SelectSubjectsDialog>();
            QVERIFY(dialog);
            QVERIFY(QDir().rename(QStringLiteral("spare"), QStringLiteral("data")));
            emit dialog->sendCurrentDBPath(QStringLiteral("./data"));
        }
    };
    QTimer::singleShot(0, first, rebuild);
    // Once the new window shows, a few more turns for a late quit to land.
    QTimer watch;
    connect(&watch, &QTimer::timeout, [&] {
        if (current() != first && current() && current()->isVisible()) {
            watch.stop();
            QTimer::singleShot(1000, [] { QCoreApplication::exit(7); });
        }
    });
    watch.start(20);
    QTimer failSafe;
    failSafe.setSingleShot(true);
    connect(&failSafe, &QTimer::timeout, [] { QCoreApplication::exit(1); });
    failSafe.start(60000);
    QCOMPARE(QCoreApplication::exec(), 7);
    QVERIFY(first.isNull());
}

void TestMainObject::refusedStartIsTold_data()
{
    QTest::addColumn<bool>("notAFile");
    QTest::addColumn<QString>("expected");
    QTest::newRow("already running") << false << QStringLiteral("程序已在运行,请使用已打开的窗口.");
    QTest::newRow("lock not a regular file")
        << true << QStringLiteral("程序文件夹中的velmora.lock不是普通文件,请删除它后重新启动.");
}

void TestMainObject::refusedStartIsTold()
{
    QFETCH(bool, notAFile);
    QFETCH(QString, expected);
    workDir->writeConfig(gb2312(QStringLiteral("[QuestionCell]\nSkinColor=200,40,40,255\n")));
    const QByteArray config = workDir->readConfig();
    QString message;
    QString buttonStyle;
    DialogAnswerer answerer([&](QWidget *box) {
        QCOMPARE(box->metaObject()->className(), "MyMessageBox");
        message = box->findChild<QLabel *>(QStringLiteral("label_message"))->text();
        buttonStyle = box->findChild<QPushButton *>(QStringLiteral("pushButton_save"))->styleSheet();
        QVERIFY(DialogAnswerer::clickButton(box, QStringLiteral("pushButton_save")));
    });
    // Returns once the user has read it.
    if (notAFile)
        MainObject::tellLockNotAFile();
    else
        MainObject::tellAlreadyRunning();
    QVERIFY(answerer.answered());
    QCOMPARE(message, expected);
    QVERIFY2(buttonStyle.contains(QStringLiteral("200,40,40,255")), qPrintable(buttonStyle));
    // Nothing of the folder was written.
    QCOMPARE(workDir->readConfig(), config);
    QCOMPARE(QDir(workDir->path()).entryList(QDir::Files), QStringList{QStringLiteral("Config.ini")});
}

// A restored bank is another bank: the home page shows its figures at once,
// and the dialog keeps its message.
void TestMainObject::restoreRebuildsTheWindow()
{
    installBank(*bank, QStringLiteral("data"));
    object = std::make_unique<MainObject>();
    QCOMPARE(object->start(0), 0);
    QPointer<MainWidget> first = current();
    settle(first);
    const QString backedUp = homeFigures(first);

    openMoreFunction(first, "pushButton_4");
    ConfigDialog *dialog = shownTopLevel<ConfigDialog>();
    QVERIFY(dialog);
    auto *message = dialog->findChild<QLabel *>(QStringLiteral("label_text"));
    QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("pushButton_databk")), Qt::LeftButton);
    QVERIFY2(message->text().startsWith(QStringLiteral("您已备份成功!")), qPrintable(message->text()));

    // Answers given after the backup, shown on the home page.
    QSqlQuery answer(QSqlDatabase::database());
    QVERIFY(answer.exec(QStringLiteral("UPDATE tQue SET userAnswer = 'A', userStatus = '2', "
                                       "userTime = '2015-06-01 08:00:00' WHERE queId IN "
                                       "(SELECT queId FROM tQue WHERE IsDel = '0' ORDER BY queId LIMIT 3)")));
    QCOMPARE(answer.numRowsAffected(), 3);
    settle(first);
    QVERIFY2(homeFigures(first) != backedUp, qPrintable(homeFigures(first)));

    QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("pushButton_Reduction")), Qt::LeftButton);
    ChoiceDialog *confirm = shownTopLevel<ChoiceDialog>();
    QVERIFY(confirm);
    QVERIFY(DialogAnswerer::clickButton(confirm, QStringLiteral("pushButton_save")));
    QVERIFY2(message->text().startsWith(QStringLiteral("还原:")), qPrintable(message->text()));

    QTRY_VERIFY(current() != first && current()->isVisible());
    QTRY_COMPARE_WITH_TIMEOUT(homeFigures(current()), backedUp, 20000);
    QVERIFY(dialog->isVisible());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(first.isNull());
    dialog->close();
}

// The package brings back what the first start tidied away (a node under a
// missing parent, a fourth level, groups of missing nodes with their
// questions): after the repair the home page still counts what the question
// bank page lists, and, the user's work unchanged, what it counted before.
void TestMainObject::repairKeepsTheFigures()
{
    FixtureBank fresh;
    fresh.addSql(QStringLiteral("UPDATE tQue SET userStatus = '0', userAnswer = NULL, userTime = NULL, "
                                "userFav = '0', userNote = NULL; DELETE FROM tQueLog; DELETE FROM ConfigTable;"));
    QVERIFY2(fresh.open(), qPrintable(fresh.error()));
    QTemporaryDir packages;
    const QString zip = packages.filePath(QStringLiteral("blx.zip"));
    QString error;
    QVERIFY2(makeSubjectPackage(fresh.path(), zip, &error), qPrintable(error));
    // The keys of the fixture bank (sysTypeGoods "A", sysTypeISN "1101").
    service->addPackage(QStringLiteral("blx"), zip, QStringLiteral("病理学"), QStringLiteral("A"),
                        QStringLiteral("10"));

    installBank(*bank, QStringLiteral("data"));
    object = std::make_unique<MainObject>();
    QCOMPARE(object->start(0), 0);
    QPointer<MainWidget> first = current();
    settle(first);
    const QString before = homeFigures(first);
    const int listed = treeFigure();
    QVERIFY2(before.startsWith(QStringLiteral("总题数: %1\t").arg(listed)), qPrintable(before));

    openMoreFunction(first, "pushButton_DataRecovery");
    DataRecoveryWidget *repair = shownTopLevel<DataRecoveryWidget>();
    QVERIFY(repair);
    QTest::mouseClick(repair->findChild<QPushButton *>(QStringLiteral("pushButton_startdatarecovery")),
                      Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(current() != first && current()->isVisible(), 60000);
    settle(current());
    QCOMPARE(homeFigures(current()), before);
    QCOMPARE(treeFigure(), listed);
}

void TestMainObject::quitWithAnExamWindowOpen_data()
{
    QTest::addColumn<QString>("paper");
    QTest::addColumn<bool>("held");        // another program holds the bank at the quit
    QTest::addColumn<QString>("question"); // the exam window's, empty for none
    QTest::addColumn<bool>("keep");        // the user keeps the exam window
    QTest::addColumn<int>("newRecords");

    QTest::newRow("answered, kept") << "answered" << false << answersQuestion << true << 0;
    QTest::newRow("answered, let go") << "answered" << false << answersQuestion << false << 0;
    QTest::newRow("record not saved, kept") << "unsaved" << true << recordQuestion << true << 0;
    QTest::newRow("record not saved, let go") << "unsaved" << true << recordQuestion << false << 0;
    QTest::newRow("record saved at the quit") << "unsaved" << false << QString() << false << 1;
    QTest::newRow("submitted and saved") << "saved" << false << QString() << false << 1;
}

// The title bar's exit with an exam window open, inside the event loop as in
// the program: the exam window closes first as its close button does, and
// the program goes only when that window has gone.
void TestMainObject::quitWithAnExamWindowOpen()
{
    QFETCH(QString, paper);
    QFETCH(bool, held);
    QFETCH(QString, question);
    QFETCH(bool, keep);
    QFETCH(int, newRecords);

    installBank(*bank, QStringLiteral("data"));
    object = std::make_unique<MainObject>();
    QCOMPARE(object->start(0), 0);
    MainWidget *window = current();
    settle(window);
    const int records = examRecords();
    QPointer<NewTalkExamForm> exam = openExam(window);
    QVERIFY(exam);
    // One the user kept goes without its question.
    const auto closeExam = qScopeGuard([&exam] { delete exam; });
    std::unique_ptr<SecondProgram> holder;
    QVERIFY(preparePaper(exam, paper, holder));
    if (holder && !held) {
        QCOMPARE(holder->end(), 0);
        holder.reset();
    }

    QString asked;
    QTimer::singleShot(0, window, [&] {
        // A quit under way ends the loop before this comes.
        const auto stillRunning = qScopeGuard([] { QTimer::singleShot(0, [] { QCoreApplication::exit(7); }); });
        QTest::mouseClick(window->findChild<QPushButton *>(QStringLiteral("pushButton_exit")), Qt::LeftButton);
        ChoiceDialog *exit = visible<ChoiceDialog>().value(0);
        QVERIFY(exit);
        QCOMPARE(messageOf(exit), QStringLiteral("确定要退出程序吗？"));
        QVERIFY(DialogAnswerer::clickButton(exit, QStringLiteral("pushButton_save")));
        if (ChoiceDialog *closing = visible<ChoiceDialog>().value(0)) {
            asked = messageOf(closing);
            QVERIFY(DialogAnswerer::clickButton(closing, keep ? QStringLiteral("pushButton_save_2")
                                                              : QStringLiteral("pushButton_save")));
        }
    });
    QTimer failSafe;
    failSafe.setSingleShot(true);
    connect(&failSafe, &QTimer::timeout, [] { QCoreApplication::exit(1); });
    failSafe.start(60000);
    const int result = QCoreApplication::exec();
    QCOMPARE(asked, question);
    QCOMPARE(result, keep ? 7 : 0);
    QCOMPARE(window->isVisible(), keep);
    QCOMPARE(exam && exam->isVisible(), keep);
    if (holder)
        QCOMPARE(holder->end(), 0);
    QCOMPARE(examRecords(), records + newRecords);
}

void TestMainObject::rebuildWithAnExamWindowOpen_data()
{
    QTest::addColumn<QString>("paper");
    QTest::addColumn<QString>("question"); // the exam window's, empty for none
    QTest::addColumn<bool>("keep");        // the user keeps the exam window for a while

    QTest::newRow("nothing answered") << "unanswered" << QString() << false;
    QTest::newRow("answered, let go") << "answered" << answersQuestion << false;
    QTest::newRow("answered, kept") << "answered" << answersQuestion << true;
    QTest::newRow("record not saved, the bank free again") << "unsaved" << QString() << false;
}

// A change of subject with an exam window open: the window drew its paper
// from the old bank, so it closes first as its close button does, its record
// going into the old bank; the new window comes once it has gone.
void TestMainObject::rebuildWithAnExamWindowOpen()
{
    QFETCH(QString, paper);
    QFETCH(QString, question);
    QFETCH(bool, keep);

    installBank(*bank, QStringLiteral("data"));
    installBank(*secondBank, QStringLiteral("data/second"));
    object = std::make_unique<MainObject>();
    QCOMPARE(object->start(0), 0);
    QPointer<MainWidget> first = current();
    settle(first);
    const int records = examRecords();
    QPointer<NewTalkExamForm> exam = openExam(first);
    QVERIFY(exam);
    const auto closeExam = qScopeGuard([&exam] { delete exam; });
    std::unique_ptr<SecondProgram> holder;
    QVERIFY(preparePaper(exam, paper, holder));
    if (holder)
        QCOMPARE(holder->end(), 0);

    PublicData::setValue(QStringLiteral("Data/DBPath"), QStringLiteral("data/second"));
    first->receiveCurrentDBPath(QStringLiteral("data/second"));
    ChoiceDialog *closing = visible<ChoiceDialog>().value(0);
    QCOMPARE(closing ? messageOf(closing) : QString(), question);
    if (closing) {
        // The old window stays while the user decides.
        QCOMPARE(current(), first.data());
        QVERIFY(first->isVisible());
        QVERIFY(DialogAnswerer::clickButton(closing, keep ? QStringLiteral("pushButton_save_2")
                                                          : QStringLiteral("pushButton_save")));
    }
    if (keep) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(exam && exam->isVisible());
        QCOMPARE(current(), first.data());
        QVERIFY(first->isVisible());
        // Closed later, however it goes, the window lets the new one come.
        exam->close();
        closing = shownWindow<ChoiceDialog>(5000);
        QVERIFY(closing);
        QVERIFY(DialogAnswerer::clickButton(closing, QStringLiteral("pushButton_save")));
    }
    QTRY_VERIFY_WITH_TIMEOUT(current() != first && current()->isVisible(), 20000);
    QVERIFY(!exam || exam->isHidden());
    QCOMPARE(title(current()), secondMemo);
    if (paper == QLatin1String("unsaved"))
        QCOMPARE(takeNotice(), QStringLiteral("考试记录已保存."));
    // Nothing of the paper in the new subject's bank, the record in the old one.
    QCOMPARE(examRecords(), records);
    settle(current());
    PublicData::setValue(QStringLiteral("Data/DBPath"), QStringLiteral("data"));
    current()->receiveCurrentDBPath(QStringLiteral("data"));
    QCOMPARE(title(current()), memo);
    QCOMPARE(examRecords(), records + (paper == QLatin1String("unsaved") ? 1 : 0));
}

int main(int argc, char *argv[])
{
    if (BankLockHolder::isHolder(argc, argv))
        return BankLockHolder::run(argc, argv);
    QTEST_MAIN_IMPL(TestMainObject)
}

#include "tst_mainobject.moc"
