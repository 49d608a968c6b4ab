#pragma once

#include "BankConnection.h"
#include "BankSalvageMap.h"
#include "BankSalvagePages.h"

#include <QList>
#include <QSet>
#include <QSqlQuery>
#include <QString>
#include <QStringList>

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
// rowid the indexes do not list while they list one no cell claims. A
// row met twice is kept once. In a user's table with such indexes the
// rowids they list tell how many rows could not be read (each listed row
// the pages did not give is asked of the engine once more, unless a cell
// that gives its rowid was left out), and every cell left out counts at
// least; without them the cells left out of the leaves are the rows
// missing when the table's tree was read whole, or each place of it that
// could not be read was one leaf found whole elsewhere; otherwise the
// loss cannot be counted.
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
    // A table of the bank: how its rows are laid out, and its tree in the
    // map.
    struct TableShape
    {
        QString name;
        QStringList columns;
        int rowidColumn;
        int tree;
    };

    int readSchema(QList<SchemaEntry> &entries);
    void readSchemaLeaf(const BankSalvagePages::TablePage &page, BankSalvageMap::Span span,
                        QList<SchemaEntry> &entries, int &broken);
    int createEntry(const SchemaEntry &entry);
    bool mapPages(const QList<SchemaEntry> &schema, QList<TableShape> &tables);
    bool readShape(TableShape &table);
    int runOnTarget(const QString &sql);
    // A cell of the table's leaves with the shape of its rows: the rowid
    // it claims, its leaf (by its place among the table's), the cell and
    // where its record lies, and what the map tells of its place.
    struct Claim
    {
        qint64 rowid;
        int leaf;
        int cell;
        int local;
        bool inOrder;
        bool inSpan;
    };

    int copyTable(const TableShape &table);
    void gatherClaims(const TableShape &table, const BankSalvageMap::Leaf &leaf, int leafIndex,
                      QVector<Claim> &claims, int &brokenRows, int &lostLeaves);
    QVector<Claim> chooseRows(const TableShape &table, QVector<Claim> &claims, const QList<qint64> *listed,
                              int &brokenRows);
    static int choose(const QVector<Claim> &claims, int first, int end, bool listed);
    int chooseByIndexes(const TableShape &table, const QVector<Claim> &claims, int first, int end);
    bool claimValues(const TableShape &table, const Claim &claim, QVariantList &values);
    bool copyRows(const TableShape &table, QVector<Claim> rows, int &brokenRows);
    void keepFromEngine(const BankSalvagePages::TablePage &page, const QVector<BankSalvageMap::RowCell> &rows);
    bool readListed(const TableShape &table, const QList<qint64> &rowids);
    bool indexedRowids(const QString &table, QList<qint64> &rowids);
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
    // and whether its losses count.
    std::vector<std::unique_ptr<QSqlQuery>> inserts;
    bool userTable = false;
    // The rowids of the table in hand that cells left out give, and its
    // indexes that can be read whole.
    QSet<qint64> brokenRowids;
    QStringList wholeIndexes;
    int unread = 0;
    int userRowsRead = 0;
    bool userDamage = false;
    bool uncounted = false;
    // The engine could not read the schema: it was read from its pages.
    bool schemaFromPages = false;
};
