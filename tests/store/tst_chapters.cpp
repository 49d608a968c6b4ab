/*
 * Tests the chapter queries of the SqliteClass singleton against a small fixture bank: counts,
 * names, sibling navigation, child lists, recent chapters and failure handling. init builds a
 * fresh FixtureBank for every test, adds the rows under the missing parent 700, and opens it in
 * the store, treating a return of 2 as opened. cleanup closes the store and then drops the bank.
 * Data-driven tests pair ids with expected names, counts and times. The helper functions generate
 * bulk SQL for the ordering and recency cases. Records the store hands out as raw pointers are
 * owned by OwnedRecords or unique_ptr, so they are freed even when a check ends a test early.
 */
#include "FixtureBank.h"
#include "SqliteClass.h"
#include "SqliteData.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

// Passed to every openDatabase call, both for fixture banks and for the empty directory in
// failedStatements.
const QString phrase = QString::fromLatin1(FixtureBank::builtinPhrase());
// Used both to parse expected times and to print record times, so comparisons work to the second.
const QString timeFormat = QStringLiteral("yyyy-MM-dd hh:mm:ss");

// Chapters under the missing parent 700: 701 holds a deleted question that
// was answered right and one whose userStatus is NULL; 702 an answered
// question whose IsDel is NULL. Neither answer may count anywhere.
const QString nullAndDeletedRows = QStringLiteral(
    "INSERT INTO tCate (cateId, cateName, faId, ord, choose) VALUES"
    "  (701, '删除题章节', 700, 1, '1'), (702, '空标记章节', 700, 2, '0');"
    "INSERT INTO tCateList (cateListId, cateId, queTypeId, publicQueText, ord) VALUES"
    "  (7011, 701, 1, '', 1), (7021, 702, 1, '', 1);"
    "INSERT INTO tQue (queId, cateListId, queText, answer, IsDel, userStatus, userTime) VALUES"
    "  (70011, 7011, '已删除且答对', 'A', '1', '1', '2016-01-01 00:00:00'),"
    "  (70012, 7011, '状态为空', 'A', '0', NULL, NULL),"
    "  (70021, 7021, '删除标记为空', 'A', NULL, '1', '2016-01-02 00:00:00');");

// Chapters 601 to 611, each with one question answered a second after the
// one before, all later than every answer of the fixture.
QString elevenAnsweredChapters()
{
    QString sql;
    // Chapter, group and question share the id 600 + i. The seconds are padded to two digits, so
    // for example i = 3 gives '00:00:03' and ord 3.
    for (int i = 1; i <= 11; ++i)
        sql += QStringLiteral("INSERT INTO tCate (cateId, cateName, faId, ord) VALUES (%1, '章节%2', 600, %2);"
                              "INSERT INTO tCateList (cateListId, cateId, queTypeId) VALUES (%1, %1, 1);"
                              "INSERT INTO tQue (queId, cateListId, queText, IsDel, userStatus, userTime) "
                              "VALUES (%1, %1, '题', '0', '2', '2016-01-01 00:00:%3');")
                   .arg(600 + i)
                   .arg(i)
                   .arg(i, 2, 10, QLatin1Char('0'));
    return sql;
}

// Chapter 801's latest answers share one time, in two groups and with both
// states; the row shown names the one question the store always picked.
const QString tiedLatestAnswers = QStringLiteral(
    "INSERT INTO tCate (cateId, cateName, faId, ord) VALUES (801, '同时练习', 800, 1);"
    "INSERT INTO tCateList (cateListId, cateId, queTypeId) VALUES (8012, 801, 1), (8011, 801, 1);"
    "INSERT INTO tQue (queId, cateListId, queText, IsDel, userStatus, userTime) VALUES"
    "  (8105, 8012, '题', '0', '1', '2016-03-01 00:00:00'), (8104, 8011, '题', '0', '2', '2016-03-01 00:00:00'),"
    "  (8103, 8011, '题', '0', '1', '2016-03-01 00:00:00'), (8106, 8011, '题', '0', '1', '2016-03-01 00:00:00'),"
    "  (8102, 8011, '题', '0', '1', '2016-02-01 00:00:00'), (8101, 8012, '题', '0', '2', '2016-02-01 00:00:00');");

