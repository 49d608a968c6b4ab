// The welcome screen: opening the bank at start-up, the settings it reads,
// the install report and the version checks against the local web service,
// dragging, and the exit button.
#include "WelcomeWidget.h"

#include "FixtureBank.h"
#include "LocalWebService.h"
#include "LogCapture.h"
#include "LoginBaseClass.h"
#include "PublicData.h"
#include "Resources.h"
#include "ServiceReply.h"
#include "ServiceUrl.h"
#include "ShownText.h"
#include "SqliteClass.h"
#include "TempWorkDir.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMouseEvent>
#include <QMovie>
#include <QNetworkAccessManager>
#include <QPushButton>
#include <QScreen>
#include <QTcpServer>
#include <QTextCodec>
#include <QWindow>
#include <QtTest>

#include <memory>

namespace {

// Upper bound in milliseconds for every wait on replies, spinner frames and the exit guard; QTRY
// and qWaitFor return as soon as their condition holds, so this caps how long a failing check
// hangs rather than how long a passing one takes.
const int generousWait = 20000;
// The three requests of the start-up chain; versionChainRunsOnceInOrder expects exactly this
// order: install report, then program version, then database version.
const QString installPath = QStringLiteral("/client/clientInstallStats.php");
const QString programPath = QStringLiteral("/client/verProgram.php");
const QString databasePath = QStringLiteral("/client/verDll.php");
// Expected label_logo style for logo types other than 1 when no agent logo file exists.
const QString formLogo = QStringLiteral("border-image: url(:/Welcome/images/Welcome/logo.png);");
// Expected style for logo type 1, whether or not an agent logo file is present.
const QString brandLogo = QStringLiteral("border-image: url(:/Welcome/images/Welcome/tarsinlogo.png);");
// Relative to the current directory; writeBigLogo creates it there and logoPath() is expected to
// return exactly this string when the agent logo is used.
const QString bigLogo = QStringLiteral("Logo/biglogo.png");

// Encodes text as the installer's ini files are written, so the tests can check that the widget
// decodes GB2312 and not UTF-8.
QByteArray gb2312(const QString &text)
{
    return QTextCodec::codecForName("GB2312")->fromUnicode(text);
}

// How a test prepares its bank before the welcome screen opens it.
enum class BankSetup { Good, NoFile, OtherPhrase, Plain, ReadOnly, NoIsnRow, NoSysConfig, DamagedTypes, DamagedSettings };

// A free port on 127.0.0.1 that nobody listens on.
QByteArray closedHost()
{
    // Listening without a port lets the system pick a free one; closing it straight away leaves a
    // port where a connection is refused at once instead of waiting for a reply.
    QTcpServer server;
    server.listen(QHostAddress::LocalHost);
    const QByteArray host = "127.0.0.1:" + QByteArray::number(server.serverPort());
    server.close();
    return host;
}

// Counts the paint events of the widget it filters.
class PaintCounter : public QObject
{
public:
    // Read after initWelcome returns; any count above zero shows that the label was painted during
    // that call.
    int paints = 0;

protected:
    // Counts, then defers to the base filter, which returns false, so the label still receives and
    // handles its paint event.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return QObject::eventFilter(watched, event);
    }
};

// An agent logo the installation would ship: any picture will do.
void writeBigLogo()
{
    // The mkpath and the copy work in the current directory, the same one the relative bigLogo
    // path is resolved against.
    QDir().mkpath(QStringLiteral("Logo"));
    // A failing QVERIFY here returns only from this helper, but the failure is still recorded
    // against the running test.
    QVERIFY(QFile::copy(QStringLiteral(":/MenuIcon/images/MenuIcon/corvelwang_normal.png"), bigLogo));
}

// findChild searches recursively by objectName and yields nullptr when no child has that name.
template<typename T>
T *child(const WelcomeWidget &widget, const char *name)
{
    return widget.findChild<T *>(QLatin1String(name));
}

} // namespace

// Needed so BankSetup can be a QTest data column and be read back with QFETCH.
Q_DECLARE_METATYPE(BankSetup)

class TestWelcomeWidget : public QObject
{
    Q_OBJECT

private slots:
    // initTestCase runs once; init and cleanup run around every test function and around each of
    // its data rows.
    void initTestCase();
    void init();
    void cleanup();

    void constructedHidden();
    void shownInsideTheScreen();
    void initWelcome_data();
    void initWelcome();
    void spinnerTurns();
    void paintedBeforeTheEventLoop();
    void skin_data();
    void skin();
    void logo_data();
    void logo();
    void installedTextsAreReadAsGb2312();
    void longTextsAreCutWithTheWholeTextAsTip();
    void subjectNameAsWritten_data();
    void subjectNameAsWritten();

    void installRequestForm_data();
    void installRequestForm();
    void installReplies_data();
    void installReplies();
    void confirmedReportSendsTypeOneNextStart();
    void versionChainRunsOnceInOrder();
    void versionPaths_data();
    void versionPaths();
    void versionWrites_data();
    void versionWrites();
    void offlineQueueIsPosted();
    void requestsThatNeverEnd_data();
    void requestsThatNeverEnd();
    void destroyedWithRequestInFlight_data();
    void destroyedWithRequestInFlight();

    void drag_data();
    void drag();
    void exitButtonQuitsAtOnce();

private:
    // A fixture bank prepared as the setup says; its directory or "" on
    // failure. An untouched good bank is shared unless the test changes it.
    QString prepareBank(BankSetup setup, bool changed = false);
    // A welcome screen that opened the shared fixture bank.
    std::unique_ptr<WelcomeWidget> started();
    // Waits until the version request of the last step has been read.
    bool chainEnded(const WelcomeWidget &widget);
    // Reads the stored settings back, so tests can see what the widget wrote during start-up.
    QString config(const QString &key) const { return PublicData::value(key); }

