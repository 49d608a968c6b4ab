/*
 * The Qt SQL result for the page-encrypted SQLite driver, wrapping one compiled engine statement
 * on the driver's connection. The constructor adds the result to the driver's list and the
 * destructor removes it; releaseConnection drops both the statement and the connection. prepare
 * compiles exactly one statement, and exec resets it, binds the bound values by position, then
 * steps once. That first step caches the first row in firstRow and reads the column fields, and
 * gotoNext hands out that cached row before stepping on. Engine failures become QSqlErrors through
 * the driver's engineError, using the connection taken at the last prepare.
 */
#include "SQLiteCipherResult.h"

#include "SQLiteCipherDriver.h"

#include <QCoreApplication>
#include <QSqlField>

namespace {

// Messages use the translation context of Qt's own SQLite result, so translations loaded for that
// context can apply.
QString resultText(const char *text)
{
    return QCoreApplication::translate("QSQLiteResult", text);
}

// The engine counts UTF-16 in bytes, so 6 bytes make 3 QChars.
QString fromUtf16(const void *text, int bytes)
{
    return QString(static_cast<const QChar *>(text), bytes / int(sizeof(QChar)));
}

// The engine reads UTF-16 by pairs: a high surrogate takes the next unit
// with it whatever that is, and a lone low one is stored as no character at
// all. Text pasted from elsewhere can hold such halves.
QString withPairedSurrogates(const QString &text)
{
    QString result = text;
    const int size = result.size();
    for (int i = 0; i < size; ++i) {
        const QChar unit = result.at(i);
        if (!unit.isSurrogate())
            continue;
        if (unit.isHighSurrogate() && i + 1 < size && result.at(i + 1).isLowSurrogate())
            ++i;
        else
            result[i] = QChar::ReplacementCharacter;
    }
    return result;
}

// The Qt type from a value's storage class in the current row, used only for a column with no
// declared type; NULL and any other class give Invalid.
QVariant::Type fieldTypeOfStorage(int storageType)
{
    switch (storageType) {
    case SQLITE_INTEGER:
        return QVariant::Int;
    case SQLITE_FLOAT:
        return QVariant::Double;
    case SQLITE_TEXT:
        return QVariant::String;
    case SQLITE_BLOB:
        return QVariant::ByteArray;
    default:
        return QVariant::Invalid;
    }
}

// driver() is taken to be the cipher driver; null stays null and is checked by the callers.
const SQLiteCipherDriver *cipherDriver(const QSqlDriver *driver)
{
    return static_cast<const SQLiteCipherDriver *>(driver);
}

} // namespace

SQLiteCipherResult::SQLiteCipherResult(const SQLiteCipherDriver *driver)
    : SqliteCipherCachedResult(driver)
{
    // The driver keeps every live result in its guarded list.
    driver->addResult(this);
}

SQLiteCipherResult::~SQLiteCipherResult()
{
    // Leave the driver's list before the statement goes, and only if there is still a driver.
    if (const SQLiteCipherDriver *owner = cipherDriver(driver()))
        owner->removeResult(this);
    finalize();
}

QVariant SQLiteCipherResult::handle() const
{
    // Null before a successful prepare and after any finalize.
    return QVariant::fromValue(stmt);
}

void SQLiteCipherResult::finalize()
{
    if (stmt) {
        sqlite3_finalize(stmt);
        // Nulling the pointer makes a second finalize, from the destructor or a later failure, do
        // nothing.
        stmt = nullptr;
    }
}

void SQLiteCipherResult::releaseConnection()
{
    finalize();
    // With no connection, numRowsAffected gives -1 and lastInsertId gives none until the next
    // prepare takes the driver's connection again.
    access = nullptr;
}

void SQLiteCipherResult::setEngineError(const char *description, QSqlError::ErrorType type, int code)
{
    setLastError(SQLiteCipherDriver::engineError(access, resultText(description), type, code));
}

bool SQLiteCipherResult::prepare(const QString &query)
{
    const SQLiteCipherDriver *owner = cipherDriver(driver());
    if (!owner || !owner->isOpen() || owner->isOpenError())
        return false;

    // Drop everything from the previous run: the statement, the fields, the cached-first-row flags
    // and the cached values.
    finalize();
    columns.clear();
    skippedStatus = false;
    skipRow = false;
    cleanup();
    setSelect(false);
    // The connection of this run: a result may outlive a close and reopen.
    access = owner->connection();

    const void *tail = nullptr;
    // The length includes the terminator: "SELECT 1" is 8 units, so 18 bytes.
    const int bytes = (query.size() + 1) * int(sizeof(QChar));
    const int rc = sqlite3_prepare16_v2(access, query.constData(), bytes, &stmt, &tail);
    if (rc != SQLITE_OK) {
        setEngineError("Unable to execute statement", QSqlError::StatementError, rc);
        finalize();
        return false;
    }
    // Only whitespace may follow the first statement. "SELECT 1;  " passes, but "SELECT 1; SELECT
    // 2" fails and leaves no statement.
    if (tail && !QString(static_cast<const QChar *>(tail)).trimmed().isEmpty()) {
        setEngineError("Unable to execute multiple statements at a time",
                       QSqlError::StatementError, SQLITE_MISUSE);
        finalize();
        return false;
    }
    return true;
}

