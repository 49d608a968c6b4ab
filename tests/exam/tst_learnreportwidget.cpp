// The past exams page: records listed newest first, shown with their counts
// and report, deleted after confirmation.
#include "LearnReportCell.h"
#include "LearnReportWidget.h"
#include "ViewReport.h"

#include "BankDamagedNotice.h"
#include "ChineseDesktop.h"
#include "ChoiceDialog.h"
#include "FixtureBank.h"
#include "Resources.h"
#include "ShownNotice.h"
#include "SqliteClass.h"
#include "SqliteData.h"
#include "TempWorkDir.h"

#include <QApplication>
#include <QComboBox>
#include <QFontComboBox>
#include <QFontDatabase>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTableWidget>
#include <QToolButton>
#include <QTextEdit>
#include <QtTest>

#include <memory>

namespace {

// Passphrase handed to openDatabase for every bank these tests open, both in init and in
// openPageOnFilledRecords.
const QString phrase = QString::fromLatin1(FixtureBank::builtinPhrase());
// Skin colour as comma-separated RGBA components. The tabs test looks for this exact text inside
// the active tab's background-color rule and expects it absent from the idle tab's style sheet.
const QString skin = QStringLiteral("12,34,56,255");

// The one store instance that every helper and test reads and changes. init opens it on the
// fixture bank and cleanup closes it, so it is only usable between those two.
SqliteClass *store()
{
    return SqliteClass::instance();
}

// Finds a descendant of the page by object name and gives null when there is none. Callers
// dereference the result straight away, so a renamed widget fails as a crash rather than as a
// failed check.
template <typename T>
T *part(const QWidget &page, const char *name)
{
    return page.findChild<T *>(QString::fromLatin1(name));
}

QTableWidget *table(const QWidget &page)
{
    return part<QTableWidget>(page, "tableWidget");
}

// The row's custom cell in column 0. It is null while the page has not yet made that row's cell,
// which happens on long lists whose cells arrive over later event-loop turns.
LearnReportCell *cell(const QWidget &page, int row)
{
    return qobject_cast<LearnReportCell *>(table(page)->cellWidget(row, 0));
}

// The record number of each row; empty for a row still waiting for its cell.
QStringList ids(const QWidget &page)
{
    QStringList out;
    for (int row = 0; row < table(page)->rowCount(); ++row) {
        const LearnReportCell *shown = cell(page, row);
        // An empty entry keeps the row's position in the list, so comparisons stay aligned and
        // filled() can spot rows still waiting.
        out << (shown ? QString::number(shown->examId()) : QString());
    }
    return out;
}

// True once no row is waiting for its cell; a table with no rows counts as filled too.
bool filled(const QWidget &page)
{
    return !ids(page).contains(QString());
}

// Records 50 down to 11, saved now, then the fixture's 10, 9 and 1.
QStringList longListIds()
{
    QStringList out;
    // The forty records openLongList saves are newer than the fixture's, so they lead the list,
    // highest id first.
    for (int id = 50; id > 10; --id)
        out << QString::number(id);
    return out << QStringLiteral("10") << QStringLiteral("9") << QStringLiteral("1");
}

QString shownReport(const QWidget &page)
{
    // Plain text of the viewer's text edit. A report saved as HTML reads back without markup:
    // <p>新的报告</p> compares as 新的报告.
    return part<QTextEdit>(*part<ViewReport>(page, "widget_view"), "textEdit")->toPlainText();
}

QString labelText(const QWidget &page, const char *name)
{
    return part<QLabel>(page, name)->text();
}

// Exact title HTML the page shows before any record is picked. showsNoRecord checks the title
// against it, so a reset of the report alone is not enough.
const QString emptyTitle =
    QStringLiteral("<html><head/><body><p><span style=\" font-size:14pt; font-weight:600;\">记录内容</span></p></body></html>");

// No record on show: the viewer empty, the labels as the page first shows them.
bool showsNoRecord(const QWidget &page)
{
    return shownReport(page).isEmpty() && labelText(page, "label_title") == emptyTitle
           && labelText(page, "label_question").isEmpty();
}

// A click on the row's date, as a user picks a record.
void clickRow(QWidget &page, int row)
{
    QTableWidget *view = table(page);
    // Clicks the centre of the row's visual rectangle in the viewport. The row must already be
    // scrolled into view, which is why longListRowOpensReport scrolls first.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, view->visualRect(view->model()->index(row, 0)).center());
}

QList<ChoiceDialog *> openDialogs()
{
    // Only visible dialogs count, so a hidden dialog that cleanup has not yet deleted never looks
    // like a pending confirmation.
    QList<ChoiceDialog *> out;
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (auto *found = qobject_cast<ChoiceDialog *>(widget); found && found->isVisible())
            out << found;
    return out;
}

void clickDeleteIcon(QWidget &page, int row)
{
    // Only opens the confirmation and leaves it unanswered; oneDeletionWaits uses this to keep a
    // question pending.
    QTest::mouseClick(part<QPushButton>(*cell(page, row), "pushButton"), Qt::LeftButton);
}

// Clicks the row's delete icon and answers the confirmation.
void deleteRow(QWidget &page, int row, bool confirm = true)
{
    clickDeleteIcon(page, row);
    const QList<ChoiceDialog *> dialogs = openDialogs();
    // On failure QVERIFY returns from this helper only. The test is already marked failed, but its
    // following lines still run.
    QVERIFY(!dialogs.isEmpty());
    // pushButton_save confirms the deletion and pushButton_save_2 declines it, as the confirm flag
    // chooses.
    QTest::mouseClick(part<QPushButton>(*dialogs.last(), confirm ? "pushButton_save" : "pushButton_save_2"),
                      Qt::LeftButton);
}

bool stored(int id)
{
    QString report;
    QString counts;
    // A deleted id still reads back 0 with an empty report (see deleteOtherRowKeepsView), so the
    // report text, not the return code, decides.
    return store()->readExamRecord(id, report, counts) == 0 && !report.isEmpty();
}

QString dayTime(const QString &stored)
{
    // Parses a stored timestamp and formats it with the same ChineseDesktop::dayTime the cells are
    // checked against.
    return ChineseDesktop::dayTime(QDateTime::fromString(stored, QStringLiteral("yyyy-MM-dd hh:mm:ss")));
}

} // namespace

