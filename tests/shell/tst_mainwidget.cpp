// The main window: start-up paths (updater, data directory, subject dialog),
// construction, skins, the title bar, exit, its dialogs, page switching and
// the hosting of chapter practice and the question list.
#include "MainWidget.h"

#include "AboutApp.h"
#include "ChineseDesktop.h"
#include "ChoiceDialog.h"
#include "ConfigDialog.h"
#include "CRoundProcessBar.h"
#include "DataRecoveryWidget.h"
#include "ExamOutlineWidget.h"
#include "ExamQuestionsWidget.h"
#include "FeedBaceDialog.h"
#include "FindQuestionWidget.h"
#include "FixtureBank.h"
#include "HomePageWidget.h"
#include "InkContrast.h"
#include "LeftWindows.h"
#include "LocalWebService.h"
#include "LogCapture.h"
#include "PageDriving.h"
#include "PressKey.h"
#include "LearnReportWidget.h"
#include "YaTiWidget.h"
#include "YtRadioExamForm.h"
#include "MoveFunctionsForm.h"
#include "MyMessageBox.h"
#include "NavigationForm.h"
#include "PublicData.h"
#include "QuestionsForm.h"
#include "Resources.h"
#include "SelectSubjectsDialog.h"
#include "ShownText.h"
#include "SimulatedExaminatinWidget.h"
#include "SingleQuestionModelFrom.h"
#include "Skin.h"
#include "SkinDialog.h"
#include "SqlRow.h"
#include "SqliteClass.h"
#include "SqliteData.h"
#include "SubjectPackage.h"
#include "TalkWidget.h"
#include "TempWorkDir.h"
#include "WelcomeWidget.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFontMetrics>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QSqlDatabase>
#include <QTableWidget>
#include <QTextCodec>
#include <QTimeLine>
#include <QTreeWidget>
#include <QWindow>
#include <QtTest>

#include <algorithm>
#include <memory>

namespace {

// Subject name that the unmodified fixture bank carries; startWithData expects the title bar to
// show exactly this text after a normal start.
const QString memo = QStringLiteral("临床执业医师（测试）");
// Default configuration text, with AppModel/model set to 1. The start-up tests read the key back
// to see whether start rewrote it: startWithData expects 0 once data is found, while the rows of
// startWithoutData that end in the subject dialog expect 1 to remain.
const QString modelOne = QStringLiteral("[AppModel]\nmodel=1\n");

// Returns a fixed marker instead of an empty array when the file can't be opened, so a missing
// file never compares equal to a file that exists but is empty.
QByteArray bytesOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// Configuration files are written as GB2312 bytes; contactLineReadAsGb2312 checks that the window
// decodes them that way, so every writeConfig call passes through this helper.
QByteArray gb2312(const QString &text)
{
    return QTextCodec::codecForName("GB2312")->fromUnicode(text);
}

// Thin wrapper over findChild, which searches all descendants by object name. It returns null when
// no descendant matches, and most callers dereference the result at once.
template<typename T>
T *child(const QWidget *widget, const char *name)
{
    return widget->findChild<T *>(QLatin1String(name));
}

// Collects every top-level widget of type T, hidden ones included, in the order QApplication lists
// them; tests use it to count dialogs that were made but may not be on screen.
template<typename T>
QList<T *> topLevels()
{
    QList<T *> found;
    const QWidgetList widgets = QApplication::topLevelWidgets();
    for (QWidget *widget : widgets)
        if (auto *typed = qobject_cast<T *>(widget))
            found << typed;
    return found;
}

// First visible top-level of type T, or null. Checking visibility separates a dialog that was
// actually shown from one that was only constructed or has since been closed.
template<typename T>
T *shownTopLevel()
{
    const QList<T *> all = topLevels<T>();
    for (T *widget : all)
        if (widget->isVisible())
            return widget;
    return nullptr;
}

// The widgets in the page area, in order.
QList<QWidget *> pageArea(const MainWidget &window)
{
    QList<QWidget *> pages;
    // The page area is found by its layout's object name. Each page the window hosts is an item of
    // this layout, so counting its items shows how many pages are present at once.
    const QLayout *area = window.findChild<QLayout *>(QStringLiteral("verticalLayout_main"));
    for (int i = 0; i < area->count(); ++i)
        pages << area->itemAt(i)->widget();
    return pages;
}

// Logs "shown: <Class>" when one of the main window's pages is shown, so that
// the order of showing and of the pages' calls can be read from one log.
class ShowLog : public QObject
{
public:
    // Installed on qApp around a single page switch, so it sees the Show events of every object.
    // It only logs and never swallows an event.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Compared with the exact runtime class name, so these entries must match the class names
        // listed in pageSwitching_data for that test to see one line per switch.
        static const QStringList pages = {
            QStringLiteral("HomePageWidget"), QStringLiteral("ExamQuestionsWidget"),
            QStringLiteral("ErrorQuestionWidget"), QStringLiteral("CollectionWidget"),
            QStringLiteral("UserTextWidget"), QStringLiteral("SimulatedExaminatinWidget"),
            QStringLiteral("TalkWidget"), QStringLiteral("FindQuestionWidget"), QStringLiteral("NewKnowWidget"),
            QStringLiteral("QuickBackQuestions"), QStringLiteral("LearnReportWidget"), QStringLiteral("YaTiWidget"),
            QStringLiteral("ExamOutlineWidget"),
        };
        const QString name = QString::fromLatin1(watched->metaObject()->className());
        if (event->type() == QEvent::Show && pages.contains(name))
            qDebug().noquote() << QStringLiteral("shown: ") + name;
        // Returning false lets the Show event continue to its target unchanged.
        return false;
    }
};

void sendMouse(QWidget *widget, QEvent::Type type, const QPoint &local, Qt::MouseButton button = Qt::LeftButton)
{
    // The global position is derived from the widget's own mapping, so a handler that moves the
    // window by global deltas sees consistent values. On release no button stays held, so the
    // buttons state is NoButton; otherwise it is the pressed button.
    QMouseEvent event(type, local, widget->mapToGlobal(local), button,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : button, Qt::NoModifier);
    // sendEvent delivers synchronously, so the window has handled the event before the test reads
    // its position or state.
    QApplication::sendEvent(widget, &event);
}

// Takes the place of the browser: keeps the addresses handed to it.
class UrlSink : public QObject
{
    Q_OBJECT
public:
    // Every address passed to the handler, in the order received; the tests expect either none or
    // exactly one per action.
    QList<QUrl> urls;
public slots:
    // The slot's name must match the method name given to QDesktopServices::setUrlHandler, which
    // invokes it with the requested QUrl in place of opening a browser.
    void open(const QUrl &url) { urls << url; }
};

// The frame of a window when it is first shown.
class GeometryAtShow : public QObject
{
public:
    // Stays a null rectangle until the watched window's first Show; the frame geometry includes
    // the window frame, not only the client area.
    QRect frame;
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Only the first Show is recorded: once the frame is set, later shows leave it unchanged.
        if (event->type() == QEvent::Show && frame.isNull())
            frame = static_cast<QWidget *>(watched)->frameGeometry();
        return false;
    }
};

// Counts the welcome screen's hidings, noting whether the main window was on
// screen at the first.
class WelcomeHidden : public QObject
{
public:
    // Keeps a reference to the main window, so the window must outlive this filter; in the test
    // both are locals and the window is created first.
    explicit WelcomeHidden(const QWidget &window) : window(window) {}
    int count = 0;
    bool windowExposed = false;
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Installed application-wide, so a Hide of any WelcomeWidget is counted, whichever one it
        // is.
        if (event->type() == QEvent::Hide && qobject_cast<WelcomeWidget *>(watched)) {
            // The post-increment compares the old count with 0, so exposure is sampled only at the
            // very first hide; later hides only raise the count, which the test expects to stay at
            // 1.
            if (count++ == 0)
                windowExposed = window.windowHandle() && window.windowHandle()->isExposed();
        }
        return false;
    }

private:
    const QWidget &window;
};

// The navigation bar has ended its slide.
bool slideEnded(const NavigationForm *bar)
{
    // Every QTimeLine under the bar is treated as a slide animation.
    const QList<QTimeLine *> slides = bar->findChildren<QTimeLine *>();
    // True when none is running, which includes the case where the bar has no timelines at all.
    return std::none_of(slides.cbegin(), slides.cend(),
                        [](QTimeLine *slide) { return slide->state() == QTimeLine::Running; });
}

// The home page's load has ended: its last step names the user's study.
bool homeFilled(const MainWidget &window)
{
    // Relies on the window holding a HomePageWidget; the label stays empty until the page's load
    // has finished.
    return !child<QLabel>(window.findChild<HomePageWidget *>(), "label_studystate")->text().isEmpty();
}

// Each level of nested layouts posts its request to the next one up.
void settleLayouts()
{
    // Sixteen rounds bound the nesting depth this can settle; each round flushes one level's
    // posted layout requests.
    for (int level = 0; level < 16; ++level) {
        // Sends pending LayoutRequest events right away; the processEvents call after it runs
        // whatever those layouts posted in turn, such as resizes.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QCoreApplication::processEvents();
    }
}

// The item's column-0 index in its tree's model.
QModelIndex indexOf(QTreeWidgetItem *item)
{
    // Rebuilds the model index from the item's position: a top-level item is indexed by its row in
    // the tree, and a child by its row under the parent's index, found recursively. For example,
    // the third child of the second top-level item gives index(2, 0, index(1, 0)).
    const QAbstractItemModel *model = item->treeWidget()->model();
    QTreeWidgetItem *parent = item->parent();
    if (!parent)
        return model->index(item->treeWidget()->indexOfTopLevelItem(item), 0);
    return model->index(parent->indexOfChild(item), 0, indexOf(parent));
}

// Clicks the fixture's section of two sets in the bank page's tree, as a
// user does, once the tree holds it.
bool clickSectionOfTwoSets(QWidget *bankPage)
{
    auto *tree = child<QTreeWidget>(bankPage, "treeWidget");
    const auto found = [tree] {
        // Exact, recursive match on the section title, so a section with a longer title that
        // contains it is not found.
        return tree->findItems(QStringLiteral("呼吸系统"), Qt::MatchExactly | Qt::MatchRecursive);
    };
    // The tree is filled asynchronously, so the function waits up to 20 s for the item and returns
    // false rather than clicking nothing.
    if (!QTest::qWaitFor([&found] { return !found().isEmpty(); }, 20000))
        return false;
    // The first match is used. The code assumes the section is not a top-level item, because its
    // parent is dereferenced on the next line.
    QTreeWidgetItem *section = found().first();
    // Expanding the parent makes the row visible, since a collapsed child has no visual rectangle
    // to click.
    section->parent()->setExpanded(true);
    // Scrolling first puts the item's visual rectangle inside the viewport, so the click lands on
    // the item itself.
    tree->scrollToItem(section);
    // The click goes to the viewport, not the tree widget, because the viewport is where item
    // views receive mouse input.
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(section).center());
    return true;
}

// The skins of the skin dialog: its button and the skin colour.
const QList<QPair<const char *, QString>> builtInSkins = {{"pushButton_1", QStringLiteral("81,153,2,255")},
                                                         {"pushButton_2", QStringLiteral("0,132,255,255")},
                                                         {"pushButton_3", QStringLiteral("255,127,167,255")},
                                                         {"pushButton_4", QStringLiteral("87,87,87,255")}};

// Chooses a skin in the skin dialog, as a user does.
void chooseSkin(MainWidget &window, const char *button)
{
    // Opens the skin dialog through its button, as a user would.
    QTest::mouseClick(child<QPushButton>(&window, "pushButton_skin"), Qt::LeftButton);
    // Takes the first SkinDialog child; skinDialogBelowTheButton shows that repeated clicks leave
    // only one.
    auto *dialog = window.findChild<SkinDialog *>();
    QTest::mouseClick(child<QPushButton>(dialog, button), Qt::LeftButton);
    dialog->close();
    // Runs pending deferred deletions, so a dialog scheduled for deletion when closed is gone
    // before the next chooseSkin looks one up.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Whether a pixel of the image has the colour "r,g,b,a".
bool paints(const QImage &image, const QString &colour)
{
    const QStringList rgb = colour.split(QLatin1Char(','));
    // Alpha is dropped and QColor's default alpha of 255 is used, so only fully opaque pixels of
    // exactly this RGB match; anti-aliased edge pixels never count.
    const QColor wanted(rgb.at(0).toInt(), rgb.at(1).toInt(), rgb.at(2).toInt());
    // Scans every pixel and stops at the first match, so an image without the colour costs a full
    // pass over width times height.
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixelColor(x, y) == wanted)
                return true;
        }
    }
    return false;
}

