#include "BankReader.h"
#include "FixtureBank.h"
#include "SalvageDamage.h"
#include "SqliteClass.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>
#include <QtTest>

// The salvage of a bank with the user's work, under damage of every kind a
// page can take, drawn from seeds:
// - every row whose leaf and overflow pages the damage did not write is
//   carried as the intact bank has it, whatever the pages above reach;
// - every row the engine itself reads as the intact bank has it, by a full
//   scan or by its rowid, is carried;
// - a row carried is the intact bank's row of its rowid (or, where a page
//   was written back as it was before, a row the damage put at risk as it
//   was then);
// - every row of the user's it lacks is counted, the count unknown only
//   where the damage wrote a page of a table without an index.
// Only rows the damage leaves the bank unable to tell from damaged ones
// are spared, as the damage tells them.
//
// VELMORA_SALVAGE_CASES=N runs N cases instead of the usual; with
// VELMORA_SALVAGE_CARRIED=FILE each case's carried rowids go to FILE, one
// line a table, to set beside another build's.

namespace {

const QStringList userTables{QStringLiteral("tQue"), QStringLiteral("ytQue"), QStringLiteral("ConfigTable"),
                             QStringLiteral("tQueLog")};
constexpr int usualCases = 300;

// A table's rows by rowid, each as its values read, NULL told from ''.
using Rows = QMap<qint64, QString>;
using BankRows = QMap<QString, Rows>;
using RowSets = QHash<QString, QSet<qint64>>;

// The user's work over the fixture's: questions answered, noted (some
// notes over overflow pages, one ending in thousands of zero characters)
// and marked, an answer log, exam records (some over overflow pages), and
// pages freed.
const QString userWorkSql = QStringLiteral(
    "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 150)"
    " INSERT INTO tQue (queId, cateListId, queText, answer, IsDel, ord, userStatus)"
    " SELECT 20000 + i, 9999, '题目' || i || replace(hex(zeroblob(8)), '0', '填'), 'A', '0', i, '0' FROM n;"
    "UPDATE tQue SET userStatus = '1', userAnswer = 'B', userFav = queId % 2,"
    " userTime = printf('2024-03-%02d 10:00:00', queId % 28 + 1) WHERE queId % 7 = 0;"
    "UPDATE tQue SET userNote = (WITH RECURSIVE k(j) AS (SELECT 1 UNION ALL SELECT j + 1 FROM k WHERE j < 300)"
    " SELECT group_concat(queId || '笔记' || j, '') FROM k) WHERE queId % 15 = 0;"
    "UPDATE tQue SET userNote = '结尾' || replace(hex(zeroblob(3500)), '00', char(0)) WHERE queId = 20014;"
    "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 150)"
    " INSERT INTO tQueLog (queId, type, userStatus, userAnswer, userTime, userNote)"
    " SELECT 20000 + i, '001', '1', 'A', printf('2024-01-01 08:%02d:%02d', i / 60, i % 60), hex(zeroblob(i % 30)) FROM n;"
    "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 40)"
    " INSERT INTO ConfigTable (Key, V1, V2, V3, V4, V5) SELECT 3000 + i, printf('2024-05-%02d 09:00:00', i % 28 + 1),"
    " '3', replace(hex(zeroblob(20 + i % 40)), '0', char(65 + i % 26)), '20,10,10', 3000 + i FROM n;"
    "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 4)"
    " INSERT INTO ConfigTable (Key, V1, V2, V3, V4, V5) SELECT 4000 + i, '2024-06-01 09:00:00', '3',"
    " (WITH RECURSIVE k(j) AS (SELECT 1 UNION ALL SELECT j + 1 FROM k WHERE j < 200 + 40 * i)"
    "  SELECT group_concat(i || '考试' || j, '') FROM k), '20,10,10', 4000 + i FROM n;"
    "CREATE TABLE scratch (t TEXT);"
    "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 40)"
    " INSERT INTO scratch SELECT hex(zeroblob(1000)) FROM n;"
    "DROP TABLE scratch;");

// What the user did after: answers changed, longer texts that move noted
// questions to other leaves, one more exam record saved (over pages taken
// from the free list), and answers logged until the log's last leaf
// split.
const QString laterWorkSql = QStringLiteral(
    "UPDATE tQue SET userStatus = '2', userAnswer = 'C', userNote = '后来的笔记' WHERE queId % 11 = 0;"
    "UPDATE tQue SET queText = queText || replace(hex(zeroblob(100)), '0', '改') WHERE queId BETWEEN 20040 AND 20050;"
    "INSERT INTO ConfigTable (Key, V1, V2, V3, V4, V5) VALUES ('5000', '2024-07-01 09:00:00', '3',"
    " (WITH RECURSIVE k(j) AS (SELECT 1 UNION ALL SELECT j + 1 FROM k WHERE j < 400)"
    "  SELECT group_concat('后来' || j, '') FROM k), '20,10,10', '5000');"
    "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 40)"
    " INSERT INTO tQueLog (queId, type, userStatus, userAnswer, userTime, userNote)"
    " SELECT 21000 + i, '001', '2', 'B', printf('2024-08-01 08:%02d:00', i), hex(zeroblob(i % 20)) FROM n;");

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

BankRows readRows(const BankReader &reader, const QStringList &tables)
{
    BankRows rows;
    for (const QString &table : tables)
        rows[table] = reader.rowsByRowid(table);
    return rows;
}

// Rowids as ranges, "1-5 7".
QString ranges(QList<qint64> rowids)
{
    std::sort(rowids.begin(), rowids.end());
    QStringList parts;
    for (int i = 0; i < rowids.size();) {
        int j = i;
        while (j + 1 < rowids.size() && rowids.at(j + 1) == rowids.at(j) + 1)
            ++j;
        parts << (i == j ? QString::number(rowids.at(i))
                         : QStringLiteral("%1-%2").arg(rowids.at(i)).arg(rowids.at(j)));
        i = j + 1;
    }
    return parts.join(QLatin1Char(' '));
}

} // namespace

