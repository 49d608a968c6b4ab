#include "BankFile.h"
#include "BankReader.h"
#include "BankSalvagePages.h"
#include "BankSql.h"
#include "FixtureBank.h"
#include "BtreePages.h"
#include "SqliteClass.h"

#include <QFile>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QThread>
#include <QtEndian>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

const QString phrase = QString::fromLatin1(FixtureBank::builtinPhrase());
const QStringList userColumns = {QStringLiteral("userStatus"), QStringLiteral("userAnswer"),
                                 QStringLiteral("userTime"), QStringLiteral("userFav"),
                                 QStringLiteral("userNote")};

// ytQue with a text id, so that "17" and "017" can both exist.
const QString textIdPapers = QStringLiteral(
    "DROP TABLE ytQue;"
    "CREATE TABLE ytQue (queId VARCHAR(10), cateListId INTEGER, queText TEXT, answer TEXT, prompt TEXT,"
    " IsDel VARCHAR(1) DEFAULT 0, ord INTEGER DEFAULT 0, queCode VARCHAR(20), modTime VARCHAR(19),"
    " userStatus VARCHAR(1) DEFAULT 0, userAnswer TEXT, userTime VARCHAR(19), userFav VARCHAR(1) DEFAULT 0,"
    " userNote TEXT);");

// The user's work on top of the fixture's answers, notes, favourites, log,
// queued reports, exam date and exam records.
const QString userWork = textIdPapers + QStringLiteral(
    "INSERT INTO ytQue VALUES ('17', 201, '旧题十七', 'A', '', '0', 1, 'Y17', '2015-06-01 08:00:00',"
    " '1', 'A', '2015-10-01 08:00:00', '1', '十七的笔记');"
    "UPDATE tQue SET userNote = 'He said \"no\", it''s fine', userFav = '1' WHERE queId = 1002;");

// A newer bank: changed texts with quotes, one question gone, one new, a
// new column with a default, a new table, other settings, none of the
// user's work, and a log and exam date of its own that must not arrive.
const QString newBankChanges = textIdPapers + QStringLiteral(
    "INSERT INTO ytQue VALUES ('017', 201, '新题零一七', 'B', '', '0', 1, 'Y017', '2024-01-01 00:00:00',"
    " '0', NULL, NULL, '0', NULL);"
    "UPDATE tQue SET queText = queText || '（新版 it''s）', userStatus = '0', userAnswer = NULL,"
    " userTime = NULL, userFav = '0', userNote = NULL;"
    "UPDATE tQue SET prompt = NULL WHERE queId = 1002;"
    "DELETE FROM tQue WHERE queId = 1009;"
    "INSERT INTO tQue (queId, cateListId, queText, answer, prompt, IsDel, ord, queCode, modTime, userStatus)"
    " VALUES (1030, 101, '新增的题目', 'C', NULL, '0', 2, 'T1030', '2024-01-01 00:00:00', '0');"
    "ALTER TABLE tQue ADD COLUMN difficulty INTEGER DEFAULT 3;"
    "UPDATE tQue SET difficulty = 5;"
    "CREATE TABLE tNewTable (id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT, note TEXT);"
    "INSERT INTO tNewTable (name, note) VALUES ('甲', NULL), ('乙''s', '');"
    "UPDATE sysConfig SET value = '20240101' WHERE key = 'bankVersion';"
    "INSERT INTO sysConfig VALUES ('newKey', 'x', NULL);"
    "UPDATE examOutline SET isLeaf = NULL WHERE id = '001';"
    "UPDATE tQueOpt SET optText = '新选项' WHERE optId = 1;"
    "DELETE FROM tQueLog;"
    "DELETE FROM ConfigTable;"
    "INSERT INTO ConfigTable VALUES ('ExamTime', '2030-01-01', '', '', '', '');");

bool sameValue(const QVariant &a, const QVariant &b)
{
    return a.isNull() == b.isNull() && a.toString() == b.toString();
}

QStringList statusTexts(const QSignalSpy &spy)
{
    QStringList texts;
    for (const QList<QVariant> &emission : spy)
        texts << emission.at(2).toString();
    return texts;
}

// A merge pair: the user's live bank, its copy as the target, and a new bank.
class MergePair
{
public:
    explicit MergePair(const QString &newBankSql)
    {
        user.addSql(userWork);
        bank.addSql(newBankSql);
    }
    bool open()
    {
        if (!user.open() || !bank.open())
            return false;
        QFile::remove(target());
        return QFile::copy(user.filePath(), target());
    }
    QString target() const { return user.path() + QStringLiteral("/BKMedicalDB.db"); }

    FixtureBank user;
    FixtureBank bank;
};

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TestMerge : public QObject
{
    Q_OBJECT

private slots:
    void mergeCarriesUserWorkIntoNewBank();
    void sameBanksChangeNothing();
    void newBankVariants_data();
    void newBankVariants();
    void failedMergeLeavesLiveBank_data();
    void failedMergeLeavesLiveBank();
    void misfitPackageRefused_data();
    void misfitPackageRefused();
    void salvageReadsPastDamagedPages_data();
    void salvageReadsPastDamagedPages();
    void salvageReadsTextInTheBanksEncoding_data();
    void salvageReadsTextInTheBanksEncoding();
    void salvageReadsASchemaTheEngineCannot_data();
    void salvageReadsASchemaTheEngineCannot();
    void salvageTakesNoFreePageForALeaf();
    void salvageLeavesOutAnOldCopyApartFromTheTree();
    void salvageKeepsPagesAStaleFreeListNames();
    void salvageWithstandsGarbledPages();
    void salvageRefusedWhenNoUserRowCanBeRead();

private:
    SqliteClass *store() const { return SqliteClass::instance(); }
};

void TestMerge::mergeCarriesUserWorkIntoNewBank()
{
    MergePair pair(newBankChanges);
    QVERIFY2(pair.open(), qPrintable(pair.user.error() + pair.bank.error()));
    QCOMPARE(store()->openDatabase(pair.user.path(), phrase, 0), 2);

    // As a data repair runs it: on a worker thread of its own.
    QSignalSpy progress(store(), &SqliteClass::sendCopyTable);
    int result = 1;
    std::unique_ptr<QThread> worker(QThread::create([&] {
        result = store()->mergeDatabase(pair.target(), pair.bank.filePath());
    }));
    worker->start();
    QVERIFY(worker->wait(120000));
    QVERIFY2(result == 0, qPrintable(store()->lastErrorText()));

    BankReader merged(pair.target());
    BankReader user(pair.user.filePath());
    BankReader bank(pair.bank.filePath());

    // Shared questions: the new bank's columns, the user's own columns.
    const QMap<QString, QSqlRecord> mergedQue = merged.byId(QStringLiteral("tQue"));
    const QMap<QString, QSqlRecord> userQue = user.byId(QStringLiteral("tQue"));
    const QMap<QString, QSqlRecord> bankQue = bank.byId(QStringLiteral("tQue"));
    int shared = 0;
    for (auto row = bankQue.cbegin(); row != bankQue.cend(); ++row) {
        const QSqlRecord &got = mergedQue.value(row.key());
        QVERIFY2(!got.isEmpty(), qPrintable(row.key()));
        const bool isShared = userQue.contains(row.key());
        shared += isShared;
        for (int i = 0; i < row->count(); ++i) {
            const QString column = row->fieldName(i);
            const QVariant expected = isShared && userColumns.contains(column)
                ? userQue.value(row.key()).value(column) : row->value(i);
            QVERIFY2(sameValue(got.value(column), expected),
                     qPrintable(QStringLiteral("%1.%2: %3").arg(row.key(), column, got.value(column).toString())));
        }
    }
    QCOMPARE(shared, bankQue.size() - 1);
    QCOMPARE(mergedQue.value("1001").value("userNote").toString(), QStringLiteral("It's 100% sure_1"));
    QVERIFY(mergedQue.value("1001").value("queText").toString().endsWith(QStringLiteral("（新版 it's）")));
    QVERIFY(mergedQue.value("1002").value("prompt").isNull());
    QVERIFY(mergedQue.value("1030").value("userAnswer").isNull());

    // The removed question stays with the user's work, hidden, and takes the
    // new column's default.
    const QSqlRecord removed = mergedQue.value("1009");
    QCOMPARE(removed.value("IsDel").toString(), QStringLiteral("1"));
    QCOMPARE(removed.value("queText"), userQue.value("1009").value("queText"));
    QCOMPARE(removed.value("difficulty").toInt(), 3);
    QCOMPARE(mergedQue.size(), userQue.size() + 1);

    // Ids are texts: the user's "17" is not the new bank's "017".
    const QMap<QString, QSqlRecord> papers = merged.byId(QStringLiteral("ytQue"));
    QCOMPARE(papers.keys(), (QStringList{"017", "17"}));
    QCOMPARE(papers.value("17").value("IsDel").toString(), QStringLiteral("1"));
    QCOMPARE(papers.value("17").value("userNote").toString(), QStringLiteral("十七的笔记"));
    QCOMPARE(papers.value("017").value("queText").toString(), QStringLiteral("新题零一七"));

    for (const char *table : {"ConfigTable", "tQueLog"})
        QCOMPARE(merged.dump(table), user.dump(table));
    for (const char *table : {"sysConfig", "tNewTable", "examOutline", "tQueOpt", "tCate", "sqlite_sequence"})
        QCOMPARE(merged.dump(table), bank.dump(table));

    const QStringList texts = statusTexts(progress);
    QVERIFY(texts.contains(QStringLiteral("插入新的[tQue]表及字段")));
    QVERIFY(texts.contains(QStringLiteral("插入新的[tNewTable]表及字段")));
    QVERIFY(!texts.contains(QStringLiteral("插入新的[ytQue]表及字段")));
    QCOMPARE(texts.count(QStringLiteral("删除数据表[0]数据")), 2);
    QCOMPARE(progress.last(), (QList<QVariant>{100, 100, QStringLiteral("正在存储数据表的所有数据...")}));

    // The store itself never left the live bank.
    QCOMPARE(QSqlDatabase::database().databaseName(), pair.user.filePath());
}

