// The download object's requests: fetch into memory, submit, file download.
#include "DownLoadQThread.h"
#include "LocalWebService.h"
#include "SafeUnzip.h"
#include "ServiceReply.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <sys/resource.h>

#include <memory>

namespace {

const QString packageName = QStringLiteral("subject");
const QString packagePath = QStringLiteral("/pkg/installnew_subject.zip");

QByteArray readFile(const QString &path)
{
    QFile file(path);
    // The marker contains '<', which never appears in the base-36 text that makes up the package,
    // so an unreadable or missing file can never compare equal to the expected bytes.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// Every signal of one object, in order.
class Recorder
{
public:
    // Only finish and error signals add to events, so the list shows the order of outcomes.
    // Progress only overwrites lastProgress. Both file and submit finishes write to text, so a
    // test tells them apart by the event name.
    explicit Recorder(DownLoadQThread *object)
    {
        QObject::connect(object, &DownLoadQThread::sendUpdateDataProgress, [this](qlonglong current, qlonglong total) {
            lastProgress = {current, total};
        });
        QObject::connect(object, &DownLoadQThread::sendNetworkError, [this](QNetworkReply::NetworkError error) {
            events.append(QStringLiteral("error"));
            errors.append(error);
        });
        QObject::connect(object, &DownLoadQThread::sendDownFileFinish, [this](const QString &path) {
            events.append(QStringLiteral("file"));
            text = path;
        });
        QObject::connect(object, &DownLoadQThread::sendGetJsonFinish, [this](const QByteArray &bytes) {
            events.append(QStringLiteral("json"));
            json = bytes;
        });
        QObject::connect(object, &DownLoadQThread::sendSubmitFinish, [this](const QString &reply) {
            events.append(QStringLiteral("submit"));
            text = reply;
        });
    }
    // Waits for the request's finish signal.
    bool waitForEnd() const
    {
        // An error alone does not end the wait, because the tests expect a failed request to emit
        // its error and then its finish signal, as in {"error", "file"}. The result is false after
        // 20000 ms, so a request that never finishes fails the test's QVERIFY.
        return QTest::qWaitFor([this] { return !events.isEmpty() && events.last() != QLatin1String("error"); },
                               20000);
    }

    QStringList events;
    QList<QNetworkReply::NetworkError> errors;
    // Starts at -2, a pair no real progress report gives, so a test can tell whether any progress
    // arrived.
    QPair<qlonglong, qlonglong> lastProgress{-2, -2};
    QString text;
    QByteArray json;
};

// Files may grow to this size only while it lives; writing past it fails
// with EFBIG instead of ending the process.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        // The signal is ignored before the limit is lowered, so no write can raise SIGXFSZ before
        // the handler is in place. The old handler is kept so the destructor can put it back.
        previousHandler = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &previous);
        rlimit limited = previous;
        // Only the soft limit changes. The hard limit stays as found, so the destructor can raise
        // the soft limit back again.
        limited.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limited);
    }
    ~FileSizeLimit()
    {
        // Restores in the reverse order of the constructor: the limit is lifted before the signal
        // regains its old handler.
        setrlimit(RLIMIT_FSIZE, &previous);
        std::signal(SIGXFSZ, previousHandler);
    }

private:
    rlimit previous{};
    void (*previousHandler)(int) = nullptr;
};

} // namespace

// Every test slot runs between init and cleanup. Each one gets a new service, a new target
// directory and a new DownLoadQThread, so no request or file carries over between tests.
class TestDownLoadQThread : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void downloadWritesTheWholeFile();
    void existingFileIsOverwrittenFromItsStart();
    void escapedNameIsDecoded();
    void targetThatCannotBeOpened_data();
    void targetThatCannotBeOpened();
    void failedDownloadLeavesNoFile_data();
    void failedDownloadLeavesNoFile();
    void failedWriteLeavesNoFile();
    void secondDownloadDropsTheFirst();
    void destroyedDuringDownload();

    void getJson();
    void failedGetJsonGivesNoBytes();
    void submit_data();
    void submit();
    void failedSubmitGivesNoText_data();
    void failedSubmitGivesNoText();

    void requestsThatNeverEnd_data();
    void requestsThatNeverEnd();
    void compressedRepliesAreTakenAsSent_data();
    void compressedRepliesAreTakenAsSent();
    void slowDownloadThatKeepsComingIsWaitedFor();
    void downloadStopsAtThePackageLimit_data();
    void downloadStopsAtThePackageLimit();