    // Replaced in every init so that a late request from a previous test lands on a service nobody
    // checks.
    std::unique_ptr<LocalWebService> service;
    // Holds the ini file and the logo directory that each test writes before starting the widget.
    std::unique_ptr<TempWorkDir> workDir;
    // Opened once and reused by every test that leaves the bank unmodified; prepareBank hands it
    // out only for BankSetup::Good without the changed flag.
    std::unique_ptr<FixtureBank> sharedBank;
    // Built per test for every other setup and dropped in cleanup after the database is closed.
    std::unique_ptr<FixtureBank> ownBank;
    // Points at sharedBank or ownBank, whichever prepareBank chose, so tests can run SQL on it or
    // reopen its path.
    FixtureBank *bank = nullptr; // the one the test opens
    // A new capture per test, so contains() sees only the lines logged since init.
    std::unique_ptr<LogCapture> log;
};

void TestWelcomeWidget::initTestCase()
{
    // Loads the resources first, so the images and the spinner named in the widget's styles can be
    // found.
    initResources();
    // The start-up reads the bank and changes nothing in it.
    sharedBank = std::make_unique<FixtureBank>();
    // A failure here stops the whole run, because every test opens or copies this bank.
    QVERIFY2(sharedBank->open(), qPrintable(sharedBank->error()));
}

void TestWelcomeWidget::init()
{
    // A fresh service each time: a request of the last test may still come in.
    service = std::make_unique<LocalWebService>();
    QVERIFY(service->listen());
    // The widget reaches the service through this variable; installReplies overrides it with a
    // closed port for one row.
    qputenv("VELMORA_SERVICE_HOST", service->host().toUtf8());
    workDir = std::make_unique<TempWorkDir>();
    PublicData *data = PublicData::instance();
    // PublicData is a singleton that outlives each test, so these are cleared to prove that the
    // next start-up fills them again.
    data->proxyButtonText1.clear();
    data->proxyButtonText2.clear();
    data->proxyButtonText3.clear();
    log = std::make_unique<LogCapture>();
}

