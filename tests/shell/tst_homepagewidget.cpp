// The home page on fixture banks: counts, recent chapters, streak, exam
// date, row choice, service links and the one-time clean-up.
#include "HomePageTableCell.h"
#include "HomePageWidget.h"

#include "BankDamagedNotice.h"

#include "ConfigIni.h"
#include "DataToUiThreadClass.h"
#include "DialogAnswerer.h"
#include "FixtureBank.h"
#include "LogCapture.h"
#include "PublicData.h"
#include "Resources.h"
#include "ShownNotice.h"
#include "SqliteClass.h"
#include "SqliteData.h"
#include "TempWorkDir.h"

#include <QDateEdit>
#include <QDialog>
#include <QDesktopServices>
#include <QDir>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStackedWidget>
#include <QTableWidget>
#include <QtTest>

#include <memory>

namespace {

// The fixture's built-in phrase, read as Latin-1, is the key openBank hands to openDatabase
// together with each new bank path.
const QString phrase = QString::fromLatin1(FixtureBank::builtinPhrase());
// Milliseconds, so two minutes: the ceiling for every wait on the background load, the damage
// notice and the Return shortcut. Each wait ends as soon as its condition holds, so this only
// bounds how long a failing test hangs.
const int generousWait = 120000;
// The bank counts as tidied, so the constructor leaves it alone.
const QByteArray tidiedConfig = "[Remove]\nType=1\n";
// Day format used both to write exam dates into ConfigTable and to build the text storedExamTime
// is compared with.
const QString dateFormat = QStringLiteral("yyyy-MM-dd");

// Shorthand for the SqliteClass singleton; openBank opens each bank in it and cleanup closes it
// after every test.
SqliteClass *store()
{
    return SqliteClass::instance();
}

// A tree the clean-up keeps: chapter 500 with the sections 501 呼吸系统 and
// 502 循环系统, and the question sets 600 + i named 第i节 under them in turn,
// each with the group 700 + i.
QString treeSql(int sets)
{
    // The chapter hangs at the root (faId 0) and both sections hang on it, so every set below has
    // a full path of chapter, section and set.
    QStringList sql{QStringLiteral("INSERT INTO tCate (cateId, cateName, faId, ord) VALUES (500, '内科学', 0, 1), "
                                   "(501, '呼吸系统', 500, 1), (502, '循环系统', 500, 2)")};
    // Set i goes under 501 + i % 2, so even sets sit in 501 and odd sets in 502. For i = 3 this
    // gives cateId 603, name 第3节, faId 502, ord 3 and group 703; both %2 markers take i in one arg
    // call.
    for (int i = 0; i < sets; ++i) {
        sql << QStringLiteral("INSERT INTO tCate (cateId, cateName, faId, ord) VALUES (%1, '第%2节', %3, %2)")
                   .arg(600 + i)
                   .arg(i)
                   .arg(501 + i % 2);
        // Each set gets exactly one group, of question type 1 with empty shared text, which is
        // where questionSql puts its questions.
        sql << QStringLiteral("INSERT INTO tCateList (cateListId, cateId, queTypeId, publicQueText, ord) "
                              "VALUES (%1, %2, 1, '', 1)")
                   .arg(700 + i)
                   .arg(600 + i);
    }
    // The trailing semicolon lets questionSql's statements, which end in one, be appended directly
    // to the result.
    return sql.join(QStringLiteral(";\n")) + QLatin1Char(';');
}

// Mirrors 501 + i % 2 in treeSql: odd sets report the name of section 502, even sets that of 501.
QString sectionOf(int set)
{
    return set % 2 ? QStringLiteral("循环系统") : QStringLiteral("呼吸系统");
}

// Question queId, text "题目<queId>" with an image reference, in set's group;
// status "0" with no time leaves it unanswered.
QString questionSql(int queId, int set, const QString &status, const QDateTime &time = QDateTime())
{
    // A valid time becomes a quoted literal; an invalid one becomes a bare NULL, so the column
    // holds an SQL null rather than a string.
    const QString when = time.isValid()
                             ? QLatin1Char('\'') + time.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")) + QLatin1Char('\'')
                             : QStringLiteral("NULL");
    // queId fills every %1, so the id, the text, the image name and ord agree; for queId 803 the
    // text is 题目803[p803.png]. The two-argument arg fills %3 and %4 in one pass, so no marker
    // inside status or when is replaced again.
    return QStringLiteral("INSERT INTO tQue (queId, cateListId, queText, answer, IsDel, ord, userStatus, userTime) "
                          "VALUES (%1, %2, '题目%1[p%1.png]', 'A', '0', %1, '%3', %4);")
        .arg(queId)
        .arg(700 + set)
        .arg(status, when);
}

// Sets 0 .. sets-1, one question each answered right, set i a minute after set i-1.
QString answeredSetsSql(int sets, const QDateTime &first)
{
    // Question ids are 800 + i. With sets = 3 and a first time of 08:00, the answers fall at
    // 08:00, 08:01 and 08:02, so set 2 holds the newest.
    QString sql = treeSql(sets);
    for (int i = 0; i < sets; ++i)
        sql += questionSql(800 + i, i, QStringLiteral("1"), first.addSecs(60 * i));
    return sql;
}

// Runs a scalar query on the default connection. It gives -1 when the query fails or returns no
// row, which keeps a failure apart from a real count of 0.
int count(const QString &sql)
{
    QSqlQuery query(QSqlDatabase::database());
    return query.exec(sql) && query.next() ? query.value(0).toInt() : -1;
}

// Keeps failure and absence apart from any stored date, so a failed QCOMPARE names which case it
// met.
QString storedExamTime()
{
    SqliteData *row = nullptr;
    if (store()->readConfigTable(QStringLiteral("ExamTime"), row) == -1)
        return QStringLiteral("read failed");
    // The row the call filled in is owned from here on and deleted on either return below.
    const std::unique_ptr<SqliteData> owned(row);
    return row ? row->text0 : QStringLiteral("no row");
}

// Searches the whole subtree by object name and returns null when nothing matches.
template <class T>
T *child(QObject *parent, const char *name)
{
    return parent->findChild<T *>(QLatin1String(name));
}

QTableWidget *table(HomePageWidget &page)
{
    return child<QTableWidget>(&page, "tableWidget");
}

// Row widgets live in column 0; the cast gives null when the cell holds no HomePageTableCell.
HomePageTableCell *cell(HomePageWidget &page, int row)
{
    return qobject_cast<HomePageTableCell *>(table(page)->cellWidget(row, 0));
}

// Reads a named label inside a row's cell; label_text is the path line and label_time the answer
// time.
QString cellText(HomePageWidget &page, int row, const char *label = "label_text")
{
    return child<QLabel>(cell(page, row), label)->text();
}

// One load of the recent chapters, waited for: its end always rewrites the
// streak line.
bool load(HomePageWidget &page)
{
    // Clearing the streak line first keeps the wait from being met by the text of the previous
    // load.
    QLabel *state = child<QLabel>(&page, "label_studystate");
    state->clear();
    page.initData();
    // False on timeout, so a caller's QVERIFY(load(page)) fails instead of reading a half-filled
    // page.
    return QTest::qWaitFor([&] { return !state->text().isEmpty(); }, generousWait);
}

// Renders both icons at the button's 26 by 26 and converts to one format, so icons from files and
// from resources compare pixel by pixel.
QImage iconImage(const QIcon &icon)
{
    return icon.pixmap(26, 26).toImage().convertToFormat(QImage::Format_ARGB32);
}

// The ContactUs values the config is expected to hold when it names no links, or when the logo
// type replaces them.
const QStringList defaultLinks{QStringLiteral("http://www.velmora.example/app"),
                               QStringLiteral("http://www.velmora.example/chanpin"),
                               QStringLiteral("http://www.velmora.example/gift.html")};
// Index i of linkKeys, defaultLinks and linkButtons refers to the same service button.
const QStringList linkKeys{QStringLiteral("ContactUs/Hygienicqualification"),
                           QStringLiteral("ContactUs/Physicianqualification"),
                           QStringLiteral("ContactUs/Licensedpharmacist")};
const char *const linkButtons[] = {"pushButton", "pushButton_2", "pushButton_3"};

} // namespace