// 1,300 answered questions, one per group, the groups of chapters 901 to
// 913 taking turns so that each chapter's groups lie far apart; chapter
// 900 + k's latest answer is k minutes after 2016-04-01, chapter 913's in
// its first group and again in its fifty-first.
QString manyAnsweredGroups()
{
    // Chapters 901 to 913 sit under the parent 900, with ord k and name '多组k'. The first tuple
    // gets no leading comma.
    QString sql = QStringLiteral("INSERT INTO tCate (cateId, cateName, faId, ord) VALUES");
    for (int k = 1; k <= 13; ++k)
        sql += QStringLiteral("%1(%2, '多组%3', 900, %3)").arg(k == 1 ? "" : ",").arg(900 + k).arg(k);
    sql += QStringLiteral(";INSERT INTO tCateList (cateListId, cateId, queTypeId) VALUES");
    QString questions = QStringLiteral(";INSERT INTO tQue (queId, cateListId, queText, IsDel, userStatus, userTime) VALUES");
    for (int i = 0; i < 1300; ++i) {
        // Cycling through the 13 chapters makes the group ids 90000 + i alternate between
        // chapters, so chapter k owns groups 90000 + k - 1, then + 13 more, and so on.
        const int chapter = i % 13 + 1;
        // Every answer is at minute 0 except in round 50 (i = 650 to 662) and at i = 12. For
        // example, i = 655 is chapter 6 at minute 6, and both i = 12 and i = 662 put chapter 13 at
        // minute 13, giving it a tie.
        const int minute = i / 13 == 50 || i == 12 ? chapter : 0;
        // Each group holds one question whose id equals the group id.
        sql += QStringLiteral("%1(%2, %3, 1)").arg(i == 0 ? "" : ",").arg(90000 + i).arg(900 + chapter);
        questions += QStringLiteral("%1(%2, %2, '题', '0', '2', '2016-04-01 00:%3:00')")
                         .arg(i == 0 ? "" : ",")
                         .arg(90000 + i)
                         .arg(minute, 2, 10, QLatin1Char('0'));
    }
    // The questions string starts with ';', which closes the tCateList statement; the last ';'
    // closes the tQue statement.
    return sql + questions + QLatin1Char(';');
}

bool openInStore(FixtureBank &bank)
{
    // The && stops the store from being opened when the fixture file could not be written.
    return bank.open() && SqliteClass::instance()->openDatabase(bank.path(), phrase, 0) == 2;
}

QDateTime timeOf(const QString &text)
{
    // An empty expected time maps to a null QDateTime, matching a chapter that has no answer.
    return text.isEmpty() ? QDateTime() : QDateTime::fromString(text, timeFormat);
}

// Deletes the records a test received, also when a failed check ends it early.
struct OwnedRecords : QList<SqliteData *>
{
    OwnedRecords() = default;
    // Copying is disabled because two copies would delete the same records twice.
    OwnedRecords(const OwnedRecords &) = delete;
    OwnedRecords &operator=(const OwnedRecords &) = delete;
    // Each stored pointer is deleted once, on any exit from the test.
    ~OwnedRecords() { qDeleteAll(*this); }
};

using Operation = std::function<int(SqliteClass *)>;

} // namespace

// Registers the std::function type with the meta-type system so it can be used as a QTest data
// column and read back with QFETCH.
Q_DECLARE_METATYPE(Operation)

class TestChapters : public QObject
{
    Q_OBJECT

private slots:
    // Runs before every test function, so each data row starts from an unmodified fixture.
    void init();
    void cleanup();

    void chapterCounts_data();
    void chapterCounts();
    void wholeBankCounts();
    void answeredNeitherRightNorWrong();
    void namesAndTexts_data();
    void namesAndTexts();
    void lastSiblingChapterId_data();
    void lastSiblingChapterId();
    void nextChapterSummary_data();
    void nextChapterSummary();
    void childChapters_data();
    void childChapters();
    void childChaptersWithStatsKeepsRowsBeforeFailure();
    void setsOfOneOrdInOneOrder();
    void recentChapters_data();
    void recentChapters();
    void failedStatements_data();
    void failedStatements();

private:
    // Every call reaches the same process-wide instance, which is why cleanup must close its
    // database.
    SqliteClass *store() const { return SqliteClass::instance(); }
    // The standard fixture with nullAndDeletedRows, open in the store.
    std::unique_ptr<FixtureBank> bank;
};

void TestChapters::init()
{
    bank = std::make_unique<FixtureBank>();
    // The extra rows must be added before opening, because opening is what the test store reads
    // from.
    bank->addSql(nullAndDeletedRows);
    QVERIFY2(openInStore(*bank), qPrintable(bank->error() + store()->lastErrorText()));
}

