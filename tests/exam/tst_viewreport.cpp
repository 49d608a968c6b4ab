// The report viewer: its form, the whole-text tools, the stored colours,
// stored HTML, chapter listings on the worker, and the mouse.
#include "ViewReport.h"
#include "ViewReport2.h"

#include "BankDamagedNotice.h"
#include "ConfigIni.h"
#include "DialogAnswerer.h"
#include "FixtureBank.h"
#include "LogCapture.h"
#include "MainQuestion.h"
#include "QueTypeData.h"
#include "Resources.h"
#include "ShownNotice.h"
#include "ShownText.h"
#include "SqliteClass.h"
#include "TempWorkDir.h"
#include "WaitingForm.h"

#include <QColorDialog>
#include <QComboBox>
#include <QFontComboBox>
#include <QFontDatabase>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QSemaphore>
#include <QTextBlock>
#include <QTextEdit>
#include <QToolButton>
#include <QtTest>
#include <QtTest/qtestspontaneevent.h>

#include <functional>
#include <memory>

namespace {

const QString phrase = QString::fromLatin1(FixtureBank::builtinPhrase());
const int generousWait = 60000;

// A chapter made for the listing: an answer whose letters run against the
// option order in lower case with a comma (listed in letter order, as the
// choice cells read it), a two-letter option name, a letter no option has, a group
// whose only question is deleted between two groups, a shared stem, a type
// between two runs of type 1, and a type the bank does not describe.
const char listingChapterSql[] = R"(
INSERT INTO tCate (cateId, cateName, faId, ord, choose) VALUES (131, '答案顺序', 13, 1, '1');
INSERT INTO tCateList (cateListId, cateId, queTypeId, publicQueText, ord) VALUES
  (301, 131, 1, '', 1), (306, 131, 1, '空组', 2), (302, 131, 1, '', 3),
  (303, 131, 3, '共用题干', 4), (304, 131, 1, '', 5), (305, 131, 9, '', 6);
INSERT INTO tQue (queId, cateListId, queText, answer, prompt, IsDel, ord, queCode, modTime, userStatus) VALUES
  (3001, 301, '第一题', 'c, A', '', '0', 1, 'L1', '2015-06-01 08:00:00', '0'),
  (3006, 306, '删除题', 'A', '', '1', 1, 'L6', '2015-06-01 08:00:00', '0'),
  (3002, 302, '第二题', 'AC', '', '0', 1, 'L2', '2015-06-01 08:00:00', '0'),
  (3003, 303, '第三题', 'B', '', '0', 1, 'L3', '2015-06-01 08:00:00', '0'),
  (3004, 303, '第四题', 'X', '', '0', 2, 'L4', '2015-06-01 08:00:00', '0'),
  (3005, 304, '第五题', 'A', '', '0', 1, 'L5', '2015-06-01 08:00:00', '0'),
  (3007, 305, '未知题型', 'A', '', '0', 1, 'L7', '2015-06-01 08:00:00', '0');
INSERT INTO tQueOpt (optName, optText, queId) VALUES
  ('A', '甲', 3001), ('B', '乙', 3001), ('C', '丙', 3001), ('AC', '两字', 3001),
  ('A', '甲', 3002), ('B', '乙', 3002), ('C', '丙', 3002), ('AC', '两字', 3002),
  ('A', '甲', 3003), ('B', '乙', 3003),
  ('A', '甲', 3004), ('B', '乙', 3004),
  ('A', '甲', 3005), ('B', '乙', 3005),
  ('A', '甲', 3007);
INSERT INTO tCate (cateId, cateName, faId, ord, choose) VALUES (134, '答案照录', 13, 4, '1');
INSERT INTO tCateList (cateListId, cateId, queTypeId, publicQueText, ord) VALUES
  (341, 134, 10, '', 1), (342, 134, 10, '', 2), (345, 134, 12, '病例', 3), (346, 134, 10, '', 4),
  (347, 134, 10, '', 5);
INSERT INTO tQue (queId, cateListId, queText, answer, prompt, IsDel, ord, queCode, modTime, userStatus) VALUES
  (3041, 341, '正常值', '0.70', '', '0', 1, 'T1', '2015-06-01 08:00:00', '0'),
  (3042, 342, '动作', '呼气。', '', '0', 1, 'T2', '2015-06-01 08:00:00', '0'),
  (3045, 345, '诊断', 'K<3.5 时补钾', '', '0', 1, 'T5', '2015-06-01 08:00:00', '0'),
  (3046, 346, '未给答案', ' ', '', '0', 1, 'T6', '2015-06-01 08:00:00', '0'),
  (3047, 347, '血压', '收缩压||舒张压', '', '0', 1, 'T7', '2015-06-01 08:00:00', '0');
INSERT INTO tCate (cateId, cateName, faId, ord, choose) VALUES (132, '照写', 13, 2, '1');
INSERT INTO tCateList (cateListId, cateId, queTypeId, publicQueText, ord) VALUES (311, 132, 1, 'a<b>c & 见<br>', 1);
INSERT INTO tQue (queId, cateListId, queText, answer, prompt, IsDel, ord, queCode, modTime, userStatus) VALUES
  (3011, 311, '收缩压<90mmHg' || char(10) || '见图<[img50.png]', 'B', '', '0', 1, 'W1', '2015-06-01 08:00:00', '0');
INSERT INTO tQueOpt (optName, optText, queId) VALUES
  ('A', '&lt;', 3011), ('B', 'P<0.05 [../outside.png]', 3011);
INSERT INTO tCate (cateId, cateName, faId, ord, choose) VALUES (133, '判断', 13, 3, '1');
INSERT INTO tCateList (cateListId, cateId, queTypeId, publicQueText, ord) VALUES (321, 133, 11, '', 1);
INSERT INTO tQue (queId, cateListId, queText, answer, prompt, IsDel, ord, queCode, modTime, userStatus) VALUES
  (3021, 321, '判断一', 'a', '', '0', 1, 'J1', '2015-06-01 08:00:00', '0'),
  (3022, 321, '判断二', '错误', '', '0', 2, 'J2', '2015-06-01 08:00:00', '0'),
  (3023, 321, '判断三', '√', '', '0', 3, 'J3', '2015-06-01 08:00:00', '0'),
  (3024, 321, '判断四', 'Ｂ ', '', '0', 4, 'J4', '2015-06-01 08:00:00', '0');
INSERT INTO tQueOpt (optName, optText, queId) VALUES
  ('A', '正确', 3021), ('B', '错误', 3021), ('A', '正确', 3022), ('B', '错误', 3022),
  ('A', '正确', 3023), ('B', '错误', 3023), ('A', '正确', 3024), ('B', '错误', 3024);
)";

