// The navigation bar and its more-functions panel, driven as the main window
// and the user drive them.
#include "MoveFunctionsForm.h"
#include "NavigationForm.h"
#include "PushButton.h"

#include "FixtureBank.h"
#include "Resources.h"
#include "SqliteClass.h"

#include <QPointer>
#include <QSignalSpy>
#include <QTimeLine>
#include <QtTest>

#include <algorithm>
#include <memory>

namespace {

// Folder prefix joined to each image base from pageTable, so base "shouye" becomes pageFolder +
// "shouye_normal.png" or pageFolder + "shouye_hover.png" in the sheets below.
const QString pageFolder = QStringLiteral(":/HomePage/images/HomePage/");
// Expected sheet of the slide button before any skin is set, compared byte for byte, so its
// embedded newlines and tab must stay as they are; colourSkin expects it kept when only a colour
// skin has been applied.
const QString formSlideSheet = QStringLiteral(
    "QPushButton{\nborder-image: url(:/MenuIcon/images/MenuIcon/zhankaixiangyou.png);\n}\n"
    "QPushButton:hover{\n\tborder-image: url(:/MenuIcon/images/MenuIcon/zhankaixiangyouhover.png);\n}");

// Expected sheet of a page button that is not selected; arg fills both %1 markers with the same
// path, e.g. base "monikaochang" yields ..._normal.png for the plain state and ..._hover.png for
// hover.
QString normalSheet(const QString &base)
{
    return QStringLiteral("QPushButton{background-color: transparent;border-image: url(%1_normal.png)}"
                          "QPushButton:hover{background-color: transparent;border-image: url(%1_hover.png)}")
        .arg(pageFolder + base);
}

// Expected sheet of the selected page button: the hover image in the plain state, with no
// transparent background and no hover rule, so it differs from normalSheet even for the same base.
QString selectedSheet(const QString &base)
{
    return QStringLiteral("QPushButton{border-image: url(%1_hover.png)}").arg(pageFolder + base);
}

// Expected slide button sheet once an image skin is set; image is a full resource path such as
// ":/Skin/images/Skin/pink_in.png".
QString slideSheet(const QString &image)
{
    return QStringLiteral("QPushButton{border-image: url(%1); }").arg(image);
}

// Page number → button and image base.
const QList<QPair<QString, QString>> pageTable = {
    {"pushButton_HomePage", "shouye"},
    {"pushButton_ExamQuestions", "kaoshitiku"},
    {"pushButton_ErrorQuestion", "cuotichongzuo"},
    {"pushButton_Collection", "wodeshoucang"},
    {"pushButton_UserText", "xuexibiji"},
    {"pushButton_SimulatedExamination", "monikaochang"},
    {"pushButton_Talk", "renjiduihua"},
    {"pushButton_FindQuestion", "shitichazhao"},
    {"pushButton_wenguzhixin", "wenguzhixin"},
    {"pushButton_kuaisubeiti", "kuaisubeiti"},
    {"pushButton_xuexibaogao", "xuexibaogao"},
    {"pushButton_yati", "yatiban"},
};

using Frames = QList<QPair<int, int>>;

// Turns each emission of sendHoverIn or sendHoverOut into a pair of its first argument, compared
// as the bar's x, and its second, the frame number; slideFrames checks the last pair's x against
// the bar's position.
Frames framesOf(const QSignalSpy &spy)
{
    Frames frames;
    for (const QList<QVariant> &args : spy)
        frames.append({args.at(0).toInt(), args.at(1).toInt()});
    return frames;
}

// Collects the bar's QTimeLine children that are running at this moment, so tests can see whether
// a slide started without waiting for it, and, by comparing two calls, whether a new one began.
QList<QTimeLine *> runningTimeLines(const QWidget &bar)
{
    QList<QTimeLine *> running;
    for (QTimeLine *line : bar.findChildren<QTimeLine *>())
        if (line->state() == QTimeLine::Running)
            running.append(line);
    return running;
}

// Plays the one running time line by hand, so every frame arrives once.
void playFrames(const QWidget &bar)
{
    // Exactly one slide may be running; if not, QCOMPARE fails and returns from this helper before
    // any frame is played.
    const QList<QTimeLine *> running = runningTimeLines(bar);
    QCOMPARE(running.size(), 1);
    QTimeLine *line = running.first();
    // Stopped first so the line's own timer cannot emit frames in between; setting the time on a
    // stopped line still moves it.
    line->stop();
    // With 300 ms and frames 0 to 3 on a linear curve, 150 ms gives 3 × 0.5 = 1.5 rounded down to
    // frame 1, 250 ms gives 2.5 to frame 2 and 300 ms gives frame 3, so frames 1, 2 and 3 each
    // arrive once.
    for (int ms : {150, 250, 300})
        line->setCurrentTime(ms);
}

// Stands in for the main window: records what the panel sends it.
class RecordingWindow : public QWidget
{
    Q_OBJECT
public:
    // Page ids received, in order; panelActions compares this list with the ids it expects the
    // panel to send.
    QList<int> pages;
    // Function codes received, in order; each panel service button in panelActions is expected to
    // add one code here.
    QList<int> functions;
public slots:
    void receiveButtonSlot(int id) { pages.append(id); }
    void receiveMoveFunctionOutOutline(int code) { functions.append(code); }
};

// The main window's arrangement: bar collapsed at the left edge of 1024 × 700.
struct Shell
{
    // Declared before bar, and bar is its child, so the window's destruction also deletes the bar.
    RecordingWindow window;
    NavigationForm *bar;