void TestChapters::cleanup()
{
    // The store's connection is closed before the bank that owns the file is destroyed.
    store()->closeDatabase();
    bank.reset();
}

void TestChapters::chapterCounts_data()
{
    QTest::addColumn<int>("cateId");
    // Distinct slots per id: questions, done, right, and the last answer time, empty when none.
    QTest::addColumn<QString>("name"); // empty: the chapter is absent
    QTest::addColumn<int>("questions");
    QTest::addColumn<int>("done");
    QTest::addColumn<int>("right");
    QTest::addColumn<QString>("lastAnswer");

    // Chapter 111 has 8 live questions, 6 answered and 4 of them right; its deleted right answer
    // is not counted.
    QTest::newRow("set, wrong answers and a deleted right one")
        << 111 << QStringLiteral("呼吸练习一") << 8 << 6 << 4 << QStringLiteral("2015-10-05 12:00:00");
    QTest::newRow("set answered only wrong")
        << 112 << QStringLiteral("呼吸练习二") << 6 << 2 << 0 << QStringLiteral("2015-10-07 14:00:00");
    QTest::newRow("set with a deleted question")
        << 121 << QStringLiteral("循环练习一") << 2 << 1 << 1 << QStringLiteral("2015-10-08 15:00:00");
    QTest::newRow("section with only sub-chapters") << 11 << QStringLiteral("呼吸系统") << 0 << 0 << 0 << QString();
    QTest::newRow("section without sets") << 13 << QStringLiteral("空小节") << 0 << 0 << 0 << QString();
    QTest::newRow("top-level chapter") << 1 << QStringLiteral("内科学") << 0 << 0 << 0 << QString();
    // A chapter hung under a set still counts its own question.
    QTest::newRow("chapter under a set") << 1111 << QStringLiteral("第四层") << 1 << 0 << 0 << QString();
    // A deleted question is not counted at all, and a NULL status is not counted as done, leaving
    // 1 question and 0 done.
    QTest::newRow("deleted answer and NULL status") << 701 << QStringLiteral("删除题章节") << 1 << 0 << 0 << QString();
    // A NULL IsDel is not taken as live, so the question of chapter 702 is not counted.
    QTest::newRow("NULL deleted flag") << 702 << QStringLiteral("空标记章节") << 0 << 0 << 0 << QString();
    QTest::newRow("absent chapter") << 4242 << QString() << 0 << 0 << 0 << QString();
}

void TestChapters::chapterCounts()
{
    QFETCH(int, cateId);
    QFETCH(QString, name);
    QFETCH(int, questions);
    QFETCH(int, done);
    QFETCH(int, right);
    QFETCH(QString, lastAnswer);

    QCOMPARE(store()->chapterQuestionCount(cateId), questions);
    QCOMPARE(store()->chapterDoneCount(cateId), done);
    QCOMPARE(store()->chapterRightCount(cateId), right);
    // A time held before is replaced, by a null one when nothing was answered.
    QDateTime time = QDateTime::currentDateTime();
    QCOMPARE(store()->chapterLastAnswerTime(time, cateId), 0);
    QCOMPARE(time, timeOf(lastAnswer));
    QCOMPARE(time.isNull(), lastAnswer.isEmpty());

    // The record pointer starts at a stack object; for an absent chapter it must come back
    // unchanged, meaning nothing was allocated.
    SqliteData untouched;
    SqliteData *record = &untouched;
    QCOMPARE(store()->chapterSummary(record, cateId), 0);
    if (name.isEmpty()) {
        QCOMPARE(record, &untouched);
        return;
    }
    QVERIFY(record != &untouched);
    // For a present chapter the store allocated a new record, and this test now owns it.
    const std::unique_ptr<SqliteData> summary(record);
    QCOMPARE(summary->text0, QString::number(cateId));
    QCOMPARE(summary->text1, name);
    QCOMPARE(summary->text2, QString::number(questions));
    // In this record, text3 holds the right count and text4 the done count, the reverse of the
    // call order above.
    QCOMPARE(summary->text3, QString::number(right));
    QCOMPARE(summary->text4, QString::number(done));
    QCOMPARE(summary->dateTime, timeOf(lastAnswer));
    QVERIFY(summary->text5.isEmpty() && summary->text6.isEmpty() && summary->text7.isEmpty());
}