// The widgets in page whose look still holds a skin colour other than
// skin (or their hover colours); rings by what they paint.
QStringList otherSkinsIn(QWidget *page, const QString &skin)
{
    // Candidate stale colours: the default skin and every built-in skin, including the current
    // one, which the own list filters out below.
    QStringList others{QString::fromLatin1(defaultSkinColor)};
    for (const auto &builtIn : builtInSkins)
        others << builtIn.second;
    // The current skin's colour and its hover colour count as allowed wherever they appear.
    const QStringList own{skin, skinHoverColor(skin)};
    QStringList found;
    // The page itself is checked as well as all its descendants.
    const QList<QWidget *> widgets = page->findChildren<QWidget *>() << page;
    for (QWidget *widget : widgets) {
        for (const QString &other : qAsConst(others)) {
            // Both a candidate skin and its hover colour are searched for. A colour that happens
            // to be one of the current skin's own colours is never reported.
            for (const QString &colour : {other, skinHoverColor(other)}) {
                // Matches only the literal "rgb(r,g,b,a)" text in the widget's own style sheet;
                // styles inherited from ancestors are not seen here. Each hit is reported as the
                // object name followed by the colour.
                if (!own.contains(colour) && widget->styleSheet().contains(QStringLiteral("rgb(%1)").arg(colour)))
                    found << widget->objectName() + QLatin1Char(' ') + colour;
            }
        }
    }
    // Rings paint their colour themselves rather than through style sheets, so they are grabbed
    // and checked pixel by pixel.
    for (CRoundProcessBar *ring : page->findChildren<CRoundProcessBar *>()) {
        const QImage painted = ring->grab().toImage();
        for (const QString &other : qAsConst(others)) {
            // Only the base colours are looked for in the painted rings, not their hover variants.
            if (other != skin && paints(painted, other))
                found << ring->objectName() + QLatin1String(" painted ") + other;
        }
    }
    return found;
}

} // namespace

// QtTest runs each private slot in the order declared, calling init before and cleanup after every
// one. A slot with a matching _data function runs once per data row.
class TestMainWidget : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void startWithoutData_data();
    void startWithoutData();
    void startWithData();
    void subjectNameAsWritten_data();
    void subjectNameAsWritten();
    void placedInsideTheScreenBeforeShown();
    void welcomeClosesOnceTheWindowIsOnScreen();
    void startWithBankPath();
    void unopenableBankToldWithTheCatalogue_data();
    void unopenableBankToldWithTheCatalogue();
    void unopenableSubjectFetchedAgainIntoItsDirectory_data();
    void unopenableSubjectFetchedAgainIntoItsDirectory();
    void unsavedWorkToldAtEachFailure();
    void updaterStarted();
    void updaterNotStarted_data();
    void updaterNotStarted();

    void construction();
    void contactLineReadAsGb2312();
    void brandLabel_data();
    void brandLabel();

    void skins_data();
    void skins();
    void skinDialogBelowTheButton();
    void skinImageOnlyBehindThePages();
    void skinReachesThePageOnShow_data();
    void skinReachesThePageOnShow();
    void skinReachesTheListedRows_data();
    void skinReachesTheListedRows();
    void logoReadsOnEverySkin_data();
    void logoReadsOnEverySkin();
    void titleBarDrag();
    void titleBarDoubleClick();
    void navigationWidthAndHeight();
    void exitConfirmation();
    void escapeInAFieldEndsTheTyping();

    void bankSwitchAndRepairAskForANewWindow();
    void aboutBoxMadeOnceAndRefilled();
    void dialogsGetTheSkin();

    void pageSwitching_data();
    void pageSwitching();
    void lastPagesMadeOnce();
    void reportAndSyllabusSlideTheBarOut();
    void startLearnOpensTheBank();

    void practicePagePerRequest();
    void practiceEmitterLivesUntilDeferredDelete();
    void nextSetFromTheBankPage();
    void letterKeyRightAfterStartLearn();
    void nextChapterFromTheHomePage();
    void nextChapterFailureKeepsThePage();
    void lastSetOfSectionDoesNothing();
    void questionList();
    void pagesKeepTheWindowWidth();
    void treeTitlesWholeWhereTheyFit_data();
    void treeTitlesWholeWhereTheyFit();

    void deleteStartedWindow();
    void homeFilledOnceAfterStart();
    void examPageRightAfterStart();
    void closedRightAfterStart();

    void moreFunctionCodes_data();
    void moreFunctionCodes();
    void menuActions();

private:
    // Copies the fixture bank into dir/MedicalDB.db of the working directory.
    void installData(const QString &dir = QStringLiteral("data"));
    // Lets the pages' loads end and their rows arrive: rows still queued for
    // a page that goes are lost with it.
    void settlePages();
    // Shows the page of that button, or for -1 the practice of set 111 of
    // 呼吸系统, and lets it settle.
    void visitPage(int page);
    // A window started on the fixture as "./data"; null on failure.
    MainWidget *startedWindow(const QString &config = modelOne);
    // Reads a "Group/Key" value through PublicData, the same settings the window writes.
    QString config(const QString &key) const { return PublicData::value(key); }

    // Made and opened once for the whole run and copied into each test's data directory;
    // treeTitlesWholeWhereTheyFit swaps it out only while its window starts.
    std::unique_ptr<FixtureBank> bank;
    // A fresh local service for each test; the tests count the requests it receives, by path.
    std::unique_ptr<LocalWebService> service;
    // Each test gets its own working directory, so relative paths like "data" and "Logo" resolve
    // inside it.
    std::unique_ptr<TempWorkDir> workDir;
    // Captures log output for one test; pageSwitching and the practice tests clear it first, so
    // that only the lines of the step under test remain.
    std::unique_ptr<LogCapture> log;
    // Owned here, so cleanup can destroy it before the store and the working directory go.
    std::unique_ptr<MainWidget> window;
};

void TestMainWidget::initTestCase()
{
    // Resources load before any widget is built, because style sheets and images refer to ":/"
    // paths.
    initResources();
    // The locale and faces of the program, which decide the pages' widths.
    ChineseDesktop::apply();
    // An application-wide font set before any window exists, so every page measures its text in
    // it.
    QApplication::setFont(QFont(QStringLiteral("微软雅黑"), 10));
    bank = std::make_unique<FixtureBank>();
    // A failure here aborts the whole test case, since no test can run without the fixture.
    QVERIFY2(bank->open(), qPrintable(bank->error()));
}

void TestMainWidget::init()
{
    service = std::make_unique<LocalWebService>();
    // Each test gets a listening service before any window starts, because start-up may request
    // the catalogue at once.
    QVERIFY(service->listen());
    // The service's host is exported through the environment, and the start-up tests count
    // requests arriving at this service.
    qputenv("VELMORA_SERVICE_HOST", service->host().toUtf8());
    // The working directory starts out holding the default configuration, encoded as GB2312.
    workDir = std::make_unique<TempWorkDir>(gb2312(modelOne));
    log = std::make_unique<LogCapture>();
}

void TestMainWidget::settlePages()
{
    // Tests that never built a window leave nothing to settle.
    if (!window)
        return;
    if (auto *home = window->findChild<HomePageWidget *>()) {
        // One load at a time: either the running one ends or this one does.
        auto *state = child<QLabel>(home, "label_studystate");
        // Clearing the label first makes the wait below detect the end of this load, not one that
        // finished earlier.
        state->clear();
        // Starts a fresh load; if another is running, the earlier comment says one of the two
        // finishes.
        home->initData();
        // A load that does not end within 20 s only logs a warning, so cleanup still goes on to
        // tear everything down.
        if (!QTest::qWaitFor([state] { return !state->text().isEmpty(); }, 20000))
            qWarning("the home page's load did not end");
    }
    // Searches all widgets, not only the window's children, because pages outside the page area
    // may have no parent.
    const QWidgetList widgets = QApplication::allWidgets();
    for (QWidget *widget : widgets)
        if (auto *bankPage = qobject_cast<ExamQuestionsWidget *>(widget))
            if (auto *worker = bankPage->findChild<QThread *>())
                if (!QTest::qWaitFor([worker] { return !worker->isRunning(); }, 20000))
                    qWarning("the question-bank page's load did not end");
    // Delivers rows the workers queued before they stopped, while their pages still exist.
    QCoreApplication::processEvents();
}

void TestMainWidget::visitPage(int page)
{
    if (page < 0) {
        // A bare record whose first text field holds the set number is all the practice page needs
        // here.
        SqliteData set;
        set.text0 = QStringLiteral("111");
        // Mode 2 with the section title, the same call chapter practice receives elsewhere in
        // these tests.
        window->receiveSingleQuestionModelFrom(&set, 2, QStringLiteral("呼吸系统"));
    } else {
        window->receiveButtonSlot(page);
    }
    settlePages();
}

void TestMainWidget::cleanup()
{
    // Loads are allowed to finish before the window goes, so queued rows are not delivered to
    // pages that no longer exist.
    settlePages();
    // The window goes first, taking its pages and dialogs with it while the store is still open.
    window.reset();
    // Closes any top-level windows that are still left over before the next test.
    closeLeftWindows();
    log.reset();
    // The store goes before its working directory.
    delete SqliteClass::instance();
    workDir.reset();
    // The service goes last, after everything that might still send it requests.
    service.reset();
}

void TestMainWidget::installData(const QString &dir)
{
    // mkpath also creates nested directories such as data/sub.
    QVERIFY(QDir().mkpath(dir));
    // QFile::copy refuses to overwrite an existing file, so installing twice into the same
    // directory fails the test.
    QVERIFY(QFile::copy(bank->filePath(), dir + QStringLiteral("/MedicalDB.db")));
}

MainWidget *TestMainWidget::startedWindow(const QString &configText)
{
    // The configuration is written before the data, and both exist before the window is
    // constructed.
    workDir->writeConfig(gb2312(configText));
    installData();
    window = std::make_unique<MainWidget>();
    // Success needs both a zero return and a shown window; on failure the window stays in the
    // member, so cleanup still destroys it.
    if (window->start() != 0 || !window->isVisible())
        return nullptr;
    return window.get();
}

// ---- Start-up ---------------------------------------------------------------

void TestMainWidget::startWithoutData_data()
{
    QTest::addColumn<QString>("configText");
    QTest::addColumn<bool>("dataFile");
    // A non-empty url means the package at that address is expected to download instead of the
    // catalogue being fetched.
    QTest::addColumn<QString>("url");  // empty: the catalogue is requested
    QTest::addColumn<QString>("model"); // afterwards

    const QString url = QStringLiteral("http://127.0.0.1:9/pkg/sub.zip");
    const QString urlLine = QStringLiteral("[DownLoadUrl]\nUrl=") + url + QStringLiteral("\n");
    // The rows show that the download is expected only when DBPath's last directory names the
    // package in the URL: data/sub with sub.zip downloads, while data/other or no DBPath at all
    // fetches the catalogue.
    QTest::newRow("no data") << modelOne << false << QString() << QStringLiteral("1");
    QTest::newRow("download url of the subject in use")
        << modelOne + urlLine + QStringLiteral("[Data]\nDBPath=data/sub\n") << false << url << QStringLiteral("1");
    QTest::newRow("download url of another subject")
        << modelOne + urlLine + QStringLiteral("[Data]\nDBPath=data/other\n") << false << QString() << QStringLiteral("1");
    QTest::newRow("download url, no subject in use") << modelOne + urlLine << false << QString() << QStringLiteral("1");
    // A plain file named "data" stands where the data directory would be; here the model is
    // expected to become 0.
    QTest::newRow("data is a file") << modelOne << true << QString() << QStringLiteral("0");
}

