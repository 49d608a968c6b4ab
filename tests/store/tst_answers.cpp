/*
 * Exercises the store's writes of the user's work and its queue of offline reports against a fresh
 * fixture bank opened for each test. Each test calls the store singleton, then reads the bank back
 * with plain SQL to check exactly which rows and columns changed. A fake report client handed to
 * the store records every post. Replies come either from statuses queued in advance or from the
 * test calling reply(), so the order of posting and confirming can be driven step by step. init()
 * must run before each test so that store() has an open bank and a client; cleanup() detaches the
 * client before the bank closes.
 */
#include "FixtureBank.h"
#include "OfflineReportClient.h"
#include "OptionData.h"
#include "QuestionData.h"
#include "SqliteClass.h"
#include "SqlRow.h"

#include <QDateTime>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QtTest>

#include <memory>

namespace {

// The passphrase every fixture bank opens with, handed to openDatabase in init().
const QString phrase = QString::fromLatin1(FixtureBank::builtinPhrase());

// Records what the store posts; replies at once with the queued statuses,
// and once those are used up leaves the reply to the test.
class FakeReportClient : public OfflineReportClient
{
public:
    // One captured post: feedback fills text and time, an error report fills text, conType, queId
    // and queText.
    struct Post {
        QString text;
        QString time;
        int conType;
        int queId;
        QString queText;
    };

    int submitFeedback(const QString &text, const QString &time) override
    {
        // A feedback post carries -1 for the two ids and an empty question text, so tests can tell
        // it from an error report.
        posts.append({text, time, -1, -1, QString()});
        // Replying from inside the submit call lets the store post its next row before
        // postOfflineQueue returns, so a whole run of queued statuses plays out in one call.
        replyIfQueued();
        return 0;
    }
    int submitErrorReport(const QString &text, int conType, int queId,
                          const QString &queText) override
    {
        // An error report carries no time; its question id and text pass through as given.
        posts.append({text, QString(), conType, queId, queText});
        replyIfQueued();
        return 0;
    }
    // Lets a test answer the one request that is out at a moment of its choosing, as a late
    // network reply would.
    void reply(int status) { reportReply(status); }

    QList<Post> posts;
    // Consumed front first, one per post; when empty, the post is left unanswered until reply() is
    // called.
    QList<int> statuses;

private:
    void replyIfQueued()
    {
        if (!statuses.isEmpty())
            reportReply(statuses.takeFirst());
    }
};

} // namespace

class TestAnswers : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void recordAnswer_data();
    void recordAnswer();
    void recordAnswerIsAllOrNothing_data();
    void recordAnswerIsAllOrNothing();
    void unsavedAnswerIsSignalled_data();
    void unsavedAnswerIsSignalled();
    void noteRoundTrip_data();
    void noteRoundTrip();
    void readNoteWithoutRowLeavesOutput();
    void setFavourite_data();
    void setFavourite();
    void loadQuestionState_data();
    void loadQuestionState();
    void queuedRowsAreStoredExactly();
    void emptyQueuePostsNothing();
    void onlyConfirmedRowsLeaveTheQueue();
    void postsOneRowAtATime();
    void postingInterleavings_data();
    void postingInterleavings();
    void errorReportIsPostedWithItsValues();

private:
    // The store is a singleton, so state such as the login client and any open bank carries over
    // between tests unless init() and cleanup() replace it.
    SqliteClass *store() const { return SqliteClass::instance(); }
    // Empties the queue and queues two feedback texts and one error report.
    void queueThreeRows();
    QStringList queuedTexts() const;

    std::unique_ptr<FixtureBank> bank;
    FakeReportClient *client = nullptr; // owned by the store
};

void TestAnswers::init()
{
    // A new bank per test, so one test's writes and triggers never reach the next.
    bank = std::make_unique<FixtureBank>();
    QVERIFY2(bank->open(), qPrintable(bank->error()));
    QCOMPARE(store()->openDatabase(bank->path(), phrase, 0), 2);
    // The store takes ownership, so the test keeps only a raw pointer and never deletes it.
    client = new FakeReportClient;
    store()->setLoginClient(client);
}

