/*
 * Tests the cleanup routines of the SqliteClass singleton against a fixture database: removing
 * broken chapter nodes, removing orphaned groups, questions and options in numbered steps, and
 * clearing user records under a node. Each test builds a FixtureBank, sometimes adds SQL (extra
 * rows, or triggers that RAISE(ABORT) to make one statement fail), and opens the store on the
 * bank's file. It then snapshots tables through column(), calls the routine and compares the
 * return code, the tables, captured log lines, lastErrorText() and sendClearQuestions emissions.
 * Failure cases check that a part-way failure leaves the tables exactly as snapshotted.
 */
#include "FixtureBank.h"
#include "LogCapture.h"
#include "SqliteClass.h"

#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QtTest>

namespace {

const QString phrase = QString::fromLatin1(FixtureBank::builtinPhrase());

// Rows of a query on the store's own connection, one text per row.
QStringList column(const QString &sql)
{
    // Reads through the default connection, so the snapshots see whatever the store wrote there.
    QSqlQuery query(QSqlDatabase::database());
    QStringList values;
    // A failed query only warns and yields an empty list, so a broken snapshot query would compare
    // equal to another broken one.
    if (!query.exec(sql))
        qWarning("%s: %s", qPrintable(sql), qPrintable(query.lastError().text()));
    while (query.next()) {
        QStringList row;
        for (int i = 0; i < query.record().count(); ++i)
            row << (query.isNull(i) ? QStringLiteral("NULL") : query.value(i).toString());
        values << row.join(QLatin1Char('|'));
    }
    return values;
}

int count(const QString &sql)
{
    // Takes the first row's first column; an empty or failed query gives 0, not an error.
    return column(sql).value(0).toInt();
}

// Ids become text so they match the strings column() returns.
QStringList idList(const QList<int> &ids)
{
    QStringList texts;
    for (int id : ids)
        texts << QString::number(id);
    return texts;
}

// A group whose cateId is NULL is not counted, because NULL NOT IN (...) is not true.
const QString orphanGroups = QStringLiteral("select count(*) from tCateList where cateId not in (select cateId from tCate)");
// The left join counts questions whose group is missing and also those whose group has a NULL
// cateId.
const QString questionsWithoutGroup = QStringLiteral(
    "select count(*) from tQue as a left join tCateList as b on a.cateListId = b.cateListId where b.cateId is null");
const QString optionsWithoutGroup = QStringLiteral(
    "select count(*) from tQueOpt where queId in (select a.queId from tQue as a left join tCateList as b"
    " on a.cateListId = b.cateListId where b.cateId is null)");

// The user's columns of the questions of set 111, which has six groups.
const QString setRecords = QStringLiteral(
    "select userStatus, userAnswer, userTime, userFav, userNote from tQue"
    " where cateListId in (101, 102, 103, 104, 105, 106) order by queId");

} // namespace

class TestCleanup : public QObject
{
    Q_OBJECT

private slots:
    void removeBrokenChapters_data();
    void removeBrokenChapters();
    void failedDeleteKeepsTree();
    void removeOrphanRows_data();
    void removeOrphanRows();
    void unknownStepDoesNothing_data();
    void unknownStepDoesNothing();
    void failedStepRollsBack();
    void clearChapterRecords_data();
    void clearChapterRecords();
    void clearingReportsEachGroup();
    void failedClearingRollsBack();
    void clearingNodeWithoutGroups();

private:
    // The store is one shared instance; every test reopens it on a fresh bank.
    SqliteClass *store() const { return SqliteClass::instance(); }
    bool openBank(FixtureBank &bank)
    {
        // The test treats only a return of 2 from openDatabase as a successful open.
        return bank.open() && store()->openDatabase(bank.path(), phrase, 0) == 2;
    }
};

