#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMap>
#include <QRandomGenerator>
#include <QString>
#include <QStringList>

#include <functional>

class FixtureBank;

// One damage of a written keyed bank's pages, drawn from a seed, of the
// kinds a failing disk or a lost write leaves: a cell pointer, a rowid, a
// cell count, a child pointer, an interior key, an index entry, the free
// list, an overflow link, a page of noise or a stale copy of a page. Each
// keeps the page's cipher whole, so the damage lies in what the page
// tells; only the page of noise is garbled as a failing disk garbles it.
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
    // rowids, the records over overflow pages, and the pages that an older
    // state of the bank had other.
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
        QMap<int, QByteArray> olderPages;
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
    // The rows, by table, that the damage leaves the bank unable to tell
    // from damaged ones: a record whose overflow chain another's now runs
    // into and ends with, page for page as long as each record needs; a
    // row whose entry in its table's only index names another rowid.
    QHash<QString, QList<qint64>> untellable() const { return untold; }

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

    bool edit(int page, const std::function<bool(QByteArray &plain)> &change);
    int anyLeaf(QString *table = nullptr);
    int anyOf(const QList<int> &pages);
    int anyPage();
    qint64 below(qint64 bound);
    QStringList indexedTables() const;
    void tell(const QString &what);
    void noteMerged(const LongCell &damaged);

    FixtureBank &bank;
    const Layout &layout;
    QRandomGenerator random;
    Kind drawn;
    QString told;
    QHash<QString, QList<qint64>> untold;
};