// Each test runs on a new working directory and fixture bank opened by init. Tests build the page
// through openPage, and cleanup undoes everything in reverse order.
class TestLearnReportWidget : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { initResources(); }
    void init();
    void cleanup();

    void listsNewestFirst();
    void showsRecord_data();
    void showsRecord();
    void deleteOtherRowKeepsView();
    void deleteShownRecord();
    void failedDeletionKeepsRow();
    void failedDeletionOfShownRecordKeepsIt();
    void recordOfOtherListNeverShown();
    void damagedListTold();
    void damagedRecordTold();
    void oneDeletionWaits_data();
    void oneDeletionWaits();
    void tabs();
    void familyListHoldsCjkNames();
    void skinColourChangesFontBoxes();
    void longListShowsEveryRow();
    void longListRowOpensReport_data();
    void longListRowOpensReport();
    void deleteWhileFilling();
    void otherListWhileFilling_data();
    void otherListWhileFilling();
    void pageGoesWhileFilling();

private:
    // A record saved now, as an exam leaves it.
    void insertRecord(int kind, const QString &html, const QString &counts);
    // Forty simulated-exam records (11 to 50), each report naming its number,
    // and the long list shown, its first cells made.
    void openLongList();
    // Builds a new page, sizes it, gives it the skin, shows it and reloads it. It waits until the
    // window is exposed, so that clicks land.
    void openPage();
    // The bank with exam records for several pages, the page showing the
    // simulated exams; then the last pages damaged.
    void openPageOnFilledRecords();
    // Closes the store, damages the last pages of ConfigTable in the bank file, then reopens it.
    // The page keeps the list it already shows, while new reads meet the damage.
    void damageRecords();

    // Declaration order matches init. cleanup resets these explicitly, page first, so that the
    // page never outlives the store it reads.
    std::unique_ptr<TempWorkDir> workDir;
    std::unique_ptr<FixtureBank> bank;
    std::unique_ptr<LearnReportWidget> page;
};

