// Reads of a bank with a damaged page late in a table: each read that gets
// there fails with the engine's error, and hands over none of the rows it
// read before (a shorter list would pass for the whole one).
#include "ExamOutlineData.h"
#include "FixtureBank.h"
#include "SqliteClass.h"
#include "SqliteData.h"

#include <QSignalSpy>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

// Checks that each listed read of SqliteClass fails with -1 and hands over nothing once the last
// pages of the table it reads are damaged. For each data row the test fills that table with
// FixtureBank::pageFillingSql, opens the bank in the shared store and runs the read once while the
// pages are sound. It then damages the last pages, reopens the bank and runs the same read again.
// runRead picks the call by name, and listRead and textRead turn what the call filled in into a
// ReadOutcome. The store is the single SqliteClass::instance(), so the database is closed before
// each reopen.
const QString phrase = QString::fromLatin1(FixtureBank::builtinPhrase());

SqliteClass *store()
{
    return SqliteClass::instance();
}

// One read: its result, and how many rows (or values) it handed over.
struct ReadOutcome
{
    // The read's return value: the test wants it at least 0 on a sound bank and exactly -1 on a
    // damaged one.
    int result = 0;
    // Rows in the returned list, or 1 or 0 for reads that give back one text or one row.
    int handedOver = 0;
};

// Starts from an empty list, so the count holds only what the read appended. The records are
// deleted here after counting, so the test owns whatever the read handed over.
template <class Record>
ReadOutcome listRead(const std::function<int(QList<Record *> &)> &read)
{
    QList<Record *> out;
    ReadOutcome outcome{read(out), 0};
    outcome.handedOver = out.size();
    qDeleteAll(out);
    return outcome;
}

// A non-empty string counts as one value handed over and an empty one as none, so a damaged read
// that leaves the text empty passes the check.
ReadOutcome textRead(const std::function<int(QString &)> &read)
{
    QString text;
    ReadOutcome outcome{read(text), 0};
    outcome.handedOver = text.isEmpty() ? 0 : 1;
    return outcome;
}

// Binds the member pointer and faId into listRead, so the three child-chapter reads share one
// path; each test row passes faId 9999.
ReadOutcome chapterListRead(int (SqliteClass::*read)(QList<SqliteData *> &, int), int faId)
{
    return listRead<SqliteData>([=](QList<SqliteData *> &out) { return (store()->*read)(out, faId); });
}

// Each read by name, as the pages call it.
ReadOutcome runRead(const QString &name)
{
    // An unknown name reaches qFatal below, so a misspelt data row aborts the run instead of
    // passing quietly.
    if (name == QLatin1String("examOutlineRows"))
        return listRead<ExamOutlineData>([](QList<ExamOutlineData *> &out) {
            return store()->examOutlineRows(out, QStringLiteral("%"));
        });
    // The type map is replaced whole or kept as it was.
    if (name == QLatin1String("loadQuestionTypes"))
        return {store()->loadQuestionTypes(), 0};
    // Counts the type ids the read collected, each as one value.
    if (name == QLatin1String("questionTypesInBank")) {
        QList<int> types;
        const int result = store()->questionTypesInBank(types);
        return {result, int(types.size())};
    }
    if (name == QLatin1String("readSysConfig"))
        return textRead([](QString &text) {
            QString memo;
            return store()->readSysConfig(QStringLiteral("sysTypeISN"), text, memo);
        });
    if (name == QLatin1String("readConfigTable")) {
        // The read may set row. The unique_ptr deletes whatever came back, and a non-null pointer
        // counts as one row.
        SqliteData *row = nullptr;
        const int result = store()->readConfigTable(QStringLiteral("ExamTime"), row);
        const std::unique_ptr<SqliteData> owned(row);
        return {result, row ? 1 : 0};
    }
    // A write rather than a read; its data row sets listsRows false because it hands nothing over.
    // It must still return -1 once ConfigTable is damaged.
    if (name == QLatin1String("InsertOrUpdateConfigTable")) {
        SqliteData row;
        row.text0 = QStringLiteral("2030-01-01");
        return {store()->InsertOrUpdateConfigTable(QStringLiteral("ExamTime"), &row), 0};
    }
    if (name == QLatin1String("examRecordList"))
        return listRead<SqliteData>([](QList<SqliteData *> &out) { return store()->examRecordList(out, 3); });
    if (name == QLatin1String("readExamRecord"))
        return textRead([](QString &report) {
            QString counts;
            return store()->readExamRecord(1600, report, counts);
        });
    if (name == QLatin1String("chapterName"))
        return textRead([](QString &text) { return store()->chapterName(text, 10600); });
    if (name == QLatin1String("questionText"))
        return textRead([](QString &text) { return store()->questionText(text, 20600); });
    if (name == QLatin1String("childChapters"))
        return chapterListRead(&SqliteClass::childChapters, 9999);
    // Only the top-level chapters are counted; the per-chapter sections are read but not checked.
    if (name == QLatin1String("chapterTree")) {
        QList<SqliteData> chapters;
        QList<QList<SqliteData>> sections;
        const int result = store()->chapterTree(chapters, sections);
        return {result, int(chapters.size())};
    }
    if (name == QLatin1String("childChaptersWithChoice"))
        return chapterListRead(&SqliteClass::childChaptersWithChoice, 9999);
    if (name == QLatin1String("childChaptersWithStats"))
        return chapterListRead(&SqliteClass::childChaptersWithStats, 9999);
    // This read delivers its rows through the sendQuickQuestionBycateId signal rather than through
    // a list, so a lambda collects them while the connection is open.
    if (name == QLatin1String("loadQuickBackChapters")) {
        QList<SqliteData *> emitted;
        const QMetaObject::Connection taken = QObject::connect(
            store(), &SqliteClass::sendQuickQuestionBycateId, [&emitted](SqliteData *row) { emitted << row; });
        const int result = store()->loadQuickBackChapters(9999);
        // Disconnected before returning, so a later emission cannot reach the local list once it
        // is gone.
        QObject::disconnect(taken);
        qDeleteAll(emitted);
        // qDeleteAll does not empty the list, so the size still gives the number of rows emitted.
        return {result, int(emitted.size())};
    }
    qFatal("no read %s", qPrintable(name));
    // Never reached after qFatal; it is there only so every path returns a value.
    return {};
}

} // namespace

