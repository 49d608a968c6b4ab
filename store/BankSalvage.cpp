#include "BankSalvage.h"

#include "SqliteClass.h"

#include <QDebug>
#include <QFile>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlRecord>

#include <algorithm>
#include <iterator>

namespace {

bool isEngineEntry(const QString &name)
{
    return name.startsWith(QLatin1String("sqlite_"));
}

// The schema's own table: type, name, tbl_name, rootpage and sql.
const BankSalvageMap::Table schemaTable{1, 5, -1};

quint32 rootPage(const QVariant &value)
{
    return quint32(qBound<qint64>(0, value.toLongLong(), UINT32_MAX));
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
    // A damaged page decrypts to noise: the engine checks its cells before
    // it reads them. One read transaction keeps the file as it is while its
    // pages are read.
    QSqlQuery(damagedBank.database()).exec(QStringLiteral("PRAGMA cell_size_check = ON"));
    QSqlQuery(damagedBank.database()).exec(QStringLiteral("BEGIN"));
    if (!pages.open(damagedFile)) {
        store.setLastError(QStringLiteral("读取[%1]的数据页失败.").arg(damagedFile));
        return -1;
    }
    QList<SchemaEntry> schema;
    if (readSchema(schema) < 0 || runOnTarget(QStringLiteral("BEGIN")) < 0)
        return -1;
    // The tables, their rows, then the indexes (and any trigger or view).
    int result = 0;
    for (const SchemaEntry &entry : qAsConst(schema)) {
        if (entry.type == QLatin1String("table") && !isEngineEntry(entry.name) && result == 0)
            result = createEntry(entry);
    }
    QList<TableShape> tables;
    if (result == 0 && !mapPages(schema, tables))
        result = -1;
    for (int i = 0; i < tables.size() && result == 0; ++i) {
        emit store.sendCopyTable(tables.size(), i, QStringLiteral("读取数据表[%1]").arg(tables.at(i).name));
        result = SqliteClass::stopRequested() ? -1 : copyTable(tables.at(i));
    }
    for (const SchemaEntry &entry : qAsConst(schema)) {
        if (entry.type != QLatin1String("table") && !isEngineEntry(entry.name) && result == 0)
            result = createEntry(entry);
    }
    inserts.clear();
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

// The schema's entries with the roots of their trees, as the engine reads
// them, or else from the schema's own pages.
int BankSalvage::readSchema(QList<SchemaEntry> &entries)
{
    const QString sql = QStringLiteral(
        "select type, name, rootpage, sql from sqlite_master where sql is not null order by rowid");
    QSqlQuery query(damagedBank.database());
    if (store.runQuery(query, sql)) {
        while (query.next())
            entries << SchemaEntry{query.value(0).toString(), query.value(1).toString(), rootPage(query.value(2)),
                                   query.value(3).toString()};
        if (store.rowsComplete(query, sql))
            return 0;
    }
    // The engine reads no table of a bank whose schema it cannot read
    // whole: a damaged page of it, or a damaged field of the file's header.
    qWarning().noquote() << QStringLiteral("[%1]的表结构从数据页读取.").arg(damagedFile);
    entries.clear();
    schemaFromPages = true;
    map.build({schemaTable});
    int broken = 0;
    for (const BankSalvageMap::Leaf &leaf : map.leaves(0)) {
        BankSalvagePages::TablePage page;
        if (pages.tablePage(leaf.page, page))
            readSchemaLeaf(page, leaf.span, entries, broken);
        else
            ++broken;
    }
    // A table of the user's may have been on what could not be read.
    if (!map.treeWhole(0) || broken > 0) {
        userDamage = true;
        uncounted = true;
    }
    return entries.isEmpty() ? -1 : 0;
}

// The schema's entries on one of its leaves; broken counts the cells that
// are none.
void BankSalvage::readSchemaLeaf(const BankSalvagePages::TablePage &page, BankSalvageMap::Span span,
                                 QList<SchemaEntry> &entries, int &broken)
{
    static const QStringList types{QStringLiteral("table"), QStringLiteral("index"), QStringLiteral("view"),
                                   QStringLiteral("trigger")};
    const QVector<BankSalvageMap::RowCell> rows = map.rowCells(0, page, span);
    broken += page.brokenCells + page.cells.size() - rows.size();
    QVariantList values;
    for (const BankSalvageMap::RowCell &row : rows) {
        const BankSalvagePages::Cell &cell = page.cells.at(row.cell);
        const bool read = row.inOrder && pages.row(page, cell, values) && values.size() == schemaTable.columns;
        // A leaf of another table taken for one of the schema's has other rows.
        if (read && types.contains(values.at(0).toString())
            && values.at(4).toString().startsWith(QLatin1String("CREATE "), Qt::CaseInsensitive))
            entries << SchemaEntry{values.at(0).toString(), values.at(1).toString(), rootPage(values.at(3)),
                                   values.at(4).toString()};
        else
            ++broken;
    }
}

// An entry's create statement on the new file. One read from the schema's
// pages may be damaged: that entry is left out, and a table's rows with it.
int BankSalvage::createEntry(const SchemaEntry &entry)
{
    if (!schemaFromPages)
        return runOnTarget(entry.sql);
    QSqlQuery query(targetBank.database());
    if (!query.exec(entry.sql)) {
        qWarning().noquote() << QStringLiteral("表结构无法读取:%1").arg(entry.sql);
        uncounted = uncounted || entry.type == QLatin1String("table");
    }
    return 0;
}

// Reads the file's pages and tells which leaves hold whose rows; tables
// gets every table to copy, the engine's own left out.
bool BankSalvage::mapPages(const QList<SchemaEntry> &schema, QList<TableShape> &tables)
{
    // Every tree is walked, the schema's and the engine's own too, so that
    // none of their pages is taken for another table's.
    QVector<BankSalvageMap::Table> trees{schemaTable};
    for (const SchemaEntry &entry : schema) {
        // A virtual table keeps no pages of its own.
        if (entry.type != QLatin1String("table") || entry.root == 0)
            continue;
        TableShape table{entry.name, {}, -1, trees.size()};
        if (!readShape(table))
            return false;
        // A table left out of the new file.
        if (table.columns.isEmpty())
            continue;
        trees << BankSalvageMap::Table{entry.root, table.columns.size(), table.rowidColumn};
        if (!isEngineEntry(entry.name))
            tables << table;
    }
    map.build(trees);
    return true;
}

// The table's columns, and the one that is its rowid: a primary key of
// its own declared INTEGER, which the engine keeps empty in the record.
bool BankSalvage::readShape(TableShape &table)
{
    // The new file has the same tables, made of the same statements.
    QSqlQuery columns(schemaFromPages ? targetBank.database() : damagedBank.database());
    if (!store.runQuery(columns, QStringLiteral("PRAGMA table_info(%1)").arg(quoted(table.name))))
        return false;
    int keys = 0;
    int integerKey = -1;
    while (columns.next()) {
        table.columns << columns.value(1).toString();
        if (columns.value(5).toInt() > 0) {
            ++keys;
            if (columns.value(2).toString().compare(QLatin1String("INTEGER"), Qt::CaseInsensitive) == 0)
                integerKey = table.columns.size() - 1;
        }
    }
    table.rowidColumn = keys == 1 ? integerKey : -1;
    return true;
}

int BankSalvage::runOnTarget(const QString &sql)
{
    QSqlQuery query(targetBank.database());
    return store.runQuery(query, sql) ? 0 : -1;
}

int BankSalvage::copyTable(const TableShape &table)
{
    inserts.clear();
    brokenRowids.clear();
    userTable = userTables.contains(table.name);
    // The rowids the table's indexes that can be read whole list.
    QList<qint64> listed;
    const bool indexed = indexedRowids(table.name, listed);
    const QVector<BankSalvageMap::Leaf> &leaves = map.leaves(table.tree);
    QVector<Claim> claims;
    int brokenRows = 0;
    int lostLeaves = 0;
    for (int i = 0; i < leaves.size(); ++i) {
        if (SqliteClass::stopRequested())
            return -1;
        gatherClaims(table, leaves.at(i), i, claims, brokenRows, lostLeaves);
    }
    const QVector<Claim> rows = chooseRows(table, claims, indexed ? &listed : nullptr, brokenRows);
    if (!copyRows(table, rows, brokenRows))
        return -1;
    // The bank's own rows come from the new bank anyway. A leaf that holds
    // together may still have lost a cell from its count: the index tells.
    if ((map.treeWhole(table.tree) && brokenRows == 0 && lostLeaves == 0 && !indexed) || !userTable)
        return 0;
    if (indexed) {
        // The engine finds a rowid on any leaf of the table's tree, also
        // on one that does not give the table's rows.
        BankSalvagePages::TablePage page;
        for (const quint32 leaf : map.leavesNotTaken(table.tree)) {
            if (pages.tablePage(leaf, page))
                keepFromEngine(page, {});
        }
        const int before = unread;
        if (!readListed(table, listed))
            return -1;
        userDamage = userDamage || unread > before || !map.treeWhole(table.tree);
        return 0;
    }
    userDamage = true;
    // Each broken cell of a leaf is one row; a place of the tree that was
    // not read leaves the loss unknown.
    unread += brokenRows;
    uncounted = uncounted || lostLeaves > 0 || !map.gapsFilled(table.tree);
    return 0;
}

// The cells of one of the table's leaves that have its rows' shape, each
// the claim of a row to its rowid; brokenRows counts its other cells,
// lostLeaves the leaf when it cannot be read again.
void BankSalvage::gatherClaims(const TableShape &table, const BankSalvageMap::Leaf &leaf, int leafIndex,
                               QVector<Claim> &claims, int &brokenRows, int &lostLeaves)
{
    BankSalvagePages::TablePage page;
    if (!pages.tablePage(leaf.page, page)) {
        ++lostLeaves;
        return;
    }
    const QVector<BankSalvageMap::RowCell> rows = map.rowCells(table.tree, page, leaf.span);
    brokenRows += page.brokenCells + page.cells.size() - rows.size();
    keepFromEngine(page, rows);
    for (const BankSalvageMap::RowCell &row : rows) {
        const BankSalvagePages::Cell &cell = page.cells.at(row.cell);
        claims << Claim{cell.rowid, leafIndex, row.cell, cell.local, row.inOrder, row.inSpan};
    }
}

// The claims carried as rows: each the only claim to its rowid that
// stands in its leaf's order. The rest of the bank decides only where
// readings disagree: of two cells that claim one rowid, the one that both
// its leaf's order and its parent place (two pointers to one cell agree),
// else the one whose values the indexes hold under it; a cell out of its
// leaf's order, where its parent places it and the indexes list it. Where
// the indexes list rowids no cell claims, a cell whose rowid they do not
// list is one of those damaged. Every claim not carried counts in
// brokenRows.
QVector<BankSalvage::Claim> BankSalvage::chooseRows(const TableShape &table, QVector<Claim> &claims,
                                                     const QList<qint64> *listed, int &brokenRows)
{
    // A whole tree gives them in this order already.
    const auto byRowid = [](const Claim &a, const Claim &b) {
        return a.rowid != b.rowid ? a.rowid < b.rowid : a.leaf != b.leaf ? a.leaf < b.leaf : a.cell < b.cell;
    };
    if (!std::is_sorted(claims.cbegin(), claims.cend(), byRowid))
        std::sort(claims.begin(), claims.end(), byRowid);
    bool unclaimedListed = false;
    if (listed) {
        QVector<qint64> claimed;
        for (const Claim &claim : qAsConst(claims))
            claimed << claim.rowid;
        unclaimedListed = !std::includes(claimed.cbegin(), claimed.cend(), listed->cbegin(), listed->cend());
    }
    QVector<Claim> rows;
    rows.reserve(claims.size());
    for (int first = 0, end = 0; first < claims.size(); first = end) {
        const qint64 rowid = claims.at(first).rowid;
        for (end = first + 1; end < claims.size() && claims.at(end).rowid == rowid;)
            ++end;
        const bool isListed = listed && std::binary_search(listed->cbegin(), listed->cend(), rowid);
        int chosen = listed && !isListed && unclaimedListed ? -1 : choose(claims, first, end, isListed);
        if (chosen < 0 && isListed && end - first > 1)
            chosen = chooseByIndexes(table, claims, first, end);
        if (chosen >= 0)
            rows << claims.at(chosen);
        brokenRows += end - first - (chosen >= 0);
        if (chosen < 0)
            brokenRowids.insert(rowid);
    }
    return rows;
}

// Which of the claims first to end, all to one rowid, is its row; -1 when
// none can be told.
int BankSalvage::choose(const QVector<Claim> &claims, int first, int end, bool listed)
{
    if (end - first == 1) {
        const Claim &claim = claims.at(first);
        return claim.inOrder || (claim.inSpan && listed) ? first : -1;
    }
    int best = -1;
    bool shared = false;
    const auto placed = [](const Claim &claim) { return int(claim.inOrder) + int(claim.inSpan); };
    for (int i = first; i < end; ++i) {
        if (best < 0 || placed(claims.at(i)) > placed(claims.at(best))) {
            best = i;
            shared = false;
        } else if (placed(claims.at(i)) == placed(claims.at(best))) {
            shared = true;
        }
    }
    const auto sameCell = [&claims, first](const Claim &claim) {
        return claim.leaf == claims.at(first).leaf && claim.local == claims.at(first).local;
    };
    if (std::all_of(claims.cbegin() + first, claims.cbegin() + end, sameCell))
        return first;
    return shared || placed(claims.at(best)) == 0 ? -1 : best;
}

// Of claims to one rowid that neither their leaves' order nor their
// parents tell apart, the one whose values more of the table's indexes
// hold under that rowid than any other's; -1 when none is.
int BankSalvage::chooseByIndexes(const TableShape &table, const QVector<Claim> &claims, int first, int end)
{
    QVector<int> agreeing(end - first);
    for (const QString &index : qAsConst(wholeIndexes)) {
        QSqlQuery info(damagedBank.database());
        QVector<int> positions;
        QStringList names;
        if (info.exec(QStringLiteral("PRAGMA index_info(%1)").arg(quoted(index)))) {
            while (info.next()) {
                positions << table.columns.indexOf(info.value(2).toString());
                names << quoted(info.value(2).toString());
            }
        }
        QSqlQuery entry(damagedBank.database());
        entry.prepare(QStringLiteral("select %1 from %2 indexed by %3 where rowid = ?")
                          .arg(names.join(QLatin1Char(',')), quoted(table.name), quoted(index)));
        entry.bindValue(0, claims.at(first).rowid);
        if (positions.isEmpty() || positions.contains(-1) || !entry.exec() || !entry.next())
            continue;
        for (int i = first; i < end; ++i) {
            QVariantList values;
            if (!claimValues(table, claims.at(i), values))
                continue;
            bool same = true;
            for (int k = 0; k < positions.size() && same; ++k) {
                const QVariant value = values.value(positions.at(k));
                same = value.isNull() == entry.value(k).isNull() && value.toString() == entry.value(k).toString();
            }
            agreeing[i - first] += same;
        }
    }
    const auto most = std::max_element(agreeing.cbegin(), agreeing.cend());
    return *most > 0 && agreeing.count(*most) == 1 ? first + int(most - agreeing.cbegin()) : -1;
}

// The values of a claim's record; false when it cannot be read whole.
bool BankSalvage::claimValues(const TableShape &table, const Claim &claim, QVariantList &values)
{
    BankSalvagePages::TablePage page;
    return pages.tablePage(map.leaves(table.tree).at(claim.leaf).page, page)
           && pages.row(page, page.cells.at(claim.cell), values);
}

// Copies the rows chosen, leaf by leaf; each whose record cannot be read
// whole counts in brokenRows. False when a row cannot be written.
bool BankSalvage::copyRows(const TableShape &table, QVector<Claim> rows, int &brokenRows)
{
    const auto byPlace = [](const Claim &a, const Claim &b) {
        return a.leaf != b.leaf ? a.leaf < b.leaf : a.cell < b.cell;
    };
    if (!std::is_sorted(rows.cbegin(), rows.cend(), byPlace))
        std::sort(rows.begin(), rows.end(), byPlace);
    const QVector<BankSalvageMap::Leaf> &leaves = map.leaves(table.tree);
    BankSalvagePages::TablePage page;
    bool pageRead = false;
    QVariantList values;
    for (int i = 0; i < rows.size(); ++i) {
        const Claim &row = rows.at(i);
        if (i == 0 || rows.at(i - 1).leaf != row.leaf)
            pageRead = pages.tablePage(leaves.at(row.leaf).page, page);
        if (!pageRead || !pages.row(page, page.cells.at(row.cell), values) || values.size() > table.columns.size()) {
            ++brokenRows;
            brokenRowids.insert(row.rowid);
        } else if (!insertRow(table, row.rowid, values)) {
            return false;
        }
    }
    return true;
}

// The engine, asked for a rowid that a cell of the page which is none of
// the rows gives, may find that cell: the rowid is not asked.
void BankSalvage::keepFromEngine(const BankSalvagePages::TablePage &page, const QVector<BankSalvageMap::RowCell> &rows)
{
    for (int i = 0, next = 0; i < page.cells.size(); ++i) {
        if (next < rows.size() && rows.at(next).cell == i)
            ++next;
        else
            brokenRowids.insert(page.cells.at(i).rowid);
    }
}

// Reads the listed rows that the pages did not give one by one; each that
// is still missing is counted.
bool BankSalvage::readListed(const TableShape &table, const QList<qint64> &rowids)
{
    QList<qint64> taken;
    QSqlQuery copied(targetBank.database());
    copied.setForwardOnly(true);
    const QString sql = QStringLiteral("select rowid from %1 order by rowid").arg(quoted(table.name));
    if (!store.runQuery(copied, sql))
        return false;
    while (copied.next())
        taken << copied.value(0).toLongLong();
    if (!store.rowsComplete(copied, sql))
        return false;
    QList<qint64> missing;
    std::set_difference(rowids.cbegin(), rowids.cend(), taken.cbegin(), taken.cend(), std::back_inserter(missing));
    QSqlQuery single(damagedBank.database());
    single.setForwardOnly(true);
    single.prepare(QStringLiteral("select * from %1 where rowid = ?").arg(quoted(table.name)));
    for (const qint64 rowid : qAsConst(missing)) {
        single.bindValue(0, rowid);
        bool inserted = false;
        // The engine follows a record's overflow pages as far as its size
        // asks, and never sees them loop or run on into another record's:
        // a row whose own cell was found broken would come back garbled,
        // of the right length and without an error. Only the rows whose
        // cells were not read are asked of it.
        if (!brokenRowids.contains(rowid) && single.exec() && single.next()) {
            QVariantList values;
            for (int i = 0; i < single.record().count(); ++i)
                values << single.value(i);
            const int before = userRowsRead;
            if (!insertRow(table, rowid, values))
                return false;
            inserted = userRowsRead > before;
        }
        single.finish();
        unread += !inserted;
    }
    return true;
}

// The rowids of the table that more than half of its indexes (not the
// partial ones) that can be read whole list, each read from the index
// alone; false when none can be read whole. One damaged index among
// others does not outvote them.
bool BankSalvage::indexedRowids(const QString &table, QList<qint64> &rowids)
{
    rowids.clear();
    wholeIndexes.clear();
    QSqlQuery indexes(damagedBank.database());
    if (!indexes.exec(QStringLiteral("PRAGMA index_list(%1)").arg(quoted(table))))
        return false;
    QStringList full;
    while (indexes.next()) {
        if (indexes.value(4).toInt() == 0)
            full << indexes.value(1).toString();
    }
    QList<qint64> all;
    for (const QString &index : qAsConst(full)) {
        QList<qint64> listed;
        if (!indexRowids(table, index, listed))
            continue;
        wholeIndexes << index;
        all << listed;
    }
    const int read = wholeIndexes.size();
    std::sort(all.begin(), all.end());
    for (int first = 0, end = 0; first < all.size(); first = end) {
        for (end = first + 1; end < all.size() && all.at(end) == all.at(first);)
            ++end;
        if (2 * (end - first) > read)
            rowids << all.at(first);
    }
    return read > 0;
}

// The rowids one index lists, each once; false when it cannot be read
// whole.
bool BankSalvage::indexRowids(const QString &table, const QString &index, QList<qint64> &rowids)
{
    QSqlQuery query(damagedBank.database());
    query.setForwardOnly(true);
    if (!query.exec(QStringLiteral("select rowid from %1 indexed by %2").arg(quoted(table), quoted(index))))
        return false;
    while (query.next())
        rowids << query.value(0).toLongLong();
    if (query.lastError().isValid())
        return false;
    std::sort(rowids.begin(), rowids.end());
    rowids.erase(std::unique(rowids.begin(), rowids.end()), rowids.end());
    return true;
}

// Writes a row unless its rowid is there already. The column that is the
// rowid, empty in the record, takes it.
bool BankSalvage::insertRow(const TableShape &table, qint64 rowid, QVariantList values)
{
    if (table.rowidColumn >= 0 && table.rowidColumn < values.size())
        values[table.rowidColumn] = rowid;
    QSqlQuery &insert = insertQuery(table, values.size());
    insert.bindValue(0, rowid);
    for (int i = 0; i < values.size(); ++i)
        insert.bindValue(i + 1, values.at(i));
    if (!insert.exec()) {
        store.setLastError(QStringLiteral("%1:%2").arg(insert.lastQuery(), insert.lastError().text()));
        return false;
    }
    userRowsRead += userTable && insert.numRowsAffected() > 0;
    return true;
}

// The insert of a row that gives the first columns of the table: a row
// written before columns were added to its table has fewer, and the others
// take their defaults as the engine gives them.
QSqlQuery &BankSalvage::insertQuery(const TableShape &table, int columns)
{
    if (inserts.size() <= size_t(columns))
        inserts.resize(size_t(columns) + 1);
    std::unique_ptr<QSqlQuery> &insert = inserts[size_t(columns)];
    if (!insert) {
        QStringList names{QStringLiteral("rowid")};
        for (int i = 0; i < columns; ++i)
            names << quoted(table.columns.at(i));
        QString markers = QStringLiteral("?,").repeated(columns + 1);
        markers.chop(1);
        insert = std::make_unique<QSqlQuery>(targetBank.database());
        insert->prepare(QStringLiteral("insert or ignore into %1(%2) values(%3)")
                            .arg(quoted(table.name), names.join(QLatin1Char(',')), markers));
    }
    return *insert;
}

QString BankSalvage::quoted(const QString &name) const
{
    return damagedBank.database().driver()->escapeIdentifier(name, QSqlDriver::TableName);
}