void TestChapters::wholeBankCounts()
{
    // tQue alone: the question of the missing group 998 and the one of the
    // missing chapter 999 count; deleted, NULL-flagged and NULL-status
    // answers do not.
    QCOMPARE(store()->questionCount(), 22);
    // Counted over the whole bank, the NULL-status and NULL-flagged rows stay out of both done and
    // right.
    QCOMPARE(store()->doneCount(), 10);
    QCOMPARE(store()->rightCount(), 6);
}

// An answer to a question without a stored answer (state "3") is done, but
// counted neither right nor wrong.
void TestChapters::answeredNeitherRightNorWrong()
{
    int total = 0, done = 0, right = 0, wrong = 0;
    // Fills all four counts through references. Before the update: 22 questions, 10 done, 6 right,
    // 4 wrong.
    store()->studyCounts(total, done, right, wrong);
    QCOMPARE(QList<int>({total, done, right, wrong}), QList<int>({22, 10, 6, 4}));
    QCOMPARE(store()->chapterWrongCount(111), 2);
    // Uses the default connection, whose changes the store's later counts read.
    QSqlQuery query(QSqlDatabase::database());
    // Question 1004 is one of chapter 111's wrong answers. With state '3' it stays done but drops
    // out of the wrong count: 2 becomes 1 for the chapter and 4 becomes 3 for the whole bank.
    QVERIFY(query.exec(QStringLiteral("update tQue set userStatus = '3' where queId = 1004")));
    QCOMPARE(store()->chapterDoneCount(111), 6);
    QCOMPARE(store()->chapterRightCount(111), 4);
    QCOMPARE(store()->chapterWrongCount(111), 1);
    store()->studyCounts(total, done, right, wrong);
    QCOMPARE(QList<int>({total, done, right, wrong}), QList<int>({22, 10, 6, 3}));
}

void TestChapters::namesAndTexts_data()
{
    QTest::addColumn<bool>("question");
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("expected");

    // For an absent id the string passed in must come back unchanged.
    const QString kept = QStringLiteral("原值");
    QTest::newRow("chapter") << false << 112 << QStringLiteral("呼吸练习二");
    QTest::newRow("absent chapter") << false << 4242 << kept;
    QTest::newRow("question") << true << 1003 << QStringLiteral("最可能的诊断是");
    // A deleted question's text is still returned.
    QTest::newRow("deleted question") << true << 1006 << QStringLiteral("已删除的题目");
    QTest::newRow("absent question") << true << 4242 << kept;
}

void TestChapters::namesAndTexts()
{
    QFETCH(bool, question);
    QFETCH(int, id);
    QFETCH(QString, expected);

    QString text = QStringLiteral("原值");
    // Both calls return 0 even when the id is absent.
    QCOMPARE(question ? store()->questionText(text, id) : store()->chapterName(text, id), 0);
    QCOMPARE(text, expected);
}

void TestChapters::lastSiblingChapterId_data()
{
    QTest::addColumn<int>("cateId");
    QTest::addColumn<int>("lastSibling");

    // Returns the id of the last child, by ord, of the chapter's own parent. Chapter 112 comes
    // first, so the answer is 111.
    QTest::newRow("first by ord of two") << 112 << 111;
    QTest::newRow("last by ord of two") << 111 << 111;
    QTest::newRow("first of three top-level") << 2 << 3;
    QTest::newRow("section before an empty one") << 11 << 13;
    QTest::newRow("middle of three top-level") << 1 << 3;
    QTest::newRow("only child") << 1111 << 1111;
    // A chapter whose parent row is missing, and which has no siblings, resolves to itself.
    QTest::newRow("parent missing") << 80 << 80;
    // An absent chapter resolves to 3, the last top-level chapter.
    QTest::newRow("absent chapter: top level") << 4242 << 3;
}

void TestChapters::lastSiblingChapterId()
{
    QFETCH(int, cateId);
    QFETCH(int, lastSibling);
    QCOMPARE(store()->lastSiblingChapterId(cateId), lastSibling);
}

