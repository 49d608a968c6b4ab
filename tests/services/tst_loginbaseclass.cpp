// The web-service client: request form, reply reading, one outcome per
// request, and the store's offline queue posted through it.
#include "FixtureBank.h"
#include "LocalWebService.h"
#include "LogCapture.h"
#include "LoginBaseClass.h"
#include "ScriptLiteral.h"
#include "ServiceReply.h"
#include "ServiceUrl.h"
#include "SqliteClass.h"
#include "TempWorkDir.h"

#include <QSqlQuery>
#include <QTcpServer>
#include <QtTest>

#include <memory>

namespace {

// Requests are looked up on the service by these paths. The feedback path carries feedback texts
// and the error path carries error reports, including those posted from the store's queue.
const QString feedbackPath = QStringLiteral("/other/feedback.php");
const QString errorPath = QStringLiteral("/other/conError.php");
// init writes this number into the work directory's Config.ini, so every request is expected to
// carry it as userTel unless a test rewrites that file.
const QString telephone = QStringLiteral("13800138000");
// How long a request may wait for a byte in the tests of a silent service.
const int shortTimeoutMs = 300;
// How long a small reply may take in those tests: time enough for the
// request to reach the service on a busy machine, far less than a trickle.
const int shortTimeLimitMs = 1000;

// "0." and a million digits: one plain literal, under the size limit of a
// small reply, that the script engine would read for minutes.
QByteArray millionDigitFraction()
{
    // "0." plus 1048000 sevens is 1048002 characters, the same length that tst_scriptliteral
    // refuses as "a fraction of a million digits".
    return "0." + QByteArray(1048000, '7');
}

// How a request ended for its sender.
enum Outcome { Answered, Offline, Silent };

// What one client reported: its signals and the store's reply handler.
struct Outcomes {
    // The spies connect here, so only signals emitted after an Outcomes is built are counted. The
    // handler appends each status in order, so a second report shows up as a second entry rather
    // than being lost.
    explicit Outcomes(LoginBaseClass *client)
        : finished(client, &LoginBaseClass::sendUserFinish)
        , offline(client, &LoginBaseClass::sendoffline)
    {
        client->setReplyHandler([this](int status) { handled.append(status); });
    }
    // Waits for the first outcome (the handler hears of every one).
    bool wait() const
    {
        // Returns true as soon as one status has been handled, or false after 20 s.
        return QTest::qWaitFor([&] { return !handled.isEmpty(); }, 20000);
    }
    // Counts both signals together, since each request is expected to raise at most one of them.
    int count() const { return finished.size() + offline.size(); }
    // For a client whose handler belongs to the store.
    bool waitForSignals(int expected) const
    {
        // The store installs its own reply handler over the one set in the constructor, so handled
        // stays empty for its client and only the signal counts can be waited on.
        return QTest::qWaitFor([&] { return count() >= expected; }, 20000);
    }

    // Each entry holds the arguments of one sendUserFinish: status, message and a third text,
    // which the replies test expects to be empty.
    QSignalSpy finished;
    QSignalSpy offline;
    // Statuses passed to the reply handler, in arrival order: -1 for offline and silent ends.
    QList<int> handled;
};

} // namespace

// Every test gets a new local service, work directory and client from init. The fixture bank
// persists across tests unless a test calls openFreshBank.
class TestLoginBaseClass : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    // Tests of what a request carries, and of the cases where nothing is sent.
    void md5HexIsTheKeyDigest();
    void feedbackRequestForm();
    void errorReportRequestForm();
    void textsArriveAsTyped_data();
    void textsArriveAsTyped();
    void negativeNumbersAreSentAsSuch();
    void missingSettingsRows_data();
    void missingSettingsRows();
    void closedBankSendsNothing();
    void telephoneIsReadAtEachRequest();
    void unreadableSettingsSendNothing();

    // Tests of how a reply, or the lack of one, becomes exactly one outcome.
    void replies_data();
    void replies();
    void serviceThatNeverEnds_data();
    void serviceThatNeverEnds();
    void closedPortReportsOnce();
    void secondSubmitReportsOnlyTheSecond();
    void clientDeletedInANestedLoopOfAReceiver_data();
    void clientDeletedInANestedLoopOfAReceiver();

    // Tests of posting the store's offline queue, and of which rows it removes.
    void confirmedQueueIsPostedAndRemoved();
    void unconfirmedQueueStays_data();
    void unconfirmedQueueStays();