void TestLearnReportWidget::init()
{
    workDir = std::make_unique<TempWorkDir>();
    bank = std::make_unique<FixtureBank>();
    // A failed open reports the bank's own error text in the failure message.
    QVERIFY2(bank->open(), qPrintable(bank->error()));
    // Every test starts with the store giving 2 for this open; the same check guards each reopen
    // below.
    QCOMPARE(store()->openDatabase(bank->path(), phrase, 0), 2);
}

void TestLearnReportWidget::cleanup()
{
    // The page goes before the store is closed.
    page.reset();
    // Confirmations are top-level and survive the page, for example one left unanswered in
    // oneDeletionWaits. Deleting them stops openDialogs in the next test from finding a stale one.
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (qobject_cast<ChoiceDialog *>(widget))
            delete widget;
    store()->closeDatabase();
    bank.reset();
    workDir.reset();
}

void TestLearnReportWidget::insertRecord(int kind, const QString &html, const QString &counts)
{
    SqliteData record;
    // text2 holds the kind: records of kind 1 appear under pushButton_noni and kind 0 under
    // pushButton_talk, as these tests use them.
    record.text2 = QString::number(kind);
    record.text3 = html;
    record.text4 = counts;
    // A 0 return means the insert succeeded. The new record takes the next id, so in a bank
    // holding only the fixture it is 11.
    QCOMPARE(store()->InsertExamTable(&record), 0);
}

void TestLearnReportWidget::openLongList()
{
    for (int id = 11; id <= 50; ++id)
        insertRecord(1, QStringLiteral("<p>报告%1</p>").arg(id), QStringLiteral("120/100/0"));
    openPage();
    QTest::mouseClick(part<QPushButton>(*page, "pushButton_noni"), Qt::LeftButton);
    // Ids 11 to 50 plus the fixture's 10, 9 and 1 make 43 rows.
    QCOMPARE(table(*page)->rowCount(), 43);
    // The rest come on later turns of the event loop.
    QVERIFY(cell(*page, 0));
    // The fill must still be running here, or the tests meant for a list still filling would check
    // a finished one.
    QVERIFY(!filled(*page));
}

void TestLearnReportWidget::openPage()
{
    page = std::make_unique<LearnReportWidget>();
    // The size the tool-fit check in familyListHoldsCjkNames treats as the narrowest page.
    page->resize(778, 450);
    // Set before show, so the first tab styles already carry the skin.
    page->setSkinColor(skin);
    page->show();
    // reload lists the talk records; the tabs test shows the talk tab coloured and its record
    // listed straight after this.
    page->reload();
    QVERIFY(QTest::qWaitForWindowExposed(page.get()));
}

void TestLearnReportWidget::listsNewestFirst()
{
    openPage();
    // The page opens on the talk list, and the fixture has no talk records.
    QCOMPARE(table(*page)->rowCount(), 0);
    QTest::mouseClick(part<QPushButton>(*page, "pushButton_noni"), Qt::LeftButton);
    QCOMPARE(ids(*page), (QStringList{"10", "9", "1"}));
    const QStringList times{"2015-10-10 09:00:00", "2015-10-09 09:00:00", "2015-10-01 09:00:00"};
    for (int row = 0; row < 3; ++row) {
        QCOMPARE(cell(*page, row)->dateText(), dayTime(times.at(row)));
        QCOMPARE(part<QLabel>(*cell(*page, row), "label_text")->text(), dayTime(times.at(row)));
        // Every row takes a fixed height of 28.
        QCOMPARE(table(*page)->rowHeight(row), 28);
    }
}

void TestLearnReportWidget::showsRecord_data()
{
    QTest::addColumn<QString>("counts");
    QTest::addColumn<QString>("countsLabel");
    // Only a three-part count separated by slashes gets a counts label. The wrong count is derived
    // from it: for 10/6/1 the wrong figure is 10 - 6 - 1 = 3, and 1 shows as undone.
    QTest::newRow("10/6/1") << "10/6/1"
                            << "总题：10  正确：6  错误：<font color=\"#FF0000\">3</font> 未做:<font color=\"#FF0000\">1</font>";
    // Commas, two parts or no text give an empty counts label, while the title and report still
    // show.
    QTest::newRow("commas") << "20,15,5" << QString();
    QTest::newRow("two parts") << "10/6" << QString();
    QTest::newRow("empty") << QString() << QString();
}