void TestChapters::nextChapterSummary_data()
{
    QTest::addColumn<int>("cateId");
    QTest::addColumn<int>("nextId");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("questions");
    QTest::addColumn<int>("done");
    QTest::addColumn<int>("right");
    QTest::addColumn<QString>("lastAnswer");

    QTest::newRow("first of three") << 2 << 1 << QStringLiteral("内科学") << 0 << 0 << 0 << QString();
    QTest::newRow("middle of three") << 1 << 3 << QStringLiteral("空章节") << 0 << 0 << 0 << QString();
    // The last sibling has no next one, so its own summary comes back.
    QTest::newRow("last of three stays") << 3 << 3 << QStringLiteral("空章节") << 0 << 0 << 0 << QString();
    QTest::newRow("set to the set after it")
        << 112 << 111 << QStringLiteral("呼吸练习一") << 8 << 6 << 4 << QStringLiteral("2015-10-05 12:00:00");
    QTest::newRow("absent chapter: last top-level") << 4242 << 3 << QStringLiteral("空章节") << 0 << 0 << 0 << QString();
}

void TestChapters::nextChapterSummary()
{
    QFETCH(int, cateId);
    QFETCH(int, nextId);
    QFETCH(QString, name);
    QFETCH(int, questions);
    QFETCH(int, done);
    QFETCH(int, right);
    QFETCH(QString, lastAnswer);

    // text2 to text4 are preset to prove the call leaves them alone; the results go into text0,
    // text1, text5 to text7 and dateTime.
    SqliteData given;
    given.text2 = QStringLiteral("two");
    given.text3 = QStringLiteral("three");
    given.text4 = QStringLiteral("four");
    given.dateTime = QDateTime::currentDateTime();
    SqliteData *record = &given;
    QCOMPARE(store()->nextChapterSummary(cateId, record), 0);

    // The summary is written into the caller's record instead of a new allocation.
    QCOMPARE(record, &given);
    QCOMPARE(given.text0, QString::number(nextId));
    QCOMPARE(given.text1, name);
    QCOMPARE(given.text5, QString::number(questions));
    QCOMPARE(given.text6, QString::number(done));
    QCOMPARE(given.text7, QString::number(right));
    QCOMPARE(given.dateTime, timeOf(lastAnswer));
    QCOMPARE(given.text2, QStringLiteral("two"));
    QCOMPARE(given.text3, QStringLiteral("three"));
    QCOMPARE(given.text4, QStringLiteral("four"));
}

void TestChapters::childChapters_data()
{
    QTest::addColumn<int>("faId");
    QTest::addColumn<QStringList>("children"); // "cateId name choose", by ord

    // Ordered by ord rather than id, so 2 comes before 1. The last field is the choose column.
    QTest::newRow("top level")
        << 0 << QStringList{QStringLiteral("2 药理学 0"), QStringLiteral("1 内科学 1"), QStringLiteral("3 空章节 1")};
    QTest::newRow("sections") << 1
                              << QStringList{QStringLiteral("12 循环系统 1"), QStringLiteral("11 呼吸系统 1"),
                                             QStringLiteral("13 空小节 1")};
    QTest::newRow("sets") << 11 << QStringList{QStringLiteral("112 呼吸练习二 1"), QStringLiteral("111 呼吸练习一 1")};
    QTest::newRow("under a missing parent")
        << 700 << QStringList{QStringLiteral("701 删除题章节 1"), QStringLiteral("702 空标记章节 0")};
    QTest::newRow("no children") << 3 << QStringList();
    QTest::newRow("absent parent") << 4242 << QStringList();
}

