// The report of a graded paper and the exam record it leaves in ConfigTable.
#include "ExamRecord.h"
#include "ViewReport.h"

#include "ExamSection.h"
#include "FixtureBank.h"
#include "LogCapture.h"
#include "MainQuestion.h"
#include "OptionData.h"
#include "QueTypeData.h"
#include "QuestionData.h"
#include "Resources.h"
#include "ShownText.h"
#include "SqliteClass.h"
#include "TempWorkDir.h"

#include <QDateTime>
#include <QLabel>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTextEdit>
#include <QtTest>

#include <memory>

namespace {

// The phrase comes from the fixture bank itself and is handed to openDatabase each time openBank
// runs, so every bank a test opens is opened the same way.
const QString phrase = QString::fromLatin1(FixtureBank::builtinPhrase());

// Every call reaches the same SqliteClass instance, so the open database is shared by all helpers
// and tests; init and cleanup reopen and close it around each test.
SqliteClass *store()
{
    return SqliteClass::instance();
}

// One drawn question as the exam window holds it: a record of its own,
// sharing the group id and stem with the other questions of its group.
struct Drawn
{
    int group;
    QString stem;
    QString text;
    QStringList options;   // named A, B, C ...
    QString answer;
    QString given;
    int status;
};

// Sections and their records, released with the paper.
class Paper
{
public:
    Paper() = default;
    // Copying is deleted because the destructor deletes the raw pointers it holds, and a copy
    // would delete them a second time.
    Paper(const Paper &) = delete;
    Paper &operator=(const Paper &) = delete;
    ~Paper()
    {
        // Each section's entries are deleted before the section that lists them.
        for (ExamSection *section : sections)
            qDeleteAll(section->questions);
        qDeleteAll(sections);
    }

    ExamSection *addSection(int queTypeId)
    {
        auto *section = new ExamSection;
        section->queTypeId = queTypeId;
        sections.append(section);
        return section;
    }

    // queTypeId 9 has no record in the bank: its entries carry none.
    void add(ExamSection *section, const Drawn &drawn)
    {
        auto *entry = new MainQuestion;
        entry->cateListId = drawn.group;
        entry->queTypeId = section->queTypeId;
        // The type record is looked up in the bank's loaded question types, which openBank loads
        // before any paper is built.
        store()->questionType(entry->queType, section->queTypeId);
        entry->publicQueText = drawn.stem;
        auto *question = new QuestionData;
        question->cateListId = drawn.group;
        question->queText = drawn.text;
        question->answer = drawn.answer;
        question->userAnswer = drawn.given;
        question->userStatus = drawn.status;
        for (int i = 0; i < drawn.options.size(); ++i) {
            auto *option = new OptionData;
            // Options are lettered by position, so a third option would be named C.
            option->optName = QString(QChar('A' + i));
            option->optText = drawn.options.at(i);
            question->options.append(option);
        }
        entry->questions.append(question);
        section->questions.append(entry);
    }

    // An entry whose question list came back empty.
    void addEmpty(ExamSection *section, int group)
    {
        auto *entry = new MainQuestion;
        entry->cateListId = group;
        entry->queTypeId = section->queTypeId;
        // The report must skip an entry with no question: tenQuestionsText has no paragraph for
        // this stem and no number for group 499.
        entry->publicQueText = QStringLiteral("不应出现的题干");
        section->questions.append(entry);
    }