// Takes the URLs the page asks the desktop to open.
class UrlRecorder : public QObject
{
    Q_OBJECT
public:
    // Every URL received, in order; linksOpen clears it before each button.
    QList<QUrl> opened;
public slots:
    // Registered by the name "open" in setUrlHandler, so QDesktopServices hands each http or https
    // URL here instead of launching a browser.
    void open(const QUrl &url) { opened << url; }
};

// Each test function builds its own working directory and bank, and cleanup releases both after
// every function and data row.
class TestHomePageWidget : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void counts_data();
    void counts();
    void recentRows();
    void initDataWhileLoadingChangesNothing();
    void deletedWithRowsQueued();
    void damagedPageTold_data();
    void damagedPageTold();
    void streak_data();
    void streak();
    void examDateChoice_data();
    void examDateChoice();
    void storedExamDate_data();
    void storedExamDate();
    void chooseRow_data();
    void chooseRow();
    void rowsInPlaceAtTheEnd();
    void startLearning_data();
    void startLearning();
    void serviceLinks_data();
    void serviceLinks();
    void linksOpen_data();
    void linksOpen();
    void cleanupOnce_data();
    void cleanupOnce();
    void cleanupNotRepeated();
    void skinColor();

private:
    // A new bank open in the store: the standard fixture or only the schema, plus sql.
    bool openBank(bool standard, const QString &sql = QString());

    // Temporary working directory holding the config ini. serviceLinks creates Logo under its path
    // and then saves images by relative paths, so that test relies on this directory being the
    // current one.
    std::unique_ptr<TempWorkDir> workDir;
    // Kept after opening so damagedPageTold can damage the same file once the store has closed it.
    std::unique_ptr<FixtureBank> bank;
};

void TestHomePageWidget::initTestCase()
{
    initResources();
}

// The store is closed before the fixture and the directory are released, so it no longer holds the
// bank when they go. The proxy captions are cleared because PublicData outlives each test and
// serviceLinks sets them.
void TestHomePageWidget::cleanup()
{
    store()->closeDatabase();
    bank.reset();
    workDir.reset();
    PublicData *data = PublicData::instance();
    data->proxyButtonText1.clear();
    data->proxyButtonText2.clear();
    data->proxyButtonText3.clear();
}

// On a fixture failure the fixture's error is logged and false returned. Only the result 2 from
// openDatabase counts as open; any other code fails the caller's QVERIFY.
bool TestHomePageWidget::openBank(bool standard, const QString &sql)
{
    bank = std::make_unique<FixtureBank>();
    if (!standard)
        bank->setSchemaOnly();
    if (!sql.isEmpty())
        bank->addSql(sql);
    if (!bank->open()) {
        qWarning() << bank->error();
        return false;
    }
    return store()->openDatabase(bank->path(), phrase, 0) == 2;
}

// The expected rate-bar maximum equals the judged answers (answered minus unjudged), or 100 when
// none were judged. The first row gives 4 - 0 = 4, the third 6 - 2 = 4, the fourth 2 - 2 = 0 and
// so 100. The start page (index 1) shows only when nothing is answered.
void TestHomePageWidget::counts_data()
{
    QTest::addColumn<int>("answered");
    QTest::addColumn<int>("right");
    QTest::addColumn<int>("unjudged");   // of the answered, to questions without a stored answer
    QTest::addColumn<int>("rateMaximum");
    QTest::addColumn<int>("pageIndex");
    QTest::addColumn<QString>("state");
    QTest::newRow("4 answered, 3 right") << 4 << 3 << 0 << 4 << 0 << "今天已经学习过了，真勤快!";
    QTest::newRow("nothing answered") << 0 << 0 << 0 << 100 << 1 << "开启您的学习之旅吧!";
    QTest::newRow("6 answered, 3 right, 2 neither") << 6 << 3 << 2 << 4 << 0 << "今天已经学习过了，真勤快!";
    QTest::newRow("2 answered, neither") << 2 << 0 << 2 << 100 << 0 << "今天已经学习过了，真勤快!";
}