void TestLearnReportWidget::showsRecord()
{
    QFETCH(QString, counts);
    QFETCH(QString, countsLabel);

    insertRecord(1, QStringLiteral("<p>新的报告</p>"), counts);
    openPage();
    QTest::mouseClick(part<QPushButton>(*page, "pushButton_noni"), Qt::LeftButton);
    // The inserted record is the newest, so it heads the list with id 11.
    QCOMPARE(ids(*page).first(), QStringLiteral("11"));
    clickRow(*page, 0);
    const QString date = cell(*page, 0)->dateText();
    // The title wraps the clicked cell's date in the same HTML that emptyTitle uses for its
    // placeholder.
    QCOMPARE(labelText(*page, "label_title"),
             QStringLiteral("<html><head/><body><p><span style=\" font-size:14pt; font-weight:600;\">%1</span></p></body></html>")
                 .arg(date));
    QCOMPARE(labelText(*page, "label_question"), countsLabel);
    QCOMPARE(shownReport(*page), QStringLiteral("新的报告"));

    // Fixture record 1 keeps its counts with commas: title and report still show.
    clickRow(*page, 3);
    // Row 3 is fixture record 1, behind 11, 10 and 9.
    QCOMPARE(cell(*page, 3)->examId(), 1);
    QVERIFY(labelText(*page, "label_title").contains(cell(*page, 3)->dateText()));
    QCOMPARE(labelText(*page, "label_question"), QString());
    QCOMPARE(shownReport(*page), QStringLiteral("模拟考试报告一"));
}

void TestLearnReportWidget::deleteOtherRowKeepsView()
{
    openPage();
    QTest::mouseClick(part<QPushButton>(*page, "pushButton_noni"), Qt::LeftButton);
    clickRow(*page, 0);
    QCOMPARE(shownReport(*page), QStringLiteral("模拟考试报告十"));
    // Deletes record 9 while record 10 is on show.
    deleteRow(*page, 1);
    QCOMPARE(ids(*page), (QStringList{"10", "1"}));
    // Each cell carries a row index that has to follow removals; the later icon click depends on
    // it.
    QCOMPARE(cell(*page, 0)->row(), 0);
    QCOMPARE(cell(*page, 1)->row(), 1);
    QCOMPARE(shownReport(*page), QStringLiteral("模拟考试报告十"));
    QString report;
    QString counts;
    // The record reads back successfully but with an empty report, which is the deleted state that
    // stored() tests for.
    QCOMPARE(store()->readExamRecord(9, report, counts), 0);
    QVERIFY(report.isEmpty());

    clickRow(*page, 1);
    QCOMPARE(shownReport(*page), QStringLiteral("模拟考试报告一"));
    // The new second row's icon names it, not the row it had before.
    deleteRow(*page, 1);
    QCOMPARE(ids(*page), (QStringList{"10"}));
}

void TestLearnReportWidget::deleteShownRecord()
{
    openPage();
    QTest::mouseClick(part<QPushButton>(*page, "pushButton_noni"), Qt::LeftButton);
    clickRow(*page, 1);
    const QString title = labelText(*page, "label_title");
    QVERIFY(title.contains(cell(*page, 1)->dateText()));
    // Declining keeps both the row and the report on show.
    deleteRow(*page, 1, false);
    QCOMPARE(ids(*page), (QStringList{"10", "9", "1"}));
    QCOMPARE(shownReport(*page), QStringLiteral("模拟考试报告九"));

    deleteRow(*page, 1);
    QCOMPARE(ids(*page), (QStringList{"10", "1"}));
    // Deleting the record on show clears the report, the title and the counts.
    QVERIFY(showsNoRecord(*page));
}

void TestLearnReportWidget::failedDeletionKeepsRow()
{
    openPage();
    QTest::mouseClick(part<QPushButton>(*page, "pushButton_noni"), Qt::LeftButton);
    // The trigger makes SQLite abort every DELETE on ConfigTable, so the deletion fails after the
    // user has confirmed.
    QVERIFY(bank->exec(QStringLiteral(
        "CREATE TRIGGER keepRecords BEFORE DELETE ON ConfigTable BEGIN SELECT RAISE(ABORT, 'kept'); END")));
    deleteRow(*page, 1);
    QCOMPARE(ids(*page), (QStringList{"10", "9", "1"}));
    // The rows keep their indices, since nothing moved.
    QCOMPARE(cell(*page, 2)->row(), 2);
}

