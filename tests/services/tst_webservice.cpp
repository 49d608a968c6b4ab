// The local web service the tests and the demo run against.
#include "LocalWebService.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

struct Fetched {
    QNetworkReply::NetworkError error = QNetworkReply::UnknownNetworkError;
    int status = 0;
    QByteArray body;
    QByteArray contentLength;
    QByteArray contentEncoding;
    QByteArray location;
};

// One GET, redirects not followed; waits for the end. Without an accepted
// encoding Qt asks for gzip and inflates it.
Fetched fetch(const QString &url, const QByteArray &acceptEncoding = QByteArray())
{
    // The manager is local to this call, and the reply is declared after it, so at return the
    // reply is destroyed first and then the manager, in reverse order of declaration.
    QNetworkAccessManager manager;
    QNetworkRequest request{QUrl(url)};
    // With manual redirects a 302 comes back as it was sent, so changedReplies can read its status
    // and Location header instead of Qt fetching the target.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    // When a value such as "identity" is given it replaces Qt's own header, and the body then
    // comes back exactly as sent; gzipBombIsSentWhateverIsAccepted depends on this to compare the
    // gzip bytes on the wire.
    if (!acceptEncoding.isEmpty())
        request.setRawHeader("Accept-Encoding", acceptEncoding);
    std::unique_ptr<QNetworkReply> reply(manager.get(request));
    Fetched fetched;
    // qWaitFor keeps the event loop running, and the reply can only progress while it runs. On a
    // 20 s timeout the default Fetched is returned, with UnknownNetworkError and status 0, so
    // every status comparison then fails.
    if (!QTest::qWaitFor([&] { return reply->isFinished(); }, 20000))
        return fetched;
    fetched.error = reply->error();
    // If the reply carries no HTTP status, for example after a connection error, the invalid
    // attribute converts to 0.
    fetched.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    fetched.body = reply->readAll();
    // A header that is missing reads as an empty array, so a comparison against an exact string
    // such as "4" fails rather than passing by accident.
    fetched.contentLength = reply->rawHeader("Content-Length");
    fetched.contentEncoding = reply->rawHeader("Content-Encoding");
    fetched.location = reply->rawHeader("Location");
    return fetched;
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    // If the file cannot be opened the result is an empty array, so the comparisons in the tests
    // can only match an empty body.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// Every test in the class talks to one LocalWebService that keeps listening for the whole run.
// init calls reset before each test, yet catalogueListsEveryPackage still finds the three packages
// that initTestCase registered, so registered packages survive a reset.
class TestWebService : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void catalogueListsEveryPackage();
    void packagesAreServedUnderTheirNewName_data();
    void packagesAreServedUnderTheirNewName();
    void repairAddressOfEachSubject_data();
    void repairAddressOfEachSubject();
    void fixedReplies_data();
    void fixedReplies();
    void requestsAreRecorded();
    void changedReplies();
    void delayedReply();
    void connectionClosedMidBody();
    void trickledReply();
    void gzipBombIsSentWhateverIsAccepted();
    void extraSubjectsFillTheCatalogue();
    void resetRestoresTheDefaults();
    void programServesTheDemoPackage();
    void programTakesTheFaultModes();

private:
    QString url(const QString &pathAndQuery) const { return service.baseUrl() + pathAndQuery; }

    LocalWebService service;
    // Holds the package files that the service reads by path. The directory is a member so that it
    // stays alive for as long as the service serves them.
    QTemporaryDir packages;
    // The bytes written to first.zip, kept so that downloads and partial downloads can be compared
    // against them.
    QByteArray firstZip;
};

void TestWebService::initTestCase()
{
    // listen has to succeed before baseUrl means anything, and the base must be on loopback.
    QVERIFY(service.listen());
    QVERIFY(service.baseUrl().startsWith(QStringLiteral("http://127.0.0.1:")));
    firstZip = QByteArray("PK\x03\x04 first package");
    for (const QString &name : {QStringLiteral("first"), QStringLiteral("second"), QStringLiteral("third")}) {
        QFile zip(packages.filePath(name + QStringLiteral(".zip")));
        QVERIFY(zip.open(QIODevice::WriteOnly));
        // Only first.zip receives firstZip. The others hold their own name, so third.zip contains
        // "third", which is the body the rewritten-name row expects.
        zip.write(name == QLatin1String("first") ? firstZip : name.toUtf8());
    }
    // The two trailing strings are the repair keys that verDb.php matches as dir1 and dir2. The
    // third package is registered without them, and the "no keys" row relies on that.
    service.addPackage(QStringLiteral("first"), packages.filePath(QStringLiteral("first.zip")),
                       QStringLiteral("内科学"), QStringLiteral("A"), QStringLiteral("10"));
    service.addPackage(QStringLiteral("second"), packages.filePath(QStringLiteral("second.zip")),
                       QStringLiteral("外科学"), QStringLiteral("B"), QStringLiteral("20"));
    // A name that holds "install_" itself: the client rewrites that one too.
    service.addPackage(QStringLiteral("x_install_third"), packages.filePath(QStringLiteral("third.zip")),
                       QStringLiteral("儿科学"));
}

