/*
 * Qt Test checks of the SqliteClass singleton store: opening FixtureBank banks by folder (mode 0)
 * or by file (mode 1), its result codes and error texts, index creation, per-thread error text,
 * switching files, question-type grouping, login-client ownership and teardown. Every slot reaches
 * the store through instance(), so the open connection, exam-window flag and last error text carry
 * over from one slot to the next. QtTest runs the slots in their declared order. That lets the
 * final slot delete the store, after which instance() must again hand out a store that opens
 * banks.
 */
#include "FixtureBank.h"
#include "LogCapture.h"
#include "OfflineReportClient.h"
#include "SqlRow.h"
#include "SqliteClass.h"

#include <QDir>
#include <QFileInfo>
#include <QMetaType>
#include <QSemaphore>
#include <QSqlDatabase>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <memory>

namespace {

// The pass phrase the fixture banks are keyed with. Each open passes it, and the error checks
// assert it never shows up in lastErrorText.
const QString phrase = QString::fromLatin1(FixtureBank::builtinPhrase());

// Stands in for the web-service client; tells when the store deletes it.
class FakeLoginClient : public OfflineReportClient
{
public:
    // Keeps the caller's flag by pointer, so that flag must outlive the fake.
    explicit FakeLoginClient(bool *deleted) : deleted(deleted) {}
    // Setting the flag here is how the ownership tests see the moment the store deletes its
    // client.
    ~FakeLoginClient() override { *deleted = true; }
    // Both reports answer 0 without sending anything.
    int submitFeedback(const QString &, const QString &) override { return 0; }
    int submitErrorReport(const QString &, int, int, const QString &) override { return 0; }

private:
    bool *deleted;
};

} // namespace

// Needed so QTest::addColumn and QFETCH can carry FixtureBank::Form through the data tables.
Q_DECLARE_METATYPE(FixtureBank::Form)

class TestSqliteClass : public QObject
{
    Q_OBJECT

private slots:
    void instanceIsOneStoreWithItsTypes();
    void examWindowFlag();
    void openDatabase_data();
    void openDatabase();
    void openDatabaseFailsWhereNothingCanBeCreated();
    void damagedBankToldFromWrongKey_data();
    void damagedBankToldFromWrongKey();
    void openDatabaseKeepsErrorOnSuccess();
    void fileModeLeavesDatabaseDir();
    void openAddsMissingIndexes_data();
    void openAddsMissingIndexes();
    void reopenWritesNothing();
    void verifyKeyNeedsOpenConnection();
    void execSqlFailureText();
    void threadKeepsItsOwnError();
    void switchDatabaseAndBack();
    void isGroupType_data();
    void isGroupType();
    void loginClientIsOwned();
    // Last: it deletes the store.
    void destructionReleasesConnection();

private:
    // Looks the singleton up on every call rather than caching it, so calls made after
    // destructionReleasesConnection deletes the store reach whatever instance() returns then.
    SqliteClass *store() const { return SqliteClass::instance(); }
};

// Two calls must give the same pointer. By the time instance() has returned, each listed type name
// must also be known to QMetaType, and QVERIFY2 prints the failing name.
void TestSqliteClass::instanceIsOneStoreWithItsTypes()
{
    SqliteClass *first = SqliteClass::instance();
    QVERIFY(first);
    QCOMPARE(SqliteClass::instance(), first);
    for (const char *name : {"QList<MainQuestion*>", "MainQuestion*", "SqliteData*",
                             "QList<SqliteData*>", "ExamOutlineData*"})
        QVERIFY2(QMetaType::type(name) != QMetaType::UnknownType, name);
}

// Expects the flag to start false, so no earlier slot may leave it set; it ends false again for
// the slots that follow.
void TestSqliteClass::examWindowFlag()
{
    QVERIFY(!store()->isExamWindowOpen());
    store()->setExamWindowOpen(true);
    QVERIFY(store()->isExamWindowOpen());
    store()->setExamWindowOpen(false);
    QVERIFY(!store()->isExamWindowOpen());
}