    QList<ExamSection *> sections;
};

// Returns the heading text the bank holds for a type, so the expected report follows whatever the
// fixture bank stores.
QString memo(int queTypeId)
{
    QueTypeData *type = nullptr;
    store()->questionType(type, queTypeId);
    return type->memo;
}

const QStringList twoOptions{QStringLiteral("一"), QStringLiteral("二")};

// The paragraphs of one numbered question with options one and two.
QStringList questionText(int number, const QString &text, const QString &answer, const QString &given)
{
    // Four paragraphs per question: the numbered text, options A and B, then the right and given
    // answers. The trailing newlines make empty lines once the plain text is split.
    return {QStringLiteral("\t(%1) %2").arg(number).arg(text), QStringLiteral("\t\tA一\n"), QStringLiteral("\t\tB二\n"),
            QStringLiteral("\t\t正确答案：%1 您的答案：%2\n").arg(answer, given)};
}

// Ten questions: 6 right, 3 wrong, 1 unanswered (its state 3); two sections
// of type 1, a group of three under one stem, a quote and a picture in a
// question text, and an entry without a question that must leave no trace.
void tenQuestions(Paper &paper)
{
    // Numbering restarts with each section, but a heading appears only when the type changes:
    // sections a and b are both type 1, so memo(1) is printed once and 丙题 is numbered 1 again.
    ExamSection *a = paper.addSection(1);
    paper.add(a, {401, QString(), QStringLiteral("甲题"), twoOptions, QStringLiteral("A"), QStringLiteral("A"), 1});
    paper.addEmpty(a, 499);
    paper.add(a, {402, QString(), QStringLiteral("乙题"), twoOptions, QStringLiteral("B"), QStringLiteral("A"), 2});
    ExamSection *b = paper.addSection(1);
    paper.add(b, {403, QString(), QStringLiteral("丙题"), twoOptions, QStringLiteral("A"), QStringLiteral("A"), 1});
    paper.add(b, {404, QString(), QStringLiteral("丁题"), twoOptions, QStringLiteral("B"), QStringLiteral("B"), 1});
    // Group 405 puts three questions under one stem, so the stem is printed once and none of its
    // questions gets a blank line of its own.
    ExamSection *c = paper.addSection(3);
    const QString stem = QStringLiteral("男，65岁，咳嗽20年。");
    paper.add(c, {405, stem, QStringLiteral("戊题"), twoOptions, QStringLiteral("A"), QStringLiteral("A"), 1});
    paper.add(c, {405, stem, QStringLiteral("己题"), twoOptions, QStringLiteral("A"), QStringLiteral("B"), 2});
    paper.add(c, {405, stem, QStringLiteral("庚题"), twoOptions, QStringLiteral("B"), QString(), 3});
    ExamSection *d = paper.addSection(2);
    paper.add(d, {406, QString(), QStringLiteral("It's 辛题[img50.png]"), twoOptions, QStringLiteral("A"), QStringLiteral("A"), 1});
    paper.add(d, {407, QString(), QStringLiteral("壬题"), twoOptions, QStringLiteral("B"), QStringLiteral("A"), 2});
    paper.add(d, {408, QString(), QStringLiteral("癸题"), twoOptions, QStringLiteral("A"), QStringLiteral("A"), 1});
}

QStringList tenQuestionsText()
{
    const QString newGroup = QStringLiteral("\n");
    // A question alone in its group is preceded by a blank line. The shared stem is printed
    // instead as one paragraph, newline then stem, right after the type 3 heading.
    return QStringList{memo(1), newGroup} + questionText(1, QStringLiteral("甲题"), QStringLiteral("A"), QStringLiteral("A"))
        + QStringList{newGroup} + questionText(2, QStringLiteral("乙题"), QStringLiteral("B"), QStringLiteral("A"))
        + QStringList{newGroup} + questionText(1, QStringLiteral("丙题"), QStringLiteral("A"), QStringLiteral("A"))
        + QStringList{newGroup} + questionText(2, QStringLiteral("丁题"), QStringLiteral("B"), QStringLiteral("B"))
        + QStringList{memo(3), QStringLiteral("\n男，65岁，咳嗽20年。")}
        + questionText(1, QStringLiteral("戊题"), QStringLiteral("A"), QStringLiteral("A"))
        + questionText(2, QStringLiteral("己题"), QStringLiteral("A"), QStringLiteral("B"))
        + questionText(3, QStringLiteral("庚题"), QStringLiteral("B"), QString())
        + QStringList{memo(2), newGroup}
        + questionText(1, QStringLiteral("It's 辛题[img50.png]"), QStringLiteral("A"), QStringLiteral("A"))
        + QStringList{newGroup} + questionText(2, QStringLiteral("壬题"), QStringLiteral("B"), QStringLiteral("A"))
        + QStringList{newGroup} + questionText(3, QStringLiteral("癸题"), QStringLiteral("A"), QStringLiteral("A"));
}

QString countLine(int total, int right, int wrong, int unanswered)
{
    // Wrong and unanswered counts are wrapped in red font tags; the label's text must match these
    // exact spaces and the half-width colon after 未做.
    return QStringLiteral("\t总题：%1题  正确：%2题  错误：<font color=\"#FF0000\">%3</font>题 "
                          "未做:<font color=\"#FF0000\">%4</font>题  ")
        .arg(total).arg(right).arg(wrong).arg(unanswered);
}

QTextEdit *textOf(const ViewReport &viewer)
{
    // The widgets are found by object name, so renaming them in the viewer's form breaks every
    // lookup here.
    return viewer.findChild<QTextEdit *>(QStringLiteral("textEdit"));
}

QString countLineOf(const ViewReport &viewer)
{
    return viewer.findChild<QLabel *>(QStringLiteral("label"))->text();
}

// The exam records as stored, by number: Key, V1 ... V5.
QList<QStringList> storedRecords()
{
    QSqlQuery query(QSqlDatabase::database());
    QList<QStringList> rows;
    // V5 is compared as text against '0' but ordered as an integer, so 11 sorts after 2 and last()
    // is the record with the highest number.
    if (!query.exec(QStringLiteral("select Key, V1, V2, V3, V4, V5 from ConfigTable where V5 > '0' "
                                   "order by cast(V5 as integer)")))
        return {{QStringLiteral("failed: ") + query.lastError().text()}};
    while (query.next()) {
        QStringList row;
        for (int i = 0; i < 6; ++i)
            row << query.value(i).toString();
        rows << row;
    }
    return rows;
}

} // namespace