void TestMainWidget::startWithoutData()
{
    QFETCH(QString, configText);
    QFETCH(bool, dataFile);
    QFETCH(QString, url);
    QFETCH(QString, model);
    workDir->writeConfig(gb2312(configText));
    // Opening the file for writing creates an empty file named "data" in the working directory.
    if (dataFile) {
        QFile file(QStringLiteral("data"));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    window = std::make_unique<MainWidget>();
    // start returns 0 without showing the window; the subject dialog is shown instead.
    QCOMPARE(window->start(), 0);
    QVERIFY(!window->isVisible());
    auto *dialog = shownTopLevel<SelectSubjectsDialog>();
    QVERIFY(dialog);
    if (url.isEmpty()) {
        // Waits up to 20 s for exactly one catalogue request, since the request is sent
        // asynchronously.
        QTRY_COMPARE_WITH_TIMEOUT(service->requests(QStringLiteral("/mobi/verData.php")).size(), 1, 20000);
    } else {
        QCOMPARE(dialog->windowTitle(), QStringLiteral("正在下载科目"));
        // The download address is expected in the log, and no catalogue request is sent in its
        // place.
        QVERIFY(log->contains(url));
        QVERIFY(service->requests(QStringLiteral("/mobi/verData.php")).isEmpty());
    }
    // The model value is read back after start to see whether start rewrote it.
    QCOMPARE(config(QStringLiteral("AppModel/model")), model);
}

void TestMainWidget::startWithData()
{
    QVERIFY(startedWindow());
    QCOMPARE(child<QLabel>(window.get(), "label_title")->text(), memo);
    QCOMPARE(config(QStringLiteral("AppModel/model")), QStringLiteral("0"));
    const QList<QWidget *> pages = pageArea(*window);
    // After a normal start the page area holds only the home page.
    QCOMPARE(pages.size(), 1);
    QVERIFY(qobject_cast<HomePageWidget *>(pages.first()));
    QVERIFY(pages.first()->isVisible());
    // The welcome screen exists right after start and is expected to hide within 20 s.
    QVERIFY(!topLevels<WelcomeWidget>().isEmpty());
    QTRY_VERIFY_WITH_TIMEOUT(!shownTopLevel<WelcomeWidget>(), 20000);
    QVERIFY(!shownTopLevel<SelectSubjectsDialog>());
}

void TestMainWidget::subjectNameAsWritten_data()
{
    // The rows and their name column come from addMarkupNameRows.
    addMarkupNameRows();
}

// The subject's name in the title bar as written.
void TestMainWidget::subjectNameAsWritten()
{
    QFETCH(QString, name);
    FixtureBank named;
    // The fixture opens with this update applied, giving the subject the row's name in sysConfig.
    named.addSql(QStringLiteral("UPDATE sysConfig SET memo = '%1' WHERE key = 'sysTypeISN';").arg(name));
    QVERIFY2(named.open(), qPrintable(named.error()));
    workDir->writeConfig(gb2312(modelOne));
    QVERIFY(QDir().mkpath(QStringLiteral("data")));
    QVERIFY(QFile::copy(named.filePath(), QStringLiteral("data/MedicalDB.db")));
    window = std::make_unique<MainWidget>();
    QCOMPARE(window->start(), 0);
    // Compares the label's shown text, via shownLabel, rather than its raw text.
    QCOMPARE(shownLabel(child<QLabel>(window.get(), "label_title")).text, name);
}

void TestMainWidget::placedInsideTheScreenBeforeShown()
{
    // The test screen (800 x 600) is smaller than the window's design size.
    workDir->writeConfig(gb2312(modelOne));
    installData();
    window = std::make_unique<MainWidget>();
    // The filter goes on before start, so the very first show is recorded.
    GeometryAtShow shown;
    window->installEventFilter(&shown);
    QCOMPARE(window->start(), 0);
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    const QString frame = QStringLiteral("%1,%2 %3x%4").arg(shown.frame.x()).arg(shown.frame.y())
                              .arg(shown.frame.width()).arg(shown.frame.height());
    // On failure the message prints the recorded frame as "x,y wxh".
    QVERIFY2(area.contains(shown.frame), qPrintable(frame));
    // Shrunk to the screen's size, centred on it.
    QCOMPARE(shown.frame.center(), area.center());
    // Where it was shown it stays (the page area only widens the window,
    // on a screen this narrow, once the navigation bar is in).
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    // The check waits for the navigation bar's slide and the layouts to settle, because these
    // could still move or widen the window.
    const NavigationForm *bar = window->findChild<NavigationForm *>();
    QTRY_VERIFY_WITH_TIMEOUT(slideEnded(bar), 20000);
    settleLayouts();
    QCOMPARE(window->pos(), shown.frame.topLeft());
    // The navigation bar fits in beside it, its last button included.
    QCOMPARE(bar->height(), window->height());
    const auto *more = child<QPushButton>(bar, "pushButton_movefuntions");
    // The bottom edge of the last button, mapped into the bar, must not lie below the bar's bottom
    // edge.
    QVERIFY(more->mapTo(bar, QPoint(0, more->height())).y() <= bar->height());
}

void TestMainWidget::welcomeClosesOnceTheWindowIsOnScreen()
{
    // Between the two, a desktop without wallpaper would show black.
    workDir->writeConfig(gb2312(modelOne));
    installData();
    window = std::make_unique<MainWidget>();
    WelcomeHidden hidden(*window);
    // The filter is installed application-wide, because the welcome screen is a separate top-level
    // window.
    qApp->installEventFilter(&hidden);
    // The guard is declared after the filter object, so it runs first at scope exit and removes
    // the filter before the filter is destroyed, even when a check returns early.
    const auto removeFilter = qScopeGuard([&hidden] { qApp->removeEventFilter(&hidden); });
    QCOMPARE(window->start(), 0);
    QTRY_VERIFY_WITH_TIMEOUT(hidden.count > 0, 20000);
    // Exactly one hide: the welcome screen is not shown and hidden again.
    QCOMPARE(hidden.count, 1);
    // The main window was already on screen at the moment the welcome screen first hid.
    QVERIFY(hidden.windowExposed);
    QVERIFY(!shownTopLevel<WelcomeWidget>());
}

void TestMainWidget::startWithBankPath()
{
    // The bank sits in a subdirectory named by DBPath, not in data itself.
    installData(QStringLiteral("data/sub"));
    workDir->writeConfig(gb2312(modelOne + QStringLiteral("[Data]\nDBPath=data/sub\n")));
    window = std::make_unique<MainWidget>();
    QCOMPARE(window->start(), 0);
    QVERIFY(window->isVisible());
    // The default SQL connection is expected to point at the bank given by DBPath.
    QVERIFY(QSqlDatabase::database().databaseName().endsWith(QStringLiteral("data/sub/MedicalDB.db")));
}

void TestMainWidget::unopenableBankToldWithTheCatalogue_data()
{
    QTest::addColumn<QString>("damage");
    QTest::addColumn<QString>("logged");
    // Each row names a kind of damage and a text expected in the log; "half" truncates the bank,
    // "garbage" replaces it with 8192 bytes of 'x', and "types" damages the last pages of
    // tQueType.
    QTest::newRow("cut in half") << "half" << QStringLiteral("数据库已损坏");
    QTest::newRow("garbage") << "garbage" << QStringLiteral("错误的数据库密码");
    QTest::newRow("damaged page of the question types") << "types" << QStringLiteral("malformed");
}

void TestMainWidget::unopenableBankToldWithTheCatalogue()
{
    QFETCH(QString, damage);
    QFETCH(QString, logged);
    workDir->writeConfig(gb2312(modelOne));
    if (damage == QLatin1String("types")) {
        FixtureBank damaged;
        // Extra SQL fills tQueType across several pages, so there are pages to damage beyond the
        // file header.
        damaged.addSql(FixtureBank::pageFillingSql(QStringLiteral("tQueType")));
        QVERIFY2(damaged.open() && damaged.damageLastPages(QStringLiteral("tQueType")), qPrintable(damaged.error()));
        QVERIFY(QDir().mkpath(QStringLiteral("data")));
        QVERIFY(QFile::copy(damaged.filePath(), QStringLiteral("data/MedicalDB.db")));
    } else {
        installData();
        QFile file(QStringLiteral("data/MedicalDB.db"));
        QVERIFY(file.open(QIODevice::ReadWrite));
        // For "half" the first half of the bytes is kept, so a 40960-byte bank keeps 20480;
        // otherwise the content becomes 8192 'x' bytes.
        const QByteArray bytes =
            damage == QLatin1String("half") ? file.readAll().left(int(file.size() / 2)) : QByteArray(8192, 'x');
        // Truncating to zero before writing ensures that none of the old bytes remain after the
        // new content.
        QVERIFY(file.resize(0) && file.write(bytes) == bytes.size());
    }

    window = std::make_unique<MainWidget>();
    QCOMPARE(window->start(), 0);
    // The window stays hidden while both the subject dialog and a notice with the fixed message
    // are on screen.
    QVERIFY(!window->isVisible());
    QVERIFY(shownTopLevel<SelectSubjectsDialog>());
    auto *notice = shownTopLevel<MyMessageBox>();
    QVERIFY(notice);
    QCOMPARE(child<QLabel>(notice, "label_message")->text(), QStringLiteral("题库无法打开,请重新下载科目."));
    // On failure the whole captured log is printed, to show what was logged instead.
    QVERIFY2(log->contains(logged), qPrintable(log->lines().join(QLatin1Char('\n'))));
}

void TestMainWidget::unopenableSubjectFetchedAgainIntoItsDirectory_data()
{
    QTest::addColumn<QString>("lastInstalled"); // the package in DownLoadUrl/Url
    QTest::newRow("its own package") << "a";
    QTest::newRow("another subject's package") << "b";
}

void TestMainWidget::unopenableSubjectFetchedAgainIntoItsDirectory()
{
    QFETCH(QString, lastInstalled);
    // Two subjects on the service; a's bank in use cannot be opened, b's is sound.
    FixtureBank freshA;
    // A changed bankVersion makes a's freshly downloaded bank distinguishable from the fixture.
    freshA.addSql(QStringLiteral("UPDATE sysConfig SET value = 'fresh' WHERE key = 'bankVersion';"));
    FixtureBank freshB;
    // Gives b a different sysTypeISN value from a.
    freshB.addSql(QStringLiteral("UPDATE sysConfig SET value = '2202' WHERE key = 'sysTypeISN';"));
    QTemporaryDir packages;
    // Each fixture is opened, packed as a zip file in a temporary directory and offered by the
    // service under its name.
    for (const auto &[name, subject] : {qMakePair(QStringLiteral("a"), &freshA), qMakePair(QStringLiteral("b"), &freshB)}) {
        QVERIFY2(subject->open(), qPrintable(subject->error()));
        const QString zip = packages.filePath(name + QStringLiteral(".zip"));
        QString error;
        QVERIFY2(makeSubjectPackage(subject->path(), zip, &error), qPrintable(error));
        service->addPackage(name, zip, name);
    }
    const QString dirA = QStringLiteral("data/installnew_a");
    const QString bankA = dirA + QStringLiteral("/MedicalDB.db");
    const QString bankB = QStringLiteral("data/installnew_b/MedicalDB.db");
    QVERIFY(QDir().mkpath(dirA) && QDir().mkpath(QStringLiteral("data/installnew_b")));
    // b's bank is a sound copy that the test later expects to find unchanged.
    QVERIFY(QFile::copy(freshB.filePath(), bankB));
    {
        QFile damaged(bankA);
        // a's bank in use is replaced with 8192 'x' bytes, which cannot be opened.
        QVERIFY(damaged.open(QIODevice::WriteOnly) && damaged.write(QByteArray(8192, 'x')) == 8192);
    }
    // b's bytes are recorded now, to prove later that the start never touched them.
    const QByteArray bytesB = bytesOf(bankB);
    workDir->writeConfig(gb2312(modelOne + QStringLiteral("[Data]\nDBPath=") + dirA + QStringLiteral("\n[DownLoadUrl]\nUrl=")
                                + service->packageUrl(lastInstalled) + QStringLiteral("\n")));

    window = std::make_unique<MainWidget>();
    // sendMainWidget is the window's request to be rebuilt, so the spy counts rebuild requests.
    QSignalSpy rebuilt(window.get(), &MainWidget::sendMainWidget);
    QCOMPARE(window->start(), 0);
    QVERIFY(!window->isVisible());
    QVERIFY(shownTopLevel<SelectSubjectsDialog>());
    if (lastInstalled == QLatin1String("a")) {
        // Its own package again, in its own directory; the damaged bank
        // kept, and named to the user before the window is rebuilt.
        const QString told = QStringLiteral("科目已重新下载.原题库无法读取,已另存为“%1”.");
        MyMessageBox *report = nullptr;
        // Scans the visible boxes; report is left pointing at the one that matched. Only the first
        // 16 characters are compared, because the full text has the backup's file name filled in.
        const auto reportShown = [&] {
            for (QWidget *widget : QApplication::topLevelWidgets())
                if ((report = qobject_cast<MyMessageBox *>(widget)) && report->isVisible()
                    && child<QLabel>(report, "label_message")->text().startsWith(told.left(16)))
                    return true;
            return false;
        };
        QTRY_VERIFY_WITH_TIMEOUT(reportShown(), 20000);
        // a's bank now holds exactly the fresh package's bank.
        QCOMPARE(bytesOf(bankA), bytesOf(freshA.filePath()));
        // Exactly one backup of the damaged bank was kept beside it, and it still holds the 8192
        // 'x' bytes.
        const QStringList kept = QDir(dirA).entryList({QStringLiteral("MedicalDB.db.*.bak")});
        QCOMPARE(kept.size(), 1);
        QCOMPARE(bytesOf(dirA + QLatin1Char('/') + kept.first()), QByteArray(8192, 'x'));
        // The notice names that backup file.
        QCOMPARE(child<QLabel>(report, "label_message")->text(), told.arg(kept.first()));
        // No rebuild is requested until the notice's button is clicked; after the click there is
        // exactly one.
        QCOMPARE(rebuilt.count(), 0);
        QTest::mouseClick(child<QPushButton>(report, "pushButton_save"), Qt::LeftButton);
        QCOMPARE(rebuilt.count(), 1);
    } else {
        // Nothing known to fetch for it: the catalogue.
        QTRY_COMPARE_WITH_TIMEOUT(service->requests(QStringLiteral("/mobi/verData.php")).size(), 1, 20000);
        QCOMPARE(shownTopLevel<SelectSubjectsDialog>()->windowTitle(), QStringLiteral("选择科目"));
        // Without a package of its own to fetch, the damaged bank is left as it was and the
        // catalogue is shown.
        QCOMPARE(bytesOf(bankA), QByteArray(8192, 'x'));
        QCOMPARE(rebuilt.count(), 0);
    }
    // In both cases b's package is never fetched, a's DBPath is kept, b's bank is unchanged and no
    // bank appears in data itself.
    QVERIFY(service->requests(QStringLiteral("/pkg/installnew_b.zip")).isEmpty());
    QCOMPARE(config(QStringLiteral("Data/DBPath")), dirA);
    QCOMPARE(bytesOf(bankB), bytesB);
    QVERIFY(!QFileInfo::exists(QStringLiteral("data/MedicalDB.db")));
}

// A full disk or a read-only bank: each write not kept is told, also after
// kept ones, in a text that claims nothing of the writes to come.
void TestMainWidget::unsavedWorkToldAtEachFailure()
{
    QVERIFY(startedWindow());
    // The store is a process-wide singleton, shared by the window and this test.
    SqliteClass *store = SqliteClass::instance();
    const QString told = QStringLiteral("记录无法保存(磁盘已满或题库只读),请腾出磁盘空间或取消题库的只读后再试.");
    // What the boxes on screen say once the step is over.
    const auto shownNotices = [] {
        // Events are processed first, so notices posted by the failing writes are on screen before
        // they are read.
        QCoreApplication::processEvents();
        QStringList texts;
        for (MyMessageBox *box : topLevels<MyMessageBox>())
            if (box->isVisible())
                texts << child<QLabel>(box, "label_message")->text();
        return texts;
    };
    const auto closeNotices = [] {
        for (MyMessageBox *box : topLevels<MyMessageBox>())
            box->close();
    };
    QCOMPARE(store->execSql(QStringLiteral("PRAGMA query_only = 1")), 0);
    // A refused write returns -1.
    QCOMPARE(store->saveNote(1001, QStringLiteral("笔记")), -1);
    // Two writes of one step: one box.
    QCOMPARE(store->recordAnswer(1001, QStringLiteral("A"), QStringLiteral("1"), QStringLiteral("001")), -1);
    // The two failing writes of one step produce exactly one notice with the fixed text.
    QCOMPARE(shownNotices(), QStringList{told});
    // The SQLite error, which mentions "readonly", is logged.
    QVERIFY(log->contains(QStringLiteral("readonly")));
    closeNotices();

    // A new failure after the first notice was closed is told again.
    QCOMPARE(store->setFavourite(1002, 1), -1);
    QCOMPARE(shownNotices(), QStringList{told});
    closeNotices();

    // Kept once the cause is gone, then told again when it comes back.
    QCOMPARE(store->execSql(QStringLiteral("PRAGMA query_only = 0")), 0);
    // With writes allowed again the note is kept (0) and no notice appears.
    QCOMPARE(store->saveNote(1003, QStringLiteral("笔记")), 0);
    QVERIFY(shownNotices().isEmpty());
    QCOMPARE(store->execSql(QStringLiteral("PRAGMA query_only = 1")), 0);
    // A failure after a successful write is told once more.
    QCOMPARE(store->recordAnswer(1003, QStringLiteral("A"), QStringLiteral("1"), QStringLiteral("001")), -1);
    QCOMPARE(shownNotices(), QStringList{told});
    closeNotices();

    // A rebuilt window tells it as well, once.
    window = std::make_unique<MainWidget>();
    // The new window also shows exactly one notice for a refused write.
    QCOMPARE(store->saveNote(1003, QStringLiteral("笔记二")), -1);
    QCOMPARE(shownNotices(), QStringList{told});
    closeNotices();
    // Writes are allowed again before cleanup.
    QCOMPARE(store->execSql(QStringLiteral("PRAGMA query_only = 0")), 0);
}

void TestMainWidget::updaterStarted()
{
    // An empty configuration: the model key is absent, and the updater is expected to run.
    workDir->writeConfig(QByteArray());
    installData();
    QFile script(QStringLiteral("UpdateVelmora.exe"));
    QVERIFY(script.open(QIODevice::WriteOnly));
    // The script writes its argument count and its first argument to a temporary file, then
    // renames it, so the test never reads a half-written result.
    script.write("#!/bin/sh\nprintf '%s:[%s]' \"$#\" \"$1\" > \"$(dirname \"$0\")/ran.tmp\"\n"
                 "mv \"$(dirname \"$0\")/ran.tmp\" \"$(dirname \"$0\")/ran.txt\"\n");
    script.close();
    // Without the owner's execute bit the program could not start the script, which is the failing
    // case updaterNotStarted covers.
    script.setPermissions(script.permissions() | QFile::ExeOwner);

    window = std::make_unique<MainWidget>();
    // A started updater makes start return -1; no window or subject dialog appears and the model
    // is not written.
    QCOMPARE(window->start(), -1);
    QVERIFY(log->contains(QStringLiteral("启动UpdateVelmora.exe成功")));
    QVERIFY(!window->isVisible());
    QVERIFY(!shownTopLevel<SelectSubjectsDialog>());
    QVERIFY(config(QStringLiteral("AppModel/model")).isEmpty());
    QFile ran(workDir->filePath(QStringLiteral("ran.txt")));
    QTRY_VERIFY_WITH_TIMEOUT(ran.exists(), 20000);
    QVERIFY(ran.open(QIODevice::ReadOnly));
    // "1:[]" means the updater received exactly one argument, and that argument was empty.
    QCOMPARE(ran.readAll(), QByteArray("1:[]"));
}

void TestMainWidget::updaterNotStarted_data()
{
    QTest::addColumn<bool>("plainFile");
    QTest::newRow("missing") << false;
    QTest::newRow("not executable") << true;
}

void TestMainWidget::updaterNotStarted()
{
    QFETCH(bool, plainFile);
    if (plainFile) {
        // Without an execute bit, the file is present but cannot be run.
        QFile file(QStringLiteral("UpdateVelmora.exe"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("#!/bin/sh\n");
    }
    // An empty configuration, with a bank installed, so the window still starts normally after the
    // failed launch.
    QVERIFY(startedWindow(QString()));
    QVERIFY(log->contains(QStringLiteral("启动UpdateVelmora.exe失败.")));
    QCOMPARE(config(QStringLiteral("AppModel/model")), QStringLiteral("0"));
}

// ---- Construction -----------------------------------------------------------

void TestMainWidget::construction()
{
    // Constructed without start: everything checked here comes from the constructor alone.
    const MainWidget widget;
    QCOMPARE(widget.windowTitle(), QStringLiteral("Velmora之星"));
    QCOMPARE(widget.size(), QSize(1024, 700));
    QVERIFY(widget.windowFlags() & Qt::FramelessWindowHint);
    QVERIFY(widget.windowFlags() & Qt::CustomizeWindowHint);
    QVERIFY(widget.testAttribute(Qt::WA_TranslucentBackground));
    QVERIFY(!widget.isVisible());
    QVERIFY(child<QPushButton>(&widget, "pushButton_config")->isHidden());
    QVERIFY(child<QLabel>(&widget, "label_tarsin")->isHidden());
    const QList<QPair<const char *, QString>> tips = {
        {"pushButton_skin", QStringLiteral("换肤")}, {"pushButton_min", QStringLiteral("最小化")},
        {"pushButton_max", QStringLiteral("最大化")}, {"pushButton_exit", QStringLiteral("退出")},
        {"pushButton_config", QStringLiteral("菜单")},
    };
    // The four title-bar buttons take no keyboard focus; the menu button is left out of the focus
    // check.
    for (const auto &tip : tips) {
        const auto *button = child<QPushButton>(&widget, tip.first);
        QCOMPARE(button->toolTip(), tip.second);
        QCOMPARE(button->size(), QSize(28, 24));
        if (qstrcmp(tip.first, "pushButton_config") != 0)
            QCOMPARE(button->focusPolicy(), Qt::NoFocus);
    }
    // Esc is bound to the exit button, which leads to the exit question tested in
    // exitConfirmation.
    QCOMPARE(child<QPushButton>(&widget, "pushButton_exit")->shortcut(), QKeySequence(Qt::Key_Escape));
    // Under the mouse the "_pressed" image, while pressed the "_hover" one.
    const QString exitStyle = child<QPushButton>(&widget, "pushButton_exit")->styleSheet();
    QVERIFY(exitStyle.contains(QStringLiteral("QPushButton:hover{border-image: url(:/MenuIcon/images/MenuIcon/guanbi_pressed.png);")));
    QVERIFY(exitStyle.contains(QStringLiteral("QPushButton:pressed{border-image: url(:/MenuIcon/images/MenuIcon/guanbi_hover.png);")));
    QCOMPARE(child<QWidget>(&widget, "widget_title")->maximumHeight(), 45);
    QCOMPARE(child<QWidget>(&widget, "widget_2")->maximumHeight(), 30);
}

void TestMainWidget::contactLineReadAsGb2312()
{
    // The escaped "\\n" puts a literal backslash and n into the file; the label is expected to
    // show a tab in its place.
    workDir->writeConfig(gb2312(QStringLiteral("[ContactUs]\nContact1=客服电话：400-800-1234\\n服务时间：工作日\n")));
    const MainWidget widget;
    QCOMPARE(child<QLabel>(&widget, "label_Contactus")->text(),
             QStringLiteral("客服电话：400-800-1234\t服务时间：工作日"));
}

void TestMainWidget::brandLabel_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("logoFile");
    QTest::addColumn<bool>("shown");
    QTest::addColumn<QString>("style");

    const QString form = QStringLiteral("border-image: url(:/MenuIcon/images/MenuIcon/corvelwang_normal.png);");
    const QString agent = QStringLiteral("border-image: url(Logo/logo.png);");
    // Type 1 shows the built-in image with or without a logo file; types 0 and 2 hide the label;
    // type 7 shows Logo/logo.png only when that file exists and is otherwise hidden.
    QTest::newRow("1, no logo") << 1 << false << true << form;
    QTest::newRow("1, logo") << 1 << true << true << form;
    QTest::newRow("0, logo") << 0 << true << false << form;
    QTest::newRow("2, logo") << 2 << true << false << form;
    QTest::newRow("7, logo") << 7 << true << true << agent;
    QTest::newRow("7, no logo") << 7 << false << false << form;
}

void TestMainWidget::brandLabel()
{
    QFETCH(int, type);
    QFETCH(bool, logoFile);
    QFETCH(bool, shown);
    QFETCH(QString, style);
    if (logoFile) {
        QVERIFY(QDir().mkpath(QStringLiteral("Logo")));
        // Any readable image will do as the logo; a bundled resource is copied under the expected
        // name.
        QVERIFY(QFile::copy(QStringLiteral(":/MenuIcon/images/MenuIcon/velmorazhixing_normal.png"),
                            QStringLiteral("Logo/logo.png")));
    }
    // The logo type is appended to the default configuration for each row.
    QVERIFY(startedWindow(modelOne + QStringLiteral("[Logo]\nType=%1\n").arg(type)));
    const auto *label = child<QLabel>(window.get(), "label_tarsin");
    QCOMPARE(label->isVisible(), shown);
    QCOMPARE(label->styleSheet(), style);
}

// ---- Skins, title bar, exit -------------------------------------------------

void TestMainWidget::skins_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("color");
    QTest::addColumn<QString>("bodyStyle");
    QTest::addColumn<QString>("barStyle"); // part of the navigation bar's style

    // A named skin uses its image for the body and its bar image for the navigation bar; an empty
    // name gives no body image and only the colour on the bar.
    QTest::newRow("pink") << QStringLiteral("pink") << QStringLiteral("255,127,167,255")
                          << QStringLiteral("MainWidget > QWidget#widget{border-image: url(:/Skin/images/Skin/pink_d.jpg);}")
                          << QStringLiteral("pink_b.jpg");
    QTest::newRow("colour only") << QString() << QStringLiteral("87,87,87,255")
                                 << QStringLiteral("MainWidget > QWidget#widget{border-image: none;}")
                                 << QStringLiteral("background-color:rgb(87,87,87,255)");
}

void TestMainWidget::skins()
{
    QFETCH(QString, name);
    QFETCH(QString, color);
    QFETCH(QString, bodyStyle);
    QFETCH(QString, barStyle);
    QVERIFY(startedWindow());
    // Calls the dialog's slot directly, passing the skin name and its colour.
    window->receiveSkinDialogColor(name, color);
    // The choice is saved to the configuration as both a colour and an image name.
    QCOMPARE(config(QStringLiteral("QuestionCell/SkinColor")), color);
    QCOMPARE(config(QStringLiteral("QuestionCell/SkinImage")), name);
    // The body's style must match exactly, including the child selector that limits the image to
    // that one widget.
    QCOMPARE(child<QWidget>(window.get(), "widget")->styleSheet(), bodyStyle);
    const auto *bar = window->findChild<NavigationForm *>();
    QVERIFY(child<QWidget>(bar, "widget_left")->styleSheet().contains(barStyle));
    const auto *home = window->findChild<HomePageWidget *>();
    // The home page's start button takes the skin colour too.
    QVERIFY(child<QPushButton>(home, "pushButton_startlearn")->styleSheet().contains(QStringLiteral("rgb(%1)").arg(color)));

    // The skin dialog opens below the skin button and reports to the window.
    QTest::mouseClick(child<QPushButton>(window.get(), "pushButton_skin"), Qt::LeftButton);
    // The dialog is a child of the window, not a top-level window.
    QVERIFY(window->findChild<QDialog *>());
}

void TestMainWidget::skinDialogBelowTheButton()
{
    QVERIFY(startedWindow());
    window->move(300, 150);
    const auto *button = child<QPushButton>(window.get(), "pushButton_skin");
    QTest::mouseClick(child<QPushButton>(window.get(), "pushButton_skin"), Qt::LeftButton);
    // Exactly one dialog exists after the click.
    QList<SkinDialog *> dialogs = window->findChildren<SkinDialog *>();
    QCOMPARE(dialogs.size(), 1);
    SkinDialog *dialog = dialogs.first();
    QVERIFY(dialog->isVisible());
    // As a child widget, its geometry is in window coordinates and must fit inside the window.
    QVERIFY(!dialog->isWindow());
    QVERIFY2(window->rect().contains(dialog->geometry()), qPrintable(QStringLiteral("%1,%2").arg(dialog->x()).arg(dialog->y())));
    const QRect buttonRect(button->mapTo(window.get(), QPoint()), button->size());
    // QRect's bottom() is top + height - 1, so +1 is the first row below the button: a button at y
    // 10 that is 24 high gives a dialog at y 34.
    QCOMPARE(dialog->y(), buttonRect.bottom() + 1);
    // The dialog spans the button's left edge horizontally.
    QVERIFY(dialog->x() <= buttonRect.left() && dialog->geometry().right() >= buttonRect.left());

    // A second click leaves one dialog, still visible, even after deferred deletions have run.
    QTest::mouseClick(child<QPushButton>(window.get(), "pushButton_skin"), Qt::LeftButton);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    dialogs = window->findChildren<SkinDialog *>();
    QCOMPARE(dialogs.size(), 1);
    QVERIFY(dialogs.first()->isVisible());
}

void TestMainWidget::skinReachesThePageOnShow_data()
{
    QTest::addColumn<int>("page");
    QTest::newRow("home") << 0;
    QTest::newRow("question bank") << 1;
    QTest::newRow("search") << 7;
    QTest::newRow("quick memorisation") << 9;
    QTest::newRow("syllabus") << 12;
    // -1 makes visitPage open chapter practice of set 111 instead of pressing a navigation button.
    QTest::newRow("chapter practice") << -1;
}

// A skin chosen while a page is on show reaches that page at once, as its
// next visit would give it, and the section markers and the logo take it.
void TestMainWidget::skinReachesThePageOnShow()
{
    QFETCH(int, page);
    QVERIFY(startedWindow());
    visitPage(page);
    // The page on show is the first widget in the page area.
    QWidget *shown = child<QLayout>(window.get(), "verticalLayout_main")->itemAt(0)->widget();

    QTest::mouseClick(child<QPushButton>(window.get(), "pushButton_skin"), Qt::LeftButton);
    auto *dialog = window->findChild<SkinDialog *>();
    QVERIFY(dialog);
    // pushButton_3 is the pink skin in builtInSkins.
    QTest::mouseClick(child<QPushButton>(dialog, "pushButton_3"), Qt::LeftButton);   // pink
    const QColor pink(255, 127, 167);
    // What the page shows now, widget by widget, for as long as the widget lives.
    QList<QPair<QPointer<QWidget>, QString>> styles{{shown, shown->styleSheet()}};
    for (QWidget *widget : shown->findChildren<QWidget *>())
        styles.append({widget, widget->styleSheet()});

    int marks = 0;
    for (QLabel *label : shown->findChildren<QLabel *>()) {
        // Section markers are the visible 3×18 labels; the pixel at (1, 9) lies near their middle.
        if (label->size() != QSize(3, 18) || !label->isVisibleTo(shown))
            continue;
        ++marks;
        QCOMPARE(label->grab().toImage().pixelColor(1, 9), pink);
    }
    // The search page (7) and quick memorisation (9) have no markers; every other page is expected
    // to have at least one.
    QCOMPARE(marks > 0, page != 7 && page != 9);
    // The logo's letters stand on the skin's hue, left and right of them.
    const QImage logo = child<QLabel>(window.get(), "label_velmora")->grab().toImage();
    // The logo's ground is sampled at both ends of its middle row; the two samples must match and
    // lie within 3 degrees of pink's hue.
    const QColor logoGround = logo.pixelColor(3, logo.height() / 2);
    QCOMPARE(logo.pixelColor(logo.width() - 4, logo.height() / 2), logoGround);
    QVERIFY2(qAbs(logoGround.hsvHue() - pink.hsvHue()) <= 3, qPrintable(logoGround.name()));

    visitPage(page);
    // After a fresh visit every surviving widget has the same style it took when the skin changed
    // while on show.
    for (const auto &[widget, style] : qAsConst(styles)) {
        if (widget)
            QVERIFY2(widget->styleSheet() == style, qPrintable(widget->objectName()));
    }
}

void TestMainWidget::skinReachesTheListedRows_data()
{
    QTest::addColumn<int>("page");
    QTest::newRow("home: continue buttons") << 0;
    QTest::newRow("question bank: rings and open buttons") << 1;
    QTest::newRow("search: the hit on show") << 7;
    QTest::newRow("quick memorisation: set buttons") << 9;
    QTest::newRow("past exams: tabs") << 10;
    QTest::newRow("prediction papers: paper buttons") << 11;
    QTest::newRow("chapter practice: question cells and ring") << -1;
}

// The rows, cells and rings a page holds take every skin chosen while the
// page is on show, and one chosen on another page at the next visit: none
// keeps an earlier skin's colour.
void TestMainWidget::skinReachesTheListedRows()
{
    QFETCH(int, page);
    // The prediction papers listed without the choice of variant first.
    QVERIFY(startedWindow(page == 11 ? modelOne + QStringLiteral("IsChoose=1\n") : modelOne));
    // Re-read on each call, because the page in the area changes with visits.
    const auto shown = [this] { return child<QLayout>(window.get(), "verticalLayout_main")->itemAt(0)->widget(); };
    visitPage(page);
    // Rows that come with a click on a section, a hit with a search.
    if (page == 1 || page == 9)
        QVERIFY(clickSectionOfTwoSets(shown()));
    if (page == 7) {
        child<QLineEdit>(shown(), "lineEdit")->setText(QStringLiteral("药"));
        QTest::mouseClick(child<QPushButton>(shown(), "btnSearch"), Qt::LeftButton);
        // The search must finish and its first hit be shown, so the hit's cell is present to
        // check.
        QVERIFY(pagedriving::finishLoad(*shown()));
        pagedriving::clickRow(pagedriving::table(*shown()), 0);
        QVERIFY(pagedriving::shownCell(*shown()));
    } else if (page == 0 || page == 1 || page == 9 || page == 11) {
        auto *rows = child<QTableWidget>(shown(), "tableWidget");
        // Waits until the last row has its cell widget, so every row is present before the colours
        // are checked.
        QTRY_VERIFY_WITH_TIMEOUT(rows->rowCount() > 0 && rows->cellWidget(rows->rowCount() - 1, 0), 20000);
    }

    // Each built-in skin in turn, on the page on show; after each choice no other skin's colour
    // remains on the page.
    for (const auto &skin : builtInSkins) {
        chooseSkin(*window, skin.first);
        QCoreApplication::processEvents();
        const QStringList stale = otherSkinsIn(shown(), skin.second);
        QVERIFY2(stale.isEmpty(), qPrintable(skin.second + QLatin1String(": ") + stale.join(QLatin1String(", "))));
    }
    if (page == 1) {
        // The answered sets' rings fill in the skin.
        const QList<CRoundProcessBar *> rings = shown()->findChildren<CRoundProcessBar *>();
        QVERIFY(std::any_of(rings.cbegin(), rings.cend(), [](CRoundProcessBar *ring) {
            return paints(ring->grab().toImage(), builtInSkins.last().second);
        }));
    }

    // Chosen while another page is on show: the page takes it at its visit.
    window->receiveButtonSlot(6);
    chooseSkin(*window, "pushButton_3");
    visitPage(page);
    // On its next visit the page shows no colour from any skin other than pink.
    const QStringList stale = otherSkinsIn(shown(), QStringLiteral("255,127,167,255"));
    QVERIFY2(stale.isEmpty(), qPrintable(stale.join(QLatin1String(", "))));
}

void TestMainWidget::logoReadsOnEverySkin_data()
{
    QTest::addColumn<QString>("button");
    // One row per built-in skin, named after its button.
    for (const auto &skin : builtInSkins)
        QTest::newRow(skin.first) << QString::fromLatin1(skin.first);
}

// The logo's white letters read on the ground each skin gives them, as text
// must (4.5 : 1), and that ground keeps the skin's hue.
void TestMainWidget::logoReadsOnEverySkin()
{
    QFETCH(QString, button);
    QVERIFY(startedWindow());
    chooseSkin(*window, qPrintable(button));
    // The colour is read back from the configuration rather than taken from builtInSkins.
    const QString skin = config(QStringLiteral("QuestionCell/SkinColor"));
    const QStringList rgb = skin.split(QLatin1Char(','));
    const QColor skinColour(rgb.at(0).toInt(), rgb.at(1).toInt(), rgb.at(2).toInt());
    const QImage logo = child<QLabel>(window.get(), "label_velmora")->grab().toImage();
    // The ground is sampled at x 3 on the middle row; the right side must give the same colour.
    const QColor ground = logo.pixelColor(3, logo.height() / 2);
    QCOMPARE(logo.pixelColor(logo.width() - 4, logo.height() / 2), ground);
    QVERIFY2(qAbs(ground.hsvHue() - skinColour.hsvHue()) <= 3, qPrintable(ground.name()));
    const double ink = inkContrast(logo, ground);
    // inkContrast measures the letters against that ground; on failure the message gives the skin,
    // the ground and the ratio.
    QVERIFY2(ink >= 4.5, qPrintable(QStringLiteral("%1 on %2: %3").arg(skin, ground.name()).arg(ink)));
}

// A button in the page area looks the same under every skin: the skin's
// picture is drawn behind the pages, not into each of their widgets.
void TestMainWidget::skinImageOnlyBehindThePages()
{
    QVERIFY(startedWindow());
    auto *area = child<QWidget>(window.get(), "widget");
    // The probe is a child of the area that carries the skin, so an image leaking into descendants
    // would change how it looks.
    QPushButton probe(QStringLiteral("按钮"), area);
    probe.setGeometry(300, 200, 120, 40);
    probe.show();
    // The area's style is cleared to take a baseline image without any skin.
    area->setStyleSheet(QString());
    const QImage unskinned = probe.grab().toImage();
    const QList<QPair<QString, QString>> skins = {{QStringLiteral("pink"), QStringLiteral("255,127,167,255")},
                                                 {QStringLiteral("blue"), QStringLiteral("81,153,2,255")},
                                                 {QString(), QStringLiteral("87,87,87,255")}};
    for (const auto &skin : skins) {
        window->receiveSkinDialogColor(skin.first, skin.second);
        // Each skin must leave the probe's grabbed image identical to the baseline, pixel for
        // pixel.
        QVERIFY2(probe.grab().toImage() == unskinned, qPrintable(skin.first));
    }
}

void TestMainWidget::titleBarDrag()
{
    QVERIFY(startedWindow());
    const QPoint start = window->pos();
    // A press at y 20 falls in the title band.
    sendMouse(window.get(), QEvent::MouseButtonPress, QPoint(400, 20));
    // The move's global point is 50 px right and 30 px down from the press, so a window at (100,
    // 100) is expected at (150, 130).
    QMouseEvent move(QEvent::MouseMove, QPoint(450, 50), window->mapToGlobal(QPoint(400, 20)) + QPoint(50, 30),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window.get(), &move);
    QCOMPARE(window->pos(), start + QPoint(50, 30));
    sendMouse(window.get(), QEvent::MouseButtonRelease, QPoint(450, 50));

    // Below the band: no drag, but the open panel closes.
    auto *bar = window->findChild<NavigationForm *>();
    // The bar slides in at the start; a press while it slides is ignored.
    QTRY_COMPARE_WITH_TIMEOUT(bar->x(), -2, 20000);
    QTest::mouseClick(child<QPushButton>(bar, "pushButton_movefuntions"), Qt::LeftButton);
    MoveFunctionsForm *panel = shownTopLevel<MoveFunctionsForm>();
    QVERIFY(panel);
    const QPoint before = window->pos();
    // A press at y 300 is below the band: the window stays put and the open panel closes.
    sendMouse(window.get(), QEvent::MouseButtonPress, QPoint(400, 300));
    QMouseEvent moveBelow(QEvent::MouseMove, QPoint(450, 350), window->mapToGlobal(QPoint(450, 350)),
                          Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window.get(), &moveBelow);
    QCOMPARE(window->pos(), before);
    QVERIFY(!panel->isVisible());
}

void TestMainWidget::titleBarDoubleClick()
{
    QVERIFY(startedWindow());
    // A double click below the band leaves the window as it is.
    sendMouse(window.get(), QEvent::MouseButtonDblClick, QPoint(400, 300));
    QVERIFY(!window->isMaximized());
    sendMouse(window.get(), QEvent::MouseButtonDblClick, QPoint(400, 20));
    // Maximising goes through the window system, so the state is polled for up to 20 s.
    QTRY_VERIFY_WITH_TIMEOUT(window->isMaximized(), 20000);
    sendMouse(window.get(), QEvent::MouseButtonDblClick, QPoint(400, 20));
    QTRY_VERIFY_WITH_TIMEOUT(!window->isMaximized(), 20000);
}

void TestMainWidget::navigationWidthAndHeight()
{
    QVERIFY(startedWindow());
    // The spacer's width follows the hover in and the hover out.
    window->receiveHoverIn(-134, 1);
    QCOMPARE(child<QWidget>(window.get(), "widget_right2")->width(), 76);
    window->receiveHoverOut(-200, 3);
    QCOMPARE(child<QWidget>(window.get(), "widget_right2")->maximumWidth(), 10);
    window->resize(1100, 760);
    // After a resize the navigation bar takes the window's new height.
    QCOMPARE(window->findChild<NavigationForm *>()->height(), 760);
}

void TestMainWidget::exitConfirmation()
{
    QVERIFY(startedWindow());
    // The window must be active for Esc to reach its shortcut.
    QApplication::setActiveWindow(window.get());
    QTRY_VERIFY_WITH_TIMEOUT(window->isActiveWindow(), 20000);
    QTest::keyClick(window.get(), Qt::Key_Escape);
    QTRY_VERIFY_WITH_TIMEOUT(qobject_cast<ChoiceDialog *>(QApplication::activeModalWidget()), 20000);
    // QPointer shows whether the dialog has been deleted once it is answered.
    QPointer<ChoiceDialog> first = qobject_cast<ChoiceDialog *>(QApplication::activeModalWidget());
    QVERIFY(first->findChildren<QLabel *>().size() > 0);
    bool asked = false;
    for (const QLabel *label : first->findChildren<QLabel *>())
        asked = asked || label->text() == QStringLiteral("确定要退出程序吗？");
    QVERIFY(asked);
    // pushButton_save_2 declines: the dialog goes and the window stays.
    QTest::mouseClick(child<QPushButton>(first, "pushButton_save_2"), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(first.isNull(), 20000);
    QVERIFY(window->isVisible());

    QApplication::setActiveWindow(window.get());
    QTRY_VERIFY_WITH_TIMEOUT(window->isActiveWindow(), 20000);
    QTest::keyClick(window.get(), Qt::Key_Escape);
    QTRY_VERIFY_WITH_TIMEOUT(qobject_cast<ChoiceDialog *>(QApplication::activeModalWidget()), 20000);
    auto *second = qobject_cast<ChoiceDialog *>(QApplication::activeModalWidget());
    // pushButton_save confirms, and the window is hidden.
    QTest::mouseClick(child<QPushButton>(second, "pushButton_save"), Qt::LeftButton);
    QVERIFY(!window->isVisible());
}

// The Esc that ends typing in the simulated exam's count table is not the
// quit key; the next Esc is.
void TestMainWidget::escapeInAFieldEndsTheTyping()
{
    QVERIFY(startedWindow());
    // Page 5 is the simulated exam.
    window->receiveButtonSlot(5);
    auto *page = window->findChild<SimulatedExaminatinWidget *>();
    // The table is filled once WaitingForm hides.
    QVERIFY(QTest::qWaitFor([page] { return page->findChild<QWidget *>(QStringLiteral("WaitingForm"))
                                            && page->findChild<QWidget *>(QStringLiteral("WaitingForm"))->isHidden(); },
                            20000));
    QApplication::setActiveWindow(window.get());
    QTRY_VERIFY_WITH_TIMEOUT(window->isActiveWindow(), 20000);
    // The editable count is the line edit in cell (0, 1).
    auto *field = qobject_cast<QLineEdit *>(child<QTableWidget>(page, "tableWidget")->cellWidget(0, 1));
    QTest::mouseClick(field, Qt::LeftButton);
    QCOMPARE(QApplication::focusWidget(), field);
    // The whole text is selected, so the typed 8 replaces it.
    field->selectAll();
    pressKey(window.get(), Qt::Key_8);
    // The exit button's shortcut presses it at once and clicks it a moment later.
    QSignalSpy exitPresses(child<QPushButton>(window.get(), "pushButton_exit"), &QPushButton::pressed);
    pressKey(window.get(), Qt::Key_Escape);
    // The first Esc only takes focus from the field, keeping the typed "8".
    QCOMPARE(exitPresses.count(), 0);
    QVERIFY(!field->hasFocus());
    QCOMPARE(field->text(), QStringLiteral("8"));

    pressKey(window.get(), Qt::Key_Escape);
    // The second Esc presses the exit button, and the exit question appears.
    QCOMPARE(exitPresses.count(), 1);
    QTRY_VERIFY_WITH_TIMEOUT(qobject_cast<ChoiceDialog *>(QApplication::activeModalWidget()), 20000);
    auto *question = qobject_cast<ChoiceDialog *>(QApplication::activeModalWidget());
    QCOMPARE(child<QLabel>(question, "label_message")->text(), QStringLiteral("确定要退出程序吗？"));
    // Esc on the question dismisses it, and the window stays.
    pressKey(question, Qt::Key_Escape);
    QVERIFY(window->isVisible());
}

// ---- Dialogs ------------------------------------------------------------------

void TestMainWidget::bankSwitchAndRepairAskForANewWindow()
{
    window = std::make_unique<MainWidget>();
    // With no data, start shows the subject dialog.
    QCOMPARE(window->start(), 0); // no data: the subject dialog
    QPointer<SelectSubjectsDialog> subjects = shownTopLevel<SelectSubjectsDialog>();
    QVERIFY(subjects);
    QSignalSpy rebuild(window.get(), &MainWidget::sendMainWidget);
    // Emitted directly, as the dialog does when a subject is chosen.
    emit subjects->sendCurrentDBPath(QStringLiteral("data/other"));
    QCOMPARE(rebuild.size(), 1);
    // A subject switch sets Remove/Type to 0.
    QCOMPARE(config(QStringLiteral("Remove/Type")), QStringLiteral("0"));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The dialog is deleted later, by deferred deletion.
    QVERIFY(subjects.isNull());

    // Remove/Type is set to 1 first, to show that the repair path leaves it as it is.
    PublicData::setValue(QStringLiteral("Remove/Type"), QStringLiteral("1"));
    window->receiveDataRecoveryWidget();
    QPointer<DataRecoveryWidget> repair = shownTopLevel<DataRecoveryWidget>();
    QVERIFY(repair);
    QVERIFY(repair->isModal());
    emit repair->sendDataRecovery();
    // The repair's end is a second rebuild request.
    QCOMPARE(rebuild.size(), 2);
    QCOMPARE(config(QStringLiteral("Remove/Type")), QStringLiteral("1"));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(repair.isNull());
}

void TestMainWidget::aboutBoxMadeOnceAndRefilled()
{
    QVERIFY(startedWindow(modelOne + QStringLiteral("[ContactUs]\nContact1=电话一\\n电话二\n[Version]\nPROGRAM=3.2.1\n")));
    window->receiveAboutApp();
    AboutApp *about = shownTopLevel<AboutApp>();
    QVERIFY(about);
    // Closing only hides the box; asking again shows the same object and no second one is made.
    about->close();
    window->receiveAboutApp();
    QCOMPARE(topLevels<AboutApp>().size(), 1);
    QVERIFY(about->isVisible());
    bool contact = false;
    bool version = false;
    // The contents are filled again from the configuration: the second contact line and the
    // version appear in its labels.
    for (const QLabel *label : about->findChildren<QLabel *>()) {
        contact = contact || label->text().contains(QStringLiteral("电话二"));
        version = version || label->text().contains(QStringLiteral("3.2.1"));
    }
    QVERIFY(contact);
    QVERIFY(version);
}

void TestMainWidget::dialogsGetTheSkin()
{
    QVERIFY(startedWindow());
    // The grey skin, whose colour each dialog's button is expected to carry.
    window->receiveSkinDialogColor(QString(), QStringLiteral("87,87,87,255"));
    window->recieveFeedbace();
    auto *feedback = shownTopLevel<FeedBaceDialog>();
    QVERIFY(feedback);
    // Each of these dialogs deletes itself when closed.
    QVERIFY(feedback->testAttribute(Qt::WA_DeleteOnClose));
    QVERIFY(child<QPushButton>(feedback, "pushButton_submit")->styleSheet().contains(QStringLiteral("87,87,87")));
    window->receiveBkData();
    auto *backup = shownTopLevel<ConfigDialog>();
    QVERIFY(backup);
    QVERIFY(backup->testAttribute(Qt::WA_DeleteOnClose));
    window->receiveDataRecoveryWidget();
    auto *repair = shownTopLevel<DataRecoveryWidget>();
    QVERIFY(repair);
    QVERIFY(child<QPushButton>(repair, "pushButton_startdatarecovery")->styleSheet().contains(QStringLiteral("87,87,87")));
}

// ---- Page switching -------------------------------------------------------------

void TestMainWidget::pageSwitching_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("page"); // class in the page area, empty for none
    QTest::addColumn<QStringList>("calls");

    // Builds the single log line expected when that class's page is shown.
    auto shownLine = [](const QString &cls) { return QStringList{QStringLiteral("shown: ") + cls}; };
    QTest::newRow("0") << 0 << QStringLiteral("HomePageWidget") << shownLine("HomePageWidget");
    QTest::newRow("1") << 1 << QStringLiteral("ExamQuestionsWidget") << shownLine("ExamQuestionsWidget");
    QTest::newRow("2") << 2 << QStringLiteral("ErrorQuestionWidget") << shownLine("ErrorQuestionWidget");
    QTest::newRow("3") << 3 << QStringLiteral("CollectionWidget") << shownLine("CollectionWidget");
    QTest::newRow("4") << 4 << QStringLiteral("UserTextWidget") << shownLine("UserTextWidget");
    QTest::newRow("5") << 5 << QStringLiteral("SimulatedExaminatinWidget") << shownLine("SimulatedExaminatinWidget");
    QTest::newRow("6") << 6 << QStringLiteral("TalkWidget") << shownLine("TalkWidget");
    QTest::newRow("7") << 7 << QStringLiteral("FindQuestionWidget") << shownLine("FindQuestionWidget");
    QTest::newRow("8") << 8 << QStringLiteral("NewKnowWidget") << shownLine("NewKnowWidget");
    QTest::newRow("9") << 9 << QStringLiteral("QuickBackQuestions") << shownLine("QuickBackQuestions");
    QTest::newRow("10") << 10 << QStringLiteral("LearnReportWidget") << shownLine("LearnReportWidget");
    QTest::newRow("11") << 11 << QStringLiteral("YaTiWidget") << shownLine("YaTiWidget");
    QTest::newRow("12") << 12 << QStringLiteral("ExamOutlineWidget")
                        << shownLine("ExamOutlineWidget");
    // Id 13 leaves the page area empty and shows no page.
    QTest::newRow("13") << 13 << QString() << QStringList();
}

void TestMainWidget::pageSwitching()
{
    QFETCH(int, id);
    QFETCH(QString, page);
    QFETCH(QStringList, calls);
    QVERIFY(startedWindow());
    // A practice page and a question list on show go with any switch.
    SqliteData set;
    set.text0 = QStringLiteral("1");
    // A question list and a practice page of set 1 exist before the switch.
    window->receiveQuestionForm(&set);
    window->receiveSingleQuestionModelFrom(&set, 0, QStringLiteral("节"));
    QPointer<SingleQuestionModelFrom> practice = window->findChild<SingleQuestionModelFrom *>();
    QVERIFY(practice);
    // The practice page is the page on show at this point.
    QWidget *previous = pageArea(*window).first();

    // Logging covers only the switch, and the log is cleared first, so only its lines remain.
    ShowLog showLog;
    qApp->installEventFilter(&showLog);
    log->clear();
    window->receiveButtonSlot(id);
    qApp->removeEventFilter(&showLog);

    QStringList seen = log->lines().filter(QRegularExpression(QStringLiteral("^shown: ")));
    QCOMPARE(seen, calls);
    const QList<QWidget *> pages = pageArea(*window);
    if (page.isEmpty()) {
        QVERIFY(pages.isEmpty());
    } else {
        QCOMPARE(pages.size(), 1);
        QCOMPARE(QString::fromLatin1(pages.first()->metaObject()->className()), page);
        QVERIFY(pages.first()->isVisible());
    }
    QVERIFY(!previous->isVisible());
    // The practice page is hidden but still alive until deferred deletions run.
    QVERIFY(practice); // deferred
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(practice.isNull());
}

void TestMainWidget::lastPagesMadeOnce()
{
    QVERIFY(startedWindow());
    // Pages 11 and 12 are visited twice each, with the home page in between.
    for (int id : {11, 12, 0, 11, 12})
        window->receiveButtonSlot(id);
    QCOMPARE(window->findChildren<YaTiWidget *>().size(), 1);
    QCOMPARE(window->findChildren<ExamOutlineWidget *>().size(), 1);
    // The fixture's product asks for the paper variant at every visit until it is chosen.
    QList<YtRadioExamForm *> choices;
    // One variant question for each visit to page 11.
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (auto *form = qobject_cast<YtRadioExamForm *>(widget); form && form->isVisible())
            choices << form;
    QCOMPARE(choices.size(), 2);
    // Deleting the questions keeps them from outliving the test.
    qDeleteAll(choices);
    // Every other page was made with the window.
    // Pages off the page area have no parent.
    int simulated = 0;
    int talk = 0;
    int reportPages = 0;
    // Counted over all widgets, so that pages without a parent are included.
    for (QWidget *w : QApplication::allWidgets()) {
        simulated += qobject_cast<SimulatedExaminatinWidget *>(w) ? 1 : 0;
        talk += qobject_cast<TalkWidget *>(w) ? 1 : 0;
        reportPages += qobject_cast<LearnReportWidget *>(w) ? 1 : 0;
    }
    QCOMPARE(simulated, 1);
    QCOMPARE(talk, 1);
    QCOMPARE(reportPages, 1);
}

void TestMainWidget::reportAndSyllabusSlideTheBarOut()
{
    QVERIFY(startedWindow());
    const QWidget *spacer = child<QWidget>(window.get(), "widget_right2");
    // Slid in at the start.
    auto slidIn = [spacer] { return spacer->maximumWidth() >= 200; };
    const NavigationForm *bar = window->findChild<NavigationForm *>();
    QTRY_VERIFY_WITH_TIMEOUT(slideEnded(bar) && slidIn(), 20000);
    for (int id : {2, 5, 9, 11})
        window->receiveButtonSlot(id);
    // No slide out started, with the switch or on the turn after it.
    QCoreApplication::processEvents();
    QVERIFY(slideEnded(bar));
    QVERIFY(slidIn());
    window->receiveButtonSlot(10);
    // The report (10) slides the bar out, and the spacer's limit drops to 10.
    QTRY_COMPARE_WITH_TIMEOUT(spacer->maximumWidth(), 10, 20000);
    window->findChild<NavigationForm *>()->slideIn();
    QTRY_VERIFY_WITH_TIMEOUT(slidIn(), 20000);
    window->receiveButtonSlot(12);
    // The syllabus (12) does the same once the bar is back.
    QTRY_COMPARE_WITH_TIMEOUT(spacer->maximumWidth(), 10, 20000);
}

void TestMainWidget::startLearnOpensTheBank()
{
    QVERIFY(startedWindow());
    emit window->findChild<HomePageWidget *>()->sendStartlearn();
    // The bank page is in the area as soon as the signal returns.
    QVERIFY(qobject_cast<ExamQuestionsWidget *>(pageArea(*window).value(0)));
}

// ---- Practice hosting --------------------------------------------------------------

void TestMainWidget::practicePagePerRequest()
{
    QVERIFY(startedWindow());
    SqliteData set;
    set.text0 = QStringLiteral("12");
    // The same set is requested twice in a row.
    window->receiveSingleQuestionModelFrom(&set, 2, QStringLiteral("第一章"));
    QPointer<SingleQuestionModelFrom> first = window->findChild<SingleQuestionModelFrom *>();
    QVERIFY(first);
    window->receiveSingleQuestionModelFrom(&set, 2, QStringLiteral("第一章"));
    // Each page started once: its start writes one line naming the set.
    QCOMPARE(log->lines().filter(QStringLiteral("pCateId: 12 ")).size(), 2);
    const QList<QWidget *> pages = pageArea(*window);
    QCOMPARE(pages.size(), 1);
    // The second page replaces the first, which stays alive until deferred deletion.
    QVERIFY(pages.first() != first);
    QVERIFY(qobject_cast<SingleQuestionModelFrom *>(pages.first())->isVisible());
    QVERIFY(first);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(first.isNull());
    // The caller's record is the caller's.
    QCOMPARE(set.text0, QStringLiteral("12"));
}

void TestMainWidget::practiceEmitterLivesUntilDeferredDelete()
{
    QVERIFY(startedWindow());
    SqliteData set;
    set.text0 = QStringLiteral("12");
    window->receiveSingleQuestionModelFrom(&set, 1, QStringLiteral("节"));
    QPointer<SingleQuestionModelFrom> practice = window->findChild<SingleQuestionModelFrom *>();
    bool aliveAfterWindow = false;
    // Connected after the window's slot: runs once the window has switched.
    connect(practice, &SingleQuestionModelFrom::sendQuestionsFormCloseEvent, this,
            [&] { aliveAfterWindow = !practice.isNull(); });
    emit practice->sendQuestionsFormCloseEvent(1);
    // The page that emitted the close is still alive at that point.
    QVERIFY(aliveAfterWindow);
    // Close code 1 brings back the bank page.
    QVERIFY(qobject_cast<ExamQuestionsWidget *>(pageArea(*window).value(0)));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(practice.isNull());
}

void TestMainWidget::nextSetFromTheBankPage()
{
    QVERIFY(startedWindow());
    window->receiveButtonSlot(1);
    auto *bankPage = window->findChild<ExamQuestionsWidget *>();
    QVERIFY(clickSectionOfTwoSets(bankPage));
    // The section lists its two sets.
    QTRY_VERIFY_WITH_TIMEOUT(child<QTableWidget>(bankPage, "tableWidget")->rowCount() == 2, 20000);
    // Opening the first set selects row 0.
    bankPage->receiveSingle(0);
    QCOMPARE(bankPage->selectedRow(), 0);
    QSignalSpy opened(bankPage, &ExamQuestionsWidget::sendDataToSingleQuestionForm);
    auto *practice = window->findChild<SingleQuestionModelFrom *>();
    QVERIFY(practice);
    // Close code 0 asks for the next set: one open request, row 1 selected and a new practice page
    // shown.
    emit practice->sendQuestionsFormCloseEvent(0);
    QCOMPARE(opened.size(), 1);
    QCOMPARE(bankPage->selectedRow(), 1);
    QVERIFY(pageArea(*window).value(0) != practice);
    QVERIFY(qobject_cast<SingleQuestionModelFrom *>(pageArea(*window).value(0)));
}

// A new user opens a set with its "开始学习" button and presses a letter at
// once: the first page holds the keyboard, and its question takes the key.
void TestMainWidget::letterKeyRightAfterStartLearn()
{
    QVERIFY(startedWindow());
    window->activateWindow();
    // The window must be active for key presses to reach its widgets.
    QVERIFY(QTest::qWaitForWindowActive(window.get()));
    window->receiveButtonSlot(1);
    auto *bankPage = window->findChild<ExamQuestionsWidget *>();
    QVERIFY(clickSectionOfTwoSets(bankPage));
    // The second set, 111, holds the choice questions; it opens at 1007 (check boxes, saved ABD).
    auto *sets = child<QTableWidget>(bankPage, "tableWidget");
    // Waits for the second row's cell widget, which holds the learn button.
    QTRY_VERIFY_WITH_TIMEOUT(sets->rowCount() == 2 && sets->cellWidget(1, 0), 20000);
    QTest::mouseClick(sets->cellWidget(1, 0)->findChild<QPushButton *>(QStringLiteral("pushButton_learn")), Qt::LeftButton);
    auto *practice = window->findChild<SingleQuestionModelFrom *>();
    QVERIFY(practice);
    // A cell added to the shown page is shown a turn later; until then the
    // user sees no question and its letter keys take nothing.
    const auto question = [practice] { return practice->findChild<QWidget *>(QStringLiteral("QuestionCellForm")); };
    // Waits until the question cell is on screen.
    QTRY_VERIFY_WITH_TIMEOUT(question() && question()->isVisible(), 20000);
    QWidget *focus = QApplication::focusWidget();
    // Focus must lie on the practice page or inside it.
    QVERIFY2(focus == practice || practice->isAncestorOf(focus),
             focus ? focus->metaObject()->className() : "no focus widget");
    QTest::keyClick(focus, Qt::Key_A);
    // A toggles A off the saved ABD answer, which leaves BD.
    QCOMPARE(sqlRow(QStringLiteral("select userAnswer from tQue where queId = 1007")).value(0), QStringLiteral("BD"));
}

void TestMainWidget::nextChapterFromTheHomePage()
{
    QVERIFY(startedWindow());
    // Two neighbouring chapters of one parent.
    const QStringList pair = sqlRow(QStringLiteral(
        "select a.cateId, b.cateId from tCate a join tCate b on b.faId = a.faId and b.ord > a.ord "
        "order by a.faId, a.ord, b.ord limit 1"));
    QCOMPARE(pair.size(), 2);
    SqliteData set;
    set.text0 = pair.at(0);
    window->receiveSingleQuestionModelFrom(&set, 2, QStringLiteral("章"));
    auto *practice = window->findChild<SingleQuestionModelFrom *>();
    log->clear();
    emit practice->sendQuestionsFormCloseEvent(0);
    // The close starts exactly one page, for b.
    QCOMPARE(log->lines().filter(QStringLiteral("pCateId: %1 ").arg(pair.at(1))).size(), 1);
    auto *next = qobject_cast<SingleQuestionModelFrom *>(pageArea(*window).value(0));
    QVERIFY(next && next != practice);
    // The window keeps its own record of b, while the caller's record still holds a.
    QCOMPARE(window->practiceSet->text0, pair.at(1));
    QCOMPARE(set.text0, pair.at(0));
}

void TestMainWidget::nextChapterFailureKeepsThePage()
{
    QVERIFY(startedWindow());
    SqliteData set;
    set.text0 = QStringLiteral("1");
    window->receiveSingleQuestionModelFrom(&set, 2, QStringLiteral("章"));
    auto *practice = window->findChild<SingleQuestionModelFrom *>();
    // With the database closed, looking up the next chapter fails.
    SqliteClass::instance()->closeDatabase();
    log->clear();
    emit practice->sendQuestionsFormCloseEvent(0);
    QVERIFY(!log->lines().filter(QStringLiteral("[Error:]")).isEmpty());
    // The failure is logged and the same page stays on show.
    QCOMPARE(pageArea(*window).value(0), practice);
    QVERIFY(practice->isVisible());
}

void TestMainWidget::lastSetOfSectionDoesNothing()
{
    QVERIFY(startedWindow());
    SqliteData set;
    set.text0 = QStringLiteral("1");
    window->receiveSingleQuestionModelFrom(&set, 1, QStringLiteral("节"));
    auto *practice = window->findChild<SingleQuestionModelFrom *>();
    log->clear();
    emit practice->sendQuestionsFormCloseEvent(0);
    // With mode 1 and set 1, the close starts no page and the page area is unchanged.
    QVERIFY(log->lines().filter(QStringLiteral("pCateId:")).isEmpty());
    QCOMPARE(pageArea(*window).value(0), practice);
}

void TestMainWidget::questionList()
{
    QVERIFY(startedWindow());
    QWidget *home = pageArea(*window).value(0);
    // Without a list, show type 0 changes nothing.
    window->receiveShowType(0); // no list yet
    QCOMPARE(pageArea(*window).value(0), home);
    QVERIFY(home->isVisible());

    SqliteData set;
    log->clear();
    window->receiveQuestionForm(&set);
    // The list is a top-level form, not a page in the area.
    const QList<QuestionsForm *> made = topLevels<QuestionsForm>();
    QCOMPARE(made.size(), 1);
    QSignalSpy started(made.first(), &QuestionsForm::sendPressValue);
    window->receiveQuestionForm(&set);
    // A second request reuses the same form.
    QCOMPARE(topLevels<QuestionsForm>(), made); // kept and started again
    // The form's first emission carries 10.
    QCOMPARE(started.value(0).value(0).toInt(), 10);
    QCOMPARE(pageArea(*window).value(0), home); // shown only on request
    window->receiveShowType(0);
    // Show type 0 puts the list in the page area and hides the home page.
    QCOMPARE(QString::fromLatin1(pageArea(*window).value(0)->metaObject()->className()), QStringLiteral("QuestionsForm"));
    QVERIFY(!home->isVisible());
    window->receiveShowType(7);
    // Type 7 still leaves exactly one page.
    QCOMPARE(pageArea(*window).size(), 1);
}

// Pages fit the page area of the window at its opening size: none of them,
// nor a search hit or chapter practice shown in them, widens the window.
void TestMainWidget::pagesKeepTheWindowWidth()
{
    QVERIFY(startedWindow());
    // The test screen is narrower than the search page needs: the window
    // gets its design size, which has room for every page.
    window->resize(1024, 700);
    // The navigation bar ends its slide first: the page area is narrowest then.
    const QWidget *spacer = child<QWidget>(window.get(), "widget_right2");
    auto *bar = window->findChild<NavigationForm *>();
    QTRY_VERIFY_WITH_TIMEOUT(slideEnded(bar), 20000);
    settleLayouts();
    QVERIFY(spacer->width() >= 200);
    // The reference width is taken with the bar in and the layouts settled.
    const int width = window->width();
    for (int id = 0; id <= 12; ++id) {
        // Every page id is visited in turn, with the window's width checked after each.
        window->receiveButtonSlot(id);
        settleLayouts();
        QVERIFY2(window->width() == width, qPrintable(QStringLiteral("page %1: %2").arg(id).arg(window->width())));
    }

    // The report and the syllabus slid the bar away: back with it.
    bar->slideIn();
    QTRY_VERIFY_WITH_TIMEOUT(slideEnded(bar), 20000);
    settleLayouts();
    QCOMPARE(window->width(), width);
    window->receiveButtonSlot(7);
    auto *search = qobject_cast<FindQuestionWidget *>(pageArea(*window).value(0));
    QVERIFY(search);
    child<QLineEdit>(search, "lineEdit")->setText(QStringLiteral("药"));
    QTest::mouseClick(child<QPushButton>(search, "btnSearch"), Qt::LeftButton);
    QVERIFY(pagedriving::finishLoad(*search));
    // The search finds at least one hit, and that hit is opened.
    QVERIFY(pagedriving::table(*search)->rowCount() > 0);
    pagedriving::clickRow(pagedriving::table(*search), 0);
    settleLayouts();
    QVERIFY(pagedriving::shownCell(*search));
    QCOMPARE(window->width(), width);

    SqliteData set;
    set.text0 = QStringLiteral("12");
    // Chapter practice also keeps the width.
    window->receiveSingleQuestionModelFrom(&set, 2, QStringLiteral("第一章"));
    settleLayouts();
    QVERIFY(qobject_cast<SingleQuestionModelFrom *>(pageArea(*window).value(0)));
    QCOMPARE(window->width(), width);
}

void TestMainWidget::treeTitlesWholeWhereTheyFit_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("name");
    // Names as long as each tree's row holds at the window's opening size.
    QTest::newRow("question bank") << 1 << QStringLiteral("呼吸系统疾病诊断原则");
    QTest::newRow("exam set-up") << 5 << QStringLiteral("呼吸系统疾病的诊断与治疗原则");
    QTest::newRow("quick memorisation") << 9 << QStringLiteral("呼吸系统疾病的诊断与治疗原则");
}

