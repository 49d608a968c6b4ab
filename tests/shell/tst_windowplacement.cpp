// Where windows open: centred on the window they belong to, or on the
// screen; always inside the screen's available area; shrunk or maximised
// when larger than it.
#include "WindowPlacement.h"

#include <QApplication>
#include <QDialog>
#include <QScreen>
#include <QtTest>

#include <memory>

// Lets the margins column of fitted_data be stored and fetched as a QMargins.
Q_DECLARE_METATYPE(QMargins)

namespace {

// A window of the given size; frameless ones draw their own frame.
std::unique_ptr<QWidget> window(const QSize &size, bool frameless, const QSize &minimum = QSize())
{
    auto widget = std::make_unique<QWidget>();
    if (frameless)
        widget->setWindowFlags(Qt::FramelessWindowHint);
    widget->resize(size);
    // The minimum defaults to an invalid QSize, so it is set only when a test asks for one; the
    // oversized tests use it to choose between shrinking and maximising.
    if (minimum.isValid())
        widget->setMinimumSize(minimum);
    return widget;
}

// Every placement is checked against the primary screen's available area, so the tests expect the
// windows to land on that screen.
QRect available()
{
    return QGuiApplication::primaryScreen()->availableGeometry();
}

// At this scale a device pixel is two logical ones: positions round to even.
bool near(const QPoint &a, const QPoint &b)
{
    // A tolerance of one on each axis absorbs that rounding; for example, an expected centre x of
    // 811 accepts 810 to 812.
    return qAbs(a.x() - b.x()) <= 1 && qAbs(a.y() - b.y()) <= 1;
}

// Used only to make a failing QVERIFY2 print the geometry that was actually placed.
QString describe(const QRect &rect)
{
    return QStringLiteral("%1,%2 %3x%4").arg(rect.x()).arg(rect.y()).arg(rect.width()).arg(rect.height());
}

} // namespace

// Each test holds its windows in unique_ptrs, so they are destroyed when the test ends and leave
// nothing on screen for the next one.
class TestWindowPlacement : public QObject
{
    Q_OBJECT

public:
    // Twice the test platform's screen in logical pixels (1600 x 1200): room
    // for a main window at (300, 150) and the windows centred on it.
    static void initMain() { qputenv("QT_SCALE_FACTOR", "0.5"); }

private slots:
    void fitted_data();
    void fitted();

    void centredOnTheWindowItBelongsTo_data();
    void centredOnTheWindowItBelongsTo();
    void movedInsideWhereCentringLeavesTheScreen();
    void onTheScreenWhenItsWindowIsNotPlaced_data();
    void onTheScreenWhenItsWindowIsNotPlaced();
    void largerThanTheScreen_data();
    void largerThanTheScreen();
    void fittedEvenWithThePlatformsFrame_data();
    void fittedEvenWithThePlatformsFrame();
    void windowOnScreenStaysPut();
    void popupMovedInside();
};

// Each row gives the client rect, its minimum, the frame margins around it and the area, and the
// frame is what must fit. For example, the title-bar row starts with its frame top at -54 - 20 =
// -74 and is moved until that top sits at 0, which puts the inner top at 20.
void TestWindowPlacement::fitted_data()
{
    QTest::addColumn<QRect>("inner");
    QTest::addColumn<QSize>("minimum");
    QTest::addColumn<QMargins>("margins");
    QTest::addColumn<QRect>("area");
    QTest::addColumn<QRect>("expected"); // null: even the minimum does not fit

    const QRect desktop(0, 0, 1920, 1080);
    // 1366 x 768 at 125 %, in logical pixels.
    const QRect laptop(0, 0, 1093, 614);
    // A title bar of 20 with one-pixel sides and bottom.
    const QMargins frame(1, 20, 1, 1);
    QTest::newRow("inside: where asked") << QRect(500, 300, 400, 300) << QSize() << QMargins() << desktop
                                         << QRect(500, 300, 400, 300);
    QTest::newRow("past the right edge: moved left")
        << QRect(1700, 300, 400, 300) << QSize() << QMargins() << desktop << QRect(1520, 300, 400, 300);
    QTest::newRow("title bar above the screen: moved down")
        << QRect(100, -54, 400, 300) << QSize() << frame << laptop << QRect(100, 20, 400, 300);
    // The inner bottom of 700 plus 1 of frame passes 614, so the inner y becomes 614 - 1 - 300 =
    // 313.
    QTest::newRow("frame below the screen: moved up")
        << QRect(100, 400, 400, 300) << QSize() << frame << laptop << QRect(100, 313, 400, 300);
    // The 700-high rect is cut to the area's 614 with its top clamped to 0; with the frame it gets
    // 614 - 20 - 1 = 593 and starts at 20.
    QTest::newRow("taller than the area: shrunk about its centre")
        << QRect(34, -43, 1024, 700) << QSize(800, 500) << QMargins() << laptop << QRect(34, 0, 1024, 614);
    QTest::newRow("framed and taller: shrunk to leave the frame room")
        << QRect(34, -43, 1024, 700) << QSize(800, 500) << frame << laptop << QRect(34, 20, 1024, 593);
    QTest::newRow("shrunk no further than its minimum")
        << QRect(0, 0, 1500, 700) << QSize(1093, 614) << QMargins() << laptop << QRect(0, 0, 1093, 614);
    // A minimum of 615 exceeds 614, and 1092 + 1 + 1 = 1094 exceeds 1093, so neither of these rows
    // can fit and fitted returns no value.
    QTest::newRow("minimum taller than the area") << QRect(34, -43, 1024, 700) << QSize(800, 615) << QMargins()
                                                  << laptop << QRect();
    QTest::newRow("minimum and frame wider than the area")
        << QRect(0, 0, 1200, 500) << QSize(1092, 300) << frame << laptop << QRect();
    // The area need not start at the origin: both x and y are pushed to the area's 1920 and 32.
    QTest::newRow("second screen under a panel") << QRect(1800, 0, 400, 300) << QSize() << QMargins()
                                                 << QRect(1920, 32, 1366, 736) << QRect(1920, 32, 400, 300);
}

