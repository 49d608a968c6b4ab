#pragma once

#include "BankConnection.h"
#include "BankSalvageMap.h"
#include "BankSalvagePages.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <memory>
#include <vector>

class SqliteClass;

// One run of SqliteClass::salvageDatabase: a new file made of the tables,
// the rows that can be read and the indexes of a bank with damaged pages.
//
// The rows are read from the file's leaf pages themselves (BankSalvageMap
// tells which are whose, and which of their cells have the shape of a
// row), so every whole row of a leaf is carried, whatever is damaged or
// out of order above or beside it. The table's own leaves are the first
// witness: a cell that reads whole, is the only claim to its rowid and
// stands in its leaf's order is carried. The indexes that can be read
// whole (by the majority of them), the leaf's place under its parent and
// the free list only decide between readings that disagree: two cells
// that claim one rowid, a cell out of its leaf's order, a cell whose
// rowid the indexes do not list while they list one no cell claims
// (where more than one index says so: one alone does not outvote the
// table's leaf), a record's overflow pages that two cells claim (the one
// placed best reads them, a copy of its leaf elsewhere does not), a cell
// that another table of the same shape places better (a copy of that
// table's leaf written in this one's place). A leaf apart from the tree
// gives the rows its indexes list, or in a table without an index, each
// of its rows where no other leaf claims any of them. A row met twice is
// kept once.
// In a user's table with such indexes the rowids they list tell how many
// rows could not be read (each listed row the pages did not give is asked
// of the engine once more, unless a cell that gives its rowid was left
// out), and every cell left out counts at least; without them the cells
// left out of the leaves are the rows missing when the table's tree was
// read whole, or each place of it that could not be read was one leaf
// found whole elsewhere, and no leaf ends short of its place where no
// other leaf holds the rows between; otherwise the loss cannot be
// counted.
class BankSalvage
{
public:
    // userTables: the tables whose lost rows are counted.
    BankSalvage(SqliteClass &store, const QString &damagedFile, const QString &targetFile,
                const QStringList &userTables);
    BankSalvage(const BankSalvage &) = delete;
    BankSalvage &operator=(const BankSalvage &) = delete;

    // 0, or -1 with the store's error text set (also when none of the rows
    // of the user's tables can be read).
    int run();
    // The rows of the user's tables that could not be read, -1 when some of
    // them could not be counted.
    int unreadRows() const { return uncounted ? -1 : unread; }

private:
    struct SchemaEntry
    {
        QString type;
        QString name;
        quint32 root;
        QString sql;
    };
    // A table of the bank: how its rows are laid out, its tree in the
    // map, and its indexes that can be read whole and the rowids the
    // majority of them list.
    struct TableShape
    {
        QString name;
        QStringList columns;
        int rowidColumn;
        int tree;
        QStringList wholeIndexes;
        QList<qint64> listed;
    };
    // A cell of the table's leaves with the shape of its rows: the rowid
    // it claims, its leaf (by its place among the table's), the cell and
    // where its record lies, what the map tells of its place, how well the
    // rest of the bank places it, what tells its copies, and whether
    // another table places a copy of it better.
    struct Claim
    {
        qint64 rowid;
        int leaf;
        int cell;
        int local;
        bool inOrder;
        bool inSpan;
        bool apart;
        int standing;
        uint print;
        bool copy;
    };
    // What a table's leaves give: the claims of their cells, how many
    // cells are none and how many leaves could not be read again, the
    // rowids the cells left out give, and per leaf whether every cell of
    // it is a row in order.
    struct LeafRows
    {
        QVector<Claim> claims;
        int brokenRows = 0;
        int lostLeaves = 0;
        QSet<qint64> brokenRowids;
        QVector<bool> wholeLeaves;
    };
    // What an index holds: the table's columns it is made of, and the
    // values of those under each rowid; empty where it cannot be read.
    struct IndexEntries
    {
        QVector<int> positions;
        QHash<qint64, QVariantList> values;
    };

    int readSchema(QList<SchemaEntry> &entries);
    void readSchemaLeaf(const BankSalvagePages::TablePage &page, const BankSalvageMap::Leaf &leaf,
                        QList<SchemaEntry> &entries, int &broken);
    int createEntry(const SchemaEntry &entry);
    bool mapPages(const QList<SchemaEntry> &schema, QList<TableShape> &tables, QVector<int> &otherTrees);
    bool readShape(TableShape &table);
    int runOnTarget(const QString &sql);
    bool readLeaves(int tree, const QList<qint64> *listed, LeafRows *rows);
    static QVector<int> standingOf(const BankSalvagePages::TablePage &page,
                                   const QVector<BankSalvageMap::RowCell> &rows, const QList<qint64> *listed);
    void markCopies(const QList<TableShape> &tables, QVector<LeafRows> &given);
    int copyTable(const TableShape &table, LeafRows &given);
    QVector<Claim> chooseRows(const TableShape &table, LeafRows &given);
    QVector<int> sharedClaims(const TableShape &table, const QVector<Claim> &claims) const;
    bool copiedLeaf(const TableShape &table, const QVector<Claim> &claims, const QVector<Claim> &rows) const;
    static int choose(const QVector<Claim> &claims, const QVector<int> &candidates, bool listed);
    int chooseByIndexes(const TableShape &table, const QVector<Claim> &claims, const QVector<int> &candidates);
    const IndexEntries &entriesOf(const TableShape &table, const QString &index);
    bool claimValues(const TableShape &table, const Claim &claim, QVariantList &values);
    bool endsShort(const TableShape &table, const LeafRows &given) const;
    bool copyRows(const TableShape &table, const QVector<Claim> &chosen, LeafRows &given);
    static void keepFromEngine(const BankSalvagePages::TablePage &page,
                               const QVector<BankSalvageMap::RowCell> &rows, QSet<qint64> &brokenRowids);
    bool readListed(const TableShape &table, const QSet<qint64> &brokenRowids);
    void indexedRowids(TableShape &table);
    bool indexRowids(const QString &table, const QString &index, QList<qint64> &rowids);
    bool insertRow(const TableShape &table, qint64 rowid, QVariantList values);
    QSqlQuery &insertQuery(const TableShape &table, int columns);
    QString quoted(const QString &name) const;

    SqliteClass &store;
    const QString damagedFile;
    const QString targetFile;
    const QStringList userTables;
    BankConnection damagedBank;
    BankConnection targetBank;
    BankSalvagePages pages;
    BankSalvageMap map{pages};
    // The table in hand: its inserts by the number of columns a row gives,
    // whether its losses count, and its indexes' entries as far as read.
    std::vector<std::unique_ptr<QSqlQuery>> inserts;
    bool userTable = false;
    QHash<QString, IndexEntries> indexEntries;
    int unread = 0;
    int userRowsRead = 0;
    bool userDamage = false;
    bool uncounted = false;
    // The engine could not read the schema: it was read from its pages.
    bool schemaFromPages = false;
    // Whether every table's tree is known: the leaves of one whose entry
    // the schema's pages did not give whole lie apart from every tree.
    bool treesKnown = true;
};
