#include "BankSalvage.h"

#include "SqliteClass.h"

#include <QFile>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlRecord>

#include <algorithm>
#include <iterator>
#include <limits>

namespace {

// The fewest bytes a row takes on a page, its cell pointer included.
constexpr int smallestRowBytes = 4;

bool isEngineEntry(const QString &name)
{
    return name.startsWith(QLatin1String("sqlite_"));
}

// The rowid distance of b beyond a; both within one stretch, a <= b.
quint64 span(qint64 a, qint64 b)
{
    return quint64(b) - quint64(a);
}

qint64 plus(qint64 rowid, quint64 distance)
{
    return qint64(quint64(rowid) + distance);
}

qint64 minus(qint64 rowid, quint64 distance)
{
    return qint64(quint64(rowid) - distance);
}

} // namespace

BankSalvage::BankSalvage(SqliteClass &store, const QString &damagedFile, const QString &targetFile,
                         const QStringList &userTables)
    : store(store), damagedFile(damagedFile), targetFile(targetFile), userTables(userTables)
{
}

int BankSalvage::run()
{
    if (QFile::exists(targetFile) && !QFile::remove(targetFile)) {
        store.setLastError(QStringLiteral("删除[%1]失败.").arg(targetFile));
        return -1;
    }
    if (!store.openBank(damagedBank, damagedFile, true) || !store.openBank(targetBank, targetFile, false))
        return -1;
    // A damaged page decrypts to noise: its cells are checked before they are
    // read. One read transaction keeps the pages read so far for the next
    // statements.
    QSqlQuery(damagedBank.database()).exec(QStringLiteral("PRAGMA cell_size_check = ON"));
    QSqlQuery(damagedBank.database()).exec(QStringLiteral("BEGIN"));
    QSqlQuery pageSize(damagedBank.database());
    nearRowids = pageSize.exec(QStringLiteral("PRAGMA page_size")) && pageSize.next()
                     ? pageSize.value(0).toInt() / smallestRowBytes
                     : 0;
    QList<SchemaEntry> schema;
    if (readSchema(schema) < 0 || runOnTarget(QStringLiteral("BEGIN")) < 0)
        return -1;
    // The tables, their rows, then the indexes (and any trigger or view).
    QStringList tables;
    int result = 0;
    for (const SchemaEntry &entry : qAsConst(schema)) {
        if (entry.type == QLatin1String("table") && result == 0) {
            tables << entry.name;
            result = runOnTarget(entry.sql);
        }
    }
    for (int i = 0; i < tables.size() && result == 0; ++i) {
        emit store.sendCopyTable(tables.size(), i, QStringLiteral("读取数据表[%1]").arg(tables.at(i)));
        result = SqliteClass::stopRequested() ? -1 : copyTable(tables.at(i));
    }
    for (const SchemaEntry &entry : qAsConst(schema)) {
        if (entry.type != QLatin1String("table") && result == 0)
            result = runOnTarget(entry.sql);
    }
    queries.reset();
    if (result < 0) {
        QSqlQuery(targetBank.database()).exec(QStringLiteral("ROLLBACK"));
        return -1;
    }
    if (runOnTarget(QStringLiteral("COMMIT")) < 0)
        return -1;
    if (userDamage && userRowsRead == 0) {
        store.setLastError(QStringLiteral("[%1]中用户的数据都无法读取.").arg(damagedFile));
        return -1;
    }
    return 0;
}

int BankSalvage::readSchema(QList<SchemaEntry> &entries)
{
    const QString sql = QStringLiteral("select type, name, sql from sqlite_master where sql is not null order by rowid");
    QSqlQuery query(damagedBank.database());
    if (!store.runQuery(query, sql))
        return -1;
    while (query.next()) {
        const SchemaEntry entry{query.value(0).toString(), query.value(1).toString(), query.value(2).toString()};
        if (!isEngineEntry(entry.name))
            entries << entry;
    }
    return store.rowsComplete(query, sql) ? 0 : -1;
}

int BankSalvage::runOnTarget(const QString &sql)
{
    QSqlQuery query(targetBank.database());
    return store.runQuery(query, sql) ? 0 : -1;
}

int BankSalvage::copyTable(const QString &table)
{
    if (!prepareReads(table))
        return -1;
    userTable = userTables.contains(table);
    // Rowids count up from 1: the search of a table whose first and last
    // pages are both damaged starts there.
    QList<Stretch> open;
    bool damaged = false;
    for (const Stretch &stretch : {Stretch{std::numeric_limits<qint64>::min(), 0},
                                   Stretch{1, std::numeric_limits<qint64>::max()}}) {
        if (!narrowToDamage(stretch, damaged, open))
            return -1;
    }
    // The bank's own rows come from the new bank anyway.
    if (!damaged || !userTable)
        return 0;
    userDamage = true;
    if (!search(open))
        return -1;
    QList<qint64> rowids;
    if (indexedRowids(table, rowids))
        return readListed(table, rowids) ? 0 : -1;
    uncounted = true;
    return 0;
}

