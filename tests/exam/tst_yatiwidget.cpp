// The prediction papers page: the variant asked once, papers listed by it,
// and a paper opened as an exam.
#include "YaTiCell.h"
#include "YaTiWidget.h"
#include "YtRadioExamForm.h"

#include "BankDamagedNotice.h"
#include "ChoiceDialog.h"
#include "ConfigIni.h"
#include "FixtureBank.h"
#include "MyMessageBox.h"
#include "NewTalkExamCell.h"
#include "NewTalkExamForm.h"
#include "ProductCodes.h"
#include "Resources.h"
#include "ShownNotice.h"
#include "ShownText.h"
#include "SqliteClass.h"
#include "TempWorkDir.h"
#include "WaitingForm.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QRadioButton>
#include <QTableWidget>
#include <QtTest>

#include <memory>

namespace {

// The passphrase of the fixture bank, passed to openDatabase on every init.
const QString phrase = QString::fromLatin1(FixtureBank::builtinPhrase());
const QString skin = QStringLiteral("12,34,56,255");
// Slot 0 is left empty so that each paper name sits at its own number, 1 to 3.
const QString paperNames[] = {QString(), QStringLiteral("预测试卷一"), QStringLiteral("预测试卷二"), QStringLiteral("预测试卷三")};

// The store is one shared instance across all tests, which is why init and cleanup reset its
// exam-window flag and open and close its database each time.
SqliteClass *store()
{
    return SqliteClass::instance();
}

// Finds a child by object name. The result is null when no child of that type has the name.
template <typename T>
T *part(const QWidget &widget, const char *name)
{
    return widget.findChild<T *>(QString::fromLatin1(name));
}

QTableWidget *table(const QWidget &page)
{
    return part<QTableWidget>(page, "tableWidget");
}

// Gives null when row 0 of that column holds no YaTiCell, for example an empty row.
YaTiCell *cell(const QWidget &page, int row)
{
    return qobject_cast<YaTiCell *>(table(page)->cellWidget(row, 0));
}

// Reads the label_text of every row's cell in row order, so the comparisons below also check the
// order of the papers.
QStringList listed(const QWidget &page)
{
    QStringList names;
    for (int row = 0; row < table(page)->rowCount(); ++row)
        names << part<QLabel>(*cell(page, row), "label_text")->text();
    return names;
}

// Only visible top-level windows of type T count. A choice form that has closed, and so been
// deleted, drops out.
template <typename T>
QList<T *> shown()
{
    QList<T *> found;
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (auto *window = qobject_cast<T *>(widget); window && window->isVisible())
            found << window;
    return found;
}

void click(QWidget *widget, const char *name)
{
    QTest::mouseClick(widget->findChild<QAbstractButton *>(QString::fromLatin1(name)), Qt::LeftButton);
}

// Sorted so that two windows compare equal whatever order their sections were built in.
QStringList cardTitles(QWidget *window)
{
    QStringList found;
    for (NewTalkExamCell *section : window->findChildren<NewTalkExamCell *>())
        found << section->findChild<QLabel *>(QStringLiteral("label_title"))->text();
    found.sort();
    return found;
}

// An exam window counts as loaded once its WaitingForm exists and is hidden. A window without any
// overlay is never loaded.
bool loaded(QWidget *window)
{
    auto *overlay = window->findChild<WaitingForm *>();
    return overlay && overlay->isHidden();
}

} // namespace

class TestYaTiWidget : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { initResources(); }
    void init();
    void cleanup();

    void variantTable_data();
    void variantTable();
    void paperNameAsWritten_data();
    void paperNameAsWritten();
    void choiceWindow();
    void choiceWindowOverMainWindow();
    void choiceConfirmed();
    void choiceDismissedOrCancelled_data();
    void choiceDismissedOrCancelled();
    void olderChoiceWindowAnswersLate();
    void opensPaper_data();
    void opensPaper();
    void secondExamWindowRefused_data();
    void secondExamWindowRefused();
    void failedQueryTold_data();
    void failedQueryTold();

private:
    void visit();

    std::unique_ptr<TempWorkDir> workDir;
    std::unique_ptr<FixtureBank> bank;
    std::unique_ptr<YaTiWidget> page;
};

