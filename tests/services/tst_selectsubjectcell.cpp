// The subject row: its two states, the main button, the guarded delete and
// its skin.
#include "ChoiceDialog.h"
#include "DialogAnswerer.h"
#include "FixtureBank.h"
#include "PublicData.h"
#include "Resources.h"
#include "SelectSubjectCell.h"
#include "ShownText.h"
#include "SqliteClass.h"
#include "TempWorkDir.h"

#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QtTest>

#include <memory>

namespace {

// Relative path, so it resolves against the current directory; init creates it before the row is
// built, which lets the row be given a directory that really exists.
const QString subjectDir = QStringLiteral("data/installnew_abc");
// The row only carries this address: the tests expect it back unchanged from packageAddress and as
// the second argument of sendLocalSubject when the row is not installed.
const QString address = QStringLiteral("http://127.0.0.1:1/pkg/installnew_abc.zip");

// findChild searches all descendants by object name and yields nullptr when none matches; callers
// use the result directly.
QPushButton *button(QWidget *row, const char *name)
{
    return row->findChild<QPushButton *>(QLatin1String(name));
}

// Assumes the row has a QLabel named label_text.
QString labelText(QWidget *row)
{
    return row->findChild<QLabel *>(QStringLiteral("label_text"))->text();
}

// The confirmation that is on screen now, if any.
ChoiceDialog *shownConfirmation()
{
    // Only visible windows count, so a ChoiceDialog that was closed but not yet deleted is not
    // returned; the first visible one found wins.
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *choice = qobject_cast<ChoiceDialog *>(w); choice && choice->isVisible())
            return choice;
    return nullptr;
}

// Delivers pending deleteLater requests now, so objects closed with delete-on-close or deleteLater
// are gone before a QPointer is checked or the next test starts.
void flushDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

// Every test function gets a fresh working directory and a fresh shown row from init, and cleanup
// tears both down again.
class TestSelectSubjectCell : public QObject
{
    Q_OBJECT

private slots:
    // Runs once, before the first test function and before any row is built.
    void initTestCase() { initResources(); }
    void init();
    void cleanup();

    void states_data();
    void states();
    void searchLabel();
    void nameAsWritten_data();
    void nameAsWritten();
    void downloadButton();
    void studyButtonLeavesTheSettingToTheDialog();
    void openSubjectIsNotDeleted_data();
    void openSubjectIsNotDeleted();
    void openBankIsNotDeleted();
    void otherSubjectIsAskedFor_data();
    void otherSubjectIsAskedFor();
    void eachPressAsksAgain();
    void rowGoneClosesItsQuestion();
    void skin_data();
    void skin();

private:
    // Declared before row, but cleanup releases them explicitly in the opposite order.
    std::unique_ptr<TempWorkDir> workDir;
    std::unique_ptr<SelectSubjectCell> row;
};

// The directory is created first and the row is then built for it as installed; the row is shown
// so that isVisible on its buttons reflects its own state, since children of a hidden window never
// report visible.
void TestSelectSubjectCell::init()
{
    workDir = std::make_unique<TempWorkDir>();
    QVERIFY(QDir().mkpath(subjectDir));
    row = std::make_unique<SelectSubjectCell>();
    row->setData(subjectDir, QStringLiteral("病理学"), address, true);
    row->show();
}

// The row goes first and deferred deletes are flushed, so any dialog it left behind is gone before
// the working directory it may refer to is removed.
void TestSelectSubjectCell::cleanup()
{
    row.reset();
    flushDeletes();
    workDir.reset();
}

// Each row gives the installed flag and the main button's expected caption and tooltip for that
// state.
void TestSelectSubjectCell::states_data()
{
    QTest::addColumn<bool>("installed");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("tip");
    QTest::newRow("installed") << true << "学习" << "学习科目";
    QTest::newRow("not installed") << false << "下载" << "下载科目";
}

void TestSelectSubjectCell::states()
{
    QFETCH(bool, installed);
    QFETCH(QString, text);
    QFETCH(QString, tip);
    // Each state also after the other one, as a deletion turns a row around.
    for (bool before : {true, false}) {
        row->setData(subjectDir, QStringLiteral("内科学"), address, before);
        row->setData(subjectDir, QStringLiteral("外科学"), address, installed);
        QCOMPARE(labelText(row.get()), QStringLiteral("外科学"));
        QCOMPARE(button(row.get(), "pushButton_save")->text(), text);
        QCOMPARE(button(row.get(), "pushButton_save")->toolTip(), tip);
        // The row is shown, so isVisible here equals "not hidden".
        QCOMPARE(button(row.get(), "pushButton_deletesubject")->isVisible(), installed);
        QCOMPARE(button(row.get(), "pushButton_deletesubject")->text(), QStringLiteral("删除"));
        QCOMPARE(button(row.get(), "pushButton_deletesubject")->toolTip(), QStringLiteral("删除科目"));
        QCOMPARE(row->isInstalled(), installed);
        QCOMPARE(row->directory(), subjectDir);
        QCOMPARE(row->packageAddress(), address);
        // SubName holds the plain name passed to setData.
        QCOMPARE(row->SubName, QStringLiteral("外科学"));
    }
}