// Builds ten questions whose statuses follow the row's numbers, then checks the counts line, both
// bars, the page shown and the streak line after one load.
void TestHomePageWidget::counts()
{
    QFETCH(int, answered);
    QFETCH(int, right);
    QFETCH(int, unjudged);
    QFETCH(int, rateMaximum);
    QFETCH(int, pageIndex);
    QFETCH(QString, state);
    workDir = std::make_unique<TempWorkDir>(tidiedConfig);
    // Ten questions in one set; a deleted one counts nowhere.
    QString sql = treeSql(1);
    for (int i = 0; i < 10; ++i) {
        // The first `right` questions get 1, the next `unjudged` get 3, the rest of the answered
        // get 2, and the remainder get 0. For 6, 3, 2 the indices 0–2 get 1, 3–4 get 3, 5 gets 2
        // and 6–9 get 0, so the red wrong count is 6 - 3 - 2 = 1.
        const QString status = i < right                ? QStringLiteral("1")
                               : i < right + unjudged ? QStringLiteral("3")
                               : i < answered         ? QStringLiteral("2")
                                                      : QStringLiteral("0");
        // Unanswered questions get a NULL time; answered ones are stamped now, so every row's
        // answers count as today's.
        sql += questionSql(800 + i, 0, status, status == QLatin1String("0") ? QDateTime() : QDateTime::currentDateTime());
    }
    // Question 900 is marked deleted yet right. The expected total stays 10 and the right count
    // stays `right`, so a deleted row adds to no count.
    sql += QStringLiteral("INSERT INTO tQue (queId, cateListId, queText, IsDel, userStatus) VALUES (900, 700, '删', '1', '1');");
    QVERIFY(openBank(false, sql));

    HomePageWidget page;
    QVERIFY(load(page));
    QCOMPARE(child<QLabel>(&page, "label_text")->text(),
             QStringLiteral("总题数: 10\t已做题数: %1\t正确题数: %2\t错误题数: <font color=\"#FF0000\">%3</font>")
                 .arg(answered)
                 .arg(right)
                 .arg(answered - right - unjudged));
    auto *study = child<QProgressBar>(&page, "progress_study_progress");
    QCOMPARE(study->minimum(), 0);
    // The study bar runs over all ten live questions and shows how many were answered.
    QCOMPARE(study->maximum(), 10);
    QCOMPARE(study->value(), answered);
    auto *rate = child<QProgressBar>(&page, "progress_right_rate");
    QCOMPARE(rate->minimum(), 0);
    // The rate bar's value is the right answers, set against the maximum chosen in the data.
    QCOMPARE(rate->maximum(), rateMaximum);
    QCOMPARE(rate->value(), right);
    QCOMPARE(child<QStackedWidget>(&page, "stackedWidget")->currentIndex(), pageIndex);
    QCOMPARE(child<QLabel>(&page, "label_studystate")->text(), state);
}

// Twenty sets answered a minute apart; only the twelve newest are listed, newest first, so row r
// shows set 19 - r.
void TestHomePageWidget::recentRows()
{
    workDir = std::make_unique<TempWorkDir>(tidiedConfig);
    const QDateTime first(QDate(2015, 10, 1), QTime(8, 0, 0));
    QVERIFY(openBank(false, answeredSetsSql(20, first)));

    HomePageWidget page;
    // Before any load, the stacked widget already shows the table page.
    QCOMPARE(child<QStackedWidget>(&page, "stackedWidget")->currentIndex(), 0);
    QVERIFY(load(page));
    QCOMPARE(table(page)->rowCount(), 12);
    QCOMPARE(table(page)->columnCount(), 1);
    for (int row = 0; row < 12; ++row) {
        const int set = 19 - row; // newest first
        QCOMPARE(table(page)->rowHeight(row), 80);
        // Row 0 is set 19, which is odd, so it shows section 502's name, 第19节 and question 819,
        // answered 19 minutes after the first. The time uses hyphens between hours, minutes and
        // seconds.
        QCOMPARE(cellText(page, row),
                 QStringLiteral("%1 > 第%2节 > 题目%3").arg(sectionOf(set)).arg(set).arg(800 + set));
        QCOMPARE(cellText(page, row, "label_time"),
                 first.addSecs(60 * set).toString(QStringLiteral("yyyy-MM-dd hh-mm-ss")));
    }

    // A second load replaces the rows rather than adding to them.
    QVERIFY(load(page));
    QCOMPARE(table(page)->rowCount(), 12);
    QCOMPARE(cellText(page, 0), QStringLiteral("循环系统 > 第19节 > 题目819"));
}

void TestHomePageWidget::initDataWhileLoadingChangesNothing()
{
    workDir = std::make_unique<TempWorkDir>(tidiedConfig);
    // Three sets answered an hour ago, plus question 900 in set 0 left unanswered so it can be
    // answered in the middle of a load.
    QVERIFY(openBank(false, answeredSetsSql(3, QDateTime::currentDateTime().addSecs(-3600))
                                + questionSql(900, 0, QStringLiteral("0"))));
    HomePageWidget page;
    QLabel *counts = child<QLabel>(&page, "label_text");
    QLabel *state = child<QLabel>(&page, "label_studystate");
    state->clear();
    page.initData();
    // The counts line is read right after initData without waiting, so the counts are set before
    // initData returns.
    const QString countsOfFirstLoad = counts->text();
    QVERIFY(countsOfFirstLoad.contains(QStringLiteral("已做题数: 3\t")));

    // Until the end of that load has been received, a second request is dropped.
    QCOMPARE(store()->recordAnswer(900, QStringLiteral("A"), QStringLiteral("1"), QStringLiteral("001")), 0);
    // The dropped request returns 0 and leaves the counts of the first load in place.
    QCOMPARE(page.initData(), 0);
    QCOMPARE(counts->text(), countsOfFirstLoad);
    QVERIFY(QTest::qWaitFor([&] { return !state->text().isEmpty(); }, generousWait));
    QCOMPARE(counts->text(), countsOfFirstLoad);
    QCOMPARE(table(page)->rowCount(), 3);

    // A fresh load after the first one ended is not dropped; it counts four. Question 900,
    // answered just now, heads the list as set 0's entry, and there are still three rows, one for
    // each set.
    QVERIFY(load(page));
    QVERIFY(counts->text().contains(QStringLiteral("已做题数: 4\t")));
    QCOMPARE(table(page)->rowCount(), 3);
    QCOMPARE(cellText(page, 0), QStringLiteral("呼吸系统 > 第0节 > 题目900"));
}