void TestLearnReportWidget::failedDeletionOfShownRecordKeepsIt()
{
    openPage();
    QTest::mouseClick(part<QPushButton>(*page, "pushButton_noni"), Qt::LeftButton);
    clickRow(*page, 1);
    const QString title = labelText(*page, "label_title");
    QVERIFY(bank->exec(QStringLiteral(
        "CREATE TRIGGER keepRecords BEFORE DELETE ON ConfigTable BEGIN SELECT RAISE(ABORT, 'kept'); END")));
    deleteRow(*page, 1);
    QCOMPARE(ids(*page), (QStringList{"10", "9", "1"}));
    QCOMPARE(shownReport(*page), QStringLiteral("模拟考试报告九"));
    // The title stays unchanged, not reset, after the failed deletion.
    QCOMPARE(labelText(*page, "label_title"), title);
}

// What the page shows belongs to the list on show: a tab change empties it,
// and a deletion empties it only when the record on show goes.
void TestLearnReportWidget::recordOfOtherListNeverShown()
{
    insertRecord(0, QStringLiteral("<p>机考一</p>"), QStringLiteral("5/4/0"));
    openPage();
    auto *talk = part<QPushButton>(*page, "pushButton_talk");
    auto *noni = part<QPushButton>(*page, "pushButton_noni");
    QTest::mouseClick(noni, Qt::LeftButton);
    clickRow(*page, 0);
    QCOMPARE(shownReport(*page), QStringLiteral("模拟考试报告十"));

    QTest::mouseClick(talk, Qt::LeftButton);
    // Switching tabs clears what was on show, even though it was never deleted.
    QVERIFY(showsNoRecord(*page));
    clickRow(*page, 0);
    QCOMPARE(shownReport(*page), QStringLiteral("机考一"));
    // The talk record's counts 5/4/0 give a label that starts with its total of 5.
    QVERIFY(labelText(*page, "label_question").startsWith(QStringLiteral("总题：5")));

    QTest::mouseClick(noni, Qt::LeftButton);
    QVERIFY(showsNoRecord(*page));
    clickRow(*page, 1);
    QCOMPARE(shownReport(*page), QStringLiteral("模拟考试报告九"));
    // Another record goes: the one on show stays, whichever row is current.
    deleteRow(*page, 0);
    QCOMPARE(ids(*page), (QStringList{"9", "1"}));
    QCOMPARE(shownReport(*page), QStringLiteral("模拟考试报告九"));
    QVERIFY(labelText(*page, "label_title").contains(cell(*page, 0)->dateText()));
    deleteRow(*page, 0);
    QCOMPARE(ids(*page), QStringList{"1"});
    QVERIFY(showsNoRecord(*page));
}

void TestLearnReportWidget::openPageOnFilledRecords()
{
    // The store is closed before the bank it reads is replaced; the new FixtureBank takes the
    // place of the one init made.
    store()->closeDatabase();
    bank = std::make_unique<FixtureBank>();
    bank->addSql(FixtureBank::pageFillingSql(QStringLiteral("ConfigTable")));
    QVERIFY2(bank->open(), qPrintable(bank->error()));
    QCOMPARE(store()->openDatabase(bank->path(), phrase, 0), 2);
    openPage();
    QTest::mouseClick(part<QPushButton>(*page, "pushButton_noni"), Qt::LeftButton);
    // The same three records are listed, now spread over several database pages.
    QCOMPARE(ids(*page), (QStringList{"10", "9", "1"}));
}

void TestLearnReportWidget::damageRecords()
{
    store()->closeDatabase();
    QVERIFY2(bank->damageLastPages(QStringLiteral("ConfigTable")), qPrintable(bank->error()));
    QCOMPARE(store()->openDatabase(bank->path(), phrase, 0), 2);
}