using Check = std::function<bool(const QTextCharFormat &, const QTextBlockFormat &)>;

// Looks up a child of the viewer by object name and stops the whole run with qFatal when it is
// absent, so no test goes on with a null widget.
template<typename T>
T *part(const QWidget &viewer, const char *name)
{
    T *found = viewer.findChild<T *>(QString::fromLatin1(name));
    if (!found)
        qFatal("no child %s", name);
    return found;
}

QTextEdit *textOf(const ViewReport &viewer)
{
    return part<QTextEdit>(viewer, "textEdit");
}

// Returns the memo of a question type as the store has loaded it. A type id the bank does not
// describe leaves the pointer null and gives an empty string, which is why the unknown type 9
// heads its run with only two spaces.
QString memo(int queTypeId)
{
    QueTypeData *type = nullptr;
    SqliteClass::instance()->questionType(type, queTypeId);
    return type ? type->memo : QString();
}

// The text chapter 131 lists, paragraph by paragraph.
QStringList listingOf131()
{
    const QString newLine = QStringLiteral("\n");
    // Chapter 131 traced through the fixture. Groups 301 and 302 share one type-1 heading, each
    // with an empty stem line; group 306, whose only question is deleted, leaves nothing between
    // them. 'c, A' and 'AC' both mark only A and C, so the two-letter option never shows. Group
    // 303 gets its own heading and stem, and 'X' is listed as stored. Type 1 is headed again for
    // 304 because 303 came in between.
    return {QStringLiteral("  ") + memo(1), QString(), QStringLiteral("\t(1) 第一题"),
            QStringLiteral("\t\t●甲"), QStringLiteral("\t\t●丙"), newLine,
            QString(), QStringLiteral("\t(1) 第二题"), QStringLiteral("\t\t●甲"), QStringLiteral("\t\t●丙"), newLine,
            QStringLiteral("  ") + memo(3), QStringLiteral("共用题干"), QStringLiteral("\t(1) 第三题"),
            QStringLiteral("\t\t●乙"), newLine, QStringLiteral("\t(2) 第四题"), QStringLiteral("\t\t●X"), newLine,
            QStringLiteral("  ") + memo(1), QString(), QStringLiteral("\t(1) 第五题"), QStringLiteral("\t\t●甲"), newLine,
            QStringLiteral("  "), QString(), QStringLiteral("\t(1) 未知题型"), QStringLiteral("\t\t●甲"), newLine};
}

// The text chapter 133 lists: true/false answers stored as letters and as
// the options' texts, each marking its option as the cell judges it.
QStringList listingOf133()
{
    const QString newLine = QStringLiteral("\n");
    const QString right = QStringLiteral("\t\t●正确");
    const QString wrong = QStringLiteral("\t\t●错误");
    // All four rows mark the same way whether the stored answer is the letter 'a', the option
    // text, the tick sign or a full-width letter with a trailing space: rows 1 and 3 give the
    // first option, rows 2 and 4 the second.
    return {QStringLiteral("  ") + memo(11), QString(),
            QStringLiteral("\t(1) 判断一"), right, newLine, QStringLiteral("\t(2) 判断二"), wrong, newLine,
            QStringLiteral("\t(3) 判断三"), right, newLine, QStringLiteral("\t(4) 判断四"), wrong, newLine};
}

// Chapter 134: answers that name no option are listed as stored, a
// fill-in's blanks as its cell shows them.
QStringList listingOf134()
{
    const QString newLine = QStringLiteral("\n");
    // Groups 341 and 342 run under one type-10 heading; 345 brings its own type and its stem.
    // Group 346 starts a new type-10 run after it, and its blank answer adds no answer line. The
    // '||' in 3047's answer is listed as a comma.
    return {QStringLiteral("  ") + memo(10), QString(), QStringLiteral("\t(1) 正常值"), QStringLiteral("\t\t●0.70"), newLine,
            QString(), QStringLiteral("\t(1) 动作"), QStringLiteral("\t\t●呼气。"), newLine,
            QStringLiteral("  ") + memo(12), QStringLiteral("病例"), QStringLiteral("\t(1) 诊断"),
            QStringLiteral("\t\t●K<3.5 时补钾"), newLine,
            QStringLiteral("  ") + memo(10), QString(), QStringLiteral("\t(1) 未给答案"), newLine,
            QString(), QStringLiteral("\t(1) 血压"), QStringLiteral("\t\t●收缩压,舒张压"), newLine};
}