void TestWelcomeWidget::cleanup()
{
    // Undoes the short transfer limits set by requestsThatNeverEnd before the next test starts.
    ServiceReply::resetLimits();
    log.reset();
    // Detaches any login client that offlineQueueIsPosted installed, so later start-ups post no
    // queue.
    SqliteClass::instance()->setLoginClient(nullptr);
    // The database is closed before ownBank is reset, so the bank's file is no longer open when
    // that bank is destroyed.
    SqliteClass::instance()->closeDatabase();
    bank = nullptr;
    ownBank.reset();
    workDir.reset();
    service.reset();
    // No event loop runs between tests, so objects scheduled with deleteLater, such as finished
    // replies, are flushed here rather than during the next test.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

QString TestWelcomeWidget::prepareBank(BankSetup setup, bool changed)
{
    // The shared bank is returned without a copy, so any test that runs UPDATE on its bank must
    // pass changed = true.
    if (setup == BankSetup::Good && !changed) {
        bank = sharedBank.get();
        return bank->path();
    }
    // The directory exists but holds no database; the widget is expected to return -1 and log that
    // the attribute change failed.
    if (setup == BankSetup::NoFile) {
        // A subject directory without its database.
        QDir().mkpath(QStringLiteral("empty"));
        return QDir::current().absoluteFilePath(QStringLiteral("empty"));
    }
    // Only the Plain setup builds an unkeyed bank, which the widget is expected to reject with -1;
    // every other setup builds a keyed one.
    ownBank = std::make_unique<FixtureBank>(setup == BankSetup::Plain ? FixtureBank::Form::Plain
                                                                      : FixtureBank::Form::Keyed);
    bank = ownBank.get();
    // The bank is keyed with a different phrase, which the widget is expected to reject with -1.
    if (setup == BankSetup::OtherPhrase)
        bank->setPhrase("another phrase");
    // These statements are added before open() is called; removing the sysTypeISN row still starts
    // (result 1) but leaves the title empty.
    if (setup == BankSetup::NoIsnRow)
        bank->addSql(QStringLiteral("DELETE FROM sysConfig WHERE key = 'sysTypeISN';"));
    if (setup == BankSetup::NoSysConfig)
        bank->addSql(QStringLiteral("DROP TABLE sysConfig;"));
    // A damaged page late in the table, past the rows the start-up needs.
    const QString damaged = setup == BankSetup::DamagedTypes      ? QStringLiteral("tQueType")
                            : setup == BankSetup::DamagedSettings ? QStringLiteral("sysConfig")
                                                                  : QString();
    // Only the two damaged setups fill a table; damageLastPages then damages that table's last
    // pages after the bank is open.
    if (!damaged.isEmpty())
        bank->addSql(FixtureBank::pageFillingSql(damaged));
    // On failure the error goes to the test output and "" is returned, which the callers'
    // QVERIFY(!path.isEmpty()) turns into a failed test.
    if (!bank->open() || (!damaged.isEmpty() && !bank->damageLastPages(damaged))) {
        qWarning() << bank->error();
        return QString();
    }
    // All write bits are removed after the bank is built; initWelcome expects the widget to
    // restore WriteOwner and log the success line.
    if (setup == BankSetup::ReadOnly)
        QFile::setPermissions(bank->filePath(), QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
    return bank->path();
}

std::unique_ptr<WelcomeWidget> TestWelcomeWidget::started()
{
    // Any settings the test wrote to the work dir before this call are the ones the widget reads.
    auto widget = std::make_unique<WelcomeWidget>();
    const QString path = prepareBank(BankSetup::Good);
    // Returns null on a bad bank or on any result other than 1, so callers only need
    // QVERIFY(widget).
    if (path.isEmpty() || widget->initWelcome(path) != 1)
        return nullptr;
    return widget;
}

bool TestWelcomeWidget::chainEnded(const WelcomeWidget &widget)
{
    // The database check is the third and last request: once it is in and
    // no reply is left with the manager, its reply has been read (and any
    // request it started would still be there).
    if (!QTest::qWaitFor([&] { return service->requests().size() >= 3; }, generousWait))
        return false;
    // Replies are expected to be children of the widget's own manager; with no manager the chain
    // is treated as not ended.
    const auto *manager = widget.findChild<QNetworkAccessManager *>();
    return manager && QTest::qWaitFor([&] {
        // Flushes replies that were scheduled with deleteLater, so a reply that has been read no
        // longer counts as pending.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return manager->findChildren<QNetworkReply *>().isEmpty();
    }, generousWait);
}

void TestWelcomeWidget::constructedHidden()
{
    // Only the constructor runs: the window must stay hidden, with no settings read, until
    // initWelcome is called.
    const WelcomeWidget widget;
    QCOMPARE(widget.objectName(), QStringLiteral("WelcomeWidget"));
    QCOMPARE(widget.windowTitle(), QStringLiteral("Velmora之星"));
    QCOMPARE(widget.size(), QSize(1024, 700));
    QVERIFY(widget.isWindow());
    QVERIFY(widget.windowFlags() & Qt::FramelessWindowHint);
    QVERIFY(widget.windowFlags() & Qt::CustomizeWindowHint);
    QVERIFY(widget.testAttribute(Qt::WA_TranslucentBackground));
    QVERIFY(!widget.isVisible());
    QVERIFY(child<QLabel>(widget, "label_gif")->isHidden());
    QVERIFY(child<QLabel>(widget, "label_text")->isHidden());
    QCOMPARE(child<QLabel>(widget, "label_text")->text(), QStringLiteral("正在加载..."));
    QCOMPARE(child<QPushButton>(widget, "pushButton_exit")->focusPolicy(), Qt::NoFocus);
    // The exit button sits near the top-right corner of the 1024-wide form.
    QCOMPARE(child<QPushButton>(widget, "pushButton_exit")->geometry(), QRect(990, 20, 9, 11));
    // Both stay empty until initWelcome reads the settings.
    QVERIFY(widget.skinColor().isEmpty());
    QVERIFY(widget.logoPath().isEmpty());
}

void TestWelcomeWidget::initWelcome_data()
{
    QTest::addColumn<BankSetup>("setup");
    QTest::addColumn<int>("result");
    QTest::addColumn<QString>("attributeLog"); // "" when the attributes are left alone
    QTest::addColumn<QString>("title");

    // The two log lines about changing the file's attributes; each row expects at most one of
    // them.
    const QString changed = QStringLiteral("修改文件属性成功.");
    const QString failed = QStringLiteral("修改文件属性失败.");
    const QString memo = QStringLiteral("临床执业医师（测试）");
    QTest::newRow("good bank") << BankSetup::Good << 1 << QString() << memo;
    // Without the file the attribute change fails and the log says so, yet the start-up is still
    // reported as -1, not as a crash.
    QTest::newRow("no MedicalDB.db") << BankSetup::NoFile << -1 << failed << QString();
    QTest::newRow("other phrase") << BankSetup::OtherPhrase << -1 << QString() << QString();
    QTest::newRow("plain bank") << BankSetup::Plain << -1 << QString() << QString();
    // A read-only file is made writable again, the success line is logged and the start-up goes
    // on.
    QTest::newRow("read-only file") << BankSetup::ReadOnly << 1 << changed << memo;
    // A missing sysTypeISN row still starts, only with an empty title.
    QTest::newRow("no sysTypeISN row") << BankSetup::NoIsnRow << 1 << QString() << QString();
    QTest::newRow("sysConfig dropped") << BankSetup::NoSysConfig << -1 << QString() << QString();
    QTest::newRow("damaged page of the question types") << BankSetup::DamagedTypes << -1 << QString() << QString();
    QTest::newRow("damaged page of the settings") << BankSetup::DamagedSettings << -1 << QString() << QString();
}

void TestWelcomeWidget::initWelcome()
{
    QFETCH(BankSetup, setup);
    QFETCH(int, result);
    QFETCH(QString, attributeLog);
    QFETCH(QString, title);
    // CRLF line endings as the installer writes them; the escaped backslash-n in Contact1 is shown
    // on the label as a tab.
    workDir->writeConfig(gb2312(QStringLiteral("[ContactUs]\r\nContact1=电话：400-800-1234\\n地址：北京\r\n")));
    const QString path = prepareBank(setup);
    QVERIFY(!path.isEmpty());

    WelcomeWidget widget;
    QCOMPARE(widget.initWelcome(path), result);
    // Up while the bank opens, whatever comes of it: the caller closes it.
    QVERIFY(widget.isVisible());
    // The widget logs the directory with the database file name appended.
    QVERIFY(log->contains(QStringLiteral("filePath:") + path + QStringLiteral("/MedicalDB.db")));
    // Each line is present exactly when it is the row's expected one, so a row with an empty
    // attributeLog allows neither.
    for (const QString &line : {QStringLiteral("修改文件属性成功."), QStringLiteral("修改文件属性失败.")})
        QCOMPARE(log->contains(line), line == attributeLog);
    if (setup == BankSetup::ReadOnly)
        QVERIFY(QFileInfo(bank->filePath()).permissions() & QFile::WriteOwner);
    // The database's last error text must reach the log; on failure the whole captured log is
    // printed to help find the cause.
    if (setup == BankSetup::NoSysConfig || setup == BankSetup::DamagedTypes || setup == BankSetup::DamagedSettings)
        QVERIFY2(log->contains(SqliteClass::instance()->lastErrorText()), qPrintable(log->lines().join('\n')));
    // Failing rows stop here: their labels are not checked.
    if (result != 1)
        return;
    QCOMPARE(child<QLabel>(widget, "label_title")->text(), title);
    QCOMPARE(child<QLabel>(widget, "label_ContactUs")->text(), QStringLiteral("电话：400-800-1234\t地址：北京"));
    QVERIFY(child<QLabel>(widget, "label_gif")->isVisible());
    QVERIFY(child<QLabel>(widget, "label_text")->isVisible());
    // The bank is open for the pages that follow.
    QVERIFY(SqliteClass::instance()->questionCount() > 0);
}

// In the test environment the available area is smaller than the 1024 x 700 form.
void TestWelcomeWidget::shownInsideTheScreen()
{
    // The test screen (800 x 600) is smaller than the splash's design size.
    const QString path = prepareBank(BankSetup::Good);
    QVERIFY(!path.isEmpty());
    WelcomeWidget widget;
    QCOMPARE(widget.initWelcome(path), 1);
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    QVERIFY(area.contains(widget.frameGeometry()));
    // The frame, not the client area, is what gets centred in the available screen area.
    QCOMPARE(widget.frameGeometry().center(), area.center());
    // Each piece whole inside, the loading text under the spinner and the
    // contact line at the bottom.
    const QRect inside = widget.rect();
    const char *pieces[] = {"pushButton_exit", "label_title", "label_logo", "label_gif", "label_text", "label_ContactUs"};
    for (const char *name : pieces)
        QVERIFY2(inside.contains(child<QWidget>(widget, name)->geometry()), name);
    // The pieces stack from top to bottom: logo, spinner, loading text, contact line.
    QVERIFY(child<QWidget>(widget, "label_logo")->geometry().bottom() < child<QWidget>(widget, "label_gif")->y());
    QVERIFY(child<QWidget>(widget, "label_gif")->geometry().bottom() < child<QWidget>(widget, "label_text")->y());
    QVERIFY(child<QWidget>(widget, "label_text")->geometry().bottom() < child<QWidget>(widget, "label_ContactUs")->y());
}

// The widget must paint the splash inside initWelcome itself, because no event loop runs before
// the pages are built.
void TestWelcomeWidget::paintedBeforeTheEventLoop()
{
    // The program's first start: the pages are built before the event loop
    // runs, so the splash must be on screen when initWelcome returns.
    const QString path = prepareBank(BankSetup::Good);
    QVERIFY(!path.isEmpty());
    WelcomeWidget widget;
    PaintCounter title;
    // The filter is installed before initWelcome, so every paint it counts happened during that
    // call.
    child<QLabel>(widget, "label_title")->installEventFilter(&title);
    QCOMPARE(widget.initWelcome(path), 1);
    // A native window only exists once the widget has been shown.
    QVERIFY(widget.windowHandle());
    QVERIFY(widget.windowHandle()->isExposed());
    QVERIFY(title.paints > 0);
}

void TestWelcomeWidget::spinnerTurns()
{
    const auto widget = started();
    QVERIFY(widget);
    QMovie *movie = child<QLabel>(*widget, "label_gif")->movie();
    QVERIFY(movie);
    QVERIFY(movie->isValid());
    QVERIFY(movie->frameCount() > 1);
    QCOMPARE(movie->state(), QMovie::Running);
    // QSignalSpy::wait runs the event loop, which the movie needs to advance to its next frame.
    QSignalSpy frames(movie, &QMovie::frameChanged);
    QVERIFY(frames.wait(generousWait));
}

void TestWelcomeWidget::skin_data()
{
    QTest::addColumn<QByteArray>("ini");
    QTest::addColumn<QString>("colour");
    QTest::addColumn<QString>("name");
    // With no setting the skin falls back to the default colour and an empty image name.
    QTest::newRow("empty file") << QByteArray() << "80,153,2,255" << "";
    // An empty SkinColor also falls back to the default, while SkinImage is still read.
    QTest::newRow("empty colour") << QByteArray("[QuestionCell]\nSkinColor=\nSkinImage=blue\n") << "80,153,2,255"
                                  << "blue";
    // A value written by the skin dialog is quoted in the file and must be read back without its
    // quotes.
    QTest::newRow("written by the skin dialog")
        << QByteArray("[QuestionCell]\nSkinColor=\"255,127,167,255\"\nSkinImage=pink\n") << "255,127,167,255"
        << "pink";
    // An unquoted value works too, and a missing SkinImage gives an empty name.
    QTest::newRow("edited by hand") << QByteArray("[QuestionCell]\nSkinColor=87,87,87,255\n") << "87,87,87,255"
                                    << "";
}

void TestWelcomeWidget::skin()
{
    QFETCH(QByteArray, ini);
    QFETCH(QString, colour);
    QFETCH(QString, name);
    workDir->writeConfig(ini);
    const auto widget = started();
    QVERIFY(widget);
    QCOMPARE(widget->skinColor(), colour);
    QCOMPARE(widget->skinImage(), name);
}

void TestWelcomeWidget::logo_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("agentLogo");
    QTest::addColumn<QString>("style");
    QTest::addColumn<QString>("path");
    const QString agentStyle = QStringLiteral("border-image: url(Logo/biglogo.png);");
    // Type 1 always shows the brand logo and reports no logo path, even when an agent logo file
    // exists.
    QTest::newRow("brand, agent logo present") << 1 << true << brandLogo << QString();
    QTest::newRow("brand") << 1 << false << brandLogo << QString();
    // For these other types the agent logo wins when it exists; otherwise the form logo is used.
    for (int type : {0, 2, 5}) {
        QTest::addRow("type %d, agent logo", type) << type << true << agentStyle << bigLogo;
        QTest::addRow("type %d", type) << type << false << formLogo << QString();
    }
}

void TestWelcomeWidget::logo()
{
    QFETCH(int, type);
    QFETCH(bool, agentLogo);
    QFETCH(QString, style);
    QFETCH(QString, path);
    // LF line endings here, where other tests use CRLF: both must be read.
    workDir->writeConfig("[Logo]\nType=" + QByteArray::number(type) + "\n");
    if (agentLogo)
        writeBigLogo();
    const auto widget = started();
    QVERIFY(widget);
    QCOMPARE(child<QLabel>(*widget, "label_logo")->styleSheet(), style);
    QCOMPARE(widget->logoPath(), path);
}

void TestWelcomeWidget::installedTextsAreReadAsGb2312()
{
    const QString contact = QStringLiteral("客服电话：400-800-1234\\n地址：北京市海淀区");
    // Every value is GB2312-encoded; a widget that read them as UTF-8 would show garbled text.
    workDir->writeConfig("[ContactUs]\r\nContact1=" + gb2312(contact) + "\r\n[ProxyUI]\r\nProxyButtonText1="
                         + gb2312(QStringLiteral("执业医师")) + "\r\nProxyButtonText2="
                         + gb2312(QStringLiteral("护士")) + "\r\nProxyButtonText3="
                         + gb2312(QStringLiteral("药师")) + "\r\n");
    const auto widget = started();
    QVERIFY(widget);
    QCOMPARE(child<QLabel>(*widget, "label_ContactUs")->text(),
             QStringLiteral("客服电话：400-800-1234\t地址：北京市海淀区"));
    const PublicData *data = PublicData::instance();
    QCOMPARE(data->proxyButtonText1, QStringLiteral("执业医师"));
    QCOMPARE(data->proxyButtonText2, QStringLiteral("护士"));
    QCOMPARE(data->proxyButtonText3, QStringLiteral("药师"));
}

void TestWelcomeWidget::longTextsAreCutWithTheWholeTextAsTip()
{
    // Both texts are longer than their labels, so the widget must cut them.
    const QString contact = QStringLiteral("全国统一客服热线：400-800-1234（工作日 9:00—18:00），"
                                           "地址：北京市海淀区中关村大街一号医学考试辅导中心大楼十二层，"
                                           "邮箱：service@example.com，欢迎来电咨询各类医学资格考试辅导课程");
    const QString title = QStringLiteral("临床执业医师资格考试（实践技能与医学综合笔试）全真模拟题库"
                                         "——二〇一六年最新版含历年真题解析与考点精讲");
    workDir->writeConfig("[ContactUs]\r\nContact1=" + gb2312(contact) + "\r\n");
    const QString path = prepareBank(BankSetup::Good, true);
    // The memo of the sysTypeISN row is what the widget shows as its title, as the memo column in
    // initWelcome_data shows.
    QVERIFY(bank->exec(QStringLiteral("UPDATE sysConfig SET memo = '%1' WHERE key = 'sysTypeISN'").arg(title)));
    WelcomeWidget widget;
    QCOMPARE(widget.initWelcome(path), 1);
    // For each label the cut text must fit its width, end in an ellipsis and be a prefix of the
    // whole text, while the tooltip keeps the whole text.
    for (const auto &[name, text] : {std::pair{"label_ContactUs", contact}, std::pair{"label_title", title}}) {
        const QLabel *label = child<QLabel>(widget, name);
        QVERIFY2(label->fontMetrics().horizontalAdvance(label->text()) <= label->width(), name);
        QVERIFY2(label->text().endsWith(QChar(0x2026)), name);
        QVERIFY2(text.startsWith(label->text().chopped(1)), name);
        QCOMPARE(label->toolTip(), text);
    }
}

void TestWelcomeWidget::subjectNameAsWritten_data()
{
    // The rows come from a shared helper; each supplies a "name" column.
    addMarkupNameRows();
}

// A long subject name, cut short on the label and whole in its tooltip,
// both as written.
void TestWelcomeWidget::subjectNameAsWritten()
{
    QFETCH(QString, name);
    // Repeating the name 40 times makes it overflow the title label, whichever row is used.
    const QString title = name.repeated(40);
    const QString path = prepareBank(BankSetup::Good, true);
    QVERIFY(bank->exec(QStringLiteral("UPDATE sysConfig SET memo = '%1' WHERE key = 'sysTypeISN'").arg(title)));
    WelcomeWidget widget;
    QCOMPARE(widget.initWelcome(path), 1);
    const QLabel *label = child<QLabel>(widget, "label_title");
    // Read through shownLabel and shownToolTip, the displayed label text and tooltip must match
    // the stored name character for character, apart from the cut.
    const QString shown = shownLabel(label).text;
    QVERIFY2(shown.endsWith(QChar(0x2026)) && title.startsWith(shown.chopped(1)), qPrintable(shown));
    QCOMPARE(shownToolTip(label->toolTip()).text, title);
}

void TestWelcomeWidget::installRequestForm_data()
{
    QTest::addColumn<QByteArray>("ini");
    QTest::addColumn<QString>("isn");
    QTest::addColumn<QString>("goods");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("dlsId");
    // A fresh installation reports type 0 and agent id 0.
    QTest::newRow("fresh installation") << QByteArray() << "1101" << "A" << "0" << "0";
    // Once IsUseType is set, the report carries type 1 and the logo Type as dlsId, here 7.
    QTest::newRow("reported agent edition") << QByteArray("[Logo]\nIsUseType=1\nType=7\n") << "1101" << "A" << "1"
                                            << "7";
    // Delimiters inside the values stay the values' own.
    QTest::newRow("delimiters in the values") << QByteArray() << "11&01#x" << "A=B+C %2" << "0" << "0";
}

void TestWelcomeWidget::installRequestForm()
{
    QFETCH(QByteArray, ini);
    QFETCH(QString, isn);
    QFETCH(QString, goods);
    QFETCH(QString, type);
    QFETCH(QString, dlsId);
    workDir->writeConfig(ini);
    const QString path = prepareBank(BankSetup::Good, true);
    // Both values are written into the bank, so the report has to take them from there.
    QVERIFY(bank->exec(QStringLiteral("UPDATE sysConfig SET value = '%1' WHERE key = 'sysTypeISN'").arg(isn)));
    QVERIFY(bank->exec(QStringLiteral("UPDATE sysConfig SET value = '%1' WHERE key = 'sysTypeGoods'").arg(goods)));
    WelcomeWidget widget;
    QCOMPARE(widget.initWelcome(path), 1);

    // Exactly one report is expected for one start-up.
    QTRY_COMPARE_WITH_TIMEOUT(service->requests(installPath).size(), 1, generousWait);
    const LocalWebService::Request request = service->requests(installPath).first();
    QCOMPARE(request.method, QByteArray("GET"));
    // The names are checked in the order they are sent, not just as a set.
    QCOMPARE(request.queryNames(),
             (QStringList{"key", "source", "ID", "type", "sysTypeGoods", "sysTypeISN", "dlsId"}));
    // The key is the MD5 of access key, goods and ISN in that order; for the first row it is
    // md5Hex(accessKey + "A1101").
    QCOMPARE(request.queryValue("key"), WelcomeWidget::md5Hex(ServiceUrl::accessKey() + goods + isn));
    QCOMPARE(request.queryValue("source"), QStringLiteral("client"));
    // ID is sent even though it is empty.
    QCOMPARE(request.queryValue("ID"), QStringLiteral(""));
    QCOMPARE(request.queryValue("type"), type);
    QCOMPARE(request.queryValue("sysTypeGoods"), goods);
    QCOMPARE(request.queryValue("sysTypeISN"), isn);
    QCOMPARE(request.queryValue("dlsId"), dlsId);
}

void TestWelcomeWidget::installReplies_data()
{
    QTest::addColumn<QByteArray>("host"); // empty: the local service
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("delivered");
    // The rows show that a 200 reply with a numeric body counts as delivered, while text, an empty
    // body, any 500 or a refused connection do not.
    QTest::newRow("0") << QByteArray() << 200 << QByteArray("0") << true;
    QTest::newRow("10") << QByteArray() << 200 << QByteArray("10") << true;
    QTest::newRow("OK") << QByteArray() << 200 << QByteArray("OK") << false;
    QTest::newRow("empty") << QByteArray() << 200 << QByteArray() << false;
    QTest::newRow("500 with a 0") << QByteArray() << 500 << QByteArray("0") << false;
    QTest::newRow("500 page") << QByteArray() << 500 << QByteArray("500 Internal Server Error") << false;
    // Evaluated when the data is built, so the port is picked before the test body runs.
    QTest::newRow("closed port") << closedHost() << 200 << QByteArray() << false;
}

void TestWelcomeWidget::installReplies()
{
    QFETCH(QByteArray, host);
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(bool, delivered);
    if (!host.isEmpty())
        qputenv("VELMORA_SERVICE_HOST", host);
    service->setStatus(installPath, status);
    service->setBody(installPath, body);
    // A snapshot of the settings proves that a failed report writes nothing.
    const QByteArray before = workDir->readConfig();

    const auto widget = started();
    QVERIFY(widget);
    const QString outcome = delivered ? QStringLiteral("提交完成") : QStringLiteral("提交失败");
    QTRY_VERIFY_WITH_TIMEOUT(log->contains(outcome), generousWait);
    QVERIFY(!log->contains(delivered ? QStringLiteral("提交失败") : QStringLiteral("提交完成")));
    // A confirmed report marks the installation, which confirmedReportSendsTypeOneNextStart relies
    // on.
    if (delivered)
        QCOMPARE(config(QStringLiteral("Logo/IsUseType")), QStringLiteral("1"));
    else
        QCOMPARE(workDir->readConfig(), before);
    // A failed request is logged as a network error; the version checks follow anyway.
    QCOMPARE(log->contains(QStringLiteral("网络未连接:")), host.isEmpty() ? status != 200 : true);
    // With the local service the program check must still arrive; with the closed port nothing can
    // arrive, so the error log line is awaited instead.
    if (host.isEmpty())
        QTRY_COMPARE_WITH_TIMEOUT(service->requests(programPath).size(), 1, generousWait);
    else
        QTRY_VERIFY_WITH_TIMEOUT(log->contains(QStringLiteral("error:")), generousWait);
}

void TestWelcomeWidget::confirmedReportSendsTypeOneNextStart()
{
    {
        // The first widget is destroyed at the end of this block, once its report has been
        // confirmed.
        const auto first = started();
        QVERIFY(first);
        QTRY_VERIFY_WITH_TIMEOUT(log->contains(QStringLiteral("提交完成")), generousWait);
    }
    // Closing the database lets the second widget open the same shared bank again.
    SqliteClass::instance()->closeDatabase();
    WelcomeWidget second;
    QCOMPARE(second.initWelcome(bank->path()), 1);
    // Both reports reach the same service, because it lives for the whole test.
    QTRY_COMPARE_WITH_TIMEOUT(service->requests(installPath).size(), 2, generousWait);
    QCOMPARE(service->requests(installPath).at(0).queryValue("type"), QStringLiteral("0"));
    // The second start-up reads the IsUseType that the first confirmed report wrote.
    QCOMPARE(service->requests(installPath).at(1).queryValue("type"), QStringLiteral("1"));
}

void TestWelcomeWidget::versionChainRunsOnceInOrder()
{
    const auto widget = started();
    QVERIFY(widget);
    QVERIFY(chainEnded(*widget));
    QStringList paths;
    for (const LocalWebService::Request &request : service->requests()) {
        paths << request.path;
        // Bodies come as sent: nothing is inflated past the reply limit.
        QCOMPARE(request.header("Accept-Encoding"), QByteArray("identity"));
    }
    QCOMPARE(paths, (QStringList{installPath, programPath, databasePath}));
    for (const QString &path : {programPath, databasePath}) {
        const LocalWebService::Request request = service->requests(path).first();
        QCOMPARE(request.method, QByteArray("GET"));
        // Both version checks are GETs with no query string, yet still send a form Content-Type
        // header.
        QVERIFY(request.rawQuery.isEmpty());
        QCOMPARE(request.header("Content-Type"), QByteArray("application/x-www-form-urlencoded"));
    }
}

void TestWelcomeWidget::versionPaths_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("local");
    QTest::addColumn<QString>("path");
    // An empty, non-numeric or low local version uses the old path; from 14 on the rows expect the
    // new one.
    QTest::newRow("no program version") << "PROGRAM" << "" << programPath;
    QTest::newRow("program abc") << "PROGRAM" << "abc" << programPath;
    QTest::newRow("program 13") << "PROGRAM" << "13" << programPath;
    QTest::newRow("program 14") << "PROGRAM" << "14" << "/client/verProgramNew.php";
    QTest::newRow("no database version") << "DATABASE" << "" << databasePath;
    QTest::newRow("database 13") << "DATABASE" << "13" << databasePath;
    QTest::newRow("database 14") << "DATABASE" << "14" << "/client/verDllNew.php";
}

