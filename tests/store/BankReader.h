#pragma once

#include <QList>
#include <QMap>
#include <QSqlRecord>
#include <QString>
#include <QStringList>
#include <QVariant>

// A connection of a test's own to a keyed bank file, and its rows read as
// text that tells each value's type and NULL from ''.
class BankReader
{
public:
    explicit BankReader(const QString &file);
    ~BankReader();
    BankReader(const BankReader &) = delete;
    BankReader &operator=(const BankReader &) = delete;

    QList<QSqlRecord> records(const QString &sql) const;
    // The first value of the first row, invalid when there is none.
    QVariant value(const QString &sql) const;
    // The first value of each row.
    QStringList column(const QString &sql) const;
    // Every row of a table in rowid order, each as line() writes it.
    QStringList dump(const QString &table) const;
    // The rows of a table that a full scan reads, by rowid, as far as it
    // reads; a rowid met twice keeps the row read last.
    QMap<qint64, QString> rowsByRowid(const QString &table) const;
    // One row as dump() writes it, empty when it cannot be read.
    QString rowLine(const QString &table, qint64 rowid) const;
    // The rows of a table by the text of their first column.
    QMap<QString, QSqlRecord> byId(const QString &table) const;

    // The values of a row from its column from on, each with its type.
    static QString line(const QSqlRecord &row, int from = 0);

private:
    static int count;
    const QString name;
};
