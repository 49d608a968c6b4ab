/*
 * Wraps an encrypted SQLite connection as a Qt SQL driver. open() registers the codec VFS, opens
 * the file and keys it, and close() makes every live result let go of the connection before
 * closing it. Results register themselves through addResult/removeResult under resultsLock,
 * because the one connection is opened full-mutex and shared across threads. Schema queries
 * (tables, tableInfo) and the transaction calls all run SQL through the driver's own result class.
 */
#include "SQLiteCipherDriver.h"

#include "BuiltinPassphrase.h"
#include "CipherCodec.h"
#include "SQLiteCipherResult.h"

#include <QMutexLocker>
#include <QSqlField>
#include <QSqlIndex>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>

namespace {

// Used when the options give no busy timeout or give one that does not parse as an integer.
constexpr int defaultBusyTimeoutMs = 5000;

struct OpenOptions
{
    int busyTimeoutMs = defaultBusyTimeoutMs;
    bool readOnly = false;
    bool sharedCache = false;
};

// Spaces are stripped before splitting on ';', so "QSQLITE_BUSY_TIMEOUT = 250" becomes
// "QSQLITE_BUSY_TIMEOUT=250" and gives 250, while "QSQLITE_BUSY_TIMEOUT=abc" keeps 5000; parts
// that are not recognised are ignored.
OpenOptions parseOptions(const QString &text)
{
    static const QLatin1String busyTimeout("QSQLITE_BUSY_TIMEOUT=");
    OpenOptions options;
    const QStringList parts = QString(text).remove(QLatin1Char(' ')).split(QLatin1Char(';'));
    for (const QString &part : parts) {
        if (part.startsWith(busyTimeout)) {
            bool ok = false;
            const int timeout = part.mid(busyTimeout.size()).toInt(&ok);
            if (ok)
                options.busyTimeoutMs = timeout;
        } else if (part == QLatin1String("QSQLITE_OPEN_READONLY")) {
            options.readOnly = true;
        } else if (part == QLatin1String("QSQLITE_ENABLE_SHARED_CACHE")) {
            options.sharedCache = true;
        }
    }
    return options;
}

} // namespace

SQLiteCipherDriver::SQLiteCipherDriver(QObject *parent)
    : QSqlDriver(parent)
{
}

SQLiteCipherDriver::~SQLiteCipherDriver() = default;

QSqlError SQLiteCipherDriver::engineError(sqlite3 *connection, const QString &description,
                                          QSqlError::ErrorType type, int code)
{
    // Read before anything else touches the connection, so the text belongs to the call that
    // failed.
    QString message(static_cast<const QChar *>(sqlite3_errmsg16(connection)));
    // The engine words a write to a file removed or replaced under the open
    // connection as one to a read-only file; only the extended code tells.
    if (code == SQLITE_READONLY && sqlite3_extended_errcode(connection) == SQLITE_READONLY_DBMOVED)
        message += QLatin1String(movedFileText);
    // The caller's code, not the extended one, becomes the native error code; open passes -1, so
    // the moved-file note can appear only on errors that carry SQLITE_READONLY.
    return QSqlError(description, message, type, QString::number(code));
}

// Only exact lowercase names match, apart from a "numeric" prefix: "numeric(10,2)" gives Double,
// while "varchar(20)" or "bigint" fall through to String.
QVariant::Type SQLiteCipherDriver::fieldType(const QString &declaredType)
{
    const QString type = declaredType.toLower();
    if (type == QLatin1String("integer") || type == QLatin1String("int"))
        return QVariant::Int;
    if (type == QLatin1String("double") || type == QLatin1String("float")
        || type == QLatin1String("real") || type.startsWith(QLatin1String("numeric")))
        return QVariant::Double;
    if (type == QLatin1String("blob"))
        return QVariant::ByteArray;
    return QVariant::String;
}

bool SQLiteCipherDriver::hasFeature(DriverFeature feature) const
{
    // Features not listed, such as named placeholders and query size, report false.
    switch (feature) {
    case Transactions:
    case BLOB:
    case Unicode:
    case PreparedQueries:
    case PositionalPlaceholders:
    case LastInsertId:
    case SimpleLocking:
    case LowPrecisionNumbers:
    case FinishQuery:
        return true;
    default:
        return false;
    }
}