// Each test gets a fresh work directory, bank and page, so an IsChoose written in one test is
// absent in the next. openDatabase is expected to report 2 and loadQuestionTypes 0 on the fixture
// bank.
void TestYaTiWidget::init()
{
    workDir = std::make_unique<TempWorkDir>();
    bank = std::make_unique<FixtureBank>();
    QVERIFY2(bank->open(), qPrintable(bank->error()));
    QCOMPARE(store()->openDatabase(bank->path(), phrase, 0), 2);
    QCOMPARE(store()->loadQuestionTypes(), 0);
    store()->setExamWindowOpen(false);
    page = std::make_unique<YaTiWidget>();
    page->resize(778, 450);
    page->show();
}

// The page goes first. The choice forms, confirmation dialogs and exam windows opened by a test
// are top-level windows the page does not delete, so they are deleted here. The database is closed
// before the bank file is dropped.
void TestYaTiWidget::cleanup()
{
    page.reset();
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (qobject_cast<YtRadioExamForm *>(widget) || qobject_cast<ChoiceDialog *>(widget)
            || qobject_cast<NewTalkExamForm *>(widget))
            delete widget;
    store()->setExamWindowOpen(false);
    store()->closeDatabase();
    bank.reset();
    workDir.reset();
}

// What the main window does at every visit.
void TestYaTiWidget::visit()
{
    // The skin colour is set before initPage, because a choice form opened by initPage takes its
    // OK button style from it.
    page->setSkinColor(skin);
    page->initPage();
}

// Five IsChoose values times three product codes make 15 rows. Only the variant code filters:
// IsChoose 1 lists papers 1 and 3, IsChoose 2 lists paper 2, and any other stored value lists
// none. The form asks only when the key is absent or 0. Any other code, or none, lists all three
// papers in the order 2, 1, 3 and never asks.
void TestYaTiWidget::variantTable_data()
{
    QTest::addColumn<QString>("code");     // empty: no sysTypeGoods row
    QTest::addColumn<QString>("isChoose"); // empty: key absent
    QTest::addColumn<QStringList>("papers");
    QTest::addColumn<bool>("asks");

    const QString variantCode = ProductCodes::predictionVariantCode();
    const QStringList every{paperNames[2], paperNames[1], paperNames[3]};
    const QStringList senior{paperNames[1], paperNames[3]};
    for (const QString &isChoose : {QString(), QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("5")}) {
        const QString tag = isChoose.isEmpty() ? QStringLiteral("absent") : isChoose;
        QStringList own;
        if (isChoose == QLatin1String("1"))
            own = senior;
        else if (isChoose == QLatin1String("2"))
            own = QStringList{paperNames[2]};
        const bool asks = isChoose.isEmpty() || isChoose == QLatin1String("0");
        QTest::newRow(qPrintable(QStringLiteral("variant product, IsChoose %1").arg(tag))) << variantCode << isChoose << own << asks;
        QTest::newRow(qPrintable(QStringLiteral("other product, IsChoose %1").arg(tag))) << "Z" << isChoose << every << false;
        QTest::newRow(qPrintable(QStringLiteral("no code, IsChoose %1").arg(tag))) << QString() << isChoose << every << false;
    }
}

void TestYaTiWidget::variantTable()
{
    QFETCH(QString, code);
    QFETCH(QString, isChoose);
    QFETCH(QStringList, papers);
    QFETCH(bool, asks);

    // No code means the sysTypeGoods row is deleted outright rather than written empty.
    if (code.isEmpty())
        QVERIFY(bank->exec(QStringLiteral("DELETE FROM sysConfig WHERE key = 'sysTypeGoods'")));
    else
        QCOMPARE(store()->updateSysConfig(QStringLiteral("sysTypeGoods"), code), 0);
    // An empty value leaves the key unwritten, and the fresh work directory from init holds no
    // earlier value.
    if (!isChoose.isEmpty())
        ConfigIni::write(QStringLiteral("AppModel/IsChoose"), isChoose.toInt());
    visit();
    QCOMPARE(listed(*page), papers);
    QCOMPARE(shown<YtRadioExamForm>().size(), asks ? 1 : 0);
    // Every row is 50 px high whatever was listed.
    for (int row = 0; row < table(*page)->rowCount(); ++row)
        QCOMPARE(table(*page)->rowHeight(row), 50);
}

