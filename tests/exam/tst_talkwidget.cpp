// The computer-based exam entry: the note by product code, the walk through
// the welcome and login screens and the title choice to the paper type, the
// exam-window flag, and the forms of its screens.
#include "TalkWidget.h"

#include "FixtureBank.h"
#include "MyMessageBox.h"
#include "NewTalkExamCell.h"
#include "NewTalkExamForm.h"
#include "PressKey.h"
#include "QuestionTypeTipDialog.h"
#include "RadioExamForm.h"
#include "SqliteClass.h"
#include "TalkLoginDialog.h"
#include "TalkWelcomeDialog.h"
#include "TempWorkDir.h"
#include "YtRadioExamForm.h"

#include <QApplication>
#include <QScreen>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

#include <memory>

namespace {

// Passphrase handed to openDatabase in Session::open. It is taken from the fixture bank's built-in
// value, so the bank and the store are opened with the same one.
const QString phrase = QString::fromLatin1(FixtureBank::builtinPhrase());

// Holds one test's database: a temporary directory and a fixture bank. Tests call open() before
// building a Page, because what the page shows depends on the configuration that open() writes.
// Tests declare the Page after the Session, so the page is destroyed first.
struct Session
{
    TempWorkDir dir;
    // Declared after dir, so it is destroyed before the directory it lives in.
    FixtureBank bank;

    // code: the product-type code; null removes the key.
    bool open(const QString &code = QStringLiteral("A"))
    {
        // Only a null QString removes the key. An empty but non-null "" takes the UPDATE branch
        // and stores an empty value. So the "empty" and "missing" data rows reach the code by
        // different routes.
        if (code.isNull())
            bank.addSql(QStringLiteral("DELETE FROM sysConfig WHERE key = 'sysTypeGoods'"));
        else
            bank.addSql(QStringLiteral("UPDATE sysConfig SET value = '%1' WHERE key = 'sysTypeGoods'").arg(code));
        // bank.open() applies the queued SQL. On failure its error is logged and false makes the
        // caller's QVERIFY fail.
        if (!bank.open()) {
            qWarning() << bank.error();
            return false;
        }
        SqliteClass *store = SqliteClass::instance();
        // Success means openDatabase, called with mode 0, returns exactly 2, and loadQuestionTypes
        // returns 0. Any other value fails the caller's QVERIFY.
        return store->openDatabase(bank.path(), phrase, 0) == 2 && store->loadQuestionTypes() == 0;
    }
    // Deletes the exam windows and title choices that a test left open, so a later test's
    // visibleTop cannot find them. Message boxes are only hidden. The store singleton is then
    // deleted, together with its exam-window flag and its open database.
    ~Session()
    {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (qobject_cast<NewTalkExamForm *>(w) || qobject_cast<RadioExamForm *>(w))
                delete w;
            else if (qobject_cast<MyMessageBox *>(w))
                w->hide();
        }
        delete SqliteClass::instance();
    }
};

// Collects every visible top-level widget of type T, in QApplication::topLevelWidgets order.
// Hidden dialogs kept for reuse are skipped.
template <typename T>
QList<T *> visibleTops()
{
    QList<T *> found;
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (auto *t = qobject_cast<T *>(w); t && t->isVisible())
            found << t;
    }
    return found;
}

// Returns the first visible match, or nullptr when there is none. With two visible widgets of the
// type, which one is returned follows topLevelWidgets order.
template <typename T>
T *visibleTop()
{
    const QList<T *> all = visibleTops<T>();
    return all.isEmpty() ? nullptr : all.first();
}

// Finds a descendant by object name. It returns null when no widget has that name.
template <typename T>
T *child(QWidget *parent, const char *name)
{
    return parent->findChild<T *>(QLatin1String(name));
}

// Formats a rectangle for failure messages. For example, QRect(10, 20, 300, 40) gives "10,20
// 300x40".
QString describe(const QRect &rect)
{
    return QStringLiteral("%1,%2 %3x%4").arg(rect.x()).arg(rect.y()).arg(rect.width()).arg(rect.height());
}