void TestWebService::init()
{
    service.reset();
}

void TestWebService::catalogueListsEveryPackage()
{
    // The catalogue holds one group with one subgroup, and its subjects appear in the order they
    // were added. Each downlink uses the "install_" name, which the service does not serve itself.
    const Fetched fetched = fetch(url(QStringLiteral("/mobi/verData.php?type=android")));
    QCOMPARE(fetched.status, 200);
    const QJsonArray groups = QJsonDocument::fromJson(fetched.body).array();
    QCOMPARE(groups.size(), 1);
    const QJsonObject group = groups.first().toObject();
    QVERIFY(!group.value(QStringLiteral("name")).toString().isEmpty());
    const QJsonObject subGroup = group.value(QStringLiteral("address")).toArray().first().toObject();
    QVERIFY(!subGroup.value(QStringLiteral("DQname")).toString().isEmpty());
    const QJsonArray subjects = subGroup.value(QStringLiteral("subject")).toArray();
    QCOMPARE(subjects.size(), 3);
    QCOMPARE(subjects.at(0)[QStringLiteral("Subname")].toString(), QStringLiteral("内科学"));
    QCOMPARE(subjects.at(0)[QStringLiteral("downlink")].toString(), url(QStringLiteral("/pkg/install_first.zip")));
    QCOMPARE(subjects.at(1)[QStringLiteral("Subname")].toString(), QStringLiteral("外科学"));
}

void TestWebService::packagesAreServedUnderTheirNewName_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    // Only names in which every "install_" has become "installnew_" are served. "x_install_third"
    // is therefore reachable only as "installnew_x_installnew_third", and rewriting just the first
    // occurrence gives 404.
    QTest::newRow("new name") << QStringLiteral("/pkg/installnew_first.zip") << 200 << firstZip;
    QTest::newRow("catalogue's name") << QStringLiteral("/pkg/install_first.zip") << 404 << QByteArray();
    QTest::newRow("unknown package") << QStringLiteral("/pkg/installnew_fourth.zip") << 404 << QByteArray();
    QTest::newRow("every install_ rewritten") << QStringLiteral("/pkg/installnew_x_installnew_third.zip") << 200
                                              << QByteArray("third");
    QTest::newRow("only the first rewritten") << QStringLiteral("/pkg/installnew_x_install_third.zip") << 404
                                              << QByteArray();
    // Checked here in the data function, so packageUrl must already apply the same all-occurrence
    // rewrite.
    QCOMPARE(service.packageUrl(QStringLiteral("x_install_third")),
             url(QStringLiteral("/pkg/installnew_x_installnew_third.zip")));
}

void TestWebService::packagesAreServedUnderTheirNewName()
{
    QFETCH(QString, path);
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    const Fetched fetched = fetch(url(path));
    QCOMPARE(fetched.status, status);
    // Content-Length is only compared for rows that succeed; the "third" row, for example, expects
    // "5".
    if (status == 200) {
        QCOMPARE(fetched.body, body);
        QCOMPARE(fetched.contentLength, QByteArray::number(body.size()));
    }
}

void TestWebService::repairAddressOfEachSubject_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<QString>("link");
    // A subject is found only when dir1 and dir2 both belong to the same package. "A" combined
    // with "20" mixes two packages, so the reply is still 200 but with an empty downlink.
    QTest::newRow("first subject") << "dir1=A&dir2=10" << service.catalogueLink(QStringLiteral("first"));
    QTest::newRow("second subject") << "dir1=B&dir2=20" << service.catalogueLink(QStringLiteral("second"));
    QTest::newRow("keys of two subjects") << "dir1=A&dir2=20" << QString();
    QTest::newRow("unknown subject") << "dir1=C&dir2=30" << QString();
    // Empty keys match the package registered without any, "x_install_third".
    QTest::newRow("no keys") << "dir1=&dir2=" << service.catalogueLink(QStringLiteral("x_install_third"));
}

