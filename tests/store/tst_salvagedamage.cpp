#include "BankReader.h"
#include "FixtureBank.h"
#include "SalvageDamage.h"
#include "SqliteClass.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>
#include <QtTest>

// The salvage of a bank with the user's work, under damage of every kind a
// page can take, drawn from seeds: no row it carries differs from the
// intact bank's row of its rowid (or, where a page was written back as it
// was before, from that older row); every row of the user's it lacks is
// counted, the count unknown only where a whole leaf could not be read;
// and every row the engine itself reads as the intact bank has it, by a
// full scan or by its rowid, is carried.
//
// VELMORA_SALVAGE_CASES=N runs N cases instead of the usual; with
// VELMORA_SALVAGE_CARRIED=FILE each case's carried rowids go to FILE, one
// line a table, to set beside another build's.

namespace {

const QStringList userTables{QStringLiteral("tQue"), QStringLiteral("ytQue"), QStringLiteral("ConfigTable"),
                             QStringLiteral("tQueLog")};
constexpr int usualCases = 200;

// A table's rows by rowid, each as its values read, NULL told from ''.
using Rows = QMap<qint64, QString>;
using BankRows = QMap<QString, Rows>;

// The user's work over the fixture's: questions answered, noted (some
// notes over overflow pages) and marked, an answer log, exam records (some
// over overflow pages), and pages freed.
const QString userWorkSql = QStringLiteral(
    "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 150)"
    " INSERT INTO tQue (queId, cateListId, queText, answer, IsDel, ord, userStatus)"
    " SELECT 20000 + i, 9999, '题目' || i || replace(hex(zeroblob(8)), '0', '填'), 'A', '0', i, '0' FROM n;"
    "UPDATE tQue SET userStatus = '1', userAnswer = 'B', userFav = queId % 2,"
    " userTime = printf('2024-03-%02d 10:00:00', queId % 28 + 1) WHERE queId % 7 = 0;"
    "UPDATE tQue SET userNote = (WITH RECURSIVE k(j) AS (SELECT 1 UNION ALL SELECT j + 1 FROM k WHERE j < 300)"
    " SELECT group_concat(queId || '笔记' || j, '') FROM k) WHERE queId % 15 = 0;"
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

// What the user did after: answers changed and one more exam record saved
// (over pages taken from the free list).
const QString laterWorkSql = QStringLiteral(
    "UPDATE tQue SET userStatus = '2', userAnswer = 'C', userNote = '后来的笔记' WHERE queId % 11 = 0;"
    "INSERT INTO ConfigTable (Key, V1, V2, V3, V4, V5) VALUES ('5000', '2024-07-01 09:00:00', '3',"
    " (WITH RECURSIVE k(j) AS (SELECT 1 UNION ALL SELECT j + 1 FROM k WHERE j < 400)"
    "  SELECT group_concat('后来' || j, '') FROM k), '20,10,10', '5000');");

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
QString ranges(const QList<qint64> &rowids)
{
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
    QStringList differing(const BankRows &salvaged, bool stale) const;
    QStringList uncounted(const BankRows &salvaged, int unread, SalvageDamage::Kind kind) const;
    BankRows notCarriedWhole(const BankRows &salvaged) const;
    QStringList notCarried(const BankRows &salvaged, const BankRows &engineRead,
                           const QHash<QString, QList<qint64>> &untellable) const;
    void noteCarried(quint32 seed, const QString &damage, const BankRows &salvaged, int unread) const;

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
    QVERIFY2(SalvageDamage::survey(bank, fileBytes(older), layout), qPrintable(bank.error()));
    // Every kind finds something to damage: a tree deeper than its root,
    // records over overflow pages, free pages and pages the later work
    // wrote.
    for (const QString &table : {QStringLiteral("tQue"), QStringLiteral("ConfigTable"), QStringLiteral("tQueLog")})
        QVERIFY2(!layout.interior.value(table).isEmpty(), qPrintable(table));
    QVERIFY(layout.longCells.size() > 4);
    QVERIFY(layout.freePages.size() > 4);
    QVERIFY(!layout.olderPages.isEmpty());
    QVERIFY(!layout.interior.value(QStringLiteral("tQueGroupStudy")).isEmpty());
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
    noteCarried(seed, damage.description(), salvaged, unread);

    const QStringList problems = differing(salvaged, damage.kind() == SalvageDamage::StaleCopy)
                                 + uncounted(salvaged, unread, damage.kind())
                                 + notCarried(salvaged, engineRead, damage.untellable());
    QVERIFY2(problems.isEmpty(), qPrintable(damage.description() + QLatin1Char('\n') + problems.join('\n')));
}

// A carried row that is not the intact row of its rowid, nor (where a page
// was written back older) the older row.
QStringList TestSalvageDamage::differing(const BankRows &salvaged, bool stale) const
{
    QStringList problems;
    for (auto table = salvaged.cbegin(); table != salvaged.cend(); ++table) {
        for (auto row = table->cbegin(); row != table->cend(); ++row) {
            const Rows &whole = intactRows.value(table.key());
            if (whole.value(row.key(), QStringLiteral("(none)")) == *row
                || (stale && olderRows.value(table.key()).value(row.key()) == *row))
                continue;
            problems << QStringLiteral("%1 %2 carried as %3, intact %4")
                            .arg(table.key())
                            .arg(row.key())
                            .arg(row->left(80), whole.value(row.key(), QStringLiteral("(none)")).left(80));
        }
    }
    return problems;
}

// The user's rows the salvage lacks that its count does not tell. Only a
// garbled page, a child pointer or key that leads a tree astray, or a
// page written back older can cost a whole leaf of which nothing tells
// how many rows it held.
QStringList TestSalvageDamage::uncounted(const BankRows &salvaged, int unread, SalvageDamage::Kind kind) const
{
    int lacking = 0;
    for (const QString &table : userTables) {
        const Rows &carried = salvaged.value(table);
        for (auto row = intactRows.value(table).cbegin(); row != intactRows.value(table).cend(); ++row)
            lacking += !carried.contains(row.key());
    }
    const bool leafLost = kind == SalvageDamage::Noise || kind == SalvageDamage::ChildPointer
                          || kind == SalvageDamage::InteriorKey || kind == SalvageDamage::StaleCopy;
    if (unread == -1 ? leafLost : unread >= lacking)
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
                                          const QHash<QString, QList<qint64>> &untellable) const
{
    QStringList problems;
    for (auto table = engineRead.cbegin(); table != engineRead.cend(); ++table) {
        QList<qint64> missing;
        for (auto row = table->cbegin(); row != table->cend(); ++row) {
            if (intactRows.value(table.key()).value(row.key()) == *row && !salvaged.value(table.key()).contains(row.key())
                && !untellable.value(table.key()).contains(row.key()))
                missing << row.key();
        }
        if (!missing.isEmpty())
            problems << QStringLiteral("%1 rows the engine reads whole not carried: %2").arg(table.key(), ranges(missing));
    }
    return problems;
}

void TestSalvageDamage::noteCarried(quint32 seed, const QString &damage, const BankRows &salvaged,
                                    int unread) const
{
    const QString path = qEnvironmentVariable("VELMORA_SALVAGE_CARRIED");
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::Append | QIODevice::Text))
        return;
    QTextStream out(&file);
    out << seed << "\tunread\t" << unread << '\t' << damage << '\n';
    for (const QString &table : tables) {
        QList<qint64> same;
        QList<qint64> other;
        for (auto row = salvaged.value(table).cbegin(); row != salvaged.value(table).cend(); ++row)
            (intactRows.value(table).value(row.key()) == *row ? same : other) << row.key();
        out << seed << '\t' << table << '\t' << ranges(same) << "\tdiffering\t" << ranges(other) << '\n';
    }
}

QTEST_GUILESS_MAIN(TestSalvageDamage)
#include "tst_salvagedamage.moc"