private:
    // The URL the service gives for the "subject" package. The tests expect it to end in
    // packagePath.
    QString downloadUrl() const { return service->packageUrl(packageName); }
    // The path asked by a request of the kind ("json", "submit" or "file").
    static QString pathOf(const QString &request);
    // Starts a request of the kind on that path.
    void send(const QString &request);

    // Rebuilt for each test by init.
    std::unique_ptr<LocalWebService> service;
    // Holds subject.zip, written once in initTestCase and served under every package name the
    // tests add.
    QTemporaryDir source;
    // The exact bytes of subject.zip, which every successful download is compared against.
    QByteArray package;
    // A per-test directory the downloads write into. It is reset in cleanup after the object that
    // writes into it.
    std::unique_ptr<QTemporaryDir> target;
    std::unique_ptr<DownLoadQThread> object;
};

QString TestDownLoadQThread::pathOf(const QString &request)
{
    // getJson and submit share one path and downloads use packagePath. A fault set with
    // pathOf(kind) therefore lands on the path that send(kind) asks for.
    return request == QLatin1String("file") ? packagePath : QStringLiteral("/mobi/verDb.php");
}

void TestDownLoadQThread::send(const QString &request)
{
    // A failed QCOMPARE here returns only from send. QtTest still records the failure, and the
    // caller goes on to its own wait.
    if (request == QLatin1String("json"))
        QCOMPARE(object->getJson(service->baseUrl() + pathOf(request)), 0);
    else if (request == QLatin1String("submit"))
        object->submit(service->baseUrl() + pathOf(request));
    else
        QCOMPARE(object->downloadFile(downloadUrl(), target->path(), QString()), 0);
}

void TestDownLoadQThread::initTestCase()
{
    // Large enough to arrive in many reads.
    for (int i = 0; package.size() < 600 * 1024; ++i)
        package += QByteArray::number(i * 2654435761u, 36);
    QFile file(source.filePath(QStringLiteral("subject.zip")));
    // A short write would leave a served file that differs from package and fail every comparison,
    // so it is caught here once.
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write(package) == package.size());
}

void TestDownLoadQThread::init()
{
    // A fresh service each time: a dropped request may still reach the old one.
    service = std::make_unique<LocalWebService>();
    // Listening must succeed before any URL from baseUrl or packageUrl is usable.
    QVERIFY(service->listen());
    service->addPackage(packageName, source.filePath(QStringLiteral("subject.zip")), QStringLiteral("科目"));
    target = std::make_unique<QTemporaryDir>();
    // Created last, so every URL it is given already points at a listening service.
    object = std::make_unique<DownLoadQThread>();
}

void TestDownLoadQThread::cleanup()
{
    // Limits changed by a test are put back first, so the next test starts from the defaults.
    ServiceReply::resetLimits();
    SafeUnzip::setMaximumSize(SafeUnzip::defaultMaximumSize);
    // The object goes before target and service, so its reply and any open file are gone before
    // the directory and the server are removed.
    object.reset();
    target.reset();
    service.reset();
    // Deletes objects queued with deleteLater now, instead of letting them survive into the next
    // test.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void TestDownLoadQThread::downloadWritesTheWholeFile()
{
    const Recorder recorder(object.get());
    QCOMPARE(object->downloadFile(downloadUrl(), target->path(), QString()), 0);
    QVERIFY(recorder.waitForEnd());
    QCOMPARE(recorder.events, QStringList{"file"});
    // The saved name is the last segment of the URL path, placed in the given directory.
    QCOMPARE(recorder.text, target->filePath(QStringLiteral("installnew_subject.zip")));
    QVERIFY(readFile(recorder.text) == package);
    // The last progress report is (size, size), here about 600 KiB on both sides.
    QCOMPARE(recorder.lastProgress, qMakePair(qlonglong(package.size()), qlonglong(package.size())));
    QVERIFY(object->lastRequestSucceeded());
    const LocalWebService::Request request = service->requests().first();
    QCOMPARE(request.path, packagePath);
    // Downloads send a form Content-Type, while getJson and submit send none, as the checks in
    // those tests show.
    QCOMPARE(request.header("Content-Type"), QByteArray("application/x-www-form-urlencoded"));
}

void TestDownLoadQThread::existingFileIsOverwrittenFromItsStart()
{
    const QString path = target->filePath(QStringLiteral("installnew_subject.zip"));
    QFile old(path);
    QVERIFY(old.open(QIODevice::WriteOnly));
    // The old file is 4096 bytes longer than the package. If it were not truncated, its trailing
    // 'x' bytes would remain and the comparison below would fail.
    old.write(QByteArray(package.size() + 4096, 'x'));
    old.close();
    const Recorder recorder(object.get());
    QCOMPARE(object->downloadFile(downloadUrl(), target->path(), QString()), 0);
    QVERIFY(recorder.waitForEnd());
    QVERIFY(readFile(path) == package);
}

void TestDownLoadQThread::escapedNameIsDecoded()
{
    service->addPackage(QStringLiteral("内科 一"), source.filePath(QStringLiteral("subject.zip")),
                       QStringLiteral("内科"));
    const Recorder recorder(object.get());
    // The test expects the percent-escaped URL to be decoded into the same name the package was
    // added under, both for serving and for the saved file name.
    QCOMPARE(object->downloadFile(service->baseUrl() + "/pkg/installnew_%E5%86%85%E7%A7%91%20%E4%B8%80.zip",
                                  target->path(), QString()),
             0);
    QVERIFY(recorder.waitForEnd());
    QCOMPARE(recorder.text, target->filePath(QStringLiteral("installnew_内科 一.zip")));
    QVERIFY(readFile(recorder.text) == package);
}

void TestDownLoadQThread::targetThatCannotBeOpened_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("directory"); // under the target directory
    QTest::addColumn<QString>("path");      // the same
    // A path ending in "/" leaves an empty file name. The target becomes the directory itself plus
    // "/", which cannot be opened as a file.
    QTest::newRow("URL path ending in /") << QStringLiteral("/pkg/") << QString() << QStringLiteral("/");
    QTest::newRow("missing directory") << packagePath << QStringLiteral("/missing")
                                       << QStringLiteral("/missing/installnew_subject.zip");
}