// Result codes as expected here: 2 opens an existing keyed bank, 1 creates a missing or 0-byte
// one, 0 is a wrong key or plain file, and -2 is a directory where the file should be. An empty
// errorPattern means the error text must stay unchanged.
void TestSqliteClass::openDatabase_data()
{
    QTest::addColumn<FixtureBank::Form>("form");
    QTest::addColumn<QByteArray>("bankPhrase");
    QTest::addColumn<bool>("withFile");
    QTest::addColumn<int>("result");
    QTest::addColumn<QString>("errorPattern"); // %1: the path argument

    // Shared by the "other phrase" and "plain file" rows, since the store reports an unencrypted
    // file the same way as a wrong key.
    const QString wrongKey = QStringLiteral("错误的数据库密码:");
    QTest::newRow("good bank") << FixtureBank::Form::Keyed << QByteArray() << true << 2 << QString();
    QTest::newRow("no file") << FixtureBank::Form::Keyed << QByteArray() << false << 1
                             << QStringLiteral("缺少[%1]数据库文件.");
    QTest::newRow("0-byte file") << FixtureBank::Form::ZeroBytes << QByteArray() << true << 1
                                 << QStringLiteral("缺少[%1]数据库文件.");
    QTest::newRow("other phrase") << FixtureBank::Form::Keyed << QByteArray("another phrase") << true
                                  << 0 << wrongKey;
    QTest::newRow("plain file") << FixtureBank::Form::Plain << QByteArray() << true << 0 << wrongKey;
    QTest::newRow("directory named MedicalDB.db")
        << FixtureBank::Form::Directory << QByteArray() << true << -2
        << QStringLiteral("打开[%1]数据库失败.");
}

// Builds the fixture, optionally re-keys it, then opens its folder in mode 0 and checks the
// result, databaseDir, error text, creation log and whether the connection works.
void TestSqliteClass::openDatabase()
{
    QFETCH(FixtureBank::Form, form);
    QFETCH(QByteArray, bankPhrase);
    QFETCH(bool, withFile);
    QFETCH(int, result);
    QFETCH(QString, errorPattern);

    FixtureBank bank(form);
    // Re-keying happens before bank.open(), so the file on disk is keyed with bankPhrase while the
    // store still tries the builtin phrase.
    if (!bankPhrase.isEmpty())
        bank.setPhrase(bankPhrase);
    QVERIFY2(bank.open(), qPrintable(bank.error()));
    if (!withFile)
        QVERIFY(QFile::remove(bank.filePath()));
    // A known text, to see whether the open replaced it.
    QCOMPARE(store()->execSql(QStringLiteral("no statement")), -1);
    const QString before = store()->lastErrorText();

    // The capture must exist before the open to record the "create sql sucess" line.
    LogCapture log;
    QCOMPARE(store()->openDatabase(bank.path(), phrase, 0), result);

    // databaseDir is set from the argument whether or not the open succeeds.
    QCOMPARE(store()->databaseDir(), bank.databaseDir());
    const QString error = store()->lastErrorText();
    if (errorPattern.isEmpty())
        QCOMPARE(error, before);
    else
        QVERIFY2(error.startsWith(QStringLiteral("[Error:]") + errorPattern.arg(bank.path())),
                 qPrintable(error));
    QVERIFY2(!error.contains(phrase), "the pass phrase is shown in clear text");
    // The creation line is logged only on result 1. For example, the "no file" row removes the
    // file, gets 1 and must see the line; the "good bank" row gets 2 and must not.
    QCOMPARE(log.contains(QStringLiteral("create sql sucess")), result == 1);
    // Only an opened bank (or a freshly created one) leaves the connection usable.
    QCOMPARE(store()->verifyKey(), result >= 1);
    // A freshly created bank is still 0 bytes after the open, so creation writes nothing to the
    // file yet.
    if (result == 1)
        QCOMPARE(QFileInfo(bank.filePath()).size(), 0);
}

// A folder under directories that don't exist gives -1, with the path in the error. databaseDir
// still gets a '/' appended, e.g. ".../no/such/dir" becomes ".../no/such/dir/".
void TestSqliteClass::openDatabaseFailsWhereNothingCanBeCreated()
{
    QTemporaryDir dir;
    const QString missing = dir.filePath(QStringLiteral("no/such/dir"));
    QCOMPARE(store()->openDatabase(missing, phrase, 0), -1);
    QCOMPARE(store()->lastErrorText(),
             QStringLiteral("[Error:]打开[%1]数据库失败.").arg(missing));
    QCOMPARE(store()->databaseDir(), missing + QLatin1Char('/'));
}

