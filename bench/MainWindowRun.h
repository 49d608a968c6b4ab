#pragma once

// Runs the real main window on a subject for the start-up, page and memory
// benchmarks: a working directory with its own Config.ini and "data" (a copy
// of the subject), MainObject::start(0) as main() calls it, and the clicks a
// user makes on the navigation bar. Everything stays on 127.0.0.1: the web
// service's address is a closed local port.

#include "DataToUiThreadClass.h"
#include "HomePageWidget.h"
#include "LargeBankStore.h"
#include "MainObject.h"
#include "MainWidget.h"
#include "MoveFunctionsForm.h"
#include "NavigationForm.h"
#include "SqliteClass.h"
#include "WaitingForm.h"
#include "WaitUntil.h"

#include <QAbstractButton>
#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLayout>
#include <QProcess>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimeLine>
#include <QTimer>
#include <QTreeWidget>
#include <QtTest/QTest>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>

namespace mainwindowrun {

// The demo subject the build makes (a few dozen questions): the baseline.
inline QString demoBankDir()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/../demo/data");
}

// The demo subject with "--demo" among the arguments, else the large bank
// (15,000 of its 20,000 questions answered).
inline QString chosenBankDir(int argc, char **argv, QTemporaryDir &scratch)
{
    const bool demo = std::find(argv + 1, argv + argc, std::string("--demo")) != argv + argc;
    return demo ? demoBankDir() : largeBankDir(scratch, 15000);
}

inline bool copyTree(const QString &from, const QString &to)
{
    if (!QDir().mkpath(to))
        return false;
    const QDir source(from);
    for (const QFileInfo &entry : source.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QString target = to + QLatin1Char('/') + entry.fileName();
        if (entry.isDir() ? !copyTree(entry.filePath(), target) : !QFile::copy(entry.filePath(), target))
            return false;
    }
    return true;
}

// The same benchmark program run on the demo subject, the baseline, in a
// process of its own (the store and the window are one per process, and the
// process measures its own peak): each benchmark's JSON result by the name
// it was registered with, "large" for "demo", so that a large case finds its
// baseline. Empty
// when the run failed. The arguments pass on (a filter, say).
inline QHash<QString, QJsonObject> demoBaseline(int argc, char **argv)
{
    QTemporaryDir out;
    const QString file = out.filePath(QStringLiteral("demo.json"));
    QStringList arguments{QStringLiteral("--demo")};
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    arguments << QStringLiteral("--benchmark_out=") + file << QStringLiteral("--benchmark_out_format=json");
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), arguments);
    QHash<QString, QJsonObject> results;
    if (!child.waitForFinished(-1) || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0) {
        std::fprintf(stderr, "%s\nthe baseline run on the demo subject failed\n", child.readAllStandardOutput().constData());
        return results;
    }
    QFile json(file);
    if (!json.open(QIODevice::ReadOnly))
        return results;
    const QJsonArray runs = QJsonDocument::fromJson(json.readAll()).object().value(QStringLiteral("benchmarks")).toArray();
    for (const QJsonValue &run : runs) {
        const QJsonObject result = run.toObject();
        QString name = result.value(QStringLiteral("name")).toString().section(QStringLiteral("/iterations:"), 0, 0);
        results.insert(name.replace(QStringLiteral("/demo"), QStringLiteral("/large")), result);
    }
    return results;
}

// A program directory holding the subject as "./data" (not ready when the
// subject has no bank: the demo subject not built, say); the working
// directory while it lives. The updater is skipped; the one-time clean-up of the bank
// is marked done, as on every start after the first, unless firstStart.
class ProgramDir
{
public:
    explicit ProgramDir(const QString &subjectDir, bool firstStart = false)
    {
        previous = QDir::currentPath();
        ready = dir.isValid() && QFileInfo::exists(subjectDir + QStringLiteral("/MedicalDB.db"))
                && copyTree(subjectDir, dir.filePath(QStringLiteral("data")));
        QFile ini(dir.filePath(QStringLiteral("Config.ini")));
        ready = ready && ini.open(QIODevice::WriteOnly)
                && ini.write(firstStart ? "[AppModel]\nmodel=1\nIsChoose=1\n"
                                        : "[AppModel]\nmodel=1\nIsChoose=1\n[Remove]\nType=1\n")
                       > 0;
        ini.close();
        ready = ready && QDir::setCurrent(dir.path());
        qputenv("VELMORA_SERVICE_HOST", "127.0.0.1:1");
    }
    ~ProgramDir() { QDir::setCurrent(previous); }

    bool isReady() const { return ready; }
    // Makes it the working directory again, after another's.
    void enter() const { QDir::setCurrent(dir.path()); }

private:
    QTemporaryDir dir;
    QString previous;
    bool ready = false;
};