void TestMainWidget::treeTitlesWholeWhereTheyFit()
{
    QFETCH(int, page);
    QFETCH(QString, name);
    auto renamed = std::make_unique<FixtureBank>();
    renamed->addSql(QStringLiteral("UPDATE tCate SET cateName = '%1' WHERE cateId = 11;").arg(name));
    QVERIFY2(renamed->open(), qPrintable(renamed->error()));
    // Swapping puts the renamed bank in place only while startedWindow copies it; the swap back
    // restores the usual fixture for later tests.
    std::swap(bank, renamed);
    const bool started = startedWindow();
    std::swap(bank, renamed);
    QVERIFY(started);
    // The window takes its width once the navigation bar is in beside the
    // filled home page, in the layout pass after both: a page switched to
    // before that pass would leave the window narrower than a user sees it.
    QTRY_VERIFY_WITH_TIMEOUT(slideEnded(window->findChild<NavigationForm *>()), 20000);
    QTRY_VERIFY_WITH_TIMEOUT(homeFilled(*window), 20000);
    settleLayouts();
    window->receiveButtonSlot(page);
    settleLayouts();
    auto *view = pageArea(*window).value(0)->findChild<QTreeWidget *>();
    QVERIFY(view);
    QTreeWidgetItem *section = nullptr;
    // The assignment in the condition keeps the found item; value(0) stays null until the tree
    // holds the name.
    QTRY_VERIFY_WITH_TIMEOUT((section = view->findItems(name, Qt::MatchExactly | Qt::MatchRecursive).value(0)), 20000);
    view->expandAll();
    settleLayouts();

    // The trees draw their items at 12 pt; the delegate pads the text.
    QFont itemFont = view->font();
    itemFont.setPointSize(12);
    // The width needed is the 12-point text width plus 8 px of padding.
    const int needed = QFontMetrics(itemFont).horizontalAdvance(name) + 8;
    const QRect shown = view->visualRect(indexOf(section));
    // The room from the item's left edge to the viewport's right edge.
    const int row = view->viewport()->width() - shown.left();
    QVERIFY2(needed <= row, qPrintable(QStringLiteral("%1 > %2").arg(needed).arg(row)));
    // The item's rectangle must fit the whole text.
    QVERIFY2(shown.width() >= needed, qPrintable(QStringLiteral("%1 < %2").arg(shown.width()).arg(needed)));
}