    Shell()
    {
        window.resize(1024, 700);
        // Parented to the window, so the bar is a child widget and not a window of its own, as
        // construction checks.
        bar = new NavigationForm(&window);
        // Bar 220 wide starting at x -200, so only its right 20 pixels show inside the window
        // while collapsed.
        bar->setGeometry(-200, 0, 220, 700);
        // Runs once the bar is placed; the frames expected later move the bar 66 pixels a frame
        // between -200 and -2 (-134, -68).
        bar->updateSlideStep();
        window.show();
    }

    // Finds a child of the bar by object name, null if there is none; pass PushButton as T to
    // reach id() and applyState().
    template <typename T = QPushButton>
    T *button(const QString &name) const
    {
        return bar->findChild<T *>(name);
    }
    QPushButton *slideButton() const { return button(QStringLiteral("pushButton_hover")); }
    QWidget *widgetLeft() const { return bar->findChild<QWidget *>(QStringLiteral("widget_left")); }

    // Slides in and waits for the last frame.
    bool expand()
    {
        bar->slideIn();
        // Done only when no slide runs and the bar stands at -2, its expanded x; returns false
        // after 20 s so callers wrap it in QVERIFY.
        return QTest::qWaitFor([this] { return runningTimeLines(*bar).isEmpty() && bar->x() == -2; }, 20000);
    }

    MoveFunctionsForm *openPanel()
    {
        // The panel is its own window and not a child of the bar, so it is looked up among the
        // top-level widgets after the click.
        QTest::mouseClick(button(QStringLiteral("pushButton_movefuntions")), Qt::LeftButton);
        return panel();
    }

    static MoveFunctionsForm *panel()
    {
        // First MoveFunctionsForm among the application's top-level widgets, null if none; a
        // hidden panel is still found, which leavingClosesThePanel relies on.
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *found = qobject_cast<MoveFunctionsForm *>(w))
                return found;
        return nullptr;
    }

    bool sendEnterToSlideButton()
    {
        QEvent enter(QEvent::Enter);
        // Calls the filter directly with the slide button as the watched object, so the return
        // value (whether the event was consumed) can be checked.
        return bar->eventFilter(slideButton(), &enter);
    }
};

// Texts of the panel's buttons that would be visible when the panel is, in findChildren order;
// panelButtons compares this order exactly.
QStringList visibleTexts(QWidget *panel)
{
    QStringList texts;
    for (QPushButton *b : panel->findChildren<QPushButton *>())
        if (b->isVisibleTo(panel))
            texts.append(b->text());
    return texts;
}

} // namespace

class TestNavigation : public QObject
{
    Q_OBJECT

    std::unique_ptr<FixtureBank> bank;

    // Without syllabus, every examOutline row is deleted in the fixture before the database opens,
    // which panelButtons expects to hide the guide button.
    void openBank(bool withSyllabus)
    {
        bank = std::make_unique<FixtureBank>();
        if (!withSyllabus)
            bank->addSql(QStringLiteral("delete from examOutline"));
        QVERIFY2(bank->open(), qPrintable(bank->error()));
        // The connection is opened with the fixture's path and built-in phrase, and the test
        // requires the call to return 2.
        QCOMPARE(SqliteClass::instance()->openDatabase(bank->path(), QString::fromLatin1(FixtureBank::builtinPhrase()), 0),
                 2);
    }

private slots:
    // Runs once before every test, so the resource paths used in sheets and icons are available.
    void initTestCase() { initResources(); }