inline MainWidget *shownMainWindow()
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *window = qobject_cast<MainWidget *>(widget); window && window->isVisible())
            return window;
    }
    return nullptr;
}

// The page is still loading: a worker of its own runs, or its busy overlay
// is on show (a page may load on a worker it does not own).
inline bool pageBusy(const QWidget *page)
{
    const QList<DataToUiThreadClass *> workers = page->findChildren<DataToUiThreadClass *>();
    const QList<WaitingForm *> overlays = page->findChildren<WaitingForm *>();
    return std::any_of(workers.begin(), workers.end(), [](const DataToUiThreadClass *w) { return w->isRunning(); })
           || std::any_of(overlays.begin(), overlays.end(), [](const WaitingForm *o) { return o->isVisible(); });
}

// The home page is on show and filled: its load of the recent rows has
// ended and every row and the end it sent have been handled.
inline bool homeFilled(MainWidget *window)
{
    auto *home = window ? window->findChild<HomePageWidget *>() : nullptr;
    if (!home || !home->isVisible())
        return false;
    auto *worker = home->findChild<DataToUiThreadClass *>();
    if (!worker || worker->isRunning())
        return false;
    drainEvents();
    return !worker->isRunning();
}

// The main window as main() makes it, on show up to the home page filled
// and nothing left to do; null when it did not open.
inline std::unique_ptr<MainObject> startMainWindow()
{
    auto object = std::make_unique<MainObject>();
    if (object->start(0) != 0)
        return nullptr;
    if (!waitUntil([] { return homeFilled(shownMainWindow()); }))
        return nullptr;
    return object;
}

// Lateness of a timer that should fire every 5 ms: how long the GUI thread
// was held by something else.
class StallMeter : public QObject
{
public:
    StallMeter()
    {
        timer.setTimerType(Qt::PreciseTimer);
        timer.setInterval(intervalMs);
        connect(&timer, &QTimer::timeout, this, [this] {
            count();
            last = clock.nsecsElapsed();
        });
    }
    void start()
    {
        worstNs = 0;
        clock.start();
        last = 0;
        timer.start();
    }
    // Leaves out what the benchmark itself does on the GUI thread between
    // pause and resume (painting the whole window): the wait up to the pause
    // counts, the one after the resume starts anew.
    void pause() { count(); }
    void resume() { last = clock.nsecsElapsed(); }
    // Counts a wait that has not ended in a timeout yet.
    double stopMs()
    {
        timer.stop();
        count();
        return double(worstNs) / 1e6;
    }

private:
    void count() { worstNs = std::max(worstNs, clock.nsecsElapsed() - last - qint64(intervalMs) * 1000000); }

    static constexpr int intervalMs = 5;
    QTimer timer;
    QElapsedTimer clock;
    qint64 last = 0;
    qint64 worstNs = 0;
};

// The navigation bar is at rest: while it slides in it takes no press.
inline bool slideEnded(const NavigationForm *bar)
{
    const QList<QTimeLine *> slides = bar->findChildren<QTimeLine *>();
    return std::none_of(slides.cbegin(), slides.cend(),
                        [](const QTimeLine *slide) { return slide->state() == QTimeLine::Running; });
}

// The twelve navigation targets: the bar's buttons 0 to 11 and the syllabus
// from the more-functions panel (12), with the class of the page each shows.
const char *const pageButtons[] = {"pushButton_HomePage", "pushButton_ExamQuestions", "pushButton_ErrorQuestion",
                                   "pushButton_Collection", "pushButton_UserText",
                                   "pushButton_SimulatedExamination", "pushButton_Talk", "pushButton_FindQuestion",
                                   "pushButton_wenguzhixin", "pushButton_kuaisubeiti", "pushButton_xuexibaogao",
                                   "pushButton_yati", "pushButton_movefuntions"};
const char *const pageClasses[] = {"HomePageWidget", "ExamQuestionsWidget", "ErrorQuestionWidget",
                                   "CollectionWidget", "UserTextWidget", "SimulatedExaminatinWidget", "TalkWidget",
                                   "FindQuestionWidget", "NewKnowWidget", "QuickBackQuestions", "LearnReportWidget",
                                   "YaTiWidget", "ExamOutlineWidget"};

inline MoveFunctionsForm *shownMoreFunctions()
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *panel = qobject_cast<MoveFunctionsForm *>(widget); panel && panel->isVisible())
            return panel;
    }
    return nullptr;
}