class TestSalvageDamage : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void salvageKeepsWhatItCanTell_data();
    void salvageKeepsWhatItCanTell();

private:
    // Where a seed's salvage lacks, changes or leaves out rows: each
    // problem in a line.
    QStringList differing(const BankRows &salvaged, const SalvageDamage &damage) const;
    QStringList untouchedNotCarried(const BankRows &salvaged, const SalvageDamage &damage) const;
    QStringList uncounted(const BankRows &salvaged, int unread, const SalvageDamage &damage) const;
    BankRows notCarriedWhole(const BankRows &salvaged) const;
    QStringList notCarried(const BankRows &salvaged, const BankRows &engineRead, const RowSets &untold) const;
    void noteCarried(quint32 seed, const SalvageDamage &damage, const BankRows &salvaged, int unread) const;

    FixtureBank bank;
    QTemporaryDir dir;
    QByteArray intact;
    QStringList tables;
    BankRows intactRows;
    BankRows olderRows;
    SalvageDamage::Layout layout;
};

void TestSalvageDamage::initTestCase()
{
    bank.setPageSize(1024).addSql(userWorkSql);
    QVERIFY2(bank.open(), qPrintable(bank.error()));
    const QString older = dir.filePath(QStringLiteral("older.db"));
    QVERIFY(QFile::copy(bank.filePath(), older));
    QVERIFY2(bank.exec(laterWorkSql), qPrintable(bank.error()));
    intact = fileBytes(bank.filePath());
    {
        BankReader reader(bank.filePath());
        tables = reader.column(
            QStringLiteral("select name from sqlite_master where type = 'table' and name not like 'sqlite%'"));
        for (const QSqlRecord &index : reader.records(
                 QStringLiteral("select tbl_name, name from sqlite_master where type = 'index' and sql is not null")))
            layout.indexes[index.value(0).toString()] << index.value(1).toString();
        intactRows = readRows(reader, tables);
    }
    olderRows = readRows(BankReader(older), tables);
    layout.tables = userTables;
    for (const QString &table : userTables) {
        layout.rowids[table] = intactRows.value(table).keys();
        QVERIFY2(!layout.rowids.value(table).isEmpty(), qPrintable(table));
    }
    QVERIFY(intactRows.value(QStringLiteral("tQue")).value(20014).endsWith(QString(3500, QChar(0))));
    QVERIFY2(SalvageDamage::survey(bank, fileBytes(older), layout), qPrintable(bank.error()));
    // Every kind finds something to damage: a tree deeper than its root,
    // records over overflow pages, free pages, pages the later work wrote,
    // among them a leaf a noted question left and the log's parent of a
    // leaf that split.
    for (const QString &table : {QStringLiteral("tQue"), QStringLiteral("ConfigTable"), QStringLiteral("tQueLog")})
        QVERIFY2(!layout.interior.value(table).isEmpty(), qPrintable(table));
    QVERIFY(layout.longCells.size() > 4);
    QVERIFY(layout.freePages.size() > 4);
    QVERIFY(!layout.olderPages.isEmpty());
    QVERIFY(!layout.interior.value(QStringLiteral("tQueGroupStudy")).isEmpty());
    QVERIFY(!layout.balancedLeaves.isEmpty());
    const QList<int> logParents = layout.interior.value(QStringLiteral("tQueLog"));
    QVERIFY(std::any_of(layout.splitParents.cbegin(), layout.splitParents.cend(),
                        [&logParents](int page) { return logParents.contains(page); }));
}