void TestDownLoadQThread::targetThatCannotBeOpened()
{
    QFETCH(QString, url);
    QFETCH(QString, directory);
    QFETCH(QString, path);
    const Recorder recorder(object.get());
    // The open fails before any request is made, so downloadFile returns -1 at once instead of
    // reporting through signals.
    QCOMPARE(object->downloadFile(service->baseUrl() + url, target->path() + directory, QString()), -1);
    QCOMPARE(object->errorString(), QStringLiteral("[Error]open:[%1] fail.").arg(target->path() + path));
    // Nothing went out: the next request is the first the service sees.
    QCOMPARE(object->getJson(service->baseUrl() + "/mobi/verData.php?type=android"), 0);
    QVERIFY(recorder.waitForEnd());
    QCOMPARE(recorder.events, QStringList{"json"});
    // Exactly one request shows the failed download sent nothing to the service.
    QCOMPARE(service->requests().size(), 1);
}

void TestDownLoadQThread::failedDownloadLeavesNoFile_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("url");
    QTest::addColumn<int>("error");
    // Closing halfway through the body makes the connection drop after headers and partial data
    // have arrived.
    QTest::newRow("connection dropped mid-body")
        << QStringLiteral("close") << packagePath << int(QNetworkReply::RemoteHostClosedError);
    // The catalogue's own spelling, which the service does not serve.
    QTest::newRow("404") << QString() << QStringLiteral("/pkg/install_subject.zip")
                         << int(QNetworkReply::ContentNotFoundError);
    // The client is expected to treat the 302 itself as the reply, not fetch the redirect target.
    QTest::newRow("302 not followed")
        << QStringLiteral("redirect") << packagePath << int(QNetworkReply::UnknownContentError);
}

void TestDownLoadQThread::failedDownloadLeavesNoFile()
{
    QFETCH(QString, change);
    QFETCH(QString, url);
    QFETCH(int, error);
    if (change == QLatin1String("close"))
        service->setCloseAfter(packagePath, package.size() / 2);
    if (change == QLatin1String("redirect"))
        service->setRedirect(packagePath, service->baseUrl() + "/pkg/elsewhere.zip");
    const Recorder recorder(object.get());
    // These failures happen after the request goes out, so the call still returns 0 and the
    // failure arrives only by signal.
    QCOMPARE(object->downloadFile(service->baseUrl() + url, target->path(), QString()), 0);
    QVERIFY(recorder.waitForEnd());
    // The error comes first. The file signal still carries the path, and the check below shows no
    // file is left at that path.
    QCOMPARE(recorder.events, (QStringList{"error", "file"}));
    QCOMPARE(int(recorder.errors.first()), error);
    QVERIFY(!recorder.text.isEmpty());
    QVERIFY(!QFileInfo::exists(recorder.text));
    QVERIFY(!object->lastRequestSucceeded());
}