// Each row damages a valid keyed bank. Here %1 is the bank file path, not its folder as in
// openDatabase_data.
void TestSqliteClass::damagedBankToldFromWrongKey_data()
{
    QTest::addColumn<QString>("damage");
    QTest::addColumn<QString>("errorPattern"); // %1: the bank file
    const QString damaged = QStringLiteral("[%1]数据库已损坏:");
    QTest::newRow("cut in half") << "half" << damaged;
    QTest::newRow("first page only") << "page" << damaged;
    QTest::newRow("flipped byte in the first page") << "flip" << damaged;
    // The engine reads these as no database at all, as it reads a wrong key.
    QTest::newRow("garbage") << "garbage" << QStringLiteral("错误的数据库密码:");
}

// Reads the whole file, damages the bytes in memory and writes them back.
void TestSqliteClass::damagedBankToldFromWrongKey()
{
    QFETCH(QString, damage);
    QFETCH(QString, errorPattern);
    FixtureBank bank;
    QVERIFY2(bank.open(), qPrintable(bank.error()));
    QFile file(bank.filePath());
    QVERIFY(file.open(QIODevice::ReadOnly));
    QByteArray bytes = file.readAll();
    file.close();
    // For example, a 16384-byte bank keeps its first 8192 bytes.
    if (damage == QLatin1String("half"))
        bytes.truncate(bytes.size() / 2);
    else if (damage == QLatin1String("page"))
        bytes.truncate(4096);
    else if (damage == QLatin1String("flip"))
        bytes[100] = char(bytes[100] ^ 1);
    else
        bytes.fill('x', 8192);
    // Truncate is needed because the shortened content would otherwise leave the old tail on disk.
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size());
    file.close();

    // Every damage gives 0, the same code as a wrong key; only the error text tells a damaged bank
    // apart.
    QCOMPARE(store()->openDatabase(bank.path(), phrase, 0), 0);
    const QString error = store()->lastErrorText();
    QVERIFY2(error.startsWith(QStringLiteral("[Error:]") + errorPattern.arg(bank.filePath())), qPrintable(error));
    QVERIFY2(!error.contains(phrase), "the pass phrase is shown in clear text");
    QVERIFY(!store()->verifyKey());
}

// Mode 1 takes the bank file itself. A successful open must not clear an earlier failure's text.
void TestSqliteClass::openDatabaseKeepsErrorOnSuccess()
{
    FixtureBank bank;
    QVERIFY2(bank.open(), qPrintable(bank.error()));
    QCOMPARE(store()->execSql(QStringLiteral("select * from noSuchTable")), -1);
    const QString before = store()->lastErrorText();
    QCOMPARE(store()->openDatabase(bank.filePath(), phrase, 1), 2);
    QCOMPARE(store()->lastErrorText(), before);
}

// A file-mode open of a second bank keeps databaseDir pointing at the folder of the earlier
// folder-mode open.
void TestSqliteClass::fileModeLeavesDatabaseDir()
{
    FixtureBank first;
    FixtureBank second;
    QVERIFY2(first.open(), qPrintable(first.error()));
    QVERIFY2(second.open(), qPrintable(second.error()));
    QCOMPARE(store()->openDatabase(first.path(), phrase, 0), 2);
    QCOMPARE(store()->openDatabase(second.filePath(), phrase, 1), 2);
    QCOMPARE(store()->databaseDir(), first.databaseDir());
}

namespace {

// The indexes a folder-mode open is expected to add; presentIndexes reports in this order.
const QStringList allIndexes{QStringLiteral("tCateListCate"), QStringLiteral("tQueGroup"),
                             QStringLiteral("tQueOptQue"), QStringLiteral("ytCateListCate"),
                             QStringLiteral("ytQueGroup"), QStringLiteral("ytQueOptQue"),
                             QStringLiteral("tQueStudy"), QStringLiteral("tQueGroupStudy"),
                             QStringLiteral("ConfigTableExam")};

// Joins DROP statements into one string for FixtureBank::addSql; an empty list gives an empty
// string.
QString dropIndexes(const QStringList &names)
{
    QString sql;
    for (const QString &name : names)
        sql += QStringLiteral("DROP INDEX IF EXISTS %1;").arg(name);
    return sql;
}

// Looks each name up in sqlite_master and keeps allIndexes order, so the QCOMPARE against expected
// lists checks order as well as membership.
QStringList presentIndexes()
{
    QStringList present;
    for (const QString &name : allIndexes) {
        if (sqlCount(QStringLiteral("select count(*) from sqlite_master where type = 'index' and name = ?"), {name}) == 1)
            present << name;
    }
    return present;
}

} // namespace