void TestWelcomeWidget::versionPaths()
{
    QFETCH(QString, key);
    QFETCH(QString, local);
    QFETCH(QString, path);
    // Set before the widget starts, so its choice of path is based on this value.
    PublicData::setValue(QStringLiteral("Version/") + key, local);
    const auto widget = started();
    QVERIFY(widget);
    QTRY_COMPARE_WITH_TIMEOUT(service->requests().size(), 3, generousWait);
    // Index 0 is always the install report, so the program check is at index 1 and the database
    // check at index 2.
    QCOMPARE(service->requests().at(key == QLatin1String("PROGRAM") ? 1 : 2).path, path);
}

void TestWelcomeWidget::versionWrites_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("local");
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QString>("stored");
    const QString dll = QStringLiteral("/client/verDllNew.php");
    const QString program = QStringLiteral("/client/verProgramNew.php");
    // The rows show the server's version is stored when it is not above the local one; a higher
    // server version, an empty or HTML body, or an error status leaves the local value.
    QTest::newRow("local 16, server 15") << "DATABASE" << "16" << dll << 200 << QByteArray("15") << "15";
    QTest::newRow("local 15, server 15") << "DATABASE" << "15" << dll << 200 << QByteArray("15") << "15";
    QTest::newRow("local 15, server 16") << "DATABASE" << "15" << dll << 200 << QByteArray("16") << "15";
    // A local 13 still uses the old path, and its lower server value 12 is stored.
    QTest::newRow("local 13, server 12") << "DATABASE" << "13" << databasePath << 200 << QByteArray("12")
                                         << "12";
    QTest::newRow("program 16, server 15") << "PROGRAM" << "16" << program << 200 << QByteArray("15") << "15";
    QTest::newRow("program 15, server 16") << "PROGRAM" << "15" << program << 200 << QByteArray("16") << "15";
    QTest::newRow("empty reply") << "DATABASE" << "16" << dll << 200 << QByteArray() << "16";
    QTest::newRow("html reply") << "DATABASE" << "16" << dll << 200 << QByteArray("<html><body>15</body></html>")
                                << "16";
    QTest::newRow("error page with a number") << "DATABASE" << "16" << dll << 500 << QByteArray("15") << "16";
    // The body is read only up to the NUL, so "15" is what counts.
    QTest::newRow("reply cut at NUL") << "DATABASE" << "16" << dll << 200 << QByteArray("15\0junk", 7) << "15";
}

