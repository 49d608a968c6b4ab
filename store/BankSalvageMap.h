#pragma once

#include "BankSalvagePages.h"

#include <QHash>
#include <QList>
#include <QVector>

#include <limits>
#include <vector>

// Which leaf pages of a bank file hold the rows of which table, also where
// the tables' trees are damaged or out of order, and which cells of them
// are rows.
//
// Each table's tree is walked down from its root page. A cell of a leaf
// has the table's rows' shape when its record has no more columns than the
// table has and leaves the column that is the rowid empty, as the engine
// leaves it; of those, the map tells which lie where the leaf's parent
// puts the leaf, and which stand in the order of their leaf's others
// (every longest rising run of their rowids takes them): of the others
// the parent puts there, for one it puts there too, so that a cell out of
// its place does not put one in its place out of order. Of two cells side
// by side that the parent puts at one rowid, the one whose neighbours
// leave it no other rowid is in order, the other not. A cell the parent
// puts elsewhere is in order only where it also lies between the rows of
// the leaves before and after (unless none of its leaf's cells lies where
// the parent puts it: the whole leaf is then out of its place). A leaf is
// the table's when no fewer of its cells have that shape than not, and it
// lies as deep as the tree's other leaves; cells that do not hold together
// count neither way.
// A leaf that two trees reach, or one tree at two places, goes to the
// place it fits best (of a table of whose columns each row has all, then
// one that holds most of its rows, then one whose indexes list most of
// them), to none when that does not tell. Every place of a tree that could
// not be taken is a gap that keeps the rowids it would hold. Then each
// leaf page that no tree took and the free list does not hold goes to the
// one table it fits whose gap holds all its rows; a page that fits no gap,
// or two tables' alike, goes nowhere, and two pages whose rows would lie
// under the same rowids of a gap go nowhere either. Where every table of
// the bank is known, a page that fits no table's gap at all goes to the
// table it fits best as a leaf apart from its tree: what its rows are
// worth the rows of the other leaves tell.
class BankSalvageMap
{
public:
    // A table as the engine keeps it: its root page and its rows' shape,
    // and the rowids its indexes list in order (none where it has no index
    // that reads whole).
    struct Table
    {
        quint32 root = 0;
        int columns = 0;
        int rowidColumn = -1; // the column that is the rowid, -1 when none
        const QList<qint64> *listed = nullptr;
    };
    // Rowids first to last, both included.
    struct Span
    {
        qint64 first;
        qint64 last;
    };
    static constexpr Span everyRowid{std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::max()};
    // Where a table's leaf was found: where its tree reached it, in a gap
    // of the tree, or apart from the tree and its gaps.
    enum class Found { InTree, InGap, Apart };
    // A leaf page: the rowids its place holds, the first and last rowid of
    // its cells that stand in order there, and where its tree reached it,
    // the rowids strictly between the rows of the leaves before and after.
    struct Leaf
    {
        quint32 page;
        Span span;
        Span rows;
        Span between;
        Found found;
        int cells; // on the page, rows or not
    };

    explicit BankSalvageMap(BankSalvagePages &pages) : pages(pages) {}

    // Maps the tables' leaves; leaves apart from the trees and their gaps
    // go to a table only where every table of the bank is among them.
    void build(const QVector<Table> &tables, bool everyTable);
    // The table's leaves: its tree's in rowid order, those that fill its
    // gaps, then those apart from it.
    const QVector<Leaf> &leaves(int table) const { return tableLeaves.at(table); }
    // Whether every place of the table's tree could be read.
    bool treeWhole(int table) const { return gaps.at(table).isEmpty(); }
    // Whether each place of the tree that could not be read was one leaf,
    // and one leaf was found for it elsewhere: then no row is missing.
    bool gapsFilled(int table) const;
    // A cell of a leaf with the shape of the table's rows: whether it
    // stands in the order of the leaf's other such cells, and whether its
    // rowid lies where the leaf's parent puts the leaf.
    struct RowCell
    {
        int cell;
        bool inOrder;
        bool inSpan;
    };
    // The cells of one of the table's leaves, read as page, that have its
    // rows' shape.
    QVector<RowCell> rowCells(int table, const Leaf &leaf, const BankSalvagePages::TablePage &page);
    // The leaves the table's tree reached that are not the table's.
    QVector<quint32> leavesNotTaken(int table) const;

private:
    // A leaf that a tree reached at a place: how well it fits there (0 not
    // at all, more with all of the table's columns, where most of its rows
    // lie in that place, where its indexes list most of them).
    struct Claim
    {
        int table;
        Span span;
        int depth;
        int fit;
    };
    struct Gap
    {
        Span span;
        int depth;
        int fills;
    };
    // A leaf apart from the tree, the table it fits (in a gap, or none),
    // and the rowids of its rows.
    struct Stray
    {
        quint32 page;
        int table;
        Gap *gap;
        Span rows;
        int cells;
    };

    void walk(int table, quint32 page, Span span, int depth);
    void reachLeaf(int table, quint32 page, const BankSalvagePages::TablePage &parsed, Span span, int depth);
    void settleClaims();
    void placeBetween(int table);
    void adoptStrayLeaves(bool apartLeaves);
    void takeStrays(QVector<Stray> &strays);
    int fit(int table, const BankSalvagePages::TablePage &page, Span span, QVector<RowCell> *rows = nullptr,
            Span between = everyRowid);
    static QVector<RowCell> inOrder(const QVector<int> &cells, const QVector<qint64> &rowids, Span span,
                                    Span between);
    static Span orderedSpan(const BankSalvagePages::TablePage &page, const QVector<RowCell> &rows, bool placed);
    Gap *gapHolding(int table, qint64 first, qint64 last);

    BankSalvagePages &pages;
    QVector<Table> tables;
    // Per page: the last tree that reached it, the table that has it, and
    // the place of its tree it has it at.
    std::vector<int> reachedBy;
    std::vector<int> ownerOf;
    QHash<quint32, Span> ownedAt;
    QHash<quint32, QVector<Claim>> claims;
    // Per table: the leaves its tree reached in rowid order, how many of
    // them that fit lie at each depth, its gaps, the depth of its leaves
    // and the leaves it has.
    QVector<QVector<Leaf>> reached;
    QVector<QVector<int>> depths;
    QVector<QVector<Gap>> gaps;
    QVector<int> leafDepth;
    QVector<QVector<Leaf>> tableLeaves;
};