void TestAnswers::cleanup()
{
    // Detaching first keeps the store from posting to a client while the bank is closing.
    store()->setLoginClient(nullptr);
    client = nullptr;
    store()->closeDatabase();
    bank.reset();
}

void TestAnswers::recordAnswer_data()
{
    QTest::addColumn<QStringList>("answers");
    QTest::newRow("once") << QStringList{QStringLiteral("AB")};
    QTest::newRow("twice") << QStringList{QStringLiteral("AB"), QStringLiteral("C")};
    // The quote and the statement text must be stored as typed; the unchanged question count below
    // shows no part of it ran as SQL.
    QTest::newRow("typed text with a quote")
        << QStringList{QStringLiteral("O'Brien'); delete from tQue; --")};
}

void TestAnswers::recordAnswer()
{
    QFETCH(QStringList, answers);
    const int queId = 1003; // never answered in the fixture
    const QString logOf = QStringLiteral(
        "select count(*) from tQueLog where queId = ? and type = '001' and userStatus = '1'");
    const int before = sqlCount(logOf, {queId});
    const int questions = sqlCount(QStringLiteral("select count(*) from tQue"));

    // One second earlier because the stored time keeps only whole seconds: a call at 10:00:00.700
    // stores 10:00:00, which would parse as earlier than an exact start.
    const QDateTime start = QDateTime::currentDateTime().addSecs(-1);
    for (const QString &answer : answers)
        QCOMPARE(store()->recordAnswer(queId, answer, QStringLiteral("1"), QStringLiteral("001")),
                 0);

    // Each call adds one log row, so two answers add two; the question row keeps only the last
    // answer.
    QCOMPARE(sqlCount(logOf, {queId}), before + answers.size());
    const QStringList question =
        sqlRow(QStringLiteral("select userStatus, userAnswer, userTime from tQue where queId = ?"),
            {queId});
    QCOMPARE(question.value(0), QStringLiteral("1"));
    QCOMPARE(question.value(1), answers.last());
    const QString time = question.value(2);
    const QDateTime written = QDateTime::fromString(time, QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    QVERIFY2(written.isValid(), qPrintable(time));
    QVERIFY(written >= start && written <= QDateTime::currentDateTime());
    // The latest log row holds the same answer and the same time text.
    QCOMPARE(sqlRow(QStringLiteral("select userAnswer, userTime from tQueLog where queId = ? and "
                                "type = '001' order by rowid desc limit 1"),
                 {queId}),
             (QStringList{answers.last(), time}));
    QCOMPARE(sqlCount(QStringLiteral("select count(*) from tQue")), questions);
}

void TestAnswers::unsavedAnswerIsSignalled_data()
{
    QTest::addColumn<QString>("setUp");
    QTest::addColumn<int>("result");
    QTest::newRow("saved") << QString() << 0;
    // The engine's answer for a bank it may not write.
    QTest::newRow("read-only bank") << QStringLiteral("PRAGMA query_only = 1") << -1;
}

void TestAnswers::unsavedAnswerIsSignalled()
{
    QFETCH(QString, setUp);
    QFETCH(int, result);
    if (!setUp.isEmpty())
        QCOMPARE(store()->execSql(setUp), 0);
    QSignalSpy notSaved(store(), &SqliteClass::sendNotKept);
    // With writes refused, recordAnswer returns -1 and the store emits sendNotKept once, with the
    // engine's reason as its first argument.
    QCOMPARE(store()->recordAnswer(1003, QStringLiteral("A"), QStringLiteral("1"), QStringLiteral("001")), result);
    QCOMPARE(notSaved.size(), result == 0 ? 0 : 1);
    if (result != 0)
        QVERIFY2(notSaved.first().first().toString().contains(QStringLiteral("readonly")),
                 qPrintable(notSaved.first().first().toString()));
    // Writes are allowed again whatever the row did, so the connection is left as it was found.
    store()->execSql(QStringLiteral("PRAGMA query_only = 0"));
}

void TestAnswers::recordAnswerIsAllOrNothing_data()
{
    QTest::addColumn<QString>("trigger");
    QTest::addColumn<QString>("failedStatement");
    QTest::newRow("log row refused")
        << QStringLiteral("create trigger refuse before insert on tQueLog "
                          "begin select raise(abort, 'refused'); end")
        << QStringLiteral("insert into tQueLog");
    QTest::newRow("question row refused")
        << QStringLiteral("create trigger refuse before update on tQue "
                          "begin select raise(abort, 'refused'); end")
        << QStringLiteral("Update tQue");
}

void TestAnswers::recordAnswerIsAllOrNothing()
{
    QFETCH(QString, trigger);
    QFETCH(QString, failedStatement);
    const int queId = 1002;
    const QString logRows = QStringLiteral("select count(*) from tQueLog");
    const QString questionRow =
        QStringLiteral("select userStatus, userAnswer, userTime from tQue where queId = ?");
    const int logBefore = sqlCount(logRows);
    const QStringList questionBefore = sqlRow(questionRow, {queId});
    // The trigger aborts one of the two writes recordAnswer makes, the log insert or the question
    // update, depending on the row.
    QCOMPARE(store()->execSql(trigger), 0);

    QCOMPARE(store()->recordAnswer(queId, QStringLiteral("AB"), QStringLiteral("1"),
                                   QStringLiteral("001")),
             -1);
    // The error text starts with a fixed tag followed by the statement that failed, which tells
    // the two cases apart.
    QVERIFY2(store()->lastErrorText().startsWith(QStringLiteral("[Error:]") + failedStatement),
             qPrintable(store()->lastErrorText()));
    // Neither the log nor the question row changed, so the write that succeeded before the abort
    // was rolled back too.
    QCOMPARE(sqlCount(logRows), logBefore);
    QCOMPARE(sqlRow(questionRow, {queId}), questionBefore);

    // Nothing is left half-open for the next answer.
    QCOMPARE(store()->execSql(QStringLiteral("drop trigger refuse")), 0);
    // After the trigger is gone the same answer is kept, which it would not be if a transaction
    // had been left open by the failure.
    QCOMPARE(store()->recordAnswer(queId, QStringLiteral("AB"), QStringLiteral("1"),
                                   QStringLiteral("001")),
             0);
    QCOMPARE(sqlCount(logRows), logBefore + 1);
}

void TestAnswers::noteRoundTrip_data()
{
    QTest::addColumn<QString>("note");
    QTest::addColumn<QString>("readBack");
    QTest::newRow("apostrophe") << QStringLiteral("don't") << QStringLiteral("don't");
    QTest::newRow("statement in a note") << QStringLiteral("'); drop table tQue; --")
                                         << QStringLiteral("'); drop table tQue; --");
    QTest::newRow("wildcards and lines") << QStringLiteral("第一行 100%_x\n第二行") << QStringLiteral("第一行 100%_x\n第二行");
    QTest::newRow("removed") << QString() << QString();
    // Pasted text with half a surrogate pair keeps every other character.
    QTest::newRow("lone surrogate") << QStringLiteral("A") + QChar(0xD800) + QStringLiteral("BC")
                                    << QStringLiteral("A") + QChar(QChar::ReplacementCharacter) + QStringLiteral("BC");
}

void TestAnswers::noteRoundTrip()
{
    QFETCH(QString, note);
    QFETCH(QString, readBack);
    QCOMPARE(store()->saveNote(1001, note), 0);
    // Seeded with other text so that a readNote that left the output alone would fail the
    // comparison.
    QString read = QStringLiteral("something else");
    QCOMPARE(store()->readNote(1001, read), 0);
    QCOMPARE(read, readBack);
    // A removed note is '' as the bank's rows always had it, never NULL.
    QCOMPARE(sqlCount(QStringLiteral("select count(*) from tQue where queId = 1001 and userNote is null")), 0);
    // Only that question's note changed.
    QCOMPARE(sqlCount(QStringLiteral("select count(*) from tQue where userNote = ?"),
                   {QStringLiteral("50%的人选错_注意")}),
             1);
}

void TestAnswers::readNoteWithoutRowLeavesOutput()
{
    QString note = QStringLiteral("unchanged");
    // An id with no row still returns 0, and the output argument keeps whatever the caller put in
    // it.
    QCOMPARE(store()->readNote(424242, note), 0);
    QCOMPARE(note, QStringLiteral("unchanged"));
}

void TestAnswers::setFavourite_data()
{
    QTest::addColumn<int>("queId");
    QTest::addColumn<int>("flag");
    QTest::addColumn<QString>("stored");
    QTest::newRow("off") << 1001 << 0 << QStringLiteral("0"); // a favourite in the fixture
    QTest::newRow("on") << 1002 << 1 << QStringLiteral("1");
}

void TestAnswers::setFavourite()
{
    QFETCH(int, queId);
    QFETCH(int, flag);
    QFETCH(QString, stored);
    QCOMPARE(store()->setFavourite(queId, flag), 0);
    // The flag is stored as the text "0" or "1", not as a number.
    QCOMPARE(sqlRow(QStringLiteral("select userFav from tQue where queId = ?"), {queId}),
             QStringList{stored});
}

void TestAnswers::loadQuestionState_data()
{
    QTest::addColumn<int>("queId");
    QTest::addColumn<int>("recordId");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("userAnswer");
    QTest::addColumn<int>("userStatus");
    QTest::addColumn<QString>("userNote");
    QTest::addColumn<bool>("userFav");
    QTest::addColumn<QStringList>("options");

    QTest::newRow("answered favourite with a note")
        << 1001 << 1001 << QStringLiteral("B") << QStringLiteral("B") << 1
        << QStringLiteral("It's 100% sure_1") << true
        << QStringList{QStringLiteral("空气污染"), QStringLiteral("吸烟"), QStringLiteral("感染"),
                       QStringLiteral("遗传"), QStringLiteral("职业粉尘")};
    // The deleted question has an answer, a note and options in the bank.
    QTest::newRow("deleted") << 1006 << 0 << QString() << QString() << 0 << QString() << false
                             << QStringList();
    QTest::newRow("absent") << 424242 << 0 << QString() << QString() << 0 << QString() << false
                            << QStringList();
}

void TestAnswers::loadQuestionState()
{
    QFETCH(int, queId);
    QFETCH(int, recordId);
    QFETCH(QString, answer);
    QFETCH(QString, userAnswer);
    QFETCH(int, userStatus);
    QFETCH(QString, userNote);
    QFETCH(bool, userFav);
    QFETCH(QStringList, options);

    QuestionData *loaded = nullptr;
    // The call allocates a record even for a deleted or absent id and hands it out through the
    // pointer argument.
    QCOMPARE(store()->loadQuestionState(loaded, queId), 0);
    QVERIFY(loaded);
    // Taking ownership here frees the record, and its options with it, however the comparisons
    // below end.
    const std::unique_ptr<QuestionData> record(loaded);
    QCOMPARE(record->queId, recordId);
    QCOMPARE(record->answer, answer);
    QCOMPARE(record->userAnswer, userAnswer);
    QCOMPARE(record->userStatus, userStatus);
    QCOMPARE(record->userNote, userNote);
    QCOMPARE(record->userFav, userFav);
    QStringList texts;
    for (const OptionData *option : qAsConst(record->options))
        texts.append(option->optText);
    QCOMPARE(texts, options);
    // Fields the state does not carry keep their start values.
    QVERIFY(record->queText.isEmpty());
    QVERIFY(record->userTime.isNull());
}

void TestAnswers::queuedRowsAreStoredExactly()
{
    const QString feedback = QStringLiteral("it's broken'); delete from tQueLog; --");
    const QString report = QStringLiteral("答案 'C' 有误");
    const QString queText = QStringLiteral("O'Brien 的题目");
    // The time is passed in by the caller and stored as given, not taken from the clock.
    QCOMPARE(store()->saveOfflineFeedback(feedback, QStringLiteral("002"),
                                          QStringLiteral("2016-01-02 03:04:05")),
             0);
    QCOMPARE(store()->saveOfflineErrorReport(report, QStringLiteral("003"), 4, 1002, queText), 0);

    const QString columns =
        QStringLiteral("select queId, userStatus, userAnswer, userTime, userFav from tQueLog "
                       "where type = ? and userNote = ?");
    // A feedback row keeps its text in userNote and its time in userTime; the question, status,
    // answer and favourite columns are expected to read "NULL".
    QCOMPARE(sqlRow(columns, {QStringLiteral("002"), feedback}),
             (QStringList{QStringLiteral("NULL"), QStringLiteral("NULL"), QStringLiteral("NULL"),
                          QStringLiteral("2016-01-02 03:04:05"), QStringLiteral("NULL")}));
    // An error report reuses the log's columns: queId holds the question, userAnswer the question
    // text and userFav the error type, with no time.
    QCOMPARE(sqlRow(columns, {QStringLiteral("003"), report}),
             (QStringList{QStringLiteral("1002"), QStringLiteral("NULL"), queText,
                          QStringLiteral("NULL"), QStringLiteral("4")}));
}

void TestAnswers::queueThreeRows()
{
    // Only queued report rows go; the answer log rows of type '001' stay.
    QCOMPARE(store()->execSql(QStringLiteral("delete from tQueLog where type in ('002', '003')")),
             0);
    // The report is queued before the feedback, yet the store posts the feedback first.
    QCOMPARE(store()->saveOfflineErrorReport(QStringLiteral("report"), QStringLiteral("003"), 1,
                                             1001, QStringLiteral("question")),
             0);
    QCOMPARE(store()->saveOfflineFeedback(QStringLiteral("first"), QStringLiteral("002"),
                                          QStringLiteral("2016-01-01 08:00:00")),
             0);
    QCOMPARE(store()->saveOfflineFeedback(QStringLiteral("second"), QStringLiteral("002"),
                                          QStringLiteral("2016-01-01 09:00:00")),
             0);
}

QStringList TestAnswers::queuedTexts() const
{
    // Read on the default connection, ordered by text, so results come out as first, report,
    // second whatever order they were queued in.
    QSqlQuery query(QSqlDatabase::database());
    query.exec(QStringLiteral(
        "select userNote from tQueLog where type in ('002', '003') order by userNote"));
    QStringList texts;
    while (query.next())
        texts.append(query.value(0).toString());
    return texts;
}

void TestAnswers::emptyQueuePostsNothing()
{
    QCOMPARE(store()->execSql(QStringLiteral("delete from tQueLog where type in ('002', '003')")),
             0);
    const int answerLog = sqlCount(QStringLiteral("select count(*) from tQueLog"));
    // An empty queue returns 0 without a single post and leaves the answer log alone.
    QCOMPARE(store()->postOfflineQueue(), 0);
    QVERIFY(client->posts.isEmpty());
    QCOMPARE(sqlCount(QStringLiteral("select count(*) from tQueLog")), answerLog);
}

void TestAnswers::onlyConfirmedRowsLeaveTheQueue()
{
    queueThreeRows();
    // Feedback goes first, each kind in the order queued.
    client->statuses = {1, 0, 1};
    // Statuses 1, 0, 1 answer first, second and report in posting order; only a 0 removes a row,
    // so first and report stay queued.
    QCOMPARE(store()->postOfflineQueue(), 0);
    QCOMPARE(client->posts.size(), 3);
    QCOMPARE(client->posts.at(0).text, QStringLiteral("first"));
    QCOMPARE(client->posts.at(1).text, QStringLiteral("second"));
    QCOMPARE(client->posts.at(2).text, QStringLiteral("report"));
    QCOMPARE(queuedTexts(), (QStringList{QStringLiteral("first"), QStringLiteral("report")}));

    // The next start sends what is left.
    auto *nextStart = new FakeReportClient;
    // A fresh client stands for the next start of the app; it confirms both rows that are left.
    nextStart->statuses = {0, 0};
    store()->setLoginClient(nextStart);
    client = nextStart;
    QCOMPARE(store()->postOfflineQueue(), 0);
    QCOMPARE(nextStart->posts.size(), 2);
    QVERIFY(queuedTexts().isEmpty());
    // The answer log stays.
    QCOMPARE(sqlCount(QStringLiteral("select count(*) from tQueLog where type = '001'")), 3);
}

void TestAnswers::postsOneRowAtATime()
{
    queueThreeRows();
    // With no queued status the first post stays unanswered, so nothing further is posted and all
    // three rows stay queued.
    QCOMPARE(store()->postOfflineQueue(), 0);
    QCOMPARE(client->posts.size(), 1);
    QCOMPARE(queuedTexts().size(), 3);

    // Confirming first removes it and posts second at once.
    client->reply(0);
    QCOMPARE(client->posts.size(), 2);
    QCOMPARE(queuedTexts(), (QStringList{QStringLiteral("report"), QStringLiteral("second")}));

    // Status 2 is a refusal just like 1: second stays queued and report is posted next.
    client->reply(2);
    QCOMPARE(client->posts.size(), 3);
    // Confirming the last row removes it and posts nothing more, leaving only second.
    client->reply(0);
    QCOMPARE(client->posts.size(), 3);
    QCOMPARE(queuedTexts(), QStringList{QStringLiteral("second")});
}

void TestAnswers::postingInterleavings_data()
{
    // Steps: "post" calls postOfflineQueue, "0" / "1" is the reply to the
    // request that is out, "rebuild" posts again on a new client (as a
    // main-window rebuild does; the old client's reply never comes).
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QStringList>("posted");
    QTest::addColumn<QStringList>("left");

    // Rows by posting order: first, second (feedback), report.
    QTest::newRow("second call before the first reply")
        << QStringList{"post", "post", "0", "0", "1"} << QStringList{"first", "second", "report"}
        << QStringList{"report"};
    QTest::newRow("failure then success")
        << QStringList{"post", "1", "0", "0"} << QStringList{"first", "second", "report"}
        << QStringList{"first"};
    QTest::newRow("call while the last reply is out")
        << QStringList{"post", "0", "0", "post", "0"} << QStringList{"first", "second", "report"}
        << QStringList{};
    QTest::newRow("rebuild in between")
        << QStringList{"post", "0", "rebuild", "0", "0"} << QStringList{"first", "second", "second", "report"}
        << QStringList{};
    QTest::newRow("call after the queue went out")
        << QStringList{"post", "0", "1", "1", "post", "0"}
        << QStringList{"first", "second", "report", "second", "report"} << QStringList{"report"};
}

void TestAnswers::postingInterleavings()
{
    QFETCH(QStringList, steps);
    QFETCH(QStringList, posted);
    QFETCH(QStringList, left);

    queueThreeRows();
    QStringList texts;
    for (const QString &step : qAsConst(steps)) {
        if (step == QLatin1String("post")) {
            QCOMPARE(store()->postOfflineQueue(), 0);
        } else if (step == QLatin1String("rebuild")) {
            // The old client's posts are gathered before the pointer moves on, so the expected
            // list holds posts from both clients in order.
            for (const FakeReportClient::Post &post : qAsConst(client->posts))
                texts << post.text;
            client = new FakeReportClient;
            store()->setLoginClient(client);
            QCOMPARE(store()->postOfflineQueue(), 0);
        } else {
            // Any other step is a status for the request currently out on the current client.
            client->reply(step.toInt());
        }
    }
    for (const FakeReportClient::Post &post : qAsConst(client->posts))
        texts << post.text;
    QCOMPARE(texts, posted);
    QStringList expectedLeft = left;
    // Sorted because queuedTexts returns rows ordered by their text, not in the order they were
    // queued.
    expectedLeft.sort();
    QCOMPARE(queuedTexts(), expectedLeft);
}

void TestAnswers::errorReportIsPostedWithItsValues()
{
    QCOMPARE(store()->execSql(QStringLiteral("delete from tQueLog where type in ('002', '003')")),
             0);
    const QString text = QStringLiteral("选项 'B' 错了");
    const QString queText = QStringLiteral("患者咳铁锈色痰，最可能的病原体是");
    QCOMPARE(store()->saveOfflineErrorReport(text, QStringLiteral("003"), 3, 1002, queText), 0);
    client->statuses = {0};
    // One queued status answers the one post, so the row leaves the queue within this call.
    QCOMPARE(store()->postOfflineQueue(), 0);
    QCOMPARE(client->posts.size(), 1);
    const FakeReportClient::Post &post = client->posts.first();
    QCOMPARE(post.text, text);
    QCOMPARE(post.conType, 3);
    QCOMPARE(post.queId, 1002);
    // The question id, error type and question text reach the client exactly as they were queued.
    QCOMPARE(post.queText, queText);
    QVERIFY(queuedTexts().isEmpty());
}

QTEST_GUILESS_MAIN(TestAnswers)
#include "tst_answers.moc"