void TestYaTiWidget::paperNameAsWritten_data()
{
    addMarkupNameRows();
}

void TestYaTiWidget::paperNameAsWritten()
{
    QFETCH(QString, name);
    // The name from the markup rows goes into paper 1, and cell 1 must then show it exactly as
    // written.
    QVERIFY(bank->exec(QStringLiteral("UPDATE ytCate SET cateName = '%1' WHERE cateId = 1").arg(name)));
    QCOMPARE(store()->updateSysConfig(QStringLiteral("sysTypeGoods"), QStringLiteral("Z")), 0);
    visit();
    QCOMPARE(table(*page)->rowCount(), 3);
    QCOMPARE(shownLabel(part<QLabel>(*cell(*page, 1), "label_text")).text, name);
}

// A fresh choice form is frameless, stays on top, is translucent and deletes itself on close. Its
// hint is hidden, neither option is checked, and OK carries the skin colour.
void TestYaTiWidget::choiceWindow()
{
    visit();
    const QList<YtRadioExamForm *> forms = shown<YtRadioExamForm>();
    QCOMPARE(forms.size(), 1);
    YtRadioExamForm *form = forms.first();
    QVERIFY(form->windowFlags() & Qt::FramelessWindowHint);
    QVERIFY(form->windowFlags() & Qt::WindowStaysOnTopHint);
    QVERIFY(form->testAttribute(Qt::WA_TranslucentBackground));
    QVERIFY(form->testAttribute(Qt::WA_DeleteOnClose));
    auto *hint = part<QLabel>(*form, "label_pro");
    QVERIFY(hint->isHidden());
    QVERIFY(!part<QRadioButton>(*form, "radioButton_1")->isChecked());
    QVERIFY(!part<QRadioButton>(*form, "radioButton_2")->isChecked());
    QVERIFY(part<QPushButton>(*form, "pushButton_ok")->styleSheet().contains(QStringLiteral("rgb(%1)").arg(skin)));

    // OK with nothing chosen keeps the form open and shows the hint. Picking an option hides the
    // hint again.
    click(form, "pushButton_ok");
    QVERIFY(form->isVisible());
    QVERIFY(hint->isVisible());
    QCOMPARE(hint->text(), QStringLiteral("提示：请选择考试的类别"));
    click(form, "radioButton_1");
    QVERIFY(hint->isHidden());
}

void TestYaTiWidget::choiceWindowOverMainWindow()
{
    // The page in a main window away from the screen's corner (the test
    // screen is 800 x 600).
    QWidget mainWindow;
    // The page sits inside a main window placed away from the screen corner, so centring on the
    // screen and centring on the main window give different points.
    mainWindow.setGeometry(60, 40, 700, 520);
    page->setParent(&mainWindow);
    // Declared after mainWindow, so it runs first and takes the page back. Otherwise the main
    // window's destructor would delete the page that the unique_ptr still owns.
    const auto giveBack = qScopeGuard([this] { page->setParent(nullptr); });
    page->setGeometry(160, 60, 540, 460);
    mainWindow.show();
    QVERIFY(QTest::qWaitForWindowExposed(&mainWindow));
    visit();
    const QList<YtRadioExamForm *> forms = shown<YtRadioExamForm>();
    QCOMPARE(forms.size(), 1);
    YtRadioExamForm *form = forms.first();
    // Still a window of its own, leaving the main window usable.
    QVERIFY(form->isWindow());
    QVERIFY(!form->parentWidget());
    QCOMPARE(form->windowModality(), Qt::NonModal);
    QCOMPARE(form->frameGeometry().center(), mainWindow.frameGeometry().center());
    QVERIFY(mainWindow.frameGeometry().contains(form->frameGeometry()));
}

