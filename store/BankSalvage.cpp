#include "BankSalvage.h"

#include "SqliteClass.h"

#include <QFile>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <algorithm>
#include <limits>

namespace {

// Halvings of the damaged stretches of a table without a whole index: enough
// to try each rowid of a stretch about a thousand rowids wide (a dozen pages
// of answer log), few enough to end in a moment where they lie far apart.
constexpr int salvageProbes = 1 << 11;

bool isEngineEntry(const QString &name)
{
    return name.startsWith(QLatin1String("sqlite_"));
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
    QSqlQuery columns(damagedBank.database());
    if (!store.runQuery(columns, QStringLiteral("PRAGMA table_info(%1)").arg(quoted(table))))
        return -1;
    // The rowid goes too: the rows keep their order and their keys.
    QStringList names{QStringLiteral("rowid")};
    while (columns.next())
        names << quoted(columns.value(1).toString());
    QString markers = QStringLiteral("?,").repeated(names.size());
    markers.chop(1);
    insertSql = QStringLiteral("insert into %1(%2) values(%3)")
                    .arg(quoted(table), names.join(QLatin1Char(',')), markers);
    userTable = userTables.contains(table);
    tableRowsRead = 0;

    QList<qint64> rowids;
    bool listed = false;
    bool looked = false;
    int probes = salvageProbes;
    QList<Stretch> open{{std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::max()}};
    while (!open.isEmpty()) {
        Stretch stretch = open.takeLast();
        const int damaged = narrowToDamage(table, stretch);
        if (damaged <= 0) {
            if (damaged < 0)
                return -1;
            continue;
        }
        userDamage = userDamage || userTable;
        if (!looked) {
            listed = indexedRowids(table, rowids);
            looked = true;
        }
        if (listed) {
            if (!readListed(table, stretch, rowids))
                return -1;
            continue;
        }
        // The bank's own rows come from the new bank anyway, and a table
        // none of whose rows can be reached is taken as unreadable.
        uncounted = uncounted || userTable;
        if (userTable && tableRowsRead > 0 && probes-- > 0)
            halve(table, stretch, open);
    }
    return 0;
}

// Reads the stretch from both ends until each meets a page it cannot read:
// 0 all of it read, 1 with the stretch narrowed to what lies between, -1
// when a row cannot be written.
int BankSalvage::narrowToDamage(const QString &table, Stretch &stretch)
{
    Scan forward;
    if (!scan(table, stretch, true, forward))
        return -1;
    if (forward.complete || (forward.any && forward.last == stretch.last))
        return 0;
    if (forward.any)
        stretch.first = forward.last + 1;
    Scan backward;
    if (!scan(table, stretch, false, backward))
        return -1;
    if (backward.complete || (backward.any && backward.last == stretch.first))
        return 0;
    if (backward.any)
        stretch.last = backward.last - 1;
    return 1;
}

bool BankSalvage::scan(const QString &table, const Stretch &stretch, bool ascending, Scan &result)
{
    QSqlQuery query(damagedBank.database());
    query.setForwardOnly(true);
    if (!query.prepare(QStringLiteral("select rowid, * from %1 where rowid between ? and ? order by rowid %2")
                           .arg(quoted(table), ascending ? QStringLiteral("asc") : QStringLiteral("desc"))))
        return true;
    query.addBindValue(stretch.first);
    query.addBindValue(stretch.last);
    if (!query.exec())
        return true;
    while (query.next()) {
        if (!insertRow(query))
            return false;
        result.any = true;
        result.last = query.value(0).toLongLong();
    }
    result.complete = !query.lastError().isValid();
    return true;
}

// Reads the listed rows of the stretch one by one; each that cannot be read
// is counted.
bool BankSalvage::readListed(const QString &table, const Stretch &stretch, const QList<qint64> &rowids)
{
    QSqlQuery query(damagedBank.database());
    query.setForwardOnly(true);
    const bool prepared = query.prepare(QStringLiteral("select rowid, * from %1 where rowid = ?").arg(quoted(table)));
    for (auto rowid = std::lower_bound(rowids.cbegin(), rowids.cend(), stretch.first);
         rowid != rowids.cend() && *rowid <= stretch.last; ++rowid) {
        query.bindValue(0, *rowid);
        const bool ran = prepared && query.exec();
        if (ran && query.next()) {
            if (!insertRow(query))
                return false;
        } else if (userTable && (!ran || query.lastError().isValid())) {
            ++unread;
        }
    }
    return true;
}

// Looks for a readable row in the second half of the stretch: the parts
// left unread go back on the list.
void BankSalvage::halve(const QString &table, const Stretch &stretch, QList<Stretch> &open)
{
    const qint64 middle = stretch.first + qint64((quint64(stretch.last) - quint64(stretch.first)) / 2);
    QSqlQuery query(damagedBank.database());
    query.setForwardOnly(true);
    bool failed = true;
    if (query.prepare(QStringLiteral("select rowid from %1 where rowid between ? and ? order by rowid limit 1")
                          .arg(quoted(table)))) {
        query.addBindValue(middle);
        query.addBindValue(stretch.last);
        if (query.exec() && query.next()) {
            const qint64 found = query.value(0).toLongLong();
            open << Stretch{found, stretch.last};
            if (found > stretch.first)
                open << Stretch{stretch.first, found - 1};
            return;
        }
        failed = query.lastError().isValid();
    }
    if (middle > stretch.first)
        open << Stretch{stretch.first, middle - 1};
    if (failed && middle < stretch.last)
        open << Stretch{middle + 1, stretch.last};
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
            return true;
        }
    }
    rowids.clear();
    return false;
}

bool BankSalvage::insertRow(QSqlQuery &query)
{
    QVariantList values;
    const int count = query.record().count();
    for (int i = 0; i < count; ++i)
        values << query.value(i);
    QSqlQuery insert(targetBank.database());
    if (!store.runQuery(insert, insertSql, values))
        return false;
    ++tableRowsRead;
    userRowsRead += userTable;
    return true;
}

QString BankSalvage::quoted(const QString &name) const
{
    return damagedBank.database().driver()->escapeIdentifier(name, QSqlDriver::TableName);
}
