// The simulated-exam set-up page: its chapter tree from the worker, the
// ticks written to the bank, the type table, and the start with its messages.
#include "SimulatedExaminatinWidget.h"

#include "BankDamagedNotice.h"
#include "DialogAnswerer.h"
#include "FixtureBank.h"
#include "LogCapture.h"
#include "MyMessageBox.h"
#include "NewTalkExamForm.h"
#include "ShownNotice.h"
#include "ShownText.h"
#include "SqlRow.h"
#include "SqliteClass.h"
#include "TempWorkDir.h"
#include "WaitingForm.h"

#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTreeWidget>
#include <QHeaderView>
#include <QScrollBar>
#include <QtTest>

#include <memory>

namespace {

// The key passed to openDatabase with the bank's path. It is taken from FixtureBank as Latin-1, so
// the tests and the fixture use the same phrase.
const QString phrase = QString::fromLatin1(FixtureBank::builtinPhrase());
// Upper bound in milliseconds for the page's load and for an exam window's load and dialogs:
// loaded() and the answerer in the damaged-questions test wait up to this long.
const int loadWait = 30000;

// One bank per test: a temporary working directory, then the fixture bank. The members are
// destroyed in reverse order, so the bank goes before its directory. The destructor body runs
// first, so exam windows and the store are deleted while the bank still exists.
struct Session
{
    TempWorkDir dir;
    FixtureBank bank;

    // Any extra SQL is added to the fixture before the bank is built; an empty string opens the
    // fixture as it is. The session counts as opened only when openDatabase returns 2 and
    // loadQuestionTypes returns 0.
    bool open(const QString &sql = QString())
    {
        if (!sql.isEmpty())
            bank.addSql(sql);
        // The bank's error is logged so that a failing QVERIFY on open() has a reason in the
        // output.
        if (!bank.open()) {
            qWarning() << bank.error();
            return false;
        }
        SqliteClass *store = SqliteClass::instance();
        return store->openDatabase(bank.path(), phrase, 0) == 2 && store->loadQuestionTypes() == 0;
    }
    // Exam windows are top-level and are not children of the page, so they are deleted here. The
    // store is then deleted, so each test ends with no store left from what it opened.
    ~Session()
    {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (auto *window = qobject_cast<NewTalkExamForm *>(w))
                delete window;
        }
        delete SqliteClass::instance();
    }
};

// Both helpers look the widgets up by object name and return null if nothing has that name.
QTreeWidget *chapterTree(SimulatedExaminatinWidget *page) { return page->findChild<QTreeWidget *>(QStringLiteral("treeWidget")); }
QTableWidget *table(SimulatedExaminatinWidget *page)
{
    return page->findChild<QTableWidget *>(QStringLiteral("tableWidget"));
}
// The first WaitingForm child. readsTheBankWhenFirstShown checks that a page has only one, so
// "first" is the overlay.
WaitingForm *overlay(SimulatedExaminatinWidget *page) { return page->findChild<WaitingForm *>(); }

// The page's load counts as finished once its waiting overlay exists and is hidden. The wait
// returns false after loadWait ms, and the test's QVERIFY fails.
bool loaded(SimulatedExaminatinWidget *page)
{
    return QTest::qWaitFor([page] { return overlay(page) && overlay(page)->isHidden(); }, loadWait);
}

// Column 1 holds the chapter id as text (the tree test reads "11", "111" and "112" there). The
// search is exact and recursive, so an id matches at any depth. It returns the first match, or
// null when the id is not shown.
QTreeWidgetItem *findChapter(QTreeWidget *tree, const QString &id)
{
    const auto found = tree->findItems(id, Qt::MatchExactly | Qt::MatchRecursive, 1);
    return found.isEmpty() ? nullptr : found.first();
}

// The item is scrolled into view first, because visualItemRect gives an empty rect for a row
// outside the viewport. The click lands on the rect's centre in viewport coordinates, so the press
// reaches the item as a user's click would.
void clickItem(QTreeWidget *tree, QTreeWidgetItem *item)
{
    tree->scrollToItem(item);
    const QRect rect = tree->visualItemRect(item);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, rect.center());
}