// ---- Lifetime --------------------------------------------------------------------

void TestMainWidget::deleteStartedWindow()
{
    QVERIFY(startedWindow());
    // The welcome screen's requests are still under way; open what can be open
    // (the bar is still sliding in, which ignores the pointer).
    auto *bar = window->findChild<NavigationForm *>();
    // click() fires the button directly, so it works even while the bar is still sliding.
    child<QPushButton>(bar, "pushButton_movefuntions")->click();
    QVERIFY(shownTopLevel<MoveFunctionsForm>());
    SqliteData set;
    set.text0 = QStringLiteral("1");
    for (int id : {1, 2, 11, 12})
        window->receiveButtonSlot(id);
    window->receiveQuestionForm(&set);
    window->receiveShowType(0);
    window->receiveSingleQuestionModelFrom(&set, 2, QStringLiteral("章"));
    window->receiveAboutApp();
    // Loads finish before the window is destroyed.
    settlePages();
    window.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Destroying the window leaves none of its top-level forms behind.
    QVERIFY(topLevels<MoveFunctionsForm>().isEmpty());
    QVERIFY(topLevels<AboutApp>().isEmpty());
    QVERIFY(topLevels<WelcomeWidget>().isEmpty());
}

void TestMainWidget::homeFilledOnceAfterStart()
{
    QVERIFY(startedWindow());
    auto *home = window->findChild<HomePageWidget *>();
    QTRY_VERIFY_WITH_TIMEOUT(homeFilled(*window), 20000);
    QCoreApplication::processEvents();
    // Counts total, answered (status not '0') and correct (status '1'); wrong is answered minus
    // correct, so 20, 8 and 5 give 3.
    const QStringList counts = sqlRow(QStringLiteral(
        "SELECT count(*), sum(userStatus != '0'), sum(userStatus = '1') FROM tQue WHERE IsDel != '1'"));
    QCOMPARE(child<QLabel>(home, "label_text")->text(),
             QStringLiteral("总题数: %1\t已做题数: %2\t正确题数: %3\t错误题数: <font color=\"#FF0000\">%4</font>")
                 .arg(counts.value(0), counts.value(1), counts.value(2))
                 .arg(counts.value(1).toInt() - counts.value(2).toInt()));
    // The fixture's four answered sets, newest first, each once.
    auto *table = child<QTableWidget>(home, "tableWidget");
    QStringList rows;
    for (int row = 0; row < table->rowCount(); ++row)
        rows << child<QLabel>(table->cellWidget(row, 0), "label_text")->text().section(QStringLiteral(" > "), 1, 1);
    QCOMPARE(rows, (QStringList{"药代练习一", "循环练习一", "呼吸练习二", "呼吸练习一"}));
}