void TestWebService::repairAddressOfEachSubject()
{
    QFETCH(QString, query);
    QFETCH(QString, link);
    const Fetched address = fetch(url(QStringLiteral("/mobi/verDb.php?") + query));
    QCOMPARE(address.status, 200);
    QCOMPARE(QJsonDocument::fromJson(address.body).object().value(QStringLiteral("downlink")).toString(), link);
    if (link.isEmpty())
        return;
    // The address the client makes of it serves that very package.
    const Fetched package = fetch(QString(link).replace(QStringLiteral("install_"), QStringLiteral("installnew_")));
    QCOMPARE(package.status, 200);
    // section('_', -1) keeps the text after the last underscore, so ".../install_first.zip" gives
    // "first.zip" and ".../installnew_x_installnew_third.zip" gives "third.zip".
    QCOMPARE(package.body, readFile(packages.filePath(link.section(QLatin1Char('_'), -1))));
}

void TestWebService::fixedReplies_data()
{
    QTest::addColumn<QString>("pathAndQuery");
    QTest::addColumn<QByteArray>("body");
    QTest::newRow("repair package")
        << QStringLiteral("/mobi/verDb.php?dir1=A&dir2=10") << QByteArray("{\"downlink\":\"") + service.catalogueLink("first").toUtf8() + "\"}";
    QTest::newRow("feedback") << QStringLiteral("/other/feedback.php?key=k") << QByteArray("{\"msg\":\"提交成功\",\"status\":0}");
    QTest::newRow("error report") << QStringLiteral("/other/conError.php") << QByteArray("{\"msg\":\"提交成功\",\"status\":0}");
    QTest::newRow("install statistics") << QStringLiteral("/client/clientInstallStats.php?ID=1") << QByteArray("0");
    QTest::newRow("program version") << QStringLiteral("/client/verProgram.php") << QByteArray("1");
    QTest::newRow("database version") << QStringLiteral("/client/verDllNew.php") << QByteArray("1");
}

void TestWebService::fixedReplies()
{
    QFETCH(QString, pathAndQuery);
    QFETCH(QByteArray, body);
    const Fetched fetched = fetch(url(pathAndQuery));
    QCOMPARE(fetched.status, 200);
    QCOMPARE(fetched.body, body);
}

void TestWebService::requestsAreRecorded()
{
    // The signal's first argument is the path alone, without its query.
    QSignalSpy received(&service, &LocalWebService::requestReceived);
    // Each query item covers one decoding case. "con=1+1%2B%E4%B8%AD" decodes to "1 1+中" because a
    // bare '+' becomes a space while %2B stays a literal '+'. "%26" must not split the value of x,
    // "empty=" has an empty value, and "bare" has no '=' at all.
    fetch(url(QStringLiteral("/other/feedback.php?con=1+1%2B%E4%B8%AD&empty=&bare&x=a%26b")));
    QCOMPARE(received.size(), 1);
    QCOMPARE(received.first().first().toString(), QStringLiteral("/other/feedback.php"));
    const LocalWebService::Request request = service.requests().first();
    QCOMPARE(request.method, QByteArray("GET"));
    QCOMPARE(request.path, QStringLiteral("/other/feedback.php"));
    QCOMPARE(request.rawQuery, QByteArray("con=1+1%2B%E4%B8%AD&empty=&bare&x=a%26b"));
    QCOMPARE(request.queryNames(), (QStringList{"con", "empty", "bare", "x"}));
    QCOMPARE(request.queryValue("con"), QStringLiteral("1 1+中"));
    QCOMPARE(request.queryValue("x"), QStringLiteral("a&b"));
    // A name that is missing gives a null string, which keeps it distinct from a name such as
    // "empty" that is present with an empty value.
    QVERIFY(request.queryValue("missing").isNull());
    // Header lookup is by the lowercase name.
    QCOMPARE(request.header("host"), service.host().toUtf8());
    QCOMPARE(service.requests(QStringLiteral("/other/conError.php")).size(), 0);
}

void TestWebService::changedReplies()
{
    const QString feedback = QStringLiteral("/other/feedback.php");
    service.setStatus(feedback, 500);
    // The body contains a NUL byte, so this checks that the override is sent by its length and not
    // cut short at the zero.
    service.setBody(feedback, QByteArray("a\0b", 3));
    Fetched fetched = fetch(url(feedback));
    QCOMPARE(fetched.status, 500);
    QCOMPARE(fetched.body, QByteArray("a\0b", 3));

    // The redirect replaces the package reply with a 302 that carries a Location header and a
    // small HTML body.
    service.setRedirect(QStringLiteral("/pkg/installnew_first.zip"), url(QStringLiteral("/elsewhere")));
    fetched = fetch(url(QStringLiteral("/pkg/installnew_first.zip")));
    QCOMPARE(fetched.status, 302);
    QCOMPARE(fetched.location, url(QStringLiteral("/elsewhere")).toUtf8());
    QVERIFY(fetched.body.contains("<html>"));
}