// Reads tCate.choose for one chapter, binding the id as an int. value(0) on an empty row gives an
// empty string when no chapter has that id.
QString chosenInBank(const QString &id)
{
    const QStringList row = sqlRow(QStringLiteral("SELECT choose FROM tCate WHERE cateId = ?"), {id.toInt()});
    return row.value(0);
}

// Only a visible MyMessageBox counts, so a box hidden by an earlier step is not mistaken for a new
// message.
MyMessageBox *messageBox()
{
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (auto *box = qobject_cast<MyMessageBox *>(w); box && box->isVisible())
            return box;
    }
    return nullptr;
}

// Every label's text is joined with '|', so a test can look for its message with contains()
// without knowing which label holds it. The result is empty when no box is shown.
QString messageText()
{
    MyMessageBox *box = messageBox();
    if (!box)
        return QString();
    QStringList texts;
    for (QLabel *label : box->findChildren<QLabel *>())
        texts << label->text();
    return texts.join(QLatin1Char('|'));
}

// The first NewTalkExamForm among the top-level widgets, whether shown or not. Null means that no
// exam window exists.
NewTalkExamForm *examWindow()
{
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (auto *window = qobject_cast<NewTalkExamForm *>(w))
            return window;
    }
    return nullptr;
}

// A fresh page with the skin colour, shown at 800x450; the type table's column checks rely on this
// size. The destructor hides any message box still shown. The unique_ptr then deletes the page.
// Because each test declares its Session before its Page, the page is gone before the Session
// deletes the store.
struct Page
{
    std::unique_ptr<SimulatedExaminatinWidget> page;
    Page()
        : page(new SimulatedExaminatinWidget)
    {
        page->setSkinColor(QStringLiteral("80,153,2,255"));
        page->resize(800, 450);
        page->show();
    }
    ~Page()
    {
        if (MyMessageBox *box = messageBox())
            box->hide();
    }
};

} // namespace

// No init or cleanup slots: each test builds its own Session and Page as locals, and their
// destructors tidy up in reverse order when the slot returns, even after a failed check.
class TestSimulatedExaminatinWidget : public QObject
{
    Q_OBJECT

private slots:
    void form();
    void tree();
    void namesInTipsAsWritten_data();
    void namesInTipsAsWritten();
    void readsTheBankWhenFirstShown();
    void ticks_data();
    void ticks();
    void clicks_data();
    void clicks();
    void childlessChapterWritesNothing();
    void typeTable();
    void cornerCellLikeHeader();
    void start_data();
    void start();
    void startWhileExamOpen();
    void startOpensExam();
    void failedChapterQuery();
    void damagedPageTold_data();
    void damagedPageTold();
    void damagedQuestionsToldAtTheStart();
};

void TestSimulatedExaminatinWidget::form()
{
    Session s;
    QVERIFY(s.open());
    Page p;
    auto *button = p.page->findChild<QPushButton *>(QStringLiteral("pushButton_startExam"));
    QCOMPARE(button->text(), QStringLiteral("开始考试"));
    QCOMPARE(button->minimumSize(), QSize(250, 55));
    QCOMPARE(button->maximumSize(), QSize(250, 55));
    QVERIFY(overlay(p.page.get()));
    // Before loading ends, the overlay already covers the whole page. After a resize to 1024x600
    // it still covers it, while the button keeps its fixed 250x55.
    QCOMPARE(overlay(p.page.get())->geometry(), p.page->rect());
    QVERIFY(loaded(p.page.get()));
    p.page->resize(1024, 600);
    QCOMPARE(overlay(p.page.get())->geometry(), QRect(0, 0, 1024, 600));
    QCOMPARE(button->size(), QSize(250, 55));
    QCOMPARE(p.page->findChild<QWidget *>(QStringLiteral("widget"))->height(), 45);
    QCOMPARE(table(p.page.get())->horizontalHeaderItem(0)->text(), QStringLiteral("题型"));
    QCOMPARE(table(p.page.get())->horizontalHeaderItem(1)->text(), QStringLiteral("数量"));
    QVERIFY(chapterTree(p.page.get())->isHeaderHidden());
    QCOMPARE(chapterTree(p.page.get())->columnCount(), 4);
    QVERIFY(chapterTree(p.page.get())->columnWidth(0) >= 300);
    // The id column is kept one pixel wide, so ids stay in the items for lookup without showing.
    QCOMPARE(chapterTree(p.page.get())->columnWidth(1), 1);
    QCOMPARE(chapterTree(p.page.get())->focusPolicy(), Qt::NoFocus);
    // The button's style holds the skin colour and a second colour with red and green each raised
    // by 20: 80,153 gives 100,173, and the blue and alpha stay 2 and 255.
    QVERIFY(button->styleSheet().contains(QStringLiteral("rgb(80,153,2,255)")));
    QVERIFY(button->styleSheet().contains(QStringLiteral("rgb(100,173,2,255)")));
}