void TestMainWidget::examPageRightAfterStart()
{
    QVERIFY(startedWindow());
    // Before the home page's load has ended.
    window->receiveButtonSlot(5);
    auto *page = window->findChild<SimulatedExaminatinWidget *>();
    auto *tree = child<QTreeWidget>(page, "treeWidget");
    QVERIFY(QTest::qWaitFor([page] { return page->findChild<QWidget *>(QStringLiteral("WaitingForm"))
                                            && page->findChild<QWidget *>(QStringLiteral("WaitingForm"))->isHidden(); },
                            20000));
    QStringList tops;
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        tops << tree->topLevelItem(i)->text(0);
    // The first start's clean-up has taken the childless chapter and section.
    QCOMPARE(tops, (QStringList{"药理学", "内科学"}));
    // The second chapter keeps two sections.
    QCOMPARE(tree->topLevelItem(1)->childCount(), 2);
    QVERIFY(child<QTableWidget>(page, "tableWidget")->rowCount() >= 2);
}

void TestMainWidget::closedRightAfterStart()
{
    QVERIFY(startedWindow());
    // The home page's rows may still be on their way.
    window.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The page's worker has ended with it: whatever it queued is delivered here.
    QCoreApplication::processEvents();
    // No home page is left after the queue has drained.
    QVERIFY(topLevels<HomePageWidget>().isEmpty());
}