// A page deleted while its rows wait in the event queue frees them: the
// sanitizer build's leak check fails otherwise.
void TestHomePageWidget::deletedWithRowsQueued()
{
    workDir = std::make_unique<TempWorkDir>(tidiedConfig);
    QVERIFY(openBank(false, answeredSetsSql(5, QDateTime::currentDateTime().addSecs(-3600))));
    // Held by a unique_ptr so it can be destroyed at a chosen moment, while its rows are still
    // posted.
    auto page = std::make_unique<HomePageWidget>();
    page->initData();
    // The background loader is found as the page's DataToUiThreadClass child.
    auto *worker = page->findChild<DataToUiThreadClass *>();
    QVERIFY(worker);
    // After the loader finishes, every row has been posted, but with no event processing none has
    // reached the table yet.
    QVERIFY(worker->wait(generousWait));
    QCOMPARE(table(*page)->rowCount(), 0); // every row is still queued
    page.reset();
    // Delivers whatever is still queued after the page is gone.
    QCoreApplication::processEvents();
}

void TestHomePageWidget::damagedPageTold_data()
{
    // Damaging tQue breaks the count query, so counts and bars stay blank. Damaging tCateList
    // leaves the counts readable but breaks the recent chapters, so there are no rows and no
    // streak line; listFails marks that second case.
    QTest::addColumn<QString>("table");
    QTest::addColumn<bool>("listFails");
    QTest::newRow("questions: the counts") << QStringLiteral("tQue") << false;
    QTest::newRow("groups: the recent chapters") << QStringLiteral("tCateList") << true;
}

// A damaged page late in a table the page reads: it says so, with no
// counts it could not read and no part of the recent chapters.
void TestHomePageWidget::damagedPageTold()
{
    QFETCH(QString, table);
    QFETCH(bool, listFails);
    workDir = std::make_unique<TempWorkDir>(tidiedConfig);
    // The page-filling rows make the table long enough that its last pages can be damaged while
    // the bank still opens.
    QVERIFY(openBank(true, FixtureBank::pageFillingSql(table)));
    // The store lets go of the file before it is damaged, and the reopen below must still report
    // 2.
    store()->closeDatabase();
    QVERIFY2(bank->damageLastPages(table), qPrintable(bank->error()));
    QCOMPARE(store()->openDatabase(bank->path(), phrase, 0), 2);

    HomePageWidget page;
    page.show();
    page.initData();
    // The notice is only awaited after the loader has finished, and events are then processed once
    // more so every queued result lands before the checks.
    QVERIFY(page.findChild<DataToUiThreadClass *>()->wait(generousWait));
    QTRY_COMPARE_WITH_TIMEOUT(shownNotice(), bankDamagedText(), generousWait);
    QCoreApplication::processEvents();
    // The counts show only when they were read, the bars too.
    QCOMPARE(child<QLabel>(&page, "label_text")->text().isEmpty(), !listFails);
    for (const char *bar : {"progress_study_progress", "progress_right_rate"})
        QCOMPARE(child<QProgressBar>(&page, bar)->text().isEmpty(), !listFails);
    if (listFails) {
        // The leading :: is needed because the local QString named table hides the helper
        // function.
        QCOMPARE(::table(page)->rowCount(), 0);
        QCOMPARE(child<QLabel>(&page, "label_studystate")->text(), QString());
    }
}

void TestHomePageWidget::streak_data()
{
    // The number of days back appears inside the brackets of the longer message, as 5 does here.
    QTest::addColumn<int>("daysAgo");
    QTest::addColumn<QString>("state");
    QTest::newRow("today") << 0 << "今天已经学习过了，真勤快!";
    QTest::newRow("yesterday") << 1 << "您昨天来学习过,继续保持哦!";
    QTest::newRow("5 days ago") << 5 << "您已经[5]天没来学习，今天要努力了！";
}

void TestHomePageWidget::streak()
{
    QFETCH(int, daysAgo);
    QFETCH(QString, state);
    workDir = std::make_unique<TempWorkDir>(tidiedConfig);
    const QDate today = QDate::currentDate();
    // The newest answer counts; an older chapter is listed after it.
    QVERIFY(openBank(false, treeSql(2)
                                + questionSql(800, 0, QStringLiteral("1"), QDateTime(today.addDays(-daysAgo), QTime(0, 0, 1)))
                                + questionSql(801, 1, QStringLiteral("2"), QDateTime(today.addDays(-9), QTime(12, 0)))));
    HomePageWidget page;
    QVERIFY(load(page));
    QCOMPARE(table(page)->rowCount(), 2);
    QCOMPARE(child<QLabel>(&page, "label_studystate")->text(), state);
    // The table page stays up even when the newest answer is days old.
    QCOMPARE(child<QStackedWidget>(&page, "stackedWidget")->currentIndex(), 0);
}

void TestHomePageWidget::examDateChoice_data()
{
    QTest::addColumn<int>("offset");
    QTest::addColumn<QString>("sql");
    // An empty button means the text before the click; stored is what ConfigTable holds
    // afterwards; refused means the expired-date box must appear.
    QTest::addColumn<QString>("button"); // empty: as it was
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("refused");
    const QString tomorrow = QDate::currentDate().addDays(1).toString(dateFormat);
    const QString refuseWrites = QStringLiteral(
        "CREATE TRIGGER refuse BEFORE UPDATE ON ConfigTable BEGIN SELECT RAISE(ABORT, 'refused'); END;");
    // Future dates are stored and shown as days left. Today and yesterday are refused with a box
    // and the fixture's date is kept. In the trigger row the write fails with no box, and the
    // button and stored date stay as they were.
    QTest::newRow("tomorrow") << 1 << "" << "距离考试还有1天" << tomorrow << false;
    QTest::newRow("in 100 days") << 100 << "" << "距离考试还有100天"
                                 << QDate::currentDate().addDays(100).toString(dateFormat) << false;
    QTest::newRow("today") << 0 << "" << "" << "2016-09-10" << true;
    QTest::newRow("yesterday") << -1 << "" << "" << "2016-09-10" << true;
    QTest::newRow("write fails") << 1 << refuseWrites << "" << "2016-09-10" << false;
}