void TestSimulatedExaminatinWidget::namesInTipsAsWritten_data()
{
    // Each row supplies a "name" column with the names to try.
    addMarkupNameRows();
}

// A section's name is its tooltip, a set's name goes into its rich tooltip:
// both as written.
void TestSimulatedExaminatinWidget::namesInTipsAsWritten()
{
    QFETCH(QString, name);
    Session s;
    // The same name is written to section 11 and to its set 111 before the bank is built.
    QVERIFY(s.open(QStringLiteral("UPDATE tCate SET cateName = '%1' WHERE cateId IN (11, 111);").arg(name)));
    Page p;
    QVERIFY(loaded(p.page.get()));
    // Top-level chapters are in ord order, so index 1 is chapter 1, not chapter 2. Its child 1 is
    // section 11, and that section's child 1 is set 111, as the tree test also shows.
    QTreeWidgetItem *section = chapterTree(p.page.get())->topLevelItem(1)->child(1);
    QCOMPARE(section->text(1), QStringLiteral("11"));
    // shownToolTip gives the text as a user would read it, so a name with markup characters must
    // come out literally, not rendered.
    QCOMPARE(shownToolTip(section->toolTip(0)).text, name);
    QTreeWidgetItem *leaf = section->child(1);
    QCOMPARE(leaf->text(1), QStringLiteral("111"));
    const QString tip = shownToolTip(leaf->toolTip(0)).text;
    // A set's tooltip is its name, then " 共" and the question count, in the format the tree test
    // checks in full.
    QVERIFY2(tip.startsWith(name + QStringLiteral(" 共")), qPrintable(tip));
}

void TestSimulatedExaminatinWidget::readsTheBankWhenFirstShown()
{
    Session s;
    // Built before the bank is open: what it shows is read at its first show.
    auto page = std::make_unique<SimulatedExaminatinWidget>();
    QVERIFY(s.open());
    page->resize(800, 450);
    page->show();
    QVERIFY(loaded(page.get()));
    QCOMPARE(chapterTree(page.get())->topLevelItemCount(), 3);
    QCOMPARE(chapterTree(page.get())->topLevelItem(1)->child(1)->childCount(), 2);
    QVERIFY(table(page.get())->rowCount() >= 2);
    // Shown again, it keeps what it read.
    page->hide();
    page->show();
    // A second show must not add another overlay or start another load: one WaitingForm, still
    // hidden, and the same three chapters.
    QCOMPARE(page->findChildren<WaitingForm *>().size(), 1);
    QVERIFY(overlay(page.get())->isHidden());
    QCOMPARE(chapterTree(page.get())->topLevelItemCount(), 3);
}