// A damaged page among the records: no list rather than the records before it.
void TestLearnReportWidget::damagedListTold()
{
    openPageOnFilledRecords();
    damageRecords();
    // Clicking the tab reloads the list from the damaged table.
    QTest::mouseClick(part<QPushButton>(*page, "pushButton_noni"), Qt::LeftButton);
    // No partial list is shown: even the rows stored before the damage are left out.
    QCOMPARE(table(*page)->rowCount(), 0);
    QCOMPARE(shownNotice(), bankDamagedText());
}

// The record whose report lies on the damaged page is not shown as empty.
void TestLearnReportWidget::damagedRecordTold()
{
    openPageOnFilledRecords();
    // Row 2 is record 1, whose report is read while the bank is still whole.
    clickRow(*page, 2);
    QCOMPARE(shownReport(*page), QStringLiteral("模拟考试报告一"));
    damageRecords();
    // Row 1 is record 9. Its read fails, and the earlier report stays on show rather than being
    // replaced by an empty one.
    clickRow(*page, 1);
    QCOMPARE(shownNotice(), bankDamagedText());
    QCOMPARE(shownReport(*page), QStringLiteral("模拟考试报告一"));
}

void TestLearnReportWidget::oneDeletionWaits_data()
{
    QTest::addColumn<QString>("then");
    QTest::newRow("another row's icon") << "icon";
    QTest::newRow("the other tab") << "tab";
    QTest::newRow("page left and shown again") << "page";
}

// A confirmation answered late deletes the record it asked about, and only
// while its row is on show.
void TestLearnReportWidget::oneDeletionWaits()
{
    QFETCH(QString, then);

    openPage();
    auto *noni = part<QPushButton>(*page, "pushButton_noni");
    QTest::mouseClick(noni, Qt::LeftButton);
    // Leaves the confirmation for row 1, record 9, open.
    clickDeleteIcon(*page, 1);
    QCOMPARE(openDialogs().size(), 1);
    if (then == QLatin1String("icon")) {
        // The second icon's confirmation supersedes the first. Confirming it deletes record 1 from
        // row 2 and leaves no dialog open, while record 9 survives.
        deleteRow(*page, 2);
        QCOMPARE(openDialogs().size(), 0);
        QCOMPARE(ids(*page), (QStringList{"10", "9"}));
        QVERIFY(!stored(1));
    } else {
        if (then == QLatin1String("tab")) {
            // A tab change drops the pending confirmation unanswered.
            QTest::mouseClick(part<QPushButton>(*page, "pushButton_talk"), Qt::LeftButton);
        } else {
            // Leaving the page and showing it again also drops the pending confirmation.
            page->close();
            page->show();
            page->reload();
        }
        QCOMPARE(openDialogs().size(), 0);
        QTest::mouseClick(noni, Qt::LeftButton);
        // Back on the noni list, all three records are still there.
        QCOMPARE(ids(*page), (QStringList{"10", "9", "1"}));
    }
    // In every case the first confirmation never deletes record 9.
    QVERIFY(stored(9));
}

void TestLearnReportWidget::tabs()
{
    insertRecord(0, QStringLiteral("<p>机考一</p>"), QStringLiteral("5/4/0"));
    openPage();
    auto *talk = part<QPushButton>(*page, "pushButton_talk");
    auto *noni = part<QPushButton>(*page, "pushButton_noni");
    // The talk tab starts as the active one, coloured with the skin.
    QVERIFY(talk->styleSheet().contains(QStringLiteral("background-color: rgb(%1)").arg(skin)));
    QVERIFY(!noni->styleSheet().contains(skin));
    // The talk list holds only the record saved above, id 11.
    QCOMPARE(ids(*page), QStringList{"11"});
    clickRow(*page, 0);
    QCOMPARE(shownReport(*page), QStringLiteral("机考一"));

    QTest::mouseClick(noni, Qt::LeftButton);
    QVERIFY(noni->styleSheet().contains(QStringLiteral("background-color: rgb(%1)").arg(skin)));
    QVERIFY(!talk->styleSheet().contains(skin));
    QCOMPARE(ids(*page), (QStringList{"10", "9", "1"}));
    // The newly chosen list starts with no record on show.
    QVERIFY(showsNoRecord(*page));

    QTest::mouseClick(talk, Qt::LeftButton);
    QVERIFY(showsNoRecord(*page));

    clickRow(*page, 0);
    QCOMPARE(shownReport(*page), QStringLiteral("机考一"));
    QTest::mouseClick(noni, Qt::LeftButton);
    // reload returns to the talk list and clears the record on show.
    page->reload();
    QCOMPARE(ids(*page), QStringList{"11"});
    QVERIFY(showsNoRecord(*page));
}