void TestYaTiWidget::choiceConfirmed()
{
    visit();
    // A QPointer turns null once the form deletes itself on close, which is what the timed wait
    // below watches for.
    QPointer<YtRadioExamForm> form = shown<YtRadioExamForm>().value(0);
    QVERIFY(form);
    click(form, "radioButton_2");
    click(form, "pushButton_ok");
    QTRY_VERIFY_WITH_TIMEOUT(form.isNull(), 20000);
    const QList<ChoiceDialog *> dialogs = shown<ChoiceDialog>();
    QCOMPARE(dialogs.size(), 1);
    QCOMPARE(part<QLabel>(*dialogs.first(), "label_message") ? part<QLabel>(*dialogs.first(), "label_message")->text()
                                                            : QString(),
             QStringLiteral("您选择的是[副高级职称]请再次确认,一旦确认不可更改."));
    // Nothing is stored until the confirmation is saved. Saving stores 2 and lists only paper 2.
    QVERIFY(ConfigIni::readText(QStringLiteral("AppModel/IsChoose")).isEmpty());
    click(dialogs.first(), "pushButton_save");
    QCOMPARE(ConfigIni::readText(QStringLiteral("AppModel/IsChoose")), QStringLiteral("2"));
    QCOMPARE(listed(*page), QStringList{paperNames[2]});
    QCOMPARE(part<QPushButton>(*cell(*page, 0), "pushButton_startquestion")->text(), QStringLiteral("试卷入口"));

    // Asked once: the next visit lists at once.
    visit();
    QCOMPARE(shown<YtRadioExamForm>().size(), 0);
    QCOMPARE(listed(*page), QStringList{paperNames[2]});
}

void TestYaTiWidget::choiceDismissedOrCancelled_data()
{
    QTest::addColumn<bool>("cancel");
    QTest::newRow("confirmation dismissed") << false;
    QTest::newRow("choice cancelled") << true;
}

// Cancelling the form opens no confirmation. Dismissing the confirmation with pushButton_save_2
// stores nothing either. Both leave the table empty, so the next visit asks again.
void TestYaTiWidget::choiceDismissedOrCancelled()
{
    QFETCH(bool, cancel);
    visit();
    QPointer<YtRadioExamForm> form = shown<YtRadioExamForm>().value(0);
    QVERIFY(form);
    if (cancel) {
        click(form, "pushButton_cancel");
        QTRY_VERIFY_WITH_TIMEOUT(form.isNull(), 20000);
        QCOMPARE(shown<ChoiceDialog>().size(), 0);
    } else {
        click(form, "radioButton_1");
        click(form, "pushButton_ok");
        QTRY_VERIFY_WITH_TIMEOUT(form.isNull(), 20000);
        QCOMPARE(shown<ChoiceDialog>().size(), 1);
        click(shown<ChoiceDialog>().first(), "pushButton_save_2");
    }
    QCOMPARE(table(*page)->rowCount(), 0);
    QVERIFY(ConfigIni::readText(QStringLiteral("AppModel/IsChoose")).isEmpty());
    visit();
    QCOMPARE(shown<YtRadioExamForm>().size(), 1);
}

// Two visits give two forms. The newer is answered and closes. The older must still work and close
// only itself, leaving one confirmation dialog from each form, two in all.
void TestYaTiWidget::olderChoiceWindowAnswersLate()
{
    visit();
    QPointer<YtRadioExamForm> older = shown<YtRadioExamForm>().value(0);
    visit();
    QCOMPARE(shown<YtRadioExamForm>().size(), 2);
    QPointer<YtRadioExamForm> newer;
    for (YtRadioExamForm *form : shown<YtRadioExamForm>())
        if (form != older)
            newer = form;
    QVERIFY(older && newer);
    click(newer, "radioButton_1");
    click(newer, "pushButton_ok");
    QTRY_VERIFY_WITH_TIMEOUT(newer.isNull(), 20000);
    // The newer window is gone: answering the older one must close only itself.
    click(older, "radioButton_2");
    click(older, "pushButton_ok");
    QTRY_VERIFY_WITH_TIMEOUT(older.isNull(), 20000);
    const QList<ChoiceDialog *> dialogs = shown<ChoiceDialog>();
    QCOMPARE(dialogs.size(), 2);
}

void TestYaTiWidget::opensPaper_data()
{
    QTest::addColumn<bool>("byButton");
    QTest::newRow("row button") << true;
    QTest::newRow("activated row") << false;
}