void TestSimulatedExaminatinWidget::tree()
{
    Session s;
    QVERIFY(s.open());
    Page p;
    QVERIFY(loaded(p.page.get()));
    QTreeWidget *t = chapterTree(p.page.get());
    // Top chapters by ord; the childless chapter 3 and section 13 still show.
    QCOMPARE(t->topLevelItemCount(), 3);
    QStringList tops;
    for (int i = 0; i < 3; ++i)
        tops << t->topLevelItem(i)->text(0) + QLatin1Char('/') + t->topLevelItem(i)->text(1);
    // Sorted by ord, not by id: chapter 2 comes before chapter 1.
    QCOMPARE(tops, (QStringList{"药理学/2", "内科学/1", "空章节/3"}));
    QTreeWidgetItem *medicine = t->topLevelItem(1);
    QCOMPARE(medicine->childCount(), 3);
    QCOMPARE(medicine->child(0)->text(0), QStringLiteral("循环系统"));
    QCOMPARE(medicine->child(0)->toolTip(0), QStringLiteral("循环系统"));
    // A section's tooltip is its name; a chapter with sections has none.
    QVERIFY(medicine->toolTip(0).isEmpty());
    QCOMPARE(medicine->child(2)->childCount(), 0);
    QVERIFY(medicine->isExpanded());
    QTreeWidgetItem *breathing = medicine->child(1);
    QVERIFY(breathing->isExpanded());
    QCOMPARE(breathing->childCount(), 2);
    QCOMPARE(breathing->child(0)->text(1), QStringLiteral("112"));
    QTreeWidgetItem *leaf = breathing->child(1);
    QCOMPARE(leaf->text(0), QStringLiteral("呼吸练习一"));
    // The expected count is the number of undeleted questions in set 111, found through tCateList,
    // and it is embedded in the tooltip in a coloured font tag.
    const int count = sqlCount(QStringLiteral("SELECT count(*) FROM tQue q JOIN tCateList l ON q.cateListId = "
                                              "l.cateListId WHERE l.cateId = 111 AND q.IsDel = 0"));
    QVERIFY(count > 0);
    QCOMPARE(leaf->toolTip(0), QStringLiteral("呼吸练习一 共<font color=\"#00aaff\">%1</font>题").arg(count));
    QVERIFY(!leaf->icon(0).isNull());
    // No tick mark above the leaves.
    QVERIFY(breathing->icon(0).isNull());
}

void TestSimulatedExaminatinWidget::ticks_data()
{
    // For each stored choose value: whether the leaf shows the ticked mark, and what text column 2
    // holds. A stored 7 is shown as unticked with state "0", like a stored 0.
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("ticked");
    QTest::addColumn<QString>("state");
    QTest::newRow("0") << "0" << false << "0";
    QTest::newRow("1") << "1" << true << "1";
    QTest::newRow("2") << "2" << true << "2";
    QTest::newRow("7") << "7" << false << "0";
}

void TestSimulatedExaminatinWidget::ticks()
{
    QFETCH(QString, stored);
    QFETCH(bool, ticked);
    QFETCH(QString, state);
    Session s;
    QVERIFY(s.open(QStringLiteral("UPDATE tCate SET choose = '%1' WHERE cateId = 121").arg(stored)));
    Page p;
    QVERIFY(loaded(p.page.get()));
    QTreeWidgetItem *leaf = findChapter(chapterTree(p.page.get()), QStringLiteral("121"));
    QVERIFY(leaf);
    QCOMPARE(leaf->text(2), state);
    const QString mark = ticked ? QStringLiteral(":/QuestionCell/images/QuestionCell/checkboxon.png")
                                : QStringLiteral(":/QuestionCell/images/QuestionCell/checkbox.png");
    // QIcon has no equality, so both marks are rendered at 16 px and compared as images.
    QCOMPARE(leaf->icon(0).pixmap(16).toImage(), QIcon(mark).pixmap(16).toImage());
}

void TestSimulatedExaminatinWidget::clicks_data()
{
    // A click flips 0 to 1 and 1 to 0; a stored 2 stays 2 and is still written.
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("after");
    QTest::newRow("0 ticks") << "0" << "1";
    QTest::newRow("1 unticks") << "1" << "0";
    QTest::newRow("2 stays") << "2" << "2";
}

void TestSimulatedExaminatinWidget::clicks()
{
    QFETCH(QString, stored);
    QFETCH(QString, after);
    Session s;
    QVERIFY(s.open(QStringLiteral("UPDATE tCate SET choose = '%1' WHERE cateId = 121").arg(stored)));
    Page p;
    QVERIFY(loaded(p.page.get()));
    QTreeWidgetItem *leaf = findChapter(chapterTree(p.page.get()), QStringLiteral("121"));
    QVERIFY(leaf);
    // The bank holds something else, so that a write of 2 shows.
    QCOMPARE(SqliteClass::instance()->execSql(QStringLiteral("UPDATE tCate SET choose = '9' WHERE cateId = 121")), 0);
    clickItem(chapterTree(p.page.get()), leaf);
    QCOMPARE(leaf->text(2), after);
    QCOMPARE(chosenInBank(QStringLiteral("121")), after);
}