void TestLearnReportWidget::familyListHoldsCjkNames()
{
    QStringList families;
    const QFontDatabase fonts;
    // Collects every font family that can write Chinese, Japanese or Korean, with duplicates
    // removed.
    for (const QFontDatabase::WritingSystem system : {QFontDatabase::SimplifiedChinese, QFontDatabase::TraditionalChinese,
                                                      QFontDatabase::Japanese, QFontDatabase::Korean})
        families += fonts.families(system);
    families.removeDuplicates();
    // Without such a font there is nothing to measure, so the test is skipped rather than passed.
    if (families.isEmpty())
        QSKIP("no Chinese, Japanese or Korean font installed");

    openPage();
    auto *viewer = part<ViewReport>(*page, "widget_view");
    auto *box = part<QFontComboBox>(*viewer, "fontComboBox");
    QLineEdit *edit = box->lineEdit();
    for (const QString &family : qAsConst(families)) {
        box->setCurrentFont(QFont(family));
        // Lets the combo box update its edit field before the text is read.
        QApplication::processEvents();
        QCOMPARE(edit->text(), family);
        // The edit field keeps two pixels free on each side of its text.
        QVERIFY2(edit->fontMetrics().horizontalAdvance(family) <= edit->width() - 4,
                 qPrintable(QStringLiteral("%1 in %2 pixels").arg(family).arg(edit->width())));
    }
    // The tools all stay on the narrowest page.
    QList<QWidget *> tools;
    // Every tool button, combo box and the two colour widgets must fit inside the page.
    for (QWidget *tool : viewer->findChildren<QToolButton *>())
        tools << tool;
    for (QWidget *tool : viewer->findChildren<QComboBox *>())
        tools << tool;
    tools << part<QWidget>(*viewer, "textcolor") << part<QWidget>(*viewer, "pushButton_background");
    for (QWidget *tool : qAsConst(tools)) {
        // Tools hidden at this size are not required to fit.
        if (!tool->isVisible())
            continue;
        // Maps the tool's top-left corner into page coordinates, so nested layouts are measured
        // against the page itself.
        const QRect area(tool->mapTo(page.get(), QPoint(0, 0)), tool->size());
        QVERIFY2(page->rect().contains(area), qPrintable(tool->objectName()));
    }
}

void TestLearnReportWidget::skinColourChangesFontBoxes()
{
    openPage();
    auto *box = part<QFontComboBox>(*part<ViewReport>(*page, "widget_view"), "fontComboBox");
    const QString other = QStringLiteral("200,100,50,255");
    // Repeating a colour and switching back shows that the style sheet follows each call, not just
    // the first.
    for (const QString &colour : {skin, other, other, skin}) {
        page->setSkinColor(colour);
        QVERIFY(box->styleSheet().contains(QStringLiteral("background:rgb(%1)").arg(colour)));
    }
}

void TestLearnReportWidget::longListShowsEveryRow()
{
    openLongList();
    // The fill comes in batches over event-loop turns; up to 20 s are allowed for it to finish.
    QTRY_VERIFY_WITH_TIMEOUT(filled(*page), 20000);
    QCOMPARE(ids(*page), longListIds());
    QList<SqliteData *> stored;
    // examRecordList fills the list with allocated records; the guard frees them even when a check
    // returns early.
    const auto freeStored = qScopeGuard([&stored] { qDeleteAll(stored); });
    // Asks for the kind 1 records, the same list the noni tab shows.
    QCOMPARE(store()->examRecordList(stored, 1), 0);
    QCOMPARE(stored.size(), 43);
    for (int row = 0; row < 43; ++row) {
        const QString date = ChineseDesktop::dayTime(stored.at(row)->dateTime);
        QCOMPARE(cell(*page, row)->dateText(), date);
        QCOMPARE(part<QLabel>(*cell(*page, row), "label_text")->text(), date);
        // Each cell's row index equals its position, for the cells made late as well.
        QCOMPARE(cell(*page, row)->row(), row);
        QCOMPARE(table(*page)->rowHeight(row), 28);
    }
    // Row 40 is record 10, the newest of the fixture's records.
    QCOMPARE(cell(*page, 40)->dateText(), dayTime(QStringLiteral("2015-10-10 09:00:00")));
}