void TestChapters::childChapters()
{
    QFETCH(int, faId);
    QFETCH(QStringList, children);

    OwnedRecords plain;
    OwnedRecords withChoice;
    OwnedRecords withStats;
    OwnedRecords quick;
    QCOMPARE(store()->childChapters(plain, faId), 0);
    QCOMPARE(store()->childChaptersWithChoice(withChoice, faId), 0);
    QCOMPARE(store()->childChaptersWithStats(withStats, faId), 0);
    // loadQuickBackChapters delivers its rows through this signal, and quick takes ownership of
    // each one.
    const QMetaObject::Connection receiving =
        connect(store(), &SqliteClass::sendQuickQuestionBycateId, this, [&](SqliteData *record) { quick.append(record); });
    const int quickResult = store()->loadQuickBackChapters(faId);
    // Disconnected right away so later emissions cannot append to this test's local list.
    disconnect(receiving);
    QCOMPARE(quickResult, 0);

    QCOMPARE(plain.size(), children.size());
    QCOMPARE(withChoice.size(), children.size());
    QCOMPARE(withStats.size(), children.size());
    QCOMPARE(quick.size(), children.size());
    for (int i = 0; i < children.size(); ++i) {
        const QStringList expected = children.at(i).split(QLatin1Char(' '));
        for (const SqliteData *record : {plain.at(i), withChoice.at(i), withStats.at(i), quick.at(i)}) {
            QCOMPARE(record->text0, expected.at(0));
            QCOMPARE(record->text1, expected.at(1));
        }
        // Only the choice and stats variants fill text7.
        QVERIFY(plain.at(i)->text7.isEmpty() && quick.at(i)->text7.isEmpty());
        QCOMPARE(withChoice.at(i)->text7, expected.at(2));
        QCOMPARE(withStats.at(i)->text7, expected.at(2));
        // The choice variant carries no counts.
        QVERIFY(withChoice.at(i)->text2.isEmpty());

        // The per-chapter statements must agree with the one-statement summary.
        SqliteData *summary = nullptr;
        QCOMPARE(store()->chapterSummary(summary, expected.at(0).toInt()), 0);
        QVERIFY(summary);
        const std::unique_ptr<SqliteData> ownedSummary(summary);
        QCOMPARE(withStats.at(i)->text2, summary->text2);
        QCOMPARE(withStats.at(i)->text3, summary->text3);
        QCOMPARE(withStats.at(i)->text4, summary->text4);
        QCOMPARE(withStats.at(i)->dateTime, summary->dateTime);
    }
}

void TestChapters::childChaptersWithStatsKeepsRowsBeforeFailure()
{
    // Three sets under 500; reading the deleted flag of the third set's
    // question raises an engine error, so its first count fails.
    QVERIFY2(bank->exec(QStringLiteral(
                 "INSERT INTO tCate (cateId, cateName, faId, ord) VALUES (501, '甲', 500, 1), (502, '乙', 500, 2),"
                 "  (503, '丙', 500, 3);"
                 "INSERT INTO tCateList (cateListId, cateId, queTypeId) VALUES (5011, 501, 1), (5021, 502, 1),"
                 "  (5031, 503, 1);"
                 "INSERT INTO tQue (queId, cateListId, queText, IsDel, userStatus, userTime) VALUES"
                 "  (50111, 5011, '甲题', '0', '1', '2016-02-01 00:00:00'), (50211, 5021, '乙题', '0', '0', NULL),"
                 "  (50311, 5031, '丙题', '0', '0', NULL);"
                 "ALTER TABLE tQue RENAME TO tQueRows;"
                 "CREATE VIEW tQue AS SELECT queId, cateListId, queText, answer, prompt,"
                 "  CASE WHEN cateListId = 5031 THEN abs(cateListId - cateListId - 9223372036854775807 - 1)"
                 "  ELSE IsDel END AS IsDel, ord, userStatus, userAnswer, userTime, userFav, userNote FROM tQueRows;")),
             qPrintable(bank->error()));

    OwnedRecords list;
    // The call returns -1, but the rows for 501 and 502, built before 503 failed, stay in the
    // list.
    QCOMPARE(store()->childChaptersWithStats(list, 500), -1);
    QVERIFY2(store()->lastErrorText().contains(QStringLiteral("integer overflow")), qPrintable(store()->lastErrorText()));
    QCOMPARE(list.size(), 2);
    QCOMPARE(list.at(0)->text0, QStringLiteral("501"));
    // Set 501 has one question, answered right: questions, right and done are all 1.
    QCOMPARE(list.at(0)->text2, QStringLiteral("1"));
    QCOMPARE(list.at(0)->text3, QStringLiteral("1"));
    QCOMPARE(list.at(0)->text4, QStringLiteral("1"));
    QCOMPARE(list.at(0)->dateTime, timeOf(QStringLiteral("2016-02-01 00:00:00")));
    QCOMPARE(list.at(1)->text0, QStringLiteral("502"));
    QCOMPARE(list.at(1)->text4, QStringLiteral("0"));
}