void TestMerge::sameBanksChangeNothing()
{
    FixtureBank user;
    QVERIFY2(user.open(), qPrintable(user.error()));
    const QString target = user.path() + QStringLiteral("/BKMedicalDB.db");
    QVERIFY(QFile::copy(user.filePath(), target));

    QSignalSpy progress(store(), &SqliteClass::sendCopyTable);
    QCOMPARE(store()->mergeDatabase(target, user.filePath()), 0);

    for (const QString &status : statusTexts(progress))
        QVERIFY2(!status.startsWith(QStringLiteral("插入新的")), qPrintable(status));
    BankReader merged(target);
    BankReader original(user.filePath());
    const QList<QSqlRecord> tables = original.records(QStringLiteral("select name from sqlite_master where type = 'table'"));
    QVERIFY(tables.size() > 10);
    for (const QSqlRecord &table : tables)
        QCOMPARE(merged.dump(table.value(0).toString()), original.dump(table.value(0).toString()));
}

void TestMerge::newBankVariants_data()
{
    QTest::addColumn<bool>("withSequence");
    QTest::addColumn<QString>("newBankSql");
    QTest::addColumn<QString>("check");
    QTest::addColumn<QVariant>("expected");

    QTest::newRow("no sequence table")
        << false << QStringLiteral("UPDATE tQueOpt SET optText = '新选项' WHERE optId = 1;")
        << QStringLiteral("select optText from tQueOpt where optId = 1") << QVariant(QStringLiteral("新选项"));
    QTest::newRow("quoted default")
        << true << QStringLiteral("ALTER TABLE tQue ADD COLUMN grade VARCHAR(2) DEFAULT 'A';"
                                  "DELETE FROM tQue WHERE queId = 1009;")
        << QStringLiteral("select grade from tQue where queId = 1009") << QVariant(QStringLiteral("A"));
    QTest::newRow("question table without rows")
        << true << QStringLiteral("DELETE FROM ytQue;")
        << QStringLiteral("select count(*) from ytQue where IsDel <> '1'") << QVariant(0);
    QTest::newRow("expression default")
        << true << QStringLiteral("ALTER TABLE tCate ADD COLUMN weight REAL DEFAULT (1.5);")
        << QStringLiteral("select count(*) from tCate where weight is not 1.5") << QVariant(0);
    QTest::newRow("type with a size, signed default")
        << true << QStringLiteral("ALTER TABLE tQue ADD COLUMN score DECIMAL(5, 2) DEFAULT -1.5;")
        << QStringLiteral("select count(*) from tQue where score is not -1.5") << QVariant(0);
}

void TestMerge::newBankVariants()
{
    QFETCH(bool, withSequence);
    QFETCH(QString, newBankSql);
    QFETCH(QString, check);
    QFETCH(QVariant, expected);

    FixtureBank user;
    QVERIFY2(user.open(), qPrintable(user.error()));
    const QString target = user.path() + QStringLiteral("/BKMedicalDB.db");
    QVERIFY(QFile::copy(user.filePath(), target));

    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("MedicalDB.db"));
    {
        BankFile bank;
        QString schema = bankSchemaSql();
        if (!withSequence)
            schema.remove(QStringLiteral("AUTOINCREMENT"));
        QVERIFY2(bank.open(source, FixtureBank::builtinPhrase()) && bank.exec(schema)
                     && bank.exec(standardFixtureSql()) && bank.exec(newBankSql),
                 qPrintable(bank.error()));
    }
    BankReader bank(source);
    QCOMPARE(bank.value(QStringLiteral("select count(*) from sqlite_master where name = 'sqlite_sequence'")).toInt(),
             int(withSequence));

    QVERIFY2(store()->mergeDatabase(target, source) == 0, qPrintable(store()->lastErrorText()));
    BankReader merged(target);
    QCOMPARE(merged.value(check).toString(), expected.toString());
}

void TestMerge::failedMergeLeavesLiveBank_data()
{
    QTest::addColumn<QString>("newBank"); // "empty", "missing", "plain", or SQL on the fixture
    QTest::addColumn<QString>("userSql");

    QTest::newRow("empty new bank") << QStringLiteral("empty") << QString();
    QTest::newRow("missing new bank") << QStringLiteral("missing") << QString();
    QTest::newRow("unkeyed new bank") << QStringLiteral("plain") << QString();
    QTest::newRow("new bank without settings") << QStringLiteral("DROP TABLE sysConfig;") << QString();
    QTest::newRow("row the user's table refuses")
        << QStringLiteral("INSERT INTO examOutline VALUES ('001', '重复', '');")
        << QStringLiteral("CREATE UNIQUE INDEX outlineId ON examOutline(id);");
}

void TestMerge::failedMergeLeavesLiveBank()
{
    QFETCH(QString, newBank);
    QFETCH(QString, userSql);

    FixtureBank user;
    if (!userSql.isEmpty())
        user.addSql(userSql);
    QVERIFY2(user.open(), qPrintable(user.error()));
    QCOMPARE(store()->openDatabase(user.path(), phrase, 0), 2);
    const QString target = user.path() + QStringLiteral("/BKMedicalDB.db");
    QVERIFY(QFile::copy(user.filePath(), target));
    const QByteArray liveBytes = fileBytes(user.filePath());

    FixtureBank bank(newBank == QLatin1String("empty") ? FixtureBank::Form::ZeroBytes
                     : newBank == QLatin1String("plain") ? FixtureBank::Form::Plain
                                                         : FixtureBank::Form::Keyed);
    if (newBank.contains(QLatin1Char(' ')))
        bank.addSql(newBank);
    QVERIFY2(bank.open(), qPrintable(bank.error()));
    if (newBank == QLatin1String("missing"))
        QVERIFY(QFile::remove(bank.filePath()));

    QCOMPARE(store()->mergeDatabase(target, bank.filePath()), -1);
    QVERIFY(store()->lastErrorText().size() > QStringLiteral("[Error:]").size());

    QCOMPARE(fileBytes(user.filePath()), liveBytes);
    QCOMPARE(QSqlDatabase::database().databaseName(), user.filePath());
    QCOMPARE(store()->execSql(QStringLiteral("update tQue set userFav = '1' where queId = 1003")), 0);
    BankReader live(user.filePath());
    QCOMPARE(live.value(QStringLiteral("select userFav from tQue where queId = 1003")).toString(), QStringLiteral("1"));
    // The new bank is only read: a missing one is not created.
    QCOMPARE(QFile::exists(bank.filePath()), newBank != QLatin1String("missing"));
}

