#include "BankSalvageMap.h"

#include <algorithm>
#include <functional>
#include <limits>

namespace {

// The deepest tree the engine itself walks.
constexpr int deepestTree = 20;

// The one index whose level is highest, -1 when none is above 0 or two
// share the highest.
int soleBest(const QVector<int> &levels)
{
    int best = -1;
    bool shared = false;
    for (int i = 0; i < levels.size(); ++i) {
        if (levels.at(i) <= 0)
            continue;
        if (best < 0 || levels.at(i) > levels.at(best)) {
            best = i;
            shared = false;
        } else if (levels.at(i) == levels.at(best)) {
            shared = true;
        }
    }
    return shared ? -1 : best;
}

// For each of the keys in their order, whether every longest run of them
// that rises strictly takes it. One that some longest run goes without
// lies where the others' order disagrees with it, or they with it.
QVector<bool> inEveryLongestRise(const QVector<qint64> &keys)
{
    const int count = keys.size();
    // The longest rise that ends with each key, and the longest that
    // begins with it (a fall, read from the end); tails holds the least
    // last key of a rise, the greatest of a fall, of each length so far.
    QVector<int> ending(count);
    QVector<int> starting(count);
    std::vector<qint64> tails;
    const auto extend = [&tails](qint64 key, const auto &before) {
        const auto at = std::lower_bound(tails.begin(), tails.end(), key, before);
        const int length = int(at - tails.begin()) + 1;
        if (at == tails.end())
            tails.push_back(key);
        else
            *at = key;
        return length;
    };
    for (int i = 0; i < count; ++i)
        ending[i] = extend(keys.at(i), std::less<qint64>());
    const int longest = int(tails.size());
    tails.clear();
    for (int i = count - 1; i >= 0; --i)
        starting[i] = extend(keys.at(i), std::greater<qint64>());
    // Each longest run takes one key of each length; a key is in all of
    // them when no other on a longest run ends one at its length.
    QVector<int> atLength(longest + 1);
    for (int i = 0; i < count; ++i) {
        if (ending.at(i) + starting.at(i) - 1 == longest)
            ++atLength[ending.at(i)];
    }
    QVector<bool> every(count);
    for (int i = 0; i < count; ++i)
        every[i] = ending.at(i) + starting.at(i) - 1 == longest && atLength.at(ending.at(i)) == 1;
    return every;
}

// Of two rowids side by side that are equal, the one a damaged rowid
// became: whose neighbours leave it room for a rowid of its own, while
// they leave the other none. The place's bounds stand in for neighbours
// at its ends. Where both or neither have room, nothing tells.
QVector<bool> damagedTwins(const QVector<qint64> &keys, BankSalvageMap::Span span)
{
    constexpr qint64 least = std::numeric_limits<qint64>::min();
    constexpr qint64 most = std::numeric_limits<qint64>::max();
    QVector<bool> damaged(keys.size());
    for (int i = 0; i + 1 < keys.size(); ++i) {
        const qint64 key = keys.at(i);
        const qint64 before = i > 0 ? keys.at(i - 1) : least;
        const qint64 after = i + 2 < keys.size() ? keys.at(i + 2) : most;
        if (keys.at(i + 1) != key || before >= key || after <= key)
            continue;
        const bool roomFirst = i > 0 ? key != least && before < key - 1 : key > span.first;
        const bool roomSecond = i + 2 < keys.size() ? key != most && after > key + 1 : key < span.last;
        if (roomFirst != roomSecond)
            damaged[roomFirst ? i : i + 1] = true;
    }
    return damaged;
}

} // namespace

void BankSalvageMap::build(const QVector<Table> &list, bool everyTable)
{
    tables = list;
    const int count = tables.size();
    reachedBy.assign(size_t(pages.pageCount()) + 1, -1);
    ownerOf.assign(size_t(pages.pageCount()) + 1, -1);
    claims.clear();
    ownedAt.clear();
    reached = QVector<QVector<Leaf>>(count);
    depths = QVector<QVector<int>>(count, QVector<int>(deepestTree + 1));
    gaps = QVector<QVector<Gap>>(count);
    leafDepth = QVector<int>(count, -1);
    tableLeaves = QVector<QVector<Leaf>>(count);
    for (int table = 0; table < count; ++table)
        walk(table, tables.at(table).root, everyRowid, 0);
    settleClaims();
    adoptStrayLeaves(everyTable);
}

