// The language and the font faces of the program on any desktop: dates in
// the dialogs, lists, titles and the log read as Chinese also where the
// system's language is not (the test runs under LANG=C.UTF-8), and the
// Windows families of the forms get a face that holds Chinese and Latin alike.
#include "ChineseDesktop.h"

#include "ConfigDialog.h"
#include "DataToUiThreadClass.h"
#include "DialogAnswerer.h"
#include "ExamCellForm.h"
#include "ExamQuestionsWidget.h"
#include "FixtureBank.h"
#include "LearnReportWidget.h"
#include "MessageHandler.h"
#include "Resources.h"
#include "SetExamTime.h"
#include "SqliteClass.h"
#include "TempWorkDir.h"

#include <QDateEdit>
#include <QFile>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableWidget>
#include <QTextDocumentFragment>
#include <QtTest>

#include <memory>

namespace {

const QDateTime backupTime(QDate(2026, 12, 11), QTime(7, 31, 47));

bool setModified(const QString &path, const QDateTime &when)
{
    QFile file(path);
    return file.open(QIODevice::ReadWrite) && file.setFileTime(when, QFileDevice::FileModificationTime);
}

QString labelText(QWidget *dialog)
{
    return dialog->findChild<QLabel *>(QStringLiteral("label_text"))->text();
}

QTableWidget *pageTable(QWidget &page)
{
    return page.findChild<QTableWidget *>(QStringLiteral("tableWidget"));
}

// The past exams page's simulated exams, newest first; with `open` the
// first one is clicked, as a user reads it. Gives the row's date, or the
// title above the report.
QString pastExamDate(bool open)
{
    LearnReportWidget page;
    page.resize(778, 450);
    page.show();
    page.reload();
    QTest::mouseClick(page.findChild<QPushButton *>(QStringLiteral("pushButton_noni")), Qt::LeftButton);
    QTableWidget *rows = pageTable(page);
    if (!QTest::qWaitFor([rows] { return rows->rowCount() > 0 && rows->cellWidget(0, 0); }))
        return QString();
    if (!open)
        return rows->cellWidget(0, 0)->findChild<QLabel *>(QStringLiteral("label_text"))->text();
    QTest::mouseClick(rows->viewport(), Qt::LeftButton, Qt::NoModifier,
                      rows->visualRect(rows->model()->index(0, 0)).center());
    const QString title = page.findChild<QLabel *>(QStringLiteral("label_title"))->text();
    return QTextDocumentFragment::fromHtml(title).toPlainText();
}

// The question bank page's first section: its first set's latest answer.
QString chapterRowDate()
{
    ExamQuestionsWidget page;
    page.resize(855, 600);
    page.show();
    page.enterPage();
    auto *worker = page.findChild<DataToUiThreadClass *>();
    if (!QTest::qWaitFor([worker] { return worker->isFinished(); }, 120000))
        return QString();
    QTableWidget *rows = pageTable(page);
    if (!QTest::qWaitFor([rows] { return rows->rowCount() > 0 && rows->cellWidget(0, 0); }))
        return QString();
    return qobject_cast<ExamCellForm *>(rows->cellWidget(0, 0))->lastTimeText();
}

} // namespace

class TestChineseDesktop : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void datesReadChinese_data();
    void datesReadChinese();
    void logDayReadsChinese();
    void windowsFamiliesHaveACjkFace_data();
    void windowsFamiliesHaveACjkFace();

private:
    // The fixture bank open in the store, in a new working directory.
    bool openFixture();
    // The backup dialog on a fixture bank whose backup was made at backupTime.
    ConfigDialog *backupDialog();

    std::unique_ptr<TempWorkDir> work;
    std::unique_ptr<FixtureBank> bank;
};

void TestChineseDesktop::initTestCase()
{
    initResources();
    ChineseDesktop::apply();
    // Otherwise the system's own day names would pass for the program's.
    QVERIFY2(QLocale::system().language() != QLocale::Chinese, "run under LANG=C.UTF-8");
}

void TestChineseDesktop::cleanup()
{
    delete SqliteClass::instance();
    bank.reset();
    work.reset();
}

bool TestChineseDesktop::openFixture()
{
    work = std::make_unique<TempWorkDir>();
    bank = std::make_unique<FixtureBank>();
    return bank->open()
           && SqliteClass::instance()->openDatabase(bank->path(), QString::fromLatin1(FixtureBank::builtinPhrase()), 0)
                  == 2;
}