// Joins the texts of all labels of the first visible MyMessageBox with '|'. It returns an empty
// string when no box is shown. Callers test with contains(), so label order does not matter.
QString messageText()
{
    MyMessageBox *box = visibleTop<MyMessageBox>();
    if (!box)
        return QString();
    QStringList texts;
    for (QLabel *label : box->findChildren<QLabel *>())
        texts << label->text();
    return texts.join(QLatin1Char('|'));
}

// The paper type told by the parts the exam window made for it.
int paperTypeOf(NewTalkExamForm *window)
{
    // Keeps each cell's title up to the first '('. So "多选题(X型题)" becomes "多选题". The resulting
    // list, in findChildren order, is compared as a whole against the three known part sequences.
    QStringList parts;
    for (NewTalkExamCell *cell : window->findChildren<NewTalkExamCell *>())
        parts << child<QLabel>(cell, "label_title")->text().section(QLatin1Char('('), 0, 0);
    // QStringList equality depends on order, so the same parts in another order fall through to -1
    // with a warning.
    if (parts == QStringList{"多选题", "案例分析题"})
        return 0;
    if (parts == QStringList{"单项选择题", "多选题", "案例分析题"})
        return 1;
    if (parts == QStringList{"单项选择题", "配伍题", "案例分析题"})
        return 2;
    qWarning() << parts;
    return -1;
}

// Owns a shown 771x450 TalkWidget for one test. enter() clicks its entry button, which starts
// every walk.
struct Page
{
    std::unique_ptr<TalkWidget> page{new TalkWidget};
    Page()
    {
        page->setSkinColor(QStringLiteral("80,153,2,255"));
        page->resize(771, 450);
        page->show();
    }
    void enter() { QTest::mouseClick(child<QPushButton>(page.get(), "btn_machine"), Qt::LeftButton); }
};

// From the page to the login screen.
TalkLoginDialog *walkToLogin(Page &p)
{
    // Returns nullptr if the welcome screen never appears. Otherwise it returns whatever visible
    // login screen the welcome's login click leaves, which may also be null.
    p.enter();
    TalkWelcomeDialog *welcome = visibleTop<TalkWelcomeDialog>();
    if (!welcome)
        return nullptr;
    QTest::mouseClick(child<QPushButton>(welcome, "btn_login"), Qt::LeftButton);
    return visibleTop<TalkLoginDialog>();
}

} // namespace

// Each test function with a _data partner runs once per row of that table. Each run builds its own
// Session and Page.
class TestTalkWidget : public QObject
{
    Q_OBJECT

private slots:
    void note_data();
    void note();
    void paperType_data();
    void paperType();
    void cancelOpensNothing();
    void walkByKeys_data();
    void walkByKeys();
    void variantChoiceByKeys_data();
    void variantChoiceByKeys();
    void flagAtEntry();
    void flagAtEndOfWalk();
    void welcomeScreen();
    void screensReused();
    void reloginGoesBack();
    void screensFitAShortScreen();
    void forms_data();
    void forms();
    void radioExamFormFlags();
};

// Only the single upper-case codes B, C and D show the note. A, other letters, two letters, lower
// case, an empty value and a missing key all hide it.
void TestTalkWidget::note_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<bool>("shown");
    QTest::newRow("B") << "B" << true;
    QTest::newRow("C") << "C" << true;
    QTest::newRow("D") << "D" << true;
    QTest::newRow("senior A") << "A" << false;
    QTest::newRow("other Z") << "Z" << false;
    QTest::newRow("two letters") << "BC" << false;
    QTest::newRow("lower case") << "b" << false;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("missing") << QString() << false;
}

void TestTalkWidget::note()
{
    QFETCH(QString, code);
    QFETCH(bool, shown);
    Session s;
    QVERIFY(s.open(code));
    Page p;
    QLabel *note = child<QLabel>(p.page.get(), "label_dbtype");
    // The note's text is checked in every row. Only its visibility depends on the code.
    QCOMPARE(note->text(), QStringLiteral("提示：人机对话只供适应考场环境，不做为模拟考试."));
    QCOMPARE(note->isVisible(), shown);
}