// setLabelText takes the whole "group->sub-group->name" path: the label shows it all, while
// SubName keeps only the final segment, here 病理学.
void TestSelectSubjectCell::searchLabel()
{
    row->setLabelText(QStringLiteral("医师资格->临床执业医师->病理学"));
    QCOMPARE(labelText(row.get()), QStringLiteral("医师资格->临床执业医师->病理学"));
    QCOMPARE(row->SubName, QStringLiteral("病理学"));
}

void TestSelectSubjectCell::nameAsWritten_data()
{
    // The rows come from a shared helper and supply the name column fetched below.
    addMarkupNameRows();
}

void TestSelectSubjectCell::nameAsWritten()
{
    QFETCH(QString, name);
    row->setData(subjectDir, name, address, false);
    // The label's shown text must match the raw name character for character.
    QCOMPARE(shownLabel(row->findChild<QLabel *>(QStringLiteral("label_text"))).text, name);
}

// Pressing on a row that is not installed emits sendLocalSubject(false, address) and switches the
// caption to 正在下载.
void TestSelectSubjectCell::downloadButton()
{
    row->setData(subjectDir, QStringLiteral("病理学"), address, false);
    QSignalSpy local(row.get(), &SelectSubjectCell::sendLocalSubject);
    QTest::mouseClick(button(row.get(), "pushButton_save"), Qt::LeftButton);
    QCOMPARE(local.count(), 1);
    QCOMPARE(local.at(0).at(0).toBool(), false);
    QCOMPARE(local.at(0).at(1).toString(), address);
    QCOMPARE(button(row.get(), "pushButton_save")->text(), QStringLiteral("正在下载"));
    // A download request leaves the subject setting untouched.
    QCOMPARE(PublicData::value(QStringLiteral("Data/DBPath")), QString());
}

// An installed row emits sendLocalSubject(true, directory), with the directory rather than the
// address, and keeps its 学习 caption.
void TestSelectSubjectCell::studyButtonLeavesTheSettingToTheDialog()
{
    // Preset to another path so that any write by the row would show.
    PublicData::setValue(QStringLiteral("Data/DBPath"), QStringLiteral("data/other"));
    QString settingAtSignal;
    QSignalSpy local(row.get(), &SelectSubjectCell::sendLocalSubject);
    // Connected after the spy, this reads the setting at the moment of emission, before any later
    // code could change it.
    connect(row.get(), &SelectSubjectCell::sendLocalSubject, this,
            [&] { settingAtSignal = PublicData::value(QStringLiteral("Data/DBPath")); });
    QTest::mouseClick(button(row.get(), "pushButton_save"), Qt::LeftButton);
    QCOMPARE(local.count(), 1);
    QCOMPARE(local.at(0).at(0).toBool(), true);
    QCOMPARE(local.at(0).at(1).toString(), subjectDir);
    // The dialog may refuse the switch: only it writes the setting.
    QCOMPARE(settingAtSignal, QStringLiteral("data/other"));
    QCOMPARE(PublicData::value(QStringLiteral("Data/DBPath")), QStringLiteral("data/other"));
    QCOMPARE(button(row.get(), "pushButton_save")->text(), QStringLiteral("学习"));
}

// Each row is another spelling of the directory the row deletes; "<work>" is replaced at run time
// by the working directory's path.
void TestSelectSubjectCell::openSubjectIsNotDeleted_data()
{
    QTest::addColumn<QString>("dbPath");
    QTest::newRow("same text") << subjectDir;
    QTest::newRow("with ./") << "./" + subjectDir;
    QTest::newRow("trailing /") << subjectDir + "/";
    QTest::newRow("absolute") << "<work>/" + subjectDir;
    QTest::newRow("a folder inside it") << subjectDir + "/inner";
    // The "link" path is created by the test as a symbolic link to the subject directory.
    QTest::newRow("by a link to it") << "<work>/link";
}