// ---- Menu and service links ---------------------------------------------------

void TestMainWidget::moreFunctionCodes_data()
{
    QTest::addColumn<int>("logo");
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("url");    // empty: no address
    QTest::addColumn<QString>("dialog"); // the dialog class shown, if any

    // Logo type 1 opens the courses and brand addresses; type 0 opens the product address for both
    // codes.
    const QString courses = QStringLiteral("http://shop.velmora-brand.example/selcourse/selectCourse.shtm?courseEduId=90168");
    const QString brand = QStringLiteral("http://www.velmora-brand.example/");
    const QString product = QStringLiteral("http://www.velmora.example/chanpin");
    for (int logo : {1, 0}) {
        const QString tag = QStringLiteral("logo %1 code ").arg(logo);
        QTest::newRow(qPrintable(tag + '0')) << logo << 0 << (logo == 1 ? courses : product) << QString();
        // Codes 1, 2, 4 and 5 show a dialog each; code 6 shows nothing.
        QTest::newRow(qPrintable(tag + '1')) << logo << 1 << QString() << QStringLiteral("ConfigDialog");
        QTest::newRow(qPrintable(tag + '2')) << logo << 2 << QString() << QStringLiteral("FeedBaceDialog");
        QTest::newRow(qPrintable(tag + '3')) << logo << 3 << (logo == 1 ? brand : product) << QString();
        QTest::newRow(qPrintable(tag + '4')) << logo << 4 << QString() << QStringLiteral("AboutApp");
        QTest::newRow(qPrintable(tag + '5')) << logo << 5 << QString() << QStringLiteral("DataRecoveryWidget");
        QTest::newRow(qPrintable(tag + '6')) << logo << 6 << QString() << QString();
    }
}

