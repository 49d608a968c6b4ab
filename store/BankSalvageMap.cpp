#include "BankSalvageMap.h"

#include <algorithm>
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

} // namespace

void BankSalvageMap::build(const QVector<Table> &list)
{
    tables = list;
    const int count = tables.size();
    reachedBy.assign(size_t(pages.pageCount()) + 1, -1);
    ownerOf.assign(size_t(pages.pageCount()) + 1, -1);
    reached = QVector<QVector<quint32>>(count);
    depths = QVector<QVector<int>>(count, QVector<int>(deepestTree + 1));
    gaps = QVector<QVector<Gap>>(count);
    leafDepth = QVector<int>(count, -1);
    tableLeaves = QVector<QVector<quint32>>(count);
    for (int table = 0; table < count; ++table)
        walk(table, tables.at(table).root,
             {std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::max()}, 0);
    settleClaims();
    adoptStrayLeaves();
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
    BankSalvagePages::TablePage parsed;
    const bool again = page >= 1 && page <= pages.pageCount() && reachedBy[page] == table;
    if (depth > deepestTree || again || !pages.tablePage(page, parsed)) {
        gaps[table] << Gap{span, depth, 0};
        return;
    }
    reachedBy[page] = table;
    if (parsed.leaf) {
        reachLeaf(table, page, parsed, span, depth);
        return;
    }
    // The keys rise within the page; they must also lie where its parent
    // puts it.
    const QVector<qint64> &keys = parsed.keys;
    if (!keys.isEmpty() && (keys.first() < span.first || keys.last() >= span.last)) {
        gaps[table] << Gap{span, depth, 0};
        return;
    }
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
    const int level = fit(table, parsed, span);
    claims[page] << Claim{table, span, depth, level};
    reached[table] << page;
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
    for (auto it = claims.cbegin(); it != claims.cend(); ++it) {
        QVector<int> levels;
        for (const Claim &claim : it.value())
            levels << (claim.depth == leafDepth.at(claim.table) ? claim.fit : 0);
        const int best = soleBest(levels);
        const int owner = best < 0 ? -1 : it.value().at(best).table;
        ownerOf[it.key()] = owner;
        for (const Claim &claim : it.value()) {
            if (claim.table != owner)
                gaps[claim.table] << Gap{claim.span, claim.depth, 0};
        }
    }
    for (int table = 0; table < tables.size(); ++table) {
        for (const quint32 page : qAsConst(reached.at(table))) {
            if (ownerOf[page] == table)
                tableLeaves[table] << page;
        }
        std::sort(gaps[table].begin(), gaps[table].end(),
                  [](const Gap &a, const Gap &b) { return a.span.first < b.span.first; });
    }
}

void BankSalvageMap::adoptStrayLeaves()
{
    if (std::all_of(gaps.cbegin(), gaps.cend(), [](const QVector<Gap> &list) { return list.isEmpty(); }))
        return;
    BankSalvagePages::TablePage parsed;
    for (quint32 page = 1; page <= pages.pageCount(); ++page) {
        if (ownerOf[page] >= 0 || pages.isFree(page) || !pages.tablePage(page, parsed) || !parsed.leaf
            || parsed.cells.isEmpty())
            continue;
        QVector<Gap *> holders;
        QVector<int> levels;
        for (int table = 0; table < tables.size(); ++table) {
            holders << gapHolding(table, parsed.cells.first().rowid, parsed.cells.last().rowid);
            levels << (holders.last() ? fit(table, parsed, holders.last()->span) : 0);
        }
        const int owner = soleBest(levels);
        if (owner < 0)
            continue;
        ownerOf[page] = owner;
        tableLeaves[owner] << page;
        ++holders.at(owner)->fills;
    }
}

int BankSalvageMap::fit(int table, const BankSalvagePages::TablePage &page, Span span)
{
    const Table &shape = tables.at(table);
    int level = 2;
    int whole = 0;
    int broken = page.brokenCells;
    QVector<quint64> types;
    for (const BankSalvagePages::Cell &cell : page.cells) {
        if (cell.rowid < span.first || cell.rowid > span.last)
            return 0;
        if (!pages.recordTypes(page, cell, types)) {
            ++broken;
            continue;
        }
        const int rowidColumn = shape.rowidColumn;
        if (types.isEmpty() || types.size() > shape.columns
            || (rowidColumn >= 0 && rowidColumn < types.size() && types.at(rowidColumn) != 0))
            return 0;
        ++whole;
        if (types.size() < shape.columns)
            level = 1;
    }
    // A leaf with a few damaged cells has mostly whole ones; a page of
    // noise that happens to be typed a leaf, or another page typed one,
    // mostly cells that do not hold together.
    return broken > 0 && broken >= whole ? 0 : level;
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