void TestHomePageWidget::examDateChoice()
{
    QFETCH(int, offset);
    QFETCH(QString, sql);
    QFETCH(QString, button);
    QFETCH(QString, stored);
    QFETCH(bool, refused);
    workDir = std::make_unique<TempWorkDir>(tidiedConfig);
    QVERIFY(openBank(true, sql)); // its exam date is 2016-09-10
    HomePageWidget page;
    page.setSkinColor(QStringLiteral("80,153,2,255"));
    page.show();
    QVERIFY(load(page));
    auto *examButton = child<QPushButton>(&page, "pushbutton_examtime");
    const QString before = examButton->text();
    // The fixture's stored date is in the past, so the loaded button shows a negative count.
    QVERIFY(before.startsWith(QStringLiteral("距离考试还有-")));

    LogCapture log;
    QString message;
    std::unique_ptr<DialogAnswerer> boxAnswerer;
    // Sets the dialog's date, then arms a second answerer for the message box before clicking OK.
    // A box that opens during that click can then be answered.
    DialogAnswerer answerer([&](QWidget *dialog) {
        child<QDateEdit>(dialog, "dateEdit")->setDate(QDate::currentDate().addDays(offset));
        boxAnswerer = std::make_unique<DialogAnswerer>([&](QWidget *box) {
            message = child<QLabel>(box, "label_message")->text();
            QVERIFY(DialogAnswerer::clickButton(box, QStringLiteral("确  定")));
        });
        QVERIFY(DialogAnswerer::clickButton(dialog, QStringLiteral("确  定")));
    });
    QTest::mouseClick(examButton, Qt::LeftButton);
    QVERIFY(answerer.wait());
    QCOMPARE(answerer.dialogClass(), QStringLiteral("SetExamTime"));
    // When refused, the box must have come with the expired message. Otherwise no box was answered
    // and no modal dialog is left open.
    if (refused) {
        QVERIFY(boxAnswerer->wait());
        QCOMPARE(boxAnswerer->dialogClass(), QStringLiteral("MyMessageBox"));
        QCOMPARE(message, QStringLiteral("考试时间已过期,请重新设置."));
    } else {
        QVERIFY(!boxAnswerer->answered());
        QVERIFY(!qobject_cast<QDialog *>(QApplication::activeModalWidget()));
    }
    QCOMPARE(examButton->text(), button.isEmpty() ? before : button);
    QCOMPARE(storedExamTime(), stored);
    // A write failure is logged only in the trigger row, which is the only row with sql.
    QCOMPARE(log.contains(QStringLiteral("InsertOrUpdateConfigTable")), !sql.isEmpty());

    // The next load counts from what is stored.
    QVERIFY(load(page));
    QCOMPARE(examButton->text(), button.isEmpty() ? before : button);
}

void TestHomePageWidget::storedExamDate_data()
{
    QTest::addColumn<QString>("sql");
    // afterLoad is the button after a load. onOpening is a fresh, unloaded page's button while its
    // dialog is open. shown is the date the dialog starts on. logged says whether a ConfigTable
    // failure reached the log.
    QTest::addColumn<QString>("afterLoad");
    QTest::addColumn<QString>("onOpening");
    QTest::addColumn<QDate>("shown");
    QTest::addColumn<bool>("logged");
    const QDate today = QDate::currentDate();
    const QString setDate = QStringLiteral("UPDATE ConfigTable SET V1 = '%1' WHERE Key = 'ExamTime';");
    const QString none = QStringLiteral("设置考试时间");
    // A past date keeps its count even on an unloaded page; future dates and today show the
    // set-date text there instead. Missing, malformed or empty values, and a failed read, fall
    // back to today in the dialog, and only the failed read is logged.
    QTest::newRow("three days past") << setDate.arg(today.addDays(-3).toString(dateFormat)) << "距离考试还有-3天"
                                     << "距离考试还有-3天" << today.addDays(-3) << false;
    QTest::newRow("tomorrow") << setDate.arg(today.addDays(1).toString(dateFormat)) << "距离考试还有1天" << none
                              << today.addDays(1) << false;
    QTest::newRow("today") << setDate.arg(today.toString(dateFormat)) << "距离考试还有0天" << none << today << false;
    QTest::newRow("no row") << "DELETE FROM ConfigTable WHERE Key = 'ExamTime';" << none << none << today << false;
    QTest::newRow("not yyyy-MM-dd") << setDate.arg(QStringLiteral("2016/09/10")) << none << none << today << false;
    QTest::newRow("empty text") << setDate.arg(QString()) << none << none << today << false;
    QTest::newRow("read fails") << "DROP TABLE ConfigTable;" << none << none << today << true;
}

void TestHomePageWidget::storedExamDate()
{
    QFETCH(QString, sql);
    QFETCH(QString, afterLoad);
    QFETCH(QString, onOpening);
    QFETCH(QDate, shown);
    QFETCH(bool, logged);
    workDir = std::make_unique<TempWorkDir>(tidiedConfig);
    QVERIFY(openBank(true, sql));
    LogCapture log;
    {
        HomePageWidget page;
        QVERIFY(load(page));
        QCOMPARE(child<QPushButton>(&page, "pushbutton_examtime")->text(), afterLoad);
    }
    QCOMPARE(log.contains(QStringLiteral("ConfigTable")), logged);

    // The second page is never loaded, so the button text seen with the dialog open shows only
    // what opening the dialog does.
    HomePageWidget page;
    page.show();
    auto *examButton = child<QPushButton>(&page, "pushbutton_examtime");
    QDate dialogDate;
    QString buttonWhileOpen;
    DialogAnswerer answerer([&](QWidget *dialog) {
        dialogDate = child<QDateEdit>(dialog, "dateEdit")->date();
        buttonWhileOpen = examButton->text();
        // The dialog is closed with its exit button, so nothing is saved.
        QVERIFY(DialogAnswerer::clickButton(dialog, QStringLiteral("pushButton_exit")));
    });
    QTest::mouseClick(examButton, Qt::LeftButton);
    QVERIFY(answerer.wait());
    QCOMPARE(dialogDate, shown);
    QCOMPARE(buttonWhileOpen, onOpening);
}