void TestWebService::delayedReply()
{
    // Since init reset the service, verDll.php answers with its default body "1", just 300 ms
    // late.
    service.setDelay(QStringLiteral("/client/verDll.php"), 300);
    QElapsedTimer clock;
    clock.start();
    QCOMPARE(fetch(url(QStringLiteral("/client/verDll.php"))).body, QByteArray("1"));
    QVERIFY(clock.elapsed() >= 300);
}

void TestWebService::connectionClosedMidBody()
{
    // The service closes the connection after 4 body bytes. Qt reports RemoteHostClosedError and
    // still delivers the 4 bytes it received.
    service.setCloseAfter(QStringLiteral("/pkg/installnew_first.zip"), 4);
    const Fetched fetched = fetch(url(QStringLiteral("/pkg/installnew_first.zip")));
    QCOMPARE(fetched.error, QNetworkReply::RemoteHostClosedError);
    QCOMPARE(fetched.body, firstZip.left(4));
}

void TestWebService::trickledReply()
{
    service.setBody(QStringLiteral("/client/verDll.php"), "1234");
    // At 100 ms per byte, the 4-byte body takes at least 400 ms. The full Content-Length is still
    // announced in the head.
    service.setTrickle(QStringLiteral("/client/verDll.php"), 100);
    QElapsedTimer clock;
    clock.start();
    const Fetched fetched = fetch(url(QStringLiteral("/client/verDll.php")));
    QCOMPARE(fetched.body, QByteArray("1234"));
    QCOMPARE(fetched.contentLength, QByteArray("4"));
    QVERIFY(clock.elapsed() >= 400);
}

void TestWebService::gzipBombIsSentWhateverIsAccepted()
{
    // (3 << 20) + 5 = 3145733 bytes of zeros. The compressed form must stay under 1% of that,
    // which is 31457 bytes.
    const qint64 inflated = (3 << 20) + 5;
    service.setGzipBomb(QStringLiteral("/client/verDll.php"), inflated);
    const QByteArray wire = LocalWebService::gzipOfZeros(inflated);
    QVERIFY(wire.size() < inflated / 100);
    // With "identity" accepted, the service still sends gzip, and Qt leaves the compressed bytes
    // as they are.
    const Fetched asSent = fetch(url(QStringLiteral("/client/verDll.php")), "identity");
    QCOMPARE(asSent.contentEncoding, QByteArray("gzip"));
    QVERIFY(asSent.body == wire);
    // Qt inflates what it asked for itself: the zeros.
    QVERIFY(fetch(url(QStringLiteral("/client/verDll.php"))).body == QByteArray(inflated, '\0'));
}

void TestWebService::extraSubjectsFillTheCatalogue()
{
    // With 250 extra subjects the catalogue gains a second group, split into three subgroups with
    // 50 subjects in the third. Names and links carry the number zero-padded to five digits, for
    // example "科目00250" and "install_x00250.zip".
    service.setExtraSubjects(250);
    const QJsonArray groups = QJsonDocument::fromJson(fetch(url(QStringLiteral("/mobi/verData.php"))).body).array();
    // The setting is turned off before any check can return early.
    service.setExtraSubjects(0);
    QCOMPARE(groups.size(), 2);
    const QJsonArray subGroups = groups.at(1)[QStringLiteral("address")].toArray();
    QCOMPARE(subGroups.size(), 3);
    QCOMPARE(subGroups.at(2)[QStringLiteral("subject")].toArray().size(), 50);
    const QJsonObject last = subGroups.at(2)[QStringLiteral("subject")].toArray().last().toObject();
    QCOMPARE(last[QStringLiteral("Subname")].toString(), QStringLiteral("科目00250"));
    QCOMPARE(last[QStringLiteral("downlink")].toString(), url(QStringLiteral("/pkg/install_x00250.zip")));
}

void TestWebService::resetRestoresTheDefaults()
{
    service.setStatus(QStringLiteral("/client/verDll.php"), 404);
    // This request is recorded and answered with 404. The reset must clear both the record and the
    // status override.
    fetch(url(QStringLiteral("/client/verDll.php")));
    service.reset();
    QVERIFY(service.requests().isEmpty());
    QCOMPARE(fetch(url(QStringLiteral("/client/verDll.php"))).status, 200);
}