void TestSimulatedExaminatinWidget::childlessChapterWritesNothing()
{
    Session s;
    QVERIFY(s.open());
    Page p;
    QVERIFY(loaded(p.page.get()));
    QTreeWidget *t = chapterTree(p.page.get());
    // Clicking chapter 3 or section 13, neither of which has children, leaves choose at the
    // fixture's 1 and sets no state in column 2.
    for (const QString &id : {QStringLiteral("3"), QStringLiteral("13")}) {
        QTreeWidgetItem *item = findChapter(t, id);
        QVERIFY(item);
        clickItem(t, item);
        QCOMPARE(chosenInBank(id), QStringLiteral("1"));
        QVERIFY(item->text(2).isEmpty());
    }
    // A section with children folds and unfolds instead.
    QTreeWidgetItem *section = findChapter(t, QStringLiteral("11"));
    // Section 11 starts unfolded; a click folds it and a second click unfolds it.
    QVERIFY(section->isExpanded());
    clickItem(t, section);
    QVERIFY(!section->isExpanded());
    clickItem(t, section);
    QVERIFY(section->isExpanded());
}

void TestSimulatedExaminatinWidget::typeTable()
{
    Session s;
    // Type 6's stored count is set to 0, so its field must show the default of 5.
    QVERIFY(s.open(QStringLiteral("UPDATE tQueType SET exam_count = 0 WHERE queTypeId = 6")));
    QList<int> order;
    // The store's type order decides the row order. Only the six exam types in the names map
    // become rows, so the expected lists skip any other type.
    QCOMPARE(SqliteClass::instance()->questionTypesInBank(order), 0);
    Page p;
    QVERIFY(loaded(p.page.get()));
    QTableWidget *t = table(p.page.get());
    const QMap<int, QString> names{{1, "单项选择题(A1型题)"}, {2, "单项选择题(A2型题)"}, {3, "共用题干单选题(A3型题)"},
                                   {4, "案例分析题(A4型题)"},  {6, "多项选择题(X型题)"},  {7, "配伍题(B1型题)"}};
    QStringList expectedNames;
    QStringList expectedValues;
    for (const int type : order) {
        if (!names.contains(type))
            continue;
        expectedNames << names.value(type);
        QueTypeData *data = nullptr;
        SqliteClass::instance()->questionType(data, type);
        const int stored = sqlCount(QStringLiteral("SELECT exam_count FROM tQueType WHERE queTypeId = ?"), {type});
        expectedValues << QString::number(stored == 0 ? 5 : stored);
    }
    QVERIFY(expectedNames.size() >= 2);
    QVERIFY(expectedValues.contains(QStringLiteral("5")));
    QStringList shownNames;
    QStringList shownValues;
    for (int row = 0; row < t->rowCount(); ++row) {
        shownNames << t->item(row, 0)->text();
        shownValues << qobject_cast<QLineEdit *>(t->cellWidget(row, 1))->text();
        QCOMPARE(t->item(row, 2)->text(), QStringLiteral("题"));
    }
    QCOMPARE(shownNames, expectedNames);
    QCOMPARE(shownValues, expectedValues);
    // On the smallest page the columns fit: no sideways scrolling.
    QTRY_COMPARE_WITH_TIMEOUT(t->horizontalHeader()->length(), t->viewport()->width(), 20000);
    QCOMPARE(t->horizontalScrollBar()->maximum(), 0);
    QCOMPARE(t->columnWidth(0), 200);
    QCOMPARE(t->columnWidth(1), 100);

    auto *field = qobject_cast<QLineEdit *>(t->cellWidget(0, 1));
    field->clear();
    field->setFocus();
    // Only digits are taken: typing "1a2-b" leaves "12".
    QTest::keyClicks(field, QStringLiteral("1a2-b"));
    QCOMPARE(field->text(), QStringLiteral("12"));
    QCOMPARE(field->alignment(), Qt::AlignCenter);
}