// "deleted" lists ids expected gone from tCate, "logged" only those the routine reports with a
// "delete:cateId" line, and "untyped" makes the bank keep ids as text. In the base fixture 80 and
// 1111 are removed without such a line.
void TestCleanup::removeBrokenChapters_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QList<int>>("deleted");
    QTest::addColumn<QList<int>>("logged");
    QTest::addColumn<bool>("untyped");

    // The fixture: 3 is a childless chapter, 13 a childless section, 80's
    // parent is missing and 1111 lies on level 4.
    const QList<int> fixture = {3, 13, 80, 1111};
    const QList<int> fixtureLogged = {3, 13};
    QTest::newRow("fixture tree") << QString() << fixture << fixtureLogged << false;
    QTest::newRow("fixture tree, ids as text") << QString() << fixture << fixtureLogged << true;
    // Section 41 is childless and goes; chapter 4 stays because it still had a child when checked.
    QTest::newRow("childless section; its chapter stays")
        << QStringLiteral("INSERT INTO tCate (cateId, cateName, faId) VALUES (4, '章', 0), (41, '节', 4);")
        << (fixture + QList<int>{41}) << (fixtureLogged + QList<int>{41}) << false;
    // A chain complete down to level 3 stays even though no groups hang under it.
    QTest::newRow("question set without groups stays")
        << QStringLiteral("INSERT INTO tCate (cateId, cateName, faId) VALUES (5, '章', 0), (51, '节', 5),"
                          " (511, '练习', 51);")
        << fixture << fixtureLogged << false;
    // Node 70's parent 69 is missing, so 70 and its whole subtree go, none of them logged.
    QTest::newRow("grandparent missing")
        << QStringLiteral("INSERT INTO tCate (cateId, cateName, faId) VALUES (70, '断', 69), (701, '下', 70),"
                          " (7011, '再下', 701);")
        << (fixture + QList<int>{70, 701, 7011}) << fixtureLogged << false;
    // Levels 4 and 5 go; their level-3 parent stays.
    QTest::newRow("deep chain")
        << QStringLiteral("INSERT INTO tCate (cateId, cateName, faId) VALUES (6, '章', 0), (61, '节', 6),"
                          " (611, '练习', 61), (6111, '四', 611), (61111, '五', 6111);")
        << (fixture + QList<int>{6111, 61111}) << fixtureLogged << false;
    // A node naming itself as parent is treated as broken and removed without a log line.
    QTest::newRow("own parent")
        << QStringLiteral("INSERT INTO tCate (cateId, cateName, faId) VALUES (7, '自', 7);")
        << (fixture + QList<int>{7}) << fixtureLogged << false;
    // NULL parents count as level 1: chain 8 stays whole, and 9 goes as a childless chapter.
    QTest::newRow("no parent id is level 1")
        << QStringLiteral("INSERT INTO tCate (cateId, cateName, faId) VALUES (8, '章', NULL), (81, '节', 8),"
                          " (811, '练习', 81), (9, '空', NULL);")
        << (fixture + QList<int>{9}) << (fixtureLogged + QList<int>{9}) << false;
    // '04' reads as 4 when it finds its parent; as a child it is found
    // only where the column turns it into the number 4.
    const QString paddedParent =
        QStringLiteral("INSERT INTO tCate (cateId, cateName, faId) VALUES (4, '章', 0), (42, '节', '04');");
    // With typed ids '04' is stored as 4, so chapter 4 has child 42 and stays; only childless
    // section 42 goes.
    QTest::newRow("padded parent id")
        << paddedParent << (fixture + QList<int>{42}) << (fixtureLogged + QList<int>{42}) << false;
    // As text, '04' never matches 4 when looking for children, so chapter 4 is childless and goes
    // too.
    QTest::newRow("padded parent id, ids as text")
        << paddedParent << (fixture + QList<int>{4, 42}) << (fixtureLogged + QList<int>{4, 42}) << true;
}