bool SQLiteCipherResult::reset(const QString &query)
{
    // exec uses whatever values are bound at the time of the call.
    return prepare(query) && exec();
}

// Value i goes to parameter i + 1. A null of any type binds NULL, and SQLITE_TRANSIENT makes the
// engine copy bytes and text, whose temporaries end with the case.
bool SQLiteCipherResult::bindValues(const QVector<QVariant> &values)
{
    for (int i = 0; i < values.size(); ++i) {
        const QVariant &value = values.at(i);
        const int parameter = i + 1;
        int rc;
        if (value.isNull()) {
            rc = sqlite3_bind_null(stmt, parameter);
        } else {
            switch (int(value.type())) {
            case QVariant::Int:
                rc = sqlite3_bind_int(stmt, parameter, value.toInt());
                break;
            case QVariant::UInt:
            case QVariant::LongLong:
                rc = sqlite3_bind_int64(stmt, parameter, value.toLongLong());
                break;
            case QVariant::Double:
                rc = sqlite3_bind_double(stmt, parameter, value.toDouble());
                break;
            case QVariant::ByteArray: {
                const QByteArray bytes = value.toByteArray();
                rc = sqlite3_bind_blob(stmt, parameter, bytes.constData(), bytes.size(), SQLITE_TRANSIENT);
                break;
            }
            default: {
                // Strings, and the text form of every other type.
                const QString text = withPairedSurrogates(value.toString());
                rc = sqlite3_bind_text16(stmt, parameter, text.constData(),
                                         text.size() * int(sizeof(QChar)), SQLITE_TRANSIENT);
                break;
            }
            }
        }
        if (rc != SQLITE_OK) {
            setEngineError("Unable to bind parameters", QSqlError::StatementError, rc);
            // On the first failure the statement is finalized, so the result must be prepared
            // again before it can run.
            finalize();
            return false;
        }
    }
    return true;
}

bool SQLiteCipherResult::exec()
{
    // The values are taken before anything is cleared.
    const QVector<QVariant> values = boundValues();
    skippedStatus = false;
    skipRow = false;
    columns.clear();
    clearValues();
    setLastError(QSqlError());

    // Rewinds the statement so that a prepared query can run again with new values.
    const int rc = sqlite3_reset(stmt);
    if (rc != SQLITE_OK) {
        setEngineError("Unable to reset statement", QSqlError::StatementError, rc);
        finalize();
        return false;
    }
    // The counts must match exactly: "?, ?" with one value fails before anything is bound.
    if (sqlite3_bind_parameter_count(stmt) != values.size()) {
        setLastError(QSqlError(resultText("Parameter count mismatch"), QString(),
                               QSqlError::StatementError));
        return false;
    }
    if (!bindValues(values))
        return false;

    // One step happens at once. For a query it caches the first row and reads the fields; a
    // statement with no result columns runs to the end here.
    skippedStatus = fetchRow(firstRow, 0, true);
    if (lastError().isValid()) {
        setSelect(false);
        setActive(false);
        return false;
    }
    // A result counts as a select only when the statement has result columns.
    setSelect(!columns.isEmpty());
    setActive(true);
    return true;
}

bool SQLiteCipherResult::gotoNext(ValueCache &values, int index)
{
    // A negative index moves on without storing the row.
    return fetchRow(values, index, false);
}

bool SQLiteCipherResult::fetchRow(ValueCache &values, int index, bool initial)
{
    // The row stepped in exec is served once, copied to the cache, with the status that step had.
    if (skipRow) {
        skipRow = false;
        for (int i = 0; index >= 0 && i < firstRow.size(); ++i)
            values[index + i] = firstRow.at(i);
        return skippedStatus;
    }
    // Only the initial fetch sets the flag, so the next call takes the cached row instead of
    // stepping.
    skipRow = initial;
    if (initial) {
        firstRow.clear();
        firstRow.resize(sqlite3_column_count(stmt));
    }
    if (!stmt) {
        setLastError(QSqlError(resultText("Unable to fetch row"), resultText("No query"),
                               QSqlError::ConnectionError));
        setAt(QSql::AfterLastRow);
        return false;
    }
    return stepRow(values, index);
}