void TestSimulatedExaminatinWidget::cornerCellLikeHeader()
{
    Session s;
    QVERIFY(s.open());
    Page p;
    QVERIFY(loaded(p.page.get()));
    QTableWidget *t = table(p.page.get());
    QHeaderView *top = t->horizontalHeader();
    QHeaderView *side = t->verticalHeader();
    QVERIFY(side->isVisible());
    const QImage shot = t->grab().toImage();
    // Inside the borders, away from the header texts.
    const QColor header = shot.pixelColor(top->mapTo(t, QPoint(top->sectionViewportPosition(2) + 4, 4)));
    const QColor corner = shot.pixelColor(side->width() / 2, top->height() / 2);
    QCOMPARE(corner.name(), header.name());
}

void TestSimulatedExaminatinWidget::start_data()
{
    QTest::addColumn<QString>("sql");
    // storedCount is the exam_count expected for type 1 after the click; -1 means the table must
    // be empty and no count is checked.
    QTest::addColumn<QString>("counts"); // typed into every field; "-" keeps the first values
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("storedCount");
    // The counts are stored even when the start is refused: typing 0, or leaving every field
    // empty, stores 0 for type 1.
    QTest::newRow("all 0") << QString() << "0" << "题目数量不能全为0." << 0;
    QTest::newRow("all empty") << QString() << "" << "题目数量不能全为0." << 0;
    // Every leaf stored as 1 becomes 2. The start still asks for a chapter, although state 2 is
    // shown ticked, and the typed 3 is stored.
    QTest::newRow("no ticked leaf") << "UPDATE tCate SET choose = '2' WHERE choose = '1'"
                                    << "3" << "请勾选章节." << 3;
    // With all six exam types deleted the table has no rows, nothing is typed, and the start gives
    // the zero-count message.
    QTest::newRow("no exam types") << "DELETE FROM tQueType WHERE queTypeId IN (1, 2, 3, 4, 6, 7)"
                                   << "-" << "题目数量不能全为0." << -1;
    // Too many digits for an int: the field keeps what it can read.
    QTest::newRow("ten digits typed") << "UPDATE tCate SET choose = '0'" << "9999999999" << "请勾选章节." << 999;
}

void TestSimulatedExaminatinWidget::start()
{
    QFETCH(QString, sql);
    QFETCH(QString, counts);
    QFETCH(QString, message);
    QFETCH(int, storedCount);
    Session s;
    QVERIFY(s.open(sql));
    Page p;
    QVERIFY(loaded(p.page.get()));
    QTableWidget *t = table(p.page.get());
    if (storedCount == -1)
        QCOMPARE(t->rowCount(), 0);
    if (counts != QLatin1String("-")) {
        for (int row = 0; row < t->rowCount(); ++row) {
            auto *field = qobject_cast<QLineEdit *>(t->cellWidget(row, 1));
            field->clear();
            field->setFocus();
            QTest::keyClicks(field, counts);
        }
    }
    QTest::mouseClick(p.page->findChild<QPushButton *>(QStringLiteral("pushButton_startExam")), Qt::LeftButton);
    // The message appears after the click returns, so it is polled for up to 20 s. A refused start
    // leaves no exam window and leaves the store's open flag false.
    QTRY_VERIFY_WITH_TIMEOUT(messageText().contains(message), 20000);
    QVERIFY(!examWindow());
    QVERIFY(!SqliteClass::instance()->isExamWindowOpen());
    if (storedCount >= 0)
        QCOMPARE(sqlCount(QStringLiteral("SELECT exam_count FROM tQueType WHERE queTypeId = 1")), storedCount);
}