void TestSelectSubjectCell::openSubjectIsNotDeleted()
{
    QFETCH(QString, dbPath);
    // The inner folder must exist for the "a folder inside it" row.
    QVERIFY(QDir().mkpath(subjectDir + "/inner"));
    QVERIFY(QFile::link(QDir(subjectDir).absolutePath(), QStringLiteral("link")));
    // replace edits dbPath in place, and the result is stored as the setting.
    PublicData::setValue(QStringLiteral("Data/DBPath"), dbPath.replace(QStringLiteral("<work>"), workDir->path()));
    QSignalSpy deleted(row.get(), &SelectSubjectCell::sendDeleteSubject);
    QString title, text;
    // The answerer handles the next dialog that appears: it records the title, and the text when
    // the dialog is a QMessageBox, then accepts it.
    DialogAnswerer answerer([&](QWidget *box) {
        title = box->windowTitle();
        text = qobject_cast<QMessageBox *>(box) ? static_cast<QMessageBox *>(box)->text() : QString();
        qobject_cast<QDialog *>(box)->accept();
    });
    QTest::mouseClick(button(row.get(), "pushButton_deletesubject"), Qt::LeftButton);
    QVERIFY(answerer.wait());
    QCOMPARE(answerer.dialogClass(), QStringLiteral("QMessageBox"));
    QCOMPARE(title, QStringLiteral("警告"));
    QCOMPARE(text, QStringLiteral("不能删除正在使用的科目."));
    // The warning replaces the question, so no ChoiceDialog is left open.
    QVERIFY(!shownConfirmation());
    QCOMPARE(deleted.count(), 0);
    // Nothing was removed, so the row still offers its delete button.
    QVERIFY(button(row.get(), "pushButton_deletesubject")->isVisible());
}

// The bank the store has open counts even when the setting names another.
void TestSelectSubjectCell::openBankIsNotDeleted()
{
    FixtureBank bank;
    QVERIFY2(bank.open(), qPrintable(bank.error()));
    QVERIFY(QFile::link(bank.path(), QStringLiteral("data/installnew_bank")));
    // The store is expected to return 2 for this open.
    QCOMPARE(SqliteClass::instance()->openDatabase(bank.path(), QString::fromLatin1(FixtureBank::builtinPhrase()), 0),
             2);
    PublicData::setValue(QStringLiteral("Data/DBPath"), subjectDir);
    row->setData(QStringLiteral("data/installnew_bank"), QStringLiteral("病理学"), address, true);
    QSignalSpy deleted(row.get(), &SelectSubjectCell::sendDeleteSubject);
    DialogAnswerer answerer([&](QWidget *box) { qobject_cast<QDialog *>(box)->accept(); });
    QTest::mouseClick(button(row.get(), "pushButton_deletesubject"), Qt::LeftButton);
    QVERIFY(answerer.wait());
    // Closed before the checks, because a failing QCOMPARE returns at once and would otherwise
    // leave the shared store open for later tests.
    SqliteClass::instance()->closeDatabase();
    QCOMPARE(answerer.dialogClass(), QStringLiteral("QMessageBox"));
    QCOMPARE(deleted.count(), 0);
}

// Columns are the setting, the caption or object name of the button to click, and whether
// sendDeleteSubject is expected.
void TestSelectSubjectCell::otherSubjectIsAskedFor_data()
{
    QTest::addColumn<QString>("dbPath");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("deletes");
    QTest::newRow("no setting, OK") << "" << "确  定" << true;
    QTest::newRow("data itself, OK") << "data" << "确  定" << true;
    QTest::newRow("another subject, OK") << "data/installnew_xyz" << "确  定" << true;
    // Differs only in letter case and still counts as another subject: it is asked for, and OK
    // deletes.
    QTest::newRow("same name in other case, OK") << "data/INSTALLNEW_ABC" << "确  定" << true;
    // "data/installnew_abc2" starts with the subject's path but is a different directory.
    QTest::newRow("a sibling sharing the prefix, OK") << subjectDir + "2" << "确  定" << true;
    QTest::newRow("another subject, cancel") << "data/installnew_xyz" << "取消" << false;
    // clickButton is given a button's object name here instead of a caption; closing the question
    // deletes nothing.
    QTest::newRow("another subject, close") << "data/installnew_xyz" << "pushButton_exit" << false;
}

