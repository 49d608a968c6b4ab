/*
 * Runs as a second process that holds a bank's exclusive lock for a test. It opens the bank file
 * through SQLiteCipherDriver with the built-in phrase, starts an exclusive transaction and reports
 * "held". It then keeps the lock for holdMs milliseconds, or until SecondProgram::waitForEnd
 * returns when holdMs is negative. arguments builds the command line that isHolder recognises and
 * run reads: the flag, the bank's path, and the hold time.
 */
#include "BankLockHolder.h"

#include "FixtureBank.h"
#include "SQLiteCipherDriver.h"
#include "SecondProgram.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>

namespace {

const char holdArgument[] = "--hold-bank-lock";

} // namespace

QStringList BankLockHolder::arguments(const QString &bankFile, int holdMs)
{
    // The path is made absolute so that the second program opens the same file whatever its
    // working directory is.
    return {QLatin1String(holdArgument), QFileInfo(bankFile).absoluteFilePath(), QString::number(holdMs)};
}

bool BankLockHolder::isHolder(int argc, char *argv[])
{
    // More than three arguments means the program name plus the flag, path and time that arguments
    // produces.
    return argc > 3 && qstrcmp(argv[1], holdArgument) == 0;
}

int BankLockHolder::run(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QString file = QString::fromLocal8Bit(argv[2]);
    // Text that is not a number converts to 0, which holds the lock for no time at all.
    const int holdMs = QByteArray(argv[3]).toInt();
    {
        // The connection and query live in this block so that both are gone before removeDatabase
        // at the end, which Qt expects.
        QSqlDatabase db = QSqlDatabase::addDatabase(new SQLiteCipherDriver, QStringLiteral("holder"));
        db.setDatabaseName(file);
        db.setPassword(QString::fromLatin1(FixtureBank::builtinPhrase()));
        QSqlQuery query(db);
        // On failure the error text is reported in place of "held", so the first program never
        // sees the line it waits for.
        if (!db.open() || !query.exec(QStringLiteral("BEGIN EXCLUSIVE"))) {
            SecondProgram::report(query.lastError().text());
            return 1;
        }
        SecondProgram::report(QStringLiteral("held"));
        if (holdMs >= 0)
            QThread::msleep(ulong(holdMs));
        else
            SecondProgram::waitForEnd();
        query.exec(QStringLiteral("COMMIT"));
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("holder"));
    // With a timed hold, the lock is already released here, but the process still stays alive
    // until the first program ends it.
    if (holdMs >= 0)
        SecondProgram::waitForEnd();
    return 0;
}