// Every character of the text passes the check, and the cursor is at the
// start without a selection.
void verifyWholeText(const QTextEdit *edit, const Check &check)
{
    // The check needs some text; an empty document would otherwise pass with no fragment checked.
    QVERIFY(!edit->document()->isEmpty());
    // Walks each block and each fragment inside it, so a single run with a different format
    // anywhere in the text fails and is reported by its own text.
    for (QTextBlock block = edit->document()->begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it)
            QVERIFY2(check(it.fragment().charFormat(), block.blockFormat()), qPrintable(it.fragment().text()));
    // The tools must leave the cursor where it was, at position 0 with nothing selected, after
    // formatting the whole text.
    QCOMPARE(edit->textCursor().position(), 0);
    QVERIFY(!edit->textCursor().hasSelection());
}

QColor swatchOf(const QAbstractButton *button)
{
    // Reads the centre pixel of a 16 by 16 rendering of the button's icon, which is taken as the
    // colour that swatch shows.
    return button->icon().pixmap(16, 16).toImage().pixelColor(8, 8);
}

// A family other than the viewer's: the font list must really change.
QString otherFamily()
{
    // Prefers a named serif family when it is installed and otherwise takes the last family the
    // database lists.
    const QStringList families = QFontDatabase().families();
    return families.contains(QStringLiteral("DejaVu Serif")) ? QStringLiteral("DejaVu Serif") : families.last();
}

void waitForListing(const ViewReport &viewer)
{
    // The waiting form is found by type and must exist. The listing counts as done only once that
    // form is hidden again.
    auto *busy = viewer.findChild<WaitingForm *>();
    QVERIFY(busy);
    // QTRY keeps the event loop running while it polls, so queued rows from the worker can arrive
    // and the form can hide.
    QTRY_VERIFY_WITH_TIMEOUT(busy->isHidden(), generousWait);
}

// Counts the groups the store hands to the queue of a listening viewer:
// made after the viewer listens, its handler runs after the viewer's post.
struct QueuedGroups
{
    QueuedGroups()
    {
        // A direct connection makes the lambda run on whichever thread emits, so each group the
        // store sends releases one permit at once, before the viewer's queued handler runs.
        QObject::connect(SqliteClass::instance(), &SqliteClass::sendQuickQuestion, &context,
                         [this](MainQuestion *) { sent.release(); }, Qt::DirectConnection);
    }
    // One permit for each group sent; tests acquire them to know that rows are waiting in the
    // viewer's queue.
    QSemaphore sent;
    // Used as the connection's context, so the connection goes away with this struct.
    QObject context;
};

// The viewer lists an empty chapter, so it listens to the store from then on.
void listEmptyChapter(ViewReport &viewer)
{
    // Chapter 3 has no groups, so this listing finishes quickly and only leaves the viewer
    // listening.
    viewer.showChapterQuestions(3);
    waitForListing(viewer);
}

void showSkinned(ViewReport &viewer)
{
    // The skin colour is given as four comma-separated numbers; storedColours checks the same text
    // in the style sheets it produces.
    viewer.setSkinColor(QStringLiteral("80,153,2,255"));
    viewer.show();
    QVERIFY(QTest::qWaitForWindowExposed(&viewer));
}

// Delivers an event as the window system would, so that what the target
// leaves unaccepted goes on to its parents.
void fromTheUser(QWidget *target, QEvent *event)
{
    // Marks the event as spontaneous before delivery.
    QSpontaneKeyEvent::setSpontaneous(event);
    // Goes through notify rather than sendEvent, so the event is handled as it would be when it
    // comes from the window system.
    QApplication::instance()->notify(target, event);
}