// Codes A, H, J, K and L go through the title choice. The title column names the radio button to
// click; with none, the default stays, which radioExamFormFlags shows is radioButton_1. So H with
// radioButton_1 gives type 0 and L with radioButton_2 gives 1. Every other code skips the choice
// and gets type 2.
void TestTalkWidget::paperType_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("title"); // radio button to pick, empty for none
    QTest::addColumn<int>("type");
    QTest::newRow("senior, OK at once") << "A" << "" << 0;
    QTest::newRow("senior, full title") << "H" << "radioButton_1" << 0;
    QTest::newRow("senior, deputy title") << "L" << "radioButton_2" << 1;
    QTest::newRow("note code") << "B" << "" << 2;
    QTest::newRow("other code") << "Z" << "" << 2;
    QTest::newRow("two letters") << "AH" << "" << 2;
    QTest::newRow("empty code") << "" << "" << 2;
    QTest::newRow("missing code") << QString() << "" << 2;
}

void TestTalkWidget::paperType()
{
    QFETCH(QString, code);
    QFETCH(QString, title);
    QFETCH(int, type);
    Session s;
    QVERIFY(s.open(code));
    Page p;
    TalkLoginDialog *login = walkToLogin(p);
    QVERIFY(login);
    QTest::mouseClick(child<QPushButton>(login, "btn_beginmachine"), Qt::LeftButton);
    // Senior means exactly one character from "AHJKL". The length check matters: "AH" and "" both
    // pass contains() but are not senior, as their rows expect.
    const bool senior = code.size() == 1 && QStringLiteral("AHJKL").contains(code);
    if (senior) {
        RadioExamForm *choice = visibleTop<RadioExamForm>();
        QVERIFY(choice);
        QVERIFY(login->isVisible());
        QVERIFY(!visibleTop<NewTalkExamForm>());
        if (!title.isEmpty())
            QTest::mouseClick(child<QRadioButton>(choice, qPrintable(title)), Qt::LeftButton);
        QTest::mouseClick(child<QPushButton>(choice, "pushButton_ok"), Qt::LeftButton);
    } else {
        QVERIFY(!visibleTop<RadioExamForm>());
    }
    NewTalkExamForm *window = visibleTop<NewTalkExamForm>();
    QVERIFY(window);
    QCOMPARE(paperTypeOf(window), type);
    QVERIFY(!login->isVisible());
    QVERIFY(SqliteClass::instance()->isExamWindowOpen());
    // Polls while processing events, for up to 20 seconds. The choice may leave only after later
    // events are handled.
    QTRY_VERIFY_WITH_TIMEOUT(!visibleTop<RadioExamForm>(), 20000);
}

// Two begin clicks open two independent choices. Cancelling one hides the login and opens no exam,
// and it deletes only that choice; the other stays.
void TestTalkWidget::cancelOpensNothing()
{
    Session s;
    QVERIFY(s.open(QStringLiteral("A")));
    Page p;
    TalkLoginDialog *login = walkToLogin(p);
    QVERIFY(login);
    // Two choices open at once; each answers for itself.
    QTest::mouseClick(child<QPushButton>(login, "btn_beginmachine"), Qt::LeftButton);
    QTest::mouseClick(child<QPushButton>(login, "btn_beginmachine"), Qt::LeftButton);
    QCOMPARE(visibleTops<RadioExamForm>().size(), 2);
    // A QPointer is used because the cancelled choice deletes itself on close. The pointer turns
    // null once that happens.
    QPointer<RadioExamForm> choice = visibleTop<RadioExamForm>();
    QTest::mouseClick(child<QPushButton>(choice, "pushButton_cancel"), Qt::LeftButton);
    QVERIFY(!login->isVisible());
    QVERIFY(!visibleTop<NewTalkExamForm>());
    QTRY_VERIFY_WITH_TIMEOUT(choice.isNull(), 20000); // deleted on close
    QCOMPARE(visibleTops<RadioExamForm>().size(), 1);
}