void TestCleanup::removeBrokenChapters()
{
    QFETCH(QString, sql);
    QFETCH(QList<int>, deleted);
    QFETCH(QList<int>, logged);
    QFETCH(bool, untyped);

    FixtureBank bank;
    if (untyped)
        bank.setUntypedIds();
    if (!sql.isEmpty())
        bank.addSql(sql);
    QVERIFY2(openBank(bank), qPrintable(bank.error()));
    // Expected survivors are the full id list minus "deleted"; removeOne fails the test if the
    // fixture lacks an id.
    QStringList expected = column(QStringLiteral("select cateId from tCate order by cateId"));
    for (const QString &id : idList(deleted))
        QVERIFY(expected.removeOne(id));

    // Capture starts after opening, so only the removal's own messages are checked.
    LogCapture log;
    QCOMPARE(store()->removeBrokenChapters(), 0);

    QCOMPARE(column(QStringLiteral("select cateId from tCate order by cateId")), expected);
    QStringList lines = log.lines().filter(QStringLiteral("delete:cateId"));
    QStringList expectedLines;
    for (const QString &id : idList(logged))
        expectedLines << QStringLiteral("delete:cateId ") + id;
    // Log lines are trimmed and sorted because their order and surrounding whitespace are not
    // fixed.
    for (QString &line : lines)
        line = line.trimmed();
    lines.sort();
    expectedLines.sort();
    QCOMPARE(lines, expectedLines);
}

void TestCleanup::failedDeleteKeepsTree()
{
    FixtureBank bank;
    // The trigger aborts only the delete of 1111, the level-4 node, after earlier deletes have
    // run.
    bank.addSql(QStringLiteral("CREATE TRIGGER keepDeep BEFORE DELETE ON tCate WHEN old.cateId = 1111"
                               " BEGIN SELECT RAISE(ABORT, 'kept'); END;"));
    QVERIFY2(openBank(bank), qPrintable(bank.error()));
    const QStringList before = column(QStringLiteral("select * from tCate order by cateId"));

    LogCapture log;
    // -1 signals failure; the error text and log must name the failed statement with its bound id.
    QCOMPARE(store()->removeBrokenChapters(), -1);

    // 3, 13 and 80 went before 1111 failed; they are back.
    QCOMPARE(column(QStringLiteral("select * from tCate order by cateId")), before);
    QVERIFY(store()->lastErrorText().contains(QStringLiteral("delete from tCate where cateId=? [1111]:")));
    QVERIFY(log.contains(QStringLiteral("delete from tCate where cateId=? [1111]:")));
}

void TestCleanup::removeOrphanRows_data()
{
    // "steps" runs steps 1..n in order, since each step's orphans include rows left by the
    // previous one.
    QTest::addColumn<int>("steps");
    QTest::addColumn<QString>("orphans");

    QTest::newRow("1: groups of missing nodes") << 1 << orphanGroups;
    QTest::newRow("2: options of questions without a group") << 2 << optionsWithoutGroup;
    QTest::newRow("3: questions without a group") << 3 << questionsWithoutGroup;
}

void TestCleanup::removeOrphanRows()
{
    QFETCH(int, steps);
    QFETCH(QString, orphans);

    FixtureBank bank;
    // A group without a node id leaves its question without a group too.
    bank.addSql(QStringLiteral("INSERT INTO tCateList (cateListId, cateId, queTypeId) VALUES (119, NULL, 1);"
                               "INSERT INTO tQue (queId, cateListId, queText) VALUES (1023, 119, '无章节组');"
                               "INSERT INTO tQueOpt (optName, optText, queId) VALUES ('A', '甲', 1023);"));
    QVERIFY2(openBank(bank), qPrintable(bank.error()));
    // Guards the case: the orphan query must find rows before cleanup, or a zero afterwards would
    // prove nothing.
    QVERIFY(count(orphans) > 0);
    const int groups = count(QStringLiteral("select count(*) from tCateList"));
    const int questions = count(QStringLiteral("select count(*) from tQue"));
    const int options = count(QStringLiteral("select count(*) from tQueOpt"));
    // Counted before step 1, while group 118 still exists, so question 1022's options are not yet
    // included.
    const int removedOptions = count(optionsWithoutGroup);

    for (int step = 1; step <= steps; ++step)
        QCOMPARE(store()->removeOrphanRows(step), 0);

    QCOMPARE(count(orphans), 0);
    // Group 118 (missing node) goes in step 1; questions 1022 (in it), 1023
    // and 9001 lose their options in step 2 and themselves in step 3.
    QCOMPARE(count(QStringLiteral("select count(*) from tCateList")), groups - 1);
    // The extra 2 are 1022's options, orphaned only once step 1 removes group 118.
    QCOMPARE(count(QStringLiteral("select count(*) from tQueOpt")), options - (steps >= 2 ? removedOptions + 2 : 0));
    QCOMPARE(count(QStringLiteral("select count(*) from tQue")), questions - (steps >= 3 ? 3 : 0));
}