bool BankSalvageMap::gapsFilled(int table) const
{
    for (const Gap &gap : gaps.at(table)) {
        if (gap.depth != leafDepth.at(table) || gap.fills != 1)
            return false;
    }
    return true;
}

void BankSalvageMap::walk(int table, quint32 page, Span span, int depth)
{
    // A leaf the tree reaches twice is claimed at both places: the one
    // that holds its rows is its own. A page above the leaves reached
    // again would lead round for ever.
    BankSalvagePages::TablePage parsed;
    const bool again = page >= 1 && page <= pages.pageCount() && reachedBy[page] == table;
    if (depth > deepestTree || !pages.tablePage(page, parsed) || (again && !parsed.leaf)) {
        gaps[table] << Gap{span, depth, 0};
        return;
    }
    reachedBy[page] = table;
    if (parsed.leaf) {
        reachLeaf(table, page, parsed, span, depth);
        return;
    }
    // The keys rise within the page. Where they leave the place its parent
    // gives it, one of the two is damaged: the rows below tell which.
    const QVector<qint64> &keys = parsed.keys;
    qint64 first = span.first;
    for (int i = 0; i < parsed.children.size(); ++i) {
        const bool rightmost = i == keys.size();
        walk(table, parsed.children.at(i), {first, rightmost ? span.last : keys.at(i)}, depth + 1);
        if (!rightmost)
            first = keys.at(i) + 1;
    }
}

void BankSalvageMap::reachLeaf(int table, quint32 page, const BankSalvagePages::TablePage &parsed, Span span,
                               int depth)
{
    QVector<RowCell> rows;
    const int level = fit(table, parsed, span, &rows);
    claims[page] << Claim{table, span, depth, level};
    reached[table] << Leaf{page, span, orderedSpan(parsed, rows, true), everyRowid, Found::InTree, parsed.cells.size()};
    if (level > 0)
        ++depths[table][depth];
}

// A tree's leaves lie at one depth, that of most of them; a leaf elsewhere
// does not fit. Each leaf goes to the tree it fits best; every other tree
// that reached it keeps a gap there.
void BankSalvageMap::settleClaims()
{
    for (int table = 0; table < tables.size(); ++table) {
        const QVector<int> &counts = depths.at(table);
        const auto most = std::max_element(counts.cbegin(), counts.cend());
        leafDepth[table] = *most > 0 ? int(most - counts.cbegin()) : -1;
    }
    // In page order, so that the gaps come out alike every run.
    QList<quint32> claimed = claims.keys();
    std::sort(claimed.begin(), claimed.end());
    for (const quint32 page : qAsConst(claimed)) {
        const QVector<Claim> &list = claims[page];
        QVector<int> levels;
        for (const Claim &claim : list)
            levels << (claim.depth == leafDepth.at(claim.table) ? claim.fit : 0);
        const int best = soleBest(levels);
        ownerOf[page] = best < 0 ? -1 : list.at(best).table;
        for (int i = 0; i < list.size(); ++i) {
            if (i != best)
                gaps[list.at(i).table] << Gap{list.at(i).span, list.at(i).depth, 0};
        }
        if (best >= 0)
            ownedAt.insert(page, list.at(best).span);
    }
    for (int table = 0; table < tables.size(); ++table) {
        for (const Leaf &leaf : qAsConst(reached.at(table))) {
            const Span owned = ownedAt.value(leaf.page);
            if (ownerOf[leaf.page] == table && owned.first == leaf.span.first && owned.last == leaf.span.last)
                tableLeaves[table] << leaf;
        }
        std::stable_sort(gaps[table].begin(), gaps[table].end(),
                  [](const Gap &a, const Gap &b) { return a.span.first < b.span.first; });
        placeBetween(table);
    }
}

// Each leaf of the tree lies between the rows of the nearest leaves
// before and after it that have rows in order where they lie.
void BankSalvageMap::placeBetween(int table)
{
    QVector<Leaf> &list = tableLeaves[table];
    qint64 below = everyRowid.first;
    for (Leaf &leaf : list) {
        leaf.between.first = below;
        if (leaf.rows.first <= leaf.rows.last)
            below = leaf.rows.last;
    }
    qint64 above = everyRowid.last;
    for (auto leaf = list.rbegin(); leaf != list.rend(); ++leaf) {
        leaf->between.last = above;
        if (leaf->rows.first <= leaf->rows.last)
            above = leaf->rows.first;
    }
}