bool SQLiteCipherResult::stepRow(ValueCache &values, int index)
{
    // The fields are read on the first step that returns either a row or the end.
    int rc = sqlite3_step(stmt);
    switch (rc) {
    case SQLITE_ROW:
        if (columns.isEmpty())
            readColumns(true);
        if (index >= 0)
            readRow(values, index);
        return true;
    case SQLITE_DONE:
        if (columns.isEmpty())
            readColumns(false);
        setAt(QSql::AfterLastRow);
        // Resetting at the end ends the statement's run, and a later exec starts it over.
        sqlite3_reset(stmt);
        return false;
    case SQLITE_ERROR:
    case SQLITE_CONSTRAINT:
        // The step gives the generic code; the reset gives the specific one.
        rc = sqlite3_reset(stmt);
        setEngineError("Unable to fetch row", QSqlError::ConnectionError, rc);
        setAt(QSql::AfterLastRow);
        return false;
    default:
        setEngineError("Unable to fetch row", QSqlError::ConnectionError, rc);
        sqlite3_reset(stmt);
        setAt(QSql::AfterLastRow);
        return false;
    }
}

// Fills the cache from index onward, one slot per column. Integers always become qint64, and NULL
// becomes a null QString.
void SQLiteCipherResult::readRow(ValueCache &values, int index) const
{
    const int count = sqlite3_column_count(stmt);
    for (int i = 0; i < count; ++i) {
        QVariant &value = values[index + i];
        switch (sqlite3_column_type(stmt, i)) {
        case SQLITE_BLOB: {
            const char *blob = static_cast<const char *>(sqlite3_column_blob(stmt, i));
            value = QByteArray(blob, sqlite3_column_bytes(stmt, i));
            break;
        }
        case SQLITE_INTEGER:
            value = qint64(sqlite3_column_int64(stmt, i));
            break;
        case SQLITE_FLOAT:
            // Under a low-precision policy the engine converts the float, so 2.7 is read as 2.
            switch (numericalPrecisionPolicy()) {
            case QSql::LowPrecisionInt32:
                value = sqlite3_column_int(stmt, i);
                break;
            case QSql::LowPrecisionInt64:
                value = qint64(sqlite3_column_int64(stmt, i));
                break;
            default:
                value = sqlite3_column_double(stmt, i);
                break;
            }
            break;
        case SQLITE_NULL:
            value = QVariant(QVariant::String);
            break;
        default: {
            const void *text = sqlite3_column_text16(stmt, i);
            value = fromUtf16(text, sqlite3_column_bytes16(stmt, i));
            break;
        }
        }
    }
}

// A column named "t"."c" loses its quotes and prefix and becomes c. Its type comes from the
// declared SQL type if there is one, else from the first row's storage class; sqlType is that
// class, or -1 when no row came.
void SQLiteCipherResult::readColumns(bool withStorageTypes)
{
    const int count = sqlite3_column_count(stmt);
    if (count <= 0)
        return;
    init(count);
    for (int i = 0; i < count; ++i) {
        QString name = QString(static_cast<const QChar *>(sqlite3_column_name16(stmt, i)));
        name.remove(QLatin1Char('"'));
        name = name.mid(name.lastIndexOf(QLatin1Char('.')) + 1);

        const int storageType = withStorageTypes ? sqlite3_column_type(stmt, i) : -1;
        const QString declared = QString(static_cast<const QChar *>(sqlite3_column_decltype16(stmt, i)));
        QVariant::Type type = QVariant::Invalid;
        if (!declared.isEmpty())
            type = SQLiteCipherDriver::fieldType(declared);
        else if (withStorageTypes)
            type = fieldTypeOfStorage(storageType);

        QSqlField field(name, type);
        field.setSqlType(storageType);
        columns.append(field);
    }
}

int SQLiteCipherResult::size()
{
    // The row count is not known before stepping ends.
    return -1;
}

int SQLiteCipherResult::numRowsAffected()
{
    // The engine's change count is for the connection's most recent INSERT, UPDATE or DELETE.
    return access ? sqlite3_changes(access) : -1;
}

QSqlRecord SQLiteCipherResult::record() const
{
    if (!isActive() || !isSelect())
        return QSqlRecord();
    return columns;
}

QVariant SQLiteCipherResult::lastInsertId() const
{
    if (isActive() && access) {
        const qint64 id = sqlite3_last_insert_rowid(access);
        // A rowid of 0 is the engine's value for no insert, and gives a null QVariant.
        if (id)
            return id;
    }
    return QVariant();
}

void SQLiteCipherResult::detachFromResultSet()
{
    // Stops the statement's run without finalizing it, so the result can run again.
    if (stmt)
        sqlite3_reset(stmt);
}