// An empty key list means no title choice is expected, as for non-senior codes. A type of -1 means
// no exam window should open.
void TestTalkWidget::walkByKeys_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("tabTo"); // a title the keys go to first, if any
    QTest::addColumn<QList<int>>("keys"); // in the title choice
    QTest::addColumn<int>("type"); // the paper's, -1 for no exam
    QTest::newRow("other code, Enter begins") << "Z" << "" << QList<int>{} << 2;
    QTest::newRow("senior, Enter takes 确定") << "A" << "" << QList<int>{Qt::Key_Return} << 0;
    // Tab first reaches radioButton_1, then Right moves to the other title. The expected type 1
    // matches the L row of paperType, where radioButton_2 was clicked.
    QTest::newRow("senior, arrow to the deputy title, Enter")
        << "L" << "radioButton_1" << QList<int>{Qt::Key_Right, Qt::Key_Return} << 1;
    QTest::newRow("senior, Esc cancels") << "A" << "" << QList<int>{Qt::Key_Escape} << -1;
    QTest::newRow("senior, Tab to 取消 and Enter") << "A" << "" << QList<int>{Qt::Key_Tab, Qt::Key_Return} << -1;
}

// From the page's entry to the exam with the keyboard alone: Enter logs in,
// Enter begins, and the title choice answers Enter, Esc, Tab and the arrows.
void TestTalkWidget::walkByKeys()
{
    QFETCH(QString, code);
    QFETCH(QString, tabTo);
    QFETCH(QList<int>, keys);
    QFETCH(int, type);
    Session s;
    QVERIFY(s.open(code));
    Page p;
    p.enter();
    TalkWelcomeDialog *welcome = visibleTop<TalkWelcomeDialog>();
    QVERIFY(welcome);
    // Waits until the welcome is the active window before pressing Return, so the key is handled
    // as a user's would be.
    QVERIFY(QTest::qWaitForWindowActive(welcome));
    QTest::keyClick(welcome, Qt::Key_Return);
    QTRY_VERIFY_WITH_TIMEOUT(visibleTop<TalkLoginDialog>(), 20000);
    TalkLoginDialog *login = visibleTop<TalkLoginDialog>();
    // The login is not modal (see welcomeScreen). It is activated explicitly before waiting for
    // it.
    login->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(login));
    QTest::keyClick(login, Qt::Key_Return);
    // The shortcut clicks as the mouse would, a moment later.
    if (!keys.isEmpty()) {
        QTRY_VERIFY_WITH_TIMEOUT(visibleTop<RadioExamForm>(), 20000);
        QPointer<RadioExamForm> choice = visibleTop<RadioExamForm>();
        QVERIFY(QTest::qWaitForWindowActive(choice));
        for (int i = 0; !tabTo.isEmpty() && i < 5 && !child<QRadioButton>(choice, qPrintable(tabTo))->hasFocus(); ++i)
            pressKey(choice, Qt::Key_Tab);
        QVERIFY(tabTo.isEmpty() || child<QRadioButton>(choice, qPrintable(tabTo))->hasFocus());
        for (const int key : keys)
            pressKey(choice, Qt::Key(key));
        // The choice deletes itself whether the keys confirm or cancel. So waiting for the pointer
        // to go null covers both outcomes.
        QTRY_VERIFY_WITH_TIMEOUT(choice.isNull(), 20000);
    }
    // Waits only when an exam is expected. For -1 the window stays null, and the comparison below
    // reads -1 against -1.
    if (type >= 0)
        QTRY_VERIFY_WITH_TIMEOUT(visibleTop<NewTalkExamForm>(), 20000);
    NewTalkExamForm *window = visibleTop<NewTalkExamForm>();
    QCOMPARE(window ? paperTypeOf(window) : -1, type);
    QVERIFY(!login->isVisible());
    // The exam opens with its first part's tip, which keeps the keys of the
    // next walk away until it is closed.
    if (QPointer<QuestionTypeTipDialog> tip = visibleTop<QuestionTypeTipDialog>()) {
        QTest::keyClick(tip, Qt::Key_Escape);
        QTRY_VERIFY_WITH_TIMEOUT(!tip || !tip->isVisible(), 20000);
    }
}