void TestWelcomeWidget::versionWrites()
{
    QFETCH(QString, key);
    QFETCH(QString, local);
    QFETCH(QString, path);
    QFETCH(int, status);
    QFETCH(QByteArray, reply);
    QFETCH(QString, stored);
    PublicData::setValue(QStringLiteral("Version/") + key, local);
    service->setStatus(path, status);
    service->setBody(path, reply);
    const auto widget = started();
    QVERIFY(widget);
    QVERIFY(chainEnded(*widget));
    // Each check is asked once, even when its reply is unusable.
    QCOMPARE(service->requests(path).size(), 1);
    QCOMPARE(config(QStringLiteral("Version/") + key), stored);
    // The other check's key stays as it was: absent.
    const QString other = key == QLatin1String("PROGRAM") ? QStringLiteral("DATABASE") : QStringLiteral("PROGRAM");
    // The work dir is new for each test, so the other key has never been written.
    QCOMPARE(config(QStringLiteral("Version/") + other), QString());
}

void TestWelcomeWidget::offlineQueueIsPosted()
{
    // The login client is installed before initWelcome, so the start-up finds it and posts the
    // queued rows.
    SqliteClass::instance()->setLoginClient(new LoginBaseClass);
    // The confirmed rows leave the bank.
    WelcomeWidget widget;
    // changed = true because posting the rows changes the bank, which the shared bank must never
    // be.
    QCOMPARE(widget.initWelcome(prepareBank(BankSetup::Good, true)), 1);
    QTRY_COMPARE_WITH_TIMEOUT(service->requests(QStringLiteral("/other/feedback.php")).size(), 1, generousWait);
    QTRY_COMPARE_WITH_TIMEOUT(service->requests(QStringLiteral("/other/conError.php")).size(), 1, generousWait);
    // The apostrophe, the percent sign and the underscore must reach the service unaltered.
    QCOMPARE(service->requests(QStringLiteral("/other/feedback.php")).first().queryValue("con"),
             QStringLiteral("反馈：It's 100%_ok"));
    QCOMPARE(service->requests(QStringLiteral("/other/conError.php")).first().queryValue("con"),
             QStringLiteral("答案有误"));
}