void TestCleanup::unknownStepDoesNothing_data()
{
    QTest::addColumn<int>("step");
    // Steps outside 1..3 must return -1 and change no counts.
    QTest::newRow("0") << 0;
    QTest::newRow("4") << 4;
}

void TestCleanup::unknownStepDoesNothing()
{
    QFETCH(int, step);
    FixtureBank bank;
    QVERIFY2(openBank(bank), qPrintable(bank.error()));
    const QString everything = QStringLiteral(
        "select (select count(*) from tCateList), (select count(*) from tQue), (select count(*) from tQueOpt)");
    const QStringList before = column(everything);
    QCOMPARE(store()->removeOrphanRows(step), -1);
    QCOMPARE(column(everything), before);
}

void TestCleanup::failedStepRollsBack()
{
    FixtureBank bank;
    // The last option of question 9001 cannot go, so the step fails part-way.
    bank.addSql(QStringLiteral("CREATE TRIGGER keepOption BEFORE DELETE ON tQueOpt"
                               " WHEN old.queId = 9001 AND old.optName = 'B' BEGIN SELECT RAISE(ABORT, 'kept'); END;"));
    QVERIFY2(openBank(bank), qPrintable(bank.error()));
    const QStringList before = column(QStringLiteral("select * from tQueOpt order by optId"));

    LogCapture log;
    QCOMPARE(store()->removeOrphanRows(2), -1);
    QCOMPARE(column(QStringLiteral("select * from tQueOpt order by optId")), before);
    // Failure text starts with "[Error:]" and the failed statement; the trigger's message reaches
    // the log.
    QVERIFY(store()->lastErrorText().startsWith(QStringLiteral("[Error:]delete from tQueOpt where queId in")));
    QVERIFY(log.contains(QStringLiteral("kept")));
}

void TestCleanup::clearChapterRecords_data()
{
    // Flags are comma-separated answer, favourite and note switches; only the value 1 turns a part
    // on.
    QTest::addColumn<QString>("flags");
    QTest::addColumn<bool>("answers");
    QTest::addColumn<bool>("favourites");
    QTest::addColumn<bool>("notes");

    QTest::newRow("1,0,0") << "1,0,0" << true << false << false;
    QTest::newRow("0,1,0") << "0,1,0" << false << true << false;
    QTest::newRow("0,0,1") << "0,0,1" << false << false << true;
    QTest::newRow("1,1,1") << "1,1,1" << true << true << true;
    QTest::newRow("1,1,0") << "1,1,0" << true << true << false;
    QTest::newRow("1,0,1") << "1,0,1" << true << false << true;
    QTest::newRow("0,1,1") << "0,1,1" << false << true << true;
    // A first part of 2 leaves answers untouched, the same as 0.
    QTest::newRow("2 is not set") << "2,1,0" << false << true << false;
    // Missing parts count as off, so "1" clears answers only.
    QTest::newRow("missing parts") << "1" << true << false << false;
}