void wheel(QWidget *target, const QPoint &at, const QPoint &angleDelta)
{
    // Only the angle delta is set; the pixel delta is empty, the event carries no buttons or
    // modifiers, and it is not inverted.
    QWheelEvent event(at, target->mapToGlobal(at), QPoint(), angleDelta, Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    fromTheUser(target, &event);
}

// A press, a move with the button held and a release, all on `target`.
void dragBy(QWidget *target, const QPoint &at, const QPoint &distance)
{
    const QPoint to = at + distance;
    // The press is at the start point, in local and global coordinates.
    QMouseEvent press(QEvent::MouseButtonPress, at, target->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    fromTheUser(target, &press);
    // The move names no changed button but reports the left button as still held, with the global
    // position moved by the same distance.
    QMouseEvent move(QEvent::MouseMove, to, target->mapToGlobal(at) + distance, Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    fromTheUser(target, &move);
    // The release ends the drag at the end point and reports no button still held.
    QMouseEvent release(QEvent::MouseButtonRelease, to, target->mapToGlobal(at) + distance, Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    fromTheUser(target, &release);
}

using Action = std::function<void(ViewReport &)>;

// What happens to a listing before the next is asked for: it finishes and
// is shown; it is still loading; its rows are all queued to the viewer.
enum Between { Finished, Loading, RowsQueued };
} // namespace

// These let std::function values be used as QTest data columns and read back with QFETCH.
Q_DECLARE_METATYPE(Action)
Q_DECLARE_METATYPE(Check)

class TestViewReport : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void form();
    void windowOrChild();
    void tools_data();
    void tools();
    void storedColours_data();
    void storedColours();
    void colourDialog_data();
    void colourDialog();
    void reportHtml();
    void listing_data();
    void listing();
    void closedWithRowsOnTheWay();
    void listingPlacesImages();
    void listingShowsTextAsWritten();
    void failedListingTold();
    void wheelOverTheText();
    void drag_data();
    void drag();

private:
    // One fixture bank serves every test; initTestCase adds the extra chapters and opens it once.
    FixtureBank bank;
};

void TestViewReport::initTestCase()
{
    initResources();
    // The listing chapters must be added before open so they are part of the bank the store opens.
    bank.addSql(QString::fromUtf8(listingChapterSql));
    QVERIFY2(bank.open(), qPrintable(bank.error()));
    // The test expects openDatabase to return 2 for this bank and phrase.
    QCOMPARE(SqliteClass::instance()->openDatabase(bank.path(), phrase, 0), 2);
    // Question types must be loaded before any test; memo() and the listings read them.
    QCOMPARE(SqliteClass::instance()->loadQuestionTypes(), 0);
}

void TestViewReport::cleanupTestCase()
{
    SqliteClass::instance()->closeDatabase();
}

void TestViewReport::form()
{
    // A top-level viewer made with no argument.
    ViewReport viewer;
    QCOMPARE(viewer.windowTitle(), QStringLiteral("题目详情"));
    QCOMPARE(viewer.size(), QSize(1024, 700));
    QVERIFY(viewer.windowFlags().testFlag(Qt::FramelessWindowHint));
    QVERIFY(viewer.windowFlags().testFlag(Qt::CustomizeWindowHint));
    QCOMPARE(part<QLabel>(viewer, "label_title")->text(), QStringLiteral("【题目详情】"));
    QVERIFY(part<QLabel>(viewer, "label")->text().isEmpty());

    auto *sizes = part<QComboBox>(viewer, "fontsizecomboBox");
    // The size list runs from 9 through 100, one entry per point: 100 - 9 + 1 = 92 entries.
    QCOMPARE(sizes->count(), 92);
    QCOMPARE(sizes->itemText(0), QStringLiteral("9"));
    QCOMPARE(sizes->itemText(91), QStringLiteral("100"));
    QCOMPARE(sizes->currentText(), QStringLiteral("11"));
    QCOMPARE(part<QFontComboBox>(viewer, "fontComboBox")->focusPolicy(), Qt::NoFocus);

    QVERIFY(part<QPushButton>(viewer, "pushButton_print")->isHidden());
    QVERIFY(part<QPushButton>(viewer, "pushButton_toHtml")->isHidden());
    // The three style buttons toggle and all start unchecked.
    for (const char *name : {"textbold", "textitalic", "textUnderline"}) {
        QVERIFY(part<QToolButton>(viewer, name)->isCheckable());
        QVERIFY(!part<QToolButton>(viewer, name)->isChecked());
    }

    QTextEdit *edit = textOf(viewer);
    QVERIFY(edit->isReadOnly());
    // Besides being read-only, the text takes no rich text, no mouse or keyboard interaction and
    // no context menu, and always shows its vertical scroll bar.
    QVERIFY(!edit->acceptRichText());
    QCOMPARE(edit->textInteractionFlags(), Qt::NoTextInteraction);
    QCOMPARE(edit->contextMenuPolicy(), Qt::NoContextMenu);
    QCOMPARE(edit->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
}

void TestViewReport::windowOrChild()
{
    ViewReport window;
    QVERIFY(window.isWindow());
    QWidget host;
    // With a parent the viewer is an ordinary child widget, not a window; host deletes it.
    auto *embedded = new ViewReport(&host);
    QVERIFY(!embedded->isWindow());
    QCOMPARE(embedded->parentWidget(), &host);
}

void TestViewReport::tools_data()
{
    QTest::addColumn<Action>("act");
    QTest::addColumn<Check>("check");

    // Choosing a size from the list applies it to every character of the text.
    QTest::newRow("size 20") << Action([](ViewReport &v) {
        part<QComboBox>(v, "fontsizecomboBox")->setCurrentText(QStringLiteral("20"));
    }) << Check([](const QTextCharFormat &c, const QTextBlockFormat &) { return c.fontPointSize() == 20; });
    // The size is picked first so the check proves that a new family does not reset the size
    // already listed.
    QTest::newRow("font keeps the listed size") << Action([](ViewReport &v) {
        part<QComboBox>(v, "fontsizecomboBox")->setCurrentText(QStringLiteral("30"));
        part<QFontComboBox>(v, "fontComboBox")->setCurrentFont(QFont(otherFamily()));
    }) << Check([](const QTextCharFormat &c, const QTextBlockFormat &) {
        return c.font().family() == otherFamily() && c.fontPointSize() == 30;
    });
    // 75 is QFont::Bold in Qt 5; the starting text already holds a bold run, so the whole text
    // must be made bold, not toggled per run.
    QTest::newRow("bold") << Action([](ViewReport &v) { QTest::mouseClick(part<QToolButton>(v, "textbold"), Qt::LeftButton); })
                          << Check([](const QTextCharFormat &c, const QTextBlockFormat &) { return c.fontWeight() == 75; });
    // Two clicks turn bold off for every character, including the run that was bold in the
    // starting HTML (50 is QFont::Normal).
    QTest::newRow("bold off") << Action([](ViewReport &v) {
        QTest::mouseClick(part<QToolButton>(v, "textbold"), Qt::LeftButton);
        QTest::mouseClick(part<QToolButton>(v, "textbold"), Qt::LeftButton);
    }) << Check([](const QTextCharFormat &c, const QTextBlockFormat &) { return c.fontWeight() == 50; });
    QTest::newRow("italic") << Action([](ViewReport &v) { QTest::mouseClick(part<QToolButton>(v, "textitalic"), Qt::LeftButton); })
                            << Check([](const QTextCharFormat &c, const QTextBlockFormat &) { return c.fontItalic(); });
    QTest::newRow("underline") << Action([](ViewReport &v) { QTest::mouseClick(part<QToolButton>(v, "textUnderline"), Qt::LeftButton); })
                               << Check([](const QTextCharFormat &c, const QTextBlockFormat &) { return c.fontUnderline(); });
    // Right alignment is expected as absolute, so it does not flip with layout direction; every
    // block is checked, not only the cursor's.
    QTest::newRow("right") << Action([](ViewReport &v) {
        QTest::mouseClick(part<QToolButton>(v, "toolButton_RightAlignment"), Qt::LeftButton);
    }) << Check([](const QTextCharFormat &, const QTextBlockFormat &b) { return b.alignment() == (Qt::AlignRight | Qt::AlignAbsolute); });
    QTest::newRow("centre") << Action([](ViewReport &v) {
        QTest::mouseClick(part<QToolButton>(v, "toolButton_CenterAlignment"), Qt::LeftButton);
    }) << Check([](const QTextCharFormat &, const QTextBlockFormat &b) { return b.alignment() == Qt::AlignHCenter; });
    // Left after centre checks that the last alignment chosen replaces the earlier one in every
    // block.
    QTest::newRow("left after centre") << Action([](ViewReport &v) {
        QTest::mouseClick(part<QToolButton>(v, "toolButton_CenterAlignment"), Qt::LeftButton);
        QTest::mouseClick(part<QToolButton>(v, "toolButton_LeftAlignment"), Qt::LeftButton);
    }) << Check([](const QTextCharFormat &, const QTextBlockFormat &b) { return b.alignment() == (Qt::AlignLeft | Qt::AlignAbsolute); });
}

void TestViewReport::tools()
{
    QFETCH(Action, act);
    QFETCH(Check, check);
    // Gives the viewer a fresh working directory, so no stored colours from another test apply.
    TempWorkDir dir;
    ViewReport viewer;
    viewer.show();
    QVERIFY(QTest::qWaitForWindowExposed(&viewer));
    // Mixed bold and italic runs across two paragraphs make sure each action reaches text that
    // started with other formats.
    textOf(viewer)->setHtml(QStringLiteral("<p>第一段 <b>粗</b></p><p>第二段 <i>斜</i> 尾</p>"));
    act(viewer);
    verifyWholeText(textOf(viewer), check);
}

void TestViewReport::storedColours_data()
{
    QTest::addColumn<QByteArray>("config");
    QTest::addColumn<QColor>("text");
    QTest::addColumn<QColor>("background");
    QTest::addColumn<QString>("style");

    const QColor black(0, 0, 0), white(255, 255, 255), stored(10, 20, 30);
    // Missing keys, too few numbers, letters and a value above 255 all fall back to black text, a
    // white background and an empty style sheet; only a valid four-number value is used.
    QTest::newRow("no keys") << QByteArray() << black << white << QString();
    QTest::newRow("stored") << QByteArray("[QuestionCell]\nViewReportFontColor=10,20,30,255\nViewReportBkColor=10,20,30,255\n")
                            << stored << stored << "background-color:rgb(10,20,30,255);";
    QTest::newRow("two numbers") << QByteArray("[QuestionCell]\nViewReportFontColor=1,2\nViewReportBkColor=1,2\n")
                                 << black << white << QString();
    QTest::newRow("letters") << QByteArray("[QuestionCell]\nViewReportFontColor=a,b,c,d\nViewReportBkColor=a,b,c,d\n")
                             << black << white << QString();
    QTest::newRow("above 255") << QByteArray("[QuestionCell]\nViewReportFontColor=300,0,0,255\nViewReportBkColor=300,0,0,255\n")
                               << black << white << QString();
}

void TestViewReport::storedColours()
{
    QFETCH(QByteArray, config);
    QFETCH(QColor, text);
    QFETCH(QColor, background);
    QFETCH(QString, style);
    // The working directory starts with the given config contents before the viewer reads it on
    // construction.
    TempWorkDir dir(config);
    ViewReport viewer;
    viewer.setSkinColor(QStringLiteral("80,153,2,255"));
    // Both swatches show the colour the text actually uses, so the stored value must be read
    // before these are drawn.
    QCOMPARE(swatchOf(part<QPushButton>(viewer, "textcolor")), text);
    QCOMPARE(swatchOf(part<QPushButton>(viewer, "pushButton_background")), background);
    QCOMPARE(textOf(viewer)->styleSheet(), style);
    QCOMPARE(textOf(viewer)->textColor(), text);
    // The skin colour goes to the bar widget and into the size list's style sheet in slightly
    // different text forms.
    QCOMPARE(part<QWidget>(viewer, "widget")->styleSheet(), QStringLiteral("background-color: rgb(80,153,2,255)"));
    QVERIFY(part<QComboBox>(viewer, "fontsizecomboBox")->styleSheet().contains(QStringLiteral("background:rgb(80,153,2,255)")));
}

void TestViewReport::colourDialog_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("key");
    QTest::addColumn<bool>("accept");
    // Each button is tried with the dialog accepted and with it cancelled, and each writes to its
    // own config key.
    QTest::newRow("text chosen") << "textcolor" << "QuestionCell/ViewReportFontColor" << true;
    QTest::newRow("text cancelled") << "textcolor" << "QuestionCell/ViewReportFontColor" << false;
    QTest::newRow("background chosen") << "pushButton_background" << "QuestionCell/ViewReportBkColor" << true;
    QTest::newRow("background cancelled") << "pushButton_background" << "QuestionCell/ViewReportBkColor" << false;
}

void TestViewReport::colourDialog()
{
    QFETCH(QString, button);
    QFETCH(QString, key);
    QFETCH(bool, accept);
    TempWorkDir dir;
    ViewReport viewer;
    showSkinned(viewer);
    // Two paragraphs, so verifyWholeText sees more than one block.
    textOf(viewer)->setPlainText(QStringLiteral("一段文字\n第二段"));
    auto *pressed = part<QPushButton>(viewer, qPrintable(button));
    const QColor before = swatchOf(pressed);
    const QColor chosen(200, 10, 20, 255);

    // The dialog is closed whatever it shows, so that a failure cannot hang.
    QColor offered;
    // The answerer handles whatever dialog opens; it records the colour the dialog starts with,
    // puts in the chosen colour, then accepts or rejects it.
    DialogAnswerer answer([&](QWidget *dialog) {
        auto *colours = qobject_cast<QColorDialog *>(dialog);
        if (colours) {
            offered = colours->currentColor();
            colours->setCurrentColor(chosen);
        }
        auto *box = qobject_cast<QDialog *>(dialog);
        accept ? box->accept() : box->reject();
    });
    QTest::mouseClick(pressed, Qt::LeftButton);
    // The click must have opened a dialog, and it must be a colour dialog.
    QVERIFY(answer.answered());
    QCOMPARE(answer.dialogClass(), QStringLiteral("QColorDialog"));
    // The dialog opens on the colour the swatch showed before.
    QCOMPARE(offered, before);

    const bool forText = button == QLatin1String("textcolor");
    // A cancelled dialog leaves the swatch and config untouched; an accepted one stores
    // "200,10,20,255".
    QCOMPARE(swatchOf(pressed), accept ? chosen : before);
    QCOMPARE(ConfigIni::readText(key), accept ? QStringLiteral("200,10,20,255") : QString());
    // Only an accepted background becomes a style sheet; text colour never touches the style
    // sheet.
    QCOMPARE(textOf(viewer)->styleSheet(),
             accept && !forText ? QStringLiteral("background-color:rgb(200,10,20,255);") : QString());
    const QColor textColour = accept && forText ? chosen : QColor(0, 0, 0);
    verifyWholeText(textOf(viewer), [&](const QTextCharFormat &c, const QTextBlockFormat &) {
        // An accepted text colour is applied as the foreground of every character; otherwise no
        // character carries a foreground at all.
        return forText && accept ? c.foreground().color() == textColour : !c.hasProperty(QTextFormat::ForegroundBrush);
    });
}

void TestViewReport::reportHtml()
{
    // Only a text colour is stored, so the report's characters can be checked for it.
    TempWorkDir dir("[QuestionCell]\nViewReportFontColor=10,20,30,255\n");
    QWidget host;
    host.resize(778, 450);
    auto *viewer = new ViewReport(&host);
    viewer->setGeometry(host.rect());
    viewer->setSkinColor(QStringLiteral("80,153,2,255"));
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host));
    auto *sizes = part<QComboBox>(*viewer, "fontsizecomboBox");
    // The list is set to 20 first, so the switch to 12 must come from showReportHtml and not from
    // the start value.
    sizes->setCurrentText(QStringLiteral("20"));

    viewer->showReportHtml(QStringLiteral("<p style=\"font-size:30pt\">报告<b>一</b></p><p>第二段</p>"));
    // The 30 pt in the report's own HTML and the 20 chosen before are both replaced by 12, for the
    // list and for every character.
    QCOMPARE(sizes->currentText(), QStringLiteral("12"));
    verifyWholeText(textOf(*viewer), [](const QTextCharFormat &c, const QTextBlockFormat &) {
        return c.fontPointSize() == 12 && c.foreground().color() == QColor(10, 20, 30);
    });
    // The bold run is kept as text, so the plain text joins it without a gap.
    QCOMPARE(textOf(*viewer)->toPlainText(), QStringLiteral("报告一\n第二段"));

    // With the list already on 12, new content still ends at 12 pt.
    viewer->showReportHtml(QStringLiteral("<p style=\"font-size:30pt\">再一份</p>"));
    verifyWholeText(textOf(*viewer), [](const QTextCharFormat &c, const QTextBlockFormat &) { return c.fontPointSize() == 12; });

    auto *overlay = viewer->findChild<ViewReport2 *>();
    QVERIFY(overlay);
    QVERIFY(overlay->isVisible());
    const QRect text(textOf(*viewer)->mapTo(viewer, QPoint(0, 0)), textOf(*viewer)->size());
    // The cover sits on the text's top-left corner and is 15 pixels narrower and shorter than the
    // text.
    QCOMPARE(overlay->geometry(), QRect(text.topLeft(), text.size() - QSize(15, 15)));

    // Embedded without the title row the text moves up; the cover follows.
    viewer->hideTitleBar();
    // Layout after hiding the title is not immediate, so the cover's top is polled until it
    // matches the text's new top.
    QTRY_COMPARE_WITH_TIMEOUT(textOf(*viewer)->mapTo(viewer, QPoint(0, 0)).y(), overlay->y(), generousWait);
    QCOMPARE(overlay->height(), textOf(*viewer)->height() - 15);
    QVERIFY(!part<QWidget>(*viewer, "widget")->isVisible());
    QVERIFY(!part<QLabel>(*viewer, "label")->isVisible());
}