void TestWelcomeWidget::requestsThatNeverEnd_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("fault");
    // Each fault is tried on the install report and on the program check.
    for (const QString &path : {installPath, programPath}) {
        const char *name = path == installPath ? "install report" : "program version";
        QTest::addRow("%s never answered", name) << path << "silent";
        QTest::addRow("%s never ends", name) << path << "endless";
        QTest::addRow("%s trickles", name) << path << "trickle";
        // 64 shifted left by 20 is 67,108,864 bytes once inflated.
        QTest::addRow("%s inflates to 64 MiB", name) << path << "gzip";
    }
}

void TestWelcomeWidget::requestsThatNeverEnd()
{
    QFETCH(QString, path);
    QFETCH(QString, fault);
    // A one-second limit lets every fault end quickly; cleanup restores the defaults.
    ServiceReply::setTransferTimeoutMs(1000);
    ServiceReply::setSmallReplyTimeLimitMs(1000);
    // Above the service's "1": a reply taken in part would be written.
    PublicData::setValue(QStringLiteral("Version/PROGRAM"), QStringLiteral("2"));
    if (fault == QLatin1String("endless")) {
        service->setEndlessBody(path);
    } else if (fault == QLatin1String("trickle")) {
        // Replies that would count, had they been waited for.
        service->setBody(path, path == installPath ? QByteArray(40, '0') : "1." + QByteArray(40, '0'));
        // The body is sent a piece at a time; 100 is passed as given.
        service->setTrickle(path, 100);
    } else if (fault == QLatin1String("gzip")) {
        // The compressed reply would inflate to 64 MiB.
        service->setGzipBomb(path, qint64(64) << 20);
    } else {
        // The request is received but never answered.
        service->setNoReply(path);
    }
    const auto widget = started();
    QVERIFY(widget);
    // The request fails as any failed one does, and the chain goes on to its end.
    QVERIFY(chainEnded(*widget));
    // The database check still being asked shows the chain went on past the failed step.
    QCOMPARE(service->requests(databasePath).size(), 1);
    if (path == programPath) {
        // The stored program version is unchanged, so no part of a cut reply was taken.
        QCOMPARE(config(QStringLiteral("Version/PROGRAM")), QStringLiteral("2"));
    } else {
        QVERIFY(log->contains(QStringLiteral("提交失败")));
        // The failed report leaves the installation unmarked.
        QCOMPARE(config(QStringLiteral("Logo/IsUseType")), QString());
    }
}