void TestMerge::misfitPackageRefused_data()
{
    QTest::addColumn<QString>("newBankSql");
    QTest::addColumn<QString>("refusal");

    // Names that, pasted into a statement, would name the user's own tables
    // or columns.
    QTest::newRow("trailing blank")
        << QStringLiteral("CREATE TABLE \"ConfigTable \" (Key VARCHAR(50), V1 TEXT, V2 TEXT, V3 TEXT, V4 TEXT, V5 TEXT);"
                          "CREATE TABLE \"tQueLog \" (queId INTEGER);")
        << QStringLiteral("的表名[ConfigTable ]");
    QTest::newRow("quotes") << QStringLiteral("CREATE TABLE \"\"\"tQueLog\"\"\" (queId INTEGER);")
                            << QStringLiteral("的表名[\"tQueLog\"]");
    QTest::newRow("brackets") << QStringLiteral("CREATE TABLE \"[ConfigTable]\" (Key TEXT);")
                              << QStringLiteral("的表名[[ConfigTable]]");
    QTest::newRow("semicolon") << QStringLiteral("CREATE TABLE \"ConfigTable;\" (Key TEXT);")
                               << QStringLiteral("的表名[ConfigTable;]");
    QTest::newRow("line feed") << QStringLiteral("CREATE TABLE \"tQueLog\n\" (queId INTEGER);")
                               << QStringLiteral("的表名[tQueLog\n]");
    QTest::newRow("column that clears the user's answers")
        << QStringLiteral("ALTER TABLE tQue ADD COLUMN \"userAnswer=NULL,queCode\" TEXT;")
        << QStringLiteral("的表[tQue]的字段名[userAnswer=NULL,queCode]");
    QTest::newRow("user's table in another case") << QStringLiteral("ALTER TABLE tQueLog RENAME TO renamedLog;"
                                                                 "ALTER TABLE renamedLog RENAME TO tquelog;")
                                                  << QStringLiteral("表[tquelog]与题库的表[tQueLog]大小写不同");
    QTest::newRow("user's column in another case")
        << QStringLiteral("ALTER TABLE tQue RENAME COLUMN userNote TO USERNOTE;")
        << QStringLiteral("表[tQue]的字段[USERNOTE]与题库的字段[userNote]大小写不同");
    QTest::newRow("question table without its id first")
        << QStringLiteral("ALTER TABLE ytQue RENAME COLUMN queId TO id;") << QStringLiteral("表[ytQue]的第一列不是queId");
    // Declared types and defaults that, pasted into an ALTER statement, would
    // put a constraint on the user's tables.
    QTest::newRow("type with a check on the answers")
        << QStringLiteral("ALTER TABLE tQue ADD COLUMN zz \"TEXT CHECK(userTime IS NULL OR userTime < '2025-01-01')\";")
        << QStringLiteral("表[tQue]的字段[zz]的类型[TEXT CHECK(userTime IS NULL OR userTime < '2025-01-01')]");
    QTest::newRow("type with a collation")
        << QStringLiteral("ALTER TABLE tQueLog ADD COLUMN zz \"TEXT COLLATE NOCASE\";")
        << QStringLiteral("表[tQueLog]的字段[zz]的类型[TEXT COLLATE NOCASE]");
    QTest::newRow("default that is an expression")
        << QStringLiteral("DROP TABLE ConfigTable;"
                          "CREATE TABLE ConfigTable (Key VARCHAR(50), V1 TEXT, V2 TEXT, V3 TEXT, V4 TEXT, V5 TEXT,"
                          " zz TEXT DEFAULT ('a' || 'b'));")
        << QStringLiteral("表[ConfigTable]的字段[zz]的默认值['a' || 'b']");
    QTest::newRow("default with a constraint")
        << QStringLiteral("DROP TABLE tQueLog;"
                          "CREATE TABLE tQueLog (queId INTEGER, type VARCHAR(3), userStatus VARCHAR(1), userAnswer TEXT,"
                          " userTime VARCHAR(19), userNote TEXT, userFav VARCHAR(1), zz INTEGER DEFAULT (0 NOT NULL));")
        << QStringLiteral("表[tQueLog]的字段[zz]的默认值[0 NOT NULL]");
    // Merged, either would mark every question of the user's bank deleted.
    QTest::newRow("no question") << QStringLiteral("DELETE FROM tQue;") << QStringLiteral("表[tQue]中没有题目");
    QTest::newRow("every question deleted")
        << QStringLiteral("UPDATE tQue SET IsDel = '1';") << QStringLiteral("表[tQue]中没有题目");
}

// A package that does not fit is refused before anything is written: the
// user's exam records, answer log and answers all stay.
void TestMerge::misfitPackageRefused()
{
    QFETCH(QString, newBankSql);
    QFETCH(QString, refusal);
    MergePair pair(newBankSql);
    QVERIFY2(pair.open(), qPrintable(pair.user.error() + pair.bank.error()));
    const QByteArray userBytes = fileBytes(pair.target());

    QCOMPARE(store()->mergeDatabase(pair.target(), pair.bank.filePath()), -1);
    const QString error = store()->lastErrorText();
    QVERIFY2(error.startsWith(QStringLiteral("[Error:]数据包与题库的结构不符,不能修复:")) && error.contains(refusal),
             qPrintable(error));

    BankReader merged(pair.target());
    BankReader user(pair.user.filePath());
    for (const char *table : {"ConfigTable", "tQueLog", "tQue"})
        QCOMPARE(merged.dump(table), user.dump(table));
    QVERIFY(merged.dump("ConfigTable").size() > 1);
    QVERIFY(!merged.dump("tQueLog").isEmpty());
    QCOMPARE(fileBytes(pair.target()), userBytes);
}

namespace {

// Rows for the answer log after the fixture's five, their rowids spacing
// apart.
QString answerLogSql(int rows, int spacing)
{
    return QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                          "INSERT INTO tQueLog (rowid, queId, type, userStatus, userAnswer, userTime, userNote) "
                          "SELECT (5 + i) * %2, 20000 + i, '001', '1', 'A', "
                          "printf('2024-01-01 08:%02d:%02d', i / 60 % 60, i % 60), hex(zeroblob(30)) FROM n;")
        .arg(rows)
        .arg(spacing);
}

// Pages freed, then the answer log's rows after the fixture's five: the
// first free pages lie before the log's.
QString logAfterFreedPagesSql()
{
    return QStringLiteral("CREATE TABLE scratch (text TEXT);"
                          "INSERT INTO scratch SELECT hex(zeroblob(3000)) FROM tQueLog, tQueLog;")
           + answerLogSql(1500, 1) + QStringLiteral("DROP TABLE scratch;");
}

// An exam record whose text goes on over overflow pages: its key %1, the
// letter %2 in its text.
QString examRecordSql()
{
    return QStringLiteral("INSERT INTO ConfigTable (Key, V1, V2, V3, V4, V5) VALUES ('%1', '2024-05-01 09:00:00', "
                          "'3', replace(hex(zeroblob(3000)), '00', '%2长'), '20,10,10', '%1');");
}

// The leaf in the middle of a table's, in key order.
int middleLeaf(FixtureBank &bank, const QString &table)
{
    const QList<int> leaves = bank.btreePages(table, FixtureBank::PageKind::Leaf);
    return leaves.isEmpty() ? 0 : leaves.at(leaves.size() / 2);
}

// Edits a page of the bank as plain bytes; false when edit refuses.
bool editPage(FixtureBank &bank, int page, const std::function<bool(QByteArray &plain)> &edit)
{
    QByteArray plain;
    return bank.readPage(page, plain) && edit(plain) && bank.writePage(page, plain);
}

// Gives a page another b-tree page type in its header.
bool retype(FixtureBank &bank, int page, quint8 type)
{
    return editPage(bank, page, [type](QByteArray &plain) {
        plain[0] = char(type);
        return true;
    });
}

// Two cells of a table's middle leaf made hostile, the rows around them
// kept: their cell pointers lead past the page, or they declare payloads
// of 4 GiB and of 999,999,999 bytes over the first bytes of their records.
bool hostileCells(FixtureBank &bank, const QString &table, bool pointers)
{
    QByteArray first;
    if (!bank.readPage(1, first))
        return false;
    // The bytes each page keeps back lie at 20 of the file's header.
    const int usable = first.size() - quint8(first.at(20));
    return editPage(bank, middleLeaf(bank, table), [&](QByteArray &page) {
        const int cells = BtreePages::big16(page, BankSalvagePages::cellCountAt);
        const int pointersAt = BankSalvagePages::leafHeaderBytes;
        const int pointerAt[] = {pointersAt + 2 * (cells / 4), pointersAt + 2 * (3 * cells / 4)};
        const int hostilePointers[] = {0xffff, usable + 8};
        const quint64 hostileSizes[] = {quint64(1) << 32, 999999999};
        for (int i = 0; i < 2; ++i) {
            if (pointers) {
                qToBigEndian(quint16(hostilePointers[i]), page.data() + pointerAt[i]);
                continue;
            }
            const int at = qFromBigEndian<quint16>(page.constData() + pointerAt[i]);
            const int rowidAt = BtreePages::varintEnd(page, at);
            const QByteArray cell =
                FixtureBank::varint(hostileSizes[i]) + page.mid(rowidAt, BtreePages::varintEnd(page, rowidAt) - rowidAt);
            page.replace(at, cell.size(), cell);
        }
        return cells > 8;
    });
}

// The table's one record that goes on over several overflow pages: its
// second overflow page points back to its first.
bool loopOverflowChain(FixtureBank &bank, const QString &table)
{
    const QList<int> overflow = bank.btreePages(table, FixtureBank::PageKind::Overflow);
    return overflow.size() > 2 && editPage(bank, overflow.at(1), [&overflow](QByteArray &page) {
               qToBigEndian(quint32(overflow.at(0)), page.data());
               return true;
           });
}

// The cells of a table leaf page of the bank; empty when it cannot be read.
QList<FixtureBank::LeafCell> cellsOf(FixtureBank &bank, int page)
{
    QByteArray plain;
    return bank.readPage(page, plain) ? FixtureBank::leafCells(plain, bank.usableBytes())
                                      : QList<FixtureBank::LeafCell>();
}