// Row 1 is opened either through its button or by emitting the table's activated signal directly.
// Both must open one exam window and set the store's exam-window flag. The wait for loading allows
// up to 60 seconds.
void TestYaTiWidget::opensPaper()
{
    QFETCH(bool, byButton);
    QCOMPARE(store()->updateSysConfig(QStringLiteral("sysTypeGoods"), QStringLiteral("Z")), 0);
    visit();
    QCOMPARE(listed(*page).value(1), paperNames[1]);
    if (byButton)
        QTest::mouseClick(part<QPushButton>(*cell(*page, 1), "pushButton_startquestion"), Qt::LeftButton);
    else
        emit table(*page)->activated(table(*page)->model()->index(1, 0));
    const QList<NewTalkExamForm *> windows = shown<NewTalkExamForm>();
    QCOMPARE(windows.size(), 1);
    QPointer<NewTalkExamForm> window = windows.first();
    QVERIFY(store()->isExamWindowOpen());
    QCOMPARE(window->windowTitle(), QStringLiteral("押题版"));
    QTRY_VERIFY_WITH_TIMEOUT(loaded(window), 60000);

    const QStringList opened = cardTitles(window);
    // The first window is deleted before the reference opens, so only one exam window exists at a
    // time.
    delete window;

    // The same paper opened directly gives the same card; one exam window at a time.
    QPointer<NewTalkExamForm> reference = new NewTalkExamForm;
    reference->show();
    // Opens paper 1 straight on a new window. Its card titles must match those opened from the
    // page, and they must not be empty.
    reference->startPredictionPaper(1, 2);
    QTRY_VERIFY_WITH_TIMEOUT(loaded(reference), 60000);
    QVERIFY(!opened.isEmpty());
    QCOMPARE(opened, cardTitles(reference));
    delete reference;
}

void TestYaTiWidget::secondExamWindowRefused_data()
{
    QTest::addColumn<bool>("byButton");
    QTest::addColumn<QString>("message");
    // The message depends on the path taken: the row button ends with a full stop, and the
    // activated row ends with an exclamation mark.
    QTest::newRow("row button") << true << QStringLiteral("不能同时打开两个考试窗口.");
    QTest::newRow("activated row") << false << QStringLiteral("不能同时打开两个考试窗口!");
}

void TestYaTiWidget::secondExamWindowRefused()
{
    QFETCH(bool, byButton);
    QFETCH(QString, message);
    QCOMPARE(store()->updateSysConfig(QStringLiteral("sysTypeGoods"), QStringLiteral("Z")), 0);
    visit();
    // Raising the flag by hand stands for an exam window already open, so no second window may
    // appear.
    store()->setExamWindowOpen(true);
    if (byButton)
        QTest::mouseClick(part<QPushButton>(*cell(*page, 0), "pushButton_startquestion"), Qt::LeftButton);
    else
        emit table(*page)->activated(table(*page)->model()->index(0, 0));
    QCOMPARE(shown<NewTalkExamForm>().size(), 0);
    const QList<MyMessageBox *> boxes = shown<MyMessageBox>();
    QCOMPARE(boxes.size(), 1);
    QStringList texts;
    // Every label in the box is searched for the message, and the failure output joins all the
    // texts with '|'.
    for (QLabel *label : boxes.first()->findChildren<QLabel *>())
        texts << label->text();
    QVERIFY2(texts.contains(message), qPrintable(texts.join('|')));
}

void TestYaTiWidget::failedQueryTold_data()
{
    // Dropping the papers table or the config table each makes the second visit's query fail.
    QTest::addColumn<QString>("table"); // dropped before the second visit
    QTest::newRow("papers") << "ytCate";
    QTest::newRow("subject code") << "sysConfig";
}

// A visit that cannot read the papers: no list from before, and the page
// says why.
void TestYaTiWidget::failedQueryTold()
{
    QFETCH(QString, table);
    QCOMPARE(store()->updateSysConfig(QStringLiteral("sysTypeGoods"), QStringLiteral("Z")), 0);
    visit();
    // The local QString named table hides the helper function, so the helper is reached through
    // the global scope.
    QCOMPARE(::table(*page)->rowCount(), 3);
    QVERIFY(bank->exec(QStringLiteral("DROP TABLE %1").arg(table)));
    visit();
    // The three rows from the first visit must be gone, and the damaged-bank notice must be shown.
    // No exam window opens and the flag stays down.
    QCOMPARE(::table(*page)->rowCount(), 0);
    QCOMPARE(shownNotice(), bankDamagedText());
    QCOMPARE(shown<NewTalkExamForm>().size(), 0);
    QVERIFY(!store()->isExamWindowOpen());
}

QTEST_MAIN(TestYaTiWidget)
#include "tst_yatiwidget.moc"