void TestSimulatedExaminatinWidget::startWhileExamOpen()
{
    Session s;
    QVERIFY(s.open());
    Page p;
    QVERIFY(loaded(p.page.get()));
    // The open flag is set by hand and no window exists. The refusal comes before any count is
    // stored, so the 9 never reaches tQueType.
    SqliteClass::instance()->setExamWindowOpen(true);
    qobject_cast<QLineEdit *>(table(p.page.get())->cellWidget(0, 1))->setText(QStringLiteral("9"));
    QTest::mouseClick(p.page->findChild<QPushButton *>(QStringLiteral("pushButton_startExam")), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(messageText().contains(QStringLiteral("不能同时打开两个考试窗口.")), 20000);
    QVERIFY(sqlCount(QStringLiteral("SELECT count(*) FROM tQueType WHERE exam_count = 9")) == 0);
    QVERIFY(!examWindow());
    // The flag is cleared so that a store left over from this test holds no open exam.
    SqliteClass::instance()->setExamWindowOpen(false);
}

void TestSimulatedExaminatinWidget::startOpensExam()
{
    Session s;
    QVERIFY(s.open());
    Page p;
    QVERIFY(loaded(p.page.get()));
    QTableWidget *t = table(p.page.get());
    // Each row gets its own count, 1 for the first row, 2 for the second and so on, so the stored
    // values show the row order.
    for (int row = 0; row < t->rowCount(); ++row)
        qobject_cast<QLineEdit *>(t->cellWidget(row, 1))->setText(QString::number(row + 1));
    const QString firstName = t->item(0, 0)->text();
    QTest::mouseClick(p.page->findChild<QPushButton *>(QStringLiteral("pushButton_startExam")), Qt::LeftButton);
    // The exam window exists as soon as the click returns, and the open flag is set with it.
    NewTalkExamForm *window = examWindow();
    QVERIFY(window);
    QVERIFY(SqliteClass::instance()->isExamWindowOpen());
    QCOMPARE(window->windowTitle(), QStringLiteral("模拟考场"));
    QVERIFY(!messageBox());
    // Every count stored, in row order.
    QList<int> order;
    QCOMPARE(SqliteClass::instance()->questionTypesInBank(order), 0);
    int row = 0;
    for (const int type : order) {
        if (!QList<int>{1, 2, 3, 4, 6, 7}.contains(type))
            continue;
        QCOMPARE(sqlCount(QStringLiteral("SELECT exam_count FROM tQueType WHERE queTypeId = ?"), {type}), row + 1);
        ++row;
    }
    QCOMPARE(row, t->rowCount());
    // The window shows the page's part names on its card.
    QTRY_VERIFY_WITH_TIMEOUT(!window->findChildren<QLabel *>().isEmpty(), loadWait);
    bool named = false;
    for (QLabel *label : window->findChildren<QLabel *>())
        named = named || label->text().contains(firstName);
    QVERIFY(named);
    // A second start while it is open is refused.
    QTest::mouseClick(p.page->findChild<QPushButton *>(QStringLiteral("pushButton_startExam")), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(messageText().contains(QStringLiteral("不能同时打开两个考试窗口.")), 20000);
}

void TestSimulatedExaminatinWidget::failedChapterQuery()
{
    Session s;
    // With tQue dropped, the chapter levels load but the first query for sets fails.
    QVERIFY(s.open(QStringLiteral("DROP TABLE tQue")));
    LogCapture log;
    Page p;
    QVERIFY(loaded(p.page.get()));
    QTreeWidget *t = chapterTree(p.page.get());
    // Levels 1 and 2 arrived, the first set query failed: no part of the
    // tree stays, and the page says why.
    QCOMPARE(t->topLevelItemCount(), 0);
    QCOMPARE(shownNotice(), bankDamagedText());
    // The SQLite error is logged, and the notice shows the damaged-bank text.
    QVERIFY(log.contains(QStringLiteral("no such table")));
    // The page can be used: the start finds no ticked chapter.
    QTest::mouseClick(shownNoticeBox()->findChild<QPushButton *>(QStringLiteral("pushButton_save")), Qt::LeftButton);
    QTest::mouseClick(p.page->findChild<QPushButton *>(QStringLiteral("pushButton_startExam")), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(messageText().contains(QStringLiteral("请勾选章节.")), 20000);
}

void TestSimulatedExaminatinWidget::damagedPageTold_data()
{
    // The table to damage, and what is left shown: damaging tCate leaves no chapters but all 6
    // type rows; damaging tQueType leaves the 3 chapters and no type rows.
    QTest::addColumn<QString>("table");
    QTest::addColumn<int>("chapters"); // top-level items left
    QTest::addColumn<int>("types");    // rows of the type table
    QTest::newRow("chapters") << QStringLiteral("tCate") << 0 << 6;
    QTest::newRow("question types") << QStringLiteral("tQueType") << 3 << 0;
}

// A damaged page late in a table the page lists: none of its rows, and the
// page says why.
void TestSimulatedExaminatinWidget::damagedPageTold()
{
    QFETCH(QString, table);
    QFETCH(int, chapters);
    QFETCH(int, types);
    Session s;
    // The table is filled over several pages. The store is closed so the bank file can be damaged
    // on disk, then reopened; openDatabase must still return 2.
    QVERIFY(s.open(FixtureBank::pageFillingSql(table)));
    SqliteClass::instance()->closeDatabase();
    QVERIFY2(s.bank.damageLastPages(table), qPrintable(s.bank.error()));
    QCOMPARE(SqliteClass::instance()->openDatabase(s.bank.path(), phrase, 0), 2);
    Page p;
    QVERIFY(loaded(p.page.get()));
    QCOMPARE(chapterTree(p.page.get())->topLevelItemCount(), chapters);
    QCOMPARE(::table(p.page.get())->rowCount(), types);
    QCOMPARE(shownNotice(), bankDamagedText());
}

// The questions of a ticked chapter lie on a damaged page: the start says
// so, with the ways out, not that there are no such questions; the exam
// window goes once the notice is read.
void TestSimulatedExaminatinWidget::damagedQuestionsToldAtTheStart()
{
    Session s;
    // The filler's questions, none of them answerable, join the ticked set
    // 111: the draw reads every one of them looking for enough to take.
    QVERIFY(s.open(FixtureBank::pageFillingSql(QStringLiteral("tQue"))
                   + QStringLiteral("INSERT INTO tCateList (cateListId, cateId, queTypeId, publicQueText, ord) "
                                    "VALUES (9999, 111, 1, '', 9);")));
    SqliteClass::instance()->closeDatabase();
    QVERIFY2(s.bank.damageMiddlePage(QStringLiteral("tQue")), qPrintable(s.bank.error()));
    QCOMPARE(SqliteClass::instance()->openDatabase(s.bank.path(), phrase, 0), 2);
    Page p;
    QVERIFY(loaded(p.page.get()));
    QTableWidget *t = table(p.page.get());
    for (int row = 0; row < t->rowCount(); ++row) {
        // 100 single-choice questions are asked for and 0 of every other type, so the draw must go
        // through the filler.
        const bool singleChoice = t->item(row, 0)->text() == QStringLiteral("单项选择题(A1型题)");
        qobject_cast<QLineEdit *>(t->cellWidget(row, 1))->setText(singleChoice ? QStringLiteral("100") : QStringLiteral("0"));
    }
    QTest::mouseClick(p.page->findChild<QPushButton *>(QStringLiteral("pushButton_startExam")), Qt::LeftButton);
    // The window opens first; the damaged-bank notice comes later, during the draw.
    QVERIFY(examWindow());

    QString told;
    // The answerer is set up after the click and waits up to loadWait for the notice. It records
    // label_message and presses pushButton_save, after which the window must close and clear the
    // open flag.
    DialogAnswerer answerer([&told](QWidget *box) {
        told = box->findChild<QLabel *>(QStringLiteral("label_message"))->text();
        DialogAnswerer::clickButton(box, QStringLiteral("pushButton_save"));
    }, loadWait);
    QVERIFY(answerer.wait(loadWait));
    QCOMPARE(told, bankDamagedText());
    QTRY_VERIFY_WITH_TIMEOUT(!examWindow(), loadWait);
    QVERIFY(!SqliteClass::instance()->isExamWindowOpen());
}

QTEST_MAIN(TestSimulatedExaminatinWidget)
#include "tst_simulatedexaminatinwidget.moc"