// One cell of a table's leaf given another rowid (how, after "rowid of "):
// in the middle leaf, that of a cell two after it, of the next cell, of the
// leaf's last cell or of the next leaf's first (where the page above puts
// the rows after this leaf's); in the last leaf, for its last cell, one
// that no row has.
// lost gets its own.
bool giveAnotherRowid(FixtureBank &bank, const QString &table, const QString &whose, QList<qint64> &lost)
{
    const QList<int> leaves = bank.btreePages(table, FixtureBank::PageKind::Leaf);
    const bool none = whose == QLatin1String("no row");
    const int page = leaves.value(none ? leaves.size() - 1 : leaves.size() / 2);
    const QList<FixtureBank::LeafCell> cells = cellsOf(bank, page);
    if (cells.size() < (none ? 1 : 6))
        return false;
    int index = cells.size() / 2;
    qint64 rowid = cells.last().rowid + 64;
    if (whose == QLatin1String("a later row of its leaf")) {
        index = cells.size() / 3;
        rowid = cells.at(index + 2).rowid;
    } else if (whose == QLatin1String("its leaf's last row")) {
        index = 1;
        rowid = cells.last().rowid;
    } else if (whose == QLatin1String("the next leaf's first row")) {
        rowid = cellsOf(bank, leaves.value(leaves.size() / 2 + 1)).value(0).rowid;
    } else if (whose == QLatin1String("the next row of its leaf")) {
        rowid = cells.at(index + 1).rowid;
    } else if (none) {
        index = cells.size() - 1;
    } else {
        return false;
    }
    const FixtureBank::LeafCell cell = cells.at(index);
    const QByteArray bytes = FixtureBank::varint(quint64(rowid));
    lost << cell.rowid;
    return bytes.size() == cell.rowidBytes && editPage(bank, page, [&](QByteArray &plain) {
               plain.replace(cell.rowidAt, bytes.size(), bytes);
               return true;
           });
}

// The first cell pointer of a table's middle leaf leads into the text at
// the end of the record of the leaf's middle cell.
bool pointIntoAnotherCell(FixtureBank &bank, const QString &table, QList<qint64> &lost)
{
    const int page = middleLeaf(bank, table);
    const QList<FixtureBank::LeafCell> cells = cellsOf(bank, page);
    if (cells.size() < 4 || cells.at(cells.size() / 2).overflowAt >= 0)
        return false;
    const FixtureBank::LeafCell &inner = cells.at(cells.size() / 2);
    const int into = inner.rowidAt + inner.rowidBytes + int(inner.payload) - 10;
    lost << cells.first().rowid;
    return editPage(bank, page, [&](QByteArray &plain) {
        qToBigEndian(quint16(into), plain.data() + cells.first().pointerAt);
        return true;
    });
}

// Every other cell pointer of a table's middle leaf, from the first, leads
// past the page.
bool breakHalfTheCells(FixtureBank &bank, const QString &table, QList<qint64> &lost)
{
    const int page = middleLeaf(bank, table);
    const QList<FixtureBank::LeafCell> cells = cellsOf(bank, page);
    for (int i = 0; i < cells.size(); i += 2)
        lost << cells.at(i).rowid;
    return cells.size() > 8 && editPage(bank, page, [&](QByteArray &plain) {
               for (int i = 0; i < cells.size(); i += 2)
                   qToBigEndian(quint16(0xffff), plain.data() + cells.at(i).pointerAt);
               return true;
           });
}

// A record that goes on over overflow pages: its leaf, its cell and its
// first overflow page.
struct LongRecord
{
    int page;
    FixtureBank::LeafCell cell;
    quint32 overflow;
};

// The table's records that go on over overflow pages, in rowid order.
QList<LongRecord> longRecords(FixtureBank &bank, const QString &table)
{
    QList<LongRecord> records;
    for (const int page : bank.btreePages(table, FixtureBank::PageKind::Leaf)) {
        QByteArray plain;
        if (!bank.readPage(page, plain))
            return {};
        for (const FixtureBank::LeafCell &cell : FixtureBank::leafCells(plain, bank.usableBytes())) {
            if (cell.overflowAt >= 0)
                records << LongRecord{page, cell, qFromBigEndian<quint32>(plain.constData() + cell.overflowAt)};
        }
    }
    return records;
}

// The first of the table's two long records goes on over the second's
// overflow pages; neither can tell which are whose.
bool shareOverflowPages(FixtureBank &bank, const QString &table, QList<qint64> &lost)
{
    const QList<LongRecord> records = longRecords(bank, table);
    if (records.size() != 2)
        return false;
    lost << records.at(0).cell.rowid << records.at(1).cell.rowid;
    return editPage(bank, records.at(0).page, [&records](QByteArray &plain) {
        qToBigEndian(records.at(1).overflow, plain.data() + records.at(0).cell.overflowAt);
        return true;
    });
}

// The one long record's overflow pages lead into the free list's only
// trunk page, which ends the chain where the record would.
bool runIntoTheFreeList(FixtureBank &bank, const QString &table, QList<qint64> &lost)
{
    const QList<LongRecord> records = longRecords(bank, table);
    const QList<int> chain = bank.btreePages(table, FixtureBank::PageKind::Overflow);
    const QList<int> freePages = bank.freePages();
    QByteArray trunk;
    if (records.size() != 1 || chain.size() < 2 || freePages.isEmpty() || !bank.readPage(freePages.first(), trunk)
        || qFromBigEndian<quint32>(trunk.constData()) != 0)
        return false;
    lost << records.first().cell.rowid;
    return editPage(bank, chain.at(chain.size() - 2), [&freePages](QByteArray &plain) {
        qToBigEndian(quint32(freePages.first()), plain.data());
        return true;
    });
}

// The first leaf of questions damaged, and the first child of their root
// page made the leaf of exam records that holds a rowid of its rows.
bool examLeafOverDamagedQuestions(FixtureBank &bank)
{
    const QList<int> questions = bank.btreePages(QStringLiteral("tQue"), FixtureBank::PageKind::Leaf);
    const qint64 rowid = cellsOf(bank, questions.value(0)).value(0).rowid;
    for (const int leaf : bank.btreePages(QStringLiteral("ConfigTable"), FixtureBank::PageKind::Leaf)) {
        const QList<FixtureBank::LeafCell> cells = cellsOf(bank, leaf);
        if (!cells.isEmpty() && cells.first().rowid <= rowid && rowid <= cells.last().rowid)
            return bank.damagePages({questions.first()}) && bank.setRootChild(QStringLiteral("tQue"), 0, leaf);
    }
    return false;
}

// An old copy of a table's middle leaf, its times changed, on a page that
// was free but is on the free list no more, and the table's root page
// damaged: both leaves lie apart from the tree.
bool oldCopyApartFromTheTree(FixtureBank &bank, const QString &table, QList<qint64> &lost)
{
    const QList<int> freePages = bank.freePages();
    const QList<int> interior = bank.btreePages(table, FixtureBank::PageKind::Interior);
    QByteArray copy;
    if (freePages.size() < 2 || interior.isEmpty() || !bank.readPage(middleLeaf(bank, table), copy)
        || !copy.contains("2024-01-01"))
        return false;
    for (const FixtureBank::LeafCell &cell : FixtureBank::leafCells(copy, bank.usableBytes()))
        lost << cell.rowid;
    // The first free page is a trunk of the list, which then counts none
    // of the pages it lists.
    return editPage(bank, freePages.first(),
                    [](QByteArray &plain) {
                        qToBigEndian(quint32(0), plain.data() + 4);
                        return true;
                    })
           && bank.writePage(freePages.at(1), copy.replace("2024-01-01", "2023-01-01"))
           && bank.damagePages({interior.first()});
}

// The middle key of the table's root page lowered halfway to the key
// before it: the rows between lie beyond where the root puts their leaf.
bool lowerRootKey(FixtureBank &bank, const QString &table)
{
    const QList<int> interior = bank.btreePages(table, FixtureBank::PageKind::Interior);
    return !interior.isEmpty() && editPage(bank, interior.first(), [](QByteArray &plain) {
        const QList<BtreePages::InteriorCell> cells = BtreePages::interiorCells(plain);
        const int middle = cells.size() / 2;
        if (middle < 1)
            return false;
        const QByteArray key = FixtureBank::varint(quint64(cells.at(middle - 1).key + cells.at(middle).key) / 2);
        plain.replace(cells.at(middle).keyAt, key.size(), key);
        return key.size() == cells.at(middle).keyBytes;
    });
}

// The first child pointer of an index's root page names the second child.
bool indexChildAtItsNeighbour(FixtureBank &bank, const QString &index)
{
    const QList<int> interior = bank.btreePages(index, FixtureBank::PageKind::Interior);
    const QList<int> leaves = bank.btreePages(index, FixtureBank::PageKind::Leaf);
    return interior.size() == 1 && leaves.size() > 2 && editPage(bank, interior.first(), [&leaves](QByteArray &plain) {
               // An index's interior cell begins with its child page.
               const int at = BtreePages::big16(plain, BankSalvagePages::interiorHeaderBytes);
               const bool first = qFromBigEndian<quint32>(plain.constData() + at) == quint32(leaves.at(0));
               qToBigEndian(quint32(leaves.at(1)), plain.data() + at);
               return first;
           });
}