void TestMainWidget::moreFunctionCodes()
{
    QFETCH(int, logo);
    QFETCH(int, index);
    QFETCH(QString, url);
    QFETCH(QString, dialog);
    QVERIFY(startedWindow(modelOne + QStringLiteral("[Logo]\nType=%1\n").arg(logo)));
    UrlSink sink;
    // http addresses go to the sink, so no browser opens.
    QDesktopServices::setUrlHandler(QStringLiteral("http"), &sink, "open");
    // The windows open beforehand, so that only new ones are counted.
    const QWidgetList before = QApplication::topLevelWidgets();
    window->receiveMoveFunctionOutOutline(index);
    QDesktopServices::unsetUrlHandler(QStringLiteral("http"));

    // Exactly one address, or none.
    QCOMPARE(sink.urls, url.isEmpty() ? QList<QUrl>() : QList<QUrl>{QUrl(url)});
    QStringList shown;
    const QWidgetList after = QApplication::topLevelWidgets();
    // Visible top-levels that are new and are not the window.
    for (QWidget *widget : after)
        if (widget->isVisible() && widget != window.get() && !before.contains(widget))
            shown << QString::fromLatin1(widget->metaObject()->className());
    QCOMPARE(shown, dialog.isEmpty() ? QStringList() : QStringList{dialog});
    if (index == 5) {
        // The repair dialog's end asks for a new window.
        QSignalSpy rebuild(window.get(), &MainWidget::sendMainWidget);
        // The repair's end asks for a rebuild.
        emit shownTopLevel<DataRecoveryWidget>()->sendDataRecovery();
        QCOMPARE(rebuild.size(), 1);
    }
}

void TestMainWidget::menuActions()
{
    QVERIFY(startedWindow(modelOne + QStringLiteral("[Logo]\nType=1\n")));
    // Builds the menu on the config button.
    window->initMenu();
    auto *button = child<QPushButton>(window.get(), "pushButton_config");
    // Building the menu leaves the button hidden.
    QVERIFY(button->isHidden());
    QMenu *menu = button->menu();
    QVERIFY(menu);
    const QList<QAction *> actions = menu->actions();
    QStringList texts;
    for (int i = 0; i < actions.size(); ++i) {
        texts << actions.at(i)->text();
        // Each action's data equals its position in the menu.
        QCOMPARE(actions.at(i)->data().toInt(), i);
    }
    QCOMPARE(texts, (QStringList{QStringLiteral("在线下载科目"), QStringLiteral("在线课程"), QStringLiteral("意见反馈"),
                                 QStringLiteral("关于软件")}));

    UrlSink sink;
    QDesktopServices::setUrlHandler(QStringLiteral("http"), &sink, "open");
    // The second action opens the courses address.
    actions.at(1)->trigger();
    QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
    QCOMPARE(sink.urls.size(), 1);
    QVERIFY(sink.urls.first().query().contains(QStringLiteral("courseEduId=90168")));
    actions.at(2)->trigger();
    QVERIFY(shownTopLevel<FeedBaceDialog>());
    actions.at(3)->trigger();
    QVERIFY(shownTopLevel<AboutApp>());

    // The catalogue, connected to the bank switch.
    actions.at(0)->trigger();
    auto *subjects = shownTopLevel<SelectSubjectsDialog>();
    QVERIFY(subjects);
    QTRY_COMPARE_WITH_TIMEOUT(service->requests(QStringLiteral("/mobi/verData.php")).size(), 1, 20000);
    QSignalSpy rebuild(window.get(), &MainWidget::sendMainWidget);
    // Choosing a subject from the catalogue asks for a rebuild.
    emit subjects->sendCurrentDBPath(QStringLiteral("data"));
    QCOMPARE(rebuild.size(), 1);

    // Data 5 brings the window back from the task bar.
    QAction restore;
    restore.setData(5);
    connect(&restore, &QAction::triggered, window.get(), &MainWidget::receiveConfigAction);
    window->showMinimized();
    restore.trigger();
    QVERIFY(!window->isMinimized());
}

// Creates the application object, then runs every test slot of the class.
QTEST_MAIN(TestMainWidget)
#include "tst_mainwidget.moc"