bool SQLiteCipherDriver::open(const QString &name, const QString &, const QString &password,
                              const QString &, int, const QString &options)
{
    if (isOpen())
        close();
    if (name.isEmpty())
        return false;

    const OpenOptions chosen = parseOptions(options);
    // Read-only drops SQLITE_OPEN_CREATE, so opening a missing file read-only fails instead of
    // creating it.
    const int flags = (chosen.readOnly ? SQLITE_OPEN_READONLY
                                       : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE)
                      | SQLITE_OPEN_FULLMUTEX; // one connection serves several threads
    // This is a process-wide SQLite setting, so it also applies to connections opened afterwards.
    sqlite3_enable_shared_cache(chosen.sharedCache);
    // Without the codec's file layer a keyed file would be written plain.
    int rc = cipherRegisterVfs();
    if (rc == SQLITE_OK)
        rc = sqlite3_open_v2(name.toUtf8().constData(), &access, flags, nullptr);
    // A wrong key only shows at the first statement that reads the file; a
    // key call fails only when the connection cannot be keyed at all (out of
    // memory), and then it must not go on to write a plain bank.
    if (rc == SQLITE_OK && !password.isEmpty())
        rc = sqlite3_key(access, builtinPassphrase, builtinPassphraseLength);
    if (rc != SQLITE_OK) {
        setLastError(engineError(access, tr("Error opening database"), QSqlError::ConnectionError, -1));
        // The engine hands out a handle even when opening fails.
        sqlite3_close(access);
        access = nullptr;
        setOpenError(true);
        return false;
    }

    // Set only after a successful open; the timeout is given in milliseconds.
    sqlite3_busy_timeout(access, chosen.busyTimeoutMs);
    setOpen(true);
    setOpenError(false);
    return true;
}

void SQLiteCipherDriver::close()
{
    if (!isOpen())
        return;
    {
        // The lock is held for the whole loop so that no result can register or unregister while
        // the connection is being taken from the results.
        QMutexLocker locker(&resultsLock);
        for (SQLiteCipherResult *result : qAsConst(results))
            result->releaseConnection();
    }
    // sqlite3_close refuses with SQLITE_BUSY while prepared statements remain, which is why the
    // results release the connection first.
    const int rc = sqlite3_close(access);
    if (rc != SQLITE_OK)
        setLastError(engineError(access, tr("Error closing database"), QSqlError::ConnectionError, rc));
    // Cleared even when closing failed, so the driver reports itself closed regardless of rc.
    access = nullptr;
    setOpen(false);
    setOpenError(false);
}

QSqlResult *SQLiteCipherDriver::createResult() const
{
    return new SQLiteCipherResult(this);
}

void SQLiteCipherDriver::addResult(SQLiteCipherResult *result) const
{
    // Declared const so createResult can register results; the list and its lock have to be
    // mutable for that.
    QMutexLocker locker(&resultsLock);
    results.append(result);
}

void SQLiteCipherDriver::removeResult(SQLiteCipherResult *result) const
{
    QMutexLocker locker(&resultsLock);
    results.removeOne(result);
}

bool SQLiteCipherDriver::runTransactionStatement(const QString &statement, const char *failure)
{
    if (!isOpen() || isOpenError())
        return false;
    // The statement goes through the driver's own result class, so it runs on the same keyed
    // connection as user queries.
    QSqlQuery query(createResult());
    if (query.exec(statement))
        return true;
    // The failure text is translated at run time, and the engine's message is copied from the
    // query.
    setLastError(QSqlError(tr(failure), query.lastError().databaseText(), QSqlError::TransactionError));
    return false;
}

bool SQLiteCipherDriver::beginTransaction()
{
    return runTransactionStatement(QStringLiteral("BEGIN"), "Unable to begin transaction");
}

bool SQLiteCipherDriver::commitTransaction()
{
    return runTransactionStatement(QStringLiteral("COMMIT"), "Unable to commit transaction");
}