void TestHomePageWidget::chooseRow_data()
{
    QTest::addColumn<bool>("doubleClick");
    QTest::addColumn<int>("row");
    QTest::newRow("button, first row") << false << 0;
    QTest::newRow("button, third row") << false << 2;
    QTest::newRow("double click, second row") << true << 1;
    QTest::newRow("double click, third row") << true << 2;
}

void TestHomePageWidget::chooseRow()
{
    QFETCH(bool, doubleClick);
    QFETCH(int, row);
    workDir = std::make_unique<TempWorkDir>(tidiedConfig);
    QVERIFY(openBank(false, answeredSetsSql(3, QDateTime(QDate(2015, 10, 1), QTime(8, 0)))));
    HomePageWidget page;
    // A fixed size with the window exposed, so the clicks below land on visible row widgets.
    page.resize(987, 600);
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    QVERIFY(load(page));

    QList<QStringList> emitted;
    // Each emission is recorded as cateId, set name, text5, mode and section name.
    connect(&page, &HomePageWidget::sendSqliteData, this, [&](SqliteData *record, int mode, QString parentName) {
        // The record is only lent for the call.
        emitted << QStringList{record->text0, record->text1, record->text5, QString::number(mode), parentName};
    });
    const auto choose = [&] {
        if (doubleClick) {
            // A double click as the window system delivers it: a click, then the double click.
            QLabel *time = child<QLabel>(cell(page, row), "label_time");
            QTest::mouseClick(time, Qt::LeftButton);
            QTest::mouseDClick(time, Qt::LeftButton);
        } else {
            QTest::mouseClick(child<QPushButton>(cell(page, row), "pushButton_learn"), Qt::LeftButton);
        }
    };
    // Rows are listed newest first, so row r is set 2 - r. Row 2 gives set 0: "600", 第0节, "1",
    // mode "2" and section 501's name.
    const int set = 2 - row;
    const QStringList expected{QString::number(600 + set), QStringLiteral("第%1节").arg(set), QStringLiteral("1"),
                               QStringLiteral("2"), sectionOf(set)};
    QVERIFY(cellText(page, row).startsWith(sectionOf(set) + QStringLiteral(" > ")));

    choose();
    QCOMPARE(emitted.size(), 1);
    QCOMPARE(emitted.first(), expected);
    // The records went with the choice; the rows stay until the next load.
    choose();
    // A second choice emits nothing, yet the rows remain.
    QCOMPARE(emitted.size(), 1);
    QCOMPARE(table(page)->rowCount(), 3);

    // A fresh load supplies new records, so the same row emits again.
    QVERIFY(load(page));
    choose();
    QCOMPARE(emitted.size(), 2);
    QCOMPARE(emitted.last(), expected);
}

// Once the end of a load is handled, every row stands in its place, also on
// a list that had rows: a press at once reaches the row it was meant for.
void TestHomePageWidget::rowsInPlaceAtTheEnd()
{
    workDir = std::make_unique<TempWorkDir>(tidiedConfig);
    QVERIFY(openBank(false, answeredSetsSql(3, QDateTime(QDate(2015, 10, 1), QTime(8, 0)))));
    HomePageWidget page;
    page.resize(987, 600);
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    // The second pass reloads a list that already holds rows.
    for (int visit = 0; visit < 2; ++visit) {
        QLabel *state = child<QLabel>(&page, "label_studystate");
        state->clear();
        page.initData();
        // Rows taken as they come, mostly a few at a time, and the end: all
        // posted events, whose sending runs no timer.
        QElapsedTimer waited;
        waited.start();
        while (state->text().isEmpty() && waited.elapsed() < generousWait)
            QCoreApplication::sendPostedEvents();
        QVERIFY(!state->text().isEmpty());
        QCOMPARE(table(page)->rowCount(), 3);
        // Where the rows stand before anything asks the list (which would lay it out).
        QList<QPoint> centres;
        for (int row = 0; row < 3; ++row)
            centres << cell(page, row)->geometry().center();
        for (int row = 0; row < 3; ++row)
            QCOMPARE(table(page)->indexAt(centres.at(row)).row(), row);
    }
}

void TestHomePageWidget::startLearning_data()
{
    QTest::addColumn<int>("answeredSets");
    QTest::addColumn<int>("byReturn");
    // With nothing answered the start page shows, and Return presses its button once; with answers
    // the table page shows and Return emits nothing.
    QTest::newRow("start page") << 0 << 1;
    QTest::newRow("table page") << 2 << 0;
}

void TestHomePageWidget::startLearning()
{
    QFETCH(int, answeredSets);
    QFETCH(int, byReturn);
    workDir = std::make_unique<TempWorkDir>(tidiedConfig);
    QVERIFY(openBank(false, answeredSetsSql(answeredSets, QDateTime::currentDateTime().addDays(-1))));
    HomePageWidget page;
    QSignalSpy spy(&page, &HomePageWidget::sendStartlearn);
    page.show();
    // The page is made the active window so the Return key reaches it.
    QApplication::setActiveWindow(&page);
    QVERIFY(QTest::qWaitForWindowActive(&page));
    QVERIFY(load(page));
    auto *start = child<QPushButton>(&page, "pushButton_startlearn");
    QTest::keyClick(&page, Qt::Key_Return);
    // The shortcut presses the button at once and releases it a moment later.
    QCOMPARE(start->isDown(), byReturn == 1);
    QTRY_COMPARE_WITH_TIMEOUT(spy.count(), byReturn, generousWait);
    if (answeredSets == 0) {
        // A mouse click on the same button emits too, bringing the count to two.
        QTest::mouseClick(start, Qt::LeftButton);
        QCOMPARE(spy.count(), 2);
    }
}

