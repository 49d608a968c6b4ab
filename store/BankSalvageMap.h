#pragma once

#include "BankSalvagePages.h"

#include <QHash>
#include <QVector>

#include <vector>

// Which leaf pages of a bank file hold the rows of which table, also where
// the tables' trees are damaged or out of order.
//
// Each table's tree is walked down from its root page. A leaf is the
// table's when its rowids lie where its parent puts them, its rows have the
// table's shape (no more columns than the table has, the column that is
// the rowid left empty as the engine leaves it), more of its cells hold
// together than not, and it lies as deep as the tree's other leaves. A
// leaf that two trees reach goes to the one it fits best (a table of whose
// columns each row has all), to none when that does not tell. Every place
// of a tree that could not be taken is a gap that keeps the rowids it
// would hold. Then each leaf page that no tree took and the free list does
// not hold goes to the one table it fits whose gap holds all its rowids; a
// page that fits no gap, or two tables' alike, goes nowhere.
class BankSalvageMap
{
public:
    // A table as the engine keeps it: its root page and its rows' shape.
    struct Table
    {
        quint32 root = 0;
        int columns = 0;
        int rowidColumn = -1; // the column that is the rowid, -1 when none
    };

    explicit BankSalvageMap(BankSalvagePages &pages) : pages(pages) {}

    void build(const QVector<Table> &tables);
    // The table's leaf pages: its tree's in rowid order, then those found
    // apart from it.
    const QVector<quint32> &leaves(int table) const { return tableLeaves.at(table); }
    // Whether every place of the table's tree could be read.
    bool treeWhole(int table) const { return gaps.at(table).isEmpty(); }
    // Whether each place of the tree that could not be read was one leaf,
    // and one leaf was found for it elsewhere: then no row is missing.
    bool gapsFilled(int table) const;

private:
    // Rowids first to last, both included.
    struct Span
    {
        qint64 first;
        qint64 last;
    };
    // A leaf that a tree reached at a place: how well it fits there (0 not
    // at all, 1 with some of the table's columns, 2 with all of them).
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

    void walk(int table, quint32 page, Span span, int depth);
    void reachLeaf(int table, quint32 page, const BankSalvagePages::TablePage &parsed, Span span, int depth);
    void settleClaims();
    void adoptStrayLeaves();
    int fit(int table, const BankSalvagePages::TablePage &page, Span span);
    Gap *gapHolding(int table, qint64 first, qint64 last);

    BankSalvagePages &pages;
    QVector<Table> tables;
    // Per page: the last tree that reached it, and the table that has it.
    std::vector<int> reachedBy;
    std::vector<int> ownerOf;
    QHash<quint32, QVector<Claim>> claims;
    // Per table: the leaves its tree reached in rowid order, how many of
    // them that fit lie at each depth, its gaps, the depth of its leaves
    // and the leaves it has.
    QVector<QVector<quint32>> reached;
    QVector<QVector<int>> depths;
    QVector<QVector<Gap>> gaps;
    QVector<int> leafDepth;
    QVector<QVector<quint32>> tableLeaves;
};