void TestDownLoadQThread::failedWriteLeavesNoFile()
{
    const Recorder recorder(object.get());
    {
        // About 150 KiB, well under the 600 KiB package, so a write fails partway through. The
        // wait stays inside the block because writes happen while the event loop runs, and the
        // limit is lifted before the checks that follow.
        const FileSizeLimit limit(package.size() / 4);
        QCOMPARE(object->downloadFile(downloadUrl(), target->path(), QString()), 0);
        QVERIFY(recorder.waitForEnd());
    }
    QCOMPARE(recorder.events, QStringList{"file"});
    QVERIFY(!QFileInfo::exists(recorder.text));
    QVERIFY(!object->lastRequestSucceeded());
    // A write failure emits no network error, only the file signal, with this message left in
    // errorString.
    QCOMPARE(object->errorString(), QStringLiteral("[Error]write:[%1] fail.").arg(recorder.text));
}

void TestDownLoadQThread::secondDownloadDropsTheFirst()
{
    service->addPackage(QStringLiteral("slow"), source.filePath(QStringLiteral("subject.zip")),
                       QStringLiteral("慢"));
    // The slow package is held back 300 ms, so it is still pending when the second download
    // starts.
    service->setDelay(QStringLiteral("/pkg/installnew_slow.zip"), 300);
    const Recorder recorder(object.get());
    QCOMPARE(object->downloadFile(service->packageUrl(QStringLiteral("slow")), target->path(), QString()), 0);
    // The target file exists as soon as downloadFile returns, before any reply arrives.
    QVERIFY(QFileInfo::exists(target->filePath(QStringLiteral("installnew_slow.zip"))));
    // Starting a second download on the same object drops the first one.
    QCOMPARE(object->downloadFile(downloadUrl(), target->path(), QString()), 0);
    QVERIFY(recorder.waitForEnd());
    // Past the first one's delay: it reports nothing, its file is gone.
    QTest::qWait(600);
    QCOMPARE(recorder.events, QStringList{"file"});
    QCOMPARE(recorder.text, target->filePath(QStringLiteral("installnew_subject.zip")));
    QVERIFY(readFile(recorder.text) == package);
    QVERIFY(!QFileInfo::exists(target->filePath(QStringLiteral("installnew_slow.zip"))));
}

void TestDownLoadQThread::destroyedDuringDownload()
{
    // The reply never comes while the test runs.
    service->setDelay(packagePath, 60000);
    const Recorder recorder(object.get());
    QCOMPARE(object->downloadFile(downloadUrl(), target->path(), QString()), 0);
    // Waits until the service has seen the request, so the object is destroyed while a request is
    // in flight and not before it leaves.
    QTRY_COMPARE_WITH_TIMEOUT(service->requests().size(), 1, 20000);
    object.reset();
    // Gives any queued signal 200 ms to arrive. None may arrive, and the partly created file must
    // be removed.
    QTest::qWait(200);
    QVERIFY(recorder.events.isEmpty());
    QVERIFY(QDir(target->path()).isEmpty());
}

void TestDownLoadQThread::getJson()
{
    const Recorder recorder(object.get());
    QCOMPARE(object->getJson(service->baseUrl() + "/mobi/verData.php?type=android"), 0);
    QVERIFY(recorder.waitForEnd());
    QCOMPARE(recorder.events, QStringList{"json"});
    const QJsonDocument catalogue = QJsonDocument::fromJson(recorder.json);
    // Reads array[0].address[0].subject[0].downlink, where the catalogue names the package's link.
    QCOMPARE(catalogue.array().first()[QStringLiteral("address")][0][QStringLiteral("subject")][0]
                 [QStringLiteral("downlink")].toString(),
             service->catalogueLink(packageName));
    // For an in-memory reply, the final progress pair equals the number of bytes received.
    QCOMPARE(recorder.lastProgress, qMakePair(qlonglong(recorder.json.size()), qlonglong(recorder.json.size())));
    QVERIFY(object->lastRequestSucceeded());
    const LocalWebService::Request request = service->requests().first();
    QCOMPARE(request.queryValue("type"), QStringLiteral("android"));
    QVERIFY(request.header("Content-Type").isNull());
}

