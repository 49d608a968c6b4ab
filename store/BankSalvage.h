#pragma once

#include "BankConnection.h"

#include <QList>
#include <QSqlQuery>
#include <QString>
#include <QStringList>

#include <memory>

class SqliteClass;

// One run of SqliteClass::salvageDatabase: a new file made of the tables,
// the rows that can be read and the indexes of a bank with damaged pages.
//
// A table is read by rowid from both ends as far as its pages allow; the
// stretches between hold the damage. In a user's table they are searched:
// the rowids next to the rows read one by one, farther off at doubling
// distances; every row found is read on until the next damage. A row met
// twice (a page reached twice) is kept once. The rowids that an index of the
// table lists whole tell how many rows could not be read; without such an
// index the loss cannot be counted.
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
    // Rowids first to last, both included, none of them read yet.
    struct Stretch
    {
        qint64 first;
        qint64 last;
    };
    // One read of a stretch in rowid order from one of its ends: whether it
    // read the stretch to its other end, and the rowid it reached.
    struct Scan
    {
        bool complete = false;
        bool any = false;
        qint64 reached = 0;
    };
    struct TableQueries
    {
        TableQueries(const QSqlDatabase &damaged, const QSqlDatabase &target)
            : ascending(damaged), descending(damaged), single(damaged), insert(target)
        {
        }
        QSqlQuery ascending;
        QSqlQuery descending;
        QSqlQuery single;
        QSqlQuery insert;
    };
    struct SchemaEntry
    {
        QString type;
        QString name;
        QString sql;
    };

    int readSchema(QList<SchemaEntry> &entries);
    int runOnTarget(const QString &sql);
    int copyTable(const QString &table);
    bool prepareReads(const QString &table);
    bool narrowToDamage(Stretch stretch, bool &damaged, QList<Stretch> &open);
    bool search(QList<Stretch> &open);
    bool searchStretch(Stretch stretch, QList<Stretch> &open);
    bool readAround(qint64 rowid, const Stretch &stretch, QList<Stretch> &open, bool &found);
    bool scan(const Stretch &stretch, bool ascending, Scan &result);
    bool readListed(const QString &table, const QList<qint64> &rowids);
    bool indexedRowids(const QString &table, QList<qint64> &rowids);
    bool insertRow(const QSqlQuery &query);
    QString quoted(const QString &name) const;

    SqliteClass &store;
    const QString damagedFile;
    const QString targetFile;
    const QStringList userTables;
    BankConnection damagedBank;
    BankConnection targetBank;
    // The table in hand: its reads and its insert, and whether its losses
    // count.
    std::unique_ptr<TableQueries> queries;
    bool userTable = false;
    // Rowids tried one by one next to the rows read, on each side of a
    // stretch: as many as a page could hold rows.
    int nearRowids = 0;
    int unread = 0;
    int userRowsRead = 0;
    bool userDamage = false;
    bool uncounted = false;
};