void TestWindowPlacement::fitted()
{
    QFETCH(QRect, inner);
    QFETCH(QSize, minimum);
    QFETCH(QMargins, margins);
    QFETCH(QRect, area);
    QFETCH(QRect, expected);
    const std::optional<QRect> placed = WindowPlacement::fitted(inner, minimum, margins, area);
    // A null expected rect stands for no result; otherwise the placed rect must match and, with
    // its margins added, lie inside the area.
    QCOMPARE(placed.has_value(), !expected.isNull());
    if (!placed)
        return;
    QCOMPARE(*placed, expected);
    QVERIFY(area.contains(placed->marginsAdded(margins)));
}

void TestWindowPlacement::centredOnTheWindowItBelongsTo_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("frameless");
    QTest::newRow("dialog drawing its own frame") << QSize(496, 362) << true;
    QTest::newRow("window with the platform's frame") << QSize(1000, 700) << false;
}

void TestWindowPlacement::centredOnTheWindowItBelongsTo()
{
    QFETCH(QSize, size);
    QFETCH(bool, frameless);
    // The frameless main window is 1024 x 700 at (300, 150), so QRect's integer centre is (300 +
    // 1023 / 2, 150 + 699 / 2) = (811, 499).
    auto mainWindow = window(QSize(1024, 700), true);
    mainWindow->move(300, 150);
    mainWindow->show();
    QVERIFY(QTest::qWaitForWindowExposed(mainWindow.get()));

    auto placed = window(size, frameless);
    WindowPlacement::centreOn(placed.get(), mainWindow.get());
    placed->show();
    QVERIFY(QTest::qWaitForWindowExposed(placed.get()));
    // Centring must move the window without resizing it, and even the platform's frame must stay
    // inside the available area.
    QCOMPARE(placed->size(), size);
    QVERIFY2(near(placed->geometry().center(), QPoint(300 + 511, 150 + 349)), qPrintable(describe(placed->geometry())));
    QVERIFY(available().contains(placed->frameGeometry()));
}

void TestWindowPlacement::movedInsideWhereCentringLeavesTheScreen()
{
    auto mainWindow = window(QSize(600, 400), true);
    mainWindow->move(900, 700);
    mainWindow->show();
    QVERIFY(QTest::qWaitForWindowExposed(mainWindow.get()));
    auto placed = window(QSize(1024, 700), true);
    // Centred on (1199, 899), the 1024 x 700 window would reach x 1711 and y 1249, past the 1600 x
    // 1200 screen. It is pushed back until its right and bottom edges meet the screen's, and no
    // show is needed before its geometry is checked.
    WindowPlacement::centreOn(placed.get(), mainWindow.get());
    // As near its window as the screen allows.
    QCOMPARE(placed->geometry(), QRect(1600 - 1024, 1200 - 700, 1024, 700));
}

void TestWindowPlacement::onTheScreenWhenItsWindowIsNotPlaced_data()
{
    QTest::addColumn<QString>("state");
    QTest::newRow("none") << "none";
    QTest::newRow("hidden") << "hidden";
    QTest::newRow("minimised") << "minimised";
    QTest::newRow("maximised") << "maximised";
}

void TestWindowPlacement::onTheScreenWhenItsWindowIsNotPlaced()
{
    QFETCH(QString, state);
    auto mainWindow = window(QSize(600, 400), true);
    mainWindow->move(100, 100);
    // For "none" the main window is still shown but a null window is passed, and "hidden" never
    // shows it; every case must fall back to the centre of the screen.
    if (state == QLatin1String("minimised"))
        mainWindow->showMinimized();
    else if (state == QLatin1String("maximised"))
        mainWindow->showMaximized();
    else if (state != QLatin1String("hidden"))
        mainWindow->show();
    auto placed = window(QSize(496, 362), true);
    WindowPlacement::centreOn(placed.get(), state == QLatin1String("none") ? nullptr : mainWindow.get());
    QVERIFY2(near(placed->geometry().center(), available().center()), qPrintable(describe(placed->geometry())));
}