bool BankSalvage::prepareReads(const QString &table)
{
    QSqlQuery columns(damagedBank.database());
    if (!store.runQuery(columns, QStringLiteral("PRAGMA table_info(%1)").arg(quoted(table))))
        return false;
    // The rowid goes too: the rows keep their order and their keys.
    QStringList names{QStringLiteral("rowid")};
    while (columns.next())
        names << quoted(columns.value(1).toString());
    QString markers = QStringLiteral("?,").repeated(names.size());
    markers.chop(1);
    // A row met twice is kept once.
    const QString insertSql = QStringLiteral("insert or ignore into %1(%2) values(%3)")
                                  .arg(quoted(table), names.join(QLatin1Char(',')), markers);
    queries = std::make_unique<TableQueries>(damagedBank.database(), targetBank.database());
    if (!queries->insert.prepare(insertSql)) {
        store.setLastError(QStringLiteral("%1:%2").arg(insertSql, queries->insert.lastError().text()));
        return false;
    }
    const QString range = QStringLiteral("select rowid, * from %1 where rowid %2 ? order by rowid %3");
    for (QSqlQuery *query : {&queries->ascending, &queries->descending, &queries->single})
        query->setForwardOnly(true);
    // A table that cannot even be queried gives no rows.
    queries->ascending.prepare(range.arg(quoted(table), QStringLiteral(">="), QStringLiteral("asc")));
    queries->descending.prepare(range.arg(quoted(table), QStringLiteral("<="), QStringLiteral("desc")));
    queries->single.prepare(QStringLiteral("select rowid, * from %1 where rowid = ?").arg(quoted(table)));
    return true;
}

// Reads the stretch from both ends until each meets a page it cannot read;
// what lies between goes on the list. damaged is set when a read met
// damage. False when a row cannot be written.
bool BankSalvage::narrowToDamage(Stretch stretch, bool &damaged, QList<Stretch> &open)
{
    Scan forward;
    if (!scan(stretch, true, forward))
        return false;
    if (forward.complete)
        return true;
    damaged = true;
    if (forward.any)
        stretch.first = forward.reached + 1;
    Scan backward;
    if (!scan(stretch, false, backward))
        return false;
    if (backward.complete)
        return true;
    if (backward.any)
        stretch.last = backward.reached - 1;
    open << stretch;
    return true;
}

// Every stretch searched until what it holds is read or none of its rowids
// is left to try. Each stretch searched either ends or gives rows read
// there, outside the stretches it leaves, so the search ends.
bool BankSalvage::search(QList<Stretch> &open)
{
    while (!open.isEmpty()) {
        if (SqliteClass::stopRequested() || !searchStretch(open.takeLast(), open))
            return false;
    }
    return true;
}

bool BankSalvage::searchStretch(Stretch stretch, QList<Stretch> &open)
{
    // Next to the rows read, rowid by rowid from both ends: among dense
    // rowids each row of a damaged page is tried, and the first row past it
    // is found.
    int lowMisses = 0;
    int highMisses = 0;
    while (stretch.first <= stretch.last && (lowMisses < nearRowids || highMisses < nearRowids)) {
        for (const bool ascending : {true, false}) {
            int &misses = ascending ? lowMisses : highMisses;
            if (misses >= nearRowids || stretch.first > stretch.last)
                continue;
            Scan read;
            if (!scan(stretch, ascending, read))
                return false;
            if (read.complete)
                return true;
            if (read.any)
                misses = 0;
            else if (stretch.first == stretch.last)
                return true;
            else
                ++misses;
            if (ascending)
                stretch.first = (read.any ? read.reached : stretch.first) + 1;
            else
                stretch.last = (read.any ? read.reached : stretch.last) - 1;
        }
    }
    // Farther off, rows are looked for at doubling distances from both ends.
    if (stretch.first > stretch.last)
        return true;
    const quint64 width = span(stretch.first, stretch.last);
    for (int bit = 0; bit < 64 && quint64(1) << bit <= width / 2; ++bit) {
        const quint64 distance = quint64(1) << bit;
        for (const qint64 rowid : {plus(stretch.first, distance), minus(stretch.last, distance)}) {
            bool found = false;
            if (!readAround(rowid, stretch, open, found))
                return false;
            if (found)
                return true;
        }
    }
    return true;
}