void TestSqliteClass::openAddsMissingIndexes_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QStringList>("present");

    // A bank delivered without any of them gets them all on its first open.
    QTest::newRow("subject without indexes") << dropIndexes(allIndexes) << 0 << allIndexes;
    // A merge opens banks by file: they stay as they are.
    QTest::newRow("file mode") << dropIndexes(allIndexes) << 1 << QStringList();
    // One that cannot be made (its table is missing) leaves the bank as it
    // was, all or nothing, and the bank still opens.
    QTest::newRow("a table missing") << dropIndexes(allIndexes) + QStringLiteral("DROP TABLE ytQueOpt;") << 0
                                     << QStringList();
}

// addSql runs before bank.open(), so the bank is already missing the indexes when the store opens
// it.
void TestSqliteClass::openAddsMissingIndexes()
{
    QFETCH(QString, sql);
    QFETCH(int, mode);
    QFETCH(QStringList, present);
    FixtureBank bank;
    bank.addSql(sql);
    QVERIFY2(bank.open(), qPrintable(bank.error()));
    // Mode 1 needs the file path, mode 0 the folder path; both must still return 2.
    QCOMPARE(store()->openDatabase(mode == 1 ? bank.filePath() : bank.path(), phrase, mode), 2);
    QCOMPARE(presentIndexes(), present);
    // The statistics read the same through the index as without it.
    QCOMPARE(store()->questionCount(), sqlCount(QStringLiteral("select count(*) from tQue where IsDel != '1'")));
    QCOMPARE(store()->rightCount(),
             sqlCount(QStringLiteral("select count(*) from tQue where userStatus = '1' and IsDel != '1'")));
}

// The first open adds the indexes. A second open of the same bank must leave the file byte for
// byte as the closed snapshot.
void TestSqliteClass::reopenWritesNothing()
{
    FixtureBank bank;
    QVERIFY2(bank.open(), qPrintable(bank.error()));
    QCOMPARE(store()->openDatabase(bank.path(), phrase, 0), 2);
    QCOMPARE(presentIndexes(), allIndexes);
    store()->closeDatabase();
    QFile file(bank.filePath());
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray before = file.readAll();
    file.close();
    QCOMPARE(store()->openDatabase(bank.path(), phrase, 0), 2);
    store()->closeDatabase();
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(file.readAll() == before);
}

// verifyKey needs a live connection: true after an open, false once closeDatabase has run.
void TestSqliteClass::verifyKeyNeedsOpenConnection()
{
    FixtureBank bank;
    QVERIFY2(bank.open(), qPrintable(bank.error()));
    QCOMPARE(store()->openDatabase(bank.path(), phrase, 0), 2);
    QVERIFY(store()->verifyKey());
    store()->closeDatabase();
    QVERIFY(!store()->verifyKey());
    // Closing twice is harmless.
    store()->closeDatabase();
    QVERIFY(!store()->verifyKey());
}

// A successful update returns 0. A failing statement returns -1 with text "[Error:]<sql>:"
// followed by the engine's message, and the calling thread's own text matches it.
void TestSqliteClass::execSqlFailureText()
{
    FixtureBank bank;
    QVERIFY2(bank.open(), qPrintable(bank.error()));
    QCOMPARE(store()->openDatabase(bank.path(), phrase, 0), 2);

    QCOMPARE(store()->execSql(QStringLiteral("update tQue set userFav = '1' where queId = '1'")), 0);
    const QString sql = QStringLiteral("select * from noSuchTable");
    QCOMPARE(store()->execSql(sql), -1);
    const QString error = store()->lastErrorText();
    QVERIFY2(error.startsWith(QStringLiteral("[Error:]") + sql + QLatin1Char(':')), qPrintable(error));
    QVERIFY2(error.contains(QStringLiteral("no such table")), qPrintable(error));
    QCOMPARE(SqliteClass::threadLastErrorText(), error);
}

