#pragma once

#include "FixtureBank.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMap>
#include <QRandomGenerator>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>

// One damage of a written keyed bank's pages, drawn from a seed, of the
// kinds a failing disk or a lost or misdirected write leaves: a cell
// pointer, a rowid, a cell count, a child pointer, an interior key, an
// index entry, the free list, an overflow link, a page of noise, a stale
// copy of a page, a leaf written over another leaf's place, a leaf or a
// parent written back from before a balance or a split, a rowid far past
// its leaf's, a rowid made its neighbour's. Each keeps the page's cipher
// whole, so the damage lies in what the page tells; only the page of
// noise is garbled as a failing disk garbles it.
//
// The damage tells which rows it may cost: those whose leaf or overflow
// pages it wrote (where it changed one cell's rowid, that cell's row
// alone), and those it leaves the bank unable to tell from damaged ones.
class SalvageDamage
{
public:
    enum Kind {
        CellPointer,
        Rowid,
        CellCount,
        ChildPointer,
        InteriorKey,
        IndexEntry,
        FreeList,
        OverflowLink,
        Noise,
        StaleCopy,
        MisdirectedLeaf,
        LostBalance,
        FarRowid,
        LostSplitParent,
        NeighbourRowid,
        KindCount
    };

    // A record that goes on over overflow pages: its table and rowid, its
    // leaf, where its link to the first of them lies, that page, and how
    // many it needs.
    struct LongCell
    {
        QString table;
        qint64 rowid;
        int page;
        int overflowAt;
        quint32 first;
        int needed; // its overflow pages
    };
    // What the intact bank holds, read once: the b-tree pages of the
    // tables damaged and of their indexes, the free pages, the table
    // rowids and the pages of each row, the records over overflow pages,
    // and the pages that an older state of the bank had other.
    struct Layout
    {
        // Given: the tables, their indexes and their rowids.
        QStringList tables;
        QMap<QString, QStringList> indexes;
        QMap<QString, QList<qint64>> rowids;
        // Surveyed: the pages of each table's and each index's b-tree.
        QMap<QString, QList<int>> leaves;
        QMap<QString, QList<int>> interior;
        QList<int> overflow;
        QList<int> freePages;
        QList<LongCell> longCells;
        // Per table and row: its leaf, then its overflow pages.
        QMap<QString, QHash<qint64, QList<int>>> rowPages;
        QMap<int, QByteArray> olderPages;
        // Of those, the leaves whose older state held a record over
        // overflow pages that a balance moved to another leaf since, and
        // the pages above leaves whose older state had fewer children.
        QList<int> balancedLeaves;
        QList<int> splitParents;
        int pageCount = 0;
        int usable = 0;
    };
    // Surveys the bank as it is written, its tables, indexes and rowids
    // given; older holds the file of an older state of it.
    static bool survey(FixtureBank &bank, const QByteArray &older, Layout &layout);

    SalvageDamage(FixtureBank &bank, const Layout &layout, quint32 seed);
    // Damages the bank; false when the draw found nothing of its kind to
    // damage, or a page could not be written.
    bool apply();
    Kind kind() const { return drawn; }
    QString description() const { return told; }
    // The pages the damage wrote.
    QSet<int> touchedPages() const { return touched; }
    // The rows, by table, the damage may cost.
    QHash<QString, QSet<qint64>> atRisk() const;
    // Of those, the rows it leaves the bank unable to tell from damaged
    // ones, though the engine may read them whole: each whose overflow
    // pages it wrote, and the rows below.
    QHash<QString, QSet<qint64>> untold() const;
    // Whether a page was written back as an older state had it: a row at
    // risk may be carried as it was then.
    bool stale() const { return writtenBack; }
    // The rowids, by table, under which a row may be carried with values
    // the intact bank does not hold there: a cell's rowid changed to one
    // that stands in the table's order where fewer than two of its indexes
    // can say otherwise; a record one of whose overflow pages was written
    // back older and links on as before.
    QHash<QString, QSet<qint64>> garbled() const { return garbledRows; }

    static QString kindName(Kind kind);

private:
    bool damage();
    bool cellPointer();
    bool rowid();
    bool cellCount();
    bool childPointer();
    bool interiorKey();
    bool indexEntry();
    bool freeList();
    bool overflowLink();
    bool noise();
    bool staleCopy();
    bool misdirectedLeaf();
    bool lostBalance();
    bool farRowid();
    bool lostSplitParent();
    bool neighbourRowid();

    bool edit(int page, const std::function<bool(QByteArray &plain)> &change);
    bool write(int page, const QByteArray &plain);
    bool writeOlder(int page);
    bool changeRowid(int page, const QString &table, int cell, qint64 rowid);
    int anyLeaf(QString *table = nullptr);
    // The cells of the leaf page as the bank holds it now; none where it
    // cannot be read.
    QList<FixtureBank::LeafCell> cellsOf(int page);
    int anyOf(const QList<int> &pages);
    int anyPage();
    qint64 below(qint64 bound);
    QStringList indexedTables() const;
    void tell(const QString &what);
    void noteMerged(const LongCell &damaged);
    void noteCleared(int page);

    FixtureBank &bank;
    const Layout &layout;
    QRandomGenerator random;
    Kind drawn;
    QString told;
    QSet<int> touched;
    bool writtenBack = false;
    // Where one cell's rowid was changed: its row, the only one at risk.
    QString cellTable;
    qint64 cellRowid = -1;
    // Rows on pages it did not write that it leaves the bank unable to
    // tell from damaged ones: a record whose overflow chain another's now
    // runs into and ends with, page for page as long as each record needs;
    // a record whose last overflow page, all zeros, the free list names.
    QHash<QString, QSet<qint64>> untellable;
    QHash<QString, QSet<qint64>> garbledRows;
};
