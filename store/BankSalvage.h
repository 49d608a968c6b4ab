#pragma once

#include "BankConnection.h"

#include <QList>
#include <QString>
#include <QStringList>

class QSqlQuery;
class SqliteClass;

// One run of SqliteClass::salvageDatabase: a new file made of the tables,
// the rows that can be read and the indexes of a bank with damaged pages.
//
// A table is read by rowid from both ends as far as its pages allow; the
// stretch between holds the damage. Its rows are then read one by one by the
// rowids an index of the table lists whole, which also counts those that
// cannot be read. A user's table without such an index, some of whose rows
// could be read, is searched by halving the stretch; its loss cannot be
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
    // Rowids first to last, both included.
    struct Stretch
    {
        qint64 first;
        qint64 last;
    };
    // One read of a stretch in rowid order: whether it reached the end, and
    // the last rowid read.
    struct Scan
    {
        bool complete = false;
        bool any = false;
        qint64 last = 0;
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
    int narrowToDamage(const QString &table, Stretch &stretch);
    bool scan(const QString &table, const Stretch &stretch, bool ascending, Scan &result);
    bool readListed(const QString &table, const Stretch &stretch, const QList<qint64> &rowids);
    void halve(const QString &table, const Stretch &stretch, QList<Stretch> &open);
    bool indexedRowids(const QString &table, QList<qint64> &rowids);
    bool insertRow(QSqlQuery &query);
    QString quoted(const QString &name) const;

    SqliteClass &store;
    const QString damagedFile;
    const QString targetFile;
    const QStringList userTables;
    BankConnection damagedBank;
    BankConnection targetBank;
    // The table in hand: its insert statement, and whether its losses count.
    QString insertSql;
    bool userTable = false;
    int tableRowsRead = 0;
    int unread = 0;
    int userRowsRead = 0;
    bool userDamage = false;
    bool uncounted = false;
};