// The answer column is "button,variant" for each emission of sendRadioExam, joined by ';'. Enter
// with nothing chosen emits nothing and leaves label_pro shown. Esc emits "1,0". Tab twice, Space,
// then Enter emits "0,2".
void TestTalkWidget::variantChoiceByKeys_data()
{
    QTest::addColumn<QList<int>>("keys");
    QTest::addColumn<QString>("answer"); // "button,variant", empty for none
    QTest::newRow("Enter with no variant asks for one") << QList<int>{Qt::Key_Return} << "";
    QTest::newRow("Esc cancels") << QList<int>{Qt::Key_Escape} << "1,0";
    QTest::newRow("Tab to 副高级职称, Space, Enter")
        << QList<int>{Qt::Key_Tab, Qt::Key_Tab, Qt::Key_Space, Qt::Key_Return} << "0,2";
}

// The frameless variant choice of the paper page answers the keys as a
// dialog does.
void TestTalkWidget::variantChoiceByKeys()
{
    QFETCH(QList<int>, keys);
    QFETCH(QString, answer);
    // A QPointer is used so the final delete is harmless if the form has already deleted itself.
    // Deleting a null pointer does nothing.
    QPointer<YtRadioExamForm> form = new YtRadioExamForm;
    QStringList answers;
    // The lambda captures answers by reference. Deleting the form at the end breaks the connection
    // before answers goes out of scope.
    connect(form, &YtRadioExamForm::sendRadioExam, this,
            [&answers](int button, int variant) { answers << QStringLiteral("%1,%2").arg(button).arg(variant); });
    form->show();
    QVERIFY(QTest::qWaitForWindowActive(form));
    for (const int key : keys)
        pressKey(form, Qt::Key(key));
    QCOMPARE(answers.join(QLatin1Char(';')), answer);
    if (answer.isEmpty())
        QVERIFY(child<QLabel>(form, "label_pro")->isVisible());
    delete form;
}

// With the flag already set, the entry click shows the message and no welcome. The flag is cleared
// again before the Session ends.
void TestTalkWidget::flagAtEntry()
{
    Session s;
    QVERIFY(s.open());
    Page p;
    SqliteClass::instance()->setExamWindowOpen(true);
    p.enter();
    QCOMPARE(messageText().contains(QStringLiteral("不能同时打开两个考试窗口.")), true);
    QVERIFY(!visibleTop<TalkWelcomeDialog>());
    SqliteClass::instance()->setExamWindowOpen(false);
}

// Code Z skips the title choice. So setting the flag after the login appears tests the check made
// when the exam would open: the login hides, the message shows, and no exam window opens.
void TestTalkWidget::flagAtEndOfWalk()
{
    Session s;
    QVERIFY(s.open(QStringLiteral("Z")));
    Page p;
    TalkLoginDialog *login = walkToLogin(p);
    QVERIFY(login);
    // Another entry opened an exam window meanwhile.
    SqliteClass::instance()->setExamWindowOpen(true);
    QTest::mouseClick(child<QPushButton>(login, "btn_beginmachine"), Qt::LeftButton);
    QVERIFY(!login->isVisible());
    QVERIFY(messageText().contains(QStringLiteral("不能同时打开两个考试窗口.")));
    QVERIFY(!visibleTop<NewTalkExamForm>());
    SqliteClass::instance()->setExamWindowOpen(false);
}

// The welcome is modal and starts with "1001" in an unfocused field. Its login button takes no
// focus, yet Return still leads to the non-modal login screen.
void TestTalkWidget::welcomeScreen()
{
    Session s;
    QVERIFY(s.open());
    Page p;
    p.enter();
    TalkWelcomeDialog *welcome = visibleTop<TalkWelcomeDialog>();
    QVERIFY(welcome);
    QVERIFY(welcome->isModal());
    QCOMPARE(welcome->windowTitle(), QStringLiteral("人机对话欢迎"));
    auto *number = child<QLineEdit>(welcome, "lineEdit");
    QCOMPARE(number->text(), QStringLiteral("1001"));
    QVERIFY(!number->hasFocus());
    QCOMPARE(child<QPushButton>(welcome, "btn_login")->focusPolicy(), Qt::NoFocus);
    QVERIFY(QTest::qWaitForWindowActive(welcome));
    QTest::keyClick(welcome, Qt::Key_Return);
    QTRY_VERIFY_WITH_TIMEOUT(!welcome->isVisible(), 20000);
    TalkLoginDialog *login = visibleTop<TalkLoginDialog>();
    QVERIFY(login);
    QCOMPARE(login->windowTitle(), QStringLiteral("人机对话登录"));
    QVERIFY(!login->isModal());
}