void TestDownLoadQThread::failedGetJsonGivesNoBytes()
{
    // A 500 status is expected to be reported as an error followed by a json signal with no bytes.
    service->setStatus(QStringLiteral("/mobi/verDb.php"), 500);
    const Recorder recorder(object.get());
    QCOMPARE(object->getJson(service->baseUrl() + "/mobi/verDb.php?dir1=A&dir2=10"), 0);
    QVERIFY(recorder.waitForEnd());
    QCOMPARE(recorder.events, (QStringList{"error", "json"}));
    QVERIFY(recorder.json.isEmpty());
    QVERIFY(!object->lastRequestSucceeded());
}

void TestDownLoadQThread::submit_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("text");
    QTest::newRow("install statistics") << QByteArray("0") << QStringLiteral("0");
    // Five bytes with a NUL at index 2. The reply text keeps only what comes before the first NUL,
    // so "ab".
    QTest::newRow("cut at NUL") << QByteArray("ab\0cd", 5) << QStringLiteral("ab");
    // The body is decoded as UTF-8, not Latin-1.
    QTest::newRow("UTF-8") << QByteArray("提交完成") << QStringLiteral("提交完成");
}

void TestDownLoadQThread::submit()
{
    QFETCH(QByteArray, body);
    QFETCH(QString, text);
    const QString path = QStringLiteral("/client/clientInstallStats.php");
    service->setBody(path, body);
    const Recorder recorder(object.get());
    // submit returns nothing, so the outcome is known only from the signals.
    object->submit(service->baseUrl() + path + "?key=k&source=client");
    QVERIFY(recorder.waitForEnd());
    QCOMPARE(recorder.events, QStringList{"submit"});
    QCOMPARE(recorder.text, text);
    QVERIFY(object->lastRequestSucceeded());
    QVERIFY(service->requests().first().header("Content-Type").isNull());
}

void TestDownLoadQThread::failedSubmitGivesNoText_data()
{
    QTest::addColumn<bool>("portClosed");
    // The error page's body contains a '0', but the text must still be empty because the status is
    // 500.
    QTest::newRow("error page holding a 0") << false;
    QTest::newRow("closed port") << true;
}

void TestDownLoadQThread::failedSubmitGivesNoText()
{
    QFETCH(bool, portClosed);
    const QString path = QStringLiteral("/client/clientInstallStats.php");
    service->setStatus(path, 500);
    service->setBody(path, "<html>500 Internal Server Error</html>");
    QString base = service->baseUrl();
    if (portClosed) {
        // The server picks a free local port and is destroyed at the end of this block. Connecting
        // to its port afterwards is then refused.
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        base = QStringLiteral("http://127.0.0.1:%1").arg(closed.serverPort());
    }
    const Recorder recorder(object.get());
    object->submit(base + path);
    QVERIFY(recorder.waitForEnd());
    QCOMPARE(recorder.events, (QStringList{"error", "submit"}));
    QCOMPARE(recorder.text, QString());
    QVERIFY(!object->lastRequestSucceeded());
}

void TestDownLoadQThread::requestsThatNeverEnd_data()
{
    QTest::addColumn<QString>("request");
    QTest::addColumn<QString>("fault");
    // json and submit get three rows each and file gets two, eight rows in all.
    for (const char *request : {"json", "submit", "file"}) {
        QTest::addRow("%s, never answers", request) << QString::fromLatin1(request) << "silent";
        // A download's reply is not held in memory: only the package limit
        // ends it (below).
        if (qstrcmp(request, "file") != 0)
            QTest::addRow("%s, reply never ends", request) << QString::fromLatin1(request) << "endless";
        // A byte now and then never trips the transfer timeout.
        QTest::addRow("%s, reply trickles", request) << QString::fromLatin1(request) << "trickle";
    }
}

void TestDownLoadQThread::requestsThatNeverEnd()
{
    QFETCH(QString, request);
    QFETCH(QString, fault);
    // The 200 ms trickle stays under this 300 ms idle timeout, so trickling replies must be ended
    // by the other limits.
    ServiceReply::setTransferTimeoutMs(300);
    // Time enough to reach the service on a busy machine, far less than a
    // trickle takes.
    ServiceReply::setSmallReplyTimeLimitMs(1000);
    ServiceReply::setPackageRateFloor(1000, 1024);
    if (fault == QLatin1String("endless"))
        service->setEndlessBody(pathOf(request));
    else if (fault == QLatin1String("trickle"))
        service->setTrickle(pathOf(request), 200);
    else
        service->setNoReply(pathOf(request));
    const Recorder recorder(object.get());
    send(request);
    // Each ends as the failed request it is.
    QVERIFY(recorder.waitForEnd());
    // Whichever limit fires, the test expects exactly one OperationCanceledError followed by the
    // request's own finish signal.
    QCOMPARE(recorder.events, (QStringList{"error", request}));
    QCOMPARE(recorder.errors.size(), 1);
    QCOMPARE(int(recorder.errors.first()), int(QNetworkReply::OperationCanceledError));
    QVERIFY(recorder.json.isEmpty());
    // A cancelled download still names its path, but no file may be left there.
    if (request == QLatin1String("file"))
        QVERIFY(!QFileInfo::exists(recorder.text));
    else
        QVERIFY(recorder.text.isEmpty());
    QVERIFY(!object->lastRequestSucceeded());
}