void TestWindowPlacement::largerThanTheScreen_data()
{
    QTest::addColumn<bool>("frameless");
    QTest::addColumn<QSize>("minimum");
    QTest::addColumn<bool>("maximised");
    QTest::newRow("own frame, small minimum: shrunk") << true << QSize(400, 300) << false;
    // The 1700 x 1300 request exceeds the 1600 x 1200 screen. A frameless window whose minimum
    // fits is shrunk to exactly the available area, while a minimum 1601 wide, or the platform's
    // frame, leads to maximising instead.
    QTest::newRow("own frame, minimum larger than the screen: maximised") << true << QSize(1601, 300) << true;
    QTest::newRow("platform's frame: maximised") << false << QSize(400, 300) << true;
}

void TestWindowPlacement::largerThanTheScreen()
{
    QFETCH(bool, frameless);
    QFETCH(QSize, minimum);
    QFETCH(bool, maximised);
    auto placed = window(QSize(1700, 1300), frameless, minimum);
    WindowPlacement::centreOnScreen(placed.get());
    // Maximising is decided by centreOnScreen itself, so it is checked before the window is shown.
    QCOMPARE(placed->isMaximized(), maximised);
    placed->show();
    QVERIFY(QTest::qWaitForWindowExposed(placed.get()));
    if (maximised) {
        // The maximised frame may reach the available area only some time after exposure, so the
        // comparison is retried for up to 20000 ms.
        QTRY_COMPARE_WITH_TIMEOUT(placed->frameGeometry(), available(), 20000);
        return;
    }
    QCOMPARE(placed->frameGeometry(), available());
}

// A window that centres its content is shrunk into the area, frame and all,
// rather than maximised, as far as its minimum allows.
void TestWindowPlacement::fittedEvenWithThePlatformsFrame_data()
{
    QTest::addColumn<bool>("frameless");
    QTest::addColumn<QSize>("minimum");
    QTest::addColumn<bool>("maximised");
    // Unlike centreOnScreen, fitOn shrinks a window that has the platform's frame too; only a
    // minimum height of 1201, above the screen's 1200, forces maximising.
    QTest::newRow("platform's frame: shrunk") << false << QSize(400, 300) << false;
    QTest::newRow("own frame: shrunk") << true << QSize(400, 300) << false;
    QTest::newRow("minimum taller than the screen: maximised") << false << QSize(400, 1201) << true;
}

void TestWindowPlacement::fittedEvenWithThePlatformsFrame()
{
    QFETCH(bool, frameless);
    QFETCH(QSize, minimum);
    QFETCH(bool, maximised);
    auto mainWindow = window(QSize(1024, 700), true);
    mainWindow->move(300, 150);
    mainWindow->show();
    QVERIFY(QTest::qWaitForWindowExposed(mainWindow.get()));
    auto placed = window(QSize(1700, 1300), frameless, minimum);
    WindowPlacement::fitOn(placed.get(), mainWindow.get());
    QCOMPARE(placed->isMaximized(), maximised);
    placed->show();
    QVERIFY(QTest::qWaitForWindowExposed(placed.get()));
    if (maximised) {
        QTRY_COMPARE_WITH_TIMEOUT(placed->frameGeometry(), available(), 20000);
        return;
    }
    QVERIFY2(available().contains(placed->frameGeometry()), qPrintable(describe(placed->frameGeometry())));
    // Lying inside the area is not enough: the size must actually have come down from the
    // requested 1700 x 1300.
    QVERIFY(placed->width() < 1700 && placed->height() < 1300);
}

void TestWindowPlacement::windowOnScreenStaysPut()
{
    auto mainWindow = window(QSize(1024, 700), true);
    mainWindow->move(300, 150);
    mainWindow->show();
    auto placed = window(QSize(496, 362), true);
    // Once shown at (20, 30), inside the screen, the window must keep that position when centreOn
    // is called afterwards.
    placed->move(20, 30);
    placed->show();
    QVERIFY(QTest::qWaitForWindowExposed(placed.get()));
    WindowPlacement::centreOn(placed.get(), mainWindow.get());
    QCOMPARE(placed->pos(), QPoint(20, 30));
}

void TestWindowPlacement::popupMovedInside()
{
    auto popup = window(QSize(300, 200), true);
    // The 300 x 200 popup asked for at (1500, 1100) would end at (1800, 1300), so it is moved to
    // (1600 - 300, 1200 - 200) = (1300, 1000); a position already inside the screen is kept
    // unchanged.
    WindowPlacement::moveInside(popup.get(), QPoint(1500, 1100));
    QCOMPARE(popup->pos(), QPoint(1300, 1000));
    WindowPlacement::moveInside(popup.get(), QPoint(40, 50));
    QCOMPARE(popup->pos(), QPoint(40, 50));
}

QTEST_MAIN(TestWindowPlacement)
#include "tst_windowplacement.moc"