// Closing the login and walking again must return the same login object. Exactly one welcome
// exists among all top-level widgets, hidden ones included.
void TestTalkWidget::screensReused()
{
    Session s;
    QVERIFY(s.open());
    Page p;
    TalkLoginDialog *login = walkToLogin(p);
    QVERIFY(login);
    login->close();
    QVERIFY(!login->isVisible());
    QCOMPARE(walkToLogin(p), login);
    // Keeps the last welcome found; the loop below counts them all.
    const TalkWelcomeDialog *welcome = nullptr;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *d = qobject_cast<TalkWelcomeDialog *>(w))
            welcome = d;
    int welcomes = 0;
    for (QWidget *w : QApplication::topLevelWidgets())
        welcomes += qobject_cast<TalkWelcomeDialog *>(w) ? 1 : 0;
    QCOMPARE(welcomes, 1);
    QVERIFY(welcome);
}

void TestTalkWidget::reloginGoesBack()
{
    Session s;
    QVERIFY(s.open());
    Page p;
    TalkLoginDialog *login = walkToLogin(p);
    QVERIFY(login);
    QTest::mouseClick(child<QPushButton>(login, "btn_relogin"), Qt::LeftButton);
    QVERIFY(!login->isVisible());
    QVERIFY(visibleTop<TalkWelcomeDialog>());
    QVERIFY(!visibleTop<NewTalkExamForm>());
}

// On a screen 720 high (as 2560 x 1440 at twice the size), shorter and
// narrower than the screens' design with a title bar, each screen fits the
// available area without being maximised, its content centred in it.
void TestTalkWidget::screensFitAShortScreen()
{
    // The test relies on the primary screen's available area being exactly 960x720. On any other
    // screen it fails here.
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    QCOMPARE(area.size(), QSize(960, 720));
    Session s;
    QVERIFY(s.open());
    Page p;
    p.enter();
    TalkWelcomeDialog *welcome = visibleTop<TalkWelcomeDialog>();
    QVERIFY(welcome);
    const auto fits = [&area](QDialog *screen) {
        QVERIFY(QTest::qWaitForWindowExposed(screen));
        QVERIFY(!screen->isMaximized());
        QVERIFY2(area.contains(screen->frameGeometry()), qPrintable(describe(screen->frameGeometry())));
        const QRect content = child<QWidget>(screen, "container")->geometry();
        QVERIFY2(screen->rect().contains(content), qPrintable(describe(content)));
        const QPoint offCentre = content.center() - screen->rect().center();
        QVERIFY2(offCentre.manhattanLength() <= 1, qPrintable(describe(content)));
    };
    fits(welcome);
    if (QTest::currentTestFailed())
        return;
    QTest::mouseClick(child<QPushButton>(welcome, "btn_login"), Qt::LeftButton);
    TalkLoginDialog *login = visibleTop<TalkLoginDialog>();
    QVERIFY(login);
    fits(login);
}