class TestExamReport : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { initResources(); }
    void init();
    void cleanup();

    void report_data();
    void report();
    void recordNumbers_data();
    void recordNumbers();
    void emptyPaper_data();
    void emptyPaper();
    void reusedViewerStartsAnew();
    void failedInsertIsLogged();
    void counts_data();
    void counts();
    void bankTextAsWritten_data();
    void bankTextAsWritten();
    void answersAsTheCellsShowThem_data();
    void answersAsTheCellsShowThem();

private:
    void openBank(bool withFixture);

    std::unique_ptr<FixtureBank> bank;
    std::unique_ptr<TempWorkDir> workDir;
};

void TestExamReport::init()
{
    // Each test gets a new working directory and a fresh fixture bank, so records saved by one
    // test are never seen by the next.
    workDir = std::make_unique<TempWorkDir>();
    openBank(true);
}

void TestExamReport::cleanup()
{
    // The database is closed before the bank and its directory are released, in that order.
    store()->closeDatabase();
    bank.reset();
    workDir.reset();
}

void TestExamReport::openBank(bool withFixture)
{
    // The database is closed first because recordNumbers reopens the bank after init has already
    // opened one.
    store()->closeDatabase();
    bank = std::make_unique<FixtureBank>();
    // Without the fixture only the schema is created, so no earlier exam records exist and
    // numbering starts at 1.
    if (!withFixture)
        bank->setSchemaOnly();
    QVERIFY2(bank->open(), qPrintable(bank->error()));
    // The test requires openDatabase to return 2 and loadQuestionTypes to return 0 before any
    // paper is built.
    QCOMPARE(store()->openDatabase(bank->path(), phrase, 0), 2);
    QCOMPARE(store()->loadQuestionTypes(), 0);
}

void TestExamReport::report_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("kind");
    // Mode 0 stores kind "0" and mode 1 stores "1"; mode 2 leaves no record, which the empty kind
    // marks.
    QTest::newRow("computer-based") << 0 << "0";
    QTest::newRow("simulated") << 1 << "1";
    QTest::newRow("prediction paper") << 2 << QString();
}