// The middle child pointer of a table's root page names the next child:
// that leaf is reached twice, first before its own place.
bool childNamesTheNext(FixtureBank &bank, const QString &table)
{
    const QList<int> interior = bank.btreePages(table, FixtureBank::PageKind::Interior);
    return interior.size() == 1 && editPage(bank, interior.first(), [](QByteArray &plain) {
        const QList<BtreePages::InteriorCell> cells = BtreePages::interiorCells(plain);
        const int middle = cells.size() / 2;
        if (middle + 1 >= cells.size())
            return false;
        // A table's interior cell begins with its child page.
        const int at = BtreePages::big16(plain, BankSalvagePages::interiorHeaderBytes + 2 * middle);
        qToBigEndian(cells.at(middle + 1).child, plain.data() + at);
        return true;
    });
}

// The middle leaf of an index loses its last entry from its cell count.
bool indexEntryLeftOut(FixtureBank &bank, const QString &index)
{
    const QList<int> leaves = bank.btreePages(index, FixtureBank::PageKind::Leaf);
    return leaves.size() > 2 && editPage(bank, leaves.at(leaves.size() / 2), [](QByteArray &plain) {
               const quint16 cells = BtreePages::big16(plain, BankSalvagePages::cellCountAt);
               qToBigEndian(quint16(cells - 1), plain.data() + BankSalvagePages::cellCountAt);
               return cells > 1;
           });
}

// The first entry of an index's middle leaf names a rowid no row has.
bool indexEntryRowidChanged(FixtureBank &bank, const QString &index)
{
    const QList<int> leaves = bank.btreePages(index, FixtureBank::PageKind::Leaf);
    return leaves.size() > 2 && editPage(bank, leaves.at(leaves.size() / 2), [](QByteArray &plain) {
               int size = 0;
               const int at = BtreePages::indexRowidAt(plain, 0, size);
               if (at >= 0)
                   qToBigEndian(quint16(32000), plain.data() + at);
               return size == 2;
           });
}

// The first of the table's two long records goes on from the second page
// of the other's chain: its own chain ends a page too soon, the other's
// is whole.
bool enterAnotherChain(FixtureBank &bank, const QString &table, QList<qint64> &lost)
{
    const QList<LongRecord> records = longRecords(bank, table);
    if (records.size() != 2)
        return false;
    const QList<quint32> other = BtreePages::chain(bank, records.at(1).overflow, 1000);
    lost << records.at(0).cell.rowid;
    return other.size() > 1 && editPage(bank, records.at(0).page, [&](QByteArray &plain) {
               qToBigEndian(other.at(1), plain.data() + records.at(0).cell.overflowAt);
               return true;
           });
}

// The free list names the second overflow page of the table's one long
// record: the file's header takes it for the list's first trunk, or the
// list's first trunk for its first free page.
bool freeListNamesALivePage(FixtureBank &bank, const QString &table, bool header)
{
    const QList<LongRecord> records = longRecords(bank, table);
    const QList<int> freePages = bank.freePages();
    if (records.size() != 1 || freePages.size() < 2)
        return false;
    const QList<quint32> chain = BtreePages::chain(bank, records.first().overflow, 1000);
    return chain.size() > 1 && editPage(bank, header ? 1 : freePages.first(), [&](QByteArray &plain) {
               qToBigEndian(chain.at(1), plain.data() + (header ? 32 : 8));
               return true;
           });
}

// Damages the table's pages as how says; lost gets the rows whose own cells
// it ruins, where the damage tells them.
bool damage(FixtureBank &bank, const QString &table, const QString &how, QList<qint64> &lost)
{
    using Kind = FixtureBank::PageKind;
    const QList<int> leaves = bank.btreePages(table, Kind::Leaf);
    const QList<int> interior = bank.btreePages(table, Kind::Interior);
    if (how == QLatin1String("middle leaf"))
        return bank.damageMiddlePage(table);
    if (how == QLatin1String("end leaves"))
        return bank.damageLeaves(table, [](int leaf, int leaves) { return leaf == 0 || leaf == leaves - 1; });
    if (how == QLatin1String("every third leaf"))
        return bank.damageLeaves(table, [](int leaf, int) { return leaf % 3 == 0; });
    if (how == QLatin1String("two leaves swapped"))
        return leaves.size() > 3 && bank.swapPages(leaves.at(leaves.size() / 3), leaves.at(2 * leaves.size() / 3));
    // The root first, then the pages under it.
    if (how == QLatin1String("root page"))
        return !interior.isEmpty() && bank.damagePages({interior.first()});
    if (how == QLatin1String("interior page"))
        return interior.size() > 2 && bank.damagePages({interior.at(interior.size() / 2)});
    if (how == QLatin1String("overflow page"))
        return bank.damagePages(bank.btreePages(table, Kind::Overflow).mid(0, 1));
    if (how == QLatin1String("leaf typed interior"))
        return retype(bank, middleLeaf(bank, table), BankSalvagePages::interiorTablePage);
    if (how == QLatin1String("leaf typed index leaf"))
        return retype(bank, middleLeaf(bank, table), BankSalvagePages::leafIndexPage);
    if (how == QLatin1String("interior page typed leaf"))
        return interior.size() > 2 && retype(bank, interior.at(interior.size() / 2), BankSalvagePages::leafTablePage);
    if (how == QLatin1String("cell pointers past the page"))
        return hostileCells(bank, table, true);
    if (how == QLatin1String("absurd payload sizes"))
        return hostileCells(bank, table, false);
    if (how == QLatin1String("overflow chain looping"))
        return loopOverflowChain(bank, table);
    if (how.startsWith(QLatin1String("rowid of ")))
        return giveAnotherRowid(bank, table, how.mid(9), lost);
    if (how == QLatin1String("cell pointer into another cell"))
        return pointIntoAnotherCell(bank, table, lost);
    if (how == QLatin1String("half the cells broken"))
        return breakHalfTheCells(bank, table, lost);
    if (how == QLatin1String("overflow pages of another record"))
        return shareOverflowPages(bank, table, lost);
    if (how == QLatin1String("overflow pages into the free list"))
        return runIntoTheFreeList(bank, table, lost);
    if (how == QLatin1String("exam records' leaf over a damaged leaf"))
        return examLeafOverDamagedQuestions(bank);
    if (how == QLatin1String("old copy of a leaf apart from the tree"))
        return oldCopyApartFromTheTree(bank, table, lost);
    if (how == QLatin1String("root key lowered"))
        return lowerRootKey(bank, table);
    if (how == QLatin1String("child names the next"))
        return childNamesTheNext(bank, table);
    if (how == QLatin1String("index child at its neighbour"))
        return indexChildAtItsNeighbour(bank, QStringLiteral("tQueGroupStudy"));
    if (how == QLatin1String("index entry left out"))
        return indexEntryLeftOut(bank, QStringLiteral("tQueGroupStudy"));
    if (how == QLatin1String("index entry rowid changed"))
        return indexEntryRowidChanged(bank, QStringLiteral("tQueGroupStudy"));
    if (how == QLatin1String("chain entered in another's middle"))
        return enterAnotherChain(bank, table, lost);
    if (how.startsWith(QLatin1String("free list names a live page from the ")))
        return freeListNamesALivePage(bank, table, how.endsWith(QLatin1String("header")));
    // Rows of a table with fewer columns, within the rowids of the place.
    if (how == QLatin1String("exam records' leaf"))
        return bank.setRootChild(table, 0, bank.btreePages(QStringLiteral("ConfigTable"), Kind::Leaf).value(0));
    return bank.repeatPage(table, how == QLatin1String("child twice") ? FixtureBank::PageRepeat::ChildTwice
                                                                      : FixtureBank::PageRepeat::PointsToSelf);
}

} // namespace