void TestSalvageDamage::salvageKeepsWhatItCanTell_data()
{
    QTest::addColumn<quint32>("seed");
    bool set = false;
    const int cases = qEnvironmentVariableIntValue("VELMORA_SALVAGE_CASES", &set);
    for (quint32 seed = 0; seed < quint32(set && cases > 0 ? cases : usualCases); ++seed) {
        const QString kind = SalvageDamage::kindName(SalvageDamage::Kind(seed % SalvageDamage::KindCount));
        QTest::newRow(qPrintable(QStringLiteral("%1 %2").arg(seed).arg(kind))) << seed;
    }
}

void TestSalvageDamage::salvageKeepsWhatItCanTell()
{
    QFETCH(quint32, seed);
    QVERIFY(writeFile(bank.filePath(), intact));
    SalvageDamage damage(bank, layout, seed);
    QVERIFY2(damage.apply(), qPrintable(bank.error()));
    const QString target = dir.filePath(QStringLiteral("salvaged.db"));
    int unread = -2;
    QVERIFY2(SqliteClass::instance()->salvageDatabase(bank.filePath(), target, unread) == 0,
             qPrintable(damage.description() + QLatin1Char(' ') + SqliteClass::instance()->lastErrorText()));
    QCOMPARE(SqliteClass::instance()->checkBankFile(target), 0);
    const BankRows salvaged = readRows(BankReader(target), tables);
    // The rows the engine reads as the intact bank has them, of those the
    // salvage does not carry so.
    BankRows engineRead;
    {
        BankReader damaged(bank.filePath());
        engineRead = readRows(damaged, tables);
        const BankRows lacking = notCarriedWhole(salvaged);
        for (auto table = lacking.cbegin(); table != lacking.cend(); ++table) {
            for (auto row = table->cbegin(); row != table->cend(); ++row) {
                const QString line = damaged.rowLine(table.key(), row.key());
                if (!line.isEmpty())
                    engineRead[table.key()].insert(row.key(), line);
            }
        }
    }
    noteCarried(seed, damage, salvaged, unread);

    const QStringList problems = differing(salvaged, damage) + untouchedNotCarried(salvaged, damage)
                                 + uncounted(salvaged, unread, damage)
                                 + notCarried(salvaged, engineRead, damage.untold());
    QVERIFY2(problems.isEmpty(), qPrintable(damage.description() + QLatin1Char('\n') + problems.join('\n')));
}

// A carried row that is not the intact row of its rowid, nor (where a page
// was written back older) the older row of one the damage put at risk,
// nor one the damage may leave garbled.
QStringList TestSalvageDamage::differing(const BankRows &salvaged, const SalvageDamage &damage) const
{
    const RowSets risked = damage.atRisk();
    const RowSets garbled = damage.garbled();
    QStringList problems;
    for (auto table = salvaged.cbegin(); table != salvaged.cend(); ++table) {
        const Rows &whole = intactRows.value(table.key());
        for (auto row = table->cbegin(); row != table->cend(); ++row) {
            const bool held = whole.contains(row.key());
            const bool older = damage.stale() && (!held || risked.value(table.key()).contains(row.key()))
                               && olderRows.value(table.key()).value(row.key()) == *row;
            if (whole.value(row.key()) == *row || older || garbled.value(table.key()).contains(row.key()))
                continue;
            problems << QStringLiteral("%1 %2 carried as %3, intact %4")
                            .arg(table.key())
                            .arg(row.key())
                            .arg(row->left(80), whole.value(row.key(), QStringLiteral("(none)")).left(80));
        }
    }
    return problems;
}