// The schema's default leaves every set of a section at ord 0: the lists,
// the last set and the next set must still agree on one order.
void TestChapters::setsOfOneOrdInOneOrder()
{
    // The rows are inserted out of id order and without ord, so every set gets the same ord.
    QVERIFY2(bank->exec(QStringLiteral(
                 "INSERT INTO tCate (cateId, cateName, faId) VALUES (553, '丙', 550), (551, '甲', 550), (552, '乙', 550);")),
             qPrintable(bank->error()));
    // The expected order follows cateId whenever ord ties.
    const QStringList inOrder{QStringLiteral("551"), QStringLiteral("552"), QStringLiteral("553")};
    const auto ids = [](const QList<SqliteData *> &records) {
        QStringList out;
        for (const SqliteData *record : records)
            out << record->text0;
        return out;
    };
    OwnedRecords plain;
    OwnedRecords withChoice;
    OwnedRecords withStats;
    OwnedRecords quick;
    QCOMPARE(store()->childChapters(plain, 550), 0);
    QCOMPARE(store()->childChaptersWithChoice(withChoice, 550), 0);
    QCOMPARE(store()->childChaptersWithStats(withStats, 550), 0);
    const QMetaObject::Connection receiving =
        connect(store(), &SqliteClass::sendQuickQuestionBycateId, this, [&](SqliteData *record) { quick.append(record); });
    QCOMPARE(store()->loadQuickBackChapters(550), 0);
    disconnect(receiving);
    for (const QList<SqliteData *> *list : {&plain, &withChoice, &withStats, &quick})
        QCOMPARE(ids(*list), inOrder);

    // Every set of the section names the same last sibling.
    for (const QString &id : inOrder)
        QCOMPARE(store()->lastSiblingChapterId(id.toInt()), 553);
    // Each set steps to the next one by id, and the last stays on itself.
    const QStringList next{QStringLiteral("552"), QStringLiteral("553"), QStringLiteral("553")};
    for (int i = 0; i < inOrder.size(); ++i) {
        SqliteData record;
        SqliteData *given = &record;
        QCOMPARE(store()->nextChapterSummary(inOrder.at(i).toInt(), given), 0);
        QCOMPARE(record.text0, next.at(i));
    }
}

void TestChapters::recentChapters_data()
{
    QTest::addColumn<QString>("extraSql");
    // text2 holds the question id of the chapter's latest answer, and text3 holds its parent.
    QTest::addColumn<QStringList>("expected"); // "cateId|cateName|queId|faId|time"

    const QStringList fixture{
        QStringLiteral("211|药代练习一|1020|21|2015-10-09 16:00:00"),
        QStringLiteral("121|循环练习一|1018|12|2015-10-08 15:00:00"),
        QStringLiteral("112|呼吸练习二|1011|11|2015-10-07 14:00:00"),
        QStringLiteral("111|呼吸练习一|1008|11|2015-10-05 12:00:00"),
    };
    QTest::newRow("fixture") << QString() << fixture;

    QStringList fifteen;
    // Fifteen chapters are answered (11 new plus 4 from the fixture), but only 12 rows are
    // expected: the 11 new ones newest first, then the fixture's latest.
    for (int i = 11; i >= 1; --i)
        fifteen << QStringLiteral("%1|章节%2|%1|600|2016-01-01 00:00:%3").arg(600 + i).arg(i).arg(i, 2, 10, QLatin1Char('0'));
    fifteen << fixture.first();
    QTest::newRow("fifteen answered chapters") << elevenAnsweredChapters() << fifteen;

    // Status '0' counts as unanswered, so no chapter is listed.
    QTest::newRow("nothing answered") << QStringLiteral("UPDATE tQue SET userStatus = '0';") << QStringList();

    // Four questions of chapter 801 tie at the latest time, across both groups and both states.
    // The expected row names 8103, the lowest of their ids.
    QTest::newRow("tied latest answers")
        << tiedLatestAnswers << (QStringList{QStringLiteral("801|同时练习|8103|800|2016-03-01 00:00:00")} + fixture);

    QStringList manyGroups;
    // Chapters 913 down to 902 fill the 12 rows; 901, at minute 1, and the fixture's 2015 answers
    // fall below them.
    for (int k = 13; k >= 2; --k) {
        // Chapter 13 ties between questions 90012 and 90662, and the expected row names the lower.
        // The others come from round 50; for example, k = 2 gives 90651.
        const int queId = k == 13 ? 90012 : 90000 + 650 + k - 1;
        manyGroups << QStringLiteral("%1|多组%2|%3|900|2016-04-01 00:%4:00").arg(900 + k).arg(k).arg(queId).arg(k, 2, 10, QLatin1Char('0'));
    }
    QTest::newRow("groups of many windows") << manyAnsweredGroups() << manyGroups;
}