    void cleanup()
    {
        // Closes the database after each test before the bank is released, so the next openBank
        // starts from a fresh fixture.
        SqliteClass::instance()->closeDatabase();
        bank.reset();
    }

    void construction()
    {
        Shell shell;
        NavigationForm *bar = shell.bar;
        // The bar carries WindowStaysOnTopHint, yet with a parent it stays a child widget.
        QVERIFY(!bar->isWindow());
        QVERIFY(bar->windowFlags() & Qt::WindowStaysOnTopHint);
        QCOMPARE(bar->objectName(), QStringLiteral("NavigationForm"));
        QCOMPARE(bar->minimumWidth(), 220);
        QCOMPARE(bar->maximumWidth(), 220);
        QVERIFY(bar->findChild<QWidget *>(QStringLiteral("widget_user"))->testAttribute(Qt::WA_TranslucentBackground));
        for (const char *hidden : {"pushButton_login", "pushButton_many", "pushButton_username"})
            QVERIFY2(shell.button(QLatin1String(hidden))->isHidden(), hidden);
        QCOMPARE(shell.button(QStringLiteral("pushButton_movefuntions"))->focusPolicy(), Qt::NoFocus);
        QCOMPARE(shell.slideButton()->styleSheet(), formSlideSheet);
        // The slide button stands whole in the 12-pixel column right of the
        // buttons, vertically centred.
        QCOMPARE(shell.widgetLeft()->geometry(), QRect(0, 0, 208, 700));
        QCOMPARE(shell.slideButton()->geometry().size(), QSize(10, 90));
        const QPoint slideCorner = shell.slideButton()->mapTo(bar, QPoint(0, 0));
        // widget_left is 208 wide in a bar of 220, leaving a 12-pixel column; the 10-wide button
        // must fit entirely between x 208 and 220.
        QVERIFY2(slideCorner.x() >= 208 && slideCorner.x() + 10 <= 220, qPrintable(QString::number(slideCorner.x())));
        // Centred vertically: (700 - 90) / 2 = 305.
        QCOMPARE(slideCorner.y(), (700 - 90) / 2);
        QVERIFY(runningTimeLines(*bar).isEmpty());
        QVERIFY(!Shell::panel());
    }

    void pageButtons_data()
    {
        QTest::addColumn<int>("id");
        // One row per table entry, named after the button's object name; the row's id is the
        // entry's index.
        for (int id = 0; id < pageTable.size(); ++id)
            QTest::newRow(qPrintable(pageTable.at(id).first)) << id;
    }
    void pageButtons()
    {
        QFETCH(int, id);
        Shell shell;
        auto *button = shell.button<PushButton>(pageTable.at(id).first);
        QVERIFY(button);
        // Each page button starts unselected, with the image base from the same table entry, and
        // its id equals its index in pageTable.
        QCOMPARE(button->styleSheet(), normalSheet(pageTable.at(id).second));
        QCOMPARE(button->id(), id);
        QCOMPARE(button->text(), QString());
        QCOMPARE(button->focusPolicy(), Qt::NoFocus);
        QCOMPARE(button->size(), QSize(208, 47));
    }

    void clicks_data()
    {
        // Ids clicked in order, and the one that must end with the selected look; e.g. {11, 0, 11}
        // leaves 11 selected and 0 back to normal.
        QTest::addColumn<QList<int>>("clicked");
        QTest::addColumn<int>("selected");
        QTest::newRow("one") << QList<int>{6} << 6;
        QTest::newRow("another puts the first back") << QList<int>{1, 4} << 4;
        QTest::newRow("the selected again") << QList<int>{2, 2} << 2;
        QTest::newRow("back and forth") << QList<int>{11, 0, 11} << 11;
    }
    void clicks()
    {
        QFETCH(QList<int>, clicked);
        QFETCH(int, selected);
        Shell shell;
        QSignalSpy spy(shell.bar, &NavigationForm::sendClickedButtonId);
        // Real mouse clicks; every click emits, even a repeat on the selected button, so {2, 2}
        // emits 2 twice.
        for (int id : clicked)
            QTest::mouseClick(shell.button(pageTable.at(id).first), Qt::LeftButton);
        QList<int> emitted;
        for (const QList<QVariant> &args : spy)
            emitted.append(args.at(0).toInt());
        QCOMPARE(emitted, clicked);
        // Checks all twelve buttons: only the last clicked one has selectedSheet, every other has
        // normalSheet again.
        for (int id = 0; id < pageTable.size(); ++id) {
            const QString base = pageTable.at(id).second;
            QCOMPARE(shell.button(pageTable.at(id).first)->styleSheet(),
                     id == selected ? selectedSheet(base) : normalSheet(base));
        }
    }

