#pragma once

#include <QByteArray>
#include <QFile>
#include <QHash>
#include <QString>
#include <QVariantList>
#include <QVector>

#include <cstdint>
#include <vector>

struct CipherRecord;

// The pages of a keyed bank file, read from the file and decrypted one by
// one, and the table b-tree pages among them taken apart: what a salvage
// reads where the engine's own way down a table is broken. Every byte may
// be damaged or set by an attacker: whatever does not hold together is
// refused, and nothing is followed beyond what the file can hold.
class BankSalvagePages
{
public:
    // The b-tree page format: a page's header begins with its type and
    // has the count of its cells at 3; an interior page's header ends with
    // its rightmost child, so its cell pointers begin later than a leaf's.
    static constexpr quint8 interiorIndexPage = 0x02;
    static constexpr quint8 interiorTablePage = 0x05;
    static constexpr quint8 leafIndexPage = 0x0a;
    static constexpr quint8 leafTablePage = 0x0d;
    static constexpr int cellCountAt = 3;
    static constexpr int rightmostChildAt = 8;
    static constexpr int leafHeaderBytes = 8;
    static constexpr int interiorHeaderBytes = 12;

    // One row of a table leaf page: its rowid and where its record lies.
    struct Cell
    {
        qint64 rowid = 0;
        qint64 payloadSize = 0;
        int local = 0;          // the record's first bytes, on the page
        int localSize = 0;
        quint32 overflow = 0;   // the first page of the rest, 0 when none
    };
    // A table b-tree page: an interior page's children, each but the last
    // with the largest rowid under it, in rowid order; or a leaf's rows in
    // the order of its cell pointers, whatever their rowids say, and how
    // many of its cells do not hold together.
    struct TablePage
    {
        quint32 number = 0;
        bool leaf = false;
        QVector<quint32> children;
        QVector<qint64> keys;
        QVector<Cell> cells;
        int brokenCells = 0;
        QByteArray bytes;
    };

    BankSalvagePages();
    ~BankSalvagePages();
    BankSalvagePages(const BankSalvagePages &) = delete;
    BankSalvagePages &operator=(const BankSalvagePages &) = delete;

    // False when the file cannot be read or its first page is not a bank's.
    bool open(const QString &file);
    quint32 pageCount() const { return pages; }
    // Whether the page is on the file's list of free pages.
    bool isFree(quint32 page) const { return page < freePages.size() && freePages[page]; }
    // Whether the page may be a table's leaf, as far as its first bytes,
    // read alone, tell: a page that begins otherwise is none.
    bool mayBeTableLeaf(quint32 page);
    // The page as a table b-tree page; false when it is none or does not
    // hold together. A leaf's cells stand each on its own: one that does
    // not hold together is left out and counted.
    bool tablePage(quint32 page, TablePage &parsed);
    // Takes note that the cell's record goes on over overflow pages, and
    // how well the rest of the bank places the cell (the higher, the
    // better). A chain is whole when, followed from its first page, it
    // ends where its record does; one that loops, leaves the file or
    // reaches a trunk page of a free list that holds together is broken. A
    // free page the list only names may have been taken since: a whole
    // chain keeps it. Whole chains that meet share their last page: only
    // the record placed best of those that claim it is read (a copy of a
    // leaf claims its records' pages too), and none where two are placed
    // alike. A broken chain claims no page, so a record pointed into the
    // middle of another's costs its own row only. No page is read twice
    // however the chains run. (A page of a b-tree begins with its type:
    // read as the link to a next page, it leads far past the file's end.)
    void claimOverflow(const TablePage &page, const Cell &cell, int standing);
    // The serial types of the cell's record; false when its record does
    // not hold together or cannot be read whole.
    bool recordTypes(const TablePage &page, const Cell &cell, QVector<quint64> &types);
    // The values of the cell's record in column order; false as above.
    bool row(const TablePage &page, const Cell &cell, QVariantList &values);

private:
    bool read(quint32 page, QByteArray &plain);
    bool readHeader();
    void readFreelist(quint32 trunk, quint32 declared);
    bool parseCell(TablePage &parsed, int at, int end);
    qint64 chainLength(quint32 first);
    bool chainWhole(const Cell &cell);
    static quint64 claimantOf(const TablePage &page, const Cell &cell);
    bool payload(const TablePage &page, const Cell &cell, QByteArray &whole);
    QVariant value(quint64 type, const uchar *bytes, qint64 size) const;

    QFile file;
    CipherRecord *record;
    uint8_t key[32];
    int pageSize = 0;
    int usable = 0;
    int encoding = 1;
    quint32 pages = 0;
    std::vector<bool> freePages;
    // Whether the free list holds together, and its trunk pages then.
    bool freeListHolds = false;
    std::vector<bool> trunkPages;
    // Per page followed as a link: the pages from it to the end of its
    // chain (unknownLength before it is followed, brokenLength when the
    // chain from it does not end well), and the last of them.
    std::vector<qint64> lengthFrom;
    std::vector<quint32> endOf;
    // Per last page of a whole chain: the cell placed best that claimed it
    // (its page and where on it) and how well, and whether another cell
    // placed as well claimed it too.
    struct Claim
    {
        quint64 cell = 0;
        int standing = 0;
        bool shared = false;
    };
    QHash<quint32, Claim> claims;
};