void TestChapters::recentChapters()
{
    QFETCH(QString, extraSql);
    QFETCH(QStringList, expected);

    // Rows that need no extra data skip the exec.
    QVERIFY2(extraSql.isEmpty() || bank->exec(extraSql), qPrintable(bank->error()));

    OwnedRecords list;
    QCOMPARE(store()->recentChapters(list), 0);
    QStringList rows;
    for (const SqliteData *record : qAsConst(list)) {
        // Every listed chapter must carry a valid answer time.
        QVERIFY(record->dateTime.isValid());
        rows << QStringList{record->text0, record->text1, record->text2, record->text3,
                            record->dateTime.toString(timeFormat)}
                    .join(QLatin1Char('|'));
    }
    QCOMPARE(rows, expected);
}

void TestChapters::failedStatements_data()
{
    QTest::addColumn<Operation>("operation");

    // Each row wraps a single store call; locals such as an OwnedRecords list free whatever the
    // call hands back.
    QTest::newRow("chapterName") << Operation([](SqliteClass *s) { QString t; return s->chapterName(t, 111); });
    QTest::newRow("questionText") << Operation([](SqliteClass *s) { QString t; return s->questionText(t, 1001); });
    QTest::newRow("lastSiblingChapterId") << Operation([](SqliteClass *s) { return s->lastSiblingChapterId(111); });
    QTest::newRow("chapterQuestionCount") << Operation([](SqliteClass *s) { return s->chapterQuestionCount(111); });
    QTest::newRow("chapterDoneCount") << Operation([](SqliteClass *s) { return s->chapterDoneCount(111); });
    QTest::newRow("chapterRightCount") << Operation([](SqliteClass *s) { return s->chapterRightCount(111); });
    QTest::newRow("chapterWrongCount") << Operation([](SqliteClass *s) { return s->chapterWrongCount(111); });
    QTest::newRow("questionCount") << Operation([](SqliteClass *s) { return s->questionCount(); });
    QTest::newRow("doneCount") << Operation([](SqliteClass *s) { return s->doneCount(); });
    QTest::newRow("rightCount") << Operation([](SqliteClass *s) { return s->rightCount(); });
    QTest::newRow("chapterLastAnswerTime")
        << Operation([](SqliteClass *s) { QDateTime t; return s->chapterLastAnswerTime(t, 111); });
    QTest::newRow("chapterSummary")
        << Operation([](SqliteClass *s) { SqliteData *record = nullptr; return s->chapterSummary(record, 111); });
    QTest::newRow("nextChapterSummary") << Operation([](SqliteClass *s) {
        SqliteData given;
        SqliteData *record = &given;
        return s->nextChapterSummary(112, record);
    });
    QTest::newRow("childChapters")
        << Operation([](SqliteClass *s) { OwnedRecords list; return s->childChapters(list, 11); });
    // chapterTree fills lists of values, so nothing needs deleting here.
    QTest::newRow("chapterTree") << Operation([](SqliteClass *s) {
        QList<SqliteData> chapters;
        QList<QList<SqliteData>> sections;
        return s->chapterTree(chapters, sections);
    });
    QTest::newRow("childChaptersWithChoice")
        << Operation([](SqliteClass *s) { OwnedRecords list; return s->childChaptersWithChoice(list, 11); });
    QTest::newRow("childChaptersWithStats")
        << Operation([](SqliteClass *s) { OwnedRecords list; return s->childChaptersWithStats(list, 11); });
    QTest::newRow("loadQuickBackChapters") << Operation([](SqliteClass *s) { return s->loadQuickBackChapters(11); });
    QTest::newRow("recentChapters")
        << Operation([](SqliteClass *s) { OwnedRecords list; return s->recentChapters(list); });
}

void TestChapters::failedStatements()
{
    QFETCH(Operation, operation);
    // A bank file without tables: every statement fails.
    QTemporaryDir empty;
    // The test relies on a return of 1 for a directory without a bank's tables.
    QCOMPARE(store()->openDatabase(empty.path(), phrase, 0), 1);
    // A failing statement containing "marker" sets a known error text first.
    QCOMPARE(store()->execSql(QStringLiteral("marker")), -1);
    QCOMPARE(operation(store()), -1);
    // The operation must replace that text with its own error, not leave the earlier one in place.
    QVERIFY2(!store()->lastErrorText().contains(QStringLiteral("marker")), qPrintable(store()->lastErrorText()));
}

// Supplies main with a non-GUI application object, which the test's signal connections need.
QTEST_GUILESS_MAIN(TestChapters)
#include "tst_chapters.moc"