void TestDownLoadQThread::compressedRepliesAreTakenAsSent_data()
{
    QTest::addColumn<QString>("request");
    for (const char *request : {"json", "submit", "file"})
        QTest::newRow(request) << QString::fromLatin1(request);
}

void TestDownLoadQThread::compressedRepliesAreTakenAsSent()
{
    // 64 KiB on the wire that Qt would inflate whole to 64 MiB before the
    // small-reply limit could see a byte.
    QFETCH(QString, request);
    // 64 << 20 = 67108864 bytes once inflated.
    const qint64 inflated = qint64(64) << 20;
    service->setGzipBomb(pathOf(request), inflated);
    const QByteArray wire = LocalWebService::gzipOfZeros(inflated);
    // Holds only if the gzip of zeros is smaller than the small-reply limit. Otherwise this row
    // would not show that inflation is avoided.
    QVERIFY(wire.size() < ServiceReply::smallReplyLimit);
    const Recorder recorder(object.get());
    send(request);
    QVERIFY(recorder.waitForEnd());
    // Asking for identity encoding is what stops Qt from inflating the reply itself.
    QCOMPARE(service->requests().first().header("Accept-Encoding"), QByteArray("identity"));
    // The program holds the bytes that came, not what they would inflate to.
    QCOMPARE(recorder.events, QStringList{request});
    if (request == QLatin1String("json"))
        QVERIFY(recorder.json == wire);
    else if (request == QLatin1String("submit"))
        QCOMPARE(recorder.text, QString::fromUtf8(wire.left(wire.indexOf('\0'))));
    else
        QVERIFY(readFile(recorder.text) == wire);
}

void TestDownLoadQThread::slowDownloadThatKeepsComingIsWaitedFor()
{
    // Far longer than a small reply may take, and faster than the floor.
    ServiceReply::setSmallReplyTimeLimitMs(1);
    ServiceReply::setPackageRateFloor(5000, 1);
    service->setTrickle(packagePath, 10, 32 * 1024);
    const Recorder recorder(object.get());
    QCOMPARE(object->downloadFile(downloadUrl(), target->path(), QString()), 0);
    QVERIFY(recorder.waitForEnd());
    QCOMPARE(recorder.events, QStringList{"file"});
    QVERIFY(readFile(recorder.text) == package);
    QVERIFY(object->lastRequestSucceeded());
}

void TestDownLoadQThread::downloadStopsAtThePackageLimit_data()
{
    QTest::addColumn<bool>("endless");
    QTest::addColumn<quint64>("limit");
    // Half the package, about 300 KiB, so the limit is crossed partway through the body.
    QTest::newRow("package beyond the limit") << false << quint64(package.size() / 2);
    // Twice the package size. Only the limit can end an endless body, not its end.
    QTest::newRow("package that never ends") << true << quint64(2 * package.size());
}

void TestDownLoadQThread::downloadStopsAtThePackageLimit()
{
    QFETCH(bool, endless);
    QFETCH(quint64, limit);
    // No package that unpacking would refuse is kept, nor waited for.
    SafeUnzip::setMaximumSize(limit);
    if (endless)
        service->setEndlessBody(packagePath);
    const Recorder recorder(object.get());
    QCOMPARE(object->downloadFile(downloadUrl(), target->path(), QString()), 0);
    QVERIFY(recorder.waitForEnd());
    QCOMPARE(recorder.events, QStringList{"file"});
    QVERIFY(!QFileInfo::exists(recorder.text));
    QVERIFY(!object->lastRequestSucceeded());
    // The message names the removed path and the limit in bytes, and no network error is emitted.
    QCOMPARE(object->errorString(), QStringLiteral("[Error]size:[%1] over %2 bytes.").arg(recorder.text).arg(limit));
}

// Creates the application object the network requests need, then runs every private slot in turn.
QTEST_MAIN(TestDownLoadQThread)
#include "tst_downloadqthread.moc"
