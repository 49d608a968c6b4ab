/*
 * Opens an SQLite bank file through SQLiteCipherDriver with the fixture's built-in phrase, under a
 * connection name that differs for each reader, and runs queries on it for tests. Results come
 * back as records, a single value, a first column, or text lines in which each value shows its
 * type name and its text, so comparisons catch a changed type as well as a changed value. The
 * connection lasts as long as the reader.
 */
#include "BankReader.h"

#include "FixtureBank.h"
#include "SQLiteCipherDriver.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

// Each constructor increments this, so names run reader-1, reader-2, and so on; it is never
// decremented, so a name is not reused.
int BankReader::count = 0;

BankReader::BankReader(const QString &file) : name(QStringLiteral("reader-%1").arg(++count))
{
    QSqlDatabase db = QSqlDatabase::addDatabase(new SQLiteCipherDriver, name);
    db.setDatabaseName(file);
    db.setPassword(QString::fromLatin1(FixtureBank::builtinPhrase()));
    db.open();
}

BankReader::~BankReader()
{
    // The connection is fetched without opening it (false) and closed before removeDatabase, so it
    // is not removed while still open.
    QSqlDatabase::database(name, false).close();
    QSqlDatabase::removeDatabase(name);
}

QList<QSqlRecord> BankReader::records(const QString &sql) const
{
    QSqlQuery query(QSqlDatabase::database(name, false));
    query.setForwardOnly(true);
    QList<QSqlRecord> rows;
    // A failed statement is logged, and next() then yields no rows, so the result is an empty
    // list.
    if (!query.exec(sql))
        qWarning("%s: %s", qPrintable(sql), qPrintable(query.lastError().text()));
    while (query.next())
        rows << query.record();
    return rows;
}

QVariant BankReader::value(const QString &sql) const
{
    const QList<QSqlRecord> rows = records(sql);
    // Returns a null QVariant when no row came back.
    return rows.isEmpty() ? QVariant() : rows.first().value(0);
}

QStringList BankReader::column(const QString &sql) const
{
    QStringList values;
    for (const QSqlRecord &row : records(sql))
        values << row.value(0).toString();
    return values;
}

QStringList BankReader::dump(const QString &table) const
{
    QStringList lines;
    for (const QSqlRecord &row : records(QStringLiteral("select * from %1 order by rowid").arg(table)))
        lines << line(row);
    return lines;
}

QMap<qint64, QString> BankReader::rowsByRowid(const QString &table) const
{
    // A damaged bank may fail part way: the rows before stay.
    QSqlQuery query(QSqlDatabase::database(name, false));
    query.setForwardOnly(true);
    QMap<qint64, QString> rows;
    if (query.exec(QStringLiteral("select rowid, * from %1").arg(table))) {
        while (query.next())
            rows.insert(query.value(0).toLongLong(), line(query.record(), 1));
    }
    return rows;
}

QString BankReader::rowLine(const QString &table, qint64 rowid) const
{
    QSqlQuery query(QSqlDatabase::database(name, false));
    // Returns an empty string both when the statement fails and when no row has that rowid.
    if (!query.exec(QStringLiteral("select * from %1 where rowid = %2").arg(table).arg(rowid)) || !query.next())
        return QString();
    return line(query.record());
}

QMap<QString, QSqlRecord> BankReader::byId(const QString &table) const
{
    QMap<QString, QSqlRecord> rows;
    // Rows are keyed on the first column's text; for a duplicate key, the later row replaces the
    // earlier one.
    for (const QSqlRecord &row : records(QStringLiteral("select * from %1").arg(table)))
        rows.insert(row.value(0).toString(), row);
    return rows;
}

QString BankReader::line(const QSqlRecord &row, int from)
{
    QStringList values;
    for (int i = from; i < row.count(); ++i) {
        const QVariant value = row.value(i);
        // A null value prints as NULL and any other as its type name, a colon and its text; the
        // values are joined with '|'.
        values << (value.isNull() ? QStringLiteral("NULL")
                                  : QStringLiteral("%1:%2").arg(value.typeName(), value.toString()));
    }
    return values.join(QLatin1Char('|'));
}