    void firstClickResetsNoButton()
    {
        Shell shell;
        // Nothing was chosen yet: a click must not reset any button, page 0 included.
        shell.button<PushButton>(pageTable.at(0).first)->applyState(2);
        QTest::mouseClick(shell.button(pageTable.at(5).first), Qt::LeftButton);
        // Page 0 keeps the selected look, so the first real click reset no button, page 0
        // included.
        QCOMPARE(shell.button(pageTable.at(0).first)->styleSheet(), selectedSheet(pageTable.at(0).second));
        QCOMPARE(shell.button(pageTable.at(5).first)->styleSheet(), selectedSheet(pageTable.at(5).second));
    }

    void programmaticClicks_data()
    {
        QTest::addColumn<bool>("home");
        QTest::addColumn<int>("id");
        QTest::newRow("home") << true << 0;
        QTest::newRow("question bank") << false << 1;
    }
    void programmaticClicks()
    {
        QFETCH(bool, home);
        QFETCH(int, id);
        Shell shell;
        QSignalSpy spy(shell.bar, &NavigationForm::sendClickedButtonId);
        // clickHome selects id 0 and clickExamQuestions id 1; each call emits once, as a mouse
        // click would.
        home ? shell.bar->clickHome() : shell.bar->clickExamQuestions();
        QCOMPARE(spy.size(), 1);
        QCOMPARE(spy.at(0).at(0).toInt(), id);
        QCOMPARE(shell.button(pageTable.at(id).first)->styleSheet(), selectedSheet(pageTable.at(id).second));
    }

    void yatiButtonVisibility()
    {
        Shell shell;
        QPushButton *yati = shell.button(QStringLiteral("pushButton_yati"));
        shell.bar->setYatiButtonVisible(false);
        // isVisible reflects the flag only because Shell showed the window; under a hidden parent
        // both checks would report false.
        QVERIFY(!yati->isVisible());
        shell.bar->setYatiButtonVisible(true);
        QVERIFY(yati->isVisible());
    }

    void timeLines()
    {
        Shell shell;
        shell.bar->slideIn();
        const QList<QTimeLine *> running = runningTimeLines(*shell.bar);
        QCOMPARE(running.size(), 1);
        // playFrames and the frame lists in slideFrames rely on these numbers: 300 ms, frames 0 to
        // 3, linear.
        QCOMPARE(running.first()->duration(), 300);
        QCOMPARE(running.first()->startFrame(), 0);
        QCOMPARE(running.first()->endFrame(), 3);
        QCOMPARE(running.first()->easingCurve().type(), QEasingCurve::Linear);
    }

    void slideFrames_data()
    {
        QTest::addColumn<bool>("in");
        QTest::addColumn<Frames>("frames");
        // Slide in from -200: -134, -68, -2; slide out from -2 retraces the same steps to -200;
        // frame 0 is never emitted.
        QTest::newRow("in") << true << Frames{{-134, 1}, {-68, 2}, {-2, 3}};
        QTest::newRow("out") << false << Frames{{-68, 1}, {-134, 2}, {-200, 3}};
    }
    void slideFrames()
    {
        QFETCH(bool, in);
        QFETCH(Frames, frames);
        Shell shell;
        if (!in)
            QVERIFY(shell.expand());
        QSignalSpy spy(shell.bar, in ? &NavigationForm::sendHoverIn : &NavigationForm::sendHoverOut);
        in ? shell.bar->slideIn() : shell.bar->slideOut();
        playFrames(*shell.bar);
        QCOMPARE(framesOf(spy), frames);
        QCOMPARE(shell.bar->pos(), QPoint(frames.last().first, 0));
    }