void TestHomePageWidget::serviceLinks_data()
{
    QTest::addColumn<QByteArray>("config");
    QTest::addColumn<QStringList>("captions");
    QTest::addColumn<bool>("agentIconFiles");
    QTest::addColumn<QStringList>("links");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<QStringList>("icons");

    // Built-in texts and icons, the tutorial-form variants, and the agent captions, which get four
    // leading spaces on the buttons.
    const QStringList builtinTexts{QStringLiteral("    手机版下载"), QStringLiteral("    更多辅导产品"),
                                   QStringLiteral("    领取活动礼包")};
    const QStringList builtinIcons{QStringLiteral(":/HomePage/images/HomePage/Hygienicqualification.png"),
                                   QStringLiteral(":/HomePage/images/HomePage/Physicianqualification.png"),
                                   QStringLiteral(":/HomePage/images/HomePage/Licensedpharmacist.png")};
    const QStringList formTexts{QStringLiteral("  卫生资格   网上辅导教程"), QStringLiteral("  医师资格   网上辅导教程"),
                                QStringLiteral("  执业药师   网上辅导教程")};
    const QStringList formIcons{QStringLiteral(":/HomePage/images/HomePage/weishengzige.png"),
                                QStringLiteral(":/HomePage/images/HomePage/yishizige.png"),
                                QStringLiteral(":/HomePage/images/HomePage/zhiyeyaoshi.png")};
    const QStringList agentIcons{QStringLiteral("Logo/ProxyButton_1.png"), QStringLiteral("Logo/ProxyButton_2.png"),
                                 QStringLiteral("Logo/ProxyButton_3.png")};
    const QStringList captions{QStringLiteral("执业医师"), QStringLiteral("护士"), QStringLiteral("药师")};
    const QStringList agentTexts{QStringLiteral("    执业医师"), QStringLiteral("    护士"), QStringLiteral("    药师")};
    const QString service = QStringLiteral("用户服务专区");
    const QString tutorial = QStringLiteral("网上辅导教程");
    // Only two of the three keys are given, so the third expected value is empty.
    const QByteArray agentLinks = "[ContactUs]\nHygienicqualification=http://agent.example/a\n"
                                  "Physicianqualification=http://agent.example/b\n";
    const QStringList agentValues{QStringLiteral("http://agent.example/a"), QStringLiteral("http://agent.example/b"),
                                  QString()};

    // With Logo/Type absent or 0, the built-in look stays and all three default links end up in
    // the config. Type 2 replaces the links with the defaults when the first differs from its
    // default, and keeps them when it matches. Type 1 uses the tutorial form with the agent's
    // links. Type 3 uses agent captions and Logo icons, falls back to built-in icons without the
    // files, and keeps the built-in look when the first caption is empty.
    QTest::newRow("no Logo/Type, no links") << QByteArray() << QStringList() << false << defaultLinks << service
                                            << builtinTexts << builtinIcons;
    QTest::newRow("type 0, no links") << QByteArray("[Logo]\nType=0\n") << QStringList() << false << defaultLinks
                                      << service << builtinTexts << builtinIcons;
    QTest::newRow("type 2, first link changed") << "[Logo]\nType=2\n" + agentLinks << QStringList() << false
                                                << defaultLinks << service << builtinTexts << builtinIcons;
    QTest::newRow("type 2, first link default")
        << QByteArray("[Logo]\nType=2\n[ContactUs]\nHygienicqualification=http://www.velmora.example/app\n"
                      "Physicianqualification=http://agent.example/b\n")
        << QStringList() << false
        << QStringList{defaultLinks.first(), QStringLiteral("http://agent.example/b"), QString()} << service
        << builtinTexts << builtinIcons;
    QTest::newRow("type 1 keeps the form") << "[Logo]\nType=1\n" + agentLinks << captions << true << agentValues
                                           << tutorial << formTexts << formIcons;
    QTest::newRow("agent captions and icons") << "[Logo]\nType=3\n" + agentLinks << captions << true << agentValues
                                              << service << agentTexts << agentIcons;
    QTest::newRow("agent captions, no icon files") << "[Logo]\nType=3\n" + agentLinks << captions << false
                                                   << agentValues << service << agentTexts << builtinIcons;
    QTest::newRow("first caption empty") << "[Logo]\nType=3\n" + agentLinks
                                         << QStringList{QString(), QStringLiteral("护士"), QStringLiteral("药师")}
                                         << true << agentValues << service << builtinTexts << builtinIcons;
}

void TestHomePageWidget::serviceLinks()
{
    QFETCH(QByteArray, config);
    QFETCH(QStringList, captions);
    QFETCH(bool, agentIconFiles);
    QFETCH(QStringList, links);
    QFETCH(QString, title);
    QFETCH(QStringList, texts);
    QFETCH(QStringList, icons);
    // Appending Remove/Type=1 keeps the constructor from running the clean-up.
    workDir = std::make_unique<TempWorkDir>(config + "[Remove]\nType=1\n");
    if (agentIconFiles) {
        QVERIFY(QDir(workDir->path()).mkdir(QStringLiteral("Logo")));
        // Solid red, yellow and magenta images, so an icon taken from them cannot match a built-in
        // image.
        const QColor colours[] = {Qt::red, Qt::yellow, Qt::magenta};
        for (int i = 0; i < 3; ++i) {
            QImage image(26, 26, QImage::Format_ARGB32);
            image.fill(colours[i]);
            QVERIFY(image.save(QStringLiteral("Logo/ProxyButton_%1.png").arg(i + 1)));
        }
    }
    PublicData *data = PublicData::instance();
    // value() gives an empty string past the end, so rows with no captions clear all three.
    data->proxyButtonText1 = captions.value(0);
    data->proxyButtonText2 = captions.value(1);
    data->proxyButtonText3 = captions.value(2);

    HomePageWidget page;
    for (int i = 0; i < 3; ++i)
        QCOMPARE(ConfigIni::readText(linkKeys.at(i)), links.at(i));
    QVERIFY(child<QLabel>(&page, "label_new_6")->text().contains(title));
    for (int i = 0; i < 3; ++i) {
        auto *button = child<QPushButton>(&page, linkButtons[i]);
        QCOMPARE(button->text(), texts.at(i));
        QCOMPARE(button->iconSize(), QSize(26, 26));
        QVERIFY2(iconImage(button->icon()) == iconImage(QIcon(icons.at(i))), qPrintable(icons.at(i)));
    }
}