void TestExamReport::report()
{
    QFETCH(int, mode);
    QFETCH(QString, kind);
    Paper paper;
    tenQuestions(paper);
    const QList<QStringList> before = storedRecords();
    // One second is taken off because the saved time keeps only whole seconds and may round below
    // the current time.
    const QDateTime start = QDateTime::currentDateTime().addSecs(-1);

    ViewReport viewer;
    viewer.buildExamReport(paper.sections, mode);

    QCOMPARE(textOf(viewer)->toPlainText().split(QLatin1Char('\n')),
             tenQuestionsText().join(QLatin1Char('\n')).split(QLatin1Char('\n')));
    QCOMPARE(countLineOf(viewer), countLine(10, 6, 3, 1));
    // The cursor is left at the start and the viewer is not shown; only the text and the label are
    // filled.
    QCOMPARE(textOf(viewer)->textCursor().position(), 0);
    QVERIFY(viewer.isHidden());

    const QList<QStringList> after = storedRecords();
    if (kind.isEmpty()) {
        QCOMPARE(after, before);
        return;
    }
    // The fixture holds records up to 10, so this report becomes record 11, both in Key and in V5.
    QCOMPARE(after.size(), before.size() + 1);
    const QStringList record = after.last();
    QCOMPARE(record.at(0), QStringLiteral("11"));
    QCOMPARE(record.at(5), QStringLiteral("11"));
    const QDateTime saved = QDateTime::fromString(record.at(1), QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    QVERIFY2(saved >= start && saved <= QDateTime::currentDateTime(), qPrintable(record.at(1)));
    QCOMPARE(record.at(2), kind);
    // Counts are stored as total/right/unanswered; wrong is derived, 10 - 6 - 1 = 3, as the check
    // at the end shows.
    QCOMPARE(record.at(4), QStringLiteral("10/6/1"));
    // Byte for byte what the viewer exports, with its picture placed and the
    // quote kept.
    const QString report = record.at(3);
    // The stored report is the viewer's HTML after reportImagesToHtml has rewritten it, so
    // [img50.png] points into the images folder under the database directory.
    QCOMPARE(report, store()->reportImagesToHtml(textOf(viewer)->toHtml()));
    QVERIFY(report.contains(QStringLiteral("It's 辛题")));
    QVERIFY2(report.contains(QStringLiteral("<img src=\"%1images/img50.png\" />").arg(bank->databaseDir())), qPrintable(report));

    // The past exams page reads it back the same.
    QString readReport, readCounts;
    // readExamRecord must return 0 and hand back the same HTML and counts that were stored.
    QCOMPARE(store()->readExamRecord(11, readReport, readCounts), 0);
    QCOMPARE(readReport, report);
    ExamRecord counts;
    QVERIFY(counts.readCounts(readCounts));
    QCOMPARE(counts.wrong(), 3);
}

void TestExamReport::recordNumbers_data()
{
    QTest::addColumn<bool>("withFixture");
    QTest::addColumn<QStringList>("numbers");
    QTest::newRow("after records up to 10") << true << QStringList{"11", "12"};
    QTest::newRow("first records") << false << QStringList{"1", "2"};
}

void TestExamReport::recordNumbers()
{
    QFETCH(bool, withFixture);
    QFETCH(QStringList, numbers);
    openBank(withFixture);
    // Each loop builds a new viewer and paper, so the second report must take the number after the
    // first.
    for (const QString &number : numbers) {
        Paper paper;
        tenQuestions(paper);
        ViewReport viewer;
        viewer.buildExamReport(paper.sections, 1);
        const QStringList last = storedRecords().last();
        QCOMPARE(last.at(0), number);
        QCOMPARE(last.at(5), number);
    }
}

void TestExamReport::emptyPaper_data()
{
    QTest::addColumn<int>("sections");
    QTest::newRow("no section") << 0;
    QTest::newRow("empty sections") << 2;
}

void TestExamReport::emptyPaper()
{
    QFETCH(int, sections);
    Paper paper;
    for (int i = 0; i < sections; ++i)
        paper.addSection(1);
    ViewReport viewer;
    // Even with no questions a record is saved, with counts 0/0/0 and the viewer's HTML unchanged
    // by image rewriting.
    viewer.buildExamReport(paper.sections, 0);
    QCOMPARE(countLineOf(viewer), countLine(0, 0, 0, 0));
    QVERIFY(textOf(viewer)->document()->isEmpty());
    const QStringList record = storedRecords().last();
    QCOMPARE(record.at(2), QStringLiteral("0"));
    QCOMPARE(record.at(4), QStringLiteral("0/0/0"));
    QCOMPARE(record.at(3), textOf(viewer)->toHtml());
}

void TestExamReport::reusedViewerStartsAnew()
{
    Paper first;
    tenQuestions(first);
    // Ends on type 2, which the second paper opens with; then a type that
    // the bank does not describe gets an empty heading.
    Paper second;
    // The second paper opens with type 2, as the first one ended, yet its heading must be printed
    // again: the viewer keeps no type from its earlier build.
    ExamSection *part = second.addSection(2);
    second.add(part, {601, QString(), QStringLiteral("子题"), twoOptions, QStringLiteral("A"), QStringLiteral("B"), 2});
    ExamSection *unknown = second.addSection(9);
    second.add(unknown, {602, QString(), QStringLiteral("丑题"), twoOptions, QStringLiteral("A"), QStringLiteral("A"), 1});

    ViewReport viewer;
    viewer.buildExamReport(first.sections, 2);
    viewer.buildExamReport(second.sections, 1);

    // Type 9 has no record in the bank, so its heading paragraph is empty; nothing of the first
    // paper may remain in the text or the saved record.
    const QStringList expected = QStringList{memo(2), QStringLiteral("\n")}
        + questionText(1, QStringLiteral("子题"), QStringLiteral("A"), QStringLiteral("B"))
        + QStringList{QString(), QStringLiteral("\n")}
        + questionText(1, QStringLiteral("丑题"), QStringLiteral("A"), QStringLiteral("A"));
    QCOMPARE(textOf(viewer)->toPlainText().split(QLatin1Char('\n')), expected.join(QLatin1Char('\n')).split(QLatin1Char('\n')));
    QCOMPARE(countLineOf(viewer), countLine(2, 1, 1, 0));
    const QStringList record = storedRecords().last();
    QCOMPARE(record.at(4), QStringLiteral("2/1/0"));
    QVERIFY(!record.at(3).contains(QStringLiteral("甲题")));
}

void TestExamReport::failedInsertIsLogged()
{
    // A TEMP trigger aborts every insert into ConfigTable on this connection, so saving the record
    // fails inside the database.
    QCOMPARE(store()->execSql(QStringLiteral("CREATE TEMP TRIGGER refuseRecords BEFORE INSERT ON ConfigTable "
                                             "BEGIN SELECT RAISE(ABORT, 'records refused'); END")),
             0);
    const QList<QStringList> before = storedRecords();
    Paper paper;
    tenQuestions(paper);
    ViewReport viewer;
    LogCapture log;
    viewer.buildExamReport(paper.sections, 1);
    QVERIFY2(log.contains(QStringLiteral("[Error:]InsertExamTable:")), qPrintable(log.lines().join('\n')));
    QVERIFY(log.contains(QStringLiteral("records refused")));
    // Mode 1 tries the insert and gets -1; mode 2 stores nothing, so it returns 0 without touching
    // the table.
    QCOMPARE(viewer.saveExamRecord(1), -1);
    QCOMPARE(viewer.saveExamRecord(2), 0);
    QCOMPARE(storedRecords(), before);
    // If an earlier check fails this line is skipped; being TEMP, the trigger still ends with the
    // connection that cleanup closes.
    QCOMPARE(store()->execSql(QStringLiteral("DROP TRIGGER refuseRecords")), 0);
}

void TestExamReport::counts_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("read");
    QTest::addColumn<int>("wrong");
    QTest::newRow("three numbers") << "10/6/1" << true << 3;
    QTest::newRow("zeros") << "0/0/0" << true << 0;
    // Only three slash-separated integers are read. Any other text returns false and leaves wrong
    // at 0.
    QTest::newRow("two numbers") << "10/6" << false << 0;
    QTest::newRow("commas") << "20,15,5" << false << 0;
    QTest::newRow("letters") << "a/b/c" << false << 0;
    QTest::newRow("empty") << "" << false << 0;
}