private:
    // The fixture bank is shared; tests that change it start from a new one.
    void openFreshBank();
    void openBank();
    // Sends one feedback text on the current client and waits for its arrival.
    LocalWebService::Request sentFeedback(const QString &content);
    // A fresh client, owned by the store.
    static LoginBaseClass *installStoreClient();
    // tQueLog as "type:queId" in row order.
    static QStringList queueRows();
    // The fixture queue's "001" rows. Posting never sends or removes them, so they are what the
    // queue holds after a fully confirmed post.
    static QStringList answerLog() { return {"001:1001", "001:1002", "001:1004"}; }

    // Replaced in each init, so a late request from an earlier test cannot be counted here.
    std::unique_ptr<LocalWebService> service;
    std::unique_ptr<TempWorkDir> workDir;
    // Shared across tests; openFreshBank replaces it for tests that change its rows.
    std::unique_ptr<FixtureBank> bank;
    // Created in init and destroyed in cleanup, before the store and the service.
    std::unique_ptr<LoginBaseClass> client;
};

void TestLoginBaseClass::initTestCase()
{
    openFreshBank();
}

void TestLoginBaseClass::openFreshBank()
{
    // A new bank file is built and opened; its error text explains any failure.
    bank = std::make_unique<FixtureBank>();
    QVERIFY2(bank->open(), qPrintable(bank->error()));
    openBank();
}

void TestLoginBaseClass::openBank()
{
    // Every test requires openDatabase to return 2 for this bank and its built-in phrase. The
    // store is reopened in each init because cleanup closes it.
    QCOMPARE(SqliteClass::instance()->openDatabase(
                 bank->path(), QString::fromLatin1(FixtureBank::builtinPhrase()), 0),
             2);
}

void TestLoginBaseClass::init()
{
    // A fresh service each time: a request dropped at the end of one test
    // may still reach the old one.
    service = std::make_unique<LocalWebService>();
    QVERIFY(service->listen());
    // The client takes its service host from this environment variable. Pointing it at the local
    // service makes every request land there, as closedPortReportsOnce shows by pointing it at a
    // closed port.
    qputenv("VELMORA_SERVICE_HOST", service->host().toUtf8());
    // Config.ini is written with CRLF line ends and a [User] Tel entry; this is where the client
    // reads userTel.
    workDir = std::make_unique<TempWorkDir>("[User]\r\nTel=" + telephone.toUtf8() + "\r\n");
    openBank();
    client = std::make_unique<LoginBaseClass>();
}