void BankSalvageMap::adoptStrayLeaves(bool apartLeaves)
{
    QVector<Stray> strays;
    QVector<Stray> apart;
    BankSalvagePages::TablePage parsed;
    for (quint32 page = 1; page <= pages.pageCount(); ++page) {
        // A page no tree reached is read whole only where it begins as a
        // table's leaf does.
        if (ownerOf[page] >= 0 || pages.isFree(page) || (reachedBy[page] < 0 && !pages.mayBeTableLeaf(page))
            || !pages.tablePage(page, parsed) || !parsed.leaf || parsed.cells.isEmpty())
            continue;
        QVector<Stray> fits;
        QVector<int> levels;
        QVector<int> apartLevels;
        for (int table = 0; table < tables.size(); ++table) {
            // The rows the leaf would give wherever it lay tell the gap.
            QVector<RowCell> rows;
            const int level = fit(table, parsed, everyRowid, &rows);
            const Span span = level > 0 ? orderedSpan(parsed, rows, false) : Span{0, -1};
            Gap *gap = span.first <= span.last ? gapHolding(table, span.first, span.last) : nullptr;
            fits << Stray{page, table, gap, span, parsed.cells.size()};
            levels << (gap ? level : 0);
            apartLevels << level;
        }
        const int owner = soleBest(levels);
        const int apartOwner = soleBest(apartLevels);
        if (owner >= 0)
            strays << fits.at(owner);
        else if (apartLeaves && *std::max_element(levels.cbegin(), levels.cend()) == 0 && apartOwner >= 0)
            apart << fits.at(apartOwner);
    }
    takeStrays(strays);
    for (const Stray &stray : qAsConst(apart)) {
        ownerOf[stray.page] = stray.table;
        tableLeaves[stray.table] << Leaf{stray.page, everyRowid, stray.rows, everyRowid, Found::Apart, stray.cells};
    }
}

// The first and last rowids of the rows that stand in their leaf's order
// (and, where placed, lie in its place); the first above the last where
// none does.
BankSalvageMap::Span BankSalvageMap::orderedSpan(const BankSalvagePages::TablePage &page,
                                                 const QVector<RowCell> &rows, bool placed)
{
    Span span{everyRowid.last, everyRowid.first};
    for (const RowCell &row : rows) {
        if (!row.inOrder || (placed && !row.inSpan))
            continue;
        span.first = qMin(span.first, page.cells.at(row.cell).rowid);
        span.last = qMax(span.last, page.cells.at(row.cell).rowid);
    }
    return span;
}

// Two leaves that give rows of the same rowids in one gap disagree:
// neither is taken.
void BankSalvageMap::takeStrays(QVector<Stray> &strays)
{
    std::sort(strays.begin(), strays.end(), [](const Stray &a, const Stray &b) {
        return a.gap != b.gap ? std::less<Gap *>()(a.gap, b.gap) : a.rows.first < b.rows.first;
    });
    QVector<bool> disputed(strays.size());
    for (int i = 1, reach = 0; i < strays.size(); ++i) {
        if (strays.at(i).gap != strays.at(reach).gap) {
            reach = i;
            continue;
        }
        if (strays.at(i).rows.first <= strays.at(reach).rows.last)
            disputed[i] = disputed[reach] = true;
        if (strays.at(i).rows.last > strays.at(reach).rows.last)
            reach = i;
    }
    for (int i = 0; i < strays.size(); ++i) {
        const Stray &stray = strays.at(i);
        if (disputed.at(i))
            continue;
        ownerOf[stray.page] = stray.table;
        tableLeaves[stray.table] << Leaf{stray.page, stray.gap->span, stray.rows, everyRowid, Found::InGap, stray.cells};
        ++stray.gap->fills;
    }
}

QVector<quint32> BankSalvageMap::leavesNotTaken(int table) const
{
    QVector<quint32> left;
    for (const Leaf &leaf : reached.at(table)) {
        if (ownerOf[leaf.page] != table)
            left << leaf.page;
    }
    return left;
}