void TestSelectSubjectCell::otherSubjectIsAskedFor()
{
    QFETCH(QString, dbPath);
    QFETCH(QString, answer);
    QFETCH(bool, deletes);
    // Each directory a setting names is made to exist, so it is a real other subject and not a
    // missing path.
    for (const QString &dir : {QStringLiteral("data/installnew_xyz"), QStringLiteral("data/INSTALLNEW_ABC"), subjectDir + "2"})
        QVERIFY(QDir().mkpath(dir));
    PublicData::setValue(QStringLiteral("Data/DBPath"), dbPath);
    // The skin is set so the confirmation's OK button can be checked for the row's colour.
    row->setSkinColor(QStringLiteral("10,20,30,255"));
    QSignalSpy deleted(row.get(), &SelectSubjectCell::sendDeleteSubject);
    QString message, okStyle;
    DialogAnswerer answerer([&](QWidget *dialog) {
        // The message and the OK button's style are read before clicking, while the dialog still
        // exists.
        message = dialog->findChild<QLabel *>(QStringLiteral("label_message"))->text();
        okStyle = dialog->findChild<QPushButton *>(QStringLiteral("pushButton_save"))->styleSheet();
        QVERIFY(DialogAnswerer::clickButton(dialog, answer));
    });
    QTest::mouseClick(button(row.get(), "pushButton_deletesubject"), Qt::LeftButton);
    QVERIFY(answerer.wait());
    QCOMPARE(answerer.dialogClass(), QStringLiteral("ChoiceDialog"));
    QCOMPARE(message, QStringLiteral("您确定要删除该科目吗？"));
    QVERIFY2(okStyle.contains(QStringLiteral("rgb(10,20,30,255)")), qPrintable(okStyle));
    QCOMPARE(deleted.count(), deletes ? 1 : 0);
    if (deletes)
        QCOMPARE(deleted.at(0).at(0).toString(), subjectDir);
    // Once deletion is requested the row shows as not installed and hides its delete button.
    QCOMPARE(button(row.get(), "pushButton_deletesubject")->isVisible(), !deletes);
    // The row removes nothing itself; the dialog does.
    QVERIFY(QFileInfo(subjectDir).isDir());
    QCOMPARE(button(row.get(), "pushButton_save")->text(), QStringLiteral("学习"));
}

// The first press is cancelled and the second confirmed, each with its own answerer; exactly one
// signal proves the second press asked again and the cancel emitted nothing.
void TestSelectSubjectCell::eachPressAsksAgain()
{
    QSignalSpy deleted(row.get(), &SelectSubjectCell::sendDeleteSubject);
    for (const QString &answer : {QStringLiteral("取消"), QStringLiteral("确  定")}) {
        DialogAnswerer answerer([&](QWidget *dialog) { QVERIFY(DialogAnswerer::clickButton(dialog, answer)); });
        QTest::mouseClick(button(row.get(), "pushButton_deletesubject"), Qt::LeftButton);
        QVERIFY(answerer.wait());
        // Destroys the cancelled dialog before the next press.
        flushDeletes();
    }
    QCOMPARE(deleted.count(), 1);
}

// No answerer is installed, so the question stays open; a QPointer tracks it.
void TestSelectSubjectCell::rowGoneClosesItsQuestion()
{
    QTest::mouseClick(button(row.get(), "pushButton_deletesubject"), Qt::LeftButton);
    QPointer<ChoiceDialog> question = shownConfirmation();
    QVERIFY(question);
    row.reset();
    flushDeletes();
    // Destroying the row and flushing deferred deletes must also delete its open question.
    QVERIFY(question.isNull());
}

// In both rows the hover colour adds 20 to red and green, capped at 255, and keeps blue and alpha:
// 80,153 becomes 100,173, and 250,240 becomes 255,255.
void TestSelectSubjectCell::skin_data()
{
    QTest::addColumn<QString>("color");
    QTest::addColumn<QString>("hover");
    QTest::newRow("green") << "80,153,2,255" << "100,173,2,255";
    QTest::newRow("near white stays a colour") << "250,240,5,255" << "255,255,5,255";
}

void TestSelectSubjectCell::skin()
{
    QFETCH(QString, color);
    QFETCH(QString, hover);
    // An empty colour leaves both buttons without any style sheet.
    row->setSkinColor(QString());
    QCOMPARE(button(row.get(), "pushButton_save")->styleSheet(), QString());
    QCOMPARE(button(row.get(), "pushButton_deletesubject")->styleSheet(), QString());
    row->setSkinColor(color);
    // The save and delete buttons share the same skin.
    for (const char *name : {"pushButton_save", "pushButton_deletesubject"}) {
        const QString style = button(row.get(), name)->styleSheet();
        QVERIFY2(style.contains(QStringLiteral("QPushButton{") ) && style.contains("background-color: rgb(" + color + ")"),
                 qPrintable(style));
        QVERIFY2(style.contains("QPushButton:hover{background-color: rgb(" + hover + ")"), qPrintable(style));
        QVERIFY2(style.contains(QStringLiteral("max-width:60px")), qPrintable(style));
    }
}

// Creates the application object and runs every private slot in order.
QTEST_MAIN(TestSelectSubjectCell)
#include "tst_selectsubjectcell.moc"