void TestViewReport::listing_data()
{
    // "before" lists chapters asked for first, "between" says how far each got, and "count" is the
    // total the label shows.
    QTest::addColumn<QList<int>>("before");
    QTest::addColumn<int>("between");
    QTest::addColumn<int>("cateId");
    QTest::addColumn<QStringList>("paragraphs");
    QTest::addColumn<int>("count");

    // Chapter 131 counts 6 because of its seven questions only 3006 is deleted.
    QTest::newRow("runs of types, stems, answer letters") << QList<int>() << int(Finished) << 131 << listingOf131() << 6;
    QTest::newRow("true/false answers") << QList<int>() << int(Finished) << 133 << listingOf133() << 4;
    QTest::newRow("answers that name no option") << QList<int>() << int(Finished) << 134 << listingOf134() << 5;
    // An empty chapter leaves one empty paragraph and a count of 0.
    QTest::newRow("chapter without groups") << QList<int>() << int(Finished) << 3 << QStringList{QString()} << 0;
    QTest::newRow("after another chapter") << QList<int>{111} << int(Finished) << 131 << listingOf131() << 6;
    QTest::newRow("after the same chapter") << QList<int>{131} << int(Finished) << 131 << listingOf131() << 6;
    // Chapter 111 is still loading when 131 is asked for; only 131 may show.
    QTest::newRow("asked for while one loads") << QList<int>{111} << int(Loading) << 131 << listingOf131() << 6;
    QTest::newRow("asked for with rows on the way") << QList<int>{111} << int(RowsQueued) << 131 << listingOf131() << 6;
    // Two earlier chapters each have all six rows queued; neither may leak into the final listing.
    QTest::newRow("three asked for, rows on the way") << QList<int>{112, 111} << int(RowsQueued) << 131 << listingOf131()
                                                      << 6;
}