ConfigDialog *TestChineseDesktop::backupDialog()
{
    if (!openFixture())
        return nullptr;
    SqliteClass *store = SqliteClass::instance();
    if (store->copyBankFile(bank->path() + QStringLiteral("/BKMedicalDB.db")) != 0
        || !setModified(bank->path() + QStringLiteral("/BKMedicalDB.db"), backupTime))
        return nullptr;
    return new ConfigDialog;
}

void TestChineseDesktop::datesReadChinese_data()
{
    QTest::addColumn<QString>("dialog");
    QTest::addColumn<QString>("expected");
    QTest::newRow("exam date") << QStringLiteral("SetExamTime") << QStringLiteral("2026/12/20");
    QTest::newRow("backup found") << QStringLiteral("ConfigDialog") << QStringLiteral("2026年12月11日 星期五 07:31:47");
    QTest::newRow("backup restored") << QStringLiteral("ConfigDialog restore")
                                     << QStringLiteral("还原:2026年12月11日 星期五 07:31:47文件成功.");
    // The fixture's newest simulated exam and the first set's latest answer.
    QTest::newRow("past exams row") << QStringLiteral("LearnReportWidget") << QStringLiteral("2015-10-10 09:00:00 周六");
    QTest::newRow("past exam title") << QStringLiteral("LearnReportWidget open")
                                     << QStringLiteral("2015-10-10 09:00:00 周六");
    QTest::newRow("chapter row") << QStringLiteral("ExamQuestionsWidget") << QStringLiteral("2015-10-09 16:00:00 周五");
}

void TestChineseDesktop::datesReadChinese()
{
    QFETCH(QString, dialog);
    QFETCH(QString, expected);
    QString shown;
    if (dialog == QLatin1String("SetExamTime")) {
        SetExamTime examDate;
        examDate.setDate(QDate(2026, 12, 20));
        shown = examDate.findChild<QDateEdit *>()->text();
    } else if (dialog.startsWith(QLatin1String("LearnReportWidget"))) {
        QVERIFY(openFixture());
        shown = pastExamDate(dialog.endsWith(QLatin1String("open")));
    } else if (dialog == QLatin1String("ExamQuestionsWidget")) {
        QVERIFY(openFixture());
        shown = chapterRowDate();
    } else {
        std::unique_ptr<ConfigDialog> backup(backupDialog());
        QVERIFY(backup);
        if (dialog.endsWith(QLatin1String("restore"))) {
            DialogAnswerer answerer(
                [](QWidget *confirmation) { QVERIFY(DialogAnswerer::clickButton(confirmation, QStringLiteral("pushButton_save"))); });
            QTest::mouseClick(backup->findChild<QPushButton *>(QStringLiteral("pushButton_Reduction")), Qt::LeftButton);
            QVERIFY(answerer.wait());
        }
        shown = labelText(backup.get());
    }
    QCOMPARE(shown, expected);
    QVERIFY2(!shown.contains(QRegularExpression(QStringLiteral("[A-Za-z]"))), qPrintable(shown));
}

void TestChineseDesktop::logDayReadsChinese()
{
    work = std::make_unique<TempWorkDir>();
    const QtMessageHandler previous = qInstallMessageHandler(messageHandler);
    qDebug("一行");
    qInstallMessageHandler(previous);
    QFile log(QString::fromLatin1(logFileName));
    QVERIFY(log.open(QIODevice::ReadOnly));
    const QString line = QString::fromUtf8(log.readAll()).trimmed();
    QVERIFY2(line.contains(QRegularExpression(
                 QStringLiteral("一行 \\(\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d 周[日一二三四五六]\\)$"))),
             qPrintable(line));
}

void TestChineseDesktop::windowsFamiliesHaveACjkFace_data()
{
    QTest::addColumn<QString>("family");
    QTest::newRow("微软雅黑") << QStringLiteral("微软雅黑");
    QTest::newRow("Microsoft YaHei") << QStringLiteral("Microsoft YaHei");
    QTest::newRow("宋体") << QStringLiteral("宋体");
}

void TestChineseDesktop::windowsFamiliesHaveACjkFace()
{
    QFETCH(QString, family);
    const QFont font(family, 12);
    const QString face = QFontInfo(font).family();
    QVERIFY2(QFontDatabase().writingSystems(face).contains(QFontDatabase::SimplifiedChinese), qPrintable(face));
    // Latin letters and digits from the same face, not from a fallback.
    const QFontMetrics metrics(font);
    for (QChar c : QStringLiteral("中文Aa09"))
        QVERIFY2(metrics.inFontUcs4(c.unicode()), qPrintable(face + QLatin1Char(' ') + c));
    QVERIFY2(QFont::substitutes(family).contains(face, Qt::CaseInsensitive), qPrintable(face));
}

QTEST_MAIN(TestChineseDesktop)
#include "tst_chinesedesktop.moc"