void TestExamReport::counts()
{
    QFETCH(QString, text);
    QFETCH(bool, read);
    QFETCH(int, wrong);
    ExamRecord record;
    QCOMPARE(record.readCounts(text), read);
    QCOMPARE(record.wrong(), wrong);
    // A successful read must give back the same text, so saving and reading counts round-trip.
    if (read)
        QCOMPARE(record.countsText(), text);
}

void TestExamReport::bankTextAsWritten_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QStringList>("images");

    // In plain text a placed picture becomes the object replacement character.
    const QChar picture = QChar::ObjectReplacementCharacter;
    QTest::newRow("less than") << "收缩压<90mmHg" << "收缩压<90mmHg" << QStringList();
    // Bank text is kept as written: tags, entities and typed breaks are shown literally, not taken
    // as HTML.
    QTest::newRow("a tag in the text") << "a<b>c" << "a<b>c" << QStringList();
    QTest::newRow("ampersand and an entity") << "A&B&lt;" << "A&B&lt;" << QStringList();
    QTest::newRow("a break typed") << "<br>题" << "<br>题" << QStringList();
    QTest::newRow("less than before a picture")
        << "<0.5 [img50.png]" << QStringLiteral("<0.5 ") + picture << QStringList{"img50.png"};
    QTest::newRow("less than before a line break") << "Hb<110g/L\n贫血" << "Hb<110g/L\n贫血" << QStringList();
    // A name that leaves the images folder is not placed as a picture; the bracketed text stays as
    // written.
    QTest::newRow("outside the images folder") << "[../outside.png]" << "[../outside.png]" << QStringList();
}