    void slideRunsOnItsOwn()
    {
        Shell shell;
        QSignalSpy in(shell.bar, &NavigationForm::sendHoverIn);
        QSignalSpy out(shell.bar, &NavigationForm::sendHoverOut);
        shell.bar->slideIn();
        // Here the time line runs on its own timer; frame 3 is the last, after which the bar must
        // rest at -2.
        QTRY_VERIFY_WITH_TIMEOUT(!in.isEmpty() && in.last().at(1).toInt() == 3, 20000);
        QCOMPARE(framesOf(in).last(), qMakePair(-2, 3));
        shell.bar->slideOut();
        QTRY_VERIFY_WITH_TIMEOUT(!out.isEmpty() && out.last().at(1).toInt() == 3, 20000);
        QCOMPARE(framesOf(out).last(), qMakePair(-200, 3));
        QCOMPARE(shell.bar->x(), -200);
    }

    void slideInDuringSlideOutTakesOver()
    {
        Shell shell;
        QVERIFY(shell.expand());
        QSignalSpy in(shell.bar, &NavigationForm::sendHoverIn);
        shell.bar->slideOut();
        // The slide-out is frozen before any frame, then one frame is driven by hand; per
        // slideFrames, frame 1 of a slide-out puts the bar at -68.
        runningTimeLines(*shell.bar).first()->stop();
        shell.bar->SLOTTimerHoverOut(1);
        shell.bar->slideIn();
        // The slide-out is stopped; the slide-in starts from where the bar
        // stands and never runs past its end.
        playFrames(*shell.bar);
        QCOMPARE(framesOf(in), (Frames{{-2, 1}, {-2, 2}, {-2, 3}}));
        QCOMPARE(shell.bar->x(), -2);
    }

    void slideWithoutChange_data()
    {
        QTest::addColumn<bool>("expanded");
        QTest::newRow("slide in when in") << true;
        QTest::newRow("slide out when out") << false;
    }
    void slideWithoutChange()
    {
        QFETCH(bool, expanded);
        Shell shell;
        if (expanded)
            QVERIFY(shell.expand());
        const QPoint before = shell.bar->pos();
        QSignalSpy in(shell.bar, &NavigationForm::sendHoverIn);
        QSignalSpy out(shell.bar, &NavigationForm::sendHoverOut);
        expanded ? shell.bar->slideIn() : shell.bar->slideOut();
        // Sliding towards where the bar already is starts no time line.
        QVERIFY(runningTimeLines(*shell.bar).isEmpty());
        // Flushes pending events, so any queued frame emission would be counted below.
        QCoreApplication::processEvents();
        QCOMPARE(in.size() + out.size(), 0);
        QCOMPARE(shell.bar->pos(), before);
        // The slide button still slides a collapsed bar in and leaves an expanded one.
        QVERIFY(!shell.sendEnterToSlideButton());
        // For a collapsed bar, entering the slide button starts one time line; for an expanded
        // one, none.
        QCOMPARE(runningTimeLines(*shell.bar).size(), expanded ? 0 : 1);
    }

    void enterOnSlideButton_data()
    {
        QTest::addColumn<QString>("state");
        QTest::addColumn<bool>("slidesIn");
        // Rows: collapsed, expanded, still sliding out, and collapsed again after a slide-out that
        // ran to its end.
        QTest::newRow("collapsed and armed") << "collapsed" << true;
        QTest::newRow("while sliding out") << "sliding out" << false;
        QTest::newRow("expanded") << "expanded" << false;
        QTest::newRow("after the slide-out ended") << "collapsed again" << true;
    }
    void enterOnSlideButton()
    {
        QFETCH(QString, state);
        QFETCH(bool, slidesIn);
        Shell shell;
        if (state != QLatin1String("collapsed"))
            QVERIFY(shell.expand());
        if (state == QLatin1String("sliding out") || state == QLatin1String("collapsed again"))
            shell.bar->slideOut();
        if (state == QLatin1String("collapsed again"))
            QTRY_VERIFY_WITH_TIMEOUT(runningTimeLines(*shell.bar).isEmpty(), 20000);
        const QList<QTimeLine *> before = runningTimeLines(*shell.bar);
        QVERIFY(!shell.sendEnterToSlideButton());   // passed on, never consumed
        const QList<QTimeLine *> after = runningTimeLines(*shell.bar);
        // A slide-out may already be running; only a time line absent from the earlier list counts
        // as a new slide.
        const bool newLine = std::any_of(after.begin(), after.end(),
                                         [&](QTimeLine *line) { return !before.contains(line); });
        QCOMPARE(newLine, slidesIn);
    }