// Clicks the button that shows page id, as the user does once the bar is
// at rest; false when there is no such button on show.
inline bool clickPage(MainWidget *window, int id)
{
    auto *bar = window->findChild<NavigationForm *>();
    auto *button = bar ? bar->findChild<QAbstractButton *>(QLatin1String(pageButtons[id])) : nullptr;
    if (!button || !button->isVisible())
        return false;
    QTest::mouseClick(button, Qt::LeftButton);
    if (id != 12)
        return true;
    MoveFunctionsForm *panel = shownMoreFunctions();
    auto *entry = panel ? panel->findChild<QPushButton *>(QStringLiteral("pushButton_kaishizhinan")) : nullptr;
    if (!entry || !entry->isVisible())
        return false;
    QTest::mouseClick(entry, Qt::LeftButton);
    return true;
}

// The page in the page area.
inline QWidget *shownPage(MainWidget *window)
{
    auto *layout = window->findChild<QLayout *>(QStringLiteral("verticalLayout_main"));
    QLayoutItem *item = layout ? layout->itemAt(0) : nullptr;
    return item ? item->widget() : nullptr;
}

// The rows of page id's list (its tree's top-level items); -1 for a page
// without one (the man-machine page, the search page before any search).
inline int listRows(int id, QWidget *page)
{
    switch (id) {
    case 0: case 1: case 2: case 3: case 4: case 8: case 10: case 11: {
        auto *table = page->findChild<QTableWidget *>(QStringLiteral("tableWidget"));
        return table ? table->rowCount() : 0;
    }
    case 5: case 9: case 12: {
        auto *tree = page->findChild<QTreeWidget *>(QStringLiteral("treeWidget"));
        return tree ? tree->topLevelItemCount() : 0;
    }
    default:
        return -1;
    }
}

inline bool pageFilled(QWidget *page)
{
    if (pageBusy(page))
        return false;
    drainEvents();
    return !pageBusy(page);
}

struct Visit
{
    // What is wrong with it, or null: the visit measured its page.
    const char *error = "the page did not show";
    double firstRowsMs = 0;
    double filledMs = 0;
    double worstStallMs = 0;
    // Of its list when its first rows showed and once filled (the answered
    // page ends on today's answers); -1 without a list.
    int firstRows = -1;
    int rows = -1;
};

// One click on the page's button once the bar is at rest: the time to its
// first rows (painted; a page without a list or with an empty one once it is
// on show and its load has ended), the time until its loads have ended and
// been handled, and the longest time the program held the GUI thread
// meanwhile. The page shown must be the one named.
inline Visit visitPage(MainWidget *window, int id)
{
    Visit visit;
    auto *bar = window->findChild<NavigationForm *>();
    if (!bar || !waitUntil([bar] { return slideEnded(bar); })) {
        visit.error = "the navigation bar did not come to rest";
        return visit;
    }
    StallMeter meter;
    QElapsedTimer clock;
    meter.start();
    clock.start();
    if (!clickPage(window, id)) {
        visit.error = "the page's button is not on show";
        return visit;
    }
    QWidget *page = nullptr;
    const auto shown = [&] {
        page = shownPage(window);
        if (!page || !page->inherits(pageClasses[id]) || !page->isVisible())
            return false;
        return listRows(id, page) != 0
               || (!pageBusy(page) && !QAbstractEventDispatcher::instance()->hasPendingEvents());
    };
    // The rows count once painted; the benchmark's own painting of the
    // whole window is no stall of the page's.
    const auto paintWindow = [&] {
        meter.pause();
        window->repaint();
        meter.resume();
    };
    if (!waitUntil(shown))
        return visit;
    paintWindow();
    visit.firstRowsMs = double(clock.nsecsElapsed()) / 1e6;
    visit.firstRows = listRows(id, page);
    if (!waitUntil([&] { return pageFilled(page); })) {
        visit.error = "the page's load did not end";
        return visit;
    }
    paintWindow();
    visit.filledMs = double(clock.nsecsElapsed()) / 1e6;
    visit.worstStallMs = meter.stopMs();
    visit.rows = listRows(id, page);
    visit.error = nullptr;
    return visit;
}

// What is wrong with a visit on the large bank, where every list has rows;
// null when it measured its page.
inline const char *visitErrorOnLargeBank(const Visit &visit)
{
    return visit.error ? visit.error : (visit.firstRows == 0 ? "the page's list showed no row" : nullptr);
}

// Peak and current resident memory of this process in MB (VmHWM, VmRSS).
inline double statusMb(const char *key)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(key))
            return line.mid(int(qstrlen(key))).trimmed().split(' ').first().toDouble() / 1024.0;
    }
    return -1;
}

// Ends the main window and the store, as the end of main() does.
inline void endMainWindow(std::unique_ptr<MainObject> &object)
{
    object.reset();
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (widget->testAttribute(Qt::WA_DeleteOnClose))
            widget->close();
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    delete SqliteClass::instance();
}

} // namespace mainwindowrun