// The semaphores fix the order: the worker fails first, then the GUI thread fails, and only then
// does the worker read its text. If the text were shared, the worker would see guiTable.
void TestSqliteClass::threadKeepsItsOwnError()
{
    FixtureBank bank;
    QVERIFY2(bank.open(), qPrintable(bank.error()));
    QCOMPARE(store()->openDatabase(bank.path(), phrase, 0), 2);

    QSemaphore workerFailed;
    QSemaphore guiFailed;
    QString workerSeen;
    // The lambda captures by reference, so workerSeen and the semaphores must outlive the thread;
    // wait() below makes sure of that.
    std::unique_ptr<QThread> worker(QThread::create([&] {
        store()->execSql(QStringLiteral("select * from workerTable"));
        workerFailed.release();
        guiFailed.acquire();
        workerSeen = SqliteClass::threadLastErrorText();
    }));
    worker->start();
    workerFailed.acquire();
    QCOMPARE(store()->execSql(QStringLiteral("select * from guiTable")), -1);
    guiFailed.release();
    QVERIFY(worker->wait());

    QVERIFY2(workerSeen.contains(QStringLiteral("workerTable")), qPrintable(workerSeen));
    QVERIFY(SqliteClass::threadLastErrorText().contains(QStringLiteral("guiTable")));
    QVERIFY(store()->lastErrorText().contains(QStringLiteral("guiTable")));
}

// Marker tables show which file the store's connection is on after each switch.
void TestSqliteClass::switchDatabaseAndBack()
{
    FixtureBank first;
    FixtureBank second;
    QVERIFY2(first.open(), qPrintable(first.error()));
    QVERIFY2(second.open(), qPrintable(second.error()));
    QCOMPARE(store()->openDatabase(first.path(), phrase, 0), 2);
    QCOMPARE(store()->execSql(QStringLiteral("create table firstMarker (x)")), 0);

    // switchDatabase takes a file path. Failing on firstMarker proves the connection now points at
    // the second bank.
    SqliteClass::switchDatabase(second.filePath());
    QCOMPARE(store()->execSql(QStringLiteral("select * from firstMarker")), -1);
    QCOMPARE(store()->execSql(QStringLiteral("create table secondMarker (x)")), 0);

    SqliteClass::switchDatabase(first.filePath());
    QCOMPARE(store()->execSql(QStringLiteral("select * from firstMarker")), 0);
    QCOMPARE(store()->execSql(QStringLiteral("select * from secondMarker")), -1);
    // Switching on the current file reopens it.
    SqliteClass::switchDatabase(first.filePath());
    QCOMPARE(store()->execSql(QStringLiteral("select * from firstMarker")), 0);
    // After the round trip, databaseDir still names the first bank's folder.
    QCOMPARE(store()->databaseDir(), first.databaseDir());
}

// Covers -2 through 17 and one large value; only 3, 4 and 7 count as group types.
void TestSqliteClass::isGroupType_data()
{
    QTest::addColumn<int>("queTypeId");
    QTest::addColumn<bool>("group");
    for (int type = -2; type <= 17; ++type)
        QTest::addRow("type %d", type) << type << (type == 3 || type == 4 || type == 7);
    QTest::newRow("large") << 1000 << false;
}

void TestSqliteClass::isGroupType()
{
    QFETCH(int, queTypeId);
    QFETCH(bool, group);
    QCOMPARE(SqliteClass::isGroupType(queTypeId), group);
}

// Passing the current client again must not delete it, a new client deletes the old one, and
// nullptr deletes the current one.
void TestSqliteClass::loginClientIsOwned()
{
    bool firstDeleted = false;
    auto *first = new FakeLoginClient(&firstDeleted);
    store()->setLoginClient(first);
    store()->setLoginClient(first);
    QVERIFY(!firstDeleted);
    bool secondDeleted = false;
    store()->setLoginClient(new FakeLoginClient(&secondDeleted));
    QVERIFY(firstDeleted);
    store()->setLoginClient(nullptr);
    QVERIFY(secondDeleted);
}

// Deleting the singleton must delete its login client, log "delete pDriver" and remove the default
// QSqlDatabase connection.
void TestSqliteClass::destructionReleasesConnection()
{
    FixtureBank bank;
    QVERIFY2(bank.open(), qPrintable(bank.error()));
    QCOMPARE(store()->openDatabase(bank.path(), phrase, 0), 2);
    bool clientDeleted = false;
    store()->setLoginClient(new FakeLoginClient(&clientDeleted));

    LogCapture log;
    delete SqliteClass::instance();
    QVERIFY(clientDeleted);
    QVERIFY(log.contains(QStringLiteral("delete pDriver")));
    QVERIFY(!QSqlDatabase::contains());

    // A store made afterwards opens banks again.
    QCOMPARE(store()->openDatabase(bank.path(), phrase, 0), 2);
    QVERIFY(store()->verifyKey());
}

// Runs the suite under a QCoreApplication with no GUI.
QTEST_GUILESS_MAIN(TestSqliteClass)
#include "tst_sqliteclass.moc"