void TestWelcomeWidget::destroyedWithRequestInFlight_data()
{
    QTest::addColumn<QString>("path");
    QTest::newRow("install report") << installPath;
    QTest::newRow("program version") << programPath;
    QTest::newRow("database version") << databasePath;
}

void TestWelcomeWidget::destroyedWithRequestInFlight()
{
    QFETCH(QString, path);
    // The answer on this one path is held back by 500 ms, so the widget can be destroyed while it
    // is still waiting.
    service->setDelay(path, 500);
    auto widget = started();
    QVERIFY(widget);
    // The request has reached the service before the widget is destroyed.
    QTRY_COMPARE_WITH_TIMEOUT(service->requests(path).size(), 1, generousWait);
    widget.reset();
    // The late reply meets nobody; nothing further is asked or logged.
    QTest::qWait(1500);
    // The last request is still the delayed one, so no further step started after the widget was
    // gone.
    QCOMPARE(service->requests().last().path, path);
}

void TestWelcomeWidget::drag_data()
{
    QTest::addColumn<int>("buttonValue"); // a Qt::MouseButton
    QTest::addColumn<QPoint>("moved");
    // The left button drags: moving from (400, 400) to (430, 355) shifts the window by (30, -45).
    QTest::newRow("left button") << int(Qt::LeftButton) << QPoint(30, -45);
    // Any other button leaves the window where it was.
    QTest::newRow("right button") << int(Qt::RightButton) << QPoint();
}