void TestWebService::programServesTheDemoPackage()
{
    QProcess program;
    // The single argument is "path,A,20", meaning the package path followed by its two repair
    // keys. The program prints its base URL as the first line it writes.
    program.start(QStringLiteral(WEBSERVICE_PROGRAM), {QStringLiteral(DEMO_PACKAGE ",A,20")});
    QVERIFY(program.waitForStarted(10000));
    QVERIFY(QTest::qWaitFor([&] { return program.canReadLine(); }, 20000));
    const QString base = QString::fromUtf8(program.readLine()).trimmed();
    QVERIFY2(base.startsWith(QStringLiteral("http://127.0.0.1:")), qPrintable(base));

    const Fetched catalogue = fetch(base + QStringLiteral("/mobi/verData.php?type=android"));
    const QString link = QJsonDocument::fromJson(catalogue.body)
                             .array().first()[QStringLiteral("address")][0][QStringLiteral("subject")][0]
                                 [QStringLiteral("downlink")].toString();
    QCOMPARE(link, base + QStringLiteral("/pkg/install_demo-subject.zip"));
    const Fetched package = fetch(QString(link).replace(QStringLiteral("install_"), QStringLiteral("installnew_")));
    QCOMPARE(package.status, 200);
    QVERIFY(package.body == readFile(QStringLiteral(DEMO_PACKAGE)));
    // The repair's keys given with the package.
    const Fetched repair = fetch(base + QStringLiteral("/mobi/verDb.php?dir1=A&dir2=20"));
    QCOMPARE(QJsonDocument::fromJson(repair.body)[QStringLiteral("downlink")].toString(), link);

    // The program keeps serving until it is stopped, so it is killed and then waited for.
    program.kill();
    QVERIFY(program.waitForFinished(10000));
}

void TestWebService::programTakesTheFaultModes()
{
    QProcess program;
    // Each flag names the path that gets that fault. "--extra-subjects" takes a count, and the
    // package path comes last.
    program.start(QStringLiteral(WEBSERVICE_PROGRAM),
                  {QStringLiteral("--script"), QStringLiteral("/other/feedback.php"), QStringLiteral("--gzip-bomb"),
                   QStringLiteral("/client/verDll.php"), QStringLiteral("--trickle"),
                   QStringLiteral("/client/verProgram.php"), QStringLiteral("--extra-subjects"), QStringLiteral("3"),
                   QStringLiteral(DEMO_PACKAGE)});
    QVERIFY(program.waitForStarted(10000));
    QVERIFY(QTest::qWaitFor([&] { return program.canReadLine(); }, 10000));
    const QString base = QString::fromUtf8(program.readLine()).trimmed();

    QCOMPARE(fetch(base + QStringLiteral("/other/feedback.php")).body, QByteArray(LocalWebService::runawayScript));
    // 4 MiB that inflate to 4 GiB.
    const Fetched bomb = fetch(base + QStringLiteral("/client/verDll.php"), "identity");
    QCOMPARE(bomb.contentEncoding, QByteArray("gzip"));
    // qint64(4) << 30 is 4294967296. The same shift on a plain int would overflow.
    QVERIFY(bomb.body == LocalWebService::gzipOfZeros(qint64(4) << 30));
    const QJsonArray groups = QJsonDocument::fromJson(fetch(base + QStringLiteral("/mobi/verData.php")).body).array();
    QCOMPARE(groups.size(), 2);
    // Three extra subjects fit in the first subgroup of the second group.
    QCOMPARE(groups.at(1)[QStringLiteral("address")][0][QStringLiteral("subject")].toArray().size(), 3);
    // The head comes at once, the byte of the body much later.
    QNetworkAccessManager manager;
    // This does not use fetch, because fetch waits for the whole reply and the trickled body
    // arrives much later. The reply is aborted once the head has been checked.
    std::unique_ptr<QNetworkReply> trickled(manager.get(QNetworkRequest(QUrl(base + QStringLiteral("/client/verProgram.php")))));
    QVERIFY(QTest::qWaitFor([&] { return trickled->header(QNetworkRequest::ContentLengthHeader).isValid(); }, 10000));
    QCOMPARE(trickled->header(QNetworkRequest::ContentLengthHeader).toInt(), 1);
    QVERIFY(!trickled->isFinished());
    trickled->abort();

    program.kill();
    QVERIFY(program.waitForFinished(10000));
}

QTEST_MAIN(TestWebService)
#include "tst_webservice.moc"