class TestDamagedReads : public QObject
{
    Q_OBJECT

private slots:
    void damagedPageFailsTheRead_data();
    void damagedPageFailsTheRead();
};

// listsRows is false for reads that hand over nothing even when sound, so for them the sound run
// checks only the result.
void TestDamagedReads::damagedPageFailsTheRead_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("read");
    QTest::addColumn<bool>("listsRows"); // hands rows over when the page is sound

    const struct
    {
        const char *table;
        const char *read;
        bool listsRows;
    } rows[] = {
        {"examOutline", "examOutlineRows", true},
        {"tQueType", "loadQuestionTypes", false},
        {"tQueType", "questionTypesInBank", true},
        {"sysConfig", "readSysConfig", true},
        {"ConfigTable", "readConfigTable", true},
        {"ConfigTable", "InsertOrUpdateConfigTable", false},
        {"ConfigTable", "examRecordList", true},
        {"ConfigTable", "readExamRecord", true},
        {"tCate", "chapterName", true},
        {"tQue", "questionText", true},
        {"tCate", "childChapters", true},
        {"tCate", "chapterTree", true},
        {"tCate", "childChaptersWithChoice", true},
        {"tCate", "childChaptersWithStats", true},
        {"tCate", "loadQuickBackChapters", true},
    };
    for (const auto &row : rows)
        QTest::addRow("%s of %s", row.read, row.table) << row.table << row.read << row.listsRows;
}

void TestDamagedReads::damagedPageFailsTheRead()
{
    QFETCH(QString, table);
    QFETCH(QString, read);
    QFETCH(bool, listsRows);
    // A fresh bank for every data row, so damage from one row cannot carry over to the next.
    FixtureBank bank;
    bank.addSql(FixtureBank::pageFillingSql(table));
    QVERIFY2(bank.open(), qPrintable(bank.error()));

    // Sound, the read succeeds and reaches the rows on the last page.
    QCOMPARE(store()->openDatabase(bank.path(), phrase, 0), 2);
    const ReadOutcome sound = runRead(read);
    QVERIFY2(sound.result >= 0, qPrintable(store()->lastErrorText()));
    // Proves the sound read reaches the rows that the damage will later cover. Without this check,
    // a read that never touched the last pages would pass the damaged check for the wrong reason.
    QCOMPARE(sound.handedOver > 0, listsRows);
    store()->closeDatabase();

    // Damages the pages at the end of the table; the rows that pageFillingSql added are what place
    // rows on those pages.
    QVERIFY2(bank.damageLastPages(table), qPrintable(bank.error()));
    QCOMPARE(store()->openDatabase(bank.path(), phrase, 0), 2);
    const ReadOutcome damaged = runRead(read);
    QCOMPARE(damaged.result, -1);
    // Rows read before the damaged page must not be handed over; a partial list would look like a
    // complete, smaller result.
    QCOMPARE(damaged.handedOver, 0);
    // The text must carry the error marker and the engine's own "malformed" wording for a corrupt
    // page.
    const QString error = SqliteClass::threadLastErrorText();
    QVERIFY2(error.startsWith(QStringLiteral("[Error:]")) && error.contains(QStringLiteral("malformed")),
             qPrintable(error));
    store()->closeDatabase();
}

QTEST_GUILESS_MAIN(TestDamagedReads)
#include "tst_damagedreads.moc"