// The rows whose pages the damage did not write that are not carried as
// the intact bank has them.
QStringList TestSalvageDamage::untouchedNotCarried(const BankRows &salvaged, const SalvageDamage &damage) const
{
    const RowSets risked = damage.atRisk();
    QStringList problems;
    for (const QString &table : userTables) {
        QList<qint64> missing;
        const Rows &whole = intactRows.value(table);
        for (auto row = whole.cbegin(); row != whole.cend(); ++row) {
            if (!risked.value(table).contains(row.key()) && salvaged.value(table).value(row.key()) != *row)
                missing << row.key();
        }
        if (!missing.isEmpty())
            problems << QStringLiteral("%1 rows on pages the damage did not write not carried whole: %2")
                            .arg(table, ranges(missing));
    }
    return problems;
}

// The user's rows the salvage lacks that its count does not tell. Only
// the rows of a table without an index can be lost uncounted, where the
// damage wrote a page of its tree or its records.
QStringList TestSalvageDamage::uncounted(const BankRows &salvaged, int unread, const SalvageDamage &damage) const
{
    int lacking = 0;
    for (const QString &table : userTables) {
        const Rows &carried = salvaged.value(table);
        for (auto row = intactRows.value(table).cbegin(); row != intactRows.value(table).cend(); ++row)
            lacking += !carried.contains(row.key());
    }
    bool unindexedWritten = false;
    for (const QString &table : userTables) {
        if (!layout.indexes.value(table).isEmpty())
            continue;
        QList<int> pages = layout.interior.value(table);
        for (const QList<int> &rowPages : layout.rowPages.value(table))
            pages << rowPages;
        unindexedWritten = unindexedWritten || std::any_of(pages.cbegin(), pages.cend(), [&damage](int page) {
                               return damage.touchedPages().contains(page);
                           });
    }
    if (unread == -1 ? unindexedWritten : unread >= lacking)
        return {};
    return {QStringLiteral("%1 of the user's rows lacking, unread %2").arg(lacking).arg(unread)};
}

// The intact rows the salvage does not carry as they are.
BankRows TestSalvageDamage::notCarriedWhole(const BankRows &salvaged) const
{
    BankRows rows;
    for (auto table = intactRows.cbegin(); table != intactRows.cend(); ++table) {
        for (auto row = table->cbegin(); row != table->cend(); ++row) {
            if (salvaged.value(table.key()).value(row.key()) != *row)
                rows[table.key()].insert(row.key(), *row);
        }
    }
    return rows;
}

// A row the engine reads as the intact bank has it that the salvage does
// not carry, unless the damage made it one the bank cannot tell.
QStringList TestSalvageDamage::notCarried(const BankRows &salvaged, const BankRows &engineRead,
                                          const RowSets &untold) const
{
    QStringList problems;
    for (auto table = engineRead.cbegin(); table != engineRead.cend(); ++table) {
        QList<qint64> missing;
        for (auto row = table->cbegin(); row != table->cend(); ++row) {
            if (intactRows.value(table.key()).value(row.key()) == *row && !salvaged.value(table.key()).contains(row.key())
                && !untold.value(table.key()).contains(row.key()))
                missing << row.key();
        }
        if (!missing.isEmpty())
            problems << QStringLiteral("%1 rows the engine reads whole not carried: %2").arg(table.key(), ranges(missing));
    }
    return problems;
}

// A case's carried rowids: per table, those carried as the intact bank has
// them, those carried otherwise, and those the damage put at risk.
void TestSalvageDamage::noteCarried(quint32 seed, const SalvageDamage &damage, const BankRows &salvaged,
                                    int unread) const
{
    const QString path = qEnvironmentVariable("VELMORA_SALVAGE_CARRIED");
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::Append | QIODevice::Text))
        return;
    QTextStream out(&file);
    out << seed << "\tunread\t" << unread << '\t' << damage.description() << '\n';
    const RowSets risked = damage.atRisk();
    for (const QString &table : tables) {
        QList<qint64> same;
        QList<qint64> other;
        for (auto row = salvaged.value(table).cbegin(); row != salvaged.value(table).cend(); ++row)
            (intactRows.value(table).value(row.key()) == *row ? same : other) << row.key();
        out << seed << '\t' << table << '\t' << ranges(same) << "\tdiffering\t" << ranges(other) << "\tat risk\t"
            << ranges(risked.value(table).values()) << '\n';
    }
}

QTEST_GUILESS_MAIN(TestSalvageDamage)
#include "tst_salvagedamage.moc"