bool SQLiteCipherDriver::rollbackTransaction()
{
    return runTransactionStatement(QStringLiteral("ROLLBACK"), "Unable to rollback transaction");
}

QStringList SQLiteCipherDriver::tables(QSql::TableType type) const
{
    QStringList names;
    if (!isOpen())
        return names;

    QString condition;
    // If neither Tables nor Views is requested, no query runs; SystemTables alone yields just
    // "sqlite_master".
    if ((type & QSql::Tables) && (type & QSql::Views))
        condition = QStringLiteral("type='table' OR type='view'");
    else if (type & QSql::Tables)
        condition = QStringLiteral("type='table'");
    else if (type & QSql::Views)
        condition = QStringLiteral("type='view'");

    if (!condition.isEmpty()) {
        QSqlQuery query(createResult());
        query.setForwardOnly(true);
        // The condition is substituted in both places, so temporary tables and views are listed
        // after the main ones.
        const QString sql = QStringLiteral("SELECT name FROM sqlite_master WHERE %1 "
                                           "UNION ALL SELECT name FROM sqlite_temp_master WHERE %1")
                                .arg(condition);
        if (query.exec(sql)) {
            while (query.next())
                names.append(query.value(0).toString());
        }
    }
    if (type & QSql::SystemTables)
        names.append(QStringLiteral("sqlite_master"));
    return names;
}

QSqlIndex SQLiteCipherDriver::tableInfo(const QString &tableName, bool onlyPrimaryKey) const
{
    QString table = tableName;
    // Quotes are stripped here and added back by escapeIdentifier below, so "t" and t give the
    // same statement.
    if (isIdentifierEscaped(table, TableName))
        table = stripDelimiters(table, TableName);
    QString schema;
    const int dot = table.indexOf(QLatin1Char('.'));
    if (dot >= 0) {
        schema = table.left(dot + 1);
        table = table.mid(dot + 1);
    }

    QSqlQuery query(createResult());
    query.setForwardOnly(true);
    query.exec(QLatin1String("PRAGMA ") + schema + QLatin1String("table_info (")
               + escapeIdentifier(table, TableName) + QLatin1Char(')'));

    // Rows: column number, name, type, not-null flag, default, primary-key flag.
    QSqlIndex index;
    while (query.next()) {
        // In table_info the pk column is the 1-based position of the column within the key, or 0;
        // any non-zero value counts as part of the key.
        const bool primaryKey = query.value(5).toInt() != 0;
        if (onlyPrimaryKey && !primaryKey)
            continue;
        const QString type = query.value(2).toString().toLower();
        QSqlField field(query.value(1).toString(), fieldType(type));
        // Only INTEGER PRIMARY KEY is the row id; INT PRIMARY KEY is not.
        field.setAutoValue(primaryKey && type == QLatin1String("integer"));
        field.setRequired(query.value(3).toInt() != 0);
        field.setDefaultValue(query.value(4));
        index.append(field);
    }
    return index;
}

QSqlIndex SQLiteCipherDriver::primaryIndex(const QString &table) const
{
    return isOpen() ? tableInfo(table, true) : QSqlIndex();
}

QSqlRecord SQLiteCipherDriver::record(const QString &table) const
{
    return isOpen() ? QSqlRecord(tableInfo(table, false)) : QSqlRecord();
}

QVariant SQLiteCipherDriver::handle() const
{
    return QVariant::fromValue(access);
}

QString SQLiteCipherDriver::escapeIdentifier(const QString &identifier, IdentifierType) const
{
    // Text that already starts or ends with a double quote is passed through untouched and is not
    // escaped.
    if (identifier.isEmpty() || identifier.startsWith(QLatin1Char('"'))
        || identifier.endsWith(QLatin1Char('"')))
        return identifier;
    QString escaped = identifier;
    escaped.replace(QLatin1Char('"'), QLatin1String("\"\""));
    escaped = QLatin1Char('"') + escaped + QLatin1Char('"');
    // The dots are split after wrapping, so main.items becomes "main"."items"; a dot inside the
    // name is split the same way.
    escaped.replace(QLatin1Char('.'), QLatin1String("\".\""));
    return escaped;
}