// Stem, question, options and answers of the report, as the past exams page
// shows the saved record: as written, the bank's pictures placed.
void TestExamReport::bankTextAsWritten()
{
    QFETCH(QString, text);
    QFETCH(QString, shown);
    QFETCH(QStringList, images);
    Paper paper;
    ExamSection *section = paper.addSection(3);
    // The same text fills the stem, the question, option A, the right answer and the given answer,
    // five places in all.
    paper.add(section, {501, text, text, {text, QStringLiteral("二")}, text, text, 2});
    ViewReport viewer;
    viewer.buildExamReport(paper.sections, 1);

    QString report, counts;
    QCOMPARE(store()->readExamRecord(storedRecords().last().at(0).toInt(), report, counts), 0);
    // The stem follows the heading after a newline; both answers show the text as written.
    const QStringList paragraphs{memo(3), QStringLiteral("\n") + shown, QStringLiteral("\t(1) ") + shown,
                                 QStringLiteral("\t\tA%1\n").arg(shown), QStringLiteral("\t\tB二\n"),
                                 QStringLiteral("\t\t正确答案：%1 您的答案：%1\n").arg(shown)};
    const ShownText read = shownHtml(report);
    QCOMPARE(read.text.split(QLatin1Char('\n')), paragraphs.join(QLatin1Char('\n')).split(QLatin1Char('\n')));
    QStringList pictures;
    for (int i = 0; i < 5; ++i)
        pictures << images;
    QCOMPARE(read.images, pictures);
}

void TestExamReport::answersAsTheCellsShowThem_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("given");
    QTest::addColumn<QString>("line");
    const QStringList judged{QStringLiteral("正确"), QStringLiteral("错误")};
    // In a fill-in answer of type 10, "||" between blanks and a full-width space are both shown as
    // a comma; the given answer is shown as typed, so 0.7 is not widened to 0.70.
    QTest::newRow("fill-in of two blanks") << 10 << QStringList() << "收缩压||舒张压" << "收缩压，舒张压"
                                           << "正确答案：收缩压,舒张压 您的答案：收缩压，舒张压";
    QTest::newRow("fill-in parted by a full-width blank") << 10 << QStringList() << "4\u300010" << "4,10"
                                                          << "正确答案：4,10 您的答案：4,10";
    QTest::newRow("fill-in of one blank") << 10 << QStringList() << "0.70" << "0.7" << "正确答案：0.70 您的答案：0.7";
    // For type 11 the given letter is followed by its option's text, as in B.错误; the right answer
    // is shown as stored, whether text, letter or T.
    QTest::newRow("true/false stored as a text") << 11 << judged << "正确" << "A" << "正确答案：正确 您的答案：A.正确";
    QTest::newRow("true/false stored as a letter") << 11 << judged << "A" << "B" << "正确答案：A 您的答案：B.错误";
    QTest::newRow("true/false not answered") << 11 << judged << "T" << "" << "正确答案：T 您的答案：";
    // For a single choice both answers stay as letters.
    QTest::newRow("single choice") << 1 << twoOptions << "A" << "B" << "正确答案：A 您的答案：B";
}

// The right answer and the user's read as the question's cell shows them,
// not in the bank's storage syntax.
void TestExamReport::answersAsTheCellsShowThem()
{
    QFETCH(int, type);
    QFETCH(QStringList, options);
    QFETCH(QString, answer);
    QFETCH(QString, given);
    QFETCH(QString, line);
    Paper paper;
    paper.add(paper.addSection(type), {701, QString(), QStringLiteral("题"), options, answer, given, 2});
    ViewReport viewer;
    viewer.buildExamReport(paper.sections, 2);
    // The answers close the question's paragraphs, followed by its blank line.
    const QStringList paragraphs = textOf(viewer)->toPlainText().split(QLatin1Char('\n'));
    // The answer line and the blank line after it are the last two paragraphs of the text.
    QCOMPARE(paragraphs.mid(paragraphs.size() - 2), (QStringList{QStringLiteral("\t\t") + line, QString()}));
}

// QTEST_MAIN provides the main function that runs every private slot of TestExamReport in order.
QTEST_MAIN(TestExamReport)
#include "tst_examreport.moc"
