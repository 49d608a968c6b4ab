#include "BankSalvage.h"

#include "SqliteClass.h"

#include <QDebug>
#include <QFile>
#include <QHash>
#include <QPair>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlRecord>

#include <algorithm>
#include <iterator>
#include <numeric>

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
    QVector<int> otherTrees;
    if (result == 0 && !mapPages(schema, tables, otherTrees))
        result = -1;
    // Every leaf is read, and its records' overflow pages claimed, before
    // any row is read.
    QVector<LeafRows> given(tables.size());
    for (int i = 0; i < tables.size() && result == 0; ++i)
        result = readLeaves(tables.at(i).tree, &tables.at(i).listed, &given[i]) ? 0 : -1;
    for (int i = 0; i < otherTrees.size() && result == 0; ++i)
        result = readLeaves(otherTrees.at(i), nullptr, nullptr) ? 0 : -1;
    markCopies(tables, given);
    for (int i = 0; i < tables.size() && result == 0; ++i) {
        emit store.sendCopyTable(tables.size(), i, QStringLiteral("读取数据表[%1]").arg(tables.at(i).name));
        result = SqliteClass::stopRequested() ? -1 : copyTable(tables.at(i), given[i]);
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
    // Every other table's leaves lie apart from the schema's tree.
    map.build({schemaTable}, false);
    int broken = 0;
    for (const BankSalvageMap::Leaf &leaf : map.leaves(0)) {
        BankSalvagePages::TablePage page;
        if (pages.tablePage(leaf.page, page))
            readSchemaLeaf(page, leaf, entries, broken);
        else
            ++broken;
    }
    // A table of the user's may have been on what could not be read.
    if (!map.treeWhole(0) || broken > 0) {
        userDamage = true;
        uncounted = true;
        treesKnown = false;
    }
    return entries.isEmpty() ? -1 : 0;
}

// The schema's entries on one of its leaves; broken counts the cells that
// are none.
void BankSalvage::readSchemaLeaf(const BankSalvagePages::TablePage &page, const BankSalvageMap::Leaf &leaf,
                                 QList<SchemaEntry> &entries, int &broken)
{
    static const QStringList types{QStringLiteral("table"), QStringLiteral("index"), QStringLiteral("view"),
                                   QStringLiteral("trigger")};
    const QVector<BankSalvageMap::RowCell> rows = map.rowCells(0, leaf, page);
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
        treesKnown = treesKnown && entry.type != QLatin1String("table");
    }
    return 0;
}