void TestCleanup::clearChapterRecords()
{
    QFETCH(QString, flags);
    QFETCH(bool, answers);
    QFETCH(bool, favourites);
    QFETCH(bool, notes);

    FixtureBank bank;
    QVERIFY2(openBank(bank), qPrintable(bank.error()));
    const QStringList before = column(setRecords);
    const QString others = QStringLiteral(
        "select * from tQue where cateListId not in (101, 102, 103, 104, 105, 106) order by queId");
    const QStringList otherQuestions = column(others);
    // Other questions and tQueLog must stay the same: clearing touches only set 111's questions.
    const QStringList log = column(QStringLiteral("select * from tQueLog order by rowid"));

    QCOMPARE(store()->clearChapterRecords(flags, 111), 0);

    const QStringList after = column(setRecords);
    QCOMPARE(after.size(), before.size());
    for (int i = 0; i < before.size(); ++i) {
        const QStringList was = before.at(i).split(QLatin1Char('|'));
        const QStringList is = after.at(i).split(QLatin1Char('|'));
        // Answers reset status to "0" and answer and time to NULL, favourites reset to "0", notes
        // to NULL; unset parts keep their old values.
        const QStringList expected = {
            answers ? QStringLiteral("0") : was.at(0),
            answers ? QStringLiteral("NULL") : was.at(1),
            answers ? QStringLiteral("NULL") : was.at(2),
            favourites ? QStringLiteral("0") : was.at(3),
            notes ? QStringLiteral("NULL") : was.at(4),
        };
        QCOMPARE(is, expected);
    }
    QCOMPARE(column(others), otherQuestions);
    QCOMPARE(column(QStringLiteral("select * from tQueLog order by rowid")), log);
}

void TestCleanup::clearingReportsEachGroup()
{
    FixtureBank bank;
    // Group 120 is added under node 121 to give it three groups.
    bank.addSql(QStringLiteral("INSERT INTO tCateList (cateListId, cateId, queTypeId) VALUES (120, 121, 1);"));
    QVERIFY2(openBank(bank), qPrintable(bank.error()));

    QSignalSpy progress(store(), &SqliteClass::sendClearQuestions);
    QCOMPARE(store()->clearChapterRecords(QStringLiteral("1,0,0"), 121), 0);
    const QList<QList<QVariant>> emitted = progress;
    // One emission per cleared group, each carrying 3 and then 1, 2 and 3.
    QCOMPARE(emitted, (QList<QList<QVariant>>{{3, 1}, {3, 2}, {3, 3}}));
    QCOMPARE(count(QStringLiteral("select count(*) from tQue where queId = 1018 and userStatus = '0'")), 1);

    progress.clear();
    // With no part set the UPDATE has an empty SET clause and fails on the first group, 113; this
    // returns -1 and emits nothing.
    QCOMPARE(store()->clearChapterRecords(QStringLiteral("0,0,0"), 121), -1);
    QVERIFY(progress.isEmpty());
    QVERIFY(store()->lastErrorText().contains(QStringLiteral("update tQue set  where cateListId='113':")));
}

void TestCleanup::failedClearingRollsBack()
{
    FixtureBank bank;
    // The trigger makes the update of group 114 abort after group 113 was already cleared.
    bank.addSql(QStringLiteral("CREATE TRIGGER keepGroup BEFORE UPDATE ON tQue WHEN old.cateListId = 114"
                               " BEGIN SELECT RAISE(ABORT, 'kept'); END;"));
    QVERIFY2(openBank(bank), qPrintable(bank.error()));
    const QString records = QStringLiteral("select * from tQue order by queId");
    const QStringList before = column(records);

    // The first group was cleared before the second failed; the rollback
    // undoes it, so no progress was shown for it.
    QSignalSpy progress(store(), &SqliteClass::sendClearQuestions);
    QCOMPARE(store()->clearChapterRecords(QStringLiteral("1,1,1"), 121), -1);
    // The spy must stay empty, so progress is only emitted once every group has been cleared.
    QVERIFY(progress.isEmpty());
    QCOMPARE(column(records), before);
}

void TestCleanup::clearingNodeWithoutGroups()
{
    FixtureBank bank;
    QVERIFY2(openBank(bank), qPrintable(bank.error()));
    QSignalSpy progress(store(), &SqliteClass::sendClearQuestions);
    // Node 3 has no groups, so no UPDATE is built; even "0,0,0", which fails when a node has
    // groups, returns 0 here.
    QCOMPARE(store()->clearChapterRecords(QStringLiteral("0,0,0"), 3), 0);
    QVERIFY(progress.isEmpty());
}

// Runs the tests under a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(TestCleanup)
#include "tst_cleanup.moc"