void TestLearnReportWidget::longListRowOpensReport_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<bool>("whileFilling");
    QTest::addColumn<QString>("report");
    QTest::newRow("first row, while filling") << 0 << true << QStringLiteral("报告50");
    QTest::newRow("first row") << 0 << false << QStringLiteral("报告50");
    // Row 39 is record 11, the oldest of the forty saved, whose cell comes near the end of the
    // fill.
    QTest::newRow("a late new row") << 39 << false << QStringLiteral("报告11");
    // Row 42 is fixture record 1.
    QTest::newRow("the last row") << 42 << false << QStringLiteral("模拟考试报告一");
}

void TestLearnReportWidget::longListRowOpensReport()
{
    QFETCH(int, row);
    QFETCH(bool, whileFilling);
    QFETCH(QString, report);

    openLongList();
    if (!whileFilling)
        QTRY_VERIFY_WITH_TIMEOUT(filled(*page), 20000);
    // Brings the row into the viewport so that clickRow hits it.
    table(*page)->scrollToItem(table(*page)->item(row, 0));
    clickRow(*page, row);
    QCOMPARE(shownReport(*page), report);
    QVERIFY(labelText(*page, "label_title").contains(cell(*page, row)->dateText()));
    // A click during the fill does not stop the remaining cells from arriving in order.
    QTRY_VERIFY_WITH_TIMEOUT(filled(*page), 20000);
    QCOMPARE(ids(*page), longListIds());
}

// The rows still waiting for their cells move up with the rest.
void TestLearnReportWidget::deleteWhileFilling()
{
    openLongList();
    // Deletes record 49 while most rows still wait for their cells.
    deleteRow(*page, 1);
    QTRY_VERIFY_WITH_TIMEOUT(filled(*page), 20000);
    QStringList expected = longListIds();
    // Index 1 is 49, the record just deleted.
    expected.removeAt(1);
    QCOMPARE(ids(*page), expected);
    for (int row = 0; row < expected.size(); ++row)
        QCOMPARE(cell(*page, row)->row(), row);
    // The last row's icon names its own record.
    deleteRow(*page, 41);
    // The last row is fixture record 1, which goes.
    expected.removeLast();
    QCOMPARE(ids(*page), expected);
}

void TestLearnReportWidget::otherListWhileFilling_data()
{
    QTest::addColumn<bool>("leavePage");
    QTest::newRow("other tab") << false;
    QTest::newRow("page left and shown again") << true;
}

// Nothing of the list that was filling comes after the new one.
void TestLearnReportWidget::otherListWhileFilling()
{
    QFETCH(bool, leavePage);

    openLongList();
    // Saved after the long list, so this talk record takes id 51.
    insertRecord(0, QStringLiteral("<p>机考一</p>"), QStringLiteral("5/4/0"));
    if (leavePage) {
        page->close();
        // Lets the close take effect before the page is shown again.
        QCoreApplication::processEvents();
        page->show();
        page->reload();
    } else {
        QTest::mouseClick(part<QPushButton>(*page, "pushButton_talk"), Qt::LeftButton);
    }
    // The new list shows only the talk record.
    QCOMPARE(ids(*page), QStringList{"51"});
    // The turn where the fill's next batch would come.
    QCoreApplication::processEvents();
    QCOMPARE(ids(*page), QStringList{"51"});
    // No pending batch of the noni fill adds rows to the talk list.
    QCOMPARE(table(*page)->rowCount(), 1);

    QTest::mouseClick(part<QPushButton>(*page, "pushButton_noni"), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(filled(*page), 20000);
    // Back on noni, the whole list fills again from the start.
    QCOMPARE(ids(*page), longListIds());
}

void TestLearnReportWidget::pageGoesWhileFilling()
{
    openLongList();
    // The page goes while its fill is still pending.
    page.reset();
    // The turn where the fill's next batch would come.
    QCoreApplication::processEvents();
}

QTEST_MAIN(TestLearnReportWidget)
#include "tst_learnreportwidget.moc"