void TestMerge::salvageReadsPastDamagedPages_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("fillSql");
    QTest::addColumn<int>("pageSize"); // 0: the engine's
    QTest::addColumn<QString>("damage"); // see damage()
    QTest::addColumn<bool>("rowsLost");  // else every row is on a whole leaf
    QTest::addColumn<QString>("count");  // "exact", "unknown" or "none"

    // The user's tables with an index of their own are counted row by row;
    // the answer log has none; the chapters come from the new bank.
    const QString log = answerLogSql(1500, 1);
    const QString questions = FixtureBank::pageFillingSql(QStringLiteral("tQue"));
    const QString longNotes =
        QStringLiteral("UPDATE tQue SET userNote = replace(hex(zeroblob(3000)), '0', '长') WHERE %1;");
    QTest::newRow("a page of questions") << "tQue" << questions << 0 << "middle leaf" << true << "exact";
    QTest::newRow("a page of exam records")
        << "ConfigTable" << FixtureBank::pageFillingSql(QStringLiteral("ConfigTable")) << 0 << "middle leaf" << true
        << "exact";
    QTest::newRow("a page of the answer log") << "tQueLog" << log << 0 << "middle leaf" << true << "unknown";
    QTest::newRow("a page of chapters")
        << "tCate" << FixtureBank::pageFillingSql(QStringLiteral("tCate")) << 0 << "middle leaf" << true << "none";
    // No row from either end: the rows between are still there.
    QTest::newRow("the answer log's end pages") << "tQueLog" << log << 0 << "end leaves" << true << "unknown";
    QTest::newRow("the answer log's end pages, rowids far apart")
        << "tQueLog" << answerLogSql(1500, 1000003) << 0 << "end leaves" << true << "unknown";
    // Thousands of rowids on damaged pages, each with rows after it.
    QTest::newRow("every third page of a long answer log")
        << "tQueLog" << answerLogSql(12000, 1) << 0 << "every third leaf" << true << "unknown";
    // A page reached twice gives its rows once; the page it replaces is
    // found apart from the tree, and nothing is missing.
    QTest::newRow("a page of questions reached twice") << "tQue" << questions << 0 << "child twice" << false << "exact";
    QTest::newRow("a page of the answer log reached twice")
        << "tQueLog" << log << 0 << "child twice" << false << "exact";
    // Reached first in its neighbour's place, it is still taken at its own,
    // and the neighbour fills the place it left.
    QTest::newRow("a page of the answer log reached twice, first before its place")
        << "tQueLog" << log << 0 << "child names the next" << false << "exact";
    QTest::newRow("questions through a page that lists itself")
        << "tQue" << questions << 0 << "points to self" << false << "exact";
    QTest::newRow("the answer log through a page that lists itself")
        << "tQueLog" << log << 0 << "points to self" << false << "exact";
    // Leaves in the wrong places of a whole tree.
    QTest::newRow("two leaves of the answer log swapped")
        << "tQueLog" << log << 0 << "two leaves swapped" << false << "exact";
    QTest::newRow("two leaves of questions swapped") << "tQue" << questions << 0 << "two leaves swapped" << false
                                                     << "exact";
    // The pages above the leaves damaged: the leaves are read apart from
    // the tree. The log cannot tell whether a leaf under it was lost too.
    QTest::newRow("an interior page of questions") << "tQue" << questions << 1024 << "interior page" << false
                                                   << "exact";
    QTest::newRow("the root page of questions") << "tQue" << questions << 1024 << "root page" << false << "exact";
    QTest::newRow("an interior page of the answer log")
        << "tQueLog" << log << 1024 << "interior page" << false << "unknown";
    // Long texts go on over overflow pages: they are read whole apart from
    // the tree; where one of those pages is damaged that row alone is lost.
    QTest::newRow("long notes under a damaged interior page")
        << "tQue" << questions + longNotes.arg(QStringLiteral("queId % 50 = 0")) << 1024 << "interior page" << false
        << "exact";
    QTest::newRow("a long note's overflow page")
        << "tQue" << questions + longNotes.arg(QStringLiteral("queId = 20300")) << 0 << "overflow page" << true
        << "exact";
    // A leaf whose header claims another kind of page is no leaf; its rows
    // are lost, and no bytes of it are taken for rows or for children.
    QTest::newRow("a page of questions typed interior") << "tQue" << questions << 0 << "leaf typed interior" << true
                                                        << "exact";
    QTest::newRow("a page of questions typed index leaf") << "tQue" << questions << 0 << "leaf typed index leaf"
                                                          << true << "exact";
    QTest::newRow("a page of the answer log typed interior")
        << "tQueLog" << log << 0 << "leaf typed interior" << true << "unknown";
    QTest::newRow("an interior page of questions typed leaf")
        << "tQue" << questions << 1024 << "interior page typed leaf" << false << "exact";
    // Two hostile cells of a leaf of the answer log: the leaf's other rows
    // are whole, and the two are counted.
    QTest::newRow("a page of the answer log with cell pointers past it")
        << "tQueLog" << log << 0 << "cell pointers past the page" << true << "exact";
    QTest::newRow("a page of the answer log with absurd payload sizes")
        << "tQueLog" << log << 0 << "absurd payload sizes" << true << "exact";
    // A record whose overflow pages loop is read neither from the pages nor
    // through the engine, which would give a text of the right length made
    // of the wrong pages; the other records are whole.
    QTest::newRow("an exam record whose overflow pages loop")
        << "ConfigTable"
        << FixtureBank::pageFillingSql(QStringLiteral("ConfigTable"))
               + QStringLiteral("INSERT INTO ConfigTable (Key, V1, V2, V3, V4, V5) VALUES ('2000', "
                                "'2024-05-01 09:00:00', '3', replace(hex(zeroblob(9785)), '00', 'a长'), '20,10,10', "
                                "'2000');")
        << 0 << "overflow chain looping" << true << "exact";
    // A leaf of the exam records in the log's tree, where its rowids could
    // lie: it stays the exam records', and the log's own leaf is found.
    QTest::newRow("the exam records' leaf in the answer log")
        << "tQueLog" << log + FixtureBank::pageFillingSql(QStringLiteral("ConfigTable")) << 0 << "exam records' leaf"
        << false << "exact";
    // A cell whose rowid is another row's is no row: where the leaf's order,
    // the page above or the index disagrees with it, that row keeps its own
    // values and the cell's row is counted; so is a cell that breaks the
    // leaf's order, and no whole cell after it is lost.
    QTest::newRow("a log row given the rowid of a later row of its leaf")
        << "tQueLog" << log << 0 << "rowid of a later row of its leaf" << true << "exact";
    QTest::newRow("a question given the id of a later question of its leaf")
        << "tQue" << questions << 0 << "rowid of a later row of its leaf" << true << "exact";
    QTest::newRow("a log row given the rowid of its leaf's last")
        << "tQueLog" << log << 0 << "rowid of its leaf's last row" << true << "exact";
    QTest::newRow("a log row given the rowid of the next leaf's first")
        << "tQueLog" << log << 0 << "rowid of the next leaf's first row" << true << "exact";
    QTest::newRow("a log leaf's first cell pointer into another cell")
        << "tQueLog" << log << 0 << "cell pointer into another cell" << true << "exact";
    QTest::newRow("half the cells of a log leaf broken")
        << "tQueLog" << log << 0 << "half the cells broken" << true << "exact";
    // Two cells beside each other claim one id. Where the ids lie next to
    // each other, the one whose neighbours leave it no other id is its
    // row; where they lie apart, neither the leaf's order nor the page
    // above tells: the indexes do, where the two rows' indexed values
    // differ.
    const QString answered = QStringLiteral("UPDATE tQue SET userStatus = '1', userAnswer = 'B',"
                                            " userTime = printf('2024-03-01 10:%02d:00', queId % 60);");
    QTest::newRow("a log row given the rowid of the next row of its leaf")
        << "tQueLog" << log << 0 << "rowid of the next row of its leaf" << true << "exact";
    QTest::newRow("a question given the id of the next question of its leaf")
        << "tQue" << questions + answered << 0 << "rowid of the next row of its leaf" << true << "exact";
    QTest::newRow("a question given the id of the next question of its leaf, ids apart")
        << "tQue" << questions + QStringLiteral("UPDATE tQue SET queId = queId * 3 WHERE queId > 20000;") + answered
        << 0 << "rowid of the next row of its leaf" << true << "exact";
    QTest::newRow("the last question given an id no question has")
        << "tQue" << questions << 0 << "rowid of no row" << true << "exact";
    // Nor does the engine give a row from a leaf that is no leaf of the
    // table, or two leaves apart from the tree the same rows.
    QTest::newRow("the exam records' leaf in place of a damaged leaf of questions")
        << "tQue" << questions + FixtureBank::pageFillingSql(QStringLiteral("ConfigTable")).repeated(2) << 0
        << "exam records' leaf over a damaged leaf" << true << "exact";
    QTest::newRow("a leaf of the answer log and an old copy of it apart from the tree")
        << "tQueLog" << logAfterFreedPagesSql() << 0 << "old copy of a leaf apart from the tree" << true
        << "unknown";
    // A page belongs to one record's overflow pages: records that share
    // them, or run into the free list, are left out and counted.
    const QString examRecord = examRecordSql();
    const QString exams = FixtureBank::pageFillingSql(QStringLiteral("ConfigTable"));
    QTest::newRow("an exam record pointed at another's overflow pages")
        << "ConfigTable" << exams + examRecord.arg(QStringLiteral("2000"), QStringLiteral("a"))
               + examRecord.arg(QStringLiteral("2001"), QStringLiteral("b"))
        << 0 << "overflow pages of another record" << true << "exact";
    QTest::newRow("an exam record whose overflow pages run into the free list")
        << "ConfigTable"
        << exams + examRecord.arg(QStringLiteral("2000"), QStringLiteral("a")) + FixtureBank::pageFreeingSql() << 0
        << "overflow pages into the free list" << true << "exact";
    // A witness that is itself damaged does not cost the rows that the
    // table's own leaves hold whole: one index of several, the parent's
    // bounds, the free list naming a page a whole chain reaches, a record
    // pointed into the middle of another's chain.
    QTest::newRow("an index's child pointer at its neighbour")
        << "tQue" << questions << 1024 << "index child at its neighbour" << false << "exact";
    QTest::newRow("an index leaf's last entry left out of its count")
        << "tQue" << questions << 1024 << "index entry left out" << false << "exact";
    QTest::newRow("an index entry's rowid changed")
        << "tQue" << questions << 1024 << "index entry rowid changed" << false << "exact";
    QTest::newRow("the questions' root key lowered")
        << "tQue" << questions << 0 << "root key lowered" << false << "exact";
    QTest::newRow("the answer log's root key lowered") << "tQueLog" << log << 0 << "root key lowered" << false
                                                       << "exact";
    QTest::newRow("an exam record's chain entered in the middle of another's")
        << "ConfigTable" << exams + examRecord.arg(QStringLiteral("2000"), QStringLiteral("a"))
               + examRecord.arg(QStringLiteral("2001"), QStringLiteral("b"))
        << 0 << "chain entered in another's middle" << true << "exact";
    const QString freedThenExam =
        exams + FixtureBank::pageFreeingSql() + examRecord.arg(QStringLiteral("2000"), QStringLiteral("a"));
    QTest::newRow("the free list's first page named by the header an exam record's")
        << "ConfigTable" << freedThenExam << 0 << "free list names a live page from the header" << false << "exact";
    QTest::newRow("a free page named by the free list's trunk an exam record's")
        << "ConfigTable" << freedThenExam << 0 << "free list names a live page from the trunk" << false << "exact";
    // A note may end in zeros: its pages are its own, even where a free
    // list that does not hold together names them as a page it cleared.
    QTest::newRow("the free list's first page named by the header a page of a note ending in zeros")
        << "tQue"
        << FixtureBank::pageFreeingSql()
               + QStringLiteral("UPDATE tQue SET userNote = '结尾' || replace(hex(zeroblob(3500)), '00', char(0))"
                                " WHERE queId = 1001;")
        << 1024 << "free list names a live page from the header" << false << "exact";
}