void TestViewReport::listing()
{
    QFETCH(QList<int>, before);
    QFETCH(int, between);
    QFETCH(int, cateId);
    QFETCH(QStringList, paragraphs);
    QFETCH(int, count);
    TempWorkDir dir;
    ViewReport viewer;
    showSkinned(viewer);

    std::unique_ptr<QueuedGroups> queued;
    // The viewer must already listen before QueuedGroups connects, so the viewer's post comes
    // first and each permit means a row is on its way to it.
    if (between == RowsQueued) {
        listEmptyChapter(viewer);
        queued = std::make_unique<QueuedGroups>();
    }
    // Finished waits for each earlier listing to show; RowsQueued waits for all six groups to be
    // sent; Loading asks for the next at once.
    for (int earlier : before) {
        viewer.showChapterQuestions(earlier);
        if (between == Finished)
            waitForListing(viewer);
        // Chapters 111 and 112 hold six groups each.
        if (between == RowsQueued)
            QVERIFY(queued->sent.tryAcquire(6, generousWait));
    }
    viewer.showChapterQuestions(cateId);
    waitForListing(viewer);

    // Expected paragraphs that are themselves newlines are joined and split again, so both sides
    // are compared line by line.
    QCOMPARE(textOf(viewer)->toPlainText().split(QLatin1Char('\n')), paragraphs.join(QLatin1Char('\n')).split(QLatin1Char('\n')));
    QCOMPARE(part<QLabel>(viewer, "label")->text(), QStringLiteral("\t总题：%1题  ").arg(count));
    QCOMPARE(part<QComboBox>(viewer, "fontsizecomboBox")->currentText(), QStringLiteral("12"));
    // verifyWholeText needs text, so the empty chapter skips the size check.
    if (count > 0)
        verifyWholeText(textOf(viewer), [](const QTextCharFormat &c, const QTextBlockFormat &) { return c.fontPointSize() == 12; });
    auto *overlay = viewer.findChild<ViewReport2 *>();
    QVERIFY(overlay && overlay->isVisible());
    // After a listing the cover is as tall as the text, unlike the 15 pixels less after a report.
    QCOMPARE(overlay->height(), textOf(viewer)->height());
}