    void enterAndLeaveTheBar()
    {
        Shell shell;
        QVERIFY(shell.expand());
        QEvent leave(QEvent::Leave);
        // Events go straight to the bar: leaving hides the slide button, entering shows it again.
        QApplication::sendEvent(shell.bar, &leave);
        QVERIFY(shell.slideButton()->isHidden());
        QEvent enter(QEvent::Enter);
        QApplication::sendEvent(shell.bar, &enter);
        QVERIFY(!shell.slideButton()->isHidden());
    }

    // The pointer on the slide button slides the bar in under it: the
    // click that follows at once is not the page's that arrives there.
    void clickWhileSlidingInIsIgnored()
    {
        Shell shell;
        QSignalSpy pages(shell.bar, &NavigationForm::sendClickedButtonId);
        QVERIFY(!shell.sendEnterToSlideButton());
        QVERIFY(!runningTimeLines(*shell.bar).isEmpty());
        // Page id 5 in pageTable; it lies under the pointer as the bar slides in.
        PushButton *exam = shell.button<PushButton>(QStringLiteral("pushButton_SimulatedExamination"));
        // A click, a double click and a click on the slide button itself, all during the slide,
        // must emit no page and must not reverse the slide.
        QTest::mouseClick(exam, Qt::LeftButton);
        QTest::mouseDClick(exam, Qt::LeftButton);
        QTest::mouseClick(shell.slideButton(), Qt::LeftButton);
        QVERIFY(pages.isEmpty());
        // The program's own click still selects its page.
        shell.bar->clickHome();
        QCOMPARE(pages.size(), 1);
        QCOMPARE(pages.takeFirst().at(0).toInt(), 0);
        // The slide button's click did not turn the bar back.
        QTRY_VERIFY_WITH_TIMEOUT(runningTimeLines(*shell.bar).isEmpty(), 20000);
        // Bar finished at -2, so the slide-in was not turned back.
        QCOMPARE(shell.bar->x(), -2);
        // Once the slide has ended, the same button works and emits 5.
        QTest::mouseClick(exam, Qt::LeftButton);
        QCOMPARE(pages.size(), 1);
        QCOMPARE(pages.takeFirst().at(0).toInt(), 5);
    }