QVector<BankSalvageMap::RowCell> BankSalvageMap::rowCells(int table, const Leaf &leaf,
                                                           const BankSalvagePages::TablePage &page)
{
    QVector<RowCell> rows;
    if (fit(table, page, leaf.span, &rows, leaf.between) == 0)
        return {};
    // A leaf apart from the tree has no place of its own.
    if (leaf.found == Found::Apart) {
        for (RowCell &row : rows)
            row.inSpan = false;
    }
    return rows;
}

int BankSalvageMap::fit(int table, const BankSalvagePages::TablePage &page, Span span, QVector<RowCell> *rows,
                        Span between)
{
    const Table &shape = tables.at(table);
    QVector<int> shaped;
    QVector<qint64> rowids;
    QVector<bool> allColumns;
    int others = 0;
    int listed = 0;
    QVector<quint64> types;
    for (int i = 0; i < page.cells.size(); ++i) {
        const BankSalvagePages::Cell &cell = page.cells.at(i);
        if (!pages.recordTypes(page, cell, types))
            continue;
        const int rowidColumn = shape.rowidColumn;
        if (types.isEmpty() || types.size() > shape.columns
            || (rowidColumn >= 0 && rowidColumn < types.size() && types.at(rowidColumn) != 0)) {
            ++others;
            continue;
        }
        shaped << i;
        rowids << cell.rowid;
        allColumns << (types.size() == shape.columns);
        listed += shape.listed && std::binary_search(shape.listed->cbegin(), shape.listed->cend(), cell.rowid);
    }
    const QVector<RowCell> found = inOrder(shaped, rowids, span, between);
    if (rows)
        *rows = found;
    // A leaf of another table, or a page of noise that happens to be typed
    // a leaf, has few cells of this one's shape, if any.
    if (shaped.isEmpty() || shaped.size() < others)
        return 0;
    const int placed = int(std::count_if(found.cbegin(), found.cend(), [](const RowCell &row) { return row.inSpan; }));
    const int level = (allColumns.contains(false) ? 0 : 2) + (2 * placed >= shaped.size() ? 2 : 1);
    return 2 * level + (2 * listed > shaped.size() ? 1 : 0);
}

// The cells of the table's shape (their rowids in the leaf's order) as
// rows: whether each stands in order, and whether it lies in the place
// span. A cell where the parent puts the leaf stands in the order of the
// others there; one the parent puts elsewhere, in that of them all and
// between the leaves around, unless the whole leaf lies elsewhere.
QVector<BankSalvageMap::RowCell> BankSalvageMap::inOrder(const QVector<int> &cells, const QVector<qint64> &rowids,
                                                          Span span, Span between)
{
    QVector<qint64> placed;
    for (const qint64 rowid : rowids) {
        if (rowid >= span.first && rowid <= span.last)
            placed << rowid;
    }
    const QVector<bool> twin = damagedTwins(placed, span);
    QVector<qint64> kept;
    for (int i = 0; i < placed.size(); ++i) {
        if (!twin.at(i))
            kept << placed.at(i);
    }
    const QVector<bool> agreed = inEveryLongestRise(rowids);
    const QVector<bool> agreedKept = inEveryLongestRise(kept);
    QVector<RowCell> found;
    for (int i = 0, next = 0, nextKept = 0; i < cells.size(); ++i) {
        const qint64 rowid = rowids.at(i);
        const bool inSpan = rowid >= span.first && rowid <= span.last;
        bool ordered = agreed.at(i) && (placed.isEmpty() || (rowid > between.first && rowid < between.last));
        if (inSpan) {
            const bool damaged = twin.at(next++);
            ordered = damaged ? false : agreedKept.at(nextKept++);
        }
        found << RowCell{cells.at(i), ordered, inSpan};
    }
    return found;
}

// The table's gaps do not overlap: the one that could hold first is the
// last that begins at or before it.
BankSalvageMap::Gap *BankSalvageMap::gapHolding(int table, qint64 first, qint64 last)
{
    QVector<Gap> &list = gaps[table];
    auto after = std::upper_bound(list.begin(), list.end(), first,
                                  [](qint64 rowid, const Gap &gap) { return rowid < gap.span.first; });
    if (after == list.begin())
        return nullptr;
    Gap &gap = *(after - 1);
    return first >= gap.span.first && last <= gap.span.last ? &gap : nullptr;
}