// The window column picks the top-level window. An invalid QSize() skips the size check, and -1
// skips the focus check. The text is compared only for buttons and labels, so an empty text
// expects an empty caption.
void TestTalkWidget::forms_data()
{
    QTest::addColumn<QString>("window"); // welcome, login, choice, page
    QTest::addColumn<QString>("object");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("focus"); // -1 not checked
    QTest::addColumn<QString>("text");
    QTest::newRow("page button") << "page" << "btn_machine" << QSize() << int(Qt::NoFocus) << "进入人机对话";
    QTest::newRow("login panel") << "welcome" << "verticalWidget" << QSize(674, 156) << -1 << "";
    QTest::newRow("seat picture") << "welcome" << "verticalWidget_2" << QSize(403, 254) << -1 << "";
    QTest::newRow("check picture") << "welcome" << "verticalWidget_3" << QSize(265, 254) << -1 << "";
    QTest::newRow("login button") << "welcome" << "btn_login" << QSize(101, 31) << int(Qt::NoFocus) << "登录";
    QTest::newRow("welcome heading") << "welcome" << "label_name" << QSize(390, 57) << -1 << "卫生专业技术资格考试";
    QTest::newRow("instructions") << "login" << "verticalWidget_2" << QSize(314, 278) << -1 << "";
    QTest::newRow("seat picture 2") << "login" << "verticalWidget_3" << QSize(314, 206) << -1 << "";
    QTest::newRow("details card") << "login" << "verticalWidget_4" << QSize(480, 490) << -1 << "";
    QTest::newRow("relogin") << "login" << "btn_relogin" << QSize(141, 58) << int(Qt::NoFocus) << "";
    QTest::newRow("begin") << "login" << "btn_beginmachine" << QSize(141, 58) << int(Qt::NoFocus) << "";
    QTest::newRow("full title") << "choice" << "radioButton_1" << QSize() << -1 << "正高级职称";
    QTest::newRow("deputy title") << "choice" << "radioButton_2" << QSize() << -1 << "副高级职称";
    QTest::newRow("ok") << "choice" << "pushButton_ok" << QSize() << -1 << "确定";
    QTest::newRow("cancel") << "choice" << "pushButton_cancel" << QSize() << -1 << "取消";
    QTest::newRow("question") << "choice" << "label" << QSize() << -1 << "请选择职称：";
}

void TestTalkWidget::forms()
{
    QFETCH(QString, window);
    QFETCH(QString, object);
    QFETCH(QSize, size);
    QFETCH(int, focus);
    QFETCH(QString, text);
    Session s;
    QVERIFY(s.open());
    // All four windows are built in every row, though only one is shown. That is why the sizes and
    // the choice's title below can be checked each time. The choice is made on the heap because it
    // deletes itself on close, and it is freed at the end.
    TalkWelcomeDialog welcome;
    TalkLoginDialog login;
    RadioExamForm *choice = new RadioExamForm;
    TalkWidget page;
    // Any window value other than welcome, login or choice selects the page.
    QWidget *top = window == QLatin1String("welcome") ? static_cast<QWidget *>(&welcome)
                   : window == QLatin1String("login") ? static_cast<QWidget *>(&login)
                   : window == QLatin1String("choice") ? static_cast<QWidget *>(choice)
                                                       : static_cast<QWidget *>(&page);
    top->show();
    QCOMPARE(welcome.size(), QSize(1000, 700));
    QCOMPARE(login.size(), QSize(1000, 700));
    QCOMPARE(choice->size(), QSize(377, 190));
    QCOMPARE(choice->windowTitle(), QStringLiteral("选择职称"));
    auto *w = top->findChild<QWidget *>(object);
    QVERIFY(w);
    if (size.isValid())
        QCOMPARE(w->size(), size);
    if (focus != -1)
        QCOMPARE(int(w->focusPolicy()), focus);
    // QAbstractButton covers both push and radio buttons. Container widgets such as verticalWidget
    // match neither cast and skip the text check.
    if (auto *button = qobject_cast<QAbstractButton *>(w))
        QCOMPARE(button->text(), text);
    else if (auto *label = qobject_cast<QLabel *>(w))
        QCOMPARE(label->text(), text);
    delete choice;
}

void TestTalkWidget::radioExamFormFlags()
{
    RadioExamForm form;
    QVERIFY(form.testAttribute(Qt::WA_DeleteOnClose));
    QVERIFY(form.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    QCOMPARE(form.windowType(), Qt::Dialog);
    QVERIFY(!form.windowFlags().testFlag(Qt::FramelessWindowHint));
    // Delete-on-close is turned off because the form lives on the stack, so a close would not
    // delete it a second time.
    form.setAttribute(Qt::WA_DeleteOnClose, false); // on the stack here
    // radioButton_1 is checked by default, which is what the paperType rows without a title click
    // rely on.
    QVERIFY(form.findChild<QRadioButton *>(QStringLiteral("radioButton_1"))->isChecked());
}

QTEST_MAIN(TestTalkWidget)
#include "tst_talkwidget.moc"