void TestWelcomeWidget::drag()
{
    QFETCH(int, buttonValue);
    QFETCH(QPoint, moved);
    const auto button = Qt::MouseButton(buttonValue);
    WelcomeWidget widget;
    const QPoint start = widget.pos();
    auto send = [&](QEvent::Type type, const QPoint &screen, Qt::MouseButton which, Qt::MouseButtons held) {
        // The local position never changes, so only the screen positions can move the window.
        QMouseEvent event(type, QPointF(100, 100), QPointF(100, 100), QPointF(screen), which, held,
                          Qt::NoModifier);
        QApplication::sendEvent(&widget, &event);
    };
    // Events are sent directly, so the widget does not need to be shown for the drag to work.
    send(QEvent::MouseButtonPress, QPoint(400, 400), button, button);
    send(QEvent::MouseMove, QPoint(415, 380), Qt::NoButton, button);
    send(QEvent::MouseMove, QPoint(430, 355), Qt::NoButton, button);
    QCOMPARE(widget.pos(), start + moved);
    send(QEvent::MouseButtonRelease, QPoint(430, 355), button, Qt::NoButton);
    // After the release a move drags no more.
    send(QEvent::MouseMove, QPoint(500, 500), Qt::NoButton, Qt::NoButton);
    QCOMPARE(widget.pos(), start + moved);
}

void TestWelcomeWidget::exitButtonQuitsAtOnce()
{
    const auto widget = started();
    QVERIFY(widget);
    QPushButton *exit = child<QPushButton>(*widget, "pushButton_exit");
    // The click is queued and runs only once exec below starts the event loop.
    QTimer::singleShot(0, exit, [exit] { QTest::mouseClick(exit, Qt::LeftButton); });
    // Only a quit ends the loop with 0 before the guard does.
    QTimer guard;
    guard.setSingleShot(true);
    // The guard exits with 1, so a 0 from exec can only come from the click.
    connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(1); });
    guard.start(generousWait);
    QCOMPARE(QCoreApplication::exec(), 0);
    // The window is still visible, so the button quits the application without hiding the window
    // first.
    QVERIFY(widget->isVisible());
}

// Builds the application object the widgets need and runs every private slot in declaration order.
QTEST_MAIN(TestWelcomeWidget)
#include "tst_welcomewidget.moc"