// Reads on both ways from the rowid; when it finds rows, the parts of the
// stretch left unread go back on the list.
bool BankSalvage::readAround(qint64 rowid, const Stretch &stretch, QList<Stretch> &open, bool &found)
{
    Scan up;
    Scan down;
    if (!scan({rowid, stretch.last}, true, up))
        return false;
    if (rowid > stretch.first && !scan({stretch.first, rowid - 1}, false, down))
        return false;
    found = up.any || down.any;
    if (!found)
        return true;
    if (rowid > stretch.first && !down.complete)
        open << Stretch{stretch.first, down.any ? down.reached - 1 : rowid - 1};
    if (!up.complete)
        open << Stretch{up.any ? up.reached + 1 : rowid + 1, stretch.last};
    return true;
}

// Reads the stretch in rowid order from one end until a read fails. A page
// reached twice gives rows again or out of order: the read ends there as at
// damage. The far end is not left to the engine, which would take such a row
// for the end. False when a row cannot be written.
bool BankSalvage::scan(const Stretch &stretch, bool ascending, Scan &result)
{
    QSqlQuery &query = ascending ? queries->ascending : queries->descending;
    query.bindValue(0, ascending ? stretch.first : stretch.last);
    if (!query.exec())
        return true;
    const qint64 end = ascending ? stretch.last : stretch.first;
    result.complete = true;
    while (query.next()) {
        if (!insertRow(query))
            return false;
        const qint64 rowid = query.value(0).toLongLong();
        if (result.any && (ascending ? rowid <= result.reached : rowid >= result.reached)) {
            result.complete = false;
            break;
        }
        if (ascending ? rowid > end : rowid < end)
            break;
        result.any = true;
        result.reached = rowid;
        if (rowid == end)
            break;
    }
    result.complete = result.complete && !query.lastError().isValid();
    query.finish();
    return true;
}

// Reads the listed rows that the search did not give one by one; each that
// is still missing is counted.
bool BankSalvage::readListed(const QString &table, const QList<qint64> &rowids)
{
    QList<qint64> taken;
    QSqlQuery copied(targetBank.database());
    copied.setForwardOnly(true);
    const QString sql = QStringLiteral("select rowid from %1 order by rowid").arg(quoted(table));
    if (!store.runQuery(copied, sql))
        return false;
    while (copied.next())
        taken << copied.value(0).toLongLong();
    if (!store.rowsComplete(copied, sql))
        return false;
    QList<qint64> missing;
    std::set_difference(rowids.cbegin(), rowids.cend(), taken.cbegin(), taken.cend(), std::back_inserter(missing));
    QSqlQuery &single = queries->single;
    for (const qint64 rowid : qAsConst(missing)) {
        single.bindValue(0, rowid);
        bool inserted = false;
        if (single.exec() && single.next()) {
            const int before = userRowsRead;
            if (!insertRow(single))
                return false;
            inserted = userRowsRead > before;
        }
        single.finish();
        unread += !inserted;
    }
    return true;
}

// Every rowid of the table as one of its indexes (not a partial one) lists
// them, read from the index alone; false when no index can be read whole.
bool BankSalvage::indexedRowids(const QString &table, QList<qint64> &rowids)
{
    QSqlQuery indexes(damagedBank.database());
    if (!indexes.exec(QStringLiteral("PRAGMA index_list(%1)").arg(quoted(table))))
        return false;
    QStringList whole;
    while (indexes.next()) {
        if (indexes.value(4).toInt() == 0)
            whole << indexes.value(1).toString();
    }
    for (const QString &index : qAsConst(whole)) {
        QSqlQuery query(damagedBank.database());
        query.setForwardOnly(true);
        rowids.clear();
        if (!query.exec(QStringLiteral("select rowid from %1 indexed by %2").arg(quoted(table), quoted(index))))
            continue;
        while (query.next())
            rowids << query.value(0).toLongLong();
        if (!query.lastError().isValid()) {
            std::sort(rowids.begin(), rowids.end());
            rowids.erase(std::unique(rowids.begin(), rowids.end()), rowids.end());
            return true;
        }
    }
    rowids.clear();
    return false;
}

bool BankSalvage::insertRow(const QSqlQuery &query)
{
    QSqlQuery &insert = queries->insert;
    const int count = query.record().count();
    for (int i = 0; i < count; ++i)
        insert.bindValue(i, query.value(i));
    if (!insert.exec()) {
        store.setLastError(QStringLiteral("%1:%2").arg(insert.lastQuery(), insert.lastError().text()));
        return false;
    }
    userRowsRead += userTable && insert.numRowsAffected() > 0;
    return true;
}

QString BankSalvage::quoted(const QString &name) const
{
    return damagedBank.database().driver()->escapeIdentifier(name, QSqlDriver::TableName);
}