// The rows queued to a viewer that goes away are its own; the sanitizer
// build's leak check fails the test if any is lost.
void TestViewReport::closedWithRowsOnTheWay()
{
    TempWorkDir dir;
    // Held by a unique_ptr so it can be destroyed while its rows are still on the way.
    auto viewer = std::make_unique<ViewReport>();
    listEmptyChapter(*viewer);
    QueuedGroups queued;
    viewer->showChapterQuestions(111);
    // Waits until all six groups of chapter 111 have been sent, then destroys the viewer with them
    // still queued.
    QVERIFY(queued.sent.tryAcquire(6, generousWait));
    viewer.reset();
    // The stopped listing sends nothing more.
    QCoreApplication::processEvents();
    QCOMPARE(queued.sent.available(), 0);
}

void TestViewReport::listingPlacesImages()
{
    TempWorkDir dir;
    ViewReport viewer;
    viewer.show();
    viewer.showChapterQuestions(111);
    waitForListing(viewer);
    const QString html = textOf(viewer)->toHtml();
    // The bank's image marker becomes an img tag whose source is under the bank's images folder,
    // and the marker text is gone.
    QVERIFY2(html.contains(QStringLiteral("src=\"%1images/img101.png\"").arg(bank.databaseDir())), qPrintable(html));
    QVERIFY(!html.contains(QStringLiteral("[img101.png]")));
    // Groups 102, 103 (two questions), 101, 104 (one left undeleted), 105, 106 (two).
    QCOMPARE(part<QLabel>(viewer, "label")->text(), QStringLiteral("\t总题：8题  "));
    const QString plain = textOf(viewer)->toPlainText();
    // Three option lines in a row, each with two tabs and a bullet.
    QVERIFY(plain.contains(QStringLiteral("\t\t●沙丁胺醇\n\t\t●特布他林\n\t\t●福莫特罗\n")));
}

// Bank text that reads like markup is listed as written; only the bank's own
// pictures become pictures.
void TestViewReport::listingShowsTextAsWritten()
{
    TempWorkDir dir;
    ViewReport viewer;
    viewer.show();
    viewer.showChapterQuestions(132);
    waitForListing(viewer);
    // shownHtml splits the text's HTML into the text as shown and the images it points at.
    const ShownText shown = shownHtml(textOf(viewer)->toHtml());
    // Angle brackets, the ampersand and the br tag from the stem stay literal text; the single
    // newline in the stem becomes a paragraph break.
    const QStringList paragraphs{QStringLiteral("  ") + memo(1), QStringLiteral("a<b>c & 见<br>"),
                                 QStringLiteral("\t(1) 收缩压<90mmHg"),
                                 QStringLiteral("见图<") + QChar(QChar::ObjectReplacementCharacter),
                                 QStringLiteral("\t\t●P<0.05 [../outside.png]"), QStringLiteral("\n")};
    QCOMPARE(shown.text.split(QLatin1Char('\n')), paragraphs.join(QLatin1Char('\n')).split(QLatin1Char('\n')));
    // Only the bank's own picture is loaded as an image.
    QCOMPARE(shown.images, QStringList{QStringLiteral("img50.png")});
}

