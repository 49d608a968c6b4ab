/*
 * Opens a bank file on a connection whose name is unique in the process, numbered by an atomic
 * counter, so threads never share one. The destructor closes the connection and removes its name.
 */
#include "BankConnection.h"

#include "BuiltinPassphrase.h"
#include "SQLiteCipherDriver.h"

#include <QAtomicInt>

namespace {

QAtomicInt bankConnectionCount;

} // namespace

BankConnection::~BankConnection()
{
    const QString name = db.connectionName();
    db.close();
    // The handle is released before removeDatabase, which warns while a connection is still in
    // use.
    db = QSqlDatabase();
    if (!name.isEmpty())
        QSqlDatabase::removeDatabase(name);
}

bool BankConnection::open(const QString &file, bool readOnly)
{
    db = QSqlDatabase::addDatabase(new SQLiteCipherDriver,
                                   QStringLiteral("bank-%1").arg(bankConnectionCount.fetchAndAddRelaxed(1)));
    db.setDatabaseName(file);
    db.setPassword(QString::fromLatin1(builtinPassphrase));
    if (readOnly)
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
    return db.open();
}