// Reads the file's pages and tells which leaves hold whose rows; tables
// gets every table to copy with the rowids its indexes list, otherTrees
// the trees of the schema and of the engine's own tables.
bool BankSalvage::mapPages(const QList<SchemaEntry> &schema, QList<TableShape> &tables, QVector<int> &otherTrees)
{
    // Every tree is walked, the schema's and the engine's own too, so that
    // none of their pages is taken for another table's.
    QList<TableShape> shapes;
    QVector<quint32> roots{schemaTable.root};
    for (const SchemaEntry &entry : schema) {
        // A virtual table keeps no pages of its own.
        if (entry.type != QLatin1String("table") || entry.root == 0)
            continue;
        TableShape table{entry.name, {}, -1, roots.size(), {}, {}};
        if (!readShape(table))
            return false;
        // A table left out of the new file.
        if (table.columns.isEmpty())
            continue;
        if (!isEngineEntry(entry.name))
            indexedRowids(table);
        shapes << table;
        roots << entry.root;
    }
    QVector<BankSalvageMap::Table> trees{schemaTable};
    otherTrees = {0};
    for (const TableShape &table : qAsConst(shapes)) {
        trees << BankSalvageMap::Table{roots.at(table.tree), table.columns.size(), table.rowidColumn, nullptr};
        if (isEngineEntry(table.name))
            otherTrees << table.tree;
        else
            tables << table;
    }
    // The rowids the indexes list stay where tables keeps them.
    for (const TableShape &table : qAsConst(tables)) {
        if (!table.wholeIndexes.isEmpty())
            trees[table.tree].listed = &table.listed;
    }
    map.build(trees, treesKnown);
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

// Reads each leaf of a tree and claims the overflow pages of its records
// by how well the tree and the indexes' rowids listed place them; rows,
// where given, gets the claims of its cells to their rowids. False when
// the salvage is stopped.
bool BankSalvage::readLeaves(int tree, const QList<qint64> *listed, LeafRows *rows)
{
    // A copy of a cell is told by its record's first bytes and its first
    // overflow page.
    const auto printOf = [](const BankSalvagePages::TablePage &page, const BankSalvagePages::Cell &cell) {
        return qHash(QByteArray::fromRawData(page.bytes.constData() + cell.local, cell.localSize), cell.overflow);
    };
    const QVector<BankSalvageMap::Leaf> &leaves = map.leaves(tree);
    if (rows) {
        // Room for a claim of every cell at once: a million claims grown
        // bit by bit are copied over and over.
        int cells = 0;
        for (const BankSalvageMap::Leaf &leaf : leaves)
            cells += leaf.cells;
        rows->claims.reserve(cells);
    }
    BankSalvagePages::TablePage page;
    for (int i = 0; i < leaves.size(); ++i) {
        if (SqliteClass::stopRequested())
            return false;
        if (!pages.tablePage(leaves.at(i).page, page)) {
            if (rows) {
                ++rows->lostLeaves;
                rows->wholeLeaves << false;
            }
            continue;
        }
        const QVector<BankSalvageMap::RowCell> cells = map.rowCells(tree, leaves.at(i), page);
        const QVector<int> standing = standingOf(page, cells, listed);
        for (int cell = 0; cell < page.cells.size(); ++cell)
            pages.claimOverflow(page, page.cells.at(cell), standing.at(cell));
        if (!rows)
            continue;
        rows->brokenRows += page.brokenCells + page.cells.size() - cells.size();
        rows->wholeLeaves << (page.brokenCells == 0 && cells.size() == page.cells.size()
                              && std::all_of(cells.cbegin(), cells.cend(),
                                             [](const BankSalvageMap::RowCell &row) { return row.inOrder; }));
        keepFromEngine(page, cells, rows->brokenRowids);
        const bool apart = leaves.at(i).found == BankSalvageMap::Found::Apart;
        for (const BankSalvageMap::RowCell &row : cells) {
            const BankSalvagePages::Cell &cell = page.cells.at(row.cell);
            rows->claims << Claim{cell.rowid, i,     row.cell,             cell.local,         row.inOrder,
                                  row.inSpan, apart, standing.at(row.cell), printOf(page, cell), false};
        }
    }
    return true;
}

// Per cell of a leaf, how well the rest of the bank places it: one each
// for standing in its leaf's order, for lying in its place and for a rowid
// the indexes list; none for a cell that is no row.
QVector<int> BankSalvage::standingOf(const BankSalvagePages::TablePage &page,
                                     const QVector<BankSalvageMap::RowCell> &rows, const QList<qint64> *listed)
{
    QVector<int> standing(page.cells.size());
    for (const BankSalvageMap::RowCell &row : rows) {
        const qint64 rowid = page.cells.at(row.cell).rowid;
        standing[row.cell] = int(row.inOrder) + int(row.inSpan)
                             + int(listed && std::binary_search(listed->cbegin(), listed->cend(), rowid));
    }
    return standing;
}

// Marks each claim a copy of which another table of the same shape places
// better: a leaf written over one of another table's.
void BankSalvage::markCopies(const QList<TableShape> &tables, QVector<LeafRows> &given)
{
    using Key = QPair<qint64, uint>;
    // Per rowid and copy, the table that places it best, -1 where two do.
    struct Best
    {
        int standing;
        int table;
    };
    for (int i = 0; i < tables.size(); ++i) {
        QVector<int> kin{i};
        for (int j = 0; j < tables.size(); ++j) {
            if (j != i && tables.at(j).columns.size() == tables.at(i).columns.size()
                && tables.at(j).rowidColumn == tables.at(i).rowidColumn)
                kin << j;
        }
        if (kin.size() < 2)
            continue;
        QHash<Key, Best> best;
        for (const int table : qAsConst(kin)) {
            for (const Claim &claim : qAsConst(given.at(table).claims)) {
                const auto known = best.find(Key(claim.rowid, claim.print));
                if (known == best.end())
                    best.insert(Key(claim.rowid, claim.print), Best{claim.standing, table});
                else if (claim.standing > known->standing)
                    *known = Best{claim.standing, table};
                else if (claim.standing == known->standing && known->table != table)
                    known->table = -1;
            }
        }
        for (Claim &claim : given[i].claims) {
            const Best found = best.value(Key(claim.rowid, claim.print));
            claim.copy = found.standing > claim.standing && found.table != i;
        }
    }
}

int BankSalvage::copyTable(const TableShape &table, LeafRows &given)
{
    inserts.clear();
    indexEntries.clear();
    userTable = userTables.contains(table.name);
    const bool indexed = !table.wholeIndexes.isEmpty();
    const QVector<Claim> rows = chooseRows(table, given);
    if (!copyRows(table, rows, given))
        return -1;
    // The bank's own rows come from the new bank anyway. A leaf that holds
    // together may still have lost a cell from its count: the index tells.
    const bool whole = map.treeWhole(table.tree) && given.brokenRows == 0 && given.lostLeaves == 0;
    if ((whole && !indexed && !endsShort(table, given)) || !userTable)
        return 0;
    if (indexed) {
        // The engine finds a rowid on any leaf of the table's tree, also
        // on one that does not give the table's rows.
        BankSalvagePages::TablePage page;
        for (const quint32 leaf : map.leavesNotTaken(table.tree)) {
            if (pages.tablePage(leaf, page))
                keepFromEngine(page, {}, given.brokenRowids);
        }
        const int before = unread;
        if (!readListed(table, given.brokenRowids))
            return -1;
        userDamage = userDamage || unread > before || !map.treeWhole(table.tree);
        return 0;
    }
    userDamage = true;
    // Each broken cell of a leaf is one row; a place of the tree that was
    // not read or holds a copy of other leaves, or rows a leaf may have
    // lost, leave the loss unknown.
    unread += given.brokenRows;
    uncounted = uncounted || given.lostLeaves > 0 || !map.gapsFilled(table.tree)
                || copiedLeaf(table, given.claims, rows) || endsShort(table, given);
    return 0;
}

// The claims carried as rows: each the only claim to its rowid that
// stands in its leaf's order. The rest of the bank decides only where
// readings disagree: of two cells that claim one rowid, the one that both
// its leaf's order and its parent place (two pointers to one cell agree),
// else the one whose values the indexes hold under it; a cell out of its
// leaf's order, where its parent places it and the indexes list it. Where
// the indexes list rowids no cell claims, a cell whose rowid they do not
// list is one of those damaged, where more than one index says so. A copy
// of a cell that another table places better is none of this one's rows.
// A leaf apart from the tree gives the rows the indexes list, or in a
// table without an index, those of a leaf none of whose rows another leaf
// claims. Every claim not carried counts in brokenRows.
QVector<BankSalvage::Claim> BankSalvage::chooseRows(const TableShape &table, LeafRows &given)
{
    QVector<Claim> &claims = given.claims;
    // A whole tree gives them in this order already, up to the leaves
    // found apart from it.
    const auto byRowid = [](const Claim &a, const Claim &b) {
        return a.rowid != b.rowid ? a.rowid < b.rowid : a.leaf != b.leaf ? a.leaf < b.leaf : a.cell < b.cell;
    };
    const auto ordered = std::is_sorted_until(claims.begin(), claims.end(), byRowid);
    std::sort(ordered, claims.end(), byRowid);
    std::inplace_merge(claims.begin(), ordered, claims.end(), byRowid);
    const bool indexed = !table.wholeIndexes.isEmpty();
    const QList<qint64> &listed = table.listed;
    const auto isListed = [&listed](qint64 rowid) { return std::binary_search(listed.cbegin(), listed.cend(), rowid); };
    bool unclaimedListed = false;
    if (indexed) {
        QVector<qint64> claimed;
        for (const Claim &claim : qAsConst(claims))
            claimed << claim.rowid;
        unclaimedListed = !std::includes(claimed.cbegin(), claimed.cend(), listed.cbegin(), listed.cend());
    }
    const QVector<int> shared = sharedClaims(table, claims);
    QVector<Claim> rows;
    rows.reserve(claims.size());
    QVector<int> candidates;
    for (int first = 0, end = 0; first < claims.size(); first = end) {
        const qint64 rowid = claims.at(first).rowid;
        for (end = first + 1; end < claims.size() && claims.at(end).rowid == rowid;)
            ++end;
        const bool listedHere = indexed && isListed(rowid);
        candidates.clear();
        for (int i = first; i < end; ++i) {
            const Claim &claim = claims.at(i);
            const bool vetoed = !listedHere && unclaimedListed && table.wholeIndexes.size() > 1;
            const bool apartUntold = claim.apart && (indexed ? !listedHere : shared.at(claim.leaf) > 0);
            if (!vetoed && !apartUntold && !claim.copy)
                candidates << i;
        }
        int chosen = choose(claims, candidates, listedHere);
        if (chosen < 0 && listedHere && candidates.size() > 1)
            chosen = chooseByIndexes(table, claims, candidates);
        if (chosen >= 0)
            rows << claims.at(chosen);
        given.brokenRows += end - first - (chosen >= 0);
        if (chosen < 0)
            given.brokenRowids.insert(rowid);
    }
    return rows;
}

// Per leaf of the table, how many of its claims give a rowid another leaf
// claims too (claims in rowid order). A leaf apart from the tree that has
// one is an older copy, or one written in the wrong place, of a leaf whose
// rows live on.
QVector<int> BankSalvage::sharedClaims(const TableShape &table, const QVector<Claim> &claims) const
{
    QVector<int> shared(map.leaves(table.tree).size());
    for (int first = 0, end = 0; first < claims.size(); first = end) {
        bool mixed = false;
        for (end = first; end < claims.size() && claims.at(end).rowid == claims.at(first).rowid; ++end)
            mixed = mixed || claims.at(end).leaf != claims.at(first).leaf;
        for (int i = first; i < end && mixed; ++i)
            ++shared[claims.at(i).leaf];
    }
    return shared;
}

// Whether a leaf of the tree gives only rowids other leaves claim too, and
// none of them is carried from it: a copy of others written in its place,
// whose own rows are lost.
bool BankSalvage::copiedLeaf(const TableShape &table, const QVector<Claim> &claims, const QVector<Claim> &rows) const
{
    const QVector<BankSalvageMap::Leaf> &leaves = map.leaves(table.tree);
    const QVector<int> shared = sharedClaims(table, claims);
    QVector<int> count(leaves.size());
    for (const Claim &claim : claims)
        ++count[claim.leaf];
    for (const Claim &row : rows)
        count[row.leaf] = -1;
    for (int leaf = 0; leaf < leaves.size(); ++leaf) {
        if (leaves.at(leaf).found == BankSalvageMap::Found::InTree && count.at(leaf) > 0
            && shared.at(leaf) == count.at(leaf))
            return true;
    }
    return false;
}

// Which of the candidates, claims to one rowid, is its row; -1 when none
// can be told.
int BankSalvage::choose(const QVector<Claim> &claims, const QVector<int> &candidates, bool listed)
{
    if (candidates.isEmpty())
        return -1;
    if (candidates.size() == 1) {
        const Claim &claim = claims.at(candidates.first());
        return claim.inOrder || (claim.inSpan && listed) ? candidates.first() : -1;
    }
    int best = -1;
    bool shared = false;
    const auto placed = [](const Claim &claim) { return int(claim.inOrder) + int(claim.inSpan); };
    for (const int i : candidates) {
        if (best < 0 || placed(claims.at(i)) > placed(claims.at(best))) {
            best = i;
            shared = false;
        } else if (placed(claims.at(i)) == placed(claims.at(best))) {
            shared = true;
        }
    }
    const Claim &first = claims.at(candidates.first());
    const auto sameCell = [&claims, &first](int i) {
        return claims.at(i).leaf == first.leaf && claims.at(i).local == first.local;
    };
    if (std::all_of(candidates.cbegin(), candidates.cend(), sameCell))
        return candidates.first();
    return shared || placed(claims.at(best)) == 0 ? -1 : best;
}

// Of candidates to one rowid that neither their leaves' order nor their
// parents tell apart, the one whose values more of the table's indexes
// hold under that rowid than any other's; -1 when none is.
int BankSalvage::chooseByIndexes(const TableShape &table, const QVector<Claim> &claims,
                                 const QVector<int> &candidates)
{
    QVector<int> agreeing(candidates.size());
    const qint64 rowid = claims.at(candidates.first()).rowid;
    for (const QString &index : table.wholeIndexes) {
        const IndexEntries &entries = entriesOf(table, index);
        const auto entry = entries.values.constFind(rowid);
        if (entry == entries.values.cend())
            continue;
        for (int i = 0; i < candidates.size(); ++i) {
            QVariantList values;
            if (!claimValues(table, claims.at(candidates.at(i)), values))
                continue;
            bool same = true;
            for (int k = 0; k < entries.positions.size() && same; ++k) {
                const QVariant value = values.value(entries.positions.at(k));
                same = value.isNull() == entry->at(k).isNull() && value.toString() == entry->at(k).toString();
            }
            agreeing[i] += same;
        }
    }
    const auto most = std::max_element(agreeing.cbegin(), agreeing.cend());
    return *most > 0 && agreeing.count(*most) == 1 ? candidates.at(int(most - agreeing.cbegin())) : -1;
}

// The index's entries, read once for the table in hand: the first each
// rowid has.
const BankSalvage::IndexEntries &BankSalvage::entriesOf(const TableShape &table, const QString &index)
{
    const auto known = indexEntries.constFind(index);
    if (known != indexEntries.cend())
        return *known;
    IndexEntries &entries = indexEntries[index];
    QSqlQuery info(damagedBank.database());
    QStringList names;
    if (info.exec(QStringLiteral("PRAGMA index_info(%1)").arg(quoted(index)))) {
        while (info.next()) {
            entries.positions << table.columns.indexOf(info.value(2).toString());
            names << quoted(info.value(2).toString());
        }
    }
    QSqlQuery query(damagedBank.database());
    query.setForwardOnly(true);
    if (names.isEmpty() || entries.positions.contains(-1)
        || !query.exec(QStringLiteral("select rowid, %1 from %2 indexed by %3")
                           .arg(names.join(QLatin1Char(',')), quoted(table.name), quoted(index)))) {
        entries.positions.clear();
        return entries;
    }
    while (query.next()) {
        const qint64 rowid = query.value(0).toLongLong();
        if (entries.values.contains(rowid))
            continue;
        QVariantList &values = entries.values[rowid];
        for (int k = 1; k <= names.size(); ++k)
            values << query.value(k);
    }
    return entries;
}

// The values of a claim's record; false when it cannot be read whole.
bool BankSalvage::claimValues(const TableShape &table, const Claim &claim, QVariantList &values)
{
    BankSalvagePages::TablePage page;
    return pages.tablePage(map.leaves(table.tree).at(claim.leaf).page, page)
           && pages.row(page, page.cells.at(claim.cell), values);
}

// Whether a leaf of the tree whose cells are all rows in order ends short
// of either end of its place, and no other leaf claims the rowids between:
// a leaf written back older than its parent, which has lost rows since,
// looks so (as does one whose last rows were deleted). Claims are in
// rowid order.
bool BankSalvage::endsShort(const TableShape &table, const LeafRows &given) const
{
    const QVector<Claim> &claims = given.claims;
    const QVector<BankSalvageMap::Leaf> &leaves = map.leaves(table.tree);
    QVector<BankSalvageMap::Span> held(leaves.size(), BankSalvageMap::Span{BankSalvageMap::everyRowid.last,
                                                                            BankSalvageMap::everyRowid.first});
    for (const Claim &claim : claims) {
        held[claim.leaf].first = qMin(held.at(claim.leaf).first, claim.rowid);
        held[claim.leaf].last = qMax(held.at(claim.leaf).last, claim.rowid);
    }
    // Whether a claim lies at first to last, both included.
    const auto claimedIn = [&claims](qint64 first, qint64 last) {
        const auto at = std::lower_bound(claims.cbegin(), claims.cend(), first,
                                         [](const Claim &claim, qint64 rowid) { return claim.rowid < rowid; });
        return at != claims.cend() && at->rowid <= last;
    };
    for (int i = 0; i < leaves.size(); ++i) {
        const BankSalvageMap::Span span = leaves.at(i).span;
        const BankSalvageMap::Span rows = held.at(i);
        if (leaves.at(i).found != BankSalvageMap::Found::InTree || !given.wholeLeaves.at(i) || rows.first > rows.last)
            continue;
        if (span.last != BankSalvageMap::everyRowid.last && rows.last < span.last && !claimedIn(rows.last + 1, span.last))
            return true;
        if (span.first != BankSalvageMap::everyRowid.first && rows.first > span.first
            && !claimedIn(span.first, rows.first - 1))
            return true;
    }
    return false;
}

// Copies the rows chosen, leaf by leaf; each whose record cannot be read
// whole counts as broken. False when a row cannot be written.
bool BankSalvage::copyRows(const TableShape &table, const QVector<Claim> &chosen, LeafRows &given)
{
    const QVector<BankSalvageMap::Leaf> &leaves = map.leaves(table.tree);
    // Each leaf's rows together, in the order chosen.
    QVector<int> from(leaves.size() + 1);
    for (const Claim &row : chosen)
        ++from[row.leaf + 1];
    std::partial_sum(from.cbegin(), from.cend(), from.begin());
    QVector<Claim> rows(chosen.size());
    for (const Claim &row : chosen)
        rows[from[row.leaf]++] = row;
    BankSalvagePages::TablePage page;
    bool pageRead = false;
    QVariantList values;
    for (int i = 0; i < rows.size(); ++i) {
        const Claim &row = rows.at(i);
        if (i == 0 || rows.at(i - 1).leaf != row.leaf)
            pageRead = pages.tablePage(leaves.at(row.leaf).page, page);
        if (!pageRead || !pages.row(page, page.cells.at(row.cell), values) || values.size() > table.columns.size()) {
            ++given.brokenRows;
            given.brokenRowids.insert(row.rowid);
        } else if (!insertRow(table, row.rowid, values)) {
            return false;
        }
    }
    return true;
}

// The engine, asked for a rowid that a cell of the page which is none of
// the rows gives, may find that cell: the rowid is not asked.
void BankSalvage::keepFromEngine(const BankSalvagePages::TablePage &page,
                                 const QVector<BankSalvageMap::RowCell> &rows, QSet<qint64> &brokenRowids)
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
bool BankSalvage::readListed(const TableShape &table, const QSet<qint64> &brokenRowids)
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
    std::set_difference(table.listed.cbegin(), table.listed.cend(), taken.cbegin(), taken.cend(),
                        std::back_inserter(missing));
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

// The table's indexes (not the partial ones) that can be read whole, and
// the rowids more than half of them list, each read from the index alone.
// One damaged index among others does not outvote them.
void BankSalvage::indexedRowids(TableShape &table)
{
    QSqlQuery indexes(damagedBank.database());
    if (!indexes.exec(QStringLiteral("PRAGMA index_list(%1)").arg(quoted(table.name))))
        return;
    QStringList full;
    while (indexes.next()) {
        if (indexes.value(4).toInt() == 0)
            full << indexes.value(1).toString();
    }
    QList<qint64> all;
    for (const QString &index : qAsConst(full)) {
        QList<qint64> listed;
        if (!indexRowids(table.name, index, listed))
            continue;
        table.wholeIndexes << index;
        all << listed;
    }
    const int read = table.wholeIndexes.size();
    std::sort(all.begin(), all.end());
    for (int first = 0, end = 0; first < all.size(); first = end) {
        for (end = first + 1; end < all.size() && all.at(end) == all.at(first);)
            ++end;
        if (2 * (end - first) > read)
            table.listed << all.at(first);
    }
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