void TestLoginBaseClass::cleanup()
{
    // Undoes the shortened timeouts that some tests set, before the next test starts.
    ServiceReply::resetLimits();
    // The client goes first, then the store's own client and the store, then the files and the
    // service, so no client outlives what it reads.
    client.reset();
    SqliteClass::instance()->setLoginClient(nullptr);
    SqliteClass::instance()->closeDatabase();
    workDir.reset();
    service.reset();
    // The clients hand their network managers to deferred deletion.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

LocalWebService::Request TestLoginBaseClass::sentFeedback(const QString &content)
{
    // Counts the earlier requests on the path, so one left over from before this call cannot end
    // the wait.
    const int before = service->requests(feedbackPath).size();
    // A refused submit or a 20 s wait without arrival returns an empty Request, so the caller's
    // comparisons fail on its empty fields.
    if (client->submitFeedback(content, QStringLiteral("2016-03-04 05:06:07")) != 0
        || !QTest::qWaitFor([&] { return service->requests(feedbackPath).size() > before; }, 20000))
        return LocalWebService::Request();
    return service->requests(feedbackPath).last();
}

QStringList TestLoginBaseClass::queueRows()
{
    QSqlQuery query(QSqlDatabase::database());
    // Runs on the default connection, which the store opened. ifnull turns a null queId into an
    // empty text, so such a row reads "002:".
    query.exec(QStringLiteral("select type || ':' || ifnull(queId, '') from tQueLog order by rowid"));
    QStringList rows;
    while (query.next())
        rows.append(query.value(0).toString());
    return rows;
}

void TestLoginBaseClass::md5HexIsTheKeyDigest()
{
    // The empty text and "abc" are compared with fixed hex digests.
    QCOMPARE(LoginBaseClass::md5Hex(QString()), QStringLiteral("d41d8cd98f00b204e9800998ecf8427e"));
    QCOMPARE(LoginBaseClass::md5Hex(QStringLiteral("abc")),
             QStringLiteral("900150983cd24fb0d6963f7d28e17f72"));
    // "中" hashes like "?", so the text is converted in a way that turns that character into '?'
    // before hashing.
    QCOMPARE(LoginBaseClass::md5Hex(QStringLiteral("中")), LoginBaseClass::md5Hex(QStringLiteral("?")));
}

void TestLoginBaseClass::feedbackRequestForm()
{
    const LocalWebService::Request request = sentFeedback(QStringLiteral("好用"));
    QCOMPARE(request.method, QByteArray("GET"));
    // Names are compared in order, so the query must be built in exactly this sequence.
    QCOMPARE(request.queryNames(), (QStringList{"key", "source", "userId", "userTel", "con", "addTime"}));
    // The key is the digest of the access key followed by "client", the same value as the source
    // field.
    QCOMPARE(request.queryValue("key"), ServiceUrl::md5Hex(ServiceUrl::accessKey() + "client"));
    QCOMPARE(request.queryValue("source"), QStringLiteral("client"));
    // No user is logged in, so userId is sent present but empty.
    QCOMPARE(request.queryValue("userId"), QString(""));
    QCOMPARE(request.queryValue("userTel"), telephone);
    QCOMPARE(request.queryValue("con"), QStringLiteral("好用"));
    QCOMPARE(request.queryValue("addTime"), QStringLiteral("2016-03-04 05:06:07"));
    QCOMPARE(request.header("Content-Type"), QByteArray("application/x-www-form-urlencoded"));
    QCOMPARE(request.header("Accept-Encoding"), QByteArray("identity"));
    // Chinese travels as percent-escaped UTF-8.
    QVERIFY2(request.rawQuery.endsWith("&con=%E5%A5%BD%E7%94%A8&addTime=2016-03-04%2005%3A06%3A07"),
             request.rawQuery.constData());
}

void TestLoginBaseClass::errorReportRequestForm()
{
    // The arguments are the content, conType, queId and queText, as the query values below show. A
    // return of 0 means the request was sent.
    QCOMPARE(client->submitErrorReport(QStringLiteral("答案应为B"), 1, 1002,
                                       QStringLiteral("患者咳铁锈色痰，最可能的病原体是")),
             0);
    QTRY_COMPARE_WITH_TIMEOUT(service->requests(errorPath).size(), 1, 20000);
    const LocalWebService::Request request = service->requests(errorPath).first();
    // Eleven names in a fixed order. Title, goods and ISN come from the bank's sysConfig rows, as
    // missingSettingsRows shows.
    QCOMPARE(request.queryNames(), (QStringList{"key", "source", "title", "sysTypeGoods", "sysTypeISN",
                                                "conType", "queId", "queText", "userId", "userTel",
                                                "con"}));
    QCOMPARE(request.queryValue("key"), ServiceUrl::key("client"));
    QCOMPARE(request.queryValue("title"), QStringLiteral("临床执业医师（测试）"));
    QCOMPARE(request.queryValue("sysTypeGoods"), QStringLiteral("A"));
    QCOMPARE(request.queryValue("sysTypeISN"), QStringLiteral("1101"));
    QCOMPARE(request.queryValue("conType"), QStringLiteral("1"));
    QCOMPARE(request.queryValue("queId"), QStringLiteral("1002"));
    QCOMPARE(request.queryValue("queText"), QStringLiteral("患者咳铁锈色痰，最可能的病原体是"));
    QCOMPARE(request.queryValue("userTel"), telephone);
    QCOMPARE(request.queryValue("con"), QStringLiteral("答案应为B"));
    QCOMPARE(request.header("Content-Type"), QByteArray("application/x-www-form-urlencoded"));
}

void TestLoginBaseClass::textsArriveAsTyped_data()
{
    QTest::addColumn<QString>("text");
    // Each row holds a character with meaning in a query string: "&" and "=" split pairs, "+" can
    // be read as a space, "#" starts a fragment, "%" starts an escape, and "%2" looks like a
    // QString::arg placeholder. Each must arrive unchanged.
    QTest::newRow("Chinese with a space") << QStringLiteral("中文 反馈");
    QTest::newRow("ampersand and equals") << QStringLiteral("a&b=c");
    QTest::newRow("plus") << QStringLiteral("1+1");
    QTest::newRow("hash") << QStringLiteral("x#y");
    QTest::newRow("percent") << QStringLiteral("50% done");
    QTest::newRow("placeholder-like") << QStringLiteral("%2");
    QTest::newRow("quote") << QStringLiteral("it's");
}

void TestLoginBaseClass::textsArriveAsTyped()
{
    QFETCH(QString, text);
    // Feedback: the text is followed by addTime, which must survive it.
    const LocalWebService::Request feedback = sentFeedback(text);
    // Exactly six names means nothing in the text was split off into an extra pair.
    QCOMPARE(feedback.queryNames().size(), 6);
    QCOMPARE(feedback.queryValue("con"), text);
    QCOMPARE(feedback.queryValue("addTime"), QStringLiteral("2016-03-04 05:06:07"));

    // Error report: the question text sits between two other values.
    QCOMPARE(client->submitErrorReport(text, 0, 1001, text), 0);
    QTRY_COMPARE_WITH_TIMEOUT(service->requests(errorPath).size(), 1, 20000);
    const LocalWebService::Request report = service->requests(errorPath).first();
    QCOMPARE(report.queryNames().size(), 11);
    QCOMPARE(report.queryValue("queText"), text);
    QCOMPARE(report.queryValue("userId"), QString(""));
    QCOMPARE(report.queryValue("userTel"), telephone);
    QCOMPARE(report.queryValue("con"), text);
}

void TestLoginBaseClass::negativeNumbersAreSentAsSuch()
{
    // A negative conType and queId must be sent as "-1", not refused or turned unsigned.
    QCOMPARE(client->submitErrorReport(QStringLiteral("x"), -1, -1, QStringLiteral("q")), 0);
    QTRY_COMPARE_WITH_TIMEOUT(service->requests(errorPath).size(), 1, 20000);
    QCOMPARE(service->requests(errorPath).first().queryValue("conType"), QStringLiteral("-1"));
    QCOMPARE(service->requests(errorPath).first().queryValue("queId"), QStringLiteral("-1"));
}

void TestLoginBaseClass::missingSettingsRows_data()
{
    QTest::addColumn<QString>("removed");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("goods");
    QTest::addColumn<QString>("isn");
    // The removed column is an SQL list placed into "in (%1)". With only sysTypeISN gone, the
    // title falls back to the goods row's memo and ISN is sent empty.
    QTest::newRow("no sysTypeISN: the goods memo is the title")
        << QString("'sysTypeISN'") << QString("商品备注") << QString("A") << QString();
    QTest::newRow("neither row") << QString("'sysTypeISN', 'sysTypeGoods'") << QString() << QString()
                                 << QString();
}

void TestLoginBaseClass::missingSettingsRows()
{
    QFETCH(QString, removed);
    QFETCH(QString, title);
    QFETCH(QString, goods);
    QFETCH(QString, isn);
    // This test edits sysConfig, so it gets its own bank and leaves the shared one untouched.
    openFreshBank();
    SqliteClass *store = SqliteClass::instance();
    // The memo is set before any deletion, so it is present whenever the goods row survives.
    QCOMPARE(store->execSql(QStringLiteral("update sysConfig set memo = '商品备注' where key = 'sysTypeGoods'")), 0);
    QCOMPARE(store->execSql(QStringLiteral("delete from sysConfig where key in (%1)").arg(removed)), 0);
    QCOMPARE(client->submitErrorReport(QStringLiteral("x"), 0, 1001, QStringLiteral("q")), 0);
    QTRY_COMPARE_WITH_TIMEOUT(service->requests(errorPath).size(), 1, 20000);
    const LocalWebService::Request request = service->requests(errorPath).first();
    QCOMPARE(request.queryValue("title"), title);
    QCOMPARE(request.queryValue("sysTypeGoods"), goods);
    QCOMPARE(request.queryValue("sysTypeISN"), isn);
}

void TestLoginBaseClass::closedBankSendsNothing()
{
    // With the store closed, the settings behind an error report cannot be read.
    SqliteClass::instance()->closeDatabase();
    const Outcomes outcomes(client.get());
    {
        // Scoped so it captures only the refused call's log.
        LogCapture log;
        // -1 means the report was refused and nothing was sent.
        QCOMPARE(client->submitErrorReport(QStringLiteral("x"), 0, 1001, QStringLiteral("q")), -1);
        const QString error = SqliteClass::instance()->lastErrorText();
        // The store's error text is expected to start with "[Error:]" and to appear verbatim in
        // the log.
        QVERIFY(error.startsWith(QStringLiteral("[Error:]")));
        QVERIFY2(log.lines().contains(error), qPrintable(log.lines().join('\n')));
    }
    // A request sent after it is the first the service sees.
    sentFeedback(QStringLiteral("after"));
    // One request and one outcome in all: the refused report raised no signal and reached no
    // service.
    QVERIFY(outcomes.wait());
    QCOMPARE(service->requests().size(), 1);
    QCOMPARE(outcomes.count(), 1);
}

void TestLoginBaseClass::telephoneIsReadAtEachRequest()
{
    QCOMPARE(sentFeedback(QStringLiteral("1")).queryValue("userTel"), telephone);
    // Rewritten between requests, so a client that cached the number would send the old one.
    workDir->writeConfig("[User]\r\nTel=021-5555\r\n");
    QCOMPARE(sentFeedback(QStringLiteral("2")).queryValue("userTel"), QStringLiteral("021-5555"));
    // An empty Config.ini is still read without error; userTel is then sent empty.
    workDir->writeConfig(QByteArray());
    QCOMPARE(sentFeedback(QStringLiteral("3")).queryValue("userTel"), QString(""));
}

void TestLoginBaseClass::unreadableSettingsSendNothing()
{
    // A directory where Config.ini should be cannot be read as settings.
    QVERIFY(QFile::remove(workDir->filePath(QStringLiteral("Config.ini"))));
    QVERIFY(QDir(workDir->path()).mkdir(QStringLiteral("Config.ini")));
    const Outcomes outcomes(client.get());
    // Both kinds of request return -1 and send nothing.
    QCOMPARE(client->submitFeedback(QStringLiteral("x"), QStringLiteral("t")), -1);
    QCOMPARE(client->submitErrorReport(QStringLiteral("x"), 0, 1, QStringLiteral("q")), -1);
    // With the directory gone, the next request is sent again.
    QVERIFY(QDir(workDir->path()).rmdir(QStringLiteral("Config.ini")));
    sentFeedback(QStringLiteral("after"));
    QVERIFY(outcomes.wait());
    // A single request means the two refused calls never reached the service.
    QCOMPARE(service->requests().size(), 1);
}

void TestLoginBaseClass::replies_data()
{
    QTest::addColumn<int>("httpStatus");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("outcome");
    // -1 for offline and silent ends; otherwise the reply's status.
    QTest::addColumn<int>("status"); // what the store's handler gets
    QTest::addColumn<QString>("msg");

    // Rows with HTTP 200 whose body is read as a status and message and reported through
    // sendUserFinish.
    const auto answered = [](const char *name, const QByteArray &body, int status, const char *msg) {
        QTest::newRow(name) << 200 << body << int(Answered) << status << QString::fromUtf8(msg);
    };
    answered("status 1 with a message", "{\"status\":1,\"msg\":\"内容过短\"}", 1, "内容过短");
    answered("status 0", "{\"status\":0,\"msg\":\"提交成功\"}", 0, "提交成功");
    // The text "0" becomes 0, and a missing msg is reported as the text "undefined".
    answered("status as text, no message", "{\"status\":\"0\"}", 0, "undefined");
    answered("script object literal", "{status:1,msg:'x'}", 1, "x");
    answered("literal with escapes, a trailing comma and a semicolon",
             " {'status' : '1', msg : 'it\\'s \\u4e2d\\x41',};\r\n", 1, "it's 中A");
    // A non-text message is turned into text the way script arrays are: elements joined with
    // commas, null as empty, an object as "[object Object]".
    answered("message of other literals", "{\"status\":0,\"msg\":[1.5,null,true,{}]}", 0, "1.5,,true,[object Object]");
    // The text is trimmed and read as -3.5, then truncated toward zero to -3; msg NaN becomes
    // "NaN".
    answered("status as text with blanks and a fraction", "{status:' -3.5 ',msg:NaN}", -3, "NaN");
    // A hexadecimal text is read as a number: "0x10" gives 16. A null msg becomes "null".
    answered("status as hexadecimal text", "{\"status\":\"0x10\",\"msg\":null}", 16, "null");
    answered("fraction truncated toward zero", "{\"status\":-1.9,\"msg\":\"m\"}", -1, "m");
    answered("message not text", "{\"status\":1,\"msg\":12}", 1, "12");
    // 29 bytes: the 22-byte JSON object, a NUL and "<html>". Only the part before the NUL is read.
    answered("NUL ends the body", QByteArray("{\"status\":1,\"msg\":\"a\"}\0<html>", 29), 1, "a");

    // Rows that end in sendoffline, with -1 passed to the handler.
    const auto offline = [](const char *name, int httpStatus, const QByteArray &body) {
        QTest::newRow(name) << httpStatus << body << int(Offline) << -1 << QString();
    };
    offline("HTML page", 200, "<html><body>维护中</body></html>");
    offline("array", 200, "[{\"status\":0}]");
    offline("no status", 200, "{\"msg\":\"x\"}");
    offline("null status", 200, "{\"status\":null}");
    offline("status not a number", 200, "{\"status\":\"ok\"}");
    // 1e300 is a number but cannot fit an int status.
    offline("status out of range", 200, "{\"status\":1e300}");
    offline("status as blank text", 200, "{status:'  '}");
    offline("status as text with letters after", 200, "{status:'12abc'}");
    // A literal that is not an object gives no status.
    offline("a bare number", 200, "0");
    // Refused because the literal is followed by a second statement.
    offline("script that throws", 200, "{status:0}; throw 1");
    // Code is never run, whatever it would give.
    offline("an expression", 200, "{status:1+0,msg:'x'}");
    offline("a call", 200, "{status:0,msg:String(1)}");
    offline("a loop", 200, "(function(){for(;;){}})()");
    offline("runs for minutes", 200, LocalWebService::runawayScript);
    // 41 levels deep counting the outer object; the test relies on this exceeding
    // ScriptLiteral::maximumDepth.
    offline("nested too deep", 200, "{status:0,msg:" + QByteArray(40, '[') + QByteArray(40, ']') + "}");
    // One digit longer than ScriptLiteral allows.
    offline("a number too long", 200, "{status:0,msg:" + QByteArray(ScriptLiteral::maximumNumberLength + 1, '7') + "}");
    offline("a number of a million digits", 200, "{status:0,msg:" + millionDigitFraction() + "}");
    // The quotes and the surrounding object push it past ScriptLiteral::maximumLength.
    offline("a script reply too long", 200,
            "{status:0,msg:'" + QByteArray(ScriptLiteral::maximumLength, 'x') + "'}");
    // The HTTP status is checked before the body, so a valid body under 500 still counts as
    // offline.
    offline("HTTP 500 with a JSON body", 500, "{\"status\":0,\"msg\":\"提交成功\"}");
    offline("HTTP 404, empty", 404, QByteArray());

    // An empty 200 body gives the handler -1 but raises neither signal.
    QTest::newRow("empty body") << 200 << QByteArray() << int(Silent) << -1 << QString();
}

void TestLoginBaseClass::replies()
{
    QFETCH(int, httpStatus);
    QFETCH(QByteArray, body);
    QFETCH(int, outcome);
    QFETCH(int, status);
    QFETCH(QString, msg);
    service->setStatus(feedbackPath, httpStatus);
    service->setBody(feedbackPath, body);
    const Outcomes outcomes(client.get());
    sentFeedback(QStringLiteral("x"));
    // Waits for the handler, which hears of every outcome, including silent ones.
    QVERIFY(outcomes.wait());

    // Exactly one handler call, so no reply is reported twice.
    QCOMPARE(outcomes.handled, QList<int>{status});
    QCOMPARE(outcomes.offline.size(), outcome == Offline ? 1 : 0);
    QCOMPARE(outcomes.finished.size(), outcome == Answered ? 1 : 0);
    if (outcome == Answered) {
        const QList<QVariant> arguments = outcomes.finished.first();
        QCOMPARE(arguments.at(0).toInt(), status);
        QCOMPARE(arguments.at(1).toString(), msg);
        // The third argument is always empty in these rows.
        QCOMPARE(arguments.at(2).toString(), QString(""));
    }
}

void TestLoginBaseClass::serviceThatNeverEnds_data()
{
    QTest::addColumn<QString>("fault");
    QTest::newRow("never answers") << "silent";
    QTest::newRow("reply never ends") << "endless";
    QTest::newRow("reply trickles") << "trickle";
}

void TestLoginBaseClass::serviceThatNeverEnds()
{
    QFETCH(QString, fault);
    // Shortened so a stalled transfer fails within seconds; cleanup restores the limits.
    ServiceReply::setTransferTimeoutMs(shortTimeoutMs);
    ServiceReply::setSmallReplyTimeLimitMs(shortTimeLimitMs);
    // An endless body never finishes, a trickle sends a byte every 200 ms and so never idles past
    // the 300 ms timeout, and no reply sends nothing at all.
    if (fault == QLatin1String("endless"))
        service->setEndlessBody(feedbackPath);
    else if (fault == QLatin1String("trickle"))
        service->setTrickle(feedbackPath, 200);
    else
        service->setNoReply(feedbackPath);
    const Outcomes outcomes(client.get());
    sentFeedback(QStringLiteral("x"));
    // Ends as a failed request: the dialog keeps the text in the queue.
    QVERIFY(outcomes.wait());
    // Each fault ends like a failed request: -1 to the handler and one offline signal.
    QCOMPARE(outcomes.handled, QList<int>{-1});
    QCOMPARE(outcomes.offline.size(), 1);
    QCOMPARE(outcomes.finished.size(), 0);
}

void TestLoginBaseClass::closedPortReportsOnce()
{
    // Binding and then closing a local port gives an address whose connections are refused.
    QTcpServer closed;
    QVERIFY(closed.listen(QHostAddress::LocalHost));
    const QByteArray host = "127.0.0.1:" + QByteArray::number(closed.serverPort());
    closed.close();
    qputenv("VELMORA_SERVICE_HOST", host);
    const Outcomes outcomes(client.get());
    LogCapture log;
    QCOMPARE(client->submitFeedback(QStringLiteral("x"), QStringLiteral("t")), 0);
    QVERIFY(outcomes.wait());
    // Restored before the second client is made, since that client reads the host at its request.
    qputenv("VELMORA_SERVICE_HOST", service->host().toUtf8());
    // The error slot logs the refused-connection code once.
    QVERIFY2(log.contains(QStringLiteral("slotError: %1").arg(int(QNetworkReply::ConnectionRefusedError))),
             qPrintable(log.lines().join('\n')));

    // A later request on another client, once answered, shows nothing more came.
    LoginBaseClass other;
    // A second client on the working service; its answer arriving means any late report from the
    // first client would also have come.
    QSignalSpy otherFinished(&other, &LoginBaseClass::sendUserFinish);
    QCOMPARE(other.submitFeedback(QStringLiteral("y"), QStringLiteral("t")), 0);
    QVERIFY(otherFinished.wait(20000));
    // The refused request was reported once, with no later finish or second offline report.
    QCOMPARE(outcomes.offline.size(), 1);
    QCOMPARE(outcomes.finished.size(), 0);
    QCOMPARE(outcomes.handled, QList<int>{-1});
}

void TestLoginBaseClass::secondSubmitReportsOnlyTheSecond()
{
    const int delayMs = 300;
    // The feedback reply is held back 300 ms, so it is still pending when the second submit
    // starts.
    service->setDelay(feedbackPath, delayMs);
    service->setBody(errorPath, "{\"status\":1,\"msg\":\"second\"}");
    const Outcomes outcomes(client.get());
    QCOMPARE(client->submitFeedback(QStringLiteral("first"), QStringLiteral("t")), 0);
    // Submitted at once on the same client while the first reply is still pending.
    QCOMPARE(client->submitErrorReport(QStringLiteral("second"), 0, 1, QStringLiteral("q")), 0);
    QVERIFY(outcomes.wait());
    // Long enough for the first reply to have come, had it not been dropped.
    QTest::qWait(2 * delayMs);
    // Only the second reply is reported: one handler call with its status and its message. The
    // first reply is dropped.
    QCOMPARE(outcomes.handled, QList<int>{1});
    QCOMPARE(outcomes.offline.size(), 0);
    QCOMPARE(outcomes.finished.size(), 1);
    QCOMPARE(outcomes.finished.first().at(1).toString(), QStringLiteral("second"));
}

void TestLoginBaseClass::clientDeletedInANestedLoopOfAReceiver_data()
{
    QTest::addColumn<bool>("offline");
    QTest::newRow("answered") << false;
    QTest::newRow("offline") << true;
}

void TestLoginBaseClass::clientDeletedInANestedLoopOfAReceiver()
{
    // As a dialog does that shows a message box about the outcome and is
    // closed meanwhile.
    QFETCH(bool, offline);
    // A 500 makes the client emit sendoffline instead of sendUserFinish.
    if (offline)
        service->setStatus(feedbackPath, 500);
    bool received = false;
    // Marks the signal as received, posts the client's deletion and spins a nested event loop for
    // 200 ms. The deletion therefore runs while the client is still inside the emit.
    const auto closeMeanwhile = [this, &received] {
        received = true;
        QTimer::singleShot(0, this, [this] { client.reset(); });
        QTest::qWait(200);
    };
    connect(client.get(), &LoginBaseClass::sendUserFinish, this, closeMeanwhile);
    connect(client.get(), &LoginBaseClass::sendoffline, this, closeMeanwhile);
    sentFeedback(QStringLiteral("x"));
    // The test passes only if the client is gone and nothing crashed on the way back from the
    // signal.
    QTRY_VERIFY_WITH_TIMEOUT(received, 20000);
    QVERIFY(!client);
}

LoginBaseClass *TestLoginBaseClass::installStoreClient()
{
    // The store is handed the client; cleanup detaches it with setLoginClient(nullptr).
    auto *storeClient = new LoginBaseClass;
    SqliteClass::instance()->setLoginClient(storeClient);
    return storeClient;
}

void TestLoginBaseClass::confirmedQueueIsPostedAndRemoved()
{
    // Posting removes rows, so this test needs a bank of its own.
    openFreshBank();
    // The store sets its own reply handler; the signals tell the outcomes.
    const Outcomes outcomes(installStoreClient());
    // 0 means the post started; the outcomes arrive later through the signals.
    QCOMPARE(SqliteClass::instance()->postOfflineQueue(), 0);
    // Two outcomes, one for each queued row that is not an answer-log row.
    QVERIFY(outcomes.waitForSignals(2));

    // "002" first, then "003", each with its queued values.
    const QList<LocalWebService::Request> requests = service->requests();
    QCOMPARE(requests.size(), 2);
    QCOMPARE(requests.at(0).path, feedbackPath);
    QCOMPARE(requests.at(0).queryValue("con"), QStringLiteral("反馈：It's 100%_ok"));
    QCOMPARE(requests.at(0).queryValue("addTime"), QStringLiteral("2015-10-03 08:00:00"));
    QCOMPARE(requests.at(1).path, errorPath);
    QCOMPARE(requests.at(1).queryValue("con"), QStringLiteral("答案有误"));
    QCOMPARE(requests.at(1).queryValue("conType"), QStringLiteral("1"));
    QCOMPARE(requests.at(1).queryValue("queId"), QStringLiteral("1002"));
    QCOMPARE(requests.at(1).queryValue("queText"), QStringLiteral("患者咳铁锈色痰，最可能的病原体是"));
    QCOMPARE(outcomes.finished.size(), 2);
    // The answer log stays.
    QCOMPARE(queueRows(), answerLog());
}

void TestLoginBaseClass::unconfirmedQueueStays_data()
{
    QTest::addColumn<int>("httpStatus");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("change");
    // Each row gives a reply that must not count as confirmation: status 1, HTTP 500, a stall, a
    // script, or a number too long to read.
    QTest::newRow("status 1") << 200 << QByteArray("{\"status\":1,\"msg\":\"x\"}") << QString();
    QTest::newRow("offline") << 500 << QByteArray() << QString();
    QTest::newRow("never answers") << 200 << QByteArray() << QStringLiteral("no reply");
    QTest::newRow("reply never ends") << 200 << QByteArray() << QStringLiteral("endless");
    QTest::newRow("reply trickles") << 200 << QByteArray("{\"status\":0,\"msg\":\"ok\"}") << QStringLiteral("trickle");
    QTest::newRow("script") << 200 << QByteArray(LocalWebService::runawayScript) << QString();
    QTest::newRow("a number of a million digits") << 200 << millionDigitFraction() << QString();
}

void TestLoginBaseClass::unconfirmedQueueStays()
{
    QFETCH(int, httpStatus);
    QFETCH(QByteArray, body);
    QFETCH(QString, change);
    // A fresh bank, so the queue starts with both rows whatever an earlier test removed.
    openFreshBank();
    ServiceReply::setTransferTimeoutMs(shortTimeoutMs);
    ServiceReply::setSmallReplyTimeLimitMs(shortTimeLimitMs);
    // The same reply is set on both paths, so the error row meets it too.
    for (const QString &path : {feedbackPath, errorPath}) {
        service->setStatus(path, httpStatus);
        service->setBody(path, body);
        if (change == QLatin1String("no reply"))
            service->setNoReply(path);
        else if (change == QLatin1String("endless"))
            service->setEndlessBody(path);
        else if (change == QLatin1String("trickle"))
            service->setTrickle(path, 200);
    }
    // The store sets its own reply handler; the signals tell the outcomes.
    const Outcomes outcomes(installStoreClient());
    QCOMPARE(SqliteClass::instance()->postOfflineQueue(), 0);
    // The first outcome is enough to check: the first request went to the feedback path, and
    // neither queued row was removed.
    QVERIFY(outcomes.waitForSignals(1));
    QCOMPARE(service->requests().first().path, feedbackPath);
    QCOMPARE(queueRows(), answerLog() + QStringList({"002:", "003:1002"}));
}

QTEST_MAIN(TestLoginBaseClass)
#include "tst_loginbaseclass.moc"