// Reading a later group fails: none of the chapter shows under a count of
// what came before, and the window says why.
void TestViewReport::failedListingTold()
{
    TempWorkDir dir;
    SqliteClass *store = SqliteClass::instance();
    // Reading the questions of group 303 fails; the groups before it load.
    QCOMPARE(store->execSql(QStringLiteral("ALTER TABLE tQue RENAME TO tQueKept")), 0);
    QCOMPARE(store->execSql(QStringLiteral(
                 "CREATE VIEW tQue AS SELECT queId, cateListId, CASE WHEN cateListId = 303 "
                 "THEN abs(-9223372036854775807 - 1) ELSE queText END AS queText, answer, prompt, IsDel, ord, "
                 "queCode, modTime, userStatus, userAnswer, userTime, userFav, userNote FROM tQueKept")), 0);
    // Captures the log from here on, so the error the store writes can be checked.
    LogCapture log;
    ViewReport viewer;
    viewer.show();
    viewer.showChapterQuestions(131);
    waitForListing(viewer);
    // The real table is restored before the checks, so a failing check cannot leave the view
    // behind for later tests.
    QCOMPARE(store->execSql(QStringLiteral("DROP VIEW tQue")), 0);
    QCOMPARE(store->execSql(QStringLiteral("ALTER TABLE tQueKept RENAME TO tQue")), 0);

    // Groups read before the failure are not shown, and the count label stays empty.
    QVERIFY(textOf(viewer)->toPlainText().isEmpty());
    QVERIFY(part<QLabel>(viewer, "label")->text().isEmpty());
    // The notice shown is the damaged-bank text.
    QCOMPARE(shownNotice(), bankDamagedText());
    QVERIFY2(log.contains(QStringLiteral("[Error:]")) && log.contains(QStringLiteral("integer overflow")),
             qPrintable(log.lines().join(QLatin1Char('\n'))));
}

void TestViewReport::wheelOverTheText()
{
    TempWorkDir dir;
    ViewReport viewer;
    viewer.show();
    QVERIFY(QTest::qWaitForWindowExposed(&viewer));
    QString html;
    // Three hundred paragraphs make the text tall enough for the scroll bar to run past 1000.
    for (int i = 0; i < 300; ++i)
        html += QStringLiteral("<p>第%1段</p>").arg(i);
    viewer.showReportHtml(html);
    QScrollBar *bar = textOf(viewer)->verticalScrollBar();
    QVERIFY(bar->maximum() > 1000);
    bar->setValue(600);

    // A point inside the text, expressed in viewer coordinates, so childAt finds what covers it.
    const QPoint at = textOf(viewer)->mapTo(&viewer, QPoint(100, 100));
    QWidget *under = viewer.childAt(at);
    QVERIFY(under);
    // The widget under the point is the cover or one of its children, so the wheel event is sent
    // to the cover and not to the text.
    QVERIFY(under == viewer.findChild<ViewReport2 *>() || under->parentWidget() == viewer.findChild<ViewReport2 *>());
    const QPoint local = under->mapFrom(&viewer, at);

    // One notch up (120) scrolls up by 120: 600 to 480; two notches down (-240) give 480 + 240 =
    // 720.
    wheel(under, local, QPoint(0, 120));
    QCOMPARE(bar->value(), 480);
    wheel(under, local, QPoint(0, -240));
    QCOMPARE(bar->value(), 720);
    // A sideways wheel leaves the vertical bar where it was.
    wheel(under, local, QPoint(120, 0));
    QCOMPARE(bar->value(), 720);
}

void TestViewReport::drag_data()
{
    QTest::addColumn<bool>("embedded");
    QTest::newRow("window") << false;
    QTest::newRow("in a page") << true;
}

void TestViewReport::drag()
{
    QFETCH(bool, embedded);
    TempWorkDir dir;
    QWidget host;
    host.resize(1100, 760);
    // Embedded, the host owns the viewer; as a window, the scoped pointer deletes it.
    ViewReport *viewer = embedded ? new ViewReport(&host) : new ViewReport;
    QScopedPointer<ViewReport> window(embedded ? nullptr : viewer);
    viewer->setSkinColor(QStringLiteral("80,153,2,255"));
    // Starting at (20, 30) lets the window check compare positions after the drags.
    viewer->move(20, 30);
    (embedded ? static_cast<QWidget *>(&host) : viewer)->show();
    // Waits on the top-level window, which is the host when embedded and the viewer itself
    // otherwise.
    QVERIFY(QTest::qWaitForWindowExposed(viewer->window()));
    viewer->showReportHtml(QStringLiteral("<p>报告</p>"));
    const QPoint start = viewer->pos();

    // On the text cover and on the title: both reach the viewer.
    auto *overlay = viewer->findChild<ViewReport2 *>();
    auto *title = part<QLabel>(*viewer, "label_title");
    // Each drag moves by (30, 20), so two drags move a window by (60, 40); an embedded viewer does
    // not move at all.
    for (QWidget *grip : {static_cast<QWidget *>(overlay), static_cast<QWidget *>(title)})
        dragBy(grip, QPoint(10, 10), QPoint(30, 20));
    QCOMPARE(viewer->pos(), embedded ? start : start + QPoint(60, 40));

    // A double-click on the title maximizes only a window; the embedded viewer stays as it is.
    QTest::mouseDClick(title, Qt::LeftButton);
    QCOMPARE(viewer->isMaximized(), !embedded);
}

QTEST_MAIN(TestViewReport)
#include "tst_viewreport.moc"