// Every row on a whole leaf (or, where rows are lost, every row that can
// be read alone) is in the new file once; the count says how many of the
// user's could not be read.
void TestMerge::salvageReadsPastDamagedPages()
{
    QFETCH(QString, table);
    QFETCH(QString, fillSql);
    QFETCH(int, pageSize);
    QFETCH(QString, damage);
    QFETCH(bool, rowsLost);
    QFETCH(QString, count);
    FixtureBank bank;
    bank.setPageSize(pageSize).addSql(fillSql);
    QVERIFY2(bank.open(), qPrintable(bank.error()));
    QTemporaryDir dir;
    const QString whole = dir.filePath(QStringLiteral("whole.db"));
    const QString target = dir.filePath(QStringLiteral("salvaged.db"));
    QVERIFY(QFile::copy(bank.filePath(), whole));
    QList<qint64> lost;
    QVERIFY2(::damage(bank, table, damage, lost), qPrintable(bank.error()));
    const QByteArray damagedBytes = fileBytes(bank.filePath());

    BankReader before(whole);
    BankReader damaged(bank.filePath());
    const QString tablesSql = QStringLiteral("select name from sqlite_master where type = 'table' and name not like "
                                             "'sqlite%' order by name");
    const QStringList tables = before.column(tablesSql);
    QMap<QString, QStringList> readable;
    int unreadable = 0;
    for (const QString &name : tables) {
        if (!rowsLost) {
            readable[name] = before.dump(name);
            continue;
        }
        // The rows whose own cells the damage ruined, where it tells them;
        // else a row the engine reads other than it was is lost too.
        readable[name];
        for (const QString &text : before.column(QStringLiteral("select rowid from %1 order by rowid").arg(name))) {
            const qint64 rowid = text.toLongLong();
            const QString line = before.rowLine(name, rowid);
            if (lost.isEmpty() ? damaged.rowLine(name, rowid) == line : !(name == table && lost.contains(rowid)))
                readable[name] << line;
            else if (name == table)
                ++unreadable;
        }
    }
    QCOMPARE(unreadable > 0, rowsLost);
    QVERIFY(readable.value(table).size() > unreadable);

    int unread = -2;
    QVERIFY2(store()->salvageDatabase(bank.filePath(), target, unread) == 0, qPrintable(store()->lastErrorText()));
    QCOMPARE(unread, count == QLatin1String("exact") ? unreadable : count == QLatin1String("unknown") ? -1 : 0);
    QCOMPARE(store()->checkBankFile(target), 0);
    BankReader salvaged(target);
    QCOMPARE(salvaged.column(tablesSql), tables);
    for (const QString &name : tables)
        QCOMPARE(salvaged.dump(name), readable.value(name));
    const QString indexesSql = QStringLiteral("select name, sql from sqlite_master where type = 'index' order by name");
    QCOMPARE(salvaged.column(indexesSql), before.column(indexesSql));
    QCOMPARE(fileBytes(bank.filePath()), damagedBytes);
}

void TestMerge::salvageReadsTextInTheBanksEncoding_data()
{
    QTest::addColumn<QString>("encoding");
    QTest::newRow("UTF-8") << "UTF-8";
    QTest::newRow("UTF-16le") << "UTF-16le";
    QTest::newRow("UTF-16be") << "UTF-16be";
}

// Texts, long ones over overflow pages among them, read from the leaves
// under a damaged page come out as the engine reads them.
void TestMerge::salvageReadsTextInTheBanksEncoding()
{
    QFETCH(QString, encoding);
    FixtureBank bank;
    bank.setEncoding(encoding).setPageSize(1024).addSql(
        FixtureBank::pageFillingSql(QStringLiteral("tQue"))
        + QStringLiteral("UPDATE tQue SET userNote = '笔记' || queId || replace(hex(zeroblob(900)), '0', '长') "
                         "WHERE queId % 9 = 0;"));
    QVERIFY2(bank.open(), qPrintable(bank.error()));
    QTemporaryDir dir;
    const QString whole = dir.filePath(QStringLiteral("whole.db"));
    QVERIFY(QFile::copy(bank.filePath(), whole));
    QList<qint64> lost;
    QVERIFY2(damage(bank, QStringLiteral("tQue"), QStringLiteral("interior page"), lost), qPrintable(bank.error()));

    int unread = -2;
    const QString target = dir.filePath(QStringLiteral("salvaged.db"));
    QVERIFY2(store()->salvageDatabase(bank.filePath(), target, unread) == 0, qPrintable(store()->lastErrorText()));
    QCOMPARE(unread, 0);
    BankReader before(whole);
    QCOMPARE(before.value(QStringLiteral("PRAGMA encoding")).toString(), encoding);
    QCOMPARE(BankReader(target).dump(QStringLiteral("tQue")), before.dump(QStringLiteral("tQue")));
}

// A free page that holds an old copy of a leaf of the answer log, its
// times changed, where the log's tree is damaged: the rows come from the
// log's own leaf.
void TestMerge::salvageReadsASchemaTheEngineCannot_data()
{
    QTest::addColumn<QString>("damaged"); // the plain text whose 16-byte block a failing disk garbles
    QTest::addColumn<QString>("lost");    // the table whose rows go with it
    QTest::addColumn<QString>("moreSql");
    // The largest root page and the text encoding, noise.
    QTest::newRow("fields of the file's header") << "" << "" << "";
    QTest::newRow("a table's entry in the schema") << "CREATE TABLE examOutline (" << "examOutline" << "";
    // Its leaves lie apart from every tree known, and most of its rows
    // under rowids no row of the settings, a table of its shape, has.
    QTest::newRow("a table's entry in the schema, its rows past those of a table of its shape")
        << "CREATE TABLE examOutline (" << "examOutline" << FixtureBank::pageFillingSql(QStringLiteral("examOutline"));
}

// The engine reads no table of a bank whose schema or header it cannot
// read whole; the salvage reads the schema from its page, and carries
// every table whose entry is whole.
void TestMerge::salvageReadsASchemaTheEngineCannot()
{
    QFETCH(QString, damaged);
    QFETCH(QString, lost);
    QFETCH(QString, moreSql);
    FixtureBank bank;
    bank.setPageSize(4096).addSql(userWork + FixtureBank::answerLogSql(300) + moreSql);
    QVERIFY2(bank.open(), qPrintable(bank.error()));
    QTemporaryDir dir;
    const QString whole = dir.filePath(QStringLiteral("whole.db"));
    const QString target = dir.filePath(QStringLiteral("salvaged.db"));
    QVERIFY(QFile::copy(bank.filePath(), whole));
    QByteArray first;
    QVERIFY(bank.readPage(1, first));
    if (damaged.isEmpty()) {
        qToBigEndian(quint64(0x9e3779b97f4a7c16), first.data() + 52);
        QVERIFY(bank.writePage(1, first));
    } else {
        const int at = first.indexOf(damaged.toUtf8()) + damaged.size();
        QVERIFY(at > damaged.size());
        QFile file(bank.filePath());
        QVERIFY(file.open(QIODevice::ReadWrite) && file.seek(at & ~15));
        QByteArray block = file.read(16);
        for (char &byte : block)
            byte = char(~byte);
        QVERIFY(file.seek(at & ~15) && file.write(block) == 16);
    }
    QVERIFY(store()->openDatabase(bank.path(), phrase, 0) != 2);

    int unread = -2;
    QVERIFY2(store()->salvageDatabase(bank.filePath(), target, unread) == 0, qPrintable(store()->lastErrorText()));
    QCOMPARE(unread, lost.isEmpty() ? 0 : -1);
    QCOMPARE(store()->checkBankFile(target), 0);
    BankReader before(whole);
    BankReader salvaged(target);
    const QString tablesSql = QStringLiteral("select name from sqlite_master where type = 'table' and name not like "
                                             "'sqlite%' order by name");
    QStringList tables = before.column(tablesSql);
    QVERIFY(tables.removeAll(lost) == (lost.isEmpty() ? 0 : 1));
    QCOMPARE(salvaged.column(tablesSql), tables);
    for (const QString &name : qAsConst(tables))
        QCOMPARE(salvaged.dump(name), before.dump(name));
    QCOMPARE(salvaged.value(QStringLiteral("select count(*) from tQueLog")).toInt(),
             before.value(QStringLiteral("select count(*) from tQueLog")).toInt());
}