    void slideButtonClick()
    {
        Shell shell;
        // A click on the slide button slides a collapsed bar in; a second click slides it out
        // again.
        QTest::mouseClick(shell.slideButton(), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(shell.bar->x(), -2, 20000);
        QTest::mouseClick(shell.slideButton(), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(shell.bar->x(), -200, 20000);
    }

    void imageSkin_data()
    {
        QTest::addColumn<bool>("expanded");
        QTest::addColumn<QString>("slideImage");
        QTest::newRow("collapsed") << false << ":/Skin/images/Skin/pink_out.png";
        QTest::newRow("expanded") << true << ":/Skin/images/Skin/pink_in.png";
    }
    void imageSkin()
    {
        QFETCH(bool, expanded);
        QFETCH(QString, slideImage);
        Shell shell;
        if (expanded)
            QVERIFY(shell.expand());
        // Skin folder plus name: widget_left gets name + "_b.jpg", the slide button name +
        // "_in.png" when expanded and "_out.png" when collapsed.
        shell.bar->setSkinImage(QStringLiteral(":/Skin/images/Skin/"), QStringLiteral("pink"));
        QCOMPARE(shell.widgetLeft()->styleSheet(), QStringLiteral("border-image: url(:/Skin/images/Skin/pink_b.jpg);"));
        QCOMPARE(shell.slideButton()->styleSheet(), slideSheet(slideImage));
    }

    void slidesSwapTheSkinImage()
    {
        Shell shell;
        shell.bar->setSkinImage(QStringLiteral(":/Skin/images/Skin/"), QStringLiteral("green"));
        shell.bar->slideIn();
        // The slide button's image changes as soon as the slide is called, before any frame is
        // played.
        QCOMPARE(shell.slideButton()->styleSheet(), slideSheet(QStringLiteral(":/Skin/images/Skin/green_in.png")));
        shell.bar->slideOut();
        QCOMPARE(shell.slideButton()->styleSheet(), slideSheet(QStringLiteral(":/Skin/images/Skin/green_out.png")));
    }

    void colourSkin_data()
    {
        QTest::addColumn<bool>("imageSkinFirst");
        QTest::addColumn<QString>("slideSheetAfter");
        QTest::newRow("colour from the start keeps the arrow") << false << formSlideSheet;
        // Once an image skin was set, a colour skin keeps the skin's slide images, e.g. "back"
        // gives back_in.png after sliding in.
        QTest::newRow("after an image skin") << true << slideSheet(QStringLiteral(":/Skin/images/Skin/back_in.png"));
    }
    void colourSkin()
    {
        QFETCH(bool, imageSkinFirst);
        QFETCH(QString, slideSheetAfter);
        Shell shell;
        if (imageSkinFirst)
            shell.bar->setSkinImage(QStringLiteral(":/Skin/images/Skin/"), QStringLiteral("back"));
        // The text is placed unchanged inside rgb(), with the border image removed from
        // widget_left.
        shell.bar->setSkinColor(QStringLiteral("87,87,87,255"));
        shell.bar->slideIn();
        QCOMPARE(shell.widgetLeft()->styleSheet(),
                 QStringLiteral("border-image: none;background-color:rgb(87,87,87,255);"));
        QCOMPARE(shell.slideButton()->styleSheet(), slideSheetAfter);
    }

    void panelOpensBesideTheButton()
    {
        openBank(true);
        Shell shell;
        shell.window.move(100, 60);
        QVERIFY(shell.expand());
        QWidget *more = shell.button(QStringLiteral("pushButton_movefuntions"));
        MoveFunctionsForm *panel = shell.openPanel();
        QVERIFY(panel);
        QVERIFY(panel->isVisible());
        QPoint g = more->mapToGlobal(QPoint(0, 0));
        // Left edge 208 pixels right of the button, i.e. past the button column; bottom aligned
        // with the button's bottom: top = y + 47 - 378 for a panel 378 high.
        QCOMPARE(panel->pos(), QPoint(g.x() + 208, g.y() + 47 - 378));

        const QPoint first = panel->pos();
        shell.window.move(300, 160);
        QCoreApplication::processEvents();
        // Lets the window's move take effect before the panel is hidden and reopened.
        shell.bar->closeMoreFunctions();
        QVERIFY(panel->isHidden());
        // Reopening shows the same panel, not a new one, placed again from the button's new global
        // position.
        QCOMPARE(shell.openPanel(), panel);   // the same panel again
        g = more->mapToGlobal(QPoint(0, 0));
        QCOMPARE(panel->pos(), QPoint(g.x() + 208, g.y() + 47 - 378));
        // The window moved by (200, 100), so the panel moved by exactly as much.
        QCOMPARE(panel->pos(), first + QPoint(200, 100));
        QVERIFY(panel->isVisible());
    }

    void panelLooks()
    {
        openBank(true);
        Shell shell;
        MoveFunctionsForm *panel = shell.openPanel();
        QCOMPARE(panel->windowTitle(), QStringLiteral("更多功能"));
        QCOMPARE(panel->size(), QSize(176, 378));
        QVERIFY(panel->isWindow());
        QVERIFY(panel->testAttribute(Qt::WA_TranslucentBackground));
        // Window type bits are masked off so only the hint flags are compared.
        QCOMPARE(panel->windowFlags() & ~Qt::WindowType_Mask,
                 Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint);
        for (QPushButton *b : panel->findChildren<QPushButton *>()) {
            QVERIFY2(!b->icon().isNull(), qPrintable(b->objectName()));
            // Every panel button has an icon: 28 square, except the data recovery button at 24.
            const int side = b->objectName() == QLatin1String("pushButton_DataRecovery") ? 24 : 28;
            QCOMPARE(b->iconSize(), QSize(side, side));
        }
    }

    void panelButtons_data()
    {
        QTest::addColumn<bool>("syllabus");
        QTest::addColumn<QStringList>("texts");
        // The expected texts, each with two leading spaces, compared exactly in order.
        const QStringList services = {"  在线课程", "  数据备份", "  数据修复", "  意见反馈", "  考试资讯", "  关于软件"};
        // With syllabus rows the guide button is listed first; without them it is hidden and only
        // the six services remain.
        QTest::newRow("with syllabus") << true << QStringList{"  考试指南"} + services;
        QTest::newRow("without syllabus") << false << services;
    }
    void panelButtons()
    {
        QFETCH(bool, syllabus);
        QFETCH(QStringList, texts);
        openBank(syllabus);
        Shell shell;
        MoveFunctionsForm *panel = shell.openPanel();
        QCOMPARE(visibleTexts(panel), texts);
    }

    void panelActions_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QList<int>>("pages");
        QTest::addColumn<QList<int>>("functions");
        QTest::addColumn<bool>("stillShown");
        // The guide sends page 12 to the window and emits sendExamOutline once, then hides the
        // panel; each service button sends its function code (0 to 5) and leaves the panel shown.
        QTest::newRow("exam guide") << "pushButton_kaishizhinan" << QList<int>{12} << QList<int>{} << false;
        QTest::newRow("online courses") << "pushButton_zaixiankecheng" << QList<int>{} << QList<int>{0} << true;
        QTest::newRow("backup") << "pushButton_4" << QList<int>{} << QList<int>{1} << true;
        QTest::newRow("feedback") << "pushButton_Feedback" << QList<int>{} << QList<int>{2} << true;
        QTest::newRow("exam news") << "pushButton_examabout" << QList<int>{} << QList<int>{3} << true;
        QTest::newRow("about") << "pushButton_about" << QList<int>{} << QList<int>{4} << true;
        QTest::newRow("data repair") << "pushButton_DataRecovery" << QList<int>{} << QList<int>{5} << true;
    }
    void panelActions()
    {
        QFETCH(QString, name);
        QFETCH(QList<int>, pages);
        QFETCH(QList<int>, functions);
        QFETCH(bool, stillShown);
        openBank(true);
        Shell shell;
        MoveFunctionsForm *panel = shell.openPanel();
        QSignalSpy outline(panel, &MoveFunctionsForm::sendExamOutline);
        QTest::mouseClick(panel->findChild<QPushButton *>(name), Qt::LeftButton);
        QCOMPARE(shell.window.pages, pages);
        QCOMPARE(shell.window.functions, functions);
        // One sendExamOutline per page id sent, so only the guide emits it.
        QCOMPARE(outline.size(), pages.size());
        QCOMPARE(panel->isVisible(), stillShown);
        // The main window stays shown whichever button was clicked.
        QVERIFY(shell.window.isVisible());
    }

    void leavingClosesThePanel()
    {
        openBank(true);
        Shell shell;
        MoveFunctionsForm *panel = shell.openPanel();
        QEvent leave(QEvent::Leave);
        // Sent straight to the panel; leaving hides it.
        QApplication::sendEvent(panel, &leave);
        QVERIFY(panel->isHidden());
        QCOMPARE(Shell::panel(), panel);   // hidden, not deleted
    }

    void closeMoreFunctionsWithoutPanel()
    {
        Shell shell;
        // The panel is never created by closing before it was first opened.
        shell.bar->closeMoreFunctions();
        QVERIFY(!Shell::panel());
    }

    void barDeletesItsPanel()
    {
        openBank(true);
        auto shell = std::make_unique<Shell>();
        // QPointer becomes null once the panel is deleted.
        QPointer<MoveFunctionsForm> panel = shell->openPanel();
        QVERIFY(panel);
        // Deleting the bar also deletes the panel; the Shell later deletes the window, which no
        // longer lists the bar among its children.
        delete shell->bar;
        QVERIFY(panel.isNull());
    }

    void panelWithoutParentWindow()
    {
        openBank(true);
        // A bar with no parent window and no RecordingWindow to receive the panel's signals; it
        // lives on the stack.
        NavigationForm bar;
        QTest::mouseClick(bar.findChild<QPushButton *>(QStringLiteral("pushButton_movefuntions")), Qt::LeftButton);
        MoveFunctionsForm *panel = Shell::panel();
        QVERIFY(panel);
        // Nobody listens, and nothing breaks.
        QTest::mouseClick(panel->findChild<QPushButton *>(QStringLiteral("pushButton_about")), Qt::LeftButton);
        // Clicking a service button with no receiver leaves the panel shown, as in panelActions.
        QVERIFY(panel->isVisible());
    }
};

// Creates the application object and runs each private slot as a test; the moc include is needed
// because both Q_OBJECT classes are declared in this source file.
QTEST_MAIN(TestNavigation)
#include "tst_navigation.moc"