void TestHomePageWidget::linksOpen_data()
{
    QTest::addColumn<QByteArray>("config");
    QTest::addColumn<QList<QUrl>>("opened"); // an empty URL: the button opens nothing
    QTest::newRow("defaults") << QByteArray("[Logo]\nType=0\n")
                              << QList<QUrl>{QUrl(defaultLinks.at(0)), QUrl(defaultLinks.at(1)), QUrl(defaultLinks.at(2))};
    // QUrl encodes the space as %20; the empty key opens nothing; https is routed like http.
    QTest::newRow("agent links, one empty")
        << QByteArray("[Logo]\nType=1\n[ContactUs]\nHygienicqualification=http://agent.example/a b\n"
                      "Physicianqualification=\nLicensedpharmacist=https://agent.example/gift\n")
        << QList<QUrl>{QUrl(QStringLiteral("http://agent.example/a%20b")), QUrl(),
                       QUrl(QStringLiteral("https://agent.example/gift"))};
}

void TestHomePageWidget::linksOpen()
{
    QFETCH(QByteArray, config);
    QFETCH(QList<QUrl>, opened);
    // Remove/Type=1 skips the clean-up, so only the link handling is exercised.
    workDir = std::make_unique<TempWorkDir>(config + "[Remove]\nType=1\n");
    UrlRecorder recorder;
    // Both schemes go to the recorder, so no browser is launched.
    QDesktopServices::setUrlHandler(QStringLiteral("http"), &recorder, "open");
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &recorder, "open");
    HomePageWidget page;
    page.show();
    for (int i = 0; i < 3; ++i) {
        recorder.opened.clear();
        QTest::mouseClick(child<QPushButton>(&page, linkButtons[i]), Qt::LeftButton);
        QCOMPARE(recorder.opened, opened.at(i).isEmpty() ? QList<QUrl>() : QList<QUrl>{opened.at(i)});
    }
    QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
}

void TestHomePageWidget::cleanupOnce_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("removeType");
    // When the trigger refuses deletes from tCate, node 80 stays and Remove/Type is never written;
    // a successful clean-up removes it and records 1.
    QTest::addColumn<int>("brokenNodesLeft");
    QTest::newRow("clean-up runs") << "" << "1" << 0;
    QTest::newRow("clean-up fails")
        << "CREATE TRIGGER refuse BEFORE DELETE ON tCate BEGIN SELECT RAISE(ABORT, 'refused'); END;" << "" << 1;
}

void TestHomePageWidget::cleanupOnce()
{
    QFETCH(QString, sql);
    QFETCH(QString, removeType);
    QFETCH(int, brokenNodesLeft);
    // No config, so the constructor runs the clean-up.
    workDir = std::make_unique<TempWorkDir>();
    QVERIFY(openBank(true, sql)); // node 80 hangs on the missing 79
    HomePageWidget page;
    // Both checks are read right after construction, so the clean-up has finished inside the
    // constructor.
    QCOMPARE(count(QStringLiteral("select count(*) from tCate where cateId = 80")), brokenNodesLeft);
    QCOMPARE(ConfigIni::readText(QStringLiteral("Remove/Type")), removeType);
}

void TestHomePageWidget::cleanupNotRepeated()
{
    workDir = std::make_unique<TempWorkDir>();
    QVERIFY(openBank(true));
    { HomePageWidget first; }
    QCOMPARE(count(QStringLiteral("select count(*) from tCate where cateId = 80")), 0);
    // Puts the orphan back under the missing 79; 0 is the success result expected from execSql.
    QCOMPARE(store()->execSql(QStringLiteral("INSERT INTO tCate (cateId, cateName, faId, ord) VALUES (80, '孤立节点', 79, 1)")), 0);
    HomePageWidget second;
    // The second page, in the marked directory, leaves the orphan in place.
    QCOMPARE(count(QStringLiteral("select count(*) from tCate where cateId = 80")), 1);
}

void TestHomePageWidget::skinColor()
{
    workDir = std::make_unique<TempWorkDir>(tidiedConfig);
    QVERIFY(openBank(false, answeredSetsSql(2, QDateTime(QDate(2015, 10, 1), QTime(8, 0)))));
    HomePageWidget page;
    QVERIFY(load(page));
    const QString formRowSheet = child<QPushButton>(cell(page, 0), "pushButton_learn")->styleSheet();
    // Before any skin is set, row buttons carry the default green rgb(95, 183, 3).
    QVERIFY(formRowSheet.contains(QStringLiteral("rgb(95, 183, 3)")));

    page.setSkinColor(QStringLiteral("255,127,167,255"));
    // The skin text goes into the sheets exactly as given, with alpha included.
    const QString barSheet = QStringLiteral(
        "QProgressBar{border:none;background-color: rgb(230, 230, 230);border-radius:7px;text-align:center;"
        "min-height:15px;}QProgressBar::chunk {background-color: rgb(255,127,167,255);border-radius:7px;}");
    QCOMPARE(child<QProgressBar>(&page, "progress_study_progress")->styleSheet(), barSheet);
    QCOMPARE(child<QProgressBar>(&page, "progress_right_rate")->styleSheet(), barSheet);
    QCOMPARE(child<QPushButton>(&page, "pushButton_startlearn")->styleSheet(),
             QStringLiteral("QPushButton{background-color: rgb(255,127,167,255);border-radius:5px;"
                            "color: rgb(255, 255, 255);font: 16pt \"微软雅黑\";}"
                            "QPushButton:hover{background-color: rgb(255,147,167,255);}"));
    QCOMPARE(child<QPushButton>(&page, "pushbutton_examtime")->styleSheet(),
             QStringLiteral("QPushButton{border-radius:5px;max-height:34px;min-width:176px;max-width:176px;"
                            "min-height:34px;font: 12pt \"微软雅黑\";background-color: rgb(255,127,167,255);"
                            "color: rgb(255, 255, 255);}QPushButton:hover{background-color: rgb(255,147,167,255);}"));
    // The rows on show take the new colour, and so do the next load's.
    for (bool reloaded : {false, true}) {
        if (reloaded)
            QVERIFY(load(page));
        // Covers the rows already on show, then the rows built by a fresh load.
        for (int row = 0; row < 2; ++row)
            QVERIFY(child<QPushButton>(cell(page, row), "pushButton_learn")
                        ->styleSheet()
                        .contains(QStringLiteral("background-color: rgb(255,127,167,255);")));
    }
}

// Runs every private slot in order, feeding each test its _data rows and calling cleanup after
// each.
QTEST_MAIN(TestHomePageWidget)
#include "tst_homepagewidget.moc"