void TestMerge::salvageTakesNoFreePageForALeaf()
{
    FixtureBank bank;
    bank.addSql(logAfterFreedPagesSql());
    QVERIFY2(bank.open(), qPrintable(bank.error()));
    const int leaf = middleLeaf(bank, QStringLiteral("tQueLog"));
    // The first free page is a trunk of the list, the next one it lists.
    const QList<int> freePages = bank.freePages();
    QVERIFY(freePages.size() > 1 && freePages.at(1) < leaf);
    QByteArray stale;
    QVERIFY2(bank.readPage(leaf, stale), qPrintable(bank.error()));
    QVERIFY(stale.contains("2024-01-01"));
    QVERIFY2(bank.writePage(freePages.at(1), stale.replace("2024-01-01", "2023-01-01")), qPrintable(bank.error()));
    QTemporaryDir dir;
    const QString whole = dir.filePath(QStringLiteral("whole.db"));
    QVERIFY(QFile::copy(bank.filePath(), whole));
    QList<qint64> lost;
    QVERIFY2(damage(bank, QStringLiteral("tQueLog"), QStringLiteral("root page"), lost), qPrintable(bank.error()));

    int unread = 0;
    const QString target = dir.filePath(QStringLiteral("salvaged.db"));
    QVERIFY2(store()->salvageDatabase(bank.filePath(), target, unread) == 0, qPrintable(store()->lastErrorText()));
    QCOMPARE(unread, -1);
    QCOMPARE(BankReader(target).dump(QStringLiteral("tQueLog")), BankReader(whole).dump(QStringLiteral("tQueLog")));
}

// An old copy of a leaf of the answer log, from before one of its rows was
// deleted, on a page the free list lost: the rows it shares with the log's
// own leaf tell it for a copy, and the row deleted is not carried again.
void TestMerge::salvageLeavesOutAnOldCopyApartFromTheTree()
{
    FixtureBank bank;
    bank.addSql(logAfterFreedPagesSql());
    QVERIFY2(bank.open(), qPrintable(bank.error()));
    const int leaf = middleLeaf(bank, QStringLiteral("tQueLog"));
    QByteArray copy;
    QVERIFY2(bank.readPage(leaf, copy), qPrintable(bank.error()));
    const QList<FixtureBank::LeafCell> cells = FixtureBank::leafCells(copy, bank.usableBytes());
    QVERIFY(cells.size() > 4);
    QVERIFY2(bank.exec(QStringLiteral("DELETE FROM tQueLog WHERE rowid = %1").arg(cells.at(2).rowid)),
             qPrintable(bank.error()));
    // The first free page is a trunk of the list, which then counts none
    // of the pages it lists.
    const QList<int> freePages = bank.freePages();
    QVERIFY(freePages.size() > 1);
    QVERIFY2(editPage(bank, freePages.first(),
                      [](QByteArray &plain) {
                          qToBigEndian(quint32(0), plain.data() + 4);
                          return true;
                      })
                 && bank.writePage(freePages.at(1), copy),
             qPrintable(bank.error()));
    QTemporaryDir dir;
    const QString whole = dir.filePath(QStringLiteral("whole.db"));
    QVERIFY(QFile::copy(bank.filePath(), whole));

    int unread = 0;
    const QString target = dir.filePath(QStringLiteral("salvaged.db"));
    QVERIFY2(store()->salvageDatabase(bank.filePath(), target, unread) == 0, qPrintable(store()->lastErrorText()));
    QCOMPARE(BankReader(target).dump(QStringLiteral("tQueLog")), BankReader(whole).dump(QStringLiteral("tQueLog")));
    // Whether the copy's own row was deleted or lost, it cannot tell.
    QVERIFY(unread > 0);
}

// The free list's trunk written back as it was before one more exam record
// was saved, as a disk that lost that write leaves it: it names the pages
// the record took free. The record's chain reaches them whole.
void TestMerge::salvageKeepsPagesAStaleFreeListNames()
{
    FixtureBank bank;
    bank.addSql(FixtureBank::pageFillingSql(QStringLiteral("ConfigTable")) + FixtureBank::pageFreeingSql());
    QVERIFY2(bank.open(), qPrintable(bank.error()));
    const int trunk = bank.freePages().value(0);
    QByteArray stale;
    QVERIFY2(trunk > 0 && bank.readPage(trunk, stale), qPrintable(bank.error()));
    QVERIFY2(bank.exec(examRecordSql().arg(QStringLiteral("2000"), QStringLiteral("a"))), qPrintable(bank.error()));
    QByteArray written;
    QVERIFY(bank.readPage(trunk, written) && written != stale);
    QTemporaryDir dir;
    const QString whole = dir.filePath(QStringLiteral("whole.db"));
    QVERIFY(QFile::copy(bank.filePath(), whole));
    QVERIFY2(bank.writePage(trunk, stale), qPrintable(bank.error()));

    int unread = -2;
    const QString target = dir.filePath(QStringLiteral("salvaged.db"));
    QVERIFY2(store()->salvageDatabase(bank.filePath(), target, unread) == 0, qPrintable(store()->lastErrorText()));
    QCOMPARE(unread, 0);
    const QString table = QStringLiteral("ConfigTable");
    QCOMPARE(BankReader(target).dump(table), BankReader(whole).dump(table));
}

// Pages whose bytes are changed after they are decrypted hold together as
// far as their ciphers go, and lie in what they tell of their rows, cells
// and children: the salvage reads them without reading outside them,
// whatever it makes of them, and what it writes is a sound bank.
void TestMerge::salvageWithstandsGarbledPages()
{
    FixtureBank bank;
    bank.setPageSize(1024)
        .addSql(answerLogSql(600, 1) + FixtureBank::pageFillingSql(QStringLiteral("tQue"))
                + QStringLiteral("UPDATE tQue SET userNote = replace(hex(zeroblob(2000)), '0', '长') "
                                 "WHERE queId % 50 = 0;"));
    QVERIFY2(bank.open(), qPrintable(bank.error()));
    QList<int> pages;
    for (const QString &btree : {QStringLiteral("tQue"), QStringLiteral("tQueLog")}) {
        for (const auto kind :
             {FixtureBank::PageKind::Interior, FixtureBank::PageKind::Leaf, FixtureBank::PageKind::Overflow})
            pages << bank.btreePages(btree, kind);
    }
    QTemporaryDir dir;
    QRandomGenerator random(80);
    for (int round = 0; round < 12; ++round) {
        // A few bytes of a few pages each round, the rounds' changes kept.
        for (int i = 0; i < 6; ++i) {
            const int page = pages.at(random.bounded(pages.size()));
            QByteArray plain;
            QVERIFY2(bank.readPage(page, plain), qPrintable(bank.error()));
            for (int j = 0; j < 4; ++j)
                plain[random.bounded(i % 2 ? 64 : plain.size())] = char(random.bounded(256));
            QVERIFY2(bank.writePage(page, plain), qPrintable(bank.error()));
        }
        int unread = 0;
        const QString target = dir.filePath(QStringLiteral("salvaged%1.db").arg(round));
        if (store()->salvageDatabase(bank.filePath(), target, unread) == 0)
            QCOMPARE(store()->checkBankFile(target), 0);
    }
}

void TestMerge::salvageRefusedWhenNoUserRowCanBeRead()
{
    FixtureBank bank;
    QVERIFY2(bank.open(), qPrintable(bank.error()));
    for (const char *table : {"tQue", "ytQue", "ConfigTable", "tQueLog"})
        QVERIFY2(bank.damageAllPages(QLatin1String(table)), qPrintable(bank.error()));
    QTemporaryDir dir;
    int unread = 0;
    QCOMPARE(store()->salvageDatabase(bank.filePath(), dir.filePath(QStringLiteral("salvaged.db")), unread), -1);
    QVERIFY2(store()->lastErrorText().contains(QStringLiteral("用户的数据都无法读取")),
             qPrintable(store()->lastErrorText()));
}

QTEST_GUILESS_MAIN(TestMerge)
#include "tst_merge.moc"
